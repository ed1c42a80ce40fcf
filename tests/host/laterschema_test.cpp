// A company made before the account database gained its later tables and columns: start-up adds
// them, as the schema declares them, and leaves a company that has them untouched.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo.h"
#include "host/laterschema.h"
#include "host/startup.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/result.h"
#include "platform/server/server.h"
#include "platform/db/diagnostics.h"

namespace {

using host_test::DemoFolder;

// SQL without its comments, each run of blanks one blank, none inside or before brackets and commas.
std::string Normal(const std::string& sql) {
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql.compare(i, 2, "--") == 0) {
      i = sql.find('\n', i);
      if (i == std::string::npos) break;
    }
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    const bool tight = c == ',' || c == ')' || (!out.empty() && (out.back() == '(' || out.back() == ','));
    if (blank && !out.empty() && !tight) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The CREATE TABLE statement of `table` in the account schema's scripts, normalised; "" when none.
std::string DeclaredTable(const std::string& table) {
  for (const auto& e : std::filesystem::directory_iterator(MORVANE_DB_DIR "/schema/account")) {
    std::ostringstream text;
    text << std::ifstream(e.path()).rdbuf();
    const std::string script = Normal(text.str());
    const std::string head = "CREATE TABLE " + table + " (";
    const size_t at = script.find(head);
    if (at == std::string::npos) continue;
    int depth = 0;
    for (size_t i = at + head.size() - 1; i < script.size(); ++i) {
      depth += script[i] == '(' ? 1 : script[i] == ')' ? -1 : 0;
      if (depth == 0) return script.substr(at, i + 1 - at);
    }
  }
  return "";
}

// The CREATE TRIGGER statement named `name` in the account schema's scripts, normalised, without
// its closing semicolon; "" when none.
std::string DeclaredTrigger(const std::string& name) {
  for (const auto& e : std::filesystem::directory_iterator(MORVANE_DB_DIR "/schema/account")) {
    std::ostringstream text;
    text << std::ifstream(e.path()).rdbuf();
    const std::string script = Normal(text.str());
    const size_t at = script.find("CREATE TRIGGER " + name + " ");
    if (at == std::string::npos) continue;
    const size_t end = script.find("; END;", at);
    return end == std::string::npos ? "" : script.substr(at, end + 5 - at);
  }
  return "";
}

TEST(LaterSchema, EachTableAndColumnIsTheSchemasDeclaration) {
  for (const auto& t : ca::kCountedTables)
    for (const ca::CountTrigger& trigger : ca::CountTriggers(t)) {
      SCOPED_TRACE(trigger.name);
      EXPECT_EQ(Normal(trigger.definition), DeclaredTrigger(trigger.name));
    }
  for (const auto& t : ca::kLaterTables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(Normal(t.definition), DeclaredTable(t.name));
  }
  for (const auto& c : ca::kLaterColumns) {
    SCOPED_TRACE(c.name);
    const std::string table = DeclaredTable(c.table), column = std::string(c.name) + " " + c.type;
    ASSERT_FALSE(table.empty());
    // A whole definition of the table's: after its bracket or a comma, before a comma or its end.
    const size_t at = table.find(column);
    ASSERT_NE(at, std::string::npos) << table;
    EXPECT_TRUE(table[at - 1] == '(' || table[at - 1] == ',');
    EXPECT_TRUE(table[at + column.size()] == ',' || table[at + column.size()] == ')');
  }
}

class LaterSchemaStart : public DemoFolder {
 public:
  // The later table's columns and the later column, as SQLite keeps them.
  std::vector<std::string> Shape() {
    db::Connection conn;
    conn.Open(server::ConnectionString(dir_, server::kAccountCatalog));
    std::vector<std::string> out;
    for (const char* sql : {"SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('CA_LineChange') ORDER BY cid",
                            "SELECT name, type FROM pragma_table_info('pl_CO_CA_SPDf') WHERE name = 'iCalAmo'"})
      for (const auto& row : conn.Run(sql, {}).rows.rows) {
        std::string joined;
        for (const auto& v : row) joined += (joined.empty() ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToString());
        out.push_back(joined);
      }
    return out;
  }
  // A query in SQLite's own words on the account database: its rows, values joined by "|".
  std::vector<std::string> Sqlite(const std::string& sql) {
    db::Connection conn;
    conn.Open(server::ConnectionString(dir_, server::kAccountCatalog));
    std::vector<std::string> out;
    for (const auto& row : conn.Run(sql, {}).rows.rows) {
      std::string joined;
      for (const auto& v : row) joined += (joined.empty() ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToString());
      out.push_back(joined);
    }
    return out;
  }
  std::string SqliteValue(const std::string& sql) {
    const auto rows = Sqlite(sql);
    return rows.empty() ? "(none)" : rows[0];
  }
  // The statements of a start-up that change the account database's tables (the scratch print
  // database of each start is made afresh).
  std::vector<std::string> StartUpDdl() {
    std::vector<std::string> ddl;
    db::SetTrace([&](const db::TraceEvent& e) {
      const bool changes = e.statement.rfind("CREATE", 0) == 0 || e.statement.rfind("ALTER", 0) == 0 ||
                           e.statement.rfind("DROP", 0) == 0;
      if (changes && e.database == server::kAccountCatalog) ddl.push_back(e.statement);
    });
    Login("demo");
    ca::Main();
    db::SetTrace(nullptr);
    return ddl;
  }
};

// A company of the release before: start-up gives it the table and the column as a new company
// has them (the dialect's length check included), and what the month's functions write goes in.
TEST_F(LaterSchemaStart, AnOlderCompanyGetsWhatItLacks) {
  const auto made = Shape();
  ASSERT_EQ(made.size(), 8u);
  ExecSqlite("DROP TABLE CA_LineChange");
  ExecSqlite("ALTER TABLE pl_CO_CA_SPDf DROP COLUMN iCalAmo");
  ASSERT_TRUE(Shape().empty());

  const auto ddl = StartUpDdl();
  EXPECT_EQ(ddl.size(), 2u);
  EXPECT_EQ(Shape(), made);
  Exec("insert into CA_LineChange (iPeriod, cWriter, cWriterComputer) values (1, N'demo', N'PC-A')");
  EXPECT_EQ(Rows("select iPeriod, iStamp, cWriter, cWriterComputer from CA_LineChange"),
            std::vector<std::string>{"1|0|demo|PC-A"});
  EXPECT_THROW(Exec("update CA_LineChange set cWriter = N'" + std::string(21, 'x') + "'"), com::Error);
  Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, iCalAmo) values (N'x', 1, 10, 12.345678)");
  EXPECT_EQ(Value("select iCalAmo from pl_CO_CA_SPDf where cType = N'x'"), "12.3457");
}

