// Re-opening of the lines of reversed vouchers: once the reversing voucher of a generated voucher
// is posted in the ledger, the lines built into that voucher become pending lines again, so that
// they can be corrected and generated anew. The voucher windows run it while they load.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ca {

class handle;

// Which reversing vouchers count: the ledger's iflag Null, or Null or 2.
enum class ReversalFlags { Null, NullOr2 };

enum class ReopenResult {
  Done,        // every posted reversal's lines are pending again (or there were none)
  LockRefused, // another re-opening or a generation run holds the lock: nothing was done
  GivenUp,     // a step failed and the runner gave it up: everything was rolled back
};

// Runs one database step; true once it ran, false when it is given up. The default runs the step
// once and lets a failure propagate (after the roll-back and the lock's release).
using StepRunner = std::function<bool(const std::function<void()>& step)>;

// One line made pending again: the voucher it was built into, its kind, cost centre and amount as
// stored, the period it had and the period it went to (ReopenTargetPeriod when its own lies before).
struct ReopenedLine {
  std::string voucher, kind, costCentre;
  double amount = 0;
  int fromPeriod = 0, toPeriod = 0;
};

// Takes the "clear" lock through the caller's lock object (the login's user), copies the lines of
// every posted reversed voucher to new pending lines and deletes them, in one transaction on
// gSuiteDb that holds the database's write lock from its start (so that a step the runner retries
// can succeed once another session's write has ended), and releases the lock. With `reopened`, the
// lines made pending again are given there once the transaction is committed.
ReopenResult ReopenReversedVoucherLines(handle& lock, ReversalFlags flags, const StepRunner& run = {},
                                        std::vector<ReopenedLine>* reopened = nullptr);
// Tells the user which lines came back, where they went and where to deal with them, in one box
// under `title`; nothing when there are none.
void TellReopenedLines(const std::vector<ReopenedLine>& lines, const std::string& title);
// The box's text ("" when there are none).
std::string ReopenedLinesMessage(const std::vector<ReopenedLine>& lines);

// The statements of the step, as run.
std::string ReversalQuery(ReversalFlags flags);
std::string ReversedLinesQuery(const std::string& voucher);
// The reversed voucher's lines as the message names them: kind, cost centre, amount, period.
std::string ReversedLinesShownQuery(const std::string& voucher);
// The period re-opened lines go to (at least): the login period, or the current costing period
// when the login period is closed, so that no closed period is written and the lines stay editable.
int ReopenTargetPeriod();
// A line whose amount is beyond the bound (written by a statement outside the module) cannot be
// copied, since no money column takes its amount: it is made pending again where it stands, as its
// copy would be, for the user to correct its amount.
std::string ReopenLinesBeyondBound(const std::string& voucher, int targetPeriod);
std::string CopyReversedLines(const std::string& voucher, int targetPeriod);
std::string NumberCopiedLines(long long lastIdBefore);
std::string DeleteReversedLines(const std::string& voucher);

// The pending lines of `period` that came back from a reversed voucher (a copy's number is not its
// own key, as a calculated line's is), named as the re-opening names them: kind, cost centre,
// amount. A calculation of the period replaces them with its own lines.
std::string ReopenedPendingLinesQuery(int period);
// The sentence that tells which of them a calculation replaced ("" when none), under the
// calculation's result.
std::string ReplacedReopenedLinesMessage(const std::vector<ReopenedLine>& lines);

}  // namespace ca
