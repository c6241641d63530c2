struct S where T: u8> {}
