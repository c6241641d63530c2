enum Mode { #[value_enum(skip)] Hidden, Fast, r#Slow }
