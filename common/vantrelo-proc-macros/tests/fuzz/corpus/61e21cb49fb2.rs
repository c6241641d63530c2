enum E<T> where «T : Iterator < Item = u8 > ,» {A(«T»)}
