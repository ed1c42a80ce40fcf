/*
 * Ties two grids together: list_ runs sgdCO with the cost objects, data_ runs sgdData with the
 * materials of the chosen one. The constructor wires checking, locking and storing for the upper
 * grid through lambdas, while the overrides CellCheck and RowCommit do the same for the lower one.
 * A toolbar command reaches ExtraCommand, which first gets the typed cost object row stored and
 * only then acts. Under gRLOrST the hooks BeforeFormStyle, AfterColumns and AfterLoad take the
 * material half and the actual-cost columns out of sight.
 */
#include "costinput/frmenmopnew.h"

#include <algorithm>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/rowdata.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "costinput/frmombsw.h"
#include "formservice/clscahelper.h"
#include "interfaces/services.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kEnmopFormFuncId = "ed0311";
constexpr const char* kEnmopFormSubtotalLabel = "String.Norv.AA.Admin.9922";
constexpr const char* kEnmopFormTotalLabel = "Norv.AA.ARCHIVE.FIELD.total";
constexpr const char* kEnmopRowsGone = "Norv.ca.tekvar.costinput.rowgone";
// A stored rate of 0 counts as no rate, just like null, and gives D.irate. The text doubles as the
// field name that CostObjectCellLocked compares, so it must match the column set's field character
// for character.
constexpr const char* kEnmopFormRate = "case isnull(A.irate,0) when 0 then D.irate else A.irate end";

// The cost objects' columns whose totals follow an accepted cell, in this order.
const std::vector<std::string> kCoSums = {"A.ionpdtamo",  "A.ionpdtamo_auxi", "A.ifinpdtamo",  "A.ifinpdtamo_auxi",
                                          "A.iLaborHour", "A.iMachineHour",   "A.iMouldHour", "A.iOtherHour"};
// Hidden under the standard-cost system.
const std::vector<std::string> kActualOnly = {"A.ifinpdtamo", "A.ifinpdtamo_auxi", "A.iLaborHour",
                                              "A.iMachineHour", "A.iMouldHour",   "A.iOtherHour"};

FramePoints EnmopPoints() {
  FramePoints p;
  p.funcId = kEnmopFormFuncId;
  p.lockCode = "ca0311";
  p.accessFlag = true;
  p.trailingRow = false;
  p.homeOnSingleRow = true;
  p.pageName = "pageData";
  p.footerName = "pageDataSum";
  p.shown = [](const std::string& field, const std::string& value) {
    if (field == "isnull(A.irdcode,0)") return frmOmBSW::FlagText(value);
    if (field == "A.closedate") return frmEnmopNew::CloseDateText(value);
    // A cost object without a stored row has nothing in process yet.
    if (value.empty() && std::find(kCoSums.begin(), kCoSums.end(), field) != kCoSums.end()) return std::string("0");
    return value;
  };
  return p;
}

// The keys are a contract with ExtraCommand, which compares them as text, and with
// BeforeFormStyle, which looks three of them up. "refresh", "query", "help" and "exit" have no
// branch in ExtraCommand and go back to the caller as not handled.
const std::vector<CostInputForm::Button> kEnmopFormButtons = {
    {"print"},
    {"preview"},
    {"output"},
    {""},
    {"addline"},
    {"deleteline"},
    {"deleteall"},
    {""},
    {"lastperiod"},
    {"getdata"},
    {"copy"},
    {"load"},
    {""},
    {"refresh"},
    {"query"},
    {"colset"},
    {"locate"},
    {""},
    {"help"},
    {"exit"},
};

// The fixed pattern keeps the result independent of regional settings; CloseDateText relies on
// that when it compares with 1900-01-01.
std::string DateText(const V& date) { return com::Format(date, "yyyy-mm-dd").ToString(); }

}  // namespace

