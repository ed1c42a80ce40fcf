// Rebuild of the outsourced cost objects and the work-in-process opening post test.
#pragma once

#include <cstdint>
#include <string>

namespace ca {

// Runs CaP_RefreshCO_OM for the login month (iOpt 1 or 2, dates as "YYYY-MM-DD"); a failure is
// shown (in the login's words under the function's title, the cause as its detail) and the routine
// returns normally, nothing changed.
void RefreshOutsourcedCostObjects(int16_t& iOpt);

// The 'MO' row of pl_CO_InitPost has isPosted "1"; a failure is shown and answers false.
bool IsMOOpeningPosted(const std::string& unused = "");

}  // namespace ca
