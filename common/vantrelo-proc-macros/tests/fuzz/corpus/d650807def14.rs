struct S { a: HashMap<K, V>, b: fn(u8, u16) -> u8, c: [u8; 4], d: &'a mut T, e: dyn Fn(u8) -> Box<dyn Foo + Send> + 'static, f: <T as Trait>::Assoc, g: Foo<Bar<u8>>, h: Foo<{ N + 1 }, -1> }
