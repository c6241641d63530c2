struct W<'a, T: Clone, const N: usize = 3> where T: Copy { x: &'a T }
