// The close wizard's pages: the step counter, Next, Back and Cancel, the three checks, the account
// reference and the close itself.
#include <cmath>
#include <string>
#include <vector>

#include "common/formhelpers.h"
#include "common/numbercheck.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/text.h"
#include "monthend/frmchout.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "portal/lookups.h"
#include "stdcost/calculation/runguards.h"
#include "vouchers/common/kinds.h"
#include "vouchers/generation/completeline.h"

namespace ca {

namespace {

constexpr const char* kTitle = "Norv.ca.tekvar.frmchout.04292";
constexpr LineLockUse kCloseLineLocks{"CA0615", "Norv.ca.tekvar.frmchout.lineinuse",
                                      "Norv.ca.tekvar.frmchout.linesinuse", "Norv.ca.tekvar.frmchout.linesnotlocked"};

// An amount in whole cents, read at the money columns' four decimals first, so that a binary
// double just below a half cent does not round the other way.
long long Cents(double amount) { return std::llround(std::round(amount * 10000.0) / 100.0); }

}  // namespace

void frmchout::BackBesideNext() {
  ui::Control& next = Command1.Visible() ? static_cast<ui::Control&>(Command1) : Command3;
  Command4.SetLeft(next.Left() - 1080);
  Command4.SetVisible(true);
}

void frmchout::BackAlone() {
  Command4.SetLeft(Command3.Left());
  Command4.SetVisible(true);
}

void frmchout::Command3_Click() {
  try {
    switch (gStep) {
      case 1: CheckModules(); break;
      case 3: CheckVoucherLines(); break;
      case 5: Reconcile(); break;
      case 6: CloseMonth(); break;
      default: break;
    }
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), vbExclamation, GetText(kTitle));
  }
}

void frmchout::Command1_Click() {
  if (gStep == 2) {
    ShowVoucherLinePage();
  } else if (gStep == 4) {
    ShowReconciliationPage();
  }
}

void frmchout::Command2_Click() {
  com::Try([&] { ClosePortalForm(*this, false); });
}

// --- Step 1: the neighbouring modules ------------------------------------------------------------

void frmchout::CheckModules() {
  MSFlexGrid1.SetVisible(false);
  Frame2.SetVisible(false);
  Frame3.Move(MSFlexGrid1.Left(), Frame2.Top(), Frame2.Left() + Frame2.Width() - MSFlexGrid1.Left(), Frame2.Height());
  Frame3.SetVisible(true);
  Label7.SetCaption(GetText("Norv.ca.tekvar.frmchout.04278"));
  Label8.SetCaption("");
  Label6.SetCaption(GetText("Norv.ca.tekvar.frmchout.04281"));

  auto& suiteDb = CurrentSuiteDb("frmchout");
  std::string failure = CloseFlagsFailure(suiteDb, gCloseMonth, G().gGLInUse);
  if (failure.empty()) failure = CalculationInputsFailure(suiteDb, gCloseMonth);
  const bool passed = failure.empty();
  if (passed) {
    Command1.SetVisible(true);
    Command3.SetVisible(false);
    BackBesideNext();
    ShowStageMarker(Picture1, kStage1Done);
    Label8.SetCaption(GetText("Norv.ca.tekvar.frmchout.04286"));
  } else {
    Command3.SetVisible(false);
    BackAlone();
    Label8.SetCaption(GetText("Norv.ca.tekvar.frmchout.04287") + kCrLf + failure);
  }
  gStep = 2;
}

// --- Steps 2 to 4: the pending voucher lines -----------------------------------------------------

void frmchout::ShowVoucherLinePage() {
  ShowStageMarker(Picture2, kStage2Current);
  Label6.SetCaption(GetText("Norv.ca.tekvar.frmchout.04273"));
  Label7.SetCaption(GetText("Norv.ca.tekvar.frmchout.04274"));
  Label8.SetCaption("");
  Command1.SetVisible(false);
  Command3.SetVisible(true);
  Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04273"));
  BackBesideNext();
  gStep = 3;
}

