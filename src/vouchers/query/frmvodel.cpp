/*
 * Shows the ledger vouchers that came from CA for a year and a range of periods, one grid row a
 * voucher, and runs the commands on the row the cursor is on. Startup builds the window step by
 * step and ends by filling the list; after that every button, key and double click ends in
 * RunButton. A command reads its voucher back out of the grid's cells, so the grid is the state
 * the commands share, and what it shows may be older than the ledger. For that reason the editing
 * and deleting commands look the voucher up again, ask the ledger, take the "edit" lock and
 * refresh the list afterwards.
 */
#include "vouchers/query/frmvodel.h"

#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "formservice/frmwait.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/interactions.h"
#include "portal/hosting.h"
#include "portal/printsettings.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/reopen.h"
#include "vouchers/common/voucherlayout.h"
#include "vouchers/common/voucherprint.h"
#include "vouchers/query/internal.h"
#include "common/colours.h"

namespace ca {

namespace {


// One toolbar entry. The entry at array position i - 1 becomes button i, and the vodel index
// constants used by RunButton rely on that, so an entry inserted or removed here shifts the index
// of those behind it.
struct VodelButtonDef {
  const char* key;  // nullptr: placeholder (index 1) or separator
  const char* caption;  // text key
  const char* action;
  // Position in kVodelImages counted from 1: 10 for "print" is the tenth entry there. 0 goes with
  // the entries that have no key and get no image.
  int image;
};

// Toolbar3 in index order (1-based).
const VodelButtonDef kVodelButtons[vodel::kButtonCount] = {
    {nullptr, nullptr, nullptr, 0},
    {"print", "Norv.ca.tekvar.toolbar.print", "print", 10},
    {"Preview", "Norv.ca.tekvar.toolbar.preview", "print preview", 11},
    {"ToFile", "Norv.ca.tekvar.toolbar.output", "export", 12},
    {nullptr, nullptr, nullptr, 0},
    {"Refresh", "Norv.ca.tekvar.toolbar.refresh", "refresh", 5},
    {nullptr, nullptr, nullptr, 0},
    {"Find", "Norv.ca.tekvar.toolbar.query", "search", 3},
    {"Edit", "Norv.CA.tekvar.frmProperty.Command1.Caption", "edit", 6},
    {"delete1", "Norv.ca.tekvar.toolbar.delete", "delete", 4},
    {"cx", "Norv.ca.tekvar.frmvodel.02868", "Cancel settlement", 7},
    {nullptr, nullptr, nullptr, 0},
    {"Dept", "Norv.ca.tekvar.frmvodel.02869", "bill", 8},
    {"vouch", "Norv.ca.tekvar.frmoff.01683", "Execute", 9},
    {nullptr, nullptr, nullptr, 0},
    {"Help", "Norv.ca.tekvar.toolbar.help", "help", 2},
    {"Exit", "Norv.ca.tekvar.toolbar.exit", "exit", 1},
};

struct ImageDef {
  const char* picture;
  const char* key;  // the image's key is the text of this key
};

// The order is what the image numbers in kVodelButtons refer to; a new picture belongs at the end,
// or the numbers have to be changed with it.
const ImageDef kVodelImages[] = {
    {"exit", "Norv.ca.tekvar.frmar.00083"},          {"help", "Norv.ca.tekvar.frmar.00081"},
    {"query", "Norv.ca.tekvar.frmar.00079"},         {"delete", "Norv.ca.tekvar.frmdefclass.00921"},
    {"refresh", "Norv.ca.tekvar.frmdefquota.00985"}, {"modify", "Norv.ca.tekvar.frmdefclass.00907"},
    {"icon 200", "Norv.ca.tekvar.frmvodel.02868"},   {"bill", "Norv.ca.tekvar.frmvodel.02869"},
    {"vouch", "Norv.ca.tekvar.frmoff.01683"},        {"print", "Norv.ca.tekvar.frmar.00071"},
    {"preview", "Norv.ca.tekvar.frmar.00073"},       {"output", "Norv.ca.tekvar.frmar.00077"},
};

const char* const kTitleKeys[vodel::kColCount] = {
    "Norv.ca.tekvar.frmvodel.02855", "Norv.ca.tekvar.frmvodel.02856", "Norv.ca.tekvar.frmvofin.02214",
    "Norv.ca.tekvar.frmvodel.02858", "Norv.ca.tekvar.frmvodel.02859", "Norv.ca.tekvar.frmvodel.02860",
    "Norv.ca.tekvar.frmvodel.02861"};
// In the same column order as kTitleKeys. The third column has width 0: it takes no room on the
// screen but its cells are still filled and read.
const long kWidths[vodel::kColCount] = {1000, 1000, 0, 1600, 1600, 1600, 800};

// Month and day carry no leading zero, so 5 March 2024 becomes "2024-3-5"; Null and Empty become
// an empty text. OpenLines cuts the month out of this text by its hyphens, so the format cannot be
// changed here alone.
std::string VodelDateText(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return "";
  return com::CStr(com::Format(com::CDate(v), "yyyy-m-d"));
}

}  // namespace

namespace vodel {

std::string Title() { return GetText(kTitleKey); }

// The deletion's checks reach the database through this same function as its transaction does, so
// the checks repeated inside the transaction are read on the connection that holds it.
db::Connection& HoldConn() {
  // The module connection serves until one is held.
  return G().gHoldConn ? CurrentHoldConn() : CurrentConn("gHoldConn");
}

// A call that yields no recordset counts as no row. The recordset is closed before the answer is
// returned, so the connection is free for the next statement; a database error passes through to
// the caller's step.
bool HasRow(const std::string& sql) {
  auto rs = HoldConn().Execute(sql);
  const bool found = rs && !rs->Eof();
  if (rs) rs->Close();
  return found;
}

std::string FieldText(db::Recordset& rs, const char* name) {
  com::Variant v = rs.GetField(name).Value();
  return v.IsNull() || v.IsEmpty() ? "" : com::CStr(v);
}

// With listedOnly the rows must also meet the iflag condition of ListQuery, so a voucher voided
// since the list was read is not found. Both branches close the parenthesis opened after "where".
std::string VoucherQuery(const std::string& number, const std::string& kind, bool listedOnly) {
  return "select * from GL_accvouch where (coutsysname=N'CA' and coutno_id=N'" + SqlEscape(number) +
         "' and coutsign=N'" + SqlEscape(kind) + "'" + (listedOnly ? " and (iflag is null or iflag=2))" : ")");
}

namespace {
}  // namespace

// A voucher made with one voucher per kind is labelled with the lines' kind: named as the
// generation names the kinds.
std::string KindText(const std::string& stored) {
  // An answer equal to the trimmed input means that the text service has no name for the kind;
  // only then is the kindKindNames table asked.
  const std::string shown = CurrentTextService().Lookup("", 3, {com::Variant("enum_ca_coutsign"), com::Variant(stored)});
  return shown != text::Trim(stored) ? shown : ShownName(kKindNames, shown);
}

// The way back from KindText: the grid holds only the shown name, while the queries need the
// stored kind. A text that the service returns unchanged is looked up in kKindNames instead.
std::string StoredKind(const std::string& shown) {
  const std::string trimmed = text::Trim(shown);
  const std::string stored = CurrentTextService().Lookup("", 4, {com::Variant("enum_ca_coutsign"), com::Variant(trimmed)});
  return stored != trimmed ? stored : StoredName(kKindNames, trimmed);
}

}  // namespace vodel

frmvodel::frmvodel() : Form("frmvodel") {
  SetCaption(GetText("Norv.ca.tekvar.frmvofin.01914"));
  SetKeyPreview(true);
  // KITOToolbar1 is handed this toolbar in Startup and sends its keys back to these buttons, so
  // Toolbar3 serves as the store of buttons and their states without being shown itself.
  Toolbar3.SetVisible(false);
  Label14.SetContainer(&Picture1);
  Label14.SetCaption(Caption());
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Combo1, &Combo2, &Text3, &Frame1})
    c->SetContainer(&Picture1);
  Text3.SetCaption("-");
  Combo1.SetStyle(2);
  Combo2.SetStyle(2);
  Picture1.SetHeight(600);
  // The design's geometry (twips): the period range at the left of the panel under the toolbar,
  // the title centred in it (by the layout), the separator along its foot.
  Combo1.Move(240, 150, 900, 300);
  Text3.Move(1200, 180, 240, 255);
  Combo2.Move(1500, 150, 900, 300);
  Label14.Move(2616, 90, 2400, 420);
  Frame1.Move(0, 555, kVoucherListMinWidth, 30);
  ConfigureDbErrors(m_DbErrors, QueryWindowSettings());
  for (const VodelButtonDef& b : kVodelButtons) {
    if (!b.key) {
      // The first entry is the hidden placeholder; the others separate groups.
      auto& button = Toolbar3.AddButton(-1, "", "", Toolbar3.ButtonCount() == 0 ? 4 : 3);
      // The placeholder has to stay in the collection, because removing it would move every later
      // button down by one index.
      if (button.Index() == vodel::kPlaceholder) button.SetVisible(false);
      continue;
    }
    Toolbar3.AddButton(-1, b.key, GetText(b.caption));
  }
  auto& exitButton = Toolbar3.Buttons(vodel::kExit);
  exitButton.SetEnabled(false);
  exitButton.SetVisible(false);

  Expose("gOpen", gOpen);
  Expose("subshow", [this] { subshow(); });
  Expose("printtable", [this] { printtable(); });
  Expose("printpreview", [this] { printpreview(); });
  Expose("PrintToFile", [this] { PrintToFile(); });
  Expose("SetTBStyle", [this] { SetTBStyle(); });
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });

  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  OnKeyUp = [this](int& keyCode, int shift) { Form_KeyUp(keyCode, shift); };
  SGD1.OnAfterClick = [this] { SGD1_AfterClick(); };
  SGD1.OnDblClick = [this] { SGD1_DblClick(); };
  // A period change refills the list once the load has set both periods.
  Combo1.OnClick = [this] {
    // Filling the combos in Startup sets their list index as well, and without this guard the list
    // could be read while only one of the two periods is set.
    if (m_Loaded) subshow();
  };
  Combo2.OnClick = [this] {
    if (m_Loaded) subshow();
  };
  Toolbar3.OnButtonClick = [this](ui::ToolbarButton& b) { Toolbar3_ButtonClick(b); };
  KITOToolbar1.OnButtonKey = [this](int flag, const std::string& key, const std::string&) {
    KITOToolbar1_ButtonKey(flag, key);
  };
}

