// The byte form of bridge records that the structured fuzz target reads.
// Any bytes decode to some records: well-formed token trees most of the time
// (groups of every delimiter, invisible ones included, idents raw and
// non-ASCII, joint and alone puncts, literals of every kind), and records
// that fail validation when the bytes ask for a corruption. encode_records
// writes the form back, so that lexed items seed the corpus:
// decode_records(encode_records(r, t)) gives r and t again.
//
// The form is a sequence of operations; an operation byte's low three bits
// choose it:
//   0 word     an identifier from a fixed table (next byte: index)
//   1 ident    an identifier given inline (varint length, bytes)
//   2 punct    next byte: the character; bit 3: joint; bit 4: a value past
//              ASCII
//   3 literal  a literal from a fixed table (next byte: index)
//   4 literal  a literal given inline (varint length, bytes)
//   5 open     bits 3-4: delimiter; bit 5: an unknown delimiter instead
//   6 close    closes the innermost group; bit 3: with delimiter bits 4-5
//              instead of the open's (a stray close when none is open)
//   7 corrupt  next two bytes: how and which record, applied at the end
// For identifiers, bit 3 inverts the raw flag that the text implies. Groups
// still open at the end are closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abi.h"

namespace vantrelo::fuzz {

struct DecodedRecords {
  std::vector<vt_record> records;
  std::string text;
};

DecodedRecords decode_records(std::span<const std::uint8_t> bytes);

// `invisible`, when not empty, has one entry per record: a leaf record whose
// entry is true is written inside an invisible group, as a macro_rules
// fragment (`$v:vis`, `$t:ty`) reaches a derive.
std::string encode_records(std::span<const vt_record> records,
                           std::string_view text,
                           const std::vector<bool>& invisible = {});

}  // namespace vantrelo::fuzz
