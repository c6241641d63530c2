struct Config { #[cfg_display(skip)] #[cfg_display = 1] a: u8 }
