#include "expansion_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "registry.h"
#include "support/lexer.h"
#include "tokens/token_stream.h"

namespace vantrelo::fuzz {

namespace {

[[noreturn]] void violated(std::string_view macro, const std::string& what) {
  // The name is a string_view and need not end in a null, so its length is passed as the
  // precision.
  std::fprintf(stderr, "\n%.*s: %s\n", static_cast<int>(macro.size()),
               macro.data(), what.c_str());
  std::abort();
}

// The characters proc_macro::Punct::new accepts.
bool is_rust_punct(std::uint32_t c) {
  // The range test comes before strchr, which narrows its argument to char: 0x12B would otherwise
  // match as '+' (0x2B). Zero is excluded because strchr finds the terminating null.
  return c < 0x80 && c != 0 &&
         std::strchr("=<>!~+-*/%^&|@.,;:#$?'", static_cast<int>(c)) != nullptr;
}

// Decimal digits of a value no greater than `max` (itself in decimal), as
// the bridge's `u128` parse needs.
bool is_decimal_at_most(std::string_view text, std::string_view max) {
  // Length goes by digits, not value, so a small number padded with zeros beyond the length of
  // `max` is refused.
  if (text.empty() || text.size() > max.size()) {
    return false;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  // With equal lengths and digits only, text order is numeric order: 18446744073709551616 fails
  // against a maximum ending in 615 at its last digit.
  return text.size() < max.size() || text <= max;
}

// What `str::parse::<proc_macro::Literal>` takes: one literal, or `-` and a
// numeric literal.
bool is_one_literal(std::string_view text) {
  const auto lexed = support::lex(text, support::Spacing::Compiler);
  if (!lexed.ok()) {
    return false;
  }
  const auto& r = lexed.value().records;
  if (r.size() == 1) {
    return r[0].kind == VT_IN_LITERAL;
  }
  return r.size() == 2 && r[0].kind == VT_IN_PUNCT && r[0].value == '-' &&
         r[1].kind == VT_IN_LITERAL && !text.ends_with('"') &&
         !text.ends_with('\'');
}

class Checker {
 public:
  Checker(std::span<const vt_record> input, std::string_view text)
      : input_(input), text_(text) {
    texts_are_utf8_ = true;
    for (const vt_record& r : input) {
      if (std::size_t{r.text_start} + r.text_len <= text.size() &&
          !base::is_valid_utf8(text.substr(r.text_start, r.text_len))) {
        texts_are_utf8_ = false;
      }
    }
  }

  void run(const RegistryEntry& entry) {
    macro_ = entry.name;
    vt_expansion first{};
    vt_expand(entry.name.data(), entry.name.size(), input_.data(),
              input_.size(), text_.data(), text_.size(), &first);
    check_result(first);
    vt_expansion second{};
    vt_expand(entry.name.data(), entry.name.size(), input_.data(),
              input_.size(), text_.data(), text_.size(), &second);
    // Must come before the frees, since it reads the buffers of both expansions.
    check_same(first, second);
    vt_expansion_free(&first);
    vt_expansion_free(&second);
    if (first.owner != nullptr || first.records != nullptr ||
        first.text != nullptr) {
      violated(macro_, "vt_expansion_free left the expansion filled");
    }
  }

 private:
  void check_result(const vt_expansion& out) const {
    if (out.status == VT_STATUS_FAILED) {
      if (out.record_count != 0 || out.records != nullptr) {
        violated(macro_, "a failure that also has output records");
      }
      if (out.text_len == 0 || out.text == nullptr) {
        violated(macro_, "a failure without a message");
      }
      if (texts_are_utf8_ &&
          !base::is_valid_utf8(std::string_view(out.text, out.text_len))) {
        violated(macro_, "a message that is not UTF-8");
      }
      return;
    }
    if (out.status != VT_STATUS_OK) {
      violated(macro_, "unknown status " + std::to_string(out.status));
    }
    if (out.record_count != 0 && out.records == nullptr) {
      violated(macro_, "records counted but not given");
    }
    const std::string_view text(out.text == nullptr ? "" : out.text,
                                out.text_len);
    std::vector<std::uint8_t> open;
    for (std::size_t i = 0; i < out.record_count; ++i) {
      check_record(out.records[i], text, open, i);
    }
    if (!open.empty()) {
      violated(macro_, "an output group left open");
    }
    check_last_copies(out);
  }

  // The bridge moves a tree on the copy flagged last and clones it before:
  // exactly the last copy of each tree carries the flag.
  void check_last_copies(const vt_expansion& out) const {
    std::vector<bool> seen(input_.size());
    // Going backwards, the first copy met of a tree is its last one: copies of 3, 5, 3 need the
    // flags 0, 1, 1. check_record has already shown each copy's value to be a valid index into
    // `seen`.
    for (std::size_t i = out.record_count; i-- > 0;) {
      const vt_record& r = out.records[i];
      if (r.kind != VT_OUT_COPY) {
        continue;
      }
      if (r.flag != (seen[r.value] ? 0 : 1)) {
        violated(macro_,
                 "a copy flagged last that is not, or the reverse, at "
                 "output record " +
                     std::to_string(i));
      }
      seen[r.value] = true;
    }
  }

  void check_record(const vt_record& r, std::string_view text,
                    std::vector<std::uint8_t>& open, std::size_t i) const {
    const std::string at = " at output record " + std::to_string(i);
    if (std::size_t{r.text_start} + r.text_len > text.size()) {
      violated(macro_, "text out of bounds" + at);
    }
    const std::string_view t = text.substr(r.text_start, r.text_len);
    if (texts_are_utf8_ && !base::is_valid_utf8(t)) {
      violated(macro_, "text that is not UTF-8" + at);
    }
    switch (r.kind) {
      case VT_OUT_IDENT: {
        // The bridge calls Ident::new_raw for a raw one, Ident::new else.
        const std::string spelled =
            r.flag != 0 ? "r#" + std::string(t) : std::string(t);
        if (r.flag > 1 || t.starts_with("r#") ||
            !tokens::is_valid_ident_text(spelled)) {
          violated(macro_, "an identifier Ident::new rejects" + at + ": " +
                               std::string(t));
        }
        break;
      }
      case VT_OUT_PUNCT:
        if (!is_rust_punct(r.value) || r.flag > 1) {
          violated(macro_, "a punct Punct::new rejects" + at + ": " +
                               std::to_string(r.value));
        }
        break;
      case VT_OUT_LITERAL:
        check_literal(r.flag, t, at);
        break;
      case VT_OUT_GROUP_OPEN:
        if (r.flag > VT_DELIM_NONE) {
          violated(macro_, "an unknown delimiter" + at);
        }
        open.push_back(r.flag);
        break;
      case VT_OUT_GROUP_CLOSE:
        if (open.empty() || open.back() != r.flag) {
          violated(macro_, "an unbalanced group close" + at);
        }
        open.pop_back();
        break;
      case VT_OUT_COPY:
        if (r.value >= input_.size() ||
            input_[r.value].kind == VT_IN_GROUP_CLOSE) {
          violated(macro_, "a copy of no input tree" + at + ": " +
                               std::to_string(r.value));
        }
        if (r.flag > 1) {
          violated(macro_, "a copy with an unknown flag" + at);
        }
        break;
      case VT_OUT_SOURCE:
        check_source(t, at);
        break;
      default:
        violated(macro_, "an unknown record kind" + at);
    }
  }

  // What `str::parse::<proc_macro::TokenStream>` takes without a
  // diagnostic: text the compiler lexes into whole trees.
  void check_source(std::string_view t, const std::string& at) const {
    const auto lexed = support::lex(t, support::Spacing::Compiler);
    if (!lexed.ok() || lexed.value().records.empty()) {
      violated(macro_, "a source record that does not lex" + at);
    }
  }

  void check_literal(std::uint8_t kind, std::string_view t,
                     const std::string& at) const {
    // These are 2^128 - 1 and 2^64 - 1, so a usize literal is held to 64 bits.
    constexpr std::string_view kU128Max =
        "340282366920938463463374607431768211455";
    constexpr std::string_view kU64Max = "18446744073709551615";
    switch (kind) {
      case VT_LIT_STRING:
        // Any content will do, as check_record has already tested bounds and encoding.
        return;
      case VT_LIT_INTEGER:
        if (!is_decimal_at_most(t, kU128Max)) {
          violated(macro_, "a bad integer literal" + at);
        }
        return;
      case VT_LIT_INTEGER_USIZE:
        if (!is_decimal_at_most(t, kU64Max)) {
          violated(macro_, "a bad usize literal" + at);
        }
        return;
      case VT_LIT_SOURCE:
        if (!is_one_literal(t)) {
          violated(macro_, "a source literal that is not one literal" + at);
        }
        return;
      default:
        violated(macro_, "an unknown literal kind" + at);
    }
  }

  void check_same(const vt_expansion& a, const vt_expansion& b) const {
    // Counts are compared first, so that each memcmp length holds for both buffers. Zero counts
    // skip memcmp, which must not be given null pointers even for no bytes. Records are compared
    // as raw bytes, so any padding in vt_record would count as well.
    const bool same =
        a.status == b.status && a.record_count == b.record_count &&
        a.text_len == b.text_len &&
        (a.record_count == 0 ||
         std::memcmp(a.records, b.records,
                     a.record_count * sizeof(vt_record)) == 0) &&
        (a.text_len == 0 || std::memcmp(a.text, b.text, a.text_len) == 0);
    if (!same) {
      violated(macro_, "two runs on the same input differ");
    }
  }

  std::span<const vt_record> input_;
  std::string_view text_;
  bool texts_are_utf8_ = true;
  // Set at the start of each run, for the messages of violated().
  std::string_view macro_;
};

}  // namespace

void check_every_macro(std::span<const vt_record> records,
                       std::string_view text) {
  // One Checker serves all macros, so the input texts are scanned for UTF-8 only once.
  Checker checker(records, text);
  for (const RegistryEntry& entry : macro_registry()) {
    checker.run(entry);
  }
}

}  // namespace vantrelo::fuzz
