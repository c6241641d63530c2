struct Config { #[cfg_display(skip, ::)] a: u8 }
