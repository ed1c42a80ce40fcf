// Editing the product issue (SGD1, by order or by process) and product receipt (SGD2) variance
// lines on the form as the loader fills it from January's demo company: each grid's own title,
// row check and drag columns, and the process layout's cells, which lie one column further left
// than the order layout's counted from the right.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "platform/ui/interactions.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"

namespace vouchers_test {
namespace {

using ca::frmvofin;

class IssueReceipt : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
    Exec("delete from CA_control");
    // The machining shop's production orders 1 and 2, the repair shop's process P0701 and the
    // machining shop's receipts of orders 1 and 2; all of period 1 with a voucher type.
    order1_ = Line("结转产品出库差异", "cPPid, cUsePPID, iamo, cborsjtid, cledsjtid, ccomments",
                   "1, 0, 150.25, '1405', '140401', N'出库差异'");
    order2_ = Line("结转产品出库差异", "cPPid, cUsePPID, iamo", "2, 0, 40.1");
    process1_ = Line("结转产品出库差异", "csevid, iamo, cborsjtid, cledsjtid, ccomments",
                     "'P0701', 88.8, '1405', '510102', N'维修差异'");
    process2_ = Line("结转产品出库差异", "csevid, iamo", "'P0701', 11.2");
    receipt1_ = Line("结转产品入库差异", "cPPid, cUsePPID, iamo, cborsjtid, cledsjtid, ccomments",
                     "1, 0, -1295.45, '140402', '500102', N'入库差异'");
    receipt2_ = Line("结转产品入库差异", "cPPid, cUsePPID, iamo", "2, 0, 32.5");
  }

  long Line(const std::string& type, const std::string& cols, const std::string& values) {
    return AddLine("cType, iPeriod, cZwVoucherType, bbuild, bdel, camoid, " + cols,
                   "N'" + type + "', 1, N'记', 0, 0, '', " + values);
  }

  // The form opened as the menu opens it, on the tab of `grid`; SGD1 by the department's process
  // when `process`.
  std::shared_ptr<frmvofin> Open(const std::string& grid, bool process = false) {
    auto f = std::make_shared<frmvofin>();
    f->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.0; }});
    f->Load();
    EXPECT_TRUE(f->gOpen);
    f->Show();
    Boxes();  // the load's own word on the demo's reversed voucher it re-opened
    f->SSTab1.SetTab(ca::KindByGrid(grid)->tab);
    if (process) {
      for (int i = 0; i < f->Combo1.ListCount(); ++i)
        if (f->Combo1.List(i) == "机修车间") f->Combo1.SelectItem(i);
      EXPECT_EQ(f->SGD1.Cols(), 9);
    }
    return f;
  }
  // The row of the line in a grid whose last column holds the line ids.
  static int RowOf(const ui::SuperGrid& g, long id) {
    for (int r = 1; r < g.Rows(); ++r)
      if (g.TextMatrix(r, g.Cols() - 1) == std::to_string(id)) return r;
    ADD_FAILURE() << "line " << id << " not in " << g.Name();
    return 1;
  }
  std::string Stored(long id, const std::string& column) {
    return Scalar("select isnull(" + column + ", 'NULL') from pl_CO_CA_SPDf where ID=" + std::to_string(id));
  }
  static std::vector<std::string> RowText(const ui::SuperGrid& g, int r) {
    std::vector<std::string> out;
    for (int c = 0; c < g.Cols(); ++c) out.push_back(g.TextMatrix(r, c));
    return out;
  }

  long order1_ = 0, order2_ = 0, process1_ = 0, process2_ = 0, receipt1_ = 0, receipt2_ = 0;
};

