// The piece-rate wage table on the demo company, logged in in January: assembly's lines of the
// batch map with their January wages, the column set by distribution type, the amount following
// quantity and rate, copy and paste over the lines marked with the mouse, and the previous
// period's rates.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmonpcenew.h"
#include "fixture.h"
#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"

namespace costinput_test {
namespace {

using V = com::Variant;

constexpr int kPceFlag = 1, kBatch = 5, kQua = 7, kPcePrice = 8, kMoney = 9, kAux = 10, kOth = 11;

class OnPce : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    // A user of assembly and maintenance only: machining's cost objects are not his.
    Exec("delete from CA_ManuDepts where cDepCode = '05'");
  }
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  ca::frmOnpceNew* Open(const std::string& type = "按计件工资分配", const std::string& period = "1") {
    suite::QueueFilter("CA[__]ca_query_ed0314", {{"A.iperiod", V(period)}, {"distrtype", V(type)}});
    ca::Registry().FindFunction("CA0314")->run("CA0314");
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<ca::frmOnpceNew*>(f)) return form;
    return nullptr;
  }
  // The line as text, each number written as SQL Server writes its column's type (decimals with all
  // their places, money with two).
  std::string Line(const std::string& batch, const std::string& period = "1") {
    return Scalar("select cast(iqua as nvarchar(20)) + '|' + cast(iprice as nvarchar(20)) + '|' + "
                  "cast(imoney as nvarchar(20)) + '|' + isnull(cast(ionpappaux as nvarchar(2)), '') "
                  "from ca_OnPce where iPeriod = " + period +
                  " and cbatch = '" + batch + "'");
  }
  int RowOf(ca::frmOnpceNew& f, const std::string& batch) {
    for (int r = f.sgdData.FixedRows(); r < f.sgdData.Rows(); ++r)
      if (f.sgdData.TextMatrix(r, kBatch) == batch) return r;
    return -1;
  }
};

TEST_F(OnPce, TheDistributionTypeChoosesTheColumnSetAndTheFlagsHideUnderStandardCost) {
  ca::G().gRLOrST = true;
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sgdData.TextMatrix(f->sgdData.FixedRows() - 1, kPcePrice), "");  // subtotal row: no sum of rates
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kMoney), "2638.00");
  EXPECT_EQ(f->sgdData.ColWidth(kAux), 0);
  EXPECT_EQ(f->sgdData.ColWidth(kOth), 0);
  f->Unload();
  for (const char* type : {"按工时分配", ""}) {
    SCOPED_TRACE(type);
    f = Open(type);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Data().m_ColSet->Item(std::string("A.imoney")));
    EXPECT_FALSE(f->Data().m_ColSet->Item(std::string("A.iqua")));
    f->Unload();
  }
  ca::G().gRLOrST = false;
  f = Open();
  ASSERT_TRUE(f);
  EXPECT_GT(f->sgdData.ColWidth(kAux), 0);
}

TEST_F(OnPce, AQuantityOrRateSetsTheAmountAndTheCommitStoresTheLine) {
  auto* f = Open();
  ASSERT_TRUE(f);
  const int r = RowOf(*f, "MO2026010002-1");
  ASSERT_GT(r, 0);
  EXPECT_EQ(f->sgdData.EditCell(r, kQua, "100"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.TextMatrix(r, kMoney), "1200.00");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kMoney), "2698");
  EXPECT_EQ(f->sgdData.EditCell(r, kPcePrice, "12.345"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.TextMatrix(r, kMoney), "1234.50");
  ASSERT_TRUE(f->sgdData.ClickCell(r + 1, kQua));  // leaving the row commits it
  EXPECT_EQ(Line("MO2026010002-1"), "100.0000|12.345000|1234.50|1");  // the flag as shown
  Prompts();
  for (const char* text : {"-1", "x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(f->sgdData.EditCell(r, kQua, text), ui::kEditPending);
    EXPECT_EQ(Prompts().size(), 1u);
    f->sgdData.CancelEdit();
  }
}

// A line of the batch map without stored wages shows empty cells: its first quantity counts from
// 0 in both totals and is stored when the line is left.
TEST_F(OnPce, ALineWithoutStoredWagesTakesItsFirstQuantity) {
  Exec("delete from ca_OnPce where iPeriod = 1 and cbatch = 'MO2026010002-1'");
  auto* f = Open();
  ASSERT_TRUE(f);
  const int r = RowOf(*f, "MO2026010002-1");
  ASSERT_GT(r, 0);
  ASSERT_EQ(f->sgdData.TextMatrix(r, kQua), "");
  EXPECT_EQ(f->sgdData.EditCell(r, kQua, "20"), ui::kEditEnded);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kQua), "158");  // 233 - 95 + 20
  ASSERT_TRUE(f->sgdData.ClickCell(r + 1, kQua));
  EXPECT_EQ(Line("MO2026010002-1"), "20.0000|0.000000|0.00|1");
}

