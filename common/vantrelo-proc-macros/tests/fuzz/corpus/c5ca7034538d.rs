/// Doc "quoted"
#[doc = r#"raw"#] pub struct D(pub u8, pub(crate) String) where u8: Copy;
