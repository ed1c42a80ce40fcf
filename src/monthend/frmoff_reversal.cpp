// The restore form's reversal run: the module's vouchers of one period taken back in the ledger.
// An unposted voucher is voided (its rows flagged 1, its lines pending again) unless it was audited,
// signed by the cashier or by the supervisor; once one is refused, no later unposted voucher of the
// run is voided. A posted voucher without a reversal yet gets its reversing rows in the ledger's
// interface table, each voucher's rows in one transaction, and the ledger's window shows them.
#include <string>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "monthend/frmoff.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

constexpr const char* kReversalTitle = "Norv.ca.tekvar.frmoff.01665";

std::string ReversalText(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : com::TextOf(v); }
// A stored empty text: Null is not one.
bool IsEmptyText(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty() && com::TextOf(v).empty(); }
std::string Whole(const com::Variant& v) { return std::to_string(static_cast<long>(NumberOf(v))); }

struct Sides {
  bool debit = false, credit = false;
};

// The rows a line gives. A line whose cnum begins with 6 gives its debit row when iJDFlag is 0,
// its credit row when it is 1, both otherwise; every other line both. A line without a summary or
// an account gives none, a missing credit account no credit row.
Sides RowsOfLine(const ReversalLine& line, bool merge) {
  const bool six = ReversalText(line.cnum).rfind('6', 0) == 0;
  const double jd = NumberOf(line.jdFlag);  // Null counts as 0
  const bool credit = !(six && jd == 0) && !ReversalText(line.led[0]).empty();
  if (merge && six && jd == 1) return {false, credit};
  if (!six) {
    if (IsEmptyText(line.comments) || IsEmptyText(line.bor[0]) || IsEmptyText(line.led[0])) return {};
    return {true, credit};
  }
  if (IsEmptyText(line.bor[0]) || (line.bor[0].IsNull() && !ReversalText(line.led[0]).empty())) return {false, credit};
  if (IsEmptyText(line.comments) || (jd == 1 && IsEmptyText(line.led[0]))) return {};
  return {jd != 1, credit};
}

// Why the live unposted voucher `number` (escaped) of `kind` may not be voided, as the ledger holds
// it now: the refusal's key, or nullptr.
const char* VoidRefusal(db::SuiteDatabase& suiteDb, const std::string& kind, const std::string& number) {
  auto v = suiteDb.Query("select top 1 iperiod,isignseq,ino_id,cbook,ccheck,ccashier from GL_accvouch where "
                         "coutsysname=N'CA' and coutsign=N'" + kind + "' and coutno_id=N'" + number +
                         "' and ((iflag is null) or iflag=2) order by cbook desc,ccheck desc,ccashier desc");
  const char* key = nullptr;
  if (!v->Eof()) {
    if (!(*v)("cbook").IsNull()) key = "Norv.ca.tekvar.frmoff.postedmeanwhile";
    else if (!(*v)("ccheck").IsNull()) key = "Norv.ca.tekvar.frmoff.01693";
    else if (!(*v)("ccashier").IsNull()) key = "Norv.ca.tekvar.frmoff.01696";
  }
  if (!key && !v->Eof()) {
    auto master = suiteDb.Query("Select top 1 cMaster From gl_ltdata1 Where iperiod=" + Whole((*v)("iperiod")) +
                                "and isignseq=" + Whole((*v)("isignseq")) + " and ino_id = " + Whole((*v)("ino_id")) +
                                " and cMaster is not null");
    if (!master->Eof()) key = "Norv.ca.tekvar.frmoff.01698";
    master->Close();
  }
  v->Close();
  return key;
}

}  // namespace

void frmoff::Refusal(const std::string& key, const std::string& number) {
  bRefused = true;
  strRefusals += GetText(key, number) + kCrLf;
}

void frmoff::subcancel(uint8_t& mperiod) {
  // The refusals are the run's own, shown at its end.
  bRefused = false;
  strRefusals.clear();
  try {
    auto& g = G();
    auto& suiteDb = CurrentSuiteDb("frmoff");
    const std::string table = CurrentLedger().InterfaceTableName();
    // The interface table is this computer's: the run writes and shows its own vouchers' rows, and
    // leaves those of other users' windows.
    std::vector<std::string> reversed;
    auto vouchers = suiteDb.Query(
        "select distinct iperiod,isignseq,ino_id,coutsign,coutno_id,cbook,ccheck,ccashier from GL_accvouch where "
        "(iperiod = " + std::to_string(mperiod) +
        " and coutsysname=N'CA' and ((iflag is null) or iflag=2) and coutsign<> N'冲销凭证')");
    for (; !vouchers->Eof(); vouchers->MoveNext()) {
      auto& v = *vouchers;
      const std::string number = ReversalText(v("coutno_id"));
      if (!v("cbook").IsNull()) {
        ReverseVoucher(number);
        reversed.push_back(number);
        continue;
      }
      // Read again where it is voided: since the run read the period another user may have
      // audited, signed or posted the voucher.
      const std::string n = SqlEscape(number);
      const std::string kind = SqlEscape(ReversalText(v("coutsign")));
      try {
        db::InTransaction(suiteDb, [&] {
          const char* refusal = VoidRefusal(suiteDb, kind, n);
          if (refusal) Refusal(refusal, number);
          if (refusal || bRefused) return;
          suiteDb.Execute("update GL_accvouch set iflag = 1 where ( coutsysname=N'CA' and coutsign =N'" + kind +
                              "' and coutno_id=N'" + n + "' )",
                          db::adExecuteNoRecords);
          suiteDb.Execute("update pl_CO_CA_SPDf set copernum = null, bBuild = 0 where copernum=N'" + n + "'",
                          db::adExecuteNoRecords);
        }, db::TransactionMode::Write);
      } catch (const com::Error&) {
        gg.reset();
        throw;
      }
    }
    vouchers->Close();

    std::vector<com::Variant> shown;
    for (const std::string& number : reversed) {
      auto rows = CurrentTempDb().Query("select * from " + table + ReversalRowsWhere(number));
      if (!rows->Eof()) shown.emplace_back(number);
      rows->Close();
    }
    if (!shown.empty()) {
      gg = iface::Make(iface::Services().glVoucherService, "GlVoucherService");
      gg->OnSave = [this](iface::RowCursorPtr& rst, bool& ok) { gg_Save(rst, ok); };
      gg->SetGlService(g.gGLService);
      gg->SetLogin(g.gLogin);
      // The function lock stays with the opener, which releases it when the form closes.
      gg->ShowVouchers("CA", "CA08", 0, shown);
      gg->OnSave = nullptr;
      gg.reset();
    }
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), 0, "");
    if (gg) gg->OnSave = nullptr;
    gg.reset();
  }
  if (bRefused) LangMsgBox(strRefusals, vbInformation, GetText(kReversalTitle));
}

