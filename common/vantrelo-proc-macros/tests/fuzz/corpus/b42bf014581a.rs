struct S<const N>;
