// What the check procedures share: the period they check and one SQLite statement run on the
// calling connection (inside the procedure's savepoint).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/types.h"

namespace db::checks {

using Binds = std::vector<std::pair<std::string, com::Variant>>;

// The current costing period: 1 + the last period closed for costing.
inline constexpr const char* kCurrentPeriod =
    "(SELECT ifnull(max(iperiod), 0) + 1 FROM gl_mend WHERE bflag_ca = 1)";

// The condition "object `alias` is in force on :d" over VersionEffDate/VersionEndDate.
inline std::string InForce(const std::string& alias) {
  return "date(" + alias + ".VersionEffDate) <= date(:d) AND date(ifnull(" + alias +
         ".VersionEndDate, '9999-12-31')) >= date(:d)";
}

inline void Run(ProcedureContext& ctx, const std::string& sql, const Binds& binds = {}) {
  ctx.GetConnection().Run(sql, binds);
}

// An input parameter of a procedure's declaration, and one of text of `size` characters.
inline ProcedureParameter Param(const char* name, int type, long size = 0) {
  return {name, type, adParamInput, size, com::Variant()};
}
inline ProcedureParameter Text(const char* name, long size) { return Param(name, adVarChar, size); }

}  // namespace db::checks
