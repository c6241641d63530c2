#[doc = "d"] impl #T { fn f() -> u8 { match a { #arms } } }
         a => b; c || d; e >> f; $x:tt '_ 'a "{}" 7 1.5
