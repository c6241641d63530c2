/*
 * Turns fuzz bytes into bridge records, and lexed records back into bytes. The decoder runs one
 * operation at a time, appends each record and its text to a single result, and keeps a stack of
 * open groups so that a close can write its own index into its open. Corruptions are only noted on
 * the way and applied after the last group is closed, so they damage a finished, linked sequence.
 * The encoder walks the records in order and writes operations with the text inline, never a table
 * index.
 */
#include "record_codec.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "support/words.h"

namespace vantrelo::fuzz {

namespace {

using support::kLiterals;
using support::kWords;

enum Op : std::uint8_t {
  kWord = 0,
  kIdent = 1,
  kPunct = 2,
  kLiteral = 3,
  kInlineLiteral = 4,
  kOpen = 5,
  kClose = 6,
  kCorrupt = 7,
};

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  DecodedRecords run() {
    while (pos_ < bytes_.size()) {
      step(bytes_[pos_++]);
    }
    // Innermost first and with the open's own delimiter, so that every open points at a close
    // before any corruption is applied.
    while (!open_.empty()) {
      close(out_.records[open_.back()].flag);
    }
    for (const auto& [how, which] : corruptions_) {
      corrupt(how, which);
    }
    return std::move(out_);
  }

 private:
  // Reads as zero past the end, so an operation cut short still gets its operands and a varint cut
  // short stops.
  std::uint8_t byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }

  // Seven bits per byte, low bits first, in at most four bytes, so the value stays below 2^28:
  // 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
  std::size_t varint() {
    std::size_t value = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      const std::uint8_t b = byte();
      value |= std::size_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) {
        break;
      }
    }
    return value;
  }

  std::string_view inline_text() {
    const std::size_t len = std::min(varint(), bytes_.size() - pos_);
    const std::string_view text(
        reinterpret_cast<const char*>(bytes_.data()) + pos_, len);
    pos_ += len;
    return text;
  }

  void push(std::uint8_t kind, std::uint8_t flag, std::uint32_t value,
            std::string_view text) {
    out_.records.push_back({kind, flag, 0, value,
                            static_cast<std::uint32_t>(out_.text.size()),
                            static_cast<std::uint32_t>(text.size())});
    out_.text += text;
  }

  // The flag is the prefix test xor bit 3: `r#type` is raw with the bit clear and not raw with it
  // set, and `type` the other way round.
  void ident(std::uint8_t op, std::string_view text) {
    const bool raw = text.starts_with("r#") != ((op & 0x08) != 0);
    push(VT_IN_IDENT, raw ? 1 : 0, 0, text);
  }

  // Needs an open group. The link is made before the push: with an open at 2 and five records so
  // far, records[2].value becomes 5, the index the close is about to take.
  void close(std::uint8_t delimiter) {
    const std::uint32_t at = open_.back();
    open_.pop_back();
    out_.records[at].value = static_cast<std::uint32_t>(out_.records.size());
    push(VT_IN_GROUP_CLOSE, delimiter, 0, {});
  }

  void step(std::uint8_t op) {
    switch (op & 7) {
      case kWord:
        ident(op, kWords[byte() % std::size(kWords)]);
        break;
      case kIdent:
        ident(op, inline_text());
        break;
      case kPunct: {
        std::uint32_t c = byte();
        if ((op & 0x10) != 0) {
          c |= 0x100;
        }
        push(VT_IN_PUNCT, (op & 0x08) != 0 ? 1 : 0, c, {});
        break;
      }
      case kLiteral:
        push(VT_IN_LITERAL, 0, 0, kLiterals[byte() % std::size(kLiterals)]);
        break;
      case kInlineLiteral:
        push(VT_IN_LITERAL, 0, 0, inline_text());
        break;
      case kOpen: {
        std::uint8_t delimiter = (op >> 3) & 3;
        if ((op & 0x20) != 0) {
          delimiter += 4;
        }
        open_.push_back(static_cast<std::uint32_t>(out_.records.size()));
        push(VT_IN_GROUP_OPEN, delimiter, 0, {});
        break;
      }
      case kClose: {
        const bool mismatched = (op & 0x08) != 0;
        const std::uint8_t other = (op >> 4) & 3;
        // With nothing open, a plain close is dropped, and only one that brings its own delimiter
        // leaves a stray record.
        if (!open_.empty()) {
          close(mismatched ? other : out_.records[open_.back()].flag);
        } else if (mismatched) {
          push(VT_IN_GROUP_CLOSE, other, 0, {});
        }
        break;
      }
      case kCorrupt: {
        const std::uint8_t how = byte();
        corruptions_.push_back({how, byte()});
        break;
      }
    }
  }

  void corrupt(std::uint8_t how, std::uint8_t which) {
    std::vector<vt_record>& r = out_.records;
    // Guards the modulo below; an earlier corruption can have popped the last record.
    if (r.empty()) {
      return;
    }
    vt_record& record = r[which % r.size()];
    switch (how % 10) {
      case 0:
        record.value ^= 1;
        break;
      case 1:
        record.value = UINT32_MAX;
        break;
      case 2:
        record.text_start = static_cast<std::uint32_t>(out_.text.size());
        break;
      case 3:
        ++record.text_len;
        break;
      case 4:
        record.text_len = UINT32_MAX;
        break;
      case 5:
        // Gives kinds from 5 (how = 5) to 30 (how = 255, where 255 / 10 is 25).
        record.kind = static_cast<std::uint8_t>(5 + how / 10);
        break;
      case 6:
        record.flag ^= 1;
        break;
      case 7:
        r.pop_back();
        break;
      case 8:
        record.reserved = 0xFFFF;
        break;
      case 9:
        // This is 4294967292, so adding a length of four or more wraps round in 32 bits.
        record.text_start = UINT32_MAX - 3;
        break;
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  DecodedRecords out_;
  std::vector<std::uint32_t> open_;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> corruptions_;
};

// The inverse of varint() below 2^28: 300 gives 0xAC 0x02, and zero still takes one byte.
void put_varint(std::string& out, std::size_t value) {
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    out += static_cast<char>(value != 0 ? (low | 0x80) : low);
  } while (value != 0);
}

