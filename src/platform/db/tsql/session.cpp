// The batch interpreter: runs a translated program against the connection's Executor, keeping the
// batch's variables and @@rowcount.
#include <algorithm>
#include <cstring>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/scalar.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/translate.h"
#include "platform/db/tsql/typing.h"
#include "platform/db/tsql/tsql.h"
#include "platform/com/ascii.h"
#include "platform/com/utf8.h"
#include "platform/db/sqltext.h"

namespace db::tsql {
namespace {

bool Contains(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

// Translations are shared by every connection: the same text always means the same program.
class Cache {
 public:
  std::shared_ptr<const Program> Get(const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = map_.find(text);
      if (it != map_.end()) return it->second;
    }
    std::shared_ptr<const Program> program = TranslateBatch(text);
    // A text this long names its rows one by one (a run's ten thousand line ids): it is not met
    // again, and kept it would hold its size and its translation's for nothing.
    if (text.size() > kLongestKept) return program;
    std::lock_guard<std::mutex> lock(mutex_);
    if (map_.size() >= kLimit) map_.clear();  // a runaway of distinct texts must not grow forever
    map_.emplace(text, program);
    return program;
  }

 private:
  static constexpr size_t kLimit = 50000;
  static constexpr size_t kLongestKept = 32 * 1024;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Program>> map_;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

bool IsTextType(const std::string& t) {
  std::string l = com::AsciiLower(t);
  return Contains(l, "char") || Contains(l, "text") || l == "sysname";
}

// Reads "nvarchar(20)" as 20; -1 when no length is given.
long TextLength(const std::string& t) {
  size_t open = t.find('(');
  if (open == std::string::npos) return -1;
  long n = 0;
  for (size_t i = open + 1; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n < 1000000; ++i) {
    n = n * 10 + (t[i] - '0');
  }
  return n > 0 ? n : -1;
}

}  // namespace

std::shared_ptr<const Program> CachedTranslation(const std::string& text) { return TheCache().Get(text); }

struct Session::State {
  explicit State(Executor& e) : executor(e) {}

  using Binds = std::vector<std::pair<std::string, com::Variant>>;

  Executor& executor;
  // A variable's declared type, read once at its declaration.
  struct DeclaredType {
    bool text = false;
    StoreType store;
    long length = -1;  // a text's characters (-1: as long as it comes)
    static DeclaredType Of(const std::string& type) {
      std::string t = com::AsciiLower(type);
      const bool text = IsTextType(t);
      // char and varchar without a length hold one character, as SQL Server declares them
      long length = text ? TextLength(t) : -1;
      if (text && length < 0 && t.find("(max)") == std::string::npos && (Contains(t, "char") && !Contains(t, "text"))) length = 1;
      if (t == "sysname") length = 128;
      return {text, StoreTypeOf(t), length};
    }
  };

  Variables vars;
  std::vector<DeclaredType> varTypes;  // by the variables' places, as declared
  long long rowcount = 0;
  bool scalarPath = true;  // see Session::EvaluateScalars
  std::set<std::string> selfNames;  // `db..t` names of the connection's own database
  std::map<std::string, std::vector<std::string>> insertColumns;  // table -> non-identity columns
  // Declared types of a table's columns (lower-case names), and texts with their type markers
  // resolved; both forgotten when the schema changes.
  std::unordered_map<std::string, std::map<std::string, std::string>> columnTypes;
  std::unordered_map<std::string, std::string> resolved;
  unsigned long long generation = 0;  // see Session::Generation

  void SchemaChanged() {
    ++generation;
    prepared.clear();
    insertColumns.clear();
    ForgetColumnTypes();
  }
  void ForgetColumnTypes() {
    columnTypes.clear();
    resolved.clear();
  }

  // "temp.\"#t\"", "\"db\".\"t\"" or "\"t\"" as the schema and the quoted name PRAGMA wants.
  static std::pair<std::string, std::string> SplitTable(const std::string& tableSql) {
    if (tableSql.rfind("temp.", 0) == 0) return {"temp", tableSql.substr(5)};
    size_t dot = tableSql.find("\".\"");
    if (dot != std::string::npos) return {tableSql.substr(0, dot + 1), tableSql.substr(dot + 2)};
    return {"main", tableSql};
  }

  const std::map<std::string, std::string>& ColumnTypes(const std::string& tableSql) {
    auto it = columnTypes.find(tableSql);
    if (it != columnTypes.end()) return it->second;
    auto [schema, bare] = SplitTable(tableSql);
    std::map<std::string, std::string> types;
    try {
      StatementResult info = executor.RunOwn(Localize("PRAGMA " + schema + ".table_info(" + bare + ")"), {});
      for (auto& row : info.rows.rows) {
        if (row.size() > 2 && row[1].IsString()) {
          types[com::AsciiLower(row[1].StrRef())] = row[2].IsString() ? com::AsciiLower(row[2].StrRef()) : "";
        }
      }
      // a view's computed columns: from the comment its text keeps them in (see kViewTypes)
      if (std::any_of(types.begin(), types.end(), [](const auto& t) { return t.second.empty(); })) {
        StatementResult master =
            executor.RunOwn(Localize("SELECT sql FROM " + schema +
                                     ".sqlite_master WHERE type = 'view' AND name = :n COLLATE NOCASE"),
                            {{":n", com::Variant(Unquoted(bare))}});
        const auto& rows = master.rows.rows;
        if (!rows.empty() && rows[0][0].IsString()) ViewTypes(rows[0][0].StrRef(), types);
      }
    } catch (const com::Error& e) {
      if (!Contains(e.Description(), "unknown database")) throw;  // else the statement itself reports it
    }
    return columnTypes[tableSql] = std::move(types);
  }

  // "t" of "\"t\"" (a name the translator quoted).
  static std::string Unquoted(const std::string& quoted) {
    if (quoted.size() < 2 || quoted.front() != '"') return quoted;
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
      out += quoted[i];
      if (quoted[i] == '"') ++i;
    }
    return out;
  }

  // The types a view's text keeps for its computed columns, given to those `types` has none for.
  static void ViewTypes(const std::string& viewSql, std::map<std::string, std::string>& types) {
    const size_t start = viewSql.find(std::string("/*") + kViewTypes);
    if (start == std::string::npos) return;
    const size_t end = viewSql.find("*/", start + 2);
    for (size_t at = start + 2 + std::strlen(kViewTypes); at < end;) {
      const size_t eq = viewSql.find('=', at), semi = viewSql.find(';', at);
      if (eq >= semi || semi > end) return;
      auto it = types.find(viewSql.substr(at, eq - at));
      if (it != types.end() && it->second.empty()) it->second = viewSql.substr(eq + 1, semi - eq - 1);
      at = semi + 1;
    }
  }

