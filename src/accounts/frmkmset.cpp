// The shell of the account settings window: opening, tabs, modes, toolbar and keys, printing,
// deletion of a class row, layout, status bar and closing.
#include "accounts/frmkmset.h"

#include <algorithm>

#include "common/formhelpers.h"
#include "common/funcl.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/helpers.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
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

namespace ca {

namespace {

// Runs the settings window as three modes: browse, add and edit. SSTab1_Click points m_CurrentGrid
// at the chosen tab's grid and refills it, and the other methods work on that grid. Toolbar,
// portal buttons and shortcut keys all end in Toolbar1_ButtonClick, which takes the edit lock
// before a row is added, edited or deleted. ToBrowse gives the lock back and drops the snapshot
// that HasUnsavedEdits compares with. Both ways of closing by the user pass through ConfirmClose,
// which may save first.
constexpr const char* kCaptionKey = "Norv.ca.menu.CA010901";
constexpr long kHelpContext = 310501;
constexpr int kKeyP = 80, kKeyF5 = 116, kKeyF6 = 117, kKeyF8 = 119, kKeyDelete = 46;

// The key ties a row to SetButtonState, Form_KeyDown and Toolbar1_ButtonClick, which look buttons
// up by the same text, so a changed key must change there too.
struct ButtonDef {
  const char* key;
  const char* caption;   // its text's key
  const char* shortcut;  // shown after the caption in the tip
  const char* action;    // nullptr: a separator
};
// The order here is the order on the toolbar. Separators have empty captions, which are not looked
// up because their action is null.
constexpr ButtonDef kButtons[] = {
    {"print", "Norv.ca.tekvar.toolbar.print", "Ctrl+P", "print"},
    {"preview", "Norv.ca.tekvar.toolbar.preview", "", "print preview"},
    {"output", "Norv.ca.tekvar.toolbar.output", "", "Output"},
    {"s1", "", "", nullptr},
    {"add", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.addline.Caption", "F5", "add"},
    {"delete", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.deleteline.Caption", "Delete", "delete"},
    {"edit", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.modify.Caption", "F8", "modify"},
    {"save", "Norv.ca.tekvar.toolbar.save", "F6", "Save"},
    {"s2", "", "", nullptr},
    {"refresh", "Norv.ca.tekvar.toolbar.refresh", "", "refresh"},
    {"help", "Norv.ca.tekvar.toolbar.help", "", "help"},
};

// Indexed by tab number, so it needs one entry for each of the five tabs set in the constructor.
constexpr const char* kTabCaptions[] = {"Norv.ca.tekvar.frmkmset.tab0", "Norv.ca.tekvar.frmkmset.tab1",
                                        "Norv.ca.tekvar.frmkmset.tab2", "Norv.ca.tekvar.frmkmset.tab3",
                                        "Norv.ca.tekvar.frmkmset.tab4"};

}  // namespace

frmKMSet::frmKMSet() : ui::Form("frmKMSet") {
  SetWidth(11000);
  SetHeight(7500);
  SSTab1.SetTabs(5);
  LabTitle.GetFont().Bold = true;
  LabTitle.GetFont().Size = 15;
  Label1.SetContainer(&SSTab1, 0);
  Label1.Move(120, 420, 1000, 255);
  cmbCC.SetContainer(&SSTab1, 0);
  // Style 2 is VB's drop-down list: the user picks an entry and cannot type one, so the list index
  // can stand for a department.
  cmbCC.SetStyle(2);
  cmbCC.Move(1150, 360, 3000, 300);
  stb.SetHeight(300);
  // Each tab page holds its grid (the layout places them within the tabs).
  for (int t = 0; t < 5; ++t) GridOfTab(t).SetContainer(&SSTab1, t);

  OnLoad = [this] { Form_Load(); };
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  OnResize = [this] { ArrangeControls(); };
  OnActivate = [this] { ArrangeControls(); };
  OnKeyDown = [this](int& key, int shift) { Form_KeyDown(key, shift); };
  SSTab1.OnClick = [this](int previous) { SSTab1_Click(previous); };
  cmbCC.OnClick = [this] { cmbCC_Changed(); };
  cmbCC.OnChange = [this] { cmbCC_Changed(); };
  Toolbar1.OnButtonClick = [this](ui::ToolbarButton& b) { Toolbar1_ButtonClick(b); };
  CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string&) {
    CTBCtrl1_ButtonKey(kind, key);
  };
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });

