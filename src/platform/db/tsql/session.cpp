#include "platform/db/tsql/tsql.h"

namespace db::tsql {

struct Session::State {
  explicit State(Executor& e) : executor(e) {}
  Executor& executor;
};

Session::Session(Executor& executor) : state_(std::make_unique<State>(executor)) {}
Session::~Session() = default;

std::vector<StatementResult> Session::Execute(const std::string& tsql) {
  std::vector<StatementResult> results;
  results.push_back(state_->executor.Run(tsql, {}));
  return results;
}

std::string Session::TranslateQuery(const std::string& tsql) { return tsql; }

void RegisterRuntime(sqlite3*) {}

}  // namespace db::tsql
