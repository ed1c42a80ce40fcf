/*
 * Saves outsourced processing costs one cell at a time and sums them up by department. CellCheck
 * tests the typed text, puts it into the row object, runs the save action and hands the grid back
 * what the action left there. ShowCollectSummary looks for rows of the period, builds a statement
 * and passes it to the frmPdtInfo dialog, which runs it. The "init" action is run before the first
 * load.
 */
#include "costinput/frmomprcdata.h"

#include "common/cahelper.h"
#include "common/recordset.h"
#include "common/dbaccess.h"
#include "common/numbercheck.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "costinput/actions/actions.h"
#include "costinput/frmpdtinfo.h"
#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kOmPrcDataFormNotNumber = kNotANumberKey;
constexpr const char* kOmPrcDataFormNoRows = "Norv.ca.tekvar.frmmabsw.07801";

// One string for all instances of the form. It is empty until a summary is first built, and a
// period without rows leaves the earlier statement in place.
std::string gPdtInfoSql;

FramePoints OmPrcDataPoints() {
  FramePoints p;
  p.funcId = "ca0391";
  p.lockCode = "ca0391";
  p.accessFlag = false;
  p.checkAction = "savedata";
  p.commitAction = "";
  p.printQuestionFlags = 36;
  return p;
}

const std::vector<CostInputForm::Button> kOmPrcDataFormButtons = {
    {"print"},
    {"preview"},
    {"output"},
    {"lastperiod"},
    {"collect"},
    {"getdata"},
    {"refresh"},
    {"query"},
    {"colset"},
    {"locate"},
    {"help"},
    {"exit"},
};

void OmPrcDataFormBox(const char* key) { ShowMessage(V(GetText(key)), 64); }

}  // namespace

frmOmPrcData::frmOmPrcData() : CostInputForm("frmOmPrcData", OmPrcDataPoints(), kOmPrcDataFormButtons, "Norv.ca.tekvar.frmomprcdata.caption") {}

const std::string& frmOmPrcData::PdtInfoSql() { return gPdtInfoSql; }

void frmOmPrcData::BeforeFormStyle() { ApplyColumnSet(false); }

void frmOmPrcData::BeforeFirstLoad() { EnsureCAHelper().ExecuteActionEx(points_.funcId, "init"); }

void frmOmPrcData::AfterLoad() {
  SetHelpContextID(324501);
  TellWhenNoOutsourcedCostObjects();
}

// Each edited cell is saved at once. A text that is no number the cost's column can hold is
// refused before anything is saved (naming the row and the field, the edit kept for a correction);
// the number the save leaves in the row is tested again, as the action may change it.
void frmOmPrcData::CellCheck(std::string& text, int& result, int row, int col) {
  // Three outcomes: result 2 when the saved value is a number and the totals have followed, 0 when
  // the save left something else in the row, and 1 when an error was raised, with RefuseRow told
  // the row and column.
  try {
    RowObject& vo = data_.CurrentRow();
    auto& helper = EnsureCAHelper();
    helper.SetRowData(vo, points_.funcId, *data_.m_ColSet, sgdData, row);
    auto item = data_.ItemOfColumn(col);
    // A blank is refused by raising, so it leaves through the catch below. Both checks stand ahead
    // of SetValue, which keeps a refused text out of the row object and the save action.
    if (text::Trim(text).empty()) com::Raise(kErrTypedNumber, GetText(kOmPrcDataFormNotNumber), kTypedNumberSource);
    TypedAmount(text, "pl_CO_OmCost", "fRelCost", kOmPrcDataNegative);
    vo.SetValue(item->Field, text);
    if (sgdData.Rows() > sgdData.FixedRows())
      helper.ExecuteActionEx(points_.funcId, "savedata",
                             {V("vo"), V(com::ObjectPtr(data_.m_CurRow)), V("fld"), V(item->Field)});
    // The action was given the row object by pointer, so whatever it wrote there is read here, and
    // the cell shows that value instead of the typed text.
    text = vo.GetValue(item->Field);
    if (com::IsNumeric(V(text)) && !text::Trim(text).empty()) {
      result = 2;
      helper.AdjustSum(points_.funcId, vo, *item, sgdData);
    } else {
      OmPrcDataFormBox(kOmPrcDataFormNotNumber);
      result = 0;
    }
  } catch (const com::Error& e) {
    result = 1;
    RefuseRow(data_, e, row, col);
  }
}

