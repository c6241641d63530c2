#include "support/literals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"

namespace vantrelo::support {
namespace {

TEST(LiteralsTest, StringLiteralValue) {
  struct Case {
    std::string_view source;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {R"("")", ""},
      {R"("plain é 🦀")", "plain é 🦀"},
      {R"("\n\r\t\\\0\'\"")", std::string("\n\r\t\\\0'\"", 7)},
      {R"("\x41\x7F")", "A\x7F"},
      {R"("\u{41}\u{E9}\u{1F600}\u{10FFFF}\u{1_F6_00}")",
       "A\u00E9\U0001F600\U0010FFFF\U0001F600"},
      {"\"a\\\n   \t b\"", "ab"},
      {"\"a\\\n\n  b\"", "ab"},
      {"\"line\nnext\"", "line\nnext"},
      {"\"crlf\r\nend\"", "crlf\nend"},
      {R"(r"raw \n")", "raw \\n"},
      {R"(r#"a "quoted" b"#)", "a \"quoted\" b"},
      {R"(r##"a"#b"##)", "a\"#b"},
      {R"(r#""#)", ""},
      // Not plain string literals.
      {R"(b"bytes")", std::nullopt},
      {R"(br"bytes")", std::nullopt},
      {R"(c"c")", std::nullopt},
      {R"(cr#"c"#)", std::nullopt},
      {"'a'", std::nullopt},
      {"1", std::nullopt},
      {"ident", std::nullopt},
      {"", std::nullopt},
      {"r", std::nullopt},
      // Suffixed.
      {R"("a"suffix)", std::nullopt},
      {R"(r#"a"#s)", std::nullopt},
      // Malformed.
      {"\"", std::nullopt},
      {R"("a\")", std::nullopt},
      {R"("a"b")", std::nullopt},
      {R"("\q")", std::nullopt},
      {R"("\x80")", std::nullopt},
      {R"("\x4")", std::nullopt},
      {R"("\u{D800}")", std::nullopt},
      {R"("\u{110000}")", std::nullopt},
      {R"("\u{}")", std::nullopt},
      {R"("\u{_1}")", std::nullopt},
      {R"("\u{1234567}")", std::nullopt},
      {R"("\u{41")", std::nullopt},
      {R"("\u41")", std::nullopt},
      {"\"a\rb\"", std::nullopt},
      {"\"\xFF\"", std::nullopt},
      {R"(r#"a"##)", std::nullopt},
      {R"(r##"a"#)", std::nullopt},
      {R"(r#"a"#b"#)", std::nullopt},
      {R"(r"a)", std::nullopt},
      {R"(r#a"#)", std::nullopt},
      {"r\"a\rb\"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::as_std(string_literal_value(c.source)), c.value)
        << "source: " << c.source;
  }
}

TEST(LiteralsTest, UnsuffixedIntegerValue) {
  struct Case {
    std::string_view source;
    std::optional<std::uint64_t> value;
  };
  // 18446744073709551615 is the largest 64-bit value, and one more gives nullopt instead of
  // wrapping to 0. Leading zeros stay decimal, so "007" is 7, and underscores are skipped once a
  // digit has come first.
  const std::vector<Case> cases = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"1_000", 1000},
      {"1__", 1},
      {"18446744073709551615", UINT64_MAX},
      {"18_446_744_073_709_551_615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"_1", std::nullopt},
      {"1u8", std::nullopt},
      {"1usize", std::nullopt},
      {"0x10", std::nullopt},
      {"0b1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"-1", std::nullopt},
      {"\"1\"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::as_std(unsuffixed_integer_value(c.source)), c.value)
        << "source: " << c.source;
  }
}

}  // namespace
}  // namespace vantrelo::support
