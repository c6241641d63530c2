union union {union: «u8»}
