//! The cheapest derive there is: it drops its input and returns nothing.

use proc_macro::TokenStream;

#[proc_macro_derive(Identity, attributes(cfg_display))]
pub fn identity(_item: TokenStream) -> TokenStream {
    TokenStream::new()
}
