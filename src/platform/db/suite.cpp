/*
 * Wraps the layer's ADO-style connections and recordsets in objects with DAO-like rules, and keeps
 * a SQLite scratch file that takes Jet DDL. Recordset calls first drop a pending edit, then
 * forward to the inner recordset. Database calls go through AdoConnection, which raises 3704 when
 * there is no connection, so Open must come first. Scratch DDL passes through MapJetTypes on its
 * way to the connection, while queries go to a Recordset unchanged.
 */
#include "platform/db/suite.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/scan.h"

namespace db {

namespace fs = std::filesystem;

// ---- SuiteRecordset ----

void SuiteRecordset::MoveFirst() {
  // In ADO a move saves a pending edit, while DAO drops it, so the edit is cancelled before the
  // cursor moves. The other moves, Edit, AddNew and SetBookmark keep the same order.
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
  // Remembers the current row so that Update can return to it. At either end, or in an empty
  // recordset, there is no row to mark, and the empty Variant tells Update to leave the position
  // alone.
  beforeAdd_ = (rs_->Eof() || rs_->Bof()) ? com::Variant() : rs_->Bookmark();
  rs_->AddNew();
}

void SuiteRecordset::Update() {
  if (rs_->EditMode() == adEditNone)
    com::Raise(kErrUpdateWithoutEdit, com::Message("Norv.db.3020", "Update or CancelUpdate without AddNew or Edit."), "morvane.db");
  // Read before the inner Update, which ends the edit and with it the mode that tells an added row
  // from a changed one.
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
  // The new connection is opened in a local first: if Open raises, connection_ and owned_ keep
  // their former values.
  auto c = std::make_shared<Connection>();
  c->Open(connectionString);
  connection_ = std::move(c);
  owned_ = true;
}

void SuiteDatabase::Open(ConnectionPtr connection) {
  // Refused before any member changes, so a null or closed connection leaves this object as it
  // was.
  if (!connection || connection->State() != adStateOpen)
    com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), "morvane.db");
  connection_ = std::move(connection);
  owned_ = false;
}

