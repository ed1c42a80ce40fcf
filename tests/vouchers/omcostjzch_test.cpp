// The processing-fee grid (GridOmCost, tab 5) and the inventory update-variance grid (JZCHGrid,
// tab 8) of the voucher line form, loaded by the form itself on January's lines: what their
// profiles make of the shared editor (lock titles, the total row, the row change, the right-drag),
// and ending their edits on unload and on leaving their tabs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "fixture.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"

namespace vouchers_test {
namespace {

using ca::frmvofin;

constexpr int kOmTab = 5, kInvTab = 8;
// GridOmCost: amount 8, debit 9, summary 11, departments 12 and 13, id 14; JZCHGrid: amount 4,
// debit 5, summary 7, departments 8 and 9, id 10.
constexpr int kOmAmount = 8, kOmDebit = 9, kOmId = 14;
constexpr int kInvAmount = 4, kInvDebit = 5;

class OmCostInventory : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
    Exec("delete from CA_control where csource = 'sheet'");
  }

  // A processing-fee line of January on cost object `object` (1: machining's production order,
  // 1001: its outsourcing order); `cuser` and the voucher type as SQL values.
  long Fee(int object, double amount, const std::string& cuser = "NULL", const std::string& type = "N'记'") {
    return AddLine("cType, iPeriod, cPPid, cUsePPID, iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, cuser, "
                   "bbuild, bdel, camoid, COVersion",
                   "N'结转本期发生加工费', 1, " + std::to_string(object) + ", " + (object > 1000 ? "1" : "0") + ", " +
                       std::to_string(amount) + ", '500104', '2202', N'加工费', " + type + ", " + cuser +
                       ", 0, 0, '', '202601001'");
  }
  // An inventory update-variance line of January for a demo item, in line order `order`.
  long Variance(const std::string& item, int order, double amount, const std::string& cuser = "NULL") {
    return AddLine("cType, iPeriod, cInvCode, iOrder, iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, cuser, "
                   "bbuild, bdel",
                   "N'结转存货更新差异', 1, '" + item + "', " + std::to_string(order) + ", " + std::to_string(amount) +
                       ", '140501', '6401', N'更新差异', N'转', " + cuser + ", 0, 0");
  }
  // The line ids of the "sheet" locks, comma-separated.
  std::string SheetRows() {
    std::string out;
    for (const std::string& id : Rows("select cID from CA_control where csource = 'sheet' order by cast(cID as int)"))
      out += (out.empty() ? "" : ",") + id;
    return out;
  }
  std::string Stored(long id, const std::string& column) {
    return Scalar("select " + column + " from pl_CO_CA_SPDf where ID = " + std::to_string(id));
  }
  static std::string Total(ui::SuperGrid& g, int amount) { return g.TextMatrix(g.Rows() - 1, amount); }
  static const ca::GridProfile& Profile(const char* grid) { return *ca::ProfileOfGrid(grid); }
};

TEST_F(OmCostInventory, ALockedLineIsRefusedUnderEachGridsTitle) {
  const long fee = Fee(1001, 120), variance = Variance("S001", 1, 15);
  for (long id : {fee, variance})
    Exec("insert into CA_control (csource, cID, cuser, ccomputer) values ('sheet', '" + std::to_string(id) +
         "', 'lee', 'WS-LEE')");
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  Boxes();
  const std::string held = ca::GetText("Norv.ca.tekvar.handle.00860", "lee");
  struct Grid {
    int tab;
    ui::SuperGrid& grid;
    int amount;
    long id;
    const char* shown;
    const char* title;
  } grids[] = {{kOmTab, f->GridOmCost, kOmAmount, fee, "120.00", "Norv.ca.tekvar.frmvofin.01914"},
               {kInvTab, f->JZCHGrid, kInvAmount, variance, "15.00", "Norv.ca.tekvar.frmvofin.01913"}};
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.grid.Name());
    f->SSTab1.ClickTab(g.tab);
    ASSERT_EQ(g.grid.Rows(), 3);
    g.grid.EditCell(1, g.amount, "99");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + ca::GetText(g.title) + ": " + held});
    EXPECT_EQ(g.grid.TextMatrix(1, g.amount), g.shown);
    EXPECT_NE(Stored(g.id, "iamo"), "99");
  }
  EXPECT_EQ(SheetRows(), std::to_string(fee) + "," + std::to_string(variance));  // lee's locks stay
  f->Unload();
}

