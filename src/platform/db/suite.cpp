#include "platform/db/suite.h"

#include <sqlite3.h>

#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/diagnostics.h"

namespace db {

namespace fs = std::filesystem;

// ---- SuiteRecordset ----

void SuiteRecordset::MoveFirst() {
  rs_->CancelUpdate();
  rs_->MoveFirst();
}

void SuiteRecordset::MoveNext() {
  rs_->CancelUpdate();
  rs_->MoveNext();
}

void SuiteRecordset::MovePrevious() {
  rs_->CancelUpdate();
  rs_->MovePrevious();
}

void SuiteRecordset::MoveLast() {
  rs_->CancelUpdate();
  rs_->MoveLast();
}

long SuiteRecordset::RecordCount() const { return rs_->State() == adStateOpen ? rs_->RecordCount() : 0; }

void SuiteRecordset::Edit() {
  rs_->CancelUpdate();
  rs_->Edit();
}

void SuiteRecordset::AddNew() {
  rs_->CancelUpdate();
  beforeAdd_ = (rs_->Eof() || rs_->Bof()) ? com::Variant() : rs_->Bookmark();
  rs_->AddNew();
}

void SuiteRecordset::Update() {
  if (rs_->EditMode() == adEditNone)
    com::Raise(kErrUpdateWithoutEdit, com::Message("Norv.db.3020", "Update or CancelUpdate without AddNew or Edit."), "morvane.db");
  bool adding = rs_->EditMode() == adEditAdd;
  rs_->Update();
  if (adding && !beforeAdd_.IsEmpty()) rs_->SetBookmark(beforeAdd_);
  beforeAdd_ = com::Variant();
}

void SuiteRecordset::Close() {
  if (rs_->State() == adStateOpen) rs_->Close();
}

void SuiteRecordset::SetBookmark(const com::Variant& bookmark) {
  rs_->CancelUpdate();
  rs_->SetBookmark(bookmark);
}

// ---- SuiteDatabase ----

void SuiteDatabase::Open(const std::string& connectionString) {
  auto c = std::make_shared<Connection>();
  c->Open(connectionString);
  connection_ = std::move(c);
  owned_ = true;
}

void SuiteDatabase::Open(ConnectionPtr connection) {
  if (!connection || connection->State() != adStateOpen)
    com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), "morvane.db");
  connection_ = std::move(connection);
  owned_ = false;
}

void SuiteDatabase::Close() {
  if (owned_ && IsOpen()) connection_->Close();
  connection_.reset();
}

ConnectionPtr SuiteDatabase::AdoConnection() const {
  if (!connection_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), "morvane.db");
  return connection_;
}

SuiteRecordsetPtr SuiteDatabase::Query(const std::string& source, const com::Variant& type,
                                       const com::Variant& options, const com::Variant& lockType,
                                       const com::Variant& extra) {
  (void)type;
  (void)extra;
  long lock = adLockOptimistic;
  if (lockType.IsNumber() && lockType.ToLong() == adLockReadOnly) lock = adLockReadOnly;
  ConnectionPtr connection = AdoConnection();
  // A table opened denying others their writes or reads (1, 2) is locked before it is read.
  if (options.IsNumber() && (options.ToLong() & 3) != 0 && IsBareName(com::TrimSpace(source)))
    connection->LockTable(com::TrimSpace(source));
  auto rs = std::make_shared<Recordset>();
  rs->Open(source, connection, adOpenStatic, lock);
  return std::make_shared<SuiteRecordset>(rs);
}

void SuiteDatabase::Execute(const std::string& sql, long options) {
  (void)options;
  AdoConnection()->ExecuteBatch(sql);
}

void SuiteDatabase::BeginTrans(TransactionMode mode) { AdoConnection()->BeginTrans(mode); }
void SuiteDatabase::CommitTrans() { AdoConnection()->CommitTrans(); }
void SuiteDatabase::Rollback() { AdoConnection()->RollbackTrans(); }

// ---- ServerDataHelper ----

bool ServerDataHelper::Init(const std::string& connectionString) {
  lastError_.clear();
  try {
    auto c = std::make_shared<Connection>();
    c->Open(connectionString);
    connection_ = std::move(c);
  } catch (const com::Error& e) {
    connection_.reset();
    lastError_ = e.Description();
  }
  return Status();
}

bool ServerDataHelper::Status() const { return connection_ && connection_->State() == adStateOpen; }

RecordsetPtr ServerDataHelper::OpenX(const std::string& sql) {
  if (!Status()) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704.helper", "The server data helper is not connected."), "morvane.db");
  auto rs = std::make_shared<Recordset>();
  rs->Open(sql, connection_, adOpenStatic, adLockReadOnly);
  return rs;
}

bool ServerDataHelper::ExecuteX(const std::string& sql) {
  if (!Status()) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704.helper", "The server data helper is not connected."), "morvane.db");
  connection_->ExecuteBatch(sql);
  return true;
}

// ---- ScratchDatabase ----

std::shared_ptr<ScratchDatabase> ScratchDatabase::Create(const std::string& path) {
  std::error_code ec;
  bool removed = true;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path p(path + suffix);
    if (fs::exists(p, ec)) {
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
      if (!fs::remove(p, ec) && *suffix == '\0') removed = false;
    }
  }
  // Scratch: what it holds is rewritten before each print, and the file goes with the process, so
  // nothing in it is synced to the disk. The file is made in the journal mode every connection
  // sets, without the synced switch to it that SQLite would otherwise make on a new file.
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK)
    sqlite3_exec(raw, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  auto db = std::make_shared<ScratchDatabase>();
  db->path_ = path;
  db->recreated_ = removed;
  db->connection_ = std::make_shared<Connection>();
  db->connection_->OpenFile(path, true);
  db->connection_->Run("PRAGMA synchronous=OFF", {});
  return db;
}

