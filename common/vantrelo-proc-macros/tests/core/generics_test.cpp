#include "item/generics.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "item/item.h"
#include "support.h"

namespace vantrelo::tokens {
namespace {

using testing::describe;
using testing::describe_template;
using testing::lex_item;

// A bound made at the call site from a path text such as `::std::Clone`.
TokenStream made_path(std::string_view path) {
  TokenStream out;
  while (!path.empty()) {
    if (path.starts_with("::")) {
      out.op("::");
      path.remove_prefix(2);
      continue;
    }
    const std::size_t end = path.find("::");
    out.ident(path.substr(0, end));
    path.remove_prefix(end == std::string_view::npos ? path.size() : end);
  }
  return out;
}

struct Case {
  std::string_view source;
  // Applied in order: "'de" or "Context" inserts at the front, "+B" appends
  // the bound B.
  std::vector<std::string_view> edits;
  std::string_view impl;
  std::string_view type;
  std::string_view where;
};

TEST(Generics, RendersHeaders) {
  const std::vector<Case> cases = {
      {"struct S;", {}, "", "", ""},
      {"struct S<>;", {}, "", "", ""},
      {"struct S<'a, T: Clone = u8, const N: usize = 3>;",
       {},
       "«<'a, T: Clone, const N: usize>»",
       "«<'a, T, N>»",
       ""},
      // The lifetime moves to the front without a comma: one is made before
      // `T`, which keeps its own.
      {"struct S<T, 'a>;", {}, "«<'a», «T,>»", "«<'a», «T,>»", ""},
      {"struct S<T, 'a, 'b,>;", {}, "«<'a, 'b, T,>»", "«<'a, 'b, T,>»", ""},
      {"struct S<#[cfg(a)] 'a: 'b + 'c, #[cfg(b)] T: Clone + 'a = u8>;",
       {},
       "«<#[cfg(a)] 'a: 'b + 'c, #[cfg(b)] T: Clone + 'a>»",
       "«<'a, T>»",
       ""},
      // A `:` with no bounds after it is not written.
      {"struct S<'a:, T:>;", {}, "«<'a, T>»", "«<'a, T>»", ""},
      {"struct S<T: Fn(u8) -> u8>;", {}, "«<T: Fn(u8) -> u8>»", "«<T>»", ""},
      // Inserting at the front.
      {"struct S;", {"Context"}, "<Context>", "<Context>", ""},
      {"struct S<>;", {"Context"}, "«<»Context«>»", "«<»Context«>»", ""},
      {"struct S<T>;", {"Context"}, "«<»Context, «T>»", "«<»Context, «T>»", ""},
      {"struct S<T>;",
       {"Context", "'de"},
       "«<»'de, Context, «T>»",
       "«<»'de, Context, «T>»",
       ""},
      {"struct S<'a, T: Clone = u8, const N: usize = 4> where T: Default;",
       {"Context"},
       "«<'a,» Context, «T: Clone, const N: usize>»",
       "«<'a,» Context, «T, N>»",
       "«where T: Default»"},
      {"struct S<'a, T: Clone = u8, const N: usize = 4> where T: Default;",
       {"Context", "'de"},
       "«<»'de, «'a,» Context, «T: Clone, const N: usize>»",
       "«<»'de, «'a,» Context, «T, N>»",
       "«where T: Default»"},
      {"struct S<'a>;",
       {"Context"},
       "«<'a», Context, «>»",
       "«<'a», Context, «>»",
       ""},
      // Appending a bound to every type parameter.
      {"struct S<T, U: Clone, V: Clone +, W:, 'a, const N: usize>;",
       {"+B"},
       "«<'a,» «T»: B«,» «U: Clone» + B«,» «V: Clone +» B«,» «W:» B«,» "
       "«const N: usize>»",
       "«<'a, T, U, V, W, N>»",
       ""},
      {"struct S<T>;",
       {"+B", "+::std::Clone"},
       "«<T»: B + ::std::Clone«>»",
       "«<T>»",
       ""},
      {"struct S<T: Clone +>;",
       {"+B", "+C"},
       "«<T: Clone +» B + C«>»",
       "«<T>»",
       ""},
      {"struct S<T> where T: Copy;",
       {"+B"},
       "«<T»: B«>»",
       "«<T>»",
       "«where T: Copy»"},
      // Where clauses, kept as written; with no predicate, nothing.
      {"struct S<T> where T: Copy, Vec<T>: Clone,;",
       {},
       "«<T>»",
       "«<T>»",
       "«where T: Copy, Vec<T>: Clone,»"},
      {"struct S<T>(T) where for<'a> &'a T: Tr;",
       {},
       "«<T>»",
       "«<T>»",
       "«where for<'a> &'a T: Tr»"},
      {"struct S where;", {}, "", "", ""},
      {"enum E where {}", {}, "", "", ""},
  };
  for (const Case& c : cases) {
    const LexedSource lexed = lex_item(c.source);
    const TokenBuffer tokens = lexed.buffer();
    Expected<ItemInput> item = parse_item(tokens);
    ASSERT_TRUE(item.ok()) << c.source;
    GenericsInput generics = item.value().generics;
    for (std::string_view edit : c.edits) {
      if (edit.starts_with('+')) {
        append_bound(generics, made_path(edit.substr(1)));
      } else {
        insert_front(generics, edit);
      }
    }
    EXPECT_EQ(describe(impl_generics(tokens, generics), tokens),
              describe_template(c.impl))
        << c.source;
    EXPECT_EQ(describe(type_generics(tokens, generics), tokens),
              describe_template(c.type))
        << c.source;
    EXPECT_EQ(describe(where_clause(tokens, generics), tokens),
              describe_template(c.where))
        << c.source;
  }
}

TEST(Generics, EditsLeaveTheParsedItemAlone) {
  const LexedSource lexed = lex_item("struct S<T: Clone>;");
  const TokenBuffer tokens = lexed.buffer();
  const Expected<ItemInput> item = parse_item(tokens);
  ASSERT_TRUE(item.ok());
  GenericsInput copy = item.value().generics;
  insert_front(copy, "Context");
  append_bound(copy, made_path("B"));
  EXPECT_EQ(describe(impl_generics(tokens, item.value().generics), tokens),
            describe_template("«<T: Clone>»"));
  EXPECT_EQ(copy.params.size(), 2u);
}

}  // namespace
}  // namespace vantrelo::tokens
