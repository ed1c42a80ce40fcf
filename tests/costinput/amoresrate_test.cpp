// Resource cost rates per expense item on the demo company: the look-ups, the item list and its
// navigation, the grid's checks and the reference, deleting rows, the modes, saving and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "costinput/clsamoresrate.h"
#include "common/texts.h"
#include "costinput/frmamoresrate.h"
#include "fixture.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include <fstream>
#include <sstream>
#include "portal/gate.h"
#include "portal/hosting.h"
#include "support/save_texts.h"

namespace costinput_test {
namespace {

class ResRates : public Started {
 public:
  // As the menu opener does: the function lock, then the form inside the portal.
  std::shared_ptr<ca::frmAmoResRate> Open() {
    EXPECT_TRUE(ca::ApplyFunction("CA0116"));
    auto f = std::make_shared<ca::frmAmoResRate>();
    ca::ShowPortalForm(f, false, true, 0);
    return f;
  }
  static void Press(ca::frmAmoResRate& f, const std::string& key) { f.CTBCtrl1.ClickButton(key); }
  static void Select(ca::frmAmoResRate& f, const std::string& item) { f.cboFeeItems.SelectText(item); }
  // Data rows as "code|name|type|rate".
  static std::vector<std::string> Grid(ca::frmAmoResRate& f) {
    std::vector<std::string> rows;
    for (int r = 1; r < f.sgdResList.Rows(); ++r) {
      std::string row;
      for (int c = 1; c < 5; ++c) row += (c > 1 ? "|" : "") + f.sgdResList.TextMatrix(r, c);
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Stored(const std::string& item) {
    return Rows("select r.ResCode, a.fResCostRate from pl_CO_AmoResRate a join sfc_resource r "
                "on r.ResId = a.ResId where a.cAmoID = '" + item + "' order by r.ResCode");
  }
  // The demo's item "03" in edit mode with two empty rows below its R01 and R02.
  std::shared_ptr<ca::frmAmoResRate> EditItem03(int emptyRows = 0) {
    auto f = Open();
    Select(*f, "[03]机物料消耗");
    Press(*f, "modify");
    for (int i = 0; i < emptyRows; ++i) Press(*f, "addline");
    return f;
  }
};

TEST_F(ResRates, LookupsOfTheClass) {
  Exec("insert into sfc_resource (ResId, ResCode, Description, ResType) values (7, 'R''07', NULL, NULL)");
  ca::clsAmoResRate c;
  struct Case {
    const char* code;
    const char* id;  // "" when the file has no such code
    const char* type;
  } cases[] = {
      {"R01", "1", "人工"}, {"R03", "3", "机器设备"}, {"r04", "4", "模夹具"}, {"R05", "5", "场所"},
      {"R06", "6", "其它"}, {"R'07", "7", "其它"},    {"R99", "", ""},       {"R01' or '1'='1", "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    auto rs = c.GetResDataByCode(k.code);
    if (!*k.id) {
      EXPECT_FALSE(rs);
      continue;
    }
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Value("ResId").ToString(), k.id);
    EXPECT_EQ(rs->Value("ResType").ToString(), k.type);
  }
  // R03 is rated under "01" and "02"; R04 under none.
  EXPECT_TRUE(c.GetResIDByUsed(3, "01"));
  EXPECT_TRUE(c.GetResIDByUsed(3, "03"));
  EXPECT_FALSE(c.GetResIDByUsed(4, "03"));
  Exec("delete from pl_CO_AmoResRate where ResId = 3 and cAmoID = '02'");
  EXPECT_FALSE(c.GetResIDByUsed(3, "01"));
  EXPECT_TRUE(c.GetResIDByUsed(3, "0'1"));  // a quote in the id is text, not SQL
  EXPECT_TRUE(c.ExistAmoItems());
  Exec("update CA_CostCD set cAmoType = '4'");
  EXPECT_FALSE(c.ExistAmoItems());
}

TEST_F(ResRates, ItemsInTheDatabaseOrderAndTheirRows) {
  auto f = Open();
  std::vector<std::string> items;
  for (int i = 0; i < f->cboFeeItems.ListCount(); ++i) items.push_back(f->cboFeeItems.List(i));
  EXPECT_EQ(items, (std::vector<std::string>{"直接人工", "[-1]委外加工费", "[01]折旧费", "[02]水电费",
                                             "[03]机物料消耗"}));
  EXPECT_EQ(f->Caption(), "费用项目资源对照");
  EXPECT_EQ(f->AmoID(), "");
  EXPECT_TRUE(Grid(*f).empty());
  // Nothing to print on direct labour; no item before the first: each says so.
  Press(*f, "print");
  Press(*f, "first");
  Press(*f, "previous");
  EXPECT_EQ(f->cboFeeItems.ListIndex(), 0);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"没有数据！", "已经是第一个费用项目。", "已经是第一个费用项目。"}));
  Press(*f, "next");
  Press(*f, "next");
  EXPECT_EQ(f->AmoID(), "01");
  EXPECT_EQ(Grid(*f), (std::vector<std::string>{"R01|车床工时|人工|20.0000", "R02|铣床工时|人工|24.0000",
                                                "R03|装配工时|机器设备|8.0000"}));
  EXPECT_EQ(f->ResRows(), (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"3", 3}}));
  EXPECT_EQ(f->sgdResList.TextMatrix(1, 0), "1");
  EXPECT_EQ(f->sgdResList.ColWidth(0), 0);
  EXPECT_EQ(f->sgdResList.CellBackColorAt(1, 2), 0xE8E8E8);
  EXPECT_EQ(f->sgdResList.CellBackColorAt(1, 4), 0);
  Press(*f, "last");
  EXPECT_EQ(f->AmoID(), "03");
  EXPECT_TRUE(Prompts().empty());
  Press(*f, "next");
  Press(*f, "last");
  EXPECT_EQ(f->cboFeeItems.ListIndex(), 4);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"已经是最后一个费用项目。", "已经是最后一个费用项目。"}));
  Press(*f, "previous");
  EXPECT_EQ(f->AmoID(), "02");
  // A rated resource that left the file is not listed.
  Exec("delete from sfc_resource where ResId = 2");
  Press(*f, "refresh");
  EXPECT_EQ(Grid(*f).size(), 2u);
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(ResRates, ExpenseItemIdsAreKeptAsText) {
  Exec("insert into CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType) values ('05', '007', '运输费', '3'),"
       " ('05', '0', '零号费用', '3')");
  Exec("insert into pl_CO_AmoResRate (cAmoID, ResId, fResCostRate) values ('007', 4, 3), ('0', 5, 2), ('7', 6, 1)");
  auto f = Open();
  Select(*f, "[007]运输费");
  EXPECT_EQ(f->AmoID(), "007");
  EXPECT_EQ(Grid(*f), (std::vector<std::string>{"R04|冲压模具|模夹具|3.0000"}));
  Select(*f, "[0]零号费用");
  EXPECT_EQ(f->AmoID(), "0");
  EXPECT_EQ(Grid(*f), (std::vector<std::string>{"R05|总装场地|场所|2.0000"}));
  Select(*f, "直接人工");
  EXPECT_EQ(f->AmoID(), "");
  EXPECT_TRUE(Grid(*f).empty());
  Select(*f, "[007]运输费");
  Press(*f, "modify");
  f->sgdResList.EditCell(1, 4, "5");
  Press(*f, "save");
  EXPECT_EQ(Stored("007"), (std::vector<std::string>{"R04|5"}));
  EXPECT_EQ(Stored("7"), (std::vector<std::string>{"R06|1"}));
  EXPECT_EQ(Stored("0"), (std::vector<std::string>{"R05|2"}));
}

