#[doc = "d"] impl «Name» { fn f() -> u8 { match a { x } } }
                   a => b; c || d; e >> f; $x:tt '_ 'a "{}" 7 1.5
