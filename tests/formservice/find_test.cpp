#include <gtest/gtest.h>

#include "formservice/find.h"
#include "platform/com/error.h"

namespace {

TEST(Like, WildcardForms) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"abc", "a?c", true},    {"ac", "a?c", false},     {"abbbc", "a*c", true},
      {"A12", "*1#*", true},   {"A1x", "*1#*", false},   {"b", "[a-c]", true},
      {"d", "[a-c]", false},   {"d", "[!a-c]", true},    {"b", "[!a-c]", false},
      {"x*y", "x[*]y", true},  {"成本", "成?", true},      {"", "*", true},
      {"", "?", false},        {"a-", "a[-]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ca::LikeMatch(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
  try {
    ca::LikeMatch("a", "[a");
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 93);
  }
}

TEST(FindCell, OptionsAndInvalidPatterns) {
  EXPECT_TRUE(ca::FindCellMatches("xABy", "ab", false, false));
  EXPECT_FALSE(ca::FindCellMatches("xABy", "ab", false, true));
  EXPECT_FALSE(ca::FindCellMatches("ab", "AB", true, true));
  EXPECT_TRUE(ca::FindCellMatches("ab", "AB", true, false));
  EXPECT_FALSE(ca::FindCellMatches("xABy", "AB", true, true));
  EXPECT_TRUE(ca::FindCellMatches("A12", "1#", false, true));
  EXPECT_TRUE(ca::FindCellMatches("anything", "", false, false));
  EXPECT_FALSE(ca::FindCellMatches("anything", "", true, false));
  EXPECT_TRUE(ca::FindCellMatches("", "", true, false));
  // An unclosed "[" matches no row, not the row being tested.
  EXPECT_FALSE(ca::FindCellMatches("[a", "[a", false, false));
  EXPECT_EQ(ca::FindNextRow({"cap", "[a", "b"}, 1, 0, "[a", false, false, true), -1);
}

TEST(FindRows, DirectionsAndWrap) {
  // Row 0 is the fixed caption row.
  const std::vector<std::string> col{"name", "A", "b", "a", "c"};
  EXPECT_EQ(ca::FindByDirection(col, 1, 0, "a", false, false, 1), 1);
  EXPECT_EQ(ca::FindByDirection(col, 1, 1, "a", false, false, 1), 3);  // continues after a hit
  EXPECT_EQ(ca::FindByDirection(col, 1, 4, "a", false, false, 1), -1);  // down from the last row
  EXPECT_EQ(ca::FindByDirection(col, 1, 4, "a", false, false, 0), 1);   // wraps once
  EXPECT_EQ(ca::FindByDirection(col, 1, 0, "a", false, false, 2), -1);  // up right after opening
  EXPECT_EQ(ca::FindByDirection(col, 1, 4, "a", false, true, 2), 3);
  EXPECT_EQ(ca::FindByDirection(col, 1, 3, "a", false, false, 2), 1);
  EXPECT_EQ(ca::FindByDirection(col, 1, 0, "name", false, false, 0), -1);  // captions not searched
}

}  // namespace
