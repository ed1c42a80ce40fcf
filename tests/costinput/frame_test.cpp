// The configured cost-input frame on a test configuration (function "ed0314", whose rows carry the
// access flag "C.cfuncid"): the lock rules of a cell entered, the current row object, the gate of
// a refused edit, the totals, printing every page, and a page that fails while it is written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/costinputframe.h"
#include "fixture.h"
#include "formservice/clscahelper.h"
#include "formservice/frmwait.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/suite/output.h"
#include "portal/hosting.h"

namespace costinput_test {
namespace {

using V = com::Variant;

// A form on the frame whose column set is made here: the access flag, a read-only and an editable
// summable column of "ed0314".
class TestFrame : public ca::CostInputForm {
 public:
  TestFrame()
      : CostInputForm("frmTestFrame", TestPoints(),
                      {{"print"}, {"refresh"}, {"query"}, {"locate"}, {"exit"}},
                      "测试") {}
  static ca::FramePoints TestPoints() {
    ca::FramePoints p;
    p.funcId = "ed0314";
    p.lockCode = "CA0314";
    p.accessFlag = true;
    return p;
  }

 protected:
  bool ApplyColumnSet(bool) override {
    auto set = std::make_shared<iface::ColumnSet>();
    long col = 0;
    for (const char* field : {"C.cfuncid", "A.cDeptID", "A.iqua"}) {
      auto info = std::make_shared<iface::ColumnInfo>();
      info->Field = field;
      info->GridCol = col++;
      set->Columns.push_back(info);
    }
    data_.m_ColSet = set;
    ca::G().gCAHelper->SetSgdStyle(points_.funcId, sgdData, *set);
    return true;
  }
  void BeforeFormStyle() override { ApplyColumnSet(false); }
};

std::shared_ptr<ca::PagedRows> Paged(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows) {
  auto r = std::make_shared<ca::PagedRows>();
  r->columns = std::move(columns);
  r->rows = std::move(rows);
  return r;
}

class Frame : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    ca::Registry().AddAction("ed0314", "refresh", [this](com::Dictionary&) {
      auto result = com::NewDictionary();
      auto option = com::NewDictionary();
      if (history) option->Set(V("history"), V("1"));
      result->Set(V("option"), V(com::ObjectPtr(option)));
      result->Set(V("body"), body ? V(body) : V(com::ObjectPtr(std::make_shared<ca::Pageable>(Paged(
                                                 {"C.cfuncid", "A.cDeptID", "A.iqua"}, data)))));
      if (footer)
        result->Set(V("footer"), V(com::ObjectPtr(std::make_shared<ca::Pageable>(Paged({"A.iqua"}, {{"5"}})))));
      return V(com::ObjectPtr(result));
    });
  }
  std::shared_ptr<TestFrame> Open() {
    auto f = std::make_shared<TestFrame>();
    ca::ShowPortalForm(f, false, true, 0);
    return f;
  }
  // Data rows: the flag, the department, the quantity.
  std::vector<std::vector<std::string>> data{{"rw", "05", "2"}, {"R", "06", "3"}};
  bool history = false;
  bool footer = true;
  com::ObjectPtr body;
};

TEST_F(Frame, LockRulesOfTheCellEntered) {
  struct Case {
    const char* what;
    int row, col;
    bool history, beforePeriod;
    bool locked;
  } cases[] = {
      {"an editable column of a row flagged rw", 2, 3, false, false, false},
      {"a column whose format is not editable", 2, 2, false, false, true},
      {"a column without any format", 2, 1, false, false, true},
      {"every column of a row flagged R", 3, 3, false, false, true},
      {"the trailing empty row", 4, 3, false, false, true},
      {"a result of a closed period", 2, 3, true, false, true},
      {"a login before the current costing period", 2, 3, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    history = c.history;
    ca::G().gPeriodStartDateMax = c.beforePeriod ? "2026-04-01" : "2026-01-01";
    auto f = Open();
    ASSERT_EQ(f->sgdData.Rows(), 5);
    ASSERT_TRUE(f->sgdData.ClickCell(c.row, c.col));
    EXPECT_EQ(f->sgdData.EditLock(), c.locked);
    // Every row can still be browsed: the current row object follows the row entered.
    ASSERT_TRUE(f->Data().m_CurRow);
    EXPECT_EQ(f->Data().m_CurRow->GetValue("pos"), std::to_string(c.row));
    f->Unload();
  }
}

TEST_F(Frame, TheFixedAreaChangesNeitherTheLockNorTheRow) {
  auto f = Open();
  ASSERT_TRUE(f->sgdData.ClickCell(2, 2));
  ASSERT_TRUE(f->sgdData.EditLock());
  auto row = f->Data().m_CurRow;
  f->sgdData.SetRow(1);
  f->sgdData.SetCol(3);
  EXPECT_TRUE(f->sgdData.EditLock());
  EXPECT_EQ(f->Data().m_CurRow, row);
}

TEST_F(Frame, TheRowObjectIsKeptWithinARowAndReadOnAnother) {
  auto f = Open();
  ASSERT_TRUE(f->sgdData.ClickCell(2, 3));
  auto first = f->Data().m_CurRow;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetValue("A.iqua"), "2");
  EXPECT_EQ(first->GetValue("A.iqua_old"), "2");
  ASSERT_TRUE(f->sgdData.ClickCell(2, 1));
  EXPECT_EQ(f->Data().m_CurRow, first);
  ASSERT_TRUE(f->sgdData.ClickCell(3, 2));
  ASSERT_NE(f->Data().m_CurRow, first);
  EXPECT_EQ(f->Data().m_CurRow->GetValue("pos"), "3");
  EXPECT_EQ(f->Data().m_CurRow->GetValue("A.cDeptID"), "06");
}

