// The runtime's functions called as SQLite calls them, on values no T-SQL text can spell.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/utf8.h"
#include "platform/db/tsql/decimalpower.h"
#include "platform/db/tsql/tsql.h"

namespace db::tsql::testing {
namespace {

// len() of a text counts its characters as the rest of the system counts them (a byte of a
// malformed sequence is one character), after its trailing blanks: ASCII, the two- and
// three-byte forms, the lead bytes with a narrower second byte (E0, ED, F0, F4), four bytes,
// stray continuation bytes, sequences cut short at the end, overlong and surrogate forms, and
// texts drawn at random from those pieces.
TEST(Runtime, LenCountsEveryTextsCharactersAsTheSystemCountsThem) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  RegisterRuntime(db);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT tsql_len(?)", -1, &stmt, nullptr), SQLITE_OK);
  auto len = [&](const std::string& text) {
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    return sqlite3_column_int64(stmt, 0);
  };
  auto expected = [](std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return static_cast<long long>(com::utf8::Count(text));
  };
  const std::vector<std::string> cases = {
      "",
      "   ",
      "A01 ",
      "结转本期发生人工费用",
      "人工  ",
      "\xC3\xA9t\xC3\xA9",           // two bytes
      "\xC2\x80\xDF\xBF",            // the two-byte range's ends
      "\xE0\xA0\x80\xE0\x9F\xBF",    // E0: a second byte below A0 is overlong
      "\xED\x9F\xBF\xED\xA0\x80",    // ED: from A0 a surrogate
      "\xEF\xBF\xBD\xE1\x80\x80",    // the three-byte range
      "\xF0\x9F\x98\x80\xF0\x8F\xBF\xBF",  // four bytes; F0 with a second byte below 90
      "\xF4\x8F\xBF\xBF\xF4\x90\x80\x80",  // F4: from 90 beyond U+10FFFF
      "\xF5\x80\x80\x80\xFF\xFE",    // no lead byte at all
      "\x80\xBF\x80",                 // continuation bytes alone
      "\xC0\xAF\xC1\xBF",            // overlong two-byte forms
      "\xC3",                         // cut short at the end
      "a\xE4\xBA",                    // a three-byte form cut short
      "\xE4\xBA\xBA\xE4",
      "\xE4\x41\xBA",                 // a second byte that is no continuation
      "\xE4\xBA\x41",                 // a third one that is none
      "\xC3\xA9 \xE4\xBA\xBA  ",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(com::utf8::Shown(text));
    EXPECT_EQ(len(text), expected(text));
  }
  const std::vector<std::string> pieces = {"a", " ", "\x80", "\xBF", "\xC2", "\xC3\xA9", "\xDF", "\xE0", "\xE0\xA0",
                                           "\xE1", "\xE4\xBA\xBA", "\xEC", "\xED", "\xED\xA0\x80", "\xEE", "\xEF\xBF",
                                           "\xF0", "\xF0\x9F\x98\x80", "\xF4", "\xF5", "\xFF", "\xE4\xBA"};
  std::mt19937 draw(20261216);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1), count(0, 12);
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    for (size_t n = count(draw); n > 0; --n) text += pieces[piece(draw)];
    SCOPED_TRACE(com::utf8::Shown(text));
    ASSERT_EQ(len(text), expected(text));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// tsql_cmp: two numbers of either storage class compare as doubles (two integers beyond 2^53 that
// only a double's rounding makes equal included), a Null gives Null, a number beside a text
// compares as numbers and two texts by the collation.
TEST(Runtime, CmpComparesNumbersAsDoublesAndTextsByTheCollation) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  RegisterRuntime(db);
  struct Case {
    const char* operands;
    const char* result;  // as text, NULL for a Null
  } cases[] = {
      {"1, 2", "-1"},
      {"2.5, 2", "1"},
      {"3, 3.0", "0"},
      {"-0.0, 0", "0"},
      {"9007199254740993, 9007199254740992", "0"},
      {"99999999999.9999, 99999999999.9999", "0"},
      {"abs(-100000000000), 99999999999.9999", "1"},
      {"NULL, 1", nullptr},
      {"1, NULL", nullptr},
      {"1, ' 1 '", "0"},
      {"'true', 0", "1"},
      {"'a  ', 'A'", "0"},
      {"'b', 'A'", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operands);
    const std::string sql = std::string("SELECT tsql_cmp(") + c.operands + ")";
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    if (!c.result) {
      EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_NULL);
    } else {
      EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_INTEGER);
      EXPECT_EQ(std::to_string(sqlite3_column_int64(stmt, 0)), c.result);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

// A decimal to a whole power on its digits: halves rounded away from zero (an exact product is never
// cut), a negative power of a value below 1 up to the precision and past it, powers of a value one
// unit in the 20th place above 1 that no double tells from 1 (to 10^17: e^0.001), a third of 20
// places cubed and to -2 (the bounds of the cut products agree), 0's powers, and what is no plain
// number.
TEST(Runtime, DecimalPowerIsExactToTheScaleAndRefusesWhatItCannotHold) {
  struct Case {
    const char* digits;
    long long n;
    int scale, precision;
    PowerFault fault;
    const char* out;
  } cases[] = {
      {"0.05", 1, 1, 38, PowerFault::kNone, "0.1"},
      {"-0.15", 1, 1, 38, PowerFault::kNone, "-0.2"},
      {"0.5", 2, 1, 38, PowerFault::kNone, "0.3"},
      {"-0.5", 3, 3, 38, PowerFault::kNone, "-0.125"},
      {"-0.5", 2, 0, 38, PowerFault::kNone, "0"},
      {"0.1", -37, 0, 38, PowerFault::kNone, "10000000000000000000000000000000000000"},
      {"0.1", -38, 0, 38, PowerFault::kOverflow, ""},
      {"9.99", 2, 2, 3, PowerFault::kOverflow, ""},
      {"1.5", 1000, 0, 38, PowerFault::kOverflow, ""},
      {"1.00000000000000000001", 1000000, 20, 38, PowerFault::kNone, "1.00000000000001000000"},
      {"1.00000000000000000001", 100000000000000000LL, 20, 38, PowerFault::kNone, "1.00100050016670834167"},
      {"0.33333333333333333333", 3, 20, 38, PowerFault::kNone, "0.03703703703703703704"},
      {"0.33333333333333333333", -2, 20, 38, PowerFault::kNone, "9.00000000000000000018"},
      {" 12 ", 0, 2, 38, PowerFault::kNone, "1.00"},
      {"0.000", 5, 2, 38, PowerFault::kNone, "0.00"},
      {"0", -1, 2, 38, PowerFault::kInvalid, ""},
      {"1e5", 2, 0, 38, PowerFault::kNoDigits, ""},
      {"1.2.3", 2, 0, 38, PowerFault::kNoDigits, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(DecimalPower(c.digits, c.n, c.scale, c.precision, out), c.fault) << c.digits << "^" << c.n;
    if (c.fault == PowerFault::kNone) {
      EXPECT_EQ(out, c.out) << c.digits << "^" << c.n;
    }
  }
}

}  // namespace
}  // namespace db::tsql::testing