bool frmvodel::HandleDbError(long number, const std::string& message, const std::string& title) {
  return m_DbErrors.HandleDbError(number, message, title);
}

// A step may be run again from its beginning after a wait for a lock, so whatever it collects must
// be reset inside it. That is why the steps here clear their texts, combos and grid rows first.
// False means that the step was given up and the caller has to stop.
bool frmvodel::RunStep(const std::function<void()>& step) { return m_DbErrors.RunStep(step, vodel::Title()); }

// ---- load, unload, resize ----------------------------------------------------------------------

void frmvodel::Form_Load() {
  com::Try([] {
    com::Variant out;
    if (G().gTextService) CurrentTextService().SetSystem("CA", out);
  });
  ui::Form* self = this;
  std::string prefix;
  InitFormText(self, prefix, "");
  Startup();
}

// Returns false at the first step that is given up, after giveUp has undone the wait window and
// the mouse pointer. The order matters: the grid columns and the toolbar must exist before
// FillList, which writes cells and then switches buttons.
bool frmvodel::Startup() {
  bool waiting = false;
  // Closes the wait window only if it was really shown; waiting turns true after Wait has returned
  // and false again once the window has been closed.
  auto giveUp = [&] {
    if (waiting) com::Try([] { ClosePortalForm(WaitWindow(), false); });
    SetMousePointer(0);
    return false;
  };
  if (!RunStep([&] {
        const com::Variant& business = G().gBusiness;
        KITOToolbar1.SetBusiness(business.IsObject() ? business.Obj() : nullptr);
        SetTitleLabelStyle(Label14);
      }))
    return giveUp();
  Picture2.SetHeight(0);
  SetIcon("1");
  gOpen = false;
  if (!RunStep([&] {
        WaitWindow().Wait(nullptr);
        waiting = true;
        ui::DoEvents();
      }))
    return giveUp();
  Move(0, 0, kVoucherListMinWidth, kVoucherListMinHeight);
  if (!RunStep([&] { gg = iface::Make(iface::Services().glVoucherService, "GlVoucherService"); }))
    return giveUp();
  // The handler holds this window's pointer, which is why Form_Unload takes it off before letting
  // the service go.
  gg->OnSave = [this](iface::RowCursorPtr& rst, bool& ok) { gg_Save(rst, ok); };

  handle clear;
  if (!RunStep([&] { clear.gcomputer = CurrentLedger().ComputerName(); })) return giveUp();
  std::vector<ReopenedLine> reopenedLines;
  // Runs before the list is read, so the list shows the state it leaves. Only GivenUp ends the
  // load; the lines collected are reported in either of the remaining cases.
  if (ReopenReversedVoucherLines(
          clear, ReversalFlags::NullOr2, [this](const std::function<void()>& step) { return RunStep(step); },
          &reopenedLines) == ReopenResult::GivenUp)
    return giveUp();
  TellReopenedLines(reopenedLines, vodel::Title());

  if (!RunStep([&] { LayoutGrid(); })) return giveUp();
  if (!RunStep([&] { BuildToolbar(); })) return giveUp();
  if (!RunStep([&] {
        KITOToolbar1.SetToolbar(&Toolbar3);
        KITOToolbar1.SetDisplayStyle(2);
      }))
    return giveUp();
  if (!RunStep([&] {
        // Set back inside the step, so that a repeated run is guarded as well.
        m_Loaded = false;
        for (ui::ComboBox* combo : {&Combo1, &Combo2}) {
          combo->Clear();
          for (int i = 1; i <= 12; ++i) combo->AddItem(std::to_string(i));
          // The list index counts from 0 and the items are 1 to 12: login period 3 selects index
          // 2, whose text is "3". Both ends start on the login period.
          combo->SetListIndex(G().gLoginPeriod - 1);
        }
        m_Loaded = true;
      }))
    return giveUp();
  if (!FillList()) return giveUp();
  com::Try([] { ClosePortalForm(WaitWindow(), false); });
  waiting = false;
  // Set only once the list has been filled. The steps after this one can still make Startup return
  // false, but they leave gOpen true.
  gOpen = true;
  if (!RunStep([&] { ApplyPrintSettings(Printer(), "66"); })) return giveUp();
  SetHelpContextID(335501);
  if (!RunStep([&] { BindPortalToolbar(*this, true); })) return giveUp();
  if (!RunStep([&] { SetFormStyle(*this); })) return giveUp();
  return true;
}