std::shared_ptr<ScratchDatabase> ScratchDatabase::Open(const std::string& path) {
  auto db = std::make_shared<ScratchDatabase>();
  db->path_ = path;
  db->connection_ = std::make_shared<Connection>();
  db->connection_->OpenFile(path, false);
  return db;
}

namespace {

// The scanner of MapJetTypes: ASCII letters, digits and '_' make a word; blanks as SQL writes them.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

// Whether `s` at `i` starts with the word `lower` in any letter case.
bool StartsWithWord(std::string_view s, size_t i, std::string_view lower) {
  if (s.size() - i < lower.size()) return false;
  for (size_t k = 0; k < lower.size(); ++k)
    if (com::AsciiLower(s[i + k]) != lower[k]) return false;
  return true;
}

// "create table" or "alter table" at the start, in any case, after any blanks.
bool IsTableDdl(std::string_view sql) {
  size_t i = SkipBlanks(sql, 0);
  if (StartsWithWord(sql, i, "create")) i += 6;
  else if (StartsWithWord(sql, i, "alter")) i += 5;
  else return false;
  const size_t blanks = SkipBlanks(sql, i);
  return blanks > i && StartsWithWord(sql, blanks, "table");
}

// The declaration a Jet type word stands for; null when the word is none.
const char* JetTypeOf(std::string_view word) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"memo", "ntext COLLATE SQLSRV"}, {"longtext", "ntext COLLATE SQLSRV"},
      {"long", "int"},                  {"short", "smallint"},
      {"double", "float"},              {"single", "real"},
      {"currency", "money"},            {"yesno", "bit"},
      {"counter", "INTEGER PRIMARY KEY AUTOINCREMENT"},
  };
  for (const auto& [jet, declared] : kTypes) {
    const std::string_view name(jet);
    if (word.size() == name.size() && StartsWithWord(word, 0, name)) return declared;
  }
  return nullptr;
}

// The words of `plain` (DDL outside quoted names) with their Jet types mapped: "TEXT (n)" is
// nvarchar(n), a TEXT without a size nvarchar(255); a TEXT followed by anything else in
// parentheses stays as written.
void MapPlainDdl(std::string_view plain, std::string& out) {
  size_t i = 0;
  while (i < plain.size()) {
    if (!IsWordChar(plain[i])) {
      out += plain[i++];
      continue;
    }
    size_t end = i;
    while (end < plain.size() && IsWordChar(plain[end])) ++end;
    const std::string_view word = plain.substr(i, end - i);
    if (word.size() == 4 && StartsWithWord(word, 0, "text")) {
      const size_t open = SkipBlanks(plain, end);
      if (open >= plain.size() || plain[open] != '(') {
        out += "nvarchar(255) COLLATE SQLSRV";
        i = end;
        continue;
      }
      const size_t digits = SkipBlanks(plain, open + 1);
      size_t digitsEnd = digits;
      while (digitsEnd < plain.size() && IsDigit(plain[digitsEnd])) ++digitsEnd;
      const size_t close = SkipBlanks(plain, digitsEnd);
      if (digitsEnd > digits && close < plain.size() && plain[close] == ')') {
        out += "nvarchar(";
        out += plain.substr(digits, digitsEnd - digits);
        out += ") COLLATE SQLSRV";
        i = close + 1;
        continue;
      }
    } else if (const char* declared = JetTypeOf(word)) {
      out += declared;
      i = end;
      continue;
    }
    out += word;
    i = end;
  }
}

}  // namespace

std::string ScratchDatabase::MapJetTypes(const std::string& sql) {
  if (!IsTableDdl(sql)) return sql;
  // Mapped only outside quoted names ([...]) so a column called [Text] keeps its name.
  std::string out;
  out.reserve(sql.size() + sql.size() / 2);
  const std::string_view text(sql);
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('[', i);
    MapPlainDdl(text.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i), out);
    if (open == std::string_view::npos) break;
    size_t close = text.find(']', open);
    if (close == std::string_view::npos) close = text.size() - 1;
    out += text.substr(open, close - open + 1);
    i = close + 1;
  }
  return out;
}

void ScratchDatabase::Execute(const std::string& sql) {
  if (!connection_ || connection_->State() != adStateOpen)
    com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), "morvane.db");
  connection_->SetOriginal(sql);
  struct Reset {
    Connection& c;
    ~Reset() { c.SetOriginal(""); }
  } reset{*connection_};
  connection_->Run(MapJetTypes(sql), {});
}

RecordsetPtr ScratchDatabase::OpenRecordset(const std::string& source, long lockType) {
  auto rs = std::make_shared<Recordset>();
  rs->Open(source, connection_, adOpenStatic, lockType);
  return rs;
}

std::vector<std::string> ScratchDatabase::TableNames() const {
  std::vector<std::string> names;
  StatementResult r = connection_->Run(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name", {});
  for (const auto& row : r.rows.rows) names.push_back(row[0].ToString());
  return names;
}

void ScratchDatabase::Close() {
  if (connection_ && connection_->State() == adStateOpen) connection_->Close();
}

void InTransaction(SuiteDatabase& suiteDb, const std::function<void()>& work, TransactionMode mode) {
  suiteDb.BeginTrans(mode);
  try {
    work();
  } catch (...) {
    com::Try([&] { suiteDb.Rollback(); });
    throw;
  }
  // A commit that fails leaves the transaction open: its work is undone, not left pending.
  try {
    suiteDb.CommitTrans();
  } catch (...) {
    com::Try([&] { suiteDb.Rollback(); });
    throw;
  }
}

}  // namespace db
