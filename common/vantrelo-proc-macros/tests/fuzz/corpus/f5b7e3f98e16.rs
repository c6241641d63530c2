struct r#S {r#type: «r#u8»}
