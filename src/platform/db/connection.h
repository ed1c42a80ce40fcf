// An ADO-style connection to one database of a server folder, on SQLite. Every text the module
// sends goes through the T-SQL session of the connection; every SQLite statement goes through
// Run, which is where error numbers, the fault plan and the trace apply.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/result.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/types.h"
#include "platform/db/tsql/tsql.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace db {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
struct TableWriteFacts;  // what the recordsets' write path knows of a table (recordset.cpp)
struct OpenShape;        // how the recordsets open the texts of one shape (recordset.cpp)
class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

enum ObjectState : long { adStateClosed = 0, adStateOpen = 1 };
enum CursorLocation : long { adUseServer = 2, adUseClient = 3 };
enum ExecuteOption : long { adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4, adCmdUnknown = 8,
                            adCmdTableDirect = 512, adExecuteNoRecords = 128 };

// The parts of a connection string the layer uses. Keys are matched without regard to case.
struct ConnectionString {
  std::string folder;    // Data Source
  std::string catalog;   // Initial Catalog or Database
  std::string user;      // User ID
  int busyTimeoutMs = -1;  // Busy Timeout (milliseconds), -1 for the process default
  static ConnectionString Parse(const std::string& text);
};

// Creates `<folder>/<catalog>.db` as an empty database (WAL journal) unless it exists.
void CreateDatabase(const std::string& folder, const std::string& catalog);
// The file a catalog lives in; an existing file whose name differs only in case is found.
std::string DatabaseFile(const std::string& folder, const std::string& catalog);

// Rows of `width` values kept compactly: a value is 8 bytes (a number inline, a text as the place
// of its bytes in the store's arena, after their length) and a byte of its type, so that a large
// result costs little more than its values; a value becomes a Variant only when it is read.
class RowStore {
 public:
  explicit RowStore(size_t width = 0) : width_(width) {}
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;
  size_t Width() const { return width_; }
  size_t Size() const { return size_; }
  size_t AddRow();  // a new row of Null values; returns its index
  // A new row whose cells are left as they come: for a reader that sets every one of them (a
  // result's row as it is read) before the row is read.
  size_t AddRowToFill();
  com::Variant Get(size_t row, size_t col) const;
  com::VarType TypeAt(size_t row, size_t col) const { return static_cast<com::VarType>(TypeRef(row, col)); }
  // A text value's bytes; empty else. Inline, as NumberAt: a listing reads every cell of its rows.
  std::string_view TextAt(size_t row, size_t col) const {
    return TypeAt(row, col) == com::VarType::String ? TextOf(ValueRef(row, col)) : std::string_view();
  }
  size_t TextSize(size_t row, size_t col) const { return TextAt(row, col).size(); }
  // The number a numeric value (Boolean, Integer, Long, Double, Currency, Decimal, Date) holds; 0 else.
  double NumberAt(size_t row, size_t col) const {
    const com::VarType type = TypeAt(row, col);
    if (type == com::VarType::Decimal) return DecimalNumber(ValueRef(row, col));
    return type == com::VarType::Null || type == com::VarType::String ? 0 : ValueRef(row, col).number;
  }
  // Stores a value (Empty is kept as Null). Objects and arrays raise error 13.
  void Set(size_t row, size_t col, const com::Variant& value);
  // The same without a Variant: `type` one of the numeric types above, with its number as a
  // Variant of that type holds it.
  void SetNull(size_t row, size_t col) { CellsOf(row).SetNull(col); }
  void SetNumber(size_t row, size_t col, com::VarType type, double number) {
    CellsOf(row).SetNumber(col, type, number);
  }
  void SetText(size_t row, size_t col, std::string_view text) { CellsOf(row).SetText(col, text); }
  // A stored whole number as Variant(value) holds it: a Long when it fits, else a Double.
  void SetWhole(size_t row, size_t col, long long value);

 private:
  union Value;

