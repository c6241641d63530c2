// The registry is the one list of macros: lib.rs must declare exactly its
// entries, in its order, each forwarding under its own name.
#include "registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "abi.h"

namespace vantrelo {
namespace {

// One macro as a comparable value. One list of these is read out of lib.rs and the other is built
// from the registry, so a single vector comparison covers contents, count and order.
struct Declared {
  MacroKind kind;
  std::string name;
  std::string helper_attribute;
  std::string function;
  std::string forwarded_name;

  friend bool operator==(const Declared&, const Declared&) = default;
};

std::ostream& operator<<(std::ostream& os, const Declared& d) {
  return os << (d.kind == MacroKind::Derive ? "derive " : "attribute ")
            << d.name << " [" << d.helper_attribute << "] fn " << d.function
            << " -> \"" << d.forwarded_name << "\"";
}

// "EnumDisplay" becomes "enum_display": each capital but a leading one gets an underscore before
// it. A name already in snake case comes back unchanged, which attribute entries need because
// their macro name is the function name itself.
std::string snake_case(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') {
      if (!out.empty()) {
        out += '_';
      }
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<Declared> declared_in_lib_rs() {
  // If the file can't be opened, the text stays empty and no entries are found, so the comparison
  // fails unless the registry is empty too.
  std::ifstream file(VANTRELO_SOURCE_DIR "/src/lib.rs");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  // An entry: its registration attribute, then (after its doc comment has
  // ended) the function and the name it hands the bridge.
  const std::regex entry(
      R"re(#\[proc_macro_(derive\((\w+)(?:,\s*attributes\((\w+)\))?\)|attribute)\]\s*)re"
      R"re(pub fn (\w+)\([^{]*\{[^}]*bridge::expand\("(\w+)")re");
  std::vector<Declared> found;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const bool derive = m[1].str().starts_with("derive");
    // An attribute macro has no name in its registration, so the function name stands in. Group 3
    // is unmatched without a helper attribute and then yields an empty string.
    found.push_back({derive ? MacroKind::Derive : MacroKind::Attribute,
                     derive ? m[2].str() : m[4].str(), m[3].str(), m[4].str(),
                     m[5].str()});
  }
  return found;
}

TEST(Registry, LibRsDeclaresExactlyTheRegistryEntries) {
  std::vector<Declared> expected;
  for (const RegistryEntry& e : macro_registry()) {
    expected.push_back({e.kind, std::string(e.name),
                        std::string(e.helper_attribute), snake_case(e.name),
                        std::string(e.name)});
  }
  EXPECT_EQ(declared_in_lib_rs(), expected);
}

TEST(Registry, EveryEntryIsFoundByItsNameAndNoOtherNameIs) {
  for (const RegistryEntry& e : macro_registry()) {
    // Compares addresses, not contents: the lookup must return the registry's own entry, so two
    // entries sharing a name would fail here.
    EXPECT_EQ(find_macro(e.name), &e) << e.name;
  }
  EXPECT_EQ(find_macro("enum_display"), nullptr);
  EXPECT_EQ(find_macro(""), nullptr);

  constexpr std::string_view kName = "NoSuchMacro";
  vt_expansion out{};
  vt_expand(kName.data(), kName.size(), nullptr, 0, nullptr, 0, &out);
  EXPECT_EQ(out.status, VT_STATUS_FAILED);
  EXPECT_EQ(std::string_view(out.text, out.text_len),
            "internal error: unknown macro NoSuchMacro");
  // The text is borrowed from the expansion, so it has to be compared before this call.
  vt_expansion_free(&out);
}

}  // namespace
}  // namespace vantrelo
