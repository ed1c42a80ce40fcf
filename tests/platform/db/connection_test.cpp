#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <sqlite3.h>

#include "db_fixture.h"
#include "platform/com/ascii.h"
#include "platform/com/messages.h"
#include "platform/db/command.h"
#include "platform/db/types.h"
#include "support/save_texts.h"

namespace db::testing {
namespace {

class ConnectionTest : public DbFolder {
 protected:
  void SetUp() override {
    DbFolder::SetUp();
    conn_ = Open();
    Ddl(*conn_, "CREATE TABLE item (cCode nvarchar(20) COLLATE SQLSRV PRIMARY KEY, cName nvarchar(40) COLLATE SQLSRV, iQty int)");
    Ddl(*conn_, "CREATE TABLE log (id INTEGER PRIMARY KEY AUTOINCREMENT, cText nvarchar(40) COLLATE SQLSRV)");
    conn_->Execute("insert into item (cCode, cName, iQty) values ('A01', 'Bolt', 5)");
  }
  // What the database holds, to compare before and after a failed transaction.
  std::string Snapshot(Connection& c) {
    std::string s;
    auto r = c.Run("SELECT cCode || '=' || ifnull(cName,'') || '/' || ifnull(iQty,'') FROM item ORDER BY cCode", {});
    for (auto& row : r.rows.rows) s += row[0].ToString() + ";";
    s += "log:" + std::to_string(Count(c, "log"));
    return s;
  }
  ConnectionPtr conn_;
};

// Texts are bound without a copy for the statement's run only: the values written are the texts
// bound, and a later run of the same (cached) statement never sees the earlier, freed texts.
TEST_F(ConnectionTest, BoundTextsHoldForTheRunOnly) {
  const std::string insert = "INSERT INTO log (cText) VALUES (?)";
  for (std::string text : {std::string("a text longer than any short-string buffer"), std::string("short")}) {
    std::vector<std::pair<std::string, com::Variant>> binds{{"", com::Variant(text)}};
    conn_->Run(insert, binds);
    binds.assign(1, {"", com::Variant("overwritten after the run")});
  }
  conn_->Run(insert, {});  // no value bound: null, not the last text
  auto r = conn_->Run("SELECT ifnull(cText, '<null>') FROM log ORDER BY id", {});
  ASSERT_EQ(r.rows.rows.size(), 3u);
  EXPECT_EQ(r.rows.rows[0][0].ToString(), "a text longer than any short-string buffer");
  EXPECT_EQ(r.rows.rows[1][0].ToString(), "short");
  EXPECT_EQ(r.rows.rows[2][0].ToString(), "<null>");
}

// A text run over and over is found again at once; once the statements kept were dropped (more
// texts than the connection keeps), it is prepared again, and each run sees its own values only.
TEST_F(ConnectionTest, ATextRunAgainAfterTheKeptStatementsWereDroppedRunsAfresh) {
  const std::string select = "SELECT ? || '/' || ifnull(?, '<null>')";
  auto run = [&](std::vector<std::pair<std::string, com::Variant>> binds) {
    auto r = conn_->Run(select, binds);
    return r.rows.rows.at(0).at(0).ToString();
  };
  EXPECT_EQ(run({{"", com::Variant("a")}, {"", com::Variant("b")}}), "a/b");
  EXPECT_EQ(run({{"", com::Variant("c")}, {"", com::Variant("d")}}), "c/d");
  for (int i = 0; i < 300; ++i) conn_->Run("SELECT " + std::to_string(i), {});
  EXPECT_EQ(run({{"", com::Variant("e")}, {"", com::Variant("f")}}), "e/f");
  EXPECT_EQ(run({{"", com::Variant("g")}}), "g/<null>");  // the second value not bound: Null
  EXPECT_EQ(run({{"", com::Variant("h")}, {"", com::Variant("i")}}), "h/i");
}

// A statement naming its rows one by one (a run's ten thousand line ids) is not kept between runs:
// each run prepares it again and gets its own result, through the layer and through the dialect,
// while a short text is found again at once.
TEST_F(ConnectionTest, AVeryLongStatementIsPreparedForEachRunAndNotKept) {
  std::string in;
  for (int i = 0; i < 5000; ++i) in += (in.empty() ? "'X" : ",'X") + std::to_string(i) + "'";
  const std::string longText = "SELECT count(*) FROM item WHERE cCode IN (" + in + ",'A01')";
  ASSERT_GT(longText.size(), 32u * 1024);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(conn_->Run(longText, {}).rows.rows.at(0).at(0).ToString(), "1");
    EXPECT_TRUE(conn_->LastStatementCompiled()) << run;
  }
  const std::string shortText = "SELECT count(*) FROM item WHERE cCode IN ('A01')";
  conn_->Run(shortText, {});
  conn_->Run(shortText, {});
  EXPECT_FALSE(conn_->LastStatementCompiled());
  // The same long text through the dialect twice, then one that differs only in its last id.
  const std::string update = "update item set iQty = iQty + 1 where cCode in (" + in + ",";
  for (const auto& [last, after] : std::vector<std::pair<std::string, std::string>>{
           {"'A01')", "A01=Bolt/6;log:0"}, {"'A01')", "A01=Bolt/7;log:0"}, {"'X1')", "A01=Bolt/7;log:0"}}) {
    conn_->Execute(update + last);
    EXPECT_EQ(Snapshot(*conn_), after) << last;
  }
}

// The pages a read left in the connection's cache are given back, and the rows read again are the
// same: from the file, and inside a transaction that has written (its own pages stay its own).
TEST_F(ConnectionTest, ReleasingTheCacheFreesItsPagesAndKeepsWhatIsRead) {
  for (int i = 0; i < 2000; ++i)
    conn_->Execute("insert into item (cCode, cName, iQty) values ('B" + std::to_string(i) + "', '" +
                   std::string(30, 'n') + "', " + std::to_string(i) + ")");
  auto cached = [&] {
    int used = 0, highest = 0;
    sqlite3_db_status(conn_->Handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
  };
  const std::string sum = "SELECT count(*) || '/' || sum(iQty) FROM item";
  const std::string read = conn_->Run(sum, {}).rows.rows.at(0).at(0).ToString();
  EXPECT_EQ(read, "2001/1999005");
  const int before = cached();
  conn_->ReleaseCache();
  EXPECT_LT(cached(), before / 4) << before;
  EXPECT_EQ(conn_->Run(sum, {}).rows.rows.at(0).at(0).ToString(), read);
  conn_->BeginTrans();
  conn_->Execute("update item set iQty = iQty + 1 where cCode = 'A01'");
  conn_->ReleaseCache();
  EXPECT_EQ(conn_->Run(sum, {}).rows.rows.at(0).at(0).ToString(), "2001/1999006");
  conn_->RollbackTrans();
  conn_->ReleaseCache();
  EXPECT_EQ(conn_->Run(sum, {}).rows.rows.at(0).at(0).ToString(), read);
}

// A statement kept between runs finds each named value by its name, whatever the order or the
// prefix the caller binds it with on each run. A run that binds the names of the run before, one
// for each parameter, replaces every value; any other run leaves nothing of the one before: a
// parameter it does not bind is Null ("-").
TEST_F(ConnectionTest, NamedBindsFollowTheirNamesOnEveryRun) {
  const std::string select = "SELECT coalesce(:a, '-') || '/' || coalesce(:b, '-')";
  const struct {
    std::vector<std::pair<std::string, com::Variant>> binds;
    const char* expected;
  } runs[] = {
      {{{":a", com::Variant("1")}, {":b", com::Variant("2")}}, "1/2"},
      {{{":b", com::Variant("3")}, {":a", com::Variant("4")}}, "4/3"},
      {{{"b", com::Variant("5")}, {"@a", com::Variant("6")}}, "6/5"},
      {{{":a", com::Variant("7")}, {":b", com::Variant("8")}}, "7/8"},
      {{{":a", com::Variant("9")}, {":b", com::Variant("10")}}, "9/10"},
      {{{":a", com::Variant("11")}}, "11/-"},
      {{{":a", com::Variant("12")}, {":b", com::Variant("13")}}, "12/13"},
      {{{":b", com::Variant("14")}}, "-/14"},
      {{{":a", com::Variant("15")}, {":a", com::Variant("16")}}, "16/-"},
      {{{":a", com::Variant("17")}, {":b", com::Variant("18")}}, "17/18"},
      {{{"", com::Variant("19")}, {"", com::Variant("20")}}, "19/20"},
      {{{":a", com::Variant("21")}, {":b", com::Variant("22")}}, "21/22"},
      {{}, "-/-"},
  };
  for (const auto& run : runs) {
    auto r = conn_->Run(select, run.binds);
    ASSERT_EQ(r.rows.rows.size(), 1u);
    EXPECT_EQ(r.rows.rows[0][0].ToString(), run.expected);
  }
}

// A condition's value: the first row's first value, Null without one, and the statement still
// runs to its end (an error in a later row is raised as a full read raises it).
TEST_F(ConnectionTest, ScalarIsTheFirstValueOfAStatementRunToItsEnd) {
  const struct {
    const char* sql;
    const char* expected;  // nullptr: Null
  } cases[] = {
      {"SELECT 7 AS v UNION ALL SELECT 8", "7"},
      {"SELECT cName FROM item WHERE cCode = 'A01'", "Bolt"},
      {"SELECT cName FROM item WHERE cCode = 'none'", nullptr},
      {"SELECT NULL, 5", nullptr},
      {"UPDATE item SET iQty = iQty WHERE 0", nullptr},
  };
  for (const auto& c : cases) {
    com::Variant v = conn_->Scalar(c.sql, {});
    if (c.expected) {
      EXPECT_EQ(v.ToString(), c.expected) << c.sql;
    } else {
      EXPECT_TRUE(v.IsNull()) << c.sql;
    }
  }
  EXPECT_EQ(ErrorOf([&] { conn_->Scalar("SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775807 - 1)", {}); }),
            kErrProvider);
}

// A decimal result of more digits than a double keeps is read as a Decimal, through a recordset
// (its rows kept compactly), Scalar and Run alike; one a double gives back stays a Double.
TEST_F(ConnectionTest, ADecimalOfMoreDigitsThanADoubleIsReadAsADecimal) {
  const char* sql = "select cast(1 as decimal(38,20)) / 7 as q, cast(1 as decimal(10,2)) / 4 as quarter, "
                    "-(cast(2 as decimal(38,20)) / 3) as negative";
  auto rs = conn_->Execute(sql);
  ASSERT_FALSE(rs->Eof());
  const com::Variant q = rs->Fields(0L).Value(), quarter = rs->Fields(1L).Value(), negative = rs->Fields(2L).Value();
  EXPECT_EQ(q.Type(), com::VarType::Decimal);
  EXPECT_EQ(q.ToString(), "0.14285714285714285714");
  EXPECT_EQ(q.ToDouble(), 1.0 / 7);
  EXPECT_EQ(quarter.Type(), com::VarType::Double);
  EXPECT_EQ(quarter.ToDouble(), 0.25);
  EXPECT_EQ(negative.ToString(), "-0.66666666666666666666");
  EXPECT_LT(com::Compare(negative, -0.6666).ToLong(), 0);
  // the statements as SQLite runs them: the digits' blob, and a blob of other bytes
  const char* own = "select tsql_decimal('0.14285714285714285714'), tsql_decimal('0.250000'), x'3132', "
                    "tsql_decimal('12.000')";
  const com::Variant scalar = conn_->Scalar(own, {});
  EXPECT_EQ(scalar.Type(), com::VarType::Decimal);
  EXPECT_EQ(scalar.ToString(), "0.14285714285714285714");
  const auto row = conn_->Run(own, {}).rows.rows.at(0);
  EXPECT_EQ(row.at(0).ToString(), "0.14285714285714285714");
  EXPECT_EQ(row.at(1).Type(), com::VarType::Double);
  EXPECT_EQ(row.at(2).Type(), com::VarType::String);  // "12": a double gives it back, so no decimal's blob
  EXPECT_EQ(row.at(3).ToDouble(), 12);
  // a Decimal bound as a parameter is its nearest double
  EXPECT_EQ(conn_->Scalar("select ? * 7", {{"", com::Variant::FromDigits("0.14285714285714285714")}}).ToDouble(), 1.0 / 7 * 7);
}

// A decimal column of more digits than a double keeps holds a value a double does not give back as
// the blob of its digits, and one a double gives back as the double: what a number column of the
// module holds stays a number. The statements of the dialect write it (28_decimal_digits_stored.test
// reads it back); SQLite itself tells how it holds it.
TEST_F(ConnectionTest, AWideDecimalColumnHoldsADoublesValueAsTheDouble) {
  conn_->Execute("create table wd (id int, x decimal(38,20))");
  conn_->Execute("insert into wd values (1, 0.12345678901234567890), (2, '-12345678901234567.5'), (3, 2.5), "
                 "(4, cast(1 as decimal(38,20)) / 3), (5, '0.1250000000000000000049'), (6, 12345678901234)");
  const char* kinds[] = {"blob", "blob", "real", "blob", "real", "integer"};
  for (int id = 1; id <= 6; ++id) {
    EXPECT_EQ(conn_->Scalar("select typeof(x) from wd where id = " + std::to_string(id), {}).ToString(), kinds[id - 1]) << id;
  }
  EXPECT_EQ(conn_->Scalar("select x from wd where id = 5", {}).ToDouble(), 0.125);
}

TEST_F(ConnectionTest, OpenFailuresAndState) {
  Connection c;
  EXPECT_EQ(c.State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { c.Open("Data Source=" + folder_ + "/missing;Initial Catalog=acc"); }), kErrConnect);
  EXPECT_EQ(ErrorOf([&] { c.Open("Data Source=" + folder_ + ";Initial Catalog=nosuchdb"); }), kErrConnect);
  EXPECT_EQ(ErrorOf([&] { c.Close(); }), kErrObjectClosed);
  // Keys in any case and order; the catalog under "Database".
  c.Open("database=ACC; data source=" + folder_ + ";user id=x");
  EXPECT_EQ(c.State(), adStateOpen);
  EXPECT_EQ(ErrorOf([&] { c.Open(ConnStr()); }), kErrObjectOpen);
  EXPECT_EQ(Count(c, "item"), 1);
  c.Close();
  EXPECT_EQ(c.State(), adStateClosed);
}

TEST_F(ConnectionTest, TempdbIsOneMoreDatabaseOfTheFolder) {
  auto t = Open("tempdb");
  t->Execute("create table gl_accvouch (cSign nvarchar(10))");
  t->Execute("insert into gl_accvouch values ('x')");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder_) / "tempdb.db"));
  auto again = Open("tempdb");
  EXPECT_EQ(Count(*again, "gl_accvouch"), 1);
  // An account connection has it attached from the start, so a transaction can use it.
  conn_->BeginTrans();
  conn_->Run("INSERT INTO tempdb.gl_accvouch VALUES ('y')", {});
  conn_->CommitTrans();
  EXPECT_EQ(Count(*again, "gl_accvouch"), 2);
}

