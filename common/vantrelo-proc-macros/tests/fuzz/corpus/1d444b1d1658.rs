#[cfg_display] #[::cfg_display] #[config::cfg_display] struct S<T>(T);
