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

// Text is UTF-8 as RFC 3629 has it: the forms a lenient decoder would also take (overlong,
// surrogates, beyond U+10FFFF, cut off) are stray bytes, found at their first byte and shown as
// \xNN in a message.
TEST(Utf8, OnlyWellFormedTextIsValid) {
  const struct {
    std::string text;
    size_t stray;  // npos: valid
    const char* shown;
  } cases[] = {
      {"", std::string::npos, ""},
      {"摘要 abc\t\x01", std::string::npos, "摘要 abc\t\x01"},  // a control character is text
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", std::string::npos,
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},  // each edge
      {"摘要\xFF", 6, "摘要\\xFF"},
      {"a\x80", 1, "a\\x80"},                     // continuation without a lead
      {"\xC0\xAF", 0, "\\xC0\\xAF"},             // overlong "/"
      {"\xC1\xBF", 0, "\\xC1\\xBF"},             // overlong
      {"\xE0\x9F\xBF", 0, "\\xE0\\x9F\\xBF"},   // overlong three bytes
      {"\xED\xA0\x80", 0, "\\xED\\xA0\\x80"},   // surrogate
      {"\xF0\x8F\xBF\xBF", 0, "\\xF0\\x8F\\xBF\\xBF"},  // overlong four bytes
      {"\xF4\x90\x80\x80", 0, "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0, "\\xF5\\x80\\x80\\x80"},
      {"成\xE6\x88", 3, "成\\xE6\\x88"},        // cut off by the end
      {"\xE6\x88" "a", 0, "\\xE6\\x88" "a"},     // cut off by ASCII
      // Long ASCII runs are read a word at a time: a stray right after one, inside the next, and
      // a character across the words' edge.
      {"abcdefgh\xFF", 8, "abcdefgh\\xFF"},
      {"abcdefghijklmno\x80p", 15, "abcdefghijklmno\\x80p"},
      {"abcdefg摘要abcdefgh", std::string::npos, "abcdefg摘要abcdefgh"},
      {"abcdefg\xE6\x88" "abcdefgh", 7, "abcdefg\\xE6\\x88abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8::Shown(c.text));
    EXPECT_EQ(utf8::FirstStray(c.text), c.stray);
    EXPECT_EQ(utf8::Valid(c.text), c.stray == std::string::npos);
    EXPECT_EQ(utf8::Shown(c.text), c.shown);
    EXPECT_TRUE(utf8::Valid(utf8::Shown(c.text)));
  }
}

TEST(Error, TryWithFallbackAnswersTheValueOrTheFallback) {
  EXPECT_EQ(Try(7L, [] { return 3L; }), 3L);
  EXPECT_EQ(Try(7L, []() -> long { Raise(5); }), 7L);
  EXPECT_EQ(Try(std::string("none"), []() -> std::string { throw std::runtime_error("x"); }), "none");
}

}  // namespace
}  // namespace com