// JZCHGrid writes its total from three rows up, GridOmCost from two; neither writes into a grid
// whose load was given up before its total row.
TEST_F(OmCostInventory, TheTotalRowFollowsAnAmountOnlyWhereTheLoaderMadeIt) {
  const long variance = Variance("S001", 1, 15);
  const long typed = Fee(1, 80);
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  f->SSTab1.ClickTab(kInvTab);
  ASSERT_EQ(f->JZCHGrid.Rows(), 3);
  f->JZCHGrid.EditCell(1, kInvAmount, "7.5");
  EXPECT_EQ(Stored(variance, "iamo"), "7.5");
  EXPECT_EQ(Total(f->JZCHGrid, kInvAmount), "7.50");

  f->SSTab1.ClickTab(kOmTab);
  ASSERT_EQ(f->GridOmCost.Rows(), 3);
  f->GridOmCost.EditCell(1, kOmAmount, "90.25");
  EXPECT_EQ(Total(f->GridOmCost, kOmAmount), "90.25");
  // A line without a voucher type gets the tab's chosen one when the grid is loaded again; a
  // failure there gives the load up after the lines, before the total row.
  f->ComboOmCost2.SelectItem(0);
  const long untyped = Fee(1001, 120, "NULL", "NULL");
  db::AddFault(db::Fault("pl_CO_CA_SPDf SET czwvouchertype", 1, db::kErrProvider, "disk full"));
  f->GRIDshow(6);
  EXPECT_EQ(db::PendingFaults(), 0);
  ASSERT_EQ(f->GridOmCost.Rows(), 3);
  ASSERT_EQ(f->GridOmCost.TextMatrix(2, kOmId), std::to_string(untyped));
  Boxes();
  f->GridOmCost.EditCell(1, kOmAmount, "95");
  EXPECT_EQ(Stored(typed, "iamo"), "95");
  EXPECT_EQ(f->GridOmCost.TextMatrix(1, kOmAmount), "95.00");
  // The last line keeps its own amount: no sum of the lines above it is written over it.
  EXPECT_EQ(f->GridOmCost.TextMatrix(2, kOmAmount), "120.00");
  EXPECT_EQ(Stored(untyped, "iamo"), "120");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(SheetRows(), "");
  f->Unload();
}

// Both grids tell a line held at the load by its grey: a row change onto it keeps the lock. A line
// taken since the load (a holder, no grey) lets the lock go.
TEST_F(OmCostInventory, ARowChangeOntoALineTakenSinceTheLoadLetsTheLockGo) {
  const long free = Variance("S001", 1, 15, "''");
  Variance("S001", 2, 5, "'lee'");
  const long later = Variance("S002", 3, -2.5);
  const long feeFree = Fee(1, 80, "''");
  Fee(1001, 120, "'lee'");
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  struct Move {
    int tab;
    ui::SuperGrid& grid;
    int row;       // the row moved onto, from the locked row 1
    bool released;
  } moves[] = {{kInvTab, f->JZCHGrid, 2, false},     // held at the load, and grey
               {kInvTab, f->JZCHGrid, 3, false},     // no holder (Null)
               {kOmTab, f->GridOmCost, 2, false}};   // held at the load, and grey
  for (const Move& m : moves) {
    SCOPED_TRACE(m.grid.Name() + " row " + std::to_string(m.row));
    f->SSTab1.ClickTab(m.tab);
    ui::SuperGrid& g = m.grid;
    g.SetRow(1);
    g.SetCol(ca::ColumnsOf(g, Profile(g.Name().c_str())).amount);
    bool begin = true;
    f->Editor().EditBeginEnd(g, Profile(g.Name().c_str()), begin);
    ASSERT_TRUE(f->m_RowLocked);
    g.SetRow(m.row);
    EXPECT_EQ(f->m_RowLocked, !m.released);
    EXPECT_EQ(SheetRows().empty(), m.released);
    f->ReleaseRowLock();
  }
  // Taken for a voucher after the load.
  Exec("update pl_CO_CA_SPDf set cuser = 'lee' where ID = " + std::to_string(later));
  f->SSTab1.ClickTab(kInvTab);
  f->JZCHGrid.SetRow(1);
  bool begin = true;
  f->Editor().EditBeginEnd(f->JZCHGrid, Profile("JZCHGrid"), begin);
  ASSERT_EQ(SheetRows(), std::to_string(free));
  f->JZCHGrid.SetRow(3);
  EXPECT_FALSE(f->m_RowLocked);
  EXPECT_EQ(SheetRows(), "");
  (void)feeFree;
  f->Unload();
}

