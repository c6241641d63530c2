struct S {} x
