/*
 * Lists, edits, saves and posts the opening quantity and variances that pl_CO_InvPriceDif holds
 * for period 0. One column table describes the grid, and its field names also feed the listing's
 * query and the number checks. The state "brow", "edit" or "post" decides which buttons work and
 * whether the grid takes typing. A save deletes the stored rows of the chosen class and inserts
 * the grid's rows in their place, so the grid must hold the full listing of that class; the class
 * combo is therefore disabled during editing. The listing also notes the base version it was made
 * under, and the post is later checked against it.
 */
#include "opening/frminvinitdif.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/formhelpers.h"
#include "common/numbercheck.h"
#include "common/outsourced.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "opening/cellvalues.h"
#include "opening/gridcommands.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/gridprint.h"
#include "portal/hosting.h"
#include "portal/lookups.h"
#include "portal/templates.h"
#include "common/colours.h"
#include "vouchers/common/dberror.h"

namespace ca {

namespace {

constexpr const char* kInvInitDifTitle = "Norv.ca.tekvar.opening.invdif.title";
constexpr const char* kAllClasses = "Norv.ca.tekvar.opening.allclasses";
// Titles both the post question and the save question asked on closing.
constexpr const char* kPostTitle = "Norv.ca.tekvar.opening.title";

// The first string of each entry is the key that SetFormState and RunCommand compare letter for
// letter, so a key changed here must be changed in both.
const OpeningButton kInvInitDifButtons[] = {
    {"Print", "Norv.ca.tekvar.toolbar.print", "print", "ICOMMON"},
    {"Preview", "Norv.ca.tekvar.toolbar.preview", "print preview", "ICOMMON"},
    {"Output", "Norv.ca.tekvar.toolbar.output", "OutPut", "ICOMMON"},
    {"Modi", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.modify.Caption", "modify", "IEDIT"},
    {"Save", "Norv.ca.tekvar.toolbar.save", "save", "IEDIT"},
    {"AddLine", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.addline.Caption", "insert row", "IEDIT"},
    {"DelLine", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.deleteline.Caption", "delete row", "IEDIT"},
    {"Post", "Norv.ca.tekvar.opening.post", "Approve", "IEDIT"},
    {"Find", "Norv.ca.tekvar.toolbar.find", nullptr, nullptr},
    {"refresh1", "Norv.ca.tekvar.toolbar.refresh", nullptr, nullptr},
    {"help", "Norv.ca.tekvar.toolbar.help", "help", "IEDIT"},
};

// The values are grid column numbers and at the same time indexes into kInvInitDifColumns. kQuan
// to kVarQuanDif (5 to 16) must stay one unbroken run: the listing's query and InvInitDifTyped
// both walk or test it as a range.
enum InvInitDifCol {
  kInvInitDifNo = 0,
  kInvInitDifCode,
  kInvInitDifName,
  kInvInitDifStd,
  kInvInitDifUnit,
  kQuan,
  kInvPriceDif,
  kInvQuanDif,
  kLaborStd,
  kLaborPriceDif,
  kLaborQuanDif,
  kFixStd,
  kFixPriceDif,
  kFixQuanDif,
  kVarStd,
  kVarPriceDif,
  kVarQuanDif,
  kInvInitDifAutoId,
  kInvInitDifColCount
};

// Decides a column's decimals in InitGrid: kQuantity follows the global quantity setting, kMoney
// has 2 and kNone has 0.
enum Format { kNone, kQuantity, kMoney };

// One grid column. The field name must be a column name of the listing's result, because the rows
// are read by it; for kQuan to kVarQuanDif it is also a column of pl_CO_InvPriceDif itself.
struct InvInitDifColumn {
  const char* caption;  // text key; a header that is no key ("", "AutoId") shows as it is
  const char* field;  // of the listing; nullptr for the row number
  long width;
  int alignment;  // 1 left, 4 centre, 7 right
  bool number;
  int length;
  Format format;
};

// The entries must stand in the order of InvInitDifCol. The compiler refuses an entry too many,
// but not a missing one, which would leave the last column with null texts. AutoId is kept at
// width 0 and so does not show.
const InvInitDifColumn kInvInitDifColumns[kInvInitDifColCount] = {
    {"", nullptr, 500, 4, false, 200, kNone},
    {"Norv.suite.filter.item", "cInvCode", 1100, 1, false, 200, kNone},
    {"Norv.ca.tekvar.opening.col.itemname", "InvName", 1500, 1, false, 200, kNone},
    {"Norv.ca.tekvar.opening.col.itemmodel", "InvStd", 1800, 1, false, 200, kNone},
    {"Norv.ca.tekvar.opening.col.mainunit", "ComUnitName", 1200, 1, false, 200, kNone},
    {"Norv.ca.tekvar.opening.col.openingquantity", "fQuanE", 1400, 7, true, 15, kQuantity},
    {"Norv.ca.tekvar.opening.col.itempricevariance", "fInvPriceDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.itemquantityvariance", "fInvQuanDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.stdlabour", "fLaborStdCostE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.labourratevariance", "fLaborPriceDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.labourefficiencyvariance", "fLaborQuanDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.stdfixedoverhead", "fManuFixStdCostE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.fixedratevariance", "fManuFixPriceDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.fixedefficiencyvariance", "fManuFixQuanDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.stdvariableoverhead", "fManuVarStdCostE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.variableratevariance", "fManuVarPriceDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"Norv.ca.tekvar.opening.col.variableefficiencyvariance", "fManuVarQuanDifE", 1400, 7, true, kAmountCellLength, kMoney},
    {"AutoId", "AutoId", 0, 1, false, 200, kNone},
};

// The insert's columns after iPeriod and cInvCode, and the grid columns their values come from.
const int kSavedCols[] = {kQuan,       kInvPriceDif, kInvQuanDif, kFixStd,   kFixPriceDif,   kFixQuanDif,
                          kVarStd,     kVarPriceDif, kVarQuanDif, kLaborStd, kLaborPriceDif, kLaborQuanDif};
// The saved columns as numbers of their table's columns (the grid's fields): only the quantity
// is never below 0.
std::vector<NumberColumn> SavedNumbers() {
  std::vector<NumberColumn> numbers;
  for (int c : kSavedCols) numbers.push_back({c, "pl_CO_InvPriceDif", kInvInitDifColumns[c].field, c != kQuan});
  return numbers;
}

// The columns a user may type into: the item code (1) and the numbers (5 to 16). Name, model and
// unit come from the inventory, so LockCurrentCell keeps them locked.
bool InvInitDifTyped(int col) { return col == kInvInitDifCode || (col >= kQuan && col <= kVarQuanDif); }

// Reads a field by name and turns a database null into an empty text, so that it can go straight
// into a cell.
std::string Field(const db::RecordsetPtr& rs, const char* name) {
  return NullToDefault(rs->GetField(std::string(name)).Value(), "");
}

}  // namespace

// Only builds the controls and connects the events; nothing is read from the database until
// Form_Load.
FrmInvInitDif::FrmInvInitDif() : Form("FrmInvInitDif") {
  SetCaption(GetText(kInvInitDifTitle));
  SetWidth(9105);
  SetHeight(6600);
  SetKeyPreview(true);
  AddOpeningButtons(Tobmanct, kInvInitDifButtons);
  SetUpTitlePanel(PictureTop, LabelTitle, GetText(kInvInitDifTitle));
  LabelInvClass.SetContainer(&PictureTop);
  LabelInvClass.SetCaption(GetText("Norv.ca.tekvar.opening.invclass"));
  ComboInvClass.SetContainer(&PictureTop);
  // Style 2 is VB's drop-down list: the text can only be one of the added entries, which ClassCode
  // relies on when it cuts the code out.
  ComboInvClass.SetStyle(2);
  // Under the centred title, at the left of the panel: the inventory class to list.
  LabelTitle.SetTop(120);
  LabelInvClass.Move(240, 540, 960, 255);
  ComboInvClass.Move(1260, 510, 3000, 300);

  // A call without an argument lists every class, the same as a blank code.
  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    ListVersionData(args.empty() ? std::string() : args[0].ToString());
    return com::Variant();
  });
  Expose("InitInvClass", [this] { InitInvClass(); });
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  ComboInvClass.OnClick = [this] { ListVersionData(ClassCode()); };
  CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string& menu) {
    CTBCtrl1_ButtonKey(kind, key, menu);
  };
  SuperGridVouch.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
    SuperGridVouch_CellDataCheck(text, result, row, col);
  };
  SuperGridVouch.OnBrowUser = [this](std::string& text, int row, int col) {
    SuperGridVouch_BrowUser(text, row, col);
  };
  SuperGridVouch.OnRowChange = [this] { LockCurrentCell(); };
  SuperGridVouch.OnCellEnter = [this] { SuperGridVouch_CellEnter(); };
}

// The order matters: the grid needs its columns before rows are listed, and the state is set once
// the rows stand. The toolbar is refreshed again at the end because the rights are probed only
// after SetFormState has done its own refresh.
void FrmInvInitDif::Form_Load() {
  BeginOpeningLoad(*this, ImageList1, Tobmanct, CTBCtrl1, PictureTop, kInvInitDifButtons);
  InitGrid();
  InitInvClass();
  ListVersionData("");
  SetFormState(IsInitPosted() ? "post" : "brow");
  printStyleFile_ = OpeningPrintStyleFile();
  rights_.Probe(Tobmanct, "CA01542", "CA01543");
  CTBCtrl1.RefreshVisible();
  CTBCtrl1.RefreshEnable();
  SetHelpContext(*this, "16");
}

void FrmInvInitDif::Form_Resize() { LayoutOpeningForm(*this, CTBCtrl1, PictureTop, SuperGridVouch, LabelTitle); }

void FrmInvInitDif::Form_QueryUnload(int& cancel, int) {
  // Outside the edit state the grid is locked, so there is nothing unsaved to ask about.
  if (state_ != "edit") return;
  // Yes: saved, the form closes; a cell that cannot end its edit or a refused save keeps it open.
  const bool close = AskSaveBeforeClose(GetText("Norv.ca.tekvar.opening.savebeforeclose"), GetText(kPostTitle), [this] {
    // EndEdit comes first so that the text of a cell still being typed is in the grid before the
    // checks and the save read it. Each step runs only if the one before it succeeded.
    if (SuperGridVouch.EndEdit() != ui::kEditEnded || !CheckDuplicateRows() || !SaveData(ClassCode())) return false;
    SetFormState("brow");
    return true;
  });
  if (!close) cancel = 1;
}

// Each step has its own Try, so an error in one does not keep the next from running; the function
// lock must be given back even if the toolbar cannot be released.
void FrmInvInitDif::Form_Unload(int&) {
  com::Try([&] { G().gFrmInvInitDif.reset(); });
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  com::Try([&] { ReleaseFunction("CA01541"); });
}

void FrmInvInitDif::ExitForm(int16_t& cancel, int16_t& unloadMode) { ExitOpeningForm(*this, cancel, unloadMode); }

std::string FrmInvInitDif::ClassCode() const {
  const std::string& shown = ComboInvClass.Text();
  if (ComboInvClass.ListIndex() == 0) return "";
  // "code | name": the code stands before the blank in front of the bar. Nothing chosen (the
  // class list failed) lists every class.
  const size_t bar = shown.find('|');
  // The test for 0 also protects the subtraction below, which would wrap round to a huge length.
  // For "0101 | Steel" the bar is at 5, and the first 4 characters give "0101".
  if (bar == std::string::npos || bar == 0) return "";
  return shown.substr(0, bar - 1);
}

void FrmInvInitDif::InitInvClass() {
  try {
    db::RecordsetPtr rs = CurrentServerData().OpenX(
        " select cInvCCode,cInvCName from InventoryClass where bInvCEnd='1' order by cInvCCode ");
    ComboInvClass.Clear();
    // The entry for all classes must be the first, as ClassCode recognises it by index 0 and not
    // by its translated text.
    ComboInvClass.AddItem(GetText(kAllClasses));
    // ClassCode takes the code back out of this text, so the blank and bar after the code must
    // stay as they are.
    for (; !rs->Eof(); rs->MoveNext())
      ComboInvClass.AddItem(Field(rs, "cInvCCode") + " | " + Field(rs, "cInvCName"));
    ComboInvClass.SetListIndex(0);
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.initclassfailed", e.Description()));
  }
}

void FrmInvInitDif::InitGrid() {
  auto& grid = SuperGridVouch;
  grid.SetCols(kInvInitDifColCount);
  // Keeps the setting within 0 to 8 decimals: 10 becomes 8 and -1 becomes 0.
  const int quantityDecimals = std::clamp<int>(G().gQuanDec, 0, 8);
  for (int c = 0; c < kInvInitDifColCount; ++c) {
    const InvInitDifColumn& d = kInvInitDifColumns[c];
    grid.SetTextMatrix(0, c, GetText(d.caption));
    // SetCellAlignment works on the current cell, so the caption's row and column are made current
    // first.
    grid.SetRow(0);
    grid.SetCol(c);
    grid.SetCellAlignment(4);
    grid.SetColAlignment(c, d.alignment);
    grid.SetColWidth(c, d.width);
    const int decimals = d.format == kQuantity ? quantityDecimals : d.format == kMoney ? 2 : 0;
    // The code column alone gets 1 as its third argument; it is also the only column that
    // SuperGridVouch_BrowUser answers for.
    grid.SetColProperty(c, d.length, c == kInvInitDifCode ? 1 : 0, d.number ? 4 : 1, decimals);
  }
  grid.ApplyBackColor(kReadOnlyColumnColour);
  SetGridColumnColor(kInvInitDifName, grid, kReadOnlyColumnColour);
  SetGridColumnColor(kInvInitDifStd, grid, kReadOnlyColumnColour);
}

// Row 0 holds the captions, so the numbers shown are the grid's own row numbers, the ones the
// messages of the checks name.
void FrmInvInitDif::NumberRows() {
  auto& grid = SuperGridVouch;
  for (int r = 1; r < grid.Rows(); ++r) grid.SetTextMatrix(r, kInvInitDifNo, std::to_string(r));
}

void FrmInvInitDif::ListVersionData(const std::string& classCode) {
  auto& grid = SuperGridVouch;
  try {
    const std::string where = text::Trim(classCode).empty() ? " 1=1 " : " C.cInvCCode=" + SqlQuote(classCode);
    // Cuts the grid down to its captions before reading, so a failed query does not leave the rows
    // of another class under the new choice.
    grid.SetRows(1);
    // Noted together with the rows, because PostInitData must know which base version the figures
    // on screen belong to.
    listedBase_ = OpeningBaseVersion(CurrentConn());
    std::string columns = "P.AutoId,P.cInvCode,I.InvName,I.InvStd,I.ComUnitName";
    // Appends ",P.fQuanE" through ",P.fManuVarQuanDifE" from the column table, so a number column
    // added inside the range is read without touching the query.
    for (int c = kQuan; c <= kVarQuanDif; ++c) columns += std::string(",P.") + kInvInitDifColumns[c].field;
    db::RecordsetPtr rs = CurrentServerData().OpenX(
        " select " + columns +
        " from pl_CO_InvPriceDif P inner join v_bas_Inventory I on P.cInvCode=I.InvCode"
        " inner join InventoryClass C on C.cInvCCode=I.InvCCode where P.iPeriod='0' and " +
        where + " order by P.cInvCode");
    // One row more than the records, for the captions: 3 records give 4 rows, filled from 1 to 3.
    grid.SetRows(rs->RecordCount() + 1);
    int row = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      ++row;
      // Starts at the code because the row number column has no field to read; NumberRows fills it
      // afterwards.
      for (int c = kInvInitDifCode; c < kInvInitDifColCount; ++c) grid.SetTextMatrix(row, c, Field(rs, kInvInitDifColumns[c].field));
    }
    SetGridColumnColor(kInvInitDifName, grid, kReadOnlyColumnColour);
    SetGridColumnColor(kInvInitDifStd, grid, kReadOnlyColumnColour);
    NumberRows();
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.listinvfailed", e.Description()));
    NumberRows();
  }
}