TEST_F(IssueReceipt, TheProcessLayoutEditsItsOwnCells) {
  auto f = Open("SGD1", true);
  ui::SuperGrid& g = f->SGD1;
  ASSERT_EQ(g.Rows(), 4);
  const int r1 = RowOf(g, process1_), r2 = RowOf(g, process2_), total = g.Rows() - 1;
  const std::string id1 = std::to_string(process1_), id2 = std::to_string(process2_);

  // The begin of an edit re-reads the amount, accounts and summary into columns 2 to 5; the
  // process code and name stay.
  Exec("update pl_CO_CA_SPDf set iamo = 70, cborsjtid = '1406', cledsjtid = '140402', ccomments = N'新' where ID=" + id2);
  ASSERT_TRUE(g.ClickCell(r2, 3));
  ASSERT_TRUE(g.BeginEdit());
  EXPECT_EQ(RowText(g, r2), (std::vector<std::string>{"P0701", "设备维修", "70.00", "1406", "140402", "新", "", "", id2}));
  g.CancelEdit();
  EXPECT_EQ(Scalar("select count(*) from CA_control where csource = 'sheet'"), "0");

  // An amount typed in column 2 is stored and the total row's column 2 follows; its caption stays.
  EXPECT_EQ(g.EditCell(r1, 2, "90"), ui::kEditEnded);
  EXPECT_EQ(Stored(process1_, "iamo"), "90");
  EXPECT_EQ(g.TextMatrix(r1, 2), "90.00");
  EXPECT_EQ(g.TextMatrix(total, 2), "160.00");  // 90 + 70 as the rows show them
  EXPECT_EQ(g.TextMatrix(total, 0), ca::GetText("Norv.ca.tekvar.frmdefration.00642"));
  EXPECT_EQ(g.TextMatrix(total, 1), "");

  // A credit account in column 4 goes to the credit side; the debit and the summary stay.
  EXPECT_EQ(g.EditCell(r1, 4, "140402"), ui::kEditEnded);
  EXPECT_EQ(Stored(process1_, "cledsjtid"), "140402");
  EXPECT_EQ(Stored(process1_, "cborsjtid"), "1405");
  EXPECT_EQ(Stored(process1_, "ccomments"), "维修差异");
  // A debit account in column 3 and a summary in column 5, each to its own column.
  EXPECT_EQ(g.EditCell(r2, 3, "1405"), ui::kEditEnded);
  EXPECT_EQ(g.EditCell(r2, 5, "修理"), ui::kEditEnded);
  EXPECT_EQ(Stored(process2_, "cborsjtid"), "1405");
  EXPECT_EQ(Stored(process2_, "cledsjtid"), "140402");
  EXPECT_EQ(Stored(process2_, "ccomments"), "修理");
  EXPECT_EQ(Stored(process2_, "iamo"), "70");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Scalar("select count(*) from CA_control where csource = 'sheet'"), "0");

  // The row check reads columns 2 to 5: amount given, debit and credit equal, summary given.
  g.SetTextMatrix(r2, 4, "1405");
  int result = 0;
  f->Editor().ValidateRow(g, *ca::ProfileOfGrid("SGD1"), result, r2);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"64 " + ca::GetText(Key("01913")) + ": " + ca::GetText(Key("01970"))}));
  g.SetTextMatrix(r2, 5, "");
  f->Editor().ValidateRow(g, *ca::ProfileOfGrid("SGD1"), result, r2);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(f->gExit);

  // The right button selects the credit column (4) to the last (8).
  g.MouseDown(2, 0, r1, 1);
  EXPECT_EQ(g.Row(), r1);
  EXPECT_EQ(g.Col(), 4);
  EXPECT_EQ(g.ColSel(), 8);
  g.MouseUp(2, 0, r1, 1);
}

// What differs between the grids, on each grid as the loader lays it out.
struct GridCase {
  const char* grid;
  bool process;
  int cols;
  const char* titleKey;  // a refused line lock
  int dragFrom;          // the first column of a right-drag block
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.grid << (c.process ? " by process" : " by order"); }

class EachGrid : public IssueReceipt, public ::testing::WithParamInterface<GridCase> {};

TEST_P(EachGrid, ALockElsewhereIsRefusedUnderTheGridsTitleAndNothingIsStored) {
  const GridCase& p = GetParam();
  auto f = Open(p.grid, p.process);
  auto& g = dynamic_cast<ui::SuperGrid&>(*f->Find(p.grid));
  ASSERT_EQ(g.Cols(), p.cols);
  const long id = p.process ? process1_ : std::string(p.grid) == "SGD1" ? order1_ : receipt1_;
  const int r = RowOf(g, id), amount = p.process ? 2 : 8;
  const std::string before = Stored(id, "iamo"), shown = g.TextMatrix(r, amount);
  Boxes();
  Exec("insert into CA_control (csource, cID, cuser, ccomputer) values ('sheet', '" + std::to_string(id) +
       "', 'lee', 'PC-LEE')");
  g.EditCell(r, amount, "99");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"64 " + ca::GetText(p.titleKey) + ": " +
                                               ca::GetText("Norv.ca.tekvar.handle.00860", "lee")}));
  EXPECT_EQ(Stored(id, "iamo"), before);
  EXPECT_EQ(g.TextMatrix(r, amount), shown);
  EXPECT_FALSE(f->m_RowLocked);
}

