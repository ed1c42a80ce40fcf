// The collation every text column is declared with: compares as SQL Server's default does,
// without regard to case (ASCII letters) or trailing blanks.
#pragma once

#include <string>

struct sqlite3;

namespace db {

inline constexpr const char* kCollation = "SQLSRV";

// Registers kCollation on a connection; every connection the system opens calls it before any
// statement, and the schema declares every text column "COLLATE SQLSRV".
void RegisterCollation(sqlite3* db);

// The comparison itself (<0, 0, >0), for code that compares outside SQLite.
int CollateCompare(const char* a, int aLength, const char* b, int bLength);

// The bytes whose plain (unsigned) order is the collation's order: ASCII letters folded, trailing
// blanks dropped. Sorting many values compares these instead of folding at every comparison.
std::string CollateKey(const char* s, int length);

}  // namespace db
