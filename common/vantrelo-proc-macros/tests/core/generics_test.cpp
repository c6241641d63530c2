#include "item/generics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "item/item.h"
#include "support.h"
#include "tokens/quote.h"

namespace vantrelo::item {
namespace {

using testing::describe;
using testing::describe_template;
using testing::lex_item;

struct Case {
  std::string_view source;
  // Parameters put in front, in order: "'de" makes a lifetime, "Context" a
  // type parameter. (A list in an array of cases lives as long as the
  // array.)
  std::initializer_list<base::TextView> front;
  // A bound appended to every type parameter, as a template; "" for none.
  std::string_view bound;
  std::string_view impl;
  std::string_view type;
  std::string_view where;
};

TEST(Generics, RendersHeaders) {
  const Case cases[] = {
      {"struct S;", {}, "", "", "", ""},
      {"struct S<>;", {}, "", "", "", ""},
      {"struct S<'a, T: Clone = u8, const N: usize = 3>;",
       {},
       "",
       "«<'a, T: Clone, const N: usize>»",
       "«<'a, T, N>»",
       ""},
      // The lifetime moves to the front without a comma: one is made before
      // `T`, which keeps its own.
      {"struct S<T, 'a>;", {}, "", "«<'a», «T,>»", "«<'a», «T,>»", ""},
      {"struct S<T, 'a, 'b,>;", {}, "", "«<'a, 'b, T,>»", "«<'a, 'b, T,>»", ""},
      {"struct S<#[cfg(a)] 'a: 'b + 'c, #[cfg(b)] T: Clone + 'a = u8>;",
       {},
       "",
       "«<#[cfg(a)] 'a: 'b + 'c, #[cfg(b)] T: Clone + 'a>»",
       "«<'a, T>»",
       ""},
      // A `:` with no bounds after it is not written.
      {"struct S<'a:, T:>;", {}, "", "«<'a, T>»", "«<'a, T>»", ""},
      {"struct S<T: Fn(u8) -> u8>;",
       {},
       "",
       "«<T: Fn(u8) -> u8>»",
       "«<T>»",
       ""},
      // Inserting at the front.
      {"struct S;", {"Context"}, "", "<Context>", "<Context>", ""},
      {"struct S<>;", {"Context"}, "", "«<»Context«>»", "«<»Context«>»", ""},
      {"struct S<T>;",
       {"Context"},
       "",
       "«<»Context, «T>»",
       "«<»Context, «T>»",
       ""},
      {"struct S<T>;",
       {"'de", "Context"},
       "",
       "«<»'de, Context, «T>»",
       "«<»'de, Context, «T>»",
       ""},
      {"struct S<'a, T: Clone = u8, const N: usize = 4> where T: Default;",
       {"Context"},
       "",
       "«<'a,» Context, «T: Clone, const N: usize>»",
       "«<'a,» Context, «T, N>»",
       "«where T: Default»"},
      {"struct S<'a, T: Clone = u8, const N: usize = 4> where T: Default;",
       {"'de", "Context"},
       "",
       "«<»'de, «'a,» Context, «T: Clone, const N: usize>»",
       "«<»'de, «'a,» Context, «T, N>»",
       "«where T: Default»"},
      {"struct S<'a>;",
       {"Context"},
       "",
       "«<'a», Context, «>»",
       "«<'a», Context, «>»",
       ""},
      {"struct S;",
       {"'de", "Context"},
       "",
       "<'de, Context>",
       "<'de, Context>",
       ""},
      // Parameters put in front get no bound; the item's own do.
      {"struct S<'a, T>;",
       {"'de", "Context"},
       "B",
       "«<»'de, «'a,» Context, «T»: B«>»",
       "«<»'de, «'a,» Context, «T>»",
       ""},
      // Appending a bound to every type parameter.
      {"struct S<T, U: Clone, V: Clone +, W:, 'a, const N: usize>;",
       {},
       "B",
       "«<'a,» «T»: B«,» «U: Clone» + B«,» «V: Clone +» B«,» «W:» B«,» "
       "«const N: usize>»",
       "«<'a, T, U, V, W, N>»",
       ""},
      {"struct S<T>;",
       {},
       "B + ::std::Clone",
       "«<T»: B + ::std::Clone«>»",
       "«<T>»",
       ""},
      {"struct S<T: Clone +>;",
       {},
       "B + C",
       "«<T: Clone +» B + C«>»",
       "«<T>»",
       ""},
      // A bound list ending in a group ends in no `+`.
      {"struct S<T: Fn(u8), U: (Clone) +>;",
       {},
       "B",
       "«<T: Fn(u8)» + B«,» «U: (Clone) +» B«>»",
       "«<T, U>»",
       ""},
      {"struct S<T> where T: Copy;",
       {},
       "B",
       "«<T»: B«>»",
       "«<T>»",
       "«where T: Copy»"},
      // Where clauses, kept as written; with no predicate, nothing.
      {"struct S<T> where T: Copy, Vec<T>: Clone,;",
       {},
       "",
       "«<T>»",
       "«<T>»",
       "«where T: Copy, Vec<T>: Clone,»"},
      {"struct S<T>(T) where for<'a> &'a T: Tr;",
       {},
       "",
       "«<T>»",
       "«<T>»",
       "«where for<'a> &'a T: Tr»"},
      {"struct S where;", {}, "", "", "", ""},
      {"enum S where {}", {}, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const support::LexedSource lexed = lex_item(c.source);
    const tokens::TokenBuffer tokens = lexed.buffer();
    const tokens::Expected<ItemInput> item = parse_item(tokens);
    ASSERT_TRUE(item.ok()) << c.source;
    const ImplHeader header = split_for_impl(
        item.value(), {.front = c.front, .bound = testing::quote(c.bound)});
    EXPECT_EQ(describe(header.impl_generics, tokens), describe_template(c.impl))
        << c.source;
    EXPECT_EQ(describe(header.type_generics, tokens), describe_template(c.type))
        << c.source;
    EXPECT_EQ(describe(header.where_clause, tokens), describe_template(c.where))
        << c.source;
    EXPECT_EQ(describe(header.name, tokens), describe_template("«S»"))
        << c.source;
  }
}

// FakeDecode splits one item three times: edits made for one header never
// reach the next.
TEST(Generics, EditsApplyToOneSplitOnly) {
  const support::LexedSource lexed = lex_item("struct S<T: Clone>;");
  const tokens::TokenBuffer tokens = lexed.buffer();
  const tokens::Expected<ItemInput> item = parse_item(tokens);
  ASSERT_TRUE(item.ok());
  const ImplHeader edited = split_for_impl(
      item.value(), {.front = {"Context"}, .bound = testing::quote("B")});
  const ImplHeader plain = split_for_impl(item.value());
  EXPECT_EQ(describe(edited.impl_generics, tokens),
            describe_template("«<»Context, «T: Clone» + B«>»"));
  EXPECT_EQ(describe(plain.impl_generics, tokens),
            describe_template("«<T: Clone>»"));
  EXPECT_EQ(describe(plain.type_generics, tokens), describe_template("«<T>»"));
}

// A template binds the header's four insertions by being given the header.
TEST(Generics, HeaderBindsItsInsertions) {
  const support::LexedSource lexed =
      lex_item("struct S<'a, T: Clone> where T: Copy;");
  const tokens::TokenBuffer tokens = lexed.buffer();
  const tokens::Expected<ItemInput> item = parse_item(tokens);
  ASSERT_TRUE(item.ok());
  const ImplHeader header = split_for_impl(item.value());
  const tokens::TokenStream body = tokens::made_ident("body");
  const tokens::LexedTemplate text(
      "impl #impl_generics Tr for #Name #type_generics #where_clause { #body "
      "}");
  EXPECT_EQ(
      describe(text.as_template().expand(header, {{"body", body}}), tokens),
      describe_template("impl «<'a, T: Clone>» Tr for «S» «<'a, T>» "
                        "«where T: Copy» { body }"));
}

}  // namespace
}  // namespace vantrelo::item
