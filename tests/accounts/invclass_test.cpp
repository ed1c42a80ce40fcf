// Tabs 1 and 4: column sets by tab and options, the fill, the typed class code, the save's checks
// in order, inserts and updates, and a save the database refuses midway.
#include <gtest/gtest.h>

#include "common/textutil.h"
#include "fixture.h"

namespace accounts_test {
namespace {

// Supports the tests of the class-code grids on tabs 1 and 4. Tests set options or table rows
// first, then open the window, choose a tab and change cells either as typed input (EditCell) or
// directly (SetTextMatrix), then save. Results are read from the grid, from the recorded prompts
// and from pl_CO_InvCCode, often against a snapshot taken before the save.
class ClassTabs : public KmSet {
 public:
  // Call this before Open(): the window reads the option while opening, so a later change would
  // not reach the column set already built.
  void SetIcyft(const char* value) {
    Exec(std::string("update accinformation set cValue = '") + value + "' where cName = 'ICYFTMethod'");
  }
  // The column of a field in the current set.
  static int Col(ca::frmKMSet& f, const std::string& field) {
    int col = 0;
    // The added comma ends the last key like the others, so the loop needs no special case. In
    // "No,cInvType,cInvCCode," the third piece gives column 2.
    std::string keys = f.ColumnKeys() + ",";
    for (size_t start = 0, comma; (comma = keys.find(',', start)) != std::string::npos; start = comma + 1, ++col)
      if (keys.substr(start, comma - start) == field) return col;
    // This marks the test as failed but does not stop it; the 0 returned is merely a usable index,
    // the row-number column.
    ADD_FAILURE() << "no column " << field;
    return 0;
  }
  // Tab 1 in add mode with its new row's class code set as the grid would hold it.
  ca::frmKMSet& AddRow(const std::string& code, const std::string& type = "生产") {
    // The cells are written directly instead of through EditCell, so a code that typing would
    // refuse still gets as far as the save's own checks.
    auto& f = Open();
    Tab(f, 1);
    Press(f, "add");
    const int row = f.Grid1.Rows() - 1;
    f.Grid1.SetTextMatrix(row, 2, code);
    f.Grid1.SetTextMatrix(row, 1, type);
    return f;
  }
  std::vector<std::string> Stored() {
    // Ordering by AutoId makes two snapshots comparable row by row. A change in a column not
    // listed here would go unnoticed, so a test that relies on another account column must add it.
    return Rows("select AutoId, cType, cInvCCode, cInvType, cInvQanDifCode, cInvVerDifCode, cLbrCode "
                "from pl_CO_InvCCode order by AutoId");
  }
};

TEST_F(ClassTabs, ColumnSetsByTabAndOptions) {
  // cols is the caption count plus five: number, type, class code and class name in front, ID
  // behind. Five captions give 10, eleven give 16 and eighteen give 23.
  struct Case {
    int tab;
    const char* icyft;
    int16_t calDif;
    int cols;
    std::vector<std::string> accountCaptions;  // columns 4 .. cols-2
  } cases[] = {
      {1, "1", 0, 10, {"直接材料更新差异", "人工费用更新差异", "固定制造费用更新差异", "变动制造费用更新差异", "委外加工费用更新差异"}},
      {1, "0", 1, 23, {"材料量差", "材料价差", "直接材料更新差异", "人工费用效率差", "人工费用费率差", "耗用半成品人工差异",
                       "人工费用更新差异", "固定制造费用效率差", "固定制造费用费率差", "耗用半成品固定制造差异",
                       "固定制造费用更新差异", "变动制造费用效率差", "变动制造费用费率差", "耗用半成品变动制造差异",
                       "变动制造费用更新差异", "委外加工费差异", "耗用半成品委外加工费差异", "委外加工费用更新差异"}},
      {4, "1", 0, 16, {"标准人工费用", "人工费用费率差异", "人工费用效率差异", "标准固定制造费用", "固定制造费用费率差异",
                       "固定制造费用效率差异", "标准变动制造费用", "变动制造费用费率差异", "变动制造费用效率差异",
                       "标准委外加工费", "委外加工费差异"}},
      {4, "0", 1, 16, {"标准人工费用", "人工费用费率差异", "人工费用效率差异", "标准固定制造费用", "固定制造费用费率差异",
                       "固定制造费用效率差异", "标准变动制造费用", "变动制造费用费率差异", "变动制造费用效率差异",
                       "标准委外加工费", "委外加工费差异"}},
      {4, "0", 0, 10, {"标准材料", "标准人工费用", "标准固定制造费用", "标准变动制造费用", "委外标准加工费"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + "/" + c.icyft + "/" + std::to_string(c.calDif));
    // Both options are in place before the window opens. The expected set below is then looked up
    // with gICYFTMethod as the opening has just read it, not with the text written here.
    SetIcyft(c.icyft);
    ca::G().gCalDifOnClosed = c.calDif;
    auto& f = Open();
    Tab(f, c.tab);
    auto& g = c.tab == 1 ? f.Grid1 : f.Grid4;
    ASSERT_EQ(g.Cols(), c.cols);
    const auto& set = ca::KmColumnSetOf(c.tab, ca::G().gICYFTMethod, c.calDif);
    std::string keys;
    for (const auto& col : set.columns) keys += (keys.empty() ? "" : ",") + std::string(col.field);
    EXPECT_EQ(f.ColumnKeys(), keys);
    // rfind with position 0 matches only at the start, so this requires the three keys to lead the
    // list in this order.
    EXPECT_EQ(f.ColumnKeys().rfind("No,cInvType,cInvCCode,", 0), 0u);
    std::vector<std::string> head;
    for (int col = 0; col < c.cols; ++col) head.push_back(g.TextMatrix(0, col));
    std::vector<std::string> want = {"序 号", "类型", "存货分类编码", "存货分类名称"};
    want.insert(want.end(), c.accountCaptions.begin(), c.accountCaptions.end());
    want.push_back("ID");
    EXPECT_EQ(head, want);
    EXPECT_EQ(g.ColWidth(0), 800);
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(g.ColWidth(2), 1500);
    EXPECT_EQ(g.ColWidth(3), 1500);
    EXPECT_EQ(g.ColWidth(c.cols - 1), 0);
    // The ten-column set of tab 4 is the one exception to the width rule: its column 4, the
    // standard material account, is present but has width 0. Tab 1 also has a ten-column set,
    // hence the test on the tab.
    const bool set4B = c.tab == 4 && c.cols == 10;
    for (int col = 4; col < c.cols - 1; ++col) {
      SCOPED_TRACE(col);
      const long width = set4B && col == 4 ? 0 : 220 * ca::text::CharLength(g.TextMatrix(0, col));
      EXPECT_EQ(g.ColWidth(col), width);
      EXPECT_EQ(g.ColRefType(col), 1);
      EXPECT_EQ(g.ColMaxLength(col), 15);  // the defined size of the table's fourth field
    }
    EXPECT_EQ(g.ColRefType(1), 4);
    EXPECT_EQ(g.ColRefType(2), 1);
    EXPECT_EQ(g.ColMaxLength(2), 12);  // cInvCCode's defined size
    EXPECT_EQ(g.ColDataType(0), 3);
    f.Unload();
  }
}

TEST_F(ClassTabs, MaximumLengthsFollowTheTablesLayout) {
  std::string accounts;
  for (const char* field : {"cInvQanDifCode", "cInvPrcDifCode", "cInvVerDifCode", "cLbrCode", "cLbrQanDifCode",
                            "cLbrPrcDifCode", "cLbrVerDifCode", "fSemiLaborDif", "cManFixCode", "cManFixQanDifCode",
                            "cManFixPrcDifCode", "cManFixVerDifCode", "fSemiManuFixDif", "cManVarCode",
                            "cManVarQanDifCode", "cManVarPrcDifCode", "cManVarVerDifCode", "fSemiManuVarDif",
                            "cOMCostCode", "cOMCostDifCode", "cOMCostVerDifCode", "fSemiOMCostDif"})
    accounts += std::string(", ") + field + " nvarchar(15) COLLATE SQLSRV";
  ExecSqlite("DROP TABLE pl_CO_InvCCode");
  // The account fields hold 15 characters, but the fourth field, cInvCode, holds 20. The limit of
  // 20 expected below therefore shows that the account columns take their length from the field in
  // fourth place and not from their own. The new table has no rows, so the lengths can only come
  // from its layout.
  ExecSqlite("CREATE TABLE pl_CO_InvCCode (AutoId INTEGER PRIMARY KEY AUTOINCREMENT, cType nvarchar(2) COLLATE "
             "SQLSRV, cInvCCode nvarchar(8) COLLATE SQLSRV, cInvCode nvarchar(20) COLLATE SQLSRV, cInvType "
             "nvarchar(1) COLLATE SQLSRV" + accounts + ")");
  auto& f = Open();
  Tab(f, 4);
  EXPECT_EQ(f.Grid4.ColMaxLength(2), 8);
  for (int col = 4; col < f.Grid4.Cols() - 1; ++col) EXPECT_EQ(f.Grid4.ColMaxLength(col), 20) << col;
}

TEST_F(ClassTabs, FillJoinsTheClassesInCodeOrder) {
  // 0102 is inserted before 0101, so order by key and order by code differ. Its NULL type must be
  // shown as production and its NULL account as an empty cell.
  Exec("insert into pl_CO_InvCCode (cType, cInvCCode, cInvType, cInvVerDifCode) values "
       "('1', '0102', NULL, NULL), ('1', '0101', '1', '140401'), ('1', 'ZZ', '0', '140401')");
  auto& f = Open();
  Tab(f, 1);
  auto& g = f.Grid1;
  // ZZ has no inventory class and is not read.
  ASSERT_EQ(g.Rows(), 5);
  EXPECT_EQ(GridRows(g, 0, 3), (std::vector<std::string>{"1|委外|0101|钢材铸件", "2|生产|0102|外购件",
                                                         "3|生产|02|半成品", "4|生产|03|产成品"}));
  const int ver = Col(f, "cInvVerDifCode");
  EXPECT_EQ(g.TextMatrix(1, ver), "140401");
  EXPECT_EQ(g.TextMatrix(2, ver), "");
  EXPECT_EQ(g.TextMatrix(3, ver), "140401");
  // The last column, of width 0, carries the row's AutoId, which ties a grid row to its stored
  // row.
  EXPECT_EQ(g.TextMatrix(3, g.Cols() - 1),
            Rows("select AutoId from pl_CO_InvCCode where cType = '1' and cInvCCode = '02'").at(0));
  EXPECT_EQ(f.stb.Panels("record").Text, "当前纪录数： 4 条");
  // After a fill the current cell is column 1 of the last row. With no data rows that becomes row
  // 0, the heading, as checked for tab 4 below.
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.CellBackColorAt(4, 3), ca::kReadOnlyColumnColour);

  Exec("delete from pl_CO_InvCCode where cType = '4'");
  Tab(f, 4);
  EXPECT_EQ(f.Grid4.Rows(), 1);
  EXPECT_EQ(f.stb.Panels("record").Text, "当前纪录数： 0 条");
  EXPECT_EQ(f.Grid4.Row(), 0);
  EXPECT_EQ(f.Grid4.Col(), 1);
}

TEST_F(ClassTabs, TypedClassCodesAndAccounts) {
  auto& f = AddRow("");
  auto& g = f.Grid1;
  const int row = g.Rows() - 1;
  // The cases run in order on one row and build on each other. The refused 9'9 leaves 0101 and its
  // name standing, the blanks are accepted and clear the name, and 0102 then sets the name that
  // the account cases must not disturb.
  struct Case {
    int col;
    const char* typed;
    bool accepted;
    const char* name;    // column 3 afterwards
    const char* prompt;  // "" when no box
  } cases[] = {
      {2, "0101", true, "钢材铸件", ""},
      {2, "9'9", false, "钢材铸件", "不存在的存货分类编码 9'9。"},
      {2, "  ", true, "", ""},
      {2, "0102", true, "外购件", ""},
      {4, "1404", false, "外购件", "科目非末级, 请重新定义科目!"},
      {4, "140401", true, "外购件", ""},
      {4, "  ", true, "外购件", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Reading the prompts also discards them, so the comparison below sees just those raised by
    // this edit.
    Prompts();
    if (*c.prompt) ui::Interactions().QueueAnswer(ca::vbOK, c.prompt);
    const std::string old = g.TextMatrix(row, c.col);
    g.EditCell(row, c.col, c.typed);
    EXPECT_EQ(g.TextMatrix(row, c.col), c.accepted ? std::string(c.typed) : old);
    EXPECT_EQ(g.TextMatrix(row, 3), c.name);
    EXPECT_EQ(Prompts(), *c.prompt ? std::vector<std::string>{c.prompt} : std::vector<std::string>{});
    if (*c.prompt) {
      EXPECT_EQ(Boxes().back().flags, 48);
    }
  }
  ui::CellListItems list;
  g.OnCellDropDown(row, 1, list);
  EXPECT_EQ(list.items, (std::vector<std::string>{"生产", "委外"}));
}

TEST_F(ClassTabs, SaveChecksInOrderStopBeforeWriting) {
  struct Case {
    std::string code;
    std::string type;
    std::string account;  // the new row's first account
    std::string prompt;
  };
  // The new row is row 3 because tab 1 starts with two stored rows, 02 and 03. The code "02 "
  // counts as a duplicate of row 1 despite its trailing blank.
  std::vector<Case> cases = {
      {"", "生产", "", "第3行存货分类编码不能为空！"},
      {"0103", "生产", "", "存货分类编码不存在,请重新输入。"},
      {"02 ", "生产", "", "第1行存货分类编码(02)与第3行重复。"},
      {"0101", "生产", "5101", "科目非末级, 请重新定义科目!"},
  };
  // Codes such as "01|" are no existing class either, yet the prompt expected is the one about
  // characters, so that check has to come before the look-up of the class.
  for (char ch : std::string("|'><!@$#%^&*~,.\\"))
    cases.push_back({std::string("01") + ch, "生产", "", "单元格中存在非法字符，请重新录入！"});
  const auto before = Stored();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto& f = AddRow(c.code, c.type);
    const int row = f.Grid1.Rows() - 1;
    f.Grid1.SetTextMatrix(row, 4, c.account);
    Prompts();
    ui::Interactions().QueueAnswer(ca::vbOK, c.prompt);
    EXPECT_FALSE(f.ExecSave(f.Grid1));
    EXPECT_EQ(Prompts(), (std::vector<std::string>{c.prompt}));
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(f.Mode(), ca::kKmAdd);
    if (c.code.empty()) {
      EXPECT_EQ(f.Grid1.Row(), 3);
      EXPECT_EQ(f.Grid1.Col(), 2);
    }
    // Unloading in add mode drops the refused row without the closing question, and the next case
    // starts from a newly opened window.
    f.Unload();
  }
  // The same class once as production and once as outsourcing is no duplicate; a blank inside a
  // code is no forbidden character (and "0 2" is no class).
  auto& f = AddRow("02", "委外");
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功！");
  EXPECT_TRUE(f.ExecSave(f.Grid1));
  auto& g = AddRow("0 2");
  Prompts();
  ui::Interactions().QueueAnswer(ca::vbOK);
  EXPECT_FALSE(g.ExecSave(g.Grid1));
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"存货分类编码不存在,请重新输入。"}));
}

