struct S<'a, 'b: 'a, T: 'a + Clone> where 'b: 'a { x: &'a T, y: &'b [u8] }
