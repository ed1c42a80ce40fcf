/*
 * Checks how free item captions are read from the userdef table and how the grid columns under
 * them are shown or hidden. A heading that matches the caption of item 1 starts a block of ten
 * columns, and inside it only columns with data stay visible. Each test has its own database copy,
 * so it may change or drop the table.
 */
#include <gtest/gtest.h>

#include "common/freeitems.h"
#include "demodb.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

using com::Variant;

namespace {

struct LineForm : ui::Form {
  LineForm() : ui::Form("frmVoFin") {}
  ui::SuperGrid grid{this, "SGD1"};
};

class FreeItemsTest : public catest::DemoDb {};

TEST_F(FreeItemsTest, Captions) {
  EXPECT_EQ(ca::GetFreeItemCaption(1), "颜色");
  EXPECT_EQ(ca::GetFreeItemCaption(2), "<Norv.ca.tekvar.frmconsultdeptpp.00407>2");  // Null name
  EXPECT_EQ(ca::GetFreeItemCaption(3), "<Norv.ca.tekvar.frmconsultdeptpp.00407>3");  // no row
  EXPECT_TRUE(texts->boxes.empty());
  // With the table gone, the failed read shows one message and gives an empty caption instead of
  // raising.
  Exec("drop table userdef");
  EXPECT_EQ(ca::GetFreeItemCaption(1), "");
  EXPECT_EQ(texts->boxes.size(), 1u);
}

TEST_F(FreeItemsTest, BlocksHideEmptyColumns) {
  LineForm f;
  auto& g = f.grid;
  g.SetCols(24);
  g.SetRows(4);
  g.SetFixedRows(1);
  // The heading is the caption of item 1 behind a prefix. Its block covers columns 1 to 10, so
  // column 11 keeps its width.
  g.SetTextMatrix(0, 1, "领用产品颜色");  // a block at column 1
  g.SetTextMatrix(3, 2, "红");
  g.SetColWidth(2, 0);
  g.SetTextMatrix(0, 12, "颜色");  // a second block at column 12
  g.SetTextMatrix(1, 20, "x");
  g.SetColWidth(0, 900);
  g.SetColWidth(11, 900);
  ca::SetFreeItemCols(g);
  EXPECT_EQ(g.ColWidth(0), 900);  // outside the blocks: unchanged
  EXPECT_EQ(g.ColWidth(1), 0);
  EXPECT_EQ(g.ColWidth(2), 1200);  // shown again: it holds data
  EXPECT_EQ(g.ColWidth(10), 0);
  EXPECT_EQ(g.ColWidth(11), 900);
  EXPECT_EQ(g.ColWidth(12), 0);
  EXPECT_EQ(g.ColWidth(20), 1200);
  EXPECT_EQ(g.ColWidth(21), 0);
}

TEST_F(FreeItemsTest, OnlyFreeItemOneStartsABlock) {
  LineForm f;
  auto& g = f.grid;
  g.SetCols(12);
  g.SetRows(3);
  g.SetFixedRows(1);
  g.SetTextMatrix(0, 0, "<Norv.ca.tekvar.frmconsultdeptpp.00407>2");
  for (int c = 0; c < 12; ++c) g.SetColWidth(c, 700);
  ca::SetFreeItemCols(g);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(g.ColWidth(c), 700);
  // The prefixed forms compare Latin letters without regard to case.
  Exec("update userdef set cItemName='Color' where cItem='自由项1'");
  // Columns 0 to 9 form the block, and column 10 lies outside it.
  g.SetTextMatrix(0, 0, "<NORV.CA.TEKVAR.FRMVOFIN.02099>COLOR");
  ca::SetFreeItemCols(g);
  EXPECT_EQ(g.ColWidth(0), 0);
  EXPECT_EQ(g.ColWidth(10), 700);
}

}  // namespace
