struct Config { #[cfg_display] a: u8 }
