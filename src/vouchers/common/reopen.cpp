/*
 * Finds the posted reversing vouchers in the ledger and replaces the lines of the vouchers they
 * reverse with pending copies. ReopenReversedVoucherLines drives it all: under a lock and in one
 * transaction it notes each voucher's lines for the messages, resets in place those with too large
 * an amount, copies the rest, numbers the copies and deletes the originals. That order matters,
 * since the statements find their lines by voucher number or by key. The small functions before it
 * only build SQL text; those after it turn the noted lines into messages.
 */
#include "vouchers/common/reopen.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "portal/handle.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/linestate.h"

namespace ca {

namespace {

// The columns a reopened line keeps, in the order of the table: what it books and where it comes
// from (kind, version, origin), so that it shows on its tab again.
constexpr const char* kKeptColumns =
    "AutoId, cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, "
    "cborsjtid, cbordepid, cboriteid, cboriteclsid, cborcusid, cborvenid, cborperid, "
    "cledsjtid, cleddepid, clediteid, clediteclsid, cledcusid, cledvenid, cledperid, "
    "cPPid, cUsePPID, COVersion, cprocedureid, csevid, cAmoID, cDeptID, cRdCode, cBusDepCode, "
    "cInvCode, cSBVCode, iSBVSubSN, iJDFlag, iOrder, cVouchType, cVouchCode";

// A reopened line starts pending: no holder, not set aside, not built, no voucher, no ledger entries.
constexpr std::pair<const char*, const char*> kPending[] = {
    {"bbuild", "0"},        {"bdel", "0"},          {"cuser", "''"},   {"copernum", "null"},
    {"cbordepart", "null"}, {"cleddepart", "null"}, {"ddate", "null"}};

// A line reopened goes to the target period when its own lies before it.
std::string TargetPeriod(int targetPeriod) {
  // With target 5, a line of period 3 moves to 5 and a line of period 7 stays in 7.
  const std::string p = std::to_string(targetPeriod);
  return "case when iPeriod < " + p + " then " + p + " else iPeriod end";
}

// A reopened line's entry number is its own key after the old number's first character.
constexpr const char* kEntryNumber = "left(isnull(cnum, ''), 1) + convert(nvarchar(49), ID)";

constexpr const char* kLastIdQuery = "select isnull(max(ID), 0) as LastId from pl_CO_CA_SPDf";

// Every column of a line but its key, and what a copy takes for each.
std::string CopiedColumns() {
  std::string columns = kKeptColumns;
  for (const auto& [column, value] : kPending) columns += std::string(", ") + column;
  return columns;
}

// Has to yield its values in exactly the order of CopiedColumns; both start from kKeptColumns and
// then walk kPending.
std::string CopiedValues(int targetPeriod) {
  std::string values = kKeptColumns;
  // The separators on both sides keep the search from hitting part of another name. They also mean
  // iPeriod may be neither first nor last in kKeptColumns: if the text is not found, replace
  // throws out_of_range.
  const std::string period = ", iPeriod, ";
  values.replace(values.find(period), period.size(), ", " + TargetPeriod(targetPeriod) + ", ");
  for (const auto& [column, value] : kPending) values += std::string(", ") + value;
  return values;
}

std::string ReopenFieldText(db::SuiteRecordset& rs, const char* name) {
  com::Variant v = rs(name);
  return v.IsNull() || v.IsEmpty() ? "" : v.ToString();
}

}  // namespace

std::string ReversalQuery(ReversalFlags flags) {
  if (flags == ReversalFlags::Null)
    return "select distinct coutsign,coutno_id from GL_accvouch where  (coutsysname=N'CA' and  not "
           "(cbook is null) and (iflag is null) and coutsign=N'冲销凭证')";
  // Because the period is selected too, a voucher with rows in two periods comes back twice; the
  // caller's check for remaining lines absorbs the repeat.
  return "select distinct coutsign,coutno_id,ioutperiod from GL_accvouch where  (coutsysname=N'CA' "
         "and not cbook is null and (iflag is null or iflag=2) and coutsign=N'冲销凭证')";
}

std::string ReversedLinesQuery(const std::string& voucher) {
  return "select * from pl_CO_CA_SPDf where copernum=N'" + SqlEscape(voucher) + "'";
}

// The left join keeps a line whose cost centre has no match; its name is then Null and is shown as
// nothing.
std::string ReversedLinesShownQuery(const std::string& voucher) {
  return "select l.cType, c.cDepName, l.iamo, l.iPeriod from pl_CO_CA_SPDf l left join Caq_CostCenter c on "
         "c.cDeptID = l.cDeptID where l.copernum=N'" + SqlEscape(voucher) + "' order by l.ID";
}

int ReopenTargetPeriod() {
  const auto& g = G();
  // Login period 4 with current period 6 gives 6; login period 8 with current period 6 gives 8.
  return std::max<int>(g.gLoginPeriod, g.gCurPeriod);
}

// Must run before the copy and the delete. It sets copernum to null, so neither of those finds
// these lines any more and they survive under their own key. A Null amount does not meet the
// condition and is copied like an ordinary one.
std::string ReopenLinesBeyondBound(const std::string& voucher, int targetPeriod) {
  std::string set = "iPeriod = " + TargetPeriod(targetPeriod) + ", cnum = " + kEntryNumber;
  for (const auto& [column, value] : kPending) set += std::string(", ") + column + " = " + value;
  return "update pl_CO_CA_SPDf set " + set + " where copernum=N'" + SqlEscape(voucher) +
         "' and abs(iamo) > " + std::string(com::kLargestAmountText);
}

// The key is not in the column list, so the database assigns it; the ordering is there to let the
// new keys follow the old sequence.
std::string CopyReversedLines(const std::string& voucher, int targetPeriod) {
  return "insert into pl_CO_CA_SPDf (" + CopiedColumns() + ") select " + CopiedValues(targetPeriod) +
         " from pl_CO_CA_SPDf where copernum=N'" + SqlEscape(voucher) + "' order by ID";
}

// The copies take their entry number from their own key.
std::string NumberCopiedLines(long long lastIdBefore) {
  // Until this runs the copies still carry the old number. With a last key of 900, a copy that got
  // key 901 and held X12 becomes X901. Every line above the last key is renumbered, so no other
  // session may insert between the reading of that key and this statement; the write lock sees to
  // that.
  return std::string("update pl_CO_CA_SPDf set cnum = ") + kEntryNumber + " where ID > " + std::to_string(lastIdBefore);
}

std::string DeleteReversedLines(const std::string& voucher) {
  return "DELETE   from pl_CO_CA_SPDf where copernum=N'" + SqlEscape(voucher) + "'";
}

ReopenResult ReopenReversedVoucherLines(handle& lock, ReversalFlags flags, const StepRunner& run,
                                        std::vector<ReopenedLine>* reopened) {
  std::vector<ReopenedLine> found;
  lock.gAuth = "0";
  lock.guser = G().gLogin ? CurrentLogin().UserId() : "";
  lock.gsource = "clear";
  // Returns without cleanUp, since there is neither a transaction to undo nor a lock of ours to
  // release.
  if (!lock.funtask()) return ReopenResult::LockRefused;

  db::SuiteDatabase* suiteDb = nullptr;
  bool inTransaction = false;
  // Each part has its own Try, so a failing roll-back does not keep the lock from being released.
  auto cleanUp = [&] {
    if (inTransaction) com::Try([&] { suiteDb->Rollback(); });
    inTransaction = false;
    com::Try([&] { lock.funendtask(); });
  };
  // Without a runner the body runs once and counts as done; an exception from it reaches the catch
  // block below.
  auto step = [&](const std::function<void()>& body) { return run ? run(body) : (body(), true); };

  try {
    // Read once, so that the SQL and the periods noted for the messages use the same target for
    // every voucher.
    const int target = ReopenTargetPeriod();
    if (!step([&] { suiteDb = &CurrentSuiteDb(); })) return cleanUp(), ReopenResult::GivenUp;
    // The write lock from the start: the steps below read before they write, and a step retried
    // where it failed must find its reads still true (see db::TransactionMode).
    if (!step([&] { suiteDb->BeginTrans(db::TransactionMode::Write); })) return cleanUp(), ReopenResult::GivenUp;
    // Set only after the transaction has begun, so a failed begin is not followed by a roll-back.
    inTransaction = true;

    // With every period of the year closed there is no period to re-open into: the lines stay in
    // their voucher until a restored month opens one.
    bool open = true;
    if (!step([&] {
          auto rs = suiteDb->Query("select count(*) as Periods from gl_mend where iperiod = " + std::to_string(target));
          // When the target period has no row in gl_mend, the voucher list stays empty, the loop
          // is skipped and the result is still Done.
          open = com::CDbl((*rs)("Periods")) > 0;
          rs->Close();
        }))
      return cleanUp(), ReopenResult::GivenUp;

    std::vector<std::string> vouchers;
    if (!step([&] {
          // A runner may repeat a step, so the list is emptied first; otherwise a second attempt
          // would hold vouchers twice.
          vouchers.clear();
          if (!open) return;
          auto rs = suiteDb->Query(ReversalQuery(flags));
          for (; !rs->Eof(); rs->MoveNext()) vouchers.push_back(ReopenFieldText(*rs, "coutno_id"));
          rs->Close();
        }))
      return cleanUp(), ReopenResult::GivenUp;

    for (const std::string& voucher : vouchers) {
      long long lastId = 0;
      bool hasLines = false;
      if (!step([&] {
            auto rs = suiteDb->Query(ReversedLinesQuery(voucher));
            hasLines = !rs->Eof();
            rs->Close();
            auto all = suiteDb->Query(kLastIdQuery);
            // Read anew for each voucher: if the first one's copies took keys 901 to 903, the
            // second starts from 903 and leaves them alone.
            lastId = static_cast<long long>(com::CDbl((*all)("LastId")));
            all->Close();
          }))
        return cleanUp(), ReopenResult::GivenUp;
      // Covers a reversal handled in an earlier run as well as a voucher listed twice, whose lines
      // the first pass has already taken away.
      if (!hasLines) continue;
      if (!step([&] {
            // Drops only this voucher's entries, so that a repeated step does not double them
            // while those of earlier vouchers stay. The lines have to be read now, before the
            // statements below change or delete them.
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [&](const ReopenedLine& l) { return l.voucher == voucher; }),
                        found.end());
            auto rs = suiteDb->Query(ReversedLinesShownQuery(voucher));
            for (; !rs->Eof(); rs->MoveNext()) {
              const com::Variant amount = (*rs)("iamo");
              const int from = static_cast<int>(com::CDbl((*rs)("iPeriod")));
              // The maximum mirrors TargetPeriod in the SQL: from 3 with target 5 gives 5. A Null
              // amount is noted as 0.
              found.push_back({voucher, ReopenFieldText(*rs, "cType"), ReopenFieldText(*rs, "cDepName"),
                               amount.IsNull() ? 0 : com::CDbl(amount), from, std::max(from, target)});
            }
            rs->Close();
          }))
        return cleanUp(), ReopenResult::GivenUp;
      if (!step([&] { suiteDb->Execute(ReopenLinesBeyondBound(voucher, target), 128); }))
        return cleanUp(), ReopenResult::GivenUp;
      if (!step([&] { suiteDb->Execute(CopyReversedLines(voucher, target), 128); }))
        return cleanUp(), ReopenResult::GivenUp;
      if (!step([&] { suiteDb->Execute(NumberCopiedLines(lastId), 128); }))
        return cleanUp(), ReopenResult::GivenUp;
      if (!step([&] { suiteDb->Execute(DeleteReversedLines(voucher), 128); }))
        return cleanUp(), ReopenResult::GivenUp;
    }