void FrmInvInitDif::EnableButton(const std::string& key, bool enabled) { Tobmanct.Buttons(key).SetEnabled(enabled); }

// In "edit" only saving and the row commands are enabled, in "post" neither these nor the browsing
// commands. A state other than these two counts as browsing.
void FrmInvInitDif::SetFormState(const std::string& state) {
  state_ = state;
  const bool edit = state == "edit";
  const bool brow = !edit && state != "post";
  for (const char* key : {"Save", "AddLine", "DelLine"}) EnableButton(key, edit);
  for (const char* key : {"Modi", "Post", "refresh1"}) EnableButton(key, brow);
  // Another class chosen during editing would list anew and drop the typed rows, and the save
  // would replace a class the grid does not show.
  ComboInvClass.SetEnabled(!edit);
  // Only the locking is done here. On entering "edit" the grid stays locked until LockCurrentCell
  // runs for the cell the user goes to.
  if (!edit) SuperGridVouch.SetEditLock(true);
  // Must follow the enabling above and precede the refreshes below, so that the toolbar's mirror
  // shows the result of both state and rights.
  rights_.Keep(Tobmanct);
  CTBCtrl1.RefreshVisible();
  // The mirror takes the enabled states as well, so the portal shows what the state allows.
  CTBCtrl1.RefreshEnable();
}

