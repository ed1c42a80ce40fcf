// A digest of rows by the values they hold as the module compares them, computed inside SQLite:
// the aggregate kDigestFunction, registered on every connection, over a query's rows. It does not
// depend on the order the rows come in, and it changes when a row is added, dropped or changed:
//
//   select morvane_digest(2, cInvCode, iRealCOID, iOutQua, iOutMoney) from pl_CO_OmBSW where ...
//
// The first argument is how many of the values after it are the row's keys (what the row is for);
// the rest are its figures. A number counts by its value (an integer and a real of the same value
// alike), a text as the collation compares it (case and trailing blanks apart), Null apart from
// both. A row whose figures are all Null, zero or blank adds nothing and is left out, as if it
// were not there; a row without figures counts by its keys. The digest of no row is that of rows
// that all add nothing.
#pragma once

struct sqlite3;

namespace db {

inline constexpr const char* kDigestFunction = "morvane_digest";

// The digest's text: 32 hexadecimal digits.
inline constexpr int kDigestLength = 32;

void RegisterDigest(sqlite3* db);

}  // namespace db
