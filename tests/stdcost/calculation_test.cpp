#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

using stdcost_test::StdCostDb;

// The operations that no window calls yet, reachable for their tests.
class StCostProbe : public ca::clsStCost {
 public:
  using clsStCost::CollectMoOperationCosts;
  using clsStCost::CopyBasePrices;
  using clsStCost::InitInvDif;
  using clsStCost::RefusalMessage;
  using clsStCost::SyncMoBomId;
  using clsStCost::UpdateStdFeeByLowLevel;
};

class CalculationTest : public StdCostDb {
 protected:
  // Each recorded call as "name(p1=v1,p2=v2)", values as text, dates as "YYYY-MM-DD".
  static std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const auto& call : db::ProcedureCalls()) {
      std::string s = call.name + "(";
      for (size_t i = 0; i < call.parameters.size(); ++i) {
        const auto& [name, value] = call.parameters[i];
        std::string text = value.IsNull() ? "Null" : value.ToString();
        if (value.Type() == com::VarType::Date) text = com::Format(value, "yyyy-mm-dd").ToString();
        s += (i ? "," : "") + name + "=" + text;
      }
      out.push_back(s + ")");
    }
    return out;
  }
  StCostProbe cost_;
};

TEST_F(CalculationTest, BaseVersionEntryAndList) {
  std::string base = "x";
  EXPECT_EQ(cost_.GetDefaultVerInfo(base), "202601001 | 2026年1月基础版本");
  EXPECT_EQ(base, "202601001");
  EXPECT_EQ(cost_.GetVerList(base), "202601001 | 2026年1月基础版本,202601002 | 2026年1月圆钢调价版本,");
  EXPECT_EQ(base, "202601001");

  // The base version comes first even when its number is the larger one.
  Exec("update pl_CO_CoVersion set DefaultVer = case CoVersion when '202601002' then '1' else '0' end");
  base = "x";
  EXPECT_EQ(cost_.GetVerList(base), "202601002 | 2026年1月圆钢调价版本,202601001 | 2026年1月基础版本,");
  EXPECT_EQ(base, "202601002");

  Exec("update pl_CO_CoVersion set DefaultVer = '0'");
  EXPECT_EQ(cost_.GetDefaultVerInfo(base), "");
  EXPECT_EQ(base, "-1");
  base = "x";
  EXPECT_EQ(cost_.GetVerList(base), "202601001 | 2026年1月基础版本,202601002 | 2026年1月圆钢调价版本,");
  EXPECT_EQ(base, "-1");

  Exec("delete from pl_CO_CoVersion");
  base = "x";
  EXPECT_EQ(cost_.GetVerList(base), "");
  EXPECT_EQ(base, "-1");
  EXPECT_TRUE(texts->boxes.empty());

  // The list reports its failure; the base version's entry leaves it to the caller.
  Exec("drop table pl_CO_CoVersion");
  EXPECT_EQ(cost_.GetVerList(base), "");
  EXPECT_EQ(base, "-1");
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("获取单位版本号列表时发生异常：", 0), 0u);
  EXPECT_THROW(cost_.GetDefaultVerInfo(base), com::Error);
}

TEST_F(CalculationTest, MonthOfAVersion) {
  EXPECT_EQ(cost_.GetMonthOFDefaultVer("202601002"), "202601");
  EXPECT_EQ(cost_.GetMonthOFDefaultVer("202612001"), "");
  EXPECT_EQ(cost_.GetMonthOFDefaultVer("x' or '1'='1"), "");
  EXPECT_TRUE(texts->boxes.empty());
  Exec("drop table pl_CO_CoVersion");
  EXPECT_EQ(cost_.GetMonthOFDefaultVer("202601002"), "");
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("获取单位成本版本号的发生月份时发生异常：", 0), 0u);
}

TEST_F(CalculationTest, CalculationStatusOfThePeriod) {
  bool calculated = true, succeeded = true;
  cost_.CheckCalculated(calculated, succeeded);
  EXPECT_FALSE(calculated);
  EXPECT_FALSE(succeeded);

  // A period whose calculation never started stays without a row.
  cost_.UpdateCalStatus(true);
  EXPECT_TRUE(Rows("select iPeriod from pl_CO_CalOption").empty());

  // Started: no result yet.
  Exec("insert into pl_CO_CalOption (iPeriod, sVersion) values (1, '202601001'), (2, '202601001')");
  cost_.CheckCalculated(calculated, succeeded);
  EXPECT_FALSE(calculated);

  for (bool result : {true, false, true}) {
    cost_.UpdateCalStatus(result);
    calculated = succeeded = !result;
    cost_.CheckCalculated(calculated, succeeded);
    EXPECT_TRUE(calculated);
    EXPECT_EQ(succeeded, result);
  }
  // Only the calculation period's row changes.
  EXPECT_EQ(Rows("select iPeriod, sVersion, bCalOk from pl_CO_CalOption order by iPeriod"),
            (std::vector<std::string>{"1|202601001|True", "2|202601001|"}));
}

