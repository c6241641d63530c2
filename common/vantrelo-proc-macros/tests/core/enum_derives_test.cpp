// EnumFromStr, EnumAll, CustomValueEnum and MatchEachVariantMacro: each
// output against its template, and every failure message.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "generators/generators.h"
#include "support.h"

namespace vantrelo {
namespace {

using testing::describe_template;
using testing::expand;
using testing::GeneratorFn;

// One row of the mixed failure table. The row carries its own generator so that one loop can run
// all four, and `message` leaves out the "failure: " prefix, which the loop puts in front before
// it compares.
struct FailureCase {
  GeneratorFn generator;
  const char* source;
  const char* message;
};

std::string from_str_impl(std::string_view name, std::string_view arms) {
  std::string text =
      "#[automatically_derived] #[allow(deprecated)] impl "
      "::std::str::FromStr for «";
  text += name;
  text +=
      "» { type Err = ::std::string::String; fn from_str(__s: &str) -> "
      "::std::result::Result<Self, Self::Err> { match "
      "__s.to_ascii_lowercase().as_str() { ";
  text += arms;
  text += " _ => ::std::result::Result::Err(::std::format!(\"invalid ";
  text += name;
  text += " string: '{}'\", __s)) } } }";
  return text;
}

// The keys must be lowered just as `to_ascii_lowercase` lowers the input at run time. A key
// lowered further, such as "äbéc" for `ÄBÉc`, could never match, since the generated code leaves
// `Ä` and `É` alone.
TEST(EnumFromStr, LowercasesOnlyAsciiCapitalsInTheKeys) {
  struct Case {
    const char* source;
    const char* name;
    const char* arms;
  };
  // `Abc` and `ABC` both get the key "abc". Rust takes the first arm that matches, so the text
  // "abc" parses to `Abc`, and declaration order decides which variant wins.
  const Case cases[] = {
      {"enum Example { VariantA, VariantB }", "Example",
       R"("varianta" => ::std::result::Result::Ok(Self::«VariantA»),
          "variantb" => ::std::result::Result::Ok(Self::«VariantB»),)"},
      // Non-ASCII letters are kept; a raw name keeps its `r#`; names that
      // differ only in ASCII case share a key, in declaration order.
      {"enum Example { ÄBÉc, r#Type, Abc, ABC }", "Example",
       R"("ÄbÉc" => ::std::result::Result::Ok(Self::«ÄBÉc»),
          "r#type" => ::std::result::Result::Ok(Self::«r#Type»),
          "abc" => ::std::result::Result::Ok(Self::«Abc»),
          "abc" => ::std::result::Result::Ok(Self::«ABC»),)"},
      // Empty field lists pass; attributes, visibility, generics and
      // discriminants are not read.
      {"#[repr(u8)] pub enum r#Mode<T> where T: Copy { #[doc = \"d\"] A() = "
       "1, B {} }",
       "r#Mode",
       R"("a" => ::std::result::Result::Ok(Self::«A»),
          "b" => ::std::result::Result::Ok(Self::«B»),)"},
      {"enum Example {}", "Example", ""},
  };
  for (const Case& c : cases) {
    // The expected text goes through `describe_template` so that both sides are compared in the
    // same described form. On a mismatch the source is printed, since the rows have no names.
    EXPECT_EQ(expand(&enums::enum_from_str, c.source),
              describe_template(from_str_impl(c.name, c.arms)))
        << c.source;
  }
}

// Builds the expected `ALL` constant. `count` is given separately from `elements` and with its
// suffix, because the generator has to write a literal such as `3usize` that agrees with the list;
// Rust refuses an array whose length differs from its type.
std::string all_impl(std::string_view name, std::string_view count,
                     std::string_view elements) {
  std::string text = "#[allow(deprecated)] impl «";
  text += name;
  text +=
      "» { #[doc = \"Every variant, once each, in declaration order.\"] pub "
      "const ALL: [Self; ";
  text += count;
  text += "] = [";
  text += elements;
  text += "]; }";
  return text;
}

TEST(EnumAll, ListsEveryVariantInDeclarationOrderWithAUsizeCount) {
  struct Case {
    const char* source;
    const char* name;
    const char* count;
    const char* elements;
  };
  // The row with `Foo<T>` expects the impl header to name `Foo` without its parameters. An empty
  // enum still gets the constant, as `[Self; 0usize] = []`.
  const Case cases[] = {
      {"enum Example { VariantA, VariantB, VariantC }", "Example", "3usize",
       "Self::«VariantA», Self::«VariantB», Self::«VariantC»,"},
      // Discriminants do not change the order.
      {"#[repr(u8)] pub(crate) enum Foo<T> { B = 2, r#A = 1 }", "Foo", "2usize",
       "Self::«B», Self::«r#A»,"},
      {"enum Foo {}", "Foo", "0usize", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&enums::enum_all, c.source),
              describe_template(all_impl(c.name, c.count, c.elements)))
        << c.source;
  }
}

std::string value_enum_impl(std::string_view listed, std::string_view arms) {
  std::string text =
      "#[automatically_derived] #[allow(deprecated)] impl ::clap::ValueEnum "
      "for «Example» { fn "
      "value_variants<'a>() -> &'a "
      "[Self] { const ALL: &[«Example»] = &[";
  text += listed;
  text +=
      "]; ALL } fn to_possible_value(&self) -> "
      "::std::option::Option<::clap::builder::PossibleValue> { match self { ";
  text += arms;
  text += " _ => ::std::option::Option::None } } }";
  return text;
}

// The arm asks `self.to_str()` for the value's name when it runs, so the generated impl compiles
// only if the enum has such a method. The code expected from `enum_display` declares one that
// returns `&'static str`.
std::string value_arm(std::string_view variant) {
  std::string text = "Self::«";
  text += variant;
  text +=
      "» => ::std::option::Option::Some(::clap::builder::PossibleValue::new("
      "self.to_str())),";
  return text;
}

TEST(CustomValueEnum, ListsTheVariantsNotSkipped) {
  struct Case {
    const char* source;
    const char* listed;
    std::string arms;
  };
  const Case cases[] = {
      {"enum Example { VariantA, VariantB, #[value_enum(skip)] VariantC }",
       "«Example»::«VariantA», «Example»::«VariantB»,",
       value_arm("VariantA") + value_arm("VariantB")},
      // An empty list does not skip, repeats do; brackets read like
      // parentheses; once a variant is skipped its later attributes are not
      // read; a skipped variant may have fields.
      {"enum Example { #[value_enum()] A, #[value_enum(skip, skip,)] B, "
       "#[value_enum[skip]] C, #[value_enum(skip)] #[value_enum(bogus)] D, "
       "#[value_enum(skip)] E(u8, u16) }",
       "«Example»::«A»,", value_arm("A")},
      // Only the single identifier `value_enum` is read, and not on the enum
      // itself. Listed variants' fields are not tested.
      {"#[value_enum(bogus)] enum Example { #[doc = \"d\"] #[::value_enum(x)] "
       "#[clap::value_enum(x)] r#A, B(u8) }",
       "«Example»::«r#A», «Example»::«B»,", value_arm("r#A") + value_arm("B")},
      {"enum Example {}", "", ""},
      {"enum Example<T> { #[value_enum(skip)] A(T) }", "", ""},
      // The raw name is the helper attribute too, as rustc reads it.
      {"enum Example { #[r#value_enum(skip)] A, B }", "«Example»::«B»,",
       value_arm("B")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&enums::custom_value_enum, c.source),
              describe_template(value_enum_impl(c.listed, c.arms)))
        << c.source;
  }
}

// Builds the expected macro with its two rules, which differ only in what an arm yields. For
// variant `A` of `E` the plain rule gives `$match_arm` itself and the wrapping rule gives
// `E::A($match_arm)`. A leading `:` cannot begin an expression, so a call written with
// `:variant(...)` falls through the first rule to the second.
std::string match_macro(std::string_view plain, std::string_view wrapping) {
  std::string text =
      "macro_rules! match_each_variant { ($value:expr, $field:ident => "
      "$match_arm:expr) => { match $value { ";
  text += plain;
  text +=
      " } }; ($value:expr, $field:ident => :variant($match_arm:expr)) => { "
      "match $value { ";
  text += wrapping;
  text += " } }; }";
  return text;
}

TEST(MatchEachVariantMacro, WritesBothRulesWithOneArmPerVariant) {
  struct Case {
    const char* source;
    const char* plain;
    const char* wrapping;
  };
  const Case cases[] = {
      {"enum Example { A(u16), B(u32), C(u64) }",
       R"(«Example»::«A»($field) => $match_arm,
          «Example»::«B»($field) => $match_arm,
          «Example»::«C»($field) => $match_arm,)",
       R"(«Example»::«A»($field) => «Example»::«A»($match_arm),
          «Example»::«B»($field) => «Example»::«B»($match_arm),
          «Example»::«C»($field) => «Example»::«C»($match_arm),)"},
      // The bare name, without generics; attributes, discriminants and field
      // types do not reach the output.
      {"#[doc = \"d\"] pub enum E<T: Copy> { #[x] r#A(#[y] pub T) = 1 }",
       "«E»::«r#A»($field) => $match_arm,",
       "«E»::«r#A»($field) => «E»::«r#A»($match_arm),"},
      {"enum E {}", "", ""},
      // An arm naming a deprecated variant, or its deprecated field, allows
      // it; the others do not, so the caller's expression keeps its
      // warnings there. A deprecated enum is named by every arm.
      {"enum E { A(u8), #[deprecated] B(u8), C(#[deprecated = \"x\"] u8), "
       "#[::deprecated] #[x::deprecated] D(u8) }",
       R"(«E»::«A»($field) => $match_arm,
          #[allow(deprecated)] «E»::«B»($field) => $match_arm,
          #[allow(deprecated)] «E»::«C»($field) => $match_arm,
          «E»::«D»($field) => $match_arm,)",
       R"(«E»::«A»($field) => «E»::«A»($match_arm),
          #[allow(deprecated)] «E»::«B»($field) => «E»::«B»($match_arm),
          #[allow(deprecated)] «E»::«C»($field) => «E»::«C»($match_arm),
          «E»::«D»($field) => «E»::«D»($match_arm),)"},
      {"#[deprecated(note = \"x\")] enum E { A(u8) }",
       "#[allow(deprecated)] «E»::«A»($field) => $match_arm,",
       "#[allow(deprecated)] «E»::«A»($field) => «E»::«A»($match_arm),"},
      // rustc reads the raw name as the attribute itself.
      {"enum E { #[r#deprecated] A(u8), B(#[r#deprecated] u8), C(u8) }",
       R"(#[allow(deprecated)] «E»::«A»($field) => $match_arm,
          #[allow(deprecated)] «E»::«B»($field) => $match_arm,
          «E»::«C»($field) => $match_arm,)",
       R"(#[allow(deprecated)] «E»::«A»($field) => «E»::«A»($match_arm),
          #[allow(deprecated)] «E»::«B»($field) => «E»::«B»($match_arm),
          «E»::«C»($field) => «E»::«C»($match_arm),)"},
      {"#[r#deprecated] enum E { A(u8) }",
       "#[allow(deprecated)] «E»::«A»($field) => $match_arm,",
       "#[allow(deprecated)] «E»::«A»($field) => «E»::«A»($match_arm),"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&enums::match_each_variant_macro, c.source),
              describe_template(match_macro(c.plain, c.wrapping)))
        << c.source;
  }
}

