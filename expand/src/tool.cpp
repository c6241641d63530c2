// The entries main.rs calls: the results of one file written out as the
// tool prints them.
#include "tool.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "registry.h"
#include "source.h"
#include "support/lexer.h"
#include "uses.h"

namespace {

using vantrelo::MacroKind;
using vantrelo::RegistryEntry;
using vantrelo::expand::Expansion;

// Backing store for one report. Each entry allocates an Owner, builds its text in the two strings
// and hands the raw pointer over through the report's owner field, so the text lives until
// vt_tool_report_free deletes it.
struct Owner {
  std::string out;
  std::string err;
};

// Call this only once both strings are final: the report keeps raw pointers into them, and a later
// append could reallocate and leave those pointers dangling.
void fill(vt_tool_report* report, std::uint32_t status, Owner* owner) {
  report->status = status;
  report->out = owner->out.data();
  report->out_len = owner->out.size();
  report->err = owner->err.data();
  report->err_len = owner->err.size();
  report->owner = owner;
}

// Line and column of byte offsets, both from 1, the column in characters
// as rustc counts them.
class Lines {
 public:
  // Records the offset of each line's first byte, in ascending order and starting with 0, so the
  // list is never empty. "ab\ncd" gives 0 and 3.
  explicit Lines(std::string_view source) : source_(source) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '\n') {
        starts_.push_back(i + 1);
      }
    }
  }

  // The number of line starts at or before the offset is the line number. With starts 0 and 3,
  // offset 2 (the line feed itself) gives 1 and offset 3 gives 2.
  std::size_t line(std::size_t offset) const {
    return static_cast<std::size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), offset) -
        starts_.begin());
  }

  // Counts the characters between the line's start and the offset. In "é=x", where é takes two
  // bytes, the x at byte 3 is in column 3. The size check stops an offset past the end from
  // reading outside the text.
  std::size_t column(std::size_t offset) const {
    const std::size_t start = starts_[line(offset) - 1];
    std::size_t column = 1;
    for (std::size_t i = start; i < offset && i < source_.size(); ++i) {
      // Continuation bytes belong to the character before them.
      if ((static_cast<unsigned char>(source_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    return column;
  }

 private:
  // A view only: the source text must outlive this object.
  std::string_view source_;
  std::vector<std::size_t> starts_;
};

// `#[derive(EnumDisplay)]` or `#[deserialize_default_on_error]`.
std::string written(const RegistryEntry& macro) {
  const std::string name(macro.name);
  return macro.kind == MacroKind::Derive ? "#[derive(" + name + ")]"
                                         : "#[" + name + "]";
}

void write(Owner& owner, std::string_view file, std::string_view source,
           const std::vector<Expansion>& expansions, bool forced) {
  // One table serves all expansions, because offsets found in an attribute macro's output also
  // refer to the original file.
  const Lines lines(source);
  const std::string name(file);
  for (const Expansion& e : expansions) {
    if (e.failed) {
      owner.err += name + ":" + std::to_string(lines.line(e.report_offset)) +
                   ":" + std::to_string(lines.column(e.report_offset)) + ": " +
                   std::string(e.macro->name) + ": " + e.text + "\n";
      continue;
    }
    // Puts a blank line between expansions but none before the first.
    if (!owner.out.empty()) {
      owner.out += "\n";
    }
    owner.out += "// " + name + ":" +
                 std::to_string(lines.line(e.item_offset)) + ": " +
                 written(*e.macro) + " " + e.item + "\n" + e.text + "\n";
  }
  if (expansions.empty()) {
    owner.err +=
        name + (forced ? ": no struct, enum or union\n"
                       : ": no item uses a macro of vantrelo_proc_macros\n");
  }
}

}  // namespace

extern "C" void vt_tool_expand(const char* file_name, size_t file_name_len,
                               const char* source, size_t source_len,
                               const char* forced, size_t forced_len,
                               vt_tool_report* out) {
  Owner* owner = nullptr;
  try {
    owner = new Owner;
    const std::string_view file(file_name, file_name_len);
    const std::string_view text(source, source_len);
    const RegistryEntry* macro = nullptr;
    if (forced != nullptr) {
      macro =
          vantrelo::find_macro(vantrelo::base::TextView(forced, forced_len));
      if (macro == nullptr) {
        owner->err =
            "unknown macro `" + std::string(forced, forced_len) + "`\n";
        fill(out, VT_TOOL_BAD_INPUT, owner);
        return;
      }
    }
    const auto lexed =
        vantrelo::support::lex(text, vantrelo::support::Spacing::Compiler);
    if (!lexed.ok()) {
      owner->err = std::string(file) + ": not Rust source: " +
                   std::string(lexed.error().message(0)) + "\n";
      fill(out, VT_TOOL_BAD_INPUT, owner);
      return;
    }
    const vantrelo::expand::Source& file_tokens = lexed.value();
    const std::vector<Expansion> expansions =
        macro != nullptr
            ? vantrelo::expand::expand_every_item(file_tokens, *macro)
            : vantrelo::expand::expand_uses(file_tokens);
    write(*owner, file, text, expansions, macro != nullptr);
    const bool failed =
        std::any_of(expansions.begin(), expansions.end(),
                    [](const Expansion& e) { return e.failed; });
    fill(out, failed ? VT_TOOL_FAILED : VT_TOOL_OK, owner);
  } catch (...) {
    // Out of memory, in practice; the core itself never throws.
    static const char kMessage[] = "out of memory\n";
    delete owner;
    *out = vt_tool_report{VT_TOOL_BAD_INPUT,   "",     0, kMessage,
                          sizeof kMessage - 1, nullptr};
  }
}

extern "C" int vt_tool_is_macro(const char* name, size_t name_len) {
  return vantrelo::find_macro(vantrelo::base::TextView(name, name_len)) !=
         nullptr;
}

extern "C" void vt_tool_list(vt_tool_report* out) {
  Owner* owner = nullptr;
  try {
    owner = new Owner;
    // A first pass finds the longest name so that the second can align the kinds. If the longest
    // had 12 characters, each kind would start after 14.
    std::size_t width = 0;
    for (const RegistryEntry& entry : vantrelo::macro_registry()) {
      width = std::max(width, entry.name.size());
    }
    for (const RegistryEntry& entry : vantrelo::macro_registry()) {
      std::string line(entry.name);
      line.resize(width + 2, ' ');
      line += entry.kind == MacroKind::Derive ? "derive" : "attribute";
      if (!entry.helper_attribute.empty()) {
        line += ", helper attribute " + std::string(entry.helper_attribute);
      }
      owner->out += line + "\n";
    }
    fill(out, VT_TOOL_OK, owner);
  } catch (...) {
    static const char kMessage[] = "out of memory\n";
    delete owner;
    *out = vt_tool_report{VT_TOOL_BAD_INPUT,   "",     0, kMessage,
                          sizeof kMessage - 1, nullptr};
  }
}

// Frees the texts, not the report struct, which stays the caller's. Clearing owner makes a second
// call harmless, but out and err must not be read afterwards.
extern "C" void vt_tool_report_free(vt_tool_report* report) {
  delete static_cast<Owner*>(report->owner);
  report->owner = nullptr;
}
