// The labour (SGD4) and overhead (SGD5) grids under the grid editor, laid out and filled by the
// loader: both run one profile, each on its own grid; the row check's verdict decides whether the
// form may unload; the right button marks rows counted at DefaultRowHeight + 15 from row 1.
// What every profile shares is the shared case table's (grideditor_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "platform/ui/interactions.h"
#include "vouchers/lines/clsPZcard.h"
#include "vouchers/lines/frmkmfin.h"
#include "fixture.h"
#include "kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"

namespace vouchers_test {
namespace {

constexpr int kAmount = 8, kDebit = 9, kCredit = 10, kSummary = 11, kId = 14;

class PeriodCostGrids : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from CA_control");
    // Period 3, the machining shop's production order 1: twelve labour lines (the last without
    // accounts or summary) and two overhead lines.
    const std::string cols = "cType, iPeriod, cPPid, cUsePPID, iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, "
                             "bdel, bbuild, camoid, COVersion";
    for (int i = 1; i <= 11; ++i)
      labour_.push_back(AddLine(cols, "N'" + std::string(kLabour) + "', 3, 1, 0, " + std::to_string(i) +
                                          ", '500102', '2211', N'人工', N'记', 0, 0, '', 'V1'"));
    labour_.push_back(AddLine(cols, "N'" + std::string(kLabour) + "', 3, 1, 0, 12, NULL, NULL, NULL, N'记', 0, 0, '', 'V1'"));
    overhead_.push_back(AddLine(cols, "N'" + std::string(kOverhead) +
                                          "', 3, 1, 0, 20, '510101', '5101', N'制造', N'记', 0, 0, '', 'V1'"));
    overhead_.push_back(AddLine(cols, "N'" + std::string(kOverhead) +
                                          "', 3, 1, 0, 30, '510102', '5101', N'制造', N'记', 0, 0, '', 'V1'"));

    f_ = std::make_shared<ca::frmvofin>();
    for (ui::Control* c : f_->Controls())
      if (auto* list = dynamic_cast<ui::SuiteComboBox*>(c)) list->OnSelChange = nullptr;
    f_->OnLoad = nullptr;
    f_->SSTab1.OnClick = nullptr;
    for (int p = 1; p <= 12; ++p) f_->Combo3.AddItem(std::to_string(p));
    f_->Combo3.SetListIndex(2);
    f_->Combo3.SetTag("2");
    for (auto* dept : {&f_->Combo10, &f_->Combo13}) {
      dept->AddItem("机加工车间");
      dept->SetListIndex(0);
    }
    for (auto* types : {&f_->Combo9, &f_->Combo14}) types->AddItem("记 记账凭证");
    f_->Show();
    f_->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.0; }});
    f_->GRIDshow(4);
    f_->GRIDshow(5);
  }
  // The grid's tab in front, as the user sees it before using it.
  ui::SuperGrid& On(ui::SuperGrid& g) {
    f_->SSTab1.SetTab(&g == &f_->SGD4 ? 3 : 4);
    g.SetVisible(true);
    return g;
  }

  // Every cell of a grid, its current cell and selection.
  static std::vector<std::string> Snapshot(ui::SuperGrid& g) {
    std::vector<std::string> out;
    for (int r = 0; r < g.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < g.Cols(); ++c) row += g.TextMatrix(r, c) + "|";
      out.push_back(row);
    }
    out.push_back(std::to_string(g.Row()) + "," + std::to_string(g.Col()) + "-" + std::to_string(g.RowSel()) + "," +
                  std::to_string(g.ColSel()));
    return out;
  }
  std::string Lines(const std::string& type) {
    std::string out;
    for (const std::string& r : Rows("select iamo, isnull(cborsjtid, ''), isnull(ccomments, '') from pl_CO_CA_SPDf "
                                     "where cType = N'" + type + "' order by ID"))
      out += r + ";";
    return out;
  }
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    for (const std::string& b : Boxes()) out.push_back(b.substr(b.find(": ") + 2));
    return out;
  }

  std::shared_ptr<ca::frmvofin> f_;
  std::vector<long> labour_, overhead_;
};

