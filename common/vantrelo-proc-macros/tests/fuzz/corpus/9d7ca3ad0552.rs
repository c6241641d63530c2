struct S<T: «Foo < u8 >» = «u8», U: «A < B < u8 > >» = «u8»>;
