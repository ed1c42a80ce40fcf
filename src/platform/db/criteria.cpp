/*
 * Rewrites a filter condition as a SELECT that yields 1 or 0, and orders pairs of values for
 * sorting. The constructor cuts the condition into tokens, adjusts its texts, then emits SQL in
 * which fields and texts become numbered parameters, with a bind list in the same order. Matches
 * fills those parameters for one row and steps the statement once. Compiled statements sit in a
 * per-thread cache keyed by the SQL, so a Criteria keeps only the SQL and its binds and looks the
 * statement up at each test.
 */
#include "platform/db/criteria.h"

#include <sqlite3.h>

#include <cctype>
#include <map>
#include <string_view>

#include "platform/com/error.h"
#include "platform/db/collation.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/tsql.h"
#include "platform/db/types.h"
#include "platform/com/ascii.h"

namespace db::internal {

namespace {

// Bytes from 0x80 up count as word characters, so a name with UTF-8 letters stays in one piece.
// The cast matters because isalnum is undefined for negative values.
bool IsWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '@' || c == '$' || c == '#' || u >= 0x80;
}

// One private in-memory database per thread, with the functions texts may use.
struct Evaluator {
  sqlite3* db = nullptr;
  std::map<std::string, sqlite3_stmt*> statements;
  Evaluator() {
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    RegisterCollation(db);
    tsql::RegisterRuntime(db);
  }
  ~Evaluator() {
    // Finalized before the close, because sqlite3_close_v2 keeps a connection alive while it still
    // has statements.
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
  }
  // The cache owns the returned statement, and a later call may finalize it, so callers fetch it
  // anew instead of storing it. `criteria` serves only the error text.
  sqlite3_stmt* Prepare(const std::string& sql, const std::string& criteria) {
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
      std::string message = sqlite3_errmsg(db);
      sqlite3_finalize(stmt);
      throw com::Error(kErrProvider, "Invalid criteria: " + message, "morvane.db", "Criteria: " + criteria);
    }
    // The whole cache is dropped at once. The test runs before the insert, so 65 statements can be
    // held and the 66th empties the cache first. Criteria objects survive this because they
    // recompile from their SQL.
    if (statements.size() > 64) {
      for (auto& [s, st] : statements) sqlite3_finalize(st);
      statements.clear();
    }
    statements.emplace(sql, stmt);
    return stmt;
  }
};

Evaluator& Eval() {
  // One instance per thread needs no locking; a Criteria used on another thread is compiled there
  // at its first test.
  thread_local Evaluator e;
  return e;
}

enum class Tok { Field, String, Op, Word, Other };

struct Token {
  Tok kind;
  std::string text;
  size_t field = 0;
};

}  // namespace

struct Criteria::Impl {
  std::string sql;
  std::string criteria;
  // Per parameter: a field's index, or a text of the criteria (texts are parameters, so that
  // criteria that differ only by their texts, a line's id, share one compiled expression).
  struct Bind {
    size_t field = 0;
    bool isText = false;
    std::string text;
  };
  std::vector<Bind> binds;
};