// pageData and pageDataSum are references to controls of the base class, which is built before
// them, so they are second names and not further controls.
frmEnmopNew::frmEnmopNew()
    : ListDetailForm("frmenmopnew", EnmopPoints(), kEnmopFormButtons, "Norv.ca.tekvar.frmenmopnew.caption", "refreshco", "refreshmat", "GridBody"),
      pageData(pageCtrl),
      pageDataSum(pageCrlSum),
      pageCrlSumCO(this, "pageCrlSumCO"),
      dlg(this, "dlg") {
  partField_ = "ipartid";
  editableList_ = true;
  list_.listOnly = false;
  list_.totals = true;
  list_.trailingRow = true;
  list_.homeOnSingleRow = false;
  list_.formatType = "co";
  data_.formatType = "mat";
  list_.UseFooter(pageCrlSumCO);
  pageCrlSumCO.SetVisible(false);
  // Two fixed rows are needed because BeforeFirstLoad writes the subtotal label into the last of
  // them, row 1.
  sgdCO.SetRows(3);
  sgdCO.SetFixedRows(2);
  sgdCO.Setbadstr("<>'\"|&,");
  list_.cellLocked = [this](const std::string& field) { return CostObjectCellLocked(field); };
  // Another cost object is chosen only when both edits can end, the material row typed stored.
  list_.mayLeaveRow = [this] {
    // The material row comes first: while its edit is pending the answer is no, and the cost
    // object's edit is left untouched.
    if (sgdData.StoreRow() == ui::kEditPending) return false;
    // "pos" holds the current row's grid row as text. With "5" stored and the grid on row 5
    // nothing is being left, so the cost object's edit may stay open; on row 6 it has to end
    // first.
    const bool otherRow = list_.m_CurRow && list_.m_CurRow->GetValue("pos") != std::to_string(sgdCO.Row());
    return !(otherRow && sgdCO.EndEditRequest() == ui::kEditPending);
  };
  sgdCO.OnCellCheck = [this](std::string& text, int& result, int row, int col) {
    CheckRowCell(list_, "checkcofield", nullptr, {}, text, result, row, col, kCoSums);
  };
  sgdCO.SetStoresByRow(true);
  sgdCO.OnRowCommit = [this](int& result, int row, int) {
    // Column set and filter go along as name and value pairs. An empty pointer is sent as Nothing,
    // so a name is never left without its value.
    CommitRow(list_, "savecodata", nullptr,
              {V("colset"), list_.m_ColSet ? V(com::ObjectPtr(list_.m_ColSet)) : com::Nothing(), V("filter"),
               m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing()},
              result, row);
  };
}

// IsDate stands before CDate because CDate raises an error on text that is no date. Trimming
// serves the test only: "2008-03-31" comes back exactly as it was passed in, while "1900-01-01
// 00:00:00" formats to the empty date and gives no text.
std::string frmEnmopNew::CloseDateText(const std::string& value) {
  const std::string v = text::Trim(value);
  if (v.empty() || !com::IsDate(V(v))) return "";
  return DateText(com::CDate(V(v))) == "1900-01-01" ? "" : value;
}

std::string frmEnmopNew::ImportRequest() {
  const auto& g = G();
  return "<Data> <MaxCurPeriod> " + std::to_string(g.gCurPeriod) + "</MaxCurPeriod> <BeginDate>" +
         DateText(g.gLoginPeriodBegin) + "</BeginDate><EndDate>" + DateText(g.gLoginPeriodEnd) + "</EndDate> </Data>";
}

// The subquery takes the highest step per order line, and the count finds rows of this cost object
// below it. With steps 10, 20 and 30 selected, a row on step 20 counts 1 and gives false; a row on
// step 30 counts 0 and gives true. A line without rows in ca_tempco drops out of the inner join,
// so it also gives true.
bool frmEnmopNew::IsLastRoutingStep(const std::string& costObjectId) {
  const std::string sql = std::string("\r\nselect count(*) from") + "\r\nca_batchmap_cur A" + "\r\nInner Join" +
                          "\r\n( select cmocode,imosubsn ,max(imoroutesn) as maxroutesn from ca_tempco group by "
                          "cmocode,imosubsn" +
                          "\r\n) B on A.cmocode=B.cmocode and A.imosubsn=B.imosubsn and A.imoroutesn<B.maxroutesn" +
                          "\r\nWhere a.iRealCOID = N" + SqlQuote(costObjectId);
  V count = com::Try(V::Null(), [&] { return OpenRecordset(V(sql), detail::SuiteConn(), 1, 0, 1, 0); });
  return NormalizeValue(count, true).ToDouble() < 1;
}

// (e) the rate where the department's default rate may not be changed, (g) the finished
// quantities of a cost object before the last routing step while costing by routing step.
bool frmEnmopNew::CostObjectCellLocked(const std::string& field) {
  // Finds the cell of the current row by field. GridCol leaves out the fixed columns, so GridCol 3
  // with one fixed column means grid column 4. A field missing from the column set reads as empty
  // text.
  auto cell = [this](const char* name) {
    auto item = list_.m_ColSet ? list_.m_ColSet->Item(std::string(name)) : nullptr;
    return item ? sgdCO.TextMatrix(sgdCO.Row(), static_cast<int>(item->GridCol) + sgdCO.FixedCols()) : std::string();
  };
  // Only the text "0" locks the rate; an empty or absent D.beditable leaves it open.
  if (field == kEnmopFormRate && cell("D.beditable") == "0") return true;
  // The option is tested before IsLastRoutingStep, so the database is asked only when costing runs
  // by routing step.
  if ((field == "A.ifinpdtamo" || field == "A.ifinpdtamo_auxi") && G().gOption == 2)
    return !IsLastRoutingStep(cell("B.irealcoid"));
  return false;
}

void frmEnmopNew::BeforeFormStyle() {
  // AfterLoad hides the material grid in this mode, so the buttons that add or delete its rows
  // would act on something the user can't see.
  if (G().gRLOrST)
    for (const char* key : {"addline", "deleteline", "deleteall"}) tlbTool.Buttons(key).SetVisible(false);
  ListDetailForm::BeforeFormStyle();
}