TEST_F(PeriodCostGrids, BothGridsEditTheirOwnLinesAndNeverTheOther) {
  ui::SuperGrid &labour = f_->SGD4, &overhead = f_->SGD5;
  ASSERT_EQ(labour.Rows(), 14);
  ASSERT_EQ(overhead.Rows(), 4);
  ASSERT_EQ(overhead.TextMatrix(1, kId), std::to_string(overhead_[0]));
  const std::vector<std::string> before = Snapshot(labour);
  const std::string labourLines = Lines(kLabour);

  On(overhead);
  EXPECT_EQ(overhead.EditCell(1, kAmount, "20.125"), ui::kEditEnded);
  EXPECT_EQ(overhead.EditCell(2, kSummary, "变动"), ui::kEditEnded);
  EXPECT_EQ(overhead.EditCell(2, kDebit, "2211"), ui::kEditEnded);
  EXPECT_EQ(overhead.TextMatrix(1, kAmount), "20.125");  // every place stored
  EXPECT_EQ(overhead.TextMatrix(3, kAmount), "50.125");  // the total: 20.125 + 30
  EXPECT_EQ(Lines(kOverhead), "20.125|510101|制造;30|2211|变动;");
  EXPECT_EQ(Snapshot(labour), before);
  EXPECT_EQ(Lines(kLabour), labourLines);
  EXPECT_TRUE(Rows("select cID from CA_control").empty());

  // The other way round: the labour grid's edit leaves the overhead grid as it is.
  const std::vector<std::string> overheadNow = Snapshot(overhead);
  On(labour);
  EXPECT_EQ(labour.EditCell(3, kAmount, "3.5"), ui::kEditEnded);
  EXPECT_EQ(labour.TextMatrix(13, kAmount), "78.50");  // 1 + ... + 12 = 78, plus 0.5
  EXPECT_EQ(Snapshot(overhead), overheadNow);
  EXPECT_TRUE(Prompts().empty());
}

// Leaving an edited row that lacks its accounts: the row check names every gap, the row stays
// current, and gExit tells the form's unload that it may not close.
TEST_F(PeriodCostGrids, AFailedRowCheckKeepsTheRowAndTheForm) {
  ui::SuperGrid& g = On(f_->SGD4);
  f_->gExit = true;
  ASSERT_EQ(g.EditCell(12, kSummary, "人工"), ui::kEditEnded);
  EXPECT_FALSE(g.ClickCell(11, kAmount));
  EXPECT_EQ(g.Row(), 12);
  EXPECT_FALSE(f_->gExit);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvofin.01964"),
                                                 ca::GetText("Norv.ca.tekvar.frmvofin.01966")}));
  // Completed, the row is left and the form may close again.
  ASSERT_EQ(g.EditCell(12, kDebit, "2211"), ui::kEditEnded);
  ASSERT_EQ(g.EditCell(12, kCredit, "1405"), ui::kEditEnded);
  EXPECT_TRUE(g.ClickCell(11, kAmount));
  EXPECT_TRUE(f_->gExit);
  EXPECT_TRUE(Prompts().empty());
}

