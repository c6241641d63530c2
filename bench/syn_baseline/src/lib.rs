//! A derive that parses its input with syn and emits nothing.

use proc_macro::TokenStream;

#[proc_macro_derive(Nothing)]
pub fn nothing(input: TokenStream) -> TokenStream {
    let item = syn::parse_macro_input!(input as syn::DeriveInput);
    let name = &item.ident;
    quote::quote!(const _: () = { let _ = stringify!(#name); };).into()
}