// tempdb..name is the shared tempdb file, reached by the account connection and by a connection
// opened on tempdb alike; only tempdb..#name is the connection's own temporary table.
TEST_F(ConnectionTest, TempdbTablesWithoutHashAreShared) {
  auto t = Open("tempdb");
  conn_->Execute("create table tempdb..gl_face (cSign nvarchar(10))");
  conn_->Execute("insert into tempdb..gl_face values ('x')");
  EXPECT_EQ(Count(*t, "gl_face"), 1);
  EXPECT_EQ(t->Execute("select count(*) as n from tempdb..gl_face")->Value("n").ToLong(), 1);
  auto found = conn_->Execute("select object_id('tempdb..gl_face') as a, object_id('tempdb..#gl_face') as b");
  EXPECT_FALSE(found->Value("a").IsNull());
  EXPECT_TRUE(found->Value("b").IsNull());
  EXPECT_FALSE(t->Execute("select object_id('tempdb..gl_face') as a")->Value("a").IsNull());
  conn_->Execute("select 1 as k into #mine");
  EXPECT_EQ(conn_->Execute("select count(*) as n from tempdb..#mine")->Value("n").ToLong(), 1);
  EXPECT_NE(ErrorOf([&] { t->Execute("select * from tempdb..#mine"); }), 0);
}