  // The type of a column the statement names from `tables` (all of the statement's where empty):
  // the one type of those that have it, Unknown where two of them declare it differently (which of
  // them the text means is not told here) or none has it.
  SqlType TypeOfColumn(const Step& step, const std::string& column, const std::vector<const std::string*>& tables) {
    SqlType found;
    bool seen = false;
    auto take = [&](const std::string& table) {
      const auto& types = ColumnTypes(table);
      auto it = types.find(column);
      if (it == types.end()) return true;
      const SqlType t = SqlTypeOfDeclared(it->second);
      if (seen && (t.kind != found.kind || t.precision != found.precision || t.scale != found.scale ||
                   t.text != found.text)) {
        found = {};
        return false;
      }
      found = t;
      seen = true;
      return true;
    };
    if (tables.empty()) {
      for (const std::string& table : step.tables) {
        if (!take(table)) break;
      }
    } else {
      for (const std::string* table : tables) {
        if (!take(*table)) break;
      }
    }
    return found;
  }

  // The storage code of `table\x05column` or `table\x05#n` (insert without a column list).
  long long StoreCodeOf(const std::string& name) {
    size_t sep = name.find(kMarkScale);
    if (sep == std::string::npos) return 0;
    std::string table = name.substr(0, sep), column = com::AsciiLower(name.substr(sep + 1));
    if (!column.empty() && column[0] == '#') {
      auto [schema, bare] = SplitTable(table);
      std::string raw = bare.size() >= 2 ? bare.substr(1, bare.size() - 2) : bare;
      size_t n = static_cast<size_t>(std::atol(column.c_str() + 1));
      const std::vector<std::string>& cols = Columns(table, raw);
      if (n >= cols.size()) return 0;
      column = com::AsciiLower(cols[n]);
    }
    const auto& types = ColumnTypes(table);
    auto it = types.find(column);
    return it == types.end() ? 0 : StoreCode(StoreTypeOf(it->second));
  }

  // The type of a column the statement names ("name" or "qualifier.name"): of the last of its
  // derived tables' columns before `limit` that has the name (see Step::derived), else of its
  // tables' of the name without the qualifier.
  SqlType TypeOfName(const Step& step, const std::string& column, size_t limit) {
    for (size_t i = limit; i-- > 0;) {
      if (step.derived[i].first == column) {
        return TypeOfTerm(step.derived[i].second, [&](const std::string& inner) { return TypeOfName(step, inner, i); });
      }
    }
    // a qualified column by the tables its qualifier names; a qualifier of no table (a derived
    // table's column passed on as it is) by the name alone
    std::vector<const std::string*> owners;
    const size_t dot = column.find('.');
    if (dot != std::string::npos) {
      const std::string_view qualifier(column.data(), dot);
      for (const auto& [name, table] : step.owners) {
        if (name == qualifier) owners.push_back(&table);
      }
    }
    return TypeOfColumn(step, dot == std::string::npos ? column : column.substr(dot + 1), owners);
  }

  // What one type marker becomes on this database (see translate.h).
  std::string ResolveMarker(const Step& step, char kind, const std::string& name, const std::string& yes,
                            const std::string& no) {
    if (kind == 'S') {
      long long code = StoreCodeOf(name);
      if (code == 0) return yes;
      // a decimal column that keeps more digits than a double stores the value's own (`no`)
      const std::string& value = !no.empty() && HoldsDigits(StoreTypeFromCode(code)) ? no : yes;
      return "tsql_store(" + value + ", " + std::to_string(code) + ")";
    }
    const SqlType t = TypeOfTerm(MarkerTerm(name), [&](const std::string& column) {
      return TypeOfName(step, column, step.derived.size());
    });
    return TypedChoice(name, t, yes, no);
  }

  // Replaces the translator's type markers by what this database's columns are. Markers nest (a
  // stored value may hold a comparison); the innermost resolves first, in one pass over the text.
  const std::string& Resolve(const Step& step, const std::string& sql) {
    if (sql.find(kMarkOpen) == std::string::npos) return sql;
    auto cached = resolved.find(sql);
    if (cached != resolved.end()) return cached->second;
    std::string out;
    out.reserve(sql.size());
    std::vector<size_t> opens;
    for (size_t i = 0; i < sql.size(); ++i) {
      // the text between markers as one piece
      size_t plain = i;
      while (plain < sql.size() && sql[plain] != kMarkOpen && sql[plain] != kMarkClose) ++plain;
      out.append(sql, i, plain - i);
      if (plain == sql.size()) break;
      i = plain;
      const char c = sql[i];
      if (c == kMarkOpen) {
        opens.push_back(out.size());
      } else if (c == kMarkClose && !opens.empty()) {
        size_t start = opens.back();
        opens.pop_back();
        size_t then = out.find(kMarkThen, start), other = then == std::string::npos ? then : out.find(kMarkElse, then);
        if (other != std::string::npos && then >= start + 3) {
          std::string replacement = ResolveMarker(step, out[start + 1], out.substr(start + 3, then - start - 3),
                                                  out.substr(then + 1, other - then - 1), out.substr(other + 1));
          out.resize(start);
          out += replacement;
          continue;
        }
      }
      out += c;
    }
    if (resolved.size() > 4096) resolved.clear();
    return resolved[sql] = std::move(out);
  }

  std::string Localize(const std::string& sql) {
    if (selfNames.empty()) return sql;
    std::string out = sql;
    for (auto& name : selfNames) {
      std::string from = db::QuoteIdentifier(name) + ".";
      for (size_t p = out.find(from); p != std::string::npos; p = out.find(from, p + 5)) {
        out.replace(p, from.size(), "main.");
      }
    }
    return out;
  }

  // Which of the step's variables (indexes into its params) and whether @@rowcount the text binds.
  struct BoundNames {
    std::vector<size_t> params;
    std::vector<std::string> names;  // each one's parameter (":v_name", ":d_name"), made once
    bool rowcount = false;
  };

