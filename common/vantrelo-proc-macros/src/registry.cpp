#include "registry.h"

#include <new>

#include "abi.h"
#include "base/utility.h"
#include "generators/generators.h"
#include "tokens/errors.h"

namespace vantrelo {

namespace {

// Lookup takes the first entry with a matching name, so names must stay unique; the order matters
// only to readers of macro_registry.
constexpr RegistryEntry kRegistry[] = {
    {MacroKind::Derive, "EnumDisplay", "", &enums::enum_display},
    {MacroKind::Derive, "EnumFromStr", "", &enums::enum_from_str},
    {MacroKind::Derive, "EnumAll", "", &enums::enum_all},
    {MacroKind::Derive, "CustomValueEnum", "value_enum",
     &enums::custom_value_enum},
    {MacroKind::Derive, "ConfigDisplay", "cfg_display",
     &config::config_display},
    {MacroKind::Derive, "FakeEncode", "", &encode::fake_encode},
    {MacroKind::Derive, "FakeDecode", "", &encode::fake_decode},
    {MacroKind::Derive, "PartialClone", "partial_clone",
     &partialclone::partial_clone},
    {MacroKind::Derive, "MatchEachVariantMacro", "",
     &enums::match_each_variant_macro},
    {MacroKind::Attribute, "deserialize_default_on_error", "",
     &serialization::deserialize_default_on_error},
};

// What vt_expansion::owner points at: the memory the records live in.
struct Owner {
  tokens::TokenStream output;
  base::Text message;
};

constexpr base::TextView kOutOfMemory =
    "out of memory while expanding the macro";

// `message` lives in `owner`, or is a constant when `owner` is null.
void set_failure(vt_expansion* out, base::TextView message, Owner* owner) {
  out->status = VT_STATUS_FAILED;
  out->records = nullptr;
  out->record_count = 0;
  out->text = message.data();
  out->text_len = message.size();
  out->owner = owner;
}

}  // namespace

base::View<RegistryEntry> macro_registry() {
  return {kRegistry, sizeof kRegistry / sizeof kRegistry[0]};
}

const RegistryEntry* find_macro(base::TextView name) {
  for (const RegistryEntry& entry : kRegistry) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace vantrelo

extern "C" void vt_expand(const char* name, size_t name_len,
                          const vt_record* records, size_t record_count,
                          const char* text, size_t text_len,
                          vt_expansion* out) {
  using namespace vantrelo;
  Owner* owner = nullptr;
  try {
    owner = new Owner;
    // A limit the user's input passed is no malformed record: it is told as
    // it is, before the records are looked at.
    if (const base::Text too_large =
            tokens::input_size_problem(record_count, text_len);
        !too_large.empty()) {
      tokens::fail(too_large);
    }
    const tokens::TokenBuffer input(
        base::View<vt_record>(records, record_count),
        base::TextView(text, text_len));
    if (const base::Text problem = input.validate(); !problem.empty()) {
      tokens::fail("internal error: malformed input: {}", {problem});
    }
    const base::TextView macro_name(name, name_len);
    const RegistryEntry* entry = find_macro(macro_name);
    if (entry == nullptr) {
      tokens::fail("internal error: unknown macro {}", {macro_name});
    }
    owner->output = entry->generator(input);
    owner->output.mark_last_copies(input.size());
    out->status = VT_STATUS_OK;
    out->records = owner->output.records().data();
    out->record_count = owner->output.records().size();
    out->text = owner->output.text().data();
    out->text_len = owner->output.text().size();
    out->owner = owner;
    return;
  } catch (tokens::ExpansionFailure& failure) {
    // Thrown only after `owner` was allocated.
    owner->message = base::move(failure.message);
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
  // `owner` is null when the message was a constant, and delete then does nothing. Clearing the
  // fields makes a second call on the same struct do nothing either; `status` keeps its value.
  delete static_cast<vantrelo::Owner*>(expansion->owner);
  expansion->owner = nullptr;
  expansion->records = nullptr;
  expansion->record_count = 0;
  expansion->text = nullptr;
  expansion->text_len = 0;
}
