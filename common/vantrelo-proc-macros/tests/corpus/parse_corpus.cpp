// vantrelo-parse-corpus [-v] [--write-items DIR] PATH...: runs the item parser
// over every struct, enum and union definition found in real Rust sources, to
// catch the items rustc accepts and the parser does not. A PATH is a `.rs` file
// or a directory walked for them. Each definition is cut out of the file's
// token trees wherever it sits (modules, function bodies, impls, macro bodies)
// and parsed on its own; every failure is printed with its place and message.
// A parse that succeeds is also checked to keep every token of the item, so
// that a type or discriminant cut at the wrong comma shows up too.
// It is then rebuilt from the model alone, every kept piece copied back by
// its range and the punctuation the model implies made anew, and the result
// must be the item token for token, each copied token at its own place.
// Files the lexer rejects are listed apart: rustc lexes every file of a
// published crate, so each is a lexer bug or an unusual file worth a look.
// `-v` also lists the candidates that were skipped and why.
// `--write-items DIR` also writes the source of every candidate that reached
// the parser (up to 4 KiB each, one file per distinct text) to DIR: the fuzz
// targets' seeds.
//
// Exit status: 0 when every candidate parsed, 1 when one failed, 2 on bad
// usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "item/item.h"
#include "support/files.h"
#include "support/item_end.h"
#include "support/lexer.h"
#include "tokens/token_stream.h"

