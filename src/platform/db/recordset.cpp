#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/connection.h"
#include "platform/db/criteria.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/tsql.h"
#include "platform/db/types.h"
#include "platform/com/ascii.h"
#include "platform/db/sqltext.h"
#include "platform/com/utf8.h"

namespace db {

namespace {

constexpr const char* kRowidAlias = "morvane_rowid_";

[[noreturn]] void NoCurrentRecord() {
  com::Raise(kErrNoCurrentRecord,
             com::Message("Norv.db.3021",
                          "Either BOF or EOF is True, or the current record has been deleted. "
                          "Requested operation requires a current record."),
             kSource);
}

[[noreturn]] void Closed() {
  com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
}

// SQLite's text as the data layer reads it: "?" markers and `quoted` names.
constexpr tsql::ScanMode kSqliteText{true, true, false};

// The end of the quoted text or name, or the comment, that starts at `i` in `sql`; `i` when none
// starts there. An unterminated one runs to the end.
size_t SkipQuotedOrComment(std::string_view sql, size_t i) {
  const char c = sql[i];
  if (c != '\'' && c != '"' && c != '`' && c != '[' && c != '-' && c != '/' && c != 'N' && c != 'n') return i;
  const tsql::Lexeme p = tsql::Scanner(sql.substr(i), kSqliteText).Next();
  const bool skipped = p.kind == tsql::Lexeme::String || p.kind == tsql::Lexeme::QuotedName || p.kind == tsql::Lexeme::Comment;
  return skipped ? i + p.length : i;
}

// The words of `sql` outside quotes, brackets and comments, one at a time, with their offsets;
// nothing is copied (the texts are scanned at every open).
class WordScan {
 public:
  explicit WordScan(std::string_view sql) : sql_(sql) {}
  bool Next(std::string_view& word, size_t& at) {
    while (i_ < sql_.size()) {
      char c = sql_[i_];
      if (size_t end = SkipQuotedOrComment(sql_, i_); end != i_) {
        i_ = end;
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t j = i_;
        while (j < sql_.size() && (std::isalnum(static_cast<unsigned char>(sql_[j])) || sql_[j] == '_')) ++j;
        word = sql_.substr(i_, j - i_);
        at = i_;
        i_ = j;
        return true;
      } else {
        ++i_;
      }
    }
    return false;
  }

 private:
  std::string_view sql_;
  size_t i_ = 0;
};

using tsql::IsWord;

bool StartsQuery(std::string_view sql) {
  std::string_view word;
  size_t at = 0;
  return WordScan(sql).Next(word, at) && (IsWord(word, "select") || IsWord(word, "with"));
}

// A plain SELECT of one row source: a candidate for an updatable recordset. Returns the offset
// just after its SELECT keyword, or npos.
size_t SimpleSelectEnd(const std::string& sql) {
  WordScan scan(sql);
  std::string_view word;
  size_t at = 0, first = 0;
  if (!scan.Next(word, first) || !IsWord(word, "select")) return std::string::npos;
  bool second = true;
  while (scan.Next(word, at)) {
    if (second && IsWord(word, "distinct")) return std::string::npos;
    second = false;
    if (IsWord(word, "union") || IsWord(word, "intersect") || IsWord(word, "except") || IsWord(word, "group") ||
        IsWord(word, "having"))
      return std::string::npos;
  }
  return first + 6;
}

// A query whose WHERE clause's literals are positional parameters, with their values.
struct Shape {
  std::string sql;
  std::vector<std::pair<std::string, com::Variant>> binds;
};

// The translated `sql` with the whole numbers and texts of its top-level WHERE clause as positional
// parameters: texts that differ only there (a line's id) share one prepared statement instead of
// each being compiled anew. A parameter compares as its literal does (neither has an affinity);
// a clause where a literal may mean more than its value is left as it is: a subquery, LIKE and
// the like (the plan may depend on the pattern), a blob, a parameter already there. Numbers with a
// point or an exponent, and integers of more than 9 digits (bound they would no longer be
// whole numbers of the runtime), stay literals (part of the shape). Nothing
// when there is no literal to take out. `spans`, when given, gets where each parameter's literal
// stands in `sql` (offset and length).
std::optional<Shape> ParameterizeWhere(const std::string& sql, std::vector<std::pair<size_t, size_t>>* spans = nullptr) {
  Shape shape;
  shape.sql.reserve(sql.size());
  size_t copied = 0;  // sql[copied..] not yet in shape.sql
  int depth = 0;
  bool inWhere = false;
  tsql::Scanner scan(sql, kSqliteText);
  tsql::Lexeme before;  // the lexeme before the current one
  for (tsql::Lexeme p = scan.Next(); p.kind != tsql::Lexeme::End; before = p, p = scan.Next()) {
    const std::string_view text = scan.Text(p);
    const bool adjacent = before.kind != tsql::Lexeme::End && before.offset + before.length == p.offset;
    switch (p.kind) {
      case tsql::Lexeme::String: {
        if (!p.closed) return std::nullopt;  // unterminated: let SQLite say so
        if (p.national || (adjacent && before.kind == tsql::Lexeme::Word)) return std::nullopt;  // x'..': a blob
        if (inWhere) {
          shape.sql.append(sql, copied, p.offset - copied);
          shape.sql += '?';
          shape.binds.emplace_back(std::string(), com::Variant(tsql::Unquoted(text, false)));
          if (spans) spans->emplace_back(p.offset, p.length);
          copied = p.offset + p.length;
        }
        break;
      }
      case tsql::Lexeme::QuotedName:
      case tsql::Lexeme::Comment:
        if (!p.closed) return std::nullopt;
        break;
      case tsql::Lexeme::Parameter:
      case tsql::Lexeme::Variable:
        return std::nullopt;  // parameters of its own
      case tsql::Lexeme::Symbol:
        if (text == ":" || text == ";") return std::nullopt;  // a named parameter, or more than one statement
        if (text == "(") ++depth;
        if (text == ")" && --depth < 0) return std::nullopt;
        break;
      case tsql::Lexeme::Number: {
        if (text[0] == '$') return std::nullopt;
        // a number run into a name ("0x1F", "5e") is no literal of its own
        const tsql::Lexeme after = tsql::Scanner(std::string_view(sql).substr(p.offset + p.length), kSqliteText).Next();
        const bool runOn = after.kind == tsql::Lexeme::Word && after.offset == 0;
        const bool whole = !runOn && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
        if (inWhere && whole) {
          long long value = 0;
          for (char d : text) value = value * 10 + (d - '0');
          shape.sql.append(sql, copied, p.offset - copied);
          shape.sql += '?';
          shape.binds.emplace_back(std::string(), com::Variant(value));
          if (spans) spans->emplace_back(p.offset, p.length);
          copied = p.offset + p.length;
        }
        break;
      }
      case tsql::Lexeme::Word: {
        if (text[0] == '#') return std::nullopt;
        if (!inWhere) {
          if (depth == 0 && IsWord(text, "where")) inWhere = true;
        } else if (depth == 0 && (IsWord(text, "order") || IsWord(text, "group") || IsWord(text, "having") ||
                                  IsWord(text, "limit") || IsWord(text, "window") || IsWord(text, "union") ||
                                  IsWord(text, "intersect") || IsWord(text, "except") || IsWord(text, "returning"))) {
          p.kind = tsql::Lexeme::End;  // the clause ends here
        } else if (IsWord(text, "select") || IsWord(text, "values") || IsWord(text, "like") || IsWord(text, "glob") ||
                   IsWord(text, "regexp") || IsWord(text, "match") || IsWord(text, "escape") ||
                   IsWord(text, "likelihood") || IsWord(text, "likely") || IsWord(text, "unlikely")) {
          return std::nullopt;
        }
        break;
      }
      default:
        break;
    }
    if (p.kind == tsql::Lexeme::End) break;
  }
  // A clause of very many literals is not a shape worth keeping.
  if (shape.binds.empty() || shape.binds.size() > 64 || depth < 0) return std::nullopt;
  shape.sql.append(sql, copied, std::string::npos);
  return shape;
}

// `sql` with the column numbers of its top-level ORDER BY raised by `by`: an updatable open puts
// the row id before the select list, and "order by 2" must still sort by the list's second item.
// A term is a column number only when it is a whole number alone (an expression such as "1 + x"
// is not one).
std::string ShiftOrderNumbers(const std::string& sql, int by) {
  const size_t n = sql.size();
  int depth = 0;
  bool inOrder = false, termStart = false;
  std::string lastWord;
  std::string out;
  size_t copied = 0;
  size_t i = 0;
  while (i < n) {
    const char c = sql[i];
    if (size_t end = SkipQuotedOrComment(sql, i); end != i) {
      // a comment between terms leaves the term's start as it was
      if (c == '\'' || c == '"' || c == '`' || c == '[') termStart = false;
      i = end;
    } else if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      termStart = false;
      ++i;
    } else if (c == ',') {
      termStart = inOrder && depth == 0;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && termStart) {
      size_t j = i;
      while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      size_t k = j;
      while (k < n && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
      const bool alone = k >= n || sql[k] == ',' || (k > j && std::isalpha(static_cast<unsigned char>(sql[k])));
      if (alone && j - i <= 9) {
        out.append(sql, copied, i - copied);
        out += std::to_string(std::stol(sql.substr(i, j - i)) + by);
        copied = j;
      }
      termStart = false;
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      const std::string_view word(sql.data() + i, j - i);
      if (depth == 0) {
        if (IsWord(word, "by") && lastWord == "order") {
          inOrder = true;
          termStart = true;
        } else {
          if (IsWord(word, "limit") || IsWord(word, "offset")) inOrder = false;
          termStart = false;
        }
        lastWord = IsWord(word, "order") ? "order" : "";
      }
      i = j;
    } else {
      termStart = false;
      ++i;
    }
  }
  if (copied == 0) return sql;
  out.append(sql, copied, std::string::npos);
  return out;
}

}  // namespace

// How an open runs a plain query: the statement, its parameters, the statement as written where
// the statement is a shape with parameters (what faults, errors and the trace see), and whether
// column 0 is the row id of an updatable open.
struct OpenPlan {
  std::string sql;
  std::vector<std::pair<std::string, com::Variant>> binds;
  std::string shown;
  bool rowid = false;
  std::vector<std::pair<size_t, size_t>> spans;  // each parameter's literal in `shown`
};

// The whole numbers of a query's text that stand right after a comparison ("where id = 12"), as
// a key with those numbers taken out. Such a number is an int whatever its value, typed by its
// count of significant digits, and its translation is its digits: texts with one key translate
// alike but for those digits (the key keeps each one's count). Texts with comments are left out.
struct MaskedNumbers {
  std::string key;
  std::vector<std::pair<size_t, size_t>> spans;  // each number in the text
};

namespace {

OpenPlan PlanQuery(Connection& connection, const std::string& sql, bool wantUpdate) {
  OpenPlan plan;
  const size_t after = wantUpdate ? SimpleSelectEnd(sql) : std::string::npos;
  static const std::string kRowidItem = std::string(" _rowid_ AS ") + kRowidAlias + ",";
  auto addRowid = [&](const std::string& query) {
    return ShiftOrderNumbers(query.substr(0, after) + kRowidItem + query.substr(after), 1);
  };
  if (after != std::string::npos) {
    std::string withRowid = addRowid(sql);
    // The shape's parameters stand after the select list: the row id goes in at the same place.
    std::optional<Shape> shape = ParameterizeWhere(sql, &plan.spans);
    if (shape) {
      shape->sql = addRowid(shape->sql);
      if (connection.Compiles(shape->sql)) {
        plan.sql = std::move(shape->sql);
        plan.binds = std::move(shape->binds);
        plan.shown = std::move(withRowid);
        plan.rowid = true;
        for (auto& span : plan.spans) span.first += kRowidItem.size();
        return plan;
      }
    }
    plan.spans.clear();
    if (connection.Compiles(withRowid)) {
      plan.sql = std::move(withRowid);
      plan.rowid = true;
      return plan;
    }
  }
  std::optional<Shape> shape = ParameterizeWhere(sql, &plan.spans);
  if (shape && connection.Compiles(shape->sql)) {
    plan.sql = std::move(shape->sql);
    plan.binds = std::move(shape->binds);
    plan.shown = sql;
  } else {
    plan.spans.clear();
    plan.sql = sql;
  }
  return plan;
}

std::optional<MaskedNumbers> MaskNumbers(std::string_view text) {
  auto identChar = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '@' || c == '#' || u >= 0x80;
  };
  MaskedNumbers m;
  size_t copied = 0;
  char before = 0;  // the last character outside blanks, names and literals
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\x01') return std::nullopt;  // the key's own mark
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= n) return std::nullopt;
        if (text[j] == close) {
          if (j + 1 < n && text[j + 1] == close) {
            ++j;
            continue;
          }
          break;
        }
      }
      before = c;
      i = j + 1;
    } else if ((c == '-' || c == '/') && i + 1 < n && text[i + 1] == (c == '-' ? '-' : '*')) {
      return std::nullopt;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < n && (identChar(text[j]) || text[j] == '.')) {
        if ((text[j] == 'e' || text[j] == 'E') && j + 1 < n && (text[j + 1] == '+' || text[j + 1] == '-')) ++j;
        ++j;
      }
      const std::string_view number = text.substr(i, j - i);
      if ((before == '=' || before == '<' || before == '>') && number.size() <= 9 &&
          number.find_first_not_of("0123456789") == std::string_view::npos) {
        const size_t zeros = std::min(number.find_first_not_of('0'), number.size());
        m.key.append(text, copied, i - copied);
        m.key += '\x01';
        m.key += static_cast<char>('0' + std::max<size_t>(number.size() - zeros, 1));
        m.spans.emplace_back(i, j - i);
        copied = j;
      }
      before = '0';
      i = j;
    } else if (identChar(c)) {
      while (i < n && identChar(text[i])) ++i;
      before = 'a';
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) before = c;
      ++i;
    }
  }
  if (m.spans.empty()) return std::nullopt;
  m.key.append(text, copied, std::string_view::npos);
  return m;
}

