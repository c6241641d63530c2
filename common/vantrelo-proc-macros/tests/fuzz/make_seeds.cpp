// vantrelo-fuzz-seeds OUT_DIR PATH...: the structured target's seeds. Every
// Rust source under the PATHs (a file, or a directory walked for `.rs`
// files) that lexes is written to OUT_DIR in the record form twice: as the
// compiler would hand it over, and with fragments inside invisible groups,
// as items made by macro_rules arrive: each lifetime (`$l:lifetime`, the `'`
// and its name in one group), each visibility, the first token of each type
// and each value after `=`. Source text cannot write an invisible group, so
// the source target never sees one; these seeds bring them to the
// structured target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "record_codec.h"
#include "support/files.h"
#include "support/lexer.h"

namespace {

namespace fs = std::filesystem;

void write_seed(const fs::path& dir, const std::string& bytes) {
  const std::size_t hash = std::hash<std::string>{}(bytes);
  char name[32];
  std::snprintf(name, sizeof name, "seed-%016zx", hash);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

struct Fragmented {
  std::vector<vt_record> records;
  std::vector<bool> invisible;  // leaves encode_records wraps one by one
};

Fragmented fragments(const vantrelo::support::LexedSource& l) {
  const vantrelo::tokens::TokenBuffer t = l.buffer();
  Fragmented out;
  for (vantrelo::tokens::TokenIndex i = 0; i < t.size(); ++i) {
    if (t.is_punct(i, '\'') && i + 1 < t.size() && t.is_ident(i + 1)) {
      // The group's open record needs no close index: encode_records
      // writes opens and closes as operations.
      out.records.push_back({VT_IN_GROUP_OPEN, VT_DELIM_NONE, 0, 0, 0, 0});
      out.records.push_back(l.records[i]);
      out.records.push_back(l.records[i + 1]);
      out.records.push_back({VT_IN_GROUP_CLOSE, VT_DELIM_NONE, 0, 0, 0, 0});
      out.invisible.insert(out.invisible.end(), 4, false);
      ++i;
      continue;
    }
    const bool after_colon = i > 0 && t.is_punct(i - 1, ':') &&
                             !t.joint(i - 1) &&
                             !(i > 1 && t.is_punct(i - 2, ':'));
    const bool after_equals = i > 0 && t.is_punct(i - 1, '=');
    out.records.push_back(l.records[i]);
    out.invisible.push_back(t.is_ident(i, "pub") || after_colon ||
                            after_equals);
  }
  return out;
}

std::size_t seed_file(const fs::path& path, const fs::path& out) {
  std::string source;
  if (!vantrelo::support::read_file(path, source)) {
    return 0;
  }
  const auto lexed =
      vantrelo::support::lex(source, vantrelo::support::Spacing::Compiler);
  if (!lexed.ok()) {
    return 0;
  }
  const vantrelo::support::LexedSource& l = lexed.value();
  write_seed(out, vantrelo::fuzz::encode_records(l.records, l.text));
  const Fragmented f = fragments(l);
  write_seed(out,
             vantrelo::fuzz::encode_records(f.records, l.text, f.invisible));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vantrelo-fuzz-seeds OUT_DIR PATH...\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  std::size_t written = 0;
  for (int i = 2; i < argc; ++i) {
    std::error_code error;
    if (!fs::is_directory(argv[i], error)) {
      written += seed_file(argv[i], out);
      continue;
    }
    for (fs::recursive_directory_iterator it(argv[i], error), end;
         !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && it->path().extension() == ".rs") {
        written += seed_file(it->path(), out);
      }
    }
  }
  std::printf("%zu seeds written to %s\n", written, out.c_str());
  return 0;
}
