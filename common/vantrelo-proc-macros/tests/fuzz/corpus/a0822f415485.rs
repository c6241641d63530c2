enum Mode { #[value_enum(::)] A, B }