  static BoundNames NamesIn(const Step& step, const std::string& sql) {
    BoundNames names;
    for (size_t k = 0; k < step.params.size(); ++k) {
      const std::string& p = step.params[k];
      for (const char* prefix : {":v_", kDigitsParam}) {
        std::string name = prefix + p;
        size_t at = sql.find(name);
        // the parameter occurs unless it is only a prefix of a longer name
        bool found = false;
        while (at != std::string::npos) {
          size_t end = at + name.size();
          if (end >= sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_' ||
                                     static_cast<unsigned char>(sql[end]) >= 0x80)) {
            found = true;
            break;
          }
          at = sql.find(name, at + 1);
        }
        if (found) {
          names.params.push_back(k);
          names.names.push_back(std::move(name));
        }
      }
    }
    names.rowcount = Contains(sql, ":g_rowcount");
    return names;
  }

  // The step's binds into `binds`: their names as the step binds them (those of the last run kept
  // when they are the same), their values the variables' now.
  void FillBinds(const Step& step, const BoundNames& names, Binds& binds) {
    const size_t size = names.params.size() + (names.rowcount ? 1 : 0);
    if (binds.size() != size) {
      binds.clear();
      binds.reserve(size);
      for (const std::string& name : names.names) binds.emplace_back(name, com::Variant());
      if (names.rowcount) binds.emplace_back(":g_rowcount", com::Variant());
    }
    for (size_t n = 0; n < names.params.size(); ++n) {
      const size_t k = names.params[n];
      const com::Variant* value = vars.Find(step.paramSlots[k]);
      if (!value) com::Raise(137, "Must declare the scalar variable \"@" + step.paramsWritten[k] + "\".");
      // a Decimal's digits as their text where the step wants them (kDigitsParam), else its double
      const bool digits = value->Type() == com::VarType::Decimal && names.names[n][1] == kDigitsParam[1];
      binds[n].second = digits ? com::Variant(value->StrRef()) : *value;
    }
    if (names.rowcount) binds.back().second = com::Variant(rowcount);
  }

  Binds BindsFor(const Step& step, const std::string& sql) {
    Binds binds;
    FillBinds(step, NamesIn(step, sql), binds);
    return binds;
  }

  // A step's own text as it runs on this connection (type markers resolved, the connection's own
  // database named "main") with the names it binds, worked out once for a step that runs in a
  // loop. Keyed by the text's place in its program: kept only while that program surely lives
  // (one batch), and forgotten with the schema and the database names it depends on.
  struct Prepared {
    std::string sql;
    BoundNames names;
    Binds binds;  // the last run's, refilled for the next
    Executor::Kept kept;  // where the executor keeps its statement
  };
  std::unordered_map<const std::string*, std::shared_ptr<Prepared>> prepared;
  int loopDepth = 0;

  struct Forget {
    ~Forget() { map.clear(); }
    std::unordered_map<const std::string*, std::shared_ptr<Prepared>>& map;
  };

  struct InLoop {
    explicit InLoop(int& d) : depth(d) { ++depth; }
    ~InLoop() { --depth; }
    int& depth;
  };

  StatementResult RunRaw(const std::string& sql, const Binds& binds) {
    return executor.Run(Localize(sql), binds);
  }

  // `run(sql, binds, kept)` on the step's text as it runs here; in a loop, on the text prepared once,
  // the binds of its last run refilled and the executor's mark of its statement (else null).
  template <class Run>
  auto OnStep(const Step& step, const std::string& text, Run&& run) {
    if (loopDepth > 0 && (&text == &step.sql || &text == &step.fallbackSql || &text == &step.existsSql)) {
      auto it = prepared.find(&text);
      if (it == prepared.end()) {
        const std::string& sql = Resolve(step, text);
        auto p = std::make_shared<Prepared>();
        p->names = NamesIn(step, sql);
        p->sql = Localize(sql);
        it = prepared.emplace(&text, std::move(p)).first;
      }
      std::shared_ptr<Prepared> p = it->second;  // alive even if a nested batch forgets it
      FillBinds(step, p->names, p->binds);
      return run(p->sql, p->binds, &p->kept);
    }
    const std::string& sql = Resolve(step, text);
    return run(Localize(sql), BindsFor(step, sql), nullptr);
  }

  // `valuesOnly`: the caller reads the rows alone, not the columns' description.
  StatementResult RunStep(const Step& step, const std::string& text, bool valuesOnly = false) {
    return OnStep(step, text, [&](const std::string& sql, const Binds& binds, Executor::Kept* kept) {
      if (kept) return executor.RunAgain(sql, binds, *kept, valuesOnly, nullptr);
      return valuesOnly ? executor.RunValues(sql, binds) : executor.Run(sql, binds);
    });
  }

  // Adds a statement's result. In a loop, the result before it goes when no caller can read it
  // any more (see Session::Execute): it has no rows, and the new one changes a count of rows or
  // the one before changed none. Kept, a loop of many passes held every pass's results.
  void Keep(std::vector<StatementResult>& results, StatementResult&& r) {
    if (loopDepth > 0 && !results.empty()) {
      const StatementResult& before = results.back();
      if (!before.hasRows && (r.rowsAffected >= 0 || before.rowsAffected < 0)) {
        results.back() = std::move(r);
        return;
      }
    }
    results.push_back(std::move(r));
  }

  com::Variant Scalar(const Step& step, const std::string& sql) {
    return OnStep(step, sql, [&](const std::string& text, const Binds& binds, Executor::Kept* kept) {
      if (!kept) return executor.Scalar(text, binds);
      com::Variant value;
      executor.RunAgain(text, binds, *kept, true, &value);
      return value;
    });
  }

  // A condition's or an assignment's value without its statement where the interpreter can give it
  // (see scalar.h). While statements are traced or faults are planned, every statement runs, so
  // that both see the batch as it was written.
  bool ScalarValue(const Step& step, com::Variant& out) {
    return step.scalar && scalarPath && !db::TraceEnabled() && db::PendingFaults() == 0 &&
           step.scalar->Evaluate(vars, rowcount, out);
  }

  // A condition's truth (a value that is a number other than 0) the same way, without a Variant. An
  // EXISTS is asked of its query's first row, which the engine finds with less work than the
  // condition's statement (same rule as above for the trace and faults).
  bool Truth(const Step& step) {
    const bool asWritten = !scalarPath || db::TraceEnabled() || db::PendingFaults() != 0;
    ScalarExpr::Value v;
    if (step.scalar && !asWritten && step.scalar->EvaluateInteger(vars, rowcount, v)) return !v.null && v.i != 0;
    if (!step.existsSql.empty() && !asWritten) return !Scalar(step, step.existsSql).IsNull();
    com::Variant c = Scalar(step, step.sql);
    return c.IsNumber() && c.NumRaw() != 0;
  }