TEST_F(ResRates, CellChecks) {
  auto f = EditItem03(1);  // rows: R01, R02, empty
  struct Case {
    int row, col;
    const char* typed;
    int result;
    const char* cell;    // the cell's text afterwards
    const char* prompt;  // "" for no box
  } cases[] = {
      {3, 1, "R99", ui::kEditPending, "", "资源代号[R99]在资源档案中不存在,请重新参照或录入"},
      {3, 1, "R02", ui::kEditPending, "", "资源代号[R02]在当前列表中已经存在,请重新参照或录入"},
      {3, 1, "R03", ui::kEditPending, "", "资源代号[R03]已经被其它费用项目使用,请重新参照或录入"},
      {1, 1, "r01", ui::kEditEnded, "r01", ""},  // the row's own resource: nothing changes
      {3, 1, "r04", ui::kEditEnded, "R04", ""},
      {3, 4, "-1", ui::kEditEnded, "0", "资源费率数据必须大于等于0,请重新输入"},
      {3, 4, " ", ui::kEditEnded, "0", ""},
      // A rate that is no number, or one the rate column cannot hold as typed, is refused with a
      // word naming the row and the field.
      {3, 4, "abc", ui::kEditEnded, "0", "第3行“资源费率(元/小时)”：输入的数据不是数字，请重新输入！"},
      {3, 4, "1E+20", ui::kEditEnded, "0", "第3行“资源费率(元/小时)”：输入的数字整数部分最多11位，请重新输入！"},
      {3, 4, "12.5", ui::kEditEnded, "12.5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(f->sgdResList.EditCell(c.row, c.col, c.typed), c.result);
    if (c.result == ui::kEditPending) f->sgdResList.CancelEdit();
    EXPECT_EQ(f->sgdResList.TextMatrix(c.row, c.col), c.cell);
    auto prompts = Prompts();
    if (*c.prompt) EXPECT_EQ(prompts, (std::vector<std::string>{c.prompt}));
    else EXPECT_TRUE(prompts.empty());
  }
  EXPECT_EQ(Grid(*f).back(), "R04|冲压模具|模夹具|12.5");
  EXPECT_EQ(f->ResRows(), (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"4", 3}}));
  // Replacing a row's resource takes the former one off the list.
  EXPECT_EQ(f->sgdResList.EditCell(3, 1, "R05"), ui::kEditEnded);
  EXPECT_EQ(f->ResRows(), (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"5", 3}}));
  EXPECT_EQ(Grid(*f).back(), "R05|总装场地|场所|0");
}