 public:
  // One row's cells to set (the store's own setters go through it), the row found once: a reader
  // filling a row column after column does not find it again for each cell.
  class RowCells {
   public:
    void SetNull(size_t col) {
      types_[col] = static_cast<unsigned char>(com::VarType::Null);
      values_[col].number = 0;
    }
    void SetNumber(size_t col, com::VarType type, double number) {
      types_[col] = static_cast<unsigned char>(type);
      values_[col].number = number;
    }
    void SetText(size_t col, std::string_view text) {
      types_[col] = static_cast<unsigned char>(com::VarType::String);
      values_[col].text = text.empty() ? nullptr : store_->Keep(text);
    }
    // A Decimal: its digits kept as a text is, its double made again when it is read.
    void SetDecimal(size_t col, std::string_view digits) {
      types_[col] = static_cast<unsigned char>(com::VarType::Decimal);
      values_[col].text = store_->Keep(digits);
    }

   private:
    friend class RowStore;
    RowCells(RowStore* store, Value* values, unsigned char* types) : store_(store), values_(values), types_(types) {}
    RowStore* store_;
    Value* values_;
    unsigned char* types_;
  };
  RowCells CellsOf(size_t row) { return RowCells(this, &ValueRef(row, 0), &TypeRef(row, 0)); }
  // A cell's value in the database's terms, as a read of it would have found it stored: a date as
  // its canonical text, a Boolean as 1 or 0, a whole currency as an integer, any other number as
  // its type says. Not always what was stored (a date's text spelt otherwise, a currency rounded
  // when read): HoldsStored tells. A date's text is made in `buf` (kDateTextMax bytes).
  tsql::StoreValue AsStored(size_t row, size_t col, char* buf) const;
  bool HoldsStored(size_t row, size_t col, const tsql::StoreValue& stored) const;
  // The same against a column of a statement's current row (sqlite3_column_value), whose storage
  // class is `type` as it reported before the column was read (a blob read as a text reports
  // itself as a text after).
  bool HoldsStored(size_t row, size_t col, sqlite3_value* stored, int type) const;
  // The row hash (HashStored) of a cell's value as AsStored gives it.
  uint64_t HashAsStored(uint64_t hash, size_t row, size_t col) const;

 private:
  union Value {
    double number;
    const char* text;  // its length (7 bits a byte, low first) then its bytes; null when empty
  };
  struct Chunk {
    std::unique_ptr<Value[]> values;
    std::unique_ptr<unsigned char[]> types;
  };
  size_t Slot(size_t row, size_t col) const { return (row % kChunkRows) * width_ + col; }
  Value& ValueRef(size_t row, size_t col) { return chunks_[row / kChunkRows].values[Slot(row, col)]; }
  const Value& ValueRef(size_t row, size_t col) const { return chunks_[row / kChunkRows].values[Slot(row, col)]; }
  unsigned char& TypeRef(size_t row, size_t col) { return chunks_[row / kChunkRows].types[Slot(row, col)]; }
  const unsigned char& TypeRef(size_t row, size_t col) const {
    return chunks_[row / kChunkRows].types[Slot(row, col)];
  }
  static Chunk NewChunk(size_t cells);
  static double DecimalNumber(const Value& v);
  static std::string_view TextOf(const Value& v) {
    if (!v.text) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(v.text);
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
      length |= static_cast<size_t>(*p & 0x7F) << shift;
      if (!(*p++ & 0x80)) break;
    }
    return std::string_view(reinterpret_cast<const char*>(p), length);
  }
  // A text's place in the store: inline for the common one, short and into the block being filled.
  const char* Keep(std::string_view text) {
    const size_t n = text.size();
    if (n < 0x80 && blockUsed_ + 1 + n <= blockSize_) {
      char* p = blocks_.back().get() + blockUsed_;
      blockUsed_ += 1 + n;
      p[0] = static_cast<char>(n);
      std::memcpy(p + 1, text.data(), n);
      return p;
    }
    return KeepInNewPlace(text);
  }
  const char* KeepInNewPlace(std::string_view text);

  // A result of a few rows (most are) stays small: the first chunk and the text blocks start
  // small and double up to their full size.
  static constexpr size_t kChunkRows = 1024;
  static constexpr size_t kFirstRows = 8;
  static constexpr size_t kBlock = 1 << 16;
  static constexpr size_t kFirstBlock = 512;
  size_t width_;
  size_t size_ = 0;
  size_t firstRows_ = 0;  // rows the first chunk holds
  std::vector<Chunk> chunks_;
  std::vector<std::unique_ptr<char[]>> blocks_;  // small texts, the last one filling
  std::vector<std::unique_ptr<char[]>> large_;   // one block per long text
  size_t blockSize_ = 0;  // of the last block
  size_t blockUsed_ = 0;
};

