// Tab 0: the accounts of a cost centre's expense items: the fill, the reference and typed checks,
// the save (its checks, updates and inserts, quoting, failures) and the outsourcing fee item.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "support/rows.h"

namespace accounts_test {
namespace {

using testsupport::Sorted;

// The grid row of an expense item id.
int ItemRow(ca::frmKMSet& f, const std::string& item) {
  for (int r = 1; r < f.Grid0.Rows(); ++r)
    if (f.Grid0.TextMatrix(r, 0) == item) return r;
  ADD_FAILURE() << "no row for item " << item;
  return 1;
}

class Tab0 : public KmSet {
 public:
  std::vector<std::string> Accounts(const std::string& dept) {
    return Rows("select cAmoID, cAmoName, cCode from pl_CO_CA_CostCDCode where cDeptID = '" + dept +
                "' order by cAmoID");
  }
  // Counts the statements of the save by kind while `body` runs.
  void CountWrites(const std::function<void()>& body, int& updates, int& inserts) {
    updates = inserts = 0;
    // Statements as run (the layer's own look-ups of the table's layout aside).
    db::SetTrace([&](const db::TraceEvent& e) {
      if (e.statement.rfind("UPDATE ", 0) == 0 && e.original.rfind("UPDATE pl_CO_CA_CostCDCode", 0) == 0) ++updates;
      if (e.statement.rfind("INSERT ", 0) == 0 && e.original.rfind("INSERT INTO pl_CO_CA_CostCDCode", 0) == 0)
        ++inserts;
    });
    body();
    db::SetTrace(nullptr);
  }
};

TEST_F(Tab0, CostCentresOfOneNameKeepTheirOwnItemsAndAccounts) {
  Exec("update department set cDepName = '机加工车间' where cDepCode = '06'");
  // The lists of start-up are empty: the window fills them again.
  ca::G().gDeptsAll->Clear();
  auto& f = Open();
  EXPECT_EQ(ca::G().gDeptsAll->Count(), 3);
  ASSERT_EQ(f.cmbCC.List(0), f.cmbCC.List(1));
  f.cmbCC.SelectItem(1);
  EXPECT_EQ(Sorted(GridRows(f.Grid0)),
            Sorted({"0|直接人工|510103|生产工人薪酬", "-1|委外加工费|2202|应付账款", "01|折旧费|510101|固定制造费用",
                    "02|水电费|510102|变动制造费用"}));
  const auto centre05 = Accounts("05");
  Press(f, "edit");
  EXPECT_EQ(f.Grid0.EditCell(ItemRow(f, "02"), 2, "510101"), ui::kEditEnded);
  EXPECT_EQ(f.Grid0.TextMatrix(ItemRow(f, "02"), 3), "固定制造费用");
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功!");
  Press(f, "save");
  EXPECT_EQ(Rows("select cCode from pl_CO_CA_CostCDCode where cDeptID = '06' and cAmoID = '02'"),
            (std::vector<std::string>{"510101"}));
  EXPECT_EQ(Accounts("05"), centre05);
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  EXPECT_EQ(f.cmbCC.ListIndex(), 1);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
}

TEST_F(Tab0, EmptyItemIdIsShownAndStoredAsZeroAndACentreWithoutItemsIsSaid) {
  // Machining's work centres as cost centres without expense items; the window fills its lists.
  AddMachiningWorkCentres();
  ca::G().gDeptsAll->Clear();
  auto& f = Open();
  const int labour = ItemRow(f, "0");
  EXPECT_EQ(f.Grid0.TextMatrix(labour, 1), "直接人工");
  EXPECT_EQ(f.Grid0.CellBackColorAt(labour, 0), ca::kReadOnlyColumnColour);
  EXPECT_EQ(f.Grid0.CellBackColorAt(labour, 2), 0);
  Press(f, "edit");
  f.Grid0.EditCell(labour, 2, "500101");
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功!");
  Press(f, "save");
  EXPECT_EQ(Rows("select cCode from pl_CO_CA_CostCDCode where cDeptID = '05' and cAmoID = '0'"),
            (std::vector<std::string>{"500101"}));
  EXPECT_EQ(Rows("select count(*) from pl_CO_CA_CostCDCode where cAmoID = ''"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(f.Grid0.TextMatrix(ItemRow(f, "0"), 2), "500101");

  // The turning centre has no expense items: told, the grid stays empty, a save does nothing.
  Prompts();
  ui::Interactions().QueueAnswer(ca::vbOK);
  f.cmbCC.SelectItem(3);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"基本科目设置：请先定义制造费用明细与总账接口"}));
  EXPECT_EQ(Boxes().back().flags, 64);
  EXPECT_EQ(f.Grid0.Rows(), 1);
  Press(f, "edit");
  Press(f, "save");
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
}

TEST_F(Tab0, ReferenceAndTypedAccounts) {
  auto& f = Open();
  Press(f, "edit");
  const int row = ItemRow(f, "03");
  ui::Interactions().Queue(ui::Scripted{"glaccount", "", com::Variant("510101"), {}});
  f.Grid0.BrowseCell(row, 2);
  EXPECT_EQ(f.Grid0.TextMatrix(row, 2), "510101");
  EXPECT_EQ(f.Grid0.TextMatrix(row, 3), "固定制造费用");
  // Left without a choice: code and name both emptied.
  suite::QueueCancel("glaccount");
  f.Grid0.BrowseCell(row, 2);
  EXPECT_EQ(f.Grid0.TextMatrix(row, 2), "");
  EXPECT_EQ(f.Grid0.TextMatrix(row, 3), "");

  struct Case {
    const char* typed;
    bool accepted;
    const char* name;    // column 3 afterwards
    const char* prompt;  // "" when no box
  } cases[] = {
      {"510102", true, "变动制造费用", ""},
      {"5101", false, "", "科目非末级, 请重新定义科目!"},
      {"9999", false, "", "科目9999非法,请使用科目参照!"},
      {"  ", true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    f.Grid0.SetTextMatrix(row, 2, "500101");
    f.Grid0.SetTextMatrix(row, 3, "old");
    Prompts();
    if (*c.prompt) ui::Interactions().QueueAnswer(ca::vbOK, c.prompt);
    f.Grid0.EditCell(row, 2, c.typed);
    EXPECT_EQ(f.Grid0.TextMatrix(row, 3), c.name);
    EXPECT_EQ(f.Grid0.TextMatrix(row, 2), c.accepted ? std::string(c.typed) : "500101");
    EXPECT_EQ(Prompts(), *c.prompt ? std::vector<std::string>{c.prompt} : std::vector<std::string>{});
  }
}

TEST_F(Tab0, SaveChecksComeBeforeAnyWrite) {
  const auto before = Accounts("05");
  auto& f = Open();
  Press(f, "edit");
  f.Grid0.EditCell(ItemRow(f, "01"), 2, "500101");
  // An account that is no longer a leaf (the chart changed after it was typed).
  f.Grid0.SetTextMatrix(ItemRow(f, "02"), 2, "5101");
  ui::Interactions().QueueAnswer(ca::vbOK, "科目非末级, 请重新定义科目!");
  Press(f, "save");
  EXPECT_EQ(Accounts("05"), before);
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));

