// dbo.caf_getcurperiod(): the current costing period, 1 + the last period whose month-end close
// for costing is done (gl_mend.bflag_ca = 1); 1 while no month is closed.
// dbo.caf_IsFirstYear(): 1 when the module started (option CA dCAStartDate) in the year of this
// account database, else 0; Null when the start date is not set. The account database holds one
// accounting year: the latest year of the system's accounting periods.
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"

namespace {

com::Variant FirstValue(db::Connection& conn, const std::string& sql) {
  db::StatementResult r = conn.Run(sql, {});
  if (r.rows.rows.empty() || r.rows.rows[0].empty()) return com::Variant::Null();
  return r.rows.rows[0][0];
}

com::Variant CurrentPeriod(db::Connection& conn, const std::vector<com::Variant>&) {
  com::Variant last = FirstValue(conn, "SELECT MAX(iperiod) FROM gl_mend WHERE bflag_ca = 1");
  return com::Variant(static_cast<int>((last.IsNull() ? 0 : last.ToLong()) + 1));
}

com::Variant IsFirstYear(db::Connection& conn, const std::vector<com::Variant>&) {
  com::Variant start = FirstValue(
      conn, "SELECT cValue FROM accinformation WHERE cSysID = 'CA' AND cName = 'dCAStartDate'");
  std::string text = start.IsNull() ? "" : start.ToString();
  if (text.size() < 4) return com::Variant::Null();
  com::Variant year = FirstValue(conn, "SELECT MAX(iYear) FROM kitosystem.ua_period");
  if (year.IsNull()) return com::Variant::Null();
  return com::Variant(text.substr(0, 4) == std::to_string(year.ToLong()) ? 1 : 0);
}

const bool kPeriodsRegistered = [] {
  db::RegisterFunction("caf_getcurperiod", 0, CurrentPeriod);
  db::RegisterFunction("caf_IsFirstYear", 0, IsFirstYear);
  return true;
}();

}  // namespace
