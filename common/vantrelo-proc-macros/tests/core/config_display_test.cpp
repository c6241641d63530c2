#include <gtest/gtest.h>

#include "generators/generators.h"
#include "support.h"

namespace vantrelo {
namespace {

using testing::describe_template;
using testing::expand;

// The impl around the given statements, for a struct `Config` without
// generics.
std::string config_impl(std::string_view statements) {
  std::string text =
      "#[automatically_derived] #[allow(deprecated)] impl ::std::fmt::Display "
      "for «Config» { fn "
      "fmt(&self, __f: &mut "
      "::std::fmt::Formatter<'_>) -> ::std::fmt::Result { "
      "::std::writeln!(__f)?; ";
  text += statements;
  text += " } }";
  return describe_template(text);
}

TEST(ConfigDisplay, RendersEachPrintedFieldByItsOptions) {
  struct Case {
    const char* source;
    const char* statements;
  };
  const Case cases[] = {
      {"struct Config { foo: u32, bar: String }",
       R"(::std::writeln!(__f, "{}", format!("  foo: {}", self.«foo»))?;
          ::std::write!(__f, "{}", format!("  bar: {}", self.«bar»)))"},
      {"struct Config { #[cfg_display(debug_fmt)] baz: NotDisplay }",
       R"(::std::write!(__f, "{}", format!("  baz: {:?}", self.«baz»)))"},
      {"struct Config { #[cfg_display(path)] dir: PathBuf }",
       R"(::std::write!(__f, "{}", format!("  dir: {}", self.«dir».display())))"},
      {"struct Config { a: Option<String>, #[cfg_display(debug_fmt)] b: "
       "::Option<u32> }",
       R"(::std::writeln!(__f, "{}", self.«a».as_ref().map(|__value| format!("  a: {}", __value))
              .unwrap_or_else(|| "  a: <None>".into()))?;
          ::std::write!(__f, "{}", self.«b».as_ref().map(|__value| format!("  b: {:?}", __value))
              .unwrap_or_else(|| "  b: <None>".into())))"},
      {"struct Config { #[cfg_display(path, indent_nested)] p: Option<PathBuf> "
       "}",
       R"(::std::write!(__f, "{}", self.«p».as_ref().map(|__value| format!("  p: {}", __value.display()))
              .unwrap_or_else(|| "  p: <None>".into()).replace("\n  ", "\n    ")))"},
      {"struct Config { #[cfg_display(indent_nested)] inner: Inner }",
       R"(::std::write!(__f, "{}", format!("  inner: {}", self.«inner»).replace("\n  ", "\n    ")))"},
      // A default value is not part of the type.
      {"struct Config { a: Option<u8> = None }",
       R"(::std::write!(__f, "{}", self.«a».as_ref().map(|__value| format!("  a: {}", __value))
              .unwrap_or_else(|| "  a: <None>".into())))"},
      // Only the leading path segment decides whether a field is optional.
      {"struct Config { a: std::option::Option<u8>, b: &Option<u8> }",
       R"(::std::writeln!(__f, "{}", format!("  a: {}", self.«a»))?;
          ::std::write!(__f, "{}", format!("  b: {}", self.«b»)))"},
      // A skipped last field hands `write!` to the field before it; repeats,
      // a trailing comma and an empty list are accepted, and only the first
      // cfg_display attribute is read.
      {"struct Config { #[cfg_display()] #[cfg_display(skip)] a: u8, "
       "#[cfg_display(debug_fmt, debug_fmt,)] b: u8, #[cfg_display(skip, "
       "skip)] c: u8 }",
       R"(::std::writeln!(__f, "{}", format!("  a: {}", self.«a»))?;
          ::std::write!(__f, "{}", format!("  b: {:?}", self.«b»)))"},
      {"struct Config { #[cfg_display(skip)] a: u8, r#type: u8, "
       "#[cfg_display(skip)] c: u8 }",
       R"(::std::write!(__f, "{}", format!("  r#type: {}", self.«r#type»)))"},
      {"struct Config { #[doc = \"x\"] #[::cfg_display(bogus)] "
       "#[config::cfg_display] a: u8 }",
       R"(::std::write!(__f, "{}", format!("  a: {}", self.«a»)))"},
      // The raw name is the helper attribute too, as rustc reads it.
      {"struct Config { #[r#cfg_display(skip)] a: u8, "
       "#[r#cfg_display(debug_fmt)] "
       "b: u8 }",
       R"(::std::write!(__f, "{}", format!("  b: {:?}", self.«b»)))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&config::config_display, c.source),
              config_impl(c.statements))
        << c.source;
  }
}

