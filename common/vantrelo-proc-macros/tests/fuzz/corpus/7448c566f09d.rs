struct S<>;
