// First and last days of accounting periods as "YYYY-MM-DD" texts, and the period tests.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace db {
class Connection;
}

namespace ca {

// First (isBegin) or last day of `period` of the login account set and year from the suite's
// period table. A period above 12 is the day after period 12 ends (empty when there is none). A
// period 1..12 without a row raises.
std::string GetPeriodDate(const com::Variant& period, bool isBegin);

// "YYYY-MM-DD" of a date value (points read as dashes, written back); "" when it is no date or its
// year lies outside 1753..9999.
std::string FormatValidDate(com::Variant& value);
std::string FormatValidDate(const com::Variant& value);

// A costing period the month end has closed (gl_mend.bflag_ca), read now on the suite's connection:
// inside a transaction, as that transaction sees it.
bool IsClosedPeriod(long period);
// The same on `conn`, as its transaction sees it.
bool IsClosedPeriod(db::Connection& conn, long period);

// The login date lies before the first day of the current costing period (gPeriodStartDateMax).
bool IsBeforeCurPeriod();

// The module start date (option dCAStartDate, cached in gCAStartCache) lies inside the login year's
// periods. False when the option is missing or holds no date.
bool IsCAStartInYear();

}  // namespace ca
