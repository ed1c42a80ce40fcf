/*
 * Shows cost objects with the materials belonging to the chosen one, and sums a period's
 * quantities and amounts by department. Toolbar commands arrive in ExtraCommand, while typed cells
 * pass CellCheck and whole rows RowCommit, both working on data_. The summary runs in a fixed
 * order: ShowDepartmentSummary probes for rows, creates a view under a unique name, lets
 * ListSummary show it in a modal dialog and drops it again. The last view name and query stay in
 * two variables shared by all instances of the form.
 */
#include "costinput/frmombsw.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/rowdata.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "costinput/actions/actions.h"
#include "costinput/frmpdtinfo.h"
#include "formservice/clscahelper.h"
#include "interfaces/rows.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kOmBswFormFuncId = "ca0390";
constexpr const char* kCommonMaterials = "Norv.CA.tekvar.frmCommonMtrls.Caption";
constexpr const char* kNoRows = "Norv.ca.tekvar.frmombsw.nodata";
constexpr const char* kSummaryTitle = "Norv.ca.tekvar.frmmabsw.07809";

// Written by the summary and read through SummaryView and SummarySql. They keep their values after
// the dialog closes, so the name may belong to a view that has already been dropped.
std::string gSummaryView, gSummarySql;

// The flags a cell shows as "Y" or "N".
bool IsFlagField(const std::string& field) {
  // The whole field expression is compared, so a column set that spells it differently shows the
  // raw value.
  return field == "isnull(A.badjust,0)" || field == "isnull(A.irdcode,0)";
}

FramePoints OmBswPoints() {
  FramePoints p;
  p.funcId = kOmBswFormFuncId;
  p.lockCode = kOmBswFormFuncId;
  p.printQuestionFlags = 36;
  p.trailingRow = false;
  p.homeOnSingleRow = true;
  p.pageName = "pageData";
  p.footerName = "pageDataSum";
  p.shown = [](const std::string& field, const std::string& value) {
    return IsFlagField(field) ? frmOmBSW::FlagText(value) : value;
  };
  return p;
}

const std::vector<CostInputForm::Button> kOmBswFormButtons = {
    {"print"},
    {"preview"},
    {"output"},
    {""},
    {"add"},
    {"deleteline"},
    {"deleteall"},
    {""},
    {"collect"},
    {"getdata"},
    {""},
    {"refresh"},
    {"query"},
    {"colset"},
    {"locate"},
    {""},
    {"help"},
    {"exit"},
};

void OmBswFormBox(const std::string& text) { ShowMessage(V(text), 64); }

// A view name no other summary uses: the seconds since midnight (as it always was), then a
// number of this run and a random part, so that two users in one second never meet.
std::string UniqueViewName() {
  // At 01:02:03 the seconds are 3723, so the first run gives pl_caq_mabinv_3723_1_ and eight hex
  // digits. The counter is atomic and tells runs within one process apart; the random part does so
  // between processes. The name holds only letters, digits and underscores and can stand in SQL
  // without brackets.
  static std::atomic<unsigned> runs{0};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  std::random_device random;
  char tail[32];
  std::snprintf(tail, sizeof tail, "_%u_%08x", ++runs, static_cast<unsigned>(random()));
  return "pl_caq_mabinv_" + std::to_string(seconds) + tail;
}

}  // namespace

frmOmBSW::frmOmBSW()
    : ListDetailForm("frmOmBSW", OmBswPoints(), kOmBswFormButtons, "Norv.ca.tekvar.frmombsw.caption", "refreshcc", "refreshmat"),
      pageData(pageCtrl),
      pageDataSum(pageCrlSum) {
  partField_ = "B.ipartid";
}

// A number gives "Y" only above 0; other text gives "Y" only for "true" in any case, so "True"
// passes and empty text gives "N". frmEnmopNew shows its flag column through this function too.
std::string frmOmBSW::FlagText(const std::string& value) {
  const std::string v = text::Trim(value);
  if (com::IsNumeric(V(v)) && !v.empty()) return com::CDbl(V(v)) > 0 ? "Y" : "N";
  return com::AsciiLower(v) == "true" ? "Y" : "N";
}

const std::string& frmOmBSW::SummaryView() { return gSummaryView; }
const std::string& frmOmBSW::SummarySql() { return gSummarySql; }

// Compares with the caption text and not with a code, so the filter has to hold the same wording
// GetText returns now. Without a filter the answer is false.
bool frmOmBSW::CommonMaterials() const {
  return m_Filter && m_Filter->ItemValue("mattype") == GetText(kCommonMaterials);
}

void frmOmBSW::AfterLoad() {
  SetHelpContextID(324001);
  TellWhenNoOutsourcedCostObjects();
}

void frmOmBSW::Help() { HelpOfActiveControl(); }

// True tells the caller the command is done, even if its error was only shown. "locate", "refresh"
// and "query" have no branch here and return false.
bool frmOmBSW::ExtraCommand(const std::string& key) {
  if (key == "collect") {
    ShowDepartmentSummary();
  } else if (key == "add") {
    AddMaterialRow();
  } else if (key == "deleteline") {
    DeleteMaterialRow();
  } else if (key == "deleteall") {
    ClearPeriodData();
  } else if (key == "getdata") {
    RunOptionDialog("getoption", "getdata", {}, &list_);
  } else if (key == "lastperiod") {
    RunOptionDialog("getlastoption", "lastperiod", {}, &list_);
  } else if (key == "print" || key == "preview" || key == "output" || key == "colset") {
    // A failing print service or column-set dialog is shown; the form stays usable.
    try {
      if (key == "colset")
        ChooseColumns();
      else
        data_.PrintTable(key, lbTitle, lbInfo);
    } catch (const com::Error& e) {
      ShowError(e);
    }
  } else {
    return false;
  }
  return true;
}

