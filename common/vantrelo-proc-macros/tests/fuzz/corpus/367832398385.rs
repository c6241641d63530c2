enum E { A = x as u8 < 3, B }
