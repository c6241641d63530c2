struct Config { foo: u32, bar: String }
