enum Message { Text(String), Number(u64), Pair((u8, u8)) }