TEST_F(Frame, CheckedEditsMoveTheTotalsAndARefusedOneKeepsThem) {
  ca::Registry().AddAction("ed0314", "checkfield", [](com::Dictionary& r) -> V {
    auto vo = ca::AsRowObject(r.Get(V("vo")));
    if (vo->GetValue("A.iqua") == "9") com::Raise(5, "Norv.refused");
    return com::Nothing();
  });
  auto f = Open();
  EXPECT_EQ(f->sgdData.TextMatrix(1, 3), "5.00");  // in the decimals of the column's format
  EXPECT_EQ(f->sgdData.TextMatrixTotal(3), "5");
  EXPECT_EQ(f->sgdData.EditCell(2, 3, "4.5"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.TextMatrix(1, 3), "7.5");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(3), "7.5");
  ui::Interactions().QueueAnswer(1);
  EXPECT_EQ(f->sgdData.EditCell(2, 3, "9"), ui::kEditPending);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Norv.refused"}));
  EXPECT_EQ(f->sgdData.TextMatrix(2, 3), "4.5");
  EXPECT_EQ(f->sgdData.TextMatrix(1, 3), "7.5");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(3), "7.5");
}

// While the grid refuses a pending edit, no toolbar key does anything.
TEST_F(Frame, EveryToolbarKeyWaitsForARefusedEdit) {
  ca::Registry().AddAction("ed0314", "checkfield", [](com::Dictionary&) -> V { com::Raise(5, "Norv.refused"); });
  auto f = Open();
  ui::Interactions().QueueAnswer(1);
  ASSERT_EQ(f->sgdData.EditCell(2, 3, "7"), ui::kEditPending);
  Prompts();
  suite::ClearPrintJobs();
  for (const char* key : {"print", "refresh", "query", "locate", "exit"}) {
    SCOPED_TRACE(key);
    // Ending the edit checks it again: refused again, and nothing else is asked.
    ui::Interactions().QueueAnswer(1);
    f->tlbTool_ButtonClick(f->tlbTool.Buttons(key));
    EXPECT_TRUE(f->Loaded());
    EXPECT_TRUE(f->sgdData.Editing());
    EXPECT_TRUE(suite::PrintJobs().empty());
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Norv.refused"}));
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  }
}

TEST_F(Frame, AResultWithoutFooterLeavesTheTotalRowEmpty) {
  footer = false;
  auto f = Open();
  EXPECT_EQ(f->sgdData.TextMatrix(1, 3), "5.00");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(3), "");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(0), "合计");
  EXPECT_EQ(f->sgdData.TextMatrix(1, 0), "小计");
}

// 45 rows, 20 to a page, the second page shown: "print" asks before printing every page, and
// shows the second page again afterwards, also when printing fails.
TEST_F(Frame, PrintingEveryPageAsksFirstAndShowsThePageAgain) {
  data.clear();
  for (int i = 1; i <= 45; ++i) data.push_back({"rw", "05", std::to_string(i)});
  auto f = Open();
  f->pageCtrl.GoToPage(2);
  auto secondPage = [&] {
    EXPECT_EQ(f->sgdData.Rows(), 2 + 20 + 1);
    EXPECT_EQ(f->sgdData.TextMatrix(2, 0), "1");
    EXPECT_EQ(f->sgdData.TextMatrix(2, 3), "21");
  };
  secondPage();
  struct Case {
    long answer;
    long printed;  // data rows, the empty row and the totals line
  } cases[] = {{ca::vbYes, 45 + 2}, {ca::vbNo, 20 + 2}};
  for (const auto& c : cases) {
    suite::ClearPrintJobs();
    ui::Interactions().QueueAnswer(static_cast<int>(c.answer));
    f->tlbTool_ButtonClick(f->tlbTool.Buttons("print"));
    ASSERT_EQ(suite::PrintJobs().size(), 1u);
    EXPECT_EQ(suite::PrintJobs()[0].rows, c.printed);
    auto boxes = ui::Interactions().MessageBoxes();
    EXPECT_EQ(boxes.back().flags, 4);
    secondPage();
  }
  // A print that fails leaves no row of the other pages and no totals line behind.
  auto db = ca::G().gSuiteDb;
  ca::G().gSuiteDb.reset();
  for (long answer : {ca::vbYes, ca::vbNo}) {
    ui::Interactions().QueueAnswer(static_cast<int>(answer));
    EXPECT_THROW(f->tlbTool_ButtonClick(f->tlbTool.Buttons("print")), com::Error);
    secondPage();
  }
  ca::G().gSuiteDb = db;
}

// A pageable whose rows cannot be read.
class Broken : public com::DispatchObject {
 public:
  Broken() {
    Define("Pager", [this](com::CallKind, std::vector<V>&) { return V(shared_from_this()); });
    Define("PageRows", [](com::CallKind, std::vector<V>&) { return V(1L); });
    Define("RowEnumerator", [this](com::CallKind, std::vector<V>&) { return V(shared_from_this()); });
    Define("MoveNext", [](com::CallKind, std::vector<V>&) -> V { com::Raise(5, "rows unreadable"); });
  }
  std::string ClassName() const override { return "Broken"; }
};

TEST_F(Frame, APageThatFailsGivesBackPaintingAndTheWaitWindow) {
  body = std::make_shared<Broken>();
  auto f = Open();
  EXPECT_TRUE(f->Loaded());
  EXPECT_TRUE(f->sgdData.Redraw());
  EXPECT_FALSE(ca::WaitWindow().Loaded());
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"rows unreadable"}));
}

}  // namespace
}  // namespace costinput_test
