#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "generators/generators.h"
#include "support.h"

namespace vantrelo {
namespace {

using testing::describe_template;
using testing::expand;

// The expected outputs in the generators' notation, around the given
// headers: `head` is what stands between `impl` and the trait, `type` what
// stands after `for`.
std::string encode_impl(std::string_view head, std::string_view type) {
  std::string text = "#[automatically_derived] #[allow(deprecated)] impl ";
  text += head;
  text += " ::bincode::Encode for ";
  text += type;
  text +=
      " { fn encode<__E: ::bincode::enc::Encoder>(&self, __encoder: &mut __E) "
      "-> "
      "::std::result::Result<(), ::bincode::error::EncodeError> { "
      "::std::result::Result::Ok(()) } }";
  return describe_template(text);
}

std::string decode_impls(std::string_view decode_head,
                         std::string_view borrow_decode_head,
                         std::string_view type) {
  std::string text = "#[automatically_derived] #[allow(deprecated)] impl ";
  text += decode_head;
  text += " ::bincode::Decode<__Context> for ";
  text += type;
  text +=
      " { fn decode<__D: ::bincode::de::Decoder<Context = "
      "__Context>>(__decoder: "
      "&mut __D) -> ::std::result::Result<Self, "
      "::bincode::error::DecodeError> { "
      "::std::result::Result::Ok(Self::default()) } } "
      "#[automatically_derived] #[allow(deprecated)] impl ";
  text += borrow_decode_head;
  text += " ::bincode::BorrowDecode<'__de, __Context> for ";
  text += type;
  text +=
      " { fn borrow_decode<__D: ::bincode::de::BorrowDecoder<'__de, Context = "
      "__Context>>(__decoder: &mut __D) -> ::std::result::Result<Self, "
      "::bincode::error::DecodeError> { "
      "::std::result::Result::Ok(Self::default()) } }";
  return describe_template(text);
}

TEST(FakeEncode, CarriesTheItemsGenericsWhateverItsKind) {
  struct Case {
    const char* source;
    const char* encode_head;
    const char* decode_head;
    const char* borrow_decode_head;
    const char* type;
  };
  // The marks break off around `__Context` and `'__de` because those are made. In `«<'a,»
  // __Context, «T` the comma after `'a` is copied and the one after `__Context` is made. An item
  // without generics has no angle brackets to copy, so there they are made too.
  const Case cases[] = {
      {"struct Foo;", "", "<__Context>", "<'__de, __Context>", "«Foo»"},
      // Lifetimes lead every list; defaults are dropped; the where clause
      // is copied as written and gets nothing added.
      {"struct Foo<'a, T: Clone = u8, const N: usize = 4> where T: Default "
       "{ x: &'a [T; N] }",
       "«<'a, T: Clone, const N: usize>»",
       "«<'a,» __Context, «T: Clone, const N: usize>»",
       "«<»'__de, «'a,» __Context, «T: Clone, const N: usize>»",
       "«Foo<'a, T, N> where T: Default»"},
      // Neither body nor attributes are read.
      {"#[repr(u8)] enum Foo { A = 1, B(u8), C { x: u8 } }", "", "<__Context>",
       "<'__de, __Context>", "«Foo»"},
      {"pub union Foo<T: Copy> { a: T, b: u8 }", "«<T: Copy>»",
       "«<»__Context, «T: Copy>»", "«<»'__de, __Context, «T: Copy>»",
       "«Foo<T>»"},
      {"enum Foo {}", "", "<__Context>", "<'__de, __Context>", "«Foo»"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&encode::fake_encode, c.source),
              encode_impl(c.encode_head, c.type))
        << c.source;
    EXPECT_EQ(expand(&encode::fake_decode, c.source),
              decode_impls(c.decode_head, c.borrow_decode_head, c.type))
        << c.source;
  }
}

// Were the first `>` alone, the text would read `> > (`; were the second joint, it would read
// `>>(`. Both searches therefore fail on wrong spacing.
TEST(FakeEncode, ClosesTheDecoderBoundWithOneJointPair) {
  const std::string out = expand(&encode::fake_decode, "struct Foo;");
  // In the printed form a joint punct runs into the next token.
  EXPECT_NE(out.find("Decoder < Context = __Context >> ("), std::string::npos)
      << out;
  // Finds the bound of the borrowing impl, which the search above cannot match because `'__de`
  // stands before `Context`.
  EXPECT_NE(out.find("Decoder < '__de , Context = __Context >> ("),
            std::string::npos)
      << out;
}

// The sources cover a stray token after the name, an item that is no type, empty input and a
// keyword with nothing after it. Each goes through both generators, which must fail with the same
// prefix.
TEST(FakeEncode, FailsOnlyWhenTheItemDoesNotParse) {
  for (const char* source : {"struct Foo x", "fn foo() {}", "", "struct"}) {
    for (const auto generator : {&encode::fake_encode, &encode::fake_decode}) {
      EXPECT_TRUE(expand(generator, source)
                      .starts_with("failure: Unable to parse input: Error(\""))
          << source << "\n"
          << expand(generator, source);
    }
  }
}

}  // namespace
}  // namespace vantrelo