TEST(ConfigDisplay, AppendsDisplayAndDebugToEveryTypeParameter) {
  struct Case {
    const char* source;
    const char* expected_head;
  };
  const Case cases[] = {
      {"struct W<T> { x: T }",
       "#[automatically_derived] #[allow(deprecated)] impl «<» «T»: "
       "::std::fmt::Display + "
       "::std::fmt::Debug «>» "
       "::std::fmt::Display for «W» «<» «T» «>»"},
      {"struct W<'a, T: Clone, const N: usize = 3> where T: Copy { x: &'a T }",
       "#[automatically_derived] #[allow(deprecated)] impl «<» «'a» «,» «T» "
       "«:» «Clone» + "
       "::std::fmt::Display + "
       "::std::fmt::Debug «,» «const» «N» «:» «usize» «>» ::std::fmt::Display "
       "for «W» «<» «'a» «,» «T» «,» «N» «>» «where» «T» «:» «Copy»"},
  };
  for (const Case& c : cases) {
    const std::string out = expand(&config::config_display, c.source);
    const std::string head = describe_template(c.expected_head);
    EXPECT_TRUE(out.starts_with(head)) << c.source << "\n"
                                       << out << "\n"
                                       << head;
  }
}

// The rows pin the order of the checks as well as the wording. The item kind comes first, then the
// options of all fields, then whether any field is left to print, and last whether the fields are
// named. So a tuple struct whose only field is skipped is reported as having no fields, not as
// having unnamed ones.
TEST(ConfigDisplay, FailsWithTheFirstProblemFound) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Option words are case-sensitive, so `Skip` is an invalid meta. In `skip = true` the word
  // itself is accepted, and the error is about the `=` standing where only a comma may follow.
  const Case cases[] = {
      {"enum Config { A }",
       "ConfigDisplay derive macro only applies to structs"},
      {"union Config { a: u8 }",
       "ConfigDisplay derive macro only applies to structs"},
      {"struct Config { #[cfg_display] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"expected "
       "attribute arguments in parentheses: #[cfg_display(...)]\")"},
      {"struct Config { #[cfg_display = \"x\"] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"expected "
       "parentheses: #[cfg_display(...)]\")"},
      {"struct Config { #[cfg_display(bogus)] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"Invalid "
       "cfg_display meta\")"},
      {"struct Config { #[cfg_display(Skip)] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"Invalid "
       "cfg_display meta\")"},
      {"struct Config { #[cfg_display(skip = true)] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"expected `,`\")"},
      {"struct Config { #[cfg_display(path(x))] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"expected `,`\")"},
      // Two alone colons are no `::`.
      {"struct Config { #[cfg_display(skip: :x)] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"expected `,`\")"},
      {"struct Config { #[cfg_display(: :skip)] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"unexpected "
       "token in nested attribute, expected ident\")"},
      {"struct Config { #[cfg_display(\"skip\")] a: u8 }",
       "Failed to parse cfg_display field attribute: Error(\"unexpected "
       "literal in nested attribute, expected ident\")"},
      {"struct Config;",
       "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct Config {}",
       "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct Config(#[cfg_display(skip)] u8);",
       "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct Config(u8, u16);",
       "ConfigDisplay derive macro only supports structs with named fields"},
      // Options of every field are read before any field is rendered.
      {"struct Config(u8, #[cfg_display(bad)] u16);",
       "Failed to parse cfg_display field attribute: Error(\"Invalid "
       "cfg_display meta\")"},
      // A later malformed attribute on the same field is never read.
      {"struct Config { #[cfg_display(skip)] #[cfg_display = 1] a: u8 }",
       "ConfigDisplay derive macro only applies to structs with fields"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&config::config_display, c.source),
              std::string("failure: ") + c.message)
        << c.source;
  }
  // The trailing `x` makes the item itself fail to parse. Only the start of the message is
  // compared, which leaves the parser's own wording free to change.
  EXPECT_TRUE(expand(&config::config_display, "struct Config { a: u8 } x")
                  .starts_with("failure: Unable to parse input: Error(\""));
}

}  // namespace
}  // namespace vantrelo
