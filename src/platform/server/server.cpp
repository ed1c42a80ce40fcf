#include "platform/server/server.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/com/process.h"
#include "platform/com/utf8.h"
#include "platform/db/collation.h"
#include "platform/db/diagnostics.h"
#include "platform/db/handoff.h"
#include "platform/db/tsql/translate.h"
#include "platform/db/tsql/tsql.h"

namespace server {

namespace fs = std::filesystem;

namespace {

// A company is opened by a connection string naming its folder, in which a ';' ends a part, and the
// module takes the folder's path as text, which is UTF-8: a path that breaks either is refused
// before anything is made or opened, with what is wrong with it.
void CheckFolderPath(const fs::path& target) {
  const std::string path = target.string();
  if (!com::utf8::Valid(path))
    throw FolderError(FolderError::kBadPath,
                      "the folder's path " + com::utf8::Shown(path) +
                          " holds bytes that are not UTF-8 text (shown as \\xNN): the company could never be "
                          "opened by it");
  if (path.find(';') != std::string::npos)
    throw FolderError(FolderError::kBadPath,
                      "the folder's path " + path + " holds a ';', which ends a part of the connection string "
                      "that names the folder: the company could never be opened by it");
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#'; }

bool StartsWordAt(const std::string& s, size_t at, const char* word) {
  const size_t n = std::strlen(word);
  if (at + n > s.size() || (at > 0 && IsWordChar(s[at - 1])) || (at + n < s.size() && IsWordChar(s[at + n])))
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
  return true;
}

// Where the comment, quoted text or name starting at `at` ends (`at` itself when none starts).
size_t SkipQuoted(const std::string& s, size_t at) {
  if (s.compare(at, 2, "--") == 0) {
    const size_t eol = s.find('\n', at);
    return eol == std::string::npos ? s.size() : eol;
  }
  if (s.compare(at, 2, "/*") == 0) {
    const size_t end = s.find("*/", at + 2);
    return end == std::string::npos ? s.size() : end + 2;
  }
  const char open = s[at];
  const char close = open == '[' ? ']' : open;
  if (open != '\'' && open != '"' && open != '[') return at;
  for (size_t i = at + 1; i < s.size(); ++i)
    if (s[i] == close) {
      if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
        ++i;  // a doubled quote inside
        continue;
      }
      return i + 1;
    }
  return s.size();
}

// Past the blanks and comments from `at`.
size_t SkipBlanks(const std::string& s, size_t at) {
  for (;;) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    if (s.compare(at, 2, "--") != 0 && s.compare(at, 2, "/*") != 0) return at;
    at = SkipQuoted(s, at);
  }
}

// Past the name (plain, "quoted" or [bracketed]) at `at`.
size_t SkipName(const std::string& s, size_t at) {
  if (at < s.size() && (s[at] == '"' || s[at] == '[')) return SkipQuoted(s, at);
  while (at < s.size() && IsWordChar(s[at])) ++at;
  return at;
}

// The column's name as its definition writes it, without its quotes.
std::string ColumnName(const std::string& definition) {
  const size_t b = SkipBlanks(definition, 0), e = SkipName(definition, b);
  const bool quoted = b < definition.size() && (definition[b] == '"' || definition[b] == '[');
  return quoted ? definition.substr(b + 1, e - b - 2) : definition.substr(b, e - b);
}

// The length of a column definition's text type ("cType nvarchar(30) COLLATE ..."): 0 when the
// definition is no column of char, nchar, varchar or nvarchar with a length.
long DeclaredTextLength(const std::string& definition) {
  size_t i = SkipBlanks(definition, SkipName(definition, SkipBlanks(definition, 0)));
  const size_t type = i;
  while (i < definition.size() && std::isalpha(static_cast<unsigned char>(definition[i]))) ++i;
  std::string name = definition.substr(type, i - type);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name != "char" && name != "nchar" && name != "varchar" && name != "nvarchar") return 0;
  i = SkipBlanks(definition, i);
  if (i >= definition.size() || definition[i] != '(') return 0;
  return std::atol(definition.c_str() + i + 1);
}

