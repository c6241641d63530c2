//! The ten macros written the usual way, on syn and quote, with the same
//! output as the macro crate's, and a derive that parses its input and
//! returns nothing. Every derive reads its item into a `DeriveInput`, checks
//! it, and builds its output with `quote!` around the copied pieces; failures
//! are `syn::Error`s turned into `compile_error!`.

// The same code builds on syn 2 (the default) or syn 3 (the `syn3` feature),
// whose API is the same for everything used here.
#[cfg(not(feature = "syn3"))]
extern crate syn2 as syn;
#[cfg(feature = "syn3")]
extern crate syn3 as syn;

use proc_macro::TokenStream;
use proc_macro2::{Span, TokenStream as TokenStream2};
use quote::{format_ident, quote, ToTokens};
use syn::{
    parse_macro_input, parse_quote, Attribute, Data, DataEnum, DeriveInput, Error, Field, Fields,
    GenericParam, Generics, Ident, Result, Type,
};

fn expand(input: TokenStream, derive: fn(DeriveInput) -> Result<TokenStream2>) -> TokenStream {
    let input = parse_macro_input!(input as DeriveInput);
    derive(input).unwrap_or_else(Error::into_compile_error).into()
}

fn enum_data<'a>(input: &'a DeriveInput, message: &str) -> Result<&'a DataEnum> {
    match &input.data {
        Data::Enum(data) => Ok(data),
        _ => Err(Error::new_spanned(&input.ident, message)),
    }
}

/// Every variant without fields, or the error naming the first with some.
fn fieldless_variants<'a>(data: &'a DataEnum, name: &Ident, derive: &str) -> Result<Vec<&'a Ident>> {
    data.variants
        .iter()
        .map(|variant| {
            if variant.fields.is_empty() {
                Ok(&variant.ident)
            } else {
                let message = format!(
                    "{derive} macro only supports enums with only fieldless variants; {name}::{} has fields",
                    variant.ident
                );
                Err(Error::new_spanned(&variant.ident, message))
            }
        })
        .collect()
}

/// The bound appended to every type parameter of a copy of the generics.
fn bounded(generics: &Generics, bounds: &[syn::TypeParamBound]) -> Generics {
    let mut generics = generics.clone();
    for param in generics.type_params_mut() {
        param.bounds.extend(bounds.iter().cloned());
    }
    generics
}

#[proc_macro_derive(SynIdentity, attributes(cfg_display))]
pub fn syn_identity(input: TokenStream) -> TokenStream {
    let _ = parse_macro_input!(input as DeriveInput);
    TokenStream::new()
}

#[proc_macro_derive(SynEnumDisplay)]
pub fn syn_enum_display(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let message = format!("EnumDisplay derive macro can only be applied to enums; {name} is not an enum");
        let variants = fieldless_variants(enum_data(&input, &message)?, name, "EnumDisplay")?;
        let texts = variants.iter().map(|variant| variant.to_string());
        Ok(quote! {
            #[allow(deprecated)]
            impl #name {
                #[doc = "The variant's name, exactly as written."]
                pub fn to_str(&self) -> &'static str { match self { #(Self::#variants => #texts,)* } }
            }
            #[automatically_derived]
            #[allow(deprecated)]
            impl ::std::fmt::Display for #name {
                fn fmt(&self, __f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
                    ::std::write!(__f, "{}", self.to_str())
                }
            }
        })
    })
}

#[proc_macro_derive(SynEnumFromStr)]
pub fn syn_enum_from_str(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let message = format!("EnumFromStr derive macro can only be applied to enums; {name} is not an enum");
        let variants = fieldless_variants(enum_data(&input, &message)?, name, "EnumFromStr")?;
        let keys = variants.iter().map(|variant| variant.to_string().to_ascii_lowercase());
        let message = format!("invalid {name} string: '{{}}'");
        Ok(quote! {
            #[automatically_derived]
            #[allow(deprecated)]
            impl ::std::str::FromStr for #name {
                type Err = ::std::string::String;
                fn from_str(__s: &str) -> ::std::result::Result<Self, Self::Err> {
                    match __s.to_ascii_lowercase().as_str() {
                        #(#keys => ::std::result::Result::Ok(Self::#variants),)*
                        _ => ::std::result::Result::Err(::std::format!(#message, __s))
                    }
                }
            }
        })
    })
}

