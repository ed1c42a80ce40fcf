#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/handoff.h"
#include "platform/db/tsql/tsql.h"
#include "platform/server/server.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const std::string& name) {
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 ("morvane-schema-" + std::to_string(::getpid()) + "-" + name + "-" +
                  std::to_string(counter++));
  fs::remove_all(dir);
  return dir;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A read connection on one database of a server folder, with the others attached by name.
class Conn {
 public:
  explicit Conn(const fs::path& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
        << file;
    db::RegisterCollation(db_);
    // The length CHECKs call the dialect's functions, as on every connection of the system.
    db::tsql::RegisterRuntime(db_);
  }
  ~Conn() { sqlite3_close(db_); }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  sqlite3* get() const { return db_; }

  // Rows of a query, every value as text ("NULL" for null).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << "\n  in: " << sql;
      return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* text = sqlite3_column_text(st, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(st);
    return rows;
  }
  std::string Value(const std::string& sql) const {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
  }
  int Exec(const std::string& sql) const {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
};

// One demo folder for the read-only tests of the suite.
class DemoFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(FreshDir("demo"));
    server::ServerOptions options;
    options.dbDir = MORVANE_DB_DIR;
    server::CreateServerFolder(*dir_, options);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  static fs::path File(const std::string& catalog) { return *dir_ / (catalog + ".db"); }
  static fs::path* dir_;
};
fs::path* DemoFolder::dir_ = nullptr;

}  // namespace

#ifdef MORVANE_SANITIZE_BUILD
constexpr long kCreateBudgetMs = 10000;  // the sanitizers make every step several times slower
#else
constexpr long kCreateBudgetMs = 2000;
#endif

namespace {

// A company folder holds its databases and the report templates, nothing left over from creation
// (a side folder, a journal).
void ExpectOnlyTheCompany(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename() != "rep") {
      EXPECT_EQ(entry.path().extension(), ".db") << "left over: " << entry.path();
    }
  EXPECT_TRUE(fs::exists(dir / "rep" / "catitle.rep"));
  EXPECT_TRUE(fs::exists(dir / "rep" / "catail.rep"));
}

}  // namespace

TEST(ServerFolder, CreatesEveryDatabaseQuicklyAndRefusesToOverwrite) {
  fs::path dir = FreshDir("create");
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  auto start = std::chrono::steady_clock::now();
  server::CreateServerFolder(dir, options);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), kCreateBudgetMs);
  for (const auto& database : server::Databases())
    EXPECT_TRUE(fs::exists(dir / (std::string(database.catalog) + ".db"))) << database.catalog;
  EXPECT_EQ(server::ConnectionString(dir),
            "Provider=SQLOLEDB;Data Source=" + dir.string() +
                ";Initial Catalog=cadata_001;User ID=sa");

  EXPECT_THROW(server::CreateServerFolder(dir, options), std::runtime_error);
  options.replace = true;
  options.demo = false;
  fs::path backup = server::CreateServerFolder(dir, options);
  {
    Conn old(backup / "cadata_001.db");
    EXPECT_EQ(old.Value("select count(*) from inventory"), "20");
  }
  fs::remove_all(backup);
  {
    Conn account(dir / "cadata_001.db");
    EXPECT_EQ(account.Value("select count(*) from inventory"), "0");
    // The catalogue comes with the tables, not with the company.
    EXPECT_NE(account.Value("select count(*) from pl_co_Error_Hint"), "0");
    EXPECT_NE(account.Value("select count(*) from accinformation where cSysID = 'CA'"), "0");
  }
  ExpectOnlyTheCompany(dir);
  fs::remove_all(dir);
}

TEST(ServerFolder, FailingScriptLeavesNoDatabaseAndNamesTheStatement) {
  fs::path scripts = FreshDir("badscripts");
  fs::create_directories(scripts / "schema" / "account");
  std::ofstream(scripts / "schema" / "account" / "10_bad.sql")
      << "CREATE TABLE t (a int);\n\nINSERT INTO nowhere VALUES (1);\n";
  fs::path dir = FreshDir("bad");
  server::ServerOptions options;
  options.dbDir = scripts;
  try {
    server::CreateServerFolder(dir, options);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("10_bad.sql:3"), std::string::npos) << what;
    EXPECT_NE(what.find("nowhere"), std::string::npos) << what;
  }
  EXPECT_FALSE(fs::exists(dir / "cadata_001.db"));
  EXPECT_FALSE(fs::exists(dir / "cadata_001.db.building"));
  EXPECT_FALSE(fs::exists(dir / "kitosystem.db"));

  // Replacing a working folder with a failing script keeps the working databases.
  server::ServerOptions good;
  good.dbDir = MORVANE_DB_DIR;
  server::CreateServerFolder(dir, good);
  options.replace = true;
  EXPECT_THROW(server::CreateServerFolder(dir, options), std::runtime_error);
  {
    Conn account(dir / "cadata_001.db");
    EXPECT_EQ(account.Value("select count(*) from inventory"), "20");
  }
  ExpectOnlyTheCompany(dir);
  fs::remove_all(dir);
  fs::remove_all(scripts);
}

namespace {

server::ServerOptions DemoOptions(bool replace = false) {
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  options.replace = replace;
  return options;
}

// Side folders of creators left in the parent of `dir`.
std::vector<fs::path> SideFolders(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir.parent_path()))
    if (entry.path().filename().string().rfind("." + dir.filename().string() + ".new-", 0) == 0)
      out.push_back(entry.path());
  return out;
}

// Every file of a folder with its size and a hash of its bytes (none for a folder that is not there).
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    files[fs::relative(entry.path(), dir).string()] =
        std::to_string(b.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(b));
  }
  return files;
}

// The reason a folder operation refused, or -1 when it did not.
int Refusal(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const server::FolderError& e) {
    return e.reason();
  }
  return -1;
}

}  // namespace