void FrmInvInitDif::CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string&) {
  if (kind != 0) return;
  RunToolbarCommand([&] { RunCommand(key, ClassCode()); });
}

// Carries out one toolbar key; an unknown key does nothing. The class code comes from the combo at
// the moment the command runs.
void FrmInvInitDif::RunCommand(const std::string& key, const std::string& classCode) {
  auto& grid = SuperGridVouch;
  // "Find" closes the form as well, whatever its name suggests.
  if (key == "exit" || key == "Find" || key == "Exit") {
    // Every way of closing asks the one question of the close box, where Yes saves.
    ClosePortalForm(*this, false);
  } else if (key == "AddLine") {
    grid.SetRows(grid.Rows() + 1);
    grid.SetRow(grid.Rows() - 1);
    NumberRows();
    // Lets SuperGridVouch_CellEnter take the new row away again if it is left without a code.
    rememberedRow_ = grid.Row();
  } else if (key == "DelLine") {
    // The captions are no row to delete.
    if (grid.Row() < 1 || grid.Row() >= grid.Rows()) return TellNothingToActOn(kNoRowChosenKey);
    grid.RemoveRow(grid.Row());
    NumberRows();
    // The rows below the deleted one have moved up, so the remembered number could now mean
    // another row: with row 5 remembered and row 3 deleted, the old row 5 is row 4.
    rememberedRow_ = 0;
  } else if (key == "Modi") {
    if (rights_.modifyRefused) return;
    SetFormState("edit");
  } else if (key == "Save") {
    // The same order as on closing. Whichever step fails, the form stays in "edit" with the typed
    // rows still in the grid.
    if (grid.EndEdit() != ui::kEditEnded) return;
    if (!CheckDuplicateRows()) return;
    if (SaveData(classCode)) SetFormState("brow");
  } else if (key == "refresh1") {
    // Reads the rows anew from the database; the button is off during editing, when this would
    // discard what was typed.
    ListVersionData(classCode);
  } else if (key == "Preview" || key == "Print") {
    PrintListedGrid(Printer(), grid, GetText(kInvInitDifTitle), printStyleFile_, key == "Preview");
  } else if (key == "Output") {
    ExportGrid(Printer(), grid, "CA", G().gLogin, GetText(kInvInitDifTitle), printStyleFile_, com::Variant(1));
  } else if (key == "Post") {
    if (rights_.postRefused) return;
    if (LangMsgBox(GetText("Norv.ca.tekvar.opening.postquestion"), vbYesNo, GetText(kPostTitle)) != vbYes) return;
    // The state changes only after a successful post; a refused one leaves the form browsing.
    if (PostInitData()) SetFormState("post");
  } else if (key == "help") {
    ui::SendKeys("{F1}");
  }
}

