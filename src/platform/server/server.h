// The folder that plays the database server: one SQLite file per database, built from the
// schema and demo scripts under db/. Tests, the portal and scripts/newdb create folders here.
#pragma once

#include <filesystem>
#include <stdexcept>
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
  bool replace = false;         // true: a company already in the folder is moved aside first
};

// Why a folder cannot be created or opened.
class FolderError : public std::runtime_error {
 public:
  enum Reason {
    kHoldsCompany,  // creation: the folder holds a company and `replace` was not given
    kNotEmpty,      // creation: the folder holds other files, no company
    kInUse,         // another process has the folder open, or is creating it
    kNoCompany,     // opening: no company in the folder (or no folder)
    kDamaged,       // opening: a database of the folder cannot be read, or is none
    kReadOnly,      // opening: the folder or a database of it cannot be written by this process
    kBadPath,       // either: the folder's path holds a ';' or bytes that are not UTF-8
  };
  FolderError(Reason reason, const std::string& what) : std::runtime_error(what), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

// Creates the company folder `dir` with the account, system, metadata and temp databases. The new
// folder is built complete in a hidden folder beside `dir` and then renamed into place, so a failing
// script leaves nothing, and no journal of an earlier company can mix with the new databases.
// A folder that holds a company is refused (kHoldsCompany) unless `replace`: then, unless another
// process has it open (kInUse), it is renamed to the dated backup "<dir>.backup-YYYYMMDD-HHMMSS"
// first, and that path is returned (empty otherwise). Two processes creating one folder at once:
// one succeeds, the other gets kHoldsCompany or kInUse. Script failures throw std::runtime_error
// naming the script, line and statement. A path the company could not be opened by is refused
// first (kBadPath): a ';' ends a part of the connection string that names the folder, and the
// module takes the folder's path as text, which is UTF-8.
std::filesystem::path CreateServerFolder(const std::filesystem::path& dir,
                                         const ServerOptions& options);

// True when `dir` holds a database of a company (any of the files of Databases()).
bool HoldsCompany(const std::filesystem::path& dir);

// The use of a company folder by a process that has it open: creation and replacement refuse a
// folder in use. Opening checks that every database can be read (kDamaged names the file and
// SQLite's message, or says that the file is empty or holds no tables) and that the folder and its
// databases can be written (kReadOnly names the path and the system's reason); nothing is written
// to a refused file. A missing company is kNoCompany, a folder being created or replaced kInUse, a
// path no connection string can name kBadPath.
// The use ends with the object (or the process); the checked connections that the suite's stores
// did not take close with it.
class FolderUse {
 public:
  explicit FolderUse(const std::filesystem::path& dir);
  ~FolderUse();
  FolderUse(const FolderUse&) = delete;
  FolderUse& operator=(const FolderUse&) = delete;

 private:
  int fd_ = -1;
  std::vector<std::string> kept_;  // files whose checked connection waits for its store
};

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