// The row hashes (kRowHashSeed) an updatable result keeps: only for the rows whose cells do not
// hold exactly what is stored (RowStore::HoldsStored), as the others' is made from their cells
// when a write wants it. A few are kept by row; once they are most of the rows, one for each row.
class RowHashes {
 public:
  // No hash kept: the row's is made from its cells (a hash keeps kRowHashBits).
  static constexpr uint64_t kNone = uint64_t{1} << 63;
  uint64_t Get(size_t row) const;
  void Set(size_t row, uint64_t hash);  // kNone forgets the row's

 private:
  // Below this many, the hashes stay by row whatever the rows around them.
  static constexpr size_t kFewAlways = 1024;
  std::vector<std::pair<size_t, uint64_t>> few_;  // by row, ascending
  std::vector<uint64_t> all_;  // by row up to the last with a hash, kNone where none
  bool everyRow_ = false;
};

// Where ReadColumnInto and ReadStoredInto put a value: cell (`row`, `col`) of a row store, without
// a Variant.
struct StoreCell final : ValueSink {
  StoreCell(RowStore& s, size_t r) : store(&s), row(r) {}
  RowStore* store;
  size_t row = 0, col = 0;
  void Null() override { store->SetNull(row, col); }
  void Number(com::VarType type, double value) override { store->SetNumber(row, col, type, value); }
  void Whole(long long value) override { store->SetWhole(row, col, value); }
  void Text(std::string_view text) override { store->SetText(row, col, text); }
  void Decimal(std::string_view digits) override { store->CellsOf(row).SetDecimal(col, digits); }
};

// Details of the last failure on a connection (the Errors collection of ADO).
struct ErrorDetail {
  long number = 0;
  int native = 0;          // SQLite extended result code
  std::string message;     // the engine's text
  std::string statement;   // the SQLite statement that failed
  std::string original;    // the module's text it came from
};

// How an outer transaction starts. Deferred takes the database's write lock at the first write. A
// deferred transaction that has read cannot write once another session committed in between: its
// reads no longer hold, SQLite refuses the write as busy at once, and no wait or retry of the
// statement cures it (only a new transaction does). Write takes the write lock of the connection's
// own database at the start, waiting for it up to the busy time-out, so that every step inside can
// be retried where it failed; attached databases (tempdb, the system database) are not locked.
enum class TransactionMode { Deferred, Write };