TEST_F(ConnectionTest, OtherDatabaseIsAttachedUnderItsName) {
  CreateDatabase(folder_, "kitosystem");
  {
    auto sys = Open("kitosystem");
    Ddl(*sys, "CREATE TABLE ua_period (iYear int, iId int, dBegin datetime)");
    sys->Execute("insert into ua_period values (2026, 1, '2026-01-01')");
  }
  auto c = Open();  // the system database is attached at open, so a transaction can use it
  c->BeginTrans();
  auto r = c->Run("SELECT iId, dBegin FROM kitosystem.ua_period", {});
  ASSERT_EQ(r.rows.rows.size(), 1u);
  EXPECT_EQ(r.rows.rows[0][1].Type(), com::VarType::Date);
  auto rs = c->Execute("select iId, dBegin from kitosystem..ua_period where iYear = 2026");
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Value("dBegin").Type(), com::VarType::Date);
  c->CommitTrans();
  // Any other database of the folder attaches on first use; a missing one is a provider error.
  CreateDatabase(folder_, "other");
  c->Attach("other");
  c->Attach("OTHER");  // twice is harmless
  c->Run("CREATE TABLE other.t (a int)", {});
  auto fresh = Open();  // attaches "other" on its first use in a text
  EXPECT_EQ(fresh->Execute("select count(*) as n from other..t")->Value("n").ToLong(), 0);
  EXPECT_EQ(ErrorOf([&] { c->Attach("nowhere"); }), kErrProvider);
}

