// The ledger department of a cost centre, the one rule the calculation's voucher lines, the voucher
// line form's account dialog and the line-by-line voucher writer share:
//   dbo.CaF_CostCenterDept(@cCostCenter): the department ca_costcentermap maps the centre to, the
//     smallest code when it maps it to several; Null for an empty centre or one it does not map.
//   dbo.CaF_LineCostCenter(@cDeptID, @cUsePPID, @cPPid): the cost centre of a voucher line, its own
//     cDeptID, else the centre of its cost object (pl_CO_OMCOReal when outsourced, cUsePPID 1, else
//     ca_coreal, disabled objects included); Null when it has neither.
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/costcenterdept.h"

namespace {

std::string CentreText(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : v.ToString(); }

com::Variant CentreValue(db::Connection& conn, const std::string& sql, const com::Variant& bound) {
  db::StatementResult r = conn.Run(sql, {{"", bound}});
  if (r.rows.rows.empty() || r.rows.rows[0].empty()) return com::Variant::Null();
  return r.rows.rows[0][0];
}

com::Variant CostCenterDept(db::Connection& conn, const std::vector<com::Variant>& args) {
  const std::string centre = CentreText(args[0]);
  if (centre.empty()) return com::Variant::Null();
  return CentreValue(conn, dbcalc::kCentreDepartmentSql, com::Variant(centre));
}

com::Variant LineCostCenter(db::Connection& conn, const std::vector<com::Variant>& args) {
  if (const std::string own = CentreText(args[0]); !own.empty()) return com::Variant(own);
  if (args[2].IsNull() || args[2].IsEmpty()) return com::Variant::Null();
  const bool outsourced = !args[1].IsNull() && !args[1].IsEmpty() && args[1].ToLong() == 1;
  const com::Variant centre = CentreValue(
      conn,
      outsourced ? dbcalc::kOutsourcedObjectCentreSql : dbcalc::kProductionObjectCentreSql,
      args[2]);
  return CentreText(centre).empty() ? com::Variant::Null() : centre;
}

const bool kCostCenterDeptRegistered = [] {
  db::RegisterFunction("CaF_CostCenterDept", 1, CostCenterDept);
  db::RegisterFunction("CaF_LineCostCenter", 3, LineCostCenter);
  return true;
}();

}  // namespace
