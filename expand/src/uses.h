// Finding the uses of the library's macros in a source file and expanding
// each as the compiler would: the item handed over with the attributes the
// compiler would have removed by then, the expansions in the compiler's
// order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "registry.h"
#include "source.h"

namespace vantrelo::expand {

struct Expansion {
  const RegistryEntry* macro;
  // `enum Level`, or the first words of an item that is no struct, enum or
  // union.
  std::string item;
  // Byte offsets in the file: of the item's name, and of the place where the
  // compiler reports the macro's failure (the path in the derive list, the
  // `#` of the attribute).
  std::uint32_t item_offset = 0;
  std::uint32_t report_offset = 0;
  bool failed = false;
  // The expansion as readable Rust, or the failure message.
  std::string text;
};

// Every use in the file, in the order of the source and, on one item, in the
// order the compiler expands them. An attribute macro's output is searched in
// turn, as the compiler does: a derive below the attribute sees the
// rewritten struct.
std::vector<Expansion> expand_uses(const Source& file);

// Every struct, enum and union of the file expanded with `macro` alone, each
// handed over as written, all its attributes included (as if
// `#[derive(Name)]` or `#[name]` stood first on it).
std::vector<Expansion> expand_every_item(const Source& file,
                                         const RegistryEntry& macro);

}  // namespace vantrelo::expand
