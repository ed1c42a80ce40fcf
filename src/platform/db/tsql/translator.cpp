// Parser and emitter in one pass: each T-SQL construct is parsed and written out as the SQLite text
// (or interpreter step) that means the same.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/com/error.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/translate.h"
#include "platform/db/tsql/typing.h"
#include "platform/db/tsql/scalar.h"
#include "platform/db/tsql/storage.h"
#include "platform/com/ascii.h"
#include "platform/com/variant.h"
#include "platform/db/sqltext.h"

namespace db::tsql {
namespace {

// SQL Server's message for the user; the text that failed goes beside it, for the log.
[[noreturn]] void FailWithSql(long number, const std::string& message, const std::string& text) {
  throw com::Error(number, message, "", "SQL: " + text);
}

// The program keeps the C locale, where tolower changes A to Z alone.
bool IEq(const std::string& a, const char* b) {
  if (com::AsciiLower(a[0]) != com::AsciiLower(b[0])) return false;  // most words differ at once (a[0] of "" is its end)
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (com::AsciiLower(a[i]) != com::AsciiLower(b[i])) return false;
  }
  return true;
}

std::string QuoteText(const std::string& value) {
  std::string out = "'";
  bool wrapped = false;
  for (char c : value) {
    if (c >= kMarkOpen && c <= kMarkScale) {  // kept out of the text the session resolves
      out += "' || char(" + std::to_string(static_cast<int>(c)) + ") || '";
      wrapped = true;
      continue;
    }
    if (c == '\'') out += '\'';
    out += c;
  }
  out += "'";
  return wrapped ? "(" + out + ")" : out;
}

// Joins terms of an associative operator in groups, so that neither SQLite's parser nor its
// expression tree goes deeper with the number of terms than a few groups.
std::string Grouped(std::vector<std::string> terms, const std::string& op) {
  constexpr size_t kGroup = 32;
  auto join = [&](size_t from, size_t to) {
    size_t size = 2;
    for (size_t j = from; j < to; ++j) size += terms[j].size() + op.size();
    std::string g;
    g.reserve(size);
    g += "(";
    for (size_t j = from; j < to; ++j) {
      if (j > from) g += op;
      g += terms[j];
    }
    return g + ")";
  };
  while (terms.size() > kGroup) {
    std::vector<std::string> next;
    for (size_t i = 0; i < terms.size(); i += kGroup) next.push_back(join(i, std::min(terms.size(), i + kGroup)));
    terms.swap(next);
  }
  return join(0, terms.size());
}

// The same for a call whose arguments fold left to right (tsql_add): groups become packed lists.
// `open` is the call's text before its first argument ("tsql_add(").
std::string FoldCall(const std::string& open, std::vector<std::string> args) {
  constexpr size_t kArgs = 100;  // below SQLite's limit of arguments to a function
  auto call = [&](const std::string& name, size_t from, size_t to) {
    std::string c = name;
    for (size_t j = from; j < to; ++j) {
      if (j > from) c += ", ";
      c += args[j];
    }
    return c + ")";
  };
  while (args.size() > kArgs) {
    std::vector<std::string> next;
    for (size_t i = 0; i < args.size(); i += kArgs) next.push_back(call("tsql_pack(", i, std::min(args.size(), i + kArgs)));
    args.swap(next);
  }
  return call(open, 0, args.size());
}

// Words that end an expression where an alias could follow; `word` as written.
bool IsReserved(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "from", "into", "where", "group", "having", "order", "union", "except", "intersect", "and",
      "or", "on", "join", "inner", "left", "right", "full", "cross", "outer", "as", "select",
      "insert", "update", "delete", "set", "if", "else", "begin", "end", "exec", "execute",
      "declare", "drop", "create", "alter", "truncate", "when", "then", "case", "with", "not", "is",
      "in", "like", "between", "null", "return", "go", "while", "print", "values", "top",
      "distinct", "by", "asc", "desc", "option", "for", "commit", "rollback", "use", "collate",
      "escape", "all", "exists", "break", "continue", "goto", "raiserror", "tran", "transaction"};
  char low[12];  // longer than any of them
  if (word.size() > sizeof low) return false;
  for (size_t i = 0; i < word.size(); ++i) low[i] = com::AsciiLower(word[i]);
  return words.count(std::string_view(low, word.size())) > 0;
}

// The storage classes an expression's values can have, for select into: kClassSep-separated
// tokens "t" (text), "i" (integer), "r" (real), 'c' + a column's SQL (what that column holds);
// "" when the value is always Null, kUnknownClass when it cannot be told from the text.
constexpr char kClassSep = '\x06';
constexpr const char* kUnknownClass = "?";

std::string ValueClasses(const std::string& a, const std::string& b) {
  if (a == kUnknownClass || b == kUnknownClass) return kUnknownClass;
  if (a.empty() || a == b) return b;
  std::string out = a;
  // each token once, so that long chains and many branches stay short
  for (size_t at = 0; at < b.size();) {
    size_t end = std::min(b.find(kClassSep, at), b.size());
    std::string_view token(b.data() + at, end - at);
    at = end + 1;
    bool known = false;
    for (size_t o = 0; o < out.size() && !known;) {
      size_t oend = std::min(out.find(kClassSep, o), out.size());
      known = std::string_view(out.data() + o, oend - o) == token;
      o = oend + 1;
    }
    if (!known) (out += kClassSep) += token;
  }
  return out;
}

// A type as a declaration or a cast writes it.
struct WrittenType {
  std::string name;  // lower case
  int length = -1;   // -1 none, -2 max
  int scale = -1;
  std::string text() const {
    if (length == -1) return name;
    if (length == -2) return name + "(max)";
    return name + "(" + std::to_string(length) + (scale >= 0 ? "," + std::to_string(scale) : "") + ")";
  }
};

// Digits that hold only where a wide decimal is in play, which the schema tells: of the result of
// + - * of a column's value, of a subquery's quotient. `text` gives them where the type of `when`
// is a decimal of more digits than a double keeps (typing.h's 'J'), and elsewhere the value is
// the expression's SQL as it always was, so that a statement on other columns runs as before.
struct InPlay {
  std::string text, when;
};
inline std::shared_ptr<const InPlay> MakeWide(std::string text, std::string when) {
  if (text.empty()) return nullptr;
  return std::make_shared<const InPlay>(InPlay{std::move(text), std::move(when)});
}
// The digits an expression or a select item carries: its own (exactText) or those it has where a
// wide decimal is in play (wide); "" for none.
template <class T>
const std::string& DigitsText(const T& e) {
  return e.wide ? e.wide->text : e.exactText;
}
// Gives `e` its digits: its own where `when` is "", else those that hold where `when` is in play.
template <class T>
void SetDigits(T& e, std::string digits, std::string when) {
  if (when.empty()) e.exactText = std::move(digits);
  else e.wide = MakeWide(std::move(digits), std::move(when));
}

struct Ex {
  enum Kind { StrLit, NumLit, Null, Column, Other };
  Ex() = default;
  explicit Ex(std::string s, int k = Other, std::string l = "")
      : sql(std::move(s)), kind(static_cast<Kind>(k)), lit(std::move(l)) {}
  std::string sql;
  Kind kind = Other;
  std::string lit;       // literal value
  std::string typeHint;  // SQL Server type when the expression states it (cast/convert/literal)
  std::string name;      // column name for plain column references (lower case)
  std::string written;   // the same as written
  std::string typeColumn;  // the column whose declared type the value has (a column, isnull(column, x))
  std::string cls = kUnknownClass;  // what select into types it by (see ValueClasses)
  std::string term = UnknownTerm();  // its SQL Server type (see typing.h)
  // A result of + - * kept to its type: the operation (0 for none) and its SQL before tsql_typed
  char keptOp = 0;
  std::string kept;
  bool keptExact = false;  // `sql` is `kept` on its operands' digits where the type is exact (tsql_exact)
  // a quotient of exact numbers: the same computation giving its digits as a text, every place of
  // its type (a double keeps 17 of them); "" for other expressions
  std::string exactText;
  // Digits that hold only where a wide decimal is in play, which the schema tells (see InPlay);
  // null for most expressions. At most one of exactText and wide is set.
  std::shared_ptr<const InPlay> wide;
  // the type a cast or a variable's declaration gives it (name "" where neither does)
  WrittenType declared;
  bool count = false;  // a function's count of characters or a position: an int or Null, whatever its operands
};

// The value classes of a query's columns, for select into: from the front up to the first star
// whose columns are not known, and from the back after the last one. Column tokens are resolved
// to probes: "p<k>.<j>" is column j of probe query k (the branch's own FROM and WHERE).
struct Shape {
  std::vector<std::string> front, back;
  bool star = false;
};

// A query's columns by their places: each one's name (lower case) and type (typing.h's term; "" for
// a Null). Null where a star's columns are not known.
using ColumnTerms = std::vector<std::pair<std::string, std::string>>;

struct TableRef {
  std::string tableSql;  // emitted name, "" for a derived table
  std::string name;      // base name as written, lower case
  std::string alias;     // lower case, "" if none
  std::shared_ptr<const Shape> shape;  // a derived table's columns
  std::shared_ptr<const ColumnTerms> columns;  // a derived table's columns' types
};

struct SelectItem {
  std::string sql;
  size_t expr = 0;       // the length of `sql` without its alias (0: no expression of its own)
  bool null = false;     // the item is the literal Null
  std::string outName;   // alias or column name, "" when computed and unnamed
  std::string typeHint;
  bool star = false;
  std::string assignVar;  // select @v = expr
  bool identity = false;
  std::string colQualifier;  // for "a.col" items: "a" (lower case)
  std::string colName;       // plain column reference name (lower case)
  std::string typeColumn;    // see Ex
  std::string cls = kUnknownClass;  // see Ex
  std::string term = UnknownTerm();  // see Ex
  std::string exactText;  // see Ex
  std::shared_ptr<const InPlay> wide;  // see Ex
};


struct OrderItem {
  std::string sql;
  std::string raw;  // a column's own reference (`sql` orders a decimal's digits by their number)
  std::string qualifier;  // lower case, for table-qualified column references
  std::string column;     // lower case
  bool desc = false;
  bool isColumn = false;
};

struct SelectCore {
  bool distinct = false;
  std::string top;  // emitted limit expression, "" if none
  bool topPercent = false;
  std::vector<SelectItem> items;
  std::string into;       // emitted table name
  std::string intoRaw;
  bool intoTemp = false;
  std::string from;
  std::vector<TableRef> refs;
  bool simpleFrom = false;  // exactly one base table
  std::string where, groupBy, having;
  int aggregates = 0;    // aggregate functions of the select list (not of its subqueries)
  bool wrapped = false;  // parenthesised branch
  std::vector<OrderItem> order;  // only when wrapped
};

struct Select {
  std::vector<SelectCore> cores;
  std::vector<std::string> unionOps;
  std::vector<OrderItem> order;
};

class Translator {
 public:
  explicit Translator(const std::string& text) : text_(text), toks_(Tokenize(text)) {}

  Program Run() {
    Program program;
    size_t batchStart = 0;
    while (!AtEnd()) {
      if (Sym(";")) continue;
      if (IsKw("go") && Peek().lineStart) {
        long count = GoCount();
        if (count != 1) {
          Step repeat;
          repeat.kind = Step::Kind::Repeat;
          repeat.count = count;
          repeat.body.assign(std::make_move_iterator(program.begin() + static_cast<long>(batchStart)),
                             std::make_move_iterator(program.end()));
          program.resize(batchStart);
          program.push_back(std::move(repeat));
        }
        batchStart = program.size();
        continue;
      }
      ParseStatement(program);
    }
    return program;
  }