  // The chosen cost centre is gone: refused with a message, nothing written anywhere.
  f.Grid0.SetTextMatrix(ItemRow(f, "02"), 2, "510101");
  Exec("delete from ca_depdf where cDeptID = '05'");
  Prompts();
  ui::Interactions().QueueAnswer(ca::vbOK, "请选择成本中心。");
  Press(f, "save");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"请选择成本中心。"}));
  EXPECT_EQ(Boxes().back().flags, 48);
  EXPECT_EQ(Accounts("05"), before);
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
}

TEST_F(Tab0, FirstSaveInsertsWithTheNamesOfThatMomentLaterSavesUpdate) {
  Exec("delete from pl_CO_CA_CostCDCode where cDeptID = '06'");
  Exec("update CA_CostCD set cAmoName = '水''电费' where cDeptID = '06' and cAmoID = '02'");
  auto& f = Open();
  f.cmbCC.SelectItem(1);
  EXPECT_EQ(GridRows(f.Grid0, 2, 3), (std::vector<std::string>(4, "|")));
  Press(f, "edit");
  f.Grid0.EditCell(ItemRow(f, "02"), 2, "510102");
  int updates = 0, inserts = 0;
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功!");
  CountWrites([&] { Press(f, "save"); }, updates, inserts);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(inserts, 4);
  // A blank account is stored as empty text, without a test.
  EXPECT_EQ(Accounts("06"), (std::vector<std::string>{"-1|委外加工费|", "0|直接人工|", "01|折旧费|",
                                                      "02|水'电费|510102"}));

  Exec("update CA_CostCD set cAmoName = '电费' where cDeptID = '06' and cAmoID = '02'");
  Press(f, "edit");
  f.Grid0.EditCell(ItemRow(f, "01"), 2, "510101");
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功!");
  CountWrites([&] { Press(f, "save"); }, updates, inserts);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(inserts, 0);
  EXPECT_EQ(Accounts("06"), (std::vector<std::string>{"-1|委外加工费|", "0|直接人工|", "01|折旧费|510101",
                                                      "02|水'电费|510102"}));
}

