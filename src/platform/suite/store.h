// The stand-ins' own access to the server folder: a session per database file, with the text
// collation of the schema and a busy time-out, so that locks taken by two hosts on one folder
// really exclude each other. The module never sees this; it goes through db::. The data layer's
// fault plan reaches these statements too, so that a test can fail a stand-in midway.
//
// SQLite reads a file's whole schema on every connection. A statement outside the store's own
// transactions runs on the connection the data layer lends for the file (db/handoff.h) while that
// one is idle, and sees there what it would see on a connection of its own; the store opens one
// of its own only for its transactions, the reads a transaction follows (OwnReads) and while the
// lender is busy, so that neither its transactions nor the lender's span the other's work.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/result.h"
#include "platform/db/tsql/storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace suite {

// "Data Source" and "Initial Catalog" (or "Database") of an ADO connection string.
struct ConnectionParts {
  std::filesystem::path folder;
  std::string catalog;
};
ConnectionParts ParseConnectionString(const std::string& cs);

using Binds = std::vector<com::Variant>;  // positional "?" parameters

class Store {
 public:
  // A store of <folder>/<catalog>.db; a missing file is an error (the server folder is made
  // elsewhere). Its own connection opens when a statement first needs it.
  Store(const std::filesystem::path& folder, const std::string& catalog);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  db::ResultSet Query(const std::string& sql, const Binds& binds = {});
  // The rows of `sql` one at a time, none kept: `each` gets the columns and the row, valid only
  // during the call. A write between two rows runs on the same connection inside a transaction.
  using EachRow = std::function<void(const std::vector<db::ColumnInfo>&, const std::vector<com::Variant>&)>;
  // `columns`, when given, receives the columns also when there is no row.
  void Each(const std::string& sql, const Binds& binds, const EachRow& each,
            std::vector<db::ColumnInfo>* columns = nullptr);
  // The first column of the first row, or Null.
  com::Variant Scalar(const std::string& sql, const Binds& binds = {});
  long long Execute(const std::string& sql, const Binds& binds = {});  // rows changed
  // The write `write` run once for each row of the query `read`, in its order, without holding a
  // row: the write's "?"s take the row's columns in order, each as Each gives it and Execute binds
  // it (a money column's value rounded as Execute rounds it); the "?" at `numbered` (from 1; 0:
  // none) takes instead the row's number in the query, from 1. Returns the rows written;
  // LastInsertId gives the last one's id. The fault plan meets the write once for each row.
  // `span`, when given: the read's column after those the write takes is a row id, and `span`
  // receives the lowest and the highest read (first > last when no row was read). `firstNumber`:
  // the number the first row takes at `numbered`, for a copy made a stretch of rows at a time.
  struct Span {
    long long first = 1, last = 0;
  };
  long long CopyRows(const std::string& read, const Binds& readBinds, const std::string& write, int numbered = 0,
                     Span* span = nullptr, long long firstNumber = 1);
  // The row id of the last row the store's statements inserted, on the connection they ran on.
  long long LastInsertId() const;
  // Statements the store has prepared so far (a kept one counts once).
  size_t StatementsPrepared() const { return statementsPrepared_; }
  bool TableExists(const std::string& table);
  // Whether `table` has the column `column` (a table made before a column was kept lacks it).
  bool HasColumn(const std::string& table, const std::string& column);
  // The CREATE statement of a table, "" when missing.
  std::string TableSql(const std::string& table);
  // A transaction that takes the write lock at once (BEGIN IMMEDIATE), rolled back unless
  // committed.
  class Transaction {
   public:
    explicit Transaction(Store& store);
    ~Transaction();
    void Commit();

   private:
    Store& store_;
    bool done_ = false;
  };
  // A private database of the store's own connection, on a fresh file of its own that SQLite
  // deletes when it goes (ATTACH ''), named `name` in the statements of the store's transactions,
  // from before the first of them (SQLite attaches only outside one) to the object's end. What a
  // table there holds spills to its file beyond a small cache; being new, its pages are never
  // journaled, and being dropped with the file, they are never read again to be emptied.
  class Scratch {
   public:
    Scratch(Store& store, const std::string& name);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

   private:
    Store& store_;
    std::string name_;
  };
  // While one lives, the store's reads outside its transactions run on its own connection too:
  // what a transaction that follows reads again is then in that connection's cache (nothing
  // commits between them), where the lent connection's would be read once more.
  class OwnReads {
   public:
    explicit OwnReads(Store& store);
    ~OwnReads();
    OwnReads(const OwnReads&) = delete;
    OwnReads& operator=(const OwnReads&) = delete;

   private:
    Store& store_;
    bool outer_;
  };
  const std::filesystem::path& Folder() const { return folder_; }
  const std::string& Catalog() const { return catalog_; }

 private:
  // The connection the next statement runs on: the store's own inside its transaction or while an
  // OwnReads lives, else the lent one when idle, else its own.
  sqlite3* For();
  sqlite3* Own();
  using Owned = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
  // The query `sql` prepared on the connection the next statement runs on (given in `db`), its
  // binds bound as Execute binds them.
  Owned Read(const std::string& sql, const Binds& binds, sqlite3*& db);
  // The binds as the columns they go into store them (see store.cpp).
  const Binds& Stored(sqlite3* db, const std::string& sql, const Binds& binds, Binds& copy);
  // The storage rule of the column each "?" of the write `sql` goes into (none for other
  // statements), kept by the statement's text while the schema stays as it is.
  const std::vector<db::tsql::StoreType>& WriteTypes(sqlite3* db, const std::string& sql);
  // A write statement prepared on `db`: on the store's own connection kept by its text and reset
  // for its next run (a voucher's rows are one insert run for each row), else fresh, for the
  // caller to finalize (`kept` false).
  sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql, bool& kept);
  void ForgetPrepared();

  std::filesystem::path folder_;
  std::string catalog_;
  std::string file_;
  sqlite3* db_ = nullptr;  // the store's own connection, once opened
  bool inTransaction_ = false;
  bool ownReads_ = false;  // see OwnReads
  sqlite3* last_ = nullptr;  // the connection the last write ran on
  size_t statementsPrepared_ = 0;
  // The write statements kept prepared on the store's own connection, by their text.
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
  // For each write statement run, the storage rule of the column each "?" goes into.
  std::unordered_map<std::string, std::vector<db::tsql::StoreType>> bindTypes_;
  long long bindVersion_ = -1;  // the schema's version bindTypes_ was read at
  // The schema's version read on the store's own connection, kept prepared: a voucher's rows ask
  // it once a row.
  sqlite3_stmt* schemaVersion_ = nullptr;
  long long OwnSchemaVersion();
};

// Dates as the schema keeps them ("YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss" text, or a serial) to a
// Date Variant and back.
bool ParseDateValue(const com::Variant& v, double& serial);
com::Variant DateVariant(double serial);
std::string DateText(double serial);  // "YYYY-MM-DD"
// A kept date and time as "YYYY-MM-DD hh:mm:ss"; "" when it is no date.
std::string DateTimeText(const com::Variant& v);
double SerialFromYmd(int y, int m, int d);
void YmdFromSerial(double serial, int& y, int& m, int& d);

std::string UpperTrim(const std::string& s);
std::string Trim(const std::string& s);
bool SameText(const std::string& a, const std::string& b);  // without regard to ASCII case
std::string QuoteSql(const std::string& s);  // doubles apostrophes

}  // namespace suite