// The complete lines of the login period or before not yet built into a voucher nor set aside,
// whatever the month being closed: the page checks "this period and the ones before".
void frmchout::CheckVoucherLines() {
  auto& g = G();
  const std::vector<int> pending = PeriodsWithPendingLines(CurrentSuiteDb("frmchout"), g.gLoginPeriod);
  if (!pending.empty()) {
    Command3.SetVisible(false);
    BackAlone();
    Label8.SetCaption(GetText("Norv.ca.tekvar.frmchout.pendinglines", PeriodList(pending)));
    gStep = 4;
    return;
  }
  if (!CloseWithoutIncompleteLines()) {
    Command3.SetVisible(false);
    BackAlone();
    Label8.SetCaption(GetText("Norv.ca.tekvar.frmchout.IncompleteKept"));
    gStep = 4;
    return;
  }
  // What the check passed, so that the close can tell what another session changed since.
  checkedLines_ = ReadCheckedLines(CurrentSuiteDb("frmchout"), g.gLoginPeriod);
  Command1.SetVisible(true);
  Command3.SetVisible(false);
  BackBesideNext();
  ShowStageMarker(Picture2, kStage2Done);
  Label8.SetCaption(GetText("Norv.ca.tekvar.frmchout.04288"));
  if (g.gGLInUse) {
    gStep = 4;
    return;
  }
  Command1.SetVisible(false);
  Command3.SetVisible(true);
  Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04289"));
  Command4.SetLeft(Command1.Left() - 1080);
  Command4.SetVisible(true);
  gStep = 6;
}

// Incomplete lines of the closing month never stop the close, but what they carry would never
// reach the ledger: the user sees them (named as the voucher generation names them, with what each
// lacks) and decides. A line of no amount carries nothing and is not asked about. No, the default,
// keeps the month open.
bool frmchout::CloseWithoutIncompleteLines() {
  auto rs = CurrentSuiteDb("frmchout").Query(
      "select " + LineCentreNameSql() + " as cCentre, " + LinePartColumns() +
      " from pl_CO_CA_SPDf where bbuild=0 and bdel=0 and iperiod =" + std::to_string(gCloseMonth) +
      " and isnull(iamo,0)<>0 and not " + CompleteLineCondition() + " order by ID");
  CutList list;
  for (; !rs->Eof(); rs->MoveNext()) {
    if (!list.NextShown()) continue;
    auto text = [&](const char* field) {
      const com::Variant v = (*rs)(field);
      return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
    };
    list.Add(LineLabelOf(ShownName(kKindNames, text("cType")), text("cCentre"),
                         AmountCellText((*rs)("iamo"))) +
             ": " + MissingLineParts(LineValuesOf(text)));
  }
  if (list.Count() == 0) return true;
  return LangMsgBox(GetCountText("Norv.ca.tekvar.frmchout.IncompleteLine", "Norv.ca.tekvar.frmchout.IncompleteLines",
                                 list.Count(), static_cast<int>(gCloseMonth)) +
                        list.Text() +
                        kCrLf + GetText("Norv.ca.tekvar.frmchout.CloseWithout"),
                    vbYesNo + vbQuestion + vbDefaultButton2, GetText(kTitle)) == vbYes;
}

// --- Steps 4 to 6: the work in process against the ledger ---------------------------------------

void frmchout::ShowReconciliationPage() {
  ShowStageMarker(Picture3, kStage3Current);
  Frame3.SetVisible(false);
  Frame4.SetVisible(true);
  Command1.SetVisible(false);
  Command3.SetVisible(true);
  Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04277"));
  BackBesideNext();
  gStep = 5;
}

// The month's work in process at standard (the calculation's closing rows) and the balance it is
// reconciled with: the ledger's of the account, or none.
void frmchout::ReconciledAmounts(db::SuiteDatabase& suiteDb, const Reconciliation& r, double& wip,
                                 double& balance) {
  auto& g = G();
  const std::string month = std::to_string(gCloseMonth);
  auto total = [&](const std::string& sql) {
    g.gRst = suiteDb.Query(sql);
    com::Variant v = (*g.gRst)("total");
    g.gRst->Close();
    return v;
  };
  const com::Variant expenses = total("select sum(ionptotalamo) as total from CA_amoct where iperiod = " + month);
  wip = expenses.IsNull() || expenses.IsEmpty() ? 0 : expenses.ToDouble();
  for (const char* table : {"CA_enmmc", "CA_enmom"}) {
    const com::Variant v = total(std::string("select sum(irestqua*iprice) as total from ") + table +
                                 " where iperiod = " + month);
    if (!v.IsNull() && !v.IsEmpty()) wip += v.ToDouble();
  }
  balance = 0;
  if (r.fromLedger) {
    balance = CurrentLedger(Name()).AccountBalance(gCloseMonth, r.account);
  }
}

