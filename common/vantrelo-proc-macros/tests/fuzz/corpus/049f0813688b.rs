struct S<> {}