// The open reads the file's header only; the schema is read, and the system database and tempdb
// attached, before whatever the connection does first, so even a transaction begun first reaches
// them.
TEST_F(ConnectionTest, SchemaIsReadBeforeTheFirstStatement) {
  CreateDatabase(folder_, "kitosystem");
  Ddl(*Open("kitosystem"), "CREATE TABLE ua_period (iYear int, iId int)");
  Ddl(*Open("tempdb"), "CREATE TABLE shared_t (a int)");
  struct Case {
    const char* name;
    std::function<void(Connection&)> first;
  } cases[] = {
      {"transaction", [](Connection& c) { c.BeginTrans(); }},
      {"attach tempdb", [](Connection& c) { c.Attach("tempdb"); }},
      {"attach the system database", [](Connection& c) { c.Attach("KITOSYSTEM"); }},
      {"raw handle",
       [](Connection& c) {
         sqlite3_stmt* st = nullptr;
         EXPECT_EQ(sqlite3_prepare_v2(c.Handle(), "SELECT a FROM tempdb.shared_t", -1, &st, nullptr), SQLITE_OK);
         sqlite3_finalize(st);
       }},
      {"check of a text", [](Connection& c) { EXPECT_TRUE(c.Compiles("SELECT iId FROM kitosystem.ua_period")); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Open();
    k.first(*c);
    if (c->TransactionLevel() == 0) c->BeginTrans();
    c->Run("INSERT INTO tempdb.shared_t VALUES (1)", {});
    c->Run("INSERT INTO kitosystem.ua_period VALUES (2026, 1)", {});
    EXPECT_EQ(Count(*c, "item"), 1);
    c->RollbackTrans();
    EXPECT_EQ(c->Run("PRAGMA journal_mode", {}).rows.rows[0][0].ToString(), "wal");
  }
  // A database whose header reads but whose schema does not opens; its first statement fails and
  // the next one tries again.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder_ + "/spoilt.db").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE t (a int); PRAGMA writable_schema=ON; "
                      "UPDATE sqlite_master SET sql = 'CREATE TABLE t (a int' WHERE name = 't'",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  auto spoilt = Open("spoilt");
  EXPECT_EQ(spoilt->State(), adStateOpen);
  EXPECT_EQ(ErrorOf([&] { spoilt->Run("SELECT 1", {}); }), kErrProvider);
  EXPECT_EQ(ErrorOf([&] { spoilt->BeginTrans(); }), kErrProvider);
  spoilt->Close();
  // A file that is no database is refused at the open, as before.
  std::ofstream(folder_ + "/junk.db") << std::string(8192, 'x');
  Connection junk;
  EXPECT_NE(ErrorOf([&] { junk.Open(ConnStr("junk")); }), 0);
  EXPECT_EQ(junk.State(), adStateClosed);
}

TEST_F(ConnectionTest, ExecuteReturnsLastResultAndRecordsAffected) {
  long affected = 0;
  auto rs = conn_->Execute("update item set iQty = 6 where cCode = 'a01'", &affected);
  EXPECT_EQ(affected, 1);  // the collation finds "A01" from 'a01'
  EXPECT_EQ(rs->State(), adStateClosed);
  conn_->Execute("update item set iQty = 7 where cCode = 'A01   '", &affected);
  EXPECT_EQ(affected, 1);  // trailing blanks ignored
  EXPECT_EQ(conn_->Execute("select * from item", nullptr, adExecuteNoRecords), nullptr);
  rs = conn_->Execute("select cCode, iQty from item");
  ASSERT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->GetField("iQty").Value().ToLong(), 7);
  EXPECT_FALSE(rs->Updatable());
}

// A loop's results are not kept pass by pass, yet callers read what they read of the whole batch:
// the count of its last write, its last result set (and every result set, for a client that shows
// them all), and a command's count after its last result set.
TEST_F(ConnectionTest, ALoopKeepsWhatCallersReadOfItsResults) {
  const std::string loop = "declare @i int = 0\nwhile @i < 300\nbegin\n";
  const std::string end = "  set @i = @i + 1\nend";
  struct Case {
    const char* name;
    std::string batch;
    long affected;       // Connection::Execute's count
    long commandCount;   // a command's count (none once a result set came)
    long rowSets;        // result sets among the results
    const char* lastSet;  // the last result set's first value, "" for none
    size_t atMost;       // results kept
  };
  const Case cases[] = {
      {"writes only", loop + "  insert into log (cText) values ('x')\n" + end, 1, 1, 0, "", 1},
      {"a write that changes nothing last", loop + "  insert into log (cText) values ('x')\n  update item set iQty = 1 where cCode = 'none'\n" + end,
       0, 0, 0, "", 1},
      {"a result set each pass", loop + "  insert into log (cText) values ('x')\n  select @i as i\n" + end, 1, -1, 300, "299", 600},
      {"a write after the loop's result sets", loop + "  select @i as i\n" + end + "\nupdate item set iQty = 8 where cCode = 'A01'", 1, -1, 300,
       "299", 301},
      {"a write before the loop", "update item set iQty = 9 where cCode = 'A01'\n" + loop + end, 1, 1, 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn_->Execute("delete from log");
    std::vector<StatementResult> results = conn_->ExecuteBatch(c.batch);
    EXPECT_LE(results.size(), c.atMost);
    long sets = 0;
    std::string last;
    for (const auto& r : results)
      if (r.hasRows) {
        ++sets;
        last = r.rows.rows.at(0).at(0).ToString();
      }
    EXPECT_EQ(sets, c.rowSets);
    EXPECT_EQ(last, c.lastSet);
    long affected = -2;
    auto rs = conn_->Execute(c.batch, &affected);
    EXPECT_EQ(affected, c.affected);
    EXPECT_EQ(rs->State() == adStateOpen ? rs->GetField(0L).Value().ToString() : "", c.lastSet);
    Command cmd;
    cmd.ActiveConnection = conn_;
    cmd.CommandText = c.batch;
    long count = -2;
    cmd.Execute(&count);
    EXPECT_EQ(count, c.commandCount);
  }
}

// A loop's statement runs again where the connection keeps it compiled, without its text looked up.
// Between the passes of the inner loop here, 300 other statements make the connection let the
// loop's statements go (it keeps 256): each is then compiled again, never run from where it was.
// Three passes over three keys leave every key counted three times.
TEST_F(ConnectionTest, ALoopsStatementsRunRightAfterTheConnectionLetThemGo) {
  conn_->Execute("create table counter (id int primary key, n int)");
  std::string batch =
      "declare @i int, @j int\nset @i = 0\nwhile @i < 3\nbegin\n"
      "  set @j = 0\n"
      "  while @j < 3\n  begin\n"
      "    if exists (select 1 from counter where id = @j)\n"
      "      update counter set n = n + 1 where id = @j\n"
      "    else\n"
      "      insert into counter (id, n) values (@j, 1)\n"
      "    set @j = @j + 1\n"
      "  end\n";
  for (int other = 1; other <= 300; ++other)
    batch += "  update counter set n = n where id = -" + std::to_string(other) + "\n";
  batch += "  set @i = @i + 1\nend";
  conn_->Execute(batch);
  auto rs = conn_->Execute("select count(*) as keys, min(n) as low, max(n) as high from counter");
  EXPECT_EQ(rs->GetField("keys").Value().ToLong(), 3);
  EXPECT_EQ(rs->GetField("low").Value().ToLong(), 3);
  EXPECT_EQ(rs->GetField("high").Value().ToLong(), 3);
}

TEST_F(ConnectionTest, ProviderErrorCarriesEngineTextAndStatementApart) {
  try {
    conn_->Execute("select nosuchcolumn from item");
    FAIL() << "no error";
  } catch (const com::Error& e) {
    EXPECT_NE(e.Number(), 0);
    // What a user sees is the engine's message alone; the SQL goes beside it, for the log.
    EXPECT_EQ(e.Description(), "no such column: nosuchcolumn");
    EXPECT_NE(e.Sql().find("Original SQL: select nosuchcolumn from item"), std::string::npos) << e.Sql();
    EXPECT_NE(e.Sql().find("SQL: SELECT"), std::string::npos) << e.Sql();
  }
  EXPECT_EQ(conn_->LastError().number, kErrProvider);
  EXPECT_EQ(conn_->LastError().original, "select nosuchcolumn from item");
  // The step style of the module sees both apart as well.
  const com::ErrInfo info = com::Try([&] { conn_->Execute("select nosuchcolumn from item"); });
  EXPECT_EQ(info.Description, "no such column: nosuchcolumn");
  EXPECT_NE(info.Sql.find("Original SQL: select nosuchcolumn from item"), std::string::npos) << info.Sql;
  // Statements run as given (Run) report the engine's text, and the statement beside it.
  try {
    conn_->Run("SELECT \"nosuch\" FROM item", {});
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Description(), "no such column: nosuch");
    EXPECT_EQ(e.Sql(), "SQL: SELECT \"nosuch\" FROM item");
  }
  EXPECT_EQ(ErrorOf([&] { conn_->Execute("insert into item (cCode) values ('A01')"); }), kErrDuplicateKey);
  EXPECT_EQ(ErrorOf([&] { conn_->Execute("insert into item (cCode) values ('a01 ')"); }), kErrDuplicateKey);
}

// Text is stored as UTF-8 or not at all, whichever way it comes: a literal of the dialect, a text
// bound to a statement or to a command's parameter, a recordset's field; the refusal names the
// text as a message can show it, and nothing of the statement is written. A control character is
// text, and a statement kept from an earlier run or from a check of its text is looked at again.
TEST_F(ConnectionTest, OnlyUtf8TextIsStored) {
  const std::string before = Snapshot(*conn_);
  auto commandOf = [&](int type, const std::string& text) {
    Command c;
    c.ActiveConnection = conn_;
    c.CommandText = "update item set cName = ? where cCode = 'A01'";
    c.GetParameters().Append(c.CreateParameter("", type, adParamInput, 40, com::Variant(text)));
    c.Execute(nullptr, adExecuteNoRecords);
  };
  // the parameter's text bound as it is, and a text made for a parameter of another type (a BSTR)
  auto command = [&](const std::string& text) { commandOf(adVarWChar, text); };
  auto commandMade = [&](const std::string& text) { commandOf(8, text); };
  auto field = [&](const std::string& text) {
    auto rs = std::make_shared<Recordset>();
    rs->Open("select * from item", conn_, adOpenStatic, adLockOptimistic);
    rs->AddNew();
    rs->GetField("cCode") = com::Variant("B01");
    rs->GetField("cName") = com::Variant(text);
    rs->Update();
  };
  const struct {
    const char* way;
    std::function<void(const std::string&)> write;
  } ways[] = {
      {"literal", [&](const std::string& t) { conn_->Execute("insert into item (cCode, cName) values ('B01', N'" + t + "')"); }},
      {"update literal", [&](const std::string& t) { conn_->Execute("update item set cName = N'" + t + "' where cCode = 'A01'"); }},
      {"bound", [&](const std::string& t) { conn_->Run("INSERT INTO log (cText) VALUES (?)", {{"", com::Variant(t)}}); }},
      {"kept statement", [&](const std::string& t) {
         conn_->Run("INSERT INTO log (cText) VALUES (?)", {{"", com::Variant("fine")}});
         conn_->Run("DELETE FROM log WHERE cText = 'fine'", {});
         conn_->Run("INSERT INTO log (cText) VALUES (?)", {{"", com::Variant(t)}});
       }},
      {"compiled before it runs", [&](const std::string& t) {
         const std::string sql = "INSERT INTO log (cText) VALUES ('" + t + "')";
         EXPECT_TRUE(conn_->Compiles(sql));
         conn_->Run(sql, {});
       }},
      {"command", command},
      {"command, a text made for its parameter", commandMade},
      {"recordset", field},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    try {
      w.write("摘要\xFF尾");
      ADD_FAILURE() << "stored";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), kErrNotText);
      EXPECT_NE(e.Description().find("摘要\\xFF尾"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(Snapshot(*conn_), before);
  }
  // An overlong form is no text either; a control character is.
  EXPECT_EQ(ErrorOf([&] { conn_->Execute("update item set cName = N'\xC0\xAF' where cCode = 'A01'"); }), kErrNotText);
  conn_->Run("INSERT INTO log (cText) VALUES (?)", {{"", com::Variant("a\x01" "b")}});
  EXPECT_EQ(Count(*conn_, "log", "cText = 'a' || char(1) || 'b'"), 1);
}

TEST_F(ConnectionTest, TransactionsNestAndRollBack) {
  std::string before = Snapshot(*conn_);
  EXPECT_EQ(conn_->BeginTrans(), 1);
  conn_->Execute("insert into item (cCode, cName) values ('B01', 'Nut')");
  EXPECT_EQ(conn_->BeginTrans(), 2);
  conn_->Execute("insert into item (cCode, cName) values ('C01', 'Pin')");
  conn_->RollbackTrans();  // only the inner level
  EXPECT_EQ(conn_->TransactionLevel(), 1);
  EXPECT_EQ(Count(*conn_, "item"), 2);
  conn_->RollbackTrans();
  EXPECT_EQ(Snapshot(*conn_), before);
  EXPECT_EQ(ErrorOf([&] { conn_->CommitTrans(); }), kErrNoTransaction);
  EXPECT_EQ(ErrorOf([&] { conn_->RollbackTrans(); }), kErrNoTransaction);

  conn_->BeginTrans();
  conn_->Execute("insert into item (cCode) values ('D01')");
  conn_->CommitTrans();
  EXPECT_EQ(Count(*Open(), "item"), 2);  // seen by another connection
}

// A database that can grow no more (as on a full disk) fails a write with a text the user can act
// on, in the login's language; a planned full disk fails with the same number and text, and a
// failed transaction leaves what it found.
TEST_F(ConnectionTest, AFullDiskIsSaidInTheLoginsLanguageAndPlannedAlike) {
  const std::string english =
      "The database, or the disk that holds it, is full: nothing more could be written. Free space on that disk, "
      "then try again.";
  const std::string& chinese = testsupport::kDiskFull;
  const auto pages = conn_->Run("PRAGMA page_count", {}).rows.rows.at(0).at(0).ToString();
  conn_->Run("PRAGMA max_page_count = " + pages, {});
  const std::string before = Snapshot(*conn_);
  auto fill = [&] {
    InTransaction(*conn_, [&] {
      for (int i = 0; i < 200; ++i)
        conn_->Execute("insert into item (cCode, cName) values ('F" + std::to_string(i) + "', '" +
                       std::string(40, 'x') + "')");
    });
  };
  for (const bool inChinese : {false, true}) {
    SCOPED_TRACE(inChinese ? "zh-CN" : "no texts");
    if (inChinese)
      com::SetMessageSource([&](const std::string& id, std::string& text) {
        if (id != "Norv.db.full") return false;
        text = chinese;
        return true;
      });
    const std::string expected = inChinese ? chinese : english;
    const com::ErrInfo full = com::Try(fill);
    EXPECT_EQ(full.Number, kErrProvider);
    EXPECT_EQ(full.Description, expected);
    EXPECT_EQ(conn_->LastError().message, "database or disk is full");
    EXPECT_EQ(Snapshot(*conn_), before);
    AddFault(Fault::DiskFull("insert into \"?log"));
    const com::ErrInfo planned = com::Try([&] { conn_->Execute("insert into log (cText) values ('x')"); });
    EXPECT_EQ(planned.Number, full.Number);
    EXPECT_EQ(planned.Description, expected);
    EXPECT_EQ(planned.Source, full.Source);
  }
  com::SetMessageSource({});
}

TEST_F(ConnectionTest, CloseRollsBackAnOpenTransaction) {
  conn_->BeginTrans();
  conn_->Execute("insert into item (cCode) values ('Z9')");
  conn_->Close();
  EXPECT_EQ(Count(*Open(), "item", "cCode = 'Z9'"), 0);
}

TEST_F(ConnectionTest, FaultInTheMiddleOfATransactionLeavesNothing) {
  std::string before = Snapshot(*conn_);
  AddFault({"insert into log", 1, 3197, "planned failure"});
  conn_->BeginTrans();
  long number = 0;
  try {
    conn_->Execute("update item set iQty = 99 where cCode = 'A01'");
    conn_->Execute("insert into log (cText) values ('second')");
    conn_->Execute("insert into item (cCode) values ('E01')");
  } catch (const com::Error& e) {
    number = e.Number();
    conn_->RollbackTrans();
  }
  EXPECT_EQ(number, 3197);
  EXPECT_EQ(PendingFaults(), 0);
  EXPECT_EQ(Snapshot(*conn_), before);
  EXPECT_EQ(conn_->TransactionLevel(), 0);

  // The n-th match: the first two inserts pass, the third fails; the batch is one transaction.
  AddFault({"INSERT INTO LOG", 3, kErrProvider, "third"});
  conn_->BeginTrans();
  EXPECT_EQ(ErrorOf([&] {
              conn_->Execute("insert into log (cText) values ('1')");
              conn_->Execute("insert into log (cText) values ('2')");
              conn_->Execute("insert into log (cText) values ('3')");
            }),
            kErrProvider);
  EXPECT_EQ(Count(*conn_, "log"), 2);  // inside the transaction
  conn_->RollbackTrans();
  EXPECT_EQ(Snapshot(*conn_), before);
}

// A fault is planned by the module's text or by what SQLite runs: the first statement of a text is
// known by either, and counts once. The layer's own look at a table's columns (for the types of an
// expression) is none of the module's work: no fault of the text is spent on it, and the trace
// does not show it as that text.
TEST_F(ConnectionTest, AFaultIsMatchedByTheModulesTextOrTheStatementsOwnWordsNotByALookAtTheSchema) {
  const std::string text = "select cCode, iQty * 2 as twice from item where cCode = 'A01'";
  const struct {
    const char* pattern;
    int nth;
    bool fires;
  } cases[] = {
      {"^select cCode, iQty \\* 2", 1, true},  // the module's text
      {"^SELECT \"?cCode", 1, true},              // the statement's own words
      {"iQty", 2, false},                         // one statement, counted once
      {"table_info", 1, false},                   // the layer's look at item's columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto conn = Open();  // a session of its own: its look at item's columns is still to come
    std::vector<TraceEvent> events;
    SetTrace([&](const TraceEvent& e) { events.push_back(e); });
    AddFault({c.pattern, c.nth, kErrProvider, "planned"});
    const long number = ErrorOf([&] { conn->Execute(text); });
    SetTrace(nullptr);
    EXPECT_EQ(number, c.fires ? kErrProvider : 0);
    EXPECT_EQ(PendingFaults(), c.fires ? 0 : 1);
    ClearFaults();
    const bool looked = std::any_of(events.begin(), events.end(), [](const TraceEvent& e) {
      return e.statement.find("table_info") != std::string::npos;
    });
    EXPECT_TRUE(looked);
    for (const TraceEvent& e : events) {
      if (e.statement.find("table_info") != std::string::npos) {
        EXPECT_EQ(e.original, "") << e.statement;
      }
    }
  }
}

TEST_F(ConnectionTest, FaultOnCommitKeepsTheTransactionOpen) {
  conn_->BeginTrans();
  conn_->Execute("insert into log (cText) values ('x')");
  AddFault({"^commit", 1, kErrTableInUse, "commit refused"});
  EXPECT_EQ(ErrorOf([&] { conn_->CommitTrans(); }), kErrTableInUse);
  EXPECT_EQ(conn_->TransactionLevel(), 1);
  conn_->RollbackTrans();
  EXPECT_EQ(Count(*conn_, "log"), 0);
}

// The one-transaction runner does not leave a refused commit's work pending on the connection.
TEST_F(ConnectionTest, InTransactionRollsBackARefusedCommit) {
  const std::string before = Snapshot(*conn_);
  AddFault({"^commit", 1, kErrTableInUse, "commit refused"});
  EXPECT_EQ(ErrorOf([&] { InTransaction(*conn_, [&] { conn_->Execute("insert into log (cText) values ('x')"); }); }),
            kErrTableInUse);
  EXPECT_EQ(conn_->TransactionLevel(), 0);
  EXPECT_EQ(Snapshot(*conn_), before);
}

TEST_F(ConnectionTest, WriterHoldingATransactionLocksOutTheOther) {
  auto other = Open("acc", 50);
  conn_->BeginTrans();
  conn_->Execute("update item set iQty = 1 where cCode = 'A01'");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { other->Execute("update item set iQty = 2 where cCode = 'A01'"); }), kErrRecordLocked);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(40));
  EXPECT_EQ(ErrorOf([&] { other->Execute("insert into log (cText) values ('x')"); }), kErrRecordLocked);
  // A reader still sees the committed row (WAL), not the pending change.
  auto rs = other->Execute("select iQty from item where cCode = 'A01'");
  EXPECT_EQ(rs->GetField(0L).Value().ToLong(), 5);
  // A transaction of the other connection fails at its first write.
  other->BeginTrans();
  EXPECT_EQ(ErrorOf([&] { other->Execute("delete from log"); }), kErrRecordLocked);
  other->RollbackTrans();
  conn_->CommitTrans();
  other->Execute("update item set iQty = 2 where cCode = 'A01'");
  EXPECT_EQ(Count(*conn_, "item", "iQty = 2"), 1);
}

