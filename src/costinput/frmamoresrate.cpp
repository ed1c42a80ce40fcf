/*
 * Edits the rates that the resources of one amortisation item carry: the combo box picks the item,
 * the grid lists its resources with their rates, and the toolbar moves between items, prints,
 * edits and saves. Choosing an item loads its stored rows, and typed or browsed resource codes are
 * checked and filled into the grid. Nothing reaches the database until a save replaces the item's
 * rows in one transaction. Three pieces of state tie the steps together: m_Editing decides which
 * controls are open, m_Ready silences the grid and combo events while code changes the controls,
 * and m_ResRows maps each listed resource id to its grid row. Code that fills, moves or removes
 * rows must keep that map in step.
 */
#include "costinput/frmamoresrate.h"

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "formservice/clscahelper.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/rows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "common/colours.h"
#include "vouchers/common/dberror.h"

namespace ca {

namespace {

// These positions also index the width and alignment arrays in InitsgdResList and the order of
// kHeaders, so a column moved here has to move there too.
constexpr int kColId = 0, kColCode = 1, kColName = 2, kAmoResRateColType = 3, kColRate = 4;

struct AmoResRateButtonDef {
  const char* key;
  const char* captionKey;
};
// The array's order is the order of the buttons. The keys are matched as lower-case text in
// Toolbar1_ButtonClick and looked up by name in SetButtonState, so a key renamed here must be
// renamed in both.
constexpr AmoResRateButtonDef kAmoResRateButtons[] = {
    {"print", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.print.Caption"},
    {"preview", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.preview.Caption"},
    {"output", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.output.Caption"},
    {"modify", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.modify.Caption"},
    {"save", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.save.Caption"},
    {"cancel", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.cancel.Caption"},
    {"addline", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.addline.Caption"},
    {"deleteline", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.deleteline.Caption"},
    {"first", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.first.Caption"},
    {"previous", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.previous.Caption"},
    {"next", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.next.Caption"},
    {"last", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.last.Caption"},
    {"refresh", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.refresh.Caption"},
    {"help", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.help.Caption"},
};

// The grid's headers, each centred.
constexpr const char* kHeaders[] = {"Norv.ca.tekvar.frmamoresrate.col.id", "Norv.ca.tekvar.frmamoresrate.col.code",
                                    "Norv.ca.tekvar.frmamoresrate.col.name", "Norv.ca.tekvar.frmamoresrate.col.type",
                                    "Norv.ca.tekvar.frmamoresrate.col.rate"};

void Box(const char* key) { ShowMessage(com::Variant(GetText(key))); }
// A message that names a resource code or an expense item.
void Box(const char* key, const std::string& name) { ShowMessage(com::Variant(GetText(key, name))); }

// A database NULL or an empty variant becomes an empty string, so callers can write the result
// straight into a cell or compare it.
std::string AmoResRateFieldText(db::Recordset& rs, const char* name) {
  com::Variant v = rs.Value(name);
  return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
}

// The rate's places: the option's, which the cell takes and shows and the column keeps.
int RateDigits() { return G().gAmoResRateDigits > 0 ? G().gAmoResRateDigits : 0; }

// A rate is shown at its places, as it is kept: a rate typed with more is refused, not rounded.
std::string RateFormat() {
  // With 2 places the format is "###0.00" and 1.5 shows as 1.50; with none it is "###0", without a
  // decimal point.
  const int digits = RateDigits();
  return digits > 0 ? "###0." + std::string(static_cast<size_t>(digits), '0') : "###0";
}

// What the rate cell takes: a number of the rate column, at most the rate's places.
db::NumberRule RateRule() {
  // The limits come from the column itself, narrowed to the option's places. The cell check and
  // StoredRate both read through this one rule, so a text means the same number when it is checked
  // and when it is saved.
  return db::ColumnNumberRule(*detail::SuiteConn(), "pl_CO_AmoResRate", "fResCostRate", false).WithPlaces(RateDigits());
}

// The rate as stored: the number the cell's check took, exactly (thousands separators allowed).
double StoredRate(const std::string& cell) {
  // A blank cell is stored as 0. Only the value is taken here and the fault is not looked at, so
  // this relies on sgdResList_CellDataCheck having judged the text before.
  const std::string rate = text::Trim(cell);
  return rate.empty() ? 0 : db::ReadTypedNumber(rate, RateRule()).value;
}

// A control as an argument of a late-bound service; the form keeps owning it.
com::Variant ControlArg(ui::Control& c) {
  // The empty owner means the argument carries the control's address without a share in its
  // lifetime, so it must not be kept beyond the form.
  return com::Variant(com::ObjectPtr(std::shared_ptr<void>(), &c));
}

}  // namespace

// Builds and places the controls and connects their events to the methods below. No data is read
// here; that waits for Form_Load.
frmAmoResRate::frmAmoResRate()
    : ui::Form("frmAmoResRate"),
      Toolbar1(this, "Toolbar1"),
      CTBCtrl1(this, "CTBCtrl1"),
      KITOLabel(this, "KITOLabel"),
      cboFeeItems(this, "cboFeeItems"),
      KITOLabel2(this, "KITOLabel2"),
      sgdResList(this, "sgdResList"),
      KITOLabel1(this, "KITOLabel1"),
      ilsTool(this, "ilsTool"),
      KITOFrmCaptionMgr(this, "KITOFrmCaptionMgr") {
  SetWidth(9600);
  SetHeight(6600);
  Toolbar1.SetImageList(&ilsTool);
  for (const auto& b : kAmoResRateButtons) Toolbar1.AddButton(-1, b.key, GetText(b.captionKey));
  KITOLabel.SetCaption(GetText("Norv.ca.tekvar.frmamoresrate.item"));
  KITOLabel.Move(120, 480, 900, 255);
  cboFeeItems.SetStyle(2);
  cboFeeItems.Move(1080, 420, 3000, 300);
  KITOLabel2.SetCaption(GetText("Norv.ca.tekvar.frmamoresrate.resources"));
  KITOLabel2.Move(120, 840, 2400, 255);
  sgdResList.Move(50, 1140, 9400, 4800);
  // This label stays hidden and empty; it is there to be handed to PrintProc as an argument.
  KITOLabel1.SetCaption("");
  KITOLabel1.SetVisible(false);

  OnLoad = [this] { Form_Load(); };
  OnKeyUp = [this](int& keyCode, int shift) { Form_KeyUp(keyCode, shift); };
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  OnResize = [this] { Form_Resize(); };
  cboFeeItems.OnSelChange = [this] { cboFeeItems_SelChange(); };
  Toolbar1.OnButtonClick = [this](ui::ToolbarButton& b) { Toolbar1_ButtonClick(b); };
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
  CTBCtrl1.OnButtonKey = [this](int flag, const std::string& key, const std::string&) {
    CTBCtrl1_ButtonKey(flag, key);
  };
  sgdResList.OnBrowUser = [this](std::string& text, int row, int col) { sgdResList_BrowUser(text, row, col); };
  sgdResList.OnCellDataCheck = [this](std::string& text, int& answer, int row, int col) {
    sgdResList_CellDataCheck(text, answer, row, col);
  };
}

frmAmoResRate::~frmAmoResRate() = default;

// ---- loading ----

void frmAmoResRate::Form_Load() {
  // Kept in a member because Form_Unload releases the function by the same code.
  m_FuncCode = "ca0116";
  SetupPortalToolbar(*this);
  SetKeyPreview(true);
  m_AmoResRate = std::make_unique<clsAmoResRate>();
  // The grid must have its columns before the items are filled: selecting the first item at the
  // end of InitcboFeeItems raises the selection event, which loads rows into the grid.
  InitsgdResList();
  InitcboFeeItems();
  m_Editing = false;
  SetFormStyle(*this);
  // Has to follow the reset of m_Editing, from which it derives every enabled state.
  SetButtonState();
  SetHelpContextID(312501);
  KITOFrmCaptionMgr.SetCaption(GetText("Norv.ca.menu.CA0116"));
}

void frmAmoResRate::InitsgdResList() {
  auto& g = sgdResList;
  g.SetRedraw(false);
  g.SetFixedCols(0);
  std::string headers;
  // Builds one string with a caption per column, each led by the centring mark and parted by a
  // bar: captions A and B give "^A|^B".
  for (const char* key : kHeaders) headers += (headers.empty() ? "^" : "|^") + GetText(key);
  g.SetFormatString(headers);
  g.SetRows(1);
  // The id column has width 0: the user does not see it, but SaveResRates reads the resource id of
  // each row from it.
  const long widths[] = {0, 1600, 1600, 1600, 1900};
  const int alignments[] = {1, 1, 1, 4, 7};
  for (int c = 0; c < 5; ++c) {
    g.SetColWidth(c, widths[c]);
    g.SetColAlignment(c, alignments[c]);
  }
  g.SetColProperty(kColId, 8, 0, 1, 0);
  g.SetColProperty(kColCode, 20, 1, 1, 0);
  g.SetColProperty(kColName, 12, 0, 1, 0);
  g.SetColProperty(kAmoResRateColType, 80, 0, 1, 0);
  g.SetColProperty(kColRate, 20, 0, 4, G().gAmoResRateDigits);
  // The rate shows at its places, a typed rate too.
  g.SetColFormat(kColRate, RateFormat());
  // Cell alignment acts on the current cell, so the header is centred by walking the current cell
  // along row 0.
  g.SetRow(0);
  for (int c = 0; c < 5; ++c) {
    g.SetCol(c);
    g.SetCellAlignment(4);
  }
  g.SetRedraw(true);
}

// Fills the combo and m_ItemIds side by side, so that a combo position is also the index of the
// item's id. Without items it returns early and no rates are loaded.
void frmAmoResRate::InitcboFeeItems() {
  auto rs = CurrentSuiteDb(Name()).Query(kAmoItemsQuery);
  if (rs->Eof()) return;
  cboFeeItems.Clear();
  m_ItemIds.clear();
  for (; !rs->Eof(); rs->MoveNext()) {
    const std::string id = AmoResRateFieldText(*rs->AdoRecordset(), "cAmoID");
    const std::string name = AmoResRateFieldText(*rs->AdoRecordset(), "cAmoName");
    const std::string trimmed = text::Trim(id);
    // Item 01 named Rent shows as "[01]Rent"; ItemName later cuts the name out again at the
    // bracket. An item with a blank id shows its name alone.
    cboFeeItems.AddItem(trimmed.empty() ? name : "[" + id + "]" + name);
    m_ItemIds.push_back(trimmed);
  }
  // Must be set before the selection below, because cboFeeItems_SelChange ignores events while
  // m_Ready is false and the first item's rates would not load.
  m_Ready = true;
  cboFeeItems.SetListIndex(0);
}

// Turns the combo position into the item id that loading, checking and saving work with, then
// shows that item's rates. A position outside m_ItemIds changes nothing.
void frmAmoResRate::cboFeeItems_SelChange() {
  if (!m_Ready) return;
  const int index = cboFeeItems.ListIndex();
  if (index < 0 || index >= static_cast<int>(m_ItemIds.size())) return;
  m_AmoID = m_ItemIds[static_cast<size_t>(index)];
  LoadResList();
}

// Rebuilds the grid and m_ResRows from the stored rates of m_AmoID, dropping whatever was typed.
// The inner join lists a rate only when its resource exists in sfc_resource.
void frmAmoResRate::LoadResList() {
  auto rs = std::make_shared<db::Recordset>();
  rs->Open("select pl_CO_AmoResRate.ResId as ResId,ResCode,Description," + ResTypeTextSql("ResType") +
               " as ResType,fResCostRate from pl_CO_AmoResRate inner join sfc_resource on "
               "pl_CO_AmoResRate.ResId=sfc_resource.ResId where cAmoID=N" + SqlQuote(m_AmoID),
           detail::SuiteConn(Name().c_str()), db::adOpenForwardOnly, db::adLockReadOnly);
  sgdResList.SetRedraw(false);
  sgdResList.ResetGrid();
  m_ResRows.clear();
  if (!rs->Eof()) {
    // While the rows are written, an event the grid raises must not be taken for user input;
    // sgdResList_CellDataCheck returns at once when m_Ready is false.
    m_Ready = false;
    int row = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      ++row;
      const std::string id = AmoResRateFieldText(*rs, "ResId");
      m_ResRows[id] = row;
      // Row 0 holds the headers, so the first record goes to row 1 and the grid needs one row more
      // than the record's number.
      sgdResList.SetRows(row + 1);
      sgdResList.SetTextMatrix(row, kColId, id);
      sgdResList.SetTextMatrix(row, kColCode, AmoResRateFieldText(*rs, "ResCode"));
      sgdResList.SetTextMatrix(row, kColName, AmoResRateFieldText(*rs, "Description"));
      sgdResList.SetTextMatrix(row, kAmoResRateColType, AmoResRateFieldText(*rs, "ResType"));
      const com::Variant rate = rs->Value("fResCostRate");
      // A NULL rate shows as a blank cell, which StoredRate turns into 0 at the next save.
      sgdResList.SetTextMatrix(row, kColRate, rate.IsNull() ? "" : com::Format(rate, RateFormat()).ToString());
      ShadeRow(row);
    }
    sgdResList.SetRow(1);
    m_Ready = true;
  }
  sgdResList.SetRedraw(true);
  sgdResList.SetCol(kColRate);
  // Freshly loaded rows are locked whatever the mode was; SetButtonState opens the grid again when
  // the form is editing.
  sgdResList.SetEditLock(true);
}

void frmAmoResRate::ShadeRow(int row) {
  // Name and type are greyed because FillResRow takes them from the chosen resource.
  for (int c = 0; c < sgdResList.Cols(); ++c)
    sgdResList.SetCellBackColor(row, c, c == kColName || c == kAmoResRateColType ? kHeldGrey : -1);
}

// ---- toolbar ----

void frmAmoResRate::Toolbar1_ButtonClick(ui::ToolbarButton& Button) {
  const std::string key = text::Lower(Button.Key());
  if (key == "print" || key == "preview" || key == "output") {
    PrintResList(key);
  } else if (key == "modify") {
    auto& g = G();
    // Refuses a login month before the current period: month 3 with period 4 is turned away, month
    // 4 goes on. This spares the user typing in vain; SaveResRates tests the period again, as it
    // may change during the edit.
    if (CurrentLogin(Name()).LoginMonth() < g.gCurPeriod) {
      ShowMessage(com::Variant(ClosedLoginPeriodText()));
      return;
    }
    // A grid that cannot take the focus must not keep the edit from starting.
    com::Try([&] { sgdResList.SetFocus(); });
    m_Editing = true;
    SetButtonState();
  } else if (key == "save") {
    SaveResRates();
    // Needed whatever the save returned: m_Editing is off after a success or a closed period and
    // still on after other failures.
    SetButtonState();
  } else if (key == "refresh") {
    LoadResList();
  } else if (key == "cancel") {
    // Reading the stored rows again is what undoes the edits, as they exist only in the grid until
    // a save.
    LoadResList();
    m_Editing = false;
    SetButtonState();
  } else if (key == "addline") {
    AddDataLine();
  } else if (key == "deleteline") {
    DelDataLine();
  } else if (key == "first" || key == "previous" || key == "next" || key == "last") {
    MoveFeeItem(key);
  } else if (key == "help") {
    // The key sent below goes to whatever has the focus, so the active control is focused first; a
    // failure to do so is ignored.
    com::Try([&] {
      if (ActiveControl()) ActiveControl()->SetFocus();
    });
    ui::SendKeys("{F1}");
  }
}

// A portal button runs the command of the Toolbar1 button with the same key. Calls with a flag
// other than 0 are ignored.
void frmAmoResRate::CTBCtrl1_ButtonKey(int flag, const std::string& key) {
  if (flag != 0) return;
  // Keys of the portal's own (exit, for one) have no button here.
  if (ui::ToolbarButton* b = Toolbar1.FindButton(key)) Toolbar1_ButtonClick(*b);
}

void frmAmoResRate::Form_KeyUp(int& KeyCode, int Shift) {
  // Copies are passed on, so whatever happens to them does not reach the caller's KeyCode.
  long key = KeyCode, shift = Shift;
  clsCAHelper::ShortCutCall(Toolbar1, key, shift);
}

// Turns m_Editing into the state of all controls: one group of buttons works during an edit, the
// other outside it. The help button is in neither list and so stays as it is. Call this after
// every change of m_Editing.
void frmAmoResRate::SetButtonState() {
  for (const char* key : {"save", "cancel", "addline", "deleteline"})
    Toolbar1.Buttons(key).SetEnabled(m_Editing);
  for (const char* key : {"print", "preview", "output", "modify", "first", "previous", "next", "last", "refresh"})
    Toolbar1.Buttons(key).SetEnabled(!m_Editing);
  // The item is fixed during an edit: a change would load other rows over the typed ones and
  // change the m_AmoID the save writes to.
  cboFeeItems.SetEnabled(!m_Editing);
  sgdResList.SetEditLock(!m_Editing);
  // The portal's toolbar shows the buttons as they now are.
  CTBCtrl1.RefreshVisible();
  CTBCtrl1.RefreshEnable();
}

// A move past either end of the items says where the list stands.
void frmAmoResRate::MoveFeeItem(const std::string& key) {
  // Setting the list index is the whole move, as the selection event then loads the rates. With
  // three items, "next" goes from index 0 to 1 and then 2, and at 2 the user is told so. A list
  // without items ends in the same messages.
  const int index = cboFeeItems.ListIndex(), last = cboFeeItems.ListCount() - 1;
  if (key == "first" || key == "previous") {
    if (index <= 0) return TellNothingToActOn("Norv.ca.tekvar.frmamoresrate.atfirst");
    cboFeeItems.SetListIndex(key == "first" ? 0 : index - 1);
  } else if (key == "next" || key == "last") {
    if (index >= last) return TellNothingToActOn("Norv.ca.tekvar.frmamoresrate.atlast");
    cboFeeItems.SetListIndex(key == "last" ? last : index + 1);
  }
}

void frmAmoResRate::PrintResList(const std::string& key) {
  // A grid with nothing but its header row has nothing to print.
  if (sgdResList.Rows() <= sgdResList.FixedRows()) return TellNothingToActOn();
  clsCAHelper::PrintProc(key, KITOLabel1, sgdResList, {com::Nothing(), ControlArg(KITOLabel2)});
}

// ---- grid ----

void frmAmoResRate::MoveColQuietly(int col) {
  // A refused value still pending is dropped, as a move made by code drops it; with the check
  // quiet it would otherwise slip into the cell.
  if (sgdResList.Editing()) sgdResList.CancelEdit();
  // m_Ready ends as true whatever it was before, so this must not be called inside a stretch that
  // needs the events to stay silent.
  m_Ready = false;
  sgdResList.SetCol(col);
  m_Ready = true;
}

bool frmAmoResRate::ListedElsewhere(const std::string& resId, int row) const {
  // A negative row asks whether the resource is listed at all. With resource 7 in row 3, the
  // answer is false for row 3 and true for row 5 or -1.
  auto it = m_ResRows.find(resId);
  return it != m_ResRows.end() && (row < 0 || it->second != row);
}

// Judges what was typed into a code or rate cell; other columns pass unexamined. An accepted code
// also fills the rest of its row. A refused code answers 1, a refused or empty rate answers 0, and
// accepted input leaves Answer as the grid passed it.
void frmAmoResRate::sgdResList_CellDataCheck(std::string& Text, int& Answer, int Row, int Col) {
  if (!m_Ready) return;
  if (Col == kColCode) {
    auto res = m_AmoResRate->GetResDataByCode(Text);
    if (!res) {
      Box("Norv.ca.tekvar.frmamoresrate.unknown", Text);
      Text.clear();
      Answer = 1;
      return;
    }
    const std::string id = AmoResRateFieldText(*res, "ResId");
    // A code already listed in this very row is accepted without filling the row again, because
    // FillResRow would set its rate back to 0.
    if (m_ResRows.count(id)) {
      if (ListedElsewhere(id, Row)) {
        Box("Norv.ca.tekvar.frmamoresrate.listed", Text);
        Answer = 1;
      }
      return;
    }
    // Being absent from this grid is not enough: m_AmoResRate is also asked about the resource
    // together with the current item.
    if (m_AmoResRate->GetResIDByUsed(res->Value("ResId").ToLong(), m_AmoID)) {
      Box("Norv.ca.tekvar.frmamoresrate.used", Text);
      Answer = 1;
      return;
    }
    FillResRow(Row, *res);
    // The cell ends up with the code as the resource record holds it, not as it was typed.
    Text = AmoResRateFieldText(*res, "ResCode");
  } else if (Col == kColRate) {
    // A rate is a number the rate column holds, not below 0; anything else is refused with a word
    // (an empty cell quietly, as it always was).
    const std::string rate = text::Trim(Text);
    if (rate.empty()) {
      Answer = 0;
      return;
    }
    // The same rule serves the reading and the refusal text, so the message states the limits that
    // were really applied.
    const db::NumberRule rule = RateRule();
    const db::TypedNumber number = db::ReadTypedNumber(rate, rule);
    // Tested before the general refusal, since a negative number has its own message.
    if (number.fault == db::NumberFault::kNegative) {
      Box("Norv.ca.tekvar.frmamoresrate.negative");
      Answer = 0;
    } else if (!number.ok()) {
      ShowMessage(com::Variant(RowFieldRefusal(std::to_string(Row), sgdResList.TextMatrix(0, kColRate),
                                               NumberRefusalText(number, rule))));
      Answer = 0;
    }
  }
}

// Puts a resource into a row and records it in m_ResRows. Whatever rate the row had is replaced by
// 0.
void frmAmoResRate::FillResRow(int Row, db::Recordset& res) {
  // Forgets the resource the row held before. If row 3 changes from resource 7 to 9, the entry for
  // 7 goes, so 7 can be chosen again elsewhere.
  for (auto it = m_ResRows.begin(); it != m_ResRows.end();) {
    if (it->second == Row) it = m_ResRows.erase(it);
    else ++it;
  }
  const std::string id = AmoResRateFieldText(res, "ResId");
  sgdResList.SetTextMatrix(Row, kColId, id);
  sgdResList.SetTextMatrix(Row, kColCode, AmoResRateFieldText(res, "ResCode"));
  sgdResList.SetTextMatrix(Row, kColName, AmoResRateFieldText(res, "Description"));
  sgdResList.SetTextMatrix(Row, kAmoResRateColType, AmoResRateFieldText(res, "ResType"));
  sgdResList.SetTextMatrix(Row, kColRate, "0");
  m_ResRows[id] = Row;
}

// Opens the resource selection from a code cell and fills the grid with the choice. When nothing
// is chosen, the cell and its text stay as they were.
void frmAmoResRate::sgdResList_BrowUser(std::string& Text, int Row, int Col) {
  if (Col != kColCode) return;
  auto& helper = CurrentCAHelper("clsCAHelper");
  // What is already typed narrows the selection: AB finds every code containing AB.
  const std::string filter = "ResCode like N'%" + SqlEscape(Text) + "%'";
  iface::RowCursorPtr chosen, classes;
  if (!helper.CallRefer("Resource_MM", Text, filter, chosen, classes) || !chosen) return;
  // The browse edit ends as it began: the rows are filled from the choice, not from the text typed
  // as a filter.
  if (sgdResList.Editing()) {
    // Ending the edit can raise the cell check, which must not judge the text put back here.
    m_Ready = false;
    sgdResList.TypeText(sgdResList.TextMatrix(sgdResList.EditRow(), sgdResList.EditCol()));
    sgdResList.EndEdit();
    m_Ready = true;
  }
  if (ApplyReferRows(Row, *chosen)) {
    MoveColQuietly(kColName);
    Text = sgdResList.TextMatrix(Row, kColCode);
  } else {
    // A row left with a blank code is passed over by SaveResRates.
    sgdResList.SetTextMatrix(Row, kColCode, "");
    Text.clear();
  }
}

// Fills the chosen resources into the grid from StartRow on and returns whether at least one was
// taken. A single choice that is refused as listed elsewhere or used is explained to the user; in
// a choice of several, unsuitable ones are skipped without a message.
bool frmAmoResRate::ApplyReferRows(int StartRow, iface::RowCursor& chosen) {
  if (chosen.EOF_()) return false;
  if (chosen.RecordCount() == 1) {
    const std::string code = chosen.Field("ResCode").ToString();
    auto res = m_AmoResRate->GetResDataByCode(code);
    if (!res) return false;
    const std::string id = AmoResRateFieldText(*res, "ResId");
    if (m_ResRows.count(id)) {
      if (ListedElsewhere(id, StartRow))
        Box("Norv.ca.tekvar.frmamoresrate.listedchoose", code);
      return false;
    }
    if (m_AmoResRate->GetResIDByUsed(res->Value("ResId").ToLong(), m_AmoID)) {
      Box("Norv.ca.tekvar.frmamoresrate.used", code);
      return false;
    }
    FillResRow(StartRow, *res);
    return true;
  }
  sgdResList.SetRedraw(false);
  bool filled = false;
  // The first accepted resource goes to StartRow whatever it holds, each later one to the next row
  // with a blank code, or to a new row. Starting at row 2 with row 3 taken and row 4 blank and
  // last, three resources land in rows 2, 4 and 5.
  int target = StartRow;
  for (chosen.MoveFirst(); !chosen.EOF_(); chosen.MoveNext()) {
    auto res = m_AmoResRate->GetResDataByCode(chosen.Field("ResCode").ToString());
    if (!res) continue;
    const std::string id = AmoResRateFieldText(*res, "ResId");
    // FillResRow records each resource at once, so one that appears twice in the choice is skipped
    // the second time.
    if (m_ResRows.count(id) || m_AmoResRate->GetResIDByUsed(res->Value("ResId").ToLong(), m_AmoID)) continue;
    if (filled) {
      int row = target;
      while (row < sgdResList.Rows() && !text::Trim(sgdResList.TextMatrix(row, kColCode)).empty()) ++row;
      if (row >= sgdResList.Rows()) {
        AddDataLine();
        row = sgdResList.Rows() - 1;
      }
      target = row;
    }
    FillResRow(target, *res);
    filled = true;
    ++target;
  }
  sgdResList.SetRedraw(true);
  return filled;
}

// Appends a row with rate 0. It enters m_ResRows only when a resource is filled in, and a row left
// without a code is not saved.
void frmAmoResRate::AddDataLine() {
  m_Ready = false;
  sgdResList.SetRows(sgdResList.Rows() + 1);
  const int row = sgdResList.Rows() - 1;
  sgdResList.SetTextMatrix(row, kColRate, "0");
  ShadeRow(row);
  m_Ready = true;
  MoveColQuietly(kColName);
}

// Removes the current row from the grid only; the stored rate goes with the next save. A row with
// a blank code is removed without a question.
void frmAmoResRate::DelDataLine() {
  const int row = sgdResList.Row();
  if (row < 1 || row > sgdResList.Rows() - 1) return TellNothingToActOn(kNoRowChosenKey);
  sgdResList.SetRedraw(false);
  const std::string code = text::Trim(sgdResList.TextMatrix(row, kColCode));
  if (!code.empty() &&
      ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmamoresrate.deleteline", code)),
                  static_cast<int16_t>(vbYesNo | vbQuestion | vbDefaultButton2)) != vbYes) {
    // Drawing was switched off before the question, so a refusal must switch it on again or the
    // grid would stop painting.
    sgdResList.SetRedraw(true);
    return;
  }
  // Keeps the map true to the grid, whose lower rows move up by one. Deleting row 2 from 7 in row
  // 1, 9 in row 2 and 4 in row 3 leaves 7 in row 1 and 4 in row 2.
  for (auto it = m_ResRows.begin(); it != m_ResRows.end();) {
    if (it->second == row) {
      it = m_ResRows.erase(it);
    } else {
      if (it->second > row) --it->second;
      ++it;
    }
  }
  // The grid keeps its header row: the last data row goes by shrinking the grid.
  if (sgdResList.Rows() == sgdResList.FixedRows() + 1) sgdResList.SetRows(sgdResList.FixedRows());
  else sgdResList.RemoveItem(row);
  sgdResList.SetRedraw(true);
}

// ---- saving and closing ----

std::string frmAmoResRate::ItemName() const {
  const std::string item = cboFeeItems.Text();
  const size_t bracket = item.find(']');
  return bracket == std::string::npos ? item : item.substr(bracket + 1);
}

// Replaces all rates of the current item with the rows of the grid. The edit ends on success and
// when the period proves closed; after any other failure m_Editing stays on and the typed rows
// remain for another try.
frmAmoResRate::SaveResult frmAmoResRate::SaveResRates() {
  // Closes the cell still being typed in, so that its value counts. If the grid keeps the edit
  // pending, the save stops before touching the database.
  if (sgdResList.EndEdit() == ui::kEditPending) {
    com::Try([&] { sgdResList.SetFocus(); });
    return SaveResult::EditPending;
  }
  std::shared_ptr<db::Connection> conn;
  // Tells the handler below whether there is something to roll back: it is true only between a
  // successful begin and a successful commit.
  bool inTransaction = false;
  try {
    conn = detail::SuiteConn();
    // The month's state is read where the rates are written, holding the database from that read to
    // the write: the login's month another session closed since "modify" is refused, and no close
    // comes between.
    conn->BeginTrans(db::TransactionMode::Write);
    inTransaction = true;
    RequireWritablePeriod(G().gLoginPeriod, false);
    // Deleting first makes removed rows disappear and lets the kept ones be inserted afresh. With
    // only the header left, this is the whole save and the item ends without rates.
    conn->Execute("delete from pl_CO_AmoResRate where cAmoID=N" + SqlQuote(m_AmoID), nullptr,
                  db::adExecuteNoRecords);
    std::shared_ptr<db::Recordset> rs;
    if (sgdResList.Rows() > 1) {
      rs = std::make_shared<db::Recordset>();
      // The condition is never true, so no rows are fetched; the recordset just supplies the three
      // columns for the rows added below.
      rs->Open("select cAmoID,ResId,fResCostRate from pl_CO_AmoResRate WHERE 1 <> 1", conn, db::adOpenStatic,
               db::adLockBatchOptimistic);
      for (int row = 1; row < sgdResList.Rows(); ++row) {
        if (text::Trim(sgdResList.TextMatrix(row, kColCode)).empty()) continue;
        rs->AddNew();
        rs->Fields("cAmoID") = com::Variant(m_AmoID);
        // The id comes from the hidden column that FillResRow or LoadResList wrote, not from
        // another look-up of the code.
        rs->Fields("ResId") = com::Variant(com::CLng(com::Variant(text::Trim(sgdResList.TextMatrix(row, kColId)))));
        rs->Fields("fResCostRate") = com::Variant(StoredRate(sgdResList.TextMatrix(row, kColRate)));
        rs->Update();
      }
    }
    conn->CommitTrans();
    inTransaction = false;
    Box("Norv.ca.tekvar.frmamoresrate.saved", ItemName());
    if (rs && rs->State() == db::adStateOpen) rs->Close();
    m_Editing = false;
    return SaveResult::Saved;
  } catch (const com::Error& e) {
    // A failing rollback is swallowed so that the original error is the one reported.
    if (inTransaction && conn) com::Try([&] { conn->RollbackTrans(); });
    if (!IsClosedPeriodRefusal(e)) {
      ShowSaveRefused(e.Description());
      return SaveResult::Failed;
    }
    // The rates can never be stored in this login: the list shows the stored ones again and the
    // form leaves its edit, so that closing it asks nothing more.
    ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmamoresrate.notsaved", ItemName(), e.Description())));
    LoadResList();
    m_Editing = false;
    return SaveResult::Failed;
  }
}

// Asks about saving only while an edit is open. Answering no lets the form close, and the typed
// rows are lost.
void frmAmoResRate::Form_QueryUnload(int& Cancel, int) {
  if (!m_Editing) return;
  if (ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmamoresrate.savequestion")), 36) == vbYes) {
    // A save that did not happen keeps the form open with its edits.
    Cancel = SaveResRates() == SaveResult::Saved ? 0 : 1;
    // A save refused for a closed period has already ended the edit, so the controls must follow;
    // the next attempt to close then asks nothing.
    if (Cancel) SetButtonState();
  } else {
    Cancel = 0;
  }
}

// Lets go of what Form_Load set up and releases the function under the code kept there.
void frmAmoResRate::Form_Unload(int&) {
  CTBCtrl1.SetBusiness(nullptr);
  m_AmoResRate.reset();
  m_ResRows.clear();
  ReleaseFunction(m_FuncCode);
}

void frmAmoResRate::ExitForm(int16_t& Cancel, int16_t& UnloadMode) {
  // The form is closed only after CanUnloadForm agrees.
  if (CanUnloadForm(*this, Cancel, UnloadMode)) ClosePortalForm(*this, false);
}

// Only the grid follows the window. It keeps 50 on the left and runs to the right edge; with its
// top at 1140 and an inner height of 6600 it becomes 5440 high, leaving 20 below.
void frmAmoResRate::Form_Resize() {
  sgdResList.SetLeft(50);
  sgdResList.SetWidth(ScaleWidth() - 50);
  sgdResList.SetHeight(ScaleHeight() - sgdResList.Top() - 20);
}

}  // namespace ca
