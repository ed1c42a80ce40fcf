#include "monthend/frmoff.h"

#include <algorithm>

#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "stdcost/calculation/runguards.h"

namespace ca {

namespace {

constexpr const char* kOffTitle = "Norv.ca.tekvar.frmoff.01665";

int LoginYear() { return static_cast<int>(com::CLng(com::Variant(CurrentLogin("frmoff").LoginYear()))); }

// Steps the payroll (11) and fixed-asset (12) data months back from `month`, each only while the
// module takes that data (01, 03) and the option names the month.
void StepDataMonthsBack(db::SuiteDatabase& suiteDb, int month) {
  auto options = suiteDb.Query("select * from accinformation where csysid=N'ca'");
  for (auto [use, data] : {std::pair{"01", "11"}, std::pair{"03", "12"}}) {
    if (OptionValue(*options, use) != "1") continue;
    if (!options->FindFirst(std::string("cid='") + data + "'")) continue;
    if (NumberOf((*options)("cValue")) != month) continue;
    options->Edit();
    options->Fields("cValue") = com::Variant(std::to_string(month - 1));
    options->Update();
  }
  options->Close();
}

// The orders produced in the month or before (any month of an earlier year) take what they
// finished in the month, as its calculation recorded it, back as their current quantity. A closed
// month's close carried that quantity into the history, so here it comes out of it again, and an
// order it completed is open once more when the rest falls short; an open month was never
// carried, so its history and completion stay as they are. An order the month's calculation did
// not record finished nothing in it: its current quantity becomes 0, since what a later month's
// calculation left there belongs to that month, whose close brings it back.
void RollOrdersBack(db::SuiteDatabase& suiteDb, int month, int year, bool closedMonth) {
  const std::string y = std::to_string(year), m = std::to_string(month);
  const std::string finished = FinishedInMonthSql(month, "ca_pronb");
  const std::string rest = "isnull(ihisqua,0) - " + finished;
  std::string set = "icurqua = isnull(" + finished + ",0)";
  if (closedMonth)
    set += ", bcompmark = case when " + finished + " is not null and " + rest +
           " < isnull(iQua,0) then 0 else bcompmark end"
           ", ihisqua = case when " + finished + " is null then ihisqua when " + rest + " >= 0 then " + rest +
           " else 0 end";
  suiteDb.Execute("update ca_pronb set " + set + " where (iyear<" + y + ") or (iyear=" + y + " and iproductmonth<=" +
                  m + ")");
}

}  // namespace

frmoff::frmoff() : ui::Form("frmoff") {
  SetCaption("恢复月初");
  SetBorderStyle(3);
  // The design's 6240 x 4650 twips are the inside; the border and the title bar come on top.
  SetWidth(6240 + 120);
  SetHeight(4650 + 450);
  SetTag("Norv.CA.tekvar.frmoff.Frame1.Label2.Caption");
  KITOFrmCaptionMgr.SetCaption("恢复月初");
  MSFlexGrid1.Move(120, 180, 2655, 4335);
  MSFlexGrid1.SetAllowUserResizing(3);
  Frame2.Move(2880, 60, 2055, 4455);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Label5, &Line1, &Line2}) c->SetContainer(&Frame2);
  Label1.Move(120, 240, 1815, 225);
  Label5.Move(240, 720, 1695, 2400);
  Line1.SetY1(480);
  Line1.SetY2(480);
  Line1.SetX2(1920);
  Frame1.Move(120, 60, 4815, 4455);
  Frame1.SetVisible(false);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label2, &Label3, &Label4, &Text1}) c->SetContainer(&Frame1);
  Label2.Move(600, 480, 3975, 480);
  Label3.Move(600, 1320, 3975, 1680);
  Label4.Move(1200, 3240, 3375, 480);
  Text1.SetVisible(false);
  Command3.Move(5040, 3780, 1125, 300);
  Command2.Move(5040, 4200, 1125, 300);
  OnLoad = [this] { Form_Load(); };
  Command2.OnClick = [this] { Command2_Click(); };
  Command3.OnClick = [this] { Command3_Click(); };
  MSFlexGrid1.OnRowColChange = [this] { MSFlexGrid1_RowColChange(); };
  Expose("gOpen", gOpen);
}

