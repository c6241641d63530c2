#include "support/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "support/literals.h"

namespace vantrelo::support {
namespace {

// `expected` means two things: the full described line in the `expect_cases` tables, and only a
// part of the message in the table of rejected sources. Views are used instead of C strings so
// that a source can contain a NUL byte.
struct Case {
  std::string_view source;
  std::string_view expected;
};

// One word per record: `foo` an ident (`raw:r#foo` when raw), `+` an alone
// punct and `+j` a joint one, `lit:...` a literal by source form, and the
// delimiters themselves. A group whose open record does not point at its
// close shows as `<bad group>`.
std::string describe(const LexedSource& lexed) {
  const tokens::TokenBuffer buffer = lexed.buffer();
  if (const auto problem = buffer.validate(); !problem.empty()) {
    return "invalid records: " + std::string(problem.view());
  }
  if (lexed.offsets.size() != lexed.records.size()) {
    return "offsets do not match records";
  }
  std::string out;
  for (tokens::TokenIndex i = 0; i < buffer.size(); ++i) {
    if (!out.empty()) {
      out += ' ';
    }
    switch (buffer.kind(i)) {
      case tokens::TokenKind::Ident:
        out += buffer.is_raw(i) ? "raw:" : "";
        out += buffer.text(i);
        break;
      case tokens::TokenKind::Punct:
        out += buffer.punct(i);
        out += buffer.joint(i) ? "j" : "";
        break;
      case tokens::TokenKind::Literal:
        out += "lit:";
        out += buffer.text(i);
        break;
      case tokens::TokenKind::GroupOpen:
        out += "({["[static_cast<int>(buffer.delimiter(i))];
        break;
      case tokens::TokenKind::GroupClose:
        out += ")}]"[static_cast<int>(buffer.delimiter(i))];
        break;
    }
  }
  return out;
}

// Gives a failure as text too, so that a row expecting an error can stand in the same table as
// rows that lex.
std::string lex_described(std::string_view source, Spacing spacing) {
  auto lexed = lex(source, spacing);
  if (!lexed.ok()) {
    return "error: " + std::string(lexed.error().debug_form().view());
  }
  return describe(lexed.value());
}

void expect_cases(const std::vector<Case>& cases, Spacing spacing) {
  for (const Case& c : cases) {
    EXPECT_EQ(lex_described(c.source, spacing), c.expected)
        << "source: " << c.source;
  }
}

TEST(LexerTest, ItemAsTheCompilerHandsIt) {
  // Under this spacing a punct is joint when another punct follows at once: in `x+=1;` the `+` is
  // joint and the `=` is not, since a literal comes next. The quote of a lifetime does not count
  // as a follower, so the second `&` in `&&'a` stays alone. The sources with `\x` escapes are
  // split into two strings because C++ would otherwise read the following `a` or `b` as another
  // hex digit.
  expect_cases(
      {
          {"/// Doc \"quoted\"\n"
           "pub(crate) struct S<'a, T: Clone + 'a = u8>(&'a T, "
           "Vec<Vec<u8>>, fn(u8) -> u8) where T: Copy, ;",
           "# [ doc = lit:\" Doc \\\"quoted\\\"\" ] pub ( crate ) struct S < "
           "'j "
           "a , T : Clone + 'j a = u8 > ( & 'j a T , Vec < Vec < u8 >j >j , "
           "fn ( u8 ) -j > u8 ) where T : Copy , ;"},
          {"a::b", "a :j : b"},
          {"x+=1;", "x +j = lit:1 ;"},
          {"a..=b", "a .j .j = b"},
          {"#[x] #!y", "# [ x ] #j ! y"},
          {"$x?", "$ x ?"},
          {"- -1", "- - lit:1"},
          {"&&'a", "&j & 'j a"},
          // A comment between two puncts keeps them apart.
          {"+/**/- +//\n-", "+ - + -"},
          {"(+)+(",
           "error: Error(\"unclosed delimiter `(` at line 1, column 5\")"},
          {"", ""},
          {"\xEF\xBB\xBF"
           "a",
           "a"},
          {"a\t\n\r\x0B\x0C \xC2\x85\xE2\x80\x8E\xE2\x80\xA9"
           "b",
           "a b"},
      },
      Spacing::Compiler);
}

TEST(LexerTest, TemplateSpacingJoinsOnlyTheTwoCharacterOperators) {
  // The pairs that join here are `::`, `->`, `=>`, `>>` and `||`, whereas `+=`, `==`, `..` and
  // `!=` stay apart. Pairs are taken from the left, so `:::` is one joined pair and a lone colon.
  // In `>>,` the second `>` is alone, though under compiler spacing the comma would make it joint.
  expect_cases(
      {
          {"::std::fmt", ":j : std :j : fmt"},
          {"a->b => c", "a -j > b =j > c"},
          {"Vec<Vec<u8>>,", "Vec < Vec < u8 >j > ,"},
          {">>= ||x :::", ">j > = |j | x :j : :"},
          {"+= == .. !=", "+ = = = . . ! ="},
          {"&'static str", "& 'j static str"},
          {"#name #[doc]", "# name # [ doc ]"},
          {"- >", "- >"},
      },
      Spacing::Template);
}

TEST(LexerTest, IdentifiersAndLifetimes) {
  // A quote starts either a character or a lifetime, and the closing quote decides: `'a'b` is one
  // literal with the suffix `b`, while `'b` is a joint quote and an identifier. Names are not
  // normalized, so the full-width letters come out as they went in.
  expect_cases(
      {
          {"r#type r#fn r#r r#match_",
           "raw:r#type raw:r#fn raw:r#r "
           "raw:r#match_"},
          {"_ _x self Self crate", "_ _x self Self crate"},
          {"über 日本 ＡＢ x١", "über 日本 ＡＢ x١"},
          {"'a 'static '_ 'r#fn 'über",
           "'j a 'j static 'j _ 'j raw:r#fn 'j über"},
          {"'a' '\\n' '\\'' '\\u{1F600}' '🦀' ' ' '\"'",
           "lit:'a' lit:'\\n' lit:'\\'' lit:'\\u{1F600}' lit:'🦀' lit:' ' "
           "lit:'\"'"},
          {"'a'b 'a' 'b", "lit:'a'b lit:'a' 'j b"},
          {"b'a' b'\\xFF' b'\\''", "lit:b'a' lit:b'\\xFF' lit:b'\\''"},
          // Prefix letters on their own are identifiers.
          {"r b c br cr rb brace", "r b c br cr rb brace"},
      },
      Spacing::Compiler);
}

TEST(LexerTest, LiteralsKeepTheirSourceForm) {
  // A dot belongs to a number only if neither another dot nor a name follows: `1.;` has the
  // literal `1.`, but `1..2` and `1.max(2)` have the literal `1`. In `0x1e3` the `e` is a hex
  // digit and starts no exponent. A raw string ends at the first quote with enough `#` after it,
  // so `r#"a"##` leaves one `#` as a punct.
  expect_cases(
      {
          {R"("a\"b\\" "\x7F\0\u{10FFFF}\u{1_F600}")",
           R"(lit:"a\"b\\" lit:"\x7F\0\u{10FFFF}\u{1_F600}")"},
          {"\"line\nnext\" \"a\\\n    b\" \"\r\n\"",
           "lit:\"line\nnext\" lit:\"a\\\n    b\" lit:\"\r\n\""},
          {R"(r"x\n" r#"a "quoted" b"# r##"a"#b"## r#"a"##)",
           R"(lit:r"x\n" lit:r#"a "quoted" b"# lit:r##"a"#b"## lit:r#"a"# #)"},
          {R"(b"x\xFF" br"x" br#"x"# c"x\u{E9}é\xFF" cr"x" cr#"x"#)",
           R"(lit:b"x\xFF" lit:br"x" lit:br#"x"# lit:c"x\u{E9}é\xFF" lit:cr"x" lit:cr#"x"#)"},
          {R"("a"suffix r"a"s b'a'_x 'a'x)",
           R"(lit:"a"suffix lit:r"a"s lit:b'a'_x lit:'a'x)"},
          {"1u8 1.0f64 0x1F_u32 1_000 1__ 0 007 1f32",
           "lit:1u8 lit:1.0f64 lit:0x1F_u32 lit:1_000 lit:1__ lit:0 lit:007 "
           "lit:1f32"},
          {"0x1e3 0xDEAD_beef 0o17 0b1010_1 0b1u8",
           "lit:0x1e3 lit:0xDEAD_beef lit:0o17 lit:0b1010_1 lit:0b1u8"},
          {"1.5e10 2E-3 1e+7f32 1e_3 0.5 0e0",
           "lit:1.5e10 lit:2E-3 lit:1e+7f32 "
           "lit:1e_3 lit:0.5 lit:0e0"},
          {"1. 1.;", "lit:1. lit:1. ;"},
          {"1..2", "lit:1 .j . lit:2"},
          {"1.max(2)", "lit:1 . max ( lit:2 )"},
          {"1.e5 1._x", "lit:1 . e5 lit:1 . _x"},
          {"x.0.1", "x . lit:0.1"},
          {"-1i32", "- lit:1i32"},
      },
      Spacing::Compiler);
}

TEST(LexerTest, CommentsVanishAndDocCommentsBecomeAttributes) {
  expect_cases(
      {
          {"a /* x /* y */ z */ b // c\nd // e", "a b d"},
          {"/**/ a /***/ b //// c\n/*** d */ e ////", "a b e"},
          {"/// outer", "# [ doc = lit:\" outer\" ]"},
          {"//! inner\n", "# ! [ doc = lit:\" inner\" ]"},
          {"/** block */", "# [ doc = lit:\" block \" ]"},
          {"/*! inner block */", "# ! [ doc = lit:\" inner block \" ]"},
          {"/**\n * a /* b */\n */", "# [ doc = lit:\"\\n * a /* b */\\n \" ]"},
          {"///", "# [ doc = lit:\"\" ]"},
          {"/*!*/", "# ! [ doc = lit:\"\" ]"},
          {"/// it's\t\\ \x01é\r\n+",
           "# [ doc = lit:\" it\\'s\\t\\\\ \\u{1}é\" ] +"},
          // A doc comment is not a punct, so the `+` before it is alone.
          {"+/// x", "+ # [ doc = lit:\" x\" ]"},
          {"a/*\xF0\x9F\xA6\x80*/b", "a b"},
      },
      Spacing::Compiler);
}

TEST(LexerTest, DocLiteralReadsBackAsTheCommentText) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"/// Doc \"quoted\" it's", " Doc \"quoted\" it's"},
      {"/** a\n\tb\\c */", " a\n\tb\\c "},
      {"//! \x7F\x1B\xC2\x85ü", " \x7F\x1B\xC2\x85ü"},
  };
  for (const auto& [source, text] : cases) {
    auto lexed = lex(source, Spacing::Compiler);
    ASSERT_TRUE(lexed.ok()) << source;
    const tokens::TokenBuffer buffer = lexed.value().buffer();
    const tokens::TokenIndex literal = buffer.size() - 2;
    ASSERT_TRUE(buffer.is_literal(literal)) << source;
    EXPECT_EQ(testing::as_std(string_literal_value(buffer.text(literal))),
              std::string(text))
        << source;
  }
}

