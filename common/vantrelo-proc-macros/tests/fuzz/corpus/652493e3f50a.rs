struct S<const N: = 3>;
