#include "stdcost/calculation/frmstcost.h"

#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/types.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "stdcost/calculation/calcinputs.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/calculation/runguards.h"
#include "stdcost/versions/clsunitstcost.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/linestate.h"
#include "vouchers/common/reopen.h"

namespace ca {

namespace {

std::vector<ReopenedLine> ReopenedPendingLines(int period) {
  std::vector<ReopenedLine> lines;
  auto rs = CurrentConn().Execute(ReopenedPendingLinesQuery(period));
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
    const com::Variant amount = rs->Value("iamo");
    lines.push_back({"", NullToDefault(rs->Value("cType"), ""), NullToDefault(rs->Value("cDepName"), ""),
                     amount.IsNull() ? 0 : com::CDbl(amount), period, period});
  }
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  return lines;
}

void ExecOnConn(const std::string& sql) { CurrentConn().Execute(sql, nullptr, db::adExecuteNoRecords); }

}  // namespace

frmStCost::frmStCost() : Form("frmStCost") {
  // The three panels fill the inside from the top; the border and the title bar come on top.
  SetWidth(7260 + 120);
  SetHeight(510 + 2535 + 2130 + 450);
  SetBorderStyle(3);
  PanalCheck.SetHeight(510);
  PicCheckCon.SetHeight(2535);
  PicCheckCon.SetTop(510);
  PictMain.SetHeight(2130);
  PictMain.SetTop(510 + 2535);
  for (ui::Control* c : {&PanalCheck, &PicCheckCon, &PictMain}) c->SetWidth(7260);
  LabelTitle.SetContainer(&PanalCheck);
  LabelCheckCon.SetContainer(&PicCheckCon);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &ComboSelVer, &Label6, &ProgBar, &lblCalculated,
                                                            &ChkCmd, &CmpCmd, &CancelCmd})
    c->SetContainer(&PictMain);
  ComboSelVer.SetStyle(2);
  CmpCmd.SetEnabled(false);
  // The design's geometry within the panels (twips): the step's title, the list of checks, and
  // the work panel with the version, the progress, the status and the buttons.
  LabelTitle.Move(240, 150, 6000, 255);
  LabelCheckCon.Move(480, 120, 6480, 2295);
  Label1.Move(480, 270, 1680, 255);
  ComboSelVer.Move(2220, 240, 3600, 300);
  Label6.Move(480, 750, 1680, 255);
  ProgBar.Move(2220, 720, 4500, 300);
  lblCalculated.Move(2220, 1140, 3000, 255);
  ChkCmd.Move(2640, 1560, 1260, 375);
  CmpCmd.Move(4020, 1560, 1260, 375);
  CancelCmd.Move(5400, 1560, 1260, 375);

  OnLoad = [this] { Form_Load(); };
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  CancelCmd.OnClick = [this] { CancelCmd_Click(); };
  ChkCmd.OnClick = [this] { ChkCmd_Click(); };
  CmpCmd.OnClick = [this] { CmpCmd_Click(); };
}

frmStCost::~frmStCost() {
  // The pipeline must not write into a bar that is gone.
  if (G().gStCost) CurrentStCost().SetProgressBar(nullptr);
}

void frmStCost::CancelCmd_Click() { ClosePortalForm(*this, false); }

void frmStCost::RunChecks(const std::string& version) {
  ProgBar.SetMax(100);
  clsUnitStCost& unit = UnitStCost();
  clsStCost& cost = StCost();
  cost.Init(version);
  ClearCheckErrors(kCalculationRun);
  cost.CheckEarlierMonths();
  unit.CheckIaSummary(kCalculationRun);
  ProgBar.SetValue(20);
  cost.CheckUnitCost(version);
  ProgBar.SetValue(40);
  unit.CheckInvPriceSame(version, kCalculationRun);
  ProgBar.SetValue(50);
  cost.CheckInputFee();
  ProgBar.SetValue(60);
  cost.CheckCoRealWK();
  ProgBar.SetValue(80);
  cost.CheckPz();
  ProgBar.SetValue(100);
}

void frmStCost::ChkCmd_Click() {
  if (m_Calculating) return;
  m_CheckedVersion.clear();
  com::ErrInfo e = com::Try([&] {
    const std::string version = SelectedVersion();
    // The check's findings replace the latest check's as a whole: a check that fails or whose
    // process ends halfway leaves those before it, and never the findings the month's results keep.
    db::InTransaction(CurrentConn(), [&] {
      RunChecks(version);
      m_CheckedMonths = ReadMonthState(CurrentSuiteDb("frmStCost"));
    }, db::TransactionMode::Write);
    int32_t warnings = 0, errors = 0;
    CountCheckErrors(kCalculationRun, warnings, errors);
    std::string message;
    if (errors > 0) {
      message = GetText("Norv.ca.tekvar.frmStCost.checkfailed") + CheckReportHint() + RefusalSteps();
      CmpCmd.SetEnabled(false);
    } else {
      message = GetText("Norv.ca.tekvar.frmStCost.checkpassed");
      if (warnings > 0) message += CheckWarningsText(warnings);
      // The version the run must still find as the base where it writes.
      m_CheckedVersion = version;
      CmpCmd.SetEnabled(true);
    }
    com::Variant prompt(message);
    std::string title;
    ShowMessage(prompt, 64, title);
    ProgBar.SetValue(0);
  });
  if (e) {
    // A check that could not run proves nothing: neither step may go on from here.
    ShowInfo(e.Description);
    SetStepButtons(false, false);
  }
}

