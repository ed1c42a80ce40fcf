/*
 * Opens the list of lines to make vouchers from, guards it with locks, and books the result when
 * the ledger saves a voucher. The constructor wires the grid, the toolbars and the exposed fields.
 * Form_Load then calls Startup, which takes the form lock, reads the options, frees the user's old
 * claims, re-opens reversed lines and fills the list, in that order. Steps that may fail go
 * through RunStep, whose false result tells the caller to stop. gg_Save answers the ledger service
 * during a save, and Form_Unload gives back the locks and the service.
 */
#include "vouchers/generation/frmvocre.h"

#include <functional>
#include <random>

#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "core/globals.h"
#include "formservice/frmwait.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/hosting.h"
#include "portal/printsettings.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/linestate.h"
#include "vouchers/common/reopen.h"
#include "vouchers/common/voucherlayout.h"
#include "vouchers/common/voucherprint.h"

namespace ca {

namespace vocre {

const char* const kHeaderKey = "Norv.ca.tekvar.frmvocre.header";

// One entry per grid column, in column order, applied by LayoutGrid. A column of width 0 still
// counts, so removing one would shift the index of those after it. Alignment 0 means that the
// grid's default stays; only columns 2, 3 and 6 set their own.
const Column kColumns[kColCount] = {
    {800, 20, 0},  {1200, 30, 0}, {1200, 30, 1}, {1000, 60, 1}, {1000, 20, 0}, {1000, 30, 0},
    {1000, 20, 7}, {1200, 20, 0}, {800, 30, 0},  {0, 30, 0},    {1000, 30, 0}, {0, 30, 0},
    {0, 30, 0},    {0, 30, 0},    {0, 30, 0},    {1500, 30, 0}, {0, 30, 0},
};

}  // namespace vocre

namespace {

constexpr const char* kVocreErrorTitleKey = "Norv.ca.tekvar.frmbackground.00706";
constexpr const char* kMessageTitleKey = "Norv.ca.tekvar.frmvocre.04509";
constexpr const char* kSelectAllKey = "Norv.ca.tekvar.frmvocre.04515";
constexpr const char* kVocreFilterKey = "Norv.ca.tekvar.frmvocre.filter";
constexpr const char* kRefreshKey = "Norv.ca.tekvar.toolbar.refresh";
constexpr const char* kRecoverKey = "Norv.ca.tekvar.frmvocre.04517";

struct Button {
  const char* key;
  const char* caption;  // text key
  const char* action;   // portal action of the tag; nullptr: none
  int image;            // 0: none
};

// Buttons in display order. An entry with a null key is a separator, so code that walks the table
// must test the key before using it. `image` is a position in kImages counted from 1: "print" has
// 11, the eleventh entry there.
const Button kVocreButtons[] = {
    {"print", "Norv.ca.tekvar.toolbar.print", "print", 11},
    {"preview", "Norv.ca.tekvar.toolbar.preview", "print preview", 12},
    {"outtofile", "Norv.ca.tekvar.toolbar.output", "export", 13},
    {nullptr, nullptr, nullptr, 0},
    {"setup", "Norv.ca.tekvar.frmar.00075", "setup", 1},
    {"filter", kVocreFilterKey, "filter", 0},
    {"refresh", kRefreshKey, "refresh", 2},
    {"edit", "Norv.ca.tekvar.handle.00861", nullptr, 3},
    {nullptr, nullptr, nullptr, 0},
    {"deselall", kSelectAllKey, "Select all", 4},
    {nullptr, nullptr, nullptr, 0},
    {"delete", "Norv.ca.tekvar.frmdefclass.00921", "delete", 5},
    {"recover", kRecoverKey, "recover", 6},
    {nullptr, nullptr, nullptr, 0},
    {"vouch", "Norv.ca.tekvar.frmvocre.04518", "bill", 7},
    {nullptr, nullptr, nullptr, 0},
    {"Help", "Norv.ca.tekvar.toolbar.help", "help", 8},
    {"Exit", "Norv.ca.tekvar.toolbar.exit", "exit", 9},
};

// The order in which the buttons receive their portal tags.
const char* const kTagOrder[] = {"print",  "preview", "outtofile", "setup", "refresh", "deselall",
                                 "delete", "recover", "vouch",     "Exit",  "Help",    "filter"};

struct Image {
  const char* picture;
  const char* key;  // the image's key is the text of this key
};

// The order matters, because the buttons refer to these by position. A new image belongs at the
// end; inserted earlier, it would shift the pictures of the buttons whose numbers come after it.
const Image kImages[] = {
    {"format", "Norv.ca.tekvar.frmar.00075"},        {"refresh", "Norv.ca.tekvar.frmdefquota.00985"},
    {"edit", "Norv.ca.tekvar.handle.00861"},         {"bitmap 203", kSelectAllKey},
    {"delete", "Norv.ca.tekvar.frmdefclass.00921"},  {"bitmap 205", "Norv.ca.tekvar.frmvocre.04517"},
    {"bitmap 202", "Norv.ca.tekvar.frmvocre.04518"}, {"help", "Norv.ca.tekvar.frmar.00081"},
    {"exit", "Norv.ca.tekvar.frmar.00083"},          {"bitmap 204", vocre::kDeselectAllKey},
    {"print", "Norv.ca.tekvar.frmar.00071"},         {"preview", "Norv.ca.tekvar.frmar.00073"},
    {"output", "Norv.ca.tekvar.frmar.00077"},
};

std::string VocreTitle() { return GetText(kVocreErrorTitleKey); }

// The form lock, the line locks and the re-opening all use this one name, so a lock is given back
// under the name it was taken with.
std::string ComputerName() {
  return CurrentLedger("frmvocre").ComputerName();
}

}  // namespace

frmvocre::frmvocre() : Form("frmvocre") {
  SetCaption(GetText(kVocreErrorTitleKey));
  SetTag("Norv.CA.tekvar.frmvots.Caption");
  SetKeyPreview(true);
  Toolbar1.SetVisible(false);
  CTBCtrl1.SetVisible(false);
  Label14.SetContainer(&Picture1);
  Label14.SetCaption(Caption());
  Picture1.SetHeight(600);
  // The design's toolbar along the top, over the title panel that the layout puts under it.
  KITOToolbar1.Move(0, 0, kVoucherListMinWidth, 375);
  // The buttons are created here and get their images and portal tags later in BuildToolbar, which
  // finds them by key.
  for (const Button& b : kVocreButtons) {
    if (!b.key) {
      Toolbar1.AddButton(-1, "", "", 3);
      continue;
    }
    Toolbar1.AddButton(-1, b.key, GetText(b.caption));
  }
  // One name per form: the list drops its work table once it has read it.
  std::mt19937 engine(std::random_device{}());
  // The number runs from 1 to 1000, both included, giving a name such as #TempTable417. A leading
  // # makes a temporary table local to its connection in SQL Server, so another session drawing
  // the same number does not collide.
  m_WorkTable = "#TempTable" + std::to_string(std::uniform_int_distribution<int>(1, 1000)(engine));
  ConfigureDbErrors(m_DbErrors, GenerationWindowSettings());

  // These names are how code outside the class reaches the fields and methods, so renaming a
  // member must leave the string as it is.
  Expose("gOpen", gOpen);
  Expose("gAutoCard", gAutoCard);
  Expose("gDeppart", gDeppart);
  Expose("gKMunit", gKMunit);
  Expose("gTs", gTs);
  Expose("SqlWhere", SqlWhere);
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
  // Works with the two handlers below so that one click runs the check once. Going from row 3 to
  // row 5, mouse down clears the flag, this sets it and runs the check, and the after-click sees
  // the flag and does nothing. A click within row 5 leaves the flag false, so the after-click runs
  // the check.
  SGD1.OnRowChange = [this] {
    rowChanged_ = true;
    SGD1_RowChange();
  };
  // The grid raises RowChange only when the row changes; a click on another cell of the current
  // row is the same gesture to the user, so it runs the same check.
  SGD1.OnMouseDown = [this](int, int, float, float) { rowChanged_ = false; };
  SGD1.OnAfterClick = [this] {
    if (!rowChanged_) SGD1_RowChange();
  };
  SGD1.OnEditBeginEnd = [this](bool& begin) { SGD1_EditModeChange(begin); };
  SGD1.OnDblClick = [this] { SGD1_DblClick(); };
  Toolbar1.OnButtonClick = [this](ui::ToolbarButton& b) { Toolbar1_ButtonClick(b); };
  CTBCtrl1.OnButtonKey = [this](int flag, const std::string& key, const std::string&) {
    CTBCtrl1_ButtonKey(flag, key);
  };
  KITOToolbar1.OnButtonKey = [this](int flag, const std::string& key, const std::string&) {
    KITOToolbar1_ButtonKey(flag, key);
  };
}

bool frmvocre::HandleDbError(long number, const std::string& message, const std::string& title) {
  return m_DbErrors.HandleDbError(number, message, title);
}

// The title is passed as a function, not as text, so it need not be looked up for a step that
// succeeds.
bool frmvocre::RunStep(const std::function<void()>& step) { return m_DbErrors.RunStep(step, VocreTitle); }

// Null and empty values become an empty string before CStr is reached.
std::string frmvocre::CellText(const com::Variant& value) {
  return value.IsNull() || value.IsEmpty() ? "" : com::CStr(value);
}

// ---- start-up ---------------------------------------------------------------------------------

void frmvocre::Form_Load() {
  ui::Form* self = this;
  std::string prefix;
  InitFormText(self, prefix, "");
  Startup();
}

// Returns true only when all the steps have succeeded. A failure leaves the form loaded but stops
// there, so later steps can rely on the earlier ones.
bool frmvocre::Startup() {
  bool waiting = false;
  // Common way out for a failed step. It closes the wait window only if this start opened it, and
  // does not touch the form lock: Form_Unload frees that while m_FormLocked is true.
  auto giveUp = [&] {
    if (waiting) com::Try([] { ClosePortalForm(WaitWindow(), false); });
    SetMousePointer(0);
    return false;
  };
  if (!RunStep([&] {
        const com::Variant& business = G().gBusiness;
        KITOToolbar1.SetBusiness(business.IsObject() ? business.Obj() : nullptr);
      }))
    return giveUp();
  if (!RunStep([&] { SetTitleLabelStyle(Label14); })) return giveUp();
  if (!RunStep([&] { gg = iface::Make(iface::Services().glVoucherService, "GlVoucherService"); }))
    return giveUp();
  // The handler captures this form, so Form_Unload has to clear it before the service is let go.
  gg->OnSave = [this](iface::RowCursorPtr& rst, bool& ok) { gg_Save(rst, ok); };
  Picture2.SetHeight(0);
  gOpen = false;
  SetIcon("1");
  if (!RunStep([&] {
        m_FormLock.gAuth = "0";
        m_FormLock.guser = CurrentLogin().UserId();
        m_FormLock.gcomputer = ComputerName();
        m_FormLock.gsource = "auto";
      }))
    return giveUp();
  m_MarkingAll = false;
  // Everything below changes shared rows, so the lock comes first. When it is refused, the reason
  // is shown if there is one, and the start ends without giveUp since no wait window is up yet.
  m_FormLocked = m_FormLock.funtask();
  if (!m_FormLocked) {
    if (!m_FormLock.gDescription.empty())
      LangMsgBox(m_FormLock.gDescription, vbInformation, GetText(kMessageTitleKey));
    return false;
  }
  if (!ReadOptions()) return giveUp();
  // A run whose portal ended while its vouchers were being made gives its lines back first.
  GiveBackEndedRuns([this](const std::function<void()>& step) { return RunStep(step); }, GetText(kMessageTitleKey));
  if (!RunStep([&] {
        // A claim holds the user id; older rows may hold the user's name: both are the user's own.
        auto& login = CurrentLogin();
        std::string sql = "UPDATE pl_CO_CA_SPDf SET cuser=N'' WHERE cuser = '" + SqlEscape(login.UserId()) + "'";
        if (login.UserName() != login.UserId()) sql += " or cuser = N'" + SqlEscape(login.UserName()) + "'";
        CurrentSuiteDb("frmvocre").Execute(sql, 128);
      }))
    return giveUp();
  if (!RunStep([&] {
        WaitWindow().Wait(nullptr);
        // Set only after Wait has returned, so giveUp does not try to close a window that failed
        // to open.
        waiting = true;
        ui::DoEvents();
        gTs = false;
      }))
    return giveUp();

  handle clear;
  if (!RunStep([&] { clear.gcomputer = ComputerName(); })) return giveUp();
  std::vector<ReopenedLine> reopenedLines;
  // reopenedLines is filled here but reported at the very end of the start, when the list already
  // shows those lines.
  const ReopenResult reopened = ReopenReversedVoucherLines(
      clear, ReversalFlags::Null, [this](const std::function<void()>& step) { return RunStep(step); },
      &reopenedLines);
  if (reopened == ReopenResult::GivenUp) {
    // The re-opening rolled back and gave its lock back; the form's lock goes with it.
    com::Try([&] { m_FormLock.funendtask(); });
    // Cleared even if the release failed, so Form_Unload does not try to end the same lock again.
    m_FormLocked = false;
    return giveUp();
  }

  if (!RunStep([&] { BuildToolbar(); })) return giveUp();
  if (!RunStep([&] {
        KITOToolbar1.SetToolbar(&Toolbar1);
        KITOToolbar1.SetDisplayStyle(2);
      }))
    return giveUp();
  Move(0, 0, kVoucherListMinWidth, kVoucherListMinHeight);
  if (!RunStep([&] { LayoutGrid(); })) return giveUp();
  if (!FillList()) return giveUp();
  // Closed as soon as the list is filled. Clearing `waiting` afterwards keeps a failure in the
  // steps below from closing the window a second time.
  com::Try([] { ClosePortalForm(WaitWindow(), false); });
  waiting = false;
  gOpen = true;
  if (!RunStep([&] { ApplyPrintSettings(Printer(), "65"); })) return giveUp();
  if (!RunStep([&] { BindPortalToolbar(*this, true); })) return giveUp();
  if (!RunStep([&] { SetFormStyle(*this); })) return giveUp();
  SetHelpContextID(335001);
  // Told once the list shows them: which lines came back pending, and where to deal with them.
  TellReopenedLines(reopenedLines, GetText("Norv.ca.tekvar.frmvocre.04509"));
  return true;
}

// Loads the three flags that the dialog frmsc also sets. It stops at the first query that fails,
// leaving the remaining flags untouched.
bool frmvocre::ReadOptions() {
  if (!RunStep([&] {
        auto rs = CurrentSuiteDb("frmvocre").Query("select * from accinformation where csysid=N'ca' and cID=N'8510'");
        if (rs->RecordCount() == 0) {
          CurrentSuiteDb("frmvocre").Execute(
              "insert into accinformation(csysid,cid,cName,cCaption,cValue) "
              "values(N'ca',N'8510',N'gAutoCard',N'批量生成',N'0')");
          gAutoCard = false;
        } else {
          // The text is compared as a number: "0" gives false, "1" gives true, and text that is no
          // number raises an error that RunStep handles.
          gAutoCard = com::CDbl((*rs)("cValue")) != 0;
        }
        rs->Close();
      }))
    return false;
  if (!RunStep([&] {
        auto rs = CurrentSuiteDb("frmvocre").Query("select * from accinformation where csysid=N'ca' and cID=N'8511'");
        // A missing row is not added here and leaves gDeppart as it was; frmsc creates the row
        // when it is first opened.
        if (rs->RecordCount() > 0) gDeppart = com::CDbl((*rs)("cValue")) != 0;
        rs->Close();
      }))
    return false;
  return RunStep([&] {
    auto rs = CurrentSuiteDb("frmvocre").Query(
        "select COUNT(*) from accinformation where csysid=N'ca' and cID IN (N'8512', N'8513') and cValue = '1'");
    // COUNT returns a row even when neither option exists, so gKMunit is then set to false and
    // does not keep an earlier value.
    if (!rs->Eof()) gKMunit = com::CDbl(rs->Fields(0L).Value()) > 0;
    rs->Close();
  });
}

// Runs after the constructor has added the buttons. The image list is filled and attached before
// the buttons take their image numbers, since those refer to its entries.
void frmvocre::BuildToolbar() {
  ImageList1.Clear();
  for (const Image& image : kImages) {
    ImageList1.Add(-1, GetText(image.key), image.picture);
  }
  Toolbar1.SetImageList(&ImageList1);
  for (const Button& b : kVocreButtons)
    if (b.key && b.image) Toolbar1.Buttons(b.key).SetImage(std::to_string(b.image));
  // Tags are given in kTagOrder, not in display order. "edit" has no portal action and is not in
  // that list, so it gets no tag. The null test on b.key comes first because building a
  // std::string from a null pointer is undefined.
  for (const char* key : kTagOrder)
    for (const Button& b : kVocreButtons)
      if (b.key && std::string(b.key) == key && b.action)
        Toolbar1.Buttons(key).SetTag(CreateToolbarTag(b.action, "ICOMMON", "PortalToolbar"));
  Toolbar1.Buttons("recover").SetCaption(GetText(kRecoverKey));
  Toolbar1.Buttons("filter").SetCaption(GetText(kVocreFilterKey));
  Toolbar1.Buttons("refresh").SetCaption(GetText(kRefreshKey));
  Toolbar1.Buttons("deselall").SetCaption(GetText(kSelectAllKey));
}

// The column count is set before anything that names a column by index.
void frmvocre::LayoutGrid() {
  using namespace vocre;
  SGD1.SetEditLock(true);
  SGD1.SetCols(kColCount);
  SGD1.SetFormatString(GetText(kHeaderKey));
  for (int c = 0; c < kColCount; ++c) {
    SGD1.SetColWidth(c, kColumns[c].width);
    SGD1.SetColProperty(c, kColumns[c].length, 0, 1, 0);
  }
  SGD1.SetFixedCols(0);
  for (int c = 0; c < kColCount; ++c)
    if (kColumns[c].alignment) SGD1.SetColAlignment(c, kColumns[c].alignment);
  SGD1.SetLayoutOption(1);
  // The cell alignment applies to the current cell, so row 0 is selected once and the loop then
  // moves along the header. Only columns with an alignment of their own are visited.
  SGD1.SetRow(0);
  for (int c = 0; c < kColCount; ++c) {
    if (!kColumns[c].alignment) continue;
    SGD1.SetCol(c);
    SGD1.SetCellAlignment(4);
  }
}

// ---- closing, resizing, the ledger's save ----------------------------------------------------

void frmvocre::ExitForm(int16_t& cancel, int16_t& unloadMode) { ExitVoucherWindow(*this, cancel, unloadMode); }

void frmvocre::Form_Resize() {
  // The toolbar's height is passed as a function, so the layout can ask for it when it needs it
  // and gets the bar of the current style. An empty gToolbarStyle counts as 0, the suite's bar.
  LayoutVoucherList(*this, {Label14, SGD1, Picture1, Picture2, CTBCtrl1, [this] {
                              // The portal's style shows the suite toolbar; the other the form's own.
                              const bool suiteBar = G().gToolbarStyle.IsEmpty() || com::CDbl(G().gToolbarStyle) == 0;
                              return suiteBar ? CTBCtrl1.Height() : Toolbar1.Height();
                            }});
  // The toolbar the form shows spans it, so that every button stays in reach.
  com::Try([&] { KITOToolbar1.SetWidth(ScaleWidth()); });
}

// Never cancels the unload. Most steps stand in their own Try, so one that fails does not keep the
// later ones from giving back what they hold.
void frmvocre::Form_Unload(int&) {
  com::Try([&] { KITOToolbar1.SetBusiness(nullptr); });
  com::Try([] { ReleaseResourceLog(); });
  // The edit's end releases its line lock before the form lock goes.
  com::Try([&] { SGD1.EndEdit(); });
  ReleaseRunLines();
  // Only a lock this form took: a refused form must not free the user's other form on this computer.
  com::Try([&] {
    if (m_FormLocked) m_FormLock.funendtask();
    m_FormLocked = false;
  });
  com::Try([&] {
    // The printer object exists only once Printer() has been called; without it there are no
    // settings to save.
    if (RTPrn) SavePrintSettings(*RTPrn, "65", "cavocre");
  });
  com::Try([] { ReleaseTask(OpeningLock("CA0618")); });
  com::Try([&] {
    // Unhooked before the reset: if something else still holds the service, a later save must not
    // call into a form that is gone.
    if (gg) gg->OnSave = nullptr;
    gg.reset();
  });
}

// Called by the ledger service while it saves a voucher; IsSuccess carries the answer back. The
// lines are marked as built and their months as changed in one transaction, so either both are
// stored or neither is. A missing or empty cursor has nothing to mark and is answered with true.
void frmvocre::gg_Save(iface::RowCursorPtr& rstCurrentVouch, bool& IsSuccess) {
  // False until the end is reached, so a stale month or an error refuses the save without further
  // care.
  IsSuccess = false;
  std::string number, stale;
  try {
    if (rstCurrentVouch && !rstCurrentVouch->EOF_()) {
      const com::Variant sign = rstCurrentVouch->Field("csign");
      const com::Variant voucher = rstCurrentVouch->Field("coutno_id");
      number = voucher.IsNull() ? "" : voucher.ToString();
      auto& suiteDb = CurrentSuiteDb("frmvocre");
      db::InTransaction(
          suiteDb,
          [&] {
            // The months of the voucher's lines read where they are built: a month whose inputs
            // changed since it was calculated refuses the save, and the ledger takes the voucher
            // back.
            auto& conn = *suiteDb.AdoConnection();
            // Picks the voucher's lines that are not built yet, a null bbuild counting as 0. The
            // months are read before the update below, while the lines still match this condition.
            const std::string lines = "copernum = N" + SqlQuote(number) + " and isnull(bbuild, 0) = 0";
            const std::vector<int> periods = PeriodsOfLines(conn, lines);
            // The voucher as the ledger numbered it.
            const com::Variant no = rstCurrentVouch->HasField("ino_id") ? rstCurrentVouch->Field("ino_id") : com::Variant();
            stale = StaleCalculationText(
                conn, periods, "Norv.ca.tekvar.frmvocre.SaveStale",
                no.IsNull() ? number : LedgerVoucherName(com::TextOf(sign), static_cast<long>(no.ToDouble())));
            // Leaves before either write. The message is shown only after the transaction has
            // ended, so no lock is held while the user reads it.
            if (!stale.empty()) return;
            suiteDb.Execute(BuiltUpdate(sign.IsNull() ? "" : sign.ToString(), number));
            // Uses the periods collected above and runs inside the same transaction, so a failure
            // here also undoes the marking of the lines.
            MarkLinesChanged(conn, periods, "CA0618");
          },
          db::TransactionMode::Write);
    }
    if (!stale.empty()) {
      LangMsgBox(stale, vbExclamation, VocreTitle());
      return;
    }
    IsSuccess = true;
  } catch (const com::Error& e) {
    IsSuccess = false;
    // The debug table keeps the cause as it always did; the user is told at once that the voucher
    // was not saved and that its lines wait to be generated again.
    com::Try([&] {
      // SELECT INTO creates its table and fails if it exists, so _DEBUG is dropped first and holds
      // only the latest cause. The Try around both keeps a failed log from hiding the message to
      // the user.
      auto& conn = CurrentConn();
      conn.Execute(
          "if exists (select * from sysobjects where id = object_id(N'[_DEBUG]') and OBJECTPROPERTY(id, "
          "N'IsUserTable') = 1) \r\n    drop table [_DEBUG] ");
      conn.Execute("SELECT '" + SqlEscape(com::CStr(com::Now())) + "|ERR|" + SqlEscape(e.Description()) +
                   "' AS [DEBUG_LINE] INTO [_DEBUG] ");
    });
    LangMsgBox(GetText("Norv.ca.tekvar.frmvocre.SaveFailed", com::Variant(number), com::Variant(e.Description())),
               vbExclamation, VocreTitle());
  }
}

// ---- printing and the toolbars -----------------------------------------------------------------

iface::ReportPrinter& frmvocre::Printer() {
  // Created on first use and kept for the form's lifetime, so printing, preview and export share
  // one object and its settings. Startup normally makes the first call when it applies the print
  // settings.
  if (!RTPrn) {
    RTPrn = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
    RTPrn->ReportName = "CA0618";
  }
  return *RTPrn;
}

void frmvocre::printtable() { PrintVoucherGrid(Printer(), SGD1, hWnd(), GenerationWindowSettings(), GridOutput::Print); }
void frmvocre::printpreview() {
  PrintVoucherGrid(Printer(), SGD1, hWnd(), GenerationWindowSettings(), GridOutput::Preview);
}
void frmvocre::PrintToFile() { PrintVoucherGrid(Printer(), SGD1, hWnd(), GenerationWindowSettings(), GridOutput::Export); }

// Both bars are hidden here and the form's own KITOToolbar1 refreshes itself. The resize comes
// last, so that the layout works with the bars as they now stand.
void frmvocre::SetTBStyle() {
  CTBCtrl1.SetToolbar(&Toolbar1);
  CTBCtrl1.SetDisplayStyle(1);
  Toolbar1.SetVisible(false);
  CTBCtrl1.SetVisible(false);
  CTBCtrl1.SetTop(0);
  KITOToolbar1.RefreshVisible();
  Form_Resize();
}

// Neither outer bar has logic of its own: the key is looked up in Toolbar1 and its button handed
// to the common handler. A key Toolbar1 does not know does nothing, and here a nonzero menu flag
// is ignored as well.
void frmvocre::CTBCtrl1_ButtonKey(int menuFlag, const std::string& key) {
  if (menuFlag != 0) return;
  if (auto* button = Toolbar1.FindButton(key)) Toolbar1_ButtonClick(*button);
}

void frmvocre::KITOToolbar1_ButtonKey(int, const std::string& key) {
  if (auto* button = Toolbar1.FindButton(key)) Toolbar1_ButtonClick(*button);
}

// ---- the line lock ---------------------------------------------------------------------------

void frmvocre::ReleaseTaskLock() {
  if (!m_TaskLock) m_TaskLock = std::make_unique<handle>();
  if (m_TaskLock->gsource.empty()) return;
  m_TaskLock->funendtask();
}

// One handle is reused for line after line, and preparing it overwrites the id of the line before.
// End that line's lock first, or its id is no longer at hand.
handle& frmvocre::PrepareTaskLock(const std::string& id) {
  if (!m_TaskLock) m_TaskLock = std::make_unique<handle>();
  return SetUpLineLock(*m_TaskLock, id);
}

// Only fills in who, where and which line; taking the lock is left to the caller. The source
// "sheet" sets a line lock apart from the form lock, which uses "auto".
handle& frmvocre::SetUpLineLock(handle& lock, const std::string& id) {
  lock.gAuth = "0";
  lock.guser = CurrentLogin().UserId();
  lock.gcomputer = ComputerName();
  lock.gid = id;
  lock.gsource = "sheet";
  lock.gfunction = "CA0618";
  return lock;
}

}  // namespace ca
