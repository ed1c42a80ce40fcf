#pragma once
// The cost centre → department rule (dbo.CaF_CostCenterDept, dbo.CaF_LineCostCenter): its queries,
// each with one parameter, and the rule as SQL expressions over other expressions. The functions
// evaluate the expressions on their arguments, the calculation's voucher lines inline them in one
// set-based statement, and a reference that replays the module's statements on a bare connection
// runs the same queries.

#include <string>

namespace dbcalc {

// The smallest department code ca_costcentermap gives the centre.
inline constexpr const char* kCentreDepartmentSql =
    "SELECT min(cDepCode) FROM ca_costcentermap WHERE cCostCenterCode = ?";
// The centre of an outsourcing cost object, of a production one.
inline constexpr const char* kOutsourcedObjectCentreSql =
    "SELECT min(nullif(cDeptID, '')) FROM pl_CO_OMCOReal WHERE iRealCOID = ?";
inline constexpr const char* kProductionObjectCentreSql =
    "SELECT min(nullif(cDeptID, '')) FROM ca_coreal WHERE iRealCOID = ?";

// `query` as a sub-query of `value` in place of its parameter.
inline std::string WithValue(const char* query, const std::string& value) {
  std::string sql = query;
  return "(" + sql.replace(sql.find('?'), 1, "(" + value + ")") + ")";
}

// The department of the centre `centre` (an expression): none for an empty centre or one the map
// does not name. The centre is compared as the map's column compares it, whatever the expression's
// own collation.
inline std::string CentreDepartmentExpr(const std::string& centre) {
  return "CASE WHEN length(CAST((" + centre + ") AS text)) > 0 THEN " +
         WithValue(kCentreDepartmentSql, "(" + centre + ") COLLATE SQLSRV") + " END";
}

// The cost centre of a voucher line from its own centre, whether its object is outsourced (1) and
// its object: its own centre when not empty, else its object's; none without either. Compared as
// text without regard to a column's collation, as a function's value is.
inline std::string LineCostCenterExpr(const std::string& centre, const std::string& outsourced,
                                      const std::string& object) {
  return "(CASE WHEN length(CAST((" + centre + ") AS text)) > 0 THEN CAST((" + centre + ") AS text) WHEN (" + object +
         ") IS NULL THEN NULL WHEN CAST((" + outsourced + ") AS integer) = 1 THEN " +
         WithValue(kOutsourcedObjectCentreSql, object) + " ELSE " + WithValue(kProductionObjectCentreSql, object) +
         " END) COLLATE BINARY";
}

}  // namespace dbcalc
