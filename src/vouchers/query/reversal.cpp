// The reversal of a posted voucher: for every line built into it, a debit and a credit row with the
// negated amount in the ledger's interface table, under the voucher's number and the kind
// "冲销凭证", dated on the login day; the ledger's window then shows them as a new voucher. The rows
// and the lines' merge marks are written in one transaction on the module connection, so that a
// failure leaves neither rows nor marks behind.
#include <optional>

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "vouchers/common/merge.h"
#include "vouchers/query/frmvodel.h"
#include "vouchers/query/internal.h"
#include "vouchers/query/statements.h"

namespace ca {

namespace {

constexpr const char* kReversedKey = "Norv.ca.tekvar.frmvodel.02904";

}  // namespace

namespace vodel {

std::string KindsOfNumber(const std::string& number) {
  return "select distinct coutsign,coutno_id from GL_accvouch where (coutsysname=N'CA'  and coutno_id=N'" +
         SqlEscape(number) + "' and (iflag is null or iflag=2))";
}

std::string LinesOfVoucher(const std::string& number) {
  return "select * from pl_CO_CA_SPDf where copernum=N'" + SqlEscape(number) + "'";
}

std::string LedgerRowsOfVoucher(const std::string& number) {
  return "select * from GL_accvouch where (coutsysname=N'CA'  and coutno_id=N'" + SqlEscape(number) +
         "' and not (coutsign=N'冲销凭证') and (iflag is null or iflag=2))";
}

}  // namespace vodel

void frmvodel::ReverseVoucher() {
  using namespace vodel;
  if (SGD1.Rows() == 1) return TellNothingToActOn();
  Current voucher;
  if (!FindCurrent(voucher, false)) return;
  // Only a posted voucher is reversed; one not posted yet is deleted instead.
  if (!IsPosted(voucher.status)) return TellNothingToActOn("Norv.ca.tekvar.frmvodel.notposted");
  if (!LedgerAllows(voucher, true)) return;
  int kinds = 0;
  if (!RunStep([&] {
        kinds = 0;
        auto rs = HoldConn().Execute(KindsOfNumber(voucher.number));
        for (; rs && !rs->Eof(); rs->MoveNext()) ++kinds;
        if (rs) rs->Close();
      }))
    return;
  if (kinds >= 2) {
    LangMsgBox(GetText(kReversedKey), vbInformation, Title());
    return;
  }

  std::vector<ReversalLine> lines;
  long ledgerRows = 0;
  if (!RunStep([&] {
        lines.clear();
        auto rs = HoldConn().Execute(LinesOfVoucher(voucher.number));
        for (; rs && !rs->Eof(); rs->MoveNext()) lines.push_back(ReadReversalLine(*rs));
        if (rs) rs->Close();
        for (ReversalLine& line : lines) TakePostedDepartments(HoldConn(), line);
        ledgerRows = 0;
        auto ledger = HoldConn().Execute(LedgerRowsOfVoucher(voucher.number));
        for (; ledger && !ledger->Eof(); ledger->MoveNext()) ++ledgerRows;
        if (ledger) ledger->Close();
      }))
    return;
  const bool merge = ledgerRows < 2 * static_cast<long>(lines.size());

  for (const ReversalLine& line : lines) {
    if (!line.amount.IsNull() && com::CDbl(line.amount) < 0) {
      LangMsgBox(GetText("Norv.ca.tekvar.frmvodel.02901"), vbInformation, Title());
      continue;
    }
    handle lock;
    const LockTaken taken = TakeEditLock(voucher, lock);
    if (taken == LockTaken::GivenUp) return;
    if (taken == LockTaken::Refused) break;
    MakeReversalVoucher(voucher, merge, lines);
    com::Try([&] { lock.funendtask(); });
    break;
  }
  subshow();
}

std::string frmvodel::ReversalRefusal(const Current& voucher) {
  if (std::string held = vodel::LedgerHoldNow(voucher.kind, voucher.number, true); !held.empty()) return held;
  int kinds = 0;
  auto rs = vodel::HoldConn().Execute(vodel::KindsOfNumber(voucher.number));
  for (; rs && !rs->Eof(); rs->MoveNext()) ++kinds;
  if (rs) rs->Close();
  return kinds >= 2 ? GetText(kReversedKey) : "";
}

bool frmvodel::MakeReversalVoucher(const Current& voucher, bool merge, const std::vector<ReversalLine>& lines) {
  m_RowCounter = 0;
  if (lines.empty()) return true;
  const std::string& number = voucher.number;
  auto failed = [] {
    LangMsgBox(GetText("Norv.ca.tekvar.frmvodel.02882"), vbInformation, GetText("Norv.ca.tekvar.frmbackground.00707"));
    return false;
  };
  // Written in one transaction, under the voucher's lock: a refused or failed reversal leaves the
  // interface table as it was. What the checks passed is read again under its write lock: another
  // user may have reversed the voucher, or the ledger taken its posting back or opened it, since.
  std::string changed;
  if (!RunStep([&] {
        // The ledger makes the computer's interface table on its own connection at its first use:
        // before the write lock is taken.
        CurrentLedger().InterfaceTableName();
        db::InTransaction(vodel::HoldConn(), [&] {
          changed = ReversalRefusal(voucher);
          if (changed.empty()) WriteReversal(vodel::HoldConn(), number, merge, lines);
        }, db::TransactionMode::Write);
      }))
    return failed();
  if (!changed.empty()) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmvodel.changedMeanwhile", voucher.ledgerNo, changed), vbInformation,
               vodel::Title());
    return false;
  }
  if (!RunStep([&] {
        gg->SetGlService(G().gGLService);
        gg->SetLogin(G().gLogin);
        // The window shows this reversal alone: the table holds other users' vouchers as well.
        gg->ShowVouchers("CA", "CA0603", 0, {com::Variant(number)});
      }))
    return failed();
  return true;
}