void frmStCost::RunCalculation() {
  if (text::Trim(ComboSelVer.Text()).empty()) return;
  const std::string month = StCost().GetMonthOFDefaultVer(m_DefaultVer);
  if (!month.empty()) {
    const std::string year = com::Left(com::Variant(month), com::Variant(4)).ToString();
    const double period = com::Val(com::Right(com::Variant(month), com::Variant(2)));
    if (year != CurrentLogin().LoginYear() || period != CurrentLogin().LoginMonth()) {
      if (LangMsgBox(GetText("Norv.ca.tekvar.frmStCost.notthisperiod"), 36,
                     GetText("Norv.ca.tekvar.frmStCost.caption")) == vbNo)
        return;
    }
  }
  CmpCmd.SetEnabled(false);
  CancelCmd.SetEnabled(false);
  // The pipeline yields at its progress points: the checks would empty the findings under it and
  // closing would give the function back while it runs.
  ChkCmd.SetEnabled(false);
  ComboSelVer.SetEnabled(false);
  m_Calculating = true;
  lblCalculated.SetCaption("");
  com::ErrInfo e = com::Try([&] {
    ExecOnConn("set nocount on");
    const int period = static_cast<int>(G().gCalPeriod);
    int32_t warnings = 0, errors = 0;
    std::vector<ReopenedLine> replaced;
    std::vector<HandEdit> edits;
    // While the run goes, a change of the base version or a restore is refused naming it, and no
    // edit or voucher run can take a line the run replaces; a line already taken refuses the run
    // instead.
    CalculationRun run;
    run.Take();
    PendingLineLocks lines;
    lines.Take(period);
    // The run, the verdict of its findings, the findings kept with its results, the inputs it read
    // and the recorded result are kept together or not at all.
    db::InTransaction(
        CurrentConn(),
        [&] {
          ConfirmCheckedVersion(m_CheckedVersion);
          ConfirmCheckedMonths(m_CheckedMonths, period);
          lines.Confirm(period);
          // The lines that came back from reversed vouchers: the run deletes them with the period's
          // other pending lines and writes its own, so the user is told which they were.
          replaced = ReopenedPendingLines(period);
          // So are the amounts users stored over its own figures: each is named with what replaces it.
          edits = StoredHandEdits(CurrentConn(), period);
          StCost().CalStCost(m_CheckedVersion);
          FindReplacements(CurrentConn(), period, edits);
          MarkLinesChanged(CurrentConn(), {period}, "CA0411");
          CountCheckErrors(kCalculationRun, warnings, errors);
          StCost().UpdateCalStatus(errors == 0);
          KeepCheckFindings(kCalculationRun, period);
          RecordCalculationInputs(CurrentConn(), period);
        },
        db::TransactionMode::Write);
    lines.Release();
    run.Release();
    m_CheckedVersion.clear();
    std::string message;
    if (errors > 0) {
      message = GetCountText("Norv.ca.tekvar.frmStCost.error", "Norv.ca.tekvar.frmStCost.errors", errors) +
                CheckReportHint();
    } else {
      message = GetText("Norv.ca.tekvar.frmStCost.succeeded");
      if (warnings > 0) message += CheckWarningsText(warnings);
    }
    if (!replaced.empty()) message += kCrLf + ReplacedReopenedLinesMessage(replaced);
    if (!edits.empty()) message += kCrLf + ReplacedHandEditsMessage(edits);
    ShowInfo(message);
    ShowCalStatus();
    ProgBar.SetValue(0);
    CancelCmd.SetEnabled(true);
  });
  if (e) {
    // Nothing of the run stayed: the month keeps its earlier results and status, and the bar does
    // not stand half-way as if part of the run were done.
    ProgBar.SetValue(0);
    // A refusal of the database (a full disk, for one) is said as such, the engine's words only as
    // the detail; the module's own refusals (a result out of range) name their remedy themselves.
    ShowInfo(IsDatabaseRefusal(e.Source) ? GetText("Norv.ca.tekvar.frmStCost.dbrefused", e.Description)
                                         : GetText("Norv.ca.tekvar.frmStCost.failed") + kCrLf + e.Description);
    CancelCmd.SetEnabled(true);
    // A base version changed since the check is the one the next check takes.
    com::ErrInfo status = com::Try([&] {
      if (e.Number == kErrCalculationRefused) LoadBaseVersion();
      ShowCalStatus();
    });
    if (status) ShowInfo(status.Description);
  }
  m_Calculating = false;
  ChkCmd.SetEnabled(true);
  ComboSelVer.SetEnabled(true);
}

