struct S where T: Vec<u8 {}