TEST_F(ResRates, ReferenceOfOneRow) {
  auto f = EditItem03(1);
  struct Case {
    int row;
    const char* pick;
    const char* cell;
    const char* prompt;
  } cases[] = {
      {3, "R02", "", "资源代号[R02]在当前列表中已经存在,请选择其他资源"},
      {3, "R03", "", "资源代号[R03]已经被其它费用项目使用,请重新参照或录入"},
      {1, "R01", "", ""},  // the row's own resource: the code is emptied, quietly
      {3, "R04", "R04", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    suite::QueueRefer("Resource_MM", com::Variant(c.pick));
    f->sgdResList.BrowseCell(c.row, 1);
    EXPECT_FALSE(f->sgdResList.Editing());
    EXPECT_EQ(f->sgdResList.TextMatrix(c.row, 1), c.cell);
    auto prompts = Prompts();
    if (*c.prompt) EXPECT_EQ(prompts, (std::vector<std::string>{c.prompt}));
    else EXPECT_TRUE(prompts.empty());
  }
  EXPECT_EQ(f->sgdResList.Col(), 2);
  EXPECT_EQ(Grid(*f), (std::vector<std::string>{"|车床工时|人工|4.0000", "R02|铣床工时|人工|4.0000",
                                                "R04|冲压模具|模夹具|0"}));
  // The filter handed to the reference keeps its wildcards around the doubled quote; a cancelled
  // reference changes nothing.
  suite::QueueCancel("refer", "Resource_MM");
  ASSERT_TRUE(f->sgdResList.ClickCell(1, 1));
  f->sgdResList.TypeText("R'");
  EXPECT_EQ(f->sgdResList.Browse(), ui::kEditPending);
  EXPECT_NE(ui::Interactions().Records().back().prompt.find("(ResCode like N'%R''%')"), std::string::npos)
      << ui::Interactions().Records().back().prompt;
  f->sgdResList.CancelEdit();
  EXPECT_EQ(Grid(*f)[0], "|车床工时|人工|4.0000");
  // A code typed as the filter gives way to the chosen resource.
  suite::QueueRefer("Resource_MM", com::Variant("R05"));
  ASSERT_TRUE(f->sgdResList.ClickCell(3, 1));
  f->sgdResList.TypeText("R0");
  f->sgdResList.Browse();
  EXPECT_EQ(Grid(*f)[2], "R05|总装场地|场所|0");
  EXPECT_EQ(f->ResRows(), (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"5", 3}}));
}

