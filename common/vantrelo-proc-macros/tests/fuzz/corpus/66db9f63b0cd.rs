struct Config { #[cfg_display = "x"] a: u8 }
