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

namespace dbcalc {

using db::checks::Binds;
using db::checks::Param;
using db::checks::Run;

// The period of the run under way: its pl_CO_CalOption row is written at the start of a run and
// gets its result only at the end.
constexpr const char* kRunningPeriod =
    "(SELECT max(iPeriod) FROM pl_CO_CalOption WHERE bCalOk IS NULL)";

}  // namespace dbcalc
