#include "platform/server/server.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/db/collation.h"

namespace server {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Builds one database from its schema (and demo) scripts into the side file `side`.
void BuildDatabase(const fs::path& side, const std::string& scripts, const ServerOptions& options) {
  fs::remove(side);
  Db db(side);
  // A throw-away file being filled: nothing to protect until it is renamed into place.
  RunScript(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", "set-up");
  for (const auto& file : ScriptFiles(options.dbDir, "schema", scripts))
    RunScript(db.get(), ReadFile(file), file.string());
  if (options.demo)
    for (const auto& file : ScriptFiles(options.dbDir, "demo", scripts))
      RunScript(db.get(), ReadFile(file), file.string());
  RunScript(db.get(), "COMMIT;", "set-up");
}

fs::path SideFile(const fs::path& target) {
  fs::path side = target;
  side += ".building";
  return side;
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

void CreateServerFolder(const fs::path& dir, const ServerOptions& options) {
  if (!fs::is_directory(options.dbDir / "schema"))
    throw std::runtime_error("no schema scripts under " + options.dbDir.string());
  fs::create_directories(dir);
  std::vector<fs::path> targets;
  for (const auto& database : Databases()) {
    targets.push_back(dir / (std::string(database.catalog) + ".db"));
    if (!options.replace && fs::exists(targets.back()))
      throw std::runtime_error(targets.back().string() + " already exists");
  }
  // Every database is built beside its place first; only when all are built do they replace what
  // the folder held, so a failing script leaves the folder as it was.
  try {
    for (size_t i = 0; i < targets.size(); ++i)
      BuildDatabase(SideFile(targets[i]), Databases()[i].scripts, options);
  } catch (...) {
    std::error_code ignored;
    for (const auto& target : targets) fs::remove(SideFile(target), ignored);
    throw;
  }
  for (const auto& target : targets) fs::rename(SideFile(target), target);
}

std::string ConnectionString(const fs::path& dir, const std::string& catalog) {
  return "Provider=SQLOLEDB;Data Source=" + dir.string() + ";Initial Catalog=" + catalog +
         ";User ID=sa";
}

}  // namespace server