// Each check runs its procedure on the module connection with the parameters in their order.
TEST_F(CalculationTest, ChecksCallTheirProceduresWithTheirParameters) {
  struct Case {
    std::function<void()> run;
    const char* call;
  };
  const Case cases[] = {
      {[&] { cost_.CheckUnitCost("202601002"); }, "Sp_CO_CheckUnitCost(iPeriod=1,CoVersion=202601002)"},
      {[&] { cost_.CheckInputFee(); }, "Sp_CO_CheckInputFee(iPeriod=1)"},
      {[&] {
         cost_.Init("202601001");
         cost_.CheckCoRealWK();
       },
       "Sp_CO_CheckCoRealWr(CoVersion=202601001,dMinDate=2026-01-01,dMaxDate=2026-01-31)"},
      {[&] { cost_.CheckPz(); }, "Sp_CO_CheckSpDf(iPeriod=1)"},
      {[&] { cost_.InitInvDif(); }, "Sp_CO_InitInvDif(iPeriod=1)"},
      {[&] { cost_.SyncMoBomId(); }, "Sp_CO_SyncMoBomId()"},
  };
  for (const auto& c : cases) {
    db::ClearProcedureCalls();
    c.run();
    EXPECT_EQ(Calls(), std::vector<std::string>{c.call});
  }
  // The parameters are typed: a period is a number, the dates are dates.
  db::ClearProcedureCalls();
  cost_.CheckCoRealWK();
  auto calls = db::ProcedureCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].parameters[0].second.Type(), com::VarType::String);
  EXPECT_EQ(calls[0].parameters[1].second.Type(), com::VarType::Date);
  cost_.CheckPz();
  EXPECT_EQ(db::ProcedureCalls()[1].parameters[0].second.Type(), com::VarType::Long);
  // The demo company's January passes them all.
  EXPECT_TRUE(Findings().empty());
}

