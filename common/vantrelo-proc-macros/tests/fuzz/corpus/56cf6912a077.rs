union Foo { a: u8 }
