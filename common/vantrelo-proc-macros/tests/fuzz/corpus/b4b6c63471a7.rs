enum r#Foo { r#B { x: u8 } }
