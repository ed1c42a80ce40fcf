/*
 * Lists the cost versions in a grid and makes the marked one the base version in place of the
 * present one. The grid holds the state of the choice: a double-click sets the mark, and
 * CheckChange finds the old and the new version by the texts in the rows. A new listing therefore
 * drops the mark. CheckChange also reads the month state before the user is asked, and
 * VerChangeCmd_Click passes it on with both versions to SetChgVersionData, so the check has to
 * come first.
 */
#include "stdcost/versions/frmversionmanage.h"

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/calculation/runguards.h"
#include "stdcost/versions/access.h"
#include "stdcost/versions/clsunitstcost.h"

namespace ca {

namespace {

constexpr const char* kVersionManageFuncCode = "CA0412";
// The change's variances refused by their procedure as beyond an amount (SQL Server's overflow).
constexpr long kErrVarianceBeyond = 8115;
// Compared with the error's source. Error 8115 from any other statement is reported as an ordinary
// failure.
constexpr const char* kVarianceProcedure = "Sp_CO_CoVerChgInfo";
// Written by the double-click and searched for by CheckChange; an empty cell means not chosen.
constexpr const char* kVersionManageMark = "Y";
// The base-version column shows these texts for DefaultVer 1 and 0.
constexpr const char* kBase = "Norv.ca.tekvar.frmVersionManage.yes";
constexpr const char* kNotBase = "Norv.ca.tekvar.frmVersionManage.no";
// Positions in kVersionManageColumns below. Moving an entry there means changing these too, or the
// double-click and CheckChange read the wrong cells.
constexpr int kMarkCol = 0, kVersionCol = 2, kBaseCol = 5;

// A column: the key of its heading (none for the hidden row id, headed by its field), its width
// and its field.
struct VersionManageColumn {
  const char* key;
  long width;
  // Null for the mark column, which has no data behind it; the listing skips it. The other names
  // must match the columns of the select in ListVersionData.
  const char* field;
};
const VersionManageColumn kVersionManageColumns[] = {
    {"Norv.ca.tekvar.frmVersionManage.choose", 700, nullptr},
    {"Norv.ca.tekvar.frmVersionManage.month", 1100, "CoMonth"},
    {"Norv.ca.tekvar.frmUnitStCost.version", 1500, "CoVersion"},
    {"Norv.ca.tekvar.frmUnitStCost.description", 1800, "CoVersionDesc"},
    {"Norv.ca.tekvar.frmUnitStCost.date", 1200, "CoVersionDate"},
    {"Norv.ca.tekvar.frmVersionManage.base", 1600, "DefaultVer"},
    {nullptr, 0, "AutoId"},
};

// An entry needs a key or a field, since a string cannot be built from a null pointer.
std::string Heading(const VersionManageColumn& column) { return column.key ? GetText(column.key) : column.field; }
constexpr int kVersionManageColCount = static_cast<int>(std::size(kVersionManageColumns));

}  // namespace

frmVersionManage::frmVersionManage()
    : ui::Form("frmVersionManage"),
      SuperGridVouch(this, "SuperGridVouch"),
      lblCaption(this, "lblCaption"),
      Frame1(this, "Frame1"),
      chkDisplayCurYear(this, "chkDisplayCurYear"),
      VerChangeCmd(this, "VerChangeCmd"),
      Command1(this, "Command1"),
      KITOKeyHookCtrl1(this, "KITOKeyHookCtrl1") {
  SetBorderStyle(3);
  SetKeyPreview(true);
  SetWidth(8925);
  SetHeight(5880);
  SuperGridVouch.SetWidth(8925);
  SuperGridVouch.SetHeight(4890);
  SuperGridVouch.SetEditLock(true);
  SuperGridVouch.SetAllowUserResizing(1);
  Frame1.SetHeight(75);
  chkDisplayCurYear.SetValue(1);
  Command1.SetDefault(true);
  // The design's geometry (twips): the separator under the grid, then one row with the year
  // filter at the left, the progress text beside it and the two buttons at the right.
  Frame1.Move(0, 4905, 8805, 75);
  chkDisplayCurYear.Move(120, 5040, 2160, 300);
  lblCaption.Move(2400, 5070, 3300, 255);
  VerChangeCmd.Move(5880, 5010, 1440, 375);
  Command1.Move(7440, 5010, 1200, 375);

  // Other code can ask for a new listing by this name. The year is the first argument and is
  // written back to it; without arguments the year is empty.
  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    std::string year = args.empty() ? std::string() : args[0].ToString();
    ListVersionData(year);
    if (!args.empty()) args[0] = com::Variant(year);
    return com::Variant();
  });
  OnLoad = [this] { Form_Load(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  chkDisplayCurYear.OnClick = [this] { chkDisplayCurYear_Click(); };
  Command1.OnClick = [this] { Command1_Click(); };
  VerChangeCmd.OnClick = [this] { VerChangeCmd_Click(); };
  SuperGridVouch.OnDblClick = [this] { SuperGridVouch_DblClick(); };
}

void frmVersionManage::Form_Load() {
  SetCaption(GetText("Norv.ca.tekvar.frmVersionManage.caption"));
  chkDisplayCurYear.SetCaption(GetText("Norv.ca.tekvar.frmVersionManage.thisyear"));
  VerChangeCmd.SetCaption(GetText("Norv.ca.tekvar.frmVersionManage.VerChangeCmd"));
  Command1.SetCaption(GetText("Norv.ca.tekvar.toolbar.exit"));
  auto& grid = SuperGridVouch;
  // The heading row is set up once, here. ListVersionData cuts the grid back to this row and fills
  // in from row 1, so the headings have to stand before its first call.
  grid.SetRows(1);
  grid.SetCols(kVersionManageColCount);
  grid.SetFixedCols(0);
  for (int c = 0; c < kVersionManageColCount; ++c) {
    grid.SetTextMatrix(0, c, Heading(kVersionManageColumns[c]));
    grid.SetColWidth(c, kVersionManageColumns[c].width);
    grid.SetColAlignment(c, 4);
    grid.SetColMaxLength(c, 200);
    grid.SetColDataType(c, c == kMarkCol ? 4 : 1);
  }
  std::string year = CurrentLogin().LoginYear();
  ListVersionData(year);
  SetHelpContextID(332001);
  auto& g = G();
  // The login period's first and last day go into the global calculation dates, which code beyond
  // this window shares.
  int16_t period = CurrentLogin().LoginMonth();
  com::Variant first, last;
  CurrentLogin().PeriodDates(period, first, last);
  g.gCalBeginDate = first;
  g.gCalEndDate = last;
  UnitStCost();
  StCost();
}

void frmVersionManage::Form_Unload(int&) {
  com::Try([] { ReleaseFunction(kVersionManageFuncCode); });
}

// Errors are caught and shown here and do not reach the caller. After a completed change, a
// listing that fails is thus not reported as a failed change.
void frmVersionManage::ListVersionData(std::string& year) {
  auto& grid = SuperGridVouch;
  com::ErrInfo e = com::Try([&] {
    // Emptied before the query, so that a failure leaves no outdated versions to choose from.
    grid.SetRows(1);
    // The base column is filled with the translated text itself. CheckChange and the double-click
    // compare with GetText(kBase), so all three must use the same key.
    std::string sql =
        " select AutoId,CoMonth,CoVersion,CoVersionDesc,CoVersionDate,"
        "        DefaultVer=case when DefaultVer='0' then " + SqlQuote(GetText(kNotBase)) + " else " +
        SqlQuote(GetText(kBase)) + " end  from pl_CO_CoVersion ";
    if (chkDisplayCurYear.Value() == 1) sql += " where substring(CoMonth,1,4) = " + SqlQuote(com::TrimBlanks(year)) + " ";
    sql += " order by CoMonth ";
    auto rs = CurrentServerData().OpenX(sql);
    const long count = rs->RecordCount();
    // Three records give four rows, the heading and rows 1 to 3, and the loop ends when row + 1
    // reaches 4. A count of 0 or less leaves only the heading, and the loop does not start.
    grid.SetRows(count > 0 ? static_cast<int>(count) + 1 : 1);
    int row = 0;
    for (; !rs->Eof() && row + 1 < grid.Rows(); rs->MoveNext()) {
      ++row;
      for (int c = 0; c < kVersionManageColCount; ++c)
        if (kVersionManageColumns[c].field) grid.SetTextMatrix(row, c, NullToDefault(rs->GetField(std::string(kVersionManageColumns[c].field)).Value(), ""));
    }
    rs->Close();
  });
  if (e) ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.listfailed", e.Description));
}

// Lists anew, which also removes a mark already set. With the box ticked only versions of the
// login year are shown, so a base version from an earlier year is missing, and CheckChange then
// refuses the change.
void frmVersionManage::chkDisplayCurYear_Click() {
  std::string year = CurrentLogin().LoginYear();
  ListVersionData(year);
}

void frmVersionManage::Command1_Click() { ClosePortalForm(*this, false); }

void frmVersionManage::SuperGridVouch_DblClick() {
  auto& grid = SuperGridVouch;
  const int current = grid.Row();
  // Row 0 is the heading, and a negative row means that none is current.
  if (current <= 0) return;
  const std::string base = grid.TextMatrix(current, kBaseCol);
  // At most one version stays marked. The loop starts at 0 and so empties the heading of the mark
  // column as well, which is why it is written again below.
  for (int r = 0; r < grid.Rows(); ++r)
    if (r != current) grid.SetTextMatrix(r, kMarkCol, "");
  grid.SetTextMatrix(0, kMarkCol, Heading(kVersionManageColumns[kMarkCol]));
  // The present base cannot be chosen as the new one. Marks on other rows are gone by now, so a
  // double-click on the base also cancels a choice.
  if (base == GetText(kBase)) return;
  // A second double-click on the same row takes the mark off again.
  grid.SetTextMatrix(current, kMarkCol, grid.TextMatrix(current, kMarkCol).empty() ? kVersionManageMark : "");
}

// Takes the period from the end of CoMonth: 202403 gives "03" and so 3. An unknown version or a
// null month gives 0, which equals no login month, so CheckChange refuses it.
int16_t frmVersionManage::GetVersionPeriod(const std::string& version) {
  auto rs = CurrentServerData().OpenX("select iPeriod=cast(right(CoMonth,2) as integer) from pl_co_coversion where CoVersion=" +
                               SqlQuote(version));
  int16_t period = 0;
  if (!rs->Eof()) {
    com::Variant v = rs->Value("iPeriod");
    if (!v.IsNull()) period = v.ToInteger();
  }
  rs->Close();
  return period;
}

// Goes through the conditions one by one and tells the user about the first that fails. Both names
// may already be filled when it returns false, so the caller may use them only after true.
bool frmVersionManage::CheckChange(std::string& oldVersion, std::string& newVersion) {
  const int16_t period = CurrentLogin().LoginMonth();
  if (StCost().CheckiPeriod(std::to_string(period))) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.closed"));
    return false;
  }
  // The change confirms the months where it writes, the login month still open.
  checkedMonths_ = ReadMonthState(CurrentSuiteDb("frmVersionManage"));
  auto& grid = SuperGridVouch;
  const std::string baseText = GetText(kBase);
  int chosen = 0, base = 0;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (grid.TextMatrix(r, kMarkCol) == kVersionManageMark) chosen = r;
    if (grid.TextMatrix(r, kBaseCol) == baseText) base = r;
  }
  if (chosen == 0) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.choose1"));
    return false;
  }
  // The base is looked for among the listed rows only, so the year filter can hide it.
  if (base == 0) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.basenotlisted"));
    return false;
  }
  newVersion = grid.TextMatrix(chosen, kVersionCol);
  if (com::TrimBlanks(newVersion).empty()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.nosuchversion"));
    return false;
  }
  oldVersion = grid.TextMatrix(base, kVersionCol);
  // Compared as text, which follows the months because the numbers begin with them. From 202402001
  // to 202403001 the new version is the higher, and on the way back the old one is. In both cases
  // the period is 3, and the user must be logged in to month 3.
  const std::string& higher = oldVersion < newVersion ? newVersion : oldVersion;
  // Only the period is compared: a version of the same period of another year passes.
  const int16_t higherPeriod = GetVersionPeriod(higher);
  if (higherPeriod != period) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.loginmonth", higherPeriod));
    return false;
  }
  if (const std::string failure = UnitStCost().InventoryAccountingFailure(); !failure.empty()) {
    ShowInfo(failure);
    return false;
  }
  // Told before the question; the change asks again where it writes.
  const std::string running = RunningCalculation();
  if (!running.empty()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.calculating", running));
    return false;
  }
  return true;
}

