struct S where;
