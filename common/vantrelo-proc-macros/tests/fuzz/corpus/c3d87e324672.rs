struct S<T> where T: Copy, Vec<T>: Clone,;
