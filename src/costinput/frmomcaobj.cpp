/*
 * Lists outsourced cost objects on a read-only grid, where rows can be marked, enabled or disabled
 * together, and rebuilt. A mark lives only in the grid, as a leading Y in the last fixed column:
 * MarkRow writes it and MarkedIds reads it back into the id list that SetMarkedRows sends to the
 * action. When the action and the reload after it succeed, NeedRefresh is set, and BeforeRelease
 * spends it on one refresh of the batch map; a rebuild clears it. Rebuilding and enabling both
 * work behind the wait window.
 */
#include "costinput/frmomcaobj.h"

#include "common/cahelper.h"
#include "common/outsourced.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "formservice/frmwait.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/ui/interactions.h"
#include "portal/hosting.h"
#include "common/colours.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kDisabled = "Norv.NorvM.SF.SfcLib.20772";
constexpr const char* kEnabled = "Norv.AA.KITOEAFlow.0105";
// Doubles as the key by which the callback below recognises the column, so it must equal the
// configured field character for character; otherwise the raw value is displayed.
constexpr const char* kDisableFlag = "case isnull(B.disableflag,0) when 0 then 0 else 1 end";

FramePoints OmCaObjPoints() {
  FramePoints p;
  p.funcId = "ca0115";
  p.lockCode = "ca0115";
  p.commitAction = "";
  p.printQuestionFlags = 36;
  p.readOnly = true;
  p.firstIndex = 2;  // the grid's fixed rows: a row's index is its grid row
  p.infoKey = "Norv.ca.tekvar.frmdefproduct.03700";
  // Other fields pass through unchanged. For the flag, "1" gives the disabled text and whatever
  // else, an empty value included, gives the enabled one.
  p.shown = [](const std::string& field, const std::string& value) {
    if (field != kDisableFlag) return value;
    return GetText(value == "1" ? kDisabled : kEnabled);
  };
  return p;
}

const std::vector<CostInputForm::Button> kOmCaObjFormButtons = {
    {"print"},
    {"preview"},
    {"output"},
    {""},
    {"refresh"},
    {""},
    {"query"},
    {"colset"},
    {"locate"},
    {""},
    {"help"},
    {"exit"},
};

}  // namespace

frmOmCaObj::frmOmCaObj() : CostInputForm("frmOmCaObj", OmCaObjPoints(), kOmCaObjFormButtons, "Norv.ca.tekvar.frmomcaobj.caption") {
  SetWidth(8985);
  SetHeight(6240);
}

int16_t frmOmCaObj::RebuildOption(const std::string& cotype) {
  return cotype == "委外成本对象" || text::Trim(cotype).empty() ? 1 : 2;
}

// A login period before the current costing period cannot rebuild, for the life of the form.
void frmOmCaObj::BeforeFirstLoad() {
  NeedRefresh = false;
  if (G().gLoginPeriod < G().gCurPeriod) tlbTool.Buttons("refresh").SetEnabled(false);
}

void frmOmCaObj::AfterLoad() { SetHelpContextID(311501); }

void frmOmCaObj::Help() {
  // A failure to set the focus is swallowed, so the help key is sent all the same.
  com::Try([&] {
    if (ActiveControl()) ActiveControl()->SetFocus();
  });
  ui::SendKeys("{F1}");
}

bool frmOmCaObj::ExtraCommand(const std::string& key) {
  if (key != "refresh") return false;
  RebuildCostObjects();
  return true;
}

// The procedure reports its own failures; the page is read again either way.
void frmOmCaObj::RebuildCostObjects() {
  frmWait& wait = WaitWindow();
  wait.Wait(ControlObject(tlbTool).Obj());
  ui::DoEvents();
  try {
    // Without a filter the type is empty, which RebuildOption turns into 1, the whole rebuild.
    int16_t option = RebuildOption(m_Filter ? m_Filter->ItemValue("cotype") : std::string());
    RefreshOutsourcedCostObjects(option);
    RefreshPage();
  } catch (const com::Error& e) {
    ShowError(e);
  }
  ClosePortalForm(wait, false);
  NeedRefresh = false;
}

// The batch map follows the cost objects enabled or disabled; a refusal (the month closed since)
// is told, the map of a closed month staying as it was.
void frmOmCaObj::BeforeRelease() {
  if (!NeedRefresh) return;
  // Cleared before the attempt, so a failed refresh is told once and not tried again on a second
  // release.
  NeedRefresh = false;
  try {
    EnsureCAHelper().RefreshBatchmap(false);
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// --- marks ---------------------------------------------------------------------------------

bool frmOmCaObj::IsMarked(int row) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: a Y
  // further on is no mark.
  return sgdData.TextMatrix(row, sgdData.FixedCols() - 1).rfind('Y', 0) == 0;
}

void frmOmCaObj::MarkRow(int row, int mode) {
  if (row < sgdData.FixedRows() || row >= sgdData.Rows() - 1) return;
  const int col = sgdData.FixedCols() - 1;
  const bool marked = IsMarked(row);
  // Mode 0 on a marked row gives false and so unmarks it; mode 2 gives false whatever the row's
  // state.
  const bool mark = mode == 1 || (mode == 0 && !marked);
  // The colour calls below name no cell and act on the current one, so row and column are selected
  // first.
  sgdData.SetRow(row);
  sgdData.SetCol(col);
  if (mark == marked) return;
  std::string text = sgdData.TextMatrix(row, col);
  if (mark) {
    sgdData.SetTextMatrix(row, col, "Y" + text);
    sgdData.SetCellForeColor(kRed);
  } else {
    // Drops the mark and keeps the rest of the index text: "Y12" becomes "12" again.
    std::string plain;
    for (char c : text)
      if (c != 'Y') plain += c;
    sgdData.SetTextMatrix(row, col, plain);
    sgdData.SetCellForeColor(0);
  }
}

// The data rows: the trailing empty row holds no cost object.
void frmOmCaObj::MarkAllRows() {
  for (int r = sgdData.FixedRows(); r < sgdData.Rows() - 1; ++r) MarkRow(r, 1);
}

void frmOmCaObj::UnmarkAllRows() {
  for (int r = sgdData.FixedRows(); r < sgdData.Rows() - 1; ++r) MarkRow(r, 2);
}

// Marked rows with ids 5 and 9 give "-1,5,9". The bare "-1" means that no row is marked or the id
// column is not in the column set, and SetMarkedRows then runs no action.
std::string frmOmCaObj::MarkedIds() {
  std::string ids = "-1";
  auto item = data_.m_ColSet ? data_.m_ColSet->Item(std::string("B.irealcoid")) : nullptr;
  if (!item) return ids;
  // GridCol does not count the fixed columns, so they are added to reach the grid's own column
  // number.
  const int col = static_cast<int>(item->GridCol) + sgdData.FixedCols();
  for (int r = sgdData.FixedRows(); r < sgdData.Rows() - 1; ++r)
    if (IsMarked(r)) ids += "," + sgdData.TextMatrix(r, col);
  return ids;
}

void frmOmCaObj::SetMarkedRows(const std::string& action) {
  frmWait& wait = WaitWindow();
  wait.Wait(ControlObject(tlbTool).Obj());
  ui::DoEvents();
  try {
    const std::string ids = MarkedIds();
    if (ids != "-1") {
      EnsureCAHelper().ExecuteActionEx(points_.funcId, action,
                                       {V("filter"), m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing(),
                                        V("ids"), V(ids)});
      RefreshPage();
      NeedRefresh = true;
    }
  } catch (const com::Error& e) {
    ShowError(e);
  }
  ClosePortalForm(wait, false);
}

}  // namespace ca