// The script with each text column of a fixed length of its CREATE TABLE statements given the
// dialect's length CHECK, so that a longer value is refused at the insert or update as SQL Server
// refuses it (tables the dialect creates get the same CHECK).
std::string WithLengthChecks(const std::string& script) {
  std::string out;
  out.reserve(script.size() + script.size() / 2);
  size_t i = 0;
  while (i < script.size()) {
    const size_t quoted = SkipQuoted(script, i);
    if (quoted != i) {
      out.append(script, i, quoted - i);
      i = quoted;
      continue;
    }
    if (!StartsWordAt(script, i, "CREATE")) {
      out += script[i++];
      continue;
    }
    size_t j = i + 6;
    while (j < script.size() && std::isspace(static_cast<unsigned char>(script[j]))) ++j;
    if (!StartsWordAt(script, j, "TABLE")) {
      out += script[i++];
      continue;
    }
    // The name up to the definitions: a table made "AS SELECT" has none of its own.
    const size_t open = script.find('(', j);
    bool asSelect = false;
    for (size_t w = j + 5; w < open && open != std::string::npos; ++w) asSelect = asSelect || StartsWordAt(script, w, "AS");
    if (open == std::string::npos || asSelect) {
      out += script[i++];
      continue;
    }
    out.append(script, i, open + 1 - i);
    // The definitions: split at the commas outside parentheses, quotes and comments.
    size_t from = open + 1, k = from;
    int depth = 0;
    for (; k < script.size(); ++k) {
      const size_t skipped = SkipQuoted(script, k);
      if (skipped != k) {
        k = skipped - 1;
        continue;
      }
      const char c = script[k];
      if (c == '(') {
        ++depth;
      } else if ((c == ',' && depth == 0) || (c == ')' && depth-- == 0)) {
        const std::string definition = script.substr(from, k - from);
        out += definition;
        if (const long length = DeclaredTextLength(definition); length > 0)
          out += " " + db::tsql::LengthCheck(ColumnName(definition), length);
        out += c;
        from = k + 1;
        if (c == ')') break;
      }
    }
    if (k >= script.size()) out.append(script, from, std::string::npos);  // unclosed: SQLite says so
    i = k + 1;
  }
  return out;
}

