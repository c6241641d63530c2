enum E { A = x as m!() as u8, B = f as for<'a> fn(&'a u8) -> u8 as usize, C = y as F(u8) -> u8 }
