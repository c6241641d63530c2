// deserialize_default_on_error: rewrites a serde-deserialized struct so that a
// field whose value fails to deserialize takes the value the struct's Default
// gives it, and the error is logged.
//
// The road: parse as a struct definition (any failure is the one fixed
// message) -> no generic parameters -> for each field, which must be named:
// a private fallback function, and the field again with a `deserialize_with`
// attribute naming it -> the functions, then the struct with a brace body.
// The output replaces the item, so everything kept of the struct is copied
// from the input and keeps its span; the where clause and the form of the
// body are not kept.
#include "base/text_view.h"
#include "generators/generators.h"
#include "item/item.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::serialization {

using tokens::copied;
using tokens::fail;
using tokens::FieldInput;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

namespace {

// A raw identifier prints as `r#type`, which cannot stand inside another
// identifier; the function is named from the bare word instead.
tokens::TextView serialization_unraw(tokens::TextView name) {
  return name.starts_with("r#") ? name.substr(2) : name;
}

// `__deserialize_Foo_a_default_on_error`: the function's identifier and the
// value of the string literal in `deserialize_with`.
tokens::Text serialization_function_name(tokens::TextView struct_name,
                                         tokens::TextView field_name) {
  tokens::Text name("__deserialize_");
  name += serialization_unraw(struct_name);
  name += '_';
  name += serialization_unraw(field_name);
  name += "_default_on_error";
  return name;
}

}  // namespace

TokenStream deserialize_default_on_error(const TokenBuffer& input) {
  const tokens::Expected<tokens::ItemInput> parsed =
      tokens::parse_struct(input);
  if (!parsed.ok()) {
    fail("macro can only be applied to struct definitions");
  }
  const tokens::ItemInput& item = parsed.value();
  if (!item.generics.has_no_params()) {
    fail("macro does not support structs with generic parameters");
  }

  const TokenStream struct_name = copied(item.name.index);
  TokenStream functions;
  TokenStream fields;
  for (const FieldInput& field : item.body.fields.fields) {
    if (!field.name) {
      fail("macro does not support structs with unnamed fields");
    }
    const tokens::Text function =
        serialization_function_name(item.name.text, field.name->text);
    const TokenStream field_name = copied(field.name->index);
    const TokenStream type = item.copied(field.type);

    // The function is compiled exactly when its field is.
    TokenStream cfg_attributes;
    for (const tokens::AttributeInput& attribute : field.attributes) {
      if (attribute.is("cfg")) {
        cfg_attributes.copy(item.source, attribute.tokens);
      }
    }
    static const Template kFunction(R"(
        #cfg_attributes
        fn #function<'de, D>(deserializer: D) -> ::std::result::Result<#Type, D::Error>
        where
            D: ::serde::Deserializer<'de>,
        {
            let value = <#Type as ::serde::Deserialize<'de>>::deserialize(deserializer)
                .unwrap_or_else(|err| {
                    ::log::error!("error deserializing field '{}': {err}", ::std::stringify!(#field));
                    <#Name as ::std::default::Default>::default().#field
                });
            ::std::result::Result::Ok(value)
        })");
    kFunction.expand_into(functions,
                          {{"cfg_attributes", cfg_attributes},
                           {"function", tokens::made_ident(function)},
                           {"Type", type},
                           {"field", field_name},
                           {"Name", struct_name}});

    // The struct is written again, so a default value stays with its
    // field; the functions take only the type.
    static const Template kDefault("= #value");
    const TokenStream default_value =
        field.default_value
            ? kDefault.expand({{"value", item.copied(*field.default_value)}})
            : TokenStream();
    static const Template kField(R"(
        #attributes
        #[serde(deserialize_with = #function)]
        #visibility #field: #Type #default,)");
    kField.expand_into(fields, {{"attributes", item.copied(field.attributes)},
                                {"function", tokens::string_literal(function)},
                                {"visibility", item.copied(field.visibility)},
                                {"field", field_name},
                                {"Type", type},
                                {"default", default_value}});
  }

  static const Template kOutput(R"(
      #functions
      #attributes #visibility struct #Name { #fields })");
  return kOutput.expand({{"functions", functions},
                         {"attributes", item.copied(item.attributes)},
                         {"visibility", item.copied(item.visibility)},
                         {"Name", struct_name},
                         {"fields", fields}});
}

}  // namespace vantrelo::serialization
