struct S ()
