// The module's own SQL texts: every one translates, and runs on the schema with the demo company.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/error.h"
#include "platform/db/tsql/translate.h"
#include "platform/server/server.h"
#include "test_executor.h"

namespace db::tsql::testing {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string file;
  int line = 0;
  std::string text;
  bool translateOnly = false;
  std::string error;
};

std::vector<Entry> ReadCorpus() {
  std::vector<Entry> out;
  fs::path dir = fs::path(MORVANE_SOURCE_DIR) / "tests/platform/db/tsql/corpus";
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".sql") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    std::ifstream in(f);
    std::string line;
    int number = 0;
    Entry cur;
    auto flush = [&] {
      if (!cur.text.empty()) {
        // texts end without the line break the file adds; inner ones are CR LF as the module sends
        cur.text.pop_back();
        cur.text.pop_back();
        out.push_back(cur);
      }
      cur = Entry{};
    };
    while (std::getline(in, line)) {
      ++number;
      if (line == "====") {
        flush();
        continue;
      }
      if (cur.text.empty() && !line.empty() && line[0] == '#') {
        if (line.rfind("#! translate-only", 0) == 0) cur.translateOnly = true;
        if (line.rfind("#! error ", 0) == 0) cur.error = line.substr(9);
        continue;
      }
      if (cur.text.empty()) {
        cur.file = f.filename().string();
        cur.line = number;
      }
      cur.text += line + "\r\n";
    }
    flush();
  }
  return out;
}

TEST(Corpus, EveryTextTranslates) {
  std::vector<Entry> corpus = ReadCorpus();
  ASSERT_GT(corpus.size(), 100u);
  for (const Entry& e : corpus) {
    try {
      TranslateBatch(e.text);
    } catch (const com::Error& err) {
      ADD_FAILURE() << e.file << ":" << e.line << ": " << err.Description();
    }
  }
}

TEST(Corpus, EveryTextRunsOnTheDemoCompany) {
  fs::path dir = fs::temp_directory_path() / ("morvane-tsql-corpus-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  server::CreateServerFolder(dir, options);
  {
    SqliteExecutor ex(dir.string(), server::kAccountCatalog);
    sqlite3_create_function(
        ex.Handle(), "CaF_IsFirstCal", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); }, nullptr, nullptr);
    Session session(ex);
    for (const Entry& e : ReadCorpus()) {
      if (e.translateOnly) continue;
      std::string where = e.file + ":" + std::to_string(e.line);
      try {
        session.Execute(e.text);
        EXPECT_TRUE(e.error.empty()) << where << ": expected the error " << e.error;
      } catch (const com::Error& err) {
        if (e.error.empty() || err.Description().find(e.error) == std::string::npos) {
          ADD_FAILURE() << where << ": " << err.Description() << "\n" << e.text;
        }
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace db::tsql::testing
