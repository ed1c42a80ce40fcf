// The ledger department of a cost centre, the one rule the calculation's voucher lines, the voucher
// line form's account dialog and the line-by-line voucher writer share:
//   dbo.CaF_CostCenterDept(@cCostCenter): the department ca_costcentermap maps the centre to, the
//     smallest code when it maps it to several; Null for an empty centre or one it does not map.
//   dbo.CaF_LineCostCenter(@cDeptID, @cUsePPID, @cPPid): the cost centre of a voucher line, its own
//     cDeptID, else the centre of its cost object (pl_CO_OMCOReal when outsourced, cUsePPID 1, else
//     ca_coreal, disabled objects included); Null when it has neither.
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/costcenterdept.h"

namespace {

// The rule's expression over the function's arguments, bound as they come.
com::Variant Evaluate(db::Connection& conn, const std::string& expression, const std::vector<com::Variant>& args) {
  std::vector<std::pair<std::string, com::Variant>> binds;
  for (size_t i = 0; i < args.size(); ++i) binds.emplace_back(":a" + std::to_string(i), args[i]);
  return conn.Scalar("SELECT " + expression, binds);
}

com::Variant CostCenterDept(db::Connection& conn, const std::vector<com::Variant>& args) {
  return Evaluate(conn, dbcalc::CentreDepartmentExpr(":a0"), args);
}

com::Variant LineCostCenter(db::Connection& conn, const std::vector<com::Variant>& args) {
  return Evaluate(conn, dbcalc::LineCostCenterExpr(":a0", ":a1", ":a2"), args);
}

const bool kCostCenterDeptRegistered = [] {
  db::RegisterFunction("CaF_CostCenterDept", 1, CostCenterDept);
  db::RegisterFunction("CaF_LineCostCenter", 3, LineCostCenter);
  return true;
}();

}  // namespace
