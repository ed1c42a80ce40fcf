/*
 * Finds the blocks of up to ten columns in a grid that begin with the first free item's caption
 * and has HideColsByValueList show or hide each block. The caption is read once from userdef, and
 * row 0 is compared with it bare and behind three prefixes, so the headers must be written before
 * SetFreeItemCols runs.
 */
#include "common/freeitems.h"

#include <algorithm>

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "platform/com/error.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid.h"

namespace ca {

std::string GetFreeItemCaption(int16_t n) {
  std::string caption;
  RecordsetPtr rs;
  try {
    rs = detail::OpenClient(
        "select isnull(cItemName,'') as cItemName from userdef where cclass='存货' and cItem='自由项" +
            std::to_string(n) + "'",
        detail::SuiteConn());
    if (!rs->Bof() && !rs->Eof()) {
      com::Variant v = rs->GetField(0L).Value();
      if (!v.IsNull()) caption = v.ToString();
    }
    // A missing row, a Null and an empty name all end in the fallback text.
    if (caption.empty())
      caption = GetText("Norv.ca.tekvar.frmconsultdeptpp.00407") + std::to_string(n);
    rs->Close();
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), vbOKOnly, "");
  } catch (const std::exception& e) {
    LangMsgBox(e.what(), vbOKOnly, "");
  }
  return caption;
}

void SetFreeItemCols(ui::Control& gridControl) {
  auto& grid = dynamic_cast<ui::FlexGrid&>(gridControl);
  std::string caption = GetFreeItemCaption(1);
  std::string lowered = text::Lower(caption);
  std::string lead1 = text::Lower(GetText("Norv.ca.tekvar.frmvofin.02099") + caption);
  std::string lead2 = text::Lower(GetText("Norv.ca.tekvar.frmvofin.02098") + caption);
  int col = 0;
  while (col <= grid.Cols() - 1) {
    std::string header = grid.TextMatrix(0, col);
    std::string h = text::Lower(header);
    if (h == lowered || header == "领用产品" + caption || h == lead1 || h == lead2) {
      // With 15 columns and a heading at 8, last is min(17, 14) = 14, and the step to 18 ends the
      // loop.
      int last = std::min(col + 9, grid.Cols() - 1);
      HideColsByValueList(grid, static_cast<int16_t>(col), static_cast<int16_t>(last), "");
      col += 10;
    } else {
      ++col;
    }
  }
}

}  // namespace ca
