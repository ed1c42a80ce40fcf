#include "vouchers/common/generationrun.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/process.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

// The columns a run writes on a line, as the run keeps them for the give-back.
constexpr const char* kWritten = "cuser, copernum, cZwVoucherType, cbordepart, cleddepart, ddate";

// Vouchers as one text: "记-0003, 记-0004".
std::string LedgerNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// A kept run and the process that made it.
struct KeptRun {
  int32_t run = 0;
  std::string user, computer;
  com::ProcessRun holder;
};

std::vector<KeptRun> KeptRuns(db::Connection& conn) {
  std::vector<KeptRun> runs;
  for (auto rs = conn.Execute("select iRun, cuser, ccomputer, cHost, iProcessId, cProcessTag from CA_GenRun order by iRun");
       rs && !rs->Eof(); rs->MoveNext()) {
    auto text = [&](long i) { return com::TextOf(rs->Fields(i).Value()); };
    const com::Variant pid = rs->Fields(4L).Value();
    runs.push_back({static_cast<int32_t>(rs->Fields(0L).Value().ToDouble()), text(1), text(2),
                    {text(3), pid.IsNull() ? 0 : static_cast<int>(pid.ToDouble()), text(5)}});
  }
  return runs;
}

// A run of this process has ended when no window of it is open; another process's run when that
// process has gone.
bool Ended(const KeptRun& r) {
  const com::ProcessRun& me = com::ThisProcessRun();
  if (r.holder.host == me.host && r.holder.pid == me.pid && r.holder.tag == me.tag)
    return G().gRunsInWindow.count(r.run) == 0;
  return com::ProcessRunEnded(r.holder);
}

// Runs one give-back through `step`: a locked table or a changed row goes to the caller's retry,
// any other failure is kept in `failed` for the user (the transaction has rolled back).
bool StepGivingBack(const StepRunner& step, const std::function<void()>& body, std::string& failed) {
  auto guarded = [&] {
    try {
      body();
    } catch (const com::Error& e) {
      if (db::IsLockNumber(e.Number()) || e.Number() == db::kErrRecordChanged) throw;
      failed = e.Description();
    }
  };
  if (step) return step(guarded);
  guarded();
  return true;
}

// A give-back the database refused: the unsaved vouchers' lines wait in them, or, where the ledger
// holds every voucher of the run, only the run's record waits to be cleared.
void TellNotGivenBack(int32_t run, const std::string& user, const std::string& failed, const std::string& title) {
  RunVouchers vouchers;
  const bool read = !com::Try([&] { vouchers = VouchersOfRun(CurrentConn(), run); });
  LangMsgBox(read && vouchers.unsaved == 0 && !vouchers.saved.empty()
                 ? GetText("Norv.ca.tekvar.genrun.NotClearedSaved", com::Variant(run), com::Variant(user),
                           com::Variant(failed), com::Variant(LedgerNames(vouchers.saved)))
                 : GetText("Norv.ca.tekvar.genrun.NotGivenBack", com::Variant(run), com::Variant(user),
                           com::Variant(failed)),
             vbExclamation, title);
}

}  // namespace

void RecordRun(db::Connection& conn, int32_t run, const std::string& user, const std::string& computer,
               const std::string& interfaceTable) {
  const com::ProcessRun& me = com::ThisProcessRun();
  conn.Execute("insert into CA_GenRun (iRun, cuser, ccomputer, cHost, iProcessId, cProcessTag, cInterface, dStarted) "
               "values (" + std::to_string(run) + ", N" + SqlQuote(user) + ", N" + SqlQuote(computer) + ", N" +
                   SqlQuote(me.host) + ", " + std::to_string(me.pid) + ", N" + SqlQuote(me.tag) + ", N" +
                   SqlQuote(interfaceTable) + ", getdate())",
               nullptr, db::adExecuteNoRecords);
}

void RecordRunLines(db::Connection& conn, int32_t run, const std::string& ids) {
  conn.Execute(std::string("insert into CA_GenRunLine (iRun, ID, ") + kWritten + ") select " + std::to_string(run) +
                   ", ID, " + kWritten + " from pl_CO_CA_SPDf where ID in (" + ids + ")",
               nullptr, db::adExecuteNoRecords);
}

void RecordRunNumbers(db::Connection& conn, int32_t run) {
  conn.Execute("update CA_GenRunLine set cNumber = A.coutid from #ZWTable A where CA_GenRunLine.iRun = " +
                   std::to_string(run) + " and CA_GenRunLine.ID = A.id and A.flag = 1",
               nullptr, db::adExecuteNoRecords);
}

RunInWindow::RunInWindow(int32_t run) : run_(run) { G().gRunsInWindow.insert(run_); }
RunInWindow::~RunInWindow() { G().gRunsInWindow.erase(run_); }