void frmoff::Form_Load() {
  ui::Form* self = this;
  std::string prefix;
  InitFormText(self, prefix, "");
  try {
    // The month follows once it is known.
    Label1.SetCaption(GetText("Norv.ca.tekvar.frmoff.monthlabel"));
    gOpen = false;
    mStep = 1;
    if (!OpenOn()) return;
    gOpen = true;
    SetFormStyle(*this);
    SetHelpContextID(334001);
  } catch (const com::Error& e) {
    gOpen = false;
    LangMsgBox(e.Description(), vbExclamation, GetText(kOffTitle));
  }
}

void frmoff::Refuse(const std::string& text) { LangMsgBox(text, vbInformation, GetText(kOffTitle)); }

bool frmoff::OpenOn() {
  auto& g = G();
  auto& suiteDb = CurrentSuiteDb("frmoff");
  g.gRst = suiteDb.Query("select * from CA_Cbsys ");
  auto& state = *g.gRst;
  if (state.Eof()) return Refuse(GetText("Norv.ca.tekvar.frmoff.01666")), false;
  const long c = static_cast<long>(NumberOf(state("icalculate")));
  const long e = static_cast<long>(NumberOf(state("iEndMonth")));
  if (e > 12) return Refuse(GetText("Norv.ca.tekvar.frmoff.01668")), false;
  if (c >= 13) {
    state.Edit();
    state.Fields("icalculate") = state("iEndMonth");
    state.Update();
    state.Close();
    return Refuse(GetText("Norv.ca.tekvar.frmoff.01671")), false;
  }
  // A calculation marker beyond the month after the last close would make months closed that
  // never were.
  if (c > e + 1) return Refuse(GetText("Norv.ca.tekvar.frmoff.calcbeyond", c, e)), false;
  mLastClosedMonth = static_cast<uint8_t>(e);
  checkedState_ = ReadMonthState(suiteDb);

  g.gRst = suiteDb.Query("select * from accinformation where csysid=N'ca' and cid=N'07'");
  const com::Variant start = g.gRst->Eof() ? com::Variant::Null() : (*g.gRst)("cValue");
  if (start.IsNull() || com::TextOf(start).empty()) return Refuse(GetText("Norv.ca.tekvar.frmoff.01674")), false;
  const int year = LoginYear();
  mStartMonth = 1;
  const com::Variant startDate = com::CDate(start);
  if (com::CLng(com::Year(startDate)) == year) {
    auto& ledger = CurrentLedger(Name());
    int16_t period = 0;
    ledger.DateToPeriod(startDate, period);
    mStartMonth = period;
  }
  if (mStartMonth < 1) mStartMonth = 1;

  auto& grid = MSFlexGrid1;
  grid.SetFixedCols(0);
  grid.SetCols(3);
  grid.SetRows(1);
  grid.SetTextMatrix(0, 0, GetText("Norv.ca.tekvar.module1.00853"));
  grid.SetTextMatrix(0, 1, GetText("Norv.ca.tekvar.frmProperty.13798"));
  grid.SetTextMatrix(0, 2, GetText("Norv.ca.tekvar.frmProperty.13797"));
  for (int i = 1; i <= 13 - mStartMonth; ++i) {
    const int m = i + mStartMonth - 1;
    grid.AddItem(std::to_string(year) + "." + std::to_string(m));
    if (m <= mLastClosedMonth) {
      grid.SetTextMatrix(i, 1, "Y");
      grid.SetTextMatrix(i, 2, "Y");
    }
    grid.SetRowHeight(i, 300);
  }
  mRestoreMonth = static_cast<uint8_t>(e + 1);

  g.gRst = suiteDb.Query("select * from accinformation where csysid=N'ca'");
  auto& options = *g.gRst;
  if (OptionValue(options, "09") != "1") com::Raise(8888, GetText("Norv.ca.tekvar.frmoff.01660"), Name());
  for (auto [use, data] : {std::pair{"01", "11"}, std::pair{"03", "12"}}) {
    if (OptionValue(options, use) != "1") continue;
    if (options.FindFirst(std::string("cid='") + data + "'") && NumberOf(options("cValue")) == mRestoreMonth)
      mLastClosedMonth = mRestoreMonth;
  }
  const long months = std::max<long>(mLastClosedMonth, c);
  if (mLastClosedMonth != mRestoreMonth && months < mStartMonth)
    com::Raise(8888, GetText("Norv.ca.tekvar.frmoff.01666"), Name());
  // A month the grid has no row for (before the start month, or beyond December) cannot be chosen.
  if (months < mStartMonth || months > 12)
    com::Raise(8888, GetText("Norv.ca.tekvar.frmoff.norow", months), Name());
  mLastClosedMonth = static_cast<uint8_t>(months);
  grid.SetTextMatrix(static_cast<int>(months - mStartMonth + 1), 1, "Y");
  if (mRestoreMonth == months) {
    mLastClosedMonth = static_cast<uint8_t>(mRestoreMonth - 1);
  } else {
    mRestoreMonth = static_cast<uint8_t>(months);
  }

  DrawSeparator(Line1, Line2, Frame2.Width());
  Label5.Move(50, 1000);
  Label5.SetCaption(GetText("Norv.ca.tekvar.frmoff.01679"));
  grid.SetRow(mRestoreMonth - mStartMonth + 1);
  grid.SetCol(0);
  grid.SetCol(1);
  grid.SetCol(2);
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmoff.restoremonth", std::to_string(year), std::to_string(c)));
  grid.SetRowHeight(0, 500);
  grid.SetColWidth(0, 1000);
  grid.SetColWidth(1, 855);
  grid.SetColWidth(2, 850);
  return true;
}

