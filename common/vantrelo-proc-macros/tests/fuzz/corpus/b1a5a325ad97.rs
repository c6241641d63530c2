struct S<T>(T) where for<'a> &'a T: Tr;
