struct Config { a: std::option::Option<u8>, b: &Option<u8> }
