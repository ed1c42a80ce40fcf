#include "vouchers/common/merge.h"

#include "common/recordset.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

std::string Text(db::Recordset& rs, const char* name) {
  com::Variant v = rs.GetField(name).Value();
  return v.IsNull() || v.IsEmpty() ? "" : com::CStr(v);
}

// An amount as the ledger's two-decimal text reads back.
double TwoDecimals(const com::Variant& v) { return com::CDbl(com::Format(v, "0.00")); }

std::string Q(const std::string& text) { return "N'" + SqlEscape(text) + "'"; }

}  // namespace

std::optional<std::string> MergeIntoInterfaceRow(db::Connection& conn, const std::string& table,
                                                 const std::string& user, int period, const InterfaceSide& side) {
  const std::string p = std::to_string(period);
  const std::string other = side.debit ? "mc" : "md";
  const std::string own = side.debit ? "md" : "mc";
  const std::string sameSide = "(coutsysname=N'CA' and cbill=" + Q(user) + " and ioutperiod = " + p +
                               ") and coutno_id =" + Q(side.voucher) + " and ccode=" + Q(side.account) +
                               " and ioutperiod =" + p + " and " + other + "=0";
  auto rs = conn.Execute("select coutid, cdept_id, citem_id, ccus_id, csup_id, cperson_id, citem_class, " + own +
                         " as amount from  " + table + "  where " + sameSide);
  if (!rs || rs->Eof()) return std::nullopt;
  if (Text(*rs, "cdept_id") != side.department || Text(*rs, "citem_id") != side.item ||
      Text(*rs, "ccus_id") != side.customer || Text(*rs, "csup_id") != side.vendor ||
      Text(*rs, "cperson_id") != side.person || Text(*rs, "citem_class") != side.itemClass)
    return std::nullopt;
  const std::string coutid = Text(*rs, "coutid");
  const double sum = TwoDecimals(com::Variant(side.amount)) + TwoDecimals(rs->GetField("amount").Value());
  rs->Close();
  conn.Execute("update " + table + " set " + own + " = " + com::CStr(com::Variant(sum)) + " where " + sameSide +
                   " and coutid=" + Q(coutid),
               nullptr, db::adExecuteNoRecords);
  return coutid;
}

}  // namespace ca
