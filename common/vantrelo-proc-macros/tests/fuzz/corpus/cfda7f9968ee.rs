struct Config { #[cfg_display()] #[cfg_display(skip)] a: u8, #[cfg_display(debug_fmt, debug_fmt,)] b: u8, #[cfg_display(skip, skip)] c: u8 }
