// The module's own SQL texts: every one translates, and runs on the schema with the demo company.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "platform/com/error.h"
#include "platform/db/tsql/translate.h"
#include "platform/server/server.h"
#include "corpus.h"
#include "test_executor.h"

namespace db::tsql::testing {
namespace {

namespace fs = std::filesystem;

using Entry = CorpusEntry;

TEST(Corpus, EveryTextTranslates) {
  std::vector<Entry> corpus = ReadCorpus();
  // Without this a nearly empty corpus would pass, since the loop would have almost nothing to
  // fail on.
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
  // The process id keeps simultaneous runs apart; a leftover folder of the same name is removed
  // first.
  fs::path dir = fs::temp_directory_path() / ("morvane-tsql-corpus-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  server::CreateServerFolder(dir, options);
  {
    // The inner block destroys the session and the executor before the folder they work on is
    // removed.
    SqliteExecutor ex(dir.string(), server::kAccountCatalog);
    sqlite3_create_function(
        ex.Handle(), "CaF_IsFirstCal", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); }, nullptr, nullptr);
    Session session(ex);
    // The entries share one session, so what one changes in the database is there for those after
    // it.
    for (const Entry& e : ReadCorpus()) {
      if (e.translateOnly) continue;
      std::string where = e.file + ":" + std::to_string(e.line);
      try {
        session.Execute(e.text);
        EXPECT_TRUE(e.error.empty()) << where << ": expected the error " << e.error;
      } catch (const com::Error& err) {
        // The empty case needs its own test: find of an empty text gives 0, so an entry that
        // expects no error would otherwise accept whichever one was raised.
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