void frmvodel::WriteReversal(db::Connection& conn, const std::string& number, bool merge,
                             const std::vector<ReversalLine>& lines) {
  if (!gg) com::Raise(91, "", "frmvodel.gg");
  const std::string table = CurrentLedger().InterfaceTableName();
  // Only this voucher's reversal rows go: the voucher's lock keeps every other window from them,
  // and the rows of other vouchers are other users' windows'.
  conn.Execute(ReversalRowsOf(table, number), nullptr, db::adExecuteNoRecords);
  m_RowCounter = 0;
  for (const ReversalLine& line : lines) {
    if (!merge) {
      AddRow(conn, table, line, true);
      AddRow(conn, table, line, false);
      continue;
    }
    for (bool debit : {true, false}) {
      InterfaceSide s = SideOf(line, debit);
      std::string rowId;
      if (subKMUNIT(s.debit, s.account, s.department, s.item, s.customer, s.vendor, s.person, s.itemClass, s.amount,
                    s.voucher, rowId)) {
        conn.Execute(std::string("update pl_CO_CA_SPDf set ") + (debit ? "cbordepart" : "cleddepart") + " = N'" +
                         SqlEscape(rowId) + "' where ID = " + std::to_string(line.id),
                     nullptr, db::adExecuteNoRecords);
      } else {
        AddRow(conn, table, line, debit);
      }
    }
  }
}

void frmvodel::AddRow(db::Connection& conn, const std::string& table, const ReversalLine& line, bool debit) {
  AddReversalRow(conn, table, line, debit, NextRowNumber(m_RowCounter, "frmvodel"));
}

bool frmvodel::subKMUNIT(bool& debit, std::string& account, std::string& department, std::string& item,
                         std::string& customer, std::string& vendor, std::string& person, std::string& itemClass,
                         double& amount, std::string& voucher, std::string& rowId) {
  InterfaceSide side{debit, account, department, item, customer, vendor, person, itemClass, amount, voucher};
  std::optional<std::string> merged;
  const bool ran = m_DbErrors.RunStep(
      [&] {
        merged = MergeIntoInterfaceRow(vodel::HoldConn(), CurrentLedger().InterfaceTableName(),
                                       CurrentLogin().UserName(), G().gLoginPeriod, side);
      },
      GetText("Norv.ca.tekvar.frmbackground.00706"));
  if (!ran) com::Raise(-2147220991, GetText("Norv.ca.tekvar.frmoff.01703"), "frmvodel");
  if (!merged) return false;
  rowId = *merged;
  return true;
}

}  // namespace ca
