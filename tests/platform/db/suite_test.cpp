#include <fstream>
#include <utility>

#include "db_fixture.h"
#include "platform/db/suite.h"
#include "platform/db/types.h"

namespace db::testing {
namespace {

class SuiteTest : public DbFolder {
 protected:
  void SetUp() override {
    DbFolder::SetUp();
    auto c = Open();
    Ddl(*c, "CREATE TABLE CA_control (csource nvarchar(20) COLLATE SQLSRV, cid nvarchar(40) COLLATE SQLSRV,"
            " cuser nvarchar(20) COLLATE SQLSRV, ccomputer nvarchar(40) COLLATE SQLSRV, cauth nvarchar(10) COLLATE SQLSRV)");
    c->Execute("insert into CA_control (csource, cid, cuser, ccomputer) values ('sheet', 'V1', 'ann', 'PC1')");
    c->Execute("insert into CA_control (csource, cid, cuser, ccomputer) values ('edit', 'V''2', 'bob', 'PC2')");
  }
};

TEST_F(SuiteTest, SuiteDatabaseQueriesTablesAndFinds) {
  SuiteDatabase sdb;
  EXPECT_EQ(ErrorOf([&] { sdb.Open("Data Source=" + folder_ + ";Initial Catalog=missing"); }), kErrConnect);
  sdb.Open(ConnStr());
  auto rs = sdb.Query("CA_control", com::Variant(), com::Variant(3));
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ((*rs)("cuser").ToString(), "ann");  // positioned on the first row
  EXPECT_TRUE(rs->FindFirst("csource='EDIT' and cid='V''2'"));
  EXPECT_EQ(rs->Fields("cuser").Value().ToString(), "bob");
  EXPECT_FALSE(rs->FindFirst("csource='clear'"));
  EXPECT_TRUE(rs->NoMatch());
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), kErrUpdateWithoutEdit);

  // AddNew + Update keeps the current row; LastModified names the new one.
  rs->MoveFirst();
  rs->AddNew();
  rs->Fields("csource") = com::Variant("clear");
  rs->Fields("cuser") = com::Variant("cy");
  rs->Update();
  EXPECT_EQ((*rs)("cuser").ToString(), "ann");
  rs->SetBookmark(rs->LastModified());
  EXPECT_EQ((*rs)("cuser").ToString(), "cy");
  // Moving discards an edit that was not updated.
  rs->Edit();
  rs->Fields("cuser") = com::Variant("lost");
  rs->MoveFirst();
  EXPECT_EQ(Count(*sdb.AdoConnection(), "CA_control", "cuser = 'lost'"), 0);
  EXPECT_TRUE(rs->FindFirst("csource = 'clear'"));
  rs->Delete();
  EXPECT_EQ(Count(*sdb.AdoConnection(), "CA_control"), 2);
  rs->Close();
  rs->Close();
  EXPECT_EQ(rs->RecordCount(), 0);