void frmvodel::LayoutGrid() {
  using namespace vodel;
  std::string header;
  // Builds "^first|^second|...": the bar separates the columns and the caret centres each title.
  for (int c = 0; c < kColCount; ++c) header += std::string(c ? "|^" : "^") + GetText(kTitleKeys[c]);
  SGD1.SetCols(kColCount);
  SGD1.SetFormatString(header);
  for (int c = 0; c < kColCount; ++c) SGD1.SetColWidth(c, kWidths[c]);
  SGD1.SetColBodyAlignment(kLedgerNo, 1);
  // The cell alignment acts on the current cell, so the header cell is selected first; the
  // column's body alignment set above is separate from it.
  SGD1.SetRow(0);
  SGD1.SetCol(kLedgerNo);
  SGD1.SetCellAlignment(4);
  SGD1.SetEditLock(true);
  SGD1.SetFixedCols(0);
}

void frmvodel::BuildToolbar() {
  ImageList1.Clear();
  // The list must be complete before the buttons are given their image numbers below.
  for (const ImageDef& image : kVodelImages) ImageList1.Add(-1, GetText(image.key), image.picture);
  Toolbar3.SetImageList(&ImageList1);
  for (int i = 1; i <= vodel::kButtonCount; ++i)
    if (kVodelButtons[i - 1].key) Toolbar3.Buttons(i).SetImage(std::to_string(kVodelButtons[i - 1].image));
  // Without a portal object the tags stay empty: the window works without the portal's toolbar.
  for (int i = 1; i <= vodel::kButtonCount; ++i)
    if (kVodelButtons[i - 1].key)
      Toolbar3.Buttons(i).SetTag(CreateToolbarTag(kVodelButtons[i - 1].action, "ICOMMON", "PortalToolbar"));
}

