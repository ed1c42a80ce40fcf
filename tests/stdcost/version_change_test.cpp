// The change of base version on the demo company, logged in on 2026-02-26: the version window's
// list and marks, the handler's refusals in their order, the variances of the procedure, the
// voucher with its inventory-accounting rows, and failures that leave nothing written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fixture.h"
#include "language_texts.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"
#include "stdcost/calculation/calcinputs.h"
#include "stdcost/versions/clsunitstcost.h"
#include "stdcost/versions/frmversionmanage.h"

namespace {

using stdcost_test::kNo;
using stdcost_test::kYes;
using stdcost_test::OpenUnitStCost;
using stdcost_test::StdCostDb;

// A login on the calendar months of 2026 that records what the function gate was asked.
using ChangeLogin = stdcost_test::GateLoginOn<catest::PeriodLogin>;

// What a change writes, one line per table: refusals and failures must leave all of it alone.
const char* const kWritten[] = {
    "select count(*) from pl_CO_CoVerStDif",
    "select count(*) from CostJustVouch",
    "select count(*) from CostJustVouchs",
    "select count(*) from IA_Subsidiary",
    "select sum(iIMoney), sum(iMoney), sum(iIDif), sum(iDif) from IA_Summary",
    "select CoVersion, DefaultVer, CoVersionLast from pl_CO_CoVersion order by CoVersion",
    "select sum(iInvRCost) from inventory",
    "select sum(fCurLLaborCost), sum(fNextLLaborCost), sum(fCurLOMCost), sum(fNextLOMCost) from inventory_sub",
};

class VersionChangeTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    auto changeLogin = std::make_shared<ChangeLogin>();
    changeLogin->connectionString = login->connectionString;
    changeLogin->basePath = login->basePath;
    gateLogin = changeLogin;
    login = changeLogin;
    ca::G().gLogin = login;
    login->loginDate = com::DateSerial(2026, 2, 26);
    login->month = 2;
    ca::G().gLoginPeriod = 2;
    ca::G().gLoginMonth = "202602";
    // The change is made early in February, before inventory accounting has accounted the month:
    // its February lines are not there yet and its summary holds January's closing balances.
    Exec("delete from IA_Subsidiary where iMonth = 2");
    Exec("update IA_Summary set iNum = iNum - iINum + iONum, iMoney = round(iMoney - iIMoney + iOMoney, 2), "
         "iDif = round(iDif - iIDif + iODif, 2), iINum = 0, iIMoney = 0, iONum = 0, iOMoney = 0, iIDif = 0, "
         "iODif = 0 where iMonth = 2");
    ui::Interactions().Reset();
  }
  void TearDown() override {
    db::ClearFaults();
    if (form && form->Loaded()) form->Unload();
    form.reset();
    StdCostDb::TearDown();
  }

  // February's version as the roll-up makes it with round steel at 7.00: 202601002's costs.
  void AddFebruaryVersion(const std::string& version = "202602001", const std::string& like = "202601002") {
    Exec("insert into pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer) values ('" +
         version.substr(0, 6) + "', '" + version + "', '二月版本', '2026-02-26', '0')");
    Exec("insert into pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fLaborStdCost, "
         "fLaborStdCostB, fManuFixCost, fManuFixCostB, fManuVarCost, fManuVarCostB, fManuCost, fManuCostB, fOmCost, "
         "fOmCostB, fStdPrice) select PartId, cInvCode, bomid, '" + version +
         "', fInvStdCost, fMatStdCost, fLaborStdCost, fLaborStdCostB, fManuFixCost, fManuFixCostB, fManuVarCost, "
         "fManuVarCostB, fManuCost, fManuCostB, fOmCost, fOmCostB, fStdPrice from pl_CO_InvStdPrice where COVersion = '" +
         like + "'");
    Exec("insert into pl_CO_Bom_Parent (ParentId, bomid, CoVersion, CoVersionDesc, fInvStdCost, fLaborStdCost, "
         "fLaborStdCostB, fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, fOmCost, fOmCostB, bAddFlag) "
         "select ParentId, bomid, '" + version + "', '二月版本', fInvStdCost, fLaborStdCost, fLaborStdCostB, "
         "fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, fOmCost, fOmCostB, 0 from pl_CO_Bom_Parent "
         "where CoVersion = '" + like + "'");
  }

  std::vector<std::string> Written() {
    std::vector<std::string> out;
    for (const char* sql : kWritten)
      for (const auto& row : Rows(sql)) out.push_back(row);
    return out;
  }

  ca::frmVersionManage& Open() {
    form = std::make_shared<ca::frmVersionManage>();
    form->Show();
    return *form;
  }

  // The grid's rows below the header: "mark|month|version|description|date|base".
  std::vector<std::string> Grid() {
    std::vector<std::string> out;
    for (int r = 1; r < form->SuperGridVouch.Rows(); ++r) {
      std::string line;
      for (int c = 0; c < 6; ++c) line += (c ? "|" : "") + form->SuperGridVouch.TextMatrix(r, c);
      out.push_back(line);
    }
    return out;
  }

  int RowOf(const std::string& version) {
    for (int r = 1; r < form->SuperGridVouch.Rows(); ++r)
      if (form->SuperGridVouch.TextMatrix(r, 2) == version) return r;
    return -1;
  }
  void Mark(const std::string& version) { form->SuperGridVouch.DoubleClickCell(RowOf(version), 1); }

  // The button, the confirmation answered `answer`.
  void Change(long answer = kYes) {
    texts->answers.push_back(answer);
    form->VerChangeCmd_Click();
  }

  std::string Base() { return Rows("select CoVersion from pl_CO_CoVersion where DefaultVer = '1'").at(0); }
  std::string LastPrompt() { return texts->boxes.empty() ? "" : texts->boxes.back().prompt; }

  std::shared_ptr<ChangeLogin> gateLogin;
  std::shared_ptr<ca::frmVersionManage> form;
};

