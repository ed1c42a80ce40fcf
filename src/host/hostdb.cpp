/*
 * Gathers the host's database access: both Query forms copy a recordset into plain rows through
 * Rows, so callers hold values and no cursor, and the other functions open databases or pass SQL
 * on. Nothing is caught here; errors of the database layer reach the caller.
 */
#include "host/hostdb.h"

#include "host/deps.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/sqltext.h"

namespace ca::hostdb {

namespace {
std::vector<Row> Rows(db::Recordset& rs) {
  std::vector<Row> out;
  // A statement that yields no result set leaves the recordset closed; it gives no rows here, as
  // reading its fields would fail.
  if (rs.State() != db::adStateOpen) return out;
  long n = rs.FieldCount();
  std::vector<std::string> names;
  for (long i = 0; i < n; ++i) names.push_back(rs.GetField(i).Name());
  while (!rs.Eof()) {
    Row r;
    for (long i = 0; i < n; ++i) r.fields.emplace_back(names[i], rs.GetField(i).Value());
    out.push_back(std::move(r));
    rs.MoveNext();
  }
  return out;
}
}  // namespace

const com::Variant& Row::operator[](const std::string& name) const {
  std::string want = Lower(name);
  // The first match wins when a select returns the same name twice; "cFuncId" finds a column
  // selected as "cfuncid".
  for (const auto& [n, v] : fields) {
    if (Lower(n) == want) return v;
  }
  com::Raise(3265, "Item cannot be found in the collection corresponding to the requested name or ordinal: " + name);
}

std::vector<Row> Query(db::SuiteDatabase& database, const std::string& sql) {
  auto rs = database.Query(sql);
  auto rows = Rows(*rs->AdoRecordset());
  rs->Close();
  return rows;
}

std::vector<Row> Query(db::Connection& conn, const std::string& sql) {
  auto rs = conn.Execute(sql);
  if (!rs) return {};
  return Rows(*rs);
}

void Execute(db::SuiteDatabase& database, const std::string& sql) { database.Execute(sql); }

std::shared_ptr<db::Connection> OpenModuleConnection(const std::string& connectionString) {
  auto conn = std::make_shared<db::Connection>();
  // Set before Open because, as in ADO, the cursor location and connection time-out govern the
  // connection as it opens. A time-out of 0 means waiting without limit.
  conn->CursorLocation = db::adUseClient;
  conn->ConnectionTimeout = 0;
  conn->Open(connectionString, "", "", -1);
  conn->CommandTimeout = 0;
  return conn;
}

std::shared_ptr<db::SuiteDatabase> NewSuiteDatabase() { return std::make_shared<db::SuiteDatabase>(); }

void OpenSuiteDatabase(db::SuiteDatabase& database, const std::string& connectionString,
                       const std::shared_ptr<db::Connection>& shared) {
  // The strings must be identical: the same settings in another order or case open a separate
  // connection.
  if (shared && shared->State() == db::adStateOpen && shared->ConnectionStringText() == connectionString)
    database.Open(shared);
  else
    database.Open(connectionString);
}

db::Connection& AdoConnection(db::SuiteDatabase& database) {
  auto conn = database.AdoConnection();
  // Raises a catchable error (3704, object is closed) where dereferencing the empty pointer would
  // be undefined.
  if (!conn) com::Raise(3704);
  return *conn;
}

std::shared_ptr<db::ScratchDatabase> CreateScratch(const std::string& path) {
  return db::ScratchDatabase::Create(path);
}

void CloseScratch(db::ScratchDatabase& scratch) { scratch.Close(); }

void ExecuteScratch(db::ScratchDatabase& scratch, const std::string& sql) { scratch.Execute(sql); }

std::string Quote(const std::string& text) { return db::EscapeLiteral(text); }

}  // namespace ca::hostdb