void frmvodel::ExitForm(int16_t& cancel, int16_t& unloadMode) { ExitVoucherWindow(*this, cancel, unloadMode); }

void frmvodel::Form_Resize() {
  // The toolbar's height is passed as a function, so the layout reads it when it needs it and not
  // as it stood before a change.
  LayoutVoucherList(*this, {Label14, SGD1, Picture1, Picture2, KITOToolbar1, [this] { return KITOToolbar1.Height(); }});
}

void frmvodel::Form_Unload(int&) {
  // Each part of the cleanup stands in its own Try, so that a failure in one does not keep the
  // later ones from running, above all the release of the opening lock.
  com::Try([&] { KITOToolbar1.SetBusiness(nullptr); });
  com::Try([&] {
    // Asks the member and not Printer(), which would create a printer just to save its settings.
    if (RTPrn) SavePrintSettings(*RTPrn, "66", "cavodel");
  });
  com::Try([] { ReleaseTask(OpeningLock("CA0617")); });
  com::Try([&] {
    if (gg) gg->OnSave = nullptr;
    gg.reset();
  });
}

// Agrees to the save without looking at the rows.
void frmvodel::gg_Save(iface::RowCursorPtr&, bool& IsSuccess) { IsSuccess = true; }

void frmvodel::SetTBStyle() {
  KITOToolbar1.SetToolbar(&Toolbar3);
  KITOToolbar1.SetDisplayStyle(1);
  Toolbar3.SetVisible(false);
  KITOToolbar1.SetVisible(false);
  KITOToolbar1.SetTop(0);
  KITOToolbar1.RefreshVisible();
  // Hiding the toolbar changes the room left for the list, so the layout is worked out again.
  Form_Resize();
}

