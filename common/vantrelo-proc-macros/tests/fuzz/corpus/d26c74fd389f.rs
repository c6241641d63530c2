pub(self) struct S(pub(super) u8, pub(in crate::a) u16, pub (u8, u16), pub(crate) (u8), pub(crate::A));