// The variance rows of 202601001 -> 202602001 on 2026-02-26: five per item in stock, kind 1
// the stock times the material cost's rise (round steel 0.50 dearer, times each item's steel).
TEST_F(VersionChangeTest, VariancesOfTheItemsInStockByKind) {
  AddFebruaryVersion();
  OpenUnitStCost service;
  service.MakeVerChgInfo("202601001", "202602001");
  EXPECT_EQ(Rows("select cInvCode, fInvQuan, fOldPrice, fNewPrice, fStDif from pl_CO_CoVerStDif "
                 "where cType = '1' and fStDif <> 0 order by cInvCode"),
            (std::vector<std::string>{"F001|25|1192.05|1194.2|53.75", "F002|10|1297.05|1299.6|25.5",
                                      "M001|1160|6.5|7|580", "S003|70|74.5|74.9|28"}));
  // Fifteen items in stock, five kinds each; the other kinds and items vary by nothing.
  EXPECT_EQ(Rows("select count(*), count(distinct cInvCode), sum(case when fStDif <> 0 then 1 else 0 end) "
                 "from pl_CO_CoVerStDif"),
            (std::vector<std::string>{"75|15|4"}));
  EXPECT_EQ(Rows("select distinct OldVersion, NewVersion, dDate, cChgMan from pl_CO_CoVerStDif"),
            (std::vector<std::string>{"202601001|202602001|2026-02-26|演示"}));
  // The kinds add up to the change of the stock's value.
  EXPECT_EQ(Rows("select count(*) from (select cInvCode, sum(fStDif) d, max(fInvQuan * (fNewPrice - fOldPrice)) w "
                 "from pl_CO_CoVerStDif group by cInvCode) x where abs(d - w) > 0.01"),
            (std::vector<std::string>{"0"}));
  // Run again with the same key: the rows are replaced, not doubled.
  service.MakeVerChgInfo("202601001", "202602001");
  EXPECT_EQ(Rows("select count(*) from pl_CO_CoVerStDif"), (std::vector<std::string>{"75"}));
}

TEST_F(VersionChangeTest, VariancesOfAnItemOneVersionLacksAndOfAnUnknownDate) {
  AddFebruaryVersion();
  Exec("delete from pl_CO_InvStdPrice where COVersion = '202601001' and cInvCode = 'P001'");
  OpenUnitStCost service;
  service.MakeVerChgInfo("202601001", "202602001");
  // P001 (240 in stock at 12.00) is new to the base: its old price counts as 0.
  EXPECT_EQ(Rows("select cType, fOldPrice, fNewPrice, fStDif from pl_CO_CoVerStDif where cInvCode = 'P001' "
                 "order by cType"),
            (std::vector<std::string>{"1|0|12|2880", "2|0|12|0", "3|0|12|0", "4|0|12|0", "5|0|12|0"}));
  login->loginDate = com::DateSerial(2027, 6, 1);
  EXPECT_THROW(service.MakeVerChgInfo("202601001", "202602001"), com::Error);
}

TEST_F(VersionChangeTest, ParentsOfEitherVersionWithTheirLowLevelCodes) {
  AddFebruaryVersion();
  Exec("delete from pl_CO_Bom_Parent where CoVersion = '202602001' and ParentId in "
       "(select PartId from bas_part where InvCode = 'F003')");
  OpenUnitStCost service;
  service.GatherParentLLC("202601001", "202602001");
  EXPECT_EQ(Rows("select count(*), count(distinct ParentId) from pl_co_temp_ParentInfo_LLC"),
            Rows("select count(*), count(*) from pl_CO_Bom_Parent where CoVersion = '202601001'"));
  EXPECT_EQ(Rows("select t.llc from pl_co_temp_ParentInfo_LLC t join bas_part p on p.PartId = t.ParentId "
                 "where t.cInvCode = 'F003' and p.InvCode = 'F003'"),
            Rows("select isnull(LLC, 0) from bas_part where InvCode = 'F003'"));
  std::vector<std::string> levels;
  for (int16_t l : service.GetParentLLCList()) levels.push_back(std::to_string(l));
  std::vector<std::string> want;
  for (const auto& l : Rows("select distinct llc from pl_co_temp_ParentInfo_LLC order by llc desc")) want.push_back(l);
  EXPECT_EQ(levels, want);
  EXPECT_GT(levels.size(), 1u);
}