// A company made before writes were counted: start-up gives it the count table, the stamp column
// and each counted table's three triggers, and the counts then follow the writes the digests read.
TEST_F(LaterSchemaStart, ACompanyWithoutWriteCountsGetsThem) {
  const std::string triggers = "select count(*) from sqlite_master where type = 'trigger' and name like 'CA_InputWrites%'";
  ASSERT_EQ(SqliteValue(triggers), "18");
  for (const auto& t : ca::kCountedTables)
    for (const ca::CountTrigger& trigger : ca::CountTriggers(t)) ExecSqlite("DROP TRIGGER " + trigger.name);
  ExecSqlite("DROP TABLE CA_InputWrites");
  ExecSqlite("ALTER TABLE pl_CO_CalInputs DROP COLUMN cStamp");

  EXPECT_EQ(StartUpDdl().size(), 20u);
  EXPECT_EQ(SqliteValue(triggers), "18");
  EXPECT_EQ(SqliteValue("select count(*) from pragma_table_info('pl_CO_CalInputs') where name = 'cStamp'"), "1");
  EXPECT_EQ(Sqlite("select cTable from CA_InputWrites order by lower(cTable)"),
            (std::vector<std::string>{"ca_mabsw", "IA_Subsidiary", "inventory", "pl_CO_bom_AmoCosts",
                                      "pl_CO_bom_opcomponent", "pl_CO_InvStdPrice"}));
  const std::string count = "select iWrites from CA_InputWrites where cTable = 'ca_mabsw'";
  const long long before = std::stoll(SqliteValue(count));
  struct Case {
    const char* write;
    long long raised;
  } cases[] = {
      {"insert into ca_mabsw (iPeriod, iRealCOID, cInvCode, iQua, iMoney) values (9, 1, 'M001', 2, 3)", 1},
      {"update ca_mabsw set iRdCode = '999' where iPeriod = 9", 0},
      {"update ca_mabsw set iQua = 3 where iPeriod = 9", 1},
      {"delete from ca_mabsw where iPeriod = 9", 1},
  };
  long long expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    ExecSqlite(c.write);
    expected += c.raised;
    EXPECT_EQ(std::stoll(SqliteValue(count)), expected);
  }
}

// A counted table made again (its triggers gone with it): start-up makes its triggers and starts its
// count afresh, so that a digest taken of the table before is not taken as still holding.
TEST_F(LaterSchemaStart, ATableMadeAgainGetsItsTriggersAndAFreshCount) {
  const std::string counts = "select cTable, iWrites from CA_InputWrites order by cTable";
  const auto before = Sqlite(counts);
  const std::string made = SqliteValue("select sql from sqlite_master where type = 'table' and name = 'ca_mabsw'");
  ExecSqlite("CREATE TABLE kept AS SELECT * FROM ca_mabsw; DROP TABLE ca_mabsw; " + made +
             "; INSERT INTO ca_mabsw SELECT * FROM kept; DROP TABLE kept");
  ASSERT_EQ(SqliteValue("select count(*) from sqlite_master where type = 'trigger' and tbl_name = 'ca_mabsw'"), "0");

  EXPECT_EQ(StartUpDdl().size(), 3u);
  EXPECT_EQ(SqliteValue("select count(*) from sqlite_master where type = 'trigger' and tbl_name = 'ca_mabsw'"), "3");
  const auto after = Sqlite(counts);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].rfind("ca_mabsw|", 0) == 0)
      EXPECT_NE(after[i], before[i]);
    else
      EXPECT_EQ(after[i], before[i]);
}

// The count table lost while the triggers stay (each write of a counted table then fails): start-up
// makes it again with every count.
TEST_F(LaterSchemaStart, TheCountTableMadeAgainGetsEveryCount) {
  ExecSqlite("DROP TABLE CA_InputWrites");
  EXPECT_EQ(StartUpDdl().size(), 1u);
  EXPECT_EQ(SqliteValue("select count(*) from CA_InputWrites where iWrites is not null"), "6");
}

// A company that has them: start-up only reads, whatever it finds.
TEST_F(LaterSchemaStart, AnUpToDateCompanyIsOnlyRead) {
  const auto made = Shape();
  EXPECT_EQ(StartUpDdl(), std::vector<std::string>{});
  EXPECT_EQ(Shape(), made);
}

}  // namespace