  com::Variant Value(const Step& step) {
    com::Variant v;
    if (ScalarValue(step, v)) return v;
    return Scalar(step, step.sql);
  }

  [[noreturn]] void Rethrow(const com::Error& e, const std::string& text) {
    throw com::Error(e.Number(), text, e.Source(), e.Sql());
  }

  // SQLite's words for a missing object or column become SQL Server's.
  [[noreturn]] void Translate(const com::Error& e) {
    const std::string& d = e.Description();
    auto after = [&](const char* marker) {
      size_t p = d.find(marker);
      std::string rest = d.substr(p + std::char_traits<char>::length(marker));
      size_t end = rest.find_first_of(" \n\r(");
      rest = rest.substr(0, end);
      size_t dot = rest.rfind('.');
      return dot == std::string::npos ? rest : rest.substr(dot + 1);
    };
    if (Contains(d, "no such table: ")) Rethrow(e, "Invalid object name '" + after("no such table: ") + "'.");
    if (Contains(d, "no such column: ")) Rethrow(e, "Invalid column name '" + after("no such column: ") + "'.");
    if (Contains(d, "no such function: ")) {
      std::string f = after("no such function: ");
      Rethrow(e, "Cannot find either column \"dbo\" or the user-defined function or aggregate \"dbo." + f +
                     "\", or the name is ambiguous.");
    }
    if (Contains(d, "do not have the same number of result columns")) {
      if (Contains(d, "\"tsql_rows\"")) {
        Rethrow(e, "Column name or number of supplied values does not match table definition.");
      }
      Rethrow(e, "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "
                 "expressions in their target lists.");
    }
    if (Contains(d, "values were supplied") || Contains(d, "values for") ) {
      Rethrow(e, "Column name or number of supplied values does not match table definition.");
    }
    throw e;
  }

  void Run(const Program& program, std::vector<StatementResult>& results) {
    for (size_t i = 0; i < program.size(); ++i) {
      if (i + 1 < program.size() && ViewUnchanged(program[i], program[i + 1])) {
        // What the drop and the create would have left.
        results.emplace_back();
        results.emplace_back();
        rowcount = 0;
        ++i;
        continue;
      }
      RunOne(program[i], results);
    }
  }

  // True when `drop` and `create` are an alter view that gives the view the very definition it
  // has. Run, they would change nothing but the schema's version, and every other connection to the
  // database (this process's and other processes') would then read and parse the whole schema
  // again; start-up alters the module's query views every time.
  bool ViewUnchanged(const Step& drop, const Step& create) {
    if (drop.kind != Step::Kind::Sql || drop.name != "alter view" || create.kind != Step::Kind::Sql ||
        create.name != "create view" || !drop.params.empty() || !create.params.empty())
      return false;
    const std::string dropSql = Localize(Resolve(drop, drop.sql));
    const std::string dropPrefix = "DROP VIEW ";
    if (dropSql.rfind(dropPrefix, 0) != 0) return false;
    const std::string view = dropSql.substr(dropPrefix.size());
    // A view of the main database, named without a schema, that no temporary object hides.
    if (view.size() < 2 || view.front() != '"' || view.back() != '"' ||
        view.find('"', 1) != view.size() - 1)
      return false;
    const std::string createSql = Localize(Resolve(create, create.sql));
    if (createSql.rfind("CREATE VIEW " + view + " AS ", 0) != 0) return false;
    const Binds name{{":n", com::Variant(view.substr(1, view.size() - 2))}};
    if (!RunRaw("SELECT 1 FROM temp.sqlite_master WHERE name = :n COLLATE NOCASE", name).rows.rows.empty())
      return false;
    StatementResult stored =
        RunRaw("SELECT sql FROM main.sqlite_master WHERE type = 'view' AND name = :n COLLATE NOCASE", name);
    return stored.rows.rows.size() == 1 && stored.rows.rows[0][0].IsString() &&
           stored.rows.rows[0][0].StrRef() == createSql;
  }

  // A statement step's error in SQL Server's words.
  [[noreturn]] void FailedSql(const Step& step, const com::Error& e) {
    if (step.name == "create table" && Contains(e.Description(), "already exists")) {
      Rethrow(e, "There is already an object named '" + step.table + "' in the database.");
    } else if (step.name == "create view" && Contains(e.Description(), "already exists")) {
      Rethrow(e, "There is already an object named '" + step.table + "' in the database.");
    } else if (step.name == "alter view" && Contains(e.Description(), "no such view")) {
      Rethrow(e, "Invalid object name '" + step.table + "'.");
    }
    Translate(e);
  }