// A line another user holds for a voucher (cuser) is grey from its amount on in both grids, and
// none of its cells can be edited (the user is told who holds it); the free line beside it can.
TEST_F(OmCostInventory, ALineHeldForAVoucherIsGreyAndRefusedInBothGrids) {
  const long feeFree = Fee(1, 80), feeHeld = Fee(1001, 120, "'lee'");
  const long varFree = Variance("S001", 1, 15), varHeld = Variance("S002", 2, 5, "'lee'");
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  Boxes();
  struct Grid {
    int tab;
    ui::SuperGrid& grid;
    long free, held;
  } grids[] = {{kOmTab, f->GridOmCost, feeFree, feeHeld}, {kInvTab, f->JZCHGrid, varFree, varHeld}};
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.grid.Name());
    f->SSTab1.ClickTab(g.tab);
    ASSERT_EQ(g.grid.Rows(), 4);
    const ca::LineColumns c = ca::ColumnsOf(g.grid, Profile(g.grid.Name().c_str()));
    ASSERT_EQ(g.grid.TextMatrix(2, c.id), std::to_string(g.held));
    for (int col = c.amount; col < g.grid.Cols(); ++col) EXPECT_EQ(g.grid.CellBackColorAt(2, col), ca::kHeldGrey) << col;
    for (int col = c.amount; col <= c.summary; ++col) EXPECT_NE(g.grid.CellBackColorAt(1, col), ca::kHeldGrey) << col;
    struct Edit {
      int col;
      const char* column;
      const char* typed;
    } edits[] = {{c.amount, "iamo", "7"}, {c.debit, "cborsjtid", "1405"}, {c.summary, "ccomments", "改"}};
    for (const Edit& e : edits) {
      SCOPED_TRACE(e.column);
      const std::string stored = Stored(g.held, e.column);
      EXPECT_EQ(g.grid.EditCell(2, e.col, e.typed), ui::kEditNotBegun);
      EXPECT_EQ(Stored(g.held, e.column), stored);
      EXPECT_EQ(SheetRows(), "");
      // The user is told who holds the line.
      const auto boxes = Boxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(": " + ca::GetText("Norv.ca.tekvar.frmvofin.HeldBy", "lee")), std::string::npos)
          << boxes[0];
    }
    EXPECT_EQ(g.grid.EditCell(1, c.amount, "7"), ui::kEditEnded);
    EXPECT_EQ(Stored(g.free, "iamo"), "7");
  }
  EXPECT_TRUE(Boxes().empty());
  f->Unload();
}

TEST_F(OmCostInventory, TheRightButtonMarksFeeLinesFromTheAmountOn) {
  for (int i = 0; i < 4; ++i) Fee(1001, 10 + i);
  Variance("S001", 1, 15);
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  f->SSTab1.ClickTab(kOmTab);
  ui::SuperGrid& g = f->GridOmCost;
  ASSERT_EQ(g.Rows(), 6);
  const ca::GridProfile& p = Profile("GridOmCost");
  g.SetScrollPosition(2);
  const float pitch = static_cast<float>(g.DataRowHeight() + 15), top = static_cast<float>(g.RowTop(1));
  auto press = [&](float y) {
    g.SetRow(1);
    g.SetCol(1);
    f->Editor().MouseDown(g, p, 2, y);
  };
  // Up to one pitch above row 1 the press is on row 1; one pitch above, or below the last row, on
  // no row.
  press(top - pitch + 1);
  EXPECT_TRUE(f->m_Dragging);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 8);
  EXPECT_EQ(g.SelEndRow(), 1);
  EXPECT_EQ(g.SelEndCol(), kOmId);
  EXPECT_EQ(g.SelectStyle(), 0);
  EXPECT_EQ(g.ScrollPosition(), 2);
  f->Editor().MouseUp(g, 2);
  for (float y : {top - pitch, top + pitch * static_cast<float>(g.Rows() - 1)}) {
    press(y);
    EXPECT_FALSE(f->m_Dragging) << y;
    EXPECT_EQ(g.Col(), 1) << y;
  }
  // A drag from line 2 over the header ends on row 1.
  g.SetScrollPosition(1);
  g.MouseDown(2, 0, 2, 3);
  g.MouseMove(2, 0, 0, 3);
  EXPECT_EQ(g.SelEndRow(), 0);
  g.MouseUp(2, 0, 0, 3);
  EXPECT_EQ(g.SelEndRow(), 1);
  // A drag down from line 1 to line 3; a press inside the block keeps it.
  g.SetRow(1);
  g.MouseDown(2, 0, 1, 3);
  g.MouseMove(2, 0, 3, 3);
  g.MouseUp(2, 0, 3, 3);
  g.MouseDown(2, 0, 2, 10);
  EXPECT_FALSE(f->m_Dragging);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 8);
  EXPECT_EQ(g.SelEndRow(), 3);
  EXPECT_EQ(g.SelEndCol(), kOmId);
  g.MouseUp(2, 0, 2, 10);
  // A click shows the selection its usual way again.
  g.ClickCell(2, 3);
  EXPECT_EQ(g.SelectStyle(), 1);
  // The inventory grid has no handler of its own for the right button.
  f->SSTab1.ClickTab(kInvTab);
  f->JZCHGrid.SetSelectStyle(1);
  f->JZCHGrid.SetRow(1);
  f->JZCHGrid.SetCol(1);
  f->JZCHGrid.MouseDown(2, 0, 1, 3);
  EXPECT_EQ(f->JZCHGrid.Col(), 1);
  EXPECT_EQ(f->JZCHGrid.SelectStyle(), 1);
  f->Unload();
}

