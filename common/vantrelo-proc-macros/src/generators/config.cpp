// ConfigDisplay: a Display that prints a configuration struct field by
// field, one "  name: value" line each, steered by `#[cfg_display(...)]`.
//
// The road: parse -> the item must be a struct -> read every field's options
// (so a malformed attribute is reported even on a field rejected later) ->
// at least one printed field -> render each printed field -> the impl, with
// Display + Debug appended to every type parameter.
#include "generators/config.h"

#include "generators/generators.h"
#include "item/attributes.h"
#include "item/generics.h"
#include "tokens/quote.h"

namespace vantrelo::config {

using item::FieldInput;
using item::ItemInput;
using tokens::copied;
using tokens::Expected;
using tokens::fail;
using tokens::string_literal;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

namespace {

using Options = CfgDisplayAttrs;

bool has(Options options, CfgDisplayAttr option) {
  return item::has_word(options, static_cast<unsigned>(option));
}

// The arguments of the macro that prints one field, `(__f, "{}", VALUE)`
// with VALUE the expression of type String for the field, appended to
// `out`; `texts` holds the field's string literals meanwhile, cleared first
// (one buffer serves every field). `indent_nested` is the `.replace(...)`
// of a field with that option, `nothing` an empty stream. Each form of VALUE
// is a template of the whole group: a field costs one expansion, and the
// fixed tokens that open the group are one run, which goes as source.
void field_arguments(const ItemInput& item, const FieldInput& field,
                     const item::Ident& name, Options options,
                     const TokenStream& indent_nested,
                     const TokenStream& nothing, TokenStream& out,
                     base::Text& texts) {
  const auto leading = item::leading_ident(item.source, field.type);
  const bool optional = leading && leading->text == "Option";
  const bool path = has(options, CfgDisplayAttr::Path);

  // Two texts one after the other, in one buffer so that the second costs
  // no allocation: the format string, and, for an Option, the text shown
  // for None after it, from `label_end` on.
  texts.clear();
  texts += "  ";
  texts += name.text;
  texts += has(options, CfgDisplayAttr::DebugFmt) ? ": {:?}" : ": {}";
  const std::size_t label_end = texts.size();
  if (optional) {
    texts += "  ";
    texts += name.text;
    texts += ": <None>";
  }
  const tokens::StringLiteral label =
      string_literal(texts.view().substr(0, label_end));
  const tokens::StringLiteral none =
      string_literal(texts.view().substr(label_end));
  const tokens::CopiedTree field_name = copied(name.index);
  const TokenStream& indent =
      has(options, CfgDisplayAttr::IndentNested) ? indent_nested : nothing;

  static const Template kOptional(R"((__f, "{}", self.#field.as_ref())"
                                  ".map(|__value| format!(#label, __value))"
                                  ".unwrap_or_else(|| #none.into()) #indent)");
  static const Template kOptionalPath(
      R"((__f, "{}", self.#field.as_ref())"
      ".map(|__value| format!(#label, __value.display()))"
      ".unwrap_or_else(|| #none.into()) #indent)");
  static const Template kPath(
      R"((__f, "{}", format!(#label, self.#field.display()) #indent))");
  static const Template kPlain(
      R"((__f, "{}", format!(#label, self.#field) #indent))");
  const Template& arguments =
      optional ? (path ? kOptionalPath : kOptional) : (path ? kPath : kPlain);
  arguments.expand_into(out, {{"field", field_name},
                              {"label", label},
                              {"none", none},
                              {"indent", indent}});
}

}  // namespace

Expected<CfgDisplayAttrs> parse_cfg_display_attrs(const ItemInput& item,
                                                  const FieldInput& field) {
  const item::AttributeInput* attribute =
      item::find_attribute(field.attributes, "cfg_display");
  if (attribute == nullptr) {
    return CfgDisplayAttrs{0};
  }
  // In the order of CfgDisplayAttr.
  return item::read_words(item.source, *attribute,
                          {"debug_fmt", "indent_nested", "skip", "path"},
                          "Invalid cfg_display meta");
}

TokenStream config_display(const TokenBuffer& input) {
  const ItemInput item = item::expect_item(input, "Unable to parse input");
  if (item.body.kind != item::BodyKind::Struct) {
    fail("ConfigDisplay derive macro only applies to structs");
  }

  struct Printed {
    const FieldInput* field;
    Options options;
  };
  base::Array<Printed> printed;
  for (const FieldInput& field : item.body.fields.fields) {
    const Options options =
        tokens::expect(parse_cfg_display_attrs(item, field),
                       "Failed to parse cfg_display field attribute");
    if (!has(options, CfgDisplayAttr::Skip)) {
      printed.push_back({&field, options});
    }
  }
  if (printed.empty()) {
    fail("ConfigDisplay derive macro only applies to structs with fields");
  }

  static const Template kIndent(".replace(#two, #four)");
  const TokenStream nothing;
  const TokenStream indent = kIndent.expand(
      {{"two", string_literal("\n  ")}, {"four", string_literal("\n    ")}});

  TokenStream statements;
  base::Text texts;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const auto& [field, options] = printed[i];
    if (!field->name) {
      fail(
          "ConfigDisplay derive macro only supports structs with named "
          "fields");
    }
    // Each statement but the first starts with the previous one's `?;`, so
    // that `?; ::std::writeln!` is one fixed run, as source, the same text
    // for every field. The last statement has no `?;`: its result is the
    // result of fmt.
    static const Template kFirst("::std::writeln!");
    static const Template kFirstLast("::std::write!");
    static const Template kNext("?; ::std::writeln!");
    static const Template kNextLast("?; ::std::write!");
    const bool last = i + 1 == printed.size();
    (i == 0 ? (last ? kFirstLast : kFirst) : (last ? kNextLast : kNext))
        .expand_into(statements);
    field_arguments(item, *field, *field->name, options, indent, nothing,
                    statements, texts);
  }

  static const Template kBounds("::std::fmt::Display + ::std::fmt::Debug");
  const item::ImplHeader header =
      item::split_for_impl(item, {.bound = kBounds.expand()});
  // The impl names the user's type and fields with their own spans: a
  // deprecated one would warn at the user's line but for the allow.
  static const Template kOutput(R"(
      #[automatically_derived]
      #[allow(deprecated)]
      impl #impl_generics ::std::fmt::Display for #Name #type_generics #where_clause {
          fn fmt(&self, __f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
              ::std::writeln!(__f)?;
              #statements
          }
      })");
  return kOutput.expand(header, {{"statements", statements}});
}

}  // namespace vantrelo::config
