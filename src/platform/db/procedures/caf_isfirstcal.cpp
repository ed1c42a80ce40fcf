// dbo.CaF_IsFirstCal(@iPeriod): 1 when no period before @iPeriod has a finished calculation in the
// calculation status table (pl_CO_CalOption.bCalOk = 1), else 0. Null for a Null period.
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"

namespace {

com::Variant IsFirstCal(db::Connection& conn, const std::vector<com::Variant>& args) {
  if (args.empty() || args[0].IsNull() || args[0].IsEmpty()) return com::Variant::Null();
  db::StatementResult r = conn.Run(
      "SELECT COUNT(*) FROM pl_CO_CalOption WHERE iPeriod < ? AND bCalOk = 1",
      {{"", com::Variant(static_cast<int>(args[0].ToLong()))}});
  long earlier = r.rows.rows.empty() ? 0 : r.rows.rows[0][0].ToLong();
  return com::Variant(earlier == 0 ? 1 : 0);
}

const bool kIsFirstCalRegistered = [] {
  db::RegisterFunction("CaF_IsFirstCal", 1, IsFirstCal);
  return true;
}();

}  // namespace