  // "GO" ends a batch; "GO n" runs it n times, as SQL Server's tools do. Anything else on the
  // line is an error that names the line.
  long GoCount() {
    const Token& go = Next();
    if (AtEnd() || Peek().lineStart) return 1;
    const Token& t = Peek();
    size_t line = 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + static_cast<long>(go.offset), '\n'));
    size_t end = text_.find('\n', go.offset);
    std::string written = text_.substr(go.offset, end == std::string::npos ? std::string::npos : end - go.offset);
    while (!written.empty() && (written.back() == '\r' || written.back() == ' ')) written.pop_back();
    bool digits = t.kind == TokenKind::Number && t.text.size() <= 9 &&
                  t.text.find_first_not_of("0123456789") == std::string::npos;
    long count = digits ? std::stol(t.text) : 0;
    Next();
    if (!digits || count < 1 || (!AtEnd() && !Peek().lineStart)) {
      com::Raise(102, "Incorrect syntax near 'GO': the count of a GO must be a whole number from 1, on line " +
                          std::to_string(line) + " ('" + written + "').");
    }
    return count;
  }

 private:
  // ---- token helpers
  const Token& Peek(size_t ahead = 0) const {
    size_t i = std::min(pos_ + ahead, toks_.size() - 1);
    return toks_[i];
  }
  bool AtEnd() const { return Peek().kind == TokenKind::End; }
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  bool IsKw(const char* kw, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::Ident && IEq(t.text, kw);
  }
  bool Kw(const char* kw) {
    if (!IsKw(kw)) return false;
    Next();
    return true;
  }
  bool IsSym(const char* s, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::Symbol && t.text[0] == s[0] && t.text == s;
  }
  bool Sym(const char* s) {
    if (!IsSym(s)) return false;
    Next();
    return true;
  }
  [[noreturn]] void SyntaxError() const {
    const Token& t = Peek();
    std::string near = t.kind == TokenKind::End ? std::string("end of text")
                       : t.kind == TokenKind::String ? "'" + t.text + "'"
                                                     : t.text;
    FailWithSql(102, "Incorrect syntax near '" + near + "'.", text_);
  }
  [[noreturn]] void Unsupported(const std::string& construct) const {
    FailWithSql(40000, "The SQL Server translator does not support " + construct + ".", text_);
  }
  void ExpectKw(const char* kw) {
    if (!Kw(kw)) SyntaxError();
  }
  void ExpectSym(const char* s) {
    if (!Sym(s)) SyntaxError();
  }
  bool IsName(size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::QuotedIdent ||
           (t.kind == TokenKind::Ident && !IsReserved(t.text));
  }
  std::string NameToken() {
    const Token& t = Peek();
    if (t.kind != TokenKind::Ident && t.kind != TokenKind::QuotedIdent) SyntaxError();
    Next();
    return t.text;
  }
  bool StatementStart() const {
    static const char* const kStarts[] = {"select", "insert", "update", "delete", "truncate",
                                          "create", "alter", "drop", "if", "begin", "declare",
                                          "set", "exec", "execute", "print", "while", "commit",
                                          "rollback", "end", "else", "return", "go", "use"};
    for (const char* s : kStarts) {
      if (IsKw(s)) return true;
    }
    return false;
  }

  // ---- names
  // Reads a dotted object name; returns its parts (db, schema, name) as written.
  std::vector<std::string> ObjectNameParts() {
    std::vector<std::string> parts;
    parts.push_back(NameToken());
    while (IsSym(".")) {
      Next();
      if (IsSym(".")) {  // db..table
        parts.push_back("");
        continue;
      }
      parts.push_back(NameToken());
    }
    return parts;
  }

  // The SQLite name of a table, view or index; records databases to attach.
  std::string TableSql(const std::vector<std::string>& parts, bool* isTemp = nullptr,
                       std::string* baseName = nullptr) {
    if (parts.size() > 3) SyntaxError();
    std::string name = parts.back();
    std::string db = parts.size() == 3 ? parts[0] : "";
    std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "";
    if (!schema.empty() && !IEq(schema, "dbo")) {
      Unsupported("the schema name '" + schema + "'");
    }
    if (baseName) *baseName = com::AsciiLower(name);
    bool temp = !name.empty() && name[0] == '#';
    if (isTemp) *isTemp = temp;
    // Only #names are the connection's own temporary tables; tempdb..name without # is a shared
    // table of the tempdb database, as on SQL Server.
    if (temp || (IEq(db, "tempdb") && IEq(name, "sysobjects"))) {
      if (IEq(name, "sysobjects")) return SysObjects("temp", 1000000);
      return Named("temp." + db::QuoteIdentifier(name));
    }
    if (IEq(name, "sysobjects")) {
      if (!db.empty()) Unsupported("sysobjects of another database");
      return SysObjects("main", 0);
    }
    if (!db.empty()) {
      std::string low = com::AsciiLower(db);
      if (std::find(attach_.begin(), attach_.end(), low) == attach_.end()) attach_.push_back(low);
      return Named(db::QuoteIdentifier(low) + "." + db::QuoteIdentifier(name));
    }
    return Named(db::QuoteIdentifier(name));
  }

  // Notes that `qualifier` names `tableSql` in this statement (see Step::owners); a name that is
  // not a table's (sysobjects) is not noted.
  void Owner(const std::string& qualifier, const std::string& tableSql) {
    if (std::find(tables_.begin(), tables_.end(), tableSql) == tables_.end()) return;
    std::pair<std::string, std::string> owner{com::AsciiLower(qualifier), tableSql};
    if (std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(std::move(owner));
  }

  std::string Named(std::string table) {
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.push_back(table);
    return table;
  }

  static std::string SysObjects(const char* schema, int idBase) {
    std::string master = std::string(schema) + ".sqlite_master";
    // The type codes compare as every text of the catalogue does: type = 'u' finds the tables.
    return "(SELECT name COLLATE SQLSRV AS name, rowid + " + std::to_string(idBase) +
           " AS id, CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' WHEN 'index' THEN 'UQ' "
           "WHEN 'trigger' THEN 'TR' END COLLATE SQLSRV AS type, CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN "
           "'V' WHEN 'index' THEN 'UQ' WHEN 'trigger' THEN 'TR' END COLLATE SQLSRV AS xtype, 1 AS uid, 0 AS parent_obj FROM " +
           master + " WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\')";
  }

  // ---- expressions
  Ex Expr() { return OrExpr(); }

  // One named result returned (here and below), so that it is built in place, not moved up.
  Ex OrExpr() {
    Ex l = AndExpr();
    if (IsKw("or")) {
      std::vector<std::string> terms{std::move(l.sql)};
      while (Kw("or")) terms.push_back(AndExpr().sql);
      l = Ex{Grouped(std::move(terms), " OR ")};
    }
    return l;
  }
  Ex AndExpr() {
    Ex l = NotExpr();
    if (IsKw("and")) {
      std::vector<std::string> terms{std::move(l.sql)};
      while (Kw("and")) terms.push_back(NotExpr().sql);
      l = Ex{Grouped(std::move(terms), " AND ")};
    }
    return l;
  }
  Ex NotExpr() {
    Depth guard(*this);
    if (Kw("not")) {
      Ex e = NotExpr();
      return Ex{"(NOT " + e.sql + ")"};
    }
    return Predicate();
  }

  static bool LooksNumeric(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digit = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digit = true;
    if (i < s.size() && s[i] == '.') {
      ++i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digit = true;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    return digit && i == s.size();
  }

  // A text as SQL Server converts it to an int: a whole number (blanks and a sign around it).
  static bool LooksInteger(const std::string& s) { return LooksNumeric(s) && s.find('.') == std::string::npos; }

  // A text literal a number column compares with as it stands: a whole number, or a command's
  // parameter, whose value is bound with its own type (an id bound as a number keeps the key's
  // index; a text bound to a number column is converted by the column's affinity).
  static bool ComparesPlainWithNumbers(const std::string& lit) { return LooksInteger(lit) || IsParameterMarker(lit); }

  // The day a text literal is as a datetime where that is not its text: '' is 1900-01-01, an
  // unseparated yyyymmdd its day; "" otherwise (a date the lexer wrote canonically already).
  static std::string DayOfLiteral(const std::string& lit) {
    if (lit.find_first_not_of(' ') == std::string::npos) return "1900-01-01";
    if (lit.size() == 8 && lit.find_first_not_of("0123456789") == std::string::npos) {
      return CanonicalDate(lit.substr(0, 4) + "-" + lit.substr(4, 2) + "-" + lit.substr(6, 2));
    }
    return "";
  }

  // A number as written as a decimal column of more digits than a double keeps holds it: the number
  // where a double gives its digits back, else the blob of its digits (see HoldsDigits); "" for
  // a number past 38 digits.
  static std::string HeldForm(const std::string& lit) {
    com::Variant v;
    try {
      v = com::Variant::FromDigits(lit);
    } catch (const com::Error&) {
      return "";
    }
    if (v.Type() != com::VarType::Decimal) return lit;
    static const char kHex[] = "0123456789ABCDEF";
    std::string blob = "X'";
    for (unsigned char c : v.StrRef()) (blob += kHex[c >> 4]) += kHex[c & 15];
    return blob + "'";
  }
  // A column of type `term` (its SQL `sql`) as an ORDER BY takes it. A decimal column of more digits
  // than a double keeps holds such a value as the blob of its digits (see HoldsDigits), which SQLite
  // sorts after every number: it orders by the numbers (DigitsKey). Elsewhere the column passes as
  // it is, and a comparison takes its digits (see Compare).
  static std::string OrderedNumber(const std::string& term, const std::string& sql) {
    return Typed('J', term, DigitsKey(sql), sql);
  }
  // The significant digits of a number as written ("0.00120" has 3).
  static size_t SignificantDigits(const std::string& lit) {
    std::string digits;
    for (char c : lit) {
      if (c == 'e' || c == 'E') return 0;
      if (c >= '0' && c <= '9') digits += c;
    }
    const size_t first = digits.find_first_not_of('0'), last = digits.find_last_not_of('0');
    if (first == std::string::npos) return 0;
    // trailing zeros of the whole part count, the fraction's do not: a place is kept either way
    const size_t point = lit.find('.');
    return (point == std::string::npos ? digits.size() : last + 1) - first;
  }

  // tsql_cmp's call comparing `l` and `r` by `op`: its third argument says that a number among
  // them is an integer's, to which the other, a text, converts as a whole number or fails (there
  // is none where the other is known to be a number: the interpreter evaluates such a call itself).
  static std::string RuntimeCompare(const Ex& l, const std::string& op, const Ex& r) {
    auto mayBeText = [](const Ex& e) {
      return e.term == UnknownTerm() || e.term.rfind("kt", 0) == 0 || TermNamesColumns(e.term);
    };
    const std::string integer = (mayBeText(r) ? Typed('I', l.term, ", 'int'", "") : "") +
                                (mayBeText(l) ? Typed('I', r.term, ", 'int'", "") : "");
    return "(tsql_cmp(" + l.sql + ", " + r.sql + integer + ") " + op + " 0)";
  }

  // A comparison as SQL Server makes it: text without regard to case and trailing blanks, a number
  // against a text converted to the number, a datetime against a text converted to the datetime.
  // `plain` (when given) tells that the comparison is the operator's own, with nothing converted.
  static Ex Compare(const Ex& l, std::string op, const Ex& r, bool* plain = nullptr) {
    if (op == "!=") op = "<>";
    if (op == "!<") op = ">=";
    if (op == "!>") op = "<=";
    if (plain) *plain = false;
    if (l.wide || r.wide) {
      return Both({l, r}, [&](const std::vector<Ex>& o) { return Compare(o[0], op, o[1]); });
    }
    // a decimal's digits (a quotient's, a wide variable's) compare as they are, not as their doubles
    if ((!l.exactText.empty() || !r.exactText.empty()) && !Dated(l) && !Dated(r)) {
      const std::string digits = "(tsql_cmp_digits(" + Digits(l).sql + ", " + Digits(r).sql + ") " + op + " 0)";
      // a decimal column that holds digits (see HoldsDigits) finds such a number by = and <> as
      // the column holds it, through its index
      for (auto [col, other] : {std::pair<const Ex*, const Ex*>{&l, &r}, {&r, &l}}) {
        if ((op != "=" && op != "<>") || col->kind != Ex::Column || other->kind != Ex::NumLit) continue;
        const std::string held = HeldForm(other->lit);
        if (!held.empty()) return Ex{Typed('J', col->term, "(" + col->sql + " " + op + " " + held + ")", digits)};
      }
      return Ex{digits};
    }
    auto boolText = [](const Ex& e) {
      return e.kind == Ex::StrLit && (IEq(e.lit, "true") || IEq(e.lit, "false"));
    };
    auto computed = [](const Ex& e) { return e.kind == Ex::Other; };
    // A count (len, charindex) is a whole number or Null: it compares with a number as it stands.
    auto number = [](const Ex& e, const Ex& other) { return e.kind == Ex::NumLit && !other.count; };
    bool runtime = boolText(l) || boolText(r) || (l.kind == Ex::StrLit && r.kind == Ex::NumLit) ||
                   (l.kind == Ex::NumLit && r.kind == Ex::StrLit) ||
                   (computed(l) && ((r.kind == Ex::StrLit && LooksNumeric(r.lit)) || number(r, l))) ||
                   (computed(r) && ((l.kind == Ex::StrLit && LooksNumeric(l.lit)) || number(l, r)));
    if (runtime) return Ex{RuntimeCompare(l, op, r)};
    // A decimal column's digits are equal to the same digits alone (each value has one form, see
    // HoldsDigits) and never to a number a double gives back: = and <> against a column or such a
    // number compare the values as they are, and keep the column's index.
    const auto asIs = [&](const Ex& e) {
      return e.kind == Ex::Column || (e.kind == Ex::NumLit && SignificantDigits(e.lit) <= 15);
    };
    const bool equality = (op == "=" || op == "<>") && asIs(l) && asIs(r);
    std::string same = "(" + l.sql + " " + op + " " + r.sql + ")";
    if (!equality) {
      // another comparison of such a column by the numbers, on their digits
      const std::string digits = "(tsql_cmp_digits(" + l.sql + ", " + r.sql + ") " + op + " 0)";
      for (const Ex* e : {&r, &l}) {
        if (e->kind == Ex::Column) same = Typed('J', e->term, digits, same);
      }
    }
    for (auto [col, other] : {std::pair<const Ex*, const Ex*>{&l, &r}, {&r, &l}}) {
      if (col->kind != Ex::Column) continue;
      // A column against a number: a text column's values convert to numbers (or fail), as SQL
      // Server converts the text side; other columns compare as they are (and keep their indexes).
      if (other->kind == Ex::NumLit) return Ex{Typed('T', col->term, RuntimeCompare(l, op, r), same)};
      if (other->kind != Ex::StrLit) continue;
      // A column against a text: a number column's type converts a text that is no whole number (or
      // refuses it); a date column's the text of a day written otherwise.
      std::string sql = same;
      if (!ComparesPlainWithNumbers(other->lit)) sql = Typed('U', col->term, RuntimeCompare(l, op, r), sql);
      const std::string day = DayOfLiteral(other->lit);
      if (!day.empty()) {
        sql = Typed('H', col->term, "(" + (col == &l ? l.sql + " " + op + " " + QuoteText(day) : QuoteText(day) + " " + op + " " + r.sql) + ")", sql);
      }
      if (plain) *plain = sql == same;
      return Ex{sql};
    }
    if (plain) *plain = true;
    if (l.kind != Ex::Column && r.kind != Ex::Column) {
      return Ex{"(" + l.sql + " COLLATE SQLSRV " + op + " " + r.sql + ")"};
    }
    return Ex{same};
  }

  // Whether `e`'s type is known to be a datetime, smalldatetime or date.
  static bool Dated(const Ex& e) {
    return e.term != UnknownTerm() && !TermNamesColumns(e.term) && TypeOfTerm(e.term, nullptr).Dated();
  }

  Ex Predicate() {
    const bool exists = IsKw("exists");
    Ex l = exists ? Exists() : Additive();
    // what follows most operands (a comma, a keyword that ends the clause) starts no predicate
    const Token& t = Peek();
    if (!exists && (t.kind == TokenKind::Symbol ? std::strchr("=<>!", t.text[0]) != nullptr : t.kind == TokenKind::Ident)) {
      PredicateOn(l);
    }
    return l;
  }
  Ex Exists() {
    Next();
    ExpectSym("(");
    Select select = ParseSelect();
    if (!select.cores[0].into.empty()) SyntaxError();
    std::string sub = EmitSelect(select);
    ExpectSym(")");
    lastExists_ = std::move(sub);
    lastExistsRows_ = RowsTellExistence(select) ? lastExists_ + " LIMIT 1" : "";
    return Ex{"EXISTS (" + lastExists_ + ")"};
  }
  // The predicate whose left operand is `l`, in its place (`l` itself when there is none).
  void PredicateOn(Ex& l) {
    static const char* const kOps[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    for (const char* op : kOps) {
      if (IsSym(op)) {
        Next();
        if (IsKw("all") || IsKw("any") || IsKw("some")) Unsupported("ALL/ANY/SOME comparisons");
        Ex r = Additive();
        l = Compare(l, op, r);
        return;
      }
    }
    bool negate = false;
    if (IsKw("not") && (IsKw("like", 1) || IsKw("in", 1) || IsKw("between", 1))) {
      Next();
      negate = true;
    }
    std::string notSql = negate ? "NOT " : "";
    if (Kw("like")) {
      Ex r = Additive();
      std::string sql = "(" + l.sql + " " + notSql + "LIKE " + r.sql;
      if (Kw("escape")) sql += " ESCAPE " + Additive().sql;
      l = Ex{sql + ")"};
      return;
    }
    if (Kw("in")) {
      ExpectSym("(");
      // a column against values as they are (a decimal column's digits among them, see Compare)
      if (IsKw("select")) {
        std::string sub = SubquerySql();
        ExpectSym(")");
        // a decimal's digits as its column holds them (see HeldDigits), where a wide decimal is in play
        std::string value = l.sql;
        if (!l.exactText.empty()) value = Typed('J', l.term, "tsql_decimal(" + l.exactText + ")", l.sql);
        if (l.wide) value = Typed('J', l.wide->when, "tsql_decimal(" + l.wide->text + ")", l.sql);
        l = Ex{"(" + (l.kind == Ex::Column ? value : value + " COLLATE SQLSRV") + " " + notSql + "IN (" + sub + "))"};
        return;
      }
      std::vector<Ex> items;
      bool wide = l.wide != nullptr;
      do {
        items.push_back(Additive());
        wide = wide || items.back().wide;
      } while (Sym(","));
      ExpectSym(")");
      if (!wide) {
        l = Ex{InList(l, notSql, items)};
        return;
      }
      items.insert(items.begin(), l);
      l = Both(items, [&](const std::vector<Ex>& o) { return Ex{InList(o[0], notSql, std::vector<Ex>(o.begin() + 1, o.end()))}; });
      return;
    }
    if (Kw("between")) {
      Ex a = Additive();
      ExpectKw("and");
      Ex b = Additive();
      l = Both({l, a, b}, [&](const std::vector<Ex>& o) { return Between(o[0], o[1], o[2], notSql); });
      return;
    }
    if (Kw("is")) {
      bool isNot = Kw("not");
      ExpectKw("null");
      l = Ex{"(" + l.sql + (isNot ? " IS NOT NULL)" : " IS NULL)")};
      return;
    }
  }

  // `l` between `a` and `b` (`notSql` "NOT " for not between).
  static Ex Between(const Ex& l, const Ex& a, const Ex& b, const std::string& notSql) {
    if (!l.exactText.empty() || !a.exactText.empty() || !b.exactText.empty()) {
      // on the digits of a decimal that has them, as the two comparisons
      return Ex{"(" + notSql + "(" + Compare(l, ">=", a).sql + " AND " + Compare(l, "<=", b).sql + "))"};
    }
    std::string lhs = l.kind == Ex::Column ? l.sql : l.sql + " COLLATE SQLSRV";
    std::string sql = "(" + lhs + " " + notSql + "BETWEEN " + a.sql + " AND " + b.sql + ")";
    // a decimal column that holds digits: by the numbers, on the digits (see Compare)
    if (l.kind == Ex::Column) {
      sql = Typed('J', l.term, "(" + notSql + "(" + Compare(l, ">=", a).sql + " AND " + Compare(l, "<=", b).sql + "))", sql);
    }
    return Ex{sql};
  }

  // `l` in (`items`) as SQL Server compares each item with it, or the list as SQLite compares it:
  // where an item converts (a text against a number, see Compare) the items one by one. A column
  // against texts or numbers alone decides once, by its type.
  static std::string InList(const Ex& l, const std::string& notSql, const std::vector<Ex>& items) {
    std::string list;
    for (const Ex& item : items) (list += list.empty() ? "" : ", ") += item.sql;
    const std::string in = "(" + (l.kind == Ex::Column ? l.sql : l.sql + " COLLATE SQLSRV") + " " + notSql + "IN (" + list + "))";
    auto each = [&](auto&& compare) {
      std::string any;
      for (const Ex& item : items) (any += any.empty() ? "" : " OR ") += compare(item);
      return "(" + notSql + "(" + any + "))";
    };
    const bool texts = std::all_of(items.begin(), items.end(), [](const Ex& e) { return e.kind == Ex::StrLit; });
    const bool numbers = std::all_of(items.begin(), items.end(), [](const Ex& e) { return e.kind == Ex::NumLit; });
    if (l.kind == Ex::Column && numbers) {
      // a number of more digits than a double keeps: each as = compares it, on the digits
      if (std::any_of(items.begin(), items.end(), [](const Ex& e) { return !e.exactText.empty(); })) {
        return each([&](const Ex& item) { return Compare(l, "=", item).sql; });
      }
      return Typed('T', l.term, each([&](const Ex& item) { return RuntimeCompare(l, "=", item); }), in);
    }
    if (l.kind == Ex::Column && texts) {
      std::string sql = in;
      if (std::any_of(items.begin(), items.end(), [](const Ex& e) { return !ComparesPlainWithNumbers(e.lit); })) {
        sql = Typed('U', l.term, each([&](const Ex& item) { return RuntimeCompare(l, "=", item); }), sql);
      }
      if (std::any_of(items.begin(), items.end(), [](const Ex& e) { return !DayOfLiteral(e.lit).empty(); })) {
        sql = Typed('H', l.term, each([&](const Ex& item) {
                      const std::string day = DayOfLiteral(item.lit);
                      return "(" + l.sql + " = " + (day.empty() ? item.sql : QuoteText(day)) + ")";
                    }),
                    sql);
      }
      // a command's parameters against a decimal column that holds digits: each as = compares it,
      // on the digits a Decimal is bound with
      if (std::any_of(items.begin(), items.end(), [](const Ex& e) { return IsParameterMarker(e.lit); })) {
        sql = Typed('J', l.term, each([&](const Ex& item) { return Compare(l, "=", item).sql; }), sql);
      }
      return sql;
    }
    // numbers of known types against numbers: nothing converts
    auto number = [](const Ex& e) {
      return e.term != UnknownTerm() && !TermNamesColumns(e.term) && TypeOfTerm(e.term, nullptr).Number();
    };
    auto digits = [](const Ex& e) { return !e.exactText.empty(); };
    if (number(l) && std::all_of(items.begin(), items.end(), number) && !digits(l) &&
        std::none_of(items.begin(), items.end(), digits)) {
      return in;
    }
    bool converts = false;
    std::vector<std::string> compared;
    for (const Ex& item : items) {
      bool plain = true;
      compared.push_back(Compare(l, "=", item, &plain).sql);
      converts = converts || !plain;
    }
    if (!converts) return in;
    size_t k = 0;
    return each([&](const Ex&) { return compared[k++]; });
  }

  // A run of "+" as one call, however long: see Grouped and FoldCall.
  static Ex Sum(std::vector<Ex>& terms) {
    if (terms.size() == 1) return std::move(terms[0]);
    bool literals = true, text = false;
    std::vector<std::string> sqls;
    sqls.reserve(terms.size());
    // a chain longer than a statement writes by hand is not typed: its term would only grow
    std::string term = terms.size() <= kTypedChain ? terms[0].term : UnknownTerm();
    // the run's digits where a term is a quotient's (see Ex::exactText)
    std::string digits, when;
    if (terms.size() <= kTypedChain) {
      std::vector<const Ex*> all;
      for (const Ex& t : terms) all.push_back(&t);
      digits = SumDigits('+', all, &when);
    }
    // with a text the statement states, the integers among the operands, to which it converts as
    // an integer (see tsql_add_typed)
    std::string integers;
    const bool stated = std::any_of(terms.begin(), terms.end(), [](const Ex& t) { return t.term.rfind("kt", 0) == 0; });
    for (auto& t : terms) {
      literals = literals && t.kind == Ex::NumLit;
      text = text || t.typeHint.find("char") != std::string::npos;
      if (&t != &terms[0] && terms.size() <= kTypedChain) term = OpTerm('+', term, t.term);
      if (terms.size() <= kTypedChain) integers += Typed('I', t.term, "i", ".");
      // a char(n) joined keeps the blanks that fill it (a column's where the chain joins a text)
      if (terms.size() <= kTypedChain && (t.term.rfind("ktc", 0) == 0 || t.term.rfind("ktC", 0) == 0 ||
                                          (stated && t.kind == Ex::Column))) {
        t.sql = Typed('P', t.term, "tsql_pad(" + t.sql + ", " + std::string(1, kMarkScale) + ")", t.sql);
      }
      sqls.push_back(std::move(t.sql));
    }
    if (!stated || terms.size() > kTypedChain || integers.find_first_not_of('.') == std::string::npos) {
      integers.clear();
    } else {
      // quoted as it is: its markers (see Typed) resolve to the letters inside the quotes
      sqls.insert(sqls.begin(), "'" + integers + "'");
    }
    // a sum whose type is a datetime adds days to it
    const std::string open = literals || !integers.empty() ? "" : DateOpen('+', term, "tsql_add(");
    Ex e = KeptEx('+', literals ? Grouped(std::move(sqls), " + ")
                                : FoldCall(integers.empty() ? open : "tsql_add_typed(", std::move(sqls)), term);
    if (text) e.typeHint = "nvarchar(4000)";
    SetDigits(e, std::move(digits), std::move(when));
    if (e.wide) e.sql = SumValue(*e.wide, e.sql);
    return e;
  }
  // The value of a "+" run whose digits are `wide`: "+" would join two columns' digits as texts,
  // so it is the number of the digits where they are in play, `plain` elsewhere.
  static std::string SumValue(const InPlay& wide, const std::string& plain) {
    return Typed('J', wide.when, "tsql_to_float(" + wide.text + ")", plain);
  }

  Ex Additive() {
    Ex l = Multiplicative();
    // most expressions have no operator of this level: they pass up as they are
    if (Peek().kind != TokenKind::Symbol || !std::strchr("+-&|^", Peek().text[0]) || Peek().text.size() != 1) {
      return l;
    }
    std::vector<Ex> run;
    run.push_back(std::move(l));
    for (;;) {
      if (IsSym("+")) {
        Next();
        run.push_back(Multiplicative());
        continue;
      }
      l = Sum(run);
      run.clear();
      if (IsSym("-") || IsSym("&") || IsSym("|")) {
        std::string op = Next().text;
        Ex r = Multiplicative();
        std::string term = op == "-" ? OpTerm('-', l.term, r.term) : UnknownTerm();
        // a difference whose type is a datetime takes days from it
        const std::string open = op == "-" ? DateOpen('-', term, "(") : "(";
        std::string when;
        std::string digits = op == "-" ? SumDigits('-', {&l, &r}, &when) : "";
        l = KeptEx(op[0], open + l.sql + (open == "(" ? " " + op + " " : Typed('G', term, ", ", " - ")) + r.sql + ")", term);
        SetDigits(l, std::move(digits), std::move(when));
      } else if (IsSym("^")) {
        Next();
        Ex r = Multiplicative();
        l = Ex{"((" + l.sql + " | " + r.sql + ") - (" + l.sql + " & " + r.sql + "))"};
      } else {
        return l;
      }
      run.push_back(std::move(l));
    }
  }
  // The text before the operands of a "+" run or a "-" (`op`) of type `term`: tsql_add_date's or
  // tsql_sub_date's (their first argument the datetime's kind) where that type is a datetime or a
  // smalldatetime, else `other`.
  static std::string DateOpen(char op, const std::string& term, const std::string& other) {
    if (term == UnknownTerm()) return other;
    const std::string fn = op == '+' ? "tsql_add_date(" : "tsql_sub_date(";
    return Typed('G', term, fn + std::string(1, kMarkScale) + ", ", other);
  }

  // `digits` where a value of type `term` may have more digits than a double keeps (a decimal of
  // more than 15), else `plain`: a money's or a narrow decimal's value runs as it did without them.
  static std::string WideOr(const std::string& term, const std::string& digits, const std::string& plain) {
    return Typed('J', term, digits, plain);
  }
  // An Ex::exactText of `digits` by WideOr: "" where the type tells already that it has none.
  static std::string WideDigits(const std::string& term, const std::string& digits, const std::string& plain) {
    std::string made = WideOr(term, digits, plain);
    return made == plain ? "" : made;
  }

  // `e` with its digits for its SQL where it has them (see Ex::exactText, Ex::wide), an operand
  // of tsql_exact_text
  static Ex Digits(const Ex& e) {
    Ex d = e;
    d.sql = DigitsSql(e.sql, e.exactText, e.wide);
    return d;
  }
  static std::string DigitsSql(const std::string& sql, const std::string& exact, const std::shared_ptr<const InPlay>& wide) {
    if (!exact.empty()) return exact;
    return wide ? Typed('J', wide->when, wide->text, sql) : sql;
  }
  // The condition that either of two conditions of digits holds (see InPlay); "" is none.
  static std::string EitherWide(const std::string& a, const std::string& b) {
    if (a.empty() || a == b) return b;
    return b.empty() ? a : "ow" + a + b;
  }
  // An expression of `ops` made by `build`, where some of them have digits only where a wide decimal
  // is in play (see Ex::wide): made once with their digits and once without, the run taking
  // the one their types call for; `build` alone where none has such digits.
  template <class Build>
  static Ex Both(const std::vector<Ex>& ops, Build&& build) {
    std::string when;
    for (const Ex& e : ops) {
      if (e.wide) when = EitherWide(when, e.wide->when);
    }
    if (when.empty()) return build(ops);
    std::vector<Ex> digits = ops, plain = ops;
    for (Ex& e : digits) {
      if (!e.wide) continue;
      e.exactText = e.wide->text;
      e.wide.reset();
    }
    for (Ex& e : plain) e.wide.reset();
    const Ex d = build(digits);
    Ex e = build(plain);
    if (d.sql != e.sql) e.sql = Typed('J', when, d.sql, e.sql);
    if (!d.exactText.empty() && e.exactText.empty()) {
      e.wide = MakeWide(d.exactText, when);
    } else if (d.exactText != e.exactText) {
      e.exactText = Typed('J', when, d.exactText, e.exactText);
    }
    return e;
  }
  // `e`, where it is a column's value, with its own value as its digits where the column is a
  // decimal of more digits than a double keeps (see Ex::wide): so that what is made of it (its
  // negation, abs, round, …) keeps them. A column of another type runs as it did.
  static Ex ColumnDigits(Ex e) {
    if (e.kind == Ex::Column && e.exactText.empty() && !e.wide && TermNamesColumns(e.term)) e.wide = MakeWide(e.sql, e.term);
    return e;
  }
  // ColumnDigits of `values[from, to)` (a function's values, a case's branches), where none of
  // them tells a type that is no number (a text, a date: isnull(c, ''), a case of texts), with
  // which no value is such a decimal.
  static void ColumnsDigits(std::vector<Ex>& values, size_t from = 0, size_t to = std::string::npos) {
    to = std::min(to, values.size());
    for (size_t i = from; i < to; ++i) {
      const Ex& v = values[i];
      if (v.kind != Ex::Null && v.term != UnknownTerm() && !TermNamesColumns(v.term) && !TypeOfTerm(v.term, nullptr).Number()) return;
    }
    for (size_t i = from; i < to; ++i) values[i] = ColumnDigits(std::move(values[i]));
  }
  // The digits `e` gives where a column stores them (see Stored): its own, or those it has where a
  // wide decimal is in play.
  static std::string StoredDigits(const Ex& e) {
    return e.wide ? Typed('J', e.wide->when, e.wide->text, "") : e.exactText;
  }
  // The digits of a run of + or - (`op`, or of a product or a remainder) where a term has them and
  // the others are numbers the text types (a column's value could be a text or a datetime, which
  // "+" treats otherwise); "" else. With `when`, a term may also be a column's value or a result that has
  // digits where a wide decimal is in play (Ex::wide): `when` is then their condition, the
  // result's type where another term has digits always, else the result's type where one of those
  // terms is such a decimal, so that a statement on other columns runs as before.
  static std::string SumDigits(char op, const std::vector<const Ex*>& terms, std::string* when = nullptr) {
    auto column = [&](const Ex* e) { return when && e->kind == Ex::Column && TermNamesColumns(e->term); };
    if (std::none_of(terms.begin(), terms.end(), [&](const Ex* e) { return !e->exactText.empty() || (when && e->wide) || column(e); })) {
      return "";
    }
    bool any = false, always = false;
    std::string wide;
    for (const Ex* e : terms) {
      if (!e->exactText.empty()) {
        any = always = true;
      } else if (when && e->wide) {
        any = true;
        wide = EitherWide(wide, e->wide->when);
      } else if (column(e)) {
        any = true;
        wide = EitherWide(wide, e->term);
      } else if (TermNamesColumns(e->term) || !TypeOfTerm(e->term, nullptr).Number()) {
        return "";
      }
    }
    if (!any) return "";
    // each operand as its digits and its type only (ExactOr reads no more)
    auto operand = [](const Ex& e) {
      Ex d{DigitsSql(e.sql, e.exactText, e.wide)};
      d.term = e.term;
      return d;
    };
    Ex acc = operand(*terms[0]);
    for (size_t i = 1; i < terms.size(); ++i) {
      std::string term = OpTerm(op, acc.term, terms[i]->term);
      acc.sql = ExactOr(op, acc, operand(*terms[i]), term, "(", std::string(" ") + op + " ", ")", "tsql_exact_text(", !wide.empty());
      acc.term = std::move(term);
    }
    if (!wide.empty()) *when = always ? acc.term : "oj" + acc.term + wide;
    return acc.sql;
  }

  // `l op r` (* / %) where its type is money or decimal: on the operands' digits (tsql_exact), else
  // as `open l middle r close` gives it
  // `exact` names the function: tsql_exact, or tsql_exact_text for the result's digits as a text,
  // which where `bounded` refuses a result past its type's precision as SQL Server does.
  static std::string ExactOr(char op, const Ex& l, const Ex& r, const std::string& term, const std::string& open,
                             const std::string& middle, const std::string& close, const char* exact = "tsql_exact(",
                             bool bounded = false) {
    if (term == UnknownTerm()) return open + l.sql + middle + r.sql + close;
    const std::string purpose = std::string("E") + op, code(1, kMarkScale);
    const std::string bound = bounded ? ", " + Typed('O', term, code, "0") : "";
    if (!TermNamesColumns(term)) {
      // no column: decided here, once
      const std::string kept = TypedChoice(purpose + term, TypeOfTerm(term, nullptr), code, "");
      if (kept.empty()) return open + l.sql + middle + r.sql + close;
      const std::string scales = ", " + Typed('Q', l.term, code, "-1") + ", " + Typed('Q', r.term, code, "-1") + ", ";
      return exact + std::to_string(static_cast<int>(op)) + ", " + l.sql + ", " + r.sql + scales + kept + bound + ")";
    }
    const std::string scales = ", " + Typed('Q', l.term, code, "-1") + ", " + Typed('Q', r.term, code, "-1") + ", ";
    return Typed(purpose, term, exact + std::to_string(static_cast<int>(op)) + ", ", open) + l.sql +
           Typed(purpose, term, ", ", middle) + r.sql + Typed(purpose, term, scales + code + bound + ")", close);
  }

  Ex Multiplicative() {
    Ex l = Unary();
    for (;;) {
      if (Sym("*")) {
        Ex r = Unary();
        const std::string term = OpTerm('*', l.term, r.term);
        std::string plain = "(" + l.sql + " * " + r.sql + ")";
        Ex e{KeptFor("R*", ExactOr('*', l, r, term, "(", " * ", ")"), term)};
        if (!l.exactText.empty() || !r.exactText.empty()) {
          e.exactText = KeptFor("R*", ExactOr('*', Digits(l), Digits(r), term, "(", " * ", ")", "tsql_exact_text("), term);
        } else if (std::string when, digits = SumDigits('*', {&l, &r}, &when); !digits.empty()) {
          // of a column's value: its digits where a wide decimal is in play
          e.wide = MakeWide(KeptFor("R*", digits, term), std::move(when));
        }
        e.term = term;
        // sum(a * b) rounds each product itself (see Function)
        e.kept = std::move(plain);
        e.keptOp = '*';
        e.keptExact = true;
        l = std::move(e);
      } else if (Sym("/")) {
        Ex r = Unary();
        // a money or decimal column divides with its decimals even when a value has none
        std::string exact;
        for (const Ex* e : {&l, &r}) {
          if (e->kind == Ex::Column) exact += (exact.empty() ? "" : " | ") + Typed('F', e->term, "1", "0");
        }
        std::string term = OpTerm('/', l.term, r.term);
        // so does a value whose type has decimals (a money variable holding 1, cast(10 as money))
        const std::string fraction = Typed('F', term, "1", "0");
        if (fraction != "0") exact += (exact.empty() ? "" : " | ") + fraction;
        const std::string close = (exact.empty() ? "" : ", " + exact) + ")";
        Ex q{KeptFor("R/", ExactOr('/', l, r, term, "tsql_div(", ", ", close), term)};
        // its digits as a text, for a conversion to a text that shows every place of its type
        if (q.sql.find("tsql_exact(") != std::string::npos) {
          q.exactText = KeptFor("R/", ExactOr('/', Digits(l), Digits(r), term, "tsql_div(", ", ", close, "tsql_exact_text("), term);
        }
        q.term = term;
        l = std::move(q);
      } else if (Sym("%")) {
        Ex r = Unary();
        std::string term = OpTerm('%', l.term, r.term);
        Ex e{ExactOr('%', l, r, term, "tsql_mod(", ", ", ")")};
        if (!l.exactText.empty() || !r.exactText.empty()) {
          e.exactText = ExactOr('%', Digits(l), Digits(r), term, "tsql_mod(", ", ", ")", "tsql_exact_text(");
        } else if (std::string when, digits = SumDigits('%', {&l, &r}, &when); !digits.empty()) {
          // of a column's value: its digits where a wide decimal is in play
          e.wide = MakeWide(std::move(digits), std::move(when));
        }
        e.term = term;
        l = std::move(e);
      } else {
        return l;
      }
    }
  }
  Ex Unary() {
    Depth guard(*this);
    if (IsSym("-") || IsSym("+") || IsSym("~")) {
      std::string op = Next().text;
      Ex e = Unary();
      if (e.kind == Ex::NumLit && op != "~") {
        Ex r{op == "-" ? "-" + e.sql : e.sql, Ex::NumLit, op == "-" ? "-" + e.lit : e.lit};
        r.sql = "(" + r.sql + ")";
        r.cls = e.cls;
        r.term = e.term;
        if (!e.exactText.empty()) r.exactText = QuoteText(r.lit);  // a wide literal's digits, signed
        return r;
      }
      // the negation of an integer is of its type, and overflows as it (the smallest int's)
      Ex r{op == "-" ? KeptFor("B", "(" + op + e.sql + ")", e.term) : "(" + op + e.sql + ")"};
      if (op != "~") r.term = e.term;
      if (op == "-") {
        // the digits of the negation, as 0 - e of e's own type (a decimal(38, 38) keeps its places)
        const Ex d = ColumnDigits(std::move(e));
        if (d.exactText.empty() && !d.wide) return r;
        Ex zero{"0", Ex::NumLit, "0"}, operand{DigitsText(d)};
        zero.term = NumberTerm("0");
        operand.term = d.term;
        std::string digits = ExactOr('-', zero, operand, d.term, "(", " - ", ")", "tsql_exact_text(");
        SetDigits(r, std::move(digits), d.wide ? d.wide->when : "");
      } else if (op == "+") {
        r.exactText = e.exactText;
        r.wide = e.wide;
      }
      return r;
    }
    return Primary();
  }

  // ---- types (see typing.h)
  static constexpr size_t kTypedChain = 64;

  // The type of a number as written: an int when it fits one (with its digits, as a decimal
  // takes it), else a decimal of its digits; with a point, a decimal of its places; with an
  // exponent, a float.
  static std::string NumberTerm(const std::string& text) {
    if (text.find_first_of("eE") != std::string::npos) return KnownTerm({SqlType::Float, 0, 0});
    const size_t point = text.find('.');
    std::string_view whole = std::string_view(text).substr(0, point);
    std::string_view places = point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    const int p = static_cast<int>(whole.size() + places.size()), s = static_cast<int>(places.size());
    if (p > 38) return KnownTerm({SqlType::Float, 0, 0});
    if (point == std::string::npos && (whole.size() < 10 || (whole.size() == 10 && whole <= "2147483647"))) {
      return KnownTerm({SqlType::Int, std::max(p, 1), 0});
    }
    return KnownTerm({SqlType::Decimal, std::max(p, 1), s});
  }

  // The length of a text literal's type: an N'…' one counts its characters, another its bytes in
  // the code page (one for ASCII, two for the others); at least 1 ('' is a varchar(1)); past what a
  // varchar or nvarchar holds a max, of no length (0).
  static int LiteralLength(const std::string& text, bool national) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte
      n += national || c < 0x80 ? 1 : 2;
    }
    return n > (national ? 4000 : 8000) ? 0 : std::max(1, n);
  }

  // `yes` or `no` as TypedChoice decides for `purpose` over `term`: here where no column is
  // involved, else by a marker the session resolves.
  static std::string Typed(char purpose, const std::string& term, const std::string& yes, const std::string& no) {
    return Typed(std::string(1, purpose), term, yes, no);
  }
  static std::string Typed(const std::string& purpose, const std::string& term, const std::string& yes,
                           const std::string& no) {
    if (term == UnknownTerm()) return no;
    if (TermNamesColumns(term)) return TypeMarker('Y', purpose + term, yes, no);
    return TypedChoice(purpose + term, TypeOfTerm(term, nullptr), yes, no);
  }

  // `sql`, the result of `op`, as its type keeps it (see TypedCode).
  static std::string Kept(char op, const std::string& sql, const std::string& term) {
    return KeptFor(std::string("W") + op, sql, term);
  }
  static Ex KeptEx(char op, std::string sql, std::string term) {
    Ex e{Kept(op, sql, term)};
    e.term = std::move(term);
    e.kept = std::move(sql);
    e.keptOp = op;
    return e;
  }
  // `sql` in the call tsql_typed(sql, code) where TypedChoice gives `purpose` a code over `term`.
  static std::string KeptFor(const std::string& purpose, const std::string& sql, const std::string& term) {
    const std::string open = Typed(purpose, term, "tsql_typed(", "");
    if (open.empty()) return sql;
    return open + sql + Typed(purpose, term, ", " + std::string(1, kMarkScale) + ")", "");
  }

  std::string Param(const std::string& variable) {
    std::string v = com::AsciiLower(variable.substr(1));
    if (std::find(params_.begin(), params_.end(), v) == params_.end()) {
      params_.push_back(v);
      written_.push_back(variable.substr(1));
    }
    return ":v_" + v;
  }

  // A decimal literal of more significant digits than a double keeps (1.00000000000000000003); an
  // integer literal of them only past SQLite's integers, which hold the others exactly.
  static bool WideLiteral(const std::string& text) {
    if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
    const size_t first = text.find_first_not_of("0."), last = text.find_last_not_of("0.");
    if (first == std::string::npos) return false;
    const bool point = text.find('.') != std::string::npos;
    size_t digits = last - first + 1;
    if (point && text.find('.', first) <= last) --digits;
    if (point) return digits > 15;
    // an integer past a 64-bit integer's range
    const std::string_view whole = std::string_view(text).substr(first);
    return whole.size() > 19 || (whole.size() == 19 && whole > "9223372036854775807");
  }

  Ex Primary() {
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::Number: {
        Next();
        if (t.text[0] == '$') {
          // a money constant ("$" alone is 0)
          const std::string digits = t.text.size() > 1 && t.text != "$." ? t.text.substr(1) : "0";
          Ex e{digits[0] == '.' ? "0" + digits : digits, Ex::NumLit, digits};
          e.typeHint = "money";
          e.cls = "r";
          e.term = KnownTerm({SqlType::Money, 0, 0});
          return e;
        }
        Ex e{t.text, Ex::NumLit, t.text};
        e.typeHint = t.text.find_first_of(".eE") == std::string::npos ? "int" : "float";
        e.cls = e.typeHint == "int" ? "i" : "r";
        e.term = NumberTerm(t.text);
        // a decimal literal of more digits than a double keeps goes on as its digits (see exactText)
        if (WideLiteral(t.text)) e.exactText = QuoteText(t.text);
        return e;
      }
      case TokenKind::String: {
        Next();
        std::string date = CanonicalDate(t.text);
        const std::string& v = date.empty() ? t.text : date;
        Ex e{QuoteText(v), Ex::StrLit, v};
        e.typeHint = "nvarchar(" + std::to_string(std::max<size_t>(1, v.size())) + ")";
        e.cls = "t";
        e.term = KnownTerm(SqlType{SqlType::Text, LiteralLength(v, t.national), 0, t.national ? 'n' : 'v'});
        return e;
      }
      case TokenKind::Variable: {
        Next();
        std::string v = com::AsciiLower(t.text);
        if (v == "@@rowcount") {
          Ex e{":g_rowcount"};
          e.term = KnownTerm({SqlType::Int, 0, 0});
          return e;
        }
        if (v == "@@error") {
          Ex e{"0"};
          e.term = KnownTerm({SqlType::Int, 0, 0});
          return e;
        }
        if (v == "@@identity") return Ex{"last_insert_rowid()"};
        if (v == "@@trancount") Unsupported("@@trancount");
        if (v.rfind("@@", 0) == 0) Unsupported(t.text);
        Ex e{Param(t.text)};
        auto declared = varTerms_.find(v.substr(1));
        if (declared != varTerms_.end()) e.term = declared->second;
        auto written = varDeclarations_.find(v.substr(1));
        if (written != varDeclarations_.end()) e.declared = written->second;
        // its digits where it may hold more than a double keeps (see kDigitsParam)
        if (WideDecimal(v.substr(1))) e.exactText = kDigitsParam + v.substr(1);
        return e;
      }
      case TokenKind::Symbol:
        if (t.text == "(") {
          Next();
          if (IsKw("select")) {
            Select s = ParseSelect();
            if (!s.cores[0].into.empty()) SyntaxError();
            ExpectSym(")");
            // a value of one column has that column's type
            const std::string term = s.cores[0].items.size() == 1 ? ItemTerm(s, 0, UnionColumns(s).get()) : UnknownTerm();
            // a decimal result of more digits than a double keeps comes out as its column holds it
            // (see HeldDigits): its value is its digits where a wide decimal is in play
            const SelectItem& item = s.cores[0].items[0];
            std::string when = s.cores.size() == 1 && s.cores[0].items.size() == 1 && item.wide ? item.wide->when : term;
            if (s.cores.size() != 1 || s.cores[0].items.size() != 1 || (item.exactText.empty() && !item.wide)) {
              when.clear();
            } else {
              HeldDigits(s);
            }
            Ex e{"(" + ValueSubquery(s) + ")"};
            e.term = term;
            if (!when.empty()) e.wide = MakeWide(e.sql, std::move(when));
            // a decimal column's value, which holds its digits already (see ColumnDigits)
            const bool column = s.cores.size() == 1 && s.cores[0].items.size() == 1 && !item.colName.empty();
            if (column && !e.wide && TermNamesColumns(term)) e.wide = MakeWide(e.sql, term);
            return e;
          }
          Ex e = Expr();
          ExpectSym(")");
          e.sql = "(" + e.sql + ")";
          if (!e.exactText.empty()) e.exactText = "(" + e.exactText + ")";
          if (e.wide) e.wide = MakeWide("(" + e.wide->text + ")", e.wide->when);
          return e;
        }
        SyntaxError();
      case TokenKind::QuotedIdent:
        return ColumnRef();
      case TokenKind::Ident:
        break;
      case TokenKind::End:
        SyntaxError();
    }
    std::string w = com::AsciiLower(t.text);
    if (w == "null") {
      Next();
      Ex e{"NULL", Ex::Null};
      e.cls = "";
      return e;
    }
    if (w == "case") return Case();
    if (w == "current_timestamp") {
      // a niladic function, getdate() by another name; SQL Server takes no parentheses after it
      Next();
      if (IsSym("(")) SyntaxError();
      return GetDate();
    }
    if (IsSym("(", 1) && (!IsReserved(w) || w == "left" || w == "right")) return Function();
    if (IsSym(".", 1) && IsKw("dbo") && Peek(2).kind != TokenKind::End && IsSym("(", 3)) {
      Next();
      Next();
      return Udf();
    }
    if (IsReserved(w)) SyntaxError();
    return ColumnRef();
  }

  // getdate(): one instant for the whole statement, as SQL Server evaluates it once per query
  static Ex GetDate() {
    Ex e{"tsql_getdate(julianday('now', 'localtime'))"};
    e.typeHint = "datetime";
    e.term = KnownTerm(SqlTypeOfDeclared("datetime"));
    return e;
  }

  Ex ColumnRef() {
    // of db.dbo.table.column or dbo.table.column, the table and the column
    std::string qualifier, column = NameToken();
    bool qualified = false;
    while (IsSym(".")) {
      Next();
      if (IsSym("*")) {  // t.* inside count(t.*) is not T-SQL
        SyntaxError();
      }
      qualifier = std::move(column);
      qualified = true;
      column = NameToken();
    }
    auto quoted = [](const std::string& p) { return p[0] == '#' ? "temp." + db::QuoteIdentifier(p) : db::QuoteIdentifier(p); };
    std::string sql = qualified ? quoted(qualifier) + "." + quoted(column) : quoted(column);
    Ex e{sql, Ex::Column};
    e.name = com::AsciiLower(column);
    e.written = column;
    e.typeColumn = e.name;
    e.cls = "c" + sql;
    // with its qualifier, which tells a derived table's column from a table's of the same name
    const std::string q = com::AsciiLower(qualifier);
    const bool dotted = q.find('.') != std::string::npos || e.name.find('.') != std::string::npos;
    e.term = ColumnTerm(qualified && !dotted ? q + "." + e.name : e.name);
    return e;
  }

  Ex Case() {
    ExpectKw("case");
    std::string sql = "CASE";
    if (!IsKw("when")) {
      Ex subject = Expr();
      sql += " " + subject.sql + (subject.kind == Ex::Column ? "" : " COLLATE SQLSRV");
    }
    std::vector<std::string> heads;
    std::vector<Ex> values;
    while (Kw("when")) {
      std::string head = " WHEN " + Expr().sql;
      ExpectKw("then");
      heads.push_back(head + " THEN ");
      values.push_back(Expr());
    }
    if (Kw("else")) {
      heads.push_back(" ELSE ");
      values.push_back(Expr());
    }
    ExpectKw("end");
    ColumnsDigits(values);
    return Both(values, [&](const std::vector<Ex>& v) { return Choice(sql, heads, v); });
  }

  // CASE `start` then each of `heads` followed by its value, END. The result has the type of highest
  // precedence among the values (a Null has none); a text value under a number converts to it, or
  // fails, as SQL Server converts it.
  static Ex Choice(const std::string& start, const std::vector<std::string>& heads, const std::vector<Ex>& values) {
    std::string cls;
    const std::string term = HighestTerm(values);
    std::string sql = start;
    const bool columns = ConvertsColumns(values);
    // the branches' digits where one of them is a decimal that has them (see Ex::exactText)
    const bool digits = std::any_of(values.begin(), values.end(), [](const Ex& v) { return !v.exactText.empty(); });
    std::string exact = digits ? start : "";
    for (size_t i = 0; i < values.size(); ++i) {
      cls = ValueClasses(cls, values[i].cls);
      sql += heads[i];
      sql += ValueAs(values[i], term, columns);
      if (digits) exact += heads[i] + DigitsAs(values[i], term, columns);
    }
    Ex e{sql + " END"};
    if (digits) e.exactText = exact + " END";
    e.cls = cls;
    e.term = term;
    return e;
  }

  // The type of highest precedence among `values` (a case's, a coalesce's): a Null has none, and
  // Nulls alone are an int.
  static std::string HighestTerm(const std::vector<Ex>& values) {
    std::string term;
    for (const Ex& v : values) {
      if (v.kind != Ex::Null) term = term.empty() ? v.term : OpTerm('h', term, v.term);
    }
    return term.empty() ? KnownTerm({SqlType::Int, 0, 0}) : term;
  }
  // Whether a column among `values` may have to convert to their type: where one of them is of a
  // known type other than a text (a column of texts beside a number is converted to the number).
  static bool ConvertsColumns(const std::vector<Ex>& values) {
    return std::any_of(values.begin(), values.end(), [](const Ex& v) { return v.kind != Ex::Null && KnownOtherThanText(v.term); });
  }

  // `v`'s SQL as a value of the type `term` (a case's, a coalesce's, a union column's): a text
  // converted to the number that type is (or failing), a text or a number to the datetime; as it is
  // where it has that type. A column converts by its type where `columns` says it may have to.
  static std::string ValueAs(const Ex& v, const std::string& term, bool columns) {
    const std::string as = ValueAs(v.sql, v.kind == Ex::Null ? "" : v.term, term, columns);
    // A command's parameter has the type of the value bound to it: a number keeps its value (a
    // Decimal 2.5 beside the int 0 is 2.5, not 2), a text converts as a text literal would.
    if (as != v.sql && IsParameterMarker(v.lit)) return "CASE WHEN typeof(" + v.sql + ") = 'text' THEN " + as + " ELSE " + v.sql + " END";
    return as;
  }
  // `v`'s digits (see Ex::exactText) as a value of the decimal type `term` (a case's, a coalesce's,
  // isnull's): rounded to its places where the text tells that type and `v`'s is another; ValueAs
  // where `v` has no digits.
  static std::string DigitsAs(const Ex& v, const std::string& term, bool columns) {
    if (v.exactText.empty()) return ValueAs(v, term, columns);
    if (v.term == term) return v.exactText;
    if (TermNamesColumns(term)) {
      // a column's type among the branches: rounded to the places of their type once it is known
      const std::string code(1, kMarkScale);
      return Typed('J', term, "tsql_to_decimal(" + v.exactText + ", 38, " + Typed('Q', term, code, "-1") + ", 1)", v.exactText);
    }
    const SqlType t = TypeOfTerm(term, nullptr);
    if (t.kind != SqlType::Decimal) return v.exactText;
    return "tsql_to_decimal(" + v.exactText + ", " + std::to_string(t.precision) + ", " + std::to_string(t.scale) + ", 1)";
  }
  // The same for a value's SQL and type ("" for a Null, which stays Null): the conversion of the
  // value's type to the result's (typing.h's 'v') around it, decided once both types are known.
  static std::string ValueAs(const std::string& sql, const std::string& valueTerm, const std::string& term, bool columns) {
    if (valueTerm.empty() || valueTerm == UnknownTerm() || term == UnknownTerm() || valueTerm == term) return sql;
    const bool column = TermNamesColumns(valueTerm);
    if (!columns && column) return sql;
    // a value of a known type that is neither a text nor a number has nothing to convert (a date)
    if (!column && valueTerm.rfind("kt", 0) != 0 && !TypeOfTerm(valueTerm, nullptr).Number()) return sql;
    const std::string as = OpTerm('v', term, valueTerm), code(1, kMarkScale);
    const std::string open = Typed("Do", as, code, "");
    return open.empty() ? sql : open + sql + Typed("Dc", as, code, "");
  }

  // A length, precision or scale: digits only and at most SQL Server's largest.
  int SmallNumber(const std::string& digits) const {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
      FailWithSql(102, "Incorrect syntax near '" + digits + "'.", text_);
    }
    return std::stoi(digits);
  }

  // Guards the recursive descent: SQL Server also refuses texts nested too deeply.
  struct Depth {
    explicit Depth(Translator& t) : t_(t) {
      if (++t_.depth_ > 150) {
        FailWithSql(191, "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up "
                        "into smaller queries.", t_.text_.substr(0, 200));
      }
    }
    ~Depth() { --t_.depth_; }
    Translator& t_;
  };

  WrittenType Type() {
    WrittenType t;
    t.name = com::AsciiLower(NameToken());
    if (t.name == "double" && IsKw("precision")) {
      Next();
      t.name = "float";
    }
    if (Sym("(")) {
      if (Kw("max")) {
        t.length = -2;
      } else {
        if (Peek().kind != TokenKind::Number) SyntaxError();
        t.length = SmallNumber(Next().text);
        if (Sym(",")) {
          if (Peek().kind != TokenKind::Number) SyntaxError();
          t.scale = SmallNumber(Next().text);
        }
      }
      ExpectSym(")");
    }
    return t;
  }
  static bool IsTextType(const std::string& n) {
    return n == "nvarchar" || n == "varchar" || n == "char" || n == "nchar" || n == "text" ||
           n == "ntext" || n == "sysname";
  }
  // cast/convert of `x` to `t`.
  Ex Convert(const Ex& x, const WrittenType& t, const std::string& style) {
    Ex e;
    e.declared = t;
    e.typeHint = t.text();
    const std::string& n = t.name;
    // a text type without a length is 30 characters long in a conversion
    WrittenType sized = t;
    if (sized.length == -1 && (n == "char" || n == "varchar" || n == "nchar" || n == "nvarchar")) sized.length = 30;
    e.term = KnownTerm(SqlTypeOfDeclared(sized.text()));
    // a datetime or smalldatetime converts to a number as its days since 1900-01-01: rounded to the
    // nearer day for an integer
    auto days = [&](bool whole) {
      return Typed('G', x.term, "tsql_days(", "") + x.sql + Typed('G', x.term, whole ? ", 1)" : ", 0)", "");
    };
    if (IsTextType(n)) {
      int len = t.length == -1 ? 30 : t.length == -2 ? 0 : t.length;
      if (n == "sysname") len = 128;
      // a money or decimal is written with its places, as SQL Server writes it (a quotient's from
      // its own digits), a float with six significant digits
      const std::string target = n == "nchar" || n == "ntext" || n == "sysname" ? "nvarchar" : n == "text" ? "varchar" : n;
      e.sql = "tsql_to_text(" + (x.exactText.empty() ? x.sql : x.exactText) + ", " + std::to_string(len) + ", " +
              (style.empty() ? "NULL" : style) + ", " + Typed('X', x.term, std::string(1, kMarkScale), "0") + ", '" + target +
              "'" + (x.exactText.empty() ? "" : ", 1") + ")";
      e.cls = "t";
    } else if (n == "int" || n == "integer" || n == "smallint" || n == "tinyint" || n == "bigint") {
      // a money rounds to the integer, the other types are cut
      e.sql = "tsql_to_int(" + days(true) + ", '" + n + "'" + Typed('M', x.term, ", '" + std::string(1, kMarkScale) + "'", "") + ")";
      if (!x.exactText.empty()) {
        // a decimal's digits cut (a money's rounded) on the digits themselves
        e.sql = "tsql_to_int(" + x.exactText + ", '" + n + "'" + Typed('M', x.term, ", '" + std::string(1, kMarkScale) + "'", ", ''") +
                ", 1)";
      }
      e.typeHint = n == "integer" ? "int" : n;
      e.cls = "i";
    } else if (n == "decimal" || n == "numeric") {
      int p = t.length < 0 ? 18 : t.length, s = t.scale < 0 ? 0 : t.scale;
      e.sql = "tsql_to_decimal(" + days(false) + ", " + std::to_string(p) + ", " + std::to_string(s) + ")";
      if (!x.exactText.empty()) {
        // rounded on the digits; a result of more than a double keeps goes on as its digits
        const std::string args = x.exactText + ", " + std::to_string(p) + ", " + std::to_string(s);
        e.sql = "tsql_to_decimal(" + args + ")";
        if (p > 15) e.exactText = "tsql_to_decimal(" + args + ", 1)";
      }
    } else if (n == "money" || n == "smallmoney") {
      // As a money column stores it: four places, within the bound of an amount (or smallmoney's).
      e.sql = "tsql_store(" + days(false) + ", " + std::to_string(StoreCode(StoreTypeOf(n))) + ")";
      // a decimal's digits rounded to the four places on the digits themselves
      if (!x.exactText.empty()) e.sql = "tsql_store(tsql_to_decimal(" + x.exactText + ", 38, 4), " + std::to_string(StoreCode(StoreTypeOf(n))) + ")";
    } else if (n == "float" || n == "real") {
      e.sql = "tsql_to_float(" + days(false) + ")";
      e.cls = "r";
    } else if (n == "bit") {
      e.sql = "tsql_to_bit(" + x.sql + ")";
    } else if (n == "datetime" || n == "smalldatetime" || n == "date") {
      e.sql = "tsql_to_datetime(" + x.sql + ", " + (style.empty() ? "NULL" : style) + ")";
    } else {
      Unsupported("conversion to " + t.text());
    }
    return e;
  }

  // cast or convert (try_cast or try_convert where `trying`), of a value's digits where it has them
  Ex Converted(const Ex& x, const WrittenType& t, const std::string& style, bool trying) {
    // a column's digits where the conversion reads them: to a number (to a text, the column's
    // value writes them already)
    const SqlType to = SqlTypeOfDeclared(t.text());
    const bool number = to.Exact() || to.Integer();
    return Both({number ? ColumnDigits(x) : x}, [&](const std::vector<Ex>& o) { return trying ? Trying(Convert(o[0], t, style)) : Convert(o[0], t, style); });
  }

  // try_cast and try_convert: the conversion whose refusal is Null (its runtime function's try_
  // twin). The conversion is the outermost call of its text.
  static Ex Trying(Ex e) {
    static const char* const kCalls[] = {"tsql_to_", "tsql_store("};
    for (const char* call : kCalls) {
      if (e.sql.rfind(call, 0) == 0) {
        e.sql.insert(5, "try_");
        if (e.exactText.rfind(call, 0) == 0) e.exactText.insert(5, "try_");
        return e;
      }
    }
    return e;
  }

  std::vector<Ex> Args() {
    std::vector<Ex> args;
    ExpectSym("(");
    if (Sym(")")) return args;
    do {
      args.push_back(Expr());
    } while (Sym(","));
    ExpectSym(")");
    return args;
  }

  static std::string Join(const std::vector<Ex>& args, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < args.size(); ++i) {
      if (i > from) s += ", ";
      s += args[i].sql;
    }
    return s;
  }

  void Arity(const std::string& f, const std::vector<Ex>& args, size_t lo, size_t hi) const {
    if (args.size() < lo || args.size() > hi) {
      FailWithSql(174, "The " + f + " function requires " +
                          (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                          " argument(s).", text_);
    }
  }

  Ex Function() {
    std::string f = com::AsciiLower(Next().text);
    if (f == "cast" || f == "try_cast") {
      ExpectSym("(");
      Ex x = Expr();
      ExpectKw("as");
      WrittenType t = Type();
      ExpectSym(")");
      return Converted(x, t, "", f == "try_cast");
    }
    if (f == "convert" || f == "try_convert") {
      ExpectSym("(");
      WrittenType t = Type();
      ExpectSym(",");
      Ex x = Expr();
      std::string style;
      if (Sym(",")) style = Expr().sql;
      ExpectSym(")");
      return Converted(x, t, style, f == "try_convert");
    }
    if (f == "dateadd" || f == "datediff" || f == "datepart" || f == "datename") {
      ExpectSym("(");
      std::string part;
      if (Peek().kind == TokenKind::Ident || Peek().kind == TokenKind::String) {
        part = com::AsciiLower(Next().text);
      } else {
        SyntaxError();
      }
      std::vector<Ex> rest;
      while (Sym(",")) rest.push_back(Expr());
      ExpectSym(")");
      Arity(f, rest, f == "datepart" || f == "datename" ? 1 : 2, f == "datepart" || f == "datename" ? 1 : 2);
      Ex e{"tsql_" + f + "(" + QuoteText(part) + ", " + Join(rest) + ")"};
      e.typeHint = f == "dateadd" ? "datetime" : f == "datename" ? "nvarchar(30)" : "int";
      // dateadd's value has its date's type (a text's is a datetime)
      e.term = f == "dateadd" ? FunctionTerm('d', rest[1].term) : KnownTerm(SqlTypeOfDeclared(e.typeHint));
      if (f == "dateadd" && e.term == UnknownTerm()) e.term = KnownTerm({SqlType::DateTime, 0, 0});
      return e;
    }
    if (f == "count" || f == "sum" || f == "avg" || f == "min" || f == "max") {
      ExpectSym("(");
      if (f == "count" && Sym("*")) {
        ExpectSym(")");
        ++aggregates_;
        Ex e{"count(*)"};
        e.typeHint = "int";
        e.term = KnownTerm({SqlType::Int, 0, 0});
        return e;
      }
      std::string distinct = Kw("distinct") ? "DISTINCT " : "";
      Kw("all");
      Ex x = Expr();
      ExpectSym(")");
      ++aggregates_;
      // sum and avg take numbers only: another type is refused before the statement runs
      const std::string refused = f == "sum" || f == "avg" ? Typed(std::string("Z") + f[0], x.term, "", "") : "";
      Ex e{f + "(" + distinct + x.sql + ")"};
      // min and max of a decimal column that holds digits: by the numbers (see OrderedNumber)
      if ((f == "min" || f == "max") && x.kind == Ex::Column) e.sql = Typed('J', x.term, "tsql_" + e.sql, e.sql);
      if (f == "avg") {
        // an average of integers is an integer, its sum kept to the integer's range
        e.sql = Typed('N', x.term, "tsql_avg_int_" + std::string(1, kMarkScale) + "(", "avg(") + distinct + x.sql + ")";
        if (x.kind == Ex::Column) {
          e.sql = Typed('J', x.term, Typed('S', x.term, kDigitsAvg + std::string(1, kMarkScale) + "(", "avg(") + distinct + x.sql + ")",
                        e.sql);
        }
      } else if (f == "sum" && distinct.empty() && x.keptOp &&
                 (x.keptExact || x.sql == Kept(x.keptOp, x.kept, x.term) ||
                  (x.wide && x.sql == SumValue(*x.wide, Kept(x.keptOp, x.kept, x.term))))) {
        // sum(a * b) of money: each product rounded to money's places by the sum itself (where x's
        // digits are in play, the sum of them takes its place: see below)
        e.sql = Typed('S', x.term, kRoundedSum + std::string(1, kMarkScale) + "(", "sum(") +
                KeptFor(std::string("R") + x.keptOp, x.kept, x.term) + ")";
      } else if (f == "sum") {
        // a sum of money or decimals is exact: added in whole numbers of the type's scale
        e.sql = Typed('S', x.term, kExactSum + std::string(1, kMarkScale) + "(", "sum(") + distinct + x.sql + ")";
        // of a column that holds digits, the sum's own digits where a double does not keep them
        if (x.kind == Ex::Column) {
          e.sql = Typed('J', x.term, Typed('S', x.term, kDigitsSum + std::string(1, kMarkScale) + "(", "sum(") + distinct + x.sql + ")",
                        e.sql);
        }
      }
      std::string digits;
      if ((!x.exactText.empty() || x.wide) && f != "count") {
        // of a decimal's digits (a quotient's, a column's + - *): on the digits, each value as
        // tsql_decimal gives it where the type has more than a double keeps (see WideOr): each
        // row's as before else. Its values are canonical (a double where one gives the digits
        // back), so that distinct keeps one of each number.
        const std::string value = distinct + "tsql_decimal(" + DigitsText(x) + ")";
        digits = f == "sum"   ? Typed('S', x.term, kDigitsSum + std::string(1, kMarkScale) + "(", "sum(") + value + ")"
                 : f == "avg" ? Typed('S', x.term, kDigitsAvg + std::string(1, kMarkScale) + "(", "avg(") + value + ")"
                              : "tsql_" + f + "(" + value + ")";
      }
      if (f == "sum") {
        // a sum of integers is of their type (an int for smallint and tinyint), and overflows as it
        e.sql = Typed('N', x.term, "tsql_typed(", "") + e.sql + Typed('N', x.term, ", " + std::string(1, kMarkScale) + ")", "");
      }
      e.sql += refused;
      if (!digits.empty() && x.wide) {
        // of a column's + - * (see Ex::wide): the digits' aggregate where a wide decimal is in play
        e.wide = MakeWide(Typed('J', x.term, digits, e.sql), x.wide->when);
        e.sql = Typed('J', x.wide->when, e.wide->text, e.sql);
      } else if (!digits.empty()) {
        e.exactText = WideDigits(x.term, digits, e.sql);
      } else if (f != "count" && x.kind == Ex::Column) {
        // of a decimal column that holds digits: the aggregate is on them, and so is what is made of it
        if (TermNamesColumns(x.term)) e.wide = MakeWide(e.sql, x.term);
      }
      e.typeHint = f == "count" ? "int" : (f == "min" || f == "max") ? x.typeHint : "";
      e.term = f == "count" ? KnownTerm({SqlType::Int, 0, 0})
               : f == "sum" ? AggregateTerm('s', x.term)
               : f == "avg" ? AggregateTerm('a', x.term)
                            : x.term;
      if (IsKw("over")) Unsupported("window functions");
      return e;
    }
    if (f == "identity") Unsupported("identity() outside select into");
    std::vector<Ex> a = Args();
    // the functions that keep a decimal's digits, on those of a column (its value, its + - *)
    // where a wide decimal is in play (see Ex::wide): of the arguments that are values (not round's
    // places, iif's condition or choose's index)
    static const std::map<std::string, std::pair<size_t, size_t>> kKeeping = {
        {"isnull", {0, 2}}, {"coalesce", {0, std::string::npos}}, {"nullif", {0, 2}}, {"round", {0, 1}},
        {"abs", {0, 1}},    {"floor", {0, 1}},                    {"ceiling", {0, 1}}, {"sign", {0, 1}},
        {"iif", {1, 3}},    {"choose", {1, std::string::npos}}};
    const auto keeping = kKeeping.find(f);
    if (keeping != kKeeping.end()) ColumnsDigits(a, keeping->second.first, keeping->second.second);
    if (f == "isnull" && a.size() == 2 && a[0].kind == Ex::Column && a[0].wide && !a[1].wide && a[1].exactText.empty()) {
      // isnull of a column and a value without digits: its digits are its own value, as the column
      // holds them (what Both would make, built once: the statements' commonest form)
      const std::shared_ptr<const InPlay> wide = std::move(a[0].wide);
      a[0].wide.reset();
      Ex e = Applied(f, a);
      e.wide = MakeWide(e.sql, wide->when);
      return e;
    }
    if (keeping != kKeeping.end() && std::any_of(a.begin(), a.end(), [](const Ex& x) { return x.wide != nullptr; })) {
      return Both(a, [&](const std::vector<Ex>& o) { return Applied(f, o); });
    }
    return Applied(f, a);
  }

  // The built-in function `f` of the arguments `a`.
  Ex Applied(const std::string& f, const std::vector<Ex>& a) {
    auto simple = [&](const char* name, size_t lo, size_t hi, const char* hint) {
      Arity(f, a, lo, hi);
      Ex e{std::string(name) + "(" + Join(a) + ")"};
      e.typeHint = hint;
      if (std::string(hint).find("char") != std::string::npos) e.cls = "t";
      const std::string h = hint;
      if (h == "int" || h == "datetime" || h == "date" || h.find("char") != std::string::npos) {
        e.term = KnownTerm(SqlTypeOfDeclared(hint));
      }
      return e;
    };
    // a function whose value has the type of its first argument's
    auto keeping = [&](const char* name, size_t lo, size_t hi, const char* hint) {
      Ex e = simple(name, lo, hi, hint);
      e.term = a[0].term;
      return e;
    };
    auto real = [&](Ex e) {
      e.term = KnownTerm({SqlType::Float, 0, 0});
      return e;
    };
    if (f == "isnull") {
      Arity(f, a, 2, 2);
      // the second argument converted to the first's type: by its declaration where a cast or a
      // variable states it, else as a value of its type is kept (a text made that number or datetime)
      std::string second = a[1].sql;
      if (a[1].kind != Ex::Null && a[0].kind != Ex::Null) {
        const bool stated = SqlTypeOfDeclared(a[0].declared.text()).kind != SqlType::Unknown;
        second = stated ? Convert(a[1], a[0].declared, "").sql : KeptFor("V", ValueAs(a[1], a[0].term, true), a[0].term);
      }
      Ex e{"ifnull(" + a[0].sql + ", " + second + ")"};
      if (!a[0].exactText.empty() || !a[1].exactText.empty()) {
        // the digits of a decimal of more places than a double keeps, of either argument
        std::string digits = second;
        if (!a[1].exactText.empty()) {
          const bool stated = a[0].kind != Ex::Null && SqlTypeOfDeclared(a[0].declared.text()).kind != SqlType::Unknown;
          if (stated) {
            const Ex converted = Convert(a[1], a[0].declared, "");
            digits = converted.exactText.empty() ? converted.sql : converted.exactText;
          } else {
            digits = a[0].kind == Ex::Null ? a[1].exactText : DigitsAs(a[1], a[0].term, true);
          }
        }
        e.exactText = "ifnull(" + Digits(a[0]).sql + ", " + digits + ")";
      }
      e.typeHint = a[0].typeHint.empty() ? a[1].typeHint : a[0].typeHint;
      e.typeColumn = a[0].typeColumn;
      e.cls = ValueClasses(a[0].cls, a[1].cls);
      e.term = a[0].kind == Ex::Null ? a[1].term : a[0].term;  // the first argument's type
      return e;
    }
    if (f == "coalesce") {
      if (a.size() < 2) Arity(f, a, 2, 2);
      // the highest type of its arguments, each converted to it
      const std::string term = HighestTerm(a);
      const bool columns = ConvertsColumns(a);
      std::string args;
      std::string digits;
      for (const Ex& x : a) {
        (args += args.empty() ? "" : ", ") += ValueAs(x, term, columns);
        (digits += digits.empty() ? "" : ", ") += DigitsAs(x, term, columns);
      }
      Ex e{"coalesce(" + args + ")"};
      if (std::any_of(a.begin(), a.end(), [](const Ex& x) { return !x.exactText.empty(); })) {
        e.exactText = "coalesce(" + digits + ")";
      }
      e.term = term;
      return e;
    }
    if (f == "nullif") {
      // texts compared as "=" compares them: without regard to case and trailing blanks
      Ex e = keeping("nullif", 2, 2, "");
      e.sql = "nullif(" + a[0].sql + " COLLATE SQLSRV, " + a[1].sql + ")";
      if (!a[0].exactText.empty() || !a[1].exactText.empty()) {
        // a decimal's digits compared as they are (see Compare), and kept where they stay, where
        // one of the types has more than a double keeps (see WideOr)
        const std::string& term = a[0].exactText.empty() ? a[1].term : a[0].term;
        const std::string equal = "CASE WHEN tsql_cmp_digits(" + Digits(a[0]).sql + ", " + Digits(a[1]).sql + ") = 0 THEN NULL ELSE ";
        if (!a[0].exactText.empty()) e.exactText = WideDigits(term, equal + a[0].exactText + " END", e.sql);
        e.sql = WideOr(term, equal + a[0].sql + " END", e.sql);
      }
      return e;
    }
    if (f == "concat") {
      if (a.size() < 2) FailWithSql(189, "The concat function requires 2 to 254 arguments.", text_);
      // each argument as text, a number as its type writes it; an nvarchar where one argument is national
      std::string args;
      char kind = 'v';
      for (const Ex& x : a) {
        // a decimal's digits where it has them (every place of its type)
        (args += args.empty() ? "" : ", ") += DigitsSql(x.sql, x.exactText, x.wide) + ", " + Typed('X', x.term, std::string(1, kMarkScale), "0");
        const SqlType t = TypeOfTerm(x.term, nullptr);
        if (t.kind == SqlType::Text && (t.text == 'n' || t.text == 'C')) kind = 'n';
      }
      Ex e{"tsql_concat(" + args + ")"};
      e.typeHint = "nvarchar(4000)";
      e.cls = "t";
      e.term = KnownTerm(SqlTypeOfDeclared(kind == 'n' ? "nvarchar" : "varchar"));
      return e;
    }
    if (f == "eomonth" || f == "datefromparts") {
      return f == "eomonth" ? simple("tsql_eomonth", 1, 2, "date") : simple("tsql_datefromparts", 3, 3, "date");
    }
    if (f == "iif") {
      Arity(f, a, 3, 3);
      return Choice("CASE WHEN " + a[0].sql, {" THEN ", " ELSE "}, {a[1], a[2]});
    }
    if (f == "choose") {
      if (a.size() < 2) Arity(f, a, 2, 2);
      std::vector<std::string> heads;
      for (size_t i = 1; i < a.size(); ++i) heads.push_back((i == 1 ? " WHEN " : " WHEN ") + std::to_string(i) + " THEN ");
      return Choice("CASE tsql_to_int(" + a[0].sql + ", 'int')", heads, {a.begin() + 1, a.end()});
    }
    // a text function's value is a text of its first argument's kind (varchar of a char) and length,
    // or (`sized` false) of no length the text tells
    auto textual = [&](const char* name, size_t lo, size_t hi, bool sized = true) {
      Ex e = simple(name, lo, hi, "nvarchar(4000)");
      if (a[0].term != UnknownTerm()) e.term = FunctionTerm(sized ? 't' : 'l', a[0].term);
      return e;
    };
    if (f == "len" || f == "datalength") {
      // a number counts in the text its type writes it as; a text's bytes are its type's
      Ex e = simple(f == "len" ? "tsql_len" : "tsql_datalength", 1, 1, "int");
      const std::string call = e.sql.substr(0, e.sql.size() - 1) + ", " + std::string(1, kMarkScale) + ")";
      e.sql = Typed(f == "len" ? 'X' : 'L', a[0].term, call, e.sql);
      e.count = true;
      return e;
    }
    if (f == "left") return textual("tsql_left", 2, 2);
    if (f == "right") return textual("tsql_right", 2, 2);
    if (f == "substring") return textual("tsql_substring", 3, 3);
    if (f == "ltrim") return textual("tsql_ltrim", 1, 1);
    if (f == "rtrim") return textual("tsql_rtrim", 1, 1);
    if (f == "upper") return textual("upper", 1, 1);
    if (f == "lower") return textual("lower", 1, 1);
    if (f == "replace") return textual("tsql_replace", 3, 3, false);
    if (f == "charindex" || f == "patindex") {
      Ex e = f == "charindex" ? simple("tsql_charindex", 2, 3, "int") : simple("tsql_patindex", 2, 2, "int");
      e.count = true;
      return e;
    }
    if (f == "str" || f == "space") {
      Ex e = simple(f == "str" ? "tsql_str" : "tsql_space", 1, f == "str" ? 3 : 1, "nvarchar(4000)");
      // str's text has its length (10 unless a number states it)
      const bool length = a.size() > 1 && a[1].kind == Ex::NumLit && LooksInteger(a[1].lit);
      e.term = KnownTerm(SqlTypeOfDeclared(f == "space" ? "varchar" : "varchar(" + (length ? a[1].lit : std::string("10")) + ")"));
      return e;
    }
    if (f == "replicate") return textual("tsql_replicate", 2, 2, false);
    if (f == "reverse") return textual("tsql_reverse", 1, 1);
    if (f == "stuff") return textual("tsql_stuff", 4, 4, false);
    if (f == "getdate") {
      Arity(f, a, 0, 0);
      return GetDate();
    }
    if (f == "year" || f == "month" || f == "day") return simple(("tsql_" + f).c_str(), 1, 1, "int");
    if (f == "round") {
      // of its argument's type (a smaller integer's an int), which it overflows as; a third
      // argument other than 0 cuts instead
      Arity(f, a, 2, 3);
      Ex e{"tsql_round(" + Join(a) + (a.size() == 2 ? ", 0" : "")};
      e.term = FunctionTerm('r', a[0].term);
      const std::string code = Typed('O', e.term, ", " + std::string(1, kMarkScale), ", 0");
      e.sql += code + ")";
      if (!a[0].exactText.empty()) {
        // a decimal's digits rounded on them, and kept as them
        std::vector<Ex> digits = a;
        digits[0] = Digits(a[0]);
        const std::string call = "tsql_round(" + Join(digits) + (a.size() == 2 ? ", 0" : "") + code;
        e.sql = call + ")";
        e.exactText = call + ", 1)";
      }
      e.typeHint = "float";
      return e;
    }
    if (f == "floor" || f == "ceiling") {
      Ex e = simple(f == "floor" ? "tsql_floor" : "tsql_ceiling", 1, 1, "float");
      e.term = FunctionTerm('w', a[0].term);
      if (!a[0].exactText.empty()) {
        // on a decimal's digits (floor of 0.99999999999999999999 is 0, not its double's 1), where
        // its type has more than a double keeps (see WideOr)
        const std::string call = "tsql_whole_digits(" + a[0].exactText + (f == "floor" ? ", 0, " : ", 1, ");
        e.exactText = WideDigits(a[0].term, call + "1)", e.sql);
        e.sql = WideOr(a[0].term, call + "0)", e.sql);
      }
      return e;
    }
    if (f == "abs") {
      // an integer's abs is of its type, and overflows as it (the smallest int's)
      Ex e = keeping("abs", 1, 1, "");
      e.sql = KeptFor("B", e.sql, e.term);
      if (!a[0].exactText.empty()) e.exactText = "tsql_abs_digits(" + a[0].exactText + ")";
      return e;
    }
    if (f == "sign") {
      Ex e = simple("tsql_sign", 1, 1, "");
      e.term = FunctionTerm('g', a[0].term);
      // of a decimal's digits: 1 - 0.99999999999999999999 is no double's 0
      if (!a[0].exactText.empty()) e.sql = WideOr(a[0].term, "tsql_cmp_digits(" + a[0].exactText + ", 0)", e.sql);
      return e;
    }
    if (f == "power") {
      // of the first argument's type, as that type holds the value: power(2, -1) is 0, power(2, 31)
      // an int's overflow; a decimal's (38 digits, see WideOr) on its digits, to every place of its
      // scale, with the overflow past its precision
      Ex e = simple("tsql_power", 2, 2, "float");
      e.term = FunctionTerm('p', a[0].term);
      const std::string plain = KeptFor("B", KeptFor("V", e.sql, e.term), e.term);
      const std::string call = "tsql_power(" + Digits(a[0]).sql + ", " + a[1].sql +
                               Typed('O', e.term, ", " + std::string(1, kMarkScale), ", 0");
      e.exactText = WideDigits(e.term, call + ", 1)", plain);
      e.sql = WideOr(e.term, call + ")", plain);
      return e;
    }
    if (f == "sqrt") return real(simple("tsql_sqrt", 1, 1, "float"));
    if (f == "exp") return real(simple("tsql_exp", 1, 1, "float"));
    if (f == "log10") return real(simple("tsql_log10", 1, 1, "float"));
    if (f == "log") {
      Arity(f, a, 1, 2);
      Ex e{"tsql_log(" + a[0].sql + ")" + (a.size() > 1 ? " / tsql_log(" + a[1].sql + ")" : "")};
      if (a.size() > 1) e.sql = "(" + e.sql + ")";
      e.typeHint = "float";
      return real(e);
    }
    if (f == "sql_variant_property") {
      // a value's type as SQL Server tells it: its base type, precision, scale and length in bytes
      Arity(f, a, 2, 2);
      static const std::pair<const char*, char> kProperties[] = {
          {"basetype", 'b'}, {"precision", 'p'}, {"scale", 's'}, {"maxlength", 'm'}};
      char property = 0;
      for (const auto& [name, letter] : kProperties) {
        if (a[1].kind == Ex::StrLit && IEq(a[1].lit, name)) property = letter;
      }
      if (!property) Unsupported("sql_variant_property of a property other than BaseType, Precision, Scale and MaxLength");
      const std::string refusal = "The SQL Server translator does not know the type of this sql_variant_property's value.";
      if (a[0].term == UnknownTerm()) FailWithSql(40000, refusal, text_);
      Ex e{"CASE WHEN " + a[0].sql + " IS NULL THEN NULL ELSE " +
           Typed(std::string("C") + property, a[0].term, std::string(1, kMarkScale), "tsql_refuse(" + QuoteText(refusal) + ")") +
           " END"};
      e.term = property == 'b' ? KnownTerm(SqlTypeOfDeclared("nvarchar(128)")) : KnownTerm({SqlType::Int, 0, 0});
      return e;
    }
    if (f == "isnumeric") return simple("tsql_isnumeric", 1, 1, "int");
    if (f == "isdate") return simple("tsql_isdate", 1, 1, "int");
    if (f == "newid") return simple("tsql_newid", 0, 0, "nvarchar(36)");
    if (f == "object_id") return simple("tsql_object_id", 1, 2, "int");
    if (f == "objectproperty") return simple("tsql_objectproperty", 2, 2, "int");
    if (f == "ascii" || f == "unicode") return simple("unicode", 1, 1, "int");
    if (f == "char" || f == "nchar") {
      Ex e = simple("tsql_char", 1, 1, "nvarchar(1)");
      e.term = KnownTerm(SqlTypeOfDeclared(f == "char" ? "char(1)" : "nchar(1)"));
      return e;
    }
    Unsupported("the function " + f + "()");
  }

  // dbo.f(args): a scalar function of the account database. The procedure layer registers each
  // as a SQLite function of every connection; `dbo.RN` is the database's rounding, computed here.
  Ex Udf() {
    std::string name = NameToken();
    std::vector<Ex> a = Args();
    if (IEq(name, "RN")) {
      Arity("dbo.RN", a, 2, 2);
      Ex e{"tsql_round(" + Join(a) + ")"};
      e.typeHint = "float";
      e.term = a[0].term;
      return e;
    }
    for (char c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') Unsupported("the function name dbo." + name);
    }
    return Ex{name + "(" + Join(a) + ")"};
  }

  // ---- select
  // A subquery that is a value: a second row is SQL Server's error, which tsql_single gives as it
  // reads the rows, unless the query cannot give one (top 1, aggregates without grouping).
  std::string ValueSubquery(Select s) {
    SelectCore& c = s.cores[0];
    const bool one = s.cores.size() == 1 && ((c.top == "1" && !c.topPercent) || (c.aggregates > 0 && c.groupBy.empty()));
    if (one || c.items.size() != 1 || c.items[0].star || c.items[0].expr == 0) return EmitSelect(s);
    c.items[0].sql.resize(c.items[0].expr);
    c.items[0].sql += " AS \"tsql_v\"";
    return "SELECT tsql_single(\"tsql_v\") FROM (" + EmitSelect(s) + ")";
  }

  // The values of an in (select …): a decimal result of more digits than a double keeps as its
  // column holds it (see HeldDigits).
  std::string SubquerySql() {
    Select s = ParseSelect();
    if (!s.cores[0].into.empty()) SyntaxError();
    if (s.cores.size() == 1) HeldDigits(s);
    return EmitSelect(s);
  }

  void TableHints() {
    if (IsKw("with") && IsSym("(", 1)) {
      Next();
      Next();
      while (!IsSym(")") && !AtEnd()) {
        std::string hint = com::AsciiLower(NameToken());
        if (hint != "nolock" && hint != "readuncommitted" && hint != "rowlock" && hint != "updlock" &&
            hint != "holdlock" && hint != "readpast" && hint != "tablock" && hint != "index") {
          Unsupported("the table hint " + hint);
        }
        if (hint == "index") {
          ExpectSym("(");
          while (!IsSym(")") && !AtEnd()) Next();
          ExpectSym(")");
        }
        Sym(",");
      }
      ExpectSym(")");
    } else if (IsSym("(") && IsKw("nolock", 1) && IsSym(")", 2)) {
      Next();
      Next();
      Next();
    }
  }

  std::string OptionalAlias() {
    if (Kw("as")) return NameToken();
    if (IsName() && !IsKw("with")) return NameToken();
    if (Peek().kind == TokenKind::Ident && IsKw("with") && !IsSym("(", 1)) return NameToken();
    return "";
  }

  std::string TableFactor(SelectCore& core) {
    Depth guard(*this);
    if (IsSym("(")) {
      Next();
      if (IsKw("select")) {
        Select derived = ParseSelect();
        if (!derived.cores[0].into.empty()) SyntaxError();
        auto shape = std::make_shared<const Shape>(ShapeOf(derived));
        // its columns' types, a column of Nulls an int
        std::shared_ptr<ColumnTerms> columns = SelectColumns(derived);
        for (size_t i = 0; columns && i < columns->size(); ++i) {
          if ((*columns)[i].second.empty()) (*columns)[i].second = KnownTerm({SqlType::Int, 0, 0});
        }
        const std::string around = HeldDigits(derived);
        std::string sub = around.empty() ? EmitSelect(derived) : "SELECT * FROM (" + EmitSelect(derived) + ")" + around;
        ExpectSym(")");
        std::string alias = OptionalAlias();
        if (alias.empty()) {
          FailWithSql(102, "Incorrect syntax near ')'. A derived table needs an alias.", text_);
        }
        NoteDerived(derived, com::AsciiLower(alias));
        core.refs.push_back(TableRef{"", "", com::AsciiLower(alias), std::move(shape), std::move(columns)});
        return "(" + sub + ") AS " + db::QuoteIdentifier(alias);
      }
      std::string inner = JoinedTables(core);
      ExpectSym(")");
      return "(" + inner + ")";
    }
    std::string base;
    if (inTrigger_ && (IsKw("inserted") || IsKw("deleted")) && !IsSym(".", 1)) {
      std::string which = IsKw("inserted") ? "%INSERTED%" : "%DELETED%";
      Next();
      std::string alias = OptionalAlias();
      if (alias.empty()) alias = which == "%INSERTED%" ? "inserted" : "deleted";
      core.refs.push_back(TableRef{"", "", com::AsciiLower(alias), nullptr, nullptr});
      return which + " AS " + db::QuoteIdentifier(alias);
    }
    std::string sql = TableSql(ObjectNameParts(), nullptr, &base);
    TableHints();
    std::string alias = OptionalAlias();
    TableHints();
    Owner(alias.empty() ? base : alias, sql);
    core.refs.push_back(TableRef{sql, base, com::AsciiLower(alias), nullptr, nullptr});
    return alias.empty() ? sql : sql + " AS " + db::QuoteIdentifier(alias);
  }

  std::string JoinedTables(SelectCore& core) {
    std::string sql = TableFactor(core);
    for (;;) {
      std::string kind;
      if (Kw("join")) {
        kind = "JOIN";
      } else if (IsKw("inner") && IsKw("join", 1)) {
        Next(), Next();
        kind = "JOIN";
      } else if (IsKw("cross") && IsKw("join", 1)) {
        Next(), Next();
        kind = "CROSS JOIN";
      } else if (IsKw("left") || IsKw("right") || IsKw("full")) {
        std::string k = com::AsciiLower(Next().text);
        Kw("outer");
        ExpectKw("join");
        kind = k == "left" ? "LEFT JOIN" : k == "right" ? "RIGHT JOIN" : "FULL JOIN";
      } else {
        break;
      }
      std::string right = TableFactor(core);
      sql += " " + kind + " " + right;
      if (kind != "CROSS JOIN") {
        ExpectKw("on");
        sql += " ON " + Expr().sql;
      }
    }
    return sql;
  }

  std::string FromClause(SelectCore& core) {
    std::string sql = JoinedTables(core);
    while (Sym(",")) sql += ", " + JoinedTables(core);
    return sql;
  }

  SelectItem Item() {
    SelectItem it;
    if (Sym("*")) {
      it.star = true;
      it.sql = "*";
      return it;
    }
    if ((Peek().kind == TokenKind::Ident || Peek().kind == TokenKind::QuotedIdent) && IsSym(".", 1) &&
        IsSym("*", 2)) {
      std::string q = NameToken();
      Next(), Next();
      it.star = true;
      it.sql = (q[0] == '#' ? "temp." : "") + db::QuoteIdentifier(q) + ".*";
      return it;
    }
    if (Peek().kind == TokenKind::Variable && IsSym("=", 1)) {
      std::string v = Next().text;
      Next();
      Ex e = Expr();
      it.assignVar = v.substr(1);
      it.sql = e.sql;
      it.exactText = e.exactText;
      it.wide = e.wide;
      return it;
    }
    if ((Peek().kind == TokenKind::QuotedIdent || Peek().kind == TokenKind::String ||
         (Peek().kind == TokenKind::Ident && !IsReserved(Peek().text))) &&
        IsSym("=", 1)) {
      std::string alias = Next().text;
      Next();
      Ex e = Expr();
      it.sql = e.sql + " AS " + db::QuoteIdentifier(alias);
      it.expr = e.sql.size();
      it.outName = alias;
      it.typeHint = e.typeHint;
      NoteTyping(it, e);
      return it;
    }
    if (IsKw("identity") && IsSym("(", 1)) {
      Next(), Next();
      WrittenType t = Type();
      if (Sym(",")) {
        std::string seed = Next().text;
        ExpectSym(",");
        std::string step = Next().text;
        if (seed != "1" || step != "1") Unsupported("identity() with a seed or step other than 1");
      }
      ExpectSym(")");
      std::string alias = OptionalAlias();
      if (alias.empty()) SyntaxError();
      it.identity = true;
      it.outName = alias;
      it.typeHint = t.text();
      return it;
    }
    Ex e = Expr();
    it.typeHint = e.typeHint;
    std::string alias;
    if (Kw("as")) {
      if (Peek().kind == TokenKind::String) {
        alias = Next().text;
      } else {
        alias = NameToken();
      }
    } else if (IsName() || Peek().kind == TokenKind::String) {
      alias = Next().text;
    }
    if (e.kind == Ex::Column) {
      it.colName = e.name;
      size_t dot = e.sql.rfind("\".\"");
      if (dot != std::string::npos) {
        std::string q = e.sql.substr(0, dot + 1);
        size_t qs = q.rfind('"', q.size() - 2);
        it.colQualifier = com::AsciiLower(q.substr(qs + 1, q.size() - qs - 2));
      }
    }
    if (alias.empty() && e.kind == Ex::Column) alias = e.written;  // the name as the text writes it
    NoteTyping(it, e);
    if (e.kind == Ex::Other || e.kind == Ex::StrLit) e.sql += " COLLATE SQLSRV";  // DISTINCT, UNION compare so
    // an expression without a name comes back without one, as SQL Server gives it
    it.expr = e.sql.size();
    it.sql = std::move(e.sql);
    (it.sql += " AS ") += db::QuoteIdentifier(alias);
    it.outName = std::move(alias);
    return it;
  }

  static void NoteTyping(SelectItem& it, const Ex& e) {
    it.null = e.kind == Ex::Null;
    it.typeColumn = e.typeColumn;
    it.cls = e.cls;
    it.term = e.term;
    it.exactText = e.exactText;
    it.wide = e.wide;
  }

  // The derived table a star of branch `c` brings the columns of (`*` over a branch of one table,
  // `alias.*`); null for a base table's star.
  static const TableRef* StarTable(const SelectCore& c, const SelectItem& it) {
    const TableRef* from = nullptr;
    for (const TableRef& r : c.refs) {
      if (!r.shape) continue;
      const bool mine = it.sql == "*" ? c.refs.size() == 1
                                      : !r.alias.empty() && com::AsciiLower(it.sql) == db::QuoteIdentifier(r.alias) + ".*";
      if (mine) from = &r;
    }
    return from;
  }

  // The columns of branch `c` by their places (a Null's type ""), a star over a derived table in its
  // columns' places; null where a star's columns are not known.
  static std::shared_ptr<ColumnTerms> CoreColumns(const SelectCore& c) {
    auto out = std::make_shared<ColumnTerms>();
    for (const SelectItem& it : c.items) {
      if (it.identity) continue;
      if (!it.star) {
        out->emplace_back(com::AsciiLower(it.outName), it.null ? "" : it.term);
        continue;
      }
      const TableRef* from = StarTable(c, it);
      if (!from || !from->columns) return nullptr;
      out->insert(out->end(), from->columns->begin(), from->columns->end());
    }
    return out;
  }

  // The columns of a select, a union's each of the type of highest precedence among its branches'
  // (one of Nulls alone ""); null where a star's columns are not known.
  static std::shared_ptr<ColumnTerms> SelectColumns(const Select& s) {
    std::shared_ptr<ColumnTerms> out = CoreColumns(s.cores[0]);
    for (size_t k = 1; out && k < s.cores.size(); ++k) {
      std::shared_ptr<const ColumnTerms> other = CoreColumns(s.cores[k]);
      if (!other || other->size() != out->size()) return nullptr;
      for (size_t i = 0; i < out->size(); ++i) {
        std::string& t = (*out)[i].second;
        const std::string& u = (*other)[i].second;
        if (!u.empty()) t = t.empty() ? u : OpTerm('h', t, u);
      }
    }
    return out;
  }

  // The columns a union's items take their types from (SelectColumns), worked out once for all its
  // items; null for a select of one branch, whose items have their own.
  static std::shared_ptr<const ColumnTerms> UnionColumns(const Select& s) {
    return s.cores.size() > 1 ? SelectColumns(s) : nullptr;
  }

  // The type of item `i` of a select's first branch (see typing.h): for a union the type of highest
  // precedence among the branches' columns in its place (`columns`, its UnionColumns); a Null an int.
  static std::string ItemTerm(const Select& s, size_t i, const ColumnTerms* columns) {
    const std::vector<SelectItem>& items = s.cores[0].items;
    if (i >= items.size() || items[i].star) return UnknownTerm();
    const std::string null = KnownTerm({SqlType::Int, 0, 0});
    if (s.cores.size() == 1) return items[i].null ? null : items[i].term;
    size_t place = 0;
    for (size_t k = 0; k < i; ++k) {
      if (items[k].star) return UnknownTerm();  // its columns are not known here
      if (!items[k].identity) ++place;
    }
    if (!columns || place >= columns->size()) return UnknownTerm();
    const std::string& term = (*columns)[place].second;
    return term.empty() ? null : term;
  }

  // Keeps the types of the columns of derived table `alias` for the statement (see Step::derived),
  // by their names with the alias and without.
  void NoteDerived(const Select& s, const std::string& alias) {
    const std::vector<SelectItem>& items = s.cores[0].items;
    const std::shared_ptr<const ColumnTerms> columns = UnionColumns(s);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].outName.empty()) continue;
      const std::string name = com::AsciiLower(items[i].outName), term = ItemTerm(s, i, columns.get());
      // a column passed on as it is has the type the tables give it; one of no known type leaves
      // the name to them (a table's column of that name may be meant)
      if (term == UnknownTerm() || term == ColumnTerm(name)) continue;
      if (alias.find('.') == std::string::npos && name.find('.') == std::string::npos) {
        derived_.emplace_back(alias + "." + name, term);
      }
      derived_.emplace_back(name, term);
    }
  }

  // Whether a value of type `term` is of a known type other than a text (a column of texts beside
  // it converts to its type).
  static bool KnownOtherThanText(const std::string& term) {
    return !term.empty() && term != UnknownTerm() && !TermNamesColumns(term) && term.rfind("kt", 0) != 0;
  }

  // A union column takes the type of highest precedence among its branches (`columns`), and a
  // branch of another type converts to it, as SQL Server converts it: a text (a literal, a
  // variable's, a column's) under a number becomes that number ('' as iRealCOID beside a column of
  // ints is 0, a text that is no number the conversion error), a text or a number under a datetime
  // that datetime.
  static void TypeUnionColumns(std::vector<SelectCore>& cores, const ColumnTerms& columns) {
    for (SelectCore& core : cores) {
      size_t place = 0;
      for (SelectItem& it : core.items) {
        if (it.identity) continue;
        if (it.star) {
          const TableRef* from = StarTable(core, it);
          place += from && from->columns ? from->columns->size() : columns.size();
          continue;
        }
        if (place >= columns.size()) break;
        const std::string& term = columns[place++].second;
        if (it.null || term.empty() || it.expr == 0) continue;
        const std::string expr = it.sql.substr(0, it.expr), converted = ValueAs(expr, it.term, term, true);
        if (converted == expr) continue;
        it.expr = converted.size();
        it.sql = converted + " AS " + db::QuoteIdentifier(it.outName);
      }
    }
  }

  std::vector<OrderItem> OrderBy() {
    std::vector<OrderItem> items;
    do {
      OrderItem o;
      Ex e = Expr();
      o.sql = e.kind == Ex::Column ? OrderedNumber(e.term, e.sql) : e.kind == Ex::NumLit ? e.sql : e.sql + " COLLATE SQLSRV";
      if (e.kind == Ex::Column) {
        o.raw = e.sql;
        o.isColumn = true;
        o.column = e.name;
        size_t dot = e.sql.rfind("\".\"");
        if (dot != std::string::npos) {
          std::string q = e.sql.substr(0, dot + 1);
          size_t qs = q.rfind('"', q.size() - 2);
          o.qualifier = com::AsciiLower(q.substr(qs + 1, q.size() - qs - 2));
        }
      }
      if (Kw("desc")) {
        o.desc = true;
      } else {
        Kw("asc");
      }
      items.push_back(o);
    } while (Sym(","));
    return items;
  }

  SelectCore Core() {
    SelectCore c;
    if (Sym("(")) {
      Select inner = ParseSelect();
      ExpectSym(")");
      if (inner.cores.size() != 1) Unsupported("a parenthesised union branch holding a union");
      c = inner.cores[0];
      c.order = inner.order;
      c.wrapped = true;
      return c;
    }
    ExpectKw("select");
    if (Kw("distinct")) {
      c.distinct = true;
    } else {
      Kw("all");
    }
    if (Kw("top")) {
      if (Sym("(")) {
        c.top = Expr().sql;
        ExpectSym(")");
      } else if (Peek().kind == TokenKind::Number && Peek().text[0] != '$') {
        c.top = Next().text;
      } else if (Peek().kind == TokenKind::Variable) {
        c.top = Param(Next().text);
      } else {
        SyntaxError();
      }
      if (Kw("percent")) c.topPercent = true;
      if (IsKw("with") && IsKw("ties", 1)) Unsupported("top with ties");
    }
    c.items.reserve(8);  // a select list seldom grows past it (an item is moved when it does)
    const int outer = aggregates_;  // a subquery's among the items count for it alone
    aggregates_ = 0;
    do {
      c.items.push_back(Item());
    } while (Sym(","));
    c.aggregates = aggregates_;
    aggregates_ = outer;
    if (Kw("into")) {
      std::vector<std::string> parts = ObjectNameParts();
      c.intoRaw = parts.back();
      c.into = TableSql(parts, &c.intoTemp);
    }
    if (Kw("from")) {
      c.from = FromClause(c);
      c.simpleFrom = c.refs.size() == 1 && !c.refs[0].tableSql.empty() &&
                     c.from.find(" JOIN ") == std::string::npos && c.refs[0].tableSql[0] != '(';
    }
    if (Kw("where")) c.where = Expr().sql;
    if (IsKw("group") && IsKw("by", 1)) {
      Next(), Next();
      std::string g;
      do {
        if (!g.empty()) g += ", ";
        Ex e = Expr();
        g += e.kind == Ex::Column ? e.sql : e.sql + " COLLATE SQLSRV";
      } while (Sym(","));
      c.groupBy = g;
    }
    if (Kw("having")) c.having = Expr().sql;
    return c;
  }

  Select ParseSelect() {
    Depth guard(*this);
    Select s;
    s.cores.push_back(Core());
    for (;;) {
      if (IsKw("union")) {
        Next();
        s.unionOps.push_back(Kw("all") ? "UNION ALL" : "UNION");
      } else if (IsKw("except") || IsKw("intersect")) {
        s.unionOps.push_back(com::AsciiLower(Next().text) == "except" ? "EXCEPT" : "INTERSECT");
      } else {
        break;
      }
      s.cores.push_back(Core());
      if (!s.cores.back().into.empty()) SyntaxError();
    }
    if (IsKw("order") && IsKw("by", 1)) {
      Next(), Next();
      s.order = OrderBy();
    }
    if (IsKw("for") || IsKw("option")) Unsupported(com::AsciiLower(Peek().text) + " clause");
    return s;
  }

  std::string CoreSql(const SelectCore& c, const std::vector<OrderItem>& order, bool allowRowidOrder,
                      bool skipIdentity) {
    std::string sql = "SELECT ";
    if (c.distinct) sql += "DISTINCT ";
    bool first = true;
    for (auto& it : c.items) {
      if (it.identity && skipIdentity) continue;
      if (it.identity) Unsupported("identity() outside select into");
      if (!first) sql += ", ";
      first = false;
      sql += it.sql;
    }
    if (!c.from.empty()) sql += " FROM " + c.from;
    if (!c.where.empty()) sql += " WHERE " + c.where;
    if (!c.groupBy.empty()) sql += " GROUP BY " + c.groupBy;
    if (!c.having.empty()) sql += " HAVING " + c.having;
    std::string orderSql = OrderSql(order);
    bool limited = !c.top.empty() && !c.topPercent;
    if (orderSql.empty() && limited && allowRowidOrder && c.simpleFrom && c.groupBy.empty() && !c.distinct) {
      const TableRef& r = c.refs[0];
      orderSql = " ORDER BY " + (r.alias.empty() ? r.tableSql : db::QuoteIdentifier(r.alias)) + ".rowid";
      rowidOrdered_ = true;
    }
    // top (n) percent: the rounded-up share of the rows the rest of the select gives
    const std::string limit = limited        ? " LIMIT " + c.top
                              : c.topPercent ? " LIMIT (SELECT tsql_top_percent(" + c.top + ", count(*)) FROM (" + sql + "))"
                                             : "";
    sql += orderSql;
    sql += limit;
    return sql;
  }

  static std::string OrderSql(const std::vector<OrderItem>& order) {
    if (order.empty()) return "";
    std::string s = " ORDER BY ";
    for (size_t i = 0; i < order.size(); ++i) {
      if (i) s += ", ";
      s += order[i].sql + (order[i].desc ? " DESC" : "");
    }
    return s;
  }

  // In a union, ORDER BY may name a column through a branch's table alias; SQLite wants the
  // result column, so such names become the column's position.
  std::vector<OrderItem> UnionOrder(const Select& s) {
    std::vector<OrderItem> out = s.order;
    for (auto& o : out) {
      if (!o.isColumn) continue;
      o.sql = o.raw;  // a union's order names its result columns
      int position = 0;
      for (auto& core : s.cores) {
        for (size_t i = 0; i < core.items.size() && !position; ++i) {
          const SelectItem& it = core.items[i];
          if (it.star) break;
          bool qualifiedMatch = !o.qualifier.empty() && it.colQualifier == o.qualifier && it.colName == o.column;
          if (qualifiedMatch) position = static_cast<int>(i) + 1;
        }
        if (position) break;
      }
      if (!position && !o.qualifier.empty()) {
        bool known = false;
        for (auto& core : s.cores) {
          for (auto& r : core.refs) known = known || r.alias == o.qualifier || (r.alias.empty() && r.name == o.qualifier);
        }
        if (!known) {
          FailWithSql(4104, "The multi-part identifier \"" + o.qualifier + "." + o.column +
                               "\" could not be bound.", text_);
        }
      }
      if (!position) {
        const SelectCore& c0 = s.cores[0];
        for (size_t i = 0; i < c0.items.size(); ++i) {
          if (c0.items[i].star) break;
          if (com::AsciiLower(c0.items[i].outName) == o.column) {
            position = static_cast<int>(i) + 1;
            break;
          }
        }
      }
      if (position) {
        o.sql = std::to_string(position);
      } else if (!o.qualifier.empty()) {
        FailWithSql(4104, "The multi-part identifier \"" + o.qualifier + "." + o.column +
                             "\" could not be bound.", text_);
      }
    }
    return out;
  }

  std::string EmitSelect(const Select& s, bool skipIdentity = false) {
    if (s.cores.size() == 1 && !s.cores[0].wrapped) {
      return CoreSql(s.cores[0], s.order, true, skipIdentity);
    }
    std::vector<SelectCore> cores = s.cores;
    if (cores.size() > 1) {
      if (std::shared_ptr<const ColumnTerms> columns = SelectColumns(s)) TypeUnionColumns(cores, *columns);
    }
    std::string sql;
    for (size_t i = 0; i < cores.size(); ++i) {
      const SelectCore& c = cores[i];
      if (i) sql += " " + s.unionOps[i - 1] + " ";
      bool needsWrap = c.wrapped && (!c.order.empty() || !c.top.empty());
      std::string core = CoreSql(c, c.order, true, skipIdentity);
      sql += needsWrap ? "SELECT * FROM (" + core + ")" : core;
    }
    if (s.cores.size() == 1) return sql + OrderSql(s.order);
    return sql + OrderSql(UnionOrder(s));
  }

  // The value classes of one branch's columns. A star over the branch's only table, when that is a
  // derived table, brings that table's classes; any other star leaves its columns unknown. Column
  // tokens become columns of a probe: the branch's own FROM, WHERE and grouping.
  Shape CoreShape(const SelectCore& c) {
    Shape sh;
    const size_t probe = probes_.size();
    std::vector<std::string> probeCols;
    const bool probeable = c.from.find("%INSERTED%") == std::string::npos && c.from.find("%DELETED%") == std::string::npos;
    auto place = [&](const std::string& cls) { (sh.star ? sh.back : sh.front).push_back(cls); };
    for (const SelectItem& it : c.items) {
      if (it.identity) continue;
      if (it.star) {
        const TableRef* from = StarTable(c, it);
        const Shape* derived = from ? from->shape.get() : nullptr;
        if (!derived) {
          sh.star = true;
          sh.back.clear();
          continue;
        }
        for (const std::string& f : derived->front) place(f);
        if (derived->star) {
          sh.star = true;
          sh.back = derived->back;
        }
        continue;
      }
      if (it.cls == kUnknownClass) {
        place(kUnknownClass);
        continue;
      }
      std::string cls;
      bool known = true;
      for (size_t at = 0; at < it.cls.size();) {
        size_t end = std::min(it.cls.find(kClassSep, at), it.cls.size());
        std::string token = it.cls.substr(at, end - at);
        at = end + 1;
        if (!token.empty() && token[0] == 'c') {
          if (!probeable) {
            known = false;
            break;
          }
          std::string column = token.substr(1);
          size_t j = std::find(probeCols.begin(), probeCols.end(), column) - probeCols.begin();
          if (j == probeCols.size()) probeCols.push_back(column);
          token = "p" + std::to_string(probe) + "." + std::to_string(j);
        }
        cls = ValueClasses(cls, token);
      }
      place(known ? cls : kUnknownClass);
    }
    if (!probeCols.empty()) {
      std::string sql = "SELECT ";
      for (size_t j = 0; j < probeCols.size(); ++j) sql += (j ? ", " : "") + probeCols[j];
      if (!c.from.empty()) sql += " FROM " + c.from;
      if (!c.where.empty()) sql += " WHERE " + c.where;
      if (!c.groupBy.empty()) sql += " GROUP BY " + c.groupBy;
      if (!c.having.empty()) sql += " HAVING " + c.having;
      probes_.push_back(std::move(sql));
    }
    return sh;
  }

  // The classes of a query's columns: a union's column holds what any of its branches gives.
  Shape ShapeOf(const Select& s) {
    Shape unknown;
    unknown.star = true;
    for (const std::string& op : s.unionOps) {
      if (op != "UNION" && op != "UNION ALL") return unknown;
    }
    std::vector<Shape> shapes;
    for (const SelectCore& c : s.cores) shapes.push_back(CoreShape(c));
    if (shapes.size() == 1) return shapes[0];
    Shape out;
    size_t front = SIZE_MAX, back = SIZE_MAX;
    for (const Shape& x : shapes) {
      out.star = out.star || x.star;
      front = std::min(front, x.front.size());
      back = std::min(back, x.star ? x.back.size() : x.front.size());
    }
    if (!out.star) {
      for (const Shape& x : shapes) {
        if (x.front.size() != front) return unknown;
      }
      back = 0;
    }
    out.front.assign(front, "");
    out.back.assign(back, "");
    for (const Shape& x : shapes) {
      for (size_t k = 0; k < front; ++k) out.front[k] = ValueClasses(out.front[k], x.front[k]);
      const std::vector<std::string>& tail = x.star ? x.back : x.front;
      for (size_t k = 0; k < back; ++k) out.back[k] = ValueClasses(out.back[k], tail[tail.size() - back + k]);
    }
    return out;
  }

  // ---- statements
  Step SqlStep(std::string sql, bool isQuery) {
    Step st;
    st.kind = Step::Kind::Sql;
    st.sql = std::move(sql);
    st.isQuery = isQuery;
    return st;
  }

  // Finishes a statement: attachments first, then the step with its parameters and functions.
  void Emit(Program& program, Step st) {
    for (auto& db : attach_) {
      Step a;
      a.kind = Step::Kind::Attach;
      a.name = db;
      program.push_back(a);
    }
    attach_.clear();
    st.params = params_;
    st.paramsWritten = written_;
    for (auto& t : tables_) {
      if (std::find(st.tables.begin(), st.tables.end(), t) == st.tables.end()) st.tables.push_back(t);
    }
    tables_.clear();
    st.derived = std::move(derived_);
    derived_.clear();
    st.owners = std::move(owners_);
    owners_.clear();
    if (rowidOrdered_ && st.kind == Step::Kind::Sql) {
      st.fallbackSql = fallback_;
    }
    params_.clear();
    written_.clear();
    rowidOrdered_ = false;
    fallback_.clear();
    program.push_back(std::move(st));
  }

  void ParseStatement(Program& program) {
    Depth guard(*this);
    if (IsKw("go") && Peek().lineStart) {
      Next();
      return;
    }
    size_t start = pos_;
    if (IsKw("select") || (IsSym("(") && IsKw("select", 1))) {
      SelectStatement(program, start);
    } else if (Kw("insert")) {
      Insert(program);
    } else if (Kw("update")) {
      Update(program);
    } else if (Kw("delete")) {
      Delete(program);
    } else if (Kw("truncate")) {
      ExpectKw("table");
      Step st;
      st.kind = Step::Kind::Sql;
      std::vector<std::string> parts = ObjectNameParts();
      std::string t = TableSql(parts);
      st.sql = "DELETE FROM " + t;
      st.name = "truncate";
      st.table = parts.back();
      Emit(program, st);
    } else if (Kw("create")) {
      Create(program);
    } else if (Kw("alter")) {
      Alter(program);
    } else if (Kw("drop")) {
      Drop(program);
    } else if (Kw("if")) {
      Step st;
      st.kind = Step::Kind::If;
      Condition(st);
      Emit(program, st);
      Step& placed = program.back();
      Program body, elseBody;
      Block(body);
      while (Sym(";")) {
      }
      if (Kw("else")) Block(elseBody);
      placed.body = std::move(body);
      placed.elseBody = std::move(elseBody);
    } else if (Kw("while")) {
      Step st;
      st.kind = Step::Kind::While;
      Condition(st);
      Emit(program, st);
      Step& placed = program.back();
      Program body;
      Block(body);
      placed.body = std::move(body);
    } else if (IsKw("begin")) {
      if (IsKw("tran", 1) || IsKw("transaction", 1)) {
        Next(), Next();
        if (IsName()) Next();
        Emit(program, SqlStep("BEGIN", false));
      } else {
        Block(program);
      }
    } else if (Kw("commit") || Kw("rollback")) {
      bool commit = IEq(toks_[pos_ - 1].text, "commit");
      if (Kw("tran") || Kw("transaction") || Kw("work")) {
        if (IsName() && !StatementStart()) Next();
      }
      Emit(program, SqlStep(commit ? "COMMIT" : "ROLLBACK", false));
    } else if (Kw("declare")) {
      Declare(program);
    } else if (Kw("set")) {
      SetStatement(program);
    } else if (Kw("exec") || Kw("execute")) {
      Exec(program);
    } else if (Kw("print")) {
      Ex e = Expr();
      Step st;
      st.kind = Step::Kind::Nothing;
      st.sql = "SELECT " + e.sql;
      Emit(program, st);
    } else if (IsKw("with")) {
      Unsupported("common table expressions (WITH)");
    } else if (Peek().kind == TokenKind::Ident) {
      Unsupported("the statement '" + Peek().text + "'");
    } else {
      SyntaxError();
    }
  }

  // One statement or a BEGIN … END block.
  void Block(Program& program) {
    while (Sym(";")) {
    }
    if (IsKw("begin") && !IsKw("tran", 1) && !IsKw("transaction", 1)) {
      Next();
      while (!IsKw("end")) {
        if (AtEnd()) SyntaxError();
        if (Sym(";")) continue;
        ParseStatement(program);
      }
      Next();
      return;
    }
    if (AtEnd()) SyntaxError();
    ParseStatement(program);
  }

  void SelectStatement(Program& program, size_t start) {
    (void)start;
    probes_.clear();
    Select s = ParseSelect();
    SelectCore& c0 = s.cores[0];
    bool assigns = false, plain = false;
    for (auto& it : c0.items) {
      (it.assignVar.empty() ? plain : assigns) = true;
    }
    if (assigns) {
      if (plain) {
        FailWithSql(141, "A SELECT statement that assigns a value to a variable must not be combined "
                        "with data-retrieval operations.", text_);
      }
      Step st;
      st.kind = Step::Kind::Assign;
      for (auto& it : c0.items) {
        st.targets.push_back(com::AsciiLower(it.assignVar));
        st.typeNames.push_back(it.assignVar);  // as written, for the error text
      }
      st.accumulates = Accumulating(s, st.targets);
      for (auto& it : c0.items) {
        if (!st.accumulates && WideDecimal(it.assignVar)) it.sql = DigitsSql(it.sql, it.exactText, it.wide);
        it.assignVar.clear();
      }
      st.sql = st.accumulates && !s.order.empty() && c0.simpleFrom ? OrderedRows(s) : EmitSelect(s);
      st.isQuery = true;
      Emit(program, st);
      return;
    }
    if (!c0.into.empty()) {
      SelectInto(program, s);
      return;
    }
    OrderByAliases(s);
    const std::string around = DigitsToClient(s);
    std::string sql = around.empty() ? EmitSelect(s) : "SELECT * FROM (" + EmitSelect(s) + ")" + around;
    if (rowidOrdered_) {
      bool saved = rowidOrdered_;
      std::string withRowid = sql;
      // the same text without the row-id order, for views (which have no row id)
      for (auto& c : s.cores) c.simpleFrom = false;
      fallback_ = around.empty() ? EmitSelect(s) : "SELECT * FROM (" + EmitSelect(s) + ")" + around;
      rowidOrdered_ = saved;
      sql = withRowid;
    }
    Emit(program, SqlStep(sql, true));
  }

  // An ORDER BY that names a select item's alias of a column orders as by the column's own name
  // (see OrderedNumber).
  static void OrderByAliases(Select& s) {
    if (s.cores.size() != 1) return;
    for (OrderItem& o : s.order) {
      if (!o.isColumn || !o.qualifier.empty()) continue;
      for (const SelectItem& it : s.cores[0].items) {
        if (it.colName.empty() || it.expr == 0 || it.colName == o.column || com::AsciiLower(it.outName) != o.column) continue;
        o.sql = OrderedNumber(it.term, it.sql.substr(0, it.expr));
        break;
      }
    }
  }

  // The key that orders a value that may be a decimal's digits by its number: SQLite would sort
  // the digits' blob after every number, and two blobs by their bytes.
  static std::string DigitsKey(const std::string& digits) {
    return "tsql_digits_key(" + digits + ") COLLATE " + kDigitsCollation;
  }
  // A query's result column that is a decimal result of more digits than a double keeps (a
  // quotient to 20 places) goes to the client as its digits (tsql_decimal). An ORDER BY that
  // names the column (its alias, its place) orders by the number (DigitsKey). A select distinct and
  // a union compare the digits' blobs, which are equal where the numbers are (the digits are
  // written one way, without trailing zeros). A union ordered by such a column is ordered from
  // around it: the ORDER BY to put after "SELECT * FROM (union)" is returned ("" for none).
  // With `held` (the rows an insert stores, a derived table's, a view's), each of these choices is
  // what held(place, digits, as before) makes of it: a marker that takes the digits only where a
  // wide decimal is in play (see HeldDigits); places past `width` stay as they are.
  using DigitsChoice = std::function<std::string(size_t, const std::string&, const std::string&)>;
  std::string DigitsToClient(Select& s, const DigitsChoice& chosen = nullptr, size_t width = std::string::npos) {
    auto held = [&](size_t at, const std::string& digits, const std::string& plain) {
      return chosen ? chosen(at, digits, plain) : digits;
    };
    auto wanted = [&](const SelectItem& it, size_t at) {
      return (!it.exactText.empty() || it.wide) && it.expr != 0 && it.assignVar.empty() && at < width;
    };
    // `digits` made of the item's digits, where they hold (see Ex::wide), else `plain`
    auto gated = [](const SelectItem& it, const std::string& digits, const std::string& plain) {
      return it.wide ? Typed('J', it.wide->when, digits, plain) : digits;
    };
    auto toClient = [&](SelectItem& it, size_t at) {
      const std::string plain = it.sql.substr(0, it.expr);
      std::string sql = held(at, gated(it, "tsql_decimal(" + DigitsText(it) + ")", plain), plain);
      const size_t expr = sql.size();
      it.sql = std::move(sql) + it.sql.substr(it.expr);
      it.expr = expr;
    };
    auto place = [](const OrderItem& o) {
      const bool digits = !o.sql.empty() && o.sql.size() < 4 &&
                          std::all_of(o.sql.begin(), o.sql.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      return digits ? std::stoi(o.sql) - 1 : -1;
    };
    if (s.cores.size() == 1) {
      SelectCore& c = s.cores[0];
      for (size_t i = 0; i < c.items.size(); ++i) {
        SelectItem& it = c.items[i];
        if (!wanted(it, i)) continue;
        const std::string number = DigitsKey(DigitsText(it)), alias = db::QuoteIdentifier(it.outName);
        for (OrderItem& o : s.order) {
          const std::string& written = o.raw.empty() ? o.sql : o.raw;  // a column's own name
          const bool named = !it.outName.empty() && com::AsciiLower(written) == com::AsciiLower(alias);
          if (named || place(o) == static_cast<int>(i)) o.sql = held(i, gated(it, number, o.sql), o.sql);
        }
        toClient(it, i);
      }
      return "";
    }
    // a union: the places where a branch's column is such a result (its branches' columns by place)
    const std::vector<SelectItem>& first = s.cores[0].items;
    std::vector<bool> digits(first.size(), false);
    for (const SelectCore& c : s.cores) {
      if (c.items.size() != first.size()) return "";
      for (size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i].star || c.items[i].identity) return "";
        digits[i] = digits[i] || (wanted(c.items[i], i) && !c.items[i].wide);
      }
    }
    // a result that has digits where a wide decimal is in play goes to the client as its digits
    // there; a union's order by it stays as it was
    for (SelectCore& c : s.cores) {
      for (size_t i = 0; i < c.items.size(); ++i) {
        if (!digits[i] && wanted(c.items[i], i)) toClient(c.items[i], i);
      }
    }
    if (std::none_of(digits.begin(), digits.end(), [](bool d) { return d; })) return "";
    // its ORDER BY by the places of its columns (UnionOrder's); by anything else the numbers stay
    // as they are
    std::string around;
    bool numbers = false;
    for (const OrderItem& o : UnionOrder(s)) {
      const int at = place(o);
      if (at < 0 || at >= static_cast<int>(first.size())) return "";
      std::string key = std::to_string(at + 1);
      if (digits[static_cast<size_t>(at)]) {
        if (first[static_cast<size_t>(at)].outName.empty()) return "";
        key = held(static_cast<size_t>(at), DigitsKey(db::QuoteIdentifier(first[static_cast<size_t>(at)].outName)), key);
        numbers = true;
      }
      (around += around.empty() ? " ORDER BY " : ", ") += key + (o.desc ? " DESC" : "");
    }
    for (SelectCore& c : s.cores) {
      for (size_t i = 0; i < c.items.size(); ++i) {
        if (digits[i] && wanted(c.items[i], i)) toClient(c.items[i], i);
      }
    }
    if (!numbers) return "";
    s.order.clear();
    return around;
  }

  // A query whose rows another reads as a table's (a derived table, a view): a column that is a
  // decimal result of more digits than a double keeps holds them as a wide decimal column does
  // (tsql_decimal's blob, see HoldsDigits), where its type is such a decimal (a money's or a
  // narrow decimal's quotient stays as it was); the ORDER BY to put around it, as DigitsToClient's.
  std::string HeldDigits(Select& s) {
    const std::shared_ptr<const ColumnTerms> columns = UnionColumns(s);
    std::vector<std::string> terms;
    for (size_t i = 0; i < s.cores[0].items.size(); ++i) terms.push_back(ItemTerm(s, i, columns.get()));
    return DigitsToClient(s, [&](size_t at, const std::string& digits, const std::string& plain) {
      return Typed('J', terms[at], digits, plain);
    }, terms.size());
  }

  // A select that assigns a variable from its own rows and reads one it assigns (select @v = @v + x
  // from t): every row assigns in turn, so each item becomes tsql_setvar of its value, which reads
  // the variables as tsql_getvar (see LiveVariables). True when it is one.
  static bool Accumulating(Select& s, const std::vector<std::string>& targets) {
    SelectCore& c0 = s.cores[0];
    if (s.cores.size() != 1 || c0.from.empty()) return false;
    auto reads = [](const std::string& sql, const std::string& name, size_t from) {
      const std::string param = ":v_" + name;
      for (size_t at = sql.find(param, from); at != std::string::npos; at = sql.find(param, at + 1)) {
        const size_t end = at + param.size();
        const unsigned char next = end < sql.size() ? static_cast<unsigned char>(sql[end]) : ' ';
        if (!(std::isalnum(next) || next == '_' || next >= 0x80)) return at;
      }
      return std::string::npos;
    };
    bool any = false;
    for (const auto& it : c0.items) {
      for (const auto& t : targets) any = any || reads(it.sql, t, 0) != std::string::npos;
    }
    if (!any) return false;
    for (size_t i = 0; i < c0.items.size(); ++i) {
      std::string& sql = c0.items[i].sql;
      for (const auto& t : targets) {
        for (size_t at = reads(sql, t, 0); at != std::string::npos; at = reads(sql, t, at)) {
          sql.replace(at, 3 + t.size(), "tsql_getvar(" + QuoteText(t) + ")");
        }
      }
      sql = "tsql_setvar(" + QuoteText(targets[i]) + ", " + sql + ")";
    }
    return true;
  }

  // An assigning select of one table in its ORDER BY's order: SQLite works a row's values out
  // before it sorts, so the rows are sorted first, into a table of their own, and assigned from it
  // (named as the select names its table).
  std::string OrderedRows(const Select& s) {
    SelectCore c = s.cores[0];
    const TableRef& r = c.refs[0];
    const bool temp = r.tableSql.rfind("temp.", 0) == 0;
    const std::string name = r.alias.empty() ? (temp ? r.tableSql.substr(5) : r.tableSql) : db::QuoteIdentifier(r.alias);
    std::string rows = "SELECT * FROM " + c.from + (c.where.empty() ? "" : " WHERE " + c.where) + OrderSql(s.order);
    for (auto& it : c.items) {
      // a temporary table's columns are named through the table of sorted rows
      for (size_t at = it.sql.find(r.tableSql + "."); temp && r.alias.empty() && at != std::string::npos;
           at = it.sql.find(r.tableSql + ".", at)) {
        it.sql.erase(at, 5);
      }
    }
    c.from = "\"tsql_rows\" AS " + name;
    c.where.clear();
    return "WITH \"tsql_rows\" AS MATERIALIZED (" + rows + ") " + CoreSql(c, {}, false, false);
  }

  void SelectInto(Program& program, Select& s) {
    SelectCore& c0 = s.cores[0];
    const std::shared_ptr<const ColumnTerms> columns = UnionColumns(s);
    Step st;
    st.kind = Step::Kind::SelectInto;
    st.table = c0.into;
    st.name = c0.intoRaw;
    st.intoTemp = c0.intoTemp;
    st.ddl = true;
    std::set<std::string> seen;
    int identityCount = 0;
    for (size_t i = 0; i < c0.items.size(); ++i) {
      const SelectItem& it = c0.items[i];
      if (it.star) {
        st.intoColumns.push_back("*");
        st.intoTypes.push_back("");
        st.intoTerms.push_back("");
        continue;
      }
      if (it.outName.empty()) {
        FailWithSql(1038, "An object or column name is missing or empty. For SELECT INTO statements, "
                         "verify each column has a name.", text_);
      }
      if (it.identity) {
        if (++identityCount > 1) {
          com::Raise(2744, "Multiple identity columns specified for table '" + c0.intoRaw + "'.");
        }
        st.intoIdentity = it.outName;
      }
      st.intoColumns.push_back(it.outName);
      // The column has its expression's type: a column's own as the query declares it (else as
      // its term resolves it), another expression's as its term gives it (a union's the type of
      // all its branches). Where no term tells it, a cast's or a literal's hint, else the values.
      const bool plain = !it.colName.empty() && s.cores.size() == 1;
      const std::string term = ItemTerm(s, i, columns.get()), declared(1, kMarkScale);
      // isnull(column, x) has the column's type, not x's: its classes or values tell it
      const bool byColumn = !it.typeColumn.empty() && it.colName.empty();
      st.intoTypes.push_back(it.identity ? "identity" : plain ? "" : Typed('K', term, declared, byColumn ? "" : it.typeHint));
      st.intoTerms.push_back(plain ? Typed('K', term, declared, "") : "");
    }
    Shape shape = ShapeOf(s);
    st.intoFront = std::move(shape.front);
    st.intoBack = std::move(shape.back);
    st.intoStar = shape.star;
    st.intoProbes = probes_;
    c0.into.clear();
    // a quotient's digits, where its column is a decimal that holds them, as the column holds them
    const std::string around = HeldDigits(s);
    std::string query = around.empty() ? EmitSelect(s, true) : "SELECT * FROM (" + EmitSelect(s, true) + ")" + around;
    st.sql = query;
    st.insertSql = "INSERT INTO " + st.table + " (%COLUMNS%) " + query;
    st.isQuery = true;
    Emit(program, st);
  }

  std::vector<std::string> ColumnList() {
    std::vector<std::string> cols;
    ExpectSym("(");
    do {
      std::vector<std::string> parts = ObjectNameParts();
      cols.push_back(parts.back());
    } while (Sym(","));
    ExpectSym(")");
    return cols;
  }

  void Insert(Program& program) {
    Kw("into");
    std::vector<std::string> parts = ObjectNameParts();
    std::string table = TableSql(parts);
    TableHints();
    std::vector<std::string> cols;
    if (IsSym("(") && !IsKw("select", 1)) cols = ColumnList();
    std::string body;
    // Each value is stored as its column's declared type holds it.
    auto column = [&](size_t i) { return i < cols.size() ? cols[i] : cols.empty() ? "#" + std::to_string(i) : ""; };
    auto store = [&](size_t i, const std::string& value, const std::string& digits = "") {
      if (column(i).empty()) return value;  // more values than columns: SQLite reports it
      return Stored(table, column(i), value, digits);
    };
    if (Kw("values")) {
      body = "VALUES ";
      do {
        ExpectSym("(");
        std::string row;
        size_t column = 0;
        do {
          if (!row.empty()) row += ", ";
          if (Kw("default")) {
            Unsupported("DEFAULT in a values list");
          }
          const Ex value = Expr();
          row += store(column++, value.sql, StoredDigits(value));
        } while (Sym(","));
        ExpectSym(")");
        body += (body.size() > 7 ? ", (" : "(") + row + ")";
      } while (Sym(","));
    } else if (IsKw("select") || IsSym("(")) {
      Select s = ParseSelect();
      if (!s.cores[0].into.empty()) SyntaxError();
      // The rows pass through a named subquery whose columns are stored one by one; a star
      // without a column list leaves the count unknown here, and such rows go in as they are.
      size_t width = cols.size();
      bool star = false;
      for (auto& it : s.cores[0].items) star = star || it.star;
      if (width == 0 && !star) width = s.cores[0].items.size();
      // a decimal result of more digits than a double keeps (a quotient) passes its digits to a
      // column that holds them, as it passes them to the client; to another column its value
      std::vector<std::string> targets;
      for (size_t i = 0; i < width && !column(i).empty(); ++i) targets.push_back(table + std::string(1, kMarkScale) + column(i));
      auto held = [&](size_t at, const std::string& digits, const std::string& plain) {
        return TypeMarker('W', targets[at], digits, plain);
      };
      const std::string around = star ? "" : DigitsToClient(s, held, targets.size());
      body = around.empty() ? EmitSelect(s) : "SELECT * FROM (" + EmitSelect(s) + ")" + around;
      if (width > 0) {
        std::string stored;
        for (size_t i = 0; i < width; ++i) stored += (i ? ", " : "") + store(i, "\"c" + std::to_string(i + 1) + "\"");
        // (the names come from an empty first branch: SQLite takes no WITH inside a trigger)
        std::string empty;
        for (size_t i = 0; i < width; ++i) empty += (i ? ", NULL AS \"c" : "NULL AS \"c") + std::to_string(i + 1) + "\"";
        body = "SELECT " + stored + " FROM (SELECT " + empty + " WHERE 0 UNION ALL SELECT * FROM (" + body +
               ")) AS \"tsql_rows\"";
      }
    } else if (IsKw("exec") || IsKw("execute")) {
      Unsupported("insert … exec");
    } else if (IsKw("default")) {
      Next();
      ExpectKw("values");
      body = "DEFAULT VALUES";
    } else {
      SyntaxError();
    }
    Step st;
    st.kind = Step::Kind::Sql;
    if (cols.empty() && body != "DEFAULT VALUES") {
      st.kind = Step::Kind::InsertNoColumns;
      st.table = table;
      st.name = parts.back();
      st.sql = "INSERT INTO " + table + " (%COLUMNS%) " + body;
    } else {
      std::string list;
      for (auto& c : cols) list += (list.empty() ? "" : ", ") + db::QuoteIdentifier(c);
      st.sql = "INSERT INTO " + table + (list.empty() ? " " : " (" + list + ") ") + body;
    }
    Emit(program, st);
  }

  // update/delete with FROM: where the target is one of the FROM's tables.
  const TableRef* FindTarget(const SelectCore& core, const std::string& target) {
    std::string t = com::AsciiLower(target);
    for (auto& r : core.refs) {
      if (!r.alias.empty() && r.alias == t) return &r;
    }
    for (auto& r : core.refs) {
      if (r.alias.empty() && r.name == t) return &r;
    }
    return nullptr;
  }

  void Update(Program& program) {
    if (IsKw("top")) Unsupported("update top");
    std::vector<std::string> parts = ObjectNameParts();
    TableHints();
    ExpectKw("set");
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> digits;  // each value's digits where it has them (see Stored)
    // the digits that hold only where a wide decimal is in play (see Ex::wide)
    std::vector<std::shared_ptr<const InPlay>> wides;
    do {
      if (Peek().kind == TokenKind::Variable) Unsupported("assigning a variable in an update");
      std::vector<std::string> col = ObjectNameParts();
      ExpectSym("=");
      Ex e = Expr();
      sets.push_back({col.back(), e.sql});
      digits.push_back(StoredDigits(e));
      wides.push_back(e.wide);
    } while (Sym(","));
    SelectCore core;
    if (Kw("from")) core.from = FromClause(core);
    std::string where;
    if (Kw("where")) where = Expr().sql;
    Step st;
    st.kind = Step::Kind::Sql;
    const TableRef* target = core.from.empty() || parts.size() != 1 ? nullptr : FindTarget(core, parts.back());
    if (core.from.empty() || !target) {
      std::string table = TableSql(parts);
      Owner(parts.back(), table);
      std::string sql = "UPDATE " + table + " SET ";
      for (size_t i = 0; i < sets.size(); ++i) {
        sql += (i ? ", " : "") + db::QuoteIdentifier(sets[i].first) + " = " + Stored(table, sets[i].first, sets[i].second, digits[i]);
      }
      if (!core.from.empty()) sql += " FROM " + core.from;
      if (!where.empty()) sql += " WHERE " + where;
      st.sql = sql;
    } else {
      if (target->tableSql.empty()) Unsupported("updating a derived table");
      std::string qual = target->alias.empty() ? target->tableSql : db::QuoteIdentifier(target->alias);
      std::string inner = "SELECT " + qual + ".rowid AS \"__rid\"";
      // no alias on the target: SQLite refuses one inside a trigger
      std::string sql = "UPDATE " + target->tableSql + " SET ";
      for (size_t i = 0; i < sets.size(); ++i) {
        std::string v = "\"__v" + std::to_string(i + 1) + "\"", d;
        inner += ", " + sets[i].second + " AS " + v;
        if (!digits[i].empty()) {
          d = "\"__d" + std::to_string(i + 1) + "\"";
          const std::shared_ptr<const InPlay>& wide = wides[i];
          inner += !wide ? ", " + digits[i] + " AS " + d : Typed('J', wide->when, ", " + wide->text + " AS " + d, "");
          d = !wide ? "\"__u\"." + d : Typed('J', wide->when, "\"__u\"." + d, "");
        }
        sql += (i ? ", " : "") + db::QuoteIdentifier(sets[i].first) + " = " +
               Stored(target->tableSql, sets[i].first, "\"__u\"." + v, d);
      }
      inner += " FROM " + core.from;
      if (!where.empty()) inner += " WHERE " + where;
      sql += " FROM (" + inner + ") AS \"__u\" WHERE " + target->tableSql + ".rowid = \"__u\".\"__rid\"";
      st.sql = sql;
    }
    Emit(program, st);
  }

  // `value` as the column stores it; `digits`, where the value has them (see Ex::exactText), what a
  // decimal column of more digits than a double keeps stores instead.
  static std::string Stored(const std::string& table, const std::string& column, const std::string& value,
                            const std::string& digits = "") {
    return TypeMarker('S', table + std::string(1, kMarkScale) + column, value, digits);
  }

  void Delete(Program& program) {
    if (IsKw("top")) Unsupported("delete top");
    Kw("from");
    std::vector<std::string> parts = ObjectNameParts();
    TableHints();
    OptionalAliasForDelete();
    SelectCore core;
    if (Kw("from")) core.from = FromClause(core);
    std::string where;
    if (Kw("where")) where = Expr().sql;
    Step st;
    st.kind = Step::Kind::Sql;
    if (core.from.empty()) {
      const std::string table = TableSql(parts);
      Owner(parts.back(), table);
      st.sql = "DELETE FROM " + table + (where.empty() ? "" : " WHERE " + where);
    } else {
      const TableRef* target = parts.size() == 1 ? FindTarget(core, parts.back()) : nullptr;
      if (target) {
        if (target->tableSql.empty()) Unsupported("deleting from a derived table");
        std::string qual = target->alias.empty() ? target->tableSql : db::QuoteIdentifier(target->alias);
        st.sql = "DELETE FROM " + target->tableSql + " WHERE rowid IN (SELECT " + qual + ".rowid FROM " +
                 core.from + (where.empty() ? "" : " WHERE " + where) + ")";
      } else {
        const std::string table = TableSql(parts);
        Owner(parts.back(), table);
        st.sql = "DELETE FROM " + table + " WHERE EXISTS (SELECT 1 FROM " + core.from +
                 (where.empty() ? "" : " WHERE " + where) + ")";
      }
    }
    Emit(program, st);
  }
  void OptionalAliasForDelete() {}

  std::string ColumnDefinition(std::string* primaryKeyNote, bool& hasIdentity) {
    std::string name = NameToken();
    WrittenType t = Type();
    std::string sql = db::QuoteIdentifier(name) + " ";
    bool text = IsTextType(t.name);
    bool identity = false;
    std::string tail;
    if (t.name == "integer") t.name = "int";
    // the scratch print database's types, as its DDL names them
    if (t.name == "memo") t.name = "ntext";
    if (t.name == "counter") identity = true;
    if (t.name == "long" || t.name == "counter") t.name = "int";
    if (t.name == "text" && t.length > 0) t.name = "nvarchar";
    if (t.name == "single" || t.name == "double") t.name = "float";
    if (t.name == "currency") t.name = "money";
    if (t.name == "yesno") t.name = "bit";
    if (t.name == "byte") t.name = "tinyint";
    text = IsTextType(t.name);
    for (;;) {
      if (Kw("identity")) {
        if (Sym("(")) {
          while (!IsSym(")") && !AtEnd()) Next();
          ExpectSym(")");
        }
        identity = true;
      } else if (Kw("not")) {
        ExpectKw("null");
        tail += " NOT NULL";
      } else if (Kw("null")) {
      } else if (Kw("default")) {
        Ex e = Additive();
        tail += " DEFAULT (" + e.sql + ")";
      } else if (Kw("primary")) {
        ExpectKw("key");
        Kw("clustered") || Kw("nonclustered");
        if (!identity) tail += " PRIMARY KEY";
        *primaryKeyNote = name;
      } else if (Kw("unique")) {
        Kw("clustered") || Kw("nonclustered");
        tail += " UNIQUE";
      } else if (Kw("constraint")) {
        NameToken();
      } else if (Kw("collate")) {
        NameToken();
      } else if (IsKw("references") || IsKw("check") || IsKw("foreign")) {
        Unsupported("column constraint " + com::AsciiLower(Peek().text));
      } else {
        break;
      }
    }
    if (identity) {
      hasIdentity = true;
      return sql + "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    sql += t.text();
    if (text) {
      sql += " COLLATE SQLSRV";
      if (t.length > 0) {
        sql += " " + LengthCheck(name, t.length);
      }
    }
    return sql + tail;
  }

  void Create(Program& program) {
    bool unique = Kw("unique");
    Kw("clustered") || Kw("nonclustered");
    if (Kw("index")) {
      std::string ix = NameToken();
      ExpectKw("on");
      std::string table = TableSql(ObjectNameParts());
      ExpectSym("(");
      std::string cols;
      do {
        cols += (cols.empty() ? "" : ", ") + db::QuoteIdentifier(NameToken());
        if (Kw("desc")) cols += " DESC";
        else Kw("asc");
      } while (Sym(","));
      ExpectSym(")");
      // The index lives where its table does.
      std::string schema = table.rfind("temp.", 0) == 0 ? "temp." : "";
      std::string bare = schema.empty() ? table : table.substr(5);
      Step st = SqlStep(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + schema + db::QuoteIdentifier(ix) +
                            " ON " + bare + " (" + cols + ")",
                        false);
      st.ddl = true;
      Emit(program, st);
      return;
    }
    if (unique) SyntaxError();
    if (Kw("table")) {
      std::vector<std::string> parts = ObjectNameParts();
      bool temp = false;
      std::string table = TableSql(parts, &temp);
      ExpectSym("(");
      std::string defs;
      std::string pkNote;
      bool hasIdentity = false;
      do {
        if (IsSym(")")) break;
        std::string def;
        if (Kw("constraint")) NameToken();
        if (Kw("primary")) {
          ExpectKw("key");
          Kw("clustered") || Kw("nonclustered");
          std::vector<std::string> cols = ColumnList();
          if (hasIdentity) continue;  // the identity column is the row id already
          def = "PRIMARY KEY (";
          for (size_t i = 0; i < cols.size(); ++i) def += (i ? ", " : "") + db::QuoteIdentifier(cols[i]);
          def += ")";
        } else if (Kw("unique")) {
          Kw("clustered") || Kw("nonclustered");
          std::vector<std::string> cols = ColumnList();
          def = "UNIQUE (";
          for (size_t i = 0; i < cols.size(); ++i) def += (i ? ", " : "") + db::QuoteIdentifier(cols[i]);
          def += ")";
        } else if (IsKw("foreign") || IsKw("check")) {
          Unsupported("table constraint " + com::AsciiLower(Peek().text));
        } else {
          def = ColumnDefinition(&pkNote, hasIdentity);
        }
        defs += (defs.empty() ? "" : ", ") + def;
      } while (Sym(","));
      ExpectSym(")");
      if (IsKw("on")) {
        Next();
        NameToken();
      }
      std::string bare = temp ? table.substr(5) : table;
      Step st = SqlStep(std::string("CREATE ") + (temp ? "TEMP " : "") + "TABLE " + bare + " (" + defs + ")", false);
      st.ddl = true;
      st.name = "create table";
      st.table = parts.back();
      Emit(program, st);
      return;
    }
    if (Kw("view")) {
      ViewDefinition(program, false);
      return;
    }
    if (Kw("trigger")) {
      Trigger(program);
      return;
    }
    if (IsKw("procedure") || IsKw("proc") || IsKw("function")) {
      Unsupported("create " + com::AsciiLower(Peek().text));
    }
    SyntaxError();
  }

  // A trigger: SQL Server runs it once per statement over the pseudo-tables inserted and deleted;
  // SQLite once per row, so the pseudo-tables become that row (filled in at run time, when the
  // table's columns are known). `if update(c) or update(d)` becomes "AFTER UPDATE OF c, d".
  void Trigger(Program& program) {
    std::vector<std::string> nameParts = ObjectNameParts();
    ExpectKw("on");
    std::vector<std::string> tableParts = ObjectNameParts();
    bool temp = false;
    std::string table = TableSql(tableParts, &temp);
    if (temp || table.find('.') != std::string::npos) Unsupported("a trigger on a table of another database");
    if (!Kw("for") && !Kw("after")) Unsupported("instead of triggers");
    std::string event = com::AsciiLower(NameToken());
    if (event != "insert" && event != "update" && event != "delete") SyntaxError();
    if (IsSym(",")) Unsupported("a trigger for several events");
    ExpectKw("as");
    std::string of;
    if (IsKw("if") && IsKw("update", 1) && IsSym("(", 2)) {
      Next();
      do {
        ExpectKw("update");
        ExpectSym("(");
        of += (of.empty() ? "" : ", ") + db::QuoteIdentifier(NameToken());
        ExpectSym(")");
      } while (Kw("or"));
      if (event != "update") SyntaxError();
    }
    Program body;
    inTrigger_ = true;
    while (!AtEnd()) {  // the trigger's body is the rest of the batch
      if (Sym(";")) continue;
      ParseStatement(body);
    }
    inTrigger_ = false;
    Step st;
    st.kind = Step::Kind::CreateTrigger;
    st.name = nameParts.back();
    st.table = tableParts.back();
    st.sql = "AFTER " + std::string(event == "insert" ? "INSERT" : event == "update" ? "UPDATE" : "DELETE") +
             (of.empty() ? "" : " OF " + of);
    for (auto& b : body) {
      if (b.kind != Step::Kind::Sql || !b.params.empty() || b.isQuery) {
        Unsupported("a trigger body other than insert, update and delete statements");
      }
      st.targets.push_back(b.sql);
      for (auto& t : b.tables) tables_.push_back(t);
      for (auto& d : b.derived) derived_.push_back(d);
      for (auto& o : b.owners) owners_.push_back(o);
    }
    st.ddl = true;
    Emit(program, st);
  }

  void ViewDefinition(Program& program, bool replace) {
    std::vector<std::string> parts = ObjectNameParts();
    std::string view = TableSql(parts);
    if (IsSym("(")) Unsupported("a column list in a view definition");
    if (IsKw("with")) Unsupported("view options");
    ExpectKw("as");
    Select s = ParseSelect();
    if (!s.cores[0].into.empty()) SyntaxError();
    const std::string around = HeldDigits(s);
    std::string body = around.empty() ? EmitSelect(s) : "SELECT * FROM (" + EmitSelect(s) + ")" + around;
    // the types of its columns, kept in its text for the statements that read it (see kViewTypes)
    std::string types;
    const std::shared_ptr<const ColumnTerms> columns = UnionColumns(s);
    for (size_t i = 0; i < s.cores[0].items.size(); ++i) {
      const std::string name = com::AsciiLower(s.cores[0].items[i].outName), term = ItemTerm(s, i, columns.get());
      if (name.empty() || name.find_first_of("=;*/\x01\x02\x03\x04\x05") != std::string::npos) continue;
      types += Typed('K', term, name + "=" + std::string(1, kMarkScale) + ";", "");
    }
    if (!types.empty()) body = "/*" + std::string(kViewTypes) + types + "*/ " + body;
    if (replace) {
      Step drop = SqlStep("DROP VIEW " + view, false);
      drop.ddl = true;
      drop.name = "alter view";
      drop.table = parts.back();
      // the tables and derived columns the text names are the new definition's, which types by them
      auto tables = std::move(tables_);
      auto derived = std::move(derived_);
      auto owners = std::move(owners_);
      tables_.clear();
      derived_.clear();
      owners_.clear();
      Emit(program, drop);
      tables_ = std::move(tables);
      derived_ = std::move(derived);
      owners_ = std::move(owners);
    }
    Step st = SqlStep("CREATE VIEW " + view + " AS " + body, false);
    st.ddl = true;
    st.name = "create view";
    st.table = parts.back();
    Emit(program, st);
  }

  void Alter(Program& program) {
    if (Kw("view")) {
      ViewDefinition(program, true);
      return;
    }
    if (!Kw("table")) Unsupported("alter " + com::AsciiLower(Peek().text));
    std::vector<std::string> parts = ObjectNameParts();
    std::string table = TableSql(parts);
    if (Kw("drop")) {
      if (Kw("constraint")) {
        Step st;
        st.kind = Step::Kind::DropConstraint;
        st.table = parts.back();
        st.name = NameToken();
        st.ddl = true;
        Emit(program, st);
        return;
      }
      if (Kw("column")) {
        Step st = SqlStep("ALTER TABLE " + table + " DROP COLUMN " + db::QuoteIdentifier(NameToken()), false);
        st.ddl = true;
        Emit(program, st);
        return;
      }
      SyntaxError();
    }
    if (Kw("add")) {
      if (IsKw("constraint") || IsKw("primary") || IsKw("unique")) Unsupported("alter table add constraint");
      do {
        std::string pk;
        bool identity = false;
        std::string def = ColumnDefinition(&pk, identity);
        if (identity) Unsupported("adding an identity column");
        Step st = SqlStep("ALTER TABLE " + table + " ADD COLUMN " + def, false);
        st.ddl = true;
        Emit(program, st);
      } while (Sym(","));
      return;
    }
    Unsupported("alter table " + com::AsciiLower(Peek().text));
  }

  void Drop(Program& program) {
    if (Kw("table")) {
      do {
        std::vector<std::string> parts = ObjectNameParts();
        Step st;
        st.kind = Step::Kind::DropTable;
        st.table = TableSql(parts);
        st.name = parts.back();
        st.sql = "DROP TABLE " + st.table;
        st.ddl = true;
        Emit(program, st);
      } while (Sym(","));
      return;
    }
    if (Kw("view")) {
      do {
        std::vector<std::string> parts = ObjectNameParts();
        Step st;
        st.kind = Step::Kind::DropTable;
        st.table = TableSql(parts);
        st.name = parts.back();
        st.sql = "DROP VIEW " + st.table;
        st.isQuery = false;
        st.typeNames.push_back("view");
        st.ddl = true;
        Emit(program, st);
      } while (Sym(","));
      return;
    }
    if (Kw("trigger")) {
      std::vector<std::string> parts = ObjectNameParts();
      Step st = SqlStep("DROP TRIGGER " + db::QuoteIdentifier(parts.back()), false);
      st.ddl = true;
      Emit(program, st);
      return;
    }
    if (Kw("index")) {
      std::vector<std::string> parts = ObjectNameParts();
      Step st = SqlStep("DROP INDEX " + db::QuoteIdentifier(parts.back()), false);
      st.ddl = true;
      Emit(program, st);
      return;
    }
    Unsupported("drop " + com::AsciiLower(Peek().text));
  }

  // An IF's or a WHILE's condition. One that is EXISTS of a plain query whose columns are number
  // literals alone also has that query's first row as `existsSql`: it has a row exactly when the
  // condition holds, and computes nothing that could fail where EXISTS would not.
  void Condition(Step& st) {
    lastExists_.clear();
    lastExistsRows_.clear();
    const Ex condition = Expr();
    st.sql = "SELECT CASE WHEN " + condition.sql + " THEN 1 ELSE 0 END";
    if (!lastExistsRows_.empty() && condition.sql == "EXISTS (" + lastExists_ + ")") st.existsSql = lastExistsRows_;
  }

  static bool RowsTellExistence(const Select& select) {
    if (select.cores.size() != 1 || !select.order.empty()) return false;
    const SelectCore& core = select.cores[0];
    if (core.distinct || core.wrapped || !core.top.empty() || !core.groupBy.empty() || !core.having.empty() || !core.order.empty() ||
        core.items.empty() || core.from.empty())
      return false;
    for (const SelectItem& item : core.items) {
      if (item.star || !item.assignVar.empty() || item.identity) return false;
      // "1 AS \"\"": digits, then the name the item is given, if any
      const std::string& sql = item.sql;
      size_t digits = 0;
      while (digits < sql.size() && sql[digits] >= '0' && sql[digits] <= '9') ++digits;
      const std::string_view rest = std::string_view(sql).substr(digits);
      if (digits == 0 || !(rest.empty() || (rest.rfind(" AS \"", 0) == 0 && rest.size() > 5 && rest.back() == '"')))
        return false;
    }
    return true;
  }

  void Declare(Program& program) {
    do {
      if (Peek().kind != TokenKind::Variable) SyntaxError();
      std::string v = com::AsciiLower(Next().text).substr(1);
      Kw("as");
      if (IsKw("table") || IsKw("cursor")) Unsupported("declare … " + com::AsciiLower(Peek().text));
      WrittenType t = Type();
      varTerms_[v] = KnownTerm(SqlTypeOfDeclared(t.text()));
      // a declared char or varchar without a length holds one character
      WrittenType& written = varDeclarations_[v] = t;
      if (written.length == -1 &&
          (written.name == "char" || written.name == "varchar" || written.name == "nchar" || written.name == "nvarchar")) {
        written.length = 1;
      }
      Step st;
      st.kind = Step::Kind::Declare;
      st.targets.push_back(v);
      st.typeNames.push_back(t.text());
      if (Sym("=")) st.sql = "SELECT " + AssignedSql(v, Expr());
      Emit(program, st);
    } while (Sym(","));
  }

  // A variable declared decimal of more digits than a double keeps (decimal(38,30)): its value
  // may be a Decimal, and what is assigned to it is its expression's digits where it has them.
  bool WideDecimal(const std::string& variable) const {
    auto written = varDeclarations_.find(com::AsciiLower(variable));
    return written != varDeclarations_.end() && (written->second.name == "decimal" || written->second.name == "numeric") &&
           written->second.length > 15;
  }
  std::string AssignedSql(const std::string& variable, const Ex& e) const {
    return WideDecimal(variable) ? DigitsSql(e.sql, e.exactText, e.wide) : e.sql;
  }

  void SetStatement(Program& program) {
    if (Peek().kind == TokenKind::Variable) {
      std::string v = Next().text.substr(1);
      ExpectSym("=");
      Step st;
      st.kind = Step::Kind::Assign;
      st.targets.push_back(com::AsciiLower(v));
      st.typeNames.push_back(v);
      Ex e = Expr();
      st.sql = "SELECT " + AssignedSql(v, e);
      st.isQuery = true;
      Emit(program, st);
      return;
    }
    std::string option = com::AsciiLower(NameToken());
    static const std::set<std::string> kNoOps = {"nocount", "ansi_nulls", "ansi_warnings", "quoted_identifier",
                                                 "arithabort", "concat_null_yields_null", "ansi_padding"};
    if (!kNoOps.count(option)) Unsupported("set " + option);
    if (!Kw("on") && !Kw("off")) SyntaxError();
    Step st;
    st.kind = Step::Kind::Nothing;
    Emit(program, st);
  }

  void Exec(Program& program) {
    if (Sym("(")) {
      Ex e = Additive();
      ExpectSym(")");
      Step st;
      st.kind = Step::Kind::ExecText;
      st.sql = "SELECT " + e.sql;
      Emit(program, st);
      return;
    }
    if (Peek().kind == TokenKind::Variable && IsSym("=", 1)) Unsupported("exec with a return value");
    std::vector<std::string> parts = ObjectNameParts();
    Step st;
    st.kind = Step::Kind::Exec;
    st.name = parts.back();
    if (IEq(st.name, "sp_executesql")) Unsupported("sp_executesql");
    if (!AtEnd() && !IsSym(";") && !(StatementStart() && !IsSym("(") )) {
      do {
        ProcArg arg;
        if (Peek().kind == TokenKind::Variable && IsSym("=", 1)) {
          arg.name = Next().text;
          Next();
        }
        if (Peek().kind == TokenKind::Variable) {
          arg.variable = com::AsciiLower(Next().text).substr(1);
          Param("@" + arg.variable);
          arg.valueSql = "SELECT :v_" + arg.variable;
        } else if (Kw("default")) {
          Unsupported("DEFAULT as a procedure argument");
        } else {
          Ex e = Unary();
          arg.valueSql = "SELECT " + e.sql;
        }
        if (Kw("output") || Kw("out")) {
          if (arg.variable.empty()) SyntaxError();
          arg.output = true;
        }
        st.args.push_back(arg);
      } while (Sym(","));
    }
    Emit(program, st);
  }

  std::string text_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  std::vector<std::string> params_;
  std::vector<std::string> written_;
  std::vector<std::string> attach_;
  std::vector<std::string> tables_;
  std::vector<std::pair<std::string, std::string>> derived_;  // see Step::derived
  std::vector<std::pair<std::string, std::string>> owners_;   // see Step::owners
  std::map<std::string, WrittenType> varDeclarations_;  // declared variables' declarations (lower case, no '@')
  std::map<std::string, std::string> varTerms_;  // declared variables' types (lower case, no '@')
  bool rowidOrdered_ = false;
  std::vector<std::string> probes_;  // the current select's probe queries (see Shape)
  std::string fallback_;
  std::string lastExists_, lastExistsRows_;  // the last EXISTS's query, and its first row (see Condition)
  int depth_ = 0;
  int aggregates_ = 0;  // aggregate functions met in the select list being read (see SelectCore)
  bool inTrigger_ = false;
};

}  // namespace