// A deferred transaction that has read cannot write once another connection committed: the write
// is refused as locked at once, and running it again inside the same transaction never succeeds;
// only a new transaction does. A transaction begun for writing holds the write lock from its
// start, so that the other connection waits (and is refused) instead, and every step inside can
// be retried where it failed.
TEST_F(ConnectionTest, AWriteTransactionKeepsItsReadsTrueUntilItWrites) {
  auto other = Open("acc", 50);
  conn_->BeginTrans();
  EXPECT_EQ(Count(*conn_, "item"), 1);
  other->Execute("insert into log (cText) values ('meanwhile')");
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ(ErrorOf([&] { conn_->Execute("insert into log (cText) values ('mine')"); }), kErrRecordLocked)
        << attempt;
  conn_->RollbackTrans();
  conn_->BeginTrans();
  conn_->Execute("insert into log (cText) values ('mine')");
  conn_->CommitTrans();
  EXPECT_EQ(Count(*other, "log"), 2);

  EXPECT_EQ(conn_->BeginTrans(TransactionMode::Write), 1);
  EXPECT_EQ(Count(*conn_, "log"), 2);
  EXPECT_EQ(ErrorOf([&] { other->Execute("insert into log (cText) values ('refused')"); }), kErrRecordLocked);
  conn_->Execute("insert into log (cText) values ('after the read')");
  conn_->CommitTrans();
  other->Execute("insert into log (cText) values ('once it ended')");
  EXPECT_EQ(Count(*conn_, "log"), 4);
  EXPECT_EQ(Count(*conn_, "log", "cText = 'refused'"), 0);

  // The same through the one-transaction runner.
  InTransaction(*conn_, [&] {
    EXPECT_EQ(ErrorOf([&] { other->Execute("delete from log"); }), kErrRecordLocked);
    conn_->Execute("delete from log where cText = 'mine'");
  }, TransactionMode::Write);
  EXPECT_EQ(Count(*other, "log"), 3);
}

// Beginning for writing while another connection writes waits its busy time-out and is refused as
// the table in use, leaving no transaction open; once the other has ended it begins. An inner
// level takes the lock where the outer one has not yet; attached databases stay free to others.
TEST_F(ConnectionTest, BeginningForWritingWaitsForTheWriterAndLeavesNothingOpen) {
  auto writer = Open("acc", 50);
  auto slow = Open("acc", 60);
  writer->BeginTrans();
  writer->Execute("insert into log (cText) values ('writer')");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { slow->BeginTrans(TransactionMode::Write); }), kErrTableInUse);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
  EXPECT_EQ(slow->TransactionLevel(), 0);
  EXPECT_EQ(ErrorOf([&] { slow->RollbackTrans(); }), kErrNoTransaction);
  // Nested: the savepoint is given back with the refusal, the outer level stays.
  slow->BeginTrans();
  EXPECT_EQ(ErrorOf([&] { slow->BeginTrans(TransactionMode::Write); }), kErrTableInUse);
  EXPECT_EQ(slow->TransactionLevel(), 1);
  slow->RollbackTrans();
  writer->CommitTrans();

  slow->BeginTrans();
  EXPECT_EQ(slow->BeginTrans(TransactionMode::Write), 2);
  EXPECT_EQ(ErrorOf([&] { writer->Execute("insert into log (cText) values ('x')"); }), kErrRecordLocked);
  // tempdb, attached to both, is not locked by the account database's write transaction.
  Ddl(*writer, "CREATE TABLE tempdb.t_free (x int)");
  Ddl(*writer, "INSERT INTO tempdb.t_free VALUES (1)");
  EXPECT_EQ(Count(*slow, "tempdb.t_free"), 1);
  slow->CommitTrans();
  slow->CommitTrans();
  EXPECT_EQ(slow->TransactionLevel(), 0);

  // A database without a table has nothing to lock: the transaction begins as it would deferred.
  CreateDatabase(folder_, "bare");
  auto bare = Open("bare");
  EXPECT_EQ(bare->BeginTrans(TransactionMode::Write), 1);
  bare->CommitTrans();
}

