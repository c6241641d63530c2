#include "item/attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "item/item.h"
#include "support.h"

namespace vantrelo::item {
namespace {

using testing::describe;
using testing::describe_template;
using testing::lex_item;

struct Case {
  std::string_view attribute;
  // The entries read, then "ok" or the error's message.
  std::string_view expected;
};

// Reads the first attribute of `attribute struct S;`, stopping at the
// entry `reject` with an error of its own.
std::string read(std::string_view attribute) {
  const support::LexedSource lexed =
      lex_item(std::string(attribute) + " struct S;");
  const tokens::TokenBuffer tokens = lexed.buffer();
  const tokens::Expected<ItemInput> item = parse_item(tokens);
  if (!item.ok() || item.value().attributes.empty()) {
    return "does not parse";
  }
  std::string seen;
  AttributeListReader reader(tokens, item.value().attributes.front());
  NestedPath entry;
  base::Optional<tokens::MacroError> error;
  while (!error && reader.next(entry)) {
    seen += seen.empty() ? "" : ", ";
    seen += entry.leading_colons ? "::" : "";
    for (std::size_t i = 0; i < entry.segments.size(); ++i) {
      seen += i == 0 ? "" : "::";
      seen += entry.segments[i].text;
    }
    if (entry.is("reject")) {
      error = tokens::MacroError("rejected");
    }
  }
  if (!error) {
    error = reader.error();
  }
  if (error) {
    EXPECT_EQ(error->message_count(), 1u) << attribute;
  }
  return (seen.empty() ? "" : seen + " | ") +
         (error ? std::string(error->message(0)) : "ok");
}

TEST(AttributeList, ReadsEntriesAndReportsErrors) {
  const std::vector<Case> cases = {
      // No list at all.
      {"#[x]", "expected attribute arguments in parentheses: #[x(...)]"},
      {"#[a::b]", "expected attribute arguments in parentheses: #[a::b(...)]"},
      {"#![x]", "expected attribute arguments in parentheses: #![x(...)]"},
      {"#[x = 1]", "expected parentheses: #[x(...)]"},
      {"#![a::x = \"v\"]", "expected parentheses: #![a::x(...)]"},
      // Lists, whatever their delimiter.
      {"#[x()]", "ok"},
      {"#[x(a)]", "a | ok"},
      {"#[x[a]]", "a | ok"},
      {"#[x{a}]", "a | ok"},
      {"#[x(a,)]", "a | ok"},
      {"#[x(a, b, a)]", "a, b, a | ok"},
      {"#[x(::a, a::b::c, ::a::b)]", "::a, a::b::c, ::a::b | ok"},
      {"#[x(type, self, crate::fn, _, r#type)]",
       "type, self, crate::fn, _, r#type | ok"},
      // Where an entry is expected.
      {"#[x(,)]", "unexpected token in nested attribute, expected ident"},
      {"#[x(a,,)]", "a | unexpected token in nested attribute, expected ident"},
      {"#[x(:a)]", "unexpected token in nested attribute, expected ident"},
      {"#[x(-a)]", "unexpected token in nested attribute, expected ident"},
      {"#[x(- \"s\")]", "unexpected token in nested attribute, expected ident"},
      {"#[x((a))]", "unexpected token in nested attribute, expected ident"},
      {"#[x(::)]", "expected nested attribute"},
      {"#[x(\"lit\")]",
       "unexpected literal in nested attribute, expected ident"},
      {"#[x(1)]", "unexpected literal in nested attribute, expected ident"},
      {"#[x(-1)]", "unexpected literal in nested attribute, expected ident"},
      {"#[x(a, -1.5)]",
       "a | unexpected literal in nested attribute, expected ident"},
      {"#[x(::1)]", "unexpected literal in nested attribute, expected ident"},
      // A `::` with no segment after it.
      {"#[x(a::)]", "expected ident"},
      {"#[x(a::, b)]", "expected ident"},
      {"#[x(a::1)]", "expected ident"},
      // After an entry only a comma may follow.
      {"#[x(a b)]", "a | expected `,`"},
      {"#[x(a = 1)]", "a | expected `,`"},
      {"#[x(a(b))]", "a | expected `,`"},
      {"#[x(a: b)]", "a | expected `,`"},
      // Only a joint `:` followed by `:` is `::`; two alone colons are two
      // tokens the reader does not take for a separator.
      {"#[x(a: :b)]", "a | expected `,`"},
      {"#[x(: :a)]", "unexpected token in nested attribute, expected ident"},
      {"#[x(a, : :b)]",
       "a | unexpected token in nested attribute, expected ident"},
      {"#[x(::a: :b)]", "::a | expected `,`"},
      {"#[x(a:: b)]", "a::b | ok"},
      // The caller stops where it likes: nothing after is read.
      {"#[x(a, reject, b)]", "a, reject | rejected"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.attribute), c.expected) << c.attribute;
  }
}

// The cfgs that gate the field of `struct S { attributes a: u8 }`, printed.
std::string gating(std::string_view attributes) {
  const support::LexedSource lexed =
      lex_item("struct S { " + std::string(attributes) + " a: u8 }");
  const tokens::TokenBuffer tokens = lexed.buffer();
  const tokens::Expected<ItemInput> item = parse_item(tokens);
  if (!item.ok()) {
    return "does not parse";
  }
  return describe(
      gating_cfgs(tokens, item.value().body.fields.fields.front().attributes),
      tokens);
}

TEST(GatingCfgs, KeepsTheCfgsOfCfgAttrsAndNothingElse) {
  const std::vector<Case> cases = {
      {"", ""},
      {"#[doc = \"d\"] #[serde(default)]", ""},
      // A cfg is kept whole, whatever follows its name; a path that is not
      // the bare word is another attribute.
      {"#[cfg(a)]", "«#[cfg(a)]»"},
      {"#[cfg(any(a, b))] #[cfg(c)]", "«#[cfg(any(a, b))]» «#[cfg(c)]»"},
      {"#[::cfg(a)] #[x::cfg(a)] #![cfg(a)]", "«#![cfg(a)]»"},
      // A cfg_attr keeps its predicate and its cfgs, in their order, each
      // with a made comma; the parentheses are made, whatever the list's
      // delimiter.
      {"#[cfg_attr(a, cfg(b))]", "#[«cfg_attr»(«a», «cfg(b)»,)]"},
      {"#[cfg_attr(all(), doc = \"d\", cfg(a), serde(skip), cfg(b),)]",
       "#[«cfg_attr»(«all()», «cfg(a)», «cfg(b)»,)]"},
      {"#[cfg_attr(any(a, b), cfg(c))]",
       "#[«cfg_attr»(«any(a, b)», «cfg(c)»,)]"},
      {"#[cfg_attr[a, cfg(b)]] #[cfg_attr{a, cfg(b)}]",
       "#[«cfg_attr»(«a», «cfg(b)»,)] #[«cfg_attr»(«a», «cfg(b)»,)]"},
      // Words written raw are the words, as rustc reads them.
      {"#[r#cfg(a)] #[r#cfg_attr(b, r#cfg(c), r#cfg_attr(d, r#cfg(e)))]",
       "«#[r#cfg(a)]» #[«r#cfg_attr»(«b», «r#cfg(c)», «r#cfg_attr»(«d», "
       "«r#cfg(e)»,),)]"},
      // One that gates nothing is left out, nested or not.
      {"#[cfg_attr(a, serde(skip), doc = \"d\")]", ""},
      {"#[cfg_attr(a, cfg[b], cfg(b) c, cfg, cfg = \"b\")]", ""},
      {"#[cfg_attr(x, cfg_attr(y, serde(skip)), cfg_attr(z, doc = \"d\", "
       "cfg(c)))]",
       "#[«cfg_attr»(«x», «cfg_attr»(«z», «cfg(c)»,),)]"},
      {"#[cfg_attr(a, cfg_attr(b, cfg_attr(c, cfg(d))))]",
       "#[«cfg_attr»(«a», «cfg_attr»(«b», «cfg_attr»(«c», «cfg(d)»,),),)]"},
      {"#[cfg_attr(a, cfg_attr(b, cfg_attr(c, doc = \"d\")), cfg(e))]",
       "#[«cfg_attr»(«a», «cfg(e)»,)]"},
      // Without a predicate and a comma, or without a list, there is
      // nothing to keep.
      {"#[cfg_attr(a)] #[cfg_attr()] #[cfg_attr] #[cfg_attr = \"a\"]", ""},
      {"#[cfg_attr(a, cfg_attr(b), cfg(c))]", "#[«cfg_attr»(«a», «cfg(c)»,)]"},
      // Beside other attributes, in the order written.
      {"#[doc = \"d\"] #[cfg(a)] #[cfg_attr(b, cfg(c))] #[serde(skip)] "
       "#[cfg(d)]",
       "«#[cfg(a)]» #[«cfg_attr»(«b», «cfg(c)»,)] «#[cfg(d)]»"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gating(c.attribute), describe_template(c.expected))
        << c.attribute;
  }
}

}  // namespace
}  // namespace vantrelo::item