  void RunOne(const Step& step, std::vector<StatementResult>& results) {
    if (step.ddl) SchemaChanged();
    switch (step.kind) {
      case Step::Kind::Sql: {
        // Made where it is kept, not made empty and then replaced: a loop runs this on every pass.
        StatementResult r = [&]() -> StatementResult {
          try {
            return RunStep(step, step.sql);
          } catch (const com::Error& e) {
            if (!step.fallbackSql.empty() && Contains(e.Description(), "rowid")) return RunStep(step, step.fallbackSql);
            FailedSql(step, e);
          }
        }();
        if (step.name == "truncate") {
          // the identity starts again at its seed
          std::string schema = step.sql.find("temp.") != std::string::npos ? "temp." : "";
          try {
            RunRaw("UPDATE " + schema + "sqlite_sequence SET seq = 0 WHERE name = :t", {{":t", com::Variant(step.table)}});
          } catch (const com::Error&) {
            // no identity column anywhere: nothing to reset
          }
          r.rowsAffected = -1;
        }
        // the types read while its text was resolved are of the schema before it
        if (step.ddl) ForgetColumnTypes();
        rowcount = step.isQuery ? static_cast<long long>(r.rows.rows.size())
                   : step.ddl      ? 0
                                   : std::max(0LL, r.rowsAffected);
        Keep(results, std::move(r));
        break;
      }
      case Step::Kind::Assign: {
        for (size_t k = 0; k < step.targets.size(); ++k) {
          if (!vars.Find(step.targetSlots[k])) {
            com::Raise(137, "Must declare the scalar variable \"@" + step.typeNames[k] + "\".");
          }
        }
        // An int variable given an integer within int's range holds it as a Long, which is what
        // the conversion below would make of it.
        if (step.targets.size() == 1 && varTypes[static_cast<size_t>(step.targetSlots[0])].store.kind == StoreType::Int &&
            !varTypes[static_cast<size_t>(step.targetSlots[0])].text) {
          ScalarExpr::Value v;
          if (step.scalar && scalarPath && !db::TraceEnabled() && db::PendingFaults() == 0 &&
              step.scalar->EvaluateInteger(vars, rowcount, v) &&
              (v.null || (v.i >= -2147483648LL && v.i <= 2147483647LL))) {
            *vars.Find(step.targetSlots[0]) = v.null ? com::Variant::Null() : com::Variant(static_cast<int>(v.i));
            rowcount = 1;
            break;
          }
        }
        if (step.accumulates) {
          Accumulate(step);
          break;
        }
        com::Variant value;
        if (ScalarValue(step, value)) {
          const int slot = step.targetSlots[0];
          ConvertInPlace(value, varTypes[static_cast<size_t>(slot)]);
          *vars.Find(slot) = std::move(value);
          rowcount = 1;
          break;
        }
        StatementResult r;
        try {
          r = RunStep(step, step.sql, true);
        } catch (const com::Error& e) {
          Translate(e);
        }
        if (!r.rows.rows.empty()) {
          const auto& last = r.rows.rows.back();
          for (size_t i = 0; i < step.targets.size() && i < last.size(); ++i) {
            const int slot = step.targetSlots[i];
            *vars.Find(slot) = Convert(last[i], varTypes[static_cast<size_t>(slot)]);
          }
        }
        rowcount = static_cast<long long>(r.rows.rows.size());
        break;
      }
      case Step::Kind::Declare: {
        const std::string& v = step.targets[0];
        const int slot = step.targetSlots[0];
        if (vars.Find(slot)) {
          com::Raise(134, "The variable name '@" + v + "' has already been declared. Variable names must be unique "
                          "within a query batch or stored procedure.");
        }
        const DeclaredType type = DeclaredType::Of(step.typeNames[0]);
        // the initial value is worked out before the variable exists, as SQL Server does
        com::Variant initial = step.sql.empty() ? com::Variant::Null() : Convert(Value(step), type);
        if (varTypes.size() <= static_cast<size_t>(slot)) varTypes.resize(static_cast<size_t>(slot) + 1);
        varTypes[static_cast<size_t>(slot)] = type;
        vars.Declare(slot) = std::move(initial);
        break;
      }
      case Step::Kind::If:
        Run(Truth(step) ? step.body : step.elseBody, results);
        break;
      case Step::Kind::While: {
        InLoop loop(loopDepth);
        for (long guard = 0;; ++guard) {
          if (guard >= 10000000) com::Raise(40001, "A WHILE loop ran ten million times; stopped.");
          if (!Truth(step)) break;
          Run(step.body, results);
        }
        break;
      }
      case Step::Kind::SelectInto:
        SelectInto(step, results);
        break;
      case Step::Kind::InsertNoColumns: {
        const std::vector<std::string>& cols = Columns(step.table, step.name);
        std::string list;
        for (auto& c : cols) list += (list.empty() ? "" : ", ") + db::QuoteIdentifier(c);
        std::string sql = step.sql;
        sql.replace(sql.find("%COLUMNS%"), 9, list);
        StatementResult r;
        try {
          r = RunStep(step, sql);
        } catch (const com::Error& e) {
          Translate(e);
        }
        rowcount = std::max(0LL, r.rowsAffected);
        Keep(results, std::move(r));
        break;
      }
      case Step::Kind::Exec: {
        std::vector<std::pair<std::string, com::Variant>> args;
        for (auto& a : step.args) {
          com::Variant v;
          if (!a.variable.empty()) {
            const com::Variant* found = vars.Find(a.slot);
            if (!found) com::Raise(137, "Must declare the scalar variable \"@" + a.variable + "\".");
            v = *found;
          } else {
            v = Scalar(step, a.valueSql);
          }
          args.push_back({a.name, v});
        }
        StatementResult r = executor.CallProcedure(step.name, args);
        for (size_t i = 0; i < step.args.size() && i < args.size(); ++i) {
          if (step.args[i].output) {
            if (com::Variant* out = vars.Find(step.args[i].slot)) *out = args[i].second;
          }
        }
        if (r.hasRows) {
          rowcount = static_cast<long long>(r.rows.rows.size());
          Keep(results, std::move(r));
        } else {
          rowcount = std::max(0LL, r.rowsAffected);
        }
        break;
      }
      case Step::Kind::ExecText: {
        com::Variant text = Scalar(step, step.sql);
        if (!text.IsString()) break;
        // dynamic SQL runs in its own scope: the caller's variables are not visible
        auto savedVars = std::move(vars);
        auto savedTypes = std::move(varTypes);
        vars.clear();
        varTypes.clear();
        std::shared_ptr<const Program> dynamic = TheCache().Get(text.StrRef());
        Forget forget{prepared};  // its steps' texts go with it
        try {
          Run(*dynamic, results);
        } catch (...) {
          vars = std::move(savedVars);
          varTypes = std::move(savedTypes);
          throw;
        }
        vars = std::move(savedVars);
        varTypes = std::move(savedTypes);
        break;
      }
      case Step::Kind::DropTable: {
        bool view = !step.typeNames.empty();
        try {
          RunRaw(step.sql, {});
        } catch (const com::Error& e) {
          if (Contains(e.Description(), "no such")) {
            Rethrow(e, std::string("Cannot drop the ") + (view ? "view" : "table") + " '" + step.name +
                           "', because it does not exist or you do not have permission.");
          }
          throw;
        }
        break;
      }
      case Step::Kind::DropConstraint: {
        // The schema keeps a table's unique constraints as its named unique indexes.
        StatementResult r = RunRaw(
            "SELECT type FROM main.sqlite_master WHERE name = :n COLLATE NOCASE AND tbl_name = :t COLLATE NOCASE "
            "AND upper(sql) LIKE 'CREATE UNIQUE INDEX%'",
            {{":n", com::Variant(step.name)}, {":t", com::Variant(step.table)}});
        if (r.rows.rows.empty() || !r.rows.rows[0][0].IsString() || r.rows.rows[0][0].StrRef() != "index") {
          com::Raise(3728, "'" + step.name + "' is not a constraint.");
        }
        RunRaw("DROP INDEX main." + db::QuoteIdentifier(step.name), {});
        break;
      }
      case Step::Kind::Attach: {
        if (com::AsciiLower(executor.CurrentDatabase()) == step.name) {
          if (selfNames.insert(step.name).second) ++generation;
          prepared.clear();
        } else {
          executor.Attach(step.name);
        }
        break;
      }
      case Step::Kind::Nothing:
        break;
      case Step::Kind::CreateTrigger:
        CreateTrigger(step);
        break;
      case Step::Kind::Repeat:
        {
          InLoop loop(loopDepth);
          for (long k = 0; k < step.count; ++k) Run(step.body, results);
        }
        break;
    }
  }