void frmoff::MSFlexGrid1_RowColChange() {
  com::Try([&] {
    const int row = mRestoreMonth - mStartMonth + 1;
    if (row >= 1 && row < MSFlexGrid1.Rows() && MSFlexGrid1.Row() != row) MSFlexGrid1.SetRow(row);
  });
}

void frmoff::Command2_Click() {
  SetMousePointer(0);
  ClosePortalForm(*this, false);
}

void frmoff::Command3_Click() {
  if (mStep == 1) {
    // The confirmation page takes the place of the grid and the panel it lies over.
    Frame1.SetVisible(true);
    MSFlexGrid1.SetVisible(false);
    Frame2.SetVisible(false);
    Command3.SetCaption(GetText("Norv.ca.tekvar.frmdefclass.00931"));
    mStep = 3;
    Label3.SetCaption(GetText(G().gGLInUse ? "Norv.ca.tekvar.frmoff.01640" : "Norv.ca.tekvar.frmoff.01650"));
    com::Try([] { RecomputeCurPeriod(); });
    return;
  }
  if (mStep != 3) return;
  SetMousePointer(11);
  try {
    Restore();
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), vbInformation, GetText(kOffTitle));
  }
  SetMousePointer(0);
}

// The option months, the orders, CA_cbsys and (for a closed month) gl_mend in one transaction: a
// failure leaves every table as it was and the button stays for another try, which then restores
// the month once.
void frmoff::Restore() {
  auto& suiteDb = CurrentSuiteDb("frmoff");
  const int r = mRestoreMonth;
  const bool closed = RestoresClosedMonth();
  const int year = LoginYear();
  // What the restore stands on is read under its write lock, so that none of it changes before
  // the writes: the month state the opening read, no calculation running (it reads which months
  // are closed where it writes), the ledger's month still open, the options confirmed. A change
  // by another session is refused, naming it; a running calculation is refused with the button
  // kept for a try once it has ended.
  try {
    db::InTransaction(suiteDb, [&] {
      ConfirmMonthState(suiteDb, checkedState_, MonthStep::Restore);
      const std::string running = RunningCalculation();
      if (!running.empty()) com::Raise(kErrCalculationRefused, GetText("Norv.ca.tekvar.frmoff.calculating", running), Name());
      // The ledger's row of a closed month: its costing flag cleared below.
      db::SuiteRecordsetPtr flags;
      if (closed) flags = suiteDb.Query("select * from gl_mend  where iperiod=" + std::to_string(r));
      auto refuse = [&](const std::string& text) { com::Raise(kErrMonthStateChanged, text, Name()); };
      if (closed && G().gGLInUse) {
        const com::Variant ledgerClosed = flags->Eof() ? com::Variant() : (*flags)("bFlag");
        if (!ledgerClosed.IsNull() && !ledgerClosed.IsEmpty() && ledgerClosed.ToBool())
          refuse(GetText("Norv.ca.tekvar.frmoff.01656", r, static_cast<int>(mLastClosedMonth)));
      }
      {
        auto options = suiteDb.Query("select * from accinformation where csysid=N'ca'");
        if (options->FindFirst("cid='09'") && NumberOf((*options)("cValue")) == 0)
          refuse(GetText("Norv.ca.tekvar.frmoff.01660"));
      }
      // Without the ledger's row of a closed month its close cannot be taken back: said once,
      // before anything is written.
      if (closed && flags->Eof()) refuse(NoLedgerMonthText(r, true));
      StepDataMonthsBack(suiteDb, r);
      auto state = suiteDb.Query("select * from CA_cbsys");
      if (state->Eof()) com::Raise(3021, com::Message("Norv.db.3021.dao", "No current record."), "CA_cbsys");
      if (!closed) {
        if (NumberOf((*state)("icalculate")) > r - 1) {
          state->Edit();
          state->Fields("icalculate") = com::Variant(r - 1);
          state->Update();
          RollOrdersBack(suiteDb, r, year, false);
          RecordMonthStep(suiteDb);
        }
        return;
      }
      RollOrdersBack(suiteDb, r, year, true);
      state->Edit();
      state->Fields("icalculate") = com::Variant(r - 1);
      state->Fields("iEndMonth") = com::Variant(r - 1);
      state->Update();
      flags->Edit();
      flags->Fields("bflag_ca") = com::Variant(false);
      flags->Update();
      RecordMonthStep(suiteDb);
    }, db::TransactionMode::Write);
  } catch (const com::Error& e) {
    // Another session closed or restored a month since the opening, or changed what the restore
    // stands on: the month chosen here is no longer the one to restore, and the form has to be
    // opened again.
    if (e.Number() != kErrMonthStateChanged) throw;
    Label4.SetCaption(e.Description());
    Command3.SetVisible(false);
    return;
  }
  // Committed: the button goes at once, so that nothing after the commit can offer it again.
  Command3.SetVisible(false);
  if (closed) {
    com::Variant month = com::Variant::Integer(static_cast<int16_t>(r - 1));
    CurrentLogin("frmoff").SysValue(202, month);
  }
  Label4.SetCaption(GetText("Norv.ca.tekvar.frmoff.01663"));
  Command3.SetVisible(false);
  Command2.SetCaption(GetText("Norv.ca.tekvar.frmzzdy3.00526"));
  RecomputeCurPeriod();
}

void frmoff::EditText1() {
  auto dialog = iface::Make(iface::Services().textEditorDialog, "TextEditorDialog");
  auto& g = G();
  dialog->SetDatabase(g.gSuiteDb);
  dialog->SetParam(1, com::Variant::Integer(17));
  dialog->SetParam(2, com::Variant(text::Trim(Text1.Text())));
  dialog->SetParam(3, com::Variant(true));
  if (dialog->Show() == -1) {
    com::Variant edited;
    dialog->GetParam(2, edited);
    Text1.SetText(com::TextOf(edited));
  }
}

}  // namespace ca
