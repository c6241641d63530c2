#include "registry.h"

#include <new>
#include <string>

#include "abi.h"
#include "generators.h"
#include "tokens/errors.h"

namespace vantrelo {

namespace {

// The generators built so far, in the registry's order.
constexpr RegistryEntry kRegistry[] = {
    {VT_MACRO_ENUM_DISPLAY, "EnumDisplay", &enums::enum_display},
    {VT_MACRO_CONFIG_DISPLAY, "ConfigDisplay", &config::config_display},
};

// What vt_expansion::owner points at: the memory the records live in.
struct Owner {
  tokens::TokenStream output;
  std::string message;
};

constexpr std::string_view kOutOfMemory =
    "out of memory while expanding the macro";

// `message` lives in `owner`, or is a constant when `owner` is null.
void set_failure(vt_expansion* out, std::string_view message, Owner* owner) {
  out->status = VT_STATUS_FAILED;
  out->records = nullptr;
  out->record_count = 0;
  out->text = message.data();
  out->text_len = message.size();
  out->owner = owner;
}

}  // namespace

const RegistryEntry* find_macro(std::uint32_t id) {
  for (const RegistryEntry& entry : kRegistry) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

const RegistryEntry* find_macro(std::string_view name) {
  for (const RegistryEntry& entry : kRegistry) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace vantrelo

extern "C" void vt_expand(uint32_t macro_id, const vt_record* records,
                          size_t record_count, const char* text,
                          size_t text_len, vt_expansion* out) {
  using namespace vantrelo;
  Owner* owner = nullptr;
  try {
    owner = new Owner;
    const tokens::TokenBuffer input(
        std::span<const vt_record>(records, record_count),
        std::string_view(text, text_len));
    if (auto problem = input.validate()) {
      throw tokens::ExpansionFailure{"internal error: malformed input: " +
                                     *problem};
    }
    const RegistryEntry* entry = find_macro(macro_id);
    if (entry == nullptr) {
      throw tokens::ExpansionFailure{"internal error: unknown macro id " +
                                     std::to_string(macro_id)};
    }
    owner->output = entry->generator(input);
    out->status = VT_STATUS_OK;
    out->records = owner->output.records().data();
    out->record_count = owner->output.records().size();
    out->text = owner->output.text().data();
    out->text_len = owner->output.text().size();
    out->owner = owner;
    return;
  } catch (tokens::ExpansionFailure& failure) {
    // Thrown only after `owner` was allocated.
    owner->message = std::move(failure.message);
    set_failure(out, owner->message, owner);
  } catch (const std::bad_alloc&) {
    delete owner;
    set_failure(out, kOutOfMemory, nullptr);
  } catch (...) {
    delete owner;
    set_failure(out, "internal error: unexpected exception in the macro core",
                nullptr);
  }
}

extern "C" void vt_expansion_free(vt_expansion* expansion) {
  delete static_cast<vantrelo::Owner*>(expansion->owner);
  expansion->owner = nullptr;
  expansion->records = nullptr;
  expansion->record_count = 0;
  expansion->text = nullptr;
  expansion->text_len = 0;
}
