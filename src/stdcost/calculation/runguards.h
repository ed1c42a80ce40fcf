// What keeps a month's calculation from meeting another user's work halfway: the gate's lock of a
// running calculation, which the change of base version and the restore ask about; the base
// version and the month state the check passed, confirmed where the run writes; and the locks of
// the month's pending voucher lines, which the run replaces, taken as select all takes them.
#pragma once

#include <string>
#include <utility>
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
// overwritten), inventory accounting's close of the period, the opening balances still
// posted, and no voucher made of the period's lines since. Raises in the login's words.
void ConfirmCheckedMonths(const MonthState& checked, int period);

// Who takes a period's line lock: the menu code the lock names to the users it refuses, and the
// taker's refusal when a line is held, for one line and for several ({0} the count, {1} the period,
// {2} the lines with their holders), and when the period's lock could not be taken and no line
// names its holder ({0} the period, {1} the holder on a line of its own, or nothing).
struct LineLockUse {
  const char* function;
  const char* oneKey;
  const char* manyKey;
  const char* notLockedKey;
};
inline constexpr LineLockUse kCalculationLineLocks{"CA0411", "Norv.ca.tekvar.frmStCost.lineinuse",
                                                   "Norv.ca.tekvar.frmStCost.linesinuse",
                                                   "Norv.ca.tekvar.frmStCost.linesnotlocked"};

// The lock of the pending voucher lines of a period (those a calculation deletes and writes again,
// those a close freezes), of the kind the voucher forms lock a line by, on the period as a whole
// (PeriodLockId): while it is held no edit of such a line or voucher run can take one, and is
// refused naming the holder (the calculation or the close). One row for all the lines, whatever
// their number: a row a line cost more than a fifth of a month's calculation again.
class PendingLineLocks {
 public:
  PendingLineLocks() = default;
  PendingLineLocks(const PendingLineLocks&) = delete;
  PendingLineLocks& operator=(const PendingLineLocks&) = delete;
  ~PendingLineLocks() { Release(); }
  // Takes the lock of `period`'s pending lines as `use`'s: a line another session holds (or the
  // period, by another calculation or close) raises (kErrCalculationRefused) naming each such line
  // with its holder, in the login's words, and nothing stays taken. A period without pending lines
  // takes nothing.
  void Take(int period, const LineLockUse& use = kCalculationLineLocks);
  // Inside the run's transaction: raises as Take does when a pending line of the period is held
  // (one reopened since, locked before), so that no line is deleted under another's edit.
  void Confirm(int period);
  void Release();

 private:
  // Raises naming the held lines of `period`, when any, the lock given back first when `release`.
  void RefuseHeld(int period, bool release);
  // Raises naming `refused` (line id, holder's text) in the taker's words.
  [[noreturn]] void RefuseLines(int period, const std::vector<std::pair<std::string, std::string>>& refused);
  handle lock_;
  const LineLockUse* use_ = &kCalculationLineLocks;
  bool held_ = false;
};

}  // namespace ca
