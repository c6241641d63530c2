struct S(,);
