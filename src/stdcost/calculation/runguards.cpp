#include "stdcost/calculation/runguards.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/funcl.h"
#include "common/outsourced.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

constexpr const char* kSource = "frmStCost";

[[noreturn]] void Refuse(const std::string& text) { com::Raise(kErrCalculationRefused, text, kSource); }

// The lines by id as the voucher forms show them: kind, item, cost centre and amount.
std::map<std::string, std::string> LineLabels(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string list;
  for (const auto& [id, why] : lines) list += (list.empty() ? "" : ",") + id;
  std::map<std::string, std::string> labels;
  auto rs = CurrentConn().Execute(
      "select l.ID,l.cType,l.cInvCode,isnull(d.cDepName,l.cDeptID) as cCentre,l.iamo from pl_CO_CA_SPDf l "
      "left join department d on d.cDepCode=l.cDeptID where l.ID in (" + list + ")");
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
    std::string label = ShownName(kKindNames, NullToEmpty(rs->Value("cType")));
    for (const char* field : {"cInvCode", "cCentre"}) {
      const std::string part = text::Trim(NullToEmpty(rs->Value(field)));
      if (!part.empty()) label += " " + part;
    }
    const com::Variant amount = rs->Value("iamo");
    if (!amount.IsNull()) label += " " + com::Format(amount, G().gMoneyFormat).ToString();
    labels[std::to_string(static_cast<long long>(rs->Value("ID").ToDouble()))] = label;
  }
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  return labels;
}

}  // namespace

std::string RunningCalculation() {
  auto& login = CurrentLogin();
  if (login.TaskGate(kCalculationRunLock, 1, 0)) return "";
  return NamedByMenuCodes(login.LastError());
}

void CalculationRun::Take() {
  auto& login = CurrentLogin();
  if (!login.TaskGate(kCalculationRunLock, -1, 0))
    Refuse(GetText("Norv.ca.tekvar.frmStCost.runheld", NamedByMenuCodes(login.LastError())));
  held_ = true;
}

void CalculationRun::Release() {
  if (!held_) return;
  held_ = false;
  com::Try([] { CurrentLogin().TaskGate(kCalculationRunLock, 0, 0); });
}

void ConfirmCheckedVersion(const std::string& checked) {
  auto rs = CurrentConn().Execute("select CoVersion from pl_CO_CoVersion where DefaultVer='1' order by CoVersion");
  std::string base;
  if (rs && rs->State() == db::adStateOpen) {
    if (!rs->Eof()) base = text::Trim(NullToEmpty(rs->Value("CoVersion")));
    rs->Close();
  }
  if (base == text::Trim(checked)) return;
  Refuse(GetText("Norv.ca.tekvar.frmStCost.versionchanged", text::Trim(checked),
                 base.empty() ? GetText("Norv.ca.tekvar.frmStCost.nobaseversion") : base));
}

void ConfirmCheckedMonths(const MonthState& checked, int period) {
  auto& suiteDb = CurrentSuiteDb(kSource);
  ConfirmMonthState(suiteDb, checked, MonthStep::Calculate);
  // The state is the one the check read; what the check let through on it is refused here.
  const auto& closed = checked.closedMonths;
  if (std::find(closed.begin(), closed.end(), period) != closed.end())
    Refuse(GetText("Norv.ca.tekvar.frmStCost.monthclosed",
                   GetText("Norv.ca.tekvar.monthstate.closed", period, LastMonthStepBy(suiteDb))));
  for (int month = 1; month < period; ++month)
    if (std::find(closed.begin(), closed.end(), month) == closed.end())
      Refuse(GetText("Norv.ca.tekvar.frmStCost.closefirst", month, period));
  // Inventory accounting's close of the month, which the check requires, and the opening balances.
  auto ia = suiteDb.Query("select bflag_ia from gl_mend where iperiod=" + std::to_string(period));
  const bool iaClosed = !ia->Eof() && NumberOf((*ia)("bflag_ia")) != 0;
  ia->Close();
  if (!iaClosed) Refuse(GetText("Norv.ca.tekvar.frmStCost.iareopened", period));
  if (!IsMOOpeningPosted()) Refuse(GetText("Norv.ca.tekvar.frmStCost.openingunposted"));
}

void PendingLineLocks::Take(int period) {
  Release();
  // The lines' lock as the voucher forms take it, so that each meets the others' edits and runs.
  lock_.gAuth = "0";
  lock_.guser = CurrentLogin().UserId();
  lock_.gcomputer = SessionComputer();
  lock_.gsource = "sheet";
  lock_.gfunction = "CA0411";
  lock_.gid = PeriodLockId(period);
  // Taken first, so that no line's lock is taken after the look at the lines held.
  if (!lock_.funtask())
    Refuse(lock_.gDescription.empty() ? GetText("Norv.ca.tekvar.frmStCost.linesnotlocked", period)
                                      : lock_.gDescription);
  held_ = true;
  RefuseHeld(period, true);
}

// Inside the run's transaction nothing is given back: the run's end gives the lock back after the
// transaction is rolled back.
void PendingLineLocks::Confirm(int period) { RefuseHeld(period, false); }

void PendingLineLocks::RefuseHeld(int period, bool release) {
  const std::vector<std::pair<std::string, std::string>> refused = lock_.HeldPendingLines(period);
  if (refused.empty()) return;
  if (release) Release();
  const auto labels = LineLabels(refused);
  CutList list;
  for (const auto& [id, why] : refused) {
    if (!list.NextShown()) continue;
    const auto label = labels.find(id);
    list.Add((label == labels.end() ? id : label->second) + ": " + why);
  }
  Refuse(GetCountText("Norv.ca.tekvar.frmStCost.lineinuse", "Norv.ca.tekvar.frmStCost.linesinuse", list.Count(),
                      period, list.Text()));
}

void PendingLineLocks::Release() {
  if (!held_) return;
  held_ = false;
  com::Try([&] { lock_.funendtask(); });
}

}  // namespace ca
