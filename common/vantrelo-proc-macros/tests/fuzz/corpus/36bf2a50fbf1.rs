struct S<type>;
