#include <gtest/gtest.h>

#include "generators/generators.h"
#include "support.h"

namespace vantrelo {
namespace {

using testing::describe_template;
using testing::expand;

constexpr const char* kDisplayImpl = R"(
    #[automatically_derived]
    #[allow(deprecated)]
    impl ::std::fmt::Display for «Example» {
        fn fmt(&self, __f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
            ::std::write!(__f, "{}", self.to_str())
        }
    })";

std::string expected_for_example(std::string_view arms) {
  std::string text =
      "#[allow(deprecated)] impl «Example» { #[doc = \"The variant's name, "
      "exactly as written.\"] pub fn to_str(&self) -> &'static str { "
      "match self { ";
  text += arms;
  text += " } } }";
  text += kDisplayImpl;
  return describe_template(text);
}

TEST(EnumDisplay, FillsTheTemplateWithCopiedNamesAndMadeTexts) {
  struct Case {
    const char* source;
    const char* arms;
  };
  // Unlike the keys of `enum_from_str`, these texts keep their capitals: `Snake_Case` stays
  // "Snake_Case". A raw name keeps `r#` in its text too.
  const Case cases[] = {
      {"enum Example { VariantA, VariantB }",
       R"(Self::«VariantA» => "VariantA", Self::«VariantB» => "VariantB",)"},
      // Attributes, visibility, generics and discriminants are not read.
      {"/// doc\n#[repr(u8)] pub(crate) enum Example { Snake_Case = 5, B = "
       "f::<u8, u16>() }",
       R"(Self::«Snake_Case» => "Snake_Case", Self::«B» => "B",)"},
      {"enum Example { r#type }", R"(Self::«r#type» => "r#type",)"},
      // An empty field list passes; the compiler rejects the pattern later.
      {"enum Example { A(), B {} }", R"(Self::«A» => "A", Self::«B» => "B",)"},
      {"enum Example {}", ""},
      {"enum Example<T> where T: Copy { A }", R"(Self::«A» => "A",)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&enums::enum_display, c.source),
              expected_for_example(c.arms))
        << c.source;
  }
}

TEST(EnumDisplay, FailsWithTheFirstProblemFound) {
  struct Case {
    const char* source;
    const char* message;
  };
  // `Foo` has two variants with fields in the third row, and only `B`, the first, is named.
  const Case cases[] = {
      {"struct Foo { a: u8 }",
       "EnumDisplay derive macro can only be applied to enums; Foo is not an "
       "enum"},
      {"union Foo { a: u8 }",
       "EnumDisplay derive macro can only be applied to enums; Foo is not an "
       "enum"},
      {"enum Foo { A, B(u8), C { x: u8 } }",
       "EnumDisplay macro only supports enums with only fieldless variants; "
       "Foo::B has fields"},
      {"enum r#Foo { r#B { x: u8 } }",
       "EnumDisplay macro only supports enums with only fieldless variants; "
       "r#Foo::r#B has fields"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&enums::enum_display, c.source),
              std::string("failure: ") + c.message)
        << c.source;
  }
}

TEST(EnumDisplay, ReportsParseFailuresWithLowerCaseContext) {
  for (const char* source : {"enum Foo { A } trailing", "fn foo() {}", ""}) {
    EXPECT_TRUE(expand(&enums::enum_display, source)
                    .starts_with("failure: unable to parse input: Error(\""))
        << source;
  }
}

}  // namespace
}  // namespace vantrelo
