// A bare Executor over one SQLite handle for the dialect's own tests: the collation and the runtime
// functions registered, binds by name, a small procedure table, attached databases in memory.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/tsql/tsql.h"

namespace db::tsql::testing {

class SqliteExecutor : public Executor {
 public:
  using Procedure = std::function<StatementResult(std::vector<std::pair<std::string, com::Variant>>&)>;
  SqliteExecutor();
  // On `<folder>/<catalog>.db`; other databases attach from the same folder.
  SqliteExecutor(const std::string& folder, const std::string& catalog);
  ~SqliteExecutor() override;
  SqliteExecutor(const SqliteExecutor&) = delete;
  SqliteExecutor& operator=(const SqliteExecutor&) = delete;

  StatementResult Run(const std::string& sqliteSql,
                      const std::vector<std::pair<std::string, com::Variant>>& binds) override;
  StatementResult CallProcedure(const std::string& name,
                                std::vector<std::pair<std::string, com::Variant>>& args) override;
  void Attach(const std::string& database) override;
  std::string CurrentDatabase() const override { return catalog_; }

  void AddProcedure(const std::string& name, Procedure body) { procedures_[Key(name)] = std::move(body); }
  // Every SQLite statement run, in order.
  const std::vector<std::string>& Trace() const { return trace_; }
  sqlite3* Handle() const { return db_; }

 private:
  static std::string Key(const std::string& name);
  sqlite3* db_ = nullptr;
  std::string folder_;
  std::string catalog_ = "testdb";
  std::map<std::string, Procedure> procedures_;
  std::vector<std::string> attached_;
  std::vector<std::string> trace_;
};

// A value as the case files write it: NULL, integers, numbers with up to 15 digits, texts as is.
std::string FormatValue(const com::Variant& v);

}  // namespace db::tsql::testing
