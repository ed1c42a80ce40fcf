// Civil dates and day counts, proleptic Gregorian: the one calendar arithmetic of the system.
#pragma once

namespace com {

// Days since 1970-01-01 of year y, month m (1-12), day d; valid far beyond 1753..9999.
long long DaysFromCivil(long long y, int m, int d);
// The civil date of a count of days since 1970-01-01.
void CivilFromDays(long long days, int& y, int& m, int& d);

// The runtime's date serial (days since 1899-12-30) of 1970-01-01.
inline constexpr long long kSerialOf1970 = 25569;

}  // namespace com
