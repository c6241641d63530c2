enum Mode { #[value_enum(skip::)] A }