void RemoveRunInterfaceRows(db::Connection& conn, const std::string& table, const std::vector<std::string>& numbers) {
  std::string in;
  for (const std::string& n : numbers) in += (in.empty() ? "N" : ",N") + SqlQuote(n);
  if (in.empty()) return;
  conn.Execute("delete from " + table + " where coutsysname = N'CA' and coutno_id in (" + in + ")", nullptr,
               db::adExecuteNoRecords);
}

namespace {

// A voucher of a run, and the ledger's voucher type and number where the ledger holds it (0: it
// does not).
struct RunVoucher {
  std::string number;
  std::string sign;
  long ledgerNo = 0;
};

std::vector<RunVoucher> LedgerVouchersOfRun(db::Connection& conn, const std::string& run) {
  std::vector<RunVoucher> vouchers;
  // Each voucher of the run once, with its ledger entries where the ledger holds it (a reversal of
  // it is not it). The run's numbers are taken once before the join: joined line by line, each of a
  // voucher's lines read all its ledger rows, lines times rows.
  for (auto rs = conn.Execute("select l.cNumber, max(g.csign) as csign, max(g.ino_id) as ino_id from (select cNumber "
                              "from CA_GenRunLine where iRun = " + run + " and cNumber is not null group by cNumber) l "
                              "left join GL_accvouch g on g.coutsysname = N'CA' and g.coutno_id = l.cNumber and "
                              "isnull(g.coutsign, '') <> N'冲销凭证' group by l.cNumber order by max(g.csign), "
                              "max(g.ino_id)");
       rs && !rs->Eof(); rs->MoveNext()) {
    const com::Variant no = rs->Fields(2L).Value();
    vouchers.push_back({com::TextOf(rs->Fields(0L).Value()), com::TextOf(rs->Fields(1L).Value()),
                        no.IsNull() ? 0 : static_cast<long>(no.ToDouble())});
  }
  return vouchers;
}

RunVouchers Told(const std::vector<RunVoucher>& vouchers) {
  RunVouchers told;
  for (const RunVoucher& v : vouchers) {
    if (v.ledgerNo == 0) {
      ++told.unsaved;
      continue;
    }
    told.saved.push_back(LedgerVoucherName(v.sign, v.ledgerNo));
  }
  return told;
}

}  // namespace

std::string LedgerVoucherName(const std::string& sign, long ledgerNo) {
  char shown[32];
  std::snprintf(shown, sizeof shown, "-%04ld", ledgerNo);
  return sign + shown;
}

std::string LedgerVoucherName(db::Connection& conn, const std::string& number) {
  auto rs = conn.Execute("select max(csign) as csign, max(ino_id) as ino_id from GL_accvouch where coutsysname = N'CA' "
                         "and coutno_id = N'" + SqlEscape(number) + "' and isnull(coutsign, '') <> N'冲销凭证'");
  std::string name = number;
  if (rs && !rs->Eof() && !rs->Fields(1L).Value().IsNull())
    name = LedgerVoucherName(com::TextOf(rs->Fields(0L).Value()), static_cast<long>(rs->Fields(1L).Value().ToDouble()));
  if (rs) rs->Close();
  return name;
}

RunVouchers VouchersOfRun(db::Connection& conn, int32_t run) {
  return Told(LedgerVouchersOfRun(conn, std::to_string(run)));
}

std::string BuiltUpdate(const std::string& sign, const std::string& number) {
  return "update pl_CO_CA_SPDf set bBuild = '1' ,czwvouchertype = '" + SqlEscape(sign) +
         "' where copernum =N'" + SqlEscape(number) + "'   ";
}