  Grid0.OnBrowUser = [this](std::string& text, int row, int col) { Grid0_BrowUser(text, row, col); };
  Grid0.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
    Grid0_CellDataCheck(text, result, row, col);
  };
  // Grid1 and Grid4 share their handlers. The pointer g is captured by value, so each handler
  // keeps its own grid after the loop has ended.
  for (ui::SuperGrid* g : {&Grid1, &Grid4}) {
    g->OnBrowUser = [this, g](std::string& text, int row, int col) { ClassGrid_BrowUser(*g, text, row, col); };
    g->OnCellDataCheck = [this, g](std::string& text, int& result, int row, int col) {
      ClassGrid_CellDataCheck(*g, text, result, row, col);
    };
    g->OnCellDropDown = [this](int, int, ui::CellListItems& list) { ClassGrid_CellDropDown(list); };
  }
}

frmKMSet::~frmKMSet() = default;


// Creates the print control on first use and keeps it, so that later prints and exports work on
// the same object.
iface::PrintControl& frmKMSet::PrtCtrl() {
  if (!m_PrtCtrl) {
    m_PrtCtrl = iface::Make(iface::Services().printControl, "PrintControl");
    m_PrtCtrl->ReportName = "CA010901";
  }
  return *m_PrtCtrl;
}

// ---- opening ----

void frmKMSet::Form_Load() {
  m_StylePath = text::NativePath(CurrentLogin().BasePath() + "\\KCGL\\ReportStyle.xml");
  m_FuncCode = OpeningLock("CA010901");
  m_EditCode = EditLock("CA010901");
  // Silences cmbCC_Changed while the list is filled and its first entry chosen; otherwise those
  // steps could fill tab 0 before the form is ready.
  m_Loading = true;
  iface::Make(iface::Services().formHelper, "FormHelper")->PrepareForm(*this);
  const std::string caption = GetText(kCaptionKey);
  SetCaption(caption);
  LabTitle.SetCaption(caption);
  for (int t = 0; t < 5; ++t) SSTab1.SetTabCaption(t, GetText(kTabCaptions[t]));
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmkmset.costcentre"));
  // The form sees keys before the focused control does, which Form_KeyDown relies on for the
  // shortcuts.
  SetKeyPreview(true);
  SSTab1.SetTab(0);
  ShowTabGrid();
  // DeleteGridRow puts this name into its SQL, so it must name the table behind the grid on show.
  m_TableName = "pl_CO_InvCCode";
  m_Mode = kKmBrowse;
  ReadICYFTMethod();
  BuildToolbar();
  SetButtonState();
  SetupToolbar();
  ArrangeControls();
  InitGridColumns0();
  InitStatusBar();

  auto& g = G();
  // The department list is shared through G(), so it is loaded only when it is missing or empty.
  if (!g.gDeptsAll || g.gDeptsAll->Count() == 0) {
    if (!Registry().services.initDepts) NotAvailable("CA010901");
    Registry().services.initDepts();
  }
  cmbCC.Clear();
  // Runs parallel to the combo box: entry i of the list has the id m_DeptIds[i], so both are
  // cleared and filled together.
  m_DeptIds.clear();
  if (g.gDeptsAll) {
    for (const auto& dept : g.gDeptsAll->Items()) {
      cmbCC.AddItem(dept->Name());
      m_DeptIds.push_back(dept->Id());
    }
  }
  if (cmbCC.ListCount() > 0) cmbCC.SetListIndex(0);

  AddOutsourcingFeeItem();
  // Tabs 2 and 3 are hidden, not removed, so the numbering stays and tab 4 still belongs to Grid4.
  SSTab1.SetTabVisible(2, false);
  SSTab1.SetTabVisible(3, false);
  // The tab is already 0, so the switch runs by hand: tab 0 is filled once.
  SSTab1.SetTab(0);
  SSTab1_Click(0);
  // From here on a choice in the combo box refills the grid.
  m_Loading = false;
  SetHelpContextID(kHelpContext);
}

