// The digest of rows by their values: the same rows give the same digest whatever their order,
// their row ids, how their numbers are stored or how their texts are cased and padded; a row whose
// figures are all empty adds nothing; any other change of a row, or a row more, changes it.
#include <gtest/gtest.h>

#include <string>

#include "db_fixture.h"
#include "platform/db/digest.h"

namespace db::testing {
namespace {

class DigestTest : public DbFolder {
 protected:
  void SetUp() override {
    DbFolder::SetUp();
    conn_ = Open();
    Ddl(*conn_,
        "CREATE TABLE line (id INTEGER PRIMARY KEY AUTOINCREMENT, cItem nvarchar(20) COLLATE SQLSRV, "
        "iObject int, fQty float, mAmount money, cAccount nvarchar(20) COLLATE SQLSRV)");
  }
  // The digest of the table's rows after `rows` (SQLite statements) replaced them: item and
  // object as keys, quantity, amount and account as figures.
  std::string After(const std::string& rows) {
    conn_->Run("DELETE FROM line", {});
    if (!rows.empty()) conn_->Run(rows, {});
    return conn_
        ->Scalar(std::string("SELECT ") + kDigestFunction + "(2, cItem, iObject, fQty, mAmount, cAccount) FROM line",
                 {})
        .ToString();
  }
  ConnectionPtr conn_;
};

TEST_F(DigestTest, SameFiguresSameDigest) {
  const std::string base = After(
      "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 150, 27000, '5001'), "
      "('M02', 1, 2.5, 10, NULL)");
  EXPECT_EQ(base.size(), static_cast<size_t>(kDigestLength));
  struct Case {
    const char* why;
    const char* rows;
    bool same;
  } cases[] = {
      {"taken again: new row ids, the other order",
       "INSERT INTO line (id, cItem, iObject, fQty, mAmount, cAccount) VALUES (90, 'M02', 1, 2.5, 10, NULL), "
       "(91, 'M01', 1, 150, 27000, '5001')",
       true},
      {"a whole number stored as a real, a code cased and padded otherwise",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('m01  ', 1.0, 150.0, 27000.0, '5001 '), "
       "('M02', 1, 2.5, 10, NULL)",
       true},
      {"a row more whose figures are all empty",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 150, 27000, '5001'), "
       "('M02', 1, 2.5, 10, NULL), ('M03', 1, 0, NULL, '  ')",
       true},
      {"a figure changed",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 150, 27000.01, '5001'), "
       "('M02', 1, 2.5, 10, NULL)",
       false},
      {"an account given",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 150, 27000, "
       "'5001'), ('M02', 1, 2.5, 10, '5001')",
       false},
      {"a key changed",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 2, 150, 27000, '5001'), "
       "('M02', 1, 2.5, 10, NULL)",
       false},
      {"figures moved from one row to the other",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 2.5, 10, NULL), "
       "('M02', 1, 150, 27000, '5001')",
       false},
      {"a row twice",
       "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 150, 27000, '5001'), "
       "('M02', 1, 2.5, 10, NULL), ('M02', 1, 2.5, 10, NULL)",
       false},
      {"a row gone", "INSERT INTO line (cItem, iObject, fQty, mAmount, cAccount) VALUES ('M01', 1, 150, 27000, '5001')",
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(After(c.rows) == base, c.same) << c.why;
  // No row and rows that all add nothing are alike, and differ from any row that adds something.
  const std::string none = After("");
  EXPECT_EQ(After("INSERT INTO line (cItem, iObject, fQty) VALUES ('M01', 1, 0), ('M02', 2, NULL)"), none);
  EXPECT_NE(After("INSERT INTO line (cItem, iObject, fQty) VALUES ('M01', 1, 0.001)"), none);
}

// Rows without figures count by their keys; a key that is Null differs from one that is 0 or blank.
TEST_F(DigestTest, RowsWithoutFiguresCountByTheirKeys) {
  auto keys = [&](const std::string& rows) {
    conn_->Run("DELETE FROM line", {});
    if (!rows.empty()) conn_->Run(rows, {});
    return conn_->Scalar(std::string("SELECT ") + kDigestFunction + "(2, cItem, iObject) FROM line", {}).ToString();
  };
  const std::string none = keys("");
  const std::string zero = keys("INSERT INTO line (cItem, iObject) VALUES ('', 0)");
  const std::string null = keys("INSERT INTO line (cItem, iObject) VALUES (NULL, NULL)");
  EXPECT_NE(zero, none);
  EXPECT_NE(null, none);
  EXPECT_NE(zero, null);
  // More keys than values is an error, not a digest.
  EXPECT_NE(
      ErrorOf([&] { conn_->Run(std::string("SELECT ") + kDigestFunction + "(3, cItem, iObject) FROM line", {}); }), 0);
}

}  // namespace
}  // namespace db::testing
