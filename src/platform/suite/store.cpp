#include "platform/suite/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/com/error.h"
#include "platform/db/collation.h"
#include "platform/db/diagnostics.h"
#include "platform/db/handoff.h"
#include "platform/com/ascii.h"
#include "platform/db/sqltext.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/tsql.h"
#include "platform/db/types.h"

namespace suite {

std::string Trim(const std::string& s) { return com::TrimSpace(s); }

std::string UpperTrim(const std::string& s) {
  std::string t = Trim(s);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
  return t;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string QuoteSql(const std::string& s) { return db::EscapeLiteral(s); }

ConnectionParts ParseConnectionString(const std::string& cs) {
  ConnectionParts parts;
  size_t pos = 0;
  while (pos <= cs.size()) {
    size_t end = cs.find(';', pos);
    if (end == std::string::npos) end = cs.size();
    std::string item = cs.substr(pos, end - pos);
    size_t eq = item.find('=');
    if (eq != std::string::npos) {
      std::string key = UpperTrim(item.substr(0, eq));
      std::string value = Trim(item.substr(eq + 1));
      if (key == "DATA SOURCE" || key == "SERVER") parts.folder = value;
      else if (key == "INITIAL CATALOG" || key == "DATABASE") parts.catalog = value;
    }
    pos = end + 1;
  }
  return parts;
}

// ---- dates ----

double SerialFromYmd(int y, int m, int d) {
  // days from civil (proleptic Gregorian), then shifted to 1899-12-30
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = era * 146097L + static_cast<long>(doe) - 719468L;  // since 1970-01-01
  return static_cast<double>(days + 25569);
}

void YmdFromSerial(double serial, int& y, int& m, int& d) {
  long z = static_cast<long>(std::floor(serial)) - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
}

bool ParseDateValue(const com::Variant& v, double& serial) {
  if (v.Type() == com::VarType::Date || v.Type() == com::VarType::Double ||
      v.Type() == com::VarType::Long || v.Type() == com::VarType::Integer) {
    serial = v.NumRaw();
    return true;
  }
  if (!v.IsString()) return false;
  const std::string s = Trim(v.StrRef());
  int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
  int n = std::sscanf(s.c_str(), "%d-%d-%d%*[ T]%d:%d:%d", &y, &m, &d, &hh, &mi, &ss);
  if (n < 3) n = std::sscanf(s.c_str(), "%d/%d/%d", &y, &m, &d);
  if (n < 3 || m < 1 || m > 12 || d < 1 || d > 31 || y < 100) return false;
  serial = SerialFromYmd(y, m, d) + (hh * 3600 + mi * 60 + ss) / 86400.0;
  return true;
}

com::Variant DateVariant(double serial) { return com::Variant::FromDate(serial); }

std::string DateText(double serial) {
  int y, m, d;
  YmdFromSerial(serial, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string DateTimeText(const com::Variant& v) {
  double serial = 0;
  if (!ParseDateValue(v, serial)) return "";
  const double day = std::floor(serial);
  const int seconds = std::clamp(static_cast<int>(std::lround((serial - day) * 86400.0)), 0, 86399);
  char buf[48];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return DateText(day) + buf;
}

// ---- Store ----

namespace {

// The page cache of the store's own connection, in KiB (see Store::Own).
constexpr long kOwnCacheKib = 131072;

void SetCache(sqlite3* db, long kib) {
  sqlite3_exec(db, ("PRAGMA cache_size=-" + std::to_string(kib)).c_str(), nullptr, nullptr, nullptr);
}

// A refusal of the engine, numbered and sourced as the data layer's own (a full disk is a provider
// error there, not an invalid argument), so that the module tells it as the database's.
com::Error Failure(sqlite3* db, const std::string& sql) {
  const int code = sqlite3_errcode(db) & 0xff;  // a lent connection reports extended codes
  long number = db::kErrProvider;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) number = db::kErrTableExclusive;
  else if (code == SQLITE_CONSTRAINT) number = db::kErrDuplicateKey;
  return com::Error(number, db::EngineText(sqlite3_errcode(db), sqlite3_errmsg(db)), db::kSource, "SQL: " + sql);
}

[[noreturn]] void Fail(sqlite3* db, const std::string& sql) { throw Failure(db, sql); }

void Bind(sqlite3_stmt* st, const Binds& binds) {
  for (size_t i = 0; i < binds.size(); ++i) db::BindVariant(st, static_cast<int>(i + 1), binds[i]);
}

// Column `c` of the row `st` stands on, as Each gives it.
com::Variant ColumnValue(sqlite3_stmt* st, int c) {
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return com::Variant(static_cast<long long>(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return com::Variant(sqlite3_column_double(st, c));
    case SQLITE_NULL: return com::Variant::Null();
    default:
      return com::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                      sqlite3_column_bytes(st, c)));
  }
}

// ---- what a write statement stores ----

// A word of a statement as far as the store reads it: a name (unquoted, in lower case), a "?", or
// any other character.
struct Word {
  enum Kind { Name, Mark, Other } kind;
  std::string text;
};

// The words of `sql`, comments and literals left out; false for a statement with named or
// numbered parameters, whose binds this store does not give.
bool ReadWords(const std::string& sql, std::vector<Word>& out) {
  using db::tsql::Lexeme;
  db::tsql::Scanner scan(sql, db::tsql::ScanMode{true, true, false});
  Lexeme before;
  for (Lexeme p = scan.Next(); p.kind != Lexeme::End; before = p, p = scan.Next()) {
    const std::string_view text = scan.Text(p);
    switch (p.kind) {
      case Lexeme::Space:
      case Lexeme::Comment:
        break;
      case Lexeme::String:
        out.push_back({Word::Other, "'"});
        break;
      case Lexeme::QuotedName:
        out.push_back({Word::Name, com::AsciiLower(db::tsql::Unquoted(text, false))});
        break;
      case Lexeme::Variable:
        return false;  // @name
      case Lexeme::Parameter:
        out.push_back({Word::Mark, "?"});
        break;
      case Lexeme::Number:
        // ?1: a numbered parameter; $name: a named one
        if (text[0] == '$' || (before.kind == Lexeme::Parameter && before.offset + before.length == p.offset)) return false;
        out.push_back({Word::Name, std::string(text)});
        break;
      case Lexeme::Word:
        if (before.kind == Lexeme::Parameter && before.offset + before.length == p.offset) return false;
        out.push_back({Word::Name, com::AsciiLower(std::string(text))});
        break;
      default:
        if (text == ":") return false;  // :name
        for (char c : text) out.push_back({Word::Other, std::string(1, c)});
    }
  }
  return true;
}

// Where the "?"s of a write go: the table, and for each "?" that is a whole value of an insert's
// row or of an update's assignment its column (by name, or "#n" for the n-th of an insert without
// a column list); "" for a "?" inside an expression or a condition.
struct WriteTargets {
  std::string table;
  std::vector<std::string> columns;  // one per "?", in order
};

bool ReadWrite(const std::vector<Word>& w, WriteTargets& out) {
  std::vector<size_t> markAt(w.size(), 0);
  size_t marks = 0;
  for (size_t k = 0; k < w.size(); ++k)
    if (w[k].kind == Word::Mark) markAt[k] = marks++;
  out.columns.assign(marks, "");
  auto is = [&](size_t k, const char* text) { return k < w.size() && w[k].text == text; };
  auto name = [&](size_t k) { return k < w.size() && w[k].kind == Word::Name; };
  size_t k = 1;
  if (is(k, "or")) k += 2;
  const bool insert = is(0, "insert") || is(0, "replace");
  if (!insert && !is(0, "update")) return false;
  if (insert && !is(k++, "into")) return false;
  if (!name(k)) return false;
  out.table = w[k++].text;
  if (is(k, ".") && name(k + 1)) {
    out.table = w[k + 1].text;
    k += 2;
  }
  // A "?" that is a value alone: the word after it ends the value.
  auto alone = [&](size_t at, const char* ends) {
    return at + 1 < w.size() && w[at].kind == Word::Mark && w[at + 1].kind == Word::Other &&
           std::string_view(ends).find(w[at + 1].text[0]) != std::string_view::npos;
  };
  if (insert) {
    std::vector<std::string> columns;
    if (is(k, "(")) {
      for (++k; k < w.size() && !is(k, ")"); ++k)
        if (name(k)) columns.push_back(w[k].text);
      ++k;
    }
    if (!is(k++, "values")) return true;
    while (is(k, "(")) {
      size_t item = 0;
      int depth = 0;
      for (++k; k < w.size(); ++k) {
        if (is(k, "(")) ++depth;
        else if (is(k, ")") && depth-- == 0) break;
        else if (depth == 0 && is(k, ",")) ++item;
        else if (depth == 0 && alone(k, ",)") && (k == 0 || is(k - 1, "(") || is(k - 1, ",")))
          out.columns[markAt[k]] = item < columns.size() ? columns[item] : columns.empty() ? "#" + std::to_string(item) : "";
      }
      if (!is(++k, ",")) break;
      ++k;
    }
    return true;
  }
  if (!is(k++, "set")) return false;
  for (int depth = 0; k < w.size(); ++k) {
    if (is(k, "(")) ++depth;
    else if (is(k, ")")) --depth;
    else if (depth == 0 && (is(k, "where") || is(k, "from") || is(k, "returning"))) break;
    else if (depth == 0 && name(k) && is(k + 1, "=") && k + 2 < w.size() && w[k + 2].kind == Word::Mark &&
             (k + 3 == w.size() || is(k + 3, ",") || is(k + 3, ";") || name(k + 3)))
      out.columns[markAt[k + 2]] = w[k].text;
  }
  return true;
}

}  // namespace

// A value written into a money column is stored as the module's own store stores it (rounded to an
// amount's places, refused beyond an amount's bound with SQL Server's text), by the one rule both
// take; the store reads which column a "?" goes into from the statement, for the plain writes the
// stand-ins make: an insert's values, an update's "column = ?".
namespace {
// Statements kept at most; the stand-ins' writes are few texts, most with "?" parameters, and one
// whose text holds its values is dropped with the others when the cache is full.
constexpr size_t kKeptStatements = 64;
// Statements whose binds' columns are kept (every text with binds, queries too), at most.
constexpr size_t kKeptBindTypes = 256;

// The schema's version of the database `db` has open: it changes with every change of a table.
long long SchemaVersion(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  long long version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    version = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return version;
}
}  // namespace

const Binds& Store::Stored(sqlite3* db, const std::string& sql, const Binds& binds, Binds& copy) {
  if (binds.empty()) return binds;
  const std::vector<db::tsql::StoreType>& types = WriteTypes(db, sql);
  const Binds* out = &binds;
  for (size_t i = 0; i < binds.size() && i < types.size(); ++i) {
    const db::tsql::StoreType& type = types[i];
    if (type.kind != db::tsql::StoreType::Money && type.kind != db::tsql::StoreType::SmallMoney) continue;
    com::Variant stored = db::tsql::StoreVariant(type, binds[i]);
    if (out == &binds) {
      copy = binds;
      out = &copy;
    }
    copy[i] = std::move(stored);
  }
  return *out;
}

const std::vector<db::tsql::StoreType>& Store::WriteTypes(sqlite3* db, const std::string& sql) {
  static const std::vector<db::tsql::StoreType> kNone;
  // the columns a statement's binds go into are read again once a table has changed (dropped and
  // made again with other types)
  const long long version = db == db_ ? OwnSchemaVersion() : SchemaVersion(db);
  if (version != bindVersion_) {
    bindTypes_.clear();
    bindVersion_ = version;
  }
  auto kept = bindTypes_.find(sql);
  if (kept == bindTypes_.end()) {
    std::vector<Word> words;
    WriteTargets targets;
    std::vector<db::tsql::StoreType> types;
    if (ReadWords(sql, words) && ReadWrite(words, targets)) {
      auto declared = Query("select name, type from pragma_table_info(?)", {com::Variant(targets.table)});
      // A table not there yet fails the statement; its columns are read when it runs again.
      if (declared.rows.empty()) return kNone;
      for (const std::string& column : targets.columns) {
        types.emplace_back();
        for (size_t r = 0; r < declared.rows.size() && !column.empty(); ++r) {
          const bool named = column[0] == '#' ? std::to_string(r) == column.substr(1)
                                              : com::AsciiLower(com::TextOf(declared.rows[r][0])) == column;
          if (named) types.back() = db::tsql::StoreTypeOf(com::TextOf(declared.rows[r][1]));
        }
      }
    }
    if (bindTypes_.size() >= kKeptBindTypes) bindTypes_.clear();
    kept = bindTypes_.emplace(sql, std::move(types)).first;
  }
  return kept->second;
}

Store::Store(const std::filesystem::path& folder, const std::string& catalog)
    : folder_(folder), catalog_(catalog), file_((folder / (catalog + ".db")).string()) {
  if (!std::filesystem::exists(file_))
    com::Raise(3704, "Cannot open database \"" + catalog + "\": no file " + file_, "suite");
}

Store::~Store() {
  ForgetPrepared();
  sqlite3_close(db_);
}

sqlite3_stmt* Store::Prepare(sqlite3* db, const std::string& sql, bool& kept) {
  kept = db == db_;
  if (kept) {
    if (auto it = prepared_.find(sql); it != prepared_.end()) return it->second;
  }
  sqlite3_stmt* st = nullptr;
  ++statementsPrepared_;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) Fail(db, sql);
  // A comment alone prepares to nothing; BEGIN and COMMIT count as reading and are not kept.
  if (!kept || !st || sqlite3_stmt_readonly(st)) {
    kept = false;
    return st;
  }
  if (prepared_.size() >= kKeptStatements) ForgetPrepared();
  prepared_.emplace(sql, st);
  return st;
}

void Store::ForgetPrepared() {
  for (auto& [sql, st] : prepared_) sqlite3_finalize(st);
  prepared_.clear();
  sqlite3_finalize(schemaVersion_);
  schemaVersion_ = nullptr;
}

long long Store::OwnSchemaVersion() {
  if (!schemaVersion_ && sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &schemaVersion_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(schemaVersion_);
    schemaVersion_ = nullptr;
    return -1;
  }
  const long long version = sqlite3_step(schemaVersion_) == SQLITE_ROW ? sqlite3_column_int64(schemaVersion_, 0) : -1;
  sqlite3_reset(schemaVersion_);
  return version;
}

long long Store::LastInsertId() const { return last_ ? sqlite3_last_insert_rowid(last_) : 0; }

sqlite3* Store::Own() {
  if (db_) return db_;
  // The folder check's connection to the file, its schema already read, when nobody took it.
  sqlite3* h = db::TakeHandle(file_);
  if (!h && sqlite3_open_v2(file_.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string msg = h ? sqlite3_errmsg(h) : "out of memory";
    sqlite3_close(h);
    com::Raise(3704, "Cannot open database \"" + catalog_ + "\": " + msg, "suite");
  }
  sqlite3_busy_timeout(h, 2000);
  // A statement means the same here as on a lent connection: the same functions, no
  // double-quoted texts.
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  db::RegisterCollation(h);
  db::tsql::RegisterRuntime(h);
  // The store's transactions read and write a voucher's stretch of the interface, then its ledger
  // rows and their indexes, more pages than SQLite's default 2 MB holds: each page evicted was read
  // or written again. With a month of 444,000 ledger rows the indexes alone outgrew 32 MB, and the
  // saves read 54,000 pages where 128 MB reads 17,000 (the interface as another connection wrote
  // it). The pages are given back when a transaction ends (see Transaction), since another
  // connection's next commit makes them stale anyway.
  SetCache(h, kOwnCacheKib);
  db_ = h;
  return db_;
}

sqlite3* Store::For() {
  if (inTransaction_ || ownReads_) return Own();
  if (sqlite3* lent = db::BorrowHandle(file_)) return lent;
  return Own();
}

db::ResultSet Store::Query(const std::string& sql, const Binds& binds) {
  db::ResultSet rs;
  Each(sql, binds, [&](const std::vector<db::ColumnInfo>&, const std::vector<com::Variant>& row) { rs.rows.push_back(row); },
       &rs.columns);
  return rs;
}

Store::Owned Store::Read(const std::string& sql, const Binds& binds, sqlite3*& db) {
  db::FailIfPlanned(sql);
  db::RequireTexts(sql, binds);
  db = For();
  Binds copy;
  const Binds& stored = Stored(db, sql, binds, copy);
  sqlite3_stmt* st = nullptr;
  ++statementsPrepared_;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail(db, sql);
  Owned owned(st, sqlite3_finalize);
  Bind(st, stored);
  return owned;
}

void Store::Each(const std::string& sql, const Binds& binds, const EachRow& each,
                 std::vector<db::ColumnInfo>* columnsOut) {
  sqlite3* db = nullptr;
  // Finalized however the rows' handler leaves.
  const Owned owned = Read(sql, binds, db);
  sqlite3_stmt* st = owned.get();
  std::vector<db::ColumnInfo> columns;
  const int cols = sqlite3_column_count(st);
  for (int c = 0; c < cols; ++c) {
    db::ColumnInfo info;
    info.name = sqlite3_column_name(st, c);
    const char* decl = sqlite3_column_decltype(st, c);
    info.declType = decl ? decl : "";
    columns.push_back(info);
  }
  if (columnsOut) *columnsOut = columns;
  std::vector<com::Variant> row(cols);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) row[c] = ColumnValue(st, c);
    each(columns, row);
  }
  if (rc != SQLITE_DONE) Fail(db, sql);
}