// The lock is one switch for the whole grid, so it has to be set again whenever the current cell
// changes: open on the code in column 1, closed on the model in column 3. Outside "edit" the lock
// set by SetFormState stands.
void FrmInvInitDif::LockCurrentCell() {
  if (state_ != "edit") return;
  SuperGridVouch.SetEditLock(!InvInitDifTyped(SuperGridVouch.Col()));
}

void FrmInvInitDif::SuperGridVouch_CellEnter() {
  auto& grid = SuperGridVouch;
  // A row added and left without a code goes as soon as another row is entered.
  if (rememberedRow_ != 0 && rememberedRow_ != grid.Row() && rememberedRow_ < grid.Rows() &&
      grid.TextMatrix(rememberedRow_, kInvInitDifCode).empty())
    grid.RemoveRow(rememberedRow_);
  // Read after the possible removal above, which shifts the rows below it up by one.
  if (state_ == "edit") rememberedRow_ = grid.Row();
  LockCurrentCell();
}

// Checks a cell as its edit ends. A result of 1 refuses the text; the text itself may also be
// rewritten here, to the inventory's code or to nothing.
void FrmInvInitDif::SuperGridVouch_CellDataCheck(std::string& text, int& result, int row, int col) {
  // A number is refused as typed, as the save would refuse it.
  if (!CheckNumberCell(SuperGridVouch, SavedNumbers(), row, col, text)) {
    result = 1;
    return;
  }
  if (col != kInvInitDifCode) return;
  auto& grid = SuperGridVouch;
  try {
    if (!text::Trim(grid.TextMatrix(row, col)).empty()) {
      for (int r = 1; r < grid.Rows(); ++r) {
        if (r != row && text == text::Trim(grid.TextMatrix(r, kInvInitDifCode))) {
          ShowInfo(GetText("Norv.ca.tekvar.opening.duplicateitem"));
          result = 1;
          return;
        }
      }
    }
    const std::string classCode = ClassCode();
    std::string sql = " select cInvCode=InvCode,cInvName=InvName,cInvStd=InvStd,ComUnitName from v_bas_Inventory where InvCode=" +
                      SqlQuote(text);
    // With a class chosen, an item of another class is treated as not found, in line with what
    // CheckRowsBelongToClass demands at the save.
    if (!classCode.empty()) sql += " and InvCCode=" + SqlQuote(classCode);
    db::RecordsetPtr rs = CurrentServerData().OpenX(sql + " ");
    if (rs->Eof()) {
      ShowInfo(GetText("Norv.ca.tekvar.opening.itemnotfound"));
      // An unknown item is not refused but emptied: the cell ends blank, and the item's texts go
      // too so that they do not stand beside a missing code. A save refuses the row until it has a
      // code.
      for (int c : {kInvInitDifName, kInvInitDifStd, kInvInitDifUnit}) grid.SetTextMatrix(row, c, "");
      text.clear();
      return;
    }
    // The cell takes the code as the inventory spells it, not as it was typed.
    text = Field(rs, "cInvCode");
    grid.SetTextMatrix(row, kInvInitDifName, Field(rs, "cInvName"));
    grid.SetTextMatrix(row, kInvInitDifStd, Field(rs, "cInvStd"));
    grid.SetTextMatrix(row, kInvInitDifUnit, Field(rs, "ComUnitName"));
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.checkitemfailed", e.Description()));
  }
}