    // Only the periods the lines went to are passed on, and this happens before the commit.
    if (!found.empty() && !step([&] {
          std::vector<int> periods;
          for (const ReopenedLine& l : found) periods.push_back(l.toPeriod);
          MarkLinesChanged(*suiteDb->AdoConnection(), periods, kLinesReopened);
        }))
      return cleanUp(), ReopenResult::GivenUp;
    // If the commit is given up, inTransaction is still true and cleanUp rolls everything back.
    if (!step([&] { suiteDb->CommitTrans(); })) return cleanUp(), ReopenResult::GivenUp;
    inTransaction = false;
  } catch (...) {
    cleanUp();
    throw;
  }
  // The lines are already committed here, so a failure to release the lock is ignored and the
  // result stays Done.
  com::Try([&] { lock.funendtask(); });
  // Reached only after the commit; on every other way out the caller's list is left as it was.
  if (reopened) *reopened = std::move(found);
  return ReopenResult::Done;
}

namespace {

// A line as the messages name it: its kind, its cost centre and its amount.
std::string ShownLine(const ReopenedLine& l) {
  std::string what = ShownName(kKindNames, l.kind);
  if (!l.costCentre.empty()) what += " " + l.costCentre;
  return what + " " + com::CStr(com::Format(com::Variant(l.amount), G().gMoneyFormat));
}

}  // namespace

