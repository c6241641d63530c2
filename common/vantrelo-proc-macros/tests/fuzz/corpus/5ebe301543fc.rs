struct S<T, U: Clone, V: Clone +, W:, 'a, const N: usize>;
