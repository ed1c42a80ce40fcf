#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/numbercheck.h"
#include "core/registry.h"
#include "fixture.h"
#include "formservice/components/adoconnection.h"
#include "formservice/components/logicfactory.h"
#include "formservice/components/pageable.h"
#include "formservice/components/stcostlogic.h"
#include "platform/db/diagnostics.h"
#include "platform/com/error.h"

namespace {

using com::Variant;

class Pages : public fstest::Demo {};

TEST_F(Pages, PagesRealQueryResults) {
  ca::ResetRegistry();  // the module's ProgIDs
  com::ObjectPtr factory = com::CreateObject(ca::kPageFactoryProgId);
  auto request = com::NewDictionary();
  request->Set(Variant("query"), Variant("select iperiod, bflag_ca from gl_mend order by iperiod"));
  request->Set(Variant("datasource"), ca::WrapConnection(ca::G().gSuiteDb->AdoConnection()));
  request->Set(Variant("autoreload"), Variant(0));
  request->Set(Variant("unpageable"), Variant(0));
  Variant pageable = com::CallMethod(Variant(factory), "CreatePageable", {Variant(com::ObjectPtr(request))});
  Variant pager = com::GetProperty(pageable, "Pager");
  EXPECT_EQ(com::GetProperty(pager, "RecordCount").ToLong(), 12);
  com::CallMethod(pager, "SetPageSize", {Variant(5)});
  EXPECT_EQ(com::GetProperty(pager, "PageCount").ToLong(), 3);
  com::CallMethod(pager, "SetPage", {Variant(3)});
  EXPECT_EQ(com::GetProperty(pager, "PageRows").ToLong(), 2);
  Variant rows = com::GetProperty(pager, "RowEnumerator");
  std::vector<std::string> periods;
  while (com::CallMethod(rows, "MoveNext").ToBool()) {
    Variant row = com::GetProperty(rows, "Current");
    periods.push_back(com::CallMethod(row, "GetValue", {Variant("iperiod")}).ToString());
    EXPECT_EQ(com::GetProperty(row, "Count").ToLong(), 2);
  }
  EXPECT_EQ(periods, (std::vector<std::string>{"11", "12"}));
  EXPECT_THROW(com::CallMethod(pager, "SetPage", {Variant(4)}), com::Error);
  com::CallMethod(pager, "SetPageSize", {com::GetProperty(pager, "RecordCount")});
  EXPECT_EQ(com::GetProperty(pager, "PageCount").ToLong(), 1);
}

// The logger a configured action is handed: keeps each entry's module, action and text.
class KeptLog : public com::DispatchObject {
 public:
  KeptLog() {
    Define("Log", [this](com::CallKind, std::vector<Variant>& a) {
      auto entry = std::dynamic_pointer_cast<com::Dictionary>(a.at(0).ToObject());
      entries.push_back(entry->Get(Variant("module")).ToString() + "/" + entry->Get(Variant("action")).ToString() +
                        ": " + entry->Get(Variant("info")).ToString());
      return Variant();
    });
  }
  std::vector<std::string> entries;
};

TEST_F(Pages, AFailedStatementOfAnActionGoesToTheLogAndNotIntoItsDescription) {
  auto log = std::make_shared<KeptLog>();
  auto run = [&](ca::ActionBody body) {
    ca::BusinessAction action("logtest", "run", std::move(body));
    auto request = com::NewDictionary();
    request->Set(Variant("logger"), Variant(com::ObjectPtr(log)));
    Variant r{com::ObjectPtr(request)};
    try {
      action.Execute(r);
    } catch (const com::Error& e) {
      return e;
    }
    return com::Error(0, "nothing raised");
  };
  const com::Error failed = run([](com::Dictionary&) {
    ca::G().gSuiteDb->AdoConnection()->Execute("select nosuchcolumn from gl_mend");
    return Variant();
  });
  EXPECT_EQ(failed.Description().find("select"), std::string::npos) << failed.Description();
  EXPECT_NE(failed.Sql().find("Original SQL: select nosuchcolumn from gl_mend"), std::string::npos) << failed.Sql();
  ASSERT_EQ(log->entries.size(), 1u);
  EXPECT_EQ(log->entries[0], "logtest/run: " + failed.Description() + "\n" + failed.Sql());
  // An error that is no statement's writes nothing.
  EXPECT_EQ(run([](com::Dictionary&) -> Variant { com::Raise(5); }).Number(), 5);
  EXPECT_EQ(log->entries.size(), 1u);
}

TEST(RowVisitorTotals, ExactDecimalsOfSummableColumnsOnly) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(
      "<c><formatdef><node type='currencyformat' value='#,##0.00'/></formatdef>"
      "<f><colformat><node name='A.m' format='currencyformat' summable='1'/>"
      "<node name='A.q' summable='0'/><node name='A.h' summable='1'/></colformat></f></c>"));
  xml::Node root = doc.DocumentElement();
  ca::RowVisitor visitor(root.SelectSingleNode("f"), root.SelectSingleNode("formatdef"),
                         {"A.m", "A.q"});
  for (const char* m : {"0.1", "0.2", "0.105", "-0.3"}) {
    ca::RowObject row;
    row.SetValue("A.m", m);
    row.SetValue("A.q", "5");
    visitor.Visit(row);
  }
  auto sum = visitor.SumRow();
  // The exact sum of the values as stored (0.105 not rounded first), no binary residue, with at
  // least the format's places.
  EXPECT_EQ(sum->GetValue("A.m"), "0.105");
  visitor.Visit(ca::RowObject());
  ca::RowObject whole;
  whole.SetValue("A.m", "0.895");
  visitor.Visit(whole);
  EXPECT_EQ(visitor.SumRow()->GetValue("A.m"), "1.00");
  EXPECT_FALSE(sum->Exists("A.q"));
  EXPECT_FALSE(sum->Exists("A.h"));  // not shown in the column set
}