// A text no longer in bytes than the limit has no more characters than that: the engine's own
// byte length settles almost every row, and only a longer text is counted by the function (the
// column's affinity has made every value a text by then).
std::string LengthCheck(const std::string& column, long length) {
  const std::string c = db::QuoteIdentifier(column), n = std::to_string(length);
  // A Null fits without the function's call (which would say so): most rows leave most texts Null.
  return "CHECK (" + c + " IS NULL OR length(CAST(" + c + " AS BLOB)) <= " + n + " OR tsql_fits(" + c + ", " + n +
         "))";
}

std::string TypeMarker(char kind, const std::string& name, const std::string& yes, const std::string& no) {
  std::string m;
  m.reserve(name.size() + yes.size() + no.size() + 6);
  m += kMarkOpen;
  m += kind;
  m += ':';
  m += name;
  m += kMarkThen;
  m += yes;
  m += kMarkElse;
  m += no;
  m += kMarkClose;
  return m;
}

namespace {

// Numbers the batch's variables (each name once, in the order first met) and compiles the steps
// the interpreter can evaluate itself over them.
void CompileSteps(Program& program, std::map<std::string, int>& slots) {
  auto slotOf = [&](const std::string& name) {
    return slots.emplace(name, static_cast<int>(slots.size())).first->second;
  };
  for (Step& s : program) {
    s.paramSlots.clear();
    for (const std::string& p : s.params) s.paramSlots.push_back(slotOf(p));
    s.targetSlots.clear();
    if (s.kind == Step::Kind::Assign || s.kind == Step::Kind::Declare) {
      for (const std::string& t : s.targets) s.targetSlots.push_back(slotOf(t));
    }
    for (ProcArg& a : s.args) a.slot = a.variable.empty() ? -1 : slotOf(a.variable);
    bool candidate = s.kind == Step::Kind::If || s.kind == Step::Kind::While || s.kind == Step::Kind::Declare ||
                     (s.kind == Step::Kind::Assign && s.targets.size() == 1);
    if (candidate && !s.sql.empty()) s.scalar = ScalarExpr::Compile(s.sql, slotOf);
    CompileSteps(s.body, slots);
    CompileSteps(s.elseBody, slots);
  }
}

}  // namespace

std::shared_ptr<const Program> TranslateBatch(const std::string& text) {
  Translator t(text);
  Program program = t.Run();
  std::map<std::string, int> slots;
  CompileSteps(program, slots);
  return std::make_shared<const Program>(std::move(program));
}

}  // namespace db::tsql
