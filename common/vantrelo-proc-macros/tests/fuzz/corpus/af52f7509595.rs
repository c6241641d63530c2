struct S(
