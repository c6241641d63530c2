// Expansion cost must grow linearly with the item: an enum or a struct of
// 100,000 members expands like any other. A quadratic path shows up here as
// a test that does not finish in ctest's time limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "generators/generators.h"
#include "support.h"

namespace vantrelo {
namespace {

constexpr std::size_t kMembers = 100'000;

// The copy records of the output, in order, as the input texts they copy.
std::size_t count_copies_of_idents(const tokens::TokenStream& output,
                                   const tokens::TokenBuffer& input,
                                   std::string_view prefix) {
  std::size_t count = 0;
  for (const vt_record& r : output.records()) {
    if (r.kind == VT_OUT_COPY && input.is_ident(r.value) &&
        input.text(r.value).starts_with(prefix)) {
      ++count;
    }
  }
  return count;
}

TEST(LargeItems, EnumOfManyVariantsExpands) {
  std::string source = "enum Big {";
  for (std::size_t i = 0; i < kMembers; ++i) {
    source += " V" + std::to_string(i) + ",";
  }
  source += " }";
  const support::LexedSource lexed = testing::lex_item(source);
  const tokens::TokenStream output = enums::enum_display(lexed.buffer());
  // One copied name per arm.
  EXPECT_EQ(count_copies_of_idents(output, lexed.buffer(), "V"), kMembers);
  const std::string_view text = output.text();
  EXPECT_NE(text.find("V99999"), std::string_view::npos);
}

TEST(LargeItems, StructOfManyFieldsExpands) {
  std::string source = "struct Big {";
  for (std::size_t i = 0; i < kMembers; ++i) {
    source += " f" + std::to_string(i) + ": u32,";
  }
  source += " }";
  const support::LexedSource lexed = testing::lex_item(source);
  const tokens::TokenStream output = config::config_display(lexed.buffer());
  // One copied name per printed field.
  EXPECT_EQ(count_copies_of_idents(output, lexed.buffer(), "f"), kMembers);
  EXPECT_NE(output.text().find("  f99999: {}"), std::string_view::npos);
}

}  // namespace
}  // namespace vantrelo
