enum Example { r#type }