// ---- the list ----------------------------------------------------------------------------------

// One row a voucher. The ledger marks a voucher's rows one by one as they are signed, checked
// and posted, so its rows may differ in their marks; a voucher carries a mark when any of its
// rows does, as the deletion's own checks read them (a checked row refuses the deletion). The
// other columns are the voucher's own, the same on each of its rows.
std::string frmvodel::ListQuery(const std::string& year, int from, int to) {
  // max() skips Null, so a mark is Null only if all rows of the voucher lack it: two rows with
  // ccheck Null and 'A' give 'A'. Rows with iflag 1, which the deletion sets, drop out, and with
  // them the deleted voucher. A range such as 5 to 3 matches nothing, because "between" expects
  // the lower value first.
  return "select doutdate,ino_id,coutno_id,max(cbook) as cbook,csign,max(ccashier) as ccashier,dbill_date,cbill,"
         "max(ccheck) as ccheck,coutsign from gl_accvouch where (ioutyear =N'" + SqlEscape(year) +
         "') and ( ioutperiod between " + std::to_string(from) + " and " + std::to_string(to) +
         " and coutsysname=N'ca'  and (iflag=2 or iflag is null)) group by doutdate,ino_id,coutno_id,csign,"
         "dbill_date,cbill,coutsign order by doutdate ";
}

void frmvodel::subshow() { FillList(); }

bool frmvodel::FillList() {
  using namespace vodel;
  // Counts every attempt, including one that is then given up.
  ++m_ListFills;
  SetMousePointer(11);
  const bool done = RunStep([&] {
    // Leaves only the header row, so a repeated step does not add the vouchers twice.
    SGD1.SetRows(1);
    // std::stoi throws on an empty text, so an empty combo is read as 0.
    const int from = std::stoi(Combo1.Text().empty() ? "0" : Combo1.Text());
    const int to = std::stoi(Combo2.Text().empty() ? "0" : Combo2.Text());
    auto rs = CurrentConn().Execute(ListQuery(CurrentLogin().LoginYear(), from, to));
    const std::string posted = GetText(kPostedKey), checked = GetText("Norv.ca.tekvar.frmvodel.02877"),
                      cashier = GetText("Norv.ca.tekvar.frmvodel.02876");
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      auto isSet = [&](const char* name) { return !rs->GetField(name).Value().IsNull(); };
      std::string status;
      // The later test overrides the earlier one: a voucher with both ccashier and ccheck shows
      // the checked text, and cbook outweighs the two.
      if (isSet("ccashier")) status = cashier;
      if (isSet("ccheck")) status = checked;
      if (isSet("cbook")) status = posted;
      const std::string kind = FieldText(*rs, "coutsign");
      SGD1.AddItem("");
      const int row = SGD1.Rows() - 1;
      SGD1.SetTextMatrix(row, kOutDate, VodelDateText(rs->GetField("doutdate").Value()));
      SGD1.SetTextMatrix(row, kKind, KindText(kind));
      SGD1.SetTextMatrix(row, kNumber, FieldText(*rs, "coutno_id"));
      SGD1.SetTextMatrix(row, kMaker, FieldText(*rs, "cbill"));
      SGD1.SetTextMatrix(row, kDate, VodelDateText(rs->GetField("dbill_date").Value()));
      SGD1.SetTextMatrix(row, kLedgerNo,
                        LedgerVoucherName(FieldText(*rs, "csign"), static_cast<long>(rs->GetField("ino_id").Value().ToDouble())));
      SGD1.SetTextMatrix(row, kStatus, status);
      if (text::Trim(kind) == kReversalKind) {
        for (int c : {kKind, kNumber}) {
          // Colouring a cell moves the grid's cursor to it; the cursor is put on the first voucher
          // after the loop.
          SGD1.SetRow(row);
          SGD1.SetCol(c);
          SGD1.SetCellForeColor(kRed);
        }
      }
    }
    if (rs) rs->Close();
  });
  SetMousePointer(0);
  // With vouchers in the list the first one is selected from column 0 through the status column,
  // so a command always has a data row to read. An empty list has no row 1 to select.
  if (done && SGD1.Rows() > 1) {
    SGD1.SetRow(1);
    SGD1.SetCol(0);
    SGD1.SetColSel(kStatus);
  }
  // The commands shown follow the row the cursor is on now, not the row clicked before the list
  // was read again (none of the three on an empty list).
  if (done) FollowCurrentRow();
  return done;
}

