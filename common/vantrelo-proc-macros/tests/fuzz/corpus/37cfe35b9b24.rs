enum Mode { #[value_enum(- "s")] A, #[value_enum(-x)] B }
