// The grids the editor serves, one profile each (see grideditor.h for what a profile says).
#include "vouchers/lines/grideditor.h"

namespace ca {

const std::vector<GridProfile>& GridProfiles() {
  static const std::vector<GridProfile> profiles = {
      // Sales cost variances (tab 6): 13 columns, the amount at cols - 6; the right button selects
      // from the debit column on, and a press inside a block re-anchors it.
      {.grid = "SGD7",
       .layouts = {{13, 6}},
       .totalAbove = 1,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01914",
       .rowCheckSetsExit = false,
       .dragFrom = DragFrom::Debit,
       .dragReanchors = true,
       .dragPitch = DragPitch::RowHeight,
       .dragStyle = DragStyle::SelectMode},
      // Work-in-process update variances (tab 7): 12 columns, the amount at cols - 5; no drag.
      {.grid = "SGD8",
       .layouts = {{12, 5}},
       .totalAbove = 2,
       .lockTitleKey = "Norv.ca.tekvar.frmvofin.01913",
       .rowCheckSetsExit = false},
  };
  return profiles;
}

}  // namespace ca