TEST(LexerTest, OffsetsPointAtEachToken) {
  auto lexed = lex("a (b) /// d\n'x \"s\"", Spacing::Compiler);
  ASSERT_TRUE(lexed.ok());
  // a ( b ) # [ doc = lit ] ' x "s"
  const std::vector<std::uint32_t> expected = {0, 2, 3, 4,  6,  6, 6,
                                               6, 6, 6, 12, 13, 15};
  EXPECT_EQ(testing::as_std(lexed.value().offsets), expected);
}

TEST(LexerTest, RejectsWhatIsNotRustTokens) {
  const std::vector<Case> cases = {
      {"\"abc", "unterminated string literal"},
      {"b\"abc\\\"", "unterminated byte string literal"},
      {"r#\"a\"", "unterminated raw string literal"},
      {"r##\"a\"#", "unterminated raw string literal"},
      {"br\"", "unterminated raw byte string literal"},
      {"'", "unterminated character literal"},
      {"'\\", "unterminated character literal"},
      {"'\\a /", "unterminated character literal"},
      {"b'", "unterminated byte literal"},
      {"''", "empty character literal"},
      {"'ab'", "may only contain one codepoint"},
      {"'\\n\\n'", "may only contain one codepoint"},
      {"'''", "character constant must be escaped: `'`"},
      {"'\t'", "character constant must be escaped: `\\t`"},
      {"'\n'", "character constant must be escaped: `\\n`"},
      {"/* a", "unterminated block comment"},
      {"/* /* */", "unterminated block comment"},
      {"/** a", "unterminated block doc comment"},
      {"/*/", "unterminated block comment"},
      {")", "unexpected closing delimiter `)`"},
      {"a ]", "unexpected closing delimiter `]`"},
      {"(]", "mismatched closing delimiter `]`, expected `)`"},
      {"{[}]", "mismatched closing delimiter `}`, expected `]`"},
      {"(", "unclosed delimiter `(`"},
      {"{ ( ) ", "unclosed delimiter `{`"},
      {"`", "unexpected character ```"},
      {"\\", "unexpected character `\\`"},
      {std::string_view("a\0b", 3), "unexpected character `\\u{0}`"},
      {"\xE2\x80\x8B", "unexpected character `\\u{200b}`"},
      {"🦀", "unexpected character `\\u{1f980}`"},
      {"\xFF", "invalid UTF-8"},
      {"a \xC0\x80", "invalid UTF-8"},
      {"\"\xED\xA0\x80\"", "invalid UTF-8"},
      {"\xE2\x82", "invalid UTF-8"},
      {"// \xF5\x80\x80\x80", "invalid UTF-8"},
      {"r#_", "`_` cannot be a raw identifier"},
      {"r#self", "`self` cannot be a raw identifier"},
      {"r#Self", "`Self` cannot be a raw identifier"},
      {"r#super", "`super` cannot be a raw identifier"},
      {"r#crate", "`crate` cannot be a raw identifier"},
      {"'r#_", "`_` cannot be a raw lifetime"},
      {"'1a", "lifetimes cannot start with a number"},
      {"'a#", "prefix `'a` is unknown"},
      {"foo\"bar\"", "prefix `foo` is unknown"},
      {"foo#bar", "prefix `foo` is unknown"},
      {"c'a'", "prefix `c` is unknown"},
      {"r#1", "only `#` is allowed in raw string delimitation"},
      {"br#x", "only `#` is allowed in raw string delimitation"},
      {"\"\\q\"", "unknown character escape: `q`"},
      {"'\\\n'", "unknown character escape: `\\u{a}`"},
      {"\"\\x80\"", "out of range hex escape"},
      {"\"\\x7\"", "invalid hex escape"},
      {"\"\\u{D800}\"", "must not be a surrogate"},
      {"\"\\u{110000}\"", "invalid unicode character escape"},
      {"\"\\u{}\"", "empty unicode escape"},
      {"\"\\u{_1}\"", "invalid start of unicode escape"},
      {"\"\\u{1234567}\"", "overlong unicode escape"},
      {"\"\\u{12\"", "unterminated unicode escape"},
      {"\"\\u12\"", "incorrect unicode escape sequence"},
      {"'\\x80'", "out of range hex escape"},
      {"b\"é\"", "non-ASCII character in byte string literal"},
      {"b'é'", "non-ASCII character in byte literal"},
      {"br\"é\"", "non-ASCII character in raw byte string literal"},
      {"b\"\\u{41}\"", "unicode escape in byte string literal"},
      {"c\"\\0\"", "null characters in C string literals"},
      {"c\"a\\x00\"", "null characters in C string literals"},
      {"c\"\\u{0}\"", "null characters in C string literals"},
      {std::string_view("cr\"\0\"", 5), "null characters in C string literals"},
      {"\"a\rb\"", "bare CR not allowed in string"},
      {"r\"a\rb\"", "bare CR not allowed in raw string"},
      {"/// a\rb", "bare CR not allowed in doc comment"},
      {"\"a\"_", "underscore literal suffix is not allowed"},
      {"0x", "no valid digits found for number"},
      {"0b_", "no valid digits found for number"},
      {"0b102", "invalid digit for a base 2 literal"},
      {"0o8", "invalid digit for a base 8 literal"},
      {"1e", "expected at least one digit in exponent"},
      {"1.5e+", "expected at least one digit in exponent"},
      {"1.0ex", "expected at least one digit in exponent"},
      {"0x1.5", "hexadecimal float literal is not supported"},
      {"0b1.0", "binary float literal is not supported"},
      {"0o7e1", "octal float literal is not supported"},
  };
  for (const Case& c : cases) {
    // Spacing only concerns how puncts are marked, so a source must be refused with the same
    // message in both modes.
    for (Spacing spacing : {Spacing::Compiler, Spacing::Template}) {
      auto lexed = lex(c.source, spacing);
      ASSERT_FALSE(lexed.ok()) << "source: " << c.source;
      // This has to stop the test on failure, since the next check reads message 0.
      ASSERT_EQ(lexed.error().message_count(), 1u);
      // A search is enough here, because the message goes on with the line and column, which
      // another test covers.
      EXPECT_NE(lexed.error().message(0).find(c.expected), std::string::npos)
          << "source: " << c.source
          << "\nmessage: " << lexed.error().message(0);
    }
  }
  // Rust allows at most 255 `#` around a raw string, and 256 is the first count beyond that.
  auto lexed =
      lex(std::string("r") + std::string(256, '#') + "\"\"", Spacing::Compiler);
  ASSERT_FALSE(lexed.ok());
  EXPECT_NE(lexed.error().message(0).find("too many `#` symbols"),
            std::string::npos);
}

