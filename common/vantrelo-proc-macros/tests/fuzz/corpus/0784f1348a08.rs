#x struct S;
