// The unit standard cost roll-up on the demo company: the check step, the full and incremental
// roll-ups through the dialog, their procedures' arithmetic, refusals and failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "platform/db/diagnostics.h"
#include "portal/templates.h"
#include "stdcost/versions/clsunitstcost.h"
#include "stdcost/versions/frmunitstcost.h"

namespace {

using stdcost_test::kNo;
using stdcost_test::kOk;
using stdcost_test::kYes;
using stdcost_test::OpenUnitStCost;
using stdcost_test::StdCostDb;

// Every cost column of a version's rows, rounded to four places, by item.
const char* const kCostColumns =
    "round(s.fInvStdCost, 4), round(s.fMatStdCost, 4), round(s.fLaborStdCost, 4), round(s.fLaborStdCostB, 4), "
    "round(s.fManuFixCost, 4), round(s.fManuFixCostB, 4), round(s.fManuVarCost, 4), round(s.fManuVarCostB, 4), "
    "round(s.fManuCost, 4), round(s.fManuCostB, 4), round(s.fOmCost, 4), round(s.fOmCostB, 4), s.bomid";

class RollUpTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    auto monthLogin = std::make_shared<stdcost_test::GateLoginOn<catest::PeriodLogin>>();
    monthLogin->connectionString = login->connectionString;
    monthLogin->basePath = login->basePath;
    gate = monthLogin;
    login = monthLogin;
    ca::G().gLogin = login;
    LoginOn(2026, 2, 26);
    ca::G().gCAStartMonth = 1;
    ca::G().gRateDec = 6;
  }
  void TearDown() override {
    db::ClearFaults();
    if (form && form->Loaded()) form->Unload();
    form.reset();
    StdCostDb::TearDown();
  }

  void LoginOn(int year, int month, int day) {
    auto& g = ca::G();
    login->loginDate = com::DateSerial(year, month, day);
    login->month = static_cast<int16_t>(month);
    g.gLoginPeriod = static_cast<int16_t>(month);
    g.gLoginMonth = std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
  }

  ca::frmUnitStCost& Open() {
    form = std::make_shared<ca::frmUnitStCost>();
    form->Show();
    return *form;
  }

  // The check, its one message answered.
  void Check() {
    texts->answers.push_back(kOk);
    form->ChkCmd_Click();
  }

  // A full roll-up of `version` described as `description`, confirmed, its closing box answered.
  void FullRollUp(const std::string& version, const std::string& description) {
    form->EditVersion.SetText(version);
    form->EditVersionDesc.SetText(description);
    texts->answers.push_back(kYes);
    texts->answers.push_back(kOk);
    form->CmpCmd_Click();
  }

  std::vector<std::string> Costs(const std::string& version) {
    return Rows(std::string("select s.cInvCode, ") + kCostColumns + " from pl_CO_InvStdPrice s where s.COVersion = '" +
                version + "' order by s.cInvCode");
  }

  std::vector<long> LevelCalls() {
    std::vector<long> out;
    for (const auto& c : db::ProcedureCalls())
      if (c.name == "Sp_CO_SiUnitStCostCal") out.push_back(c.parameters.back().second.ToLong());
    return out;
  }

  std::string LastPrompt() { return texts->boxes.empty() ? "" : texts->boxes.back().prompt; }

  std::shared_ptr<ca::frmUnitStCost> form;
  std::shared_ptr<stdcost_test::GateLoginOn<catest::PeriodLogin>> gate;
};

// February: the base version was rolled up in January, so a check without errors allows both.
TEST_F(RollUpTest, FebruaryCheckAllowsBothRollUps) {
  Open();
  EXPECT_EQ(form->CurMonthEdit.Text(), "2026-02");
  EXPECT_EQ(form->EditVersion.Text(), "202602001");
  EXPECT_EQ(form->ComboSelVer.Text(), "202601001 | 2026年1月基础版本");
  EXPECT_FALSE(form->CmpCmd.Enabled());
  EXPECT_FALSE(form->CmpAddCmd.Enabled());
  Check();
  EXPECT_EQ(LastPrompt(), "检查通过,符合计算条件。");
  EXPECT_TRUE(form->CmpCmd.Enabled());
  EXPECT_TRUE(form->CmpAddCmd.Enabled());
  EXPECT_EQ(form->ProgBar.Value(), 0);
}