// Reduces the stored option to 0 or 1. A missing row or NULL gives 0, and so does "0", while "2"
// gives 1. If the value does not convert to a number, com::Try reports the failure and the trimmed
// text is compared with "0" instead.
void frmKMSet::ReadICYFTMethod() {
  auto& g = G();
  auto rs = CurrentSuiteDb("frmKMSet").Query(
      "select cvalue from accinformation where csysid like 'ca' and cname = 'ICYFTMethod' ");
  g.gICYFTMethod = 0;
  if (rs->Eof()) return;
  const com::Variant v = rs->AdoRecordset()->Value("cvalue");
  if (v.IsNull()) return;
  bool nonZero = false;
  if (com::Try([&] { nonZero = v.ToDouble() != 0; })) nonZero = text::Trim(v.ToString()) != "0";
  if (nonZero) g.gICYFTMethod = 1;
}

void frmKMSet::BuildToolbar() {
  for (const auto& b : kButtons) {
    // Each button has its own Try, so one that fails leaves the others in place.
    com::Try([&] {
      const std::string caption = b.action ? GetText(b.caption) : std::string();
      // Style 3 is a separator and 0 an ordinary push button.
      auto& button = Toolbar1.AddButton(-1, b.key, caption, b.action ? 0 : 3);
      // The tip joins caption and shortcut, as in "Save F6"; without a shortcut it is the caption
      // alone.
      button.SetToolTipText(*b.shortcut ? caption + " " + b.shortcut : caption);
    });
  }
}

// Makes CTBCtrl1 the visible mirror of Toolbar1. The tags are set before the toolbar is handed
// over, and only then is the original hidden. Toolbar1 remains the working object: it holds the
// enabled states, and its height still drives the layout.
void frmKMSet::SetupToolbar() {
  com::Try([&] { Toolbar1.SetStyle(1); });
  com::Try([&] {
    // A variant that holds no object gives null instead of failing.
    const com::Variant& business = G().gBusiness;
    CTBCtrl1.SetBusiness(business.IsObject() ? business.Obj() : nullptr);
  });
  for (const auto& b : kButtons) {
    if (!b.action) continue;
    com::Try([&] { Toolbar1.Buttons(b.key).SetTag(CreateToolbarTag(b.action, "IDEAL", "PortalToolbar")); });
  }
  com::Try([&] { CTBCtrl1.SetToolbar(&Toolbar1); });
  com::Try([&] { CTBCtrl1.SetDisplayStyle(2); });
  com::Try([&] { Toolbar1.SetVisible(false); });
  com::Try([&] { CTBCtrl1.SetVisible(true); });
  com::Try([&] { CTBCtrl1.RefreshEnable(); });
}

void frmKMSet::InitStatusBar() {
  // Clearing first keeps a second call from doubling the panels.
  stb.ClearPanels();
  auto& login = CurrentLogin();
  auto& db = stb.AddPanel(-1, "DB", GetText("Norv.ca.tekvar.frmkmset.account", login.AccountId(), login.AccountName()));
  db.Width = 5000;
  auto& user = stb.AddPanel(-1, "userid", GetText("Norv.ca.tekvar.frmkmset.user", login.UserId()));
  user.Width = 4000;
  // SetRecordCount finds this panel by its key "record".
  stb.AddPanel(-1, "record", "").Width = 4000;
  stb.AddPanel(-1, "", GetText("Norv.ca.tekvar.frmkmset.panel")).Width = 2000;
}

void frmKMSet::SetRecordCount(int rows) {
  com::Try([&] { stb.Panels("record").Text = GetText("Norv.ca.tekvar.frmkmset.records", rows); });
}

// ---- tabs and modes ----

ui::SuperGrid& frmKMSet::GridOfTab(int tab) {
  ui::SuperGrid* grids[] = {&Grid0, &Grid1, &Grid2, &Grid3, &Grid4};
  // A number outside 0 to 4 falls back to Grid0, so the result is a valid grid for any input.
  return *grids[tab < 0 || tab > 4 ? 0 : tab];
}