namespace {

namespace fs = std::filesystem;
using vantrelo::support::LexedSource;
using vantrelo::tokens::Delimiter;
using vantrelo::tokens::TokenBuffer;
using vantrelo::tokens::TokenIndex;
using vantrelo::tokens::TokenKind;
using vantrelo::tokens::TokenRange;

struct Options {
  bool verbose = false;
  fs::path items_dir;  // empty: write no items
};

struct Totals {
  std::size_t files = 0;
  std::size_t unreadable = 0;
  std::size_t candidates = 0;
  std::size_t parsed = 0;
  std::size_t failed = 0;
  std::map<std::string, std::size_t> skipped;  // by reason
  std::vector<std::string> lex_failures;
};

// 1-based line and column of a byte offset.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view source,
                                                    std::uint32_t offset) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < source.size(); ++i) {
    if (source[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return {line, offset - line_start + 1};
}

// The source of [begin, end) on one line, whitespace runs squeezed, cut to
// a length that keeps a failure listing readable.
std::string excerpt(std::string_view source, std::uint32_t begin,
                    std::uint32_t end) {
  constexpr std::size_t kMax = 160;
  std::string out;
  bool space = false;
  for (std::uint32_t i = begin; i < end && i < source.size(); ++i) {
    const char c = source[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = !out.empty();
      continue;
    }
    if (space) {
      out += ' ';
      space = false;
    }
    out += c;
    if (out.size() >= kMax) {
      out += " ...";
      break;
    }
  }
  return out;
}

// A parse that succeeds can still lose or double tokens. The model's runs
// (attributes, visibility, names, bounds, types, predicates, discriminants,
// group delimiters) must tile the item in order, with nothing between two
// runs but one of the separators the model leaves out (`,` `;` `:` `=`).
struct Uncovered {
  std::string message;
  TokenIndex at = 0;
  // Not a parser problem: the item uses syntax that rustc rejects, as the
  // DSL of some macro does.
  bool artefact = false;
};

class Coverage {
 public:
  explicit Coverage(const TokenBuffer& t) : t_(t) {}

  void add(TokenRange range) {
    if (!range.empty()) {
      runs_.push_back(range);
    }
  }
  void add(TokenIndex i) { add(TokenRange{i, i + 1}); }
  void add(const vantrelo::base::Optional<TokenIndex>& i) {
    if (i) {
      add(*i);
    }
  }
  void add(vantrelo::base::View<vantrelo::item::AttributeInput> attributes) {
    for (const auto& a : attributes) {
      add(a.tokens);
    }
  }
  void add(const vantrelo::item::FieldSet& set) {
    if (!set.group) {
      return;
    }
    add(*set.group);
    add(t_.close_of(*set.group));
    for (const vantrelo::item::FieldInput& f : set.fields) {
      add(f.attributes);
      add(f.visibility);
      if (f.name) {
        add(f.name->index);
      }
      add(f.type);
      if (f.default_value) {
        add(*f.default_value);
      }
    }
  }

  std::optional<Uncovered> check() {
    std::sort(runs_.begin(), runs_.end(),
              [](TokenRange a, TokenRange b) { return a.begin < b.begin; });
    TokenIndex pos = 0;
    for (const TokenRange& run : runs_) {
      if (run.begin < pos) {
        return Uncovered{"tokens taken twice by the model", run.begin};
      }
      if (auto gap = check_gap(pos, run.begin)) {
        return gap;
      }
      pos = run.end;
    }
    return check_gap(pos, t_.size());
  }

 private:
  std::optional<Uncovered> check_gap(TokenIndex begin, TokenIndex end) const {
    if (begin == end) {
      return std::nullopt;
    }
    const bool separator = end == begin + 1 && t_.is_punct(begin) &&
                           std::string_view(",;:=").find(t_.punct(begin)) !=
                               std::string_view::npos;
    if (separator) {
      return std::nullopt;
    }
    return Uncovered{"tokens missing from the model", begin};
  }

  const TokenBuffer& t_;
  std::vector<TokenRange> runs_;
};

// The open record of a group, found from its close record.
TokenIndex open_of(const TokenBuffer& t, TokenIndex close) {
  TokenIndex open = 0;
  while (!(t.is_group(open) && t.close_of(open) == close)) {
    ++open;
  }
  return open;
}

std::optional<Uncovered> check_coverage(const TokenBuffer& t,
                                        const vantrelo::item::ItemInput& item) {
  Coverage coverage(t);
  std::optional<TokenIndex> variant_visibility;
  coverage.add(item.attributes);
  coverage.add(item.visibility);
  coverage.add(item.keyword);
  coverage.add(item.name.index);
  const vantrelo::item::GenericsInput& g = item.generics;
  coverage.add(g.open);
  coverage.add(g.close);
  for (const vantrelo::item::GenericParamInput& p : g.params) {
    coverage.add(p.attributes);
    coverage.add(p.const_token);
    coverage.add(p.name);
    coverage.add(p.colon);
    coverage.add(p.bounds);
    if (p.default_value) {
      coverage.add(*p.default_value);
    }
    coverage.add(p.comma);
  }
  if (g.where_clause) {
    coverage.add(g.where_clause->where_token);
    for (const TokenRange& predicate : g.where_clause->predicates) {
      coverage.add(predicate);
    }
  }
  coverage.add(item.body.fields);
  if (item.body.kind == vantrelo::item::BodyKind::Enum) {
    // The variants' brace group ends the item; find its open record.
    coverage.add(open_of(t, t.size() - 1));
    coverage.add(t.size() - 1);
    for (const vantrelo::item::VariantInput& v : item.body.variants) {
      // The parser reads and drops a visibility here, which rustc rejects
      // but which libc's c_enum! takes as the constants' visibility.
      TokenIndex before = v.name.index;
      if (before > 0 && t.kind(before - 1) == TokenKind::GroupClose) {
        before = open_of(t, before - 1);
      } else if (before > 0) {
        --before;
      }
      if (before < v.name.index && t.is_ident(before, "pub")) {
        coverage.add(TokenRange{before, v.name.index});
        variant_visibility = variant_visibility.value_or(before);
      } else if (before > 0 && before < v.name.index &&
                 t.is_group(before, Delimiter::Parenthesis) &&
                 t.is_ident(before - 1, "pub")) {
        coverage.add(TokenRange{before - 1, v.name.index});
        variant_visibility = variant_visibility.value_or(before - 1);
      }
      coverage.add(v.attributes);
      coverage.add(v.name.index);
      coverage.add(v.fields);
      if (v.discriminant) {
        coverage.add(*v.discriminant);
      }
    }
  }
  std::optional<Uncovered> result = coverage.check();
  if (!result && variant_visibility) {
    result = Uncovered{"macro syntax: visibility on a variant",
                       *variant_visibility, true};
  }
  return result;
}

// The item rebuilt from its model, as a generator would copy it: pieces by
// their ranges, with the delimiters of field and variant lists and the
// punctuation the model leaves out (`:` `=` `,` `;`) made. Whether a list
// ends with a comma is the one thing the model does not keep, so that is
// read from the input.
class Rebuild {
 public:
  explicit Rebuild(const TokenBuffer& t) : t_(t) {}

  vantrelo::tokens::TokenStream item(const vantrelo::item::ItemInput& item) {
    using vantrelo::item::BodyKind;
    using vantrelo::item::FieldShape;
    attributes(item.attributes);
    out_.copy(t_, item.visibility);
    out_.copy(item.keyword);
    out_.copy(item.name.index);
    generics(item.generics);
    const vantrelo::item::FieldSet& fields = item.body.fields;
    switch (item.body.kind) {
      case BodyKind::Struct:
        if (fields.shape == FieldShape::Named) {
          where(item.generics);
          field_set(fields);
        } else {
          field_set(fields);
          where(item.generics);
          out_.punct(';', false);
        }
        break;
      case BodyKind::Union:
        where(item.generics);
        field_set(fields);
        break;
      case BodyKind::Enum:
        where(item.generics);
        out_.open(Delimiter::Brace);
        for (std::size_t i = 0; i < item.body.variants.size(); ++i) {
          const vantrelo::item::VariantInput& v = item.body.variants[i];
          attributes(v.attributes);
          out_.copy(v.name.index);
          field_set(v.fields);
          if (v.discriminant) {
            out_.punct('=', false);
            out_.copy(t_, *v.discriminant);
          }
          comma(i, item.body.variants.size(), t_.size() - 1);
        }
        out_.close(Delimiter::Brace);
        break;
    }
    return std::move(out_);
  }

 private:
  void attributes(vantrelo::base::View<vantrelo::item::AttributeInput> list) {
    for (const auto& a : list) {
      out_.copy(t_, a.tokens);
    }
  }

  void optional(const vantrelo::base::Optional<TokenIndex>& i) {
    if (i) {
      out_.copy(*i);
    }
  }

  void generics(const vantrelo::item::GenericsInput& g) {
    optional(g.open);
    for (const vantrelo::item::GenericParamInput& p : g.params) {
      attributes(p.attributes);
      optional(p.const_token);
      out_.copy(t_, p.name);
      optional(p.colon);
      out_.copy(t_, p.bounds);
      if (p.default_value) {
        out_.punct('=', false);
        out_.copy(t_, *p.default_value);
      }
      optional(p.comma);
    }
    optional(g.close);
  }

  void where(const vantrelo::item::GenericsInput& g) {
    if (!g.where_clause) {
      return;
    }
    out_.copy(g.where_clause->where_token);
    for (const TokenRange& predicate : g.where_clause->predicates) {
      out_.copy(t_, predicate);
    }
  }

  // The `,` after element i of n in the list closed at `close`.
  void comma(std::size_t i, std::size_t n, TokenIndex close) {
    if (i + 1 < n || t_.is_punct(close - 1, ',')) {
      out_.punct(',', false);
    }
  }

  void field_set(const vantrelo::item::FieldSet& set) {
    if (!set.group) {
      return;
    }
    const Delimiter d = t_.delimiter(*set.group);
    const TokenIndex close = t_.close_of(*set.group);
    out_.open(d);
    for (std::size_t i = 0; i < set.fields.size(); ++i) {
      const vantrelo::item::FieldInput& f = set.fields[i];
      attributes(f.attributes);
      out_.copy(t_, f.visibility);
      if (f.name) {
        out_.copy(f.name->index);
        out_.punct(':', false);
      }
      out_.copy(t_, f.type);
      if (f.default_value) {
        out_.punct('=', false);
        out_.copy(t_, *f.default_value);
      }
      comma(i, set.fields.size(), close);
    }
    out_.close(d);
  }

  const TokenBuffer& t_;
  vantrelo::tokens::TokenStream out_;
};

// Where the rebuilt item first differs from the input, if it does: a copied
// token must be the input record at its own place, a made one the same
// token as the input has there.
std::optional<Uncovered> check_round_trip(
    const TokenBuffer& t, const vantrelo::item::ItemInput& item) {
  const vantrelo::tokens::TokenStream out = Rebuild(t).item(item);
  TokenIndex pos = 0;
  const auto differs = [&](std::string what) {
    return Uncovered{"round trip: " + what, std::min(pos, t.size() - 1)};
  };
  for (const vt_record& r : out.records()) {
    if (r.kind == VT_OUT_COPY) {
      if (r.value != pos) {
        return differs("token " + std::to_string(r.value) +
                       " copied where token " + std::to_string(pos) +
                       " stands");
      }
      pos = t.next_tree(pos);
      continue;
    }
    if (pos >= t.size()) {
      return differs("more tokens than the input");
    }
    bool same = false;
    switch (r.kind) {
      case VT_OUT_PUNCT:
        same = t.is_punct(pos, static_cast<char>(r.value));
        break;
      case VT_OUT_GROUP_OPEN:
        same = t.is_group(pos, static_cast<Delimiter>(r.flag));
        break;
      case VT_OUT_GROUP_CLOSE:
        same = t.kind(pos) == TokenKind::GroupClose &&
               t.delimiter(pos) == static_cast<Delimiter>(r.flag);
        break;
    }
    if (!same) {
      return differs("a made token differs from the input's");
    }
    ++pos;
  }
  if (pos != t.size()) {
    return differs("tokens missing from the rebuilt item");
  }
  return std::nullopt;
}

// One file's trees with the links the parser's buffer lacks: the open record
// of every close record, so that siblings can be walked backwards.
class FileScan {
 public:
  FileScan(const fs::path& path, std::string_view source,
           const LexedSource& lexed, Totals& totals, const Options& options)
      : path_(path),
        source_(source),
        lexed_(lexed),
        t_(lexed.buffer()),
        totals_(totals),
        options_(options),
        open_of_(t_.size(), 0) {
    for (TokenIndex i = 0; i < t_.size(); ++i) {
      if (t_.is_group(i)) {
        open_of_[t_.close_of(i)] = i;
      }
    }
  }

  void run() {
    for (TokenIndex i = 0; i + 1 < t_.size(); ++i) {
      if (vantrelo::support::is_item_keyword(t_, i, t_.size())) {
        ++totals_.candidates;
        check_candidate(i);
      }
    }
  }

 private:
  // The start of the tree that ends right before record i, if i has a
  // sibling before it.
  std::optional<TokenIndex> previous_tree(TokenIndex i) const {
    if (i == 0) {
      return std::nullopt;
    }
    const TokenIndex before = i - 1;
    switch (t_.kind(before)) {
      case TokenKind::GroupOpen:
        return std::nullopt;  // i is the first tree of its group
      case TokenKind::GroupClose:
        return open_of_[before];
      default:
        return before;
    }
  }

  // Walks back from the keyword over a visibility and outer attributes.
  TokenIndex item_begin(TokenIndex keyword) const {
    TokenIndex begin = keyword;
    std::optional<TokenIndex> p = previous_tree(begin);
    if (p && t_.is_group(*p, Delimiter::Parenthesis)) {
      const std::optional<TokenIndex> q = previous_tree(*p);
      if (q && t_.is_ident(*q, "pub")) {
        begin = *q;
      }
    } else if (p && t_.is_ident(*p, "pub")) {
      begin = *p;
    }
    while (true) {
      p = previous_tree(begin);
      if (!p || !t_.is_group(*p, Delimiter::Bracket)) {
        break;
      }
      const std::optional<TokenIndex> hash = previous_tree(*p);
      if (!hash || !t_.is_punct(*hash, '#')) {
        break;
      }
      begin = *hash;
    }
    return begin;
  }

  // Whether the tree before an item's first token lets an item start there:
  // the start of a group, the end of a statement or item, or an inner
  // attribute. Anything else (`struct` in a macro matcher, a keyword used
  // in some other macro syntax) is not an item definition.
  bool item_may_start_after(TokenIndex begin) const {
    const std::optional<TokenIndex> p = previous_tree(begin);
    if (!p) {
      return true;
    }
    if (t_.is_punct(*p, ';') || t_.is_group(*p, Delimiter::Brace)) {
      return true;
    }
    if (t_.is_group(*p, Delimiter::Bracket)) {
      const std::optional<TokenIndex> bang = previous_tree(*p);
      if (bang && t_.is_punct(*bang, '!')) {
        const std::optional<TokenIndex> hash = previous_tree(*bang);
        return hash && t_.is_punct(*hash, '#');
      }
    }
    return false;
  }

  // A `$` marks a macro_rules template; a `#` before anything but an
  // attribute's brackets marks a quote! template. Neither is Rust yet.
  std::string_view template_marker(TokenIndex begin, TokenIndex end) const {
    for (TokenIndex i = begin; i < end; ++i) {
      if (t_.is_punct(i, '$')) {
        return "macro_rules template";
      }
      if (t_.is_punct(i, '#') && i + 1 < end && !t_.is_punct(i + 1, '!') &&
          !t_.is_group(i + 1, Delimiter::Bracket)) {
        return "quote template";
      }
    }
    return {};
  }

  void skip(std::string_view reason, TokenIndex keyword) {
    ++totals_.skipped[std::string(reason)];
    if (options_.verbose) {
      const auto [line, column] =
          line_and_column(source_, lexed_.offsets[keyword]);
      std::printf("skipped %s:%zu:%zu: %.*s\n", path_.c_str(), line, column,
                  static_cast<int>(reason.size()), reason.data());
    }
  }

  // The item's source text from its first token to the token after it.
  std::string_view item_source(TokenIndex begin, TokenIndex end) const {
    const std::uint32_t text_end =
        end < lexed_.offsets.size()
            ? lexed_.offsets[end]
            : static_cast<std::uint32_t>(source_.size());
    return source_.substr(lexed_.offsets[begin],
                          text_end - lexed_.offsets[begin]);
  }

  void write_item(TokenIndex begin, TokenIndex end) const {
    constexpr std::size_t kMaxItem = 4096;
    const std::string_view text = item_source(begin, end);
    if (options_.items_dir.empty() || text.size() > kMaxItem) {
      return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "item-%016zx.rs",
                  std::hash<std::string_view>{}(text));
    std::ofstream(options_.items_dir / name, std::ios::binary) << text;
  }

  void check_candidate(TokenIndex keyword) {
    const TokenIndex begin = item_begin(keyword);
    if (!item_may_start_after(begin)) {
      return skip("not in item position", keyword);
    }
    // `struct Flags: u32 { ... }` is bitflags! syntax, never an item.
    if (t_.is_punct(keyword + 2, ':') && !t_.is_punct(keyword + 3, ':')) {
      return skip("macro syntax `struct Name: Type`", keyword);
    }
    const std::optional<TokenIndex> end =
        vantrelo::support::item_end(t_, keyword, t_.size());
    if (!end) {
      return skip("no end before the enclosing group closes", keyword);
    }
    const std::string_view marker = template_marker(begin, *end);
    if (!marker.empty()) {
      return skip(marker, keyword);
    }
    write_item(begin, *end);

    // The item's records on their own, group links rebased.
    const std::span<const vt_record> all = t_.records();
    std::vector<vt_record> records(all.begin() + begin, all.begin() + *end);
    for (vt_record& r : records) {
      if (r.kind == VT_IN_GROUP_OPEN) {
        r.value -= begin;
      }
    }
    const TokenBuffer item(
        vantrelo::base::View<vt_record>(records.data(), records.size()),
        t_.text_buffer());
    const auto parsed = vantrelo::item::parse_item(item);
    std::string message;
    TokenIndex at = begin;
    if (parsed.ok()) {
      std::optional<Uncovered> uncovered = check_coverage(item, parsed.value());
      if (!uncovered) {
        uncovered = check_round_trip(item, parsed.value());
      }
      if (!uncovered) {
        ++totals_.parsed;
        return;
      }
      if (uncovered->artefact) {
        return skip(uncovered->message, keyword);
      }
      message = uncovered->message;
      at = begin + uncovered->at;
    } else {
      const vantrelo::tokens::MacroError& error = parsed.error();
      message = error.message(0);
      at = begin + std::min<TokenIndex>(error.range(0).begin, *end - begin - 1);
    }
    ++totals_.failed;
    const auto [line, column] = line_and_column(source_, lexed_.offsets[at]);
    const std::uint32_t text_end =
        *end < lexed_.offsets.size()
            ? lexed_.offsets[*end]
            : static_cast<std::uint32_t>(source_.size());
    std::printf("%s:%zu:%zu: %s\n    %s\n", path_.c_str(), line, column,
                message.c_str(),
                excerpt(source_, lexed_.offsets[begin], text_end).c_str());
  }

  const fs::path& path_;
  std::string_view source_;
  const LexedSource& lexed_;
  TokenBuffer t_;
  Totals& totals_;
  const Options& options_;
  std::vector<TokenIndex> open_of_;
};

void scan_file(const fs::path& path, Totals& totals, const Options& options) {
  ++totals.files;
  std::string source;
  if (!vantrelo::support::read_file(path, source)) {
    ++totals.unreadable;
    std::printf("%s: cannot read\n", path.c_str());
    return;
  }
  const auto lexed =
      vantrelo::support::lex(source, vantrelo::support::Spacing::Compiler);
  if (!lexed.ok()) {
    totals.lex_failures.push_back(path.string() + ": " +
                                  std::string(lexed.error().message(0)));
    return;
  }
  FileScan(path, source, lexed.value(), totals, options).run();
}

// The `.rs` files under a path, in a stable order so that two runs over the
// same tree list failures alike.
std::vector<fs::path> rust_files(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    files.push_back(root);
    return files;
  }
  fs::recursive_directory_iterator it(
      root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file(error) && it->path().extension() == ".rs") {
      files.push_back(it->path());
    }
  }
  if (error) {
    std::fprintf(stderr, "%s: %s\n", root.c_str(), error.message().c_str());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<fs::path> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-v") {
      options.verbose = true;
    } else if (arg == "--write-items" && i + 1 < argc) {
      options.items_dir = argv[++i];
      fs::create_directories(options.items_dir);
    } else {
      roots.emplace_back(arg);
    }
  }
  if (roots.empty()) {
    std::fprintf(
        stderr,
        "usage: vantrelo-parse-corpus [-v] [--write-items DIR] PATH...\n");
    return 2;
  }
  Totals totals;
  for (const fs::path& root : roots) {
    for (const fs::path& file : rust_files(root)) {
      scan_file(file, totals, options);
    }
  }

  if (!totals.lex_failures.empty()) {
    std::printf("\nfiles that failed to lex:\n");
    for (const std::string& failure : totals.lex_failures) {
      std::printf("  %s\n", failure.c_str());
    }
  }
  std::size_t skipped = 0;
  for (const auto& [reason, count] : totals.skipped) {
    skipped += count;
  }
  std::printf(
      "\nfiles: %zu (%zu failed to lex, %zu unreadable)\n"
      "candidates: %zu: %zu parsed, %zu failed, %zu skipped\n",
      totals.files, totals.lex_failures.size(), totals.unreadable,
      totals.candidates, totals.parsed, totals.failed, skipped);
  for (const auto& [reason, count] : totals.skipped) {
    std::printf("  skipped, %s: %zu\n", reason.c_str(), count);
  }
  // The summary line test runners print, for whoever reads the log.
  const std::size_t failures = totals.failed + totals.lex_failures.size();
  std::printf("corpus: %zu passed, %zu failed, %zu skipped\n", totals.parsed,
              failures, skipped);
  return failures == 0 ? 0 : 1;
}
