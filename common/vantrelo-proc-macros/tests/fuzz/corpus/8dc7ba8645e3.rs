enum E { A = x as *const Vec<u8, u16> as usize, B = x as &'a F<u8, u16>, C = x as extern "C" fn(u8) -> F<u8, u16>, D = 1 }