TEST_F(ResRates, ReferenceOfSeveralRowsSkipsListedAndUsedResources) {
  auto f = EditItem03(2);                     // rows 3 and 4 empty
  f->sgdResList.EditCell(4, 1, "R04");        // row 4 taken
  suite::QueueRefer("Resource_MM", com::Variant("R01,R05,R03,R06,R04"));
  f->sgdResList.BrowseCell(3, 1);
  EXPECT_EQ(Grid(*f), (std::vector<std::string>{"R01|车床工时|人工|4.0000", "R02|铣床工时|人工|4.0000",
                                                "R05|总装场地|场所|0", "R04|冲压模具|模夹具|0",
                                                "R06|检测仪器|其它|0"}));
  EXPECT_EQ(f->ResRows(),
            (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"5", 3}, {"4", 4}, {"6", 5}}));
  EXPECT_TRUE(Prompts().empty());
  // Every choice skipped: the browsed code is emptied.
  Press(*f, "addline");
  suite::QueueRefer("Resource_MM", com::Variant("R01,R03"));
  f->sgdResList.BrowseCell(6, 1);
  EXPECT_EQ(f->sgdResList.TextMatrix(6, 1), "");
  EXPECT_TRUE(Prompts().empty());
}

// The question's default (nobody answers, or Enter) is No: the row stays.
TEST_F(ResRates, DeleteAsksOnlyForRowsWithACode) {
  auto f = EditItem03(1);
  f->sgdResList.ClickCell(1, 2);
  Press(*f, "deleteline");
  ASSERT_FALSE(ui::Interactions().MessageBoxes().empty());
  EXPECT_EQ(ui::Interactions().MessageBoxes().back().answer.ToLong(), ca::vbNo);
  EXPECT_EQ(ui::Interactions().MessageBoxes().back().flags, ca::vbYesNo | ca::vbQuestion | ca::vbDefaultButton2);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"是否删除当前行[资源代号:R01]?"}));
  EXPECT_EQ(Grid(*f).size(), 3u);
  ui::Interactions().QueueAnswer(ca::vbYes);
  Press(*f, "deleteline");
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(f->ResRows(), (std::map<std::string, int>{{"2", 1}}));
  f->sgdResList.ClickCell(2, 2);  // the empty row goes without a question
  Press(*f, "deleteline");
  EXPECT_TRUE(Prompts().empty());
  ui::Interactions().QueueAnswer(ca::vbYes);
  f->sgdResList.ClickCell(1, 2);
  Press(*f, "deleteline");  // the last data row
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"是否删除当前行[资源代号:R02]?"}));
  EXPECT_TRUE(Grid(*f).empty());
  EXPECT_TRUE(f->ResRows().empty());
  // No row left: nothing to delete, and the user is told so.
  Press(*f, "deleteline");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"没有可删除的行：请先单击列表中要删除的行，再删除。"}));
  // Saving no row empties the item.
  Press(*f, "save");
  EXPECT_TRUE(Stored("03").empty());
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"费用项目[机物料消耗]的资源费率设置保存成功"}));
}

TEST_F(ResRates, ButtonsComboAndGridFollowTheMode) {
  auto f = Open();
  const std::vector<std::string> viewKeys{"print", "preview", "output", "modify", "first",
                                          "previous", "next", "last", "refresh"};
  const std::vector<std::string> editKeys{"save", "cancel", "addline", "deleteline"};
  auto check = [&](bool editing) {
    for (auto& k : viewKeys) EXPECT_EQ(f->Toolbar1.Buttons(k).Enabled(), !editing) << k;
    for (auto& k : editKeys) EXPECT_EQ(f->Toolbar1.Buttons(k).Enabled(), editing) << k;
    EXPECT_TRUE(f->Toolbar1.Buttons("help").Enabled());
    EXPECT_EQ(f->cboFeeItems.Enabled(), !editing);
    EXPECT_EQ(f->sgdResList.EditLock(), !editing);
    EXPECT_EQ(f->Editing(), editing);
    // The portal's toolbar shows the same.
    EXPECT_EQ(f->CTBCtrl1.Describe(),
              editing ? "(print) (preview) (output) (modify) [save] [cancel] [addline] [deleteline] (first) "
                        "(previous) (next) (last) (refresh) [help]"
                      : "[print] [preview] [output] [modify] (save) (cancel) (addline) (deleteline) [first] "
                        "[previous] [next] [last] [refresh] [help]");
  };
  check(false);
  EXPECT_FALSE(f->Toolbar1.Visible());
  EXPECT_FALSE(f->CTBCtrl1.Visible());
  Press(*f, "modify");
  check(true);
  EXPECT_EQ(com::Try([&] { Press(*f, "next"); }).Number, 5);
  Press(*f, "addline");
  Press(*f, "cancel");
  check(false);
  EXPECT_TRUE(Grid(*f).empty());  // the added row is gone with the reload
  // Login period before the current costing period: no edit.
  ca::G().gCurPeriod = 4;
  Press(*f, "modify");
  check(false);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{ca::GetText("Norv.ca.tekvar.costinput.loginclosed", "3", "4")}));
}