void frmoff::ReverseVoucher(const std::string& number) {
  auto& g = G();
  auto& suiteDb = CurrentSuiteDb("frmoff");
  const std::string n = SqlEscape(number);
  g.gRst = suiteDb.Query("select distinct coutsign,coutno_id from GL_accvouch where (coutsysname=N'CA' and "
                         "coutno_id=N'" + n + "' and ((iflag is null)or iflag=2))");
  // A second kind under the number is its reversal already.
  if (g.gRst->RecordCount() >= 2) return;
  auto lines = suiteDb.Query("select * from pl_CO_CA_SPDf where copernum=N'" + n + "'");
  auto ledger = suiteDb.Query("select * from GL_accvouch where (coutsysname=N'CA' and  coutno_id=N'" + n +
                              "' and not (coutsign=N'冲销凭证'))");
  // Fewer ledger rows than two per line: the voucher merged its lines, so the reversal merges too.
  bool merge = 2L * lines->RecordCount() > ledger->RecordCount();
  ledger->Close();
  WriteReversalRows(number, merge, *lines);
  lines->Close();
}

void frmoff::WriteReversalRows(const std::string& number, bool& merge, db::SuiteRecordset& lines) {
  if (lines.Eof()) return;
  const int32_t numbered = m_RowCounter;
  try {
    lines.MoveFirst();
    auto& tempDb = CurrentTempDb();
    const std::string table = CurrentLedger().InterfaceTableName();
    db::InTransaction(tempDb, [&] {
      auto& conn = *tempDb.AdoConnection();
      conn.Execute(ReversalRowsOf(table, number), nullptr, db::adExecuteNoRecords);
      for (; !lines.Eof(); lines.MoveNext()) {
        const ReversalLine line = ReadReversalLine(*lines.AdoRecordset());
        Sides rows = RowsOfLine(line, merge);
        if (merge) {
          // Both sides are offered: a side that merged needs the other's row to keep the voucher
          // balanced.
          std::string into;
          if (subKMUNIT(SideOf(line, true), into)) rows.debit = false;
          if (subKMUNIT(SideOf(line, false), into)) rows.credit = false;
        }
        if (rows.debit) AddReversalRow(conn, table, line, true, NextRowNumber(m_RowCounter, "frmoff"));
        if (rows.credit) AddReversalRow(conn, table, line, false, NextRowNumber(m_RowCounter, "frmoff"));
      }
    });
  } catch (const com::Error& e) {
    m_RowCounter = numbered;
    LangMsgBox(e.Description(), vbInformation, GetText(kReversalTitle));
  }
}

bool frmoff::subKMUNIT(const InterfaceSide& side, std::string& mdepart) {
  std::optional<std::string> merged;
  try {
    merged = MergeIntoInterfaceRow(*CurrentTempDb().AdoConnection(), CurrentLedger().InterfaceTableName(),
                                   CurrentLogin("frmoff").UserName(), G().gLoginPeriod, side);
  } catch (const com::Error& e) {
    com::Raise(e.Number(), GetText("Norv.ca.tekvar.frmoff.01703"), "frmoff");
  }
  if (!merged) return false;
  mdepart = *merged;
  return true;
}

// All lines of the saved voucher or none: a refused save leaves the voucher out of the ledger.
void frmoff::gg_Save(iface::RowCursorPtr& rstCurrentVouch, bool& IsSuccess) {
  IsSuccess = false;
  try {
    auto& suiteDb = CurrentSuiteDb("frmoff");
    db::InTransaction(suiteDb, [&] {
      for (; rstCurrentVouch && !rstCurrentVouch->EOF_(); rstCurrentVouch->MoveNext())
        suiteDb.Execute("update pl_CO_CA_SPDf set bBuild = 1 where copernum =N'" +
                            SqlEscape(ReversalText(rstCurrentVouch->Field("coutno_id"))) + "'",
                        db::adExecuteNoRecords);
    });
    IsSuccess = true;
  } catch (const com::Error&) {
    IsSuccess = false;
  }
}

}  // namespace ca