// Offers the item selection for the code column. On the last row several items may be taken and
// each gets its own row; on any other row just the first one replaces the code.
void FrmInvInitDif::SuperGridVouch_BrowUser(std::string&, int row, int col) {
  if (col != kInvInitDifCode) return;
  auto& grid = SuperGridVouch;
  // The chosen items go into the cells as they are, without the typed code's check.
  com::Try([&] { grid.CancelEdit(); });
  const bool last = row == grid.Rows() - 1;
  iface::ReferClientPtr client;
  com::Try([&] { client = iface::Make(iface::Services().referClient, "KITOReferC.KITOReferClient"); });
  if (!client) return;
  std::string filter;
  com::Try([&] {
    const std::string classCode = ClassCode();
    // Only the last row's selection is narrowed to the chosen class. An item of another class
    // picked elsewhere is caught by CheckRowsBelongToClass at the save.
    if (last && !classCode.empty()) filter = " cInvCCode=" + SqlQuote(classCode);
  });
  com::Try([&] { client->ItemRefInit(G().gLogin, last, "ch", filter); });
  com::Try([&] { client->Show(); });
  iface::RowCursorPtr rows;
  com::Try([&] { rows = client->recmx(); });
  if (rows && !rows->EOF_()) {
    if (last) {
      com::Try([&] {
        // The current row takes the first item, hence one row less than the items: with 5 rows,
        // row 4 current and 3 items chosen, the grid grows to 7 and rows 4 to 6 are filled.
        grid.SetRows(grid.Rows() + static_cast<int>(rows->RecordCount()) - 1);
        for (int r = row; !rows->EOF_() && r < grid.Rows(); rows->MoveNext(), ++r) {
          grid.SetTextMatrix(r, kInvInitDifCode, rows->Field("cInvCode").ToString());
          grid.SetTextMatrix(r, kInvInitDifName, rows->Field("cInvName").ToString());
          grid.SetTextMatrix(r, kInvInitDifStd, rows->Field("cInvStd").ToString());
        }
      });
    } else {
      com::Try([&] { grid.SetTextMatrix(row, kInvInitDifCode, rows->Field("cInvCode").ToString()); });
    }
  }
  com::Try([&] { NumberRows(); });
}

