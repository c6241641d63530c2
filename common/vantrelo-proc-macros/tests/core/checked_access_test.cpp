// The tests' builds check every index and every read of an Optional
// (base/check.h): a read past `size` that stays within `capacity`, which no
// sanitizer sees, stops the program at the read.
#include <gtest/gtest.h>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"

namespace vantrelo::base {
namespace {

#if !defined(VANTRELO_CHECKED_ACCESS)
#error "the core's tests are built with VANTRELO_CHECKED_ACCESS"
#endif

struct Case {
  const char* what;
  void (*access)();
};

// Each access reads, through a volatile, so that it is not left out.
volatile char sink;

TEST(CheckedAccess, StopsTheProgramAtAnAccessOutOfBounds) {
  const Case cases[] = {
      {"Array index past size, within capacity",
       [] {
         Array<char> chars;
         chars.reserve_more(8);
         chars.push_back('a');
         sink = chars[1];
       }},
      {"Array front of an empty array",
       [] {
         Array<char> chars;
         chars.reserve_more(8);
         sink = chars.front();
       }},
      {"Array back of an empty array",
       [] {
         const Array<char> chars;
         sink = chars.back();
       }},
      {"Array pop_back of an empty array",
       [] {
         Array<char> chars;
         chars.pop_back();
       }},
      {"View index past size",
       [] {
         const char text[] = "ab";
         const View<char> view(text, 1);
         sink = view[1];
       }},
      {"View back of an empty view",
       [] {
         const View<char> view;
         sink = view.back();
       }},
      {"TextView index past size",
       [] {
         const TextView text = TextView("abc").substr(0, 2);
         sink = text[2];
       }},
      {"TextView front of an empty text",
       [] {
         const TextView text;
         sink = text.front();
       }},
      {"TextView remove_suffix beyond the text",
       [] {
         TextView text("ab");
         text.remove_suffix(3);
       }},
      {"TextView of a null pointer",
       [] {
         const char* volatile none = nullptr;
         sink = TextView(none).empty() ? 'a' : 'b';
       }},
      {"Text back of an empty text",
       [] {
         const Text text;
         sink = text.back();
       }},
      {"Optional read without a value",
       [] {
         const Optional<char> missing;
         sink = *missing;
       }},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    EXPECT_DEATH(c.access(), "") << c.what;
  }
}

// The same accesses within bounds go through.
TEST(CheckedAccess, LetsAccessesWithinBoundsThrough) {
  Array<char> chars;
  chars.push_back('a');
  chars.push_back('b');
  EXPECT_EQ(chars[1], 'b');
  EXPECT_EQ(chars.front(), 'a');
  chars.pop_back();
  EXPECT_EQ(chars.back(), 'a');
  TextView text("abc");
  text.remove_suffix(3);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(TextView("abc")[2], 'c');
  EXPECT_EQ(*Optional<char>('x'), 'x');
}

}  // namespace
}  // namespace vantrelo::base