// More lines than a page holds: printing asks whether to print every page, and each answer prints
// its rows with the totals line, the page shown stays.
TEST_F(OnPce, PrintingTwoPagesAsksFirst) {
  for (int i = 1; i <= 20; ++i)
    Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, InvCode, cbatch) "
         "values (1, " + std::to_string(3000 + i) + ", '06', '装配车间', 'MO2026019999', " + std::to_string(i) +
         ", 'F001', 'MO2026019999-" + std::to_string(i) + "')");
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_EQ(f->sgdData.Rows(), 2 + 20 + 1);
  struct Case {
    int answer;
    long rows;  // data rows, the trailing empty row and the totals line
  } cases[] = {{static_cast<int>(ca::vbYes), 24 + 2}, {static_cast<int>(ca::vbNo), 20 + 2}};
  for (const auto& c : cases) {
    suite::ClearPrintJobs();
    ui::Interactions().QueueAnswer(c.answer);
    f->tlbTool_ButtonClick(f->tlbTool.Buttons("print"));
    EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.NorvCostProject.pelkor.00047")});
    ASSERT_EQ(suite::PrintJobs().size(), 1u);
    EXPECT_EQ(suite::PrintJobs()[0].rows, c.rows) << c.answer;
    EXPECT_EQ(f->sgdData.Rows(), 2 + 20 + 1);
  }
}

TEST_F(OnPce, TheMouseRowIsTheRowUnderThePointerWithinTheDataRows) {
  auto* f = Open();
  ASSERT_TRUE(f);
  const long h = f->sgdData.RowHeight(1), top = f->sgdData.RowPos(1);
  const int last = f->sgdData.Rows() - 1;
  const std::vector<std::pair<float, int>> cases = {
      {static_cast<float>(top), 2},                       // a fixed row: the first data row
      {static_cast<float>(top + 2 * h + 1), 3},
      {static_cast<float>(top + 100 * h), last}};         // below the last: the trailing row
  for (const auto& [y, row] : cases) EXPECT_EQ(f->RowUnderPointer(y), row) << y;
}

TEST_F(OnPce, PasteSendsEachWritableLineOnceAndWritesTheCopiedValues) {
  auto* f = Open();
  ASSERT_TRUE(f);
  const int from = RowOf(*f, "MO2026010002-1");
  ASSERT_TRUE(f->sgdData.ClickCell(from, kQua));
  f->copy();
  ASSERT_TRUE(f->CopyRow());
  // The same line twice in the range (its cost object and batch shown again) is sent once.
  f->sgdData.SetTextMatrix(from + 2, kBatch, "MO2026010002-2");
  f->sgdData.SetTextMatrix(from + 2, 3, f->sgdData.TextMatrix(from + 1, 3));
  ASSERT_TRUE(f->sgdData.ClickCell(from + 1, kQua));
  f->sgdData.SetRowSel(from + 2);
  f->paste();  // the click pressed the range's first row
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Line("MO2026010002-2"), "95.0000|12.000000|1140.00|1");
  EXPECT_EQ(Line("MO2025120001-1"), "8.0000|8.500000|68.00|");  // above the range
  EXPECT_EQ(Line("MO2026010002-3"), "80.0000|8.500000|680.00|");  // below the range
}

TEST_F(OnPce, ReadOnlyLinesDoNotJoinAndAClosedPeriodRefusesThePaste) {
  auto* f = Open();
  ASSERT_TRUE(f);
  const int from = RowOf(*f, "MO2026010002-1");
  ASSERT_TRUE(f->sgdData.ClickCell(from, kQua));
  f->copy();
  f->sgdData.SetTextMatrix(from + 1, kPceFlag, "R");
  f->sgdData.SetRowSel(from + 1);
  f->paste();
  EXPECT_EQ(Line("MO2026010002-2"), "50.0000|15.000000|750.00|");
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  f->sgdData.SetTextMatrix(from + 1, kPceFlag, "RW");
  f->paste();
  EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.costinput.closedmeanwhile", "1")});
  EXPECT_EQ(Line("MO2026010002-2"), "50.0000|15.000000|750.00|");
}