TEST_F(ConnectionTest, TraceSeesStatementsWhenSwitchedOn) {
  std::vector<TraceEvent> events;
  conn_->Execute("select 1");
  EXPECT_FALSE(TraceEnabled());
  SetTrace([&](const TraceEvent& e) { events.push_back(e); });
  conn_->Execute("update item set iQty = 3");
  ErrorOf([&] { conn_->Execute("select * from nowhere"); });
  SetTrace(nullptr);
  conn_->Execute("select 2");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].original, "update item set iQty = 3");
  EXPECT_NE(events[0].statement.find("iQty"), std::string::npos);
  EXPECT_EQ(events[0].rowsAffected, 1);
  EXPECT_EQ(events[0].database, "acc");
  EXPECT_EQ(events[1].errorNumber, kErrProvider);
}

// The access trace sees what a statement reads and writes, column by column and through a view,
// also of a statement compiled and kept before the trace was switched on; nothing once it is off.
TEST_F(ConnectionTest, AccessTraceSeesWhatEachStatementReadsAndWrites) {
  Ddl(*conn_, "CREATE VIEW named AS SELECT cCode, cName FROM item");
  const std::string read = "SELECT iQty FROM item WHERE cCode = 'A01'";
  conn_->Run(read, {});  // compiled and kept untraced
  std::vector<AccessEvent> events;
  SetAccessTrace([&](const AccessEvent& e) { events.push_back(e); });
  conn_->Run(read, {});
  conn_->Execute("update item set cName = 'Nut' where iQty > 0");
  conn_->Run("SELECT cName FROM named", {});
  conn_->Run("INSERT INTO log (cText) VALUES ('x')", {});
  SetAccessTrace(nullptr);
  conn_->Run("SELECT cName FROM item", {});
  std::set<std::string> seen;
  for (const AccessEvent& e : events) {
    if (e.table.rfind("sqlite_", 0) == 0) continue;
    const char* kind[] = {"read", "insert", "update", "delete"};
    seen.insert(std::string(kind[static_cast<int>(e.access)]) + " " + e.database + "." + e.table + "." + e.column +
                (e.through.empty() ? "" : " through " + e.through));
    EXPECT_EQ(e.catalog, "acc");
    EXPECT_FALSE(e.statement.empty()) << e.table;
  }
  // A view's read is the view's column and what it reads of its tables.
  EXPECT_EQ(seen, (std::set<std::string>{"read main.item.iQty", "read main.item.cCode", "update main.item.cName",
                                         "read main.named.cName", "read main.item.cName through named",
                                         "read main.item.cCode through named", "insert main.log."}));
}

// What the dialect knows of a table's declared types is read again after the schema changes,
// through the dialect or around it.
TEST_F(ConnectionTest, StorageFollowsASchemaChangedAroundTheDialect) {
  Ddl(*conn_, "CREATE TABLE amt (k int, v money)");
  conn_->Execute("insert into amt (k, v) values (1, 1.23456)");
  Ddl(*conn_, "DROP TABLE amt");
  Ddl(*conn_, "CREATE TABLE amt (k int, v decimal(9,1))");
  conn_->Execute("insert into amt (k, v) values (1, 1.23456)");
  EXPECT_EQ(Count(*conn_, "amt", "v = 1.2"), 1);
  conn_->Execute("drop table amt\ncreate table amt (k int, v int)");
  EXPECT_EQ(ErrorText([&] { conn_->Execute("insert into amt (k, v) values (1, 3e9)"); })
                .rfind("Arithmetic overflow error converting expression to data type int.", 0),
            0u);
}

// An alter view that gives a view the definition it already has leaves the schema's version as it
// is (other connections need not read the schema again); any other alter view replaces the view,
// and one of a view that does not exist fails as before.
TEST_F(ConnectionTest, AlterViewToItsOwnDefinitionLeavesTheSchemaAlone) {
  auto version = [](Connection& c) { return c.Run("PRAGMA schema_version", {}).rows.rows[0][0].ToLong(); };
  auto other = Open();
  conn_->Execute("create view v_items as select cCode from item");
  EXPECT_EQ(version(*other), version(*conn_));
  struct Case {
    const char* name;
    std::string sql;
    bool changes;
  } cases[] = {
      {"another column", "alter view v_items as select cCode, cName from item", true},
      {"same text", "alter view v_items as select cCode, cName from item", false},
      {"same text, twice in a batch",
       "alter view v_items as select cCode, cName from item\nalter view v_items as select cCode, cName from item", false},
      {"back again", "alter view v_items as select cCode from item", true},
      {"name in other case", "alter view V_ITEMS as select cCode from item", true},
  };
  size_t resultsOfOne = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const long before = version(*conn_);
    std::vector<StatementResult> results = conn_->ExecuteBatch(k.sql);
    if (resultsOfOne == 0) resultsOfOne = results.size();
    EXPECT_EQ(results.size(), resultsOfOne * (k.sql.find('\n') == std::string::npos ? 1 : 2));
    for (const auto& r : results) EXPECT_FALSE(r.hasRows);
    EXPECT_EQ(version(*conn_) != before, k.changes);
    EXPECT_EQ(version(*other), version(*conn_));
    EXPECT_EQ(other->Execute("select count(*) as n from v_items")->Value("n").ToLong(), Count(*conn_, "item"));
  }
  EXPECT_NE(ErrorText([&] { conn_->Execute("alter view v_none as select cCode from item"); }).find("Invalid object name 'v_none'"),
            std::string::npos);
}

// "select … into" fills its table inside the engine: no statement hands more than one row to the
// layer, whether the columns are typed by the base table, by the text or by their values.
TEST_F(ConnectionTest, SelectIntoKeepsTheRowsInTheEngine) {
  conn_->Execute("insert into item (cCode, cName, iQty) values ('B02', 'Nut', 7), ('C03', NULL, 9)");
  std::vector<TraceEvent> events;
  SetTrace([&](const TraceEvent& e) { events.push_back(e); });
  struct Case {
    const char* text;
    const char* check;  // the copied rows, as "code:qty;"
    const char* types;  // declared types of the new table's columns
  } cases[] = {
      {"select cCode, iQty into #a from item order by cCode desc", "C03:9;B02:7;A01:5;", "nvarchar(20),int"},
      {"select cCode, iQty * 2 as q, identity(int,1,1) as n into #b from item order by iQty desc",
       "C03:18;B02:14;A01:10;", "nvarchar(20),int,integer"},
      {"select cCode, cast(iQty as float) / 2 as q into #c from item where iQty > 5", "B02:3.5;C03:4.5;",
       "nvarchar(20),float"},
      {"select cCode, cName + 'x' as q into #d from item", "A01:Boltx;B02:Nutx;C03:;", "nvarchar(20),nvarchar(4000)"},
      // typed as SQL Server types the expression, whatever its values: a float, with Nulls only too
      {"select cCode, case when iQty > 6 then iQty * 1.5e0 end as q into #e from item order by cCode",
       "A01:;B02:10.5;C03:13.5;", "nvarchar(20),float"},
      {"select cCode, case when iQty < 0 then iQty * 1.5e0 end as q into #f from item order by cCode",
       "A01:;B02:;C03:;", "nvarchar(20),float"},
      // typed by the first value that is not Null, further down, where the text does not tell the
      // type (a text added to a number, whose "+" the values decide)
      {"select cCode, case when iQty > 6 then iQty * 1.5e0 + '0' end as q into #h from item order by cCode",
       "A01:;B02:10.5;C03:13.5;", "nvarchar(20),float"},
      // a decimal the text tells is declared as SQL Server types it, whatever its values
      {"select cCode, case when iQty < 0 then iQty * 1.5 end as q into #g from item order by cCode",
       "A01:;B02:;C03:;", "nvarchar(20),decimal(13,1)"},
  };
  for (const Case& c : cases) {
    events.clear();
    long affected = 0;
    conn_->Execute(c.text, &affected);
    EXPECT_EQ(affected, 3 - (std::string(c.text).find("where") != std::string::npos ? 1 : 0)) << c.text;
    for (const auto& e : events)  // the dialect's look-ups of declared types aside
      if (e.statement.rfind("PRAGMA", 0) != 0) {
        EXPECT_LE(e.rows, 1) << c.text << "\n" << e.statement;
      }
    std::string table = std::string(c.text).substr(std::string(c.text).find("into ") + 5, 2);
    auto rs = conn_->Execute("select * from " + table + (table == "#b" ? " order by n" : ""));
    std::string rows;
    for (; !rs->Eof(); rs->MoveNext())
      rows += rs->Fields(0L).Value().ToString() + ":" +
              (rs->Fields(1L).Value().IsNull() ? "" : rs->Fields(1L).Value().ToString()) + ";";
    EXPECT_EQ(rows, c.check) << c.text;
    std::string types;
    auto info = conn_->Run("SELECT type FROM pragma_table_info('" + table + "', 'temp')", {});
    for (auto& row : info.rows.rows) types += (types.empty() ? "" : ",") + com::AsciiLower(row[0].ToString());
    EXPECT_EQ(types, c.types) << c.text;
  }
  SetTrace(nullptr);
}