long long Store::CopyRows(const std::string& read, const Binds& readBinds, const std::string& write, int numbered,
                          Span* span, long long firstNumber) {
  db::RequireText(write, write);
  sqlite3* db = nullptr;
  const Owned owned = Read(read, readBinds, db);
  sqlite3_stmt* st = owned.get();
  // The columns each "?" of the write goes into, read once: nothing in the run changes a table.
  const std::vector<db::tsql::StoreType> types = WriteTypes(db, write);
  bool kept = false;
  sqlite3_stmt* out = Prepare(db, write, kept);
  last_ = db;
  if (!out) return 0;  // only a comment
  const Owned ownedOut(kept ? nullptr : out, sqlite3_finalize);
  // A kept statement goes back with nothing bound; a value bound below lives in the read's row.
  struct Unbind {
    sqlite3_stmt* st;
    ~Unbind() {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  } unbind{out};
  const int cols = sqlite3_column_count(st);
  const int marks = sqlite3_bind_parameter_count(out);
  // The row id follows the columns the write takes.
  const int idAt = std::min(cols, marks - (numbered >= 1 && numbered <= marks ? 1 : 0));
  if (span) *span = Span{};
  long long rows = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    db::FailIfPlanned(write);
    ++rows;
    if (span && idAt < cols) {
      const long long id = sqlite3_column_int64(st, idAt);
      if (rows == 1 || id < span->first) span->first = id;
      if (rows == 1 || id > span->last) span->last = id;
    }
    for (int at = 1, c = 0; at <= marks; ++at) {
      if (at == numbered) {
        sqlite3_bind_int64(out, at, firstNumber + rows - 1);
        continue;
      }
      if (c >= cols) break;
      const size_t i = static_cast<size_t>(at - 1);
      const bool money = i < types.size() && (types[i].kind == db::tsql::StoreType::Money ||
                                              types[i].kind == db::tsql::StoreType::SmallMoney);
      // Each value is bound as Each reads it and Execute binds it: a whole number beyond a Long as
      // a real, a text as a text, a money column's value rounded as its column keeps it.
      switch (money ? -1 : sqlite3_column_type(st, c)) {
        case -1:
          db::BindVariant(out, at, db::tsql::StoreVariant(types[i], ColumnValue(st, c)));
          break;
        case SQLITE_INTEGER: {
          const sqlite3_int64 v = sqlite3_column_int64(st, c);
          if (v >= -2147483648LL && v <= 2147483647LL) sqlite3_bind_int64(out, at, v);
          else sqlite3_bind_double(out, at, static_cast<double>(v));
          break;
        }
        case SQLITE_FLOAT:
          sqlite3_bind_double(out, at, sqlite3_column_double(st, c));
          break;
        case SQLITE_NULL:
          sqlite3_bind_null(out, at);
          break;
        default: {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          const int bytes = sqlite3_column_bytes(st, c);
          db::RequireText(std::string_view(text, static_cast<size_t>(bytes)), write);
          // valid until the read steps on, after the write has run
          sqlite3_bind_text(out, at, text, bytes, SQLITE_STATIC);
        }
      }
      ++c;
    }
    int written;
    while ((written = sqlite3_step(out)) == SQLITE_ROW) {
    }
    if (written != SQLITE_DONE) throw Failure(db, write);
    sqlite3_reset(out);
  }
  if (rc != SQLITE_DONE) Fail(db, read);
  return rows;
}