  auto empty = sdb.Query("select * from CA_control where csource = 'none'");
  EXPECT_TRUE(empty->Eof() && empty->Bof());
  EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_F(SuiteTest, SuiteDatabaseTransactionsAndErrors) {
  SuiteDatabase sdb;
  sdb.Open(ConnStr());
  sdb.BeginTrans();
  sdb.Execute("delete from CA_control");
  sdb.Rollback();
  EXPECT_EQ(Count(*sdb.AdoConnection(), "CA_control"), 2);
  sdb.BeginTrans();
  sdb.Execute("update CA_control set cauth = '1'");
  sdb.CommitTrans();
  EXPECT_EQ(Count(*Open(), "CA_control", "cauth = '1'"), 2);
  EXPECT_NE(ErrorText([&] { sdb.Execute("update nowhere set a = 1"); }).find("nowhere"), std::string::npos);
  EXPECT_NE(ErrorText([&] { sdb.Query("select * from nowhere"); }).find("nowhere"), std::string::npos);
  SuiteDatabase closed;
  EXPECT_EQ(ErrorOf([&] { closed.Execute("select 1"); }), kErrObjectClosed);
}

// A database object on another object's open connection is that session: its transaction is the
// connection's (nesting with the owner's), and closing it leaves the connection to its owner.
TEST_F(SuiteTest, SuiteDatabaseOnAnOpenConnectionSharesItsSession) {
  ConnectionPtr owner = Open();
  SuiteDatabase sdb;
  sdb.Open(owner);
  EXPECT_TRUE(sdb.IsOpen());
  EXPECT_EQ(sdb.AdoConnection(), owner);
  sdb.BeginTrans();
  EXPECT_EQ(owner->TransactionLevel(), 1);
  EXPECT_EQ(owner->BeginTrans(), 2);
  owner->Execute("delete from CA_control");
  owner->CommitTrans();
  EXPECT_EQ(sdb.Query("select * from CA_control")->RecordCount(), 0);
  sdb.Rollback();
  EXPECT_EQ(Count(*owner, "CA_control"), 2);
  owner->Execute("create table #work (a int)");
  sdb.Execute("insert into #work (a) values (1)");
  EXPECT_EQ(owner->Execute("select count(*) as n from #work")->Value("n").ToLong(), 1);
  sdb.Close();
  EXPECT_FALSE(sdb.IsOpen());
  EXPECT_EQ(owner->State(), adStateOpen);
  owner->Close();
  SuiteDatabase onClosed;
  EXPECT_EQ(ErrorOf([&] { onClosed.Open(owner); }), kErrObjectClosed);
  EXPECT_EQ(ErrorOf([&] { onClosed.Open(ConnectionPtr()); }), kErrObjectClosed);
  EXPECT_FALSE(onClosed.IsOpen());
}

// A table opened denying others (options 1, 2 or 3) takes the write lock before it is read: while
// another session writes, that open is 3262 (the table in use) where a plain open still reads;
// held inside a transaction, it keeps the other session's writes out until the end.
TEST_F(SuiteTest, ExclusiveOpenOfATableTakesTheWriteLockFirst) {
  SuiteDatabase writer, locker;
  writer.Open(ConnStr("acc", 50));
  locker.Open(ConnStr("acc", 50));

  writer.BeginTrans();
  writer.Execute("insert into CA_control (csource, cuser) values ('clear', 'cy')");
  for (long options : {1L, 2L, 3L})
    EXPECT_EQ(ErrorOf([&] { locker.Query("CA_control", com::Variant(), com::Variant(options)); }), kErrTableInUse)
        << options;
  EXPECT_EQ(locker.Query("CA_control")->RecordCount(), 2);  // the committed rows
  EXPECT_EQ(locker.Query("CA_control", com::Variant(), com::Variant(4L))->RecordCount(), 2);  // no deny bit
  // A statement as a source takes no lock.
  EXPECT_EQ(locker.Query("select * from CA_control", com::Variant(), com::Variant(3L))->RecordCount(), 2);
  writer.CommitTrans();

  locker.BeginTrans();
  auto rs = locker.Query("CA_control", com::Variant(), com::Variant(3L));
  EXPECT_EQ(rs->RecordCount(), 3);
  // The other session's write is a locked row to it until the lock's transaction ends.
  EXPECT_EQ(ErrorOf([&] { writer.Execute("delete from CA_control"); }), kErrRecordLocked);
  rs->Close();
  locker.CommitTrans();
  writer.Execute("delete from CA_control where csource = 'clear'");
  EXPECT_EQ(Count(*Open(), "CA_control"), 2);
}

TEST_F(SuiteTest, ServerDataHelperConnectsQueriesAndRuns) {
  ServerDataHelper helper;
  EXPECT_FALSE(helper.Init("Data Source=" + folder_ + "/nowhere;Initial Catalog=acc"));
  EXPECT_FALSE(helper.Status());
  EXPECT_FALSE(helper.LastError().empty());
  EXPECT_EQ(ErrorOf([&] { helper.OpenX("select 1"); }), kErrObjectClosed);
  EXPECT_TRUE(helper.Init(ConnStr()));
  EXPECT_TRUE(helper.ExecuteX("update CA_control set cauth = 'x' where csource = 'sheet'"));
  auto rs = helper.OpenX(" select cuser from CA_control where cauth = 'x'");
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Value("cuser").ToString(), "ann");
  EXPECT_NE(ErrorText([&] { helper.ExecuteX("insert into nowhere values (1)"); }).find("nowhere"), std::string::npos);
}

