struct Config { #[cfg_display(skip)] a: u8, r#type: u8, #[cfg_display(skip)] c: u8 }
