// The month state the month-end forms change: the production orders carried into their history,
// the module's closed month in CA_cbsys, the costing flag of gl_mend, and the current costing
// period that follows from it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace db {
class SuiteDatabase;
class SuiteRecordset;
}  // namespace db

namespace com {
class Variant;
}

namespace ui {
class Line;
}

namespace ca {

// What an order (a row of ca_pronb, named `orders` in the statement) finished in `month`, as the
// calculation of that month recorded it in CA_AmoCt (every row of the month, object and batch
// carries it; the row of kind '1' without an expense item is the one the calculation always
// writes); Null when the month has no row for the order.
std::string FinishedInMonthSql(int month, const std::string& orders);

// The open orders of earlier years and of the login year up to `month`: each carries its current
// quantity into its history, and one that reaches its quantity is marked complete in the login
// period and year. The current quantity then becomes what the next month's calculation recorded
// (0 when it has not run): after a restore of two months that month is open and calculated, and
// its quantities are the open month's now.
std::string CarryOrdersSql(int loginYear, int month, int loginPeriod);

// The month state a close or a restore is decided on: CA_cbsys' markers and the months gl_mend
// flags as closed for costing. Another session's close or restore changes it.
struct MonthState {
  long calculated = 0;            // icalculate (0 when Null or without a row)
  long endMonth = 0;              // iEndMonth
  std::vector<int> closedMonths;  // gl_mend periods with bflag_ca set, ascending
  bool operator==(const MonthState&) const = default;
};
MonthState ReadMonthState(db::SuiteDatabase& suiteDb);

// Whose write ConfirmMonthState guards, each deciding on the month state its checks read: the
// close, the restore, the calculation, the roll-up, the change of base version, the unposting of
// the opening balances. Its refusal says what of its own was not done.
enum class MonthStep { Close, Restore, Calculate, RollUp, VersionChange, Unpost };
// The error of a refusal by ConfirmMonthState.
inline constexpr long kErrMonthStateChanged = 8890;

// Inside the writing transaction, before anything is written: the checks before it took no locks,
// so the state is read again, and when another session closed or restored a month since `checked`
// was read the write is refused (error kErrMonthStateChanged, in the login's language, naming the
// month, who closed or restored it, and what to do). A step that stands on its month being open
// names it as `openMonth`: its close is refused too, even one just before `checked` was read.
void ConfirmMonthState(db::SuiteDatabase& suiteDb, const MonthState& checked, MonthStep own, int openMonth = 0);

// Inside a close's or a restore's transaction: this session's user and computer recorded in
// CA_cbsys as the ones who closed or restored a month last (the columns added to a table made
// before they were kept).
void RecordMonthStep(db::SuiteDatabase& suiteDb);
// Who closed or restored a month last, as a refusal names them ("user cost (computer PC-B)"), in
// the login's language; "another session" when nothing records it.
std::string LastMonthStepBy(db::SuiteDatabase& suiteDb);
// A step's or a write's author as the month-state refusals name them: user and computer, the user
// alone, or "another session" when no user is known.
std::string ByWhom(const std::string& user, const std::string& computer);

// The close's conditions, checked by the wizard's pages and again inside the close's transaction.
// What stops `month` from closing in the month-end flags, in the login's language ("" when it may
// close): the module's options confirmed, payroll and fixed assets closed where in use, the ledger
// not closed (with the ledger in use), every earlier month closed for costing, the ledger's row of
// the month there. Of several failures the last in that order is the one returned.
std::string CloseFlagsFailure(db::SuiteDatabase& suiteDb, int month, bool glInUse);
// What stops `month` from closing in its calculation, in the login's language ("" when nothing
// does): cost inputs of the month stored since its calculation read them, named by function.
std::string CalculationInputsFailure(db::SuiteDatabase& suiteDb, int month);
// The periods up to `upTo`, ascending, that hold complete voucher lines neither built into a
// voucher nor set aside. The voucher check asks up to the login period, whatever the month it
// closes: a line waiting in a later period than that month still stops its close.
std::vector<int> PeriodsWithPendingLines(db::SuiteDatabase& suiteDb, int upTo);
// Periods as the texts name them: "1, 2".
std::string PeriodList(const std::vector<int>& periods);

// The voucher lines of the periods up to `upTo` as the voucher check saw them: by ID, whether
// each was then built into a voucher, set aside, or left out as incomplete.
enum class CheckedLine : char { Built, SetAside, Incomplete };
using CheckedLines = std::map<long long, CheckedLine>;
CheckedLines ReadCheckedLines(db::SuiteDatabase& suiteDb, int upTo);
// The close's refusal of `month` when periods up to `upTo` hold pending lines (complete, neither
// built nor set aside) that the voucher check did not see: what changed, cause by cause as
// `checked` tells it (lines completed, their voucher deleted or reversed, lines set aside taken
// back, new lines), with their periods and counts, in the login's language; "" when nothing is
// pending.
std::string PendingLinesChange(db::SuiteDatabase& suiteDb, int upTo, int month, const CheckedLines& checked);

// Closes `month` for costing in one transaction on `suiteDb`, holding the write lock from its
// start: the state confirmed as `checked`, then `recheck` (when given; it raises to refuse), the
// orders carried, CA_cbsys' first row at the month (icalculate and iEndMonth), the month's gl_mend
// flag set. A failure rolls everything back and reaches the caller; a missing state row or gl_mend
// row is error 3021 (the latter with NoLedgerMonthText).
void CloseCostingMonth(db::SuiteDatabase& suiteDb, const MonthState& checked, int month, int loginYear,
                       int loginPeriod, const std::function<void()>& recheck = {});

// What the close (or the restore) of `month` says when the ledger has no gl_mend row of it: what
// is missing, that the month was not closed (restored), and what to do.
std::string NoLedgerMonthText(int month, bool restore);

// gCurPeriod again: 1 + the last month closed for costing in gl_mend.
int32_t RecomputeCurPeriod();

// What the month-end forms share: an option's value among the rows of the module's options (""
// without a row), a value as a number (0 for Empty, Null and blank), and the etched separator of
// their information panels.
std::string OptionValue(db::SuiteRecordset& options, const std::string& id);
double NumberOf(const com::Variant& value);
void DrawSeparator(ui::Line& line1, ui::Line& line2, long panelWidth);

}  // namespace ca
