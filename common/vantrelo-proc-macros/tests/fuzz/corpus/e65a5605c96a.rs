struct Config { #[cfg_display(::skip::r#type, skip)] a: u8 }
