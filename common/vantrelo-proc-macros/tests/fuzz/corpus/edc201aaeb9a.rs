struct S<T> where «T : Copy» («T»)
