/*
 * Handles piece-rate wage entry, with the columns chosen by the query's distribution type and one
 * line copied onto several. The base class checks a cell first; CellCheck then brings the amount
 * cell and its totals into line with the row object. For copying, copy keeps a row object and a
 * left press records a row; paste spans from that row to the end of the grid's selection, collects
 * the writable lines and sends them with the kept row to the "paste" action.
 */
#include "costinput/frmonpcenew.h"

#include <algorithm>

#include "common/cahelper.h"
#include "common/texts.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kSetOneType = "Norv.ca.tekvar.NorvCostProject.pelkor.00041";
constexpr const char* kOnPceFormAmount = "A.imoney";

FramePoints OnpcePoints() {
  FramePoints p;
  p.funcId = "ed0314";
  p.lockCode = "ca0314";
  p.accessFlag = true;
  return p;
}

const std::vector<CostInputForm::Button> kOnPceFormButtons = {
    {"print"},
    {"preview"},
    {"output"},
    {"lastperiod"},
    {"refresh"},
    {"query"},
    {"colset"},
    {"locate"},
    {"help"},
    {"exit"},
};

std::string OnPceFormLower(std::string s) {
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // the bytes of non-ASCII text have where char is signed.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

frmOnpceNew::frmOnpceNew() : CostInputForm("frmOnpceNew", OnpcePoints(), kOnPceFormButtons, "Norv.ca.tekvar.frmonpcenew.caption") {
  sgdData.OnMouseDown = [this](int button, int shift, float x, float y) { sgdData_MouseDown(button, shift, x, y); };
}

// Set 1 for the distribution type of key 00041, set 2 for any other. Under the standard-cost
// system the two apportioning flags do not apply and their columns are not shown.
bool frmOnpceNew::ApplyColumnSet(bool showDialog) {
  const std::string type = m_Filter ? com::TextOf(m_Filter->Items()->Item("distrtype")->Value) : std::string();
  // The filter's value is compared with the translated text, not with a code, so it has to hold
  // the type as displayed.
  const int16_t set = type == GetText(kSetOneType) ? 1 : 2;
  auto& helper = EnsureCAHelper();
  // When ColSet returns false the grid's style is left untouched and the caller is told so.
  if (!helper.ColSet(points_.funcId, data_.m_ColSet, set, showDialog)) return false;
  helper.SetSgdStyle(points_.funcId, sgdData, *data_.m_ColSet);
  // Width 0 hides a column without removing it, so the numbers of the other columns do not shift.
  // The 1 added stands for the fixed column: GridCol 3 is grid column 4.
  if (G().gRLOrST)
    for (const char* field : {"isnull(A.ionpappaux,1)", "isnull(A.ionpappoth,1)"})
      if (auto item = data_.m_ColSet->Item(std::string(field)))
        sgdData.SetColWidth(static_cast<int>(item->GridCol) + 1, 0);
  return true;
}

// The filter may carry another distribution type after a new query.
void frmOnpceNew::BeforeRefresh() { ApplyColumnSet(false); }

// The check may set the amount from the quantity and the rate: its cell and totals follow.
void frmOnpceNew::CellCheck(std::string& text, int& result, int row, int col) {
  CostInputForm::CellCheck(text, result, row, col);
  if (result != 2 || !data_.m_CurRow || !data_.m_ColSet) return;
  auto amount = data_.m_ColSet->Item(std::string(kOnPceFormAmount));
  // An edit of the amount itself needs nothing more here, as the base check has dealt with that
  // cell.
  if (!amount || data_.ItemOfColumn(col) == amount) return;
  const int c = static_cast<int>(amount->GridCol) + sgdData.FixedCols();
  const std::string value = data_.m_CurRow->GetValue(kOnPceFormAmount);
  if (value == sgdData.TextMatrix(row, c)) return;
  sgdData.SetTextMatrix(row, c, value);
  // A failure to adjust the totals is swallowed; the new amount stays in its cell.
  com::Try([&] { EnsureCAHelper().AdjustSum(points_.funcId, *data_.m_CurRow, *amount, sgdData); });
}

void frmOnpceNew::Help() {
  if (G().gRLOrST) {
    SetHelpContextID(323501);
    com::Try([&] {
      if (ActiveControl()) ActiveControl()->SetFocus();
    });
  }
  ui::SendKeys("{F1}");
}

// Only a data line is copied: a fixed row or the trailing empty row holds no line.
void frmOnpceNew::copy() {
  const int row = sgdData.Row();
  if (row < sgdData.FixedRows() || row >= sgdData.Rows() - 1) return;
  // No row number is passed: the line read is the grid's current one, which is the row just
  // tested.
  m_CopyRow = EnsureCAHelper().GetRowDataEx(points_.funcId, data_.m_ColSet.get(), &sgdData);
}

int frmOnpceNew::RowUnderPointer(float y) const {
  // Row 1 serves as the measure for all rows, and the minimum of 1 prevents a division by zero.
  // With row 1 at 300 and a height of 300, y = 950 gives 650 / 300 = 2, plus 1, so row 3.
  // Positions above the data give the first data row and those below the grid's end give the last
  // row.
  const long height = std::max(1L, sgdData.RowHeight(1));
  const long below = static_cast<long>(y) - sgdData.RowPos(1);
  int row = static_cast<int>(below / height) + 1;
  if (row >= sgdData.Rows()) return sgdData.Rows() - 1;
  if (row < sgdData.FixedRows()) return sgdData.FixedRows();
  return row;
}

void frmOnpceNew::sgdData_MouseDown(int button, int, float, float y) {
  // Button 1 is the left one; a press of another button keeps the start of the range.
  if (button == 1) m_MouseRow = RowUnderPointer(y);
}

// A pending edit is ended first; a line marked twice is sent once.
void frmOnpceNew::paste() {
  try {
    // As long as the edit stays pending, nothing is pasted.
    if (sgdData.EndEdit() == ui::kEditPending) return;
    auto ids = com::NewDictionary();
    if (data_.m_ColSet) {
      auto flag = data_.m_ColSet->Item(std::string("C.cfuncid"));
      auto object = data_.m_ColSet->Item(std::string("B.irealcoid"));
      auto batch = data_.m_ColSet->Item(std::string("B.cbatch"));
      if (flag && object && batch) {
        const int fc = sgdData.FixedCols();
        // The order of the ends does not matter: a press on row 8 with the selection ending at row
        // 5 covers 5 to 8. The loop also stops at the grid's last row, since the pressed row is
        // remembered across reloads that may shorten the grid.
        const int from = std::min(m_MouseRow, sgdData.RowSel()), to = std::max(m_MouseRow, sgdData.RowSel());
        for (int r = from; r <= to && r < sgdData.Rows(); ++r) {
          if (OnPceFormLower(sgdData.TextMatrix(r, static_cast<int>(flag->GridCol) + fc)) != "rw") continue;
          // Object 12 with batch A7 gives the key "12@A7".
          V id(sgdData.TextMatrix(r, static_cast<int>(object->GridCol) + fc) + "@" +
               sgdData.TextMatrix(r, static_cast<int>(batch->GridCol) + fc));
          if (!ids->Exists(id)) ids->Set(id, V("1"));
        }
      }
    }
    EnsureCAHelper().ExecuteActionEx(points_.funcId, "paste",
                                     {V("ids"), V(com::ObjectPtr(ids)), V("vo"),
                                      m_CopyRow ? V(com::ObjectPtr(m_CopyRow)) : com::Nothing(), V("filter"),
                                      m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing()});
    RefreshPage();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

}  // namespace ca