TEST_F(ClassTabs, NewRowsTakeTheTabAndTypeExistingRowsAreUpdated) {
  auto& f = Open();
  Tab(f, 4);
  Press(f, "add");
  auto& g = f.Grid4;
  const int row = g.Rows() - 1;
  // The trailing blank is deliberate: the stored code must come out as 0101 without it.
  g.EditCell(row, 2, "0101 ");
  g.EditCell(row, Col(f, "cLbrCode"), "500102");
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功！");
  Press(f, "save");
  EXPECT_EQ(f.Mode(), ca::kKmBrowse);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA018101"}));
  // isnull would turn a NULL into the text NULL, so the empty last field shows that an account
  // left blank is stored as an empty string. Production is stored as 0.
  EXPECT_EQ(Rows("select cType, cInvCCode, cInvType, cLbrCode, isnull(cManFixCode, 'NULL') from pl_CO_InvCCode "
                 "where cInvCCode = '0101'"),
            (std::vector<std::string>{"4|0101|0|500102|"}));
  // The reload shows the new row with its key, in code order.
  EXPECT_EQ(g.TextMatrix(1, 2), "0101");
  // The reloaded row needs its key, since the edit that follows must update this stored row and
  // not insert another.
  EXPECT_FALSE(g.TextMatrix(1, g.Cols() - 1).empty());

  // An existing row changed to outsourcing keeps its tab; the class code changes with it.
  Press(f, "edit");
  g.SetTextMatrix(1, 1, "委外");
  g.SetTextMatrix(1, 2, "0102");
  // The key is taken before the save because the save reloads the grid, after which a row may
  // stand elsewhere.
  const std::string key = g.TextMatrix(1, g.Cols() - 1);
  ui::Interactions().QueueAnswer(ca::vbOK, "保存成功！");
  Press(f, "save");
  EXPECT_EQ(Rows("select cType, cInvCCode, cInvType from pl_CO_InvCCode where AutoId = " + key),
            (std::vector<std::string>{"4|0102|1"}));
  // Five rows existed at the start, two on tab 1 and three on tab 4. Six now means the first save
  // inserted one and the second inserted none.
  EXPECT_EQ(Rows("select count(*) from pl_CO_InvCCode"), (std::vector<std::string>{"6"}));
}

