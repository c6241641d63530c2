#include "support/item_end.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support.h"

namespace vantrelo::support {
namespace {

struct Case {
  // An item and what follows it, lexed as the inside of a module's braces.
  std::string_view source;
  // The item's text as item_end delimits it, or "no end".
  std::string_view item;
};

// The text item_end cuts for the item at the start of `source`.
std::string cut(std::string_view source) {
  const std::string body = "{" + std::string(source) + "}";
  const LexedSource lexed = testing::lex_item(body);
  const tokens::TokenBuffer t = lexed.buffer();
  const std::optional<tokens::TokenIndex> end = item_end(t, 1, t.size());
  if (!end) {
    return "no end";
  }
  std::string item =
      body.substr(lexed.offsets[1], lexed.offsets[*end] - lexed.offsets[1]);
  while (!item.empty() && item.back() == ' ') {
    item.pop_back();
  }
  return item;
}

TEST(ItemEndTest, EachKindOfItemEndsWhereTheCompilerEndsIt) {
  const std::vector<Case> cases = {
      {"struct A; struct B;", "struct A;"},
      {"struct A { a: u8 } struct B;", "struct A { a: u8 }"},
      {"pub struct A {} x", "pub struct A {}"},
      // A tuple struct's brace group is no body: it ends at its `;`.
      {"struct A(u8) where u8: Copy; x", "struct A(u8) where u8: Copy;"},
      {"struct A(u8) {} ; x", "struct A(u8) {} ;"},
      // After `where` a parenthesis is a bound's, not a tuple's fields.
      {"struct A<T> where T: Fn(u8) { a: T } x",
       "struct A<T> where T: Fn(u8) { a: T }"},
      {"struct A<T: Iterator<Item = Vec<u8>>> { a: T } x",
       "struct A<T: Iterator<Item = Vec<u8>>> { a: T }"},
      {"struct A<T = [u8; { 1 }]> {} x", "struct A<T = [u8; { 1 }]> {}"},
      {"struct A<F: Fn() -> u8> { f: F } x",
       "struct A<F: Fn() -> u8> { f: F }"},
      {"struct A<T; U> {} x", "struct A<T; U> {}"},
      // Only a struct ends at `;`: the core reports the rest.
      {"enum E; enum F { A } x", "enum E; enum F { A }"},
      {"union U { a: u8 } x", "union U { a: u8 }"},
      // A `>` that closes nothing (a stray one; a comparison) cannot hide
      // the end from the `;` or braces after it.
      {"struct A > {} x", "struct A > {}"},
      {"const C: bool = 1 > 2; x", "const C: bool = 1 > 2;"},
      // Anything else ends at its first `;` or brace group.
      {"fn f() -> u8 { 1 } x", "fn f() -> u8 { 1 }"},
      {"impl<T> X for Y<T> where T: Fn() -> u8 {} x",
       "impl<T> X for Y<T> where T: Fn() -> u8 {}"},
      {"mod m { struct A; } x", "mod m { struct A; }"},
      {"type T = Vec<u8>; x", "type T = Vec<u8>;"},
      {"pub(crate) fn f() {} x", "pub(crate) fn f() {}"},
      // Without an end the enclosing group closes first.
      {"struct A<T {}", "no end"},
      {"a: u8, b: u8", "no end"},
      {"struct A(u8) {}", "no end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut(c.source), c.item) << "source: " << c.source;
  }
}

TEST(ItemEndTest, ItemKeywordIsFollowedByAName) {
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"struct A", true},   {"enum E", true},      {"union U", true},
      {"union", false},     {"union.a", false},    {"struct<", false},
      {"structs A", false}, {"r#struct A", false}, {"pub struct A", false},
  };
  for (const auto& [source, keyword] : cases) {
    const LexedSource lexed = testing::lex_item(source);
    const tokens::TokenBuffer t = lexed.buffer();
    EXPECT_EQ(is_item_keyword(t, 0, t.size()), keyword) << "source: " << source;
  }
}

}  // namespace
}  // namespace vantrelo::support