  // A variable keeps its declared type: a number assigned to a text variable is its text, a
  // number to a money variable is rounded to four decimals, and so on (see storage.h).
  // A select that assigns its variables row by row (Step::accumulates): the statement reads and
  // writes them through the runtime while it runs.
  void Accumulate(const Step& step) {
    struct Live : LiveVariables {
      State& state;
      const Step& step;
      Live(State& s, const Step& st) : state(s), step(st) {}
      int SlotOf(const std::string& name) const {
        for (size_t k = 0; k < step.targets.size(); ++k)
          if (step.targets[k] == name) return step.targetSlots[k];
        for (size_t k = 0; k < step.params.size() && k < step.paramSlots.size(); ++k)
          if (step.params[k] == name) return step.paramSlots[k];
        return -1;
      }
      com::Variant Get(const std::string& name) override {
        const com::Variant* v = state.vars.Find(SlotOf(name));
        return v ? *v : com::Variant::Null();
      }
      com::Variant Set(const std::string& name, const com::Variant& value) override {
        const int slot = SlotOf(name);
        com::Variant* v = state.vars.Find(slot);
        if (!v) return value;
        *v = Convert(value, state.varTypes[static_cast<size_t>(slot)]);
        return *v;
      }
    } live(*this, step);
    LiveVariables* before = SetLiveVariables(&live);
    StatementResult r;
    try {
      r = RunStep(step, step.sql, true);
    } catch (const com::Error& e) {
      SetLiveVariables(before);
      Translate(e);
    }
    SetLiveVariables(before);
    rowcount = static_cast<long long>(r.rows.rows.size());
  }

  static com::Variant Convert(const com::Variant& v, const DeclaredType& type) {
    if (v.IsNull() || v.IsEmpty()) return v;
    if (type.text) {
      com::Variant text = v.Type() == com::VarType::Decimal ? com::Variant(v.StrRef()) : v;
      if (v.IsNumber() && v.Type() != com::VarType::Decimal) {
        double d = v.NumRaw();
        if (d == static_cast<double>(static_cast<long long>(d))) text = com::Variant(std::to_string(static_cast<long long>(d)));
      }
      // a longer text is cut to the declared length, as SQL Server assigns it
      if (type.length > 0 && text.IsString() && com::utf8::Count(text.StrRef()) > type.length) {
        const std::string& s = text.StrRef();
        size_t at = 0;
        for (long n = 0; n < type.length && at < s.size(); ++n) at += std::max<size_t>(1, com::utf8::CharLength(s, at));
        return com::Variant(s.substr(0, at));
      }
      return text;
    }
    // a float holds a whole number as a float, so that it divides with its fraction
    if (type.store.kind == StoreType::Float && v.IsNumber()) return com::Variant(v.NumRaw());
    return StoreVariant(type.store, v);
  }

  // Convert, where a value of a type with a storage rule is converted where it lies.
  static void ConvertInPlace(com::Variant& v, const DeclaredType& type) {
    if (type.text || type.store.kind == StoreType::Float) {
      v = Convert(v, type);
      return;
    }
    StoreVariantInPlace(type.store, v);
  }

  // The table's columns for an insert without a column list: all but the identity column.
  const std::vector<std::string>& Columns(const std::string& tableSql, const std::string& name) {
    auto it = insertColumns.find(tableSql);
    if (it != insertColumns.end()) return it->second;
    std::string schema = "main";
    std::string bare = db::QuoteIdentifier(name);
    size_t dot = tableSql.find("\".\"");
    if (tableSql.rfind("temp.", 0) == 0) {
      schema = "temp";
    } else if (dot != std::string::npos) {
      schema = tableSql.substr(0, dot + 1);
    }
    StatementResult info = RunRaw("PRAGMA " + schema + ".table_info(" + bare + ")", {});
    if (info.rows.rows.empty()) com::Raise(208, "Invalid object name '" + name + "'.");
    StatementResult master =
        RunRaw("SELECT sql FROM " + schema + ".sqlite_master WHERE name = :n COLLATE NOCASE", {{":n", com::Variant(name)}});
    bool autoinc = !master.rows.rows.empty() && master.rows.rows[0][0].IsString() &&
                   Contains(com::AsciiLower(master.rows.rows[0][0].StrRef()), "autoincrement");
    std::vector<std::string> cols;
    // PRAGMA table_info: cid, name, type, notnull, dflt_value, pk
    for (auto& row : info.rows.rows) {
      std::string col = row[1].StrRef();
      std::string type = row[2].IsString() ? com::AsciiLower(row[2].StrRef()) : "";
      bool pk = row[5].IsNumber() && row[5].NumRaw() != 0;
      if (autoinc && pk && type == "integer") continue;
      cols.push_back(col);
    }
    return insertColumns[tableSql] = cols;
  }

  void CreateTrigger(const Step& step) {
    StatementResult info = RunRaw("PRAGMA main.table_info(" + db::QuoteIdentifier(step.table) + ")", {});
    if (info.rows.rows.empty()) com::Raise(8197, "The object '" + step.table + "' does not exist or is invalid for this operation.");
    auto row = [&](const char* prefix) {
      std::string sql = "(SELECT ";
      for (size_t i = 0; i < info.rows.rows.size(); ++i) {
        std::string col = db::QuoteIdentifier(info.rows.rows[i][1].StrRef());
        sql += (i ? ", " : "") + std::string(prefix) + "." + col + " AS " + col;
      }
      return sql + ")";
    };
    bool insert = step.sql.rfind("AFTER INSERT", 0) == 0, del = step.sql.rfind("AFTER DELETE", 0) == 0;
    std::string body;
    for (const std::string& statement : step.targets) {
      std::string s = Resolve(step, statement);
      for (auto [marker, prefix] : {std::pair<const char*, const char*>{"%INSERTED%", "NEW"}, {"%DELETED%", "OLD"}}) {
        bool available = std::string(prefix) == "NEW" ? !del : !insert;
        for (size_t p = s.find(marker); p != std::string::npos; p = s.find(marker, p)) {
          if (!available) com::Raise(208, std::string("Invalid object name '") + (prefix[0] == 'N' ? "inserted" : "deleted") + "'.");
          std::string r = row(prefix);
          s.replace(p, std::strlen(marker), r);
          p += r.size();
        }
      }
      body += s + "; ";
    }
    try {
      RunRaw("CREATE TRIGGER " + db::QuoteIdentifier(step.name) + " " + step.sql + " ON " + db::QuoteIdentifier(step.table) +
                 " FOR EACH ROW BEGIN " + body + "END",
             {});
    } catch (const com::Error& e) {
      if (Contains(e.Description(), "already exists")) {
        Rethrow(e, "There is already an object named '" + step.name + "' in the database.");
      }
      Translate(e);
    }
  }

