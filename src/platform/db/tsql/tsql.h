// The SQL Server dialect on SQLite: a batch of T-SQL text is translated once (cached by text) into
// a program of SQLite statements and interpreter steps, then run against an Executor that the data
// access layer provides.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/result.h"

struct sqlite3;

namespace db::tsql {

// What the interpreter needs of a connection. The data access layer implements it, so every
// statement goes through one place for error numbers, the fault plan and the trace.
class Executor {
 public:
  virtual ~Executor() = default;
  // Runs one SQLite statement. `binds` are named parameters (":name" in the SQL).
  virtual StatementResult Run(const std::string& sqliteSql,
                              const std::vector<std::pair<std::string, com::Variant>>& binds) = 0;
  // As Run, where the caller reads the rows alone (a condition's or an assignment's value): the
  // executor need not describe the columns.
  virtual StatementResult RunValues(const std::string& sqliteSql,
                                    const std::vector<std::pair<std::string, com::Variant>>& binds) {
    return Run(sqliteSql, binds);
  }
  // As Run, for a look of the layer's own at the schema (a table's columns, for typing), which is
  // none of the module's work: where the executor traces statements or plans faults by the
  // module's text, it leaves this one out of both.
  virtual StatementResult RunOwn(const std::string& sqliteSql,
                                 const std::vector<std::pair<std::string, com::Variant>>& binds) {
    return Run(sqliteSql, binds);
  }
  // The first value of the first row the statement gives (Null when none), the statement run to
  // its end: a condition's value.
  virtual com::Variant Scalar(const std::string& sqliteSql,
                              const std::vector<std::pair<std::string, com::Variant>>& binds) {
    StatementResult r = RunValues(sqliteSql, binds);
    if (r.rows.rows.empty() || r.rows.rows[0].empty()) return com::Variant::Null();
    return std::move(r.rows.rows[0][0]);
  }
  // Where an executor keeps a statement compiled between runs of its text (its own mark, opaque to
  // the interpreter), so that the next run need not find it by its text.
  struct Kept {
    const void* statement = nullptr;
    unsigned long long generation = 0;
  };
  // Run (RunValues when `valuesOnly`; Scalar into `*scalar` when given) of a statement that runs
  // again and again with the same text, a loop's: `kept` is set by one run for the next. By
  // default the text is run as any other.
  virtual StatementResult RunAgain(const std::string& sqliteSql,
                                   const std::vector<std::pair<std::string, com::Variant>>& binds, Kept& kept,
                                   bool valuesOnly, com::Variant* scalar) {
    (void)kept;
    if (scalar) {
      *scalar = Scalar(sqliteSql, binds);
      return StatementResult{};
    }
    return valuesOnly ? RunValues(sqliteSql, binds) : Run(sqliteSql, binds);
  }
  // The columns one SQLite query gives (names, declared types), without its rows where the
  // executor can tell them without running it.
  virtual StatementResult Describe(const std::string& sqliteSql,
                                   const std::vector<std::pair<std::string, com::Variant>>& binds) {
    return Run(sqliteSql, binds);
  }
  // One row: for each column without a declared type, its first value that is not Null in the
  // query's order (Null when it has none; the other columns Null). An executor that can stops
  // reading rows once every such column has one.
  virtual StatementResult FirstValues(const std::string& sqliteSql,
                                      const std::vector<std::pair<std::string, com::Variant>>& binds) {
    StatementResult r = Run(sqliteSql, binds);
    std::vector<com::Variant> first(r.rows.columns.size(), com::Variant::Null());
    for (auto& row : r.rows.rows) {
      for (size_t i = 0; i < first.size() && i < row.size(); ++i) {
        if (r.rows.columns[i].declType.empty() && first[i].IsNull() && !row[i].IsNull() && !row[i].IsEmpty()) first[i] = row[i];
      }
    }
    r.rows.rows.assign(1, std::move(first));
    return r;
  }
  // `exec name args`: positional arguments have an empty name; "@p = value" arguments are named.
  // Output arguments are written back into the vector.
  virtual StatementResult CallProcedure(
      const std::string& name, std::vector<std::pair<std::string, com::Variant>>& args) = 0;
  // Makes another database of the same server folder reachable under its own name
  // (`kitosystem..ua_period` reads schema `kitosystem`). Attaching twice is harmless.
  virtual void Attach(const std::string& database) = 0;
  // The database this connection opened ("Initial Catalog"), for `db..table` naming itself.
  virtual std::string CurrentDatabase() const = 0;
};

// Per-connection state of the interpreter: declared variables, @@rowcount and the like.
class Session {
 public:
  explicit Session(Executor& executor);
  ~Session();
  // Runs a batch; returns every statement's result in order (results of control-flow steps
  // are not included), except that within a loop a result without rows is left out once a later
  // one stands for it: every result set is kept, and so are the last result, the last count of
  // rows changed and the last count after the last result set, all that callers read. Errors are com::Error with SQL Server's numbers and texts where the module
  // tests them; a construct the translator does not know is an error that names it.
  std::vector<StatementResult> Execute(const std::string& tsql);
  // Translates a single query (no control flow) to SQLite SQL, for callers that prepare it
  // themselves (updatable recordsets). Cached by text. `namesDatabases`, when given, is set when
  // the text names a database: its translation depends on more than the text.
  std::string TranslateQuery(const std::string& tsql, bool* namesDatabases = nullptr);
  // Forgets what the session knows of tables (column lists and declared types): the data layer
  // calls it when a statement of its own changed the schema.
  void SchemaChanged();
  // Changes with what a translation of a text that names no database depends on beyond its text:
  // the tables as the session knows them. Such a translation holds while it stays the same.
  unsigned long long Generation() const;
  // Conditions and assignments over integer variables are evaluated without their statements
  // wherever the outcome is sure to be the statement's; tests switch that off to compare the two.
  void EvaluateScalars(bool on);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Registers the runtime functions the translated SQL calls (isnull, len, charindex, date
// functions, text-aware "+", round as SQL Server rounds, ...) on a SQLite connection.
void RegisterRuntime(sqlite3* db);

}  // namespace db::tsql