// The check of one cell: the action may change any value of the row (the amount follows the
// quantity and the price), so the whole row is shown again and the totals of the quantity, price
// and amount move by what changed.
void frmOmBSW::CellCheck(std::string& text, int& result, int row, int col) {
  std::vector<std::string> moved;
  std::string field;
  // A column without an item makes the lookup fail; the field then stays empty and no totals are
  // moved.
  if (com::Try([&] { field = data_.ItemOfColumn(col)->Field; })) field.clear();
  // A typed quantity moves the quantity and amount totals. A typed price or amount moves those of
  // price and amount, while the quantity stays.
  if (field == "A.iqua") moved = {"A.iqua", "A.imatqua"};
  if (field == "A.imatqua" || field == "A.iprice") moved = {"A.iprice", "A.imatqua"};
  CheckRowCell(data_, "checkfield", "mat", {}, text, result, row, col, moved);
}

void frmOmBSW::RowCommit(int& result, int row) { CommitRow(data_, "savedata", "mat", {}, result, row); }

void frmOmBSW::ClearPeriodData() {
  if (ReadOnlyPeriod()) return TellReadOnlyPeriod();
  // The test looks at the cost object grid, not at the materials: clearing is refused only when no
  // cost object is listed.
  if (sgdCO.Rows() <= sgdCO.FixedRows()) return TellNothingToActOn();
  RunOptionDialog("getclearoption", "cleardata", {V("vo"), Chosen() ? V(com::ObjectPtr(Chosen())) : com::Nothing()},
                  &list_);
}

// The period goes into the statements as a whole number only. The view exists only while the
// list is shown: it is dropped on every path once it was created.
void frmOmBSW::ShowDepartmentSummary() {
  // Without a filter the text is empty and no positive period results, so the query is skipped and
  // the user gets the same message as for a period without rows.
  const long period = WholeNumber(m_Filter ? m_Filter->ItemValue("A.iperiod") : std::string());
  try {
    V any = period > 0 ? OpenRecordset(V("select 1 from pl_CO_OmBSW where iperiod=" + std::to_string(period)),
                                       detail::SuiteConn(), 1)
                       : V::Null();
    if (any.IsNull() || any.IsEmpty()) return OmBswFormBox(GetText(kNoRows));
    const std::string p = std::to_string(period);
    const std::string view = UniqueViewName();
    gSummaryView = view;
    // The period is written into the text because a view takes no parameters. It limits both sides
    // of the join; otherwise a cost object's rows would pair with its departments of other
    // periods. Null quantities and amounts count as 0.
    detail::SuiteConn()->Execute(
        "create view " + view + " as " + kCrLf +
        "  select dept.cdeptid as dptcode ,dept.cdepname as dptname,sum(isnull(iOutQua,0)) as sumPr ,0 as sumPb , "
        "sum(isnull(iOutMoney,0)) as sumAll from pl_CO_OmBSW as data" + kCrLf +
        " inner join pl_CO_OMCOReal_Cur_v as dept on dept.irealcoid=data.irealcoid where dept.iperiod=" + p +
        " and data.iperiod=" + p + " and data.irealcoid is not null" + kCrLf + " group by dept.cdeptid,dept.cdepname");
    try {
      ListSummary(p, view);
    } catch (...) {
      // A failure of this drop is swallowed so that the error which interrupted the list is the
      // one passed on.
      com::Try([&] { detail::SuiteConn()->Execute("drop view " + view); });
      throw;
    }
    // Stands outside the inner try: if this drop fails, the error is shown and the drop isn't
    // attempted a second time.
    detail::SuiteConn()->Execute("drop view " + view);
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void frmOmBSW::ListSummary(const std::string& p, const std::string& view) {
  // The first half lists the departments, the second adds one row over the whole view with a label
  // and an empty name: quantities 10 and 5 are followed by 15. The captions come from the text
  // table and may hold blanks, hence the brackets.
  gSummarySql = "select dptcode as " + BracketedName(GetText("Norv.ca.tekvar.frmdatashow.00055")) +
                ",dptname as " + BracketedName(GetText("Norv.ca.tekvar.frmdatashow.00039")) + "," +
                ExactSumColumn("sumPr") + " as " + BracketedName(GetText("Norv.ca.tekvar.frmombsw.quantity")) + "," +
                ExactSumColumn("sumAll") + " as " + BracketedName(GetText("Norv.ca.tekvar.frmombsw.amount")) + " from " +
                view + " group by dptcode,dptname " + kCrLf + " Union All " + kCrLf + " select " +
                SqlQuote(GetText("Norv.ca.tekvar.frmmabsw.07807")) + " ,'' , " + ExactSumColumn("sumPr") + " ," +
                ExactSumColumn("sumAll") + "  from " + view;
  auto dialog = std::make_shared<frmPdtInfo>();
  dialog->SetInfoStr(GetText(kSummaryTitle, p));
  dialog->SetRecordStr(gSummarySql);
  // Must stay modal: the caller drops the view as soon as this returns, and the dialog's query
  // reads from it.
  dialog->Show(ui::kModal);
}

}  // namespace ca