class Db {
 public:
  explicit Db(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot create " + file.string() + ": " + message);
    }
    db::RegisterCollation(db_);
    // The length CHECKs call the dialect's functions as soon as the demo rows go in.
    db::tsql::RegisterRuntime(db_);
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Builds one database from its schema (and demo) scripts into `file` of a folder being built.
void BuildDatabase(const fs::path& file, const std::string& scripts, const ServerOptions& options) {
  Db db(file);
  // A throw-away folder being filled: nothing to protect until it is renamed into place.
  RunScript(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", "set-up");
  for (const auto& file : ScriptFiles(options.dbDir, "schema", scripts))
    RunScript(db.get(), WithLengthChecks(ReadFile(file)), file.string());
  if (options.demo)
    for (const auto& file : ScriptFiles(options.dbDir, "demo", scripts))
      RunScript(db.get(), ReadFile(file), file.string());
  RunScript(db.get(), "COMMIT;", "set-up");
}

// The folder as one absolute name without a trailing separator: its parent and name are what the
// side and backup folders are named after.
fs::path Normal(const fs::path& dir) {
  fs::path p = fs::absolute(dir).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();
  return p;
}

// An open folder with an advisory lock on it (flock): shared while a process uses the folder,
// exclusive while one replaces it. The lock goes with the process, so a killed holder leaves none.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Opened() const { return fd_ >= 0; }
  // False when another process holds a lock that excludes this one.
  bool Try(int how) { return ::flock(fd_, how | LOCK_NB) == 0; }
  // The name still leads to the locked folder (it was not renamed away in the meantime).
  bool Still(const fs::path& dir) const {
    struct stat a {}, b {};
    return ::fstat(fd_, &a) == 0 && ::stat(dir.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
  }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string SidePrefix(const fs::path& target) { return "." + target.filename().string() + ".new-"; }

// Side folders of creators that died before renaming theirs into place.
void RemoveAbandonedSideFolders(const fs::path& target) {
  const std::string prefix = SidePrefix(target);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    int pid = std::atoi(name.c_str() + prefix.size());
    if (pid == static_cast<int>(::getpid()) || com::ProcessEnded(pid)) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

fs::path BackupName(const fs::path& target) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path backup = target;
  backup += std::string(".backup-") + stamp;
  for (int n = 2; fs::exists(backup); ++n) {
    backup = target;
    backup += std::string(".backup-") + stamp + "-" + std::to_string(n);
  }
  return backup;
}

fs::path DatabaseFile(const fs::path& dir, const DatabaseScripts& database) {
  return dir / (std::string(database.catalog) + ".db");
}

// sqlite3_exec's callback for a query of one count.
int CountOf(void* out, int columns, char** values, char**) {
  if (columns > 0 && values[0]) *static_cast<int*>(out) = std::atoi(values[0]);
  return 0;
}

// Why this process may not write `path` (the system's reason); "read-only" when it does not say.
std::string WriteRefusal(const fs::path& path) {
  if (::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  return "read-only";
}

// Every database of a company folder opens and its schema reads, so that a damaged one is refused
// by its name before the login rather than failing in the middle of start-up. The connections,
// their schemas read, are kept for the first connection or store of each file (db/handoff.h),
// which would otherwise read and parse the same schema again; the files kept are returned.
std::vector<std::string> CheckDatabases(const fs::path& dir) {
  std::vector<std::pair<std::string, sqlite3*>> checked;
  struct CloseUnkept {
    std::vector<std::pair<std::string, sqlite3*>>& handles;
    ~CloseUnkept() {
      for (auto& [file, db] : handles) sqlite3_close(db);
    }
  } closeUnkept{checked};
  for (const auto& database : Databases()) {
    fs::path file = DatabaseFile(dir, database);
    if (!fs::exists(file))
      throw FolderError(FolderError::kDamaged, file.string() + " is missing");
    // SQLite takes an empty file for a new database and would write one into it at the first
    // connection's set-up: refused here, before anything opens it.
    std::error_code sizeError;
    if (fs::file_size(file, sizeError) == 0 && !sizeError)
      throw FolderError(FolderError::kDamaged, file.string() + " is empty (0 bytes): it holds no database");
    sqlite3* db = nullptr;
    std::string message;
    int tables = 0;
    // Whoever takes the connection uses it from one thread at a time (db/handoff.h).
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      message = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
      // Another portal at work on the company may hold the file a moment (a checkpoint of its
      // log): that is waited for as any statement waits, not taken for damage.
      sqlite3_busy_timeout(db, db::DefaultBusyTimeout());
      if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", CountOf, &tables, nullptr) !=
          SQLITE_OK)
        message = sqlite3_errmsg(db);
    }
    checked.emplace_back(file.string(), db);
    // The engine's words may quote the damaged file's own bytes (a malformed schema's text).
    if (!message.empty())
      throw FolderError(FolderError::kDamaged, "cannot read " + file.string() + ": " + com::utf8::Printable(message));
    // A database without tables (an empty file SQLite has written a header into) is no company's.
    if (tables == 0)
      throw FolderError(FolderError::kDamaged, file.string() + " holds no tables: it is no company database");
    if (sqlite3_db_readonly(db, "main") == 1)
      throw FolderError(FolderError::kReadOnly, "cannot write " + file.string() + ": " + WriteRefusal(file));
  }
  std::vector<std::string> kept;
  for (auto& [file, db] : checked) {
    db::KeepHandle(file, db);
    kept.push_back(file);
  }
  checked.clear();
  return kept;
}

}  // namespace

const std::vector<DatabaseScripts>& Databases() {
  static const std::vector<DatabaseScripts> databases = {
      {"kitosystem", kSystemCatalog},
      {"kitometa", kMetaCatalog},
      {"tempdb", kTempCatalog},
      {"account", kAccountCatalog},
  };
  return databases;
}

std::vector<fs::path> ScriptFiles(const fs::path& dbDir, const std::string& part,
                                  const std::string& database) {
  std::vector<fs::path> files;
  fs::path folder = dbDir / part / database;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

void RunScript(sqlite3* db, const std::string& sql, const std::string& origin) {
  const char* next = sql.c_str();
  while (*next) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, next, -1, &statement, &tail);
    if (rc == SQLITE_OK && statement) {
      while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
      std::string text(next, tail && tail > next ? tail - next : std::min<size_t>(200, strlen(next)));
      std::string message = sqlite3_errmsg(db);
      sqlite3_finalize(statement);
      // The line of the failing statement helps more than the statement alone in a long script.
      int line = 1 + static_cast<int>(std::count(sql.c_str(), next, '\n'));
      while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) {
        if (text.front() == '\n') ++line;
        text.erase(0, 1);
      }
      throw std::runtime_error(origin + ":" + std::to_string(line) + ": " + message + "\n  in: " +
                               text.substr(0, 300));
    }
    sqlite3_finalize(statement);
    if (!tail || tail == next) break;
    next = tail;
  }
}

