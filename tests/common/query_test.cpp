/*
 * Runs ca::OpenRecordset and ca::OpenRecordsetInto against a small demo database and checks which
 * kind of answer each mode gives for results with and without rows. The fixture fills t1 with two
 * rows and leaves t0 empty, and KindOf reduces a returned Variant to one of five kinds, so that a
 * table of cases can be compared. The second test passes one RecordsetPtr through a chain of
 * calls, where a step starts from what the previous one left in it.
 */
#include <gtest/gtest.h>

#include "common/recordset.h"
#include "demodb.h"
#include "platform/db/recordset.h"

using com::Variant;

namespace {

class OpenRecordsetTest : public catest::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    Exec("create table t1 (a int, b nvarchar(10))");
    Exec("insert into t1 values (7, 'x')");
    Exec("insert into t1 values (8, 'y')");
    Exec("create table t0 (a int, b nvarchar(10))");
  }
  // Nothing is an object Variant that holds no object, as distinct from Null; EmptyRs is a
  // recordset already at its end.
  enum Kind { Value, Null, Rs, EmptyRs, Nothing };
  static Kind KindOf(const Variant& v) {
    if (v.IsNull()) return Null;
    if (auto rs = ca::AsRecordset(v)) return rs->Eof() ? EmptyRs : Rs;
    if (v.IsObject() && !v.Obj()) return Nothing;
    return Value;
  }
};

// Read the mode as two digits: units 1 turns a one-column result into its first value, or Null
// without rows, and tens 1 keeps an empty recordset where Nothing would come back. So mode 11 over
// t0 gives Null for "a" but EmptyRs for "a, b".
TEST_F(OpenRecordsetTest, ModeTable) {
  struct {
    const char* sql;
    long mode;
    Kind expected;
  } cases[] = {
      // one column with rows, one column without rows, several columns with and without rows
      {"select a from t1 order by a", 0, Rs},   {"select a from t0", 0, Nothing},
      {"select a, b from t1", 0, Rs},           {"select a, b from t0", 0, Nothing},
      {"select a from t1 order by a", 1, Value}, {"select a from t0", 1, Null},
      {"select a, b from t1", 1, Rs},           {"select a, b from t0", 1, Nothing},
      {"select a from t1 order by a", 10, Rs},  {"select a from t0", 10, EmptyRs},
      {"select a, b from t1", 10, Rs},          {"select a, b from t0", 10, EmptyRs},
      {"select a from t1 order by a", 11, Value}, {"select a from t0", 11, Null},
      {"select a, b from t1", 11, Rs},          {"select a, b from t0", 11, EmptyRs},
      // the largest value over an empty table is a row holding Null
      {"select max(a) from t0", 1, Null},
      // failures answer Null
      {"select nothing from nowhere", 1, Null}, {"select a from t1", 0 + 1, Value},
  };
  auto conn = ca::G().gConn;
  for (auto& c : cases) {
    Variant v = ca::OpenRecordset(Variant(c.sql), conn, c.mode);
    EXPECT_EQ(KindOf(v), c.expected) << c.sql << " mode " << c.mode;
  }
  EXPECT_EQ(ca::OpenRecordset(Variant("select a from t1 order by a"), conn, 1).ToLong(), 7);
  EXPECT_TRUE(ca::OpenRecordset(Variant("select a from t1"), nullptr, 1).IsNull());
  EXPECT_EQ(conn->CursorLocation, db::adUseClient);
  // A returned recordset stands on its first row and answers late-bound calls.
  Variant rs = ca::OpenRecordset(Variant("select a, b from t1 order by a"), conn, 1);
  EXPECT_EQ(com::GetProperty(rs, "Fields", {Variant("b")}).ToString(), "x");
  EXPECT_EQ(com::GetProperty(rs, "RecordCount").ToLong(), 2);
}

TEST_F(OpenRecordsetTest, IntoClosesTheOldRecordsetAndPlacesTheNew) {
  auto conn = ca::G().gConn;
  ca::RecordsetPtr rs;
  Variant r = ca::OpenRecordsetInto(rs, Variant("select a, b from t1"), conn, 10);
  ASSERT_TRUE(rs);
  EXPECT_TRUE(r.IsEmpty());
  // The second handle keeps the first recordset alive, so its State can still be read after rs is
  // replaced.
  auto old = rs;
  r = ca::OpenRecordsetInto(rs, Variant("select a from t0"), conn, 10);
  EXPECT_EQ(old->State(), 0);  // closed
  ASSERT_TRUE(rs);
  EXPECT_TRUE(rs->Eof());
  r = ca::OpenRecordsetInto(rs, Variant("select a from t1 order by a desc"), conn, 1);
  EXPECT_FALSE(rs);
  EXPECT_EQ(r.ToLong(), 8);
  // With neither a recordset nor a value to give, rs ends up null and the result is Empty, not
  // Null.
  r = ca::OpenRecordsetInto(rs, Variant("select a, b from t0"), conn, 0);
  EXPECT_FALSE(rs);
  EXPECT_TRUE(r.IsEmpty());
  // A failing query reaches the caller, with the argument left empty.
  EXPECT_THROW(ca::OpenRecordsetInto(rs, Variant("select x from nowhere"), conn, 10), com::Error);
  EXPECT_FALSE(rs);
  EXPECT_TRUE(ca::OpenRecordsetInto(rs, Variant("select 1"), nullptr, 1).IsNull());
}

}  // namespace
