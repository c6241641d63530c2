enum Foo { A, B(u8), C { x: u8 } }
