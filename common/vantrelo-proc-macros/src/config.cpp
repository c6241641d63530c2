// ConfigDisplay: a Display that prints a configuration struct field by
// field, one "  name: value" line each, steered by `#[cfg_display(...)]`.
//
// The road: parse -> the item must be a struct -> read every field's options
// (so a malformed attribute is reported even on a field rejected later) ->
// at least one printed field -> render each printed field -> the impl, with
// Display + Debug appended to every type parameter.
#include "config.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "generators.h"
#include "tokens/attributes.h"
#include "tokens/generics.h"
#include "tokens/quote.h"

namespace vantrelo::config {

using tokens::copied;
using tokens::Expected;
using tokens::fail;
using tokens::FieldInput;
using tokens::MacroError;
using tokens::quote;
using tokens::TokenBuffer;
using tokens::TokenStream;

namespace {

using Options = std::vector<CfgDisplayAttr>;

// Only presence counts, so an option listed twice acts as if listed once.
bool has(const Options& options, CfgDisplayAttr option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

// Wraps one string literal in a stream of its own, the form in which quote's placeholders take
// their values.
TokenStream string_literal(std::string_view value) {
  TokenStream out;
  out.string_literal(value);
  return out;
}

// The expression of type String that prints one field.
TokenStream field_value(const TokenBuffer& input, const FieldInput& field,
                        const tokens::Ident& name, const Options& options) {
  // The label doubles as the format string of the generated format! call: a field `port` gives "
  // port: {}", or "  port: {:?}" with debug_fmt.
  std::string label = "  ";
  label += name.text;
  label += has(options, CfgDisplayAttr::DebugFmt) ? ": {:?}" : ": {}";
  const TokenStream label_literal = string_literal(label);
  const TokenStream field_name = copied(name.index);

  // A macro sees tokens, not resolved types, so Option is recognised by its spelling; a type alias
  // for it under another name is formatted like a plain value.
  const auto leading = tokens::leading_ident(input, field.type);
  const bool optional = leading && leading->text == "Option";
  const bool path = has(options, CfgDisplayAttr::Path);

  TokenStream value;
  // Option does not implement Display, so the generated code formats the content instead. as_ref
  // borrows it, because fmt has only `&self`. For a field `port`, Some(80) prints "  port: 80" and
  // None prints "  port: <None>".
  if (optional) {
    // This `f` is the closure's parameter, which hides the formatter `f` of the generated fmt
    // inside the closure.
    const TokenStream inner = quote(path ? "f.display()" : "f");
    std::string none_label = "  ";
    none_label += name.text;
    none_label += ": <None>";
    value = quote(
        "self.#field.as_ref().map(|f| format!(#label, #inner))"
        ".unwrap_or_else(|| #none.into())",
        {{"field", field_name},
         {"label", label_literal},
         {"inner", inner},
         {"none", string_literal(none_label)}});
  } else if (path) {
    // Rust's paths have no Display of their own; display() returns a wrapper that does.
    value = quote("format!(#label, self.#field.display())",
                  {{"label", label_literal}, {"field", field_name}});
  } else {
    value = quote("format!(#label, self.#field)",
                  {{"label", label_literal}, {"field", field_name}});
  }
  // Appends a method call to the expression built so far, so it works on the finished String of
  // any branch above. Each line break followed by two spaces gains two more: "  db: \n  host: x"
  // becomes "  db: \n    host: x". Deeper lines also start with two spaces, so they shift by the
  // same amount and nesting adds up.
  if (has(options, CfgDisplayAttr::IndentNested)) {
    tokens::quote_into(
        value, ".replace(#two, #four)",
        {{"two", string_literal("\n  ")}, {"four", string_literal("\n    ")}});
  }
  return value;
}

}  // namespace

Expected<std::vector<CfgDisplayAttr>> parse_cfg_display_attrs(
    const TokenBuffer& input, const FieldInput& field) {
  const auto attribute =
      std::find_if(field.attributes.begin(), field.attributes.end(),
                   [](const auto& a) { return a.is("cfg_display"); });
  Options options;
  // A field without the attribute is no error; its empty list means plain `{}` formatting.
  if (attribute == field.attributes.end()) {
    return options;
  }
  // The callback collects into `options` by reference and answers each entry with nothing when the
  // word is known, or with an error when it is not.
  auto error = tokens::read_attribute_list(
      input, *attribute,
      [&](const tokens::NestedPath& entry) -> std::optional<MacroError> {
        constexpr std::pair<std::string_view, CfgDisplayAttr> kWords[] = {
            {"debug_fmt", CfgDisplayAttr::DebugFmt},
            {"indent_nested", CfgDisplayAttr::IndentNested},
            {"skip", CfgDisplayAttr::Skip},
            {"path", CfgDisplayAttr::Path},
        };
        for (const auto& [word, option] : kWords) {
          if (entry.is(word)) {
            options.push_back(option);
            return std::nullopt;
          }
        }
        return MacroError("Invalid cfg_display meta");
      });
  if (error) {
    return std::move(*error);
  }
  return options;
}

TokenStream config_display(const TokenBuffer& input) {
  const tokens::ItemInput item =
      tokens::expect(tokens::parse_item(input), "Unable to parse input");
  if (item.body.kind != tokens::BodyKind::Struct) {
    fail("ConfigDisplay derive macro only applies to structs");
  }

  // Holds pointers to the item's field records rather than copies, so `item` must outlive this
  // list.
  std::vector<std::pair<const FieldInput*, Options>> printed;
  for (const FieldInput& field : item.body.fields.fields) {
    Options options =
        tokens::expect(parse_cfg_display_attrs(input, field),
                       "Failed to parse cfg_display field attribute");
    // Skipped fields are dropped here, before the last one is determined, so the line break logic
    // below counts printed fields only.
    if (!has(options, CfgDisplayAttr::Skip)) {
      printed.emplace_back(&field, std::move(options));
    }
  }
  if (printed.empty()) {
    fail("ConfigDisplay derive macro only applies to structs with fields");
  }

  TokenStream statements;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const auto& [field, options] = printed[i];
    // Tuple struct fields have no name to use as a label. The check runs on printed fields only,
    // so a skipped one does not trigger it.
    if (!field->name) {
      fail(
          "ConfigDisplay derive macro only supports structs with named "
          "fields");
    }
    const TokenStream value = field_value(input, *field, *field->name, options);
    // The last field uses write! without `?;`: its Result is the value of the generated fmt body,
    // and the output ends without a line break. Two fields thus give one writeln! statement and
    // one write! expression. The text goes through "{}" as an argument, so braces inside it are
    // not read as format syntax.
    if (i + 1 < printed.size()) {
      tokens::quote_into(statements, R"(::std::writeln!(f, "{}", #value)?;)",
                         {{"value", value}});
    } else {
      tokens::quote_into(statements, R"(::std::write!(f, "{}", #value))",
                         {{"value", value}});
    }
  }

  // Works on a copy, since append_bound changes the generics. Both bounds are added whichever
  // options the fields use.
  tokens::GenericsInput generics = item.generics;
  tokens::append_bound(generics, quote("::std::fmt::Display"));
  tokens::append_bound(generics, quote("::std::fmt::Debug"));
  // The generated fmt begins with an empty writeln!, so a nested struct starts below its label and
  // even its first field follows a line break, which the indent_nested replacement needs.
  return quote(R"(
      impl #impl_generics ::std::fmt::Display for #Name #type_generics #where_clause {
          fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
              ::std::writeln!(f)?;
              #statements
          }
      })",
               {{"impl_generics", tokens::impl_generics(input, generics)},
                {"Name", copied(item.name.index)},
                {"type_generics", tokens::type_generics(input, generics)},
                {"where_clause", tokens::where_clause(input, generics)},
                {"statements", statements}});
}

}  // namespace vantrelo::config