// A full roll-up in February reproduces the base version item by item, records the new version
// beside it, and leaves the base flag and the item master alone.
TEST_F(RollUpTest, FullRollUpReproducesTheBaseVersion) {
  Open();
  Check();
  const auto master = Rows("select cInvCode, iInvRCost from inventory order by cInvCode");
  FullRollUp("202602001", "二月版本");
  EXPECT_EQ(LastPrompt(), "计算完成!");
  ASSERT_EQ(Costs("202602001").size(), 20u);  // twelve bought items and eight made ones
  EXPECT_EQ(Costs("202602001"), Costs("202601001"));
  EXPECT_EQ(Rows("select CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer from pl_CO_CoVersion "
                 "where CoVersion = '202602001'"),
            (std::vector<std::string>{"202602|202602001|二月版本|2026-02-26|0"}));
  EXPECT_EQ(Rows("select CoVersion from pl_CO_CoVersion where DefaultVer = '1'"),
            (std::vector<std::string>{"202601001"}));
  EXPECT_EQ(Rows("select cInvCode, iInvRCost from inventory order by cInvCode"), master);
  // F001: material and lower levels 1088.05; assembly 2 h at 40 labour, 8 fixed and 4 variable.
  EXPECT_EQ(Rows("select round(p.fInvStdCost, 4), round(p.fLaborStdCostB, 4), round(p.fManuFixCostB, 4), "
                 "round(p.fManuVarCostB, 4), round(p.fInvStdCost - p.fLaborStdCostB - p.fManuFixCostB - "
                 "p.fManuVarCostB - p.fOmCostB, 4) from pl_CO_Bom_Parent p join bas_part b on b.PartId = p.ParentId "
                 "where p.CoVersion = '202602001' and b.InvCode = 'F001'"),
            (std::vector<std::string>{"1192.05|80|16|8|1088.05"}));
  // The outsourced box: its casting 180 and its processing fee 60.
  EXPECT_EQ(Rows("select round(fInvStdCost, 4), round(fMatStdCost, 4), round(fOmCostB, 4) from pl_CO_InvStdPrice "
                 "where COVersion = '202602001' and cInvCode = 'S004'"),
            (std::vector<std::string>{"240|180|60"}));
  // The version's bills, components and own-level expense items as the base version has them.
  for (const char* sql :
       {"select p.ParentId, p.bomid, round(p.fInvStdCost, 4), round(p.fLaborStdCost, 4), round(p.fManuFixCost, 4), "
        "round(p.fManuVarCost, 4), round(p.fOmCost, 4), p.bAddFlag from pl_CO_Bom_Parent p where p.CoVersion = '%' "
        "order by p.ParentId",
        "select bomid, ComponentId, round(BaseQty, 4), ByproductFlag, round(fInvStdCost, 4) from pl_CO_bom_opcomponent "
        "where COVersion = '%' order by bomid, ComponentId",
        "select bomid, cAmoID, round(fStdCostB, 4), round(fStdCost, 4) from pl_CO_bom_AmoCosts where COVersion = '%' "
        "order by bomid, cAmoID",
        "select bomid, Version, RelsDate from pl_CO_bom_bom where COVersion = '%' order by bomid"}) {
    std::string feb = sql, jan = sql;
    feb.replace(feb.find('%'), 1, "202602001");
    jan.replace(jan.find('%'), 1, "202601001");
    EXPECT_EQ(Rows(feb), Rows(jan)) << sql;
  }
  EXPECT_EQ(Rows("select count(*) from pl_CO_InvStdPrice where COVersion = '########'"),
            (std::vector<std::string>{"0"}));
  // The box proposes the next number, as on opening: a second roll-up needs no number typed.
  EXPECT_EQ(form->EditVersion.Text(), "202602002");
  Check();
  FullRollUp(form->EditVersion.Text(), "二月第二版");
  EXPECT_EQ(LastPrompt(), "计算完成!");
  EXPECT_EQ(Costs("202602002"), Costs("202601001"));
  EXPECT_EQ(form->EditVersion.Text(), "202602003");
}

// With round steel at 7.00 instead of 6.50 the roll-up gives the dearer-steel version.
TEST_F(RollUpTest, DearerSteelGivesTheSecondVersion) {
  Exec("update pl_CO_InvStdPrice set fStdPrice = 7 where COVersion = 'BAS' and cInvCode = 'M001'");
  Open();
  Check();
  FullRollUp("202602002", "圆钢调价");
  EXPECT_EQ(Costs("202602002"), Costs("202601002"));
  EXPECT_EQ(Rows("select round(fInvStdCost, 4) from pl_CO_InvStdPrice where COVersion = '202602002' and cInvCode = 'F001'"),
            (std::vector<std::string>{"1194.2"}));
}