TEST_F(Tab0, AStatementAffectingNoRowUndoesTheWholeSave) {
  const auto before = Accounts("05");
  // Another writer's rule skips the update of item 02 without an error.
  ExecSqlite("CREATE TRIGGER skip02 BEFORE UPDATE ON pl_CO_CA_CostCDCode WHEN old.cAmoID = '02' "
             "BEGIN SELECT RAISE(IGNORE); END");
  auto& f = Open();
  Press(f, "edit");
  for (int r = 1; r < f.Grid0.Rows(); ++r) f.Grid0.EditCell(r, 2, "510101");
  const std::string message =
      "行 " + std::to_string(ItemRow(f, "02")) + " 数据更新失败，可能另有用户正在操作此行数据。请稍后再试。";
  ui::Interactions().QueueAnswer(ca::vbOK, message);
  Prompts();
  Press(f, "save");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{message}));
  EXPECT_EQ(Accounts("05"), before);
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
}

TEST_F(Tab0, AFailureOnTheSecondStatementLeavesNothingSaved) {
  const auto before = Accounts("05");
  auto& f = Open();
  Press(f, "edit");
  for (int r = 1; r < f.Grid0.Rows(); ++r) f.Grid0.EditCell(r, 2, "500101");
  db::AddFault(db::Fault("UPDATE\\s+\"?pl_CO_CA_CostCDCode", 2));
  ui::Interactions().QueueAnswer(ca::vbOK);
  Prompts();
  Press(f, "save");
  EXPECT_EQ(db::PendingFaults(), 0);
  auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].rfind("数据更新失败。", 0), 0u) << prompts[0];
  EXPECT_EQ(Accounts("05"), before);
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
}

TEST_F(Tab0, TheOutsourcingFeeItemIsAddedOnceOverTwoOpenings) {
  Exec("delete from CA_CostCD where cDeptID = '07' and cAmoID = '-1'");
  Open().Unload();
  Open().Unload();
  EXPECT_EQ(Rows("select cDeptID, cAmoID, cAmoType, cAmoName from CA_CostCD where cAmoID = '-1' order by cDeptID"),
            (std::vector<std::string>{"05|-1||委外加工费", "06|-1||委外加工费", "07|-1||委外加工费"}));
}

}  // namespace
}  // namespace accounts_test
