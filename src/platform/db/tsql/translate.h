// Internals of the dialect: tokens, the translated program and the translator that builds it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

namespace db::tsql {

enum class TokenKind { End, Ident, QuotedIdent, Number, String, Variable, Symbol };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // identifiers and symbols as written; strings and quoted names decoded
  bool national = false;  // N'...'
  size_t offset = 0;   // into the batch text
  bool lineStart = false;  // first token on its line (GO separators)
};

// Splits a batch into tokens. Raises com::Error 105 for an unclosed quote or bracket.
std::vector<Token> Tokenize(std::string_view text);

// One step of a translated batch. SQL steps carry SQLite text whose ":name" parameters are the
// batch's variables (":v_name") and @@rowcount (":g_rowcount"). A variable declared decimal of more
// digits than a double keeps is bound as a number (":v_name") and, where its digits are wanted (a
// result column, a conversion to a text, an operand of an exact result), as their text
// (kDigitsParam, ":d_name").
inline constexpr const char* kDigitsParam = ":d_";
// The collation that orders tsql_digits_key's texts as the numbers they are.
inline constexpr const char* kDigitsCollation = "TSQL_DIGITS";
struct Step;
class ScalarExpr;
using Program = std::vector<Step>;

struct ProcArg {
  std::string name;      // "@p" for named arguments, else ""
  std::string valueSql;  // "SELECT expr" ("" when it is an output variable)
  std::string variable;  // variable name when the argument is a variable
  int slot = -1;         // that variable's place among the batch's (see Variables)
  bool output = false;
};

struct Step {
  enum class Kind {
    Sql,            // run `sql`; a query adds its rows to the results
    Assign,         // run `sql` (a query) and store the last row's columns into `targets`
    Declare,        // declare `targets` (with `typeNames`), optional initial value via `sql`
    If,             // evaluate `sql` (a query giving 0/1), run `body` or `elseBody`
    While,          // while `sql` gives 1, run `body`
    SelectInto,     // create `table` from query `sql` (see intoIdentity), then fill it
    InsertNoColumns,  // `sql` contains "%COLUMNS%": filled with the table's non-identity columns
    Exec,           // call procedure `name` with `args`
    ExecText,       // exec('text'): run the value of `sql` as a batch
    DropTable,      // drop `table` (`name` as written, for the error text)
    DropConstraint, // alter table `table` drop constraint `name`
    Attach,         // make database `name` reachable
    Nothing,        // set nocount on and the like
    CreateTrigger,  // trigger `name` on `table`: event in `sql`, body statements in `targets`
    Repeat,         // run `body` `count` times (GO n)
  };
  Kind kind = Kind::Sql;
  std::string sql;
  std::string fallbackSql;  // tried when `sql` fails on a view's missing rowid
  // If and While: when the condition is EXISTS of a plain query, that query's first row (a row
  // exactly when the condition holds); "" otherwise
  std::string existsSql;
  std::string name;
  std::string table;
  bool isQuery = false;
  bool ddl = false;          // changes the schema (clears cached table layouts)
  // Assign: the select assigns row by row through tsql_setvar (see LiveVariables)
  bool accumulates = false;
  std::vector<std::string> targets;    // variables
  std::vector<std::string> typeNames;  // declared types of `targets`
  std::vector<std::string> params;     // variables the SQL reads (without '@', lower case)
  std::vector<std::string> paramsWritten;  // the same as the text writes them
  // The places of `params` and of the variables `targets` names (Assign, Declare) among the
  // batch's variables: each name of a batch has one, numbered when the batch is translated.
  std::vector<int> paramSlots;
  std::vector<int> targetSlots;
  std::vector<ProcArg> args;
  // select into: column names, types from the text ("" = decide from the rows), identity; a plain
  // column's type from its term, for a column the query does not declare (a derived table's)
  std::vector<std::string> intoColumns;
  std::vector<std::string> intoTypes;
  std::vector<std::string> intoTerms;
  std::string intoIdentity;    // identity column name, "" if none
  std::string insertSql;       // "INSERT INTO table (%COLUMNS%) <query>" for select into
  bool intoTemp = false;
  // select into: the value classes of the query's columns from the front and, after a star whose
  // columns are not known, from the back ("t", "i", "r", "p<k>.<j>" for column j of probe k,
  // joined by '\x06'; "" always Null; "?" unknown), and the probes (SQLite queries)
  std::vector<std::string> intoFront, intoBack, intoProbes;
  bool intoStar = false;
  long count = 1;
  std::vector<std::string> tables;  // base tables the text names (emitted names), for its type markers
  // The typed columns of the text's derived tables (lower-case "alias.name" and "name", term; see
  // typing.h), each after those of the selects inside it: a column is typed by the last entry of
  // its name, and an entry's own columns by the entries before it, else by the tables.
  std::vector<std::pair<std::string, std::string>> derived;
  // The qualifiers of the text's tables (lower-case alias, else the name as written) with the
  // table each names (emitted name), for typing a qualified column by its own table. A qualifier
  // given to two tables (in two scopes) names both.
  std::vector<std::pair<std::string, std::string>> owners;
  // If, While, Declare and single-variable Assign steps whose `sql` the interpreter can evaluate
  // itself (see scalar.h); null otherwise.
  std::shared_ptr<const ScalarExpr> scalar;
  Program body;
  Program elseBody;
};

