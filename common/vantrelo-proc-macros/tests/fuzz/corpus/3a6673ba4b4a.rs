#[derive(Deserialize, Default)] #[serde(default)] pub struct S { #[serde(rename = "x")] pub a: u32, b: Option<String> }
