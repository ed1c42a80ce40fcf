// What the procedures of the monthly calculation share: running one statement with its binds and
// the period being calculated for the steps that take none. Everything here is inline: the
// procedures' objects are linked into several libraries.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/checks.h"
#include "platform/db/tsql/translate.h"

namespace dbcalc {

// The sum of a money expression as SQL Server adds money: exactly, in whole ten-thousandths.
inline std::string MoneySum(const std::string& expr) { return db::tsql::kExactSum + std::string("4(") + expr + ")"; }

using db::checks::Binds;
using db::checks::Param;
using db::checks::Run;

// The period of the run under way: its pl_CO_CalOption row is written at the start of a run and
// gets its result only at the end.
constexpr const char* kRunningPeriod =
    "(SELECT max(iPeriod) FROM pl_CO_CalOption WHERE bCalOk IS NULL)";

}  // namespace dbcalc