// Ignores the previous tab and reads the current one, so Form_Load can call it by hand with 0. Tab
// 0 has a fill of its own; the others set up their columns before their rows.
void frmKMSet::SSTab1_Click(int) {
  const int tab = SSTab1.Tab();
  if (tab == 0) {
    FillCBGrid();
    m_CurrentGrid = &Grid0;
  } else {
    m_CurrentGrid = &GridOfTab(tab);
    InitGridColumns(*m_CurrentGrid, static_cast<int16_t>(tab));
    FillGrid(*m_CurrentGrid, "");
  }
  // Comes after m_CurrentGrid is set, because it also sets the edit lock of that grid.
  SetButtonState();
  ShowTabGrid();
}

void frmKMSet::ShowTabGrid() {
  for (int t = 0; t < 5; ++t) GridOfTab(t).SetVisible(t == SSTab1.Tab());
}

// Derives every button from the mode and the tab. In edit mode on a class tab, for example, only
// save and help are enabled; in add mode add and delete are too.
void frmKMSet::SetButtonState() {
  const bool browse = m_Mode == kKmBrowse, add = m_Mode == kKmAdd;
  auto enable = [&](const char* key, bool on) { com::Try([&] { Toolbar1.Buttons(key).SetEnabled(on); }); };
  for (const char* key : {"print", "preview", "output", "edit", "refresh"}) enable(key, browse);
  // Rows are added one after another until the save stores them together.
  enable("add", browse || add);
  enable("delete", browse || add);
  enable("save", !browse);
  enable("help", true);
  com::Try([&] {
    // In browse mode the cells are locked against typing; add and edit open them.
    if (m_CurrentGrid) m_CurrentGrid->SetEditLock(browse);
  });
  // Tab 0 has no adding or deleting of rows. This must follow the general rules above, which would
  // switch both buttons on again.
  if (SSTab1.Tab() == 0) {
    enable("add", false);
    enable("delete", false);
  }
  com::Try([&] { CTBCtrl1.RefreshVisible(); });
  // The mirror shows the enabled states too, so the portal's buttons follow the mode.
  com::Try([&] { CTBCtrl1.RefreshEnable(); });
}

// While rows are being added or edited, only the current tab and not the cost centre list can be
// used, since switching either would refill a grid and lose the entries.
void frmKMSet::SetTabEnabled(long mode) {
  try {
    if (mode == kKmAdd || mode == kKmEdit) {
      for (int t = SSTab1.Tabs() - 1; t >= 0; --t) SSTab1.SetTabEnabled(t, false);
      SSTab1.SetTabEnabled(SSTab1.Tab(), true);
      cmbCC.SetEnabled(false);
    } else {
      for (int t = 0; t < SSTab1.Tabs(); ++t) SSTab1.SetTabEnabled(t, true);
      cmbCC.SetEnabled(true);
    }
  } catch (const com::Error& e) {
    // A source starting with "***" already names the method where the error arose and is kept; any
    // other is replaced by this method's name.
    const bool named = e.Source().rfind("***", 0) == 0;
    throw com::Error(e.Number(), e.Description(), named ? e.Source() : "***Sub SetTabEnabled of Form frmKMSet", e.Sql());
  }
}

// Drops whatever is unsaved: it returns to browse mode first, then rebuilds columns and rows. It
// does not touch the enabling of the tabs, so DeleteGridRow calls SetTabEnabled after it.
void frmKMSet::RefreshGrid() {
  ToBrowse();
  if (SSTab1.Tab() == 0) {
    InitGridColumns0();
    FillCBGrid();
  } else if (m_CurrentGrid) {
    InitGridColumns(*m_CurrentGrid, static_cast<int16_t>(SSTab1.Tab()));
    FillGrid(*m_CurrentGrid, "");
  }
  SetButtonState();
}

void frmKMSet::cmbCC_Changed() {
  if (m_Loading) return;
  FillCBGrid();
}

// ---- the edit lock ----

bool frmKMSet::TakeEditLock() {
  // A refused lock leaves the flag and the mode as they were, and callers stop there.
  if (!ApplyFunction(m_EditCode)) return false;
  m_EditLockHeld = true;
  return true;
}

void frmKMSet::ReleaseEditLock() {
  ReleaseFunction(m_EditCode);
  m_EditLockHeld = false;
}

// The lock is released only if held, so calling this in browse mode is harmless. Buttons and tabs
// are left to the caller.
void frmKMSet::ToBrowse() {
  m_Mode = kKmBrowse;
  m_Snapshot.clear();
  if (m_EditLockHeld) ReleaseEditLock();
}