Criteria::Criteria(const std::string& criteria, const std::vector<ColumnInfo>& columns) : impl_(std::make_unique<Impl>()) {
  impl_->criteria = criteria;
  // The full name is tried first, then the part after the last dot, so "Orders.Id" finds a column
  // "Id" unless one is called "Orders.Id". The result is negative when neither exists.
  auto fieldIndex = [&](std::string name) -> long {
    const size_t dot = name.rfind('.');
    const long whole = ColumnIndex(columns, name);
    return whole >= 0 || dot == std::string::npos ? whole : ColumnIndex(columns, std::string_view(name).substr(dot + 1));
  };
  auto isDateField = [&](size_t i) {
    return columns[i].adoType == adDate || columns[i].adoType == adDBTimeStamp;
  };
  std::vector<Token> tokens;
  const std::string& s = criteria;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'') {
      ++i;
      continue;  // N'...' is a plain text here
    }
    if (c == '\'' || c == '"') {
      // a quoted text (either quote), read as SQL reads one
      const tsql::Lexeme quoted = tsql::Scanner(std::string_view(s).substr(i)).Next();
      tokens.push_back({Tok::String, tsql::Unquoted(std::string_view(s).substr(i, quoted.length), false)});
      i += quoted.length;
      continue;
    }
    // A #...# literal becomes a text, in DateText's form if it parses as a date and unchanged
    // otherwise. A "#" with no partner falls through and starts a word.
    if (c == '#') {
      size_t close = s.find('#', i + 1);
      if (close != std::string::npos) {
        std::string inside = s.substr(i + 1, close - i - 1);
        double serial;
        if (ParseDateText(inside, &serial)) inside = DateText(serial);
        tokens.push_back({Tok::String, inside});
        i = close + 1;
        continue;
      }
    }
    if (c == '[') {
      size_t close = s.find(']', i);
      if (close == std::string::npos) close = s.size();
      std::string name = s.substr(i + 1, close - i - 1);
      i = close + 1;
      // Each further part replaces the name, so "[Orders].[Id]" is looked up as "Id".
      while (i + 1 < s.size() && s[i] == '.' && (s[i + 1] == '[' || IsWordChar(s[i + 1]))) {
        ++i;
        if (s[i] == '[') {
          size_t cl = s.find(']', i);
          if (cl == std::string::npos) cl = s.size();
          name = s.substr(i + 1, cl - i - 1);
          i = cl + 1;
        } else {
          size_t j = i;
          while (j < s.size() && IsWordChar(s[j])) ++j;
          name = s.substr(i, j - i);
          i = j;
        }
      }
      long f = fieldIndex(name);
      if (f < 0) com::Raise(kErrProvider, "Unknown field '" + name + "' in criteria: " + criteria, "morvane.db");
      tokens.push_back({Tok::Field, name, static_cast<size_t>(f)});
      continue;
    }
    // Tested before words, since digits are word characters too; "1.5" stays one token and is
    // never looked up as a field.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      tokens.push_back({Tok::Other, s.substr(i, j - i)});
      i = j;
      continue;
    }
    if (IsWordChar(c)) {
      size_t j = i;
      while (j < s.size() && (IsWordChar(s[j]) || (s[j] == '.' && j + 1 < s.size() && IsWordChar(s[j + 1])))) ++j;
      std::string word = s.substr(i, j - i);
      i = j;
      // Unlike a bracketed name, an unknown bare word is no error here: AND, LIKE or a function
      // name passes through as SQL.
      long f = fieldIndex(word);
      if (f >= 0) tokens.push_back({Tok::Field, word, static_cast<size_t>(f)});
      else tokens.push_back({Tok::Word, word});
      continue;
    }
    if (c == '<' || c == '>' || c == '=' || c == '!') {
      size_t j = i + 1;
      // Two-character operators must stay whole, because every token is written out with a space
      // before it.
      if (j < s.size() && (s[j] == '=' || s[j] == '>')) ++j;
      tokens.push_back({Tok::Op, s.substr(i, j - i)});
      i = j;
      continue;
    }
    tokens.push_back({Tok::Other, std::string(1, c)});
    ++i;
  }
  // Texts after LIKE take ADO's "*" wildcard; texts beside a date field are read as dates.
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (tokens[t].kind != Tok::String) continue;
    if (t > 0 && tokens[t - 1].kind == Tok::Word && com::AsciiLower(tokens[t - 1].text) == "like") {
      for (char& ch : tokens[t].text)
        if (ch == '*') ch = '%';
      continue;
    }
    bool nearDate = false;
    // Looks four tokens back and two ahead. In "D BETWEEN 'a' AND 'b'" the second text stands four
    // after D; in "'a' < D" the field stands two after the text. The conditional keeps the
    // unsigned subtraction from wrapping.
    for (size_t k = t >= 4 ? t - 4 : 0; k < std::min(tokens.size(), t + 3); ++k)
      if (tokens[k].kind == Tok::Field && isDateField(tokens[k].field)) nearDate = true;
    double serial;
    if (nearDate && ParseDateText(tokens[t].text, &serial)) tokens[t].text = DateText(serial);
  }
  // "Name = 'Bo' AND Qty > 5" gives "(?1 COLLATE SQLSRV) = ?2 AND (?3 COLLATE SQLSRV) > 5" when
  // both names are fields. A condition that comes out NULL takes the ELSE branch, so the row does
  // not match.
  std::string sql = "SELECT CASE WHEN (";
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Tok::Field:
        impl_->binds.push_back({t.field, false, {}});
        sql += " (?" + std::to_string(impl_->binds.size()) + " COLLATE SQLSRV)";
        break;
      case Tok::String:
        // A text parameter compares as the text's literal would (neither has a collation).
        impl_->binds.push_back({0, true, t.text});
        sql += " ?" + std::to_string(impl_->binds.size());
        break;
      default:
        sql += " " + t.text;
    }
  }
  sql += ") THEN 1 ELSE 0 END";
  impl_->sql = sql;
  Eval().Prepare(sql, criteria);  // reports a syntax error now, not at the first row
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Criteria::~Criteria() = default;

bool Criteria::Matches(const std::function<com::Variant(size_t)>& field) const {
  sqlite3_stmt* stmt = Eval().Prepare(impl_->sql, impl_->criteria);
  for (size_t b = 0; b < impl_->binds.size(); ++b) {
    const Impl::Bind& bind = impl_->binds[b];
    // SQLITE_STATIC binds without copying, which holds because impl_ owns the texts and the
    // bindings are cleared after the step.
    if (bind.isText)
      sqlite3_bind_text(stmt, static_cast<int>(b + 1), bind.text.data(), static_cast<int>(bind.text.size()),
                        SQLITE_STATIC);
    else
      BindVariant(stmt, static_cast<int>(b + 1), field(bind.field));
  }
  int rc = sqlite3_step(stmt);
  bool match = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
  // The message is copied before the reset, and the throw waits until after it, so the shared
  // statement goes back to the cache ready for its next use.
  std::string message = rc == SQLITE_ROW || rc == SQLITE_DONE ? "" : sqlite3_errmsg(Eval().db);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (!message.empty())
    throw com::Error(kErrProvider, "Invalid criteria: " + message, "morvane.db", "Criteria: " + impl_->criteria);
  return match;
}

// Returns a negative number, 0 or a positive one. Null and Empty count as equal.
int CompareValues(const com::Variant& a, const com::Variant& b) {
  bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  bool anum = a.IsNumber() || a.Type() == com::VarType::Date;
  bool bnum = b.IsNumber() || b.Type() == com::VarType::Date;
  if (anum && bnum) return a.NumRaw() < b.NumRaw() ? -1 : (a.NumRaw() > b.NumRaw() ? 1 : 0);
  // Mixed kinds are not converted: the number 10 sorts before the text "2".
  if (anum != bnum) return anum ? -1 : 1;
  const std::string& x = a.StrRef();
  const std::string& y = b.StrRef();
  return CollateCompare(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()));
}

}  // namespace db::internal