long GiveBackRun(db::Connection& conn, int32_t run, RunVouchers* vouchers) {
  const std::string r = std::to_string(run);
  long given = -1;
  db::InTransaction(conn, [&] {
    // Read again under the write lock: another session may have given it back meanwhile.
    auto kept = conn.Execute("select cuser, cInterface from CA_GenRun where iRun = " + r);
    if (!kept || kept->Eof()) return;
    const std::string user = com::TextOf(kept->Fields(0L).Value()), table = com::TextOf(kept->Fields(1L).Value());
    const std::vector<RunVoucher> ledger = LedgerVouchersOfRun(conn, r);
    if (vouchers) *vouchers = Told(ledger);
    std::vector<std::string> numbers;
    for (const RunVoucher& v : ledger) {
      numbers.push_back(v.number);
      // A voucher the ledger holds is saved: its lines are built as the window's save marks them,
      // where the run ended before it did.
      if (v.ledgerNo != 0) conn.Execute(BuiltUpdate(v.sign, v.number), nullptr, db::adExecuteNoRecords);
    }
    // A saved voucher's lines are built: only the lines still numbered into a voucher of this run
    // go back whole.
    conn.Execute("update pl_CO_CA_SPDf set cuser = B.cuser, copernum = B.copernum, czwvouchertype = B.czwvouchertype, "
                 "cbordepart = B.cbordepart, cleddepart = B.cleddepart, ddate = B.ddate from CA_GenRunLine B "
                 "where B.iRun = " + r + " and pl_CO_CA_SPDf.ID = B.ID and pl_CO_CA_SPDf.bbuild = 0 and "
                 "pl_CO_CA_SPDf.copernum = B.cNumber",
                 &given, db::adExecuteNoRecords);
    // The run's claim on its other lines (built, or claimed and left out) is let go, where no later
    // run took the line over.
    conn.Execute("update pl_CO_CA_SPDf set cuser = '' from CA_GenRunLine B where B.iRun = " + r +
                     " and pl_CO_CA_SPDf.ID = B.ID and pl_CO_CA_SPDf.cuser = N" + SqlQuote(user) +
                     " and (pl_CO_CA_SPDf.copernum = B.cNumber or B.cNumber is null and "
                     "isnull(pl_CO_CA_SPDf.copernum, '') = isnull(B.copernum, ''))",
                 nullptr, db::adExecuteNoRecords);
    RemoveRunInterfaceRows(conn, table, numbers);
    conn.Execute("delete from CA_GenRunLine where iRun = " + r, nullptr, db::adExecuteNoRecords);
    conn.Execute("delete from CA_GenRun where iRun = " + r, nullptr, db::adExecuteNoRecords);
  }, db::TransactionMode::Write);
  return given;
}

std::vector<GivenBackRun> GiveBackEndedRuns(const StepRunner& step, const std::string& title) {
  std::vector<GivenBackRun> given;
  std::vector<KeptRun> runs;
  auto run = [&](const std::function<void()>& body) { return step ? step(body) : (body(), true); };
  if (!run([&] {
        runs = KeptRuns(CurrentConn());
      }))
    return given;
  for (const KeptRun& r : runs) {
    if (!Ended(r)) continue;
    long lines = -1;
    RunVouchers vouchers;
    std::string failed;
    if (!StepGivingBack(step, [&] { lines = GiveBackRun(CurrentConn(), r.run, &vouchers); }, failed)) continue;
    if (!failed.empty()) {
      TellNotGivenBack(r.run, r.user, failed, title);
      continue;
    }
    if (lines >= 0) given.push_back({r.run, r.user, r.computer, lines, vouchers});
  }
  if (!given.empty()) LangMsgBox(GivenBackRunsMessage(given), vbInformation, title);
  return given;
}

bool GiveBackOwnRun(int32_t run, const StepRunner& step, const std::string& title) {
  std::string failed;
  if (!StepGivingBack(step, [&] { GiveBackRun(CurrentConn(), run); }, failed)) return false;
  if (failed.empty()) return true;
  TellNotGivenBack(run, CurrentLogin().UserId(), failed, title);
  return false;
}

std::string GivenBackRunsMessage(const std::vector<GivenBackRun>& runs) {
  std::string text;
  for (const GivenBackRun& r : runs) {
    // What the run made is told as it stands: the vouchers the ledger holds by their numbers there,
    // the lines of the others as given back.
    const std::string saved = LedgerNames(r.vouchers.saved);
    const std::string told =
        saved.empty()              ? GetCountText("Norv.ca.tekvar.genrun.GivenBackOne", "Norv.ca.tekvar.genrun.GivenBack",
                                                  r.lines, r.run, r.user, r.computer)
        : r.vouchers.unsaved == 0 ? GetText("Norv.ca.tekvar.genrun.Saved", com::Variant(r.run), com::Variant(r.user),
                                            com::Variant(r.computer), com::Variant(saved))
                                  : GetCountText("Norv.ca.tekvar.genrun.PartlySavedOne", "Norv.ca.tekvar.genrun.PartlySaved",
                                                 r.lines, r.run, r.user, r.computer, saved);
    text += (text.empty() ? "" : kCrLf) + told;
  }
  return text;
}

bool RunHoldingLine(db::Connection& conn, long id, RunHolding& holding) {
  auto rs = conn.Execute("select r.cuser, r.ccomputer, l.cNumber from CA_GenRunLine l join CA_GenRun r on r.iRun = "
                         "l.iRun join pl_CO_CA_SPDf s on s.ID = l.ID and s.copernum = l.cNumber where l.ID = " +
                         std::to_string(id) + " and s.bbuild = 0");
  if (!rs || rs->Eof()) return false;
  holding = {com::TextOf(rs->Fields(0L).Value()), com::TextOf(rs->Fields(1L).Value()),
             com::TextOf(rs->Fields(2L).Value())};
  return true;
}

}  // namespace ca