TEST_F(OnPce, CopyOfAFixedOrTheTrailingRowKeepsNothing) {
  auto* f = Open();
  ASSERT_TRUE(f);
  f->sgdData.SetRow(f->sgdData.Rows() - 1);
  f->copy();
  EXPECT_FALSE(f->CopyRow());
  f->sgdData.SetRow(0);
  f->copy();
  EXPECT_FALSE(f->CopyRow());
}

// February's lines of the same cost objects and batches take January's rates; their amounts follow
// their quantities.
TEST_F(OnPce, LastPeriodCarriesTheRatesOfTheLinesThatContinue) {
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cbatch) select 2, iRealCOID, cDeptID, cbatch "
       "from ca_batchmap where iPeriod = 1 and cDeptID = '06'");
  Exec("insert into ca_OnPce (iPeriod, iRealCOID, cbatch, iqua) select 2, iRealCOID, cbatch, 10 from ca_OnPce "
       "where iPeriod = 1 and cbatch = 'MO2026010002-1'");
  auto* f = Open("按计件工资分配", "2");
  ASSERT_TRUE(f);
  auto filter = com::ObjectPtr(f->Filter());
  auto options = ca::G().gCAHelper->ExecuteActionEx("ed0314", "getlastoption", {V("filter"), V(filter)});
  ca::G().gCAHelper->ExecuteActionEx("ed0314", "lastperiod",
                                     {V("filter"), V(filter), V("rangedef"), options->Get(V("rangedef"))});
  EXPECT_EQ(Line("MO2026010002-1", "2"), "10.0000|12.000000|120.00|");
  EXPECT_EQ(Line("MO2026010002-2", "2"), "0.0000|15.000000|0.00|");
}

// A line's save refused when the row is left (the month closed meanwhile by another user, the
// database refusing the write) is told, in the login's words for the database, and the page shows
// what is stored again: the line's cells and both totals, so that the line's next save cannot carry
// the refused quantity. The closed month locks the lines as a closed month's table is locked.
TEST_F(OnPce, ARefusedSaveShowsTheStoredLineAgain) {
  struct Case {
    const char* name;
    std::function<void()> refuse;
    const char* told;  // in the prompt
    bool locked;       // every cell afterwards
  };
  const std::vector<Case> cases = {
      {"the month closed meanwhile", [this] { Exec("update gl_mend set bflag_ca = 1 where iperiod = 1"); },
       "1月已在您登录之后结账：已结账期间的数据不能修改", true},
      {"the database refuses the write", [] { db::AddFault(db::Fault("UPDATE \"ca_OnPce\"")); }, "数据库拒绝了这项操作",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* f = Open();
    ASSERT_TRUE(f);
    const int r = RowOf(*f, "MO2025120001-1");
    ASSERT_GT(r, 0);
    EXPECT_EQ(f->sgdData.EditCell(r, kQua, "96"), ui::kEditEnded);
    EXPECT_EQ(f->sgdData.ShownText(r, kMoney), "816.00");
    EXPECT_EQ(f->sgdData.ShownTotal(kQua), "321.00");
    Prompts();
    c.refuse();
    f->sgdData.ClickCell(r + 1, kQua);
    const auto told = Prompts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("Injected fault\r\n"), std::string::npos) << "the engine's words stand alone";
    EXPECT_EQ(Line("MO2025120001-1"), "8.0000|8.500000|68.00|");
    EXPECT_EQ(f->sgdData.ShownText(r, kQua), "8.00");
    EXPECT_EQ(f->sgdData.ShownText(r, kMoney), "68.00");
    EXPECT_EQ(f->sgdData.ShownText(f->sgdData.FixedRows() - 1, kQua), "233.00");
    EXPECT_EQ(f->sgdData.ShownTotal(kQua), "233.00");
    EXPECT_EQ(f->sgdData.ShownTotal(kMoney), "2638.00");
    EXPECT_FALSE(f->sgdData.RowDirty());
    // The refusal gone, another cell of the line edited and the line left: only that edit is stored.
    Exec("update gl_mend set bflag_ca = 0 where iperiod = 1");
    db::ClearFaults();
    if (c.locked) {
      EXPECT_EQ(f->sgdData.EditCell(r, kPcePrice, "9"), ui::kEditNotBegun);
      f->Unload();
      continue;
    }
    EXPECT_EQ(f->sgdData.EditCell(r, kPcePrice, "9"), ui::kEditEnded);
    ASSERT_TRUE(f->sgdData.ClickCell(r + 1, kQua));
    EXPECT_EQ(Line("MO2025120001-1"), "8.0000|9.000000|72.00|1");
    Exec("update ca_OnPce set iprice = 8.5, imoney = 68, ionpappaux = null where iPeriod = 1 and cbatch = 'MO2025120001-1'");
    f->Unload();
  }
}

