struct Config(#[cfg_display(skip)] u8);
