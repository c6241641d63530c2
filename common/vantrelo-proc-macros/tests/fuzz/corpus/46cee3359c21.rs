struct Config(u8, #[cfg_display(bad)] u16);