// ---- clicks, keys, toolbars --------------------------------------------------------------------

bool frmvodel::IsPosted(const std::string& status) const { return status == GetText(vodel::kPostedKey); }

void frmvodel::SGD1_AfterClick() { FollowCurrentRow(); }

// An empty status shows Edit and Delete, a posted one shows the reversal, and a checked or
// cashier-signed one shows none of the three. On the header row the status read is the column's
// title, which also leads to none.
void frmvodel::FollowCurrentRow() {
  const std::string status = SGD1.TextMatrix(SGD1.Row(), vodel::kStatus);
  const bool posted = IsPosted(status);
  const bool open = !posted && status.empty();
  Toolbar3.Buttons(vodel::kEdit).SetVisible(open);
  Toolbar3.Buttons(vodel::kDelete).SetVisible(open);
  Toolbar3.Buttons(vodel::kReverse).SetVisible(posted);
  // The visibility has just changed, so the portal's toolbar is bound again to follow it.
  com::Try([&] { BindPortalToolbar(*this, true); });
}

void frmvodel::SGD1_DblClick() {
  SetMousePointer(11);
  if (SGD1.Rows() > 1) RunButton(vodel::kLines);
  SetMousePointer(0);
}

// Index 0 means that the key has no command. Only Enabled is tested, while FollowCurrentRow
// changes only visibility, so a key can start a command whose button is hidden; the commands
// therefore have to make their own checks of the voucher's state.
void frmvodel::Form_KeyUp(int& keyCode, int shift) {
  int index = 0;
  if (keyCode == vodel::kKeyP && shift == vodel::kShiftCtrl) index = vodel::kPrint;
  else if (keyCode == vodel::kKeyF3 && shift == 0) index = vodel::kFind;
  else if (keyCode == vodel::kKeyF8) index = vodel::kEdit;
  else if (keyCode == vodel::kKeyD && shift == vodel::kShiftCtrl) index = vodel::kDelete;
  if (index && Toolbar3.Buttons(index).Enabled()) RunButton(index);
}

void frmvodel::KITOToolbar1_ButtonKey(int, const std::string& key) {
  // A key that none of the buttons carries is ignored.
  if (auto* button = Toolbar3.FindButton(key)) Toolbar3_ButtonClick(*button);
}

void frmvodel::Toolbar3_ButtonClick(ui::ToolbarButton& button) { RunButton(button.Index()); }

// The printing commands are wrapped in RunStep here; the commands with several stages wrap each
// stage themselves, because they have messages to show and locks to give back in between.
void frmvodel::RunButton(int index) {
  using namespace vodel;
  switch (index) {
    case kPrint: RunStep([this] { printtable(); }); break;
    case kPreview: RunStep([this] { printpreview(); }); break;
    case kToFile: RunStep([this] { PrintToFile(); }); break;
    case kRefresh: subshow(); break;
    case kFind: FindVouchers(); break;
    case kEdit: EditVoucher(); break;
    case kDelete: DeleteVoucher(); break;
    case kReverse: ReverseVoucher(); break;
    case kLines: OpenLines(); break;
    case kVouch: ShowVoucher(); break;
    case kHelp: Help(); break;
    case kExit: ClosePortalForm(*this, false); break;
    default: break;  // the placeholder and the separators
  }
}

