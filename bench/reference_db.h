// The SQLite connection of a bench's reference, opened as the data layer opens its own, so that a
// ratio measures the layer's work and not a difference of settings.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "platform/db/collation.h"
#include "platform/db/settings.h"
#include "platform/db/tsql/tsql.h"

namespace bench {

// No mutex (a connection serves one thread), the layer's pragmas (WAL, synchronous NORMAL, foreign
// keys, the 256 MB page cache) and its collation; the dialect's runtime functions where `runtime`.
// Null, with the reason on stderr, when the file does not open.
inline sqlite3* OpenLikeTheLayer(const std::string& file, int flags = SQLITE_OPEN_READWRITE, bool runtime = false) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s: %s\n", file.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  db::RegisterCollation(db);
  if (runtime) db::tsql::RegisterRuntime(db);
  // A read-only connection cannot set the journal mode; the file already has it.
  for (const char* pragma : db::kConnectionPragmas) sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
  return db;
}

}  // namespace bench