// Flattens the grid into one list for comparison, with the row count first and the heading left
// out. Two data rows of three columns give "3" and six texts, seven entries in all.
std::vector<std::string> frmKMSet::GridCells() const {
  std::vector<std::string> cells;
  if (!m_CurrentGrid) return cells;
  const ui::SuperGrid& g = *m_CurrentGrid;
  cells.push_back(std::to_string(g.Rows()));
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 0; c < g.Cols(); ++c) cells.push_back(g.TextMatrix(r, c));
  return cells;
}

void frmKMSet::TakeSnapshot() { m_Snapshot = GridCells(); }

// Add mode counts as unsaved even if nothing was typed in the new row. In edit mode the cells
// decide, so a value changed and then changed back is no edit.
bool frmKMSet::HasUnsavedEdits() const {
  if (m_Mode == kKmBrowse) return false;
  return m_Mode == kKmAdd || GridCells() != m_Snapshot;
}

// ---- toolbar and keys ----

void frmKMSet::Toolbar1_ButtonClick(ui::ToolbarButton& Button) {
  const std::string key = Button.Key();
  if (key == "print" || key == "preview" || key == "output") {
    PrintCurrent(key);
  } else if (key == "add") {
    // A further row in add mode works under the lock the first one took.
    if (m_EditLockHeld || TakeEditLock()) AddGridRow();
  } else if (key == "edit") {
    // The lock comes first: without it the window stays in browse mode with its cells locked.
    if (TakeEditLock()) BeginEdit();
  } else if (key == "delete") {
    // A tab without rows, or none chosen: nothing to delete, and the user is told so.
    if (!m_CurrentGrid || m_CurrentGrid->Row() < 1 || m_CurrentGrid->Row() >= m_CurrentGrid->Rows())
      return TellNothingToActOn(kNoRowChosenKey);
    // In add mode the lock is already held for the added row; in browse mode it is taken around
    // the deletion alone.
    if (!m_EditLockHeld && !TakeEditLock()) return;
    DeleteGridRow();
    // Needed when the user answers No, as the lock taken above is then still held. After a
    // deletion RefreshGrid has already released it through ToBrowse.
    if (m_Mode == kKmBrowse && m_EditLockHeld) ReleaseEditLock();
  } else if (key == "save") {
    Save();
  } else if (key == "refresh") {
    RefreshGrid();
  } else if (key == "help") {
    com::Try([&] {
      // F1 is sent as a keystroke, so the focus is set first to the control it is meant for.
      if (ui::Control* c = ActiveControl()) c->SetFocus();
    });
    ui::SendKeys("{F1}");
  }
}

// Returns no result; ConfirmClose reads success from m_Mode being back at browse.
void frmKMSet::Save() {
  if (SSTab1.Tab() == 0) {
    ExecSave0();
  } else if (m_CurrentGrid) {
    ExecSave(*m_CurrentGrid);
  }
}

void frmKMSet::CTBCtrl1_ButtonKey(int kind, const std::string& key) {
  if (kind != 0) return;
  // A key that Toolbar1 does not know is ignored.
  if (ui::ToolbarButton* b = Toolbar1.FindButton(key)) Toolbar1_ButtonClick(*b);
}

// Maps a key to its button and presses it only if it is enabled, so the shortcuts follow the mode.
// Delete pressed during an edit, for example, deletes no row, as that button is then off.
void frmKMSet::Form_KeyDown(int& KeyCode, int Shift) {
  const char* button = nullptr;
  if (KeyCode == kKeyP && Shift == ui::vbCtrlMask) button = "print";
  else if (Shift == 0 && KeyCode == kKeyF5) button = "add";
  else if (Shift == 0 && KeyCode == kKeyF8) button = "edit";
  else if (Shift == 0 && KeyCode == kKeyDelete) button = "delete";
  else if (Shift == 0 && KeyCode == kKeyF6) button = "save";
  if (!button) return;
  com::Try([&] {
    ui::ToolbarButton& b = Toolbar1.Buttons(button);
    if (b.Enabled()) Toolbar1_ButtonClick(b);
  });
}

