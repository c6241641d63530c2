enum E { A(u8, u16), B {} }
