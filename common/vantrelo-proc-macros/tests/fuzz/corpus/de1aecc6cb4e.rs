enum E { A(u8, #[partial_clone(default, partial, default,)] Vec<u8>), B }