void put_text(std::string& out, std::uint8_t op, std::string_view text) {
  out += static_cast<char>(op);
  put_varint(out, text.size());
  out += text;
}

}  // namespace

DecodedRecords decode_records(std::span<const std::uint8_t> bytes) {
  return Decoder(bytes).run();
}

std::string encode_records(std::span<const vt_record> records,
                           std::string_view text,
                           const std::vector<bool>& invisible) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const vt_record& r = records[i];
    const std::string_view t = text.substr(r.text_start, r.text_len);
    // Opens and closes are never wrapped: the added close would end the real group right after its
    // open. An index past the end of `invisible` counts as false, so the default leaves every
    // record bare.
    const bool wrap = i < invisible.size() && invisible[i] &&
                      r.kind != VT_IN_GROUP_OPEN && r.kind != VT_IN_GROUP_CLOSE;
    if (wrap) {
      out += static_cast<char>(kOpen | (VT_DELIM_NONE << 3));
    }
    switch (r.kind) {
      case VT_IN_IDENT: {
        const bool implied = t.starts_with("r#");
        put_text(out, kIdent | ((r.flag != 0) != implied ? 0x08 : 0), t);
        break;
      }
      case VT_IN_PUNCT:
        out += static_cast<char>(kPunct | (r.flag != 0 ? 0x08 : 0));
        out += static_cast<char>(r.value);
        break;
      case VT_IN_LITERAL:
        put_text(out, kInlineLiteral, t);
        break;
      case VT_IN_GROUP_OPEN:
        out += static_cast<char>(kOpen | ((r.flag & 3) << 3));
        break;
      case VT_IN_GROUP_CLOSE:
        out += static_cast<char>(kClose);
        break;
    }
    if (wrap) {
      out += static_cast<char>(kClose);
    }
  }
  return out;
}

}  // namespace vantrelo::fuzz
