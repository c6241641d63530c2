struct S {a: «u8»; vis«pub» b: «Vec < u8 >»}
