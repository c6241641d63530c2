 struct S;