TEST(LexerTest, ErrorsNameTheirPlace) {
  expect_cases({{"a\n  b \"x",
                 "error: Error(\"unterminated string literal at "
                 "line 2, column 5\")"},
                {"é(\n]",
                 "error: Error(\"mismatched closing delimiter `]`, "
                 "expected `)` at line 2, column 1\")"}},
               Spacing::Compiler);
}

TEST(LexerTest, DeepNestingNeedsNoRecursion) {
  constexpr std::size_t kDepth = 200000;
  const std::string balanced =
      std::string(kDepth, '(') + std::string(kDepth, ')');
  auto lexed = lex(balanced, Spacing::Compiler);
  ASSERT_TRUE(lexed.ok());
  const tokens::TokenBuffer buffer = lexed.value().buffer();
  EXPECT_TRUE(buffer.validate().empty());
  EXPECT_EQ(buffer.close_of(0), 2 * kDepth - 1);
  EXPECT_FALSE(lex(std::string(kDepth, '['), Spacing::Compiler).ok());
  std::string comment;
  for (std::size_t i = 0; i < kDepth; ++i) {
    comment += "/*";
  }
  EXPECT_FALSE(lex(comment, Spacing::Compiler).ok());
}

// Every cut of a source full of hard cases, and every single byte, either
// lexes into well-formed records or fails; nothing in between.
TEST(LexerTest, AnyTextLexesOrFailsCleanly) {
  const std::string rich =
      "/// d\"oc\n//! i\n/** b /* n */ */ #[a(b = \"s\\\"\\u{1F600}\\\n x\")]\n"
      "fn f<'a, 'r#b>(x: &'a [u8; 0x1F_u32]) -> r#type { 'c'; b'\\xFF'; "
      "r##\"r\"#\"## br#\"q\"# c\"c\" cr\"z\" 1.5e+3f64 1..=2 x.0.1 1.max(2) "
      "über >>= ::a '\\u{10FFFF}' }\r\n";
  // Cuts are made at bytes, so some fall inside the two-byte `ü` and leave invalid UTF-8. The
  // bound is inclusive to cover both the empty text and the whole one.
  for (std::size_t cut = 0; cut <= rich.size(); ++cut) {
    for (Spacing spacing : {Spacing::Compiler, Spacing::Template}) {
      auto lexed = lex(std::string_view(rich).substr(0, cut), spacing);
      // Either outcome is allowed for a cut; only a success has something to check.
      if (lexed.ok()) {
        EXPECT_TRUE(lexed.value().buffer().validate().empty()) << cut;
      }
    }
  }
  // Without this the loop above would also pass if the lexer refused every cut.
  EXPECT_TRUE(lex(rich, Spacing::Compiler).ok());
  for (int byte = 0; byte < 256; ++byte) {
    // Built from a count and a character, so that byte 0 gives a text of length one and not an
    // empty one.
    const std::string text(1, static_cast<char>(byte));
    auto lexed = lex(text, Spacing::Compiler);
    if (lexed.ok()) {
      EXPECT_TRUE(lexed.value().buffer().validate().empty()) << byte;
    }
  }
}

}  // namespace
}  // namespace vantrelo::support
