#[doc = «" Doc"»] vis«pub(crate)» struct S<'a, T: «Clone + 'a» = «u8»> where «T : Copy ,» («& 'a T»; «Vec < Vec < u8 > >»; «fn(u8) - > u8»)