// A session killed while it had the account database open leaves its journal (-wal, -shm) beside
// it. Replacing the company moves the journal aside with it, and the new folder opens cleanly.
TEST(ServerFolder, ReplacingMovesTheOldCompanyWithItsJournalToABackup) {
  fs::path dir = FreshDir("replace");
  EXPECT_TRUE(server::CreateServerFolder(dir, DemoOptions()).empty());
  pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "cadata_001.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    db::RegisterCollation(db);
    int rc = sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; CREATE VIEW CaQ_killed AS SELECT 1 AS a;"
                          "DELETE FROM inventory WHERE rowid % 2 = 0;",
                          nullptr, nullptr, nullptr);
    _exit(rc == SQLITE_OK ? 0 : 1);  // killed: no close, no checkpoint
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(fs::exists(dir / "cadata_001.db-wal"));

  fs::path backup = server::CreateServerFolder(dir, DemoOptions(true));
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(backup.parent_path(), dir.parent_path());
  EXPECT_EQ(backup.filename().string().rfind(dir.filename().string() + ".backup-", 0), 0u) << backup;
  ExpectOnlyTheCompany(dir);
  EXPECT_NO_THROW(server::FolderUse use(dir));
  {
    Conn fresh(dir / "cadata_001.db");
    EXPECT_EQ(fresh.Value("select count(*) from inventory"), "20");
    Conn old(backup / "cadata_001.db");  // the killed session's work is in the backup
    EXPECT_EQ(old.Value("select count(*) from inventory"), "10");
    EXPECT_EQ(old.Value("select a from CaQ_killed"), "1");
  }
  EXPECT_TRUE(SideFolders(dir).empty());
  fs::remove_all(dir);
  fs::remove_all(backup);
}

