struct S where {}