std::string ReopenedLinesMessage(const std::vector<ReopenedLine>& lines) {
  if (lines.empty()) return "";
  CutList list;
  for (const ReopenedLine& l : lines) {
    // Goes on instead of stopping, so that NextShown is called for every line, including those
    // left out of the text.
    if (!list.NextShown()) continue;
    const std::string what = ShownLine(l);
    list.Add(l.toPeriod == l.fromPeriod
                 ? GetText("Norv.ca.tekvar.reopen.Line", l.voucher, what, l.toPeriod)
                 : GetText("Norv.ca.tekvar.reopen.LineMoved", l.voucher, what, l.toPeriod, l.fromPeriod));
  }
  const long count = list.Count();
  return GetCountText("Norv.ca.tekvar.reopen.HeaderOne", "Norv.ca.tekvar.reopen.Header", count) + list.Text() +
         kCrLf + GetCountText("Norv.ca.tekvar.reopen.WhereOne", "Norv.ca.tekvar.reopen.Where", count);
}

std::string ReopenedPendingLinesQuery(int period) {
  const std::string p = std::to_string(period);
  // A calculated line numbered 901 under key 901 is left out, while a reopened one numbered X901
  // under the same key is found.
  return "select l.cType, c.cDepName, l.iamo, l.iPeriod from pl_CO_CA_SPDf l left join Caq_CostCenter c on "
         "c.cDeptID = l.cDeptID where l.iPeriod = " + p + " and isnull(l.bbuild, 0) = 0 and isnull(l.cnum, '') <> '' "
         "and l.cnum <> convert(nvarchar(50), l.ID) order by l.ID";
}

std::string ReplacedReopenedLinesMessage(const std::vector<ReopenedLine>& lines) {
  if (lines.empty()) return "";
  CutList list;
  for (const ReopenedLine& l : lines)
    if (list.NextShown()) list.Add(ShownLine(l));
  const long count = list.Count();
  return GetCountText("Norv.ca.tekvar.reopen.ReplacedOne", "Norv.ca.tekvar.reopen.Replaced", count) + list.Text();
}

void TellReopenedLines(const std::vector<ReopenedLine>& lines, const std::string& title) {
  if (lines.empty()) return;
  LangMsgBox(ReopenedLinesMessage(lines), vbInformation, title);
}

}  // namespace ca