// What the user does about the refusals that name their remedy: an earlier month to close, the
// period's vouchers to delete.
std::string frmStCost::RefusalSteps() {
  std::string steps, vouchers;
  auto rs = CurrentConn().Execute(
      "select iErrorCode,cMemo from pl_co_ErrDetails where iErrorCode in (1031,1032) and iKeptPeriod is null "
      "order by iErrorCode desc,AutoId");
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
    const std::string memo = NullToDefault(rs->Value("cMemo"), "");
    if (rs->Value("iErrorCode").ToLong() == 1032) {
      steps += kCrLf + GetText("Norv.ca.tekvar.frmStCost.closefirst", memo, static_cast<int>(G().gCalPeriod));
    } else if (!memo.empty()) {
      vouchers += (vouchers.empty() ? "" : ", ") + LedgerVoucherName(CurrentConn(), memo);
    }
  }
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  if (!vouchers.empty()) steps += kCrLf + GetText("Norv.ca.tekvar.frmStCost.vouchersfirst", vouchers);
  return steps;
}

void frmStCost::CmpCmd_Click() {
  if (m_Calculating) return;
  RunCalculation();
}

void frmStCost::Form_Load() {
  SetTexts();
  SetStepView();
  com::ErrInfo e = com::Try([&] {
    clsStCost& cost = StCost();
    cost.SetProgressBar(&ProgBar);
    LoadBaseVersion();
    if (cost.CheckiPeriod(std::to_string(CurrentLogin().LoginMonth())) || text::Trim(ComboSelVer.Text()).empty())
      SetStepButtons(false, false);
    ShowCalStatus();
  });
  if (e) {
    // The dialog still opens, blocked: only the exit acts.
    ShowInfo(e.Description);
    SetStepButtons(false, false);
  }
  SetHelpContextID(333001);
}

void frmStCost::Form_QueryUnload(int& cancel, int) {
  if (m_Calculating) cancel = 1;
}

void frmStCost::LoadBaseVersion() {
  ComboSelVer.Clear();
  const std::string entry = StCost().GetDefaultVerInfo(m_DefaultVer);
  if (m_DefaultVer == "-1") return;
  ComboSelVer.AddItem(entry);
  ComboSelVer.SetListIndex(0);
}

void frmStCost::ShowCalStatus() {
  bool calculated = false, succeeded = false;
  StCost().CheckCalculated(calculated, succeeded);
  if (!calculated) return lblCalculated.SetCaption("");
  // Inputs stored since the run: its results no longer stand on them.
  const std::vector<std::string> changed = ChangedCalculationInputs(CurrentConn(), static_cast<int>(G().gCalPeriod));
  lblCalculated.SetCaption(!changed.empty() ? GetText("Norv.ca.tekvar.frmStCost.statusstale", InputFunctionList(changed))
                           : succeeded      ? GetText("Norv.ca.tekvar.frmStCost.statusok")
                                            : GetText("Norv.ca.tekvar.frmStCost.statusfailed"));
}

void frmStCost::SetTexts() {
  SetCaption(GetText("Norv.ca.tekvar.frmStCost.caption"));
  // The six checks, one line each with a blank line between.
  std::string checks;
  for (int i = 1; i <= 6; ++i)
    checks += (i > 1 ? std::string(kCrLf) + kCrLf : "") + GetText("Norv.ca.tekvar.frmStCost.check" + std::to_string(i));
  LabelCheckCon.SetCaption(checks);
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmStCost.version"));
  Label6.SetCaption(GetText("Norv.ca.tekvar.frmStCost.progress"));
  ChkCmd.SetCaption(GetText("Norv.ca.tekvar.frmStCost.ChkCmd"));
  CmpCmd.SetCaption(GetText("Norv.ca.tekvar.frmStCost.CmpCmd"));
  CancelCmd.SetCaption(GetText("Norv.ca.tekvar.toolbar.exit"));
}

void frmStCost::SetStepView() {
  LabelCheckCon.SetVisible(true);
  LabelTitle.SetCaption(GetText("Norv.ca.tekvar.frmStCost.stepone"));
  ComboSelVer.SetEnabled(true);
  SetStepButtons(true, false);
}

void frmStCost::Form_Unload(int&) {
  if (G().gStCost) CurrentStCost().SetProgressBar(nullptr);
  ReleaseFunction("CA0411");
}

std::string frmStCost::SelectedVersion() const {
  return com::Left(com::Variant(ComboSelVer.Text()), com::Variant(9)).ToString();
}

void frmStCost::SetStepButtons(bool check, bool calculate) {
  ChkCmd.SetEnabled(check);
  CmpCmd.SetEnabled(calculate);
}

}  // namespace ca
