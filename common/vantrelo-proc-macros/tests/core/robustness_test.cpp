// Any token sequence at all must give an output or a failure message, never
// a crash: every generator is fed seeded random token trees and mutations of
// real items (under the sanitizers in CI).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "abi.h"
#include "registry.h"
#include "support.h"
#include "support/words.h"

namespace vantrelo {
namespace {

using support::kLiterals;
using support::kWords;

constexpr char kPuncts[] = "<>,;:=+-'#!&?*./|$@";

// Builds a random but well-formed record list: groups are balanced, each open record holds the
// index of its close, and token texts lie end to end in one string. What it tests is therefore the
// generators, not the rejection of malformed records.
class RandomTokens {
 public:
  explicit RandomTokens(std::uint32_t seed) : rng_(seed) {}

  void generate(std::size_t count) {
    std::vector<std::uint32_t> open;
    for (std::size_t n = 0; n < count; ++n) {
      // Opening a group is the sixth choice, so withdrawing it at 12 open groups caps the nesting
      // there.
      switch (pick(open.size() < 12 ? 6 : 5)) {
        case 0:
        case 1:
          push(VT_IN_IDENT, 0, 0, kWords[pick(std::size(kWords))]);
          break;
        case 2:
        case 3:
          push(VT_IN_PUNCT, pick(2), kPuncts[pick(sizeof kPuncts - 1)], "");
          break;
        case 4:
          // With no group to close, this draw gives a literal instead.
          if (!open.empty()) {
            close(open);
          } else {
            push(VT_IN_LITERAL, 0, 0, kLiterals[pick(std::size(kLiterals))]);
          }
          break;
        default:
          // Taken before the push, so it is the index the open record is about to get. Its value
          // stays 0 until close() fills it in.
          open.push_back(static_cast<std::uint32_t>(records.size()));
          push(VT_IN_GROUP_OPEN, pick(4), 0, "");
      }
    }
    // Closes what is still open, so the list can end up longer than `count`.
    while (!open.empty()) {
      close(open);
    }
  }

  std::vector<vt_record> records;
  std::string text;

 private:
  std::uint32_t pick(std::size_t n) {
    return static_cast<std::uint32_t>(rng_() % n);
  }
  void push(std::uint8_t kind, std::uint8_t flag, std::uint32_t value,
            std::string_view t) {
    if (kind == VT_IN_IDENT && t.starts_with("r#")) {
      flag = 1;
    }
    // The start offset is the text's length before the append below; swapping the two steps would
    // point each record past its own text.
    records.push_back({kind, flag, 0, value,
                       static_cast<std::uint32_t>(text.size()),
                       static_cast<std::uint32_t>(t.size())});
    text += t;
  }
  void close(std::vector<std::uint32_t>& open) {
    const std::uint32_t at = open.back();
    open.pop_back();
    // The close record is pushed next, so the current size is its index: with 7 records present,
    // the open one gets 7.
    records[at].value = static_cast<std::uint32_t>(records.size());
    push(VT_IN_GROUP_CLOSE, records[at].flag, 0, "");
  }

