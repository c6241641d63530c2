struct Config { #[cfg_display(debug_fmt, -2.5f32)] a: u8 }