TEST_P(EachGrid, TheRowCheckWritesItsVerdictIntoGExit) {
  const GridCase& p = GetParam();
  auto f = Open(p.grid, p.process);
  auto& g = dynamic_cast<ui::SuperGrid&>(*f->Find(p.grid));
  const int amount = p.process ? 2 : 8;
  struct Row {
    const char *amount, *debit, *credit, *summary;
    std::vector<const char*> keys;
    int result;
  } rows[] = {
      {"", "", "", "", {"01962"}, 1},
      {"1.00", "", "", "", {}, 2},
      {"1.00", "", "", "s", {"01964", "01966"}, 1},
      {"1.00", "1405", "", "", {"01966", "01968"}, 1},
      {"1.00", "", "1405", "", {"01964", "01968"}, 1},
      {"1.00", "1405", "140401", "", {"01968"}, 1},
      {"1.00", "1405", "140401", "s", {}, 2},
      {"1.00", "1405", "1405", "s", {"01970"}, 2},
      {"", "1405", "140401", "s", {"01962"}, 1},
      {"0.00", "1405", "1405 ", "s", {}, 2},  // a zero is an amount; a trailing blank makes another text
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.amount) + "/" + row.debit + "/" + row.credit + "/" + row.summary);
    g.SetTextMatrix(1, amount, row.amount);
    g.SetTextMatrix(1, amount + 1, row.debit);
    g.SetTextMatrix(1, amount + 2, row.credit);
    g.SetTextMatrix(1, amount + 3, row.summary);
    f->gExit = row.result != 2;
    int result = 0;
    Boxes();
    f->Editor().ValidateRow(g, *ca::ProfileOfGrid(p.grid), result, 1);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(f->gExit, row.result == 2);
    std::vector<std::string> expected;
    for (const char* k : row.keys) expected.push_back("64 " + ca::GetText(Key("01913")) + ": " + ca::GetText(Key(k)));
    EXPECT_EQ(Boxes(), expected);
  }
}

TEST_P(EachGrid, TheRightButtonSelectsFromTheGridsColumnWithoutReanchoring) {
  const GridCase& p = GetParam();
  auto f = Open(p.grid, p.process);
  auto& g = dynamic_cast<ui::SuperGrid&>(*f->Find(p.grid));
  ASSERT_GE(g.Rows(), 4);
  g.MouseDown(2, 0, 1, 1);
  EXPECT_TRUE(f->m_Dragging);
  EXPECT_EQ(g.FocusRect(), 0);
  EXPECT_EQ(g.Col(), p.dragFrom);
  EXPECT_EQ(g.ColSel(), p.cols - 1);
  g.MouseMove(2, 0, 2, 1);
  EXPECT_EQ(g.RowSel(), 2);
  EXPECT_EQ(g.FocusRect(), 0);
  g.MouseUp(2, 0, 2, 1);
  EXPECT_FALSE(f->m_Dragging);
  // A press inside the block keeps its first row and its rows.
  g.MouseDown(2, 0, 2, 3);
  EXPECT_FALSE(f->m_Dragging);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.RowSel(), 2);
  EXPECT_EQ(g.Col(), p.dragFrom);
  g.MouseUp(2, 0, 2, 3);
  // Dragged up onto the header, the release leaves row 1 selected; a click brings the focus
  // rectangle back.
  g.SetRow(2);
  g.MouseDown(2, 0, 2, 1);
  g.MouseMove(2, 0, 0, 1);
  EXPECT_EQ(g.RowSel(), 0);
  g.MouseUp(2, 0, 0, 1);
  EXPECT_EQ(g.RowSel(), 1);
  g.ClickCell(1, 1);
  EXPECT_EQ(g.FocusRect(), 1);
}

std::string GridCaseName(const ::testing::TestParamInfo<GridCase>& info) {
  return std::string(info.param.grid) + (info.param.process ? "_process" : "_order");
}

INSTANTIATE_TEST_SUITE_P(IssueAndReceipt, EachGrid,
                         ::testing::Values(GridCase{"SGD1", false, 16, "Norv.ca.tekvar.frmvofin.01914", 10},
                                           GridCase{"SGD1", true, 9, "Norv.ca.tekvar.frmvofin.01914", 4},
                                           GridCase{"SGD2", false, 16, "Norv.ca.tekvar.frmvofin.01913", 9}),
                         GridCaseName);

}  // namespace
}  // namespace vouchers_test