TEST_F(SuiteTest, ScratchDatabaseIsCreatedAfreshWithTheModuleDdl) {
  std::string path = folder_ + "/pl_CO_KITOCATemp.mdb";
  {
    std::ofstream stale(path);
    stale << "not a database";
  }
  auto scratch = ScratchDatabase::Create(path);
  EXPECT_TRUE(scratch->Recreated());
  std::string fields;
  for (int i = 0; i < 20; ++i) fields += (i ? ", " : "") + std::string("[FIELD") + std::to_string(i) + "] memo";
  scratch->Execute("CREATE TABLE RepTitle (" + fields + ")");
  scratch->Execute("CREATE TABLE RepTail (" + fields + ")");
  scratch->Execute(std::string("CREATE TABLE DynTemplet (") + "[iType] LONG, [iX] LONG, " + "[iY] LONG, [iW] LONG, " +
                   "[iH] LONG, [cFontName] TEXT (50), " + "[iFontSize] LONG, [cText] TEXT(255), " +
                   "[iSection] LONG, [iAlignment] LONG, " + "[cFontAttr] TEXT (4))");
  EXPECT_EQ(scratch->TableNames(), (std::vector<std::string>{"DynTemplet", "RepTail", "RepTitle"}));
  auto rs = scratch->OpenRecordset("DynTemplet");
  EXPECT_EQ(rs->GetField("cFontName").Type(), adVarWChar);
  EXPECT_EQ(rs->GetField("cFontName").DefinedSize(), 50);
  EXPECT_EQ(rs->GetField("iX").Type(), adInteger);
  auto title = scratch->OpenRecordset("RepTitle");
  EXPECT_EQ(title->GetField("FIELD19").Type(), adLongVarWChar);
  title->AddNew();
  title->GetField("FIELD0") = com::Variant("007");  // a memo keeps the text as written
  title->Update();
  EXPECT_EQ(title->Value("FIELD0").ToString(), "007");
  scratch->Close();

  // A second start-up replaces the file: the tables are gone.
  auto again = ScratchDatabase::Create(path);
  EXPECT_TRUE(again->TableNames().empty());
  EXPECT_EQ(ScratchDatabase::MapJetTypes("CREATE TABLE t ([Text] TEXT, [Long] LONG)"),
            "CREATE TABLE t ([Text] nvarchar(255) COLLATE SQLSRV, [Long] int)");
  EXPECT_EQ(ScratchDatabase::MapJetTypes("insert into t values ('memo')"), "insert into t values ('memo')");
}

// The module's Jet DDL as this layer declares it: type words only, in table DDL only, never inside a
// quoted name; a TEXT with anything but a size in parentheses is left for SQLite to refuse.
TEST(ScratchDdl, MapsJetTypeWordsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"CREATE TABLE t ([Text] TEXT, [Long] LONG)", "CREATE TABLE t ([Text] nvarchar(255) COLLATE SQLSRV, [Long] int)"},
      {"  create\ttable t (a Text ( 50 ), b text(4), c memo, d LongText)",
       "  create\ttable t (a nvarchar(50) COLLATE SQLSRV, b nvarchar(4) COLLATE SQLSRV, c ntext COLLATE SQLSRV, "
       "d ntext COLLATE SQLSRV)"},
      {"ALTER TABLE t ADD n counter, s short, d double, f single, m Currency, y YESNO",
       "ALTER TABLE t ADD n INTEGER PRIMARY KEY AUTOINCREMENT, s smallint, d float, f real, m money, y bit"},
      {"create table t (textual long2, _long text(x), [a]text)",
       "create table t (textual long2, _long text(x), [a]nvarchar(255) COLLATE SQLSRV)"},
      {"create table t ([open text", "create table t ([open text"},
      {"insert into t values ('memo')", "insert into t values ('memo')"},
      {"select long from create_table", "select long from create_table"},
      {"create table t (a long /* text */, b text default 'memo' -- currency\n, c text)",
       "create table t (a int /* text */, b nvarchar(255) COLLATE SQLSRV default 'memo' -- currency\n, c nvarchar(255) "
       "COLLATE SQLSRV)"},
  };
  for (const auto& [jet, declared] : cases) EXPECT_EQ(ScratchDatabase::MapJetTypes(jet), declared) << jet;
}

}  // namespace
}  // namespace db::testing
