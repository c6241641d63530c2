#include "uses.h"

#include <optional>
#include <string_view>
#include <utility>

#include "abi.h"
#include "layout.h"
#include "support/item_end.h"

namespace vantrelo::expand {

namespace {

using tokens::Delimiter;
using tokens::TokenBuffer;
using tokens::TokenIndex;

// What rustc says instead of running a derive on anything else.
constexpr std::string_view kDeriveOnOther =
    "`derive` may only be applied to `struct`s, `enum`s and `union`s";
// What rustc says of `#[attribute = value]` for an attribute macro.
constexpr std::string_view kKeyValue =
    "key-value macro attributes are not supported";

// One item of a source: its outer attributes (the `#` of each), the rest of
// it, and the end of the trees it lies among. Its own end is found only when
// it is handed to a macro: most attributed things are fields, variants,
// statements and arms, never handed over, and finding the end of each would
// walk on to the end of its group, so that a body of attributed fields
// would cost the square of its length.
struct Item {
  std::vector<TokenIndex> attributes;
  TokenIndex rest = 0;
  TokenIndex limit = 0;
  // `struct`, `enum` or `union`, for the items a derive takes.
  std::optional<TokenIndex> keyword;
  std::string description;
  std::uint32_t offset = 0;
};

// One of our macros named by an attribute.
struct Named {
  const RegistryEntry* macro = nullptr;
  TokenIndex path = 0;  // its first token
};

class Scanner {
 public:
  Scanner(const Source& source, std::vector<Expansion>& out,
          const RegistryEntry* forced)
      : source_(source), t_(source.buffer()), out_(out), forced_(forced) {}

  // Walks every sequence of trees in the source, groups depth first in
  // order, without recursing on the nesting. Macro invocations are not
  // entered: what they hold is not Rust until they expand.
  void scan() {
    std::vector<std::pair<TokenIndex, TokenIndex>> todo{{0, t_.size()}};
    while (!todo.empty()) {
      auto [i, end] = todo.back();
      todo.pop_back();
      while (i < end) {
        if (std::optional<Item> item = read_item(i, end)) {
          if (forced_ != nullptr) {
            if (item->keyword) {
              run(*forced_, *item, {}, item->offset, item->offset);
            }
          } else {
            expand_attributes(*item);
          }
          // The item's own trees are walked on, from past its attributes
          // (and its keyword, so that it is not found again).
          i = item->keyword ? *item->keyword + 1 : item->rest;
          continue;
        }
        if (t_.is_punct(i, '#') && i + 2 < end && t_.is_punct(i + 1, '!') &&
            t_.is_group(i + 2, Delimiter::Bracket)) {
          i = t_.next_tree(i + 2);
          continue;
        }
        if (const std::optional<TokenIndex> after = after_invocation(i, end)) {
          i = *after;
          continue;
        }
        if (t_.is_group(i)) {
          todo.emplace_back(t_.next_tree(i), end);
          end = t_.close_of(i);
          ++i;
          continue;
        }
        ++i;
      }
    }
  }

 private:
  // `name!(...)`, `name![...]`, `name! {...}`, `macro_rules! name {...}`:
  // the record after the invocation.
  std::optional<TokenIndex> after_invocation(TokenIndex i,
                                             TokenIndex end) const {
    if (!(t_.is_ident(i) && i + 2 < end && t_.is_punct(i + 1, '!'))) {
      return std::nullopt;
    }
    TokenIndex group = i + 2;
    if (t_.is_ident(group) && group + 1 < end) {
      ++group;
    }
    if (!t_.is_group(group)) {
      return std::nullopt;
    }
    return t_.next_tree(group);
  }