// Compares the codes without regard to case and reports the first pair found. Two rows that both
// lack a code count as the same too.
bool FrmInvInitDif::CheckDuplicateRows() {
  auto& grid = SuperGridVouch;
  for (int i = 1; i < grid.Rows(); ++i) {
    const std::string code = text::Lower(grid.TextMatrix(i, kInvInitDifCode));
    for (int j = 1; j < grid.Rows(); ++j) {
      if (j == i || text::Lower(grid.TextMatrix(j, kInvInitDifCode)) != code) continue;
      ShowInfo(GetText("Norv.ca.tekvar.opening.samerows", std::to_string(i), std::to_string(j)));
      return false;
    }
  }
  return true;
}

// Asks the database once per row when a class is chosen; for all classes only an empty code is
// refused. Database errors are left to SaveData, which catches them.
bool FrmInvInitDif::CheckRowsBelongToClass(const std::string& classCode) {
  auto& grid = SuperGridVouch;
  for (int r = 1; r < grid.Rows(); ++r) {
    const std::string code = text::Trim(grid.TextMatrix(r, kInvInitDifCode));
    if (code.empty()) {
      ShowInfo(GetText("Norv.ca.tekvar.opening.emptycode", std::to_string(r)));
      return false;
    }
    if (classCode.empty()) continue;
    // The class's replacement deletes by the inventory's class: an item of another class would
    // stand beside its own class's row.
    db::RecordsetPtr rs = CurrentConn().Execute(" select cInvCCode from inventory where cInvCode=" + SqlQuote(code) +
                                             " and cInvCCode=" + SqlQuote(classCode));
    if (!rs || rs->Eof()) {
      ShowInfo(GetText("Norv.ca.tekvar.opening.notinclass", std::to_string(r), code, classCode));
      return false;
    }
  }
  return true;
}

