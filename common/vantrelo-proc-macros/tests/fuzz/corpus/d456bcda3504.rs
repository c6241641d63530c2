struct S();