void SuiteDatabase::Close() {
  // Only a connection this object opened is closed. A borrowed one just loses this reference and
  // stays open for its owner; either way IsOpen is false afterwards.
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
  // Any lock type but adLockReadOnly, including a missing or non-numeric one, ends up optimistic.
  // The deny bits in options count only when the source is a bare table name: 1, 2 or 3 lock the
  // table, 4 does not, and neither does a SELECT text.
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
  // Cleared first so that LastError speaks only of the latest attempt. A com::Error also drops an
  // earlier connection, so Status cannot report true from a previous Init; other exception types
  // pass through to the caller.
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
  // The journal files go too, since a leftover WAL beside a new database file belongs to the old
  // content. Only failing to remove the main file (the empty suffix) clears `removed`; a file that
  // was not there counts as removed.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path p(path + suffix);
    if (fs::exists(p, ec)) {
      // Write permission is added first because Windows refuses to delete a read-only file.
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
  // Closed on failure as well: SQLite usually hands back a handle even when opening fails, and
  // closing a null one does nothing.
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

using tsql::IsWord;

// The pieces of a statement but its blanks and comments.
std::vector<tsql::Lexeme> Pieces(std::string_view sql) {
  // Each lexeme keeps its offset into `sql`, so a caller can look at neighbouring pieces and still
  // copy the blanks and comments between them from the source.
  std::vector<tsql::Lexeme> out;
  tsql::Scanner scan(sql);
  for (tsql::Lexeme p = scan.Next(); p.kind != tsql::Lexeme::End; p = scan.Next())
    if (p.kind != tsql::Lexeme::Space && p.kind != tsql::Lexeme::Comment) out.push_back(p);
  return out;
}

// "create table" or "alter table" at the start, in any case.
bool IsTableDdl(std::string_view sql) {
  tsql::Scanner scan(sql);
  std::string_view words[2];
  for (int n = 0; n < 2;) {
    const tsql::Lexeme p = scan.Next();
    if (p.kind == tsql::Lexeme::End) return false;
    if (p.kind == tsql::Lexeme::Space || p.kind == tsql::Lexeme::Comment) continue;
    words[n++] = scan.Text(p);
  }
  return (IsWord(words[0], "create") || IsWord(words[0], "alter")) && IsWord(words[1], "table");
}

// The declaration a Jet type word stands for; null when the word is none.
const char* JetTypeOf(std::string_view word) {
  // The counter entry is spelled out in full because SQLite accepts AUTOINCREMENT only on a column
  // declared INTEGER PRIMARY KEY.
  static const std::pair<const char*, const char*> kTypes[] = {
      {"memo", "ntext COLLATE SQLSRV"}, {"longtext", "ntext COLLATE SQLSRV"},
      {"long", "int"},                  {"short", "smallint"},
      {"double", "float"},              {"single", "real"},
      {"currency", "money"},            {"yesno", "bit"},
      {"counter", "INTEGER PRIMARY KEY AUTOINCREMENT"},
  };
  for (const auto& [jet, declared] : kTypes)
    if (IsWord(word, jet)) return declared;
  return nullptr;
}

}  // namespace

// The words of the DDL (outside quoted names and texts) with their Jet types mapped: "TEXT (n)" is
// nvarchar(n), a TEXT without a size nvarchar(255); a TEXT followed by anything else in
// parentheses stays as written.
std::string ScratchDatabase::MapJetTypes(const std::string& sql) {
  // Other statements return untouched, so a column called text or long in a SELECT or INSERT keeps
  // its name.
  if (!IsTableDdl(sql)) return sql;
  const std::string_view text(sql);
  const std::vector<tsql::Lexeme> pieces = Pieces(text);
  auto at = [&](size_t k, std::string_view symbol) {
    return k < pieces.size() && text.substr(pieces[k].offset, pieces[k].length) == symbol;
  };
  std::string out;
  out.reserve(sql.size() + sql.size() / 2);
  size_t copied = 0;  // text[copied..] not yet in out
  // Calls must come in rising order of `from`: each copies the source since the last replacement,
  // then skips the replaced part. "create table t (a TEXT (20), b LONG)" becomes "create table t
  // (a nvarchar(20) COLLATE SQLSRV, b int)".
  auto replace = [&](size_t from, size_t to, std::string_view with) {
    out.append(text.substr(copied, from - copied));
    out += with;
    copied = to;
  };
  for (size_t k = 0; k < pieces.size(); ++k) {
    const tsql::Lexeme& p = pieces[k];
    if (p.kind != tsql::Lexeme::Word) continue;
    const std::string_view word = text.substr(p.offset, p.length);
    if (IsWord(word, "text")) {
      if (!at(k + 1, "(")) {
        replace(p.offset, p.offset + p.length, "nvarchar(255) COLLATE SQLSRV");
      } else if (k + 3 < pieces.size() && pieces[k + 2].kind == tsql::Lexeme::Number && at(k + 3, ")") &&
                 text.substr(pieces[k + 2].offset, pieces[k + 2].length).find_first_not_of("0123456789") ==
                     std::string_view::npos) {
        const tsql::Lexeme& digits = pieces[k + 2];
        replace(p.offset, pieces[k + 3].offset + 1,
                "nvarchar(" + std::string(text.substr(digits.offset, digits.length)) + ") COLLATE SQLSRV");
        // Steps over the parenthesis, size and closing parenthesis, already covered by the
        // replacement. A size such as 2.5 fails the digits test and the whole TEXT stays as
        // written.
        k += 3;
      }
    } else if (const char* declared = JetTypeOf(word)) {
      replace(p.offset, p.offset + p.length, declared);
    }
  }
  // The tail after the last replacement; with none made, this is the whole statement.
  out.append(text.substr(copied));
  return out;
}

void ScratchDatabase::Execute(const std::string& sql) {
  if (!connection_ || connection_->State() != adStateOpen)
    com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), "morvane.db");
  connection_->SetOriginal(sql);
  // Clears the original text on every way out, including when Run raises, so that it does not stay
  // attached to later statements on this connection.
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
  // The name filter hides SQLite's own tables, such as sqlite_sequence, which appears once a
  // counter column has been declared.
  StatementResult r = connection_->Run(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name", {});
  for (const auto& row : r.rows.rows) names.push_back(row[0].ToString());
  return names;
}

void ScratchDatabase::Close() {
  if (connection_ && connection_->State() == adStateOpen) connection_->Close();
}

void InTransaction(SuiteDatabase& suiteDb, const std::function<void()>& work, TransactionMode mode) {
  // Outside the try: when the transaction does not begin, there is nothing of this call to roll
  // back.
  suiteDb.BeginTrans(mode);
  try {
    work();
  } catch (...) {
    // The rollback runs inside com::Try so that its own failure does not replace the error from
    // `work`, which the bare throw passes on.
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
