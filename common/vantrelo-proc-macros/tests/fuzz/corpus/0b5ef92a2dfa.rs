struct S<'a:, T:>;
