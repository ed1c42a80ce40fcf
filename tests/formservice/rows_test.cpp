/*
 * Drives the helper's movement of figures between row objects, a column set and a grid. The
 * fixture builds a small grid with two fixed rows and four fields, and the tests then adjust
 * running totals, copy a grid row into a row object and back, lay out the grid from column
 * formats, and create row objects from defaults or from cells. A row object holds each current
 * value under its field name and the value before the change under that name plus "_old", and most
 * results depend on the difference between the two.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "formservice/components/pageable.h"
#include "platform/com/error.h"
#include "platform/ui/form.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace {

class Totals : public fstest::Demo {
 protected:
  void SetUp() override {
    fstest::Demo::SetUp();
    helper_ = std::make_shared<ca::clsCAHelper>();
    form_ = std::make_shared<ui::Form>("frmT");
    grid_ = std::make_shared<ui::SuperGrid>(form_.get(), "sgdData");
    grid_->SetCols(6);
    grid_->SetFixedCols(1);
    // Rows 0 and 1 are fixed, so 2 and 3 are the only data rows. Row 1 is also where AdjustSum
    // keeps the running total that the tests read back.
    grid_->SetRows(4);
    grid_->SetFixedRows(2);
    set_ = std::make_shared<iface::ColumnSet>();
    for (const char* f : {"A.cInvCode", "A.iqua", "A.imoney", "A.iprice"}) {
      auto c = std::make_shared<iface::ColumnInfo>();
      c->Field = f;
      // The size before the push numbers the fields from 0. With one fixed column the cell sits
      // one further right: A.imoney gets GridCol 2 and lives in grid column 3.
      c->GridCol = static_cast<long>(set_->Columns.size());
      set_->Columns.push_back(c);
    }
  }
  std::shared_ptr<ca::clsCAHelper> helper_;
  std::shared_ptr<ui::Form> form_;
  std::shared_ptr<ui::SuperGrid> grid_;
  iface::ColumnSetPtr set_;
};

TEST_F(Totals, EachChangeMovesBothTotalsExactly) {
  const auto& money = *set_->Item("A.imoney");  // grid column 3
  grid_->SetTextMatrix(1, 3, "100");
  grid_->SetTextMatrixTotal(3, "1000");
  ca::RowObject row;
  row.SetValue("A.imoney_old", "10");
  row.SetValue("A.imoney", "15");
  helper_->AdjustSum("ed0314", row, money, *grid_);
  EXPECT_EQ(grid_->TextMatrix(1, 3), "105");
  EXPECT_EQ(grid_->TextMatrixTotal(3), "1005");
  // "_old" is deliberately not set again. The first call added 15 - 10 = 5 and must have stored 15
  // as the new old value, so this one adds 12 - 15 = -3 and gives 102; measured from 10 it would
  // give 107.
  row.SetValue("A.imoney", "12");
  helper_->AdjustSum("ed0314", row, money, *grid_);
  EXPECT_EQ(grid_->TextMatrix(1, 3), "102");
  EXPECT_EQ(grid_->TextMatrixTotal(3), "1002");
  EXPECT_EQ(row.GetValue("A.imoney_old"), "12");
  EXPECT_EQ(row.GetValue("A.imoney"), "12");
  // Decimals stay exact: 0.1 + 0.2 on an empty total.
  grid_->SetTextMatrix(1, 3, "");
  // The last call left 12 in "_old"; without this reset the step to 0.1 would count as -11.9.
  row.SetValue("A.imoney_old", "0");
  row.SetValue("A.imoney", "0.1");
  helper_->AdjustSum("ed0314", row, money, *grid_);
  row.SetValue("A.imoney", "0.3");
  helper_->AdjustSum("ed0314", row, money, *grid_);
  EXPECT_EQ(grid_->TextMatrix(1, 3), "0.3");
}

TEST_F(Totals, HiddenNonSummableAndNonNumbersLeaveTotalsAlone) {
  grid_->SetTextMatrix(1, 3, "100");
  grid_->SetTextMatrix(1, 4, "7");
  ca::RowObject row;
  row.SetValue("A.iprice_old", "1");
  row.SetValue("A.iprice", "2");
  helper_->AdjustSum("ed0314", row, *set_->Item("A.iprice"), *grid_);  // not summable
  EXPECT_EQ(grid_->TextMatrix(1, 4), "7");
  // This is a copy, so hiding it leaves the column in set_ visible for the calls further down.
  auto hidden = *set_->Item("A.imoney");
  hidden.Visible = false;
  row.SetValue("A.imoney_old", "1");
  row.SetValue("A.imoney", "2");
  helper_->AdjustSum("ed0314", row, hidden, *grid_);
  EXPECT_EQ(grid_->TextMatrix(1, 3), "100");
  row.SetValue("A.imoney", "");
  // An empty new value is an error, unlike an empty old one, and the total must still read 100
  // after the throw.
  EXPECT_THROW(helper_->AdjustSum("ed0314", row, *set_->Item("A.imoney"), *grid_), com::Error);
  EXPECT_EQ(grid_->TextMatrix(1, 3), "100");
  // An empty value before the change (nothing stored yet) counts 0.
  row.SetValue("A.imoney_old", "");
  row.SetValue("A.imoney", "2.5");
  helper_->AdjustSum("ed0314", row, *set_->Item("A.imoney"), *grid_);
  EXPECT_EQ(grid_->TextMatrix(1, 3), "102.5");
}

TEST_F(Totals, RowDataMovesOnlyEditableCells) {
  grid_->SetTextMatrix(2, 1, "INV01");
  grid_->SetTextMatrix(2, 2, "3.5");
  grid_->SetTextMatrix(2, 3, "70");
  ca::RowObject row;
  helper_->SetRowData(row, "ed0314", *set_, *grid_, 2);
  // The item code was in the grid row but is not editable under this function, so SetRowData
  // creates no key for it.
  EXPECT_FALSE(row.Exists("A.cInvCode"));
  EXPECT_EQ(row.GetValue("A.iqua"), "3.5");
  EXPECT_EQ(row.GetValue("A.imoney"), "70");
  row.SetValue("A.cInvCode_old", "X");
  row.SetValue("A.iqua_old", "1");
  // The suffix selects which value is written: the cell gets 1 from A.iqua_old, not 3.5 from
  // A.iqua. The last argument limits the copy to editable cells; with false the item code is
  // written too.
  helper_->SetSgdRow(row, "ed0314", *set_, *grid_, 3, "_old", true);
  EXPECT_EQ(grid_->TextMatrix(3, 1), "");
  EXPECT_EQ(grid_->TextMatrix(3, 2), "1");
  helper_->SetSgdRow(row, "ed0314", *set_, *grid_, 3, "_old", false);
  EXPECT_EQ(grid_->TextMatrix(3, 1), "X");
}

}  // namespace

namespace {

TEST_F(Totals, GridLayoutFromTheColumnFormats) {
  auto caption = std::make_shared<ui::CaptionManager>(form_.get(), "CTBCtrl1");
  set_->Columns[0]->Caption = "存货编码";
  set_->Columns[3]->Visible = false;
  grid_->SetTextMatrix(1, 4, "old");  // the caption row of a SuperGrid: FixedRows - 1
  helper_->SetSgdStyle("ed0314", *grid_, *set_);
  EXPECT_EQ(grid_->Rows(), grid_->FixedRows());
  // One fixed column plus four fields; a hidden field still keeps its column, and the spare sixth
  // one goes.
  EXPECT_EQ(grid_->Cols(), 5);
  EXPECT_EQ(grid_->TextMatrix(1, 1), "存货编码");
  // A.iqua: doubleformat "0.00" -> 2 decimals, shown with every further place kept up to four; a
  // number is refused by the check, never cut to a length.
  EXPECT_EQ(grid_->ColDecimals(2), 2);
  EXPECT_EQ(grid_->ColMaxLength(2), 0);
  // Styling removed the data rows, so one has to be added before a cell can be shown.
  grid_->SetRows(grid_->FixedRows() + 1);
  grid_->SetTextMatrix(grid_->FixedRows(), 2, "12.3456");
  EXPECT_EQ(grid_->ShownText(grid_->FixedRows(), 2), "12.3456");
  grid_->SetTextMatrix(grid_->FixedRows(), 2, "12.5");
  EXPECT_EQ(grid_->ShownText(grid_->FixedRows(), 2), "12.50");
  grid_->SetRows(grid_->FixedRows());
  // A.cInvCode has no format: exactly its length, decimals -2.
  EXPECT_EQ(grid_->ColMaxLength(1), 20);
  EXPECT_EQ(grid_->ColDecimals(1), -2);
  // A hidden column: width 0, its caption cell untouched.
  EXPECT_EQ(grid_->ColWidth(4), 0);
  EXPECT_EQ(grid_->TextMatrix(1, 4), "old");
  EXPECT_EQ(caption->Caption(), "<Norv.ca.tekvar.frmonpcenew.caption>");
}

}  // namespace

namespace {

TEST_F(Totals, RowObjectsFromDefaultsAndFromTheGrid) {
  auto fresh = helper_->GetRowDataEx("ed0311", nullptr, nullptr);
  EXPECT_EQ(fresh->GetValue("isnull(A.irdcode,0)"), "N");
  // A default is stored as both current and old value, so a new row starts out with no difference
  // to add to a total.
  EXPECT_EQ(fresh->GetValue("isnull(A.irdcode,0)_old"), "N");
  EXPECT_EQ(fresh->GetValue("A.irestqua"), "0");
  EXPECT_FALSE(fresh->Exists("B.cinvstd"));
  grid_->SetTextMatrix(3, 1, "INV9");
  grid_->SetTextMatrix(3, 2, "4");
  auto read = helper_->GetRowDataEx("ed0314", set_.get(), grid_.get(), 3);
  EXPECT_EQ(read->GetValue("A.cInvCode"), "INV9");
  EXPECT_EQ(read->GetValue("A.iqua_old"), "4");
  // Four fields with two keys each. The amount and price cells are empty but still get their keys,
  // and the item code is read although SetRowData skips it.
  EXPECT_EQ(read->Count(), 8);
}

}  // namespace