TEST(ServerFolder, CreationRefusesAndLeavesTheFolderAsItWas) {
  struct Case {
    const char* name;
    bool company;        // the folder holds the demo company beforehand
    bool inUse;          // a user has it open
    bool replace;
    int reason;
  } cases[] = {
      {"a company, no replace", true, false, false, server::FolderError::kHoldsCompany},
      {"a company in use", true, true, true, server::FolderError::kInUse},
      {"other files", false, false, true, server::FolderError::kNotEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = FreshDir("refuse");
    if (c.company) {
      server::CreateServerFolder(dir, DemoOptions());
    } else {
      fs::create_directories(dir);
      std::ofstream(dir / "notes.txt") << "mine";
    }
    {
      std::unique_ptr<server::FolderUse> use;
      if (c.inUse) use = std::make_unique<server::FolderUse>(dir);
      EXPECT_EQ(Refusal([&] { server::CreateServerFolder(dir, DemoOptions(c.replace)); }), c.reason);
    }
    if (c.company) {
      Conn account(dir / "cadata_001.db");
      EXPECT_EQ(account.Value("select count(*) from inventory"), "20");
    } else {
      EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    }
    EXPECT_TRUE(SideFolders(dir).empty());
    std::vector<fs::path> siblings;
    for (const auto& entry : fs::directory_iterator(dir.parent_path()))
      if (entry.path().filename().string().rfind(dir.filename().string() + ".", 0) == 0)
        siblings.push_back(entry.path());
    EXPECT_TRUE(siblings.empty()) << siblings[0];
    fs::remove_all(dir);
  }
}

// A database another portal holds a moment (here: exclusively, as a checkpoint of its log may) is
// waited for at the opening, not refused as damaged.
TEST(ServerFolder, OpeningWaitsForADatabaseHeldAMoment) {
  fs::path dir = FreshDir("held");
  server::CreateServerFolder(dir, DemoOptions());
  auto holder = std::make_unique<Conn>(dir / "cadata_001.db");
  ASSERT_EQ(sqlite3_exec(holder->get(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; "
                                        "UPDATE CA_cbsys SET iStep = iStep; COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(server::FolderUse use(dir));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  release.join();
  fs::remove_all(dir);
}

TEST(ServerFolder, OpeningRefusesAMissingOrDamagedCompany) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    int reason;
    const char* named;  // in the message
  } cases[] = {
      {"no folder", [](const fs::path& d) { fs::remove_all(d); }, server::FolderError::kNoCompany, ""},
      {"empty folder",
       [](const fs::path& d) {
         fs::remove_all(d);
         fs::create_directories(d);
       },
       server::FolderError::kNoCompany, ""},
      {"account database overwritten",
       [](const fs::path& d) { std::ofstream(d / "cadata_001.db") << std::string(8192, 'x'); },
       server::FolderError::kDamaged, "cadata_001.db"},
      {"temp database overwritten",
       [](const fs::path& d) { std::ofstream(d / "tempdb.db") << std::string(8192, 'x'); },
       server::FolderError::kDamaged, "tempdb.db"},
      {"system database missing", [](const fs::path& d) { fs::remove(d / "kitosystem.db"); },
       server::FolderError::kDamaged, "kitosystem.db"},
      // SQLite would take an empty file for a new database and write one into it.
      {"account database empty",
       [](const fs::path& d) { fs::resize_file(d / "cadata_001.db", 0); },
       server::FolderError::kDamaged, "cadata_001.db is empty"},
      // What such a file becomes once something has opened it for writing: a database of no tables.
      {"account database without tables",
       [](const fs::path& d) {
         fs::remove(d / "cadata_001.db");
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((d / "cadata_001.db").c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
         ASSERT_GT(fs::file_size(d / "cadata_001.db"), 0u);
       },
       server::FolderError::kDamaged, "cadata_001.db holds no tables"},
      // A sound header over a schema that no longer parses.
      {"account schema damaged",
       [](const fs::path& d) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((d / "cadata_001.db").c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db,
                                "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = 'create table inventory(' "
                                "WHERE name = 'inventory'",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       },
       server::FolderError::kDamaged, "cadata_001.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = FreshDir("open");
    server::CreateServerFolder(dir, DemoOptions());
    c.spoil(dir);
    const auto before = Contents(dir);
    try {
      server::FolderUse use(dir);
      ADD_FAILURE() << "opened";
    } catch (const server::FolderError& e) {
      EXPECT_EQ(e.reason(), c.reason) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    // Refused untouched: no file written, grown or added.
    EXPECT_EQ(Contents(dir), before);
    // A refused folder keeps no connection of its check open.
    for (const auto& database : server::Databases())
      EXPECT_EQ(db::TakeHandle((dir / (std::string(database.catalog) + ".db")).string()), nullptr);
    fs::remove_all(dir);
  }
}

// A folder or a database this process may not write is refused by its path and the system's reason.
// The check runs in a child as another user than root, whom no permission stops.
TEST(ServerFolder, OpeningRefusesWhatItMayNotWrite) {
  using P = fs::perms;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> restrict;
    std::string named;  // in the message, with the reason
  } cases[] = {
      {"read-only folder",
       [](const fs::path& d) { fs::permissions(d, P::owner_read | P::owner_exec | P::group_read | P::group_exec |
                                                       P::others_read | P::others_exec); },
       "cannot write in "},
      {"read-only account database",
       [](const fs::path& d) {
         fs::permissions(d, P::all);
         for (const auto& database : server::Databases())
           fs::permissions(d / (std::string(database.catalog) + ".db"),
                           P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read |
                               P::others_write);
         fs::permissions(d / "cadata_001.db", P::owner_read | P::group_read | P::others_read);
       },
       "cannot write "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = FreshDir("readonly");
    server::CreateServerFolder(dir, DemoOptions());
    c.restrict(dir);
    const auto before = Contents(dir);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      std::string report;
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        report = "no other user";
      } else {
        try {
          server::FolderUse use(dir);
          report = "opened";
        } catch (const server::FolderError& e) {
          report = std::to_string(e.reason()) + " " + e.what();
        }
      }
      (void)!write(out[1], report.data(), report.size());
      _exit(0);
    }
    close(out[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    if (report == "no other user") GTEST_SKIP() << "cannot run the check as another user";
    EXPECT_EQ(report.rfind(std::to_string(server::FolderError::kReadOnly) + " ", 0), 0u) << report;
    const fs::path refused = c.named == "cannot write in " ? dir : dir / "cadata_001.db";
    EXPECT_NE(report.find(c.named + refused.string() + ": Permission denied"), std::string::npos) << report;
    EXPECT_EQ(Contents(dir), before);
    fs::permissions(dir, P::all);
    fs::remove_all(dir);
  }
}

// The check's connection to each database, its schema read, waits for the first store of that file
// (by any spelling of its path) and is taken once; those nobody took close with the use.
TEST(ServerFolder, OpeningKeepsEachCheckedConnectionForItsStore) {
  fs::path dir = FreshDir("handoff");
  server::CreateServerFolder(dir, DemoOptions());
  auto file = [&](const char* catalog) { return (dir / (std::string(catalog) + ".db")).string(); };
  {
    server::FolderUse use(dir);
    sqlite3* account = db::TakeHandle((dir / "." / "cadata_001.db").string());
    ASSERT_NE(account, nullptr);
    int schemaBytes = 0, highwater = 0;
    ASSERT_EQ(sqlite3_db_status(account, SQLITE_DBSTATUS_SCHEMA_USED, &schemaBytes, &highwater, 0), SQLITE_OK);
    EXPECT_GT(schemaBytes, 100000);  // the account schema is parsed already
    db::RegisterCollation(account);  // as a store does
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(account, "SELECT count(*) FROM inventory", -1, &st, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
    sqlite3_finalize(st);
    sqlite3_close(account);
    EXPECT_EQ(db::TakeHandle(file(server::kAccountCatalog)), nullptr);  // taken once
  }
  for (const auto& database : server::Databases()) EXPECT_EQ(db::TakeHandle(file(database.catalog)), nullptr);
  fs::remove_all(dir);
}

// Several processes creating one folder at the same moment: one company, the others refused.
TEST(ServerFolder, TwoCreatorsAtOnceMakeOneCompany) {
  fs::path dir = FreshDir("race");
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 3; ++i) {
    pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all start together
      int code = 2;
      try {
        server::CreateServerFolder(dir, DemoOptions());
        code = 0;
      } catch (const server::FolderError& e) {
        code = e.reason() == server::FolderError::kHoldsCompany ||
                       e.reason() == server::FolderError::kInUse
                   ? 1
                   : 3;
      } catch (...) {
      }
      _exit(code);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // end of file: every child reads and goes
  std::map<int, int> outcomes;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ++outcomes[WIFEXITED(status) ? WEXITSTATUS(status) : -1];
  }
  EXPECT_EQ(outcomes[0], 1);
  EXPECT_EQ(outcomes[1], 2);
  EXPECT_NO_THROW(server::FolderUse use(dir));
  EXPECT_TRUE(SideFolders(dir).empty());
  fs::remove_all(dir);
}

// A creator killed half-way leaves its side folder; the next creation clears it away.
TEST(ServerFolder, SideFolderOfADeadCreatorIsRemoved) {
  fs::path dir = FreshDir("abandoned");
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  fs::path side = dir.parent_path() / ("." + dir.filename().string() + ".new-" + std::to_string(child));
  fs::create_directories(side);
  std::ofstream(side / "cadata_001.db") << "half";
  server::CreateServerFolder(dir, DemoOptions());
  EXPECT_FALSE(fs::exists(side));
  fs::remove_all(dir);
}

namespace {

// Every table and column that the module's SQL names exists, in the database named.
TEST_F(DemoFolder, EveryNamedColumnExists) {
  std::ifstream list(fs::path(MORVANE_SOURCE_DIR) / "tests" / "schema" / "columns.txt");
  ASSERT_TRUE(list) << "columns.txt";
  std::map<std::string, std::unique_ptr<Conn>> conns;
  std::map<std::string, std::set<std::string>> columns;  // "db.table" -> columns, lower-case
  std::string line;
  int checked = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string table, column;
    fields >> table >> column;
    std::string catalog = server::kAccountCatalog;
    if (auto dot = table.find(".."); dot != std::string::npos) {
      catalog = table.substr(0, dot);
      table = table.substr(dot + 2);
    }
    std::string key = catalog + "." + Lower(table);
    if (!columns.count(key)) {
      if (!conns.count(catalog)) conns[catalog] = std::make_unique<Conn>(File(catalog));
      auto& set = columns[key];
      for (const auto& row : conns[catalog]->Rows("select name from pragma_table_info('" + table + "')"))
        set.insert(Lower(row[0]));
      EXPECT_FALSE(set.empty()) << "no table or view " << catalog << ".." << table;
    }
    if (!column.empty() && !columns[key].empty()) {
      EXPECT_TRUE(columns[key].count(Lower(column))) << catalog << ".." << table << " has no " << column;
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// Every text column compares as the suite's server does, and every view compiles.
TEST_F(DemoFolder, TextColumnsUseTheCollationAndViewsCompile) {
  for (const auto& database : server::Databases()) {
    Conn conn(File(database.catalog));
    for (const auto& object : conn.Rows("select name, type from sqlite_master where type in ('table','view') and name not like 'sqlite_%'")) {
      const std::string& name = object[0];
      auto cols = conn.Rows("select name, type from pragma_table_info('" + name + "')");
      EXPECT_FALSE(cols.empty()) << name;
      if (object[1] == "view") {
        EXPECT_EQ(conn.Exec("select * from \"" + name + "\" limit 1"), SQLITE_OK)
            << name << ": " << sqlite3_errmsg(conn.get());
        continue;
      }
      for (const auto& col : cols) {
        std::string type = Lower(col[1]);
        if (type.find("char") == std::string::npos && type.find("text") == std::string::npos) continue;
        const char* collation = nullptr;
        ASSERT_EQ(sqlite3_table_column_metadata(conn.get(), nullptr, name.c_str(), col[0].c_str(),
                                                nullptr, &collation, nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_STREQ(collation, db::kCollation) << name << "." << col[0];
      }
    }
  }
}

TEST_F(DemoFolder, PeriodsCoverTheYearWithoutGaps) {
  Conn sys(File(server::kSystemCatalog));
  auto rows = sys.Rows(
      "select iId, dBegin, dEnd, date(dBegin, '-1 day') from ua_period where cAcc_id = '001' and "
      "iYear = 2026 order by iId");
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows.front()[1], "2026-01-01");
  EXPECT_EQ(rows.back()[2], "2026-12-31");
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_LE(rows[i][1], rows[i][2]);
    if (i > 0) {
      EXPECT_EQ(rows[i][3], rows[i - 1][2]) << "gap or overlap before period " << i + 1;
    }
  }
  // Text and numbers compare as the module writes them (iYear='2026', iId='12').
  EXPECT_EQ(sys.Value("select dEnd from ua_period where cAcc_id='001' and iYear='2026' and iId='12'"),
            "2026-12-31");
}

TEST_F(DemoFolder, StartDateIsOneUnderAllThreeNames) {
  Conn account(File(server::kAccountCatalog));
  EXPECT_EQ(account.Value("select cValue from accinformation where csysid='ca' and ccaption ='成本系统启用日期'"),
            "2026-01-01");
  EXPECT_EQ(account.Value("select cValue from accinformation where csysid='CA' and cName='dStartDate'"),
            "2026-01-01");
  EXPECT_EQ(account.Value("select cValue from accinformation where csysid='CA' and cName='dCAStartDate'"),
            "2026-01-01");
  // No period is closed yet: the current costing period is 1.
  EXPECT_EQ(account.Value("select ifnull(max(iperiod),0)+1 from gl_mend where bflag_ca=1"), "1");
}

TEST_F(DemoFolder, CollationComparesAsTheServerDoes) {
  Conn account(File(server::kAccountCatalog));
  // Options stored under "CA" are read as 'ca'; trailing blanks do not count.
  EXPECT_NE(account.Value("select count(*) from accinformation where csysid='ca'"), "0");
  EXPECT_EQ(account.Value("select count(*) from InventoryClass where cInvCCode='01 '"), "1");
  EXPECT_EQ(account.Value("select count(*) from accinformation where csysid like 'ca'"),
            account.Value("select count(*) from accinformation where csysid='CA'"));
}

TEST_F(DemoFolder, LengthLimitsAreRefused) {
  Conn temp(File(server::kTempCatalog));
  std::string longText(101, 'x');
  EXPECT_NE(temp.Exec("insert into GL_CAInterface (coutno_id) values ('" + longText + "')"), SQLITE_OK);
  EXPECT_NE(temp.Exec("insert into GL_CAInterface (coutsign) values ('" + longText + "')"), SQLITE_OK);
  EXPECT_EQ(temp.Exec("insert into GL_CAInterface (coutno_id) values ('" + longText.substr(1) + "')"),
            SQLITE_OK);
  EXPECT_EQ(temp.Exec("delete from GL_CAInterface"), SQLITE_OK);
}

// Every text column of a fixed length in every database refuses a longer value at the insert or
// update, with SQL Server's error, as the dialect's own tables do; a value of the length fits, and so
// does one with trailing blanks beyond it. Each column is tried on a row of its table (an existing one
// when there is one, else one inserted), inside a transaction rolled back.
TEST_F(DemoFolder, EveryTextColumnRefusesALongerValue) {
  size_t checked = 0;
  std::vector<std::string> untried;
  for (const auto& database : server::Databases()) {
    Conn conn(File(database.catalog));
    ASSERT_EQ(conn.Exec("BEGIN"), SQLITE_OK);
    for (const auto& table : conn.Rows("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")) {
      const std::string t = "\"" + table[0] + "\"";
      // A row to try the values on, and the NOT NULL columns without a default a new row needs.
      std::string needed, values;
      for (const auto& col : conn.Rows("select name, \"notnull\", dflt_value, pk, type from pragma_table_info('" + table[0] + "')"))
        if (col[1] == "1" && col[2] == "NULL" && !(col[3] == "1" && Lower(col[4]) == "integer")) {
          needed += ", \"" + col[0] + "\"";
          values += ", '1'";
        }
      const bool empty = conn.Value("select count(*) from " + t) == "0";
      for (const auto& col : conn.Rows("select name, type from pragma_table_info('" + table[0] + "')")) {
        const std::string type = Lower(col[1]);
        const size_t open = type.find('(');
        if (type.find("char") == std::string::npos || open == std::string::npos) continue;
        const int length = std::stoi(type.substr(open + 1));
        const std::string name = table[0] + "." + col[0], c = "\"" + col[0] + "\"";
        auto write = [&](const std::string& value) {
          const std::string literal = "'" + value + "'";
          if (!empty)
            return conn.Exec("update " + t + " set " + c + " = " + literal + " where rowid = (select min(rowid) from " + t + ")");
          std::string cols = c, vals = literal;
          if (needed.find(c) == std::string::npos) cols += needed, vals += values;
          else
            for (const auto& col2 : conn.Rows("select name from pragma_table_info('" + table[0] + "') where \"notnull\" = 1 and dflt_value is null and name <> '" + col[0] + "' and not (pk = 1 and lower(type) = 'integer')"))
              cols += ", \"" + col2[0] + "\"", vals += ", '1'";
          return conn.Exec("insert into " + t + " (" + cols + ") values (" + vals + ")");
        };
        ASSERT_EQ(conn.Exec("SAVEPOINT col"), SQLITE_OK);
        // A value of the column's length (in characters, not bytes) must be one the row takes, or the
        // column's other rules (a list of values, a key) decide and the column is not tried here.
        std::string fits;
        for (int i = 0; i < length; ++i) fits += i % 2 ? "x" : "成";
        auto undo = [&] { ASSERT_EQ(conn.Exec("ROLLBACK TO col"), SQLITE_OK); };
        if (write(fits) != SQLITE_OK) {
          untried.push_back(name + " (" + sqlite3_errmsg(conn.get()) + ")");
        } else {
          ++checked;
          undo();
          EXPECT_NE(write(std::string(static_cast<size_t>(length) + 1, 'y')), SQLITE_OK) << name;
          EXPECT_STREQ(sqlite3_errmsg(conn.get()), "String or binary data would be truncated.") << name;
          undo();
          EXPECT_EQ(write(std::string(static_cast<size_t>(length), 'z') + "   "), SQLITE_OK)
              << name << ": " << sqlite3_errmsg(conn.get());
        }
        ASSERT_EQ(conn.Exec("ROLLBACK TO col; RELEASE col"), SQLITE_OK);
      }
    }
    ASSERT_EQ(conn.Exec("ROLLBACK"), SQLITE_OK);
  }
  // Only columns limited to a list of values, or on a row nothing else can take, are left out.
  EXPECT_GT(checked, 500u);
  EXPECT_LE(untried.size(), 10u) << ::testing::PrintToString(untried);
}

// Through the module's own connection, as the module writes: a statement of several rows with one
// too long fails whole with SQL Server's error, an insert as an update; nothing of it is kept.
TEST_F(DemoFolder, AStatementWithOneTooLongValueFailsWhole) {
  db::Connection c;
  c.Open(server::ConnectionString(*dir_));
  c.BeginTrans();
  auto count = [&] { return c.Execute("select count(*) as n from pl_CO_CA_SPDf")->GetField(0L).Value().ToLong(); };
  const long before = count();
  const struct {
    const char* what;
    const char* sql;
  } statements[] = {
      {"insert",
       "insert into pl_CO_CA_SPDf (cType, iPeriod, iamo) select N'结转本期发生加工费', 1, 5 union all "
       "select replicate('k', 101), 1, 6"},
      {"update",
       "update pl_CO_CA_SPDf set cType = cType + N'（已调整）' where iPeriod = 1 or cType = N'结转本期发生加工费'"},
  };
  c.Execute("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo) values (N'结转本期发生加工费', 1, 5)");
  c.Execute("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo) values (N'结转产品入库差异结转产品入库差异结转产品入库差异结转', 1, 7)");
  const std::string kinds = "select cType from pl_CO_CA_SPDf order by ID";
  auto rows = [&] {
    std::string out;
    for (auto rs = c.Execute(kinds); !rs->Eof(); rs->MoveNext()) out += rs->GetField(0L).Value().ToString() + "|";
    return out;
  };
  const std::string kept = rows();
  for (const auto& s : statements) {
    SCOPED_TRACE(s.what);
    try {
      c.Execute(s.sql);
      ADD_FAILURE() << "not refused";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), db::kErrProvider);
      EXPECT_NE(e.Description().find("String or binary data would be truncated."), std::string::npos) << e.Description();
    }
    EXPECT_EQ(rows(), kept);
    EXPECT_EQ(count(), before + 2);
  }
  c.RollbackTrans();
}

// Invariants of the demo company and of the catalogue: each query lists the rows that break one.
TEST_F(DemoFolder, DemoCompanyKeepsItsInvariants) {
  Conn account(File(server::kAccountCatalog));
  struct Invariant {
    const char* name;
    const char* offenders;
  };
  const Invariant invariants[] = {
      {"every bill-of-materials component is an item",
       "select o.ComponentId from bom_opcomponent o left join bas_part p on p.PartId = o.ComponentId "
       "left join inventory i on i.cInvCode = p.InvCode where i.cInvCode is null"},
      {"every bill's parent is a made or outsourced item",
       "select b.ParentId from bom_parent b left join bas_part p on p.PartId = b.ParentId "
       "left join inventory i on i.cInvCode = p.InvCode "
       "where i.cInvCode is null or (i.bSelf = 0 and i.bProxyForeign = 0) or i.bBomMain = 0"},
      {"the version's cost bill names items",
       "select o.ComponentId from pl_CO_bom_opcomponent o left join bas_part p on p.PartId = o.ComponentId "
       "left join inventory i on i.cInvCode = p.InvCode where i.cInvCode is null"},
      {"every account setting names a leaf account",
       "select a from (select cInvCode a from pl_CO_InvCCode union all select cInvQanDifCode from pl_CO_InvCCode "
       "union all select cInvPrcDifCode from pl_CO_InvCCode union all select cInvVerDifCode from pl_CO_InvCCode "
       "union all select cLbrCode from pl_CO_InvCCode union all select cLbrQanDifCode from pl_CO_InvCCode "
       "union all select cLbrPrcDifCode from pl_CO_InvCCode union all select cLbrVerDifCode from pl_CO_InvCCode "
       "union all select fSemiLaborDif from pl_CO_InvCCode union all select cManFixCode from pl_CO_InvCCode "
       "union all select cManFixQanDifCode from pl_CO_InvCCode union all select cManFixPrcDifCode from pl_CO_InvCCode "
       "union all select cManFixVerDifCode from pl_CO_InvCCode union all select fSemiManuFixDif from pl_CO_InvCCode "
       "union all select cManVarCode from pl_CO_InvCCode union all select cManVarQanDifCode from pl_CO_InvCCode "
       "union all select cManVarPrcDifCode from pl_CO_InvCCode union all select cManVarVerDifCode from pl_CO_InvCCode "
       "union all select fSemiManuVarDif from pl_CO_InvCCode union all select cOMCostCode from pl_CO_InvCCode "
       "union all select cOMCostDifCode from pl_CO_InvCCode union all select cOMCostVerDifCode from pl_CO_InvCCode "
       "union all select fSemiOMCostDif from pl_CO_InvCCode union all select cCode from pl_CO_CA_CostCDCode) "
       "where a is not null and a not in (select ccode from code where bend = 1)"},
      {"every expense item of a cost centre has an account",
       "select c.cDeptID, c.cAmoID from CA_CostCD c left join pl_CO_CA_CostCDCode k on k.cDeptID = c.cDeptID "
       "and k.cAmoID = case c.cAmoID when '' then '0' else c.cAmoID end where k.cCode is null"},
      {"every account below the top has its parent account, which is no leaf",
       "select c.ccode from code c where c.igrade > 1 and not exists (select 1 from code p "
       "where p.ccode = substr(c.ccode, 1, length(c.ccode) - 2) and p.igrade = c.igrade - 1 and p.bend = 0)"},
      {"every parent account has a leaf below it",
       "select p.ccode from code p where p.bend = 0 and not exists (select 1 from code c "
       "where c.ccode like p.ccode || '%' and c.bend = 1)"},
      {"items belong to leaf classes",
       "select i.cInvCode from inventory i left join InventoryClass c on c.cInvCCode = i.cInvCCode "
       "where c.bInvCEnd is not 1"},
      {"exactly one base version",
       "select count(*) from pl_CO_CoVersion where DefaultVer = '1' having count(*) <> 1"},
      {"every made or outsourced item has a standard cost in the base version",
       "select i.cInvCode from inventory i where (i.bSelf = 1 or i.bProxyForeign = 1) and not exists "
       "(select 1 from pl_CO_InvStdPrice s where s.cInvCode = i.cInvCode and s.fInvStdCost > 0 and "
       "s.COVersion = (select CoVersion from pl_CO_CoVersion where DefaultVer = 1))"},
      {"cost objects belong to cost centres and parts",
       "select c.iRealCOID from ca_coreal c where c.cDeptID not in (select cDeptID from caq_costcenter) "
       "or c.iPartID not in (select PartId from bas_part)"},
      {"cost centres are departments, or work centres marked so",
       "select cDeptID from ca_depdf where (ifnull(bIsWCid, 0) = 0 and cDeptID not in (select cDepCode from department)) "
       "or (bIsWCid = 1 and cDeptID not in (select WcCode from sfc_workcenter))"},
      {"documents name items and warehouses",
       "select l.AutoID from rdrecords l join rdrecord h on h.ID = l.ID where l.cInvCode not in "
       "(select cInvCode from inventory) or h.cWhCode not in (select cWhCode from warehouse)"},
      {"no item goes below zero in stock",
       "select cInvCode from IA_Subsidiary group by cInvCode "
       "having sum(ifnull(iInQuantity, 0)) - sum(ifnull(iOutQuantity, 0)) < 0"},
      {"ledger vouchers balance",
       "select iperiod, csign, ino_id from GL_accvouch group by iperiod, csign, ino_id "
       "having round(sum(md), 2) <> round(sum(mc), 2) or sum(md) = 0"},
      {"ledger rows post to leaf accounts and carry the department their account asks for",
       "select v.i_id from GL_accvouch v left join code c on c.ccode = v.ccode "
       "where c.bend is not 1 or (c.bdept = 1 and v.cdept_id is null)"},
      {"documents fall in the two months the company has lived, January and February",
       "select ID from rdrecord where dDate not between '2026-01-01' and '2026-02-28'"},
      {"inventory accounting has accounted every document in the month of its date",
       "select l.AutoID from rdrecords l join rdrecord h on h.ID = l.ID where not exists (select 1 from IA_Subsidiary a "
       "where a.ID = l.AutoID and a.iMonth = cast(strftime('%m', h.dDate) as integer) and a.cInvCode = l.cInvCode)"},
      {"a month's summary is the running total of inventory accounting's lines",
       "select s.cInvCode || ' ' || s.iMonth from IA_Summary s where abs(s.iNum - (select sum(ifnull(a.iInQuantity, 0)) - "
       "sum(ifnull(a.iOutQuantity, 0)) from IA_Subsidiary a where a.cInvCode = s.cInvCode and a.cWhCode = s.cWhCode "
       "and a.iMonth <= s.iMonth)) > 0.0001 or abs(s.iMoney - (select sum(ifnull(a.iAInPrice, 0)) - "
       "sum(ifnull(a.iAOutPrice, 0)) from IA_Subsidiary a where a.cInvCode = s.cInvCode and a.cWhCode = s.cWhCode "
       "and a.iMonth <= s.iMonth)) > 0.005 or abs(s.iDif - (select sum(ifnull(a.iDebitDifCost, 0)) from IA_Subsidiary a "
       "where a.cInvCode = s.cInvCode and a.cWhCode = s.cWhCode and a.iMonth <= s.iMonth)) > 0.005"},
      {"a production order's documents name a line of it",
       "select l.AutoID from rdrecords l where l.cmocode is not null and not exists (select 1 from mom_order o "
       "join mom_orderdetail d on d.MoId = o.MoId where o.MoCode = l.cmocode and d.SortSeq = l.imoseq)"},
      {"check codes have a layout and belong to a run",
       "select iErrorCode from pl_co_Error_Hint where iColumnID not in (select iColumnID from pl_CO_ErrColumnsDic)"},
      {"layouts give a width per heading",
       "select iColumnID from pl_CO_ErrColumnsDic where length(HeadColumns) - length(replace(HeadColumns, '|', '')) "
       "<> length(ColumnWidth) - length(replace(ColumnWidth, ',', ''))"},
      {"one opening balance per cost object",
       "select iRealCOID from pl_CO_CalResult where iPeriod = 0 group by iRealCOID having count(*) > 1"},
      {"opening lines belong to an opening balance",
       "select l.ID from (select ID from pl_CO_CalResults where iPeriod = 0 union all "
       "select ID from pl_CO_CalResultCost where iPeriod = 0) l "
       "left join pl_CO_CalResult h on h.ID = l.ID and h.iPeriod = 0 where h.ID is null"},
      {"an opening balance carries the sums of its lines",
       "select h.ID from pl_CO_CalResult h where h.iPeriod = 0 and ("
       "abs(h.fInvStdCostE - (select ifnull(sum(StdCostE), 0) from pl_CO_CalResults l where l.ID = h.ID)) > 0.005 or "
       "abs(h.fLaborStdCostE - (select ifnull(sum(round(fStdCostE, 2)), 0) from pl_CO_CalResultCost l "
       "where l.ID = h.ID and l.cAmoID = '0')) > 0.005 or "
       "abs(h.fManuFixStdCostE - (select ifnull(sum(fStdCostE), 0) from pl_CO_CalResultCost l "
       "where l.ID = h.ID and l.iAttribute = '1')) > 0.005 or "
       "abs(h.fManuVarStdCostE - (select ifnull(sum(fStdCostE), 0) from pl_CO_CalResultCost l "
       "where l.ID = h.ID and l.iAttribute = '0')) > 0.005)"},
      {"module options are unique by name",
       "select cName from accinformation where cSysID = 'CA' group by cName having count(*) > 1"},
  };
  for (const auto& invariant : invariants) {
    auto rows = account.Rows(invariant.offenders);
    std::string sample;
    for (const auto& row : rows) sample += " [" + row[0] + "]";
    EXPECT_TRUE(rows.empty()) << invariant.name << ":" << sample;
  }

  // The shape the functions rely on.
  EXPECT_EQ(account.Value("select count(*) from inventory"), "20");
  // Three departments are the cost centres; machining's work centres are not: its orders carry
  // the department, so the start-up keeps 05 among the user's cost centres.
  EXPECT_EQ(account.Value("select count(*) from caq_costcenter"), "3");
  EXPECT_EQ(account.Value("select count(*) from caq_costcenter where bIsWCid = 0"), "3");
  EXPECT_EQ(account.Value("SELECT count(*) FROM sfc_workcenter WHERE DeptCode = '05'"), "2");
  // Production cost in the ledger holds the opening work in process: the eight December kits.
  EXPECT_EQ(account.Value("select round(sum(md) - sum(mc), 2) = (select round(fInvStdCostE + fLaborStdCostE + "
                          "fManuFixStdCostE + fManuVarStdCostE, 2) from pl_CO_CalResult where iPeriod = 0) "
                          "from GL_accvouch where iperiod = 0 and ccode like '5001%'"),
            "1");
  // Two levels: a finished product's bill holds parts that have bills of their own.
  EXPECT_EQ(account.Value("select count(*) from bom_opcomponent o join bom_parent b on b.ParentId = o.ComponentId"),
            "10");
  EXPECT_EQ(account.Value("select CoVersion from pl_CO_CoVersion where DefaultVer = 1"), "202601001");
  // A second version of the month to change the base version to: steel dearer by 0.5 a kilogram.
  EXPECT_EQ(account.Value("select count(*) from pl_CO_CoVersion"), "2");
  EXPECT_EQ(account.Value("select round(n.fInvStdCost - o.fInvStdCost, 4) from pl_CO_InvStdPrice n "
                          "join pl_CO_InvStdPrice o on o.cInvCode = n.cInvCode and o.COVersion = '202601001' "
                          "where n.COVersion = '202601002' and n.cInvCode = 'F002'"),
            "2.55");
  // Every order of January stays open until January is closed; one has not reached its quantity.
  // February's orders get their rows from February's calculation.
  EXPECT_EQ(account.Value("select count(*) from ca_pronb where bcompmark = 0"), "8");
  EXPECT_EQ(account.Value("select count(*) from ca_pronb where icurqua < iQua and iproductmonth = 1"), "1");
  EXPECT_EQ(account.Value("select count(*) from ca_pronb where iproductmonth = 2"), "0");
  // January's seven order lines and the December one finished in January, and February's five; the
  // batch map holds January's alone until February is the costing period.
  EXPECT_EQ(account.Value("select count(*) from caq_coreal"), "13");
  EXPECT_EQ(account.Value("select count(*) from ca_batchmap_cur"), "8");
  EXPECT_EQ(account.Value("select count(*) from ca_batchmap where iPeriod <> 1"), "0");
  // Inventory accounting has closed January, not February; each month's cost centres have their
  // real costs.
  EXPECT_EQ(account.Value("select group_concat(iperiod) from gl_mend where bflag_ia = 1"), "1");
  EXPECT_EQ(account.Value("select count(distinct iPeriod) from pl_CO_CcCostRate"), "2");
  // Its eight kits in process on 2026-01-01 are the opening balance, not yet posted.
  EXPECT_EQ(account.Value("select count(*) from pl_CO_CalResult where iPeriod = 0"), "1");
  EXPECT_EQ(account.Value("select isPosted from pl_CO_InitPost where Item = 'MO'"), "0");
  // January's outsourced cost objects: machining's, invoiced, and assembly's, not yet.
  EXPECT_EQ(account.Value("select count(*) from pl_CO_OMCOReal_Cur_v"), "2");
  EXPECT_EQ(account.Value("select count(*) from rdrecord where cVouchType = '32'"), "6");
  // The roll-up wrote the base version into the item master: product A at its rolled-up cost.
  EXPECT_EQ(account.Value("select round(iInvRCost, 2) from inventory where cInvCode = 'F001'"), "1192.05");
}

// The module's own reads of the catalogue find their rows (statements as the module sends them,
// in the forms the embedded engine runs unchanged).
TEST_F(DemoFolder, CatalogueAnswersTheModulesReads) {
  Conn account(File(server::kAccountCatalog));
  struct Read {
    const char* sql;
    const char* value;
  };
  const Read reads[] = {
      {"select DEF_ID_PRN from vouchers where cardnumber='CA50'", "2"},
      {"select cvalue from accinformation where csysid='ca' and cid='601'", "2026-01-01"},
      {"select cValue from accinformation where csysid=N'IA' and cid=N'603'", "2026-01-01"},
      // Start dates of the neighbours, found by exact name as the start-up reads them.
      {"select count(*) from AccInformation where csysid in ('IA','GL','FA','WA','BO','OM') and cname in "
       "('dIAStartDate','dGLStartDate','dWAStartDate','dFAFirstDate','dBOFirstDate','dOMFirstDate') and cvalue is not null",
       "4"},
      {"select cValue from accinformation where csysid='ca' and cName='bCalDifOnClosed'", "0"},
      {"select cvalue from accinformation where csysid=N'ca' and cid=N'8601'", "1"},
      {"select count(*) from accinformation where csysid=N'ca' and cID in (N'8510', N'8511', N'8512', N'8513')", "4"},
      {"select cValue from accinformation where csysid = 'CA' and cID = 8717", "204"},
      {"select count(*) from accinformation where csysid like 'ca' and cname = 'ICYFTMethod' ", "1"},
      {"select bAuthControl from aa_busobject where iauthtype=0 and cbusobid='department'", "0"},
      {"select count(*) from pl_co_Error_Hint where cMenu = 'UnitSTCAL' and iErrorCode = 11", "1"},
      {"select count(*) from pl_co_Error_Hint where iErrorCode in (1019, 1023) and cMenu = 'STCAL'", "2"},
      {"select count(*) from rpt_glbdef_base where systemid = 'CA' and name in (N'辅助服务成本汇总表',N'批次成本汇总表',"
       "N'材料及外购半成品耗用统计表',N'产品成本汇总表',N'分阶完工成本汇总表')",
       "5"},
      {"select isPosted from pl_CO_InitPost where Item = 'MO'", "0"},
      {"select cRdName from Rd_Style where cRdCode = '204'", "返工返修出库"},
      {"select csign from dSign where iAdjustFlag = 0 order by isignseq limit 1", "记"},
      {"select iRate from caq_InvRate where cinvcode = 'm001'", "1"},
      // Joins with unqualified names stay unambiguous (the filter's condition names bare columns).
      {"select count(1) from bas_part B inner join inventory I on B.invCode=I.cInvCode  inner join pl_co_bom_parent P "
       "on P.parentid=B.partid  where I.bBomMain='1' and cinvcode = 'F001' and coversion = '202601001'",
       "1"},
      {"select count(*) from (select distinct coversion from pl_co_bom_parent inner join bas_part on parentid=partid "
       "where invcode='S003' )",
       "2"},
      {" select bomid from v_CO_CoBomHead where partid='18' and CoVersion='202601001'", "1"},
      {" select count(*) from v_CO_CoBomBody where bomid='1' and CoVersion='202601001'", "13"},
      {" select cInvCode from v_CO_Component where PartId='13' and CoVersion='202601001' and bomid='1'", "S001"},
      // Every bill with work of its own has a labour line (item 0) in the base version.
      {"select count(*) from pl_CO_bom_AmoCosts where cAmoID = 0 and COVersion = "
       "(select CoVersion from pl_CO_CoVersion where DefaultVer = 1)",
       "7"},
  };
  for (const auto& read : reads) {
    std::string sql = read.sql;
    // N'...' is the server's national literal; the embedded engine reads the plain literal.
    for (size_t at; (at = sql.find("N'")) != std::string::npos;) sql.erase(at, 1);
    EXPECT_EQ(account.Value(sql), read.value) << read.sql;
  }

  // Counting findings by level: a bare code-11 row counts at its catalogue level; a code
  // without a catalogue row counts nowhere.
  ASSERT_EQ(account.Exec("insert into pl_co_errdetails(iErrorCode) values(11); "
                         "insert into pl_co_errdetails(iErrorCode) values(99999)"),
            SQLITE_OK);
  auto counts = account.Rows("select t2.iErrLevel, count(*) from pl_co_errdetails t1 "
                             "inner join pl_co_error_hint t2 on t1.iErrorCode=t2.iErrorCode group by t2.iErrLevel");
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0][0], "0");
  EXPECT_EQ(counts[0][1], "1");
  ASSERT_EQ(account.Exec("delete from pl_co_errdetails"), SQLITE_OK);
}

// Keys the module relies on: a second holder of one lock is refused (the duplicate-key error),
// locks without an id repeat freely, and at most one version is the base version.
TEST_F(DemoFolder, KeysRefuseWhatTheModuleMustNotWrite) {
  fs::path dir = FreshDir("keys");
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  server::CreateServerFolder(dir, options);
  {
    Conn account(dir / "cadata_001.db");
    EXPECT_EQ(account.Exec("insert into CA_control (csource, cID, cuser, ccomputer) values ('sheet', '57', 'demo', 'pc1')"),
              SQLITE_OK);
    EXPECT_EQ(account.Exec("insert into CA_control (csource, cID, cuser, ccomputer) values ('SHEET', '57 ', 'cost', 'pc2')"),
              SQLITE_CONSTRAINT);
    EXPECT_EQ(account.Exec("insert into CA_control (csource, cID, cuser, ccomputer) values ('edit', '57', 'cost', 'pc2')"),
              SQLITE_OK);
    EXPECT_EQ(account.Exec("insert into CA_control (csource, cuser, ccomputer) values ('auto', 'demo', 'pc1'); "
                           "insert into CA_control (csource, cuser, ccomputer) values ('auto', 'cost', 'pc2')"),
              SQLITE_OK);

    // Base version moves as the module moves it: all to '0', then the new one to '1' (as a number).
    EXPECT_EQ(account.Exec("insert into pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, DefaultVer) "
                           "values ('202601', '202601003', 'third', '0')"),
              SQLITE_OK);
    EXPECT_EQ(account.Exec("update pl_CO_CoVersion set DefaultVer = 1 where CoVersion = '202601003'"), SQLITE_CONSTRAINT);
    EXPECT_EQ(account.Exec("update pl_CO_CoVersion set DefaultVer='0'; "
                           "update pl_CO_CoVersion set DefaultVer = 1 where CoVersion='202601003'"),
              SQLITE_OK);
    EXPECT_EQ(account.Value("select CoVersion from pl_CO_CoVersion where DefaultVer = '1'"), "202601003");
    EXPECT_EQ(account.Exec("update pl_CO_CoVersion set DefaultVer = '2'"), SQLITE_CONSTRAINT);

    // "bbuild" inside the sub-query over the processes is the pending line's flag: built lines
    // keep their voucher type.
    ASSERT_EQ(account.Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, cPPid, cprocedureid, bbuild, czwvouchertype) "
                           "values ('结转产品入库差异', 1, 1, 'P0501', 0, null), ('结转产品入库差异', 1, 2, 'P0501', 1, '转')"),
              SQLITE_OK);
    ASSERT_EQ(account.Exec("update pl_CO_CA_SPDf set czwvouchertype = '记' Where (pl_CO_CA_SPDf.iperiod = 1 and "
                           "pl_CO_CA_SPDf.cType='结转产品入库差异' and not (pl_CO_CA_SPDf.cppid is null) and  "
                           "pl_CO_CA_SPDf.cprocedureid in (select cprocedureid from CA_PreDF where bbuild=0 ))"),
              SQLITE_OK);
    EXPECT_EQ(account.Value("select group_concat(czwvouchertype, ',') from (select czwvouchertype from pl_CO_CA_SPDf "
                            "where cType = '结转产品入库差异' order by cPPid)"),
              "记,转");

    // The ledger's voucher lock: a second lock row of one voucher is refused; after the holder
    // deletes its row, the next one gets it.
    const char* lock = "insert into GL_mvcontrol ( cauth,cmachine,csign,cuser,ino_id,iperiod ) values ('GL0201',  'pc1',  '记',  'demo',  7,  1)";
    EXPECT_EQ(account.Exec(lock), SQLITE_OK);
    EXPECT_EQ(account.Exec("insert into GL_mvcontrol ( cauth,cmachine,csign,cuser,ino_id,iperiod ) values ('GL0201',  'pc2',  '记',  'cost',  7,  1)"),
              SQLITE_CONSTRAINT);
    EXPECT_EQ(account.Exec("DELETE FROM GL_mvcontrol WHERE cauth = 'GL0201' AND cmachine = 'pc1' AND csign = '记' AND cuser = 'demo' AND ino_id = 7 AND iperiod = 1 "),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(account.get()), 1);
    EXPECT_EQ(account.Exec(lock), SQLITE_OK);

    // Check codes are unique across both runs.
    EXPECT_EQ(account.Exec("insert into pl_co_Error_Hint (iErrorCode, cMenu, iErrLevel, cErrorType, iColumnID) "
                           "values (11, 'STCAL', 0, 'x', 0)"),
              SQLITE_CONSTRAINT);
  }
  fs::remove_all(dir);
}

// The account-settings grids take their input limits from declared widths: the class code's, and
// the fourth field's for every account column (an account code's width).
TEST_F(DemoFolder, DeclaredWidthsTheGridsRead) {
  Conn account(File(server::kAccountCatalog));
  auto fields = account.Rows("select name, type from pragma_table_info('pl_CO_InvCCode') order by cid");
  ASSERT_GT(fields.size(), 3u);
  EXPECT_EQ(Lower(fields[2][0]), "cinvccode");
  EXPECT_EQ(Lower(fields[2][1]), Lower(account.Value("select type from pragma_table_info('InventoryClass') where name = 'cInvCCode'")));
  EXPECT_EQ(Lower(fields[3][1]), Lower(account.Value("select type from pragma_table_info('code') where name = 'ccode'")));
  EXPECT_EQ(Lower(fields[3][1]), "nvarchar(15)");
  // The longest account code fits every column that holds one.
  EXPECT_EQ(account.Value("select max(length(ccode)) <= 15 from code"), "1");
}

}  // namespace
