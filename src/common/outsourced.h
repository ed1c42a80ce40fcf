// Rebuild of the outsourced cost objects and the work-in-process opening post test.
#pragma once

#include <cstdint>
#include <string>

namespace db {
class Connection;
}

namespace ca {

// Runs CaP_RefreshCO_OM for the login month (iOpt 1 or 2, dates as "YYYY-MM-DD"); a failure is
// shown (in the login's words under the function's title, the cause as its detail) and the routine
// returns normally, nothing changed.
void RefreshOutsourcedCostObjects(int16_t& iOpt);

// Whether the row of `mark` (the Item of pl_CO_InitPost: "MO", "IN") has isPosted "1", read on
// `conn` (inside its transaction, when it has one); errors propagate.
bool IsOpeningPosted(db::Connection& conn, const std::string& mark);
// The 'MO' row of pl_CO_InitPost has isPosted "1"; a failure is shown and answers false.
bool IsMOOpeningPosted(const std::string& unused = "");

}  // namespace ca