  std::optional<Item> read_item(TokenIndex i, TokenIndex end) const {
    Item item;
    TokenIndex j = i;
    while (j + 1 < end && t_.is_punct(j, '#') &&
           t_.is_group(j + 1, Delimiter::Bracket)) {
      item.attributes.push_back(j);
      j = t_.next_tree(j + 1);
    }
    item.rest = j;
    if (j < end && t_.is_ident(j, "pub")) {
      ++j;
      if (j < end && t_.is_group(j, Delimiter::Parenthesis)) {
        j = t_.next_tree(j);
      }
    }
    if (support::is_item_keyword(t_, j, end)) {
      item.keyword = j;
    }
    if (item.attributes.empty() && !item.keyword) {
      return std::nullopt;
    }
    item.limit = end;
    if (item.keyword) {
      item.description = std::string(t_.text(*item.keyword)) + " " +
                         std::string(t_.text(*item.keyword + 1));
      item.offset = source_.offsets[*item.keyword + 1];
    } else {
      // `fn name`, `impl`, ...: the words the item starts with.
      TokenIndex k = j;
      while (k < end && k < j + 2 && t_.is_ident(k)) {
        if (k != j) {
          item.description += ' ';
        }
        item.description += std::string(t_.text(k));
        ++k;
      }
      if (item.description.empty()) {
        item.description = "item";
      }
      item.offset = source_.offsets[j < end ? j : i];
    }
    return item;
  }

  // The record after the item; without an end the item runs to the end of
  // its group, and the core says what is missing.
  TokenIndex item_end(const Item& item) const {
    return support::item_end(t_, item.keyword.value_or(item.rest), item.limit)
        .value_or(item.limit);
  }

  // The segments of the path [begin, end): idents joined by `::`, a
  // leading `::` allowed; nothing for anything else.
  std::optional<std::vector<std::string_view>> path(TokenIndex begin,
                                                    TokenIndex end) const {
    std::vector<std::string_view> segments;
    TokenIndex i = begin;
    if (t_.is_path_separator(i, end)) {
      i += 2;
    }
    while (true) {
      if (!(i < end && t_.is_ident(i))) {
        return std::nullopt;
      }
      segments.push_back(t_.text(i));
      ++i;
      if (i == end) {
        return segments;
      }
      if (!t_.is_path_separator(i, end)) {
        return std::nullopt;
      }
      i += 2;
    }
  }

  static const RegistryEntry* ours(
      const std::vector<std::string_view>& segments, MacroKind kind) {
    const std::string_view name = segments.back();
    const bool named =
        segments.size() == 1 ||
        (segments.size() == 2 && segments[0] == "vantrelo_proc_macros") ||
        (segments.size() == 3 && segments[0] == "vantrelo_common" &&
         segments[1] == "frontend" && name == "PartialClone");
    const RegistryEntry* entry = named ? find_macro(name) : nullptr;
    return entry != nullptr && entry->kind == kind ? entry : nullptr;
  }

  // The inside of an attribute's brackets.
  tokens::TokenRange inside(TokenIndex hash) const {
    return t_.inside(hash + 1);
  }

  // `#[derive(...)]`: whether it is one, and our derives in its list.
  bool read_derive(TokenIndex hash, std::vector<Named>& named) const {
    const tokens::TokenRange in = inside(hash);
    if (!(in.end - in.begin >= 2 && t_.is_ident(in.begin, "derive") &&
          t_.is_group(in.begin + 1, Delimiter::Parenthesis) &&
          t_.next_tree(in.begin + 1) == in.end)) {
      return false;
    }
    const tokens::TokenRange list = t_.inside(in.begin + 1);
    TokenIndex start = list.begin;
    for (TokenIndex i = list.begin; i <= list.end;) {
      if (i == list.end || t_.is_punct(i, ',')) {
        if (start < i) {
          if (auto segments = path(start, i)) {
            if (const RegistryEntry* entry =
                    ours(*segments, MacroKind::Derive)) {
              named.push_back({entry, start});
            }
          }
        }
        start = i + 1;
        if (i == list.end) {
          break;
        }
        ++i;
        continue;
      }
      i = t_.next_tree(i);
    }
    return true;
  }

  // `#[name]`, `#[name(...)]`, `#[name = ...]` naming our attribute macro.
  const RegistryEntry* read_attribute(TokenIndex hash, bool& key_value) const {
    const tokens::TokenRange in = inside(hash);
    TokenIndex path_end = in.begin;
    while (path_end < in.end && !t_.is_group(path_end) &&
           !t_.is_punct(path_end, '=')) {
      path_end = t_.next_tree(path_end);
    }
    const auto segments = path(in.begin, path_end);
    if (!segments) {
      return nullptr;
    }
    const RegistryEntry* entry = ours(*segments, MacroKind::Attribute);
    if (entry == nullptr) {
      return nullptr;
    }
    key_value = path_end < in.end && t_.is_punct(path_end, '=');
    const bool delimited = path_end < in.end && t_.is_group(path_end) &&
                           t_.next_tree(path_end) == in.end;
    return key_value || path_end == in.end || delimited ? entry : nullptr;
  }

