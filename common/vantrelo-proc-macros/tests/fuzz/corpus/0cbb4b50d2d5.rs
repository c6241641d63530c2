enum E { A = f::<u8, B }
