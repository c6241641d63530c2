// The token forms the expander moves between: a file's (or an expansion's)
// records with the place in the file each came from, the records of one item
// as the compiler hands them to a macro, and an expansion's output as a flat
// list of printable tokens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi.h"
#include "base/text_view.h"
#include "support/lexer.h"
#include "tokens/token_buffer.h"

namespace vantrelo::expand {

// Records with the byte offset in the file of the token each stands for.
// A file's come from the lexer; an attribute macro's output becomes one too,
// its copied tokens at their places in the file and its made ones at the
// attribute, so that the derives it leaves on the item are found and
// reported where the compiler would report them.
using Source = support::LexedSource;

// Records cut out of a Source (whole trees, in order, group links rebased),
// for handing to the core; their texts stay in the source's text.
class Handed {
 public:
  explicit Handed(const Source& source) : source_(&source) {}

  // Appends the trees [begin, end) of the source.
  void add(tokens::TokenIndex begin, tokens::TokenIndex end);

  tokens::TokenBuffer buffer() const {
    return tokens::TokenBuffer(
        base::View<vt_record>(records_.data(), records_.size()),
        source_->text.view());
  }
  std::uint32_t offset(tokens::TokenIndex i) const { return offsets_[i]; }

 private:
  const Source* source_;
  std::vector<vt_record> records_;
  std::vector<std::uint32_t> offsets_;
};

// One token of an expansion's output, copies resolved into the input's
// tokens. Made literals are in source form.
struct Piece {
  tokens::TokenKind kind;
  std::string text;  // ident (with `r#` when raw) or literal
  char punct = 0;
  bool joint = false;
  tokens::Delimiter delimiter = tokens::Delimiter::None;
  std::uint32_t offset = 0;
};

// The output of an expansion as pieces. Made tokens get `call_site`.
std::vector<Piece> flatten(base::View<vt_record> output,
                           base::TextView output_text, const Handed& input,
                           std::uint32_t call_site);

// Pieces as a Source again.
Source materialize(const std::vector<Piece>& pieces);

}  // namespace vantrelo::expand
