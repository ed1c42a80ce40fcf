// The SQLite connection of a bench's reference, opened as the data layer opens its own, so that a
// ratio measures the layer's work and not a difference of settings; and the calls of a reference
// side, each checked.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/db/collation.h"
#include "platform/db/settings.h"
#include "platform/db/tsql/tsql.h"

namespace bench {

// Every call of a reference side goes through Check: a statement that fails (one that does not
// prepare, a constraint, a bind out of range) would leave the reference timing less work than the
// project's side, and its ratio would look better than it is. The bench stops there, with the
// statement and the engine's reason, and its run fails.
inline int Check(sqlite3* db, int rc, const char* sql = nullptr) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  std::fprintf(stderr, "a reference statement failed (%s): %s%s%s\n", sqlite3_errstr(rc),
               db ? sqlite3_errmsg(db) : "", sql ? "\n  " : "", sql ? sql : "");
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}
inline int Check(sqlite3_stmt* st, int rc) { return Check(sqlite3_db_handle(st), rc, sqlite3_sql(st)); }

inline void Exec(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }
inline void Exec(sqlite3* db, const std::string& sql) { Exec(db, sql.c_str()); }

inline sqlite3_stmt* Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) Check(db, rc, std::string(sql).c_str());
  return st;
}

// True on a row, false when the statement is done.
inline bool Step(sqlite3_stmt* st) { return Check(st, sqlite3_step(st)) == SQLITE_ROW; }
inline void Reset(sqlite3_stmt* st) { Check(st, sqlite3_reset(st)); }
inline void Finalize(sqlite3_stmt* st) {
  if (st) Check(sqlite3_db_handle(st), sqlite3_finalize(st));
}
// A close that fails (a statement left unfinalized) leaves the connection open: its message is read.
inline void Close(sqlite3* db) { Check(db, sqlite3_close(db)); }

// No mutex (a connection serves one thread), the layer's pragmas (WAL, synchronous NORMAL, foreign
// keys, the 256 MB page cache) and its collation; the dialect's runtime functions where `runtime`:
// a reference whose tables' checks or statements call them (tsql_fits, tsql_round) needs them.
// Null, with the reason on stderr, when the file does not open.
inline sqlite3* OpenLikeTheLayer(const std::string& file, int flags = SQLITE_OPEN_READWRITE, bool runtime = false) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s: %s\n", file.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  }
  Check(db, sqlite3_busy_timeout(db, 5000));
  db::RegisterCollation(db);
  if (runtime) db::tsql::RegisterRuntime(db);
  // A read-only connection cannot set the journal mode; the file already has it.
  const bool readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
  for (const char* pragma : db::kConnectionPragmas)
    if (!readOnly || std::string(pragma).find("journal_mode") == std::string::npos) Exec(db, pragma);
  return db;
}

}  // namespace bench