com::Variant Store::Scalar(const std::string& sql, const Binds& binds) {
  auto rs = Query(sql, binds);
  if (rs.rows.empty() || rs.rows[0].empty()) return com::Variant::Null();
  return rs.rows[0][0];
}

long long Store::Execute(const std::string& sql, const Binds& binds) {
  db::FailIfPlanned(sql);
  db::RequireTexts(sql, binds);
  sqlite3* db = For();
  Binds copy;
  const Binds& stored = Stored(db, sql, binds, copy);
  bool kept = false;
  sqlite3_stmt* st = Prepare(db, sql, kept);
  last_ = db;
  if (!st) return 0;  // only a comment
  Bind(st, stored);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  // The engine's word is read before the statement is reset for its next run or finalized.
  std::optional<com::Error> failed;
  if (rc != SQLITE_DONE) failed = Failure(db, sql);
  if (kept) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  } else {
    sqlite3_finalize(st);
  }
  if (failed) throw *failed;
  return sqlite3_changes(db);
}

bool Store::TableExists(const std::string& table) { return !TableSql(table).empty(); }

bool Store::HasColumn(const std::string& table, const std::string& column) {
  return !Query("select 1 from pragma_table_info(?) where lower(name) = lower(?)", {com::Variant(table), com::Variant(column)})
              .rows.empty();
}