// The whole change upwards through the window: voucher, ledger rows, summary, item costs, base.
TEST_F(VersionChangeTest, ChangeUpWritesTheVoucherAndMovesTheBase) {
  AddFebruaryVersion();
  Exec("update inventory set iInvRCost = 0 where cInvCode = 'F001'");
  Open();
  Mark("202602001");
  Change();
  EXPECT_EQ(texts->boxes.at(0).prompt, "是否将 [202602001] 变更为基础核算版本?");
  EXPECT_EQ(texts->boxes.at(0).flags, 36);
  EXPECT_EQ(texts->boxes.at(0).title, "单位标准成本");
  EXPECT_EQ(LastPrompt(), "变更基础核算版本完成!");
  EXPECT_EQ(Base(), "202602001");
  EXPECT_EQ(Rows("select CoVersionLast from pl_CO_CoVersion where CoVersion = '202602001'"),
            (std::vector<std::string>{"202601001"}));
  // One header, its ID its own AutoID, accounted by the user.
  EXPECT_EQ(Rows("select count(*), max(ID = AutoID), max(dCJVDate), max(cMaker), max(cAccounter), max(cMemo) "
                 "from CostJustVouch"),
            (std::vector<std::string>{"1|1|2026-02-26|演示|演示|标准成本材料更新差异"}));
  const std::string id = Rows("select AutoID from CostJustVouch").at(0);
  // A line per kind-1 row, the zero ones included.
  EXPECT_EQ(Rows("select count(*), sum(iPrice), max(ID) from CostJustVouchs"),
            (std::vector<std::string>{"15|687.25|" + id}));
  EXPECT_EQ(Rows("select cInvCode, iNum, iCjvbcost, iCjvaCost, iPrice, cUnitCode from CostJustVouchs "
                 "where cInvCode = 'M001'"),
            (std::vector<std::string>{"M001|1160|6.5|7|580|"}));
  // One ledger row per line, type 22 of February.
  EXPECT_EQ(Rows("select count(*), sum(iAInPrice), sum(iCreditDifCost), min(cVouCode), min(iPZID), max(iMonth), "
                 "max(cMemo), max(dVouDate), max(cAccounter) from IA_Subsidiary where cVouType = '22'"),
            (std::vector<std::string>{"15|687.25|687.25|" + id + "|" + id + "|2|标准成本材料更新差异|2026-02-26|演示"}));
  EXPECT_EQ(Rows("select count(*) from IA_Subsidiary s join CostJustVouchs b on b.AutoID = s.ID "
                 "where s.cVouType = '22' and s.cInvCode = b.cInvCode and s.iInCost = b.iCjvaCost"),
            (std::vector<std::string>{"15"}));
  // February's summary moved by the amounts; January's untouched.
  EXPECT_EQ(Rows("select cInvCode, iIMoney, iMoney, iIDif, iDif from IA_Summary where iMonth = 2 "
                 "and cInvCode in ('F001', 'M001') order by cInvCode"),
            (std::vector<std::string>{"F001|53.75|29855|-53.75|-53.75", "M001|580|8120|-580|-130"}));
  EXPECT_EQ(Rows("select iIMoney, iMoney, iIDif, iDif from IA_Summary where iMonth = 1 and cInvCode = 'M001'"),
            (std::vector<std::string>{"9750|7540|450|450"}));
  // Made items at the new version's costs; purchased ones keep theirs.
  EXPECT_EQ(Rows("select cInvCode, round(iInvRCost, 4) from inventory where cInvCode in ('F001', 'M001', 'S003') "
                 "order by cInvCode"),
            (std::vector<std::string>{"F001|1194.2", "M001|6.5", "S003|74.9"}));
  EXPECT_EQ(Rows("select fCurLLaborCost, fNextLLaborCost, fCurLFixManuCost, fCurLVarManuCost, fCurLOMCost "
                 "from inventory_sub where cInvSubCode = 'F001'"),
            Rows("select fLaborStdCostB, fLaborStdCost - fLaborStdCostB, fManuFixCostB, fManuVarCostB, fOmCostB "
                 "from pl_CO_InvStdPrice where COVersion = '202602001' and cInvCode = 'F001'"));
  // The grid is reloaded: the new base, no mark.
  EXPECT_EQ(Grid(), (std::vector<std::string>{"|202601|202601001|2026年1月基础版本|2026-01-01|否",
                                              "|202601|202601002|2026年1月圆钢调价版本|2026-01-20|否",
                                              "|202602|202602001|二月版本|2026-02-26|是"}));
  EXPECT_EQ(form->lblCaption.Caption(), "");
  EXPECT_EQ(ui::Screen().MousePointer(), 0);
  // The procedures as the change calls them.
  std::vector<std::string> calls;
  for (const auto& c : db::ProcedureCalls()) {
    std::string line = c.name;
    for (const auto& p : c.parameters) line += " " + p.first + "=" + p.second.ToString();
    calls.push_back(line);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "Sp_CO_GatherParentLLC iPeriod=2 NewVersion=202602001 OldVersion=202601001",
                       "Sp_CO_CoVerChgInfo NewVersion=202602001 OldVersion=202601001 cChgMan=演示 dDate=2026-02-26"}));
}

