#pragma once
// The queries of the cost centre → department rule (dbo.CaF_CostCenterDept, dbo.CaF_LineCostCenter),
// each with one parameter: the functions run them, and a reference that replays the module's
// statements on a bare connection runs the same.

namespace dbcalc {

// The smallest department code ca_costcentermap gives the centre.
inline constexpr const char* kCentreDepartmentSql =
    "SELECT min(cDepCode) FROM ca_costcentermap WHERE cCostCenterCode = ?";
// The centre of an outsourcing cost object, of a production one.
inline constexpr const char* kOutsourcedObjectCentreSql =
    "SELECT min(nullif(cDeptID, '')) FROM pl_CO_OMCOReal WHERE iRealCOID = ?";
inline constexpr const char* kProductionObjectCentreSql =
    "SELECT min(nullif(cDeptID, '')) FROM ca_coreal WHERE iRealCOID = ?";

}  // namespace dbcalc
