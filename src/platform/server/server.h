// The folder that plays the database server: one SQLite file per database, built from the
// schema and demo scripts under db/. Tests, the portal and scripts/newdb create folders here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

// Database names inside a server folder (<folder>/<name>.db).
inline constexpr const char* kAccountCatalog = "cadata_001";
inline constexpr const char* kSystemCatalog = "kitosystem";
inline constexpr const char* kTempCatalog = "tempdb";
// The account set's metadata database ("kitometa_" + account id).
inline constexpr const char* kMetaCatalog = "kitometa_001";

// The demo company: account set, year, and the voucher interface table that the ledger service
// names for the module on tempdb.
inline constexpr const char* kDemoAccountId = "001";
inline constexpr int kDemoYear = 2026;
inline constexpr const char* kVoucherInterfaceTable = "GL_CAInterface";

struct ServerOptions {
  std::filesystem::path dbDir;  // the db/ folder holding schema/ and demo/
  bool demo = true;             // false: tables and catalogue rows only, no company data
  bool replace = false;         // true: an existing database file of the folder is overwritten
};

// Creates `dir` (if needed) with the account, system, metadata and temp databases. They are built
// in side files and renamed into place only when all are built, so a failure leaves the folder as
// it was (with `replace`, the old databases stay too). Throws std::runtime_error naming the script,
// line and statement that failed, or an existing database file when `replace` is false.
void CreateServerFolder(const std::filesystem::path& dir, const ServerOptions& options);

// "Provider=SQLOLEDB;Data Source=<dir>;Initial Catalog=<catalog>;User ID=sa"
std::string ConnectionString(const std::filesystem::path& dir,
                             const std::string& catalog = kAccountCatalog);

// The databases of a folder: the script folder under db/<part>/ and the catalog it becomes.
struct DatabaseScripts {
  const char* scripts;  // "account", "kitosystem", "kitometa", "tempdb"
  const char* catalog;  // kAccountCatalog, ...
};
const std::vector<DatabaseScripts>& Databases();

// The script files of one database, in the order they run: db/<part>/<scripts>/*.sql by name.
// `part` is "schema" or "demo".
std::vector<std::filesystem::path> ScriptFiles(const std::filesystem::path& dbDir,
                                               const std::string& part,
                                               const std::string& database);

// Runs every statement of `sql` on `db`; throws std::runtime_error with `origin`, the failing
// statement and SQLite's message.
void RunScript(sqlite3* db, const std::string& sql, const std::string& origin);

}  // namespace server
