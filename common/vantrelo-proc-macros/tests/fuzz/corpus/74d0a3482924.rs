struct S<F: «Fn(u8) - > u8», G: «for < 'a > Fn(& 'a u8)», T: «? Sized», U: «Clone +», V: «», 'a: «'b + 'c», 'd: «», #[cfg(x)] W, X: «Into < Vec < u8 > >»>;