void frmOmPrcData::Help() { HelpOfActiveControl(); }

bool frmOmPrcData::ExtraCommand(const std::string& key) {
  if (key == "getdata") {
    RunOptionDialog("getoption", "getdata");
    return true;
  }
  if (key == "collect") {
    ShowCollectSummary();
    return true;
  }
  // Other keys, "lastperiod" and "refresh" among them, are reported as not handled here.
  return false;
}

// The period goes into the statement as a whole number only; any other text has no rows.
void frmOmPrcData::ShowCollectSummary() {
  const std::string item = m_Filter ? m_Filter->ItemValue("A.iperiod") : std::string();
  const long period = WholeNumber(item);
  // The probe needs just one row of the period. Without a filter the period text is empty, no
  // query is run and the Null leads to the same message as a period without costs.
  V any = period > 0 ? OpenRecordset(V(" select 1 from pl_CO_OmCost where iperiod=" + std::to_string(period)),
                                     detail::SuiteConn(), 1)
                     : V::Null();
  if (any.IsNull() || any.IsEmpty()) {
    OmPrcDataFormBox(kOmPrcDataFormNoRows);
    return;
  }
  const std::string p = std::to_string(period);
  // The first three texts become column headings and are bracketed as names; the fourth labels the
  // total row and is quoted as a string.
  const std::string t1 = GetText("Norv.ca.tekvar.frmdatashow.00055");
  const std::string t2 = GetText("Norv.ca.tekvar.frmdatashow.00039");
  const std::string t3 = GetText("Norv.ca.tekvar.frmonlia.07938");
  const std::string t4 = GetText("Norv.ca.tekvar.frmmabsw.07807");
  const std::string view = "pl_CO_OMCOReal_Cur_v";
  // Two selects under Union All: a row per department, then one total row with an empty name.
  // Departments of 100.00 and 50.00 are followed by a row of 150.00. The period is tested on both
  // the costs and the view; without the second test a cost object would also join the view's rows
  // of other periods and be summed repeatedly. The total has no group by, so it yields a row even
  // when the join finds nothing.
  gPdtInfoSql = "select dept.cdeptid as " + BracketedName(t1) + " ,dept.cdepname as " + BracketedName(t2) +
                ", " + ExactSumColumn("isnull(fRelCost,0)") + " as " + BracketedName(t3) +
                " from pl_CO_OmCost as data" + kCrLf +
                " inner join " + view + " as dept on dept.irealcoid=data.irealcoid  where data.irealcoid is not null and data.iperiod=" +
                p + " and dept.iperiod=" + p + kCrLf +
                " group by dept.cdeptid,dept.cdepname" + kCrLf +
                " Union All" + kCrLf +
                " select " + SqlQuote(t4) + " ,'' , " + ExactSumColumn("isnull(fRelCost,0)") + " from pl_CO_OmCost data inner join " +
                view + " dept on data.irealcoid = dept.irealcoid where data.irealcoid is not null and data.iperiod=" + p +
                " and dept.iperiod=" + p;
  auto dialog = std::make_shared<frmPdtInfo>();
  // Caption and statement are set before Show, because the dialog uses both while it loads.
  dialog->SetInfoStr(GetText("Norv.ca.tekvar.Norv71.00091", p));
  dialog->SetRecordStr(gPdtInfoSql);
  dialog->Show(ui::kModal);
}

}  // namespace ca
