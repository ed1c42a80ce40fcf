// Error numbers of the data access layer, the fault plan that lets a test fail a chosen statement,
// and the statement trace. All three are process-wide: module code opens its own connections, and
// a test or the logger reaches them without holding those connections.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/variant.h"

namespace db {

// The source of the data layer's errors.
inline constexpr const char* kSource = "morvane.db";

// Error numbers the module tests for.
inline constexpr long kErrDuplicateKey = 3022;     // unique index or primary key violated
inline constexpr long kErrRecordChanged = 3197;    // row changed by someone else since it was read
inline constexpr long kErrRecordLocked = 3260;     // a write found the row locked (busy time-out)
inline constexpr long kErrTableExclusive = 3261;   // a read found the table locked
inline constexpr long kErrTableInUse = 3262;       // transaction control or DDL found the database locked
// Whether an error number is one of the three above: the database held by someone else.
inline constexpr bool IsLockNumber(long number) { return number >= kErrRecordLocked && number <= kErrTableInUse; }
inline constexpr long kErrNoCurrentRecord = 3021;  // BOF or EOF, or the current row was deleted
inline constexpr long kErrUpdateWithoutEdit = 3020;
inline constexpr long kErrRecordDeleted = 3167;
inline constexpr long kErrNotUpdatable = 3251;     // read-only recordset or field
inline constexpr long kErrItemNotFound = 3265;     // no field / parameter of that name or index
inline constexpr long kErrObjectClosed = 3704;
inline constexpr long kErrObjectOpen = 3705;
inline constexpr long kErrArguments = 3001;
inline constexpr long kErrProvider = -2147217900;          // statement failed in the engine
inline constexpr long kErrConnect = -2147467259;           // database or server folder missing
inline constexpr long kErrNoTransaction = -2147168242;     // commit or rollback with none active
inline constexpr long kErrNotText = -2147217913;           // a text to store is not UTF-8

// Fault plan: the n-th statement (1-based, counted from when the fault is added) whose text
// matches `pattern` (ECMAScript regular expression, case-insensitive, searched anywhere in the
// text) fails with `number`/`description` before it runs. Statements are SQLite statements as run
// (after translation), transaction control ("BEGIN", "COMMIT", "SAVEPOINT ...") and procedure calls
// as "EXEC <name>". Each fault fires once.
struct Fault {
  Fault(std::string textPattern, int nthMatch = 1, long errorNumber = kErrProvider,
        std::string errorText = "Injected fault")
      : pattern(std::move(textPattern)), nth(nthMatch), number(errorNumber),
        description(std::move(errorText)) {}
  // A fault that fails as a write on a full disk does (the engine's SQLITE_FULL), with the number
  // and text a real full disk gives.
  static Fault DiskFull(std::string textPattern, int nthMatch = 1) {
    Fault f(std::move(textPattern), nthMatch);
    f.native = 13;  // SQLITE_FULL
    return f;
  }
  std::string pattern;
  int nth = 1;
  long number = kErrProvider;
  std::string description = "Injected fault";
  int native = 0;  // the engine's result code a DiskFull fault fails with
};

// The text of an engine failure that has no error number of its own, for every layer that runs
// SQLite: a full disk in the login's language, any other failure in the engine's words.
std::string EngineText(int sqliteCode, const std::string& engineText);

void AddFault(const Fault& fault);
void ClearFaults();
// How many added faults have not fired yet.
int PendingFaults();
// Raises the planned error when `statement` fires a fault; for the stand-ins' own connections,
// which run their statements outside this layer.
void FailIfPlanned(const std::string& statement);

// The store keeps text only: raises kErrNotText, naming `statement`, when `text` (the statement
// itself, or a text bound to it) holds a byte that starts no well-formed UTF-8 sequence.
void RequireText(std::string_view text, const std::string& statement);

// RequireText on a statement and on every text bound to it; the binds are values, or pairs of a
// name and a value.
inline const com::Variant& BoundValue(const com::Variant& value) { return value; }
inline const com::Variant& BoundValue(const std::pair<std::string, com::Variant>& bind) { return bind.second; }
template <class Binds>
void RequireTexts(const std::string& statement, const Binds& binds) {
  RequireText(statement, statement);
  for (const auto& bind : binds)
    if (const com::Variant& value = BoundValue(bind); value.IsString()) RequireText(value.StrRef(), statement);
}

// Statement trace, off by default. The sink sees every statement as run.
struct TraceEvent {
  std::string database;   // Initial Catalog of the connection
  std::string original;   // the module's text (T-SQL), "" for statements the layer makes itself
  std::string statement;  // what SQLite ran
  std::string expanded;   // the statement with its bound values written in (successful runs)
  long long rowsAffected = -1;
  long long rows = -1;     // rows returned, -1 when none
  double milliseconds = 0;
  long errorNumber = 0;   // 0 on success
  std::string error;
};
using TraceSink = std::function<void(const TraceEvent&)>;
// Installs a sink (an empty function switches the trace off).
void SetTrace(TraceSink sink);
bool TraceEnabled();

// Access trace, off by default: the sink sees what each statement reads and writes, table by
// table and column by column, as SQLite compiles it on any of the layer's connections (its
// authorizer), the procedures' and the functions' statements among them. A statement compiled
// before the trace was switched on is compiled again at its next run, so that none is missed. The
// sink runs inside SQLite's compiler: it must not use the connection.
enum class Access { Read, Insert, Update, Delete };
struct AccessEvent {
  std::string catalog;   // Initial Catalog of the connection
  std::string database;  // as SQLite names it: "main", "temp", an attached catalog
  std::string table;
  std::string column;    // "" for an insert or a delete, or a read of none of the table's columns
  Access access = Access::Read;
  std::string through;   // the innermost view or trigger the access is made through, "" for none
  std::string statement; // the SQLite statement being compiled
};
using AccessSink = std::function<void(const AccessEvent&)>;
// Installs a sink (an empty function switches the trace off).
void SetAccessTrace(AccessSink sink);

// Busy time-out (milliseconds) of connections opened from now on that do not give their own
// ("Busy Timeout=" in the connection string). Default 5000.
void SetDefaultBusyTimeout(int milliseconds);
int DefaultBusyTimeout();

}  // namespace db
