enum Mode { A = 1, B = 2 + 3, C = <u8 as Tr>::X, D = f::<u8>(1 << 2) }
