union Config { a: u8 }