// What only the schema can tell (a column's declared type) the translator leaves as a marker that
// the session resolves per connection: kMarkOpen kind ':' name kMarkThen yes kMarkElse no kMarkClose.
// Kinds: 'S' the value `yes` stored into column "table\x05column" (or "table\x05#n", the n-th
// column an insert without a column list fills): wrapped in the storage call of the column's type,
// as it is for texts; 'Y' what typing.h's TypedChoice makes of `yes` and `no` for the purpose and
// term the name holds, once the term's columns are typed. Markers nest.
inline constexpr char kMarkOpen = '\x01', kMarkThen = '\x02', kMarkElse = '\x03', kMarkClose = '\x04',
                      kMarkScale = '\x05';
std::string TypeMarker(char kind, const std::string& name, const std::string& yes = "", const std::string& no = "");

// A view keeps the types of its computed columns, which SQLite does not keep, in a comment of its
// text: "/*" kViewTypes "name=declaration;" … "*/" before its select.
inline constexpr const char* kViewTypes = "tsql types: ";

// The exact sum of a money or decimal column: the function's name ends in the column's scale
// ("tsql_sum_exact_4").
inline constexpr const char* kExactSum = "tsql_sum_exact_";
// The exact sum of the results of + - * over money or decimals, each first rounded to the scale as
// tsql_typed rounds it: one call a row where the kept operation and the sum would be two.
inline constexpr const char* kRoundedSum = "tsql_sum_rounded_";
// The exact sum of a decimal column of more digits than a double keeps: a sum a double does not
// give back is its digits, as the column holds them.
inline constexpr const char* kDigitsSum = "tsql_sum_digits_";
// Its average: the exact sum divided by the count, cut to the column's scale.
inline constexpr const char* kDigitsAvg = "tsql_avg_digits_";

// The CHECK that keeps a text column of `length` characters to its length (trailing blanks not
// counted), with SQL Server's error. `column` is the column's name as written.
std::string LengthCheck(const std::string& column, long length);

// Translates a whole batch. Raises com::Error (102/156 syntax, 40000 unsupported construct) naming
// the construct and quoting the text.
std::shared_ptr<const Program> TranslateBatch(const std::string& text);

// The translation of `text` from the process-wide cache (translated on first use).
std::shared_ptr<const Program> CachedTranslation(const std::string& text);

// The variables of a select that assigns them from its own rows (select @v = @v + x from t): the
// statement reads them (tsql_getvar) and writes them (tsql_setvar) row by row while the session
// has set them for the thread. Set stores a value as the variable's type holds it, and gives it back.
class LiveVariables {
 public:
  virtual ~LiveVariables() = default;
  virtual com::Variant Get(const std::string& name) = 0;
  virtual com::Variant Set(const std::string& name, const com::Variant& value) = 0;
};
// Makes `live` the variables of the thread's statements; gives the ones before.
LiveVariables* SetLiveVariables(LiveVariables* live);

// Canonical date text ("YYYY-MM-DD" at midnight, else "YYYY-MM-DD hh:mm:ss") of a text that reads
// as a date, or "" when it does not.
std::string CanonicalDate(std::string_view text);

}  // namespace db::tsql