class Connection : public tsql::Executor {
 public:
  Connection();
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens `<Data Source>/<Initial Catalog>.db`. A missing folder or database (except tempdb, which
  // is created on demand) is error kErrConnect; opening an open connection is 3705. `user`,
  // `password` and `options` are accepted as ADO takes them; this engine has no logins.
  void Open(const std::string& connectionString, const std::string& user = "",
            const std::string& password = "", long options = -1);
  // Opens a database file by its path, outside any server folder (the scratch database); the
  // file is created when `create` and it does not exist.
  void OpenFile(const std::string& path, bool create);
  // Rolls back an open transaction and closes. Closing a closed connection is 3704.
  void Close();
  long State() const { return db_ ? adStateOpen : adStateClosed; }

  // Runs a T-SQL batch. Returns the last result set of the batch as a read-only recordset, or a
  // closed recordset when no statement returned rows; nullptr with adExecuteNoRecords. With
  // adCmdStoredProc the text is a procedure name, called without arguments. Sets
  // `recordsAffected` to the rows changed by the last statement that changed rows.
  RecordsetPtr Execute(const std::string& sql, long* recordsAffected = nullptr, long options = -1);
  // The same, returning every statement's result.
  std::vector<StatementResult> ExecuteBatch(const std::string& sql);

  // Transactions nest: the outer one is a transaction, inner ones are savepoints. BeginTrans
  // returns the new level (1 for the outer one); CommitTrans/RollbackTrans end the innermost and
  // return nothing. Either without a transaction is kErrNoTransaction. With Write the write lock is
  // held when it returns (an inner one takes it if the outer one did not yet); when it cannot be
  // had, the error is 3262 (the table in use) and no transaction or savepoint was left open.
  long BeginTrans(TransactionMode mode = TransactionMode::Deferred);
  void CommitTrans();
  void RollbackTrans();
  int TransactionLevel() const { return level_; }
  // Takes the database's write lock before anything of `table` (a T-SQL table name) is read, as
  // opening a table that denies others does; inside a transaction it is held to its end, outside
  // one it only shows that it can be taken. Another session's open write is error 3262 (the table
  // in use), not 3260: nothing of this session's was being written.
  void LockTable(const std::string& table);
  // Frees the pages its cache holds that no statement is using; later reads of them come from the
  // file again (the system's cache). For a connection that waits on other work after large reads.
  void ReleaseCache();

  // ADO properties. The time-outs are kept for the module; the lock wait is the busy time-out.
  std::string ConnectionStringText() const { return connectionString_; }
  long CursorLocation = adUseServer;
  long ConnectionTimeout = 15;
  long CommandTimeout = 30;
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return busyTimeoutMs_; }

  const std::string& Folder() const { return folder_; }
  const std::string& Catalog() const { return catalog_; }
  const ErrorDetail& LastError() const { return lastError_; }
  // The SQLite statement being compiled or run; nullptr between statements.
  const std::string* Compiling() const { return compiling_; }
  // The SQLite connection, ready for statements (its schemas read, its databases attached).
  sqlite3* Handle();
  tsql::Session& Session();