#[proc_macro_derive(SynEnumAll)]
pub fn syn_enum_all(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let message = format!("EnumAll only supports enums; {name} is not an enum");
        let data = enum_data(&input, &message)?;
        let variants = data
            .variants
            .iter()
            .map(|variant| match variant.fields {
                Fields::Unit => Ok(&variant.ident),
                _ => Err(Error::new_spanned(
                    &variant.ident,
                    format!(
                        "EnumAll only supports enums with fieldless variants; {name}::{} is not a fieldless variant",
                        variant.ident
                    ),
                )),
            })
            .collect::<Result<Vec<_>>>()?;
        let count = variants.len();
        Ok(quote! {
            #[allow(deprecated)]
            impl #name {
                #[doc = "Every variant, once each, in declaration order."]
                pub const ALL: [Self; #count] = [#(Self::#variants,)*]; }
        })
    })
}

/// Whether a variant's `value_enum` attributes leave it out.
fn value_enum_should_skip(attrs: &[Attribute]) -> Result<bool> {
    for attr in attrs.iter().filter(|attr| attr.path().is_ident("value_enum")) {
        let mut skip = false;
        attr.parse_nested_meta(|meta| {
            if meta.path.is_ident("skip") {
                skip = true;
                Ok(())
            } else {
                Err(meta.error("Invalid value_enum meta"))
            }
        })
        .map_err(|error| Error::new(error.span(), format!("Failed to parse value_enum attribute: {error:?}")))?;
        if skip {
            return Ok(true);
        }
    }
    Ok(false)
}

#[proc_macro_derive(SynCustomValueEnum, attributes(value_enum))]
pub fn syn_custom_value_enum(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let data = enum_data(&input, "CustomValueEnum only supports enums")?;
        let mut listed = Vec::new();
        for variant in &data.variants {
            if !value_enum_should_skip(&variant.attrs)? {
                listed.push(&variant.ident);
            }
        }
        Ok(quote! {
            #[automatically_derived]
            #[allow(deprecated)]
            impl ::clap::ValueEnum for #name {
                fn value_variants<'a>() -> &'a [Self] {
                    const ALL: &[#name] = &[#(#name::#listed,)*];
                    ALL
                }
                fn to_possible_value(&self) -> ::std::option::Option<::clap::builder::PossibleValue> {
                    match self {
                        #(Self::#listed => ::std::option::Option::Some(
                            ::clap::builder::PossibleValue::new(self.to_str())),)*
                        _ => ::std::option::Option::None
                    }
                }
            }
        })
    })
}

#[proc_macro_derive(SynMatchEachVariantMacro)]
pub fn syn_match_each_variant_macro(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let data = enum_data(&input, &format!("{name} is not an enum"))?;
        let mut variants = Vec::new();
        for variant in &data.variants {
            let Fields::Unnamed(fields) = &variant.fields else {
                let message = format!("{name}::{} should have unnamed fields", variant.ident);
                return Err(Error::new_spanned(&variant.ident, message));
            };
            let count = fields.unnamed.len();
            if count != 1 {
                let message = format!(
                    "assertion `left == right` failed: {name}::{} has {count} unnamed fields, expected 1\n  left: {count}\n right: 1",
                    variant.ident
                );
                return Err(Error::new_spanned(&variant.ident, message));
            }
            variants.push(&variant.ident);
        }
        Ok(quote! {
            macro_rules! match_each_variant {
                ($value:expr, $field:ident => $match_arm:expr) => {
                    match $value { #(#name::#variants($field) => $match_arm,)* }
                };
                ($value:expr, $field:ident => :variant($match_arm:expr)) => {
                    match $value { #(#name::#variants($field) => #name::#variants($match_arm),)* }
                };
            }
        })
    })
}

#[derive(Default)]
struct CfgDisplayAttrs {
    debug_fmt: bool,
    indent_nested: bool,
    skip: bool,
    path: bool,
}