TEST_F(ResRates, PreviewAndTheSaveKey) {
  auto f = Open();
  Select(*f, "[01]折旧费");
  suite::ClearPrintJobs();
  Press(*f, "preview");
  ASSERT_EQ(suite::PrintJobs().size(), 1u);
  const auto& job = suite::PrintJobs().front();
  EXPECT_EQ(job.kind, "preview");
  EXPECT_EQ(job.title, "费用项目资源对照");
  EXPECT_EQ(job.rows, 3);
  std::ifstream in(job.file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("对应资源资料列表"), std::string::npos) << text.str();
  // F6 presses "save" only while it is enabled.
  f->PressKey(117);
  EXPECT_TRUE(Prompts().empty());
  Press(*f, "modify");
  f->sgdResList.EditCell(1, 4, "21");
  f->PressKey(117);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"费用项目[折旧费]的资源费率设置保存成功"}));
  EXPECT_FALSE(f->Editing());
}

TEST_F(ResRates, ARefusedCodeDoesNotSlipInWhenTheFormMovesOn) {
  auto f = EditItem03(1);
  EXPECT_EQ(f->sgdResList.EditCell(3, 1, "R03"), ui::kEditPending);
  Press(*f, "addline");
  EXPECT_EQ(f->sgdResList.TextMatrix(3, 1), "");
  EXPECT_EQ(f->ResRows(), (std::map<std::string, int>{{"1", 1}, {"2", 2}}));
  ui::Interactions().QueueAnswer(ca::vbOK);
  Press(*f, "save");
  EXPECT_EQ(Stored("03"), (std::vector<std::string>{"R01|4", "R02|4"}));
}

TEST_F(ResRates, SaveIsOneTransaction) {
  auto f = EditItem03(1);
  f->sgdResList.EditCell(3, 1, "R04");
  f->sgdResList.EditCell(3, 4, "12.5");
  f->sgdResList.EditCell(1, 4, "4.5");
  const auto before = Stored("03");
  db::AddFault(db::Fault("INSERT INTO .*pl_CO_AmoResRate", 2, db::kErrProvider, "disk full"));
  Press(*f, "save");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{testsupport::SaveRefused("disk full")}));
  EXPECT_EQ(Stored("03"), before);
  EXPECT_TRUE(f->Editing());
  EXPECT_TRUE(f->Toolbar1.Buttons("save").Enabled());
  Press(*f, "save");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"费用项目[机物料消耗]的资源费率设置保存成功"}));
  EXPECT_EQ(Stored("03"), (std::vector<std::string>{"R01|4.5", "R02|4", "R04|12.5"}));
  EXPECT_FALSE(f->Editing());
  // A pending refused code keeps the save from running.
  Press(*f, "modify");
  EXPECT_EQ(f->sgdResList.EditCell(3, 1, "R99"), ui::kEditPending);
  Prompts();
  db::AddFault(db::Fault("DELETE FROM .*pl_CO_AmoResRate"));
  Press(*f, "save");
  EXPECT_EQ(db::PendingFaults(), 1);
  EXPECT_TRUE(f->Editing());
}

