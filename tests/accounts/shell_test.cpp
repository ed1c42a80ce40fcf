// The account settings window's shell: what opening shows, the option read again, modes and
// buttons per tab, keys, the deletion question, the edit lock, printing and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixture.h"
#include "support/rows.h"

namespace accounts_test {
namespace {

using testsupport::Sorted;

std::set<std::string> EnabledButtons(ca::frmKMSet& f) {
  std::set<std::string> out;
  for (const char* key : {"print", "preview", "output", "add", "delete", "edit", "save", "refresh", "help"})
    if (f.Toolbar1.Buttons(key).Enabled()) out.insert(key);
  return out;
}

TEST_F(KmSet, OpensOnTheFirstCostCentreLoadedOnceWithThreeTabs) {
  int fills = 0;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.find("FROM  CA_CostCD LEFT OUTER JOIN") != std::string::npos) ++fills;
  });
  auto& f = Open();
  db::SetTrace(nullptr);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(f.Caption(), "科目设置");
  EXPECT_EQ(f.HelpContextID(), 310501);
  EXPECT_EQ(f.SSTab1.Tab(), 0);
  EXPECT_EQ(f.CurrentGrid(), &f.Grid0);
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  std::vector<std::string> shown;
  for (int t = 0; t < f.SSTab1.Tabs(); ++t)
    if (f.SSTab1.TabVisible(t)) shown.push_back(f.SSTab1.TabCaption(t));
  EXPECT_EQ(shown, (std::vector<std::string>{"基本科目", "损益科目", "成本科目"}));
  // The cost centres of caq_costcenter in cDeptID order, each entry keeping its id.
  std::vector<std::string> names;
  for (int i = 0; i < f.cmbCC.ListCount(); ++i) names.push_back(f.cmbCC.List(i));
  EXPECT_EQ(names, (std::vector<std::string>{"机加工车间", "装配车间", "机修车间"}));
  EXPECT_EQ(f.DeptIds(), (std::vector<std::string>{"05", "06", "07"}));
  EXPECT_EQ(f.cmbCC.ListIndex(), 0);
  EXPECT_EQ(Sorted(GridRows(f.Grid0)),
            Sorted({"0|直接人工|510103|生产工人薪酬", "-1|委外加工费|2202|应付账款", "01|折旧费|510101|固定制造费用",
                    "02|水电费|510102|变动制造费用", "03|机物料消耗|510102|变动制造费用"}));
  EXPECT_TRUE(f.Grid0.Visible());
  EXPECT_FALSE(f.Grid1.Visible());
  EXPECT_TRUE(f.Grid0.EditLock());
  EXPECT_EQ(f.stb.Panels("DB").Text, "帐套：[" + s_.login->AccountId() + "]" + s_.login->AccountName());
  EXPECT_EQ(f.stb.Panels("userid").Text, "操作员：demo");
  EXPECT_EQ(f.stb.Panels(4).Text, "【科目设置】");
  EXPECT_EQ(f.Toolbar1.Buttons("print").ToolTipText(), "打印 Ctrl+P");
  EXPECT_FALSE(f.Toolbar1.Visible());
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(KmSet, OpeningReadsTheAllocationOptionAgain) {
  struct Case {
    const char* value;  // nullptr: no option row
    int16_t flag;
  } cases[] = {{"1", 1}, {"0", 0}, {"2", 1}, {nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    Exec("delete from accinformation where cSysID = 'CA' and cName = 'ICYFTMethod'");
    if (c.value)
      Exec(std::string("insert into accinformation (cSysID, cID, cName, cValue) values ('CA', '8730', "
                       "'ICYFTMethod', '") + c.value + "')");
    ca::G().gICYFTMethod = static_cast<int16_t>(1 - c.flag);
    auto& f = Open();
    EXPECT_EQ(ca::G().gICYFTMethod, c.flag);
    // The column set of tab 1 follows the flag read now.
    Tab(f, 1);
    EXPECT_EQ(f.Grid1.Cols(), c.flag ? 10 : 23);
    f.Unload();
  }
}

TEST_F(KmSet, ButtonsTabsAndComboFollowModeAndTab) {
  auto& f = Open();
  const std::set<std::string> browse0 = {"print", "preview", "output", "edit", "refresh", "help"};
  EXPECT_EQ(EnabledButtons(f), browse0);
  Press(f, "edit");
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
  EXPECT_EQ(EnabledButtons(f), (std::set<std::string>{"save", "help"}));
  EXPECT_FALSE(f.Grid0.EditLock());
  EXPECT_FALSE(f.cmbCC.Enabled());
  EXPECT_TRUE(f.SSTab1.TabEnabled(0));
  EXPECT_FALSE(f.SSTab1.TabEnabled(1));
  EXPECT_FALSE(f.SSTab1.TabEnabled(4));
  f.Unload();

  auto& g = Open();
  Tab(g, 4);
  EXPECT_EQ(EnabledButtons(g), (std::set<std::string>{"print", "preview", "output", "add", "delete", "edit",
                                                      "refresh", "help"}));
  Press(g, "add");
  EXPECT_EQ(g.Mode(), ca::kKmAdd);
  // Deleting and adding a further row stay possible in add mode.
  EXPECT_EQ(EnabledButtons(g), (std::set<std::string>{"add", "delete", "save", "help"}));
  EXPECT_FALSE(g.SSTab1.TabEnabled(0));
  EXPECT_TRUE(g.SSTab1.TabEnabled(4));
  EXPECT_FALSE(g.cmbCC.Enabled());
  EXPECT_FALSE(g.Grid4.EditLock());
  // The new row: numbered, production, shaded class name.
  const int row = g.Grid4.Rows() - 1;
  EXPECT_EQ(g.Grid4.Row(), row);
  EXPECT_EQ(g.Grid4.TextMatrix(row, 0), std::to_string(row));
  EXPECT_EQ(g.Grid4.TextMatrix(row, 1), "生产");
  EXPECT_EQ(g.Grid4.CellBackColorAt(row, 3), ca::kReadOnlyColumnColour);
}

TEST_F(KmSet, KeysActWithTheirExactModifierOnly) {
  struct Case {
    int tab, key, shift;
    long mode;           // the mode afterwards
    size_t printJobs;    // jobs recorded afterwards
  } cases[] = {
      {0, kP, ui::vbCtrlMask, ca::kKmBrowse, 1},
      {0, kP, ui::vbCtrlMask | ui::vbShiftMask, ca::kKmBrowse, 0},
      {0, kP, 0, ca::kKmBrowse, 0},
      {0, kF3, 0, ca::kKmBrowse, 0},
      {0, kF3, ui::vbCtrlMask, ca::kKmBrowse, 0},
      {0, kF5, 0, ca::kKmBrowse, 0},  // no adding on tab 0
      {0, kF8, ui::vbShiftMask, ca::kKmBrowse, 0},
      {0, kF8, 0, ca::kKmEdit, 0},
      {1, kF5, ui::vbAltMask, ca::kKmBrowse, 0},
      {1, kF5, 0, ca::kKmAdd, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + "/" + std::to_string(c.key) + "/" + std::to_string(c.shift));
    suite::ClearPrintJobs();
    auto& f = Open();
    if (c.tab) Tab(f, c.tab);
    f.PressKey(c.key, c.shift);
    EXPECT_EQ(f.Mode(), c.mode);
    EXPECT_EQ(suite::PrintJobs().size(), c.printJobs);
    f.Unload();
    EXPECT_TRUE(Locks().empty());
  }
  // In edit mode "print" is off: Ctrl+P prints nothing.
  suite::ClearPrintJobs();
  auto& f = Open();
  f.PressKey(kF8, 0);
  f.PressKey(kP, ui::vbCtrlMask);
  EXPECT_TRUE(suite::PrintJobs().empty());
}

TEST_F(KmSet, DeletionAsksByGridRowWithNoAsDefault) {
  auto& f = Open();
  Tab(f, 4);
  ASSERT_EQ(f.Grid4.Rows(), 4);  // classes 02 (production, outsourcing) and 03
  f.Grid4.SetRow(2);
  const auto before = Rows("select AutoId from pl_CO_InvCCode order by AutoId");
  f.PressKey(kDelete, 0);  // nobody answers: the default button
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "确定删除第2行信息吗?");
  EXPECT_EQ(boxes[0].flags, 324);
  EXPECT_EQ(boxes[0].target, "提示");
  EXPECT_EQ(boxes[0].answer.ToLong(), ca::vbNo);
  EXPECT_EQ(Rows("select AutoId from pl_CO_InvCCode order by AutoId"), before);
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  // Taken around the deletion and given back in browse mode.
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));

  ui::Interactions().QueueAnswer(ca::vbYes);
  const std::string key = f.Grid4.TextMatrix(2, f.Grid4.Cols() - 1);
  f.PressKey(kDelete, 0);
  EXPECT_EQ(Rows("select count(*) from pl_CO_InvCCode where AutoId = " + key), (std::vector<std::string>{"0"}));
  EXPECT_EQ(f.Grid4.Rows(), 3);
  EXPECT_EQ(GridRows(f.Grid4, 0, 0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
}

TEST_F(KmSet, EditLockIsHeldExactlyWhileAddingOrEditing) {
  auto& f = Open();
  Tab(f, 1);
  Press(f, "add");
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
  // Answered No in add mode: still adding, still locked.
  ui::Interactions().QueueAnswer(ca::vbNo);
  Press(f, "delete");
  EXPECT_EQ(f.Mode(), ca::kKmAdd);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
  // Answered Yes: the unsaved row goes without a statement, back to browse, lock given back.
  const auto before = Rows("select count(*) from pl_CO_InvCCode");
  ui::Interactions().QueueAnswer(ca::vbYes);
  Press(f, "delete");
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  EXPECT_EQ(Rows("select count(*) from pl_CO_InvCCode"), before);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
  f.Unload();

  // Saving a tab without rows returns to browse mode and gives the lock back.
  Exec("delete from pl_CO_InvCCode where cType = '1'");
  auto& g = Open();
  Tab(g, 1);
  Press(g, "edit");
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
  Prompts();
  Press(g, "save");
  EXPECT_EQ(g.Mode(), ca::kKmBrowse);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
  EXPECT_TRUE(g.SSTab1.TabEnabled(0));

  // A second login holding the edit lock keeps this one in browse mode.
  ExecSystem("insert into ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId) "
             "values ('" + s_.login->AccountId() + "', 2026, 'CA018102', 'CA', 'other', 'OTHERPC#1', 0)");
  ui::Interactions().QueueAnswer(ca::vbOK);
  Press(g, "edit");
  EXPECT_EQ(g.Mode(), ca::kKmBrowse);
  EXPECT_FALSE(g.EditLockHeld());
}

// A tab without rows has nothing to delete: "delete" says so before any lock or question, and
// deletes nothing.
TEST_F(KmSet, DeletingOnATabWithoutRowsSaysSo) {
  Exec("delete from pl_CO_InvCCode where cType = '1'");
  auto& f = Open();
  Tab(f, 1);
  ASSERT_EQ(f.Grid1.Rows(), 1);
  Prompts();
  Press(f, "delete");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"没有可删除的行：请先单击列表中要删除的行，再删除。"}));
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
  EXPECT_TRUE(ui::Interactions().Pending().empty());
}