void frmchout::Reconcile() {
  auto& g = G();
  if (Text1.Text().empty()) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmchout.04291"), vbExclamation, GetText(kTitle));
    return;
  }
  reconciled_ = Reconciliation{};
  const Reconciliation asked{true, Combo1.ListIndex() == 0, Option2.Value() && g.gGLInUse, Text1.Text()};
  double wip = 0, balance = 0;
  ReconciledAmounts(CurrentSuiteDb("frmchout"), asked, wip, balance);

  auto& texts = CurrentTextService(Name());
  // The page turns to the result only once both amounts are known: an account the ledger refuses
  // leaves the inputs on screen to be corrected.
  ShowReconciliationResult(true);

  // Both sides at whole cents: the amount's formatted text would read back by the locale's
  // separators.
  const bool agree = Cents(wip) == Cents(balance);
  const bool refused = !agree && asked.refuseIfDiffer;
  if (!refused) {
    reconciled_ = asked;
    Command1.SetVisible(false);
    Command3.SetVisible(true);
    Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04289"));
    Command4.SetLeft(Command1.Left() - 1080);
    Command4.SetVisible(true);
    ShowStageMarker(Picture3, kStage3Done);
    Label16.SetCaption("     " + GetText(agree ? "Norv.ca.tekvar.frmchout.04295" : "Norv.ca.tekvar.frmchout.04294"));
  } else {
    Command3.SetVisible(false);
    BackAlone();
    Label16.SetCaption(GetText("Norv.ca.tekvar.frmchout.04299"));
  }
  // The ledger's balance in the same money format as the work in process beside it.
  Label18.SetCaption(texts.Lookup(
      "Norv.ca.tekvar.frmchout.04296", 1,
      {com::Variant(Text1.Text()), com::Format(com::Variant(balance), g.gMoneyFormat)}));
  Label19.SetCaption(GetText("Norv.ca.tekvar.frmchout.04298") + "   " +
                     com::Format(com::Variant(wip), g.gMoneyFormat).ToString());
  // Under the two amounts, what sets them apart: the cents compared, work in process less balance.
  Label20.SetVisible(!agree);
  const double difference = static_cast<double>(Cents(wip) - Cents(balance)) / 100.0;
  Label20.SetCaption(agree ? std::string()
                           : GetText("Norv.ca.tekvar.frmchout.difference",
                                     com::Format(com::Variant(difference), g.gMoneyFormat)));
  gStep = 6;
}

// Inputs or result of the reconciliation page; the title moves down over the hidden inputs.
void frmchout::ShowReconciliationResult(bool result) {
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Frame5, &Text1, &Combo1, &Command5, &Label11, &Label12})
    c->SetVisible(!result);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label16, &Label18, &Label19}) c->SetVisible(result);
  // The difference shows with a result that has one (Reconcile).
  if (!result) Label20.SetVisible(false);
  if (result != reconciliationShown_) Label15.SetTop(Label15.Top() + (result ? 300 : -300));
  reconciliationShown_ = result;
}

void frmchout::Command5_Click() {
  const std::string picked = ReferAccount(Text1.Text());
  if (picked == ",") return;
  Text1.SetText(picked.substr(0, picked.find(',')));
}

// --- Step 6: the close --------------------------------------------------------------------------