// A select into whose rows fail after the first (a conversion of the second row) leaves no table,
// whether its column is typed by the text or by its values.
TEST_F(ConnectionTest, SelectIntoThatFailsLeavesNoTable) {
  conn_->Execute("insert into item (cCode, cName, iQty) values ('B02', 'Nut', 7), ('C03', NULL, 9)");
  for (const char* text : {
           "select cCode, cast(case when cCode = 'A01' then '1' else cName end as int) as q into #g from item "
           "order by cCode",
           "select cCode, case when cCode = 'A01' then 1 else cast(cName as int) end as q into #g from item "
           "order by cCode",
       }) {
    EXPECT_NE(ErrorText([&] { conn_->Execute(text); }).find("Conversion failed"), std::string::npos) << text;
    std::string after = ErrorText([&] { conn_->Execute("select * from #g"); });
    EXPECT_NE(after.find("no such table: temp.#g"), std::string::npos) << text << "\n" << after;
  }
}

TEST_F(ConnectionTest, RunBindsByNameAndPosition) {
  auto r = conn_->Run("SELECT ? || ?", {{"", com::Variant("x")}, {"", com::Variant("y")}});
  EXPECT_EQ(r.rows.rows[0][0].ToString(), "xy");
  r = conn_->Run("SELECT :a + @b", {{"a", com::Variant(1)}, {"@b", com::Variant(2)}, {"unused", com::Variant(9)}});
  EXPECT_EQ(r.rows.rows[0][0].ToLong(), 3);
  auto d = conn_->Run("SELECT ?", {{"", com::Variant::FromDate(46027.5)}});
  EXPECT_EQ(d.rows.rows[0][0].ToString(), "2026-01-05 12:00:00");
}


// A row store grows from a few rows to many chunks, and its texts from small blocks to full ones
// and to blocks of their own, keeping every value where it was put.
TEST(RowStoreTest, KeepsEveryValueAsItGrows) {
  RowStore store(3);
  auto text = [](size_t i) { return std::string(i % 7 == 0 ? 0 : i % 700 == 1 ? 20000 : i % 90, char('a' + i % 26)); };
  const size_t rows = 2500;
  for (size_t i = 0; i < rows; ++i) {
    size_t r = store.AddRow();
    ASSERT_EQ(r, i);
    store.Set(r, 0, com::Variant(static_cast<int>(i)));
    store.Set(r, 1, com::Variant(text(i)));
    if (i % 5) store.Set(r, 2, com::Variant(i * 0.5));
    if (i == 9) {  // values already read stay as they were while the store grows
      EXPECT_EQ(store.Get(3, 1).ToString(), text(3));
    }
  }
  ASSERT_EQ(store.Size(), rows);
  for (size_t i = 0; i < rows; ++i) {
    ASSERT_EQ(store.Get(i, 0).NumRaw(), static_cast<double>(i)) << i;
    ASSERT_EQ(store.Get(i, 1).ToString(), text(i)) << i;
    if (i % 5) {
      ASSERT_EQ(store.Get(i, 2).NumRaw(), i * 0.5) << i;
    } else {
      ASSERT_TRUE(store.Get(i, 2).IsNull()) << i;
    }
  }
}

// Texts whose length takes one, two or three bytes before them in the arena, whole numbers as a
// Variant holds them, and values written over ones already there.
TEST(RowStoreTest, KeepsTextsOfEveryLengthAndNumbersAsVariantsHoldThem) {
  RowStore store(2);
  const size_t lengths[] = {0, 1, 127, 128, 129, 16383, 16384, 16385, 70000};
  for (size_t n : lengths) {
    size_t r = store.AddRow();
    store.SetText(r, 0, std::string(n, static_cast<char>('a' + n % 26)));
    store.SetWhole(r, 1, static_cast<long long>(n) - 35000);
  }
  for (size_t r = 0; r < std::size(lengths); ++r) {
    com::Variant v = store.Get(r, 0);
    ASSERT_EQ(v.Type(), com::VarType::String) << lengths[r];
    ASSERT_EQ(v.StrRef(), std::string(lengths[r], static_cast<char>('a' + lengths[r] % 26))) << lengths[r];
    com::Variant w = store.Get(r, 1);
    EXPECT_EQ(w.Type(), com::VarType::Long);
    EXPECT_EQ(w.NumRaw(), static_cast<double>(lengths[r]) - 35000);
  }
  const long long wholes[] = {2147483647LL, 2147483648LL, -2147483648LL, -2147483649LL, 9007199254740993LL};
  size_t r = store.AddRow();
  for (long long n : wholes) {
    store.SetWhole(r, 0, n);
    com::Variant expected(n);
    EXPECT_EQ(store.Get(r, 0).Type(), expected.Type()) << n;
    EXPECT_EQ(store.Get(r, 0).NumRaw(), expected.NumRaw()) << n;
    EXPECT_EQ(store.NumberAt(r, 0), expected.NumRaw()) << n;
  }
  store.SetText(r, 1, "text");
  store.SetNull(r, 1);
  EXPECT_TRUE(store.Get(r, 1).IsNull());
  EXPECT_EQ(store.NumberAt(r, 1), 0);
  store.Set(r, 1, com::Variant());  // Empty is kept as Null
  EXPECT_TRUE(store.Get(r, 1).IsNull());
  long error = 0;
  try {
    store.Set(r, 1, com::Variant::Array({}));
  } catch (const com::Error& e) {
    error = e.Number();
  }
  EXPECT_EQ(error, 13);
}

// Reading a value straight into a row store (and hashing it on the way) gives what ReadColumn and
// HashStored give, for every kind of column and every class of stored value, errors included.
TEST_F(ConnectionTest, ValuesReadIntoARowStoreAreThoseReadAsVariants) {
  Ddl(*conn_, "CREATE TABLE anyv (k int, v)");
  conn_->Execute(
      "insert into anyv values (1, NULL), (2, 7), (3, -40000), (4, 3000000000), (5, 9007199254740993),"
      " (6, 2.5), (7, 0.0), (8, 'TRUE'), (9, 'false'), (10, ' 12'), (11, '2026-01-05'),"
      " (12, '2026-01-05 10:30:00'), (13, 'not a date'), (14, ''), (15, -1e300), (16, 40000.75)");
  conn_->Run("INSERT INTO anyv VALUES (17, x'41626300'), (18, x'31'), (19, ?)", {{"", com::Variant(std::string(300, 'x'))}});
  const ValueKind kinds[] = {ValueKind::ByValue, ValueKind::Long,     ValueKind::Integer, ValueKind::Boolean,
                             ValueKind::Double,  ValueKind::Currency, ValueKind::Date,    ValueKind::String};
  sqlite3* h = conn_->Handle();
  for (ValueKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    struct Read {
      com::Variant value;
      long error = 0;
      uint64_t hash = 0;
    };
    std::vector<Read> expected, got;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT v FROM anyv ORDER BY k", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Read e;
      e.hash = HashStored(kRowHashSeed, stmt, 0);
      e.error = ErrorOf([&] { e.value = ReadColumn(stmt, 0, kind); });
      expected.push_back(e);
    }
    sqlite3_reset(stmt);
    RowStore store(1);
    struct Cell final : ValueSink {
      RowStore* store;
      size_t row = 0;
      void Null() override { store->SetNull(row, 0); }
      void Number(com::VarType type, double value) override { store->SetNumber(row, 0, type, value); }
      void Whole(long long value) override { store->SetWhole(row, 0, value); }
      void Text(std::string_view text) override { store->SetText(row, 0, text); }
      void Decimal(std::string_view digits) override { store->CellsOf(row).SetDecimal(0, digits); }
    } cell;
    cell.store = &store;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Read g;
      cell.row = store.AddRow();
      g.hash = kRowHashSeed;
      g.error = ErrorOf([&] { ReadColumnInto(stmt, 0, kind, cell, &g.hash); });
      if (!g.error) g.value = store.Get(cell.row, 0);
      got.push_back(g);
    }
    sqlite3_finalize(stmt);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(got[i].error, expected[i].error);
      EXPECT_EQ(got[i].hash, expected[i].hash);
      if (expected[i].error) continue;
      EXPECT_EQ(got[i].value.Type(), expected[i].value.Type());
      EXPECT_EQ(got[i].value.StrRef(), expected[i].value.StrRef());
      EXPECT_EQ(got[i].value.NumRaw(), expected[i].value.NumRaw());
    }
  }
}