// Output exports the grid directly, while print and preview first have PrintGrid prepare it and
// stop if that returns false. Suite errors are shown as a message and go no further.
void frmKMSet::PrintCurrent(const std::string& key) {
  if (!m_CurrentGrid) return TellNothingToActOn();
  try {
    auto& login = CurrentLogin();
    if (key == "output") {
      ExportGrid(PrtCtrl(), *m_CurrentGrid, "CA0181", G().gLogin, LabTitle.Caption(), m_StylePath,
                 com::Variant(2), com::Variant(Name()));
      return;
    }
    if (!PrintGrid(PrtCtrl(), *m_CurrentGrid, "CA0181", LabTitle.Caption(), com::Variant(login.AccountName()),
                   com::Variant(login.UserName()), m_StylePath, com::Variant(1)))
      return;
    if (key == "print") PrtCtrl().PrintOut();
    else PrtCtrl().Preview();
  } catch (const com::Error& e) {
    ShowKmMessage(e.Description());
  }
}

// ---- rows of the class tabs ----

void frmKMSet::AddGridRow() {
  if (!m_CurrentGrid) return;
  auto& grid = *m_CurrentGrid;
  // Only the first added row takes a snapshot; a later one would record the unsaved rows as if
  // they had been there from the start.
  if (m_Mode == kKmBrowse) TakeSnapshot();
  // The row count before adding is the index of the new row: with a heading and three rows it is
  // 4, and the row is numbered 4.
  const int n = grid.Rows();
  grid.AddRow(std::to_string(n));
  grid.SetRow(n);
  grid.SetTextMatrix(n, 0, std::to_string(n));
  SetGridColumnColor(3, grid, kReadOnlyColumnColour);
  grid.SetTextMatrix(n, 1, KmTypeText(false));
  m_Mode = kKmAdd;
  SetButtonState();
  SetTabEnabled(kKmAdd);
}

// Expects the caller to hold the edit lock. The snapshot is taken before the cells are unlocked,
// so it holds the values as loaded.
void frmKMSet::BeginEdit() {
  TakeSnapshot();
  m_Mode = kKmEdit;
  SetButtonState();
  SetTabEnabled(kKmEdit);
}

// Deletes the chosen row after a question, from the table if it was stored and from the grid in
// either case. The box style 324 is 4 for Yes and No, 64 for the information icon and 256 for the
// second button as default.
void frmKMSet::DeleteGridRow() {
  if (!m_CurrentGrid) return;
  auto& grid = *m_CurrentGrid;
  const int r = grid.Row();
  // The last column holds the AutoID; it is empty for a row that was added and not saved, and such
  // a row needs no SQL.
  const std::string autoId = text::Trim(grid.TextMatrix(r, grid.Cols() - 1));
  // Yes and No with No as the default.
  if (LangMsgBox(GetText("Norv.ca.tekvar.frmkmset.deleterow", r), 324, GetText("Norv.ca.tekvar.frmredept.01552")) != vbYes)
    return;
  if (r > 0) {
    if (!autoId.empty()) {
      // The key is a number; a text that is none cannot name a row.
      CurrentConn("frmKMSet").Execute("Delete From " + m_TableName + " Where AutoID=" +
                                      std::to_string(com::CLng(com::Variant(autoId))));
    }
    // The grid keeps its header row: its last data row goes by shrinking the grid.
    if (grid.Rows() == grid.FixedRows() + 1) grid.SetRows(grid.FixedRows());
    else grid.RemoveRow(r);
    // The row above becomes the current one: after deleting row 3 it is row 2, and after row 1 it
    // is the heading, which the delete button does not accept.
    if (r - 1 >= 0 && r - 1 < grid.Rows()) grid.SetRow(r - 1);
    // Closes the gap in the numbers shown in column 0.
    for (int row = 1; row < grid.Rows(); ++row) grid.SetTextMatrix(row, 0, std::to_string(row));
  }
  // Other rows added and not saved yet stay, and so does add mode; a reload would drop them.
  if (m_Mode == kKmAdd)
    for (int row = 1; row < grid.Rows(); ++row)
      if (text::Trim(grid.TextMatrix(row, grid.Cols() - 1)).empty()) {
        SetButtonState();
        return;
      }
  // Reached when no unsaved row is left, so the reload loses nothing that was added.
  m_Mode = kKmBrowse;
  RefreshGrid();
  SetButtonState();
  SetTabEnabled(kKmBrowse);
}