  // The item's attributes in order, as the compiler takes them: a derive
  // attribute runs its derives on the item without the derive attributes
  // taken so far (itself included); our attribute macro gets the item
  // without those and itself, and its output, which replaces the item, is
  // searched in turn for what is left. Other attributes stay on the item.
  void expand_attributes(const Item& item) {
    std::vector<bool> dropped(item.attributes.size(), false);
    for (std::size_t k = 0; k < item.attributes.size(); ++k) {
      const TokenIndex hash = item.attributes[k];
      std::vector<Named> derives;
      if (read_derive(hash, derives)) {
        dropped[k] = true;
        if (derives.empty()) {
          continue;
        }
        if (!item.keyword) {
          fail(*derives.front().macro, item, source_.offsets[hash],
               kDeriveOnOther);
          continue;
        }
        for (const Named& derive : derives) {
          run(*derive.macro, item, dropped, source_.offsets[derive.path],
              item.offset);
        }
        continue;
      }
      bool key_value = false;
      if (const RegistryEntry* macro = read_attribute(hash, key_value)) {
        const std::uint32_t at = source_.offsets[hash];
        // rustc reports the form and then runs the macro all the same, as
        // if its arguments were empty.
        if (key_value) {
          fail(*macro, item, at, kKeyValue);
        }
        dropped[k] = true;
        std::optional<std::vector<Piece>> output =
            run(*macro, item, dropped, at, at);
        if (output) {
          const Source rewritten = materialize(*output);
          Scanner(rewritten, out_, nullptr).scan();
        }
        return;
      }
    }
  }

  void fail(const RegistryEntry& macro, const Item& item, std::uint32_t at,
            std::string_view message) {
    Expansion expansion;
    expansion.macro = &macro;
    expansion.item = item.description;
    expansion.item_offset = item.offset;
    expansion.report_offset = at;
    expansion.failed = true;
    expansion.text = std::string(message);
    out_.push_back(std::move(expansion));
  }

  // Hands the item, less the dropped attributes, to the core; the output's
  // pieces on success.
  std::optional<std::vector<Piece>> run(const RegistryEntry& macro,
                                        const Item& item,
                                        const std::vector<bool>& dropped,
                                        std::uint32_t report_offset,
                                        std::uint32_t call_site) {
    Handed handed(source_);
    for (std::size_t k = 0; k < item.attributes.size(); ++k) {
      if (k >= dropped.size() || !dropped[k]) {
        handed.add(item.attributes[k], t_.next_tree(item.attributes[k] + 1));
      }
    }
    handed.add(item.rest, item_end(item));
    const TokenBuffer input = handed.buffer();
    vt_expansion result;
    vt_expand(macro.name.data(), macro.name.size(), input.records().data(),
              input.records().size(), input.text_buffer().data(),
              input.text_buffer().size(), &result);
    Expansion expansion;
    expansion.macro = &macro;
    expansion.item = item.description;
    expansion.item_offset = item.offset;
    expansion.report_offset = report_offset;
    std::optional<std::vector<Piece>> pieces;
    if (result.status == VT_STATUS_OK) {
      pieces = flatten(
          base::View<vt_record>(result.records, result.record_count),
          base::TextView(result.text, result.text_len), handed, call_site);
      expansion.text = layout(*pieces);
    } else {
      expansion.failed = true;
      expansion.text = std::string(result.text, result.text_len);
    }
    vt_expansion_free(&result);
    out_.push_back(std::move(expansion));
    return pieces;
  }

  const Source& source_;
  TokenBuffer t_;
  std::vector<Expansion>& out_;
  const RegistryEntry* forced_;
};

}  // namespace

std::vector<Expansion> expand_uses(const Source& file) {
  std::vector<Expansion> out;
  Scanner(file, out, nullptr).scan();
  return out;
}

std::vector<Expansion> expand_every_item(const Source& file,
                                         const RegistryEntry& macro) {
  std::vector<Expansion> out;
  Scanner(file, out, &macro).scan();
  return out;
}

}  // namespace vantrelo::expand
