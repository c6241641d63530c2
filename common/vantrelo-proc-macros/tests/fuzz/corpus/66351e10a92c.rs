struct S<#[cfg(a)] 'a: 'b + 'c, #[cfg(b)] T: Clone + 'a = u8>;
