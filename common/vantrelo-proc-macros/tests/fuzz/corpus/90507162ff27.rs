#name #[doc]
