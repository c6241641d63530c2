struct Config { #[doc = "x"] #[::cfg_display(bogus)] #[config::cfg_display] a: u8 }
