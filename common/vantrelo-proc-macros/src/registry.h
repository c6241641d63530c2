// Macro identifiers to generators, for the extern "C" entry and the tools.
#pragma once

#include <cstdint>
#include <string_view>

#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo {

using Generator = tokens::TokenStream (*)(const tokens::TokenBuffer& input);

struct RegistryEntry {
  std::uint32_t id;
  std::string_view name;
  Generator generator;
};

// The entry for an ABI macro id, or nullptr.
const RegistryEntry* find_macro(std::uint32_t id);
// The entry for a macro's source name (`EnumDisplay`), or nullptr.
const RegistryEntry* find_macro(std::string_view name);

}  // namespace vantrelo
