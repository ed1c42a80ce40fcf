/*
 * Turns one line of a posted voucher into reversing rows by building SQL text and running it on
 * the caller's connection. ReadReversalLine copies the current record, and TakePostedDepartments
 * can then replace its departments with those the ledger holds. After that a side goes one of two
 * ways: through SideOf and MergeIntoInterfaceRow into a row already there, or through
 * AddReversalRow into a new one. Both ways negate the amount themselves, so the line keeps its
 * original sign and must not be negated beforehand. Debit means bor, md and the prefix B; credit
 * means led, mc and the prefix L.
 */
#include "vouchers/common/merge.h"

#include <cstdio>

#include "common/recordset.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

// Both lists must keep the same order, because the code reads bor and led by position: 0 is the
// account, 1 the department that TakePostedDepartments overwrites, and 1 to 5 pair with kRowItems.
constexpr const char* kBorColumns[7] = {"cborsjtid", "cbordepid", "cboriteid", "cborcusid",
                                        "cborvenid", "cborperid", "cboriteclsid"};
constexpr const char* kLedColumns[7] = {"cledsjtid", "cleddepid", "clediteid", "cledcusid",
                                        "cledvenid", "cledperid", "clediteclsid"};
// The row's auxiliary columns in the order of the line's items 1 to 5 (department to person).
constexpr const char* kRowItems[5] = {"cdept_id", "citem_id", "ccus_id", "csup_id", "cperson_id"};

// Null and Empty both become "", so two missing items compare as equal in the merge.
std::string MergeText(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : com::CStr(v); }
std::string MergeText(db::Recordset& rs, const char* name) { return MergeText(rs.GetField(name).Value()); }

// Unlike MergeText this keeps a missing value apart from an empty text: Null gives the bare word
// NULL, "" gives N''.
std::string TextLiteral(const com::Variant& v) {
  return v.IsNull() || v.IsEmpty() ? "NULL" : "N'" + SqlEscape(com::CStr(v)) + "'";
}

// Fifteen significant digits hide binary noise, so 0.1 is written as 0.1; a very large value takes
// exponent form, such as 1e+15.
std::string MergeNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// An amount as the ledger's two-decimal text reads back.
double TwoDecimals(const com::Variant& v) { return com::CDbl(com::Format(v, "0.00")); }

std::string Q(const std::string& text) { return "N'" + SqlEscape(text) + "'"; }

}  // namespace

ReversalLine ReadReversalLine(db::Recordset& rs) {
  ReversalLine line;
  line.id = static_cast<long>(com::CDbl(rs.GetField("ID").Value()));
  line.cnum = rs.GetField("cnum").Value();
  line.copernum = rs.GetField("copernum").Value();
  line.comments = rs.GetField("ccomments").Value();
  line.voucherType = rs.GetField("cZwVoucherType").Value();
  line.amount = rs.GetField("iamo").Value();
  line.jdFlag = rs.GetField("iJDFlag").Value();
  line.borEntry = rs.GetField("cbordepart").Value();
  line.ledEntry = rs.GetField("cleddepart").Value();
  for (int i = 0; i < 7; ++i) {
    line.bor[i] = rs.GetField(kBorColumns[i]).Value();
    line.led[i] = rs.GetField(kLedColumns[i]).Value();
  }
  return line;
}

void TakePostedDepartments(db::Connection& conn, ReversalLine& line) {
  const std::string voucher = MergeText(line.copernum), number = MergeText(line.cnum);
  if (voucher.empty()) return;
  for (bool debit : {true, false}) {
    std::string entry = MergeText(debit ? line.borEntry : line.ledEntry);
    // Without a recorded entry the name is built as AddReversalRow builds coutid: number 12 gives
    // B12 for the debit side and L12 for the credit side.
    if (entry.empty()) entry = (debit ? "B" : "L") + number;
    // Reversal rows carry the same voucher number and entry name as the rows they reverse, so the
    // coutsign condition is needed to reach the original. Ordering by i_id settles which row
    // counts when several match.
    auto rs = conn.Execute("select cdept_id from GL_accvouch where coutsysname=N'CA' and coutno_id=" + Q(voucher) +
                           " and coutid=" + Q(entry) + " and coutsign<>" + Q(kReversalVoucherKind) +
                           " and (iflag is null or iflag=2) order by i_id");
    if (!rs || rs->State() != db::adStateOpen) continue;
    if (!rs->Eof()) {
      // A ledger row without a department sets Null rather than "", which makes AddReversalRow
      // leave the column out altogether.
      const std::string dept = MergeText(*rs, "cdept_id");
      (debit ? line.bor : line.led)[1] = dept.empty() ? com::Variant::Null() : com::Variant(dept);
    }
    rs->Close();
  }
}

InterfaceSide SideOf(const ReversalLine& line, bool debit) {
  const com::Variant* s = debit ? line.bor : line.led;
  // The initializer is positional, so the seven items must follow the field order of
  // InterfaceSide.
  return InterfaceSide{debit,   MergeText(s[0]), MergeText(s[1]), MergeText(s[2]), MergeText(s[3]), MergeText(s[4]), MergeText(s[5]), MergeText(s[6]),
                       line.amount.IsNull() ? 0.0 : 0.0 - com::CDbl(line.amount), MergeText(line.copernum)};
}

