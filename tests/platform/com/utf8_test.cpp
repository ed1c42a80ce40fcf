#include "platform/com/utf8.h"

#include <gtest/gtest.h>

#include "platform/com/error.h"

namespace com {
namespace {

struct Walk {
  std::string text;
  long count;
  long cells;
  std::u32string chars;
};

// Broken input walks one byte a character, never past the end, and decodes to the byte's value.
TEST(Utf8, EveryWalkAgreesOnWellFormedAndBrokenText) {
  const Walk cases[] = {
      {"", 0, 0, U""},
      {"abc", 3, 3, U"abc"},
      {"成本a", 3, 5, U"成本a"},
      {"\xF0\x9F\x98\x80x", 2, 3, U"\U0001F600x"},
      {"a\x80" "b", 3, 3, U"a\x80" "b"},          // stray continuation byte
      {"x\xE6\x88", 3, 3, U"x\xE6\x88"},          // lead cut off by the end
      {"\xFF\xE6\x88\x90", 2, 3, U"\xFF成"},      // no lead at all, then a character
      {"\xE6" "ab", 3, 3, U"\xE6" "ab"},          // lead followed by ASCII
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf8::Count(c.text), c.count);
    EXPECT_EQ(utf8::Cells(c.text), c.cells);
    EXPECT_EQ(utf8::Decode(c.text), c.chars);
    auto starts = utf8::Starts(c.text);
    ASSERT_EQ(starts.size(), static_cast<size_t>(c.count) + 1);
    EXPECT_EQ(starts.back(), c.text.size());
  }
  EXPECT_EQ(utf8::WellFormedLength("\xE6\x88\x90", 0), 3u);
  EXPECT_EQ(utf8::WellFormedLength("\xE6\x88", 0), 0u);
  EXPECT_EQ(utf8::Encode(U"成本\U0001F600a"), "成本\xF0\x9F\x98\x80" "a");
}

TEST(Error, TryWithFallbackAnswersTheValueOrTheFallback) {
  EXPECT_EQ(Try(7L, [] { return 3L; }), 3L);
  EXPECT_EQ(Try(7L, []() -> long { Raise(5); }), 7L);
  EXPECT_EQ(Try(std::string("none"), []() -> std::string { throw std::runtime_error("x"); }), "none");
}

}  // namespace
}  // namespace com
