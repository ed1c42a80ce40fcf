#include "stdcost/calculation/runguards.h"

#include <algorithm>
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
#include "vouchers/common/generationrun.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/linestate.h"

namespace ca {

namespace {

constexpr const char* kSource = "frmStCost";

[[noreturn]] void Refuse(const std::string& text) { com::Raise(kErrCalculationRefused, text, kSource); }

// Which rows of the period's lines are the pending ones a calculation of it deletes and writes
// again: those not built into a voucher.
std::string PendingLines(int period) {
  return " from pl_CO_CA_SPDf where iPeriod=" + std::to_string(period) + " and isnull(bbuild,0)=0";
}

// Whether the period has such a line: the first one found answers.
bool AnyPendingLine(int period) {
  auto rs = CurrentConn().Execute("select 1 as bAny where exists (select ID" + PendingLines(period) + ")");
  const bool any = rs && rs->State() == db::adStateOpen && !rs->Eof();
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  return any;
}

// The ids of those lines.
std::vector<std::string> PendingLineIds(int period) {
  std::vector<std::string> ids;
  auto rs = CurrentConn().Execute("select ID" + PendingLines(period) + " order by ID");
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext())
    ids.push_back(std::to_string(static_cast<long long>(rs->Value("ID").ToDouble())));
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  return ids;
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
  // The check let no voucher of the month's lines stand; one made since would keep its lines
  // beside those the run writes again, the month's costs carried twice.
  auto made = CurrentConn().Execute(
      "select distinct s.copernum from pl_CO_CA_SPDf s where s.iPeriod=" + std::to_string(period) +
      " and s.bbuild=1 and not exists (select 1 from GL_accvouch g where g.coutsysname=N'CA' and "
      "g.coutno_id=s.copernum and g.coutsign=N'冲销凭证' and g.cbook is not null and (g.iflag is null or g.iflag=2)) "
      "order by s.copernum");
  std::string runs;
  for (; made && made->State() == db::adStateOpen && !made->Eof(); made->MoveNext())
    runs += (runs.empty() ? "" : ", ") + LedgerVoucherName(CurrentConn(), NullToEmpty(made->Value("copernum")));
  if (made && made->State() == db::adStateOpen) made->Close();
  if (!runs.empty()) Refuse(GetText("Norv.ca.tekvar.frmStCost.vouchersmade", period, runs));
}

void PendingLineLocks::Take(int period, const LineLockUse& use) {
  Release();
  use_ = &use;
  // A period without pending lines has none to hold (a line reopened into it meanwhile is seen by
  // Confirm).
  if (!AnyPendingLine(period)) return;
  // The lines' lock as the voucher forms take it, so that each meets the others' edits and runs.
  lock_.gAuth = "0";
  lock_.guser = CurrentLogin().UserId();
  lock_.gcomputer = SessionComputer();
  lock_.gsource = "sheet";
  lock_.gfunction = use.function;
  lock_.gid = PeriodLockId(period);
  // Taken first, so that no line's lock is taken after the look at the lines held.
  if (!lock_.funtask()) {
    // Another's lock of the period (a calculation or a close) holds each of its lines.
    if (lock_.gDescription.empty()) Refuse(GetText(use.notLockedKey, period, ""));
    std::vector<std::pair<std::string, std::string>> lines;
    for (auto& id : PendingLineIds(period)) lines.emplace_back(std::move(id), lock_.gDescription);
    if (lines.empty()) Refuse(GetText(use.notLockedKey, period, kCrLf + lock_.gDescription));
    RefuseLines(period, lines);
  }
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
  RefuseLines(period, refused);
}

void PendingLineLocks::RefuseLines(int period, const std::vector<std::pair<std::string, std::string>>& refused) {
  // Only the lines the box shows are named.
  std::vector<std::string> shown;
  for (const auto& [id, why] : refused)
    if (shown.size() < static_cast<size_t>(CutList::kShown)) shown.push_back(id);
  const auto labels = LineLabels(CurrentConn(), shown);
  CutList list;
  for (const auto& [id, why] : refused) {
    if (!list.NextShown()) continue;
    const auto label = labels.find(id);
    list.Add((label == labels.end() ? id : label->second) + ": " + why);
  }
  Refuse(GetCountText(use_->oneKey, use_->manyKey, list.Count(), period, list.Text()));
}

void PendingLineLocks::Release() {
  if (!held_) return;
  held_ = false;
  com::Try([&] { lock_.funendtask(); });
}

}  // namespace ca
