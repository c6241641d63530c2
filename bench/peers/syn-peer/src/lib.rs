//! EnumDisplay and ConfigDisplay written the usual way, on syn 2 and quote,
//! with the same output as the macro crate's, and a derive that parses its
//! input and returns nothing.

use proc_macro::TokenStream;
use quote::quote;
use syn::{parse_macro_input, Data, DeriveInput, Fields, Type};

#[proc_macro_derive(SynIdentity, attributes(cfg_display))]
pub fn syn_identity(input: TokenStream) -> TokenStream {
    let _ = parse_macro_input!(input as DeriveInput);
    TokenStream::new()
}

#[proc_macro_derive(SynEnumDisplay)]
pub fn syn_enum_display(input: TokenStream) -> TokenStream {
    let input = parse_macro_input!(input as DeriveInput);
    let name = &input.ident;
    let Data::Enum(data) = &input.data else {
        return syn::Error::new_spanned(name, "EnumDisplay derive macro can only be applied to enums")
            .to_compile_error()
            .into();
    };
    let arms = data.variants.iter().map(|variant| {
        let ident = &variant.ident;
        let text = ident.to_string();
        quote!(Self::#ident => #text,)
    });
    quote! {
        impl #name { pub fn to_str(&self) -> &'static str { match self { #(#arms)* } } }
        impl ::std::fmt::Display for #name {
            fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
                ::std::write!(f, "{}", self.to_str())
            }
        }
    }
    .into()
}

#[derive(Default)]
struct FieldOptions {
    debug_fmt: bool,
    indent_nested: bool,
    skip: bool,
    path: bool,
}

fn field_options(field: &syn::Field) -> syn::Result<FieldOptions> {
    let mut options = FieldOptions::default();
    if let Some(attr) = field.attrs.iter().find(|a| a.path().is_ident("cfg_display")) {
        attr.parse_nested_meta(|meta| {
            if meta.path.is_ident("debug_fmt") {
                options.debug_fmt = true;
            } else if meta.path.is_ident("indent_nested") {
                options.indent_nested = true;
            } else if meta.path.is_ident("skip") {
                options.skip = true;
            } else if meta.path.is_ident("path") {
                options.path = true;
            } else {
                return Err(meta.error("Invalid cfg_display meta"));
            }
            Ok(())
        })?;
    }
    Ok(options)
}

fn is_option(ty: &Type) -> bool {
    matches!(ty, Type::Path(p) if p.path.segments.first().is_some_and(|s| s.ident == "Option"))
}

#[proc_macro_derive(SynConfigDisplay, attributes(cfg_display))]
pub fn syn_config_display(input: TokenStream) -> TokenStream {
    let mut input = parse_macro_input!(input as DeriveInput);
    let Data::Struct(data) = &input.data else {
        return syn::Error::new_spanned(&input.ident, "ConfigDisplay derive macro only applies to structs")
            .to_compile_error()
            .into();
    };
    let Fields::Named(fields) = &data.fields else {
        return syn::Error::new_spanned(&input.ident, "ConfigDisplay derive macro only supports structs with named fields")
            .to_compile_error()
            .into();
    };
    let mut printed = Vec::new();
    for field in &fields.named {
        match field_options(field) {
            Ok(options) if options.skip => {}
            Ok(options) => printed.push((field, options)),
            Err(error) => return error.to_compile_error().into(),
        }
    }
    let count = printed.len();
    let statements = printed.iter().enumerate().map(|(i, (field, options))| {
        let ident = field.ident.as_ref().expect("named field");
        let format = if options.debug_fmt { "{:?}" } else { "{}" };
        let label = format!("  {ident}: {format}");
        let mut value = if is_option(&field.ty) {
            let none = format!("  {ident}: <None>");
            let inner = if options.path { quote!(f.display()) } else { quote!(f) };
            quote!(self.#ident.as_ref().map(|f| format!(#label, #inner)).unwrap_or_else(|| #none.into()))
        } else if options.path {
            quote!(format!(#label, self.#ident.display()))
        } else {
            quote!(format!(#label, self.#ident))
        };
        if options.indent_nested {
            value = quote!(#value.replace("\n  ", "\n    "));
        }
        if i + 1 == count {
            quote!(::std::write!(f, "{}", #value))
        } else {
            quote!(::std::writeln!(f, "{}", #value)?;)
        }
    });
    for param in input.generics.type_params_mut() {
        param.bounds.push(syn::parse_quote!(::std::fmt::Display));
        param.bounds.push(syn::parse_quote!(::std::fmt::Debug));
    }
    let name = &input.ident;
    let (impl_generics, type_generics, where_clause) = input.generics.split_for_impl();
    quote! {
        impl #impl_generics ::std::fmt::Display for #name #type_generics #where_clause {
            fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
                ::std::writeln!(f)?;
                #(#statements)*
            }
        }
    }
    .into()
}