// ---- printing ----------------------------------------------------------------------------------

iface::ReportPrinter& frmvodel::Printer() {
  // Created at the first call and then kept, so the settings applied in Startup are the ones
  // printed with and saved at unload.
  if (!RTPrn) {
    RTPrn = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
    RTPrn->ReportName = "CA0617";
  }
  return *RTPrn;
}

void frmvodel::printtable() { PrintVoucherGrid(Printer(), SGD1, hWnd(), QueryWindowSettings(), GridOutput::Print); }
void frmvodel::printpreview() { PrintVoucherGrid(Printer(), SGD1, hWnd(), QueryWindowSettings(), GridOutput::Preview); }
void frmvodel::PrintToFile() { PrintVoucherGrid(Printer(), SGD1, hWnd(), QueryWindowSettings(), GridOutput::Export); }

// ---- what the commands share -------------------------------------------------------------------

frmvodel::Current frmvodel::CurrentVoucher() {
  // Reads whatever row the cursor is on, the header included; the commands return early when
  // Rows() is 1, which means that only the header is left.
  const int row = SGD1.Row();
  Current c;
  c.number = SGD1.TextMatrix(row, vodel::kNumber);
  c.kindText = text::Trim(SGD1.TextMatrix(row, vodel::kKind));
  c.kind = vodel::StoredKind(c.kindText);
  c.date = SGD1.TextMatrix(row, vodel::kDate);
  c.status = SGD1.TextMatrix(row, vodel::kStatus);
  c.ledgerNo = SGD1.TextMatrix(row, vodel::kLedgerNo);
  return c;
}

void frmvodel::NotFound() {
  LangMsgBox(GetText("Norv.ca.tekvar.frmvodel.02896"), vbInformation, vodel::Title());
}

// Only describes the lock; TakeEditLock acquires it. The id is made from number and kind, so two
// users working on the same voucher meet at the same lock.
handle frmvodel::EditLock(const Current& voucher) {
  handle lock;
  lock.gsource = "edit";
  lock.gAuth = "1";
  lock.gid = LockId(voucher.number, voucher.kind);
  lock.guser = CurrentLogin().UserId();
  lock.gcomputer = CurrentLedger().ComputerName();
  return lock;
}

// False covers both a step given up and a voucher no longer there. Only the second tells the user
// and reads the list again, which removes the outdated row.
bool frmvodel::FindCurrent(Current& voucher, bool listedOnly) {
  bool found = false;
  if (!RunStep([&] {
        voucher = CurrentVoucher();
        found = vodel::HasRow(vodel::VoucherQuery(voucher.number, voucher.kind, listedOnly));
      }))
    return false;
  if (!found) {
    NotFound();
    subshow();
  }
  return found;
}

// The ledger's own message is shown on a refusal. It is cleared in the step, so that no text of an
// earlier run is left in it.
bool frmvodel::LedgerAllows(const Current& voucher, bool reversal) {
  bool changeable = false;
  std::string message;
  if (!RunStep([&] {
        int16_t flag = reversal ? iface::kGlTrue : 0;
        message.clear();
        changeable = CurrentLedger().CanChangeVoucher("CA", voucher.kind, voucher.number, message, flag);
      }))
    return false;
  if (!changeable) LangMsgBox(message, 0, "");
  return changeable;
}

// On Granted the caller owns the lock and must end it with funendtask on this same handle on every
// path out. GivenUp means that the step failed and Refused that the lock was not granted; the
// callers refresh the list only on Refused.
frmvodel::LockTaken frmvodel::TakeEditLock(const Current& voucher, handle& lock) {
  bool granted = false;
  if (!RunStep([&] {
        lock = EditLock(voucher);
        granted = lock.funtask();
      }))
    return LockTaken::GivenUp;
  if (granted) return LockTaken::Granted;
  if (!lock.gDescription.empty()) LangMsgBox(lock.gDescription, vbInformation, vodel::Title());
  return LockTaken::Refused;
}

void frmvodel::ShowInLedger(iface::GlVoucherService& window, long mode, const Current& voucher) {
  int16_t period = 0;
  CurrentLedger().DateToPeriod(com::CDate(com::Variant(voucher.date)), period);
  // Only the low byte of the period is passed on: a value of 259 (256 + 3) would arrive as 3.
  window.ShowVouchers("CA", "CA0603", mode,
                      {com::Variant("CN"), com::Variant("CA"), com::Variant(static_cast<int>(period & 0xFF)),
                       com::Variant(voucher.kind), com::Variant(voucher.number)});
}