void frmEnmopNew::BeforeFirstLoad() {
  ListDetailForm::BeforeFirstLoad();
  sgdCO.SetTextMatrix(sgdCO.FixedRows() - 1, sgdCO.FixedCols() - 1, GetText(kEnmopFormSubtotalLabel));
  sgdCO.SetTextMatrixTotal(sgdCO.FixedCols() - 1, GetText(kEnmopFormTotalLabel));
}

// The columns get width 0 instead of leaving the column set, so the positions in GridCol stay
// valid for the other columns. Fields the set doesn't hold are skipped.
void frmEnmopNew::AfterColumns(bool list) {
  if (!list || !G().gRLOrST || !list_.m_ColSet) return;
  for (const auto& field : kActualOnly)
    if (auto item = list_.m_ColSet->Item(field)) sgdCO.SetColWidth(static_cast<int>(item->GridCol) + sgdCO.FixedCols(), 0);
}

void frmEnmopNew::AfterLoad() {
  if (!G().gRLOrST) return;
  sgdData.SetVisible(false);
  // The two steps are tried separately, so a size the window can't take in one doesn't stop the
  // other. The grid gets what is left between its top and the page control: 6000 high, top at 900
  // and a control of 300 leave 4800.
  com::Try([&] { splitBar.SetTop(ScaleHeight() - pageData.Height()); });
  com::Try([&] { sgdCO.SetHeight(ScaleHeight() - sgdCO.Top() - PageCO.Height()); });
}

void frmEnmopNew::Help() {
  if (G().gRLOrST) SetHelpContextID(323001);
  HelpOfActiveControl();
}

void frmEnmopNew::CellCheck(std::string& text, int& result, int row, int col) {
  CheckRowCell(data_, "checkfield", "mat", {}, text, result, row, col, {"A.irestqua"});
}

void frmEnmopNew::RowCommit(int& result, int row) { CommitRow(data_, "savedata", "mat", {}, result, row); }

// Returning true means the command is dealt with, also when a pending edit has stopped it; false
// leaves it to the caller.
bool frmEnmopNew::ExtraCommand(const std::string& key) {
  // The cost object row typed is stored too before any command; closing asks instead.
  if ((key == "exit" ? sgdCO.EndEdit() : sgdCO.StoreRow()) != ui::kEditEnded) return true;
  if (key == "addline") {
    AddMaterialRow();
  } else if (key == "deleteline") {
    DeleteMaterialRow();
  } else if (key == "deleteall") {
    DeleteAllMaterials();
  } else if (key == "lastperiod") {
    RunOptionDialog("getlastoption", "lastperiod", {}, &list_);
  } else if (key == "getdata") {
    RunOptionDialog("getoption", "getdata", {}, &list_);
  } else if (key == "copy") {
    RunOptionDialog("copyoption", "copy", {V("vo"), Chosen() ? V(com::ObjectPtr(Chosen())) : com::Nothing()}, &list_);
  } else if (key == "load") {
    ImportSpreadsheet();
  } else if (key == "print" || key == "preview" || key == "output" || key == "colset" || key == "locate") {
    // A failing print service, column-set dialog or find dialog is shown; the form stays usable.
    try {
      if (key == "colset")
        ChooseColumns();
      else if (key == "locate")
        Locate();
      else
        ActiveGrid().PrintTable(key, lbTitle, lbInfo);
    } catch (const com::Error& e) {
      ShowError(e);
    }
  } else {
    return false;
  }
  return true;
}

void frmEnmopNew::DeleteAllMaterials() {
  if (ReadOnlyPeriod()) return TellReadOnlyPeriod();
  if (sgdData.Rows() <= sgdData.FixedRows()) return TellNothingToActOn();
  try {
    // The action reports in "abort" that it found nothing to delete. The message then takes the
    // place of the page refresh, which runs only after a deletion that went through.
    auto result = RunOnChosen("deleteall");
    if (result && result->Exists(V("abort")) && com::TextOf(result->Get(V("abort"))) == "1")
      return TellNothingToActOn(kEnmopRowsGone);
    data_.RefreshPage();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// A failure of the import (no import service, the dialog, the import itself) is shown with its
// text; the import writes all of a file or nothing, so the table stays as it was.
void frmEnmopNew::ImportSpreadsheet() {
  try {
    // The service is created before the dialog opens, so a missing one is reported before the user
    // picks a file.
    auto import = iface::Make(iface::Services().excelImport, "ExcelImport");
    const std::string request = ImportRequest();
    dlg.SetFilter("All Microsoft Office Excel Files(*.xls)|*.xls");
    dlg.ShowOpen();
    // An empty name means the dialog was cancelled. After an import the refresh button's own
    // handler reloads the table, the same path as a click.
    if (!dlg.FileName().empty()) {
      import->Show(G().gLogin, dlg.FileName(), 1, request);
      tlbTool_ButtonClick(tlbTool.Buttons("refresh"));
    }
  } catch (const com::Error& e) {
    ShowError(e);
  }
  // Reached after success, cancel and a shown error alike. A name left over would make the next
  // cancelled dialog look like a chosen file.
  dlg.SetFileName("");
}

}  // namespace ca
