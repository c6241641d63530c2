// The identifier tables: their written form, and the search through it at
// the edges of every range.
#include "base/unicode_xid.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode_xid_tables.h"

namespace vantrelo {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// The table's ranges as the generator wrote them, or a failure that says
// where the form is broken.
std::vector<Range> read_ranges(std::string_view table) {
  std::vector<Range> ranges;
  if (table.size() % base::xid::kRangeLength != 0) {
    ADD_FAILURE() << "length " << table.size();
    return ranges;
  }
  for (std::size_t at = 0; at < table.size(); at += base::xid::kRangeLength) {
    const std::string_view range = table.substr(at, base::xid::kRangeLength);
    if (range.find_first_not_of("0123456789ABCDEF") != 12 || range[12] != ' ') {
      ADD_FAILURE() << "range at " << at << ": " << range;
      return ranges;
    }
    ranges.push_back({static_cast<char32_t>(std::stoul(
                          std::string(range.substr(0, 6)), nullptr, 16)),
                      static_cast<char32_t>(std::stoul(
                          std::string(range.substr(6, 6)), nullptr, 16))});
  }
  return ranges;
}

TEST(UnicodeXid, TablesAreSortedDisjointRangesOfCodePoints) {
  struct Table {
    std::string_view text;
    // The ASCII ranges are there too, though the core tests ASCII without
    // the tables: `A-Z` starts, `0-9` continues.
    char32_t lowest;
  };
  const Table tables[] = {{base::xid::kStart, U'A'},
                          {base::xid::kContinue, U'0'}};
  for (const Table& table : tables) {
    const std::vector<Range> ranges = read_ranges(table.text);
    ASSERT_GT(ranges.size(), 100u);
    EXPECT_EQ(static_cast<unsigned>(ranges.front().first),
              static_cast<unsigned>(table.lowest));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_LE(ranges[i].first, ranges[i].last) << i;
      EXPECT_LE(ranges[i].last, char32_t{0x10FFFF}) << i;
      if (i != 0) {
        // Adjacent ranges would have been written as one.
        EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1) << i;
      }
    }
  }
}

TEST(UnicodeXid, TheSearchFindsEveryRangesEdgesAndNothingBetween) {
  struct Table {
    std::string_view text;
    bool (*contains)(char32_t);
  };
  const Table tables[] = {{base::xid::kStart, base::is_xid_start},
                          {base::xid::kContinue, base::is_xid_continue}};
  for (const Table& table : tables) {
    const std::vector<Range> ranges = read_ranges(table.text);
    for (const Range& range : ranges) {
      if (range.last < 0x80) {
        continue;
      }
      EXPECT_TRUE(table.contains(range.first))
          << std::hex << static_cast<unsigned>(range.first);
      EXPECT_TRUE(table.contains(range.last))
          << std::hex << static_cast<unsigned>(range.last);
      EXPECT_TRUE(table.contains(range.first + (range.last - range.first) / 2))
          << std::hex << static_cast<unsigned>(range.first);
      EXPECT_FALSE(table.contains(range.last + 1))
          << std::hex << static_cast<unsigned>(range.last);
      if (range.first > 0x80) {
        EXPECT_FALSE(table.contains(range.first - 1))
            << std::hex << static_cast<unsigned>(range.first);
      }
    }
  }
  // Letters of several scripts, digits and marks that continue but do not
  // start, and characters that are neither.
  EXPECT_TRUE(base::is_xid_start(U'é'));
  EXPECT_TRUE(base::is_xid_start(U'ж'));
  EXPECT_TRUE(base::is_xid_start(U'漢'));
  EXPECT_TRUE(base::is_xid_start(char32_t{0x31350}));
  EXPECT_FALSE(base::is_xid_start(U'٣'));
  EXPECT_TRUE(base::is_xid_continue(U'٣'));
  EXPECT_FALSE(base::is_xid_start(char32_t{0x0301}));
  EXPECT_TRUE(base::is_xid_continue(char32_t{0x0301}));
  for (char32_t neither : {U'€', U'→', U' ', char32_t{0x10FFFF}}) {
    EXPECT_FALSE(base::is_xid_continue(neither))
        << std::hex << static_cast<unsigned>(neither);
  }
}

}  // namespace
}  // namespace vantrelo