TEST_F(CalculationTest, ChecksPassTheirFailureToTheCaller) {
  Exec("drop table pl_co_ErrDetails");
  EXPECT_THROW(cost_.CheckUnitCost("202601001"), com::Error);
  EXPECT_THROW(cost_.CheckPz(), com::Error);
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(CalculationTest, NegativeByproductCostsAreListed) {
  EXPECT_EQ(cost_.CheckUnitCostLF("202601001"), "\r\n");
  // A by-product line on bill 1 (F001), and F001 of that version with a negative own-level overhead.
  Exec("update pl_CO_bom_opcomponent set ByproductFlag = 1 where COVersion = '202601001' and bomid = 1 "
       "and AutoId = (select min(AutoId) from pl_CO_bom_opcomponent where COVersion = '202601001' and bomid = 1)");
  Exec("update pl_CO_InvStdPrice set fManuFixCostB = -0.01 where COVersion = '202601001' and cInvCode = 'F001'");
  EXPECT_EQ(cost_.CheckUnitCostLF("202601001"), "存货编码:[F001] BOMID:[1]\r\n\r\n");
  // Rounded to the money decimals, a cost just below 0 is 0; another version is not looked at.
  Exec("update pl_CO_InvStdPrice set fManuFixCostB = -0.004 where COVersion = '202601001' and cInvCode = 'F001'");
  EXPECT_EQ(cost_.CheckUnitCostLF("202601001"), "\r\n");
  EXPECT_EQ(cost_.CheckUnitCostLF("202601002"), "\r\n");
  Exec("drop table pl_CO_InvStdPrice");
  const std::string report = cost_.CheckUnitCostLF("202601001");
  EXPECT_EQ(report.rfind("检查单位版本的LF是否存在负数标准成本数据时发生异常：", 0), 0u) << report;
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(CalculationTest, OrderRoutingsThatDifferFromTheItemsRouting) {
  EXPECT_EQ(cost_.CheckMoOp(), "");
  // Line 1 of the parts order got one more step than the item's routing.
  Exec("insert into sfc_moroutingdetail (MoRoutingId, OpSeq, Description, WcId) values (1, '0020', '返工', 1)");
  EXPECT_EQ(cost_.CheckMoOp(), "生产订单：MO2026010001 第 1行产品的生产订单工艺路线与物料工艺路线不一致！\r\n");
  // A line outside the current batch map is not looked at.
  Exec("delete from ca_batchmap where cMOCode = 'MO2026010001' and iMOSubSN = 1");
  EXPECT_EQ(cost_.CheckMoOp(), "");
  EXPECT_TRUE(texts->boxes.empty());
  Exec("drop table sfc_moroutingdetail");
  EXPECT_EQ(cost_.CheckMoOp(), "");
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("检查生产订单实际工艺路线时发生异常：", 0), 0u);
}

TEST_F(CalculationTest, RefusalMessages) {
  const long f001 = Scalar("select PartId from bas_part where InvCode = 'F001'").ToLong();
  EXPECT_EQ(cost_.RefusalMessage(f001, "91000"), "产品[F001]没有定义有效的物料清单，不能计算！");
  EXPECT_EQ(cost_.RefusalMessage(f001, "91001"), "产品[F001]没有单位标准成本，不能计算！");
  EXPECT_EQ(cost_.RefusalMessage(f001, "91002"), "委外产品[F001]没有本期实际成本对象，不能计算，请刷新委外成本对象！");
  EXPECT_EQ(cost_.RefusalMessage(f001, "91003"), "");
}

TEST_F(CalculationTest, OperationCostCollection) {
  std::string message = "x";
  EXPECT_TRUE(cost_.CollectMoOperationCosts("all'1", message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(Calls(), std::vector<std::string>{
                         "Sp_CO_GetMoRealCost(iBeginPeriod=1,iEndPeriod=1,cFlag1=0,cFlag2=1,cScope=allall,"
                         "dBeginDate=2026-01-01,dEndDate=2026-01-31,cText=all'1,iQuanDec=2,iPriceDec=4,iMoneyDec=2)"});

  // A collection that reports a failure.
  auto original = db::internal::FindProcedure("Sp_CO_GetMoRealCost");
  ASSERT_NE(original, nullptr);
  db::RegisterProcedure("Sp_CO_GetMoRealCost", original->parameters,
                        [](db::ProcedureContext& ctx) { ctx.Select("select '1'"); });
  EXPECT_FALSE(cost_.CollectMoOperationCosts("", message));
  EXPECT_EQ(message, "收集生产订单工序实际成本数据时发生异常！");
  db::RegisterProcedure("Sp_CO_GetMoRealCost", original->parameters, original->body);
}

TEST_F(CalculationTest, BasePricesCopiedToTheScratchVersion) {
  Exec("insert into pl_CO_InvStdPrice (PartId, cInvCode, COVersion, fStdPrice) values (1, 'OLD', '########', 9)");
  EXPECT_TRUE(cost_.CopyBasePrices());
  // Purchased items only: the outsourced box's processing fee stays behind.
  EXPECT_EQ(Rows("select count(*), sum(fStdPrice) = (select sum(fStdPrice) from pl_CO_InvStdPrice where "
                 "COVersion = 'BAS' and cInvCode <> 'S004'), max(fStdOmNum) from pl_CO_InvStdPrice "
                 "where COVersion = '########'"),
            std::vector<std::string>{"12|1|0"});
  EXPECT_TRUE(texts->boxes.empty());
  Exec("drop table bas_part");
  EXPECT_FALSE(cost_.CopyBasePrices());
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("复制直接材料成本时发生异常：", 0), 0u);
  // Nothing half done: the earlier copy is still there.
  EXPECT_EQ(Rows("select count(*) from pl_CO_InvStdPrice where COVersion = '########'"),
            std::vector<std::string>{"12"});
}

TEST_F(CalculationTest, StandardFeesLevelByLevelOnlyWhenABillLacksThem) {
  cost_.UpdateStdFeeByLowLevel("202601001");
  EXPECT_TRUE(Calls().empty());

  Exec("update pl_CO_bom_AmoCosts set fStdCost = null where COVersion = '202601001' and bomid = 4");
  cost_.UpdateStdFeeByLowLevel("202601001");
  const std::string call =
      "Sp_CO_UpdateALStdFeeByLLC(COVersion=202601001,COVersionDesc=2026年1月基础版本,PriceDec=4)";
  EXPECT_EQ(Calls(), (std::vector<std::string>{call, call}));
  // The parts (level 1) went first; the products' bills are the last level's.
  EXPECT_EQ(Rows("select distinct LLC from pl_co_temp_bom_parent_llc order by LLC"),
            (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Rows("select BomID from pl_co_temp_bom_parent order by BomID"),
            (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