// The progress text and the pointer are set only after the question, so the early returns have
// nothing to restore. After a change the list is read again, so that the base column shows the new
// base.
void frmVersionManage::VerChangeCmd_Click() {
  com::ErrInfo e = com::Try([this] {
    std::string oldVersion, newVersion;
    if (!CheckChange(oldVersion, newVersion)) return;
    if (LangMsgBox(GetText("Norv.ca.tekvar.frmVersionManage.confirm", newVersion), 36,
                   GetText("Norv.ca.tekvar.frmVersionManage.title")) == vbNo)
      return;
    lblCaption.SetCaption(GetText("Norv.ca.tekvar.frmVersionManage.working"));
    ui::Screen().SetMousePointer(ui::kPointerUpArrow);
    UnitStCost().SetChgVersionData(oldVersion, newVersion, checkedMonths_);
    std::string year = CurrentLogin().LoginYear();
    ListVersionData(year);
    lblCaption.SetCaption("");
    ui::Screen().SetMousePointer(0);
  });
  if (!e) return;
  // A variance no amount holds is the data's fault, not the database's: the item is named and the
  // user sent to its cost; nothing was written either way. So is a refusal that names a running
  // calculation or the base another user set, after which the list shows the versions as they are.
  const bool refused = e.Number == kErrCalculationRefused || e.Number == kErrMonthStateChanged;
  if (refused || (e.Number == kErrVarianceBeyond && e.Source == kVarianceProcedure))
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.beyond", e.Description));
  else
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.changefailed", e.Description));
  // Other failures leave the list and the mark as they were, so the user can try again without
  // choosing anew.
  if (refused) {
    std::string year = CurrentLogin().LoginYear();
    ListVersionData(year);
  }
  // An error leaves the lambda before its own reset, so the text and the pointer are restored here
  // as well.
  lblCaption.SetCaption("");
  ui::Screen().SetMousePointer(0);
}

}  // namespace ca
