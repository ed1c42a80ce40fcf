/*
 * Checks how declared column types and loosely typed values turn into dates, ADO types, coerced
 * variants and stored values. The date and type tests run tables of inputs with their expected
 * results, and the coercion test makes single calls. The last test needs no expected values for
 * what is stored, because an in-memory SQLite database supplies them: each value is inserted,
 * predicted from the column's affinity, then read back. Prediction and database must agree on the
 * row hash and on what a reader of each column kind gets.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/types.h"

namespace db {
namespace {

TEST(DateText, ReadsTheFormsAndWritesTheCanonicalOne) {
  struct Case {
    const char* in;
    const char* canonical;  // "" when the text is no date
  };
  // A time of midnight is dropped from the canonical text and a missing seconds part is written as
  // 00. On the 1/300 second grid, .005 is 1.5 steps and goes up to 2, shown as .007; .001 is 0.3
  // of a step and vanishes; 23:59:59.999 is 299.7 steps and goes up to 300, which carries into the
  // next day.
  const Case cases[] = {
      {"2026-01-05", "2026-01-05"},
      {"2026/1/5", "2026-01-05"},
      {"2026-01-05 00:00:00", "2026-01-05"},
      {"2026-01-05 13:04:05", "2026-01-05 13:04:05"},
      {"2026-01-05T13:04", "2026-01-05 13:04:00"},
      // milliseconds as a datetime keeps them, in steps of 1/300 second
      {"2026-01-05 13:04:05.500", "2026-01-05 13:04:05.500"},
      {"2026-01-05 13:04:05.005", "2026-01-05 13:04:05.007"},
      {"2026-01-05 13:04:05.001", "2026-01-05 13:04:05"},
      {"2026-01-05 23:59:59.999", "2026-01-06"},
      {"1899-12-30", "1899-12-30"},
      {"2024-02-29", "2024-02-29"},
      {"2026-02-29", ""},
      {"2026-13-01", ""},
      {"2026-01-05 25:00", ""},
      {"05/01/2026", ""},
      {"2026-01-05x", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    double serial = -1;
    bool ok = ParseDateText(c.in, &serial);
    EXPECT_EQ(ok, c.canonical[0] != '\0') << c.in;
    if (ok) {
      EXPECT_EQ(DateText(serial), c.canonical) << c.in;
    }
  }
  double s = 0;
  ASSERT_TRUE(ParseDateText("1899-12-30", &s));
  EXPECT_EQ(s, 0);
  ASSERT_TRUE(ParseDateText("2026-01-05 12:00", &s));
  // Serials count days from 1899-12-30, so 2026-01-05 is 46027 and noon adds one half. Both parts
  // are exact in binary, so plain equality holds.
  EXPECT_EQ(s, 46027.5);
}

TEST(ColumnTypeOf, MapsDeclarationsToAdoTypes) {
  struct Case {
    const char* decl;
    int ado;
    long size;
    ValueKind kind;
  };
  // Case and a space before the parenthesis make no difference, but a length does: bare text is a
  // long type of 2147483647, while TEXT (50) is a sized wide string. Strings give their size in
  // characters and numbers a fixed size, so both decimals give 19 whatever their precision. An
  // empty declaration leaves the kind to each value.
  const Case cases[] = {
      {"nvarchar(30)", adVarWChar, 30, ValueKind::String},
      {"NVARCHAR (8)", adVarWChar, 8, ValueKind::String},
      {"nvarchar(max)", adLongVarWChar, 1073741823, ValueKind::String},
      {"varchar(5)", adVarChar, 5, ValueKind::String},
      {"nchar(2)", adWChar, 2, ValueKind::String},
      {"char(1)", adChar, 1, ValueKind::String},
      {"ntext", adLongVarWChar, 1073741823, ValueKind::String},
      {"text", adLongVarChar, 2147483647, ValueKind::String},
      {"TEXT (50)", adVarWChar, 50, ValueKind::String},
      {"INTEGER", adInteger, 4, ValueKind::Long},
      {"int", adInteger, 4, ValueKind::Long},
      {"LONG", adInteger, 4, ValueKind::Long},
      {"smallint", adSmallInt, 2, ValueKind::Integer},
      {"tinyint", adTinyInt, 1, ValueKind::Integer},
      {"bit", adBoolean, 2, ValueKind::Boolean},
      {"float", adDouble, 8, ValueKind::Double},
      {"real", adSingle, 4, ValueKind::Double},
      {"money", adCurrency, 8, ValueKind::Currency},
      {"decimal(18,4)", adNumeric, 19, ValueKind::Double},
      {"numeric(10, 2)", adNumeric, 19, ValueKind::Double},
      {"datetime", adDBTimeStamp, 16, ValueKind::Date},
      {"date", adDate, 8, ValueKind::Date},
      {"", adVarWChar, 0, ValueKind::ByValue},
  };
  for (const Case& c : cases) {
    ColumnType t = ColumnTypeOf(c.decl);
    EXPECT_EQ(t.adoType, c.ado) << c.decl;
    EXPECT_EQ(t.definedSize, c.size) << c.decl;
    EXPECT_EQ(t.kind, c.kind) << c.decl;
  }
}

TEST(CoerceTo, ConvertsAssignedValuesToTheColumnType) {
  EXPECT_EQ(CoerceTo(ValueKind::Long, com::Variant("12")).Type(), com::VarType::Long);
  EXPECT_EQ(CoerceTo(ValueKind::Date, com::Variant("2026-01-05")).Type(), com::VarType::Date);
  EXPECT_EQ(CoerceTo(ValueKind::Boolean, com::Variant(-1)).ToBool(), true);
  EXPECT_EQ(CoerceTo(ValueKind::Currency, com::Variant(1.23456)).Type(), com::VarType::Currency);
  // An Empty variant assigned to a text column becomes Null, not an empty string.
  EXPECT_TRUE(CoerceTo(ValueKind::String, com::Variant()).IsNull());
  EXPECT_EQ(CoerceTo(ValueKind::String, com::Variant(5)).ToString(), "5");
  // Text that is no number raises an error instead of turning into 0.
  EXPECT_THROW(CoerceTo(ValueKind::Long, com::Variant("abc")), com::Error);
}

// What the write path takes a column to hold after a write, against what SQLite really stores:
// every value bound into a column of every declared type, read back (as a SELECT reads it) and
// hashed; where the layer cannot tell, it says so and reads the row back instead.
TEST(StoredForm, FollowsWhatSQLiteStores) {
  // SQLite derives affinity from substrings of the declared type and looks for INT first, so
  // "floating point" counts as an integer type through the end of "point".
  const char* types[] = {"int",        "INTEGER",  "smallint",      "bit",     "float",   "real",
                         "money",      "decimal(18,2)", "numeric", "datetime", "nvarchar(20)", "varchar(10)",
                         "ntext",      "uniqueidentifier", "",         "floating point", "blob",   "char(3)", "double precision"};
  // The values sit where affinity changes what is stored: in a numeric column 2.0 becomes the
  // integer 2 and " 1.5e3 " becomes 1500, while "1e" and "Infinity" stay text. SQLite stores a NaN
  // as NULL.
  const com::Variant values[] = {
      com::Variant::Null(),         com::Variant(),           com::Variant(5),
      com::Variant(-7),             com::Variant(int16_t{3}), com::Variant(true),
      com::Variant(false),          com::Variant(2.0),        com::Variant(2.5),
      com::Variant(-0.0),           com::Variant(1e17),       com::Variant(1e300),
      com::Variant::Currency(1.25), com::Variant::Currency(3), com::Variant::FromDate(46027),
      com::Variant::FromDate(46027.5), com::Variant("abc"),   com::Variant(""),
      com::Variant("12"),           com::Variant(" 1.5e3 "),  com::Variant("2026-01-05"),
      com::Variant("-4"),           com::Variant("Infinity"), com::Variant("1e"),
      com::Variant(std::numeric_limits<double>::quiet_NaN())};
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  int followed = 0;
  for (const char* type : types) {
    std::string ddl = std::string("CREATE TABLE t (v ") + type + ")";
    ASSERT_EQ(sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << type;
    Affinity affinity = AffinityOf(type);
    for (const com::Variant& value : values) {
      SCOPED_TRACE(std::string(type) + " <- " + (value.IsNull() ? "Null" : value.ToString()));
      sqlite3_stmt* st = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t (v) VALUES (?)", -1, &st, nullptr), SQLITE_OK);
      BindVariant(st, 1, value);
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_finalize(st);
      tsql::StoreValue stored;
      bool known = StoredForm(affinity, value, stored);
      ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t", -1, &st, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      if (known) {
        ++followed;
        // The same seed goes into both hashes, one over the predicted value and one over column 0
        // of the live row, so st must stay on its row until the finalize below.
        EXPECT_EQ(HashStored(kRowHashSeed, stored), HashStored(kRowHashSeed, st, 0));
        for (ValueKind kind : {ValueKind::ByValue, ValueKind::Long, ValueKind::Double, ValueKind::Date,
                               ValueKind::String, ValueKind::Currency, ValueKind::Boolean}) {
          // Kinds that cannot be read from the predicted form are skipped.
          if (!ReadsStored(stored, kind)) continue;
          // The value read, or the error reading it raises (a huge number as a date).
          auto readBy = [&](auto read) -> std::pair<com::Variant, long> {
            // Only com::Error is turned into a number to compare, so both readers must fail alike;
            // anything else thrown ends the test.
            try {
              return {read(), 0};
            } catch (const com::Error& e) {
              return {com::Variant(), e.Number()};
            }
          };
          auto fromStored = readBy([&] { return ReadStored(stored, kind); });
          auto read = readBy([&] { return ReadColumn(st, 0, kind); });
          EXPECT_EQ(fromStored.second, read.second);
          EXPECT_EQ(fromStored.first.Type(), read.first.Type());
          // The types were compared just above, so only values that are not Null still need
          // comparing.
          if (!read.first.IsNull()) {
            EXPECT_EQ(fromStored.first, read.first);
          }
        }
      }
      sqlite3_finalize(st);
      // The SELECT has no WHERE and takes the first row, so a row left behind could be read in
      // place of the next value.
      ASSERT_EQ(sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE t", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
  // There are 19 types and 25 values, 475 pairs. Without this floor a StoredForm that always
  // answered false would pass with nothing compared.
  EXPECT_GT(followed, 300);  // the common cases are followed, not read back
  // SQLite's oddities of declared types.
  EXPECT_EQ(AffinityOf("floating point"), Affinity::Integer);
  EXPECT_EQ(AffinityOf("nvarchar(20)"), Affinity::Text);
  // A declared type with none of the substrings SQLite looks for falls to numeric affinity,
  // whereas an empty one gets blob affinity and keeps values as bound.
  EXPECT_EQ(AffinityOf("datetime"), Affinity::Numeric);
  EXPECT_EQ(AffinityOf(""), Affinity::Blob);
  EXPECT_EQ(AffinityOf("double"), Affinity::Real);
}

}  // namespace
}  // namespace db
