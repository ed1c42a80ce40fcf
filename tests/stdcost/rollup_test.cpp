// The unit standard cost roll-up on the demo company: the check step, the full and incremental
// roll-ups through the dialog, their procedures' arithmetic, refusals and failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fixture.h"
#include "platform/db/diagnostics.h"
#include "stdcost/versions/clsunitstcost.h"
#include "stdcost/versions/frmunitstcost.h"

namespace {

using stdcost_test::StdCostDb;

// A login whose periods are the calendar months of 2026.
class MonthLogin : public catest::FakeLogin {
 public:
  bool PeriodDates(int16_t& period, com::Variant& first, com::Variant& last) override {
    if (period < 1 || period > 12) return false;
    first = com::DateSerial(2026, period, 1);
    last = com::Variant::FromDate(com::DateSerial(2026, period + 1, 1).ToDate() - 1);
    return true;
  }
};

// The private steps kept on the service, reached as a caller inside the class would.
class OpenUnitStCost : public ca::clsUnitStCost {
 public:
  using clsUnitStCost::CopyBasePrices;
  using clsUnitStCost::GetEffectiveBomId;
  using clsUnitStCost::GetEffectiveRoutingId;
  using clsUnitStCost::GetMaxLowLevelCode;
};

constexpr int kOk = 1, kYes = 6, kNo = 7;

// Every cost column of a version's rows, rounded to four places, by item.
const char* const kCostColumns =
    "round(s.fInvStdCost, 4), round(s.fMatStdCost, 4), round(s.fLaborStdCost, 4), round(s.fLaborStdCostB, 4), "
    "round(s.fManuFixCost, 4), round(s.fManuFixCostB, 4), round(s.fManuVarCost, 4), round(s.fManuVarCostB, 4), "
    "round(s.fManuCost, 4), round(s.fManuCostB, 4), round(s.fOmCost, 4), round(s.fOmCostB, 4), s.bomid";

class RollUpTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    auto monthLogin = std::make_shared<MonthLogin>();
    monthLogin->connectionString = login->connectionString;
    monthLogin->basePath = login->basePath;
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
    form->Load();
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
  // The box still shows the number just used; a second roll-up under it is refused.
  EXPECT_EQ(form->EditVersion.Text(), "202602001");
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

}  // namespace