TEST_F(KmSet, PrintPreviewAndExportRecordTheirJobs) {
  auto& f = Open();
  Tab(f, 4);
  Press(f, "print");
  Press(f, "preview");
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintControl", com::Variant((dir_ / "kmset.csv").string()), {}});
  ui::Interactions().QueueAnswer(ca::vbOK, "成功输出到文件！");
  Press(f, "output");
  const auto& jobs = suite::PrintJobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].kind, "print");
  EXPECT_EQ(jobs[1].kind, "preview");
  EXPECT_EQ(jobs[2].kind, "export");
  for (const auto& j : jobs) {
    EXPECT_EQ(j.title, "科目设置");
    EXPECT_EQ(j.rows, 3);
  }
  EXPECT_EQ(f.StylePath().find("ReportStyle.xml") != std::string::npos, true);
  // A grid without rows: PrintGrid's own message, no job.
  Exec("delete from pl_CO_InvCCode where cType = '1'");
  Tab(f, 1);
  suite::ClearPrintJobs();
  ui::Interactions().QueueAnswer(ca::vbOK, "没有数据！");
  Press(f, "print");
  EXPECT_TRUE(suite::PrintJobs().empty());
}

// Closing with unsaved edits asks: Yes saves and closes (a refused save keeps the window and its
// edits), No drops them and closes, Cancel goes back to editing. Without edits nothing is asked.
TEST_F(KmSet, ClosingWithUnsavedEditsAsksWhetherToSaveThem) {
  const std::string question = ca::GetText("Norv.ca.frmKMSet.SaveBeforeClose");
  struct Case {
    const char* typed;     // the account typed into the first row of tab 0, "" none
    long answer;           // the answer to the question, 0 when none is asked
    bool viaPortal;        // closed through the portal's ExitForm, else by the window's close box
    bool closed;
    const char* stored;    // the first row's account afterwards
  } cases[] = {
      {"510101", ca::vbYes, true, true, "510101"},
      {"510101", ca::vbNo, true, true, "500102"},
      {"510101", ca::vbCancel, true, false, "500102"},
      {"510101", ca::vbNo, false, true, "500102"},
      {"510101", ca::vbCancel, false, false, "500102"},
      {"", 0, true, true, "500102"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.answer) + (c.viaPortal ? " portal" : " box"));
    Exec("update pl_CO_CA_CostCDCode set cCode = '500102' where cDeptID = '05' and cAmoID = '0'");
    auto& f = Open();
    Press(f, "edit");
    if (*c.typed) f.Grid0.EditCell(1, 2, c.typed);
    const size_t seen = Boxes().size();
    if (c.answer) ui::Interactions().QueueAnswer(static_cast<int>(c.answer), question);
    if (c.answer == ca::vbYes) ui::Interactions().QueueAnswer(ca::vbOK, "保存成功!");
    int16_t cancel = 5, mode = 5;
    if (c.viaPortal) {
      f.ExitForm(cancel, mode);
      EXPECT_EQ(cancel, c.closed ? 0 : 1);
      EXPECT_EQ(mode, c.closed ? 0 : 1);
    } else {
      EXPECT_EQ(f.Close(), c.closed);
    }
    const auto all = Boxes();
    const std::vector<ui::InteractionRecord> boxes(all.begin() + static_cast<long>(seen), all.end());
    ASSERT_EQ(boxes.size(), c.answer ? (c.answer == ca::vbYes ? 2u : 1u) : 0u);
    if (c.answer) {
      EXPECT_EQ(boxes[0].prompt, question);
      EXPECT_EQ(boxes[0].flags, ca::vbYesNoCancel + ca::vbQuestion);
      EXPECT_EQ(boxes[0].target, ca::GetText("Norv.ca.menu.CA010901"));
    }
    EXPECT_EQ(f.Loaded(), !c.closed);
    EXPECT_EQ(Rows("select cCode from pl_CO_CA_CostCDCode where cDeptID = '05' and cAmoID = '0'"),
              (std::vector<std::string>{c.stored}));
    if (c.closed) {
      EXPECT_TRUE(Locks().empty());
    } else {
      // Back to editing: the typed account still shown, both locks still held.
      EXPECT_EQ(f.Mode(), ca::kKmEdit);
      EXPECT_EQ(f.Grid0.TextMatrix(1, 2), c.typed);
      EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
      ui::Interactions().QueueAnswer(ca::vbNo, question);
      f.Close();
      EXPECT_TRUE(Locks().empty());
    }
  }
}

