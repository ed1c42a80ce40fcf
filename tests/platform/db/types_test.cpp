#include <gtest/gtest.h>

#include "platform/com/error.h"
#include "platform/db/types.h"

namespace db {
namespace {

TEST(DateText, ReadsTheFormsAndWritesTheCanonicalOne) {
  struct Case {
    const char* in;
    const char* canonical;  // "" when the text is no date
  };
  const Case cases[] = {
      {"2026-01-05", "2026-01-05"},
      {"2026/1/5", "2026-01-05"},
      {"2026-01-05 00:00:00", "2026-01-05"},
      {"2026-01-05 13:04:05", "2026-01-05 13:04:05"},
      {"2026-01-05T13:04", "2026-01-05 13:04:00"},
      {"2026-01-05 13:04:05.500", "2026-01-05 13:04:06"},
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
  EXPECT_EQ(s, 46027.5);
}

TEST(ColumnTypeOf, MapsDeclarationsToAdoTypes) {
  struct Case {
    const char* decl;
    int ado;
    long size;
    ValueKind kind;
  };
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
  EXPECT_TRUE(CoerceTo(ValueKind::String, com::Variant()).IsNull());
  EXPECT_EQ(CoerceTo(ValueKind::String, com::Variant(5)).ToString(), "5");
  EXPECT_THROW(CoerceTo(ValueKind::Long, com::Variant("abc")), com::Error);
}

}  // namespace
}  // namespace db
