// The deletion of an unposted voucher: its ledger rows are voided under the ledger's own voucher
// lock and its lines become pending lines of the login period again, in one transaction on the
// module connection, while the voucher's "edit" lock keeps the other commands away.
#include <vector>

#include "common/periods.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "vouchers/common/linestate.h"
#include "vouchers/query/frmvodel.h"
#include "vouchers/query/internal.h"
#include "vouchers/query/statements.h"

namespace ca {

namespace {

std::string DeletionWhole(const com::Variant& v) {
  return std::to_string(static_cast<long long>(com::CDbl(v)));
}

// A ledger lock row that could not be written or removed: the deletion stops with its warning.
struct LedgerLockFailed {
  const char* warningKey;
};

// What the deletion's checks passed no longer holds where it writes: the reason, in the login's
// words.
struct ChangedMeanwhile {
  std::string why;
};

}  // namespace

namespace vodel {

std::string DeletionCheck(int from, int to, const std::string& kind, const std::string& number, int which) {
  static const char* const kConditions[] = {
      "' and (iflag=2 or iflag is null) and ccheck is not null   and coutno_id=N'",
      "' and (iflag=2 or iflag is null)  and ccashier is not null  and coutno_id=N'",
      "' and (iflag<>2 or iflag is null)  and  coutno_id=N'",
  };
  return "select * from GL_accvouch where ( ioutperiod between " + std::to_string(from) + " and " +
         std::to_string(to) + " and coutsysname=N'CA' and coutsign=N'" + SqlEscape(kind) + kConditions[which] +
         SqlEscape(number) + "')";
}

std::string PostedCheck(const std::string& period, const std::string& signSeq, const std::string& number) {
  return "Select top 1 cMaster From gl_ltdata1 Where iperiod=" + period + "and isignseq=" + signSeq +
         " and ino_id = " + number + " and cMaster is not null";
}

std::string PostedInLedgerQuery(const std::string& kind, const std::string& number) {
  return "select top 1 i_id from GL_accvouch where coutsysname = N'CA' and coutsign = N'" + SqlEscape(kind) +
         "' and coutno_id = N'" + SqlEscape(number) + "' and isnull(iflag, 2) <> 1 and isnull(cbook, '') <> ''";
}

std::string LedgerLockQuery(const std::string& kind, const std::string& number) {
  return "select top 1 m.cuser, m.cmachine from GL_mvcontrol m join GL_accvouch v on v.iperiod = m.iperiod and "
         "v.csign = m.csign and v.ino_id = m.ino_id where v.coutsysname = N'CA' and v.coutsign = N'" +
         SqlEscape(kind) + "' and v.coutno_id = N'" + SqlEscape(number) + "' and isnull(v.iflag, 2) <> 1";
}

std::string LedgerHoldNow(const std::string& kind, const std::string& number, bool reversal) {
  if (HasRow(PostedInLedgerQuery(kind, number)) != reversal)
    return GetText(reversal ? "Norv.ca.tekvar.frmvodel.notposted" : "Norv.ca.tekvar.frmvodel.02892");
  auto rs = HoldConn().Execute(LedgerLockQuery(kind, number));
  std::string held;
  if (rs && !rs->Eof())
    held = GetText("Norv.ca.tekvar.frmvodel.ledgerInUse", FieldText(*rs, "cuser"), FieldText(*rs, "cmachine"));
  if (rs) rs->Close();
  return held;
}

const char* DeletionRefusal(int from, int to, const std::string& kind, const std::string& number) {
  if (HasRow(DeletionCheck(from, to, kind, number, 0))) return "Norv.ca.tekvar.frmvodel.02888";
  if (HasRow(DeletionCheck(from, to, kind, number, 1))) return "Norv.ca.tekvar.frmvodel.02890";
  // Without a row other than iflag 2 there is no ledger entry to be posted: the check passes.
  auto rs = HoldConn().Execute(DeletionCheck(from, to, kind, number, 2));
  if (!rs || rs->Eof()) {
    if (rs) rs->Close();
    return nullptr;
  }
  const std::string sql = PostedCheck(DeletionWhole(rs->GetField("iPeriod").Value()),
                                      DeletionWhole(rs->GetField("isignseq").Value()),
                                      DeletionWhole(rs->GetField("ino_id").Value()));
  rs->Close();
  return HasRow(sql) ? "Norv.ca.tekvar.frmvodel.02892" : nullptr;
}

std::string LedgerRowsQuery(int from, int to, const std::string& kind, const std::string& number) {
  return "select * from GL_accvouch where ( ioutperiod between " + std::to_string(from) + " and " +
         std::to_string(to) + " and coutsysname=N'CA' and  coutsign =N'" + SqlEscape(kind) + "' and coutno_id=N'" +
         SqlEscape(number) + "' )";
}

std::string LedgerLockInsert(const LedgerRow& row, const std::string& computer, const std::string& user) {
  return "insert into GL_mvcontrol ( cauth,cmachine,csign,cuser,ino_id,iperiod ) values ('GL0201',  '" +
         SqlEscape(computer) + "',  '" + SqlEscape(row.csign) + "',  '" + SqlEscape(user) + "',  " + row.ino_id +
         ",  " + row.iPeriod + ")";
}

std::string VoidLedgerRow(const LedgerRow& row) { return "UPDATE GL_accvouch SET iflag = 1 WHERE i_id = " + row.i_id; }

std::string LedgerLockDelete(const LedgerRow& row, const std::string& computer, const std::string& user) {
  return "DELETE FROM GL_mvcontrol WHERE cauth = 'GL0201' AND cmachine = '" + SqlEscape(computer) +
         "' AND csign = '" + SqlEscape(row.csign) + "' AND cuser = '" + SqlEscape(user) +
         "' AND ino_id = " + row.ino_id + " AND iperiod = " + row.iPeriod + " ";
}

std::string FreeLines(const std::string& number, int loginPeriod) {
  return "UPDATE pl_CO_CA_SPDf \r\nSET \r\n     cuser = '', \r\n     copernum = NULL, \r\n     iPeriod = " +
         std::to_string(loginPeriod) + ",  \r\n     bbuild = 0 \r\nWHERE \r\n     copernum=N'" + SqlEscape(number) +
         "'\r\n";
}

bool IsReversalKindText(const std::string& kindText) {
  return kindText == kReversalKind ||
         text::Lower(kindText) == text::Lower(GetText("Norv.ca.tekvar.module1.00851"));
}

}  // namespace vodel

void frmvodel::DeleteVoucher() {
  using namespace vodel;
  if (SGD1.Rows() == 1) return TellNothingToActOn();
  Current voucher;
  if (!FindCurrent(voucher, false)) return;
  if (IsPosted(voucher.status)) {
    subshow();
    return;
  }
  if (!LedgerAllows(voucher, false)) return;

  const int from = static_cast<int>(com::Val(com::Variant(Combo1.Text())));
  const int to = static_cast<int>(com::Val(com::Variant(Combo2.Text())));
  const char* refusal = nullptr;
  if (!RunStep([&] { refusal = DeletionRefusal(from, to, voucher.kind, voucher.number); })) return;
  if (refusal) {
    LangMsgBox(GetText(refusal), vbInformation, Title());
    return;
  }

  handle lock;
  switch (TakeEditLock(voucher, lock)) {
    case LockTaken::GivenUp: return;
    case LockTaken::Refused: subshow(); return;
    case LockTaken::Granted: break;
  }
  auto release = [&] { com::Try([&] { lock.funendtask(); }); };

  std::vector<LedgerRow> rows;
  std::string computer, user;
  if (!RunStep([&] {
        rows.clear();
        computer = CurrentLedger().ComputerName();
        user = CurrentLogin().UserId();
        auto rs = HoldConn().Execute(LedgerRowsQuery(from, to, voucher.kind, voucher.number));
        for (; rs && !rs->Eof(); rs->MoveNext())
          rows.push_back({FieldText(*rs, "csign"), DeletionWhole(rs->GetField("ino_id").Value()),
                          DeletionWhole(rs->GetField("iPeriod").Value()), DeletionWhole(rs->GetField("i_id").Value())});
        if (rs) rs->Close();
      })) {
    release();
    return;
  }

  // The voucher's lock is given back only once the transaction has ended, so that no other
  // command reaches the voucher while its rows are being voided. The transaction is the step: a
  // lock is waited for and the whole of it run again, a refusal of the database is said in the
  // login's language and leaves the voucher as it was.
  const bool reversal = IsReversalKindText(voucher.kindText);
  bool done = false;
  try {
    done = RunStep([&] {
      auto& conn = HoldConn();
      db::InTransaction(conn, [&] {
        // What the checks passed, read again under the write lock: since them another user may
        // have checked, signed, posted or opened the voucher in the ledger, or closed the month
        // its lines go back to.
        if (const char* key = DeletionRefusal(from, to, voucher.kind, voucher.number))
          throw ChangedMeanwhile{GetText(key)};
        if (const std::string held = LedgerHoldNow(voucher.kind, voucher.number, false); !held.empty())
          throw ChangedMeanwhile{held};
        const int loginPeriod = G().gLoginPeriod;
        if (!reversal && IsClosedPeriod(loginPeriod, &conn))
          throw ChangedMeanwhile{GetText("Norv.ca.tekvar.frmvodel.linesMonthClosed", loginPeriod)};
        for (const LedgerRow& row : rows) {
          long affected = 0;
          conn.Execute(LedgerLockInsert(row, computer, user), &affected, db::adExecuteNoRecords);
          if (affected != 1) throw LedgerLockFailed{"Norv.ca.tekvar.frmvodel.lockFailed"};
          conn.Execute(VoidLedgerRow(row), nullptr, db::adExecuteNoRecords);
          affected = 0;
          conn.Execute(LedgerLockDelete(row, computer, user), &affected, db::adExecuteNoRecords);
          if (affected != 1) throw LedgerLockFailed{"Norv.ca.tekvar.frmvodel.unlockFailed"};
        }
        if (reversal) return;
        long freed = 0;
        conn.Execute(FreeLines(voucher.number, loginPeriod), &freed, db::adExecuteNoRecords);
        if (freed > 0) MarkLinesChanged(conn, {loginPeriod}, "CA0617");
      }, db::TransactionMode::Write);
    });
  } catch (const LedgerLockFailed& failed) {
    release();
    LangMsgBox(GetText(failed.warningKey), vbExclamation, "");
    return;
  } catch (const ChangedMeanwhile& changed) {
    release();
    LangMsgBox(GetText("Norv.ca.tekvar.frmvodel.changedMeanwhile", voucher.ledgerNo, changed.why), vbInformation,
               Title());
    subshow();
    return;
  }
  release();
  if (done) subshow();
}

}  // namespace ca
