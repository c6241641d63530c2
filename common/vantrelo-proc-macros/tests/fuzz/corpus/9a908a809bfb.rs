enum E<T> where T: Fn(u8) -> u8 { A = f::<u8, u16>(), B(T), C { #[cfg_display(skip)] x: Vec<Vec<u8>> } }