iface::GlVoucherServicePtr frmvodel::ClickWindow() {
  // A new service object for each command, separate from gg; the ledger service and the login are
  // set before the caller can open a window with it.
  auto window = iface::Make(iface::Services().glVoucherService, "GlVoucherService");
  window->SetGlService(G().gGLService);
  window->SetLogin(G().gLogin);
  return window;
}

// ---- Find, Edit, Dept, vouch, Help -------------------------------------------------------------

void frmvodel::FindVouchers() {
  if (SGD1.Rows() == 1) return TellNothingToActOn();
  iface::GlVoucherServicePtr window;
  if (!RunStep([&] { window = ClickWindow(); })) return;
  RunStep([&] { window->ShowVouchers("CA", "CA0603", 2, {com::Variant("CN")}); });
}

void frmvodel::EditVoucher() {
  if (SGD1.Rows() == 1) return TellNothingToActOn();
  Current voucher;
  if (!FindCurrent(voucher, true) || !LedgerAllows(voucher, false)) return;
  iface::GlVoucherServicePtr window;
  // Made before the lock is taken, so a failure here leaves no lock behind.
  if (!RunStep([&] { window = ClickWindow(); })) return;
  if (IsPosted(voucher.status)) {
    subshow();
    return;
  }
  handle lock;
  switch (TakeEditLock(voucher, lock)) {
    case LockTaken::GivenUp: return;
    case LockTaken::Refused: subshow(); return;
    case LockTaken::Granted: break;
  }
  const bool shown = RunStep([&] { ShowInLedger(*window, 2, voucher); });
  // Given back whether or not the window could be shown, and before the list is read again.
  com::Try([&] { lock.funendtask(); });
  if (shown) subshow();
}

void frmvodel::OpenLines() {
  if (SGD1.Rows() == 1) return TellNothingToActOn();
  Current voucher;
  if (!RunStep([&] { voucher = CurrentVoucher(); })) return;
  // The month stands between the date's first and second hyphen.
  const auto first = voucher.date.find('-');
  const auto second = first == std::string::npos ? std::string::npos : voucher.date.find('-', first + 1);
  // For "2024-3-5" the hyphens stand at 4 and 6, so one character from position 5 is taken: "3".
  // With fewer than two hyphens the month stays empty and the command is refused below.
  const std::string month =
      second == std::string::npos ? "" : voucher.date.substr(first + 1, second - first - 1);
  // The lines are opened only for a voucher dated in the login period's month; the year is not
  // compared.
  if (month.empty() || static_cast<int>(com::Val(com::Variant(month))) != G().gLoginPeriod) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmvodel.otherMonth"), vbInformation, GetText("Norv.ca.tekvar.frmvofin.01914"));
    return;
  }
  std::string number;
  if (!RunStep([&] {
        number.clear();
        auto rs = vodel::HoldConn().Execute(vodel::VoucherQuery(voucher.number, voucher.kind, true));
        // The number comes from the ledger row and not from the grid; if the voucher is no longer
        // listed it stays empty and the command ends without a message.
        if (rs && !rs->Eof()) number = vodel::FieldText(*rs, "coutno_id");
        if (rs) rs->Close();
      }))
    return;
  if (number.empty()) return;
  RunStep([&] {
    auto& show = Registry().services.showVoFin;
    // Raised as an error inside the step, so an unregistered service takes the same path as any
    // other failure.
    if (!show) com::Raise(91, "", "ShowVoFin");
    show(number);
  });
}

void frmvodel::ShowVoucher() {
  if (SGD1.Rows() == 1) return TellNothingToActOn();
  Current voucher;
  if (!FindCurrent(voucher, true)) return;
  // Opens the voucher without taking the "edit" lock or asking LedgerAllows, unlike EditVoucher,
  // and with mode 3 instead of 2.
  if (!RunStep([&] { ShowInLedger(*ClickWindow(), 3, voucher); })) return;
  subshow();
}

void frmvodel::Help() {
  com::Try([&] {
    // The key sent below goes to whatever has the focus, so the focus is first put back on the
    // window's active control.
    if (auto* active = ActiveControl()) active->SetFocus();
  });
  ui::SendKeys("{f1}");
}

}  // namespace ca