// One rule for an exact total, wherever it is made: the grids' totals (RowVisitor, over the stored
// values' texts) and a summary's sums (ExactSumText, over the number a SQL sum gives) keep every
// stored place, a float's included, and show at least the column's places; no binary tail shows.
TEST(RowVisitorTotals, GridTotalsAndSummarySumsFollowOneRule) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml("<c><formatdef><node type='doubleformat' value='0.00'/></formatdef>"
                          "<f><colformat><node name='A.q' format='doubleformat' summable='1'/></colformat></f></c>"));
  xml::Node root = doc.DocumentElement();
  struct Case {
    std::vector<const char*> stored;
    double summed;  // the number a SQL sum of them gives
    const char* shown;
  } cases[] = {
      {{"0.123457"}, 0.123457, "0.123457"},
      {{"150", "0.123457", "0.1"}, 150.223457, "150.223457"},
      {{"0.1", "0.2"}, 0.1 + 0.2, "0.30"},
      {{"99999999999.9999"}, 99999999999.9999, "99999999999.9999"},
      {{"-12.5"}, -12.5, "-12.50"},
      {{"0.0000000001"}, 0.0000000001, "0.0000000001"},
      {{"27060"}, 27060, "27060.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ca::RowVisitor visitor(root.SelectSingleNode("f"), root.SelectSingleNode("formatdef"), {"A.q"});
    for (const char* q : c.stored) {
      ca::RowObject row;
      row.SetValue("A.q", q);
      visitor.Visit(row);
    }
    EXPECT_EQ(visitor.SumRow()->GetValue("A.q"), c.shown);
    EXPECT_EQ(ca::ExactSumText(c.summed, 2), c.shown);
  }
  EXPECT_EQ(ca::ExactSumColumn("iOutQua"), "convert(decimal(38,10),sum(iOutQua))");
  EXPECT_EQ(ca::ExactSumText(std::nan(""), 2), "NaN");
}

// The start-up component on the demo company after January's close as the month end leaves it:
// the seven batches that reached their quantity complete in period 1, MO2026010002-1 (95 of 100)
// open.
class StCostLogicTest : public fstest::Demo {
 protected:
  void SetUp() override {
    Demo::SetUp();
    ca::Registry();  // the module's ProgIDs and actions
    Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
    Exec("update ca_pronb set bcompmark = 1, icompperiod = 1, iEndYear = 2026, ihisqua = ihisqua + icurqua, "
         "icurqua = 0 where iproductmonth = 1 and ihisqua + icurqua >= iQua");
  }
  void TearDown() override {
    db::ClearFaults();
    Demo::TearDown();
  }
  // Init as the helper calls it: the current costing period, the login's period, the connection.
  void Init(int period, int login) {
    auto globals = com::NewDictionary();
    globals->Set(Variant("$gperiod$"), Variant::Long(period));
    globals->Set(Variant("$gsysperiod$"), Variant::Integer(static_cast<int16_t>(login)));
    globals->Set(Variant("$gcn$"), ca::WrapConnection(ca::G().gSuiteDb->AdoConnection()));
    com::ObjectPtr logic = com::CreateObject(ca::kStCostLogicProgId);
    com::CallMethod(Variant(logic), "Init", {Variant(com::ObjectPtr(globals))});
  }
  std::vector<std::string> Map(int period) {
    auto rs = ca::G().gSuiteDb->AdoConnection()->Execute(
        "select AutoId, iRealCOID from ca_batchmap where iPeriod = " + std::to_string(period) + " order by iRealCOID");
    std::vector<std::string> out;
    for (; rs && !rs->Eof(); rs->MoveNext())
      out.push_back(rs->GetField(0L).Value().ToString() + ":" + rs->GetField(1L).Value().ToString());
    return out;
  }
  static std::vector<std::string> Objects(const std::vector<std::string>& map) {
    std::vector<std::string> out;
    for (const auto& row : map) out.push_back(row.substr(row.find(':') + 1));
    return out;
  }
};

TEST_F(StCostLogicTest, TheFirstLoginIntoTheOpenedMonthBuildsItsBatchMap) {
  const auto january = Map(1);
  Init(2, 2);
  EXPECT_EQ(Objects(Map(2)), (std::vector<std::string>{"5", "9", "10", "11", "12", "13"}));
  EXPECT_EQ(Map(1), january);
  // The next login keeps the month's lines as they are, even one gone since.
  Exec("delete from ca_batchmap where iPeriod = 2 and iRealCOID = 12");
  const auto february = Map(2);
  Init(2, 3);
  EXPECT_EQ(Map(2), february);
}

TEST_F(StCostLogicTest, ALoginBeforeTheCostingPeriodBuildsNothing) {
  Init(2, 1);
  EXPECT_TRUE(Map(2).empty());
}

TEST_F(StCostLogicTest, TheHelperRunsItWhenItIsCreated) {
  // The configuration names the component: the helper's creation builds February's map.
  auto helper = std::make_shared<ca::clsCAHelper>();
  EXPECT_EQ(ca::G().gCurPeriod, 2);
  EXPECT_EQ(Objects(Map(2)), (std::vector<std::string>{"5", "9", "10", "11", "12", "13"}));
}

TEST_F(StCostLogicTest, AFailingBuildFailsTheCreationAndWritesNothing) {
  db::AddFault(db::Fault("insert into ca_batchmap", 1));
  EXPECT_THROW(std::make_shared<ca::clsCAHelper>(), com::Error);
  EXPECT_TRUE(Map(2).empty());
}

}  // namespace