TEST_F(ClassTabs, ARowChangedByAnotherConnectionFailsTheWholeSave) {
  auto& f = Open();
  Tab(f, 1);
  Press(f, "edit");
  auto& g = f.Grid1;
  const int ver = Col(f, "cInvVerDifCode");
  // Two rows are changed so that the conflict on the first can be seen to hold back the second as
  // well.
  g.SetTextMatrix(1, ver, "140402");
  g.SetTextMatrix(2, ver, "140402");
  const std::string key = g.TextMatrix(1, g.Cols() - 1);
  const auto before = Rows("select AutoId, cInvVerDifCode from pl_CO_InvCCode where AutoId <> " + key);
  // Once the save has read the first row, another connection changes it.
  bool changed = false;
  db::SetTrace([&](const db::TraceEvent& e) {
    // The flag limits the interference to the first matching statement; it is set before the other
    // connection runs its update, which may itself be traced.
    if (changed || e.original.find("Where AutoID=" + key) == std::string::npos) return;
    changed = true;
    db::Connection other;
    other.Open(server::ConnectionString(dir_));
    other.Execute("update pl_CO_InvCCode set cInvVerDifCode = '140403' where AutoId = " + key);
  });
  ui::Interactions().QueueAnswer(ca::vbOK);
  Prompts();
  EXPECT_FALSE(f.ExecSave(g));
  // The trace function refers to local variables, so it is removed before an assertion can leave
  // the test early.
  db::SetTrace(nullptr);
  ASSERT_TRUE(changed);
  auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].rfind("保存失败！", 0), 0u);
  // The message must be longer than its heading, so some reason has to follow it.
  EXPECT_GT(prompts[0].size(), std::string("保存失败！").size());
  // The other connection's value survives: the save neither overwrites 140403 nor, as the next
  // check shows, keeps its change to the second row.
  EXPECT_EQ(Rows("select cInvVerDifCode from pl_CO_InvCCode where AutoId = " + key),
            (std::vector<std::string>{"140403"}));
  EXPECT_EQ(Rows("select AutoId, cInvVerDifCode from pl_CO_InvCCode where AutoId <> " + key), before);
  EXPECT_EQ(f.Mode(), ca::kKmEdit);
}