// Generators differ in what they refuse, so a change to a shared check can move several rows. The
// field list `B()` passes in `enum_from_str`, is refused by `enum_all`, and in
// `match_each_variant_macro` fails the count of fields with 0 against 1.
TEST(EnumDerives, FailWithTheFirstProblemFound) {
  const auto from_str = &enums::enum_from_str;
  const auto all = &enums::enum_all;
  const auto value_enum = &enums::custom_value_enum;
  const auto match_each = &enums::match_each_variant_macro;
  // The kind of item is checked before its variants, and then the first offending variant is
  // named. Names appear as written, with `r#` kept. In the assertion texts `left` is the number of
  // fields found and `right` is the 1 required, so `A(u8, u8)` gives `left: 2`.
  const FailureCase cases[] = {
      {from_str, "struct Foo { a: u8 }",
       "EnumFromStr derive macro can only be applied to enums; Foo is not an "
       "enum"},
      {from_str, "union r#Foo { a: u8 }",
       "EnumFromStr derive macro can only be applied to enums; r#Foo is not "
       "an enum"},
      {from_str, "enum Foo { A, B(u8), C { x: u8 } }",
       "EnumFromStr macro only supports enums with only fieldless variants; "
       "Foo::B has fields"},
      {from_str, "enum Foo { A, r#B { x: u8 } }",
       "EnumFromStr macro only supports enums with only fieldless variants; "
       "Foo::r#B has fields"},

      {all, "struct Foo;", "EnumAll only supports enums; Foo is not an enum"},
      {all, "union Foo { a: u8 }",
       "EnumAll only supports enums; Foo is not an enum"},
      // Stricter than "no fields": an empty list is rejected too.
      {all, "enum Foo { A, B(), C(u8) }",
       "EnumAll only supports enums with fieldless variants; Foo::B is not a "
       "fieldless variant"},
      {all, "enum Foo { A, B {} }",
       "EnumAll only supports enums with fieldless variants; Foo::B is not a "
       "fieldless variant"},
      {all, "enum Foo { A { x: u8 }, B() }",
       "EnumAll only supports enums with fieldless variants; Foo::A is not a "
       "fieldless variant"},

      {value_enum, "struct Example { a: u8 }",
       "CustomValueEnum only supports enums"},
      {value_enum, "enum Example { #[value_enum(hidden)] A }",
       R"(Failed to parse value_enum attribute: Error("Invalid value_enum meta"))"},
      // The whole list is read before `skip` counts.
      {value_enum, "enum Example { #[value_enum(skip, hidden)] A }",
       R"(Failed to parse value_enum attribute: Error("Invalid value_enum meta"))"},
      {value_enum,
       "enum Example { #[value_enum(bogus)] #[value_enum(skip)] A }",
       R"(Failed to parse value_enum attribute: Error("Invalid value_enum meta"))"},
      {value_enum, "enum Example { #[value_enum(a::skip)] A }",
       R"(Failed to parse value_enum attribute: Error("Invalid value_enum meta"))"},
      {value_enum, "enum Example { A, #[value_enum] B }",
       "Failed to parse value_enum attribute: Error(\"expected attribute "
       "arguments in parentheses: #[value_enum(...)]\")"},
      {value_enum, "enum Example { #[value_enum = \"skip\"] A }",
       "Failed to parse value_enum attribute: Error(\"expected parentheses: "
       "#[value_enum(...)]\")"},
      {value_enum, "enum Example { #[value_enum(skip = true)] A }",
       "Failed to parse value_enum attribute: Error(\"expected `,`\")"},
      {value_enum, "enum Example { #[value_enum(skip(x))] A }",
       "Failed to parse value_enum attribute: Error(\"expected `,`\")"},
      // Two alone colons are no `::`.
      {value_enum, "enum Example { #[value_enum(skip: :x)] A }",
       "Failed to parse value_enum attribute: Error(\"expected `,`\")"},
      {value_enum, "enum Example { #[value_enum(,)] A }",
       "Failed to parse value_enum attribute: Error(\"unexpected token in "
       "nested attribute, expected ident\")"},

      {match_each, "struct S(u8);", "S is not an enum"},
      {match_each, "union U { a: u8 }", "U is not an enum"},
      {match_each, "enum E { A }", "E::A should have unnamed fields"},
      {match_each, "enum E { A { x: u8 } }", "E::A should have unnamed fields"},
      {match_each, "enum E { A {} }", "E::A should have unnamed fields"},
      {match_each, "enum E { A() }",
       "assertion `left == right` failed: E::A has 0 unnamed fields, expected "
       "1\n  left: 0\n right: 1"},
      {match_each, "enum E { X(u8), A(u8, u8) }",
       "assertion `left == right` failed: E::A has 2 unnamed fields, expected "
       "1\n  left: 2\n right: 1"},
      // Only the first variant that breaks a rule is reported.
      {match_each, "enum E { X(u8), B, A(u8, u8) }",
       "E::B should have unnamed fields"},
      {match_each, "enum r#E { X(u8), r#B(u8, u8, u8), A }",
       "assertion `left == right` failed: r#E::r#B has 3 unnamed fields, "
       "expected 1\n  left: 3\n right: 1"},
  };
  for (const FailureCase& c : cases) {
    // The whole text is compared, so wording, punctuation and line breaks are all part of what a
    // generator must keep.
    EXPECT_EQ(expand(c.generator, c.source),
              std::string("failure: ") + c.message)
        << c.source;
  }
}

// Each generator puts its own words before the parser's error. `enum_from_str` begins with a small
// "unable" and the other three with a capital, so the prefix cannot be merged into one shared
// constant without breaking a row.
TEST(EnumDerives, ReportParseFailuresWithTheirOwnContext) {
  struct Case {
    GeneratorFn generator;
    const char* context;
  };
  const Case cases[] = {
      {&enums::enum_from_str, "failure: unable to parse input: Error(\""},
      {&enums::enum_all, "failure: Unable to parse input: Error(\""},
      {&enums::custom_value_enum, "failure: Unable to parse input: Error(\""},
      {&enums::match_each_variant_macro,
       "failure: Unable to parse input: Error(\""},
  };
  for (const Case& c : cases) {
    // The four sources fail for different reasons: tokens left over after the item, an item of the
    // wrong kind, no tokens to read, and a missing comma between variants.
    for (const char* source :
         {"enum Foo { A } trailing", "fn foo() {}", "", "enum Foo { A B }"}) {
      // Only the start is compared, up to the opening quote of the error, which leaves the parser
      // free to word the rest.
      EXPECT_TRUE(expand(c.generator, source).starts_with(c.context))
          << c.context << source;
    }
  }
}

}  // namespace
}  // namespace vantrelo