// Each refusal of the handler in its order, with nothing written and no procedure run.
TEST_F(VersionChangeTest, RefusalsInTheirOrderWriteNothing) {
  AddFebruaryVersion();
  struct Case {
    const char* name;
    const char* setup;  // SQL run before the window opens
    const char* mark;   // the version double-clicked, "" for none
    const char* prompt;
    bool confirm = false;  // the refusal is the No to the question
  };
  const Case cases[] = {
      {"closed period", "update gl_mend set bflag_ca = 1 where iperiod = 2", "202602001", "当前期间已结帐不能计算!"},
      {"no mark", "", "", "请选择变更版本!"},
      {"base hidden by the year filter", "update pl_CO_CoVersion set CoMonth = '202512' where CoVersion = '202601001'",
       "202602001",
       "原基础核算版本在当前版本列表中无法定位,请取消左下方的[仅显示本年版本]选择项,\r\n然后重新执行核算版本变更"},
      {"higher version of another period", "", "202601002", "只能登录到高版本所在月份【1】进行版本变更！"},
      {"inventory accounting behind", "update gl_mend set bflag_ia = 0 where iperiod = 1", "202602001",
       "存货核算的最新会计期间小于成本管理的最新会计期间,不允许单位成本版本核算变更！\r\n"},
      {"other documents of the month",
       "insert into IA_Subsidiary (bRdFlag, cVouType, cInvCode, iMonth, iInQuantity) values (1, '01', 'M001', 2, 5)",
       "202602001",
       "标准成本基础核算版本在当前会计期间,存货核算系统只允许存在原材料价格调整单，请将其他记账单据恢复！\r\n"},
      {"the answer No", "", "202602001", "是否将 [202602001] 变更为基础核算版本?", true},
  };
  // A purchased item's price adjustment of the month does not count as another document.
  Exec("insert into IA_Subsidiary (bRdFlag, cVouType, cInvCode, iMonth) values (1, '22', 'M001', 2)");
  for (const auto& c : cases) {
    if (*c.setup) Exec(c.setup);
    const auto before = Written();
    db::ClearProcedureCalls();
    texts->boxes.clear();
    Open();
    if (*c.mark) Mark(c.mark);
    Change(c.confirm ? kNo : kYes);
    ASSERT_FALSE(texts->boxes.empty()) << c.name;
    EXPECT_EQ(LastPrompt(), c.prompt) << c.name;
    EXPECT_EQ(texts->boxes.size(), 1u) << c.name;
    EXPECT_EQ(Written(), before) << c.name;
    EXPECT_TRUE(db::ProcedureCalls().empty()) << c.name;
    EXPECT_EQ(form->lblCaption.Caption(), "") << c.name;
    form->Unload();
    if (*c.setup) {
      Exec("update gl_mend set bflag_ca = 0 where iperiod = 2");
      Exec("update gl_mend set bflag_ia = 1 where iperiod = 1");
      Exec("update pl_CO_CoVersion set CoMonth = '202601' where CoVersion = '202601001'");
      Exec("delete from IA_Subsidiary where iMonth = 2 and cVouType = '01'");
    }
  }
}

// The period is compared, not the year: a higher version of March 2027 passes in March 2026.
TEST_F(VersionChangeTest, MonthCheckComparesThePeriodOnly) {
  AddFebruaryVersion("202703001", "202601002");
  login->loginDate = com::DateSerial(2026, 3, 10);
  login->month = 3;
  ca::G().gLoginPeriod = 3;
  ca::G().gLoginMonth = "202603";
  Exec("update gl_mend set bflag_ia = 1 where iperiod = 2");
  Open();
  form->chkDisplayCurYear.SetValue(0);
  Mark("202703001");
  Change(kNo);
  EXPECT_EQ(LastPrompt(), "是否将 [202703001] 变更为基础核算版本?");
  // From April, the same version is refused with its period between the brackets.
  login->month = 4;
  ca::G().gLoginPeriod = 4;
  Change();
  EXPECT_EQ(LastPrompt(), "只能登录到高版本所在月份【3】进行版本变更！");
}