// ---- layout and closing ----

void frmKMSet::ArrangeControls() {
  const long w = ScaleWidth(), h = ScaleHeight();
  com::Try([&] { Toolbar1.SetTop(0); });
  com::Try([&] { CTBCtrl1.Move(0, 0, w, Toolbar1.Height()); });
  com::Try([&] {
    LabTitle.SetTop(Toolbar1.Top() + Toolbar1.Height());
    LabTitle.SetLeft(static_cast<long>(0.4 * static_cast<double>(w)));
  });
  com::Try([&] {
    const long top = LabTitle.Top() + LabTitle.Height() + 100;
    // What remains under the title less the status bar: a height of 7000 with top at 1000 and a
    // bar of 300 gives 5700. A window that ends above top gives 0.
    SSTab1.Move(0, top, w, h < top ? 0 : h - top - stb.Height());
  });
  // Each grid ends within its tab (from its own top), not over the status bar below the tabs.
  com::Try([&] {
    const long top = cmbCC.Top() + cmbCC.Height() + 30;
    // Tab 0's grid starts below the cost centre list; max keeps the height from going negative in
    // a small window.
    Grid0.Move(0, top, SSTab1.Width(), std::max(0L, SSTab1.Height() - top - 30));
  });
  com::Try([&] {
    // 530 is the top of 500 plus a margin of 30 below.
    Grid1.Move(0, 500, SSTab1.Width(), std::max(0L, SSTab1.Height() - 530));
    for (ui::SuperGrid* g : {&Grid2, &Grid3, &Grid4})
      g->Move(Grid1.Left(), Grid1.Top(), Grid1.Width(), Grid1.Height());
  });
  com::Try([&] {
    for (int t = 0; t < 5; ++t) {
      auto& g = GridOfTab(t);
      g.SetBackColor(0xFFFFFF);
      // VB colours put blue in the highest byte, so 0xFFE4C6 is blue FF, green E4, red C6: a light
      // blue.
      g.SetBackColorSel(0xFFE4C6);
      g.SetGridColor(ui::kColorButtonFace);
    }
  });
}

// The user's close box asks; the portal's close asks in ExitForm; an unload in code does not.
void frmKMSet::Form_QueryUnload(int& Cancel, int UnloadMode) {
  if (UnloadMode == ui::vbFormControlMenu && !ConfirmClose()) Cancel = 1;
}

// Returns true if the window may close. In browse mode, or once ExitForm has its answer, there is
// no question.
bool frmKMSet::ConfirmClose() {
  if (m_CloseConfirmed || m_Mode == kKmBrowse) return true;
  // A cell still in edit ends first, so that its text counts; one that cannot end keeps the window.
  if (m_CurrentGrid && m_CurrentGrid->EndEdit() == ui::kEditPending) return false;
  if (!HasUnsavedEdits()) return true;
  return AskSaveBeforeClose(GetText("Norv.ca.frmKMSet.SaveBeforeClose"), GetText("Norv.ca.menu.CA010901"), [this] {
    Save();
    // Stored: back in browse mode. Refused or failed: the rows stay and so does the window.
    return m_Mode == kKmBrowse;
  });
}

// Releases the window's own lock and the edit lock whatever the mode, so that an unload in code
// leaves neither behind.
void frmKMSet::Form_Unload(int&) {
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  ReleaseFunction(m_FuncCode);
  ReleaseFunction(m_EditCode);
  m_EditLockHeld = false;
}

void frmKMSet::ExitForm(int16_t& Cancel, int16_t& UnloadMode) {
  // A refused close is reported to the caller through both reference arguments, and the window
  // stays open.
  if (!ConfirmClose()) {
    Cancel = 1;
    UnloadMode = 1;
    return;
  }
  // Set around the closing so that a query for unload raised by it does not ask a second time;
  // reset afterwards so that a later close asks again.
  m_CloseConfirmed = true;
  ClosePortalForm(*this, false);
  m_CloseConfirmed = false;
  Cancel = 0;
  UnloadMode = 0;
}

}  // namespace ca