fs::path CreateServerFolder(const fs::path& dir, const ServerOptions& options) {
  if (!fs::is_directory(options.dbDir / "schema"))
    throw std::runtime_error("no schema scripts under " + options.dbDir.string());
  const fs::path target = Normal(dir);
  CheckFolderPath(target);
  fs::create_directories(target.parent_path());
  RemoveAbandonedSideFolders(target);

  // An existing folder is locked for the whole replacement: no process may open it meanwhile.
  FolderLock old(target);
  bool company = false;
  if (old.Opened()) {
    if (!old.Try(LOCK_EX) || !old.Still(target))
      throw FolderError(FolderError::kInUse,
                        target.string() + " is in use by another process (open, or being created)");
    company = HoldsCompany(target);
    if (company && !options.replace)
      throw FolderError(FolderError::kHoldsCompany, target.string() + " already holds a company");
    if (!company && !fs::is_empty(target))
      throw FolderError(FolderError::kNotEmpty,
                        target.string() + " is not empty and holds no company");
  }

  const fs::path side =
      target.parent_path() / (SidePrefix(target) + std::to_string(static_cast<long>(::getpid())));
  try {
    fs::remove_all(side);
    fs::create_directory(side);
    for (const auto& database : Databases())
      BuildDatabase(DatabaseFile(side, database), database.scripts, options);
    // The folder stands in for the suite's installation too: the module prints its grids through
    // the report templates under rep/ of that path.
    if (fs::is_directory(options.dbDir / "rep"))
      fs::copy(options.dbDir / "rep", side / "rep", fs::copy_options::recursive);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(side, ignored);
    throw;
  }

  fs::path backup;
  if (company) {
    backup = BackupName(target);
    fs::rename(target, backup);
  }
  // One rename switches the folder in: it fails when another creator's folder got there first.
  std::error_code ec;
  fs::rename(side, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(side, ignored);
    if (!backup.empty()) fs::rename(backup, target, ignored);
    if (ec == std::errc::directory_not_empty || ec == std::errc::file_exists)
      throw FolderError(FolderError::kHoldsCompany,
                        target.string() + " was created by another process meanwhile");
    throw fs::filesystem_error("cannot move the new company into place", side, target, ec);
  }
  return backup;
}

bool HoldsCompany(const fs::path& dir) {
  for (const auto& database : Databases())
    if (fs::exists(DatabaseFile(dir, database))) return true;
  return false;
}

FolderUse::FolderUse(const fs::path& dir) {
  const fs::path target = Normal(dir);
  CheckFolderPath(target);
  // A folder renamed away between opening and locking it is looked up again, a few times.
  for (int attempt = 0; attempt < 3; ++attempt) {
    FolderLock lock(target);
    if (!lock.Opened() || !HoldsCompany(target))
      throw FolderError(FolderError::kNoCompany, "no company in " + target.string());
    if (!lock.Try(LOCK_SH))
      throw FolderError(FolderError::kInUse,
                        target.string() + " is being created or replaced by another process");
    if (!lock.Still(target)) continue;
    // A session writes beside its databases (their journals, the module's files and settings):
    // a folder it may not write is refused by its name rather than failing at the first write.
    if (::access(target.c_str(), W_OK) != 0)
      throw FolderError(FolderError::kReadOnly, "cannot write in " + target.string() + ": " + WriteRefusal(target));
    kept_ = CheckDatabases(target);
    fd_ = lock.Release();
    return;
  }
  throw FolderError(FolderError::kInUse,
                    target.string() + " is being created or replaced by another process");
}

FolderUse::~FolderUse() {
  for (const auto& file : kept_) db::CloseKeptHandle(file);
  if (fd_ >= 0) ::close(fd_);
}

std::string ConnectionString(const fs::path& dir, const std::string& catalog) {
  return "Provider=SQLOLEDB;Data Source=" + dir.string() + ";Initial Catalog=" + catalog +
         ";User ID=sa";
}

}  // namespace server
