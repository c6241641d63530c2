struct S<T: $(Clone) + Send = $(u8)> where $(T): $(Copy);
