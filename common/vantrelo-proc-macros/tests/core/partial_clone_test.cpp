#include <gtest/gtest.h>

#include "generators/generators.h"
#include "support.h"

namespace vantrelo {
namespace {

using testing::describe_template;
using testing::expand;

// The impl around the given method body, for an item `S` without generics.
std::string partial_clone_impl(std::string_view body) {
  std::string text =
      "#[automatically_derived] #[allow(deprecated)] impl "
      "::vantrelo_common::frontend::PartialClone "
      "for «S» { fn "
      "partial_clone(&self) -> Self { ";
  text += body;
  text += " } }";
  return describe_template(text);
}

TEST(PartialClone, BuildsEachFieldByItsMode) {
  struct Case {
    const char* source;
    const char* body;
  };
  const Case cases[] = {
      {"struct S;", "Self"},
      // The raw name is the helper attribute too, as rustc reads it.
      {"struct S { #[r#partial_clone(default)] a: Vec<u8> }",
       "Self { «a»: ::std::default::Default::default(), }"},
      {"struct S {}", "Self { }"},
      {"struct S();", "Self ( )"},
      // Positions count every field, whatever its mode.
      {"struct S(u8, #[partial_clone(default)] Vec<u8>, "
       "#[partial_clone(partial)] Inner);",
       "Self ( ::std::clone::Clone::clone(&self.0), "
       "::std::default::Default::default(), "
       "::vantrelo_common::frontend::PartialClone::partial_clone(&self.2), )"},
      // Doc comments and other paths are skipped; only the first
      // partial_clone attribute is read, a malformed later one included;
      // repeats and a trailing comma are accepted.
      {"pub struct S { /// doc\n a: u8, #[serde(default)] #[::partial_clone] "
       "#[x::partial_clone(default)] b: u8, #[partial_clone(default)] "
       "#[partial_clone = 1] c: Vec<u8>, #[partial_clone(partial, partial,)] "
       "r#type: Inner }",
       "Self { «a»: ::std::clone::Clone::clone(&self.«a»), "
       "«b»: ::std::clone::Clone::clone(&self.«b»), "
       "«c»: ::std::default::Default::default(), "
       "«r#type»: ::vantrelo_common::frontend::PartialClone::partial_clone("
       "&self.«r#type»), }"},
      {"enum S { V(u8, #[partial_clone(default)] Vec<u8>, String) }",
       "match self { Self::«V» ( __self_0, _, __self_2, ) => Self::«V» ( "
       "::std::clone::Clone::clone(__self_0), "
       "::std::default::Default::default(), "
       "::std::clone::Clone::clone(__self_2), ), }"},
      {"enum S { W { a: u8, #[partial_clone(default)] b: Vec<u8>, "
       "#[partial_clone(partial)] c: Inner } }",
       "match self { Self::«W» { «a»: __self_0, «b»: _, «c»: __self_2, } => "
       "Self::«W» { «a»: ::std::clone::Clone::clone(__self_0), "
       "«b»: ::std::default::Default::default(), "
       "«c»: "
       "::vantrelo_common::frontend::PartialClone::partial_clone(__self_2), "
       "}, }"},
      // Field default values are not read.
      {"struct S { a: u8 = 1, #[partial_clone(default)] b: Vec<u8> = vec![] "
       "}",
       "Self { «a»: ::std::clone::Clone::clone(&self.«a»), "
       "«b»: ::std::default::Default::default(), }"},
      // Discriminants and attributes on the item or a variant are not read.
      {"#[partial_clone(bogus)] enum S { #[partial_clone] U = 3, E(), N {} }",
       "match self { Self::«U» => Self::«U», Self::«E» ( ) => Self::«E» ( ), "
       "Self::«N» { } => Self::«N» { }, }"},
      {"enum S {}", "match self { }"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&partialclone::partial_clone, c.source),
              partial_clone_impl(c.body))
        << c.source;
  }
}

TEST(PartialClone, BoundsEveryTypeParameterAndDropsDefaults) {
  struct Case {
    const char* source;
    const char* header;
    const char* body;
  };
  const Case cases[] = {
      {"struct G<'a, T: Clone = u8, const N: usize = 4> where T: Send { x: &'a "
       "T }",
       "impl «<» «'a» «,» «T» «:» «Clone» + "
       "::vantrelo_common::frontend::PartialClone «,» «const» «N» «:» «usize» "
       "«>» ::vantrelo_common::frontend::PartialClone for «G» «<» «'a» «,» "
       "«T» «,» «N» «>» «where» «T» «:» «Send»",
       "Self { «x»: ::std::clone::Clone::clone(&self.«x»), }"},
      {"struct G<T: ?Sized, U>(Box<T>, U);",
       "impl «<» «T» «:» «?» «Sized» + "
       "::vantrelo_common::frontend::PartialClone «,» «U» : "
       "::vantrelo_common::frontend::PartialClone «>» "
       "::vantrelo_common::frontend::PartialClone for «G» «<» «T» «,» «U» «>»",
       "Self ( ::std::clone::Clone::clone(&self.0), "
       "::std::clone::Clone::clone(&self.1), )"},
      // A written trailing `+` is not doubled.
      {"enum G<T: Clone +> { A(T) }",
       "impl «<» «T» «:» «Clone» «+» ::vantrelo_common::frontend::PartialClone "
       "«>» ::vantrelo_common::frontend::PartialClone for «G» «<» «T» «>»",
       "match self { Self::«A» ( __self_0, ) => Self::«A» ( "
       "::std::clone::Clone::clone(__self_0), ), }"},
  };
  for (const Case& c : cases) {
    std::string expected = "#[automatically_derived] #[allow(deprecated)] ";
    expected += c.header;
    expected += " { fn partial_clone(&self) -> Self { ";
    expected += c.body;
    expected += " } }";
    EXPECT_EQ(expand(&partialclone::partial_clone, c.source),
              describe_template(expected))
        << c.source;
  }
}

TEST(PartialClone, FailsWithTheFirstProblemFound) {
  constexpr std::string_view kMissing =
      "partial_clone attribute missing nested attribute of 'partial' or "
      "'default': ";
  // Expected for a well-formed path that is not exactly one of the two words. The match is
  // case-sensitive and takes no qualified path, so `Default`, `a::b` and `::partial` all end here.
  const std::string kNotAWord =
      std::string(kMissing) +
      "Error(\"nested partial_clone attribute must be 'partial' or "
      "'default'\")";
  // Needs two different modes: `partial, default, partial` gives this, while the repeated
  // `partial, partial` in the first test is accepted.
  const std::string kBoth =
      "partial_clone has both 'partial' and 'default' attributes, expected "
      "exactly one";
  const std::string kEmpty =
      "partial_clone attribute must have nested attribute of either "
      "'partial' or 'default'";
  // Wraps a parser message as the generator reports it: "expected ident" becomes the kMissing text
  // followed by `Error("expected ident")`.
  const auto missing = [&](std::string_view inner) {
    return std::string(kMissing) + "Error(\"" + std::string(inner) + "\")";
  };
  struct Case {
    const char* source;
    std::string message;
  };
  // The rows pin the order of checks as well as the wording: the kind of item first, then the
  // syntax and words inside an attribute from left to right, and last the count of modes.
  // Reordering these steps in the generator changes which message a user sees.
  const Case cases[] = {
      // Rejected before any field attribute is read.
      {"union Raw { #[partial_clone] a: u8 }",
       "PartialClone does not support unions; Raw is a union"},
      {"struct S { #[partial_clone] a: u8 }",
       missing("expected attribute arguments in parentheses: "
               "#[partial_clone(...)]")},
      {"struct S(#[partial_clone = \"x\"] u8);",
       missing("expected parentheses: #[partial_clone(...)]")},
      {"struct S { #[partial_clone(clone)] a: u8 }", kNotAWord},
      {"struct S { #[partial_clone(Default)] a: u8 }", kNotAWord},
      {"struct S { #[partial_clone(a::b)] a: u8 }", kNotAWord},
      {"struct S { #[partial_clone(::partial)] a: u8 }", kNotAWord},
      {"struct S { #[partial_clone(\"partial\")] a: u8 }",
       missing("unexpected literal in nested attribute, expected ident")},
      {"struct S { #[partial_clone(-1)] a: u8 }",
       missing("unexpected literal in nested attribute, expected ident")},
      {"struct S { #[partial_clone(,)] a: u8 }",
       missing("unexpected token in nested attribute, expected ident")},
      {"struct S { #[partial_clone(::)] a: u8 }",
       missing("expected nested attribute")},
      {"struct S { #[partial_clone(partial::)] a: u8 }",
       missing("expected ident")},
      {"struct S { #[partial_clone(partial = true)] a: u8 }",
       missing("expected `,`")},
      {"struct S { #[partial_clone(partial(x))] a: u8 }",
       missing("expected `,`")},
      {"struct S { #[partial_clone(partial default)] a: u8 }",
       missing("expected `,`")},
      // Two alone colons are no `::`.
      {"struct S { #[partial_clone(partial: :x)] a: u8 }",
       missing("expected `,`")},
      {"struct S { #[partial_clone(: :partial)] a: u8 }",
       missing("unexpected token in nested attribute, expected ident")},
      // Reading stops at the first error, before "both" is looked at.
      {"struct S { #[partial_clone(default, clone)] a: u8 }", kNotAWord},
      {"struct S { #[partial_clone(clone, partial, default)] a: u8 }",
       kNotAWord},
      {"struct S { #[partial_clone(default, partial)] a: u8 }", kBoth},
      {"enum S { A(#[partial_clone(partial, default, partial)] u8) }", kBoth},
      {"struct S { #[partial_clone()] a: u8 }", kEmpty},
      {"enum S { A { #[partial_clone[]] a: u8 } }", kEmpty},
      // The first failing field, in declaration order, ends the expansion,
      // before the generics are looked at.
      {"enum S<T> { A(u8), B { #[partial_clone()] a: u8 }, C(#[partial_clone] "
       "u8) }",
       kEmpty},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&partialclone::partial_clone, c.source),
              "failure: " + c.message)
        << c.source;
  }
  // A token left over after a complete item is a parse failure. Only the start of the message is
  // compared, which leaves the parser's own wording free.
  EXPECT_TRUE(expand(&partialclone::partial_clone, "struct S { a: u8 } x")
                  .starts_with("failure: Unable to parse input: Error(\""));
}

}  // namespace
}  // namespace vantrelo
