// First and last days of accounting periods as "YYYY-MM-DD" texts, and the period tests.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace com {
class Error;
}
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

// A costing period the month end has closed (gl_mend.bflag_ca), read now on `on` (none: the suite's
// connection): inside a transaction, as that transaction sees it.
bool IsClosedPeriod(long period, db::Connection* on = nullptr);

// The refusals of a write into a closed costing period, in the login's words, naming the month. They
// carry kClosedPeriodSource, which the configured actions pass on unchanged, so that a form tells
// them apart from a refusal of what was typed: a row refused by them can never be stored as it stands.
inline constexpr const char* kClosedPeriodSource = "ClosedPeriod";
// `period` is closed. While this session still takes it for open (its current costing period is not
// past it, so another session closed it), the text says that it was closed after the login.
std::string ClosedPeriodText(long period);
// The login's own period is closed (IsBeforeCurPeriod): the text names it and the current period.
std::string ClosedLoginPeriodText();
[[noreturn]] void RefuseClosedPeriod(const std::string& text);
bool IsClosedPeriodRefusal(const com::Error& e);
// Read where a write of `period` runs, inside its transaction (on `on`, as IsClosedPeriod): refused
// (RefuseClosedPeriod) while the login lies before the current costing period (`loginBefore`) or
// once `period` is closed.
void RequireWritablePeriod(long period, bool loginBefore, db::Connection* on = nullptr);

// The login date lies before the first day of the current costing period (gPeriodStartDateMax).
bool IsBeforeCurPeriod();

// The module start date (option dCAStartDate, cached in gCAStartCache) lies inside the login year's
// periods. False when the option is missing or holds no date.
bool IsCAStartInYear();

}  // namespace ca