std::string Store::TableSql(const std::string& table) {
  auto v = Scalar("select sql from sqlite_master where type in ('table','view') and name = ? collate nocase",
                  {com::Variant(table)});
  return v.IsString() ? v.StrRef() : "";
}

Store::Transaction::Transaction(Store& store) : store_(store) {
  const bool outer = store_.inTransaction_;
  store_.inTransaction_ = true;
  try {
    store_.Execute("BEGIN IMMEDIATE");
  } catch (...) {
    store_.inTransaction_ = outer;
    throw;
  }
}

Store::Transaction::~Transaction() {
  if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
  store_.inTransaction_ = false;
  sqlite3_db_release_memory(store_.db_);
}

void Store::Transaction::Commit() {
  store_.Execute("COMMIT");
  done_ = true;
  store_.inTransaction_ = false;
}

Store::OwnReads::OwnReads(Store& store) : store_(store), outer_(store.ownReads_) { store_.ownReads_ = true; }
Store::OwnReads::~OwnReads() {
  store_.ownReads_ = outer_;
  // The pages read are given back as a transaction's are.
  if (!outer_ && !store_.inTransaction_ && store_.db_) sqlite3_db_release_memory(store_.db_);
}

Store::Scratch::Scratch(Store& store, const std::string& name) : store_(store), name_(db::QuoteIdentifier(name)) {
  const std::string sql = "ATTACH '' AS " + name_;
  db::FailIfPlanned(sql);
  sqlite3* db = store_.Own();
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
}

Store::Scratch::~Scratch() {
  // Its statements are done and its transactions ended by now; the file goes with it.
  sqlite3_exec(store_.db_, ("DETACH " + name_).c_str(), nullptr, nullptr, nullptr);
}

}  // namespace suite
