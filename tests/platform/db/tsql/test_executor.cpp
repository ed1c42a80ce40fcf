/*
 * Runs translated SQL on a single SQLite handle, in memory or on a catalog's file, with the
 * collation and runtime functions registered as soon as it opens. A statement is prepared, bound
 * by name and stepped to its end in one call, and a failure to prepare or step becomes a
 * com::Error. Procedure calls stay outside SQLite and go to functions looked up by lowercased
 * name. Attaching a database goes through the same run path, so it shows in the trace as well.
 */
#include "test_executor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/com/error.h"
#include "platform/db/collation.h"
#include "platform/db/types.h"

namespace db::tsql::testing {

SqliteExecutor::SqliteExecutor() {
  sqlite3_open(":memory:", &db_);
  RegisterCollation(db_);
  RegisterRuntime(db_);
}

SqliteExecutor::SqliteExecutor(const std::string& folder, const std::string& catalog)
    : folder_(folder), catalog_(catalog) {
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
  if (sqlite3_open_v2((folder + "/" + catalog + ".db").c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    throw com::Error(-2147467259, "cannot open " + folder + "/" + catalog + ".db", "test");
  }
  RegisterCollation(db_);
  RegisterRuntime(db_);
}

SqliteExecutor::~SqliteExecutor() { sqlite3_close(db_); }

std::string SqliteExecutor::Key(const std::string& name) {
  std::string k = name;
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

StatementResult SqliteExecutor::Run(const std::string& sql,
                                    const std::vector<std::pair<std::string, com::Variant>>& binds) {
  // Recorded before the prepare, so a statement that fails is in the trace too.
  trace_.push_back(sql);
  sqlite3_stmt* st = nullptr;
  // The null tail pointer means only the first statement in the text is compiled; pass one per
  // call.
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    throw com::Error(-2147217900, msg + " [" + sql + "]", "test");
  }
  for (auto& [name, v] : binds) {
    // The name must carry its prefix, as in "@v"; a bind the statement does not mention gives 0
    // and is skipped.
    int i = sqlite3_bind_parameter_index(st, name.c_str());
    if (i == 0) continue;
    switch (v.Type()) {
      case com::VarType::Null:
      case com::VarType::Empty:
        sqlite3_bind_null(st, i);
        break;
      case com::VarType::String:
        sqlite3_bind_text(st, i, v.StrRef().c_str(), -1, SQLITE_TRANSIENT);
        break;
      case com::VarType::Integer:
      case com::VarType::Long:
        sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(v.NumRaw()));
        break;
      case com::VarType::Boolean:
        // Any nonzero value is bound as 1, so a true held as -1 compares equal to 1.
        sqlite3_bind_int(st, i, v.NumRaw() != 0);
        break;
      default:
        sqlite3_bind_double(st, i, v.NumRaw());
        break;
    }
  }
  StatementResult r;
  int cols = sqlite3_column_count(st);
  // Judged by columns, not rows: a SELECT that finds nothing still has a result set.
  r.hasRows = cols > 0;
  for (int c = 0; c < cols; ++c) {
    ColumnInfo ci;
    ci.name = sqlite3_column_name(st, c);
    const char* decl = sqlite3_column_decltype(st, c);
    ci.declType = decl ? decl : "";
    r.rows.columns.push_back(ci);
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<com::Variant> row;
    for (int c = 0; c < cols; ++c) {
      row.push_back(db::ReadRaw(st, c));  // as the data layer reads it (a decimal's blob a Decimal)
    }
    r.rows.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    // Copied before the finalize, which may change the handle's message.
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    throw com::Error(-2147217900, msg, "test");
  }
  // sqlite3_changes keeps the count of an earlier write, so a read-only statement must not report
  // it.
  if (!r.hasRows && !sqlite3_stmt_readonly(st)) r.rowsAffected = sqlite3_changes(db_);
  sqlite3_finalize(st);
  return r;
}

StatementResult SqliteExecutor::CallProcedure(const std::string& name,
                                              std::vector<std::pair<std::string, com::Variant>>& args) {
  trace_.push_back("exec " + name);
  auto it = procedures_.find(Key(name));
  if (it == procedures_.end()) {
    throw com::Error(-2147217900, "Could not find stored procedure '" + name + "'.", "test");
  }
  return it->second(args);
}

void SqliteExecutor::Attach(const std::string& database) {
  std::string k = Key(database);
  // SQLite refuses a second ATTACH under a name in use, so repeats, in whatever case, stop here.
  if (std::find(attached_.begin(), attached_.end(), k) != attached_.end()) return;
  attached_.push_back(k);
  std::string file = folder_.empty() ? ":memory:" : folder_ + "/" + database + ".db";
  Run("ATTACH '" + file + "' AS \"" + k + "\"", {});
}

std::string FormatValue(const com::Variant& v) {
  switch (v.Type()) {
    case com::VarType::Null:
    case com::VarType::Empty:
      return "NULL";
    case com::VarType::String:
    case com::VarType::Decimal:
      return v.StrRef();
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Boolean: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.0f", v.NumRaw());
      return buf;
    }
    default: {
      double d = v.NumRaw();
      char buf[64];
      // Whole numbers below 1e15 print without an exponent; otherwise 15 digits turn
      // 0.30000000000000004 into 0.3.
      if (d == std::floor(d) && std::fabs(d) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
      } else {
        std::snprintf(buf, sizeof buf, "%.15g", d);
      }
      return buf;
    }
  }
}

}  // namespace db::tsql::testing