// A recordset's read (rows into a row store, with the hashes an update's check wants) gives each
// cell what ReadColumn gives and each row the hash of its stored values (HashStored), whether the
// row keeps its hash or it is made from the cells; a value that cannot be read fails the read
// with ReadColumn's error. Every declared kind of column over every class of stored value: dates
// spelt canonically or not, before 1899 with a time, not dates at all.
TEST_F(ConnectionTest, RowsReadForARecordsetAreThoseReadAsVariantsWithTheirStoredHash) {
  Ddl(*conn_, "CREATE TABLE src (k int, v)");
  conn_->Execute(
      "insert into src values (1, NULL), (2, 7), (3, -40000), (4, 3000000000), (5, 2.5), (6, 'TRUE'),"
      " (7, ' 12'), (8, '2026-01-05'), (9, '2026-01-05 10:30:00'), (10, '2026-1-5'),"
      " (11, '2026-01-05 00:00:00'), (12, '2026/01/05'), (13, '1850-06-01 06:00:00'), (14, 'not a date'),"
      " (15, ''), (16, 40000.75), (17, '0050-01-01'), (18, '2026-02-30'), (19, ' 2026-01-05')");
  conn_->Run("INSERT INTO src VALUES (20, x'41626300'), (21, ?)", {{"", com::Variant(std::string(300, 'x'))}});
  // More places than money keeps (rounded as a Currency rounds), beyond a Currency, a smallint's edges.
  conn_->Execute("insert into src values (22, 1.23456), (23, 0.00015), (24, -0.00005), (25, 1e300),"
                 " (26, -922337203685477.5), (27, 32767), (28, -32768), (29, 32768)");
  // A bit's usual values, a Long's edges, texts with trailing blanks and of several bytes a character.
  conn_->Execute("insert into src values (30, 0), (31, 1), (32, -1), (33, 2147483647), (34, -2147483648),"
                 " (35, -2147483649), (36, 'A01  '), (37, N'结转 人工 '), (38, 0.5), (39, -0.0)");
  Ddl(*conn_, "CREATE TABLE typed (k int, vAny, vInt int, vSmall smallint, vBit bit, vReal float, vMoney money,"
              " vDate datetime, vText nvarchar(20))");
  Ddl(*conn_, "INSERT INTO typed SELECT k, v, v, v, v, v, v, v, v FROM src");
  const std::string select = "SELECT k, vAny, vInt, vSmall, vBit, vReal, vMoney, vDate, vText FROM typed WHERE k = ";
  sqlite3* h = conn_->Handle();
  // Written past the store's rules, as an older version or another program may have left them.
  ASSERT_EQ(sqlite3_exec(h, "UPDATE typed SET vMoney = (SELECT v FROM src WHERE src.k = typed.k) WHERE k >= 22", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  for (int k = 1; k <= 39; ++k) {
    SCOPED_TRACE(k);
    const std::string sql = select + std::to_string(k);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int ncol = sqlite3_column_count(stmt);
    uint64_t hash = kRowHashSeed;
    for (int i = 1; i < ncol; ++i) hash = HashStored(hash, stmt, i);
    std::vector<com::Variant> expected;
    long expectedError = 0;
    for (int i = 0; i < ncol && !expectedError; ++i) {
      const char* decl = sqlite3_column_decltype(stmt, i);
      expectedError = ErrorOf([&] { expected.push_back(ReadColumn(stmt, i, ColumnTypeOf(decl ? decl : "").kind)); });
    }
    sqlite3_finalize(stmt);

    Connection::QueryResult q;
    EXPECT_EQ(ErrorOf([&] { q = conn_->Query(sql, {}, true, true, true, 1); }), expectedError);
    // A listing's read (no hashes) fails alike.
    if (expectedError) {
      EXPECT_EQ(ErrorOf([&] { conn_->Query(sql, {}, false, true, true, 0); }), expectedError);
      continue;
    }
    ASSERT_TRUE(q.values);
    ASSERT_EQ(q.values->Size(), 1u);
    for (int i = 0; i < ncol; ++i) {
      SCOPED_TRACE(i);
      const com::Variant got = q.values->Get(0, static_cast<size_t>(i));
      EXPECT_EQ(got.Type(), expected[static_cast<size_t>(i)].Type());
      EXPECT_EQ(got.StrRef(), expected[static_cast<size_t>(i)].StrRef());
      EXPECT_EQ(got.NumRaw(), expected[static_cast<size_t>(i)].NumRaw());
    }
    // Read without the hashes (a read-only listing), each cell holds the same, as a listing reads
    // it from the store.
    Connection::QueryResult plain = conn_->Query(sql, {}, false, true, true, 0);
    ASSERT_TRUE(plain.values);
    ASSERT_EQ(plain.values->Size(), 1u);
    for (int i = 0; i < ncol; ++i) {
      SCOPED_TRACE(i);
      const com::Variant& want = expected[static_cast<size_t>(i)];
      const size_t col = static_cast<size_t>(i);
      EXPECT_EQ(plain.values->TypeAt(0, col), want.Type());
      EXPECT_EQ(plain.values->TextAt(0, col), want.StrRef());
      EXPECT_EQ(plain.values->NumberAt(0, col), want.NumRaw());
    }
    uint64_t kept = q.hashes.Get(0);
    if (kept == RowHashes::kNone) {
      kept = kRowHashSeed;
      for (int i = 1; i < ncol; ++i) kept = q.values->HashAsStored(kept, 0, static_cast<size_t>(i));
      kept &= kRowHashBits;
    }
    EXPECT_EQ(kept, hash & kRowHashBits);
  }
}

// A money column's whole amounts, kept as integers, read into a listing's store: each cell holds
// the Currency of its value, as the rounding of a Currency makes it, on both sides of the size up
// to which the read takes them as they stand, up to the largest Currency.
TEST_F(ConnectionTest, WholeAmountsReadIntoAListingAreTheirCurrency) {
  Ddl(*conn_, "CREATE TABLE whole (k int, v money)");
  const long long amounts[] = {0,           1,           -7,           8,           399999999999,
                               -399999999999, 400000000000, -400000000000, 400000000001, 123456789012345,
                               922337203685477, -922337203685477};
  sqlite3* h = conn_->Handle();
  for (size_t k = 0; k < std::size(amounts); ++k) {
    const std::string sql = "INSERT INTO whole VALUES (" + std::to_string(k) + ", " + std::to_string(amounts[k]) + ")";
    ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ASSERT_EQ(conn_->Scalar("SELECT count(*) FROM whole WHERE typeof(v) = 'integer'", {}).ToLong(),
            static_cast<long>(std::size(amounts)));
  Connection::QueryResult plain = conn_->Query("SELECT v FROM whole ORDER BY k", {}, false, true, true, 0);
  ASSERT_TRUE(plain.values);
  ASSERT_EQ(plain.values->Size(), std::size(amounts));
  for (size_t k = 0; k < std::size(amounts); ++k) {
    SCOPED_TRACE(amounts[k]);
    const com::Variant want = com::Variant::Currency(static_cast<double>(amounts[k]));
    EXPECT_EQ(plain.values->TypeAt(k, 0), com::VarType::Currency);
    EXPECT_EQ(std::bit_cast<uint64_t>(plain.values->NumberAt(k, 0)), std::bit_cast<uint64_t>(want.NumRaw()));
    EXPECT_EQ(plain.values->Get(k, 0).ToString(), want.ToString());
  }
}

}  // namespace
}  // namespace db::testing
