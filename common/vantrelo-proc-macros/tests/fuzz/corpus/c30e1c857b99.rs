struct S(pub);