  // tsql::Executor. Run executes one SQLite statement (a text holding several runs each and returns
  // the last result). Binds with an empty name bind by position.
  StatementResult Run(const std::string& sqliteSql,
                      const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  // As Run, as the layer's own statement: no module text, no fault plan (see tsql::Executor).
  StatementResult RunOwn(const std::string& sqliteSql,
                         const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  // As Run, without describing the columns (the rows alone).
  StatementResult RunValues(const std::string& sqliteSql,
                            const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  // As RunValues, keeping the first row's first value alone.
  com::Variant Scalar(const std::string& sqliteSql,
                      const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  // Any of the three above, for a statement run again and again: its cached statement is found
  // through `kept` while the cache keeps it, without a look-up of its text.
  StatementResult RunAgain(const std::string& sqliteSql,
                           const std::vector<std::pair<std::string, com::Variant>>& binds, Kept& kept,
                           bool valuesOnly, com::Variant* scalar) override;
  // The values of a statement's parameters bound by place straight from where the caller keeps
  // them (a command's parameters), without a list of Variants made for each run.
  struct Binder {
    virtual ~Binder() = default;
    // Raises where a value cannot be stored (a text that is not UTF-8), before the statement runs.
    virtual void Check(const std::string& sqliteSql) const = 0;
    virtual size_t Count() const = 0;
    // Binds parameter `index` (from 1); a text bound stays alive until the run ends.
    virtual void Bind(sqlite3_stmt* stmt, int index) const = 0;
  };
  // Run (RunValues when `valuesOnly`) of a statement run again and again, as RunAgain, its values
  // bound by `binder`.
  StatementResult RunBound(const std::string& sqliteSql, const Binder& binder, Kept& kept, bool valuesOnly);
  // The same for a statement that returns no rows (a recordset's update or insert): the rows it
  // changed, -1 when it is no write.
  long long RunWrite(const std::string& sqliteSql, const Binder& binder, Kept& kept);
  // Prepares (and caches) the statement and reports its columns; nothing runs.
  StatementResult Describe(const std::string& sqliteSql,
                           const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  // Reads rows only until every column has a value that is not Null.
  StatementResult FirstValues(const std::string& sqliteSql,
                              const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  StatementResult CallProcedure(const std::string& name,
                                std::vector<std::pair<std::string, com::Variant>>& args) override;
  void Attach(const std::string& database) override;
  std::string CurrentDatabase() const override { return catalog_; }

  // A procedure call with its return value (stored-procedure commands use it).
  StatementResult CallProcedure(const std::string& name,
                                std::vector<std::pair<std::string, com::Variant>>& args,
                                com::Variant* returnValue);

  // For recordsets: runs one query and also reports, per column, the schema its base table lives
  // in and, when `keepRaw`, each row's hash of its stored values (HashStored) over the columns
  // from `hashFrom` on that come from a table (for the changed-row check of updates).
  // With `intoStore`, the rows go to `values` instead of result.rows.rows, and a row's hash is
  // kept only where one of those columns' cells does not hold exactly what is stored.
  struct QueryResult {
    StatementResult result;
    std::vector<std::string> schemas;
    RowHashes hashes;
    size_t hashFrom = 0;
    bool intoStore = false;
    std::shared_ptr<RowStore> values;
  };
  // Without `withColumns`, result.rows.columns stays empty (a caller that knows them).
  // `shownAs`: the statement as written when `sqliteSql` is its shape with parameters (what fault
  // plans, errors and the trace see).
  QueryResult Query(const std::string& sqliteSql,
                    const std::vector<std::pair<std::string, com::Variant>>& binds, bool keepRaw,
                    bool intoStore = false, bool withColumns = true, size_t hashFrom = 0,
                    const std::string* shownAs = nullptr);
  // True when `sqliteSql` compiles on this connection (no statement runs, nothing is counted); the
  // compiled statement is cached for the run that follows.
  bool Compiles(const std::string& sqliteSql);
  // The T-SQL text being run, for error texts and the trace.
  void SetOriginal(const std::string& text) { original_ = text; }

  // Changes of the schema this connection has seen: its own CREATE, DROP and ALTER, and any other
  // change, found when a statement had to be compiled again. What is known of a table holds while
  // this stays the same.
  unsigned long long SchemaEpoch() const { return schemaEpoch_; }
  // True when the last statement run had to be compiled for that run (new, or again after a change
  // of the schema): it may see a schema that what was learnt before did not.
  bool LastStatementCompiled() const { return lastCompiled_; }
  // What the recordsets' write path learnt of a table, by "schema.table" (empty until it learns
  // it); forgotten when the schema changes.
  std::shared_ptr<const TableWriteFacts>& WriteFacts(const std::string& key);
  // What the recordsets learnt of opening texts that differ only by some literals, by the text
  // with those literals taken out (empty until learnt); forgotten when the schema changes.
  std::shared_ptr<const OpenShape>& OpenShapeFor(const std::string& key);
  // The hash a row will have after an update, computed by kRowHashAfterFunction in the update's
  // condition from the row's stored values (the argument after the row id is the first base
  // column), with `replace` (by base column, null where unchanged) standing for the values the
  // update stores. Set for the one statement that updates row `rowid`; `done` tells that it ran.
  struct RowHashAfter {
    long long rowid = 0;
    const std::vector<const tsql::StoreValue*>* replace = nullptr;
    bool done = false;
    uint64_t hash = 0;
  };
  void ExpectRowHash(RowHashAfter* after) { rowHashAfter_ = after; }
  RowHashAfter* ExpectedRowHash() const { return rowHashAfter_; }

 private:
  struct CachedStatement;
  struct RunOptions {
    bool keepRaw = false;
    bool describeOnly = false;  // columns only, no step
    bool firstValues = false;   // one row of each column's first non-Null value (see FirstValues)
    bool columns = true;        // the result describes its columns
    QueryResult* detail = nullptr;
    const std::string* shownAs = nullptr;  // the text for faults, errors and the trace
    com::Variant* scalar = nullptr;        // takes the first row's first value; no rows kept
    Kept* kept = nullptr;                  // see RunAgain
    const Binder* binder = nullptr;        // binds instead of the binds given (RunBound)
  };
  // Runs one statement: `cached` when given, else `prepared` (kept in the cache), else the cached
  // statement of the text or a new one.
  StatementResult RunOne(const std::string& sql,
                         const std::vector<std::pair<std::string, com::Variant>>& binds,
                         const RunOptions& options, CachedStatement* cached = nullptr,
                         std::unique_ptr<CachedStatement> prepared = nullptr);
  // The steps of RunOne. The statement to run: `cached`, else `owned` (then kept in the cache), else
  // the text's cached statement when free, else a new one; null for a text without a statement.
  CachedStatement* StatementFor(const std::string& sql, const std::string& shown, CachedStatement* cached,
                                std::unique_ptr<CachedStatement>& owned);
  // Each bind to its parameter: by place when unnamed, else by name (found once per place).
  static void BindAll(CachedStatement& entry, const std::vector<std::pair<std::string, com::Variant>>& binds);
  static void BindFrom(CachedStatement& entry, const Binder& binder);
  // The columns' names, types and tables, learnt at the statement's first run.
  static void DescribeColumns(CachedStatement& entry);
  // The ways of reading the rows; each returns the last step's code. The hashes of the `hashed`
  // columns go to `hashes` where given.
  static int ReadIntoStore(CachedStatement& entry, RowStore& store, RowHashes* hashes, const std::vector<int>& hashed);
  static int ReadFirstValues(CachedStatement& entry, StatementResult& result);
  static int ReadRows(CachedStatement& entry, const RunOptions& options, StatementResult& result, RowHashes* hashes,
                      const std::vector<int>& hashed, size_t& scalarRows);
  // After the steps: a statement compiled again, an error (raised), a change of the schema.
  void CheckRun(const CachedStatement& entry, int rc, const std::string& sql, const std::string& shown);
  static void TypeComputedColumns(const CachedStatement& entry, StatementResult& result, const RowStore* store);
  void TraceRun(const std::string& shown, sqlite3_stmt* stmt, const RunOptions& options,
                const StatementResult& result, long long rows, double milliseconds);
  // Puts a new statement in the cache (bounded); when the text's cached one is in use, the new one
  // goes to `privateCopy` instead. Returns it either way.
  CachedStatement* Keep(const std::string& sql, std::unique_ptr<CachedStatement> fresh,
                        std::unique_ptr<CachedStatement>* privateCopy);
  static constexpr size_t kCachedStatements = 256;
  static constexpr size_t kLongestCached = 32 * 1024;  // bytes of a statement's text
  StatementResult RunText(const std::string& sql,
                          const std::vector<std::pair<std::string, com::Variant>>& binds,
                          const RunOptions& options);
  // Runs the module's text `sql` by `run`: the text is the original of the statements it runs, and
  // an error carries the statement and the text that failed in its SQL, beside its description.
  void RunBatchStep(const std::string& sql, const std::function<void()>& run);
  void Control(const std::string& sql);
  // The statement that takes the write lock of the main database and changes nothing (an empty
  // delete from its first table); "" when it has no table. Read outside any transaction.
  std::string WriteLockStatement();
  void TakeWriteLock(const std::string& statement);
  void CheckStatementFault(const std::string& statement);  // transaction control through the same checks
  [[noreturn]] void Fail(int rc, const std::string& sql, const std::string& message, bool isWrite,
                         bool isRead);
  void SyncFunctions();
  // Opens `file`, or sets up `kept`, a handle open on it that the connection now owns.
  void OpenHandle(const std::string& file, int flags, sqlite3* kept = nullptr);
  void Ready();  // the setup that reads the schema, before the first statement
  void Finalize();

  sqlite3* db_ = nullptr;
  std::unique_ptr<tsql::Session> session_;
  std::string connectionString_;
  std::string folder_;
  std::string catalog_;
  std::string original_;
  int busyTimeoutMs_ = 5000;
  int level_ = 0;
  bool byFile_ = false;           // opened by OpenFile, outside a server folder
  bool lending_ = false;          // the handle is lent to the stores of its file (db/handoff.h)
  bool setupPending_ = false;     // Ready has yet to run
  bool originalPending_ = false;
  bool ownStatement_ = false;  // a statement of the layer's own runs (RunOwn): the fault plan passes it by
  bool lockingTable_ = false;     // a busy database is the table in use (LockTable)  // the next statement is the first of original_
  unsigned failures_ = 0;         // engine failures so far (lastError_ is the latest)
  unsigned functionGeneration_ = 0;
  const std::string* compiling_ = nullptr;
  unsigned accessGeneration_ = 0;  // of the access trace (diagnostics.h), as last set on the handle
  unsigned long long schemaEpoch_ = 0;
  unsigned long long factsEpoch_ = 0;
  std::string writeLockStatement_;          // WriteLockStatement, as of writeLockEpoch_
  unsigned long long writeLockEpoch_ = ~0ULL;
  std::unordered_map<std::string, std::shared_ptr<const TableWriteFacts>> writeFacts_;
  unsigned long long shapesEpoch_ = 0;
  std::unordered_map<std::string, std::shared_ptr<const OpenShape>> openShapes_;
  RowHashAfter* rowHashAfter_ = nullptr;
  bool lastCompiled_ = false;
  ErrorDetail lastError_;
  std::vector<std::string> attached_;
  std::unordered_map<std::string, std::unique_ptr<CachedStatement>> cache_;
  unsigned long long cacheGeneration_ = 1;  // counts the times statements left the cache (Kept)
  // The cached statement the last run found by its text: a text run row after row (a command's,
  // a recordset's write) is found again by comparing it, not hashing it. Null once the cache
  // drops a statement.
  std::string lastText_;
  CachedStatement* lastEntry_ = nullptr;
  // Function data handed to SQLite; alive as long as the connection.
  std::vector<std::shared_ptr<void>> functionData_;
};

// Runs `work` as one transaction on `conn`: committed when it returns; when it raises, rolled back
// (a failing rollback does not hide the first error) and the error passed on.
void InTransaction(Connection& conn, const std::function<void()>& work,
                   TransactionMode mode = TransactionMode::Deferred);

// Runs `bring` (which brings the database up to what `what` needs) on `conn` until it has run
// outside a transaction once in this process for the connection's file: inside a caller's
// transaction a roll-back of the caller's could undo it, so it runs again the next time.
void OncePerFile(Connection& conn, const std::string& what, const std::function<void()>& bring);

// Opens a connection (make_shared + Open).
ConnectionPtr OpenConnection(const std::string& connectionString);

// For a host program's main, before it opens a connection: the C library's allocator keeps up to
// 256 MB of freed memory for the next result (512 MB at the heap's top, which it reserves at
// once). A result of many rows is built from blocks of a few hundred kilobytes and freed whole; by
// default the C library maps each such block apart and gives every freed megabyte back to the
// system at once, so that the next listing of the same size has all its pages zeroed and faulted in
// again (a third of a 40,000-row listing's time). A large company's listing (400,000 opening heads
// of 33 columns) holds about 150 MB while it is read: with less kept, the part beyond was faulted
// in again on every listing, nearly half its time. The setting is the process's, so the program
// decides it, not a library it loads; a process that tunes its allocator itself (GLIBC_TUNABLES,
// MALLOC_*_THRESHOLD_) keeps its settings.
void KeepFreedResultMemory();

// Whether the process was started with an allocator setting of its caller's own (GLIBC_TUNABLES
// naming malloc, MALLOC_*_THRESHOLD_), which it keeps.
bool AllocatorTunedByCaller();

// Which build of the dialect's translator this process runs (its build id): what is kept translated
// in a database (a view) is kept with it, so that another build's translation is made again.
const std::string& DialectBuild();

}  // namespace db
