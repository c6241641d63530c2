enum E where {}
