struct union {union: «union»}