// A failing inventory-accounting query refuses the change instead of letting it go on.
TEST_F(VersionChangeTest, FailingDocumentCheckRefuses) {
  AddFebruaryVersion();
  const auto before = Written();
  Open();
  Mark("202602001");
  db::AddFault(db::Fault("FROM \"IA_Subsidiary\" AS \"ia\"", 1, db::kErrProvider, "documents unreadable"));
  Change();
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(LastPrompt(),
            "标准成本基础核算版本在当前会计期间,存货核算系统只允许存在原材料价格调整单，请将其他记账单据恢复！\r\n");
  EXPECT_EQ(Written(), before);
}

// Upwards with material variances of 0 only: no voucher, but the items revalued and the base moved.
TEST_F(VersionChangeTest, ChangeUpWithoutVariancesWritesNoVoucher) {
  AddFebruaryVersion("202602001", "202601001");
  Exec("update pl_CO_InvStdPrice set fInvStdCost = fInvStdCost + 3, fLaborStdCost = fLaborStdCost + 3, "
       "fLaborStdCostB = fLaborStdCostB + 3 where COVersion = '202602001' and cInvCode = 'F003'");
  Exec("delete from IA_Summary where cInvCode = 'F003'");
  Exec("delete from IA_Subsidiary where cInvCode = 'F003'");
  Open();
  Mark("202602001");
  Change();
  EXPECT_EQ(LastPrompt(), "变更基础核算版本完成!");
  EXPECT_EQ(Rows("select count(*), sum(case when fStDif <> 0 then 1 else 0 end) from pl_CO_CoVerStDif"),
            (std::vector<std::string>{"70|0"}));
  EXPECT_EQ(Rows("select count(*) from CostJustVouch"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("select count(*) from IA_Subsidiary where cVouType = '22'"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("select round(iInvRCost, 4) from inventory where cInvCode = 'F003'"),
            Rows("select round(fInvStdCost, 4) from pl_CO_InvStdPrice where COVersion = '202602001' and cInvCode = 'F003'"));
  EXPECT_EQ(Base(), "202602001");
  EXPECT_EQ(Rows("select CoVersionLast from pl_CO_CoVersion where CoVersion = '202602001'"),
            (std::vector<std::string>{"202601001"}));
}

// A failure in the posting rolls back the voucher, the item costs and the variances together, and
// the box says so in the login's language: nothing written, the base version as it was, what to
// do, and the engine's words only as the detail line.
TEST_F(VersionChangeTest, FailureInThePostingLeavesNothingWritten) {
  struct Case {
    const char* language;
    std::string box;
  } cases[] = {
      {"zh-CN",
       "基础核算版本没有变更：变更时出错，没有写入任何数据，基础核算版本仍是原来的版本。请关闭窗口后重新打开，"
       "核对版本后再变更；如果仍然出错，请把下面的详细信息告诉系统管理员。\r\n详细信息：ledger full"},
      {"en-US",
       "The base version was not changed: the change failed and nothing was written, so the base version is still "
       "the one it was. Close the window, open it again, check the versions and change again; if it fails again, "
       "give the details below to your system administrator.\r\nDetails: ledger full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TearDown();
    SetUp();
    UseLanguage(c.language);
    AddFebruaryVersion();
    const auto before = Written();
    Open();
    Mark("202602001");
    db::AddFault(db::Fault("INSERT INTO IA_Subsidiary", 1, db::kErrProvider, "ledger full"));
    Change();
    EXPECT_EQ(db::PendingFaults(), 0);
    EXPECT_EQ(LastPrompt(), c.box);
    EXPECT_EQ(Written(), before);
    EXPECT_EQ(Base(), "202601001");
    // The grid keeps its rows and its mark; the caption and the pointer are back.
    EXPECT_EQ(form->SuperGridVouch.TextMatrix(RowOf("202602001"), 0), "Y");
    EXPECT_EQ(form->lblCaption.Caption(), "");
    EXPECT_EQ(ui::Screen().MousePointer(), 0);
  }
}

// A variance no amount holds (round steel's material cost raised so far that its 1160 in stock vary
// by more than the largest amount) is refused before anything is written, in the login's language,
// naming the item and the figure, not with the store's English overflow text; a variance at the
// bound itself is taken.
TEST_F(VersionChangeTest, AVarianceBeyondAnAmountIsRefusedNamingTheItem) {
  struct Case {
    const char* language;
    const char* rise;  // the new material cost of M001
    std::string box;   // "" for a change made
  } cases[] = {
      {"zh-CN", "100000000",
       "基础核算版本没有变更，没有写入任何数据：物料M001的更新差异（差异类型1）将为115999992460，超出金额的最大值"
       "99999999999.9999。请核对该物料在新版本中的标准成本及其结存数量，然后再变更版本。"},
      {"en-US", "100000000",
       "The base version was not changed and nothing was written: the update variance of item M001 (variance kind 1) "
       "would be 115999992460, beyond the largest amount 99999999999.9999. Check the item's standard cost in the new "
       "version and its stock, then change the version again."},
      // 1160 x (86206896.5 - 6.5) = 99999992400: within the bound.
      {"zh-CN", "86206896.5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.rise);
    TearDown();
    SetUp();
    UseLanguage(c.language);
    const stdcost_test::PlatformMessages platform(c.language);
    AddFebruaryVersion();
    Exec(std::string("update pl_CO_InvStdPrice set fMatStdCost = ") + c.rise + ", fInvStdCost = " + c.rise +
         " where COVersion = '202602001' and cInvCode = 'M001'");
    const auto before = Written();
    Open();
    Mark("202602001");
    Change();
    if (c.box.empty()) {
      EXPECT_EQ(Base(), "202602001");
      EXPECT_EQ(Rows("select fStDif from pl_CO_CoVerStDif where cInvCode = 'M001' and cType = '1'"),
                (std::vector<std::string>{"99999992400"}));
      continue;
    }
    EXPECT_EQ(LastPrompt(), c.box);
    EXPECT_EQ(Written(), before);
    EXPECT_EQ(Base(), "202601001");
  }
}

// The user's name goes into every statement quoted.
TEST_F(VersionChangeTest, UserNameWithAnApostrophe) {
  AddFebruaryVersion();
  login->userName = "O'Neil";
  Open();
  Mark("202602001");
  Change();
  EXPECT_EQ(LastPrompt(), "变更基础核算版本完成!");
  EXPECT_EQ(Rows("select max(cMaker), max(cAccounter) from CostJustVouch"), (std::vector<std::string>{"O'Neil|O'Neil"}));
  EXPECT_EQ(Rows("select distinct cChgMan from pl_CO_CoVerStDif"), (std::vector<std::string>{"O'Neil"}));
  EXPECT_EQ(Rows("select distinct cMaker, cAccounter from IA_Subsidiary where cVouType = '22'"),
            (std::vector<std::string>{"O'Neil|O'Neil"}));
}

// Down only to the version the base replaced, without a voucher; the chain stays recorded.
TEST_F(VersionChangeTest, ChangeDownOnlyToThePredecessor) {
  AddFebruaryVersion();
  Open();
  Mark("202602001");
  Change();
  ASSERT_EQ(Base(), "202602001");
  Exec("delete from IA_Subsidiary where cVouType = '22'");
  const auto before = Written();
  db::ClearProcedureCalls();
  Mark("202601002");
  Change();
  EXPECT_EQ(LastPrompt(), "由高版本变更为低版本时,只能变更到高版本的先前版本！");
  EXPECT_EQ(Written(), before);
  EXPECT_TRUE(db::ProcedureCalls().empty());
  EXPECT_EQ(form->SuperGridVouch.TextMatrix(RowOf("202601002"), 0), "") << "the grid is reloaded";
  Mark("202601001");
  Change();
  EXPECT_EQ(LastPrompt(), "变更基础核算版本完成!");
  EXPECT_EQ(Base(), "202601001");
  EXPECT_EQ(Rows("select count(*) from CostJustVouch"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows("select CoVersion, CoVersionLast from pl_CO_CoVersion order by CoVersion"),
            (std::vector<std::string>{"202601001|", "202601002|", "202602001|202601001"}));
  // The downward variances are recorded under their own key, the item master back at the old costs.
  EXPECT_EQ(Rows("select sum(fStDif) from pl_CO_CoVerStDif where OldVersion = '202602001' and cType = '1'"),
            (std::vector<std::string>{"-687.25"}));
  EXPECT_EQ(Rows("select round(iInvRCost, 4) from inventory where cInvCode = 'F001'"),
            (std::vector<std::string>{"1192.05"}));
}

// A calculation reads the base version where it writes, so the change never meets one halfway:
// while another session's calculation runs (the gate holds its lock) the change is refused before
// its question, naming who runs it and where, and again where it writes when the run began after
// the question; a base another session changed since the window listed it is refused too, and the
// window lists the versions again. Each refusal writes nothing.
TEST_F(VersionChangeTest, TheChangeMeetsNoCalculationAndTheBaseAsItIsNow) {
  AddFebruaryVersion();
  const std::string running = "成本计算正在进行：功能 CA0411 正被用户 wang（王会计）在 PC-B 上使用。计算结束之前不能变更"
                              "基础核算版本，请在计算结束后再变更。";
  const std::string notChanged = "基础核算版本没有变更，没有写入任何数据：";
  struct Case {
    const char* name;
    bool runs;             // another session's calculation holds the run's lock
    int freeAsks;          // the asks of the gate that pass before it takes the lock
    const char* elsewhere;  // another session's change of the base after the window listed it
    std::string prompt;
    std::vector<std::string> procedures;  // what ran before the refusal
    int boxes;
  } cases[] = {
      {"a calculation runs", true, 0, "", running, {}, 1},
      {"a calculation began while the question waited", true, 1, "", notChanged + running, {}, 2},
      {"a calculation began as the change gathered its parents", true, 2, "", notChanged + running,
       {"Sp_CO_GatherParentLLC"}, 2},
      {"another session made 202601002 the base", false, 0,
       "update pl_CO_CoVersion set DefaultVer = '0'; update pl_CO_CoVersion set DefaultVer = '1' where CoVersion = "
       "'202601002'",
       notChanged + "基础核算版本现在是 202601002，不是列表显示的 202601001（已被其他用户变更）。版本列表已重新列出，请核对后"
                    "再变更。",
       {"Sp_CO_GatherParentLLC"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateLogin->heldElsewhere.clear();
    if (c.runs) gateLogin->heldElsewhere["CA041101"] = "功能 CA041101 正被用户 wang（王会计）在 PC-B 上使用。";
    gateLogin->freeBeforeHeld["CA041101"] = c.freeAsks;
    Open();
    Mark("202602001");
    if (*c.elsewhere) Elsewhere([&] { Exec(c.elsewhere); });
    const auto before = Written();
    db::ClearProcedureCalls();
    texts->boxes.clear();
    Change();
    EXPECT_EQ(LastPrompt(), c.prompt);
    EXPECT_EQ(static_cast<int>(texts->boxes.size()), c.boxes);
    std::vector<std::string> ran;
    for (const auto& call : db::ProcedureCalls()) ran.push_back(call.name);
    EXPECT_EQ(ran, c.procedures);
    EXPECT_EQ(Written(), before);
    if (*c.elsewhere) {
      EXPECT_EQ(Base(), "202601002");
      EXPECT_EQ(form->SuperGridVouch.TextMatrix(RowOf("202601002"), 5), "是") << "the window lists the base as it is";
      Exec("update pl_CO_CoVersion set DefaultVer = '0'; update pl_CO_CoVersion set DefaultVer = '1' where CoVersion = "
           "'202601001'");
    }
    form->Unload();
  }
  // None runs: the change goes through.
  gateLogin->heldElsewhere.clear();
  Open();
  Mark("202602001");
  Change();
  EXPECT_EQ(LastPrompt(), "变更基础核算版本完成!");
  EXPECT_EQ(Base(), "202602001");
}

// A month calculated in the base version the change replaces stands on it no more: its calculation
// says so, naming the change of base version, and so would its close.
TEST_F(VersionChangeTest, AMonthCalculatedInTheOldBaseIsStaleAfterTheChange) {
  AddFebruaryVersion();
  auto& conn = *ca::G().gSuiteDb->AdoConnection();
  ca::clsStCost january;
  january.CalStCost("202601001");
  january.UpdateCalStatus(true);
  ca::RecordCalculationInputs(conn, 1);
  ASSERT_EQ(ca::ChangedCalculationInputs(conn, 1), std::vector<std::string>{});
  Open();
  Mark("202602001");
  Change();
  ASSERT_EQ(LastPrompt(), "变更基础核算版本完成!");
  EXPECT_EQ(ca::ChangedCalculationInputs(conn, 1), std::vector<std::string>{"CA0412"});
}

// The change stands on what its check read before the question: February open for costing and
// inventory accounting not gone on in it. Another session changes one of them while the question
// waits: the change is refused where it writes, naming what changed (and who closed the month),
// nothing written; the window lists the versions again.
TEST_F(VersionChangeTest, TheChangeStandsOnTheMonthAndInventoryAccountingItsCheckRead) {
  const std::string notChanged = "基础核算版本没有变更，没有写入任何数据：";
  const struct {
    const char* name;
    const char* elsewhere;  // another session's step while the question waits
    const char* undo;
    std::string prompt;
  } cases[] = {
      {"another user closed January and February",
       "update gl_mend set bflag_ca = 1 where iperiod <= 2; update CA_cbsys set icalculate = 2, iEndMonth = 2, "
       "cStepUser = 'wang', cStepComputer = 'PC-B'",
       "update gl_mend set bflag_ca = 0; update CA_cbsys set icalculate = 0, iEndMonth = 0",
       notChanged + "检查之后，计算机 PC-B 上的用户 wang 已对 2 月结账。请重新变更，变更前会按现在的月份状态再检查。"},
      {"inventory accounting accounted a receipt of February",
       "insert into IA_Subsidiary (bRdFlag, cVouType, cInvCode, iMonth, iInQuantity) values (1, '01', 'M001', 2, 5)",
       "delete from IA_Subsidiary where iMonth = 2",
       notChanged + "标准成本基础核算版本在当前会计期间,存货核算系统只允许存在原材料价格调整单，请将其他记账单据恢复！\r\n"},
      {"inventory accounting took its January close back", "update gl_mend set bflag_ia = 0 where iperiod = 1",
       "update gl_mend set bflag_ia = 1 where iperiod = 1",
       notChanged + "存货核算的最新会计期间小于成本管理的最新会计期间,不允许单位成本版本核算变更！\r\n"},
  };
  const std::string question = "是否将 [202602001] 变更为基础核算版本?";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddFebruaryVersion();
    Open();
    Mark("202602001");
    const auto before = Written();
    texts->boxes.clear();
    texts->whileShown = [&](const std::string& prompt) {
      if (prompt == question) Elsewhere([&] { Exec(c.elsewhere); });
    };
    Change();
    texts->whileShown = nullptr;
    ASSERT_EQ(texts->boxes.size(), 2u) << LastPrompt();
    EXPECT_EQ(texts->boxes[0].prompt, question);
    EXPECT_EQ(LastPrompt(), c.prompt);
    Exec(c.undo);
    EXPECT_EQ(Written(), before);
    EXPECT_EQ(Base(), "202601001");
  }
}

TEST_F(VersionChangeTest, WindowListsTheYearsVersionsByMonth) {
  AddFebruaryVersion();
  Exec("insert into pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer) values "
       "('202512', '202512001', null, null, '0')");
  Exec("update pl_CO_CoVersion set CoVersionDate = null, CoVersionDesc = null where CoVersion = '202512001'");
  Open();
  EXPECT_EQ(form->Caption(), "单位标准成本版本管理");
  EXPECT_EQ(form->HelpContextID(), 332001);
  EXPECT_EQ(form->chkDisplayCurYear.Value(), 1);
  EXPECT_EQ(form->SuperGridVouch.Cols(), 7);
  EXPECT_EQ(form->SuperGridVouch.ColWidth(6), 0);
  EXPECT_EQ(form->SuperGridVouch.ColDataType(0), 4);
  EXPECT_EQ(form->SuperGridVouch.ColMaxLength(3), 200);
  EXPECT_EQ(Grid(), (std::vector<std::string>{"|202601|202601001|2026年1月基础版本|2026-01-01|是",
                                              "|202601|202601002|2026年1月圆钢调价版本|2026-01-20|否",
                                              "|202602|202602001|二月版本|2026-02-26|否"}));
  EXPECT_EQ(form->SuperGridVouch.TextMatrix(1, 6), Rows("select AutoId from pl_CO_CoVersion where CoVersion = '202601001'").at(0));
  // Unticked: every version by month; the one without description and date shows empty cells.
  form->chkDisplayCurYear.Click();
  EXPECT_EQ(Grid().front(), "|202512|202512001|||否");
  EXPECT_EQ(Grid().size(), 4u);
  // The load set the login period's dates.
  EXPECT_EQ(ca::G().gCalBeginDate.ToString(), com::DateSerial(2026, 2, 1).ToString());
  EXPECT_EQ(ca::G().gCalEndDate.ToString(), com::DateSerial(2026, 2, 28).ToString());
  // Closing gives the function back.
  form->Command1.Click();
  EXPECT_FALSE(form->Loaded());
  EXPECT_EQ(gateLogin->gates.back(), "CA0412:0");
}

TEST_F(VersionChangeTest, EmptyVersionTableLeavesTheHeaderAlone) {
  Exec("delete from pl_CO_CoVersion");
  Open();
  EXPECT_EQ(form->SuperGridVouch.Rows(), 1);
  EXPECT_EQ(form->SuperGridVouch.TextMatrix(0, 0), "选择");
  EXPECT_TRUE(texts->boxes.empty());
  Change();
  EXPECT_EQ(LastPrompt(), "请选择变更版本!");
}

TEST_F(VersionChangeTest, DoubleClickMarksOneRowNeverTheBase) {
  AddFebruaryVersion();
  Open();
  auto& grid = form->SuperGridVouch;
  auto marks = [&] {
    std::string m;
    for (int r = 0; r < grid.Rows(); ++r) m += "[" + grid.TextMatrix(r, 0) + "]";
    return m;
  };
  Mark("202601002");
  EXPECT_EQ(marks(), "[选择][][Y][]");
  Mark("202602001");
  EXPECT_EQ(marks(), "[选择][][][Y]") << "the mark moves";
  Mark("202602001");
  EXPECT_EQ(marks(), "[选择][][][]") << "a marked row unmarks";
  Mark("202602001");
  Mark("202601001");
  EXPECT_EQ(marks(), "[选择][][][]") << "the base row clears the marks and takes none";
  Mark("202601002");
  grid.SetRow(0);
  form->SuperGridVouch_DblClick();
  EXPECT_EQ(marks(), "[选择][][Y][]") << "the header does nothing";
}

}  // namespace

namespace {

TEST_F(VersionChangeTest, LastVersionIsTheTrimmedPredecessorOrNothing) {
  Exec("update pl_CO_CoVersion set CoVersionLast = ' 202512001 ' where CoVersion = '202601002'");
  struct Case {
    const char* version;
    const char* last;
  };
  const Case cases[] = {{"202601002", "202512001"}, {"202601001", ""}, {"209912001", ""}, {"2026'01", ""}};
  for (const auto& c : cases) EXPECT_EQ(ca::UnitStCost().GetLastVersion(c.version), c.last) << c.version;
}

}  // namespace