// Orders, CA_cbsys and gl_mend in one transaction: a failure leaves the month open and every table
// as before, and the step stays for another try.
void frmchout::CloseMonth() {
  auto& login = CurrentLogin("frmchout");
  const int year = static_cast<int>(com::CLng(com::Variant(login.LoginYear())));
  auto& suiteDb = CurrentSuiteDb("frmchout");
  // A line of the month in another user's edit (or in a voucher being made) refuses the close,
  // naming its holder; held by the close, no edit of the month's lines begins until it has ended.
  PendingLineLocks lines;
  lines.Take(gCloseMonth, kCloseLineLocks);
  // What the system and voucher checks passed may have changed since in another session: checked
  // again under the close's write lock, the close refused naming what changed.
  CloseCostingMonth(suiteDb, checkedState_, gCloseMonth, year, login.LoginMonth(), [&] {
    const std::string failure = CloseFlagsFailure(suiteDb, gCloseMonth, G().gGLInUse);
    if (!failure.empty())
      com::Raise(kErrMonthStateChanged,
                 GetText("Norv.ca.tekvar.frmchout.flagschanged", failure, static_cast<int>(gCloseMonth)), Name());
    const std::string changed = PendingLinesChange(suiteDb, G().gLoginPeriod, gCloseMonth, checkedLines_);
    if (!changed.empty()) com::Raise(kErrMonthStateChanged, changed, Name());
    // The month's calculation must still stand on its inputs, and with "do not close" chosen the
    // work in process must still agree with the ledger as the reconciliation found it.
    const std::string stale = CalculationInputsFailure(suiteDb, gCloseMonth);
    if (!stale.empty()) com::Raise(kErrMonthStateChanged, stale, Name());
    if (G().gGLInUse && reconciled_.done && reconciled_.refuseIfDiffer) {
      double wip = 0, balance = 0;
      ReconciledAmounts(suiteDb, reconciled_, wip, balance);
      if (Cents(wip) != Cents(balance))
        com::Raise(kErrMonthStateChanged,
                   GetText("Norv.ca.tekvar.frmchout.reconchanged", com::Format(com::Variant(wip), G().gMoneyFormat),
                           reconciled_.account, com::Format(com::Variant(balance), G().gMoneyFormat),
                           static_cast<int>(gCloseMonth)),
                   Name());
    }
  });
  lines.Release();
  com::Variant month = com::Variant::Integer(gCloseMonth);
  login.SysValue(202, month);
  RecomputeCurPeriod();
  // The wizard closes with the month: say so, or the close would look like a cancel.
  LangMsgBox(GetText("Norv.ca.tekvar.frmchout.closed", month), vbInformation, GetText(kTitle));
  ClosePortalForm(*this, false);
}

// --- Back ------------------------------------------------------------------------------------------

void frmchout::Command4_Click() {
  auto monthPage = [&] {
    MSFlexGrid1.SetVisible(true);
    Frame2.SetVisible(true);
    Frame3.SetVisible(false);
    Command1.SetVisible(false);
    Command4.SetVisible(false);
    Command3.SetVisible(true);
    Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04281"));
    gStep = 1;
  };
  auto voucherLinePage = [&] {
    Command1.SetVisible(false);
    Command3.SetVisible(true);
    BackBesideNext();
    Label6.SetCaption(GetText("Norv.ca.tekvar.frmchout.04273"));
    Label7.SetCaption(GetText("Norv.ca.tekvar.frmchout.04274"));
    Label8.SetCaption("");
    Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04273"));
    gStep = 3;
  };
  switch (gStep) {
    case 2:
      ShowStageMarker(Picture1, kStage1Current);
      monthPage();
      break;
    case 3:
      ShowStageMarker(Picture1, kStage1Current);
      ShowStageMarker(Picture2, kStage2Pending);
      monthPage();
      break;
    case 4:
      ShowStageMarker(Picture2, kStage2Current);
      voucherLinePage();
      break;
    case 5:
      ShowStageMarker(Picture2, kStage2Current);
      ShowStageMarker(Picture3, kStage3Pending);
      Frame4.SetVisible(false);
      Frame3.SetVisible(true);
      voucherLinePage();
      break;
    case 6:
      if (G().gGLInUse) {
        ShowReconciliationResult(false);
        ShowStageMarker(Picture3, kStage3Current);
        ShowStageMarker(Picture4, kStage4Pending);
        Command1.SetVisible(false);
        Command3.SetVisible(true);
        Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04277"));
        BackBesideNext();
        Frame4.SetVisible(true);
        Frame3.SetVisible(false);
        gStep = 5;
      } else {
        ShowStageMarker(Picture2, kStage2Current);
        voucherLinePage();
      }
      break;
    default:
      break;
  }
}

}  // namespace ca