bool SameBind(const com::Variant& a, const com::Variant& b) {
  return a.Type() == b.Type() && (a.IsString() ? a.StrRef() == b.StrRef() : a.NumRaw() == b.NumRaw());
}

}  // namespace

// What opening one text of a shape taught: the plan of the texts that share it, with the places
// of the numbers that differ among them. `usable` false: texts of this key run as their own.
struct OpenShape {
  bool usable = false;
  unsigned long long generation = 0;  // the session's, when learnt
  OpenPlan plan;
  std::vector<size_t> binds;          // each masked number's parameter
  std::vector<std::string> pieces;    // plan.shown around the masked numbers

  OpenPlan Instantiate(std::string_view text, const MaskedNumbers& masked) const {
    OpenPlan out;
    out.sql = plan.sql;
    out.binds = plan.binds;
    out.rowid = plan.rowid;
    out.shown = pieces[0];
    for (size_t k = 0; k < binds.size(); ++k) {
      const std::string_view digits = text.substr(masked.spans[k].first, masked.spans[k].second);
      long long value = 0;
      for (char d : digits) value = value * 10 + (d - '0');
      out.binds[binds[k]].second = com::Variant(value);
      out.shown += digits;
      out.shown += pieces[k + 1];
    }
    return out;
  }
};

namespace {

// Translates the text once more with every masked number changed (the same count of significant
// digits, other digits) and keeps the plan for the key only when the two plans differ in exactly
// those numbers' parameters: anything the translation made of a number's value shows there.
std::shared_ptr<OpenShape> LearnShape(Connection& connection, const std::string& text, const MaskedNumbers& masked,
                                      const OpenPlan& plan, bool wantUpdate) {
  auto shape = std::make_shared<OpenShape>();
  if (plan.binds.empty() || plan.shown.empty()) return shape;
  std::string other;
  std::vector<std::string> otherDigits;
  size_t copied = 0;
  for (const auto& [at, length] : masked.spans) {
    std::string_view number = std::string_view(text).substr(at, length);
    number.remove_prefix(std::min(number.find_first_not_of('0'), number.size()));
    std::string digits = number.empty() ? "1" : std::string(number);
    for (char& d : digits) d = d == '9' ? '1' : static_cast<char>(d + 1);
    other.append(text, copied, at - copied);
    other += digits;
    otherDigits.push_back(std::move(digits));
    copied = at + length;
  }
  other.append(text, copied, std::string::npos);
  OpenPlan second;
  try {
    bool namesDatabases = false;
    second = PlanQuery(connection, connection.Session().TranslateQuery(other, &namesDatabases), wantUpdate);
    if (namesDatabases) return shape;
  } catch (const com::Error&) {
    return shape;
  }
  if (second.sql != plan.sql || second.rowid != plan.rowid || second.binds.size() != plan.binds.size() ||
      second.spans.size() != plan.spans.size())
    return shape;
  size_t k = 0;
  size_t shownAt = 0;
  for (size_t b = 0; b < plan.binds.size(); ++b) {
    const com::Variant& mine = plan.binds[b].second;
    const com::Variant& theirs = second.binds[b].second;
    if (SameBind(mine, theirs)) continue;
    if (k == masked.spans.size()) return shape;
    const std::string_view digits = std::string_view(text).substr(masked.spans[k].first, masked.spans[k].second);
    const auto [at, length] = plan.spans[b];
    if (mine.Type() != com::VarType::Long || theirs.Type() != com::VarType::Long ||
        std::string_view(plan.shown).substr(at, length) != digits ||
        second.shown.compare(second.spans[b].first, second.spans[b].second, otherDigits[k]) != 0)
      return shape;
    shape->pieces.push_back(plan.shown.substr(shownAt, at - shownAt));
    shape->binds.push_back(b);
    shownAt = at + length;
    ++k;
  }
  if (k != masked.spans.size()) return shape;
  shape->pieces.push_back(plan.shown.substr(shownAt));
  shape->plan = plan;
  shape->plan.spans.clear();
  // the pieces must give the other text's statement as written, too
  std::string shownOther = shape->pieces[0];
  for (size_t i = 0; i < otherDigits.size(); ++i) (shownOther += otherDigits[i]) += shape->pieces[i + 1];
  if (shownOther != second.shown) return std::make_shared<OpenShape>();
  shape->usable = true;
  return shape;
}

}  // namespace

bool IsBareName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '.' || c == '[' || c == ']' || c == '#' || u >= 0x80)) return false;
  }
  return true;
}

