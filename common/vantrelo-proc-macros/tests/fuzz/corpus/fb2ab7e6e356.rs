struct S { a: u8, pub b: Vec<u8>, }
