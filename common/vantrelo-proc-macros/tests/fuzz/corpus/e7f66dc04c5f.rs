struct Config(u8, u16);