// Replaces the stored rows of the class by those in the grid. All checks run before the
// transaction, so a refused save has changed nothing. The class code must be the one the grid was
// listed for, since stored rows absent from the grid are gone afterwards.
bool FrmInvInitDif::SaveData(const std::string& classCode) {
  auto& grid = SuperGridVouch;
  try {
    if (!CheckRowsBelongToClass(classCode)) return false;
  } catch (const com::Error& e) {
    ShowSaveRefused(e.Description());
    return false;
  }
  // Looks at every number again, as cells can also be filled without passing through the typed
  // check.
  if (!CheckNumberCells(grid, SavedNumbers())) return false;
  // Delete and inserts share one transaction: if an insert fails, the old rows must not be lost.
  return SaveInOneTransaction("IN", [&](db::Connection& conn) {
    if (classCode.empty()) {
      conn.Execute("delete pl_CO_InvPriceDif where iperiod=0 ");
    } else {
      // Finds the class through the item, as pl_CO_InvPriceDif is not asked for a class of its
      // own; period-0 rows of other classes stay.
      conn.Execute(
          "delete pl_CO_InvPriceDif from inventoryclass C,inventory I where I.cInvCCode=C.cInvCCode and "
          "pl_CO_InvPriceDif.iPeriod=0 and pl_CO_InvPriceDif.cInvCode=I.cInvCode and C.cInvCCode=" +
          SqlQuote(classCode));
    }
    // A grid with captions only inserts nothing, so saving it clears the class's opening rows.
    for (int r = 1; r < grid.Rows(); ++r) {
      std::string values = "'0'," + SqlQuote(text::Trim(grid.TextMatrix(r, kInvInitDifCode)));
      // The values follow the order of kSavedCols, which must match the column list of the insert
      // below. Labour comes last there although the grid shows it before the overheads; a swap
      // would store figures under the wrong column without an error.
      for (int c : kSavedCols) values += "," + SqlNumber(grid.TextMatrix(r, c));
      conn.Execute(
          " insert into pl_CO_InvPriceDif(iPeriod,cInvCode,fQuanE,fInvPriceDifE,fInvQuanDifE,fManuFixStdCostE,"
          "fManuFixPriceDifE,fManuFixQuanDifE,fManuVarStdCostE,fManuVarPriceDifE,fManuVarQuanDifE,fLaborStdCostE,"
          "fLaborPriceDifE,fLaborQuanDifE) values(" + values + ")");
    }
  });
}

// A database error is shown and answered with false, so Form_Load then starts in "brow".
bool FrmInvInitDif::IsInitPosted() {
  try {
    return IsOpeningPosted(CurrentConn(), "IN");
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.postfailed", e.Description()));
    return false;
  }
}

bool FrmInvInitDif::PostInitData() {
  // No base version is needed; but the standard costs of the rows were typed against the one
  // listed, and a roll-up refuses posted balances.
  const OpeningPost post =
      PostOpeningStanding({"IN", "FrmInvInitDif", false, "Norv.ca.tekvar.opening.invbasemoved"}, listedBase_);
  // Listing again shows the rows and also renews listedBase_, so a later post is measured against
  // the version now in force.
  if (post.baseMoved) ListVersionData(ClassCode());
  return post.posted;
}

// Created at the first print, preview or export and then kept for the life of the form.
iface::PrintControl& FrmInvInitDif::Printer() {
  if (!xmlprt_) xmlprt_ = iface::Make(iface::Services().printControl, "PrintControl");
  return *xmlprt_;
}

}  // namespace ca
