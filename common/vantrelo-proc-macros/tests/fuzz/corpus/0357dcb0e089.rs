pub struct union(u8);