// A save its checks refuse keeps the window open with the rows the user typed.
TEST_F(KmSet, ARefusedSaveAtTheCloseKeepsTheWindowAndItsRows) {
  auto& f = Open();
  Tab(f, 1);
  Press(f, "add");
  const int row = f.Grid1.Rows() - 1;  // the class code left empty: the save refuses the row
  f.Grid1.EditCell(row, 4, "500102");
  Prompts();
  ui::Interactions().QueueAnswer(ca::vbYes, ca::GetText("Norv.ca.frmKMSet.SaveBeforeClose"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(Prompts(), (std::vector<std::string>{ca::GetText("Norv.ca.frmKMSet.SaveBeforeClose"),
                                                 "第" + std::to_string(row) + "行存货分类编码不能为空！"}));
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(f.Mode(), ca::kKmAdd);
  EXPECT_EQ(f.Grid1.Rows(), row + 1);
  EXPECT_EQ(f.Grid1.TextMatrix(row, 4), "500102");
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
}

// Several rows are added before one save stores them all; deleting one of them keeps the others.
TEST_F(KmSet, SeveralRowsAreAddedBeforeOneSave) {
  auto& f = Open();
  Tab(f, 1);
  auto& g = f.Grid1;
  const int first = g.Rows();
  Prompts();
  for (const char* code : {"0101", "0102", "01"}) {
    f.PressKey(kF5, 0);
    const int row = g.Rows() - 1;
    EXPECT_EQ(g.TextMatrix(row, 0), std::to_string(row));
    EXPECT_EQ(g.EditCell(row, 2, code), ui::kEditEnded);
  }
  EXPECT_EQ(g.Rows(), first + 3);
  EXPECT_EQ(f.Mode(), ca::kKmAdd);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
  // The second new row goes: the others stay, still in add mode.
  g.SetRow(first + 1);
  ui::Interactions().QueueAnswer(ca::vbYes);
  f.PressKey(kDelete, 0);
  EXPECT_EQ(f.Mode(), ca::kKmAdd);
  EXPECT_EQ(GridRows(g, 0, 2).back(), std::to_string(first + 1) + "|生产|01");
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101", "CA018102"}));
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功！");
  f.PressKey(kF6, 0);
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  EXPECT_EQ(Rows("select cInvCCode from pl_CO_InvCCode where cType = '1' and cInvCCode in ('0101', '0102', '01') "
                 "order by cInvCCode"),
            (std::vector<std::string>{"01", "0101"}));
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"确定删除第" + std::to_string(first + 1) + "行信息吗?", "保存成功！"}));
}

}  // namespace
}  // namespace accounts_test
