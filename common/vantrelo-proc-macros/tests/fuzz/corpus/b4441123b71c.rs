struct S = 1;
