/*
 * Runs the unit standard cost roll-up from one dialog, in two stages. The check repairs some data,
 * records findings under kRollUpRun and, by their count, enables the two roll-up buttons, which
 * start disabled. Both roll-ups take the same path: BeginRollUp opens the transaction, RollUp
 * works through the low-level codes, and Finish commits or Abandon rolls back. The flag `began`
 * travels through these steps and tells whether a transaction is still open. The month state read
 * at loading is confirmed inside that transaction, so Form_Load has to come before any roll-up.
 */
#include "stdcost/versions/frmunitstcost.h"

#include <cctype>

#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/login.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/calculation/runguards.h"
#include "stdcost/versions/access.h"
#include "stdcost/versions/clsunitstcost.h"

namespace ca {

namespace {

constexpr const char* kUnitStCostFormFuncCode = "CA0410";
constexpr const char* kUnitStCostFormTitle = "Norv.ca.tekvar.frmabout.00935";
// The full roll-up passes this to CalUnitStCost where the incremental one passes the version
// itself. AcceptVersionNumber takes only digits after the login month, so no typed number can
// equal it.
constexpr const char* kScratch = "########";

// The first value of a query on gConn, Null without a row.
com::Variant UnitStCostFormFirstValue(const std::string& sql) {
  auto rs = CurrentConn().Execute(sql);
  // The order of the tests matters: the recordset must exist and be open before Eof may be asked.
  // A row whose first column is null gives the same Null as no row, which suits max(llc) over an
  // empty table.
  com::Variant v = rs && rs->State() == db::adStateOpen && !rs->Eof() ? rs->GetField(0L).Value() : com::Variant::Null();
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  return v;
}

// Ends the roll-up's transaction by rolling it back, when it is still open.
void RollBack(bool& began) {
  if (!began) return;
  // Cleared before the rollback is tried, so a second call does nothing. The rollback's own
  // failure is swallowed, which leaves the error that led here as the one the user sees.
  began = false;
  com::Try([] { CurrentConn().RollbackTrans(); });
}

}  // namespace

frmUnitStCost::frmUnitStCost()
    : ui::Form("frmUnitStCost"),
      Label1(this, "Label1"),
      CurMonthEdit(this, "CurMonthEdit"),
      Label2(this, "Label2"),
      EditVersion(this, "EditVersion"),
      Label3(this, "Label3"),
      EditVersionDesc(this, "EditVersionDesc"),
      Label4(this, "Label4"),
      DTPicker(this, "DTPicker"),
      Label5(this, "Label5"),
      KITOLabel1(this, "KITOLabel1"),
      ComboSelVer(this, "ComboSelVer"),
      CheckScrap(this, "CheckScrap"),
      Label6(this, "Label6"),
      ProgBar(this, "ProgBar"),
      ChkCmd(this, "ChkCmd"),
      CmpCmd(this, "CmpCmd"),
      CmpAddCmd(this, "CmpAddCmd"),
      CancelCmd(this, "CancelCmd"),
      KITOKeyHookCtrl1(this, "KITOKeyHookCtrl1") {
  SetBorderStyle(3);
  SetHelpContextID(330101);
  SetWidth(6480);
  SetHeight(4560);
  CurMonthEdit.SetLocked(true);
  // Room for a six-character month and three digits, such as 202403001, the form
  // AcceptVersionNumber asks for.
  EditVersion.SetMaxLength(9);
  EditVersionDesc.SetMaxLength(100);
  ComboSelVer.SetStyle(2);
  // Scrap rates count unless the user clears the box; ScrapFlag turns this value into "1".
  CheckScrap.SetValue(1);
  // Only ChkCmd_Click enables these two, so no roll-up can start before a check has run in this
  // window.
  CmpCmd.SetEnabled(false);
  CmpAddCmd.SetEnabled(false);
  // The design's geometry (twips): one labelled row for each value, the progress under them, the
  // buttons along the foot.
  const long rows[] = {240, 660, 1080, 1500, 1920, 2340};
  Label1.Move(240, rows[0] + 30, 1560, 255);
  CurMonthEdit.Move(1860, rows[0], 1500, 300);
  Label2.Move(240, rows[1] + 30, 1560, 255);
  EditVersion.Move(1860, rows[1], 1500, 300);
  Label3.Move(240, rows[2] + 30, 1560, 255);
  EditVersionDesc.Move(1860, rows[2], 4260, 300);
  Label4.Move(240, rows[3] + 30, 1560, 255);
  DTPicker.Move(1860, rows[3], 1500, 300);
  Label5.Move(3480, rows[3] + 30, 2640, 255);
  KITOLabel1.Move(240, rows[4] + 30, 1560, 255);
  ComboSelVer.Move(1860, rows[4], 1500, 300);
  CheckScrap.Move(3480, rows[4], 2640, 300);
  Label6.Move(240, rows[5] + 30, 1560, 255);
  ProgBar.Move(1860, rows[5], 4260, 300);
  // The gaps are 120 twips between the first three buttons and 240 before the exit button, which
  // ends at 4860 + 1260 = 6120, the right edge of the wide fields above (1860 + 4260).
  ChkCmd.Move(240, 3060, 1260, 375);
  CmpCmd.Move(1620, 3060, 1260, 375);
  CmpAddCmd.Move(3000, 3060, 1620, 375);
  CancelCmd.Move(4860, 3060, 1260, 375);

  OnLoad = [this] { Form_Load(); };
  OnActivate = [this] { Form_Activate(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  ChkCmd.OnClick = [this] { ChkCmd_Click(); };
  CmpCmd.OnClick = [this] { CmpCmd_Click(); };
  CmpAddCmd.OnClick = [this] { CmpAddCmd_Click(); };
  CancelCmd.OnClick = [this] { CancelCmd_Click(); };
}

void frmUnitStCost::SetTexts() {
  SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.caption"));
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.month"));
  Label2.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.version"));
  Label3.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.description"));
  Label4.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.date"));
  Label5.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.dateof"));
  KITOLabel1.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.incrementalversion"));
  CheckScrap.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.scrap"));
  Label6.SetCaption(GetText("Norv.ca.tekvar.frmStCost.progress"));
  ChkCmd.SetCaption(GetText("Norv.ca.tekvar.frmStCost.ChkCmd"));
  CmpCmd.SetCaption(GetText("Norv.ca.tekvar.frmStCost.CmpCmd"));
  CmpAddCmd.SetCaption(GetText("Norv.ca.tekvar.frmUnitStCost.CmpAddCmd"));
  CancelCmd.SetCaption(GetText("Norv.ca.tekvar.toolbar.exit"));
}

void frmUnitStCost::Form_Load() {
  SetTexts();
  auto& g = G();
  // A login month of 202403 is shown as 2024-03. The size test keeps substr from being asked for a
  // position beyond the end of a shorter text.
  CurMonthEdit.SetText(g.gLoginMonth.substr(0, 4) + "-" + (g.gLoginMonth.size() > 4 ? g.gLoginMonth.substr(4, 2) : ""));
  clsUnitStCost& service = UnitStCost();
  std::string month = com::TrimBlanks(g.gLoginMonth);
  EditVersion.SetText(service.GetNewVerNo(month));
  DTPicker.SetValue(CurrentLogin().LoginDate().ToDate());
  std::string base;
  StCost().GetVerList(base);
  // "-1" is the answer for no base version. The list then stays empty, and CmpAddCmd_Click stops
  // at its first test and asks for a version.
  if (base != "-1") {
    com::Variant desc = OpenRecordset(
        "select distinct COVersionDesc from pl_co_CoVersion where coversion=" + SqlQuote(base) + " ", g.gConn, 1);
    ComboSelVer.AddItem(base + " | " + NullToDefault(desc, ""));
  }
  if (ComboSelVer.ListCount() > 0) ComboSelVer.SetListIndex(0);
  m_Prompt = GetText("Norv.ca.tekvar.frmUnitStCost.lowlevelfirst");
  std::string loginMonth = g.gLoginMonth;
  // For a month that CheckiPeriod reports, the check button goes off, and with it the only way to
  // enable the roll-ups. The month state is therefore not read on this path.
  if (service.CheckiPeriod(loginMonth)) {
    ChkCmd.SetEnabled(false);
    return;
  }
  // The roll-up confirms the months where it writes, its own month still open.
  m_OpenedMonths = ReadMonthState(CurrentSuiteDb("frmUnitStCost"));
}

void frmUnitStCost::Form_Activate() {
  com::Try([this] { EditVersionDesc.SetFocus(); });
}

void frmUnitStCost::Form_Unload(int&) {
  // A failure to release the function is swallowed so that it cannot disturb the closing of the
  // window.
  com::Try([] { ReleaseFunction(kUnitStCostFormFuncCode); });
}

void frmUnitStCost::CancelCmd_Click() { ClosePortalForm(*this, false); }

std::string frmUnitStCost::ScrapFlag() const { return CheckScrap.Value() == 1 ? "1" : "0"; }

std::string frmUnitStCost::VersionDate() const { return FormatValidDate(com::Variant::FromDate(DTPicker.Value())); }

// Both parts are needed: the module starts within this year, and the login period is its start
// month. In this period a full roll-up also becomes the base version and updates the item master.
bool frmUnitStCost::IsStartPeriod() const { return IsCAStartInYear() && G().gCAStartMonth == G().gLoginPeriod; }

std::string frmUnitStCost::ClearUnaccountedPrices() {
  // What is about to lose its price is counted first, so that the user is told what was cleared.
  auto counted = CurrentConn().Execute(
      "select count(distinct a.id) as docs, count(*) as lines\r\n"
      "from rdrecord a inner join rdrecords b on a.id=b.id\r\n"
      "where isnull(b.cbAccounter,'')='' and not (a.cVouchType='01' and cBusType='普通采购')\r\n"
      "and (b.iUnitCost is not null or b.iPrice is not null)");
  // Documents are counted distinct because the join repeats a document for each of its lines: one
  // document with three priced lines counts as 1 and 3. Both counts stay 0 without an open
  // recordset.
  long docs = 0, lines = 0;
  if (counted && counted->State() == db::adStateOpen && !counted->Eof()) {
    docs = counted->Value("docs").ToLong();
    lines = counted->Value("lines").ToLong();
  }
  if (counted && counted->State() == db::adStateOpen) counted->Close();
  // The condition has to stay the same as in the count above, or the user is told a wrong number.
  // The count adds only the test for an existing cost or price, since lines already null lose
  // nothing. A '01' document with a null cBusType makes the condition unknown in SQL, so both
  // statements pass over it.
  CurrentConn().Execute(
      "update b set b.iUnitCost=NULL,b.iPrice=NULL\r\n"
      "from rdrecord a inner join rdrecords b on a.id=b.id\r\n"
      "and isnull(b.cbAccounter,'')='' and not (a.cVouchType='01' and cBusType='普通采购')");
  if (lines == 0) return "";
  return GetText("Norv.ca.frmUnitStCost.PricesCleared", com::Variant(docs), com::Variant(lines));
}

void frmUnitStCost::ChkCmd_Click() {
  // A failing step ends the check where it stands, but not silently: the buttons keep their state.
  // The prices cleared on the way are told either way.
  std::string cleared;
  // No transaction is opened here, so repairs and findings made before a failing step stay.
  // `cleared` lives outside the lambda for that reason: the message after a failure can still
  // report it.
  com::ErrInfo e = com::Try([&] {
    auto& g = G();
    if (!g.gCheckResult && Registry().services.newCheckResult) g.gCheckResult = Registry().services.newCheckResult();
    clsUnitStCost& service = UnitStCost();
    const std::string date = VersionDate();
    ProgBar.SetMax(100);
    // Findings of an earlier check go first; otherwise they would be counted again below and keep
    // the buttons disabled after the data was put right.
    ClearCheckErrors(kRollUpRun);
    service.UpdatInvRcostNullToZero();
    cleared = ClearUnaccountedPrices();
    ProgBar.SetValue(10);
    service.CheckIaSummary(kRollUpRun);
    ProgBar.SetValue(20);
    service.CheckInvBom(date);
    ProgBar.SetValue(30);
    service.CheckErrBom();
    ProgBar.SetValue(40);
    service.CheckInvRouting(date);
    ProgBar.SetValue(60);
    service.CheckInvLowCode();
    ProgBar.SetValue(70);
    service.CheckOMCost();
    ProgBar.SetValue(90);
    service.CheckInputLFCost(date);
    service.CheckAmoResRate();
    service.CheckVersionChg();

    // Asked before the findings are counted, because it may record finding 11 itself.
    const bool permission = BaseVersionAllowed();

    int32_t warnings = 0, errors = 0;
    CountCheckErrors(kRollUpRun, warnings, errors);
    std::string message;
    if (errors > 0) {
      message = GetText("Norv.ca.tekvar.frmStCost.checkfailed") + CheckReportHint();
    } else {
      message = GetText("Norv.ca.tekvar.frmStCost.checkpassed");
      if (warnings > 0) message += CheckWarningsText(warnings);
    }
    message += cleared;
    std::string title;
    com::Variant prompt(message);
    ShowMessage(prompt, 64, title);
    // The full roll-up also needs the permission for a base version; the incremental one works on
    // an existing version and needs only a check without errors. Warnings block neither. So
    // outside the start period, in a month that already has its base, a clean check enables the
    // incremental button alone.
    CmpCmd.SetEnabled(errors == 0 && permission);
    CmpAddCmd.SetEnabled(errors == 0);
    ProgBar.SetValue(0);
  });
  if (e) ShowInfo(GetText("Norv.ca.tekvar.frmUnitStCost.checkfailed", e.Description) + cleared);
}

// The answers come in a fixed order: a month without a base version is allowed at once, a month
// with one is refused outside the start period, and within it inventory accounting decides. Only
// that last refusal leaves a finding. CmpCmd_Click asks again under the lock, where the answer may
// have changed since the check.
bool frmUnitStCost::BaseVersionAllowed() {
  clsUnitStCost& service = UnitStCost();
  std::string month = G().gLoginMonth;
  if (!service.CheckCoVersion(month)) return true;
  if (!IsStartPeriod()) return false;
  int16_t period = CurrentLogin().LoginMonth();
  if (!service.GetIACheckedThisMonth(period)) return true;
  CurrentConn().Execute("insert into pl_co_errdetails(iErrorCode) values(11)");
  return false;
}

void frmUnitStCost::BeginRollUp(bool& began) {
  CurrentConn().BeginTrans(db::TransactionMode::Write);
  // Set between opening the transaction and confirming the months: if the confirmation raises an
  // error, the caller's Abandon must already know that there is a transaction to roll back.
  began = true;
  ConfirmMonthState(CurrentSuiteDb("frmUnitStCost"), m_OpenedMonths, MonthStep::RollUp, CurrentLogin().LoginMonth());
}

bool frmUnitStCost::CheckVersionPrices(const std::string& version) {
  // Clearing the run's findings first makes the count below speak of the prices alone. This
  // happens before BeginRollUp, so the findings stay for the report when the incremental roll-up
  // is turned down.
  ClearCheckErrors(kRollUpRun);
  UnitStCost().CheckInvPriceSame(version, kRollUpRun);
  int32_t warnings = 0, errors = 0;
  CountCheckErrors(kRollUpRun, warnings, errors);
  if (errors == 0) return true;
  std::string title;
  com::Variant prompt(GetText("Norv.ca.tekvar.frmStCost.checkfailed") + CheckReportHint());
  ShowMessage(prompt, 64, title);
  return false;
}

bool frmUnitStCost::AcceptVersionNumber(const std::string& version) {
  const std::string month = com::TrimBlanks(G().gLoginMonth);
  // With login month 202403, 202403001 passes, 20240301 fails on its length and 202404001 on its
  // month. The length is compared first, so the loop below never reads past the typed text.
  bool digits = version.size() == month.size() + 3 && version.compare(0, month.size(), month) == 0;
  for (size_t i = month.size(); digits && i < version.size(); ++i)
    digits = std::isdigit(static_cast<unsigned char>(version[i])) != 0;
  if (!digits) {
    // Both tables are searched, so a number is also refused when only the bill of materials table
    // has it. In either refusal the focus goes back to the number field.
    ShowInfo(GetText("Norv.ca.tekvar.frmUnitStCost.versionform", month));
  } else if (!UnitStCostFormFirstValue("select CoVersion from pl_CO_CoVersion where CoVersion=" + SqlQuote(version) +
                         " union select COVersion from pl_CO_bom_bom where COVersion=" + SqlQuote(version))
                  .IsNull()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmUnitStCost.versionexists", version));
  } else {
    return true;
  }
  EditVersion.SetFocus();
  return false;
}

// Works from the largest low-level code to 0, so components are costed before the parents that use
// them. It neither commits nor rolls back; on false the caller has to abandon the transaction.
bool frmUnitStCost::RollUp(const std::string& version, const std::string& description, const std::string& date,
                           bool incremental) {
  const std::string flag = incremental ? "1" : "0";
  std::string coVersion = incremental ? version : kScratch;
  CurrentConn().Execute("exec Sp_CO_SiUnitStCostCalBefore " + SqlQuote(version) + "," + SqlQuote(date) + "," + flag);
  com::Variant top = UnitStCostFormFirstValue("select max(llc) from pl_co_temp_ParentToCal");
  // One step for each level: a largest code of 3 gives a maximum of 4 and the levels 3, 2, 1 and
  // 0, which fill the bar exactly.
  if (!top.IsNull()) ProgBar.SetMax(top.ToDouble() + 1);
  ProgBar.SetValue(0);
  // With no rows to calculate the start value is -1, so the loop is skipped and only the closing
  // procedure runs.
  for (long llc = top.IsNull() ? -1 : top.ToLong(); llc >= 0; --llc) {
    if (!UnitStCost().CalUnitStCost(version, description, date, coVersion, ScrapFlag(), static_cast<int16_t>(llc),
                                    incremental))
      return false;
    ProgBar.SetValue(ProgBar.Value() + 1);
  }
  CurrentConn().Execute("exec Sp_CO_SiUnitStCostCalAfter " + SqlQuote(version) + "," + SqlQuote(description) + "," +
                 SqlQuote(date) + "," + ScrapFlag() + "," + flag);
  return true;
}

void frmUnitStCost::Finish(bool& began, const std::string& message) {
  // The flag is cleared after the commit, not before it: a commit that fails leaves it set, and
  // the caller's Abandon then rolls back.
  CurrentConn().CommitTrans();
  began = false;
  ProgBar.SetValue(ProgBar.Max());
  ShowInfo(message);
  ProgBar.SetValue(0);
}

// Called with an empty error when a level has refused, which rolls back without a second message.
// A refusal for a changed month or a running calculation shows its own text, while other errors
// are wrapped in the failure sentence.
void frmUnitStCost::Abandon(bool& began, const com::ErrInfo& e) {
  RollBack(began);
  // What another session changed under the roll-up is said as it stands: nothing failed.
  const bool refused = e.Number == kErrMonthStateChanged || e.Number == kErrCalculationRefused;
  if (e) ShowInfo(refused ? e.Description : GetText("Norv.ca.tekvar.frmUnitStCost.rollupfailed", e.Description));
  com::Try([this] { ProgBar.SetValue(0); });
}

void frmUnitStCost::CmpCmd_Click() {
  const std::string description = com::TrimBlanks(EditVersionDesc.Text());
  if (description.empty()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmUnitStCost.nodescription"));
    EditVersionDesc.SetFocus();
    return;
  }
  const std::string version = com::TrimBlanks(EditVersion.Text());
  if (!AcceptVersionNumber(version)) return;
  if (LangMsgBox(m_Prompt, 36, GetText(kUnitStCostFormTitle)) != vbYes) return;
  // Disabled for good once the run begins, whatever its outcome: a further roll-up needs a new
  // check. The exits above leave the buttons as they were.
  CmpCmd.SetEnabled(false);
  CmpAddCmd.SetEnabled(false);
  const std::string date = VersionDate();
  bool began = false;
  com::ErrInfo e = com::Try([&] {
    const bool start = IsStartPeriod();
    BeginRollUp(began);
    bool allowed = true;
    if (start) {
      // The version becomes the month's base: what that stands on is checked again under the
      // lock, as the change of base version checks it.
      UnitStCost().RefuseWhileCalculating();
      UnitStCost().CheckQcAccounting();
      allowed = BaseVersionAllowed();
    }
    int32_t warnings = 0, errors = 0;
    // The findings are read again because the checks just made may have added some, and because
    // the last check may be out of date by now.
    CountCheckErrors(kRollUpRun, warnings, errors);
    if (errors > 0 || !allowed) {
      // The findings are kept for the check report; nothing else was written.
      CurrentConn().CommitTrans();
      began = false;
      std::string title;
      com::Variant prompt(GetText("Norv.ca.tekvar.frmUnitStCost.errors") + CheckReportHint());
      ShowMessage(prompt, 64, title);
      return;
    }
    if (!RollUp(version, description, date, false)) return Abandon(began, {});
    if (start) {
      // In the start period the new version replaces the former base as the one choice for the
      // incremental roll-up. Outside it the list and the item master's costs are left alone here.
      ComboSelVer.Clear();
      ComboSelVer.AddItem(version + " | " + description);
      // The one base version moves: the old flag goes in the same transaction.
      CurrentConn().Execute(" update pl_CO_CoVersion set DefaultVer = 0 where DefaultVer = 1 and CoVersion <> " +
                     SqlQuote(version) + "\r\n update pl_CO_CoVersion set DefaultVer = 1 where CoVersion = " +
                     SqlQuote(version) + kCrLf + BuildInventoryCostUpdate(version, false));
    }
    Finish(began, GetText("Norv.ca.tekvar.frmUnitStCost.done"));
    // The number just used is taken: the next run is offered the next free one, as at opening.
    std::string month = com::TrimBlanks(G().gLoginMonth);
    EditVersion.SetText(UnitStCost().GetNewVerNo(month));
  });
  if (e) Abandon(began, e);
}

// Recalculates the chosen version in place, so it asks twice, the second time naming the version.
// Until both questions are answered with yes nothing is locked, and the buttons stay usable.
void frmUnitStCost::CmpAddCmd_Click() {
  const std::string chosen = com::TrimBlanks(ComboSelVer.Text());
  if (chosen.empty()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmUnitStCost.chooseversion"));
    ComboSelVer.SetFocus();
    return;
  }
  bool began = false;
  com::ErrInfo e = com::Try([&] {
    // The entry is split at its first two bars: "202403001 | March | x" gives version 202403001
    // and description March. Text without a bar raises an error, which reaches Abandon with
    // `began` still false, so only the message is shown.
    const size_t bar = chosen.find('|');
    if (bar == std::string::npos) com::Raise(9, "Subscript out of range", "frmUnitStCost");
    const std::string version = com::TrimBlanks(chosen.substr(0, bar));
    std::string description = com::TrimBlanks(chosen.substr(bar + 1));
    const size_t next = description.find('|');
    if (next != std::string::npos) description = com::TrimBlanks(description.substr(0, next));
    if (!CheckVersionPrices(version)) return;
    if (LangMsgBox(m_Prompt, 36, GetText(kUnitStCostFormTitle)) != vbYes) return;
    if (LangMsgBox(GetText("Norv.ca.tekvar.frmUnitStCost.incrementalconfirm", version), 36, GetText(kUnitStCostFormTitle)) != vbYes)
      return;
    CmpCmd.SetEnabled(false);
    CmpAddCmd.SetEnabled(false);
    BeginRollUp(began);
    if (!RollUp(version, description, VersionDate(), true)) return Abandon(began, {});
    // Runs before Finish, so the recalculated version and the item master's costs are committed
    // together or not at all.
    CurrentConn().Execute(BuildInventoryCostUpdate(version, true));
    Finish(began, GetText("Norv.ca.tekvar.frmUnitStCost.incrementaldone"));
  });
  if (e) Abandon(began, e);
}

// Builds two statements in one batch, the first for inventory and the second for inventory_sub,
// both reached from the version's parents through Bas_Part. A parent without a standard cost sets
// the reference cost to 0, not null. The text starts with a blank so that it can follow another
// statement, as in CmpCmd_Click.
std::string frmUnitStCost::BuildInventoryCostUpdate(const std::string& version, bool incremental) {
  // Appended to both statements, so that the two tables are updated for the same parents.
  const std::string added = incremental ? " and P.bAddFlag = 1" : "";
  return std::string(" update Q set iInvRCost=isnull(P.fInvStdCost,0) ") +
         " from pl_CO_Bom_Parent P inner join Bas_Part B on P.ParentId=B.Partid " +
         " inner join inventory Q on Q.cInvCode=B.InvCode" +
         " where (Q.bSelf='1' or Q.bProxyForeign='1') and P.CoVersion= " + SqlQuote(version) + added + kCrLf +
         " update QS set " + LevelCostAssignments() + " from pl_CO_Bom_Parent P " +
         " inner join Bas_Part B on P.ParentId=B.Partid " + " inner join inventory Q on Q.cInvCode=B.InvCode " +
         " inner join inventory_sub QS on QS.cInvSubCode=Q.cInvCode " +
         " where (Q.bSelf='1' or Q.bProxyForeign='1') " + " and P.CoVersion= " + SqlQuote(version) + added;
}

}  // namespace ca