// What the database does to a row written into a table beyond storing the values given, as far
// as an updatable recordset needs it to know a written row without reading it back.
struct TableWriteFacts {
  struct Column {
    Affinity affinity = Affinity::Blob;
    bool rowid = false;            // the row id's alias: an insert gives it the new row's id
    bool constantDefault = true;   // an insert that leaves the column out stores `dflt`
    tsql::StoreValue dflt;         // Null when the column has no default; a text in `owned`
  };
  bool followed = false;  // false: the database may change a written row (triggers, …)
  std::unordered_map<std::string, Column> columns;  // by lower-case name
};

namespace {

// Puts a value as the column stores it into its cell, as a read of the row would find it (see
// ReadStoredInto); true when the cell then holds exactly what is stored (RowStore::HoldsStored).
// A new line's and an edited row's common cells (a text, an int, a float, Null) go straight in.
bool PutStored(const tsql::StoreValue& v, ValueKind kind, StoreCell& cell) {
  RowStore& store = *cell.store;
  switch (v.type) {
    case tsql::StoreValue::Null:
      store.SetNull(cell.row, cell.col);
      return true;
    case tsql::StoreValue::Text:
      if (kind != ValueKind::String && kind != ValueKind::ByValue) break;
      store.SetText(cell.row, cell.col, v.owned.empty() ? v.text : std::string_view(v.owned));
      return true;
    case tsql::StoreValue::Integer:
      if ((kind != ValueKind::Long && kind != ValueKind::ByValue) || v.i < -2147483648LL || v.i > 2147483647LL) break;
      store.SetNumber(cell.row, cell.col, com::VarType::Long, static_cast<double>(v.i));
      return true;
    case tsql::StoreValue::Real:
      if (kind != ValueKind::Double && kind != ValueKind::ByValue) break;
      store.SetNumber(cell.row, cell.col, com::VarType::Double, v.d);
      return true;
  }
  ReadStoredInto(v, kind, cell);
  return store.HoldsStored(cell.row, cell.col, v);
}

// A default that is a constant (NULL, a number without a point, a quoted text), as the column
// stores it. False for anything else (CURRENT_TIMESTAMP, a function, an expression).
bool ConstantDefault(std::string_view text, Affinity affinity, tsql::StoreValue& out) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    return t;
  };
  text = trim(text);
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = trim(text.substr(1, text.size() - 2));
  out = tsql::StoreValue{};
  if (text.empty()) return false;
  if (com::AsciiLower(text) == "null") return true;
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string value;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == '\'') {
        if (i + 2 >= text.size() || text[i + 1] != '\'') return false;
        ++i;
      }
      value += text[i];
    }
    out.type = tsql::StoreValue::Text;
    out.owned = std::move(value);
    return ApplyAffinity(affinity, out);
  }
  size_t at = text.front() == '-' || text.front() == '+' ? 1 : 0;
  if (at == text.size() || text.size() - at > 18) return false;
  for (size_t i = at; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  out.type = tsql::StoreValue::Integer;
  out.i = std::stoll(std::string(text));
  return ApplyAffinity(affinity, out);
}

