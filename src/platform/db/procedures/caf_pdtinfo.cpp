// dbo.caf_Getpdtinfo(@cppid, @cbatch): the product text of a cost object and batch for hints, the
// item code and name of its batch-map row (the latest period that has one), with the batch in
// brackets when there is one; the cost object's id when no batch-map row names it.
// dbo.caf_GetPdtInfoEx(@key): the same for a key "cost object@batch".
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/sqltext.h"

namespace {

std::string ProductText(db::Connection& conn, const std::string& cppid, const std::string& batch) {
  db::StatementResult r = conn.Run(
      "SELECT InvCode, cInvName FROM ca_batchmap WHERE CAST(iRealCOID AS TEXT) = " + db::QuoteLiteral(cppid) +
          " AND ifnull(cbatch, '') = " + db::QuoteLiteral(batch) + " ORDER BY iPeriod DESC LIMIT 1",
      {});
  std::string text = cppid;
  if (!r.rows.rows.empty() && r.rows.rows[0].size() == 2) {
    const auto& row = r.rows.rows[0];
    text = (row[0].IsNull() ? "" : row[0].ToString()) + " " +
           (row[1].IsNull() ? "" : row[1].ToString());
  }
  if (!batch.empty()) text += " (" + batch + ")";
  return text;
}

std::string Text(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : v.ToString(); }

com::Variant PdtInfo(db::Connection& conn, const std::vector<com::Variant>& args) {
  return com::Variant(ProductText(conn, Text(args[0]), Text(args[1])));
}

com::Variant PdtInfoEx(db::Connection& conn, const std::vector<com::Variant>& args) {
  std::string key = Text(args[0]);
  size_t at = key.find('@');
  if (at == std::string::npos) return com::Variant(ProductText(conn, key, ""));
  return com::Variant(ProductText(conn, key.substr(0, at), key.substr(at + 1)));
}

const bool kPdtInfoRegistered = [] {
  db::RegisterFunction("caf_Getpdtinfo", 2, PdtInfo);
  db::RegisterFunction("caf_GetPdtInfoEx", 1, PdtInfoEx);
  return true;
}();

}  // namespace
