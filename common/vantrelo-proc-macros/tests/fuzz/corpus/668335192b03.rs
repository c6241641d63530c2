/// d"oc
//! i
/** b /* n */ */ #[a(b = "s\"\u{1F600}\
 x")]
fn f<'a, 'r#b>(x: &'a [u8; 0x1F_u32]) -> r#type { 'c'; b'\xFF'; r##"r"#"## br#"q"# c"c" cr"z" 1.5e+3f64 1..=2 x.0.1 1.max(2) über >>= ::a '\u{10FFFF}' }\r

