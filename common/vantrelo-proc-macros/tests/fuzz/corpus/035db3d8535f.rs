enum E { A, B {}, C(), D(u8, u16), F { x: u8, }, }