// Closing over a line typed and not yet stored asks: Cancel keeps the form and the line, No drops
// it, Yes stores it and closes.
TEST_F(OnPce, ClosingOverATypedLineAsks) {
  const std::string question = "计件工资有未保存的修改。是否保存？选“是”保存后关闭，选“否”放弃修改并关闭，选“取消”返回继续编辑。";
  struct Case {
    int answer;
    bool closed;
    const char* stored;
  };
  const std::vector<Case> cases = {{ca::vbCancel, false, "95.0000"}, {ca::vbNo, true, "95.0000"}, {ca::vbYes, true, "100.0000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto* f = Open();
    ASSERT_TRUE(f);
    const int r = RowOf(*f, "MO2026010002-1");
    ASSERT_EQ(f->sgdData.EditCell(r, kQua, "100"), ui::kEditEnded);
    Prompts();
    ui::Interactions().QueueAnswer(static_cast<int>(c.answer), question);
    EXPECT_EQ(f->Close(), c.closed);
    EXPECT_EQ(Prompts(), std::vector<std::string>{question});
    EXPECT_EQ(Scalar("select cast(iqua as nvarchar(20)) from ca_OnPce where iPeriod = 1 and cbatch = 'MO2026010002-1'"),
              c.stored);
    if (c.closed) continue;
    EXPECT_EQ(f->sgdData.TextMatrix(r, kQua), "100");
    ui::Interactions().QueueAnswer(static_cast<int>(ca::vbNo), question);
    EXPECT_TRUE(f->Close());
  }
  // Nothing typed: nothing asked.
  auto* f = Open();
  ASSERT_TRUE(f);
  Prompts();
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
}

// The saves that write several lines are one transaction each: a failure after the first write
// leaves the wages as they were; the same save without the fault writes. The faults name
// statements as run (quoted names), not the module's texts.
TEST_F(OnPce, AFailureMidwayThroughASaveLeavesNothingWritten) {
  struct Case {
    const char* name;
    const char* period;
    std::function<void(ca::frmOnpceNew&)> save;
    db::Fault fault;
  };
  const std::vector<Case> cases = {
      // The copied line onto two lines: the second line's update fails.
      {"pasting onto two lines", "1",
       [this](ca::frmOnpceNew& f) {
         const int from = RowOf(f, "MO2026010002-1");
         ASSERT_TRUE(f.sgdData.ClickCell(from, kQua));
         f.copy();
         ASSERT_TRUE(f.sgdData.ClickCell(from + 1, kQua));
         f.sgdData.SetRowSel(from + 2);
         f.paste();
       },
       db::Fault("UPDATE \"ca_OnPce\"", 2)},
      // February's lines are added and take January's rates; their amounts fail.
      {"the previous period's rates", "2",
       [](ca::frmOnpceNew& f) {
         auto filter = com::ObjectPtr(f.Filter());
         auto options = ca::G().gCAHelper->ExecuteActionEx("ed0314", "getlastoption", {V("filter"), V(filter)});
         com::Try([&] {
           ca::G().gCAHelper->ExecuteActionEx("ed0314", "lastperiod",
                                              {V("filter"), V(filter), V("rangedef"), options->Get(V("rangedef"))});
         });
       },
       db::Fault("UPDATE \"ca_OnPce\" SET \"imoney\"")},
  };
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cbatch) select 2, iRealCOID, cDeptID, cbatch "
       "from ca_batchmap where iPeriod = 1 and cDeptID = '06'");
  Exec("insert into ca_OnPce (iPeriod, iRealCOID, cbatch, iqua) select 2, iRealCOID, cbatch, 10 from ca_OnPce "
       "where iPeriod = 1 and cbatch = 'MO2026010002-1'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* f = Open("按计件工资分配", c.period);
    ASSERT_TRUE(f);
    const auto before = Rows("select * from ca_OnPce order by iPeriod, iRealCOID, cbatch");
    db::AddFault(c.fault);
    c.save(*f);
    EXPECT_EQ(db::PendingFaults(), 0) << "the fault did not fire";
    db::ClearFaults();
    EXPECT_EQ(Rows("select * from ca_OnPce order by iPeriod, iRealCOID, cbatch"), before);
    c.save(*f);
    EXPECT_NE(Rows("select * from ca_OnPce order by iPeriod, iRealCOID, cbatch"), before)
        << "the save writes nothing without the fault";
    f->Unload();
  }
}

}  // namespace
}  // namespace costinput_test
