#include "costinput/frmombsw.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/formhelpers.h"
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

constexpr const char* kFuncId = "ca0390";
constexpr const char* kCommonMaterials = "Norv.CA.tekvar.frmCommonMtrls.Caption";
constexpr const char* kClosed = "Norv.ca.tekvar.NorvCostProject.pelkor.00048";
constexpr const char* kNoRows = "Norv.ca.tekvar.frmmabsw.07801";
constexpr const char* kSummaryTitle = "Norv.ca.tekvar.frmmabsw.07809";
constexpr const char* kCRLF = "\r\n";

std::string gSummaryView, gSummarySql;

// The flags a cell shows as "Y" or "N".
bool IsFlagField(const std::string& field) {
  return field == "isnull(A.badjust,0)" || field == "isnull(A.irdcode,0)";
}

FramePoints OmBswPoints() {
  FramePoints p;
  p.funcId = kFuncId;
  p.lockCode = kFuncId;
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

const std::vector<CostInputForm::Button> kButtons = {
    {"print", "打印"},   {"preview", "预览"},    {"output", "输出"},  {"", ""},
    {"add", "增行"},     {"deleteline", "删除"}, {"deleteall", "全删"}, {"", ""},
    {"collect", "汇总"}, {"getdata", "取数"},    {"", ""},            {"refresh", "刷新"},
    {"query", "查询"},   {"colset", "栏目"},     {"locate", "定位"},  {"", ""},
    {"help", "帮助"},    {"exit", "退出"},
};

void Box(const std::string& text) { ShowMessage(V(text), 64); }

// A view name no other summary uses: the seconds since midnight (as it always was), then a
// number of this run and a random part, so that two users in one second never meet.
std::string UniqueViewName() {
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
    : ListDetailForm("frmOmBSW", OmBswPoints(), kButtons, "委外材料耗用表", "refreshcc", "refreshmat"),
      pageData(pageCtrl),
      pageDataSum(pageCrlSum) {
  sgdData.OnCellRefer = [this](std::string& text, int row, int col) { sgdData_CellRefer(text, row, col); };
  sgdData.OnCellList = [this](int row, int col, ui::CellListItems& list) { sgdData_CellList(row, col, list); };
  sgdData.OnRowReset = [this] { sgdData_RowReset(); };
  data_.onRowRead = [this] { data_.m_CurRow->SetValue("ipartid_temp", ""); };
}

std::string frmOmBSW::FlagText(const std::string& value) {
  const std::string v = text::Trim(value);
  if (com::IsNumeric(V(v)) && !v.empty()) return com::CDbl(V(v)) > 0 ? "Y" : "N";
  return com::AsciiLower(v) == "true" ? "Y" : "N";
}

const std::string& frmOmBSW::SummaryView() { return gSummaryView; }
const std::string& frmOmBSW::SummarySql() { return gSummarySql; }

bool frmOmBSW::CommonMaterials() const {
  return m_Filter && m_Filter->ItemValue("mattype") == GetText(kCommonMaterials);
}

bool frmOmBSW::ReadOnlyPeriod() const { return (m_Option && m_Option->Exists(V("history"))) || IsBeforeCurPeriod(); }

void frmOmBSW::AfterLoad() { SetHelpContextID(324001); }

void frmOmBSW::Help() { HelpOfActiveControl(); }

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
  try {
    auto& helper = EnsureCAHelper();
    RowObject& mat = data_.CurrentRow();
    helper.SetRowData(mat, kFuncId, *data_.m_ColSet, sgdData, row);
    const std::string field = data_.ItemOfColumn(col)->Field;
    mat.SetValue(field, text);
    mat.SetValue("muti", "0");
    RunOnChosen("checkfield", {V("mat"), V(com::ObjectPtr(data_.m_CurRow)), V("fld"), V(field)});
    helper.SetSgdRow(mat, kFuncId, *data_.m_ColSet, sgdData, row, "", false);
    text = mat.GetValue(field);
    result = 2;
    std::vector<std::string> moved;
    if (field == "A.iqua") moved = {"A.iqua", "A.imatqua"};
    if (field == "A.imatqua" || field == "A.iprice") moved = {"A.iprice", "A.imatqua"};
    for (const auto& name : moved)
      if (auto item = data_.m_ColSet->Item(name)) helper.AdjustSum(kFuncId, mat, *item, sgdData);
  } catch (const com::Error& e) {
    result = 1;
    ShowError(e);
  }
}

void frmOmBSW::RowCommit(int& result, int row) {
  try {
    auto& helper = EnsureCAHelper();
    RowObject& mat = data_.CurrentRow();
    helper.SetRowData(mat, kFuncId, *data_.m_ColSet, sgdData, row);
    RunOnChosen("savedata", {V("mat"), V(com::ObjectPtr(data_.m_CurRow))});
    helper.SetSgdRow(mat, kFuncId, *data_.m_ColSet, sgdData, row, "", false);
    result = 2;
  } catch (const com::Error& e) {
    result = 1;
    ShowError(e);
  }
}

void frmOmBSW::sgdData_CellRefer(std::string& text, int, int col) {
  try {
    auto item = data_.ItemOfColumn(col);
    std::string taken;
    if (item->Field == "B.cinvcode") taken = "cinvcode";
    if (item->Field == "B.cinvname") taken = "cinvname";
    if (taken.empty()) return;
    const std::string filter =
        text::Trim(text).empty() ? std::string() : taken + " like N'%" + SqlEscape(text) + "%'";
    iface::RowCursorPtr rows, classes;
    if (!EnsureCAHelper().CallReferEx(kFuncId, *item, text, filter, rows, classes)) return;
    text = com::TextOf(rows->Field(taken));
    if (data_.m_CurRow) data_.m_CurRow->SetValue("B.ipartid", com::TextOf(rows->Field("iPartID")));
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// "Y" only where the reworked goods' option is set. The option's id is text: compared with a
// number, every id of the table would be converted, and the ids that are names fail.
void frmOmBSW::sgdData_CellList(int, int, ui::CellListItems& list) {
  list.Clear();
  list.AddItem("N");
  try {
    auto rs = detail::SuiteConn()->Execute("select * from accinformation where csysid='ca' And cID = '8717'");
    if (rs && !rs->Eof() && !com::TextOf(rs->GetField(std::string("cValue")).Value()).empty()) list.AddItem("Y");
    if (rs) rs->Close();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// An added row that was never saved goes; the current row is read again.
void frmOmBSW::sgdData_RowReset() {
  try {
    V row = data_.m_CurRow ? V(com::ObjectPtr(data_.m_CurRow)) : V();
    V cols = data_.m_ColSet ? V(com::ObjectPtr(data_.m_ColSet)) : V();
    V taken = GetGridRowData(row, kFuncId, cols, sgdData);
    data_.m_CurRow = AsRowObject(taken);
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void frmOmBSW::AddMaterialRow() {
  if (!Chosen()) return;
  if (ReadOnlyPeriod()) return Box(GetText(kClosed));
  if (data_.m_CurRow && data_.m_CurRow->GetValue("isnew") == "1") return;
  try {
    auto& helper = EnsureCAHelper();
    auto code = data_.m_ColSet ? data_.m_ColSet->Item(std::string("B.cinvcode")) : nullptr;
    if (!code) com::Raise(5, GetText("Norv.ca.tekvar.costinput.badfield"), "B.cinvcode");
    auto mat = helper.GetRowDataEx(kFuncId, data_.m_ColSet.get(), nullptr);
    const int row = sgdData.Rows();
    mat->SetValue("pos", std::to_string(row));
    mat->SetValue("isnew", "1");
    data_.m_CurRow = mat;
    sgdData.SetRedraw(false);
    sgdData.SetRows(row + 1);
    sgdData.SetTextMatrix(row, 0, std::to_string(row - sgdData.FixedRows() + 1));
    helper.SetSgdRow(*mat, kFuncId, *data_.m_ColSet, sgdData, row, "_old", false);
    FocusGridCell(sgdData, code->GridCol + sgdData.FixedCols(), row);
    sgdData.SetRedraw(true);
    ui::SendKeys(" ", true);
  } catch (const com::Error& e) {
    sgdData.SetRedraw(true);
    ShowError(e);
  }
}

void frmOmBSW::DeleteMaterialRow() {
  if (ReadOnlyPeriod()) return Box(GetText(kClosed));
  if (sgdData.Rows() <= sgdData.FixedRows() || !data_.m_CurRow) return;
  try {
    auto result = RunOnChosen("delete", {V("mat"), V(com::ObjectPtr(data_.m_CurRow))});
    if (result && result->Exists(V("abort")) && com::TextOf(result->Get(V("abort"))) == "1") return;
    data_.RefreshPage();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void frmOmBSW::ClearPeriodData() {
  if (ReadOnlyPeriod()) return Box(GetText(kClosed));
  if (sgdCO.Rows() <= sgdCO.FixedRows()) return;
  RunOptionDialog("getclearoption", "cleardata", {V("vo"), Chosen() ? V(com::ObjectPtr(Chosen())) : com::Nothing()},
                  &list_);
}

// The period goes into the statements as a whole number only. The view exists only while the
// list is shown: it is dropped on every path once it was created.
void frmOmBSW::ShowDepartmentSummary() {
  const long period = WholeNumber(m_Filter ? m_Filter->ItemValue("A.iperiod") : std::string());
  try {
    V any = period > 0 ? OpenRecordset(V("select 1 from pl_CO_OmBSW where iperiod=" + std::to_string(period)),
                                       detail::SuiteConn(), 1)
                       : V::Null();
    if (any.IsNull() || any.IsEmpty()) return Box(GetText(kNoRows));
    const std::string p = std::to_string(period);
    const std::string view = UniqueViewName();
    gSummaryView = view;
    detail::SuiteConn()->Execute(
        "create view " + view + " as " + kCRLF +
        "  select dept.cdeptid as dptcode ,dept.cdepname as dptname,sum(isnull(iOutQua,0)) as sumPr ,0 as sumPb , "
        "sum(isnull(iOutMoney,0)) as sumAll from pl_CO_OmBSW as data" + kCRLF +
        " inner join pl_CO_OMCOReal_Cur_v as dept on dept.irealcoid=data.irealcoid where dept.iperiod=" + p +
        " and data.iperiod=" + p + " and data.irealcoid is not null" + kCRLF + " group by dept.cdeptid,dept.cdepname");
    try {
      ListSummary(p, view);
    } catch (...) {
      com::Try([&] { detail::SuiteConn()->Execute("drop view " + view); });
      throw;
    }
    detail::SuiteConn()->Execute("drop view " + view);
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void frmOmBSW::ListSummary(const std::string& p, const std::string& view) {
  std::string money = G().gMoneyFormat;
  auto dot = money.rfind('.');
  const std::string d = std::to_string(dot == std::string::npos ? 0 : money.size() - dot - 1);
  gSummarySql = "select dptcode as " + BracketedName(GetText("Norv.ca.tekvar.frmdatashow.00055")) +
                ",dptname as " + BracketedName(GetText("Norv.ca.tekvar.frmdatashow.00039")) +
                ",convert(decimal(38," + d + ") ,convert(decimal(38," + d + "),sum(sumPr))) as [数量],sum(sumAll) as [金额] from " +
                view + " group by dptcode,dptname " + kCRLF + " Union All " + kCRLF + " select " +
                SqlQuote(GetText("Norv.ca.tekvar.frmmabsw.07807")) + " ,'' , convert(decimal(38," + d +
                "),sum(sumPr)) ,convert(decimal(38," + d + "),sum(sumAll))  from " + view;
  auto dialog = std::make_shared<frmPdtInfo>();
  dialog->SetInfoStr(GetText(kSummaryTitle, p));
  dialog->SetRecordStr(gSummarySql);
  dialog->Show(ui::kModal);
}

}  // namespace ca