// The levels run from the largest low-level code of the parents down to 0, one call each, and the
// progress bar counts them; without a parent no level runs, the last step still records the
// version, and the bar keeps its maximum.
TEST_F(RollUpTest, LevelsFromTheLargestCodeDownToZero) {
  struct Case {
    const char* setup;
    std::vector<long> calls;
    double progressMax;
  };
  const Case cases[] = {
      {"", {1, 0}, 2},
      {"update bas_part set LLC = LLC + 1 where InvCode not like 'F%'", {2, 1, 0}, 3},
      {"delete from bom_parent", {}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    TearDown();
    SetUp();
    Open();
    Check();
    if (*c.setup) Exec(c.setup);
    db::ClearProcedureCalls();
    FullRollUp("202602001", "二月版本");
    EXPECT_EQ(LevelCalls(), c.calls);
    EXPECT_EQ(form->ProgBar.Max(), c.progressMax);
    EXPECT_EQ(form->ProgBar.Value(), 0);
    EXPECT_EQ(LastPrompt(), "计算完成!");
    EXPECT_EQ(Rows("select count(*) from pl_CO_CoVersion where CoVersion = '202602001'"),
              (std::vector<std::string>{"1"}));
    // The level step gets the version, its description and date, the scratch version and the
    // module's decimals.
    for (const auto& call : db::ProcedureCalls()) {
      if (call.name != "Sp_CO_SiUnitStCostCal") continue;
      std::string args;
      for (size_t i = 0; i + 1 < call.parameters.size(); ++i) args += call.parameters[i].second.ToString() + ",";
      EXPECT_EQ(args, "202602001,二月版本,2026-02-26,########,2,2,4,6,1,0,");
    }
  }
}

// A by-product can make a cost item negative: the level that finds it names the first such parent
// and its negative items, nothing of the roll-up stays, and no later level runs.
TEST_F(RollUpTest, ANegativeLevelRollsEverythingBack) {
  // Ten input shafts come out of each reducer B and each kit as by-products. F002, the first of the
  // two named: labour 335.50 - 10 x 30 stays positive; fixed 97.20 - 10 x 10 and variable
  // 48.60 - 10 x 5 do not.
  Exec("insert into bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, BaseQtyN, BaseQtyD, ByproductFlag) "
       "select b, 900, '0010', PartId, 10, 1, 1 from bas_part, (select 2 as b union all select 3) x where InvCode = 'S001'");
  Open();
  Check();
  const auto master = Rows("select cInvCode, iInvRCost from inventory order by cInvCode");
  db::ClearProcedureCalls();
  form->EditVersionDesc.SetText("二月版本");
  texts->answers = {kYes, kOk};
  form->CmpCmd_Click();
  EXPECT_EQ(LevelCalls(), (std::vector<long>{1, 0}));
  EXPECT_EQ(LastPrompt(),
            "含有联副产品子件的母件存货【存货编码:F002;BOMID:2】的标准成本计算结果存在负数数据.\r\n"
            "【标准成本负数数据项列表】:\r\n标准制造费用;标准固定制造费用;标准变动制造费用;\r\n\r\n"
            "------------------------------------\r\n标准成本计算结果不允许存在负数成本数据,计算过程中止!");
  for (const char* sql : {"select count(*) from pl_CO_CoVersion where CoVersion = '202602001'",
                          "select count(*) from pl_CO_InvStdPrice where COVersion in ('202602001', '########')",
                          "select count(*) from pl_CO_Bom_Parent where CoVersion in ('202602001', '########')",
                          "select count(*) from pl_CO_bom_bom where COVersion in ('202602001', '########')"})
    EXPECT_EQ(Rows(sql), (std::vector<std::string>{"0"})) << sql;
  EXPECT_EQ(Rows("select cInvCode, iInvRCost from inventory order by cInvCode"), master);
  EXPECT_FALSE(form->CmpCmd.Enabled());
  EXPECT_FALSE(form->CmpAddCmd.Enabled());
  EXPECT_EQ(form->ProgBar.Value(), 0);
}

// What the check allows, by month, start period and findings.
TEST_F(RollUpTest, TheCheckDecidesWhichRollUpsAreAllowed) {
  struct Case {
    const char* name;
    int month, day;
    int16_t startMonth;
    const char* setup;
    std::string message;
    bool full, incremental;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"January outside the start period", 1, 31, 2, "", "检查通过,符合计算条件。", false, true, {}},
      {"the start period with its documents accounted", 1, 31, 1, "",
       "检查通过,符合计算条件。但是发现有 1 个警告,详细请查看检查报告！", false, true, {"11||||||"}},
      // Price adjustments of bought items do not count as the month's documents.
      {"the start period with only price adjustments", 1, 31, 1,
       "delete from IA_Subsidiary where iMonth = 1 and cInvCode <> 'M001'; update IA_Subsidiary set cVouType = '22' "
       "where iMonth = 1",
       "检查通过,符合计算条件。", true, true, {}},
      {"an error finding", 2, 26, 1, "update bom_bom set VersionEndDate = '2026-01-15' where BomId = 7",
       "检查不通过,不符合计算条件,详细请查看检查报告！" + ca::CheckReportHint(), false, false, {"2|S004|||||"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    LoginOn(2026, c.month, c.day);
    ca::G().gCAStartMonth = c.startMonth;
    if (*c.setup) Exec(c.setup);
    Open();
    // A finding of an earlier check is gone before this one counts.
    Exec("insert into pl_co_ErrDetails (iErrorCode) values (3)");
    Check();
    EXPECT_EQ(LastPrompt(), c.message);
    EXPECT_EQ(form->CmpCmd.Enabled(), c.full);
    EXPECT_EQ(form->CmpAddCmd.Enabled(), c.incremental);
    EXPECT_EQ(Findings(), c.findings);
  }
}

// A step of the check that fails says so; the buttons keep what the last check gave them.
TEST_F(RollUpTest, AFailingCheckStepIsReportedAndLeavesTheButtons) {
  Open();
  Check();
  ASSERT_TRUE(form->CmpCmd.Enabled());
  db::AddFault(db::Fault("EXEC Sp_CO_CheckOMCost"));
  form->ChkCmd_Click();
  EXPECT_EQ(LastPrompt().rfind("检查过程中发生异常：Injected fault", 0), 0u) << LastPrompt();
  EXPECT_TRUE(form->CmpCmd.Enabled());
  EXPECT_TRUE(form->CmpAddCmd.Enabled());
  EXPECT_EQ(form->ProgBar.Value(), 70);
}

// In the start period a full roll-up makes the new version the one base version and writes its
// costs into the item master, all in its transaction.
TEST_F(RollUpTest, StartPeriodFullRollUpMovesTheBaseVersion) {
  LoginOn(2026, 1, 31);
  Exec("delete from IA_Subsidiary where iMonth = 1");
  Exec("update inventory set iInvRCost = 1 where bSelf = 1 or bProxyForeign = 1");
  Exec("update pl_CO_InvStdPrice set fStdPrice = 7 where COVersion = 'BAS' and cInvCode = 'M001'");
  Open();
  Check();
  ASSERT_TRUE(form->CmpCmd.Enabled());
  FullRollUp("202601003", "一月重算");
  EXPECT_EQ(LastPrompt(), "计算完成!");
  EXPECT_EQ(Rows("select CoVersion from pl_CO_CoVersion where DefaultVer = '1'"),
            (std::vector<std::string>{"202601003"}));
  EXPECT_EQ(form->ComboSelVer.ListCount(), 1);
  EXPECT_EQ(form->ComboSelVer.List(0), "202601003 | 一月重算");
  // Every made item has its cost of the new version, split into its own level and the levels below.
  EXPECT_EQ(Rows("select i.cInvCode, round(i.iInvRCost, 4), round(s.fCurLLaborCost, 4), round(s.fNextLLaborCost, 4), "
                 "round(s.fCurLFixManuCost, 4), round(s.fNextLFixManuCost, 4), round(s.fCurLOMCost, 4) "
                 "from inventory i join inventory_sub s on s.cInvSubCode = i.cInvCode "
                 "where i.bSelf = 1 or i.bProxyForeign = 1 order by i.cInvCode"),
            (std::vector<std::string>{"F001|1194.2|80|189|16|62|0", "F002|1299.6|100|235.5|20|77.2|0",
                                      "F003|65.4|8|0|1.6|0|0", "S001|53.4|30|0|10|0|0", "S002|64.5|36|0|12|0|0",
                                      "S003|74.9|46.5|0|15.2|0|0", "S004|240|0|0|0|0|60",
                                      "S005|30.4|15|0|4.8|0|0"}));
}

// A failure in the last procedure or in the item-master update leaves nothing of the roll-up.
TEST_F(RollUpTest, AFaultAtTheEndLeavesNothing) {
  struct Case {
    const char* fault;
    int month;
  };
  for (const Case& c : {Case{"INSERT INTO pl_CO_CoVersion", 2}, Case{"inventory_sub", 1}}) {
    SCOPED_TRACE(c.fault);
    TearDown();
    SetUp();
    LoginOn(2026, c.month, c.month == 1 ? 31 : 26);
    Exec("delete from IA_Subsidiary where iMonth = 1");
    Open();
    Check();
    ASSERT_TRUE(form->CmpCmd.Enabled());
    const auto master = Rows("select i.cInvCode, i.iInvRCost, s.fCurLLaborCost from inventory i "
                             "join inventory_sub s on s.cInvSubCode = i.cInvCode order by i.cInvCode");
    db::AddFault(db::Fault(c.fault));
    FullRollUp(form->EditVersion.Text(), "失败");
    EXPECT_EQ(db::PendingFaults(), 0);
    EXPECT_EQ(LastPrompt().rfind("卷算过程发生异常：Injected fault", 0), 0u) << LastPrompt();
    EXPECT_EQ(Rows("select CoVersion, DefaultVer from pl_CO_CoVersion order by CoVersion"),
              (std::vector<std::string>{"202601001|1", "202601002|0"}));
    for (const char* table : {"pl_CO_InvStdPrice", "pl_CO_bom_opcomponent", "pl_CO_bom_AmoCosts", "pl_CO_bom_bom"})
      EXPECT_EQ(Rows(std::string("select count(*) from ") + table +
                     " where COVersion not in ('BAS', '202601001', '202601002')"),
                (std::vector<std::string>{"0"}))
          << table;
    EXPECT_EQ(Rows("select i.cInvCode, i.iInvRCost, s.fCurLLaborCost from inventory i "
                   "join inventory_sub s on s.cInvSubCode = i.cInvCode order by i.cInvCode"),
              master);
    EXPECT_EQ(form->ProgBar.Value(), 0);
  }
}

// The typed description goes into the database as it was typed.
TEST_F(RollUpTest, AnApostropheInTheDescriptionIsKept) {
  Open();
  Check();
  FullRollUp("202602001", "O'Neil's 版本");
  EXPECT_EQ(LastPrompt(), "计算完成!");
  EXPECT_EQ(Rows("select distinct CoVersionDesc from pl_CO_CoVersion where CoVersion = '202602001' union "
                 "select distinct CoVersionDesc from pl_CO_Bom_Parent where CoVersion = '202602001' union "
                 "select distinct COVersionDesc from pl_CO_bom_bom where COVersion = '202602001'"),
            (std::vector<std::string>{"O'Neil's 版本"}));
  const std::string sql = ca::frmUnitStCost::BuildInventoryCostUpdate("2026'02", true);
  EXPECT_NE(sql.find("P.CoVersion= '2026''02' and P.bAddFlag = 1\r\n"), std::string::npos) << sql;
}

// A full roll-up refused before it starts writes nothing and leaves the buttons as they were.
TEST_F(RollUpTest, FullRollUpRefusals) {
  struct Case {
    const char* version;
    const char* description;
    std::vector<long> answers;
    const char* message;  // the last box
  };
  const Case cases[] = {
      {"202602001", "  ", {}, "版本说明不能为空,请填写版本说明!"},
      {"20260201", "二月", {}, "版本号必须是成本计算月份202602加三位序号,请重新填写版本号!"},
      {"202601003", "二月", {}, "版本号必须是成本计算月份202602加三位序号,请重新填写版本号!"},
      {"2026020a1", "二月", {}, "版本号必须是成本计算月份202602加三位序号,请重新填写版本号!"},
      {"202602005", "二月", {}, "版本号[202602005]已经存在,请重新填写版本号!"},
      {"202602007", "二月", {}, "版本号[202602007]已经存在,请重新填写版本号!"},
      {"202602001", "二月", {kNo},
       "单位成本计算的前提是,根据最新的物料清单执行了低阶码推算,否则会引起计算错误,\r\n\r\n请确认是否开始计算?"},
  };
  Open();
  Check();
  // Two numbers taken: one by a version row, one by cost bills only.
  Exec("insert into pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, DefaultVer) values ('202602', '202602005', 'x', '0')");
  Exec("insert into pl_CO_bom_bom (bomid, COVersion) values (1, '202602007')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    db::ClearProcedureCalls();
    texts->answers.assign(c.answers.begin(), c.answers.end());
    form->EditVersion.SetText(c.version);
    form->EditVersionDesc.SetText(c.description);
    form->CmpCmd_Click();
    EXPECT_EQ(LastPrompt(), c.message);
    EXPECT_TRUE(db::ProcedureCalls().empty());
    EXPECT_TRUE(form->CmpCmd.Enabled());
    EXPECT_TRUE(form->CmpAddCmd.Enabled());
  }
  EXPECT_EQ(Rows("select count(*) from pl_CO_CoVersion where CoMonth = '202602'"), (std::vector<std::string>{"1"}));
}

// A number the window lets through (no version row, no bills) whose prices exist already is refused
// by the roll-up's first step, before any row is written under it; the stray row stays as it was.
TEST_F(RollUpTest, ANumberWithRowsOfItsOwnIsRefusedBeforeAnyWrite) {
  Open();
  Check();
  Exec("insert into pl_CO_InvStdPrice (PartId, cInvCode, COVersion, fInvStdCost) values (1, 'M001', '202602003', 5)");
  db::ClearProcedureCalls();
  FullRollUp("202602003", "二月");
  EXPECT_NE(LastPrompt().find("成本版本[202602003]已经存在,不能重复计算!"), std::string::npos) << LastPrompt();
  EXPECT_TRUE(LevelCalls().empty());
  EXPECT_EQ(Rows("select count(*), sum(fInvStdCost) from pl_CO_InvStdPrice where COVersion = '202602003'"),
            (std::vector<std::string>{"1|5"}));
  for (const char* sql : {"select count(*) from pl_CO_CoVersion where CoVersion = '202602003'",
                          "select count(*) from pl_CO_Bom_Parent where CoVersion = '202602003'",
                          "select count(*) from pl_CO_bom_bom where COVersion = '202602003'"})
    EXPECT_EQ(Rows(sql), (std::vector<std::string>{"0"})) << sql;
}

// An incremental roll-up refused before its transaction writes nothing of the version.
TEST_F(RollUpTest, IncrementalRollUpRefusals) {
  struct Case {
    const char* name;
    const char* combo;  // "" clears the list
    const char* setup;
    std::vector<long> answers;
    std::string message;
  };
  const Case cases[] = {
      {"no version", "", "", {}, "请选择增量计算对应的单位成本版本！"},
      {"no bar", "202601001", "", {}, "卷算过程发生异常：Subscript out of range"},
      {"prices differ", "202601001 | 2026年1月基础版本", "update inventory set iInvRCost = 6.6 where cInvCode = 'M001'",
       {kOk}, "检查不通过,不符合计算条件,详细请查看检查报告！" + ca::CheckReportHint()},
      {"second question", "202601001 | 2026年1月基础版本", "", {kYes, kNo},
       "本次增量计算对应的单位成本版本为[202601001], 是否开始增量计算?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (*c.setup) Exec(c.setup);
    Open();
    Check();
    const auto before = Rows("select ParentId, bAddFlag, fInvStdCost from pl_CO_Bom_Parent order by AutoId");
    form->ComboSelVer.Clear();
    if (*c.combo) {
      form->ComboSelVer.AddItem(c.combo);
      form->ComboSelVer.SetListIndex(0);
    }
    db::ClearProcedureCalls();
    texts->answers.assign(c.answers.begin(), c.answers.end());
    form->CmpAddCmd_Click();
    EXPECT_EQ(LastPrompt(), c.message);
    for (const auto& call : db::ProcedureCalls()) EXPECT_EQ(call.name, "Sp_CO_CheckInvPriceSame");
    EXPECT_EQ(Rows("select ParentId, bAddFlag, fInvStdCost from pl_CO_Bom_Parent order by AutoId"), before);
    EXPECT_TRUE(form->CmpCmd.Enabled());
  }
}

// The parents an incremental roll-up recalculates: those whose bill in force changed or was
// released after the version's date, those the version lacks, and everything above them.
TEST_F(RollUpTest, IncrementalRollUpTakesTheChangedParentsAndTheirUsers) {
  struct Case {
    const char* change;
    std::vector<std::string> parents;
  };
  const Case cases[] = {
      {"", {}},
      {"update bom_bom set RelsDate = '2026-01-25' where BomId = 6", {"F001", "F002", "S003"}},
      {"delete from pl_CO_Bom_Parent where CoVersion = '202601001' and ParentId = 17", {"F001", "F002", "S005"}},
      {"update bom_bom set RelsDate = '2026-01-25' where BomId = 3", {"F003"}},
      // A new bill of the kit, in force from the 20th: another bill than the version's.
      {"insert into bom_bom (BomId, VersionEffDate, RelsDate) values (9, '2026-01-20', '2025-12-01'); "
       "insert into bom_parent (BomId, ParentId) values (9, 20)",
       {"F003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    TearDown();
    SetUp();
    if (*c.change) Exec(c.change);
    Exec("update pl_CO_Bom_Parent set bAddFlag = 1 where CoVersion = '202601001' and ParentId = 18");
    Exec("exec Sp_CO_SiUnitStCostCalBefore '202601001','2026-01-31',1");
    EXPECT_EQ(Rows("select cInvCode from pl_co_temp_ParentToCal order by cInvCode"), c.parents);
    EXPECT_EQ(Rows("select count(*) from pl_CO_Bom_Parent where bAddFlag <> 0"), (std::vector<std::string>{"0"}));
  }
}

// Through the dialog: the version is recalculated in place for the parents of a released bill,
// and only their item-master costs follow.
TEST_F(RollUpTest, IncrementalRollUpUpdatesTheRecalculatedItemsOnly) {
  LoginOn(2026, 1, 31);
  Exec("update bom_bom set RelsDate = '2026-01-25' where BomId = 6");
  Exec("update bom_opcomponent set BaseQtyN = 1 where BomId = 6");  // a gear takes 1 kg of steel now
  Exec("update inventory set iInvRCost = 1 where bSelf = 1 or bProxyForeign = 1");
  Open();
  Check();
  texts->answers = {kYes, kYes, kOk};
  form->CmpAddCmd_Click();
  EXPECT_EQ(LastPrompt(), "增量计算完成!");
  // The gear 0.2 kg more at 6.50: 1.30 more; two gears in each reducer B, three in A.
  EXPECT_EQ(Rows("select b.InvCode, round(p.fInvStdCost, 4), p.bAddFlag from pl_CO_Bom_Parent p "
                 "join bas_part b on b.PartId = p.ParentId where p.CoVersion = '202601001' order by b.InvCode"),
            (std::vector<std::string>{"F001|1194.65|True", "F002|1300.95|True", "F003|65.4|False", "S001|52.8|False",
                                      "S002|63.75|False", "S003|75.8|True", "S004|240|False", "S005|30.4|False"}));
  EXPECT_EQ(Rows("select cInvCode, round(iInvRCost, 4) from inventory where bSelf = 1 or bProxyForeign = 1 "
                 "order by cInvCode"),
            (std::vector<std::string>{"F001|1194.65", "F002|1300.95", "F003|1", "S001|1", "S002|1", "S003|75.8",
                                      "S004|1", "S005|1"}));
  EXPECT_EQ(Rows("select CoVersionDesc from pl_CO_Bom_Parent where CoVersion = '202601001' and ParentId = 15"),
            (std::vector<std::string>{"2026年1月基础版本"}));
}

// The repairs of the check step.
TEST_F(RollUpTest, TheCheckRepairsEmptyCostsAndUnaccountedPrices) {
  Exec("update bom_bom set RelsDate = '2026-02-05' where BomId in (2, 3)");
  Exec("update inventory set iInvRCost = 0 where cInvCode in ('F001', 'F003')");
  Exec("update inventory set iInvRCost = null where cInvCode = 'F002'");
  Exec("update rdrecords set cbAccounter = null where AutoID in (8, 9)");
  Open();
  Check();
  // Parents of bills released in the login period get a token cost; F001's bill is older.
  EXPECT_EQ(Rows("select cInvCode, iInvRCost * 10000000000 from inventory where cInvCode like 'F%' order by cInvCode"),
            (std::vector<std::string>{"F001|0", "F002|1", "F003|1"}));
  EXPECT_EQ(ca::G().gCalPeriod, 2);
  EXPECT_EQ(com::Format(ca::G().gCalBeginDate, "yyyy-mm-dd").ToString(), "2026-02-01");
  EXPECT_EQ(com::Format(ca::G().gCalEndDate, "yyyy-mm-dd").ToString(), "2026-02-28");
  // An unaccounted issue loses its cost; an unaccounted purchase receipt and an accounted line keep theirs.
  EXPECT_EQ(Rows("select AutoID, iUnitCost, iPrice from rdrecords where AutoID in (8, 9, 10) order by AutoID"),
            (std::vector<std::string>{"8|6.5|9750", "9||", "10|6.5|1495"}));
  // The check's message says what lost its price: line 9, of one document.
  EXPECT_EQ(LastPrompt(), "检查通过,符合计算条件。" +
                              ca::GetText("Norv.ca.frmUnitStCost.PricesCleared", com::Variant(1), com::Variant(1)));
  // Cleared already: a second check clears nothing and says nothing of it.
  Check();
  EXPECT_EQ(LastPrompt(), "检查通过,符合计算条件。");
}

// A closed login period: the check cannot be started; a failing closed-period test counts as closed.
TEST_F(RollUpTest, AClosedPeriodDisablesTheCheck) {
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 2");
  Open();
  EXPECT_FALSE(form->ChkCmd.Enabled());
  form->Unload();
  Exec("update gl_mend set bflag_ca = 0");
  db::AddFault(db::Fault("bflag_CA"));
  Open();
  EXPECT_FALSE(form->ChkCmd.Enabled());
  EXPECT_EQ(LastPrompt().rfind("检查成本管理是否结帐时发生异常：", 0), 0u) << LastPrompt();
}

// What a roll-up stands on, changed by another session while its question waits: the month closed
// (the full and the incremental roll-up), and, for a full roll-up in the start period, which makes
// its version the base, a calculation begun, the opening balances posted or inventory accounting
// gone on in the month. The other session writes on connections of its own, as a second portal
// does. The roll-up is refused where it writes, saying what changed and who closed the month, and
// writes nothing.
TEST_F(RollUpTest, ARollUpStandsOnWhatItsWindowSaw) {
  const std::string closeMonth = "update gl_mend set bflag_ca = 1 where iperiod <= 2; update CA_cbsys set "
                                 "icalculate = 2, iEndMonth = 2, cStepUser = 'wang', cStepComputer = 'PC-B'";
  const std::string closed = "本窗口打开之后，计算机 PC-B 上的用户 wang 已对 2 月结账：本次计算没有进行，没有写入任何数据。请关闭"
                             "本窗口，重新打开后再计算。";
  const struct {
    const char* name;
    int month;         // the login's
    bool incremental;
    std::string elsewhere;  // another session's step while the question waits ("" none)
    bool calculating;  // another session's calculation begins meanwhile
    std::string prompt;
  } cases[] = {
      {"February closed, a full roll-up", 2, false, closeMonth, false, closed},
      {"February closed, an incremental roll-up", 2, true, closeMonth, false, closed},
      {"a calculation begun, a full roll-up in the start period", 1, false, "", true,
       "成本计算正在进行：功能 CA0411 正被用户 wang（王会计）在 PC-B 上使用。计算结束之前不能变更基础核算版本，请在计算结束后再"
       "变更。"},
      {"the opening balances posted, a full roll-up in the start period", 1, false,
       "update pl_CO_InitPost set isPosted = '1' where Item = 'MO'", false,
       "计算出错,详细请查看检查报告！" + ca::CheckReportHint()},
      {"inventory accounting accounted a receipt of January, a full roll-up in the start period", 1, false,
       "insert into IA_Subsidiary (bRdFlag, cVouType, cInvCode, iMonth, iInQuantity) values (1, '01', 'M001', 1, 5)",
       false, "计算出错,详细请查看检查报告！" + ca::CheckReportHint()},
  };
  const std::string written = "select CoVersion, DefaultVer from pl_CO_CoVersion order by CoVersion";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.month == 1) {
      LoginOn(2026, 1, 31);
      Exec("delete from IA_Subsidiary where iMonth = 1");
    }
    Open();
    Check();
    ASSERT_TRUE(c.incremental ? form->CmpAddCmd.Enabled() : form->CmpCmd.Enabled());
    const auto before = Rows(written);
    const auto costs = Rows("select sum(iInvRCost) from inventory");
    const std::string question = c.incremental ? "本次增量计算对应的单位成本版本为[202601001], 是否开始增量计算?"
                                               : "单位成本计算的前提是,根据最新的物料清单执行了低阶码推算,否则会引起"
                                                 "计算错误,\r\n\r\n请确认是否开始计算?";
    texts->whileShown = [&](const std::string& prompt) {
      if (prompt != question) return;
      if (!c.elsewhere.empty()) Elsewhere([&] { Exec(c.elsewhere); });
      if (c.calculating) gate->heldElsewhere["CA041101"] = "功能 CA041101 正被用户 wang（王会计）在 PC-B 上使用。";
    };
    if (c.incremental) {
      texts->answers = {kYes, kYes, kOk};
      form->CmpAddCmd_Click();
    } else {
      FullRollUp(c.month == 1 ? "202601003" : "202602001", "重算");
    }
    texts->whileShown = nullptr;
    EXPECT_EQ(LastPrompt(), c.prompt);
    EXPECT_EQ(Rows(written), before);
    EXPECT_EQ(Rows("select sum(iInvRCost) from inventory"), costs);
    EXPECT_EQ(Rows("select count(*) from pl_CO_InvStdPrice where COVersion in ('202601003', '202602001')"),
              (std::vector<std::string>{"0"}));
  }
}

class UnitStCostQueriesTest : public RollUpTest {};

TEST_F(UnitStCostQueriesTest, InventoryAccountingPeriods) {
  ca::clsUnitStCost service;
  EXPECT_EQ(service.CheckIACurPeriod(), 2);  // January is closed in inventory accounting
  Exec("update gl_mend set bflag_ia = 1 where iperiod <= 3");
  EXPECT_EQ(service.CheckIACurPeriod(), 4);
  Exec("update gl_mend set bflag_ia = 0");
  EXPECT_EQ(service.CheckIACurPeriod(), 1);
  int16_t month = 1;
  EXPECT_TRUE(service.GetIACheckedThisMonth(month));
  month = 2;
  EXPECT_TRUE(service.GetIACheckedThisMonth(month));
  month = 3;  // nothing accounted yet
  EXPECT_FALSE(service.GetIACheckedThisMonth(month));
  // Not knowing is no permission for the start period's full roll-up.
  db::AddFault(db::Fault("IA_Subsidiary"));
  EXPECT_TRUE(service.GetIACheckedThisMonth(month));
  ASSERT_FALSE(texts->boxes.empty());
  EXPECT_EQ(texts->boxes.back().flags, 0);
  EXPECT_EQ(texts->boxes.back().prompt.find("Injected fault"), 0u);
}

TEST_F(UnitStCostQueriesTest, RatesAndBuiltVouchers) {
  ca::clsUnitStCost service;
  EXPECT_FALSE(service.CheckManuRatio());
  EXPECT_FALSE(service.CheckLaborRatio());
  Exec("delete from pl_co_wcmanurate; delete from pl_co_wclaborrate");
  EXPECT_TRUE(service.CheckManuRatio());
  EXPECT_TRUE(service.CheckLaborRatio());
  std::string month = "202601";
  EXPECT_TRUE(service.CheckPz(month));  // the demo company's January voucher, reversed
  Exec("delete from pl_CO_CA_SPDf where copernum = 'CA2026010001'");
  EXPECT_FALSE(service.CheckPz(month));
  Exec("insert into pl_CO_CA_SPDf (iPeriod, cType, bbuild, COVersion) values (1, 'a', 0, '202601001')");
  EXPECT_FALSE(service.CheckPz(month));
  Exec("insert into pl_CO_CA_SPDf (iPeriod, cType, bbuild, COVersion) values (1, 'a', 1, '202601001')");
  EXPECT_TRUE(service.CheckPz(month));
  month = "202602";
  EXPECT_FALSE(service.CheckPz(month));
}

TEST_F(UnitStCostQueriesTest, TheKeptPrivateSteps) {
  OpenUnitStCost service;
  EXPECT_EQ(service.GetMaxLowLevelCode(), 1) << LastPrompt();
  const com::Variant jan31 = com::DateSerial(2026, 1, 31), jan10 = com::DateSerial(2026, 1, 10);
  Exec("insert into bom_bom (BomId, VersionEffDate, RelsDate) values (9, '2026-01-20', '2026-01-20')");
  Exec("insert into bom_parent (BomId, ParentId) values (9, 17)");
  EXPECT_EQ(service.GetEffectiveBomId(17, jan31), 9);
  EXPECT_EQ(service.GetEffectiveBomId(17, jan10), 8);
  EXPECT_EQ(service.GetEffectiveBomId(1, jan31), -1);
  EXPECT_EQ(service.GetEffectiveRoutingId(17, jan31), 4);
  EXPECT_EQ(service.GetEffectiveRoutingId(16, jan31), -1);
  EXPECT_TRUE(service.CopyBasePrices());
  EXPECT_EQ(Rows("select count(*), sum(fInvStdCost) from pl_CO_InvStdPrice where COVersion = '########'"),
            Rows("select count(*), sum(iInvRCost) from inventory where bPurchase = 1"));
  Exec("update bas_part set LLC = null");
  EXPECT_EQ(service.GetMaxLowLevelCode(), -1);
}

}  // namespace