// Runs `sql` with its text parameters on the connection's handle, outside the statement cache,
// the trace and the fault plan (the layer's own look at the schema); `row` sees each row. False on
// any error.
bool ReadSchema(sqlite3* db, const std::string& sql, const std::vector<std::string>& params,
                const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  for (size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()), SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

std::string ColumnText(sqlite3_stmt* stmt, int i) {
  const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

// Learns what the database does to rows written into `schema`.`table`. Not followed: a table with
// triggers (its own or temporary ones), generated or hidden columns, foreign keys (their actions
// may change rows), conflict clauses (one may replace a Null or drop the row), STRICT or WITHOUT
// ROWID, or whose definition cannot be read.
std::shared_ptr<const TableWriteFacts> LearnTable(sqlite3* db, const std::string& schema, const std::string& table) {
  auto facts = std::make_shared<TableWriteFacts>();
  std::string master = QuoteIdentifier(schema.empty() ? "main" : schema) + ".sqlite_master";
  std::string definition;
  bool found = false;
  if (!ReadSchema(db, "SELECT sql FROM " + master + " WHERE type = 'table' AND name = ?1", {table},
                  [&](sqlite3_stmt* st) {
                    found = true;
                    definition = ColumnText(st, 0);
                  }) ||
      !found) {
    return facts;
  }
  WordScan scan(definition);
  std::string_view word;
  size_t at = 0;
  while (scan.Next(word, at)) {
    for (std::string_view refused : {"strict", "without", "generated", "references", "conflict", "replace", "desc"})
      if (IsWord(word, refused)) return facts;
  }
  bool triggers = false;
  auto anyTrigger = [&](sqlite3_stmt*) { triggers = true; };
  std::string ask = " WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE";
  if (!ReadSchema(db, "SELECT 1 FROM " + master + ask, {table}, anyTrigger) ||
      !ReadSchema(db, "SELECT 1 FROM temp.sqlite_master" + ask, {table}, anyTrigger) || triggers)
    return facts;
  bool hidden = false;
  int keys = 0;
  std::string integerKey;
  bool read = ReadSchema(
      db, "SELECT name, type, dflt_value, pk, hidden FROM pragma_table_xinfo(?1, ?2)",
      {table, schema.empty() ? "main" : schema}, [&](sqlite3_stmt* st) {
        std::string name = com::AsciiLower(ColumnText(st, 0));
        std::string type = ColumnText(st, 1);
        TableWriteFacts::Column c;
        c.affinity = AffinityOf(type);
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
          c.constantDefault = ConstantDefault(ColumnText(st, 2), c.affinity, c.dflt);
        if (sqlite3_column_int(st, 3) > 0) {
          ++keys;
          if (com::AsciiLower(type) == "integer") integerKey = name;
        }
        if (sqlite3_column_int(st, 4) != 0) hidden = true;
        facts->columns[name] = std::move(c);
      });
  if (!read || hidden || facts->columns.empty()) {
    facts->columns.clear();
    return facts;
  }
  if (keys == 1 && !integerKey.empty()) facts->columns[integerKey].rowid = true;
  facts->followed = true;
  return facts;
}

}  // namespace

struct Recordset::Data {
  std::vector<ColumnInfo> columns;
  std::vector<ValueKind> kinds;
  std::vector<bool> base;  // column of the updatable base table
  // The rows, a row's index its place in the store (AddNew appends).
  std::shared_ptr<RowStore> values;
  // Updatable: a row's hash of its stored base values as read or last written, kept only where
  // its cells do not hold exactly what is stored (RowStore::HoldsStored); the others' is made
  // from the cells when a write wants it.
  RowHashes hashes;
  std::vector<bool> deleted;  // by row; empty until a row is deleted
  size_t offset = 0;  // store columns before the fields (the row id)
  bool updatable = false;
  std::string table;
  std::string schema;
  // Field names as callers spell them, to their index: a name is folded once, not at every read.
  std::unordered_map<std::string, size_t> byName;
  // The names asked for, in the order first asked (a few dozen at most), and the place after the
  // last one found: code that sets or reads a row's fields by name asks for the same names in the
  // same order row after row, and finds each at the first compare.
  std::vector<std::pair<std::string, size_t>> recentNames;
  size_t nextName = 0;
  // Texts that are the same for every row, made on first use: the re-read of a row and the
  // row-id-and-originals condition of Update and Delete.
  std::string rereadSql;
  std::string originalsWhere;
  // The base columns (what a re-read reads back) and each column's store type (made on the first
  // write).
  std::vector<size_t> baseCols;
  std::vector<size_t> baseIndex;  // by column, its place in baseCols (npos: not a base column)
  std::vector<std::unique_ptr<tsql::StoreType>> storeTypes;
  // The texts of Update (with its WHERE) and AddNew by the columns they set, and the last one used
  // with its statement as the connection keeps it: rows that set the same fields run it again
  // without their text built or looked up.
  std::unordered_map<std::string, std::string> writeTexts;
  std::vector<char> lastWritten;
  bool lastUpdate = false;
  const std::string* lastText = nullptr;
  Connection::Kept lastKept;
  const Connection* keptOn = nullptr;
  // What the database does to written rows (see Update): the table's facts as the connection
  // knows them, "schema.table" to ask for them, and each base column's (by place in baseCols);
  // empty when a written row is read back.
  std::shared_ptr<const TableWriteFacts> facts;
  std::string factsKey;
  // Where the connection keeps them, and its schema's epoch then: the place stands (and is looked
  // for again only) until the schema changes.
  const std::shared_ptr<const TableWriteFacts>* factsSlot = nullptr;
  const Connection* factsOf = nullptr;
  unsigned long long factsEpoch = 0;
  std::vector<const TableWriteFacts::Column*> baseFacts;
  // The facts of the last write are still the connection's (its schema unchanged since).
  bool FactsCurrent(const Connection& c) const {
    return facts && factsSlot && factsOf == &c && factsEpoch == c.SchemaEpoch() && *factsSlot == facts;
  }
  // A new row's base columns as stored before its values are written (each default, by place in
  // baseCols; null for the row id), and the columns whose default is not followed (the row is
  // read back unless they are written).
  std::vector<tsql::StoreValue> defaults;
  std::vector<const tsql::StoreValue*> newRowAfter;
  std::vector<size_t> unfollowedDefaults;
  std::vector<size_t> defaultCells;  // the base columns whose default is not Null (not the row id)
  size_t rowidBase = std::string::npos;  // the row id's base column
  // An update's condition computes the row's hash after it (kRowHashAfterFunction): false when
  // the base columns are too many for one more argument.
  bool hashAfter = false;
  // Scratch of Update, kept to spare allocations: the stored forms of the values bound, each base
  // column's stored value as written and what the row holds after the write.
  std::vector<com::Variant> binds;
  std::vector<const com::Variant*> bound;  // by field assigned: its value or its stored form in binds
  std::vector<size_t> assigned;
  std::vector<tsql::StoreValue> written;
  std::vector<const tsql::StoreValue*> after;

  size_t RowCount() const { return values->Size(); }
  // The row's hash as the write's condition wants it; `cols` are the base columns.
  uint64_t RowHash(size_t row, const std::vector<size_t>& cols) const {
    if (uint64_t kept = hashes.Get(row); kept != RowHashes::kNone) return kept;
    return CellsHash(row, cols);
  }
  // The same made from the row's cells (a row whose hash is not kept).
  uint64_t CellsHash(size_t row, const std::vector<size_t>& cols) const {
    uint64_t h = kRowHashSeed;
    for (size_t i : cols) h = values->HashAsStored(h, row, i + offset);
    return h & kRowHashBits;
  }
  bool Deleted(size_t row) const { return row < deleted.size() && deleted[row]; }
  long long RowId(size_t row) const { return static_cast<long long>(values->NumberAt(row, 0)); }
  com::Variant Value(size_t row, size_t col) const { return values->Get(row, col + offset); }
  void SetValue(size_t row, size_t col, const com::Variant& v) { values->Set(row, col + offset, v); }
  // Room for one more row (AddNew), Null throughout.
  size_t NewRow() {
    return values->AddRow();
  }
  void TakeRows(std::vector<std::vector<com::Variant>>& source) {
    values = std::make_shared<RowStore>(columns.size());
    for (auto& r : source) {
      size_t row = values->AddRow();
      for (size_t i = 0; i < columns.size() && i < r.size(); ++i) values->Set(row, i, r[i]);
      std::vector<com::Variant>().swap(r);  // the rows are not held twice while they move
    }
  }
};

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

RecordsetPtr Recordset::FromResult(ResultSet rows) {
  auto rs = std::make_shared<Recordset>();
  auto data = std::make_shared<Data>();
  data->columns = std::move(rows.columns);
  for (const auto& c : data->columns) data->kinds.push_back(ColumnTypeOf(c.declType).kind);
  data->base.assign(data->columns.size(), false);
  data->TakeRows(rows.rows);
  rs->data_ = std::move(data);
  rs->cursorType_ = adOpenStatic;
  rs->lockType_ = adLockReadOnly;
  rs->RebuildView();
  return rs;
}

RecordsetPtr Recordset::FromStore(std::vector<ColumnInfo> columns, std::shared_ptr<RowStore> values) {
  auto rs = std::make_shared<Recordset>();
  auto data = std::make_shared<Data>();
  data->columns = std::move(columns);
  for (const auto& c : data->columns) data->kinds.push_back(ColumnTypeOf(c.table.empty() ? "" : c.declType).kind);
  data->base.assign(data->columns.size(), false);
  data->values = values ? std::move(values) : std::make_shared<RowStore>(data->columns.size());
  rs->data_ = std::move(data);
  rs->cursorType_ = adOpenStatic;
  rs->lockType_ = adLockReadOnly;
  rs->RebuildView();
  return rs;
}

void Recordset::Open(const std::string& source, const ConnectionPtr& connection, long cursorType,
                     long lockType, long options) {
  if (data_) com::Raise(kErrObjectOpen, com::Message("Norv.db.3705", "Operation is not allowed when the object is open."), kSource);
  if (!connection || connection->State() != adStateOpen)
    com::Raise(3709, com::Message("Norv.db.3709", "The connection cannot be used to perform this operation. It is either closed or invalid in this context."), kSource);
  std::string text = com::TrimSpace(source);
  auto data = std::make_shared<Data>();
  bool wantUpdate = lockType != adLockReadOnly && lockType != adLockUnspecified;
  bool isTable = (options != -1 && (options & (adCmdTable | adCmdTableDirect))) ||
                 ((options == -1 || options == adCmdUnknown) && IsBareName(text));
  bool isProcedure = options != -1 && options == adCmdStoredProc;

  StatementResult plain;
  Connection::QueryResult detail;
  bool haveDetail = false;
  bool plainStore = false;  // detail holds a read-only result without a row id
  if (isProcedure) {
    std::vector<std::pair<std::string, com::Variant>> args;
    plain = connection->CallProcedure(text, args);
  } else {
    std::string tsqlText = isTable ? "select * from " + text : text;
    bool isQuery = StartsQuery(tsqlText);
    std::string sql;
    OpenPlan plan;
    std::shared_ptr<const OpenShape> known;  // keeps `run` alive
    const OpenPlan* run = nullptr;
    std::optional<MaskedNumbers> masked;
    std::string shapeKey;
    tsql::Session* session = nullptr;
    if (isQuery) {
      connection->SetOriginal(tsqlText);
      struct Reset {
        Connection* c;
        ~Reset() { c->SetOriginal(""); }
      } reset{connection.get()};
      session = &connection->Session();
      masked = MaskNumbers(tsqlText);
      if (masked) {
        shapeKey = std::move(masked->key);
        shapeKey += wantUpdate ? 'u' : 'r';
        known = connection->OpenShapeFor(shapeKey);
        if (known && known->generation == session->Generation()) {
          if (known->usable) {
            plan = known->Instantiate(tsqlText, *masked);
            run = &plan;
          }
          masked.reset();  // learnt already, whether shared or not
        }
      }
      if (!run) {
        const unsigned long long epoch = connection->SchemaEpoch(), generation = session->Generation();
        bool namesDatabases = false;
        try {
          sql = session->TranslateQuery(tsqlText, &namesDatabases);
        } catch (const com::Error&) {
          // Not a plain query (a scalar function of the database, "select into", variables): the
          // batch runs as such and its rows are read-only. A real fault raises there again.
          isQuery = false;
        }
        if (isQuery) {
          plan = PlanQuery(*connection, sql, wantUpdate);
          run = &plan;
          if (masked && !namesDatabases && connection->SchemaEpoch() == epoch && session->Generation() == generation) {
            std::shared_ptr<OpenShape> learnt = LearnShape(*connection, tsqlText, *masked, plan, wantUpdate);
            if (connection->SchemaEpoch() == epoch && session->Generation() == generation) {
              learnt->generation = generation;
              connection->OpenShapeFor(shapeKey) = std::move(learnt);
            }
          }
        }
      }
    }
    if (!isQuery) {
      // A batch or an exec: its last result set, read-only.
      std::vector<StatementResult> results = connection->ExecuteBatch(tsqlText);
      for (auto r = results.rbegin(); r != results.rend(); ++r)
        if (r->hasRows) {
          plain = std::move(*r);
          break;
        }
    } else {
      connection->SetOriginal(tsqlText);
      struct Reset {
        Connection* c;
        ~Reset() { c->SetOriginal(""); }
      } reset{connection.get()};
      // Faults, errors and the trace know the statement as written.
      detail = connection->Query(run->sql, run->binds, run->rowid, true, true, run->rowid ? 1 : 0,
                                 run->shown.empty() ? nullptr : &run->shown);
      haveDetail = true;
      plainStore = !run->rowid;
    }
  }

  if (haveDetail && plainStore) {
    data = FromStore(std::move(detail.result.rows.columns), std::move(detail.values))->data_;
  } else if (haveDetail) {
    // Column 0 is the row id. Updatable when every other column is computed or comes from one
    // base table, and at least one does.
    auto& cols = detail.result.rows.columns;
    std::string table, schema;
    bool single = true;
    for (size_t i = 1; i < cols.size(); ++i) {
      if (cols[i].table.empty()) continue;
      if (table.empty()) {
        table = cols[i].table;
        schema = detail.schemas[i];
      } else if (com::AsciiLower(cols[i].table) != com::AsciiLower(table) || detail.schemas[i] != schema) {
        single = false;
      }
    }
    data->updatable = single && !table.empty();
    data->table = table;
    data->schema = schema;
    data->columns.assign(cols.begin() + 1, cols.end());
    for (size_t i = 1; i < cols.size(); ++i) {
      data->kinds.push_back(ColumnTypeOf(cols[i].table.empty() ? "" : cols[i].declType).kind);
      data->base.push_back(data->updatable && !cols[i].table.empty());
    }
    data->offset = 1;
    data->values = detail.values ? detail.values : std::make_shared<RowStore>(cols.size());
    if (data->updatable) data->hashes = std::move(detail.hashes);
  } else {
    data->columns = std::move(plain.rows.columns);
    for (const auto& c : data->columns) data->kinds.push_back(ColumnTypeOf(c.table.empty() ? "" : c.declType).kind);
    data->base.assign(data->columns.size(), false);
    data->TakeRows(plain.rows.rows);
  }

  data_ = std::move(data);
  connection_ = connection;
  source_ = source;
  options_ = options;
  cursorType_ = cursorType == adOpenUnspecified ? adOpenForwardOnly : cursorType;
  lockType_ = lockType == adLockUnspecified ? adLockReadOnly : lockType;
  editMode_ = adEditNone;
  noMatch_ = false;
  lastModified_ = 0;
  RebuildView();
}

void Recordset::Requery() {
  RequireOpen();
  if (!connection_) com::Raise(3709, com::Message("Norv.db.3709.requery", "The recordset has no connection to run its source again."), kSource);
  std::string filter = filter_, sort = sort_;
  ConnectionPtr c = connection_;
  std::string source = source_;
  long cursor = cursorType_, lock = lockType_, options = options_;
  Close();
  Open(source, c, cursor, lock, options);
  if (!sort.empty()) SetSort(sort);
  if (!filter.empty()) SetFilter(filter);
}

void Recordset::Close() {
  if (!data_) Closed();
  editMode_ = adEditNone;
  data_.reset();
  view_.clear();
  positions_.clear();
  filter_.clear();
  sort_.clear();
  pos_ = 0;
  onDeleted_ = false;
}

long Recordset::State() const { return data_ ? adStateOpen : adStateClosed; }

void Recordset::RaiseClosed() { Closed(); }

bool Recordset::Eof() const {
  RequireOpen();
  if (onDeleted_) return false;
  return view_.empty() || pos_ >= static_cast<long>(view_.size());
}

bool Recordset::Bof() const {
  RequireOpen();
  if (onDeleted_) return false;
  return view_.empty() || pos_ < 0;
}

long Recordset::RecordCount() const {
  RequireOpen();
  return static_cast<long>(view_.size());
}

long Recordset::AbsolutePosition() const {
  RequireOpen();
  if (view_.empty()) return adPosUnknown;
  if (pos_ < 0) return adPosBOF;
  if (pos_ >= static_cast<long>(view_.size())) return adPosEOF;
  return pos_ + 1;
}

void Recordset::SetAbsolutePosition(long position) {
  RequireOpen();
  if (position < 1 || position > static_cast<long>(view_.size()))
    com::Raise(kErrArguments, com::Message("Norv.db.3001", "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."), kSource);
  FlushEdit();
  onDeleted_ = false;
  pos_ = position - 1;
}

long Recordset::FieldCount() const {
  RequireOpen();
  return static_cast<long>(data_->columns.size());
}

const std::vector<ColumnInfo>& Recordset::Columns() const {
  RequireOpen();
  return data_->columns;
}

namespace {

// Two short texts the same, byte for byte, compared in place: a field's name and a write's fields
// are compared on every row, where a call to the library's compare costs more than the compare.
template <class A, class B>
bool SameBytes(const A& a, const B& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

size_t Recordset::ColumnIndex(std::string_view name) const {
  auto& recent = data_->recentNames;
  size_t& next = data_->nextName;
  if (next < recent.size() && SameBytes(recent[next].first, name)) return recent[next++].second;
  for (size_t j = 0; j < recent.size(); ++j) {
    if (recent[j].first == name) {
      next = j + 1;
      return recent[j].second;
    }
  }
  std::string asked(name);
  size_t found = std::string::npos;
  auto known = data_->byName.find(asked);
  if (known != data_->byName.end()) {
    found = known->second;
  } else if (const long i = db::ColumnIndex(data_->columns, asked); i >= 0) {
    found = static_cast<size_t>(i);
    if (data_->byName.size() < 4 * data_->columns.size() + 64) data_->byName.emplace(asked, found);
  }
  if (found != std::string::npos && recent.size() < 64) {
    recent.emplace_back(std::move(asked), found);
    next = recent.size();
  }
  return found;
}

Field Recordset::FieldNamed(std::string_view name) {
  RequireOpen();
  size_t i = ColumnIndex(name);
  if (i == std::string::npos)
    com::Raise(kErrItemNotFound, com::Message("Norv.db.3265", "Item cannot be found in the collection corresponding to the requested name or ordinal ({0}).", {std::string(name)}), kSource);
  return Field(this, i);
}

Field Recordset::GetField(long index) {
  RequireOpen();
  if (index < 0 || index >= static_cast<long>(data_->columns.size()))
    com::Raise(kErrItemNotFound, com::Message("Norv.db.3265", "Item cannot be found in the collection corresponding to the requested name or ordinal ({0}).", {std::to_string(index)}), kSource);
  return Field(this, static_cast<size_t>(index));
}

size_t Recordset::NoCurrentIndex() const {
  RequireOpen();
  if (onDeleted_) com::Raise(kErrRecordDeleted, com::Message("Norv.db.3167", "Record is deleted."), kSource);
  NoCurrentRecord();
}

const RowStore* Recordset::CurrentRow(size_t& row, size_t& offset) const {
  const size_t index = CurrentIndex();
  if (editMode_ != adEditNone) return nullptr;
  row = index;
  offset = data_->offset;
  return data_->values.get();
}

void Recordset::RowView::MakeList() {
  if (!all_) return;
  list_.resize(count_);
  for (size_t i = 0; i < count_; ++i) list_[i] = i;
  all_ = false;
}

void Recordset::RowView::push_back(size_t row) {
  if (all_ && row == count_) {
    ++count_;
    return;
  }
  MakeList();
  list_.push_back(row);
}

void Recordset::RowView::erase(size_t at) {
  MakeList();
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(at));
}

void Recordset::RebuildView() {
  positions_.clear();
  size_t n = data_->RowCount();
  if (filter_.empty() && data_->deleted.empty()) {
    view_.ShowAll(n);
  } else {
    std::unique_ptr<internal::Criteria> criteria;
    if (!filter_.empty()) criteria = std::make_unique<internal::Criteria>(filter_, data_->columns);
    std::vector<size_t> shown;
    for (size_t i = 0; i < n; ++i) {
      if (data_->Deleted(i)) continue;
      if (criteria && !criteria->Matches([&](size_t col) { return data_->Value(i, col); })) continue;
      shown.push_back(i);
    }
    view_.Assign(std::move(shown));
  }
  if (!sort_.empty()) {
    std::vector<std::pair<size_t, bool>> keys;  // column, descending
    size_t start = 0;
    while (start < sort_.size()) {
      size_t comma = sort_.find(',', start);
      std::string part = com::TrimSpace(sort_.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      start = comma == std::string::npos ? sort_.size() : comma + 1;
      if (part.empty()) continue;
      bool desc = false;
      size_t sp = part.find_last_of(" \t");
      if (sp != std::string::npos) {
        std::string dir = com::AsciiLower(com::TrimSpace(part.substr(sp + 1)));
        if (dir == "desc" || dir == "asc") {
          desc = dir == "desc";
          part = com::TrimSpace(part.substr(0, sp));
        }
      }
      if (part.size() > 1 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
      size_t col = ColumnIndex(part);
      if (col == std::string::npos)
        com::Raise(kErrItemNotFound, com::Message("Norv.db.3265", "Item cannot be found in the collection corresponding to the requested name or ordinal ({0}).", {part}), kSource);
      keys.emplace_back(col, desc);
    }
    SortView(keys);
  }
  pos_ = 0;
  onDeleted_ = false;
}

namespace {

// A value as the sort compares it: Null first, then numbers and dates, then texts as the collation
// orders them (case folded, trailing blanks dropped). A million of them are sorted at once: a key
// is small and points at its text where the store keeps it (no copy, so no fresh memory to fault
// in), and its first eight bytes, folded and big-endian, settle most comparisons.
struct SortKey {
  uint64_t prefix = 0;
  union {
    double number;
    const char* text;
  };
  uint32_t length = 0;  // without trailing blanks
  uint8_t rank = 0;     // 0 Null, 1 number, 2 text
  SortKey() : number(0) {}
};

unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

void SetText(SortKey& k, std::string_view text) {
  size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  k.rank = 2;
  k.text = text.data();
  k.length = static_cast<uint32_t>(length);
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < length ? Folded(text[i]) : 0u);
  k.prefix = prefix;
}

int CompareKeys(const SortKey& a, const SortKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 1) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  if (a.rank == 2) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    // The same first eight bytes (or fewer, both ending there): the rest, folded as it goes.
    const uint32_t n = std::min(a.length, b.length);
    for (uint32_t i = 8; i < n; ++i) {
      const unsigned char x = Folded(a.text[i]), y = Folded(b.text[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
  }
  return 0;
}

}  // namespace

void Recordset::SortView(const std::vector<std::pair<size_t, bool>>& keys) {
  // Each key once per visible row, then an n log n sort of positions; ties keep the read order.
  const size_t n = view_.size();
  const RowStore& store = *data_->values;
  std::vector<std::vector<SortKey>> values(keys.size(), std::vector<SortKey>(n));
  for (size_t k = 0; k < keys.size(); ++k) {
    const size_t col = keys[k].first + data_->offset;
    for (size_t i = 0; i < n; ++i) {
      SortKey& key = values[k][i];
      switch (store.TypeAt(view_[i], col)) {
        case com::VarType::Null: break;
        case com::VarType::String: SetText(key, store.TextAt(view_[i], col)); break;
        default:
          key.rank = 1;
          key.number = store.Get(view_[i], col).NumRaw();
          break;
      }
    }
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int c = CompareKeys(values[k][a], values[k][b]);
      if (c != 0) return keys[k].second ? c > 0 : c < 0;
    }
    return false;
  });
  for (size_t& at : order) at = view_[at];
  view_.Assign(std::move(order));
}

void Recordset::FlushEdit() {
  if (editMode_ != adEditNone) Update();
}

void Recordset::MoveFirst() {
  RequireOpen();
  FlushEdit();
  onDeleted_ = false;
  pos_ = 0;
}

void Recordset::MoveLast() {
  RequireOpen();
  FlushEdit();
  onDeleted_ = false;
  pos_ = view_.empty() ? 0 : static_cast<long>(view_.size()) - 1;
}

void Recordset::MoveNext() {
  RequireOpen();
  FlushEdit();
  if (onDeleted_) {
    onDeleted_ = false;  // the row after the deleted one already sits at this position
    return;
  }
  if (Eof()) NoCurrentRecord();
  ++pos_;
}

void Recordset::MovePrevious() {
  RequireOpen();
  FlushEdit();
  if (onDeleted_) {
    onDeleted_ = false;
    --pos_;
    return;
  }
  if (Bof()) NoCurrentRecord();
  --pos_;
}

void Recordset::Move(long rows, const com::Variant& start) {
  RequireOpen();
  FlushEdit();
  long from = pos_;
  if (!start.IsEmpty() && !start.IsNull()) {
    SetBookmark(start);
    from = pos_;
  } else if ((Eof() && rows > 0) || (Bof() && rows < 0)) {
    NoCurrentRecord();
  }
  onDeleted_ = false;
  long target = from + rows;
  long n = static_cast<long>(view_.size());
  pos_ = target < 0 ? -1 : (target >= n ? n : target);
}

com::Variant Recordset::Bookmark() const {
  size_t index = CurrentIndex();
  return com::Variant(static_cast<long>(index + 1));
}

void Recordset::SetBookmark(const com::Variant& bookmark) {
  RequireOpen();
  long want = bookmark.ToLong() - 1;
  long at = -1;
  if (view_.ShowsAll()) {
    // Every row in read order: a row sits at its own index.
    if (want >= 0 && static_cast<size_t>(want) < view_.size()) at = want;
  } else {
    if (positions_.size() != data_->RowCount()) {
      // Where each row sits in the view, made once per view: a bookmark is then found at once.
      positions_.assign(data_->RowCount(), -1);
      for (size_t i = 0; i < view_.size(); ++i) positions_[view_[i]] = static_cast<long>(i);
    }
    if (want >= 0 && static_cast<size_t>(want) < positions_.size()) at = positions_[static_cast<size_t>(want)];
  }
  if (at < 0) com::Raise(kErrArguments, com::Message("Norv.db.3001.bookmark", "The bookmark names no row of this recordset."), kSource);
  FlushEdit();
  onDeleted_ = false;
  pos_ = at;
}

void Recordset::ReplaceViewSetting(std::string& setting, const std::string& value) {
  RequireOpen();
  FlushEdit();
  std::string saved = setting;
  setting = com::TrimSpace(value);
  try {
    RebuildView();
  } catch (...) {
    setting = saved;
    RebuildView();
    throw;
  }
}

void Recordset::SetFilter(const std::string& criteria) { ReplaceViewSetting(filter_, criteria); }

void Recordset::SetSort(const std::string& fields) { ReplaceViewSetting(sort_, fields); }

long Recordset::FindIn(const std::string& criteria, long from, long to, long step) const {
  internal::Criteria c(criteria, data_->columns);
  for (long i = from; step > 0 ? i < to : i > to; i += step) {
    size_t row = view_[static_cast<size_t>(i)];
    if (c.Matches([&](size_t col) { return data_->Value(row, col); })) return i;
  }
  return -2;
}

void Recordset::Find(const std::string& criteria, long skip, long direction, const com::Variant& start) {
  RequireOpen();
  FlushEdit();
  long from = pos_;
  if (!start.IsEmpty() && !start.IsNull()) {
    SetBookmark(start);
    from = pos_;
  }
  long n = static_cast<long>(view_.size());
  if (direction == adSearchBackward) {
    from -= skip;
    long found = from >= 0 ? FindIn(criteria, std::min(from, n - 1), -1, -1) : -2;
    onDeleted_ = false;
    pos_ = found == -2 ? -1 : found;
  } else {
    from += skip;
    long found = from < n ? FindIn(criteria, std::max(from, 0L), n, 1) : -2;
    onDeleted_ = false;
    pos_ = found == -2 ? n : found;
  }
}

bool Recordset::FindFirst(const std::string& criteria) {
  RequireOpen();
  FlushEdit();
  long found = FindIn(criteria, 0, static_cast<long>(view_.size()), 1);
  noMatch_ = found == -2;
  if (!noMatch_) {
    onDeleted_ = false;
    pos_ = found;
  }
  return !noMatch_;
}

bool Recordset::FindLast(const std::string& criteria) {
  RequireOpen();
  FlushEdit();
  long found = FindIn(criteria, static_cast<long>(view_.size()) - 1, -1, -1);
  noMatch_ = found == -2;
  if (!noMatch_) {
    onDeleted_ = false;
    pos_ = found;
  }
  return !noMatch_;
}

bool Recordset::FindNext(const std::string& criteria) {
  RequireOpen();
  FlushEdit();
  long from = onDeleted_ ? pos_ : pos_ + 1;
  long n = static_cast<long>(view_.size());
  long found = from < n ? FindIn(criteria, std::max(from, 0L), n, 1) : -2;
  noMatch_ = found == -2;
  if (!noMatch_) {
    onDeleted_ = false;
    pos_ = found;
  }
  return !noMatch_;
}

bool Recordset::FindPrevious(const std::string& criteria) {
  RequireOpen();
  FlushEdit();
  long from = std::min(pos_ - 1, static_cast<long>(view_.size()) - 1);
  long found = from >= 0 ? FindIn(criteria, from, -1, -1) : -2;
  noMatch_ = found == -2;
  if (!noMatch_) {
    onDeleted_ = false;
    pos_ = found;
  }
  return !noMatch_;
}

RecordsetPtr Recordset::Clone() {
  RequireOpen();
  auto rs = std::make_shared<Recordset>();
  rs->data_ = data_;
  rs->connection_ = connection_;
  rs->source_ = source_;
  rs->options_ = options_;
  rs->cursorType_ = cursorType_;
  rs->lockType_ = lockType_;
  rs->RebuildView();
  return rs;
}

bool Recordset::Updatable() const {
  RequireOpen();
  return data_->updatable && connection_ && lockType_ != adLockReadOnly;
}

void Recordset::Edit() {
  if (!Updatable()) com::Raise(kErrNotUpdatable, com::Message("Norv.db.3251", "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."), kSource);
  if (editMode_ != adEditNone) return;
  BeginEdit();
}

void Recordset::BeginEdit() {
  CurrentIndex();
  // The buffer holds the fields assigned; the others read from the row.
  if (buffer_.size() != data_->columns.size()) buffer_.resize(data_->columns.size());
  changed_.assign(buffer_.size(), false);
  editMode_ = adEditInProgress;
}

void Recordset::AddNew() {
  if (!Updatable()) com::Raise(kErrNotUpdatable, com::Message("Norv.db.3251", "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."), kSource);
  FlushEdit();
  // The buffer holds the fields assigned; the others are Null.
  buffer_.resize(data_->columns.size());
  changed_.assign(buffer_.size(), false);
  editMode_ = adEditAdd;
}

void Recordset::CancelUpdate() {
  RequireOpen();
  // The buffer's values stay for the next edit to overwrite (not read unless assigned).
  editMode_ = adEditNone;
  changed_.clear();
}

std::string Recordset::QualifiedTable() const {
  return QuoteIdentifier(data_->schema.empty() ? "main" : data_->schema) + "." + QuoteIdentifier(data_->table);
}

std::string Recordset::OriginalsClause(size_t rowIndex,
                                       std::vector<std::pair<std::string, com::Variant>>* binds) const {
  if (data_->originalsWhere.empty()) data_->originalsWhere = OriginalsCondition(false);
  binds->emplace_back("", com::Variant(data_->RowId(rowIndex)));
  if (!BaseColumns().empty())
    binds->emplace_back("", com::Variant(static_cast<long long>(data_->RowHash(rowIndex, BaseColumns()))));
  return data_->originalsWhere;
}

std::string Recordset::OriginalsCondition(bool hashAfter) const {
  std::string where = " WHERE _rowid_ = ?";
  std::string names;
  for (size_t i : BaseColumns()) names += (names.empty() ? "" : ", ") + QuoteIdentifier(data_->columns[i].originName);
  if (names.empty()) return where;
  if (hashAfter) return where + " AND " + kRowHashAfterFunction + "(_rowid_, " + names + ") = ?";
  return where + " AND " + kRowHashFunction + "(" + names + ") = ?";
}

const std::vector<size_t>& Recordset::BaseColumns() const {
  if (data_->baseCols.empty()) {
    data_->baseIndex.assign(data_->columns.size(), std::string::npos);
    for (size_t i = 0; i < data_->columns.size(); ++i) {
      if (!data_->base[i]) continue;
      data_->baseIndex[i] = data_->baseCols.size();
      data_->baseCols.push_back(i);
    }
  }
  return data_->baseCols;
}

const com::Variant& Recordset::StoreInto(size_t col, const com::Variant& value, com::Variant& out) const {
  auto& types = data_->storeTypes;
  if (types.size() != data_->columns.size()) types.resize(data_->columns.size());
  if (!types[col]) types[col] = std::make_unique<tsql::StoreType>(tsql::StoreTypeOf(data_->columns[col].declType));
  // A value the column stores as it is (any into a text column, a real into a float) is bound
  // where it lies.
  if (tsql::StoresAsItIs(*types[col], value)) return value;
  tsql::StoreVariant(*types[col], value, out);
  return out;
}

namespace {

// The values of a write bound where they lie, without a copy into a list of binds; after them an
// update's row id and row hash, bound as the integers they are.
class WriteBinder final : public Connection::Binder {
 public:
  WriteBinder(const std::vector<const com::Variant*>& values, const long long* trailing, size_t trailingCount)
      : values_(values), trailing_(trailing), trailingCount_(trailingCount) {}
  void Check(const std::string& sqliteSql) const override {
    for (const com::Variant* v : values_)
      if (v->IsString()) RequireText(v->StrRef(), sqliteSql);
  }
  size_t Count() const override { return values_.size() + trailingCount_; }
  void Bind(sqlite3_stmt* stmt, int index) const override {
    const size_t i = static_cast<size_t>(index - 1);
    if (i < values_.size()) {
      // A number as BindVariant binds it, without its every case's code on the way of each row.
      const com::Variant& v = *values_[i];
      if (v.Type() == com::VarType::Double)
        sqlite3_bind_double(stmt, index, v.NumRaw());
      else if (v.Type() == com::VarType::Long)
        sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(v.NumRaw()));
      else if (v.Type() == com::VarType::Decimal)  // stored into a decimal column that keeps its digits
        BindDigits(stmt, index, v);
      else
        BindVariant(stmt, index, v, true);
    } else
      sqlite3_bind_int64(stmt, index, trailing_[i - values_.size()]);
  }

 private:
  const std::vector<const com::Variant*>& values_;
  const long long* trailing_;
  size_t trailingCount_;
};

}  // namespace

const std::string& Recordset::WriteText(bool update) {
  std::string key(1, update ? 'u' : 'i');
  for (bool c : changed_) key += c ? '1' : '0';
  auto known = data_->writeTexts.find(key);
  if (known == data_->writeTexts.end()) {
    std::string names, marks;
    for (size_t i = 0; i < changed_.size(); ++i) {
      if (!changed_[i]) continue;
      if (!names.empty()) {
        names += ", ";
        marks += ", ";
      }
      names += QuoteIdentifier(data_->columns[i].originName) + (update ? " = ?" : "");
      marks += "?";
    }
    std::string sql = update          ? "UPDATE " + QualifiedTable() + " SET " + names + OriginalsCondition(data_->hashAfter)
                      : names.empty() ? "INSERT INTO " + QualifiedTable() + " DEFAULT VALUES"
                                      : "INSERT INTO " + QualifiedTable() + " (" + names + ") VALUES (" + marks + ")";
    known = data_->writeTexts.emplace(std::move(key), std::move(sql)).first;
  }
  data_->lastWritten = changed_;
  data_->lastUpdate = update;
  data_->lastText = &known->second;
  data_->lastKept = {};
  return known->second;
}

void Recordset::TakeRow(size_t rowIndex, const Connection::QueryResult& q) {
  if (q.result.rows.rows.empty()) return;
  const auto& cols = BaseColumns();
  for (size_t k = 0; k < cols.size(); ++k) data_->SetValue(rowIndex, cols[k], q.result.rows.rows[0][k]);
  data_->hashes.Set(rowIndex, q.hashes.Get(0));
}

void Recordset::RereadRow(size_t rowIndex) {
  const std::vector<size_t>& cols = BaseColumns();
  if (cols.empty()) return;
  if (data_->rereadSql.empty()) {
    std::string select = "SELECT ";
    for (size_t k = 0; k < cols.size(); ++k)
      select += (k ? ", " : "") + QuoteIdentifier(data_->columns[cols[k]].originName);
    data_->rereadSql = select + " FROM " + QualifiedTable() + " WHERE _rowid_ = ?";
  }
  TakeRow(rowIndex, connection_->Query(data_->rereadSql, {{"", com::Variant(data_->RowId(rowIndex))}}, true, false, false));
}

bool Recordset::FollowWrites() {
  Data& d = *data_;
  // The facts of the last write, still the connection's: nothing to learn again.
  if (d.FactsCurrent(*connection_)) return !d.baseFacts.empty();
  if (d.factsKey.empty()) {
    d.factsKey = (d.schema.empty() ? "main" : d.schema) + "." + d.table;
    d.hashAfter = BaseColumns().size() + 1 <= static_cast<size_t>(sqlite3_limit(connection_->Handle(), SQLITE_LIMIT_FUNCTION_ARG, -1));
  }
  std::shared_ptr<const TableWriteFacts>& known = connection_->WriteFacts(d.factsKey);
  if (!known) known = LearnTable(connection_->Handle(), d.schema, d.table);
  d.factsSlot = &known;
  d.factsOf = connection_.get();
  d.factsEpoch = connection_->SchemaEpoch();
  if (known != d.facts) {
    d.facts = known;
    d.baseFacts.clear();
    d.defaults.clear();
    d.newRowAfter.clear();
    d.unfollowedDefaults.clear();
    d.defaultCells.clear();
    d.rowidBase = std::string::npos;
    // Each base column found in the table, once (a column read twice would change both ways).
    std::vector<const TableWriteFacts::Column*> found;
    std::unordered_map<std::string, bool> seen;
    for (size_t i : BaseColumns()) {
      std::string name = com::AsciiLower(d.columns[i].originName);
      auto c = d.facts->columns.find(name);
      if (!d.facts->followed || c == d.facts->columns.end() || !seen.emplace(name, true).second) {
        found.clear();
        break;
      }
      found.push_back(&c->second);
    }
    for (size_t k = 0; k < found.size(); ++k) {
      const TableWriteFacts::Column& c = *found[k];
      d.defaults.push_back(c.dflt);
      if (c.rowid) {
        d.rowidBase = k;
        continue;
      }
      if (!(c.constantDefault && ReadsStored(c.dflt, d.kinds[BaseColumns()[k]]))) d.unfollowedDefaults.push_back(k);
      if (c.dflt.type != tsql::StoreValue::Null) d.defaultCells.push_back(k);
    }
    for (size_t k = 0; k < found.size(); ++k) d.newRowAfter.push_back(found[k]->rowid ? nullptr : &d.defaults[k]);
    d.baseFacts = std::move(found);
  }
  return !d.baseFacts.empty();
}

void Recordset::Update() {
  RequireOpen();
  if (editMode_ == adEditNone) return;
  Data& d = *data_;
  bool adding = editMode_ == adEditAdd;
  size_t index = adding ? 0 : CurrentIndex();
  auto& binds = d.binds;
  const size_t fields = buffer_.size();
  if (binds.size() < fields) binds.resize(fields);  // stored forms below point into it: no reallocation
  // The fields assigned, in order (the bound values' order).
  std::vector<size_t>& assigned = d.assigned;
  assigned.clear();
  for (size_t i = 0; i < fields; ++i)
    if (changed_[i]) assigned.push_back(i);
  const std::vector<size_t>& cols = BaseColumns();
  // Into the last write's values: a text of about the same length needs no new allocation.
  d.bound.resize(assigned.size());
  for (size_t b = 0; b < assigned.size(); ++b) d.bound[b] = &StoreInto(assigned[b], buffer_[assigned[b]], binds[b]);
  if (!adding && assigned.empty()) {
    CancelUpdate();
    return;
  }
  // When the layer can tell what the database stores (the table's facts, each written value's
  // stored form, a constant for every column an insert leaves out), the row is not read back:
  // `after` holds, by base column, what the row holds after the write (null: unchanged by an
  // update; the new row id of an insert).
  bool follow = !cols.empty() && (d.FactsCurrent(*connection_) ? !d.baseFacts.empty() : FollowWrites()) &&
                (adding || d.hashAfter);
  if (follow) {
    d.written.resize(cols.size());
    if (adding) {
      d.after = d.newRowAfter;
      for (size_t k : d.unfollowedDefaults) follow = follow && changed_[cols[k]];
    } else {
      d.after.assign(cols.size(), nullptr);
    }
    for (size_t b = 0; b < assigned.size() && follow; ++b) {
      const size_t i = assigned[b];
      const size_t k = d.baseIndex[i];
      const TableWriteFacts::Column& facts = *d.baseFacts[k];
      if (adding && facts.rowid) continue;  // the new row's id, written or not
      // An update of the row id would move the row: it is read back by its old id, as before.
      follow = !facts.rowid && StoredForm(facts.affinity, *d.bound[b], d.written[k]) &&
               ReadsStored(d.written[k], d.kinds[i]);
      d.after[k] = &d.written[k];
    }
  }

  Connection::RowHashAfter expected;
  if (d.keptOn != connection_.get()) {
    d.lastKept = {};
    d.keptOn = connection_.get();
  }
  // The last write's text while the same fields are written (the rows of a loop), else found or made.
  const std::string& sql =
      d.lastText && d.lastUpdate == !adding && SameBytes(d.lastWritten, changed_) ? *d.lastText : WriteText(!adding);
  // A row's hash kept by the store, or made from its cells.
  const uint64_t keptHash = adding || cols.empty() ? RowHashes::kNone : d.hashes.Get(index);
  if (adding) {
    // A duplicate key raises here and the new row stays pending.
    connection_->RunWrite(sql, WriteBinder(d.bound, nullptr, 0), d.lastKept);
  } else {
    // An update binds the row id and the row's hash after the fields.
    const long long rowid = d.RowId(index);
    const uint64_t hash = cols.empty() ? 0 : keptHash != RowHashes::kNone ? keptHash : d.CellsHash(index, cols);
    const long long trailing[2] = {rowid, static_cast<long long>(hash)};
    struct Expect {
      Connection& c;
      ~Expect() { c.ExpectRowHash(nullptr); }
    } expect{*connection_};
    if (follow) {
      expected.rowid = rowid;
      expected.replace = &d.after;
      connection_->ExpectRowHash(&expected);
    }
    const long long changed = connection_->RunWrite(sql, WriteBinder(d.bound, trailing, cols.empty() ? 1 : 2), d.lastKept);
    if (changed == 0) {
      CancelUpdate();
      com::Raise(kErrRecordChanged,
                 com::Message("Norv.db.3197",
                              "The record was changed or deleted by another session since it was "
                              "read; your change was not written."),
                 kSource);
    }
  }
  if (connection_->LastStatementCompiled()) {
    // A statement compiled for this write may see a schema the facts did not: learn them again
    // for the next rows, and read this one back.
    follow = false;
    if (!cols.empty()) {
      connection_->WriteFacts(d.factsKey).reset();
      FollowWrites();
    }
  }
  if (!adding) {
    if (follow && expected.done) {
      StoreCell cell(*d.values, index);
      bool exact = keptHash == RowHashes::kNone;
      for (size_t i : assigned) {
        const size_t k = d.baseIndex[i];
        cell.col = i + d.offset;
        exact = PutStored(d.written[k], d.kinds[cols[k]], cell) && exact;
      }
      d.hashes.Set(index, exact ? RowHashes::kNone : expected.hash);
    } else {
      // The row now holds what the database made of it (conversions, triggers).
      RereadRow(index);
    }
    lastModified_ = static_cast<long>(index + 1);
    CancelUpdate();
    return;
  }
  size_t added = d.NewRow();
  long long rowid = sqlite3_last_insert_rowid(connection_->Handle());
  d.values->SetWhole(added, 0, rowid);
  if (follow) {
    // Each base field straight into its cell: the defaults that are not Null, the row id and the
    // values assigned (a new row's cells are Null; its computed fields cannot be set). Its hash is
    // kept only when a cell does not hold exactly what is stored.
    StoreCell cell(*d.values, added);
    tsql::StoreValue id;
    id.type = tsql::StoreValue::Integer;
    id.i = rowid;
    bool exact = true;
    auto put = [&](size_t k, const tsql::StoreValue& v) {
      if (v.type == tsql::StoreValue::Null) return;
      cell.col = cols[k] + d.offset;
      exact = PutStored(v, d.kinds[cols[k]], cell) && exact;
    };
    for (size_t k : d.defaultCells)
      if (!changed_[cols[k]]) put(k, d.defaults[k]);
    for (size_t i : assigned)
      if (d.after[d.baseIndex[i]]) put(d.baseIndex[i], *d.after[d.baseIndex[i]]);
    if (d.rowidBase != std::string::npos) put(d.rowidBase, id);
    if (!exact) {
      uint64_t hash = kRowHashSeed;
      for (size_t k = 0; k < cols.size(); ++k) hash = HashStored(hash, d.after[k] ? *d.after[k] : id);
      d.hashes.Set(added, hash & kRowHashBits);
    }
  } else {
    for (size_t i = 0; i < buffer_.size(); ++i)
      if (changed_[i]) d.SetValue(added, i, buffer_[i]);
    d.hashes.Set(added, 0);  // matches no row, unless the re-read finds it
    RereadRow(added);
  }
  view_.push_back(added);
  positions_.clear();
  onDeleted_ = false;
  pos_ = static_cast<long>(view_.size()) - 1;
  lastModified_ = static_cast<long>(added + 1);
  CancelUpdate();
}

void Recordset::Delete(long affect) {
  (void)affect;
  if (!Updatable()) com::Raise(kErrNotUpdatable, com::Message("Norv.db.3251", "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."), kSource);
  if (editMode_ == adEditAdd) {
    CancelUpdate();
    return;
  }
  CancelUpdate();
  size_t index = CurrentIndex();
  std::vector<std::pair<std::string, com::Variant>> binds;
  std::string sql = "DELETE FROM " + QualifiedTable() + OriginalsClause(index, &binds);
  StatementResult r = connection_->Run(sql, binds);
  if (r.rowsAffected == 0)
    com::Raise(kErrRecordChanged,
               com::Message("Norv.db.3197.delete",
                            "The record was changed or deleted by another session since it was "
                            "read; it was not deleted."),
               kSource);
  if (data_->deleted.size() < data_->RowCount()) data_->deleted.resize(data_->RowCount(), false);
  data_->deleted[index] = true;
  view_.erase(static_cast<size_t>(pos_));
  positions_.clear();
  onDeleted_ = true;
}

// ---- fields ----

long Fields::Count() const { return rs_->FieldCount(); }
Field Fields::Item(const std::string& name) const { return rs_->GetField(name); }
Field Fields::Item(long index) const { return rs_->GetField(index); }

const ColumnInfo& Field::Info() const {
  rs_->RequireOpen();
  return rs_->data_->columns[index_];
}

std::string Field::Name() const { return Info().name; }
int Field::Type() const { return Info().adoType; }
long Field::DefinedSize() const { return Info().definedSize; }

const com::Variant* Field::Pending() const {
  rs_->RequireOpen();
  if (rs_->editMode_ == adEditNone) return nullptr;
  if (rs_->changed_[index_]) return &rs_->buffer_[index_];
  static const com::Variant kNull = com::Variant::Null();  // a new row's field not assigned
  return rs_->editMode_ == adEditAdd ? &kNull : nullptr;
}

com::Variant Field::Value() const {
  if (const com::Variant* pending = Pending()) return *pending;
  return rs_->data_->Value(rs_->CurrentIndex(), index_);
}

bool Field::TextView(std::string_view& text) const {
  if (const com::Variant* pending = Pending()) {
    if (!pending->IsString()) return false;
    text = pending->StrRef();
    return true;
  }
  const RowStore& store = *rs_->data_->values;
  const size_t row = rs_->CurrentIndex(), col = index_ + rs_->data_->offset;
  if (store.TypeAt(row, col) != com::VarType::String) return false;
  text = store.TextAt(row, col);
  return true;
}

com::VarType Field::TypeAndNumber(double& number) const {
  if (const com::Variant* pending = Pending()) {
    number = pending->IsNull() || pending->IsString() ? 0 : pending->NumRaw();
    return pending->Type();
  }
  const RowStore& store = *rs_->data_->values;
  const size_t row = rs_->CurrentIndex(), col = index_ + rs_->data_->offset;
  number = store.NumberAt(row, col);
  return store.TypeAt(row, col);
}

com::VarType Field::TypeTextAndNumber(std::string_view& text, double& number) const {
  if (const com::Variant* pending = Pending()) {
    if (pending->IsString()) text = pending->StrRef();
    number = pending->IsNull() || pending->IsString() ? 0 : pending->NumRaw();
    return pending->Type();
  }
  const RowStore& store = *rs_->data_->values;
  const size_t row = rs_->CurrentIndex(), col = index_ + rs_->data_->offset;
  const com::VarType type = store.TypeAt(row, col);
  if (type == com::VarType::String) text = store.TextAt(row, col);
  number = store.NumberAt(row, col);
  return type;
}

com::Variant Field::OriginalValue() const {
  rs_->RequireOpen();
  return rs_->data_->Value(rs_->CurrentIndex(), index_);
}

long Field::ActualSize() const {
  com::Variant v = Value();
  if (v.IsNull() || v.IsEmpty()) return 0;
  if (v.IsString()) return com::utf8::Count(v.StrRef());
  long size = Info().definedSize;
  return size > 0 ? size : 8;
}

void Field::SetValue(const com::Variant& value) {
  if (!rs_->Updatable()) com::Raise(kErrNotUpdatable, com::Message("Norv.db.3251", "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."), kSource);
  if (!rs_->data_->base[index_]) com::Raise(kErrNotUpdatable, com::Message("Norv.db.3251.field", "Field '{0}' cannot be updated.", {Info().name}), kSource);
  if (rs_->editMode_ == adEditNone) rs_->BeginEdit();
  ValueKind kind = rs_->data_->kinds[index_];
  const com::VarType type = value.Type();
  // A number into a number field, a text into a text field: kept as it is (CoerceTo would give it
  // back), into the buffer's own storage.
  const bool number = type == com::VarType::Integer || type == com::VarType::Long || type == com::VarType::Double ||
                      type == com::VarType::Currency || type == com::VarType::Date;
  const bool asItIs = value.IsString() ? kind == ValueKind::String || kind == ValueKind::ByValue
                                       : number && (kind == ValueKind::ByValue || kind == ValueKind::Double ||
                                                    kind == ValueKind::Long || kind == ValueKind::Integer);
  if (asItIs)
    rs_->buffer_[index_] = value;
  else
    rs_->buffer_[index_] = CoerceTo(kind, value);
  rs_->changed_[index_] = true;
}

}  // namespace db