// On either grid: a card an earlier dialog left confirmed is no answer to the browse button's
// dialog, and an emptied account finds its line by the id's number whatever the cell's text looks
// like; the side's items stay.
TEST_F(PeriodCostGrids, StaleCardsAndIdTextsOnBothGrids) {
  for (ui::SuperGrid* grid : {&f_->SGD4, &f_->SGD5}) {
    ui::SuperGrid& g = On(*grid);
    SCOPED_TRACE(g.Name());
    const std::string id = g.TextMatrix(1, kId);
    const std::string credit = "select cledsjtid + '/' + isnull(cleddepid, '-') from pl_CO_CA_SPDf where ID = " + id;
    const std::string before = Scalar(credit);
    auto card = ca::CardIn(f_->gCard);
    card->Useok = true;
    card->Subject = "6602";
    card->Dept = "05";
    ui::Interactions().QueueModalAs<ca::frmkmfin>("frmkmfin", [](ca::frmkmfin& d) { d.Command2.Click(); });
    g.BrowseCell(1, kCredit);
    g.EndEdit();
    EXPECT_EQ(Scalar(credit), before);
    EXPECT_EQ(before.substr(before.size() - 2), "/-");
    EXPECT_EQ(g.TextMatrix(1, kCredit), before.substr(0, before.find('/')));

    Exec("update pl_CO_CA_SPDf set cbordepid = '05' where ID = " + id);
    g.SetTextMatrix(1, kId, "00" + id);
    EXPECT_EQ(g.EditCell(1, kDebit, ""), ui::kEditEnded);
    EXPECT_EQ(Scalar("select isnull(cborsjtid, 'NULL') + '/' + cbordepid from pl_CO_CA_SPDf where ID = " + id),
              "NULL/05");
    EXPECT_TRUE(Rows("select cID from CA_control").empty());
    g.SetTextMatrix(1, kId, id);
  }
  EXPECT_TRUE(Prompts().empty());
}

// A right press on each line row marks it from the amount to the line id, whatever row it is:
// rows are counted at DefaultRowHeight + 15 from row 1, so the count does not drift down a long grid.
TEST_F(PeriodCostGrids, ARightPressMarksTheRowUnderThePointer) {
  ui::SuperGrid &g = On(f_->SGD4), &other = f_->SGD5;
  const std::vector<std::string> otherBefore = Snapshot(other);
  g.SetTopRow(3);
  for (int row = 1; row < g.Rows(); ++row) {
    SCOPED_TRACE(row);
    g.MouseDown(2, 0, row, 2);
    EXPECT_TRUE(f_->m_Dragging);
    EXPECT_EQ(f_->m_DragAnchorRow, row);
    EXPECT_EQ(g.Row(), row);
    EXPECT_EQ(g.RowSel(), row);
    EXPECT_EQ(g.Col(), kAmount);
    EXPECT_EQ(g.ColSel(), kId);
    EXPECT_EQ(g.TopRow(), 3);  // scrolled as it was
    EXPECT_EQ(g.SelectionStyle(), 0);
    g.MouseUp(2, 0, row, 2);
  }
  EXPECT_EQ(Snapshot(other), otherBefore);

  // Counted from row 1's top: up to one pitch above it is row 1; a full pitch above is no row.
  const long pitch = g.DefaultRowHeight() + 15, top = g.RowPos(1);
  struct Press {
    long y;
    int row;  // 0: nothing marked
  } presses[] = {{top - pitch + 1, 1}, {top - pitch, 0}, {top + pitch - 1, 1}, {top + pitch, 2},
                 {top + 12 * pitch, 13}, {top + 13 * pitch, 0}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.y - top);
    g.ClickCell(5, kAmount);
    ASSERT_EQ(g.SelectionStyle(), 1);
    f_->Editor().MouseDown(g, *ca::ProfileOfGrid("SGD4"), 2, static_cast<float>(p.y));
    EXPECT_EQ(f_->m_Dragging, p.row != 0);
    EXPECT_EQ(g.Row(), p.row ? p.row : 5);
    f_->Editor().MouseUp(g, 2);
  }

  // A press inside a marked block keeps the block and its anchor's row and starts no drag.
  g.MouseDown(2, 0, 4, 2);
  g.MouseMove(2, 0, 7, 2);
  g.MouseUp(2, 0, 7, 2);
  g.MouseDown(2, 0, 6, 2);
  EXPECT_FALSE(f_->m_Dragging);
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.RowSel(), 7);
  EXPECT_EQ(f_->m_DragAnchorRow, 6);
  g.MouseMove(2, 0, 9, 2);
  EXPECT_EQ(g.RowSel(), 7);
  g.MouseUp(2, 0, 9, 2);
  EXPECT_EQ(Snapshot(other), otherBefore);
}

}  // namespace
}  // namespace vouchers_test