// Tab 4's save writes every row in one transaction: a failure at any row after the first write
// leaves all rows as they were, and the window stays in its mode to save again.
TEST_F(ClassTabs, AFailureMidwayThroughTab4sSaveLeavesNothingWritten) {
  struct Case {
    const char* name;
    db::Fault fault;
  } cases[] = {
      {"the second row's update", db::Fault("^UPDATE \\S*pl_CO_InvCCode", 2)},
      {"the new row's insert, after the updates", db::Fault("^INSERT INTO \\S*pl_CO_InvCCode")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& f = Open();
    Tab(f, 4);
    Press(f, "add");
    auto& g = f.Grid4;
    const int added = g.Rows() - 1, labour = Col(f, "cLbrCode");
    // Rows 1 and 2 are changed below as stored rows, so the added row must not be one of them.
    ASSERT_GE(added, 3);
    g.EditCell(added, 2, "0101");
    g.EditCell(added, labour, "500102");
    // The rows above are written back as well: two of them changed.
    g.SetTextMatrix(1, labour, "500103");
    g.SetTextMatrix(2, labour, "500103");
    const auto before = Stored();
    db::AddFault(c.fault);
    Prompts();
    ui::Interactions().QueueAnswer(ca::vbOK);
    EXPECT_FALSE(f.ExecSave(g));
    // Without this check, a save refused for some other reason would pass as the intended failure.
    EXPECT_EQ(db::PendingFaults(), 0) << "the fault did not fire";
    db::ClearFaults();
    auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].rfind("保存失败！", 0), 0u) << prompts[0];
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(f.Mode(), ca::kKmAdd);
    ui::Interactions().QueueAnswer(ca::vbOK, "保存成功！");
    // Nothing is entered again before this second save, so it succeeds only if the window still
    // holds both changed rows and the new one as unsaved work. The count of two below is rows 1
    // and 2; the new row has 500102.
    EXPECT_TRUE(f.ExecSave(g));
    EXPECT_EQ(Rows("select count(*) from pl_CO_InvCCode where cType = '4' and cLbrCode = '500103'"),
              (std::vector<std::string>{"2"}));
    f.Unload();
    // The next case adds 0101 again, and a row left here would make that a duplicate, refused
    // before the fault is reached. Resetting the labour accounts makes 500103 a real change again.
    Exec("delete from pl_CO_InvCCode where cType = '4' and cInvCCode = '0101'");
    Exec("update pl_CO_InvCCode set cLbrCode = '500102' where cType = '4'");
  }
}

}  // namespace
}  // namespace accounts_test
