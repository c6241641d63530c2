// Inputs at the sizes nobody writes by hand but macros and generated code do:
// 100,000 nested groups where a type, an attribute or a discriminant stands,
// 100,000 variants or fields, a megabyte of attribute, huge literals. Each
// goes through the lexer and then through every macro, under the sanitizers:
// no stack overflow, no quadratic path (which at this size would not end in
// the test's time), and an output or a clear message.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "abi.h"
#include "registry.h"
#include "support.h"
#include "tokens/token_buffer.h"

namespace vantrelo {
namespace {

// Serves as a nesting depth and also as a plain length, for the integer's digits and the field
// name's characters.
constexpr std::size_t kDeep = 100000;
constexpr std::size_t kMany = 100000;
// 1,048,576 bytes. Cases that repeat a longer piece divide by its length, so the finished source
// stays near a megabyte.
constexpr std::size_t kMegabyte = 1 << 20;

// Holds copies of what an expansion reports, so it outlives the expansion. On success the message
// stays empty; on failure the record count stays 0.
struct Result {
  bool ok = false;
  std::string message;
  std::size_t records = 0;
};

Result run(std::string_view macro, const std::vector<vt_record>& records,
           std::string_view text) {
  vt_expansion out{};
  vt_expand(macro.data(), macro.size(), records.data(), records.size(),
            text.data(), text.size(), &out);
  Result result;
  result.ok = out.status == VT_STATUS_OK;
  // The status decides which part of the expansion is read: the record count on success, the text
  // as an error message otherwise.
  if (result.ok) {
    result.records = out.record_count;
  } else {
    result.message.assign(out.text, out.text_len);
  }
  // Comes after the message has been copied, since the result must not depend on the expansion's
  // own text once it is released. Both outcomes pass through here.
  vt_expansion_free(&out);
  return result;
}

// Every macro returns, with an output or a message.
void expand_with_every_macro(const std::vector<vt_record>& records,
                             std::string_view text) {
  for (const RegistryEntry& entry : macro_registry()) {
    const Result result = run(entry.name, records, text);
    // A refusal is acceptable for these inputs, but it must say something: a failed expansion with
    // an empty message fails the test. The entry's name tells which macro it was.
    EXPECT_TRUE(result.ok || !result.message.empty()) << entry.name;
  }
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  // Reserving the full size up front keeps the building of huge sources to one allocation. With
  // zero times the result is empty.
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// Puts the same number of parentheses on both sides: nested("u8", 2) gives "((u8))".
std::string nested(std::string_view inner, std::size_t depth) {
  return repeat("(", depth) + std::string(inner) + repeat(")", depth);
}

// Builds "enum E { V0, V1, ... V99999, }". The number keeps the names distinct, and the comma
// after the last variant is a legal trailing one.
std::string many_variants() {
  std::string out = "enum E { ";
  for (std::size_t i = 0; i < kMany; ++i) {
    out += "V" + std::to_string(i) + ", ";
  }
  return out + "}";
}

std::string many_fields() {
  std::string out = "struct S { ";
  for (std::size_t i = 0; i < kMany; ++i) {
    out += "f" + std::to_string(i) + ": u8, ";
  }
  return out + "}";
}

struct Case {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. The text is built when
  // the test calls it, and the table itself holds no megabyte strings.
  std::string (*source)();
  // The macro whose result is known, and what it is: "" for an output, or
  // the start of the message.
  const char* macro;
  const char* expected;
};

const Case kCases[] = {
    {"NestedGroupsInAFieldType",
     [] { return "struct S { a: " + nested("u8", kDeep) + " }"; },
     "ConfigDisplay", ""},
    {"NestedGenericArgumentsInAFieldType",
     [] {
       // Angle brackets are punctuation, not groups, so here the nesting has to be counted from
       // the `<` and `>` tokens. Each "Vec<" has its own ">" in the run that follows "u8".
       return "struct S { a: " + repeat("Vec<", kDeep) + "u8" +
              repeat(">", kDeep) + " }";
     },
     "ConfigDisplay", ""},
    {"NestedGroupsInAHelperAttribute",
     [] {
       // The outermost pair of parentheses is the attribute's own argument list. The next one
       // stands where an identifier is expected, which is what the message complains about.
       return "struct S { #[cfg_display" + nested("skip", kDeep) + "] a: u8 }";
     },
     "ConfigDisplay",
     "Failed to parse cfg_display field attribute: Error(\"unexpected "
     "token in nested attribute, expected ident\")"},
    {"NestedGroupsInADocAttribute",
     [] { return "#[doc = " + nested("1", kDeep) + "] struct S { a: u8 }"; },
     "ConfigDisplay", ""},
    {"NestedGroupsInADiscriminant",
     [] { return "enum E { A = " + nested("1", kDeep) + ", B }"; },
     "EnumDisplay", ""},
    {"NestedGroupsInAGenericDefault",
     [] { return "struct S<T = " + nested("u8", kDeep) + "> { a: T }"; },
     "ConfigDisplay", ""},
    {"HundredThousandVariants", many_variants, "EnumDisplay", ""},
    {"HundredThousandFields", many_fields, "ConfigDisplay", ""},
    {"MegabyteDocAttribute",
     [] {
       return "#[doc = \"" + repeat("x", kMegabyte) + "\"] struct S { a: u8 }";
     },
     "ConfigDisplay", ""},
    {"MegabyteHelperAttribute",
     [] {
       // "debug_fmt, " has 11 characters, so this makes 95,325 copies. The final "path" ends the
       // list without a trailing comma.
       return "struct S { #[cfg_display(" +
              repeat("debug_fmt, ", kMegabyte / 11) + "path)] a: u8 }";
     },
     "ConfigDisplay", ""},
    {"MegabyteStringOfEscapesInADiscriminant",
     [] {
       // One piece is a nine-character Unicode escape and a two-character newline escape, 11 in
       // all. The doubled backslashes leave the escapes for the lexer under test instead of the
       // C++ compiler.
       return "enum E { A = \"" + repeat("\\u{1F600}\\n", kMegabyte / 11) +
              "\" }";
     },
     "EnumDisplay", ""},
    {"MegabyteRawString",
     [] {
       // Each `"#` is one `#` short of the closing `"##`, so the lexer meets 524,288 near misses
       // before the string really ends.
       return "#[doc = r##\"" + repeat("\"#", kMegabyte / 2) +
              "\"##] enum E { A }";
     },
     "EnumDisplay", ""},
    {"IntegerOfHundredThousandDigits",
     [] { return "enum E { A = " + repeat("9", kDeep) + " }"; }, "EnumDisplay",
     ""},
    {"FieldNameOfHundredThousandCharacters",
     [] { return "struct S { " + repeat("a", kDeep) + ": u8 }"; },
     "ConfigDisplay", ""},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HugeSource : public ::testing::TestWithParam<Case> {};

TEST_P(HugeSource, LexesAndExpandsWithEveryMacro) {
  const Case& c = GetParam();
  const std::string source = c.source();
  const support::LexedSource lexed = testing::lex_item(source);
  ASSERT_FALSE(lexed.records.empty());
  const std::vector<vt_record> records = testing::as_std(lexed.records);
  const Result known = run(c.macro, records, lexed.text);
  if (*c.expected == '\0') {
    EXPECT_TRUE(known.ok) << known.message;
    EXPECT_GT(known.records, 0u);
  } else {
    EXPECT_FALSE(known.ok);
    EXPECT_TRUE(known.message.starts_with(c.expected)) << known.message;
  }
  expand_with_every_macro(records, lexed.text);
}

INSTANTIATE_TEST_SUITE_P(Limits, HugeSource, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest requires unique parameter names made of letters, digits
                           // and underscores, so a new case needs a name of that form.
                           return std::string(info.param.name);
                         });

// Invisible groups come only from macro_rules fragments, never from text,
// so these records are built by hand: `$v:vis`, `$t:ty` and `$m:meta`
// fragments each wrapped 100,000 deep.
class Records {
 public:
  void ident(std::string_view t) { push(VT_IN_IDENT, 0, 0, t); }
  void punct(char c) {
    push(VT_IN_PUNCT, 0, static_cast<unsigned char>(c), "");
  }
  void open(std::uint8_t delimiter) {
    // Remembers where the opener sits. Its value is 0 until the matching close fills in the
    // partner's index.
    open_.push_back(static_cast<std::uint32_t>(records.size()));
    push(VT_IN_GROUP_OPEN, delimiter, 0, "");
  }
  void close() {
    // Points the innermost open group at its closer: with the opener at index 1 and one token
    // inside, the closer lands at 3 and records[1].value becomes 3. Needs an earlier open that is
    // still unmatched, because back() on an empty stack is undefined.
    records[open_.back()].value = static_cast<std::uint32_t>(records.size());
    push(VT_IN_GROUP_CLOSE, records[open_.back()].flag, 0, "");
    open_.pop_back();
  }
  template <typename Inside>
  void invisible(std::size_t depth, Inside inside) {
    // Plain loops open and close the groups, so the builder itself uses no stack per level. The
    // callback runs once, at the innermost level.
    for (std::size_t i = 0; i < depth; ++i) {
      open(VT_DELIM_NONE);
    }
    inside();
    for (std::size_t i = 0; i < depth; ++i) {
      close();
    }
  }

  std::vector<vt_record> records;
  std::string text;

 private:
  void push(std::uint8_t kind, std::uint8_t flag, std::uint32_t value,
            std::string_view t) {
    // The offset is the text's size before the append below, so it marks where this token's
    // characters begin. Punctuation and delimiters pass "" and get length 0.
    records.push_back({kind, flag, 0, value,
                       static_cast<std::uint32_t>(text.size()),
                       static_cast<std::uint32_t>(t.size())});
    text += t;
  }
  std::vector<std::uint32_t> open_;
};

// Spells `#[doc] pub struct S { pub a: u8 }` with `doc`, both `pub` and `u8` wrapped. Four wrapped
// tokens with 100,000 openers and closers each make 800,000 group records.
TEST(Limits, DeepInvisibleGroupsExpandWithEveryMacro) {
  Records r;
  r.punct('#');
  r.open(VT_DELIM_BRACKET);
  r.invisible(kDeep, [&] { r.ident("doc"); });
  r.close();
  r.invisible(kDeep, [&] { r.ident("pub"); });
  r.ident("struct");
  r.ident("S");
  r.open(VT_DELIM_BRACE);
  r.invisible(kDeep, [&] { r.ident("pub"); });
  r.ident("a");
  r.punct(':');
  r.invisible(kDeep, [&] { r.ident("u8"); });
  r.close();
  const Result config = run("ConfigDisplay", r.records, r.text);
  EXPECT_TRUE(config.ok) << config.message;
  expand_with_every_macro(r.records, r.text);
}

// Past 2^32 - 1 records or bytes of text the 32-bit fields of a record can
// no longer index the input: each limit is named, with the count that
// passed it, and never reported as a malformed input.
TEST(Limits, InputSizesPastWhatRecordsIndexNameTheirLimit) {
  struct Case {
    std::uint64_t records;
    std::uint64_t text_bytes;
    std::string message;
  };
  const Case cases[] = {
      {0, 0, ""},
      {UINT32_MAX, UINT32_MAX, ""},
      {std::uint64_t{UINT32_MAX} + 1, 0,
       "input too large: 4294967296 tokens and group ends, the limit is "
       "4294967295"},
      {0, std::uint64_t{UINT32_MAX} + 1,
       "input too large: 4294967296 bytes of token text, the limit is "
       "4294967295 bytes, 4 GiB less one"},
      // Both passed: the tokens are named.
      {std::uint64_t{1} << 40, std::uint64_t{1} << 40,
       "input too large: 1099511627776 tokens and group ends, the limit is "
       "4294967295"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(tokens::input_size_problem(c.records, c.text_bytes)),
              c.message)
        << c.records << " records, " << c.text_bytes << " bytes";
  }
}

// The same through vt_expand, which must fail before it reads a record or a
// byte: the lengths claim more than the buffers hold, and the sanitizers
// would catch a read past them. Only where size_t can state such lengths.
TEST(Limits, VtExpandNamesTheLimitBeforeReadingTheInput) {
  if constexpr (sizeof(std::size_t) > 4) {
    const std::vector<vt_record> one(1);
    const std::string text = "x";
    const std::size_t past = std::size_t{UINT32_MAX} + 1;
    struct Case {
      std::size_t records;
      std::size_t text_bytes;
      const char* message;
    };
    const Case cases[] = {
        {past, 1,
         "input too large: 4294967296 tokens and group ends, the limit is "
         "4294967295"},
        {1, past,
         "input too large: 4294967296 bytes of token text, the limit is "
         "4294967295 bytes, 4 GiB less one"},
    };
    for (const Case& c : cases) {
      vt_expansion out{};
      vt_expand("EnumDisplay", 11, one.data(), c.records, text.data(),
                c.text_bytes, &out);
      EXPECT_EQ(out.status, VT_STATUS_FAILED);
      EXPECT_EQ(std::string(out.text, out.text_len), c.message);
      vt_expansion_free(&out);
    }
  }
}

}  // namespace
}  // namespace vantrelo
