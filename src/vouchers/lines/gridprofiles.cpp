// The grids the editor serves, one profile each (see grideditor.h for what a profile says; the
// grids' layouts are the voucher kind table's).
#include "vouchers/lines/grideditor.h"

namespace ca {

namespace {

// The period's cost lines, labour (tab 3), overhead (tab 4) and processing fees (tab 5): one
// profile for the three grids. The row check's verdict also decides whether the form may unload;
// the right button selects from the amount on, counting rows at DefaultRowHeight, and a press
// inside a block keeps its anchor. The grid's SelectionStyle (or SelectStyle) is its SelectMode.
GridProfile PeriodCostProfile(const char* grid) {
  return {.grid = grid,
          .totalAbove = 1,
          .lockTitleKey = "Norv.ca.tekvar.frmvofin.01914",
          .rowCheckSetsExit = true,
          .dragFrom = DragFrom::Amount,
          .dragReanchors = false,
          .dragPitch = DragPitch::DefaultRowHeight,
          .dragStyle = DragStyle::SelectMode};
}

}  // namespace

const std::vector<GridProfile>& GridProfiles() {
  static const std::vector<GridProfile> profiles = {
      // Product issue variances (tab 0), by order or by process: the row check writes gExit; the
      // right button selects from the credit column on, counting rows by the cell height.
      {.grid = "SGD1",
       .totalAbove = 2,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01914",
       .rowCheckSetsExit = true,
       .dragFrom = DragFrom::Credit,
       .dragReanchors = false,
       .dragPitch = DragPitch::CellHeight,
       .dragStyle = DragStyle::FocusRect},
      // Product receipt variances (tab 1): as the issue lines, but refused locks are shown
      // under the form's own title and the right button selects from the debit column on.
      {.grid = "SGD2",
       .totalAbove = 2,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01913",
       .rowCheckSetsExit = true,
       .dragFrom = DragFrom::Debit,
       .dragReanchors = false,
       .dragPitch = DragPitch::CellHeight,
       .dragStyle = DragStyle::FocusRect},
      PeriodCostProfile("SGD4"),
      PeriodCostProfile("SGD5"),
      // Sales cost variances (tab 6): the right button selects from the debit column on, and a
      // press inside a block re-anchors it.
      {.grid = "SGD7",
       .totalAbove = 1,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01914",
       .rowCheckSetsExit = false,
       .dragFrom = DragFrom::Debit,
       .dragReanchors = true,
       .dragPitch = DragPitch::RowHeight,
       .dragStyle = DragStyle::SelectMode},
      // Work-in-process update variances (tab 7): no drag.
      {.grid = "SGD8",
       .totalAbove = 2,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01913",
       .rowCheckSetsExit = false},
      PeriodCostProfile("GridOmCost"),
      // Inventory update variances (tab 8): the row check writes gExit; no drag.
      {.grid = "JZCHGrid",
       .totalAbove = 2,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01913",
       .rowCheckSetsExit = true},
  };
  return profiles;
}

}  // namespace ca
