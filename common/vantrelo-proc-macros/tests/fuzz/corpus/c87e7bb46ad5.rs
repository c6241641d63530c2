struct S<'a>;