fn parse_cfg_display_attrs(field: &Field) -> Result<CfgDisplayAttrs> {
    let mut options = CfgDisplayAttrs::default();
    if let Some(attr) = field.attrs.iter().find(|attr| attr.path().is_ident("cfg_display")) {
        attr.parse_nested_meta(|meta| {
            let option = if meta.path.is_ident("debug_fmt") {
                &mut options.debug_fmt
            } else if meta.path.is_ident("indent_nested") {
                &mut options.indent_nested
            } else if meta.path.is_ident("skip") {
                &mut options.skip
            } else if meta.path.is_ident("path") {
                &mut options.path
            } else {
                return Err(meta.error("Invalid cfg_display meta"));
            };
            *option = true;
            Ok(())
        })
        .map_err(|error| Error::new(error.span(), format!("Failed to parse cfg_display field attribute: {error:?}")))?;
    }
    Ok(options)
}

/// Whether a type is written as a path whose first segment is `Option`.
fn is_option(ty: &Type) -> bool {
    matches!(ty, Type::Path(p) if p.qself.is_none() && p.path.segments.first().is_some_and(|s| s.ident == "Option"))
}

fn field_value(ident: &Ident, ty: &Type, options: &CfgDisplayAttrs) -> TokenStream2 {
    let label = format!("  {ident}: {}", if options.debug_fmt { "{:?}" } else { "{}" });
    let mut value = if is_option(ty) {
        let none = format!("  {ident}: <None>");
        let inner = if options.path { quote!(__value.display()) } else { quote!(__value) };
        quote!(self.#ident.as_ref().map(|__value| format!(#label, #inner)).unwrap_or_else(|| #none.into()))
    } else if options.path {
        quote!(format!(#label, self.#ident.display()))
    } else {
        quote!(format!(#label, self.#ident))
    };
    if options.indent_nested {
        value = quote!(#value.replace("\n  ", "\n    "));
    }
    value
}

#[proc_macro_derive(SynConfigDisplay, attributes(cfg_display))]
pub fn syn_config_display(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let Data::Struct(data) = &input.data else {
            return Err(Error::new_spanned(name, "ConfigDisplay derive macro only applies to structs"));
        };
        let mut printed = Vec::new();
        for field in &data.fields {
            let options = parse_cfg_display_attrs(field)?;
            if !options.skip {
                printed.push((field, options));
            }
        }
        if printed.is_empty() {
            return Err(Error::new_spanned(name, "ConfigDisplay derive macro only applies to structs with fields"));
        }
        let mut statements = Vec::new();
        for (i, (field, options)) in printed.iter().enumerate() {
            let Some(ident) = &field.ident else {
                return Err(Error::new_spanned(
                    field,
                    "ConfigDisplay derive macro only supports structs with named fields",
                ));
            };
            let value = field_value(ident, &field.ty, options);
            statements.push(if i + 1 == printed.len() {
                quote!(::std::write!(__f, "{}", #value))
            } else {
                quote!(::std::writeln!(__f, "{}", #value)?;)
            });
        }
        let generics = bounded(&input.generics, &[parse_quote!(::std::fmt::Display), parse_quote!(::std::fmt::Debug)]);
        let (impl_generics, _, _) = generics.split_for_impl();
        let (_, type_generics, where_clause) = input.generics.split_for_impl();
        Ok(quote! {
            #[automatically_derived]
            #[allow(deprecated)]
            impl #impl_generics ::std::fmt::Display for #name #type_generics #where_clause {
                fn fmt(&self, __f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
                    ::std::writeln!(__f)?;
                    #(#statements)*
                }
            }
        })
    })
}

#[proc_macro_derive(SynFakeEncode)]
pub fn syn_fake_encode(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let (impl_generics, type_generics, where_clause) = input.generics.split_for_impl();
        Ok(quote! {
            #[automatically_derived]
            #[allow(deprecated)]
            impl #impl_generics ::bincode::Encode for #name #type_generics #where_clause {
                fn encode<__E: ::bincode::enc::Encoder>(&self, __encoder: &mut __E)
                    -> ::std::result::Result<(), ::bincode::error::EncodeError> {
                    ::std::result::Result::Ok(())
                }
            }
        })
    })
}

#[proc_macro_derive(SynFakeDecode)]
pub fn syn_fake_decode(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let (_, type_generics, where_clause) = input.generics.split_for_impl();
        // The impl lists write lifetimes first, wherever they were inserted.
        let mut decode = input.generics.clone();
        decode.params.insert(0, parse_quote!(__Context));
        let mut borrow_decode = decode.clone();
        borrow_decode.params.insert(0, GenericParam::Lifetime(parse_quote!('__de)));
        let (decode_generics, _, _) = decode.split_for_impl();
        let (borrow_decode_generics, _, _) = borrow_decode.split_for_impl();
        Ok(quote! {
            #[automatically_derived]
            #[allow(deprecated)]
            impl #decode_generics ::bincode::Decode<__Context> for #name #type_generics #where_clause {
                fn decode<__D: ::bincode::de::Decoder<Context = __Context>>(__decoder: &mut __D)
                    -> ::std::result::Result<Self, ::bincode::error::DecodeError> {
                    ::std::result::Result::Ok(Self::default())
                }
            }
            #[automatically_derived]
            #[allow(deprecated)]
            impl #borrow_decode_generics ::bincode::BorrowDecode<'__de, __Context> for #name #type_generics #where_clause {
                fn borrow_decode<__D: ::bincode::de::BorrowDecoder<'__de, Context = __Context>>(__decoder: &mut __D)
                    -> ::std::result::Result<Self, ::bincode::error::DecodeError> {
                    ::std::result::Result::Ok(Self::default())
                }
            }
        })
    })
}

enum PartialCloneAttr {
    Cloned,
    Partial,
    Defaulted,
}

fn parse_partial_clone_attr(field: &Field) -> Result<PartialCloneAttr> {
    let Some(attr) = field.attrs.iter().find(|attr| attr.path().is_ident("partial_clone")) else {
        return Ok(PartialCloneAttr::Cloned);
    };
    let (mut partial, mut default) = (false, false);
    attr.parse_nested_meta(|meta| {
        if meta.path.is_ident("partial") {
            partial = true;
        } else if meta.path.is_ident("default") {
            default = true;
        } else {
            return Err(meta.error("nested partial_clone attribute must be 'partial' or 'default'"));
        }
        Ok(())
    })
    .map_err(|error| {
        let message = format!("partial_clone attribute missing nested attribute of 'partial' or 'default': {error:?}");
        Error::new(error.span(), message)
    })?;
    match (partial, default) {
        (true, true) => Err(Error::new_spanned(
            attr,
            "partial_clone has both 'partial' and 'default' attributes, expected exactly one",
        )),
        (true, false) => Ok(PartialCloneAttr::Partial),
        (false, true) => Ok(PartialCloneAttr::Defaulted),
        (false, false) => Err(Error::new_spanned(
            attr,
            "partial_clone attribute must have nested attribute of either 'partial' or 'default'",
        )),
    }
}

/// A field's new value from `source`, an expression of reference type.
fn partial_clone_value(mode: &PartialCloneAttr, source: TokenStream2) -> TokenStream2 {
    match mode {
        PartialCloneAttr::Cloned => quote!(::std::clone::Clone::clone(#source)),
        PartialCloneAttr::Partial => quote!(::vantrelo_common::frontend::PartialClone::partial_clone(#source)),
        PartialCloneAttr::Defaulted => quote!(::std::default::Default::default()),
    }
}

fn partial_clone_struct_body(fields: &Fields) -> Result<TokenStream2> {
    let mut values = Vec::new();
    for (index, field) in fields.iter().enumerate() {
        let mode = parse_partial_clone_attr(field)?;
        values.push(match &field.ident {
            Some(ident) => {
                let value = partial_clone_value(&mode, quote!(&self.#ident));
                quote!(#ident: #value,)
            }
            None => {
                let index = syn::Index::from(index);
                let value = partial_clone_value(&mode, quote!(&self.#index));
                quote!(#value,)
            }
        });
    }
    Ok(match fields {
        Fields::Named(_) => quote!(Self { #(#values)* }),
        Fields::Unnamed(_) => quote!(Self ( #(#values)* )),
        Fields::Unit => quote!(Self),
    })
}

fn partial_clone_enum_body(data: &DataEnum) -> Result<TokenStream2> {
    let mut arms = Vec::new();
    for variant in &data.variants {
        let name = &variant.ident;
        let mut patterns = Vec::new();
        let mut values = Vec::new();
        for (index, field) in variant.fields.iter().enumerate() {
            let mode = parse_partial_clone_attr(field)?;
            let defaulted = matches!(mode, PartialCloneAttr::Defaulted);
            // Bound by position, never by the field's name, which a unit
            // struct or constant of that name in scope would make a pattern.
            let binding = if defaulted { quote!(_) } else { format_ident!("__self_{}", index).into_token_stream() };
            let value = partial_clone_value(&mode, quote!(#binding));
            match &field.ident {
                Some(ident) => {
                    patterns.push(quote!(#ident: #binding,));
                    values.push(quote!(#ident: #value,));
                }
                None => {
                    patterns.push(quote!(#binding,));
                    values.push(quote!(#value,));
                }
            }
        }
        arms.push(match &variant.fields {
            Fields::Named(_) => quote!(Self::#name { #(#patterns)* } => Self::#name { #(#values)* },),
            Fields::Unnamed(_) => quote!(Self::#name ( #(#patterns)* ) => Self::#name ( #(#values)* ),),
            Fields::Unit => quote!(Self::#name => Self::#name,),
        });
    }
    Ok(quote!(match self { #(#arms)* }))
}

#[proc_macro_derive(SynPartialClone, attributes(partial_clone))]
pub fn syn_partial_clone(input: TokenStream) -> TokenStream {
    expand(input, |input| {
        let name = &input.ident;
        let body = match &input.data {
            Data::Struct(data) => partial_clone_struct_body(&data.fields)?,
            Data::Enum(data) => partial_clone_enum_body(data)?,
            Data::Union(_) => {
                let message = format!("PartialClone does not support unions; {name} is a union");
                return Err(Error::new_spanned(name, message));
            }
        };
        let generics = bounded(&input.generics, &[parse_quote!(::vantrelo_common::frontend::PartialClone)]);
        let (impl_generics, type_generics, where_clause) = generics.split_for_impl();
        Ok(quote! {
            #[automatically_derived]
            #[allow(deprecated)]
            impl #impl_generics ::vantrelo_common::frontend::PartialClone for #name #type_generics #where_clause {
                fn partial_clone(&self) -> Self { #body }
            }
        })
    })
}

#[proc_macro_attribute]
pub fn syn_deserialize_default_on_error(_args: TokenStream, input: TokenStream) -> TokenStream {
    let Ok(input) = syn::parse::<DeriveInput>(input) else {
        return fail("macro can only be applied to struct definitions");
    };
    let name = &input.ident;
    let Data::Struct(data) = &input.data else {
        return fail("macro can only be applied to struct definitions");
    };
    if !input.generics.params.is_empty() {
        return fail("macro does not support structs with generic parameters");
    }
    let mut functions = Vec::new();
    let mut fields = Vec::new();
    for field in &data.fields {
        let Some(ident) = &field.ident else {
            return fail("macro does not support structs with unnamed fields");
        };
        let function = format_ident!("__deserialize_{}_{}_default_on_error", name, ident);
        let ty = &field.ty;
        let cfgs = field.attrs.iter().filter(|attr| attr.path().is_ident("cfg"));
        functions.push(quote! {
            #(#cfgs)*
            #[allow(deprecated)]
            #[doc(hidden)]
            fn #function<'__de, __D>(__deserializer: __D) -> ::std::result::Result<#ty, __D::Error>
            where
                __D: ::serde::Deserializer<'__de>,
            {
                let __value = <#ty as ::serde::Deserialize<'__de>>::deserialize(__deserializer).unwrap_or_else(|__err| {
                    ::log::error!("error deserializing field '{}': {__err}", ::std::stringify!(#ident));
                    <#name as ::std::default::Default>::default().#ident
                });
                ::std::result::Result::Ok(__value)
            }
        });
        let function = function.to_string();
        let (attrs, vis) = (&field.attrs, &field.vis);
        fields.push(quote! {
            #(#attrs)*
            #[serde(deserialize_with = #function)]
            #vis #ident: #ty,
        });
    }
    let (attrs, vis) = (&input.attrs, &input.vis);
    quote! {
        #(#functions)*
        #(#attrs)* #vis struct #name { #(#fields)* }
    }
    .into()
}

fn fail(message: &str) -> TokenStream {
    Error::new(Span::call_site(), message).into_compile_error().into()
}
