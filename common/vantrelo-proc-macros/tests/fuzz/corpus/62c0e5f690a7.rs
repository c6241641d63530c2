struct S<T: Clone = Vec<u8>, U = HashMap<u8, Vec<u8>>>;
