// The option catalogue: the rows the module never creates come with every new account database,
// and the texts the save builds from an entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "options/catalogue.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/server/server.h"

namespace options_test {
namespace {

// Checks the option catalogue against a freshly created account database and against the exact SQL
// text it builds. One test creates an account folder without demo data and looks up the entries
// marked kNever by the condition the catalogue gives for them. The others need no database: they
// pin the order of the table, the condition for different kinds of key, and the quoting in the
// insert statement.
TEST(OptionCatalogue, EveryRowTheModuleNeverCreatesComesWithANewAccountDatabase) {
  auto dir = std::filesystem::temp_directory_path() / ("morvane-options-empty-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  server::ServerOptions o;
  o.dbDir = MORVANE_DB_DIR;
  o.demo = false;
  server::CreateServerFolder(dir, o);
  db::Connection c;
  c.Open(server::ConnectionString(dir));
  int never = 0;
  for (const auto& e : ca::OptionCatalogue()) {
    if (e.createdBy != ca::CreatedBy::kNever) continue;
    ++never;
    SCOPED_TRACE(e.name.empty() ? e.id : e.name);
    // Found exactly as the dialog finds it, one row.
    auto rs = c.Execute("select count(*) from accinformation where " + ca::CatalogueCondition(e));
    EXPECT_EQ(rs->GetField(0L).Value().ToLong(), 1);
  }
  // Without this total the test would also pass if the loop had skipped every entry.
  EXPECT_EQ(never, 15);
  // The connection goes first, as its database lies in the folder removed next.
  c.Close();
  std::filesystem::remove_all(dir);
}

TEST(OptionCatalogue, SavedRowsComeInTheOrderOfTheSaveAndAreFoundByTheirRule) {
  const auto& table = ca::OptionCatalogue();
  // Stops the test on a shorter table, where table[25] below would read past the end.
  ASSERT_GE(table.size(), 26u);
  EXPECT_EQ(table.front().name, "iCalMode");
  EXPECT_EQ(table[25].name, "bCountOM");
  // An entry is found by cID, cName or cCaption, with or without cSysID: bAccPieceRate goes by
  // name alone, 8705 by cSysID and cID.
  const struct {
    const char* key;
    const char* condition;
  } cases[] = {
      {"iCalMode", "cSysID=N'CA' and cID=N'8721'"},
      {"iMannerCalcCostting", "cSysID=N'CA' and cName=N'iMannerCalcCostting'"},
      {"bFZJL", "cCaption=N'是否采用辅助计量单位统计产量'"},
      {"bAccPieceRate", "cName=N'bAccPieceRate'"},
      {"8705", "cSysID=N'CA' and cID=N'8705'"},
      {"dPRFirstDate", "cSysID=N'PR' and cName=N'dPRFirstDate'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(ca::CatalogueCondition(ca::CatalogueEntry(k.key)), k.condition);
  }
  EXPECT_TRUE(ca::CatalogueEntry("iMaterialDataSrc").captionIsKey);
  EXPECT_EQ(ca::CatalogueEntry("iMaterialDataSrc").createdBy, ca::CreatedBy::kLoading);
  EXPECT_EQ(ca::CatalogueEntry("bGXCP").createdBy, ca::CreatedBy::kSave);
  EXPECT_THROW(ca::CatalogueEntry("bNothing"), com::Error);
}

TEST(OptionCatalogue, ANewRowFillsSixColumnsWithTheTextsQuoted) {
  const auto& e = ca::CatalogueEntry("bSCZZ");
  EXPECT_EQ(ca::CatalogueInsert(e, e.caption, "1"),
            "Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) values("
            "N'CA',N'8601',N'bSCZZ',N'启用生产制造数据来源','Boolean','1')");
  // The value is passed apart from the entry, and an apostrophe in it is doubled: R'1 becomes
  // 'R''1'.
  EXPECT_EQ(ca::CatalogueInsert(ca::CatalogueEntry("cReworkOutType"), "返工'返修", "R'1"),
            "Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) values("
            "N'CA',N'8717',N'cReworkOutType',N'返工''返修','Text','R''1')");
}

}  // namespace
}  // namespace options_test