std::optional<std::string> MergeIntoInterfaceRow(db::Connection& conn, const std::string& table,
                                                 const std::string& user, int period, const InterfaceSide& side) {
  const std::string p = std::to_string(period);
  const std::string other = side.debit ? "mc" : "md";
  const std::string own = side.debit ? "md" : "mc";
  // The side is recognised by the opposite amount being 0: a debit looks for mc=0, a credit for
  // md=0.
  const std::string sameSide = "(coutsysname=N'CA' and cbill=" + Q(user) + " and ioutperiod = " + p +
                               ") and coutno_id =" + Q(side.voucher) + " and ccode=" + Q(side.account) +
                               " and ioutperiod =" + p + " and " + other + "=0";
  auto rs = conn.Execute("select coutid, cdept_id, citem_id, ccus_id, csup_id, cperson_id, citem_class, " + own +
                         " as amount from  " + table + "  where " + sameSide);
  if (!rs || rs->Eof()) return std::nullopt;
  // The items are compared here and not in the SQL condition, because Null = '' is not true in
  // SQL, while MergeText makes both "".
  if (MergeText(*rs, "cdept_id") != side.department || MergeText(*rs, "citem_id") != side.item ||
      MergeText(*rs, "ccus_id") != side.customer || MergeText(*rs, "csup_id") != side.vendor ||
      MergeText(*rs, "cperson_id") != side.person || MergeText(*rs, "citem_class") != side.itemClass)
    return std::nullopt;
  const std::string coutid = MergeText(*rs, "coutid");
  // The total is computed here and written as a plain value: a row holding -100 and a side of
  // -25.5 give -125.5.
  const double sum = TwoDecimals(com::Variant(side.amount)) + TwoDecimals(rs->GetField("amount").Value());
  rs->Close();
  // The search condition can match several rows of the account, so the entry name just read is
  // added to it.
  conn.Execute("update " + table + " set " + own + " = " + com::CStr(com::Variant(sum)) + " where " + sameSide +
                   " and coutid=" + Q(coutid),
               nullptr, db::adExecuteNoRecords);
  return coutid;
}

int32_t NextRowNumber(int32_t& counter, const char* source) {
  // The test comes before the increment because signed overflow is undefined in C++. A counter at
  // 0 answers 1 for the first row.
  if (counter == INT32_MAX) com::Raise(6, "Overflow", source);
  return ++counter;
}

std::string ReversalRowsWhere(const std::string& number) {
  return " where coutsysname=N'CA' and coutno_id=" + Q(number) + " and coutsign=N'" + kReversalVoucherKind + "'";
}

std::string ReversalRowsOf(const std::string& table, const std::string& number) {
  return "DELETE   from " + table + ReversalRowsWhere(number);
}

void AddReversalRow(db::Connection& conn, const std::string& table, const ReversalLine& line, bool debit,
                    int32_t inid) {
  auto& login = CurrentLogin();
  const com::Variant* side = debit ? line.bor : line.led;
  // Subtracting from 0.0 turns an amount of 0 into plain 0, where a unary minus would give -0. A
  // debit of 250 is written as md -250 and mc 0.
  const std::string negated = line.amount.IsNull() ? "NULL" : MergeNumber(0.0 - com::CDbl(line.amount));
  const std::string day = com::CStr(com::Format(login.LoginDate(), "yyyy-mm-dd"));
  // The column list and the value list grow side by side; anything added to one needs its partner
  // at the same place in the other.
  std::string columns =
      "ioutperiod, coutno_id, coutid, coutsysname, coutsysver, doutdate, doutbilldate, idoc, cbill, coutsign, "
      "cdigest, cCode, md, mc, md_f, mc_f, nfrat, nd_s, nc_s";
  std::string values = std::to_string(G().gLoginPeriod) + ", " + TextLiteral(line.copernum) + ", N'" +
                       (debit ? "B" : "L") + SqlEscape(MergeText(line.cnum)) + "', N'CA', NULL, '" + day + "', '" + day +
                       "', 0, N'" + SqlEscape(login.UserName()) + "', N'" + kReversalVoucherKind + "', " +
                       TextLiteral(line.comments) + ", " + TextLiteral(side[0]) + ", " + (debit ? negated : "0") +
                       ", " + (debit ? "0" : negated) + ", 0, 0, 0, 0, 0";
  // A Null item leaves its column to the table's default.
  for (int i = 0; i < 5; ++i) {
    // Index 0 is the account, already written as cCode, so the auxiliary items start at i + 1.
    if (side[i + 1].IsNull() || side[i + 1].IsEmpty()) continue;
    columns += std::string(", ") + kRowItems[i];
    values += ", " + TextLiteral(side[i + 1]);
  }
  columns +=
      ", bvouchedit, bvouchaddordele, bvouchmoneyhold, bvalueedit, bcodeedit, bpcsedit, bdeptedit, bitemedit, "
      "bcussupinput, coutaccset, ioutyear, inid, csign";
  values += ", 1, 0, 1, 0, 0, 1, 1, 1, 1, N'001', " +
            std::to_string(static_cast<long>(com::Val(com::Variant(login.LoginYear())))) + ", " +
            std::to_string(inid) + ", " + TextLiteral(line.voucherType);
  conn.Execute("insert into " + table + " (" + columns + ") values (" + values + ")", nullptr, db::adExecuteNoRecords);
}

}  // namespace ca
