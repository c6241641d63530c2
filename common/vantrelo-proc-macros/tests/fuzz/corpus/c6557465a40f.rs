enum Mode { #[value_enum(-0x1F)] A }
