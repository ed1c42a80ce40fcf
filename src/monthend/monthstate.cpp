/*
 * Decides whether a month may be closed for costing, performs the close, and refuses a month-end
 * write whose starting state another session has changed. A caller first reads the month state and
 * a snapshot of the voucher lines without locks. Inside the writing transaction the state is read
 * again and compared, and the snapshot is compared with the lines pending now. The shared state
 * lives in the database: the markers and last author in CA_cbsys, the flags in gl_mend, and the
 * lines in pl_CO_CA_SPDf. Checks return a text, empty when nothing stops the step, while the steps
 * that write raise an error, so that their transaction rolls back.
 */
#include "monthend/monthstate.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "platform/ui/controls.h"
#include "stdcost/calculation/calcinputs.h"
#include "vouchers/common/linestate.h"
#include "vouchers/generation/completeline.h"

namespace ca {

// Builds a correlated subquery for use inside another statement. A Null batch and an empty batch
// count as the same batch, so an order without one still finds its row. The ordering puts the kind
// '1' row without an expense item first and falls back on another row of the order when that one
// is absent.
std::string FinishedInMonthSql(int month, const std::string& orders) {
  return "(select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=" + std::to_string(month) +
         " and a.cppid=" + orders + ".cPPid and isnull(a.cbatch,'')=isnull(" + orders +
         ".cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end)";
}

// Each assignment of an SQL update sees the row as it was before the update, so the completion
// tests and the new history use the old quantities although both are overwritten here. With iQua
// 100, ihisqua 60 and icurqua 40, the order reaches 100: it is marked complete, its history
// becomes 100 and its current quantity becomes next month's figure. With icurqua 30 it stays open
// with a history of 90. Running the statement twice for one month would add a quantity twice,
// hence its place inside the guarded close.
std::string CarryOrdersSql(int loginYear, int month, int loginPeriod) {
  const std::string y = std::to_string(loginYear), m = std::to_string(month), p = std::to_string(loginPeriod);
  const std::string reached = "isnull(ihisqua,0) + isnull(icurqua,0) >= isnull(iQua,0)";
  return "update ca_pronb set "
         "bcompmark = case when " + reached + " then 1 else bcompmark end, "
         "icompperiod = case when " + reached + " then " + p + " else icompperiod end, "
         "iEndYear = case when " + reached + " then " + y + " else iEndYear end, "
         "ihisqua = isnull(ihisqua,0) + isnull(icurqua,0), "
         "icurqua = isnull(" + FinishedInMonthSql(month + 1, "ca_pronb") + ",0) "
         "where bcompmark = 0 and ((iyear<" + y + ") or (iyear=" + y + " and iproductmonth<=" + m + "))";
}

// The markers and the flags come from two separate queries, so the result surely belongs to one
// moment only when the caller holds a transaction around it.
MonthState ReadMonthState(db::SuiteDatabase& suiteDb) {
  MonthState state;
  auto markers = suiteDb.Query("select icalculate, iEndMonth from CA_cbsys");
  if (!markers->Eof()) {
    state.calculated = static_cast<long>(NumberOf((*markers)("icalculate")));
    state.endMonth = static_cast<long>(NumberOf((*markers)("iEndMonth")));
  }
  markers->Close();
  // The ascending order matters: StepBetween takes the first or last element of a difference as
  // the lowest or highest month.
  auto closed = suiteDb.Query("select iperiod from gl_mend where bflag_ca=1 order by iperiod");
  for (; !closed->Eof(); closed->MoveNext())
    state.closedMonths.push_back(static_cast<int>(NumberOf((*closed)("iperiod"))));
  closed->Close();
  return state;
}

namespace {

// What another session did to turn `before` into `now`: a close (true) or a restore (false) of
// the month returned; 0 when the state is the same. A month's gl_mend flag tells first, then the
// closed month of CA_cbsys, then the calculation marker an open-month restore lowers.
std::pair<bool, long> StepBetween(const MonthState& before, const MonthState& now) {
  // Gives the months of `a` that are absent from `b`, in the order of `a`.
  auto missingFrom = [](const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> out;
    for (int m : a)
      if (std::find(b.begin(), b.end(), m) == b.end()) out.push_back(m);
    return out;
  };
  // Months 1, 2 before and 1, 2, 3 now give a close of 3. A newly flagged month is reported even
  // if another month was cleared meanwhile.
  const auto flagged = missingFrom(now.closedMonths, before.closedMonths);
  if (!flagged.empty()) return {true, flagged.back()};
  const auto cleared = missingFrom(before.closedMonths, now.closedMonths);
  // When several months were restored, the lowest is named: 1, 2, 3 before and 1 now give a
  // restore of 2.
  if (!cleared.empty()) return {false, cleared.front()};
  if (now.endMonth > before.endMonth) return {true, now.endMonth};
  // The marker names the last closed month, so a drop from 3 to 2 means that month 3 was restored,
  // hence the 1 added.
  if (now.endMonth < before.endMonth) return {false, now.endMonth + 1};
  if (now.calculated > before.calculated) return {true, now.calculated};
  if (now.calculated < before.calculated) return {false, now.calculated + 1};
  return {false, 0};
}

}  // namespace

namespace {

// Each step's form, which also names its refusal's text ("Norv.ca.tekvar.<form>.statechanged").
const char* StepForm(MonthStep step) {
  // The same name serves as the source of the raised error.
  switch (step) {
    case MonthStep::Close: return "frmchout";
    case MonthStep::Restore: return "frmoff";
    case MonthStep::Calculate: return "frmStCost";
    case MonthStep::RollUp: return "frmUnitStCost";
    case MonthStep::VersionChange: return "frmVersionManage";
    case MonthStep::Unpost: return "opening";
  }
  return "frmchout";
}

// Who took the last step is kept beside the state; a table made before is without the columns.
bool HasStepColumns(db::Connection& conn) {
  // Testing one column is enough, because RecordMonthStep adds the two together. The name is
  // lowered since the column is created in mixed case.
  return !conn.Run("SELECT 1 FROM pragma_table_info('CA_cbsys') WHERE lower(name) = 'cstepuser'", {}).rows.rows.empty();
}

}  // namespace

// Compares the whole state rather than the caller's month alone, so a close or restore of a
// different month refuses the write too.
void ConfirmMonthState(db::SuiteDatabase& suiteDb, const MonthState& checked, MonthStep own, int openMonth) {
  const MonthState now = ReadMonthState(suiteDb);
  auto [closedElsewhere, month] = StepBetween(checked, now);
  // Covers a month that was already closed when `checked` was read: both states then agree and
  // StepBetween finds nothing. With 1, 2, 3 closed in both and `openMonth` 3, the write is refused
  // as closed. The default of 0 skips this test.
  if (month == 0 && openMonth > 0 &&
      std::find(now.closedMonths.begin(), now.closedMonths.end(), openMonth) != now.closedMonths.end()) {
    closedElsewhere = true;
    month = openMonth;
  }
  if (month == 0) return;
  // The author is read before this session records itself, so the text names the session that made
  // the change.
  const std::string change = GetText(closedElsewhere ? "Norv.ca.tekvar.monthstate.closed" : "Norv.ca.tekvar.monthstate.restored",
                                     static_cast<int>(month), LastMonthStepBy(suiteDb));
  com::Raise(kErrMonthStateChanged, GetText(std::string("Norv.ca.tekvar.") + StepForm(own) + ".statechanged", change),
             StepForm(own));
}

// Must follow ConfirmMonthState within the transaction. Recorded earlier, this session's own name
// would replace the author that a refusal has to report.
void RecordMonthStep(db::SuiteDatabase& suiteDb) {
  db::Connection& conn = *suiteDb.AdoConnection();
  if (!HasStepColumns(conn)) {
    conn.Run("ALTER TABLE CA_cbsys ADD COLUMN cStepUser nvarchar(20) COLLATE SQLSRV", {});
    conn.Run("ALTER TABLE CA_cbsys ADD COLUMN cStepComputer nvarchar(100) COLLATE SQLSRV", {});
  }
  suiteDb.Execute("update CA_cbsys set cStepUser = N" + SqlQuote(CurrentLogin().UserId()) +
                  ", cStepComputer = N" + SqlQuote(SessionComputer()));
}

// Missing columns, a missing row and a blank user all end in the same wording for an unknown
// session.
std::string LastMonthStepBy(db::SuiteDatabase& suiteDb) {
  std::string user, computer;
  if (HasStepColumns(*suiteDb.AdoConnection())) {
    auto rs = suiteDb.Query("select cStepUser, cStepComputer from CA_cbsys");
    if (!rs->Eof()) {
      user = text::Trim(com::TextOf((*rs)("cStepUser")));
      computer = text::Trim(com::TextOf((*rs)("cStepComputer")));
    }
    rs->Close();
  }
  return ByWhom(user, computer);
}

// A computer known without its user is not mentioned.
std::string ByWhom(const std::string& user, const std::string& computer) {
  if (user.empty()) return GetText("Norv.ca.tekvar.monthstate.byother");
  return computer.empty() ? GetText("Norv.ca.tekvar.monthstate.byuser", user)
                          : GetText("Norv.ca.tekvar.monthstate.bycomputer", user, computer);
}

namespace {

// Null and Empty count as not set, so a month-end flag that was never written reads as not closed.
bool IsTrue(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty() && v.ToBool(); }

}  // namespace

std::string CloseFlagsFailure(db::SuiteDatabase& suiteDb, int month, bool glInUse) {
  // Each failure replaces the one before: the last failed condition is the one reported.
  std::string failure;
  const std::string m = std::to_string(month);
  // The ledger's row of the month holds every flag checked here and takes the costing close.
  auto flags = suiteDb.Query("select * from gl_mend where iperiod=" + m);
  // Guards each later read of a flag, since without a row there is no current record to read from.
  const bool monthRow = !flags->Eof();
  auto options = suiteDb.Query("select * from accinformation where csysid=N'ca'");
  // A missing option reads as an empty text and so counts as not confirmed. The payroll and
  // fixed-asset checks are then skipped, as their options are not yet settled.
  if (OptionValue(*options, "09") != "1") {
    failure = GetText("Norv.ca.tekvar.frmoff.01660");
  } else if (monthRow) {
    if (OptionValue(*options, "01") == "1" && !IsTrue((*flags)("bflag_wa")))
      failure = GetText("Norv.ca.tekvar.frmchout.04282");
    if (OptionValue(*options, "03") == "1" && !IsTrue((*flags)("bflag_fa")))
      failure = GetText("Norv.ca.tekvar.frmchout.04283");
  }
  options->Close();
  if (glInUse && monthRow && IsTrue((*flags)("bFlag"))) failure = GetText("Norv.ca.tekvar.frmchout.04285");
  flags->Close();
  // The month follows the last closed one: a month before it still open (restored elsewhere, or
  // the module's marker ahead of the ledger) would be left behind.
  auto open = suiteDb.Query("select min(iperiod) as earliest from gl_mend where iperiod between 1 and " +
                            std::to_string(month - 1) + " and isnull(bflag_ca,0)=0");
  // An aggregate without matching rows still returns one row holding Null, so the Null test below,
  // not the end of the recordset, tells that no earlier month is open. For month 1 the range is 1
  // to 0 and matches nothing. For month 4 with 2 and 3 open, month 2 is reported.
  const com::Variant earliest = open->Eof() ? com::Variant() : (*open)("earliest");
  open->Close();
  if (!earliest.IsNull() && !earliest.IsEmpty())
    failure = GetText("Norv.ca.tekvar.frmchout.earlieropen", static_cast<int>(NumberOf(earliest)), month);
  // Checked last, so that it is the failure reported: no other check can help the close then.
  if (!monthRow) failure = NoLedgerMonthText(month, false);
  return failure;
}

std::string CalculationInputsFailure(db::SuiteDatabase& suiteDb, int month) {
  const std::vector<std::string> changed = ChangedCalculationInputs(*suiteDb.AdoConnection(), month);
  if (changed.empty()) return "";
  return GetText("Norv.ca.tekvar.frmchout.inputschanged", InputFunctionList(changed), month);
}

namespace {
// The complete lines up to `upTo` neither built into a voucher nor set aside.
std::string PendingLinesWhere(int upTo) {
  // Shared by the first voucher check and the recheck in PendingLinesChange, so both agree on what
  // is pending.
  return " where (bbuild=0 and " + CompleteLineCondition() + " and bdel=0 and iperiod <=" + std::to_string(upTo) +
         ")";
}
}  // namespace

std::vector<int> PeriodsWithPendingLines(db::SuiteDatabase& suiteDb, int upTo) {
  auto rs = suiteDb.Query("select distinct iperiod from pl_CO_CA_SPDf" + PendingLinesWhere(upTo) + " order by iperiod");
  std::vector<int> periods;
  for (; !rs->Eof(); rs->MoveNext()) periods.push_back(static_cast<int>(NumberOf((*rs)("iperiod"))));
  rs->Close();
  return periods;
}

// Taken at the voucher check and handed later to PendingLinesChange, which needs each line's
// earlier condition to name the cause of a change.
CheckedLines ReadCheckedLines(db::SuiteDatabase& suiteDb, int upTo) {
  // Set aside wins over built when both flags are set. Completeness is not tested: a line that is
  // neither becomes Incomplete.
  auto rs = suiteDb.Query("select ID, case when bdel=1 then 2 when bbuild=1 then 0 else 1 end as kind from "
                          "pl_CO_CA_SPDf where iperiod <=" + std::to_string(upTo));
  CheckedLines lines;
  for (; !rs->Eof(); rs->MoveNext()) {
    const int kind = static_cast<int>(NumberOf((*rs)("kind")));
    lines[static_cast<long long>(NumberOf((*rs)("ID")))] =
        kind == 0 ? CheckedLine::Built : kind == 2 ? CheckedLine::SetAside : CheckedLine::Incomplete;
  }
  rs->Close();
  return lines;
}

// Looks up each line pending now in the earlier snapshot. If two lines of period 3 were built then
// and their voucher is gone now, the second cause gets period 3 and a count of 2.
std::string PendingLinesChange(db::SuiteDatabase& suiteDb, int upTo, int month, const CheckedLines& checked) {
  // Sorting by period lets the loop avoid duplicates by comparing with the last period stored.
  auto rs = suiteDb.Query("select ID, iperiod from pl_CO_CA_SPDf" + PendingLinesWhere(upTo) + " order by iperiod, ID");
  // Per cause, in the order of the texts: the periods (ascending) and the count of lines.
  struct Cause {
    const char* key;
    std::vector<int> periods;
    int lines = 0;
  };
  Cause causes[] = {{"Norv.ca.tekvar.frmchout.linescompleted", {}, 0},
                    {"Norv.ca.tekvar.frmchout.linesunvouched", {}, 0},
                    {"Norv.ca.tekvar.frmchout.linestakenback", {}, 0},
                    {"Norv.ca.tekvar.frmchout.linesadded", {}, 0}};
  bool any = false;
  std::vector<int> periods;
  for (; !rs->Eof(); rs->MoveNext()) {
    const auto seen = checked.find(static_cast<long long>(NumberOf((*rs)("ID"))));
    // An ID absent from the snapshot was added since. The indexes follow the order of the array
    // above, so the two must change together.
    Cause& cause = seen == checked.end()                         ? causes[3]
                   : seen->second == CheckedLine::Incomplete ? causes[0]
                   : seen->second == CheckedLine::Built      ? causes[1]
                                                             : causes[2];
    const int period = static_cast<int>(NumberOf((*rs)("iperiod")));
    if (cause.periods.empty() || cause.periods.back() != period) cause.periods.push_back(period);
    if (periods.empty() || periods.back() != period) periods.push_back(period);
    ++cause.lines;
    any = true;
  }
  rs->Close();
  if (!any) return "";
  std::string what;
  for (const Cause& c : causes)
    if (c.lines > 0) what += GetText(c.key, PeriodList(c.periods), c.lines);
  // Who wrote each changed period's lines last, as the month-state refusals name who took a step.
  std::vector<std::string> writers;
  // Distinct periods may share a writer, who is then named once.
  for (int period : periods) {
    const LinesWriter w = LastLinesWriter(*suiteDb.AdoConnection(), period);
    const std::string who = ByWhom(w.user, w.computer);
    if (std::find(writers.begin(), writers.end(), who) == writers.end()) writers.push_back(who);
  }
  std::string by;
  for (const std::string& who : writers) by += (by.empty() ? "" : GetText("Norv.ca.tekvar.monthstate.and")) + who;
  return GetText("Norv.ca.tekvar.frmchout.lineschanged", what, month, by);
}

std::string PeriodList(const std::vector<int>& periods) {
  std::string out;
  for (int p : periods) out += (out.empty() ? "" : ", ") + std::to_string(p);
  return out;
}

// Leaves gCurPeriod as it was; RecomputeCurPeriod derives it from the flag set here.
void CloseCostingMonth(db::SuiteDatabase& suiteDb, const MonthState& checked, int month, int loginYear,
                       int loginPeriod, const std::function<void()>& recheck) {
  // The write lock from the start: what the checks read below cannot change before the writes.
  db::InTransaction(suiteDb, [&] {
    // Comes before the first write, and before RecordMonthStep replaces the author its refusal
    // names.
    ConfirmMonthState(suiteDb, checked, MonthStep::Close);
    if (recheck) recheck();
    RecordMonthStep(suiteDb);
    suiteDb.Execute(CarryOrdersSql(loginYear, month, loginPeriod));
    auto state = suiteDb.Query("select * from CA_cbsys");
    // Editing needs a current record. Raising here also undoes the orders already carried.
    if (state->Eof()) com::Raise(db::kErrNoCurrentRecord, com::Message("Norv.db.3021.dao", "No current record."), "CA_cbsys");
    state->Edit();
    state->Fields("icalculate") = com::Variant(month);
    state->Fields("iEndMonth") = com::Variant(month);
    state->Update();
    state->Close();
    auto flags = suiteDb.Query("select * from gl_mend  where iperiod=" + std::to_string(month));
    // Without this row the close could not be flagged, so the markers and orders written above are
    // rolled back as well.
    if (flags->Eof()) com::Raise(db::kErrNoCurrentRecord, NoLedgerMonthText(month, false), "gl_mend");
    flags->Edit();
    flags->Fields("bflag_ca") = com::Variant(true);
    flags->Update();
    flags->Close();
  }, db::TransactionMode::Write);
}

std::string NoLedgerMonthText(int month, bool restore) {
  return GetText(restore ? "Norv.ca.tekvar.frmoff.nomonthrow" : "Norv.ca.tekvar.frmchout.nomonthrow", month);
}

int32_t RecomputeCurPeriod() {
  // A failed read keeps the old value rather than taking "no month closed" for it.
  auto rs = detail::OpenClient("select max(iperiod) as maxPeriod from gl_mend where bflag_ca=1", detail::SuiteConn());
  com::Variant closed = detail::FirstValue(rs, "maxPeriod");
  detail::CloseQuietly(rs);
  auto& g = G();
  // Uses the highest closed month, not the number of closed months: with 1, 2 and 4 closed the
  // result is 5. The global is assigned only after the read has finished.
  g.gCurPeriod = static_cast<int32_t>(NormalizeValue(closed, true).ToLong()) + 1;
  return g.gCurPeriod;
}

// Moves the recordset's current row to the match, so a caller must not rely on its position
// afterwards.
std::string OptionValue(db::SuiteRecordset& options, const std::string& id) {
  if (!options.FindFirst("cid='" + id + "'")) return "";
  return com::TextOf(options("cValue"));
}

// A value not held as a number is converted through its text, and a blank text gives 0 without
// reaching the conversion.
double NumberOf(const com::Variant& value) {
  if (value.IsNumber()) return value.ToDouble();
  return com::TextOf(value).empty() ? 0 : com::Val(value);
}

// Two lines 15 twips apart, from 10 to 20 short of the panel's width.
void DrawSeparator(ui::Line& line1, ui::Line& line2, long panelWidth) {
  // The height comes from the first line's own Y values, which must be set beforehand. A panel
  // 6000 wide gives lines from 10 to 5980.
  line1.SetX1(10);
  line1.SetX2(panelWidth - 20);
  line2.SetX1(line1.X1());
  line2.SetX2(line1.X2());
  line2.SetY1(line1.Y1() + 15);
  line2.SetY2(line1.Y2() + 15);
}

}  // namespace ca
