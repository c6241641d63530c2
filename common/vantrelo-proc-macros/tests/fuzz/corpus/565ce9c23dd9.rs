struct Config { a: u8 } x
