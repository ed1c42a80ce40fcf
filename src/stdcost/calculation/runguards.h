// What keeps a month's calculation from meeting another user's work halfway: the gate's lock of a
// running calculation, which the change of base version and the restore ask about; the base
// version and the month state the check passed, confirmed where the run writes; and the locks of
// the month's pending voucher lines, which the run replaces, taken as select all takes them.
#pragma once

#include <string>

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

// The lock of the pending voucher lines of a period (those a calculation deletes and writes again),
// of the kind the voucher forms lock a line by, on the period as a whole (PeriodLockId): while it is
// held no edit of such a line or voucher run can take one, and is refused naming the calculation.
// One row for all the lines, whatever their number: a row a line cost more than a fifth of a
// month's calculation again.
class PendingLineLocks {
 public:
  PendingLineLocks() = default;
  PendingLineLocks(const PendingLineLocks&) = delete;
  PendingLineLocks& operator=(const PendingLineLocks&) = delete;
  ~PendingLineLocks() { Release(); }
  // Takes the lock of `period`'s pending lines: a line another session holds raises
  // (kErrCalculationRefused) naming each such line with its holder, in the login's words, and
  // nothing stays taken.
  void Take(int period);
  // Inside the run's transaction: raises as Take does when a pending line of the period is held
  // (one reopened since, locked before), so that no line is deleted under another's edit.
  void Confirm(int period);
  void Release();

 private:
  // Raises naming the held lines of `period`, when any, the lock given back first when `release`.
  void RefuseHeld(int period, bool release);
  handle lock_;
  bool held_ = false;
};

}  // namespace ca