  static std::string TypeOfValues(const ResultSet& rs, size_t col) {
    for (auto& row : rs.rows) {
      if (col >= row.size()) break;
      const com::Variant& v = row[col];
      switch (v.Type()) {
        case com::VarType::Null:
        case com::VarType::Empty:
          continue;
        case com::VarType::String:
          return "nvarchar(4000)";
        case com::VarType::Integer:
        case com::VarType::Long:
          return "int";
        case com::VarType::Currency:
          return "money";
        case com::VarType::Boolean:
          return "bit";
        case com::VarType::Date:
          return "datetime";
        default:
          return "float";
      }
    }
    return "int";
  }

  // The value classes the translator found for column `col` of `count`, "?" when none.
  static std::string ClassesOf(const Step& step, size_t col, size_t count) {
    if (step.intoFront.size() + step.intoBack.size() > count) return "?";
    if (col < step.intoFront.size()) return step.intoFront[col];
    if (!step.intoStar) return "?";
    size_t fromBack = count - col;
    if (fromBack <= step.intoBack.size()) return step.intoBack[step.intoBack.size() - fromBack];
    return "?";
  }

  // 'i', 'r', 't' for a declared type whose column holds only integers, reals or texts; 0 else.
  static char ClassOfDeclared(const std::string& declared) {
    if (IsTextType(declared)) return 't';
    switch (StoreTypeOf(declared).kind) {
      case StoreType::Int:
      case StoreType::SmallInt:
      case StoreType::TinyInt:
      case StoreType::BigInt:
      case StoreType::Bit:
        return 'i';
      case StoreType::Float:
        return 'r';
      default:
        return 0;
    }
  }

  // The type a column of select into takes from what its text tells: of the classes its values
  // can have, a real before an integer before a text, as SQL Server ranks float, int and texts
  // ("int", "float", "nvarchar(4000)": what the values would give); "int" when it is always Null.
  // A column token is its probe's declared type, else the class of the probe's first value that
  // is not Null (the probe runs only then, and stops there). "" when it cannot be told.
  std::string TypeOfClasses(const Step& step, const std::string& classes, std::map<size_t, StatementResult>& probes) {
    if (classes == "?") return "";
    bool text = false, integer = false, real = false;
    for (size_t at = 0; at < classes.size();) {
      size_t end = std::min(classes.find('\x06', at), classes.size());
      std::string token = classes.substr(at, end - at);
      at = end + 1;
      char c = token.empty() ? 0 : token[0];
      if (c == 'p') {
        size_t dot = token.find('.');
        if (dot == std::string::npos) return "";
        size_t k = std::strtoul(token.c_str() + 1, nullptr, 10), j = std::strtoul(token.c_str() + dot + 1, nullptr, 10);
        if (k >= step.intoProbes.size()) return "";
        auto found = probes.find(k);
        if (found == probes.end()) {
          try {
            const std::string& sql = Resolve(step, step.intoProbes[k]);
            found = probes.emplace(k, executor.FirstValues(Localize(sql), BindsFor(step, sql))).first;
          } catch (const com::Error&) {
            return "";  // the statement itself will say what is wrong, or the values will type it
          }
        }
        const ResultSet& r = found->second.rows;
        if (j >= r.columns.size()) return "";
        if (!r.columns[j].declType.empty()) {
          c = ClassOfDeclared(r.columns[j].declType);
          if (c == 0) return "";
        } else {
          const com::Variant v = r.rows.empty() || j >= r.rows[0].size() ? com::Variant::Null() : r.rows[0][j];
          switch (v.Type()) {
            case com::VarType::Null:
            case com::VarType::Empty: c = 0; continue;
            case com::VarType::String: c = 't'; break;
            case com::VarType::Integer:
            case com::VarType::Long: c = 'i'; break;
            case com::VarType::Double: c = 'r'; break;
            default: return "";
          }
        }
      }
      if (c == 't') text = true;
      else if (c == 'i') integer = true;
      else if (c == 'r') real = true;
      else return "";
    }
    if (real) return "float";
    if (integer) return "int";
    return text ? "nvarchar(4000)" : "int";
  }