  std::mt19937 rng_;
};

// Expands with every macro the core has; true when every call returned.
void expand_with_every_macro(const std::vector<vt_record>& records,
                             const std::string& text) {
  for (const RegistryEntry& entry : macro_registry()) {
    vt_expansion out{};
    vt_expand(entry.name.data(), entry.name.size(), records.data(),
              records.size(), text.data(), text.size(), &out);
    // A failed ASSERT returns from this helper only, skipping the remaining macros for this input,
    // while the calling test's loop goes on.
    ASSERT_TRUE(out.status == VT_STATUS_OK || out.status == VT_STATUS_FAILED);
    if (out.status == VT_STATUS_FAILED) {
      ASSERT_GT(out.text_len, 0u);
    }
    vt_expansion_free(&out);
  }
}

TEST(Robustness, RandomTokenTreesNeverCrashTheCore) {
  for (std::uint32_t seed = 0; seed < 3000; ++seed) {
    RandomTokens tokens(seed);
    // Lengths cycle through 1 to 40, so 3000 seeds try each length 75 times.
    tokens.generate(1 + seed % 40);
    expand_with_every_macro(tokens.records, tokens.text);
  }
}

TEST(Robustness, MutatedItemsNeverCrashTheCore) {
  const char* items[] = {
      "#[derive(X)] pub(crate) struct S<'a, T: Clone + 'a = u8, const N: "
      "usize = { 1 }>(&'a T, [u8; N]) where T: Copy;",
      "enum E<T> where T: Fn(u8) -> u8 { A = f::<u8, u16>(), B(T), C { "
      "#[cfg_display(skip)] x: Vec<Vec<u8>> } }",
      "struct C { #[cfg_display(debug_fmt, path)] a: Option<u8>, "
      "#[cfg_display(indent_nested)] pub b: Inner }",
      "enum V { #[value_enum(skip)] A, #[value_enum()] B(u8), C { "
      "#[partial_clone(partial)] x: u8, #[partial_clone(default)] y: u8 } }",
      "struct D { #[cfg(test)] #[serde(default)] pub(crate) r#type: u8, "
      "#[partial_clone(default, partial)] b: Vec<u8> }",
  };
  std::mt19937 rng(7);
  for (const char* item : items) {
    const support::LexedSource lexed = testing::lex_item(item);
    for (int round = 0; round < 400; ++round) {
      // Drop or duplicate one leaf token; groups stay balanced.
      std::vector<vt_record> records(lexed.records.begin(),
                                     lexed.records.end());
      const std::size_t at = rng() % records.size();
      const auto kind = records[at].kind;
      if (kind == VT_IN_GROUP_OPEN || kind == VT_IN_GROUP_CLOSE) {
        continue;
      }
      if (round % 2 == 0) {
        records.erase(records.begin() + at);
      } else {
        records.insert(records.begin() + at, records[at]);
      }
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == VT_IN_GROUP_OPEN) {
          // Re-point each open at its close after the shift.
          std::size_t depth = 0;
          for (std::size_t j = i; j < records.size(); ++j) {
            depth += records[j].kind == VT_IN_GROUP_OPEN;
            depth -= records[j].kind == VT_IN_GROUP_CLOSE;
            if (depth == 0) {
              records[i].value = static_cast<std::uint32_t>(j);
              break;
            }
          }
        }
      }
      expand_with_every_macro(records, std::string(lexed.text.view()));
    }
  }
}

// A tuple struct whose field list holds 200,000 nested parentheses. A walk that recursed once per
// level would risk overflowing the stack.
TEST(Robustness, DeepNestingDoesNotExhaustTheStack) {
  const std::string text = "struct S x";
  constexpr std::uint32_t kDepth = 200000;
  std::vector<vt_record> records = {{VT_IN_IDENT, 0, 0, 0, 0, 6},
                                    {VT_IN_IDENT, 0, 0, 0, 7, 1}};
  const auto base = static_cast<std::uint32_t>(records.size());
  for (std::uint32_t i = 0; i < kDepth; ++i) {
    // Partners mirror each other around the middle. With base 2, the first open, at index 2,
    // closes at 400001, and the last, at 200001, closes at 200002, right after it.
    records.push_back({VT_IN_GROUP_OPEN, VT_DELIM_PARENTHESIS, 0,
                       base + 2 * kDepth - 1 - i, 0, 0});
  }
  for (std::uint32_t i = 0; i < kDepth; ++i) {
    records.push_back({VT_IN_GROUP_CLOSE, VT_DELIM_PARENTHESIS, 0, 0, 0, 0});
  }
  records.push_back({VT_IN_PUNCT, 0, 0, ';', 0, 0});
  expand_with_every_macro(records, text);
}

TEST(Robustness, MalformedRecordsAreRejectedNotRead) {
  const std::string text = "ab";
  // Each row breaks one rule: an open pointing beyond the list, a close without an open, a text
  // range running past the two bytes, a kind of 9, and a brace closed by a bracket.
  const std::vector<std::vector<vt_record>> cases = {
      {{VT_IN_GROUP_OPEN, VT_DELIM_BRACE, 0, 5, 0, 0}},
      {{VT_IN_GROUP_CLOSE, VT_DELIM_BRACE, 0, 0, 0, 0}},
      {{VT_IN_IDENT, 0, 0, 0, 1, 9}},
      {{9, 0, 0, 0, 0, 0}},
      {{VT_IN_GROUP_OPEN, VT_DELIM_BRACE, 0, 1, 0, 0},
       {VT_IN_GROUP_CLOSE, VT_DELIM_BRACKET, 0, 0, 0, 0}},
  };
  for (const auto& records : cases) {
    vt_expansion out{};
    // A registered name, because an unknown one fails with a different message.
    constexpr std::string_view kName = "EnumDisplay";
    vt_expand(kName.data(), kName.size(), records.data(), records.size(),
              text.data(), text.size(), &out);
    EXPECT_EQ(out.status, VT_STATUS_FAILED);
    EXPECT_TRUE(std::string_view(out.text, out.text_len)
                    .starts_with("internal error: malformed input"));
    vt_expansion_free(&out);
  }
}

}  // namespace
}  // namespace vantrelo