// A rate is taken at the places of the rate option, stored as typed and shown so after a refresh;
// one with more places, or beyond what the column keeps, is refused in the cell, naming the row and
// the field, and the stored rate stays. Separators are read as every number cell reads them.
TEST_F(ResRates, RatesAreTakenAtTheirPlacesAndShownAsStored) {
  const std::string field = "第1行“资源费率(元/小时)”：输入的数字";
  struct Case {
    int digits;
    const char* typed;
    const char* refusal;  // "" when taken
    double stored;
    const char* shown;  // after a refresh
  } cases[] = {
      {4, "1.1235", "", 1.1235, "1.1235"},
      {4, "1.123456", "小数部分最多4位，请重新输入！", 4, "4.0000"},
      {4, "0.00005", "小数部分最多4位，请重新输入！", 4, "4.0000"},
      {4, "99999999999.99995", "小数部分最多4位，请重新输入！", 4, "4.0000"},
      {4, "99999999999.9999", "", 99999999999.9999, "99999999999.9999"},
      {4, "100000000000", "整数部分最多11位，请重新输入！", 4, "4.0000"},
      {4, "1,000.5", "", 1000.5, "1000.5000"},
      {6, "12.123456", "", 12.123456, "12.123456"},
      // Six places leave nine digits before the point that a double keeps with them.
      {6, "1234567890.5", "整数部分最多9位，请重新输入！", 4, "4.000000"},
      {2, "2.675", "小数部分最多2位，请重新输入！", 4, "4.00"},
      {0, "7", "", 7, "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.digits) + " places, " + c.typed);
    ca::G().gAmoResRateDigits = static_cast<int16_t>(c.digits);
    auto f = EditItem03();
    EXPECT_EQ(f->sgdResList.EditCell(1, 4, c.typed), ui::kEditEnded);
    if (*c.refusal) EXPECT_EQ(Prompts(), (std::vector<std::string>{field + c.refusal}));
    else EXPECT_TRUE(Prompts().empty());
    Press(*f, "save");
    Prompts();
    EXPECT_DOUBLE_EQ(std::stod(Scalar("select fResCostRate from pl_CO_AmoResRate where cAmoID = '03' and ResId = 1")),
                     c.stored);
    Press(*f, "refresh");
    EXPECT_EQ(f->sgdResList.ShownText(1, 4), c.shown);
    f->Unload();
    Exec("update pl_CO_AmoResRate set fResCostRate = 4 where cAmoID = '03'");
  }
}

TEST_F(ResRates, ClosingInEditModeAsksToSave) {
  auto f = EditItem03();
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0116"}));
  // No: the edits are dropped.
  f->sgdResList.EditCell(1, 4, "9");
  ui::Interactions().QueueAnswer(ca::vbNo, "是否保存对当前单据的编辑?");
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(Stored("03"), (std::vector<std::string>{"R01|4", "R02|4"}));
  EXPECT_TRUE(Locks().empty());
  // Yes with a failing save: the form stays open in edit mode, with its lock.
  f = EditItem03();
  f->sgdResList.EditCell(1, 4, "9");
  Prompts();
  // The second row's insert fails on a full disk, after the item's rows were deleted and the first
  // written: all of it is rolled back, and the box says so.
  db::AddFault(db::Fault::DiskFull("INSERT INTO .*pl_CO_AmoResRate", 2));
  ui::Interactions().QueueAnswer(ca::vbYes, "是否保存对当前单据的编辑?");
  EXPECT_FALSE(f->Close());
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_TRUE(f->Loaded());
  EXPECT_TRUE(f->Editing());
  EXPECT_EQ(Prompts(),
            (std::vector<std::string>{"是否保存对当前单据的编辑?", testsupport::SaveRefused(testsupport::kDiskFull)}));
  EXPECT_EQ(Boxes().back().flags, 64);
  EXPECT_EQ(Stored("03"), (std::vector<std::string>{"R01|4", "R02|4"}));
  EXPECT_EQ(f->sgdResList.TextMatrix(1, 4), "9");
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0116"}));
  // Yes again: saved and closed, the lock given back.
  ui::Interactions().QueueAnswer(ca::vbYes, "是否保存对当前单据的编辑?");
  EXPECT_TRUE(f->Close());
  EXPECT_FALSE(f->Loaded());
  EXPECT_EQ(Stored("03"), (std::vector<std::string>{"R01|9", "R02|4"}));
  EXPECT_TRUE(Locks().empty());
}

}  // namespace
}  // namespace costinput_test