// Leaving tab 5 or 8 mid-edit ends the edit, and the form does not unload while either grid's
// check is still running (its account dialog open); no "sheet" row outlives any of them.
TEST_F(OmCostInventory, LeavingTheTabOrTheFormEndsTheEditAndItsLock) {
  const long fee = Fee(1001, 120), variance = Variance("S001", 1, 15);
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  f->SSTab1.ClickTab(kOmTab);
  f->GridOmCost.SetRow(1);
  f->GridOmCost.SetCol(kOmAmount);
  ASSERT_TRUE(f->GridOmCost.TypeText("12"));
  EXPECT_EQ(SheetRows(), std::to_string(fee));
  f->SSTab1.ClickTab(kInvTab);
  EXPECT_EQ(f->SSTab1.Tab(), kInvTab);
  EXPECT_FALSE(f->GridOmCost.Editing());
  EXPECT_EQ(Stored(fee, "iamo"), "12");
  EXPECT_EQ(SheetRows(), "");
  f->JZCHGrid.SetRow(1);
  f->JZCHGrid.SetCol(kInvAmount);
  ASSERT_TRUE(f->JZCHGrid.TypeText("3"));
  EXPECT_EQ(SheetRows(), std::to_string(variance));
  f->SSTab1.ClickTab(kOmTab);
  EXPECT_EQ(f->SSTab1.Tab(), kOmTab);
  EXPECT_EQ(Stored(variance, "iamo"), "3");
  EXPECT_EQ(SheetRows(), "");

  struct Dialog {
    int tab;
    ui::SuperGrid& grid;
    int col;
    const char* field;
    long id;
    const char* account;  // asks for an auxiliary item: its check opens the account dialog
  } dialogs[] = {{kOmTab, f->GridOmCost, kOmDebit + 1, "cledsjtid", fee, "500104"},
                 {kInvTab, f->JZCHGrid, kInvDebit, "cborsjtid", variance, "500101"}};
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.grid.Name());
    f->SSTab1.ClickTab(d.tab);
    bool unloaded = true;
    std::string during;
    ui::Interactions().QueueModalAs<ca::frmkmfin>("frmkmfin", [&](ca::frmkmfin& k) {
      unloaded = f->Unload();
      during = SheetRows();
      k.Command2.Click();
    });
    d.grid.EditCell(1, d.col, d.account);
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(during, std::to_string(d.id));
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(SheetRows(), "");
    EXPECT_NE(Stored(d.id, d.field), d.account);
  }
  // An edit typed but not yet ended when the form closes is ended and stored first.
  f->SSTab1.ClickTab(kOmTab);
  f->GridOmCost.SetRow(1);
  f->GridOmCost.SetCol(kOmAmount);
  ASSERT_TRUE(f->GridOmCost.TypeText("21"));
  EXPECT_TRUE(f->Unload());
  EXPECT_EQ(Stored(fee, "iamo"), "21");
  EXPECT_EQ(SheetRows(), "");
}

}  // namespace
}  // namespace vouchers_test