  // The rows stay in the engine: the query is described, not read. Columns that take their type
  // from their values (computed, without a type in the text) are typed by their first value that
  // is not Null, read from the query's first rows.
  void SelectInto(const Step& step, std::vector<StatementResult>& results) {
    StatementResult data;
    try {
      const std::string& sql = Resolve(step, step.sql);
      data = executor.Describe(Localize(sql), BindsFor(step, sql));
    } catch (const com::Error& e) {
      Translate(e);
    }
    data.rows.rows.clear();
    const auto& cols = data.rows.columns;
    // Names and types in select-list order. The query's columns give the names (a star expands
    // to its table's columns); the text's type hints line up from the front up to the first star
    // and from the back after the last one. The identity column sits where the list puts it.
    std::vector<std::pair<std::string, std::string>> defs;
    for (auto& c : cols) defs.push_back({c.name, ""});
    std::vector<size_t> items;  // select items without the identity
    size_t identityAt = std::string::npos;
    for (size_t i = 0; i < step.intoColumns.size(); ++i) {
      if (!step.intoIdentity.empty() && step.intoTypes[i] == "identity") {
        identityAt = items.size();
        continue;
      }
      items.push_back(i);
    }
    size_t firstStar = items.size(), lastStar = items.size();
    for (size_t k = 0; k < items.size(); ++k) {
      if (step.intoColumns[items[k]] == "*") {
        if (firstStar == items.size()) firstStar = k;
        lastStar = k;
      }
    }
    bool hasStar = firstStar != items.size();
    std::vector<bool> listed(cols.size());
    for (size_t k = 0; k < items.size(); ++k) {
      if (step.intoColumns[items[k]] == "*") continue;
      size_t col = k < firstStar ? k : (hasStar && k > lastStar ? cols.size() - (items.size() - k) : std::string::npos);
      if (col >= defs.size()) continue;
      listed[col] = true;
      // a computed column's type can wait for its columns' (a marker); a column the query declares
      // no type for (a derived table's) takes its term's
      std::string type = Resolve(step, step.intoTypes[items[k]]);
      if (type.empty() && cols[col].declType.empty() && items[k] < step.intoTerms.size()) {
        type = Resolve(step, step.intoTerms[items[k]]);
      }
      defs[col].second = std::move(type);
    }
    // a star's column the query declares no type for: the derived table's or the view's column of
    // its name
    for (size_t col = 0; col < cols.size(); ++col) {
      if (listed[col] || !cols[col].declType.empty()) continue;
      defs[col].second = DeclaredName(TypeOfName(step, com::AsciiLower(cols[col].name), step.derived.size()));
    }
    if (identityAt != std::string::npos) {
      size_t pos = identityAt <= firstStar ? identityAt
                   : identityAt > lastStar ? cols.size() - (items.size() - identityAt)
                                           : cols.size();
      defs.insert(defs.begin() + static_cast<long>(std::min(pos, defs.size())), {step.intoIdentity, "identity"});
    }
    bool staged = false;
    std::vector<std::string> told(cols.size());  // types the text tells (see TypeOfClasses)
    std::map<size_t, StatementResult> probes;
    {
      size_t dataCol = 0;
      for (auto& [name, hint] : defs) {
        if (hint == "identity") continue;
        if (hint.empty() && dataCol < cols.size() && cols[dataCol].declType.empty()) {
          told[dataCol] = TypeOfClasses(step, ClassesOf(step, dataCol, cols.size()), probes);
          if (told[dataCol].empty()) staged = true;
        }
        ++dataCol;
      }
    }
    if (staged) {
      try {
        const std::string& sql = Resolve(step, step.sql);
        data.rows.rows = executor.FirstValues(Localize(sql), BindsFor(step, sql)).rows.rows;
      } catch (const com::Error& e) {
        Translate(e);
      }
    }
    // Types: the text's own (cast, literal), else the base column's, else the values'.
    std::set<std::string> seen;
    std::string createCols, insertCols;
    size_t dataCol = 0;
    for (auto& [name, hint] : defs) {
      std::string low = com::AsciiLower(name);
      if (!seen.insert(low).second) {
        com::Raise(2705, "Column names in each table must be unique. Column name '" + name + "' in table '" +
                             step.name + "' is specified more than once.");
      }
      std::string def = db::QuoteIdentifier(name) + " ";
      if (hint == "identity") {
        def += "INTEGER PRIMARY KEY AUTOINCREMENT";
      } else {
        std::string type = hint;
        if (type.empty() && dataCol < cols.size()) type = cols[dataCol].declType;
        if (type.empty() && dataCol < told.size()) type = told[dataCol];
        if (type.empty()) type = TypeOfValues(data.rows, dataCol);
        std::string lowType = com::AsciiLower(type);
        size_t collate = lowType.find(" collate");
        if (collate != std::string::npos) type = type.substr(0, collate);
        def += type;
        if (IsTextType(type)) {
          def += " COLLATE SQLSRV";
          long len = TextLength(type);
          if (len > 0) def += " " + LengthCheck(name, len);
        }
        insertCols += (insertCols.empty() ? "" : ", ") + db::QuoteIdentifier(name);
        ++dataCol;
      }
      createCols += (createCols.empty() ? "" : ", ") + def;
    }
    std::string table = step.table;
    std::string create = "CREATE " + std::string(step.intoTemp ? "TEMP TABLE " + table.substr(5) : "TABLE " + table) +
                         " (" + createCols + ")";
    try {
      RunRaw(create, {});
    } catch (const com::Error& e) {
      if (Contains(e.Description(), "already exists")) {
        Rethrow(e, "There is already an object named '" + step.name + "' in the database.");
      }
      throw;
    }
    insertColumns.clear();
    ForgetColumnTypes();  // read while the table was not there (see RunOne)
    std::string insert = step.insertSql;
    insert.replace(insert.find("%COLUMNS%"), 9, insertCols);
    StatementResult r;
    try {
      r = RunStep(step, insert);
    } catch (const com::Error& e) {
      // Like the statement on the server: a select into that fails leaves no table behind.
      try {
        RunRaw("DROP TABLE IF EXISTS " + table, {});
      } catch (const com::Error&) {
      }
      throw;
    }
    rowcount = r.rowsAffected >= 0 ? r.rowsAffected : 0;
    StatementResult done;
    done.rowsAffected = rowcount;
    Keep(results, std::move(done));
  }
};

Session::Session(Executor& executor) : state_(std::make_unique<State>(executor)) {}
Session::~Session() = default;

std::vector<StatementResult> Session::Execute(const std::string& tsql) {
  std::shared_ptr<const Program> program = TheCache().Get(tsql);
  std::vector<StatementResult> results;
  // variables live for one batch, as on SQL Server
  state_->vars.clear();
  state_->varTypes.clear();
  state_->prepared.clear();
  State::Forget forget{state_->prepared};  // the program may not outlive the batch
  state_->Run(*program, results);
  return results;
}

void Session::SchemaChanged() { state_->SchemaChanged(); }

void Session::EvaluateScalars(bool on) { state_->scalarPath = on; }

unsigned long long Session::Generation() const { return state_->generation; }

std::string Session::TranslateQuery(const std::string& tsql, bool* namesDatabases) {
  std::shared_ptr<const Program> program = TheCache().Get(tsql);
  const Step* query = nullptr;
  for (const Step& s : *program) {
    if (s.kind == Step::Kind::Attach) {
      if (namesDatabases) *namesDatabases = true;
      state_->RunOne(s, *std::make_unique<std::vector<StatementResult>>());
      continue;
    }
    if (query || s.kind != Step::Kind::Sql || !s.params.empty()) {
      throw com::Error(40000, "The SQL Server translator can give a single statement only for a plain query.",
                       "", "SQL: " + tsql);
    }
    query = &s;
  }
  if (!query) throw com::Error(40000, "The text holds no statement.", "", "SQL: " + tsql);
  return state_->Localize(state_->Resolve(*query, query->sql));
}

}  // namespace db::tsql
