// The one table of the library's macros. The bridge names a macro by its
// source name, so the Rust entries in lib.rs and this table cannot disagree
// on numbers; a test checks that lib.rs declares exactly these entries.
#pragma once

#include "base/array.h"
#include "base/text_view.h"
#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo {

using Generator = tokens::TokenStream (*)(const tokens::TokenBuffer& input);

enum class MacroKind { Derive, Attribute };

struct RegistryEntry {
  MacroKind kind;
  // `#[derive(EnumDisplay)]`, or `#[deserialize_default_on_error]`.
  base::TextView name;
  // The inert attribute a derive declares (`cfg_display`), or empty.
  base::TextView helper_attribute;
  Generator generator;
};

// Every macro, in the registry's order.
base::View<RegistryEntry> macro_registry();

// The entry for a macro's source name, or nullptr.
const RegistryEntry* find_macro(base::TextView name);

}  // namespace vantrelo
