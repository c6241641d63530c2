enum Mode { #[value_enum(-x)] A }
