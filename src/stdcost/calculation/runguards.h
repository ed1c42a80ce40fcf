// What keeps a month's calculation from meeting another user's work halfway: the gate's lock of a
// running calculation, which the change of base version and the restore ask about; the base
// version and the month state the check passed, confirmed where the run writes; and the locks of
// the month's pending voucher lines, which the run replaces, taken as select all takes them.
#pragma once

#include <string>
#include <vector>

#include "monthend/monthstate.h"
#include "portal/handle.h"

namespace ca {

// The function gate's code held while a calculation runs; it is named to users as CA0411.
inline constexpr const char* kCalculationRunLock = "CA041101";
// The error of the refusals below (their text says what changed and what to do).
inline constexpr long kErrCalculationRefused = 8891;

// A running calculation as the gate names its holder ("" when none runs): asked by what must not
// change under it.
std::string RunningCalculation();

// The gate's lock of a running calculation, held from Take to Release (or destruction).
class CalculationRun {
 public:
  CalculationRun() = default;
  CalculationRun(const CalculationRun&) = delete;
  CalculationRun& operator=(const CalculationRun&) = delete;
  ~CalculationRun() { Release(); }
  // Raises (kErrCalculationRefused) naming the holder when another session holds it.
  void Take();
  void Release();

 private:
  bool held_ = false;
};

// Inside the run's transaction: raises (kErrCalculationRefused) when the base version is no longer
// `checked`, the version the check passed, naming both.
void ConfirmCheckedVersion(const std::string& checked);

// Inside the run's transaction, what the run of `period` stands on beside its version: the month
// state as `checked`, the one its check read (a close or a restore by another session since is
// refused by ConfirmMonthState, naming the month and who), the period itself still open and
// every month before it closed (else the orders' quantities of a month not carried would be
// overwritten), inventory accounting's close of the period, and the opening balances still
// posted. Raises in the login's words.
void ConfirmCheckedMonths(const MonthState& checked, int period);

// The locks of the pending voucher lines of a period (those a calculation deletes and writes
// again), of the kind the voucher forms lock a line by: while they are held no edit of a line or
// voucher run can take one.
class PendingLineLocks {
 public:
  PendingLineLocks() = default;
  PendingLineLocks(const PendingLineLocks&) = delete;
  PendingLineLocks& operator=(const PendingLineLocks&) = delete;
  ~PendingLineLocks() { Release(); }
  // Takes the locks of all of `period`'s pending lines or none: a line another session holds
  // raises (kErrCalculationRefused) naming each such line with its holder, in the login's words.
  void Take(int period);
  // Inside the run's transaction: raises when the period's pending lines are not the ones locked
  // (a line added or reopened since), so that no line is deleted unlocked.
  void Confirm(int period) const;
  void Release();

 private:
  handle lock_;
  std::vector<std::string> taken_;
};

}  // namespace ca
