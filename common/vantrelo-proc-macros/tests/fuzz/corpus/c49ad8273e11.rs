enum union {union}
