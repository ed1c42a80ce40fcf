#include "platform/db/collation.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace db::testing {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int Compare(const std::string& a, const std::string& b) {
  return Sign(CollateCompare(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())));
}

std::string Key(const std::string& s) { return CollateKey(s.data(), static_cast<int>(s.size())); }

}  // namespace

// Texts compare as their ASCII letters folded to lower case and their trailing blanks dropped,
// byte by byte without sign; nothing else is folded or dropped.
TEST(Collation, ComparesFoldedAndTrimmed) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"", "", 0},
      {"", "   ", 0},
      {"I00041", "i00041", 0},
      {"I00041", "I00041  ", 0},
      {"abc", "ABD", -1},
      {"ABD", "abc", 1},
      {"ab", "ab c", -1},            // a blank inside counts
      {" ab", "ab", -1},             // a leading blank counts
      {"ab\t", "ab", 1},             // only blanks are trailing blanks
      {"_", "a", -1},                // '_' (0x5F) sorts below the folded 'a' (0x61), above 'A'
      {"[", "A", -1},                // '[' (0x5B) sorts below 'a', though above 'A' as bytes
      {"\xc3\x80", "\xc3\xa0", -1},  // letters above ASCII are not folded
      {"\xe5\xa7\x94\xe5\xa4\x96", "\xe5\xa7\x94\xe5\xa4\x96 ", 0},
      {"z", "\xc3\x80", -1},         // bytes above 0x7F compare without sign
      {std::string("a\0b", 3), std::string("a\0c", 3), -1},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", 0},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ@", "abcdefghijklmnopqrstuvwxyz`", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sign, Compare(c.a, c.b)) << '"' << c.a << "\" against \"" << c.b << '"';
    EXPECT_EQ(-c.sign, Compare(c.b, c.a)) << '"' << c.b << "\" against \"" << c.a << '"';
  }
}

// The compare goes through long texts a word at a time: a difference, or a difference of case
// alone, at every place of texts of every length up to three words, must still be found there.
TEST(Collation, FindsADifferenceAtEveryPlace) {
  for (int length = 1; length <= 24; ++length) {
    const std::string base = std::string("Item-code/0123456789-xyz").substr(0, length);
    for (int at = 0; at < length; ++at) {
      std::string caseOnly = base, above = base, higher = base, shorter = base.substr(0, at);
      const char c = base[at];
      caseOnly[at] = (c >= 'a' && c <= 'z') ? c - 32 : (c >= 'A' && c <= 'Z') ? c + 32 : c;
      above[at] = '\xe0';
      higher[at] = static_cast<char>(c + 1);
      SCOPED_TRACE("length " + std::to_string(length) + ", at " + std::to_string(at));
      EXPECT_EQ(0, Compare(base, caseOnly));
      EXPECT_EQ(0, Compare(base, caseOnly + "  "));
      EXPECT_EQ(-1, Compare(base, above));
      EXPECT_EQ(1, Compare(above + " ", base));
      EXPECT_EQ(-1, Compare(base, higher));
      EXPECT_EQ(1, Compare(base, shorter));
      EXPECT_EQ(-1, Compare(shorter + std::string(8, ' '), base));
    }
  }
}

// The key's plain byte order is the compare's order, so that code sorting keys and code calling
// the compare agree.
TEST(Collation, KeyOrdersAsTheCompare) {
  const std::vector<std::string> texts = {"",       " ",     "a",      "A ",       "_",        "[",
                                          "I00041", "i00042", "I0004",  "I00041 x", "\xc3\x80", "\xc3\xa0 ",
                                          "abcdefghi", "ABCDEFGHJ", "abcdefgh"};
  for (const auto& a : texts)
    for (const auto& b : texts)
      EXPECT_EQ(Sign(Key(a).compare(Key(b))), Compare(a, b)) << '"' << a << "\" against \"" << b << '"';
}

// Registered on a connection, the collation groups and orders what the engine compares.
TEST(Collation, GroupsAndOrdersInTheEngine) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
  RegisterCollation(db);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                          "WITH v(t) AS (VALUES ('b'), ('A '), ('a'), ('B'), ('_'), ('a b')) SELECT "
                                          "min(t), count(*) FROM v GROUP BY t COLLATE SQLSRV ORDER BY 1 COLLATE SQLSRV",
                                          -1, &stmt, nullptr));
  std::string got;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    got += "[" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "]" +
           std::to_string(sqlite3_column_int(stmt, 1));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ("[_]1[A ]2[a b]1[B]2", got);
}

}  // namespace db::testing
