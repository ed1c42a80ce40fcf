// Types of expressions as SQL Server gives them: data type precedence (float, decimal, money,
// bigint, int, smallint, tinyint, text, lowest last), the precision and scale of decimal results, and what each type
// does to a value.
#include "platform/db/tsql/typing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/com/ascii.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {
namespace {

constexpr int kMaxPrecision = 38;

int Rank(SqlType::Kind k) {
  switch (k) {
    case SqlType::Text: return 1;
    case SqlType::TinyInt: return 2;
    case SqlType::SmallInt: return 3;
    case SqlType::Int: return 4;
    case SqlType::BigInt: return 5;
    case SqlType::Money: return 6;
    case SqlType::Decimal: return 7;
    case SqlType::Float: return 8;
    default: return 0;
  }
}

// A text of kind `kind` (see SqlType::text), not of a fixed length.
SqlType TextOf(char kind) { return {SqlType::Text, 0, 0, kind}; }
// The varying kind of a text's kind: nchar's nvarchar, char's varchar.
char Varying(char kind) { return kind == 'C' ? 'n' : kind == 'c' ? 'v' : kind; }

// A number of another exact type as the decimal it converts to: an int literal by its digits.
SqlType AsDecimal(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Int: return {SqlType::Decimal, t.precision > 0 ? t.precision : 10, 0};
    case SqlType::BigInt: return {SqlType::Decimal, 19, 0};
    case SqlType::SmallInt: return {SqlType::Decimal, 5, 0};
    case SqlType::TinyInt: return {SqlType::Decimal, 3, 0};
    case SqlType::Money: return {SqlType::Decimal, 19, 4};
    default: return t;
  }
}

// A result past 38 digits keeps its integral part and gives up places.
SqlType Decimal(int p, int s, bool product) {
  if (p > kMaxPrecision) {
    const int integral = p - s;
    if (product) s = integral <= 32 ? std::min(s, kMaxPrecision - integral) : std::min(s, 6);
    else s = std::max(0, std::min(s, kMaxPrecision - integral));
    p = kMaxPrecision;
  }
  return {SqlType::Decimal, p, s};
}

// The type of a sum or an average of an integer: smallint's and tinyint's are int's.
SqlType Summed(const SqlType& a) {
  return a.kind == SqlType::SmallInt || a.kind == SqlType::TinyInt ? SqlType{SqlType::Int, 0, 0} : a;
}

SqlType Combine(char op, const SqlType& a, const SqlType& b) {
  if (a.kind == SqlType::Unknown || b.kind == SqlType::Unknown) return {};
  if (op == 'h') {
    const SqlType& high = Rank(a.kind) >= Rank(b.kind) ? a : b;
    if (a.kind == SqlType::Text && b.kind == SqlType::Text) {
      // nvarchar over varchar; a fixed length is not kept
      if (!a.text || !b.text) return TextOf(0);
      return TextOf(Varying(a.text) == 'n' || Varying(b.text) == 'n' ? 'n' : 'v');
    }
    if (high.kind != SqlType::Decimal) return {high.kind, 0, 0};
    const SqlType x = AsDecimal(a), y = AsDecimal(b);
    if (x.kind != SqlType::Decimal || y.kind != SqlType::Decimal) return high;
    const int s = std::max(x.scale, y.scale);
    return Decimal(std::max(x.precision - x.scale, y.precision - y.scale) + s, s, false);
  }
  // a text among numbers takes its value's part at run time
  if (a.kind == SqlType::Text || b.kind == SqlType::Text) return {};
  if (a.kind == SqlType::Float || b.kind == SqlType::Float) return {SqlType::Float, 0, 0};
  if (a.kind != SqlType::Decimal && b.kind != SqlType::Decimal) {
    return {std::max(a.kind, b.kind, [](auto l, auto r) { return Rank(l) < Rank(r); }), 0, 0};
  }
  const SqlType x = AsDecimal(a), y = AsDecimal(b);
  const int p1 = x.precision, s1 = x.scale, p2 = y.precision, s2 = y.scale;
  switch (op) {
    case '+':
    case '-': {
      // past 38 digits the integral part keeps its max(p1 - s1, p2 - s2) digits, the places give way
      const int s = std::max(s1, s2), integral = std::max(p1 - s1, p2 - s2);
      if (s + integral + 1 > kMaxPrecision) return {SqlType::Decimal, kMaxPrecision, std::max(0, std::min(s, kMaxPrecision - integral))};
      return Decimal(s + integral + 1, s, false);
    }
    case '*': return Decimal(p1 + p2 + 1, s1 + s2, true);
    case '/': {
      const int s = std::max(6, s1 + p2 + 1);
      return Decimal(p1 - s1 + s2 + s, s, true);
    }
    case '%': {
      const int s = std::max(s1, s2);
      return Decimal(std::min(p1 - s1, p2 - s2) + s, s, false);
    }
    default: return {};
  }
}

class TermReader {
 public:
  TermReader(std::string_view term, const ColumnTyper& columnType)
      : s_(term), columnType_(columnType) {}

  SqlType Read() {
    if (at_ >= s_.size() || ++depth_ > 400) return {};
    const char kind = s_[at_++];
    SqlType t;
    switch (kind) {
      case 'k': t = Known(); break;
      case 'c': {
        const size_t end = s_.find(';', at_);
        if (end == std::string_view::npos) return {};
        if (columnType_) t = columnType_(std::string(s_.substr(at_, end - at_)));
        at_ = end + 1;
        break;
      }
      case 'o': {
        if (at_ >= s_.size()) return {};
        const char op = s_[at_++];
        const SqlType a = Read();
        const SqlType b = Read();
        t = Combine(op, a, b);
        break;
      }
      case 'u': {
        if (at_ >= s_.size()) return {};
        const char fn = s_[at_++];
        t = Read();
        // floor and ceiling give a decimal without places; power a decimal of the most digits
        if (t.kind == SqlType::Decimal && fn == 'w') t.scale = 0;
        else if (t.kind == SqlType::Decimal && fn == 'p') t.precision = kMaxPrecision;
        else if (t.kind == SqlType::Int) t.precision = 0;  // a literal's digits no longer matter
        if (fn == 't') t = TextOf(t.kind == SqlType::Text ? Varying(t.text) : 0);
        else if (t.kind == SqlType::Text) t = {};
        break;
      }
      case 's': {
        const SqlType a = Read();
        t = a.kind == SqlType::Decimal ? SqlType{SqlType::Decimal, kMaxPrecision, a.scale} : Summed(a);
        if (t.kind == SqlType::Text) t = {};
        break;
      }
      case 'a': {
        const SqlType a = Read();
        t = a.kind == SqlType::Decimal ? SqlType{SqlType::Decimal, kMaxPrecision, std::max(a.scale, 6)} : Summed(a);
        if (t.kind == SqlType::Text) t = {};
        break;
      }
      default: return {};
    }
    --depth_;
    return t;
  }

 private:
  SqlType Known() {
    const size_t end = s_.find(';', at_);
    if (end == std::string_view::npos || end == at_) return {};
    const std::string_view body = s_.substr(at_, end - at_);
    at_ = end + 1;
    auto number = [](std::string_view digits) {
      int n = 0;
      for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 1000) return 0;
        n = n * 10 + (c - '0');
      }
      return n;
    };
    switch (body[0]) {
      case 'i': return {SqlType::Int, number(body.substr(1)), 0};
      case 'b': return {SqlType::BigInt, 0, 0};
      case 's': return {SqlType::SmallInt, 0, 0};
      case 'y': return {SqlType::TinyInt, 0, 0};
      case 'm': return {SqlType::Money, 0, 0};
      case 'f': return {SqlType::Float, 0, 0};
      case 't': {
        const char kind = body.size() > 1 ? body[1] : 0;
        if (kind != 'v' && kind != 'n' && kind != 'c' && kind != 'C') return TextOf(0);
        return {SqlType::Text, kind == 'c' || kind == 'C' ? std::max(1, number(body.substr(2))) : 0, 0, kind};
      }
      case 'd': {
        const size_t comma = body.find(',');
        if (comma == std::string_view::npos) return {};
        return {SqlType::Decimal, number(body.substr(1, comma - 1)), number(body.substr(comma + 1))};
      }
      default: return {};
    }
  }

  std::string_view s_;
  const ColumnTyper& columnType_;
  size_t at_ = 0;
  int depth_ = 0;
};

std::string WithCode(std::string text, const std::string& n) {
  for (size_t p = text.find(kMarkScale); p != std::string::npos; p = text.find(kMarkScale, p + n.size())) {
    text.replace(p, 1, n);
  }
  return text;
}
std::string WithCode(std::string text, long long code) { return WithCode(std::move(text), std::to_string(code)); }

}  // namespace

SqlType SqlTypeOfDeclared(std::string_view declared) {
  const std::string t = com::AsciiLower(std::string(declared));
  if (t.find("char") != std::string::npos || t.find("text") != std::string::npos || t == "sysname") {
    auto starts = [&](const char* p) { return t.rfind(p, 0) == 0; };
    const bool national = starts("n") || t == "sysname";
    if (starts("char") || starts("nchar") || starts("character")) {
      // char(n): n characters whatever the value; char alone one
      const size_t open = t.find('(');
      const int length = open == std::string::npos ? 1 : std::atoi(t.c_str() + open + 1);
      if (length > 0) return {SqlType::Text, length, 0, national ? 'C' : 'c'};
    }
    return TextOf(national ? 'n' : 'v');
  }
  const StoreType s = StoreTypeOf(t);
  switch (s.kind) {
    case StoreType::Money:
    case StoreType::SmallMoney: return {SqlType::Money, 0, 0};
    case StoreType::Decimal: return {SqlType::Decimal, s.precision, s.scale};
    case StoreType::Int: return {SqlType::Int, 0, 0};
    case StoreType::SmallInt: return {SqlType::SmallInt, 0, 0};
    case StoreType::TinyInt: return {SqlType::TinyInt, 0, 0};
    case StoreType::BigInt: return {SqlType::BigInt, 0, 0};
    case StoreType::Float: return {SqlType::Float, 0, 0};
    default: return {};
  }
}

std::string DeclaredName(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text:
      if (t.text == 'c' || t.text == 'C') {
        return std::string(t.text == 'C' ? "nchar(" : "char(") + std::to_string(t.precision) + ")";
      }
      return t.text == 'v' ? "varchar" : "nvarchar";
    case SqlType::Int: return "int";
    case SqlType::BigInt: return "bigint";
    case SqlType::SmallInt: return "smallint";
    case SqlType::TinyInt: return "tinyint";
    case SqlType::Money: return "money";
    case SqlType::Decimal: return "decimal(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
    case SqlType::Float: return "float";
    default: return "";
  }
}

std::string KnownTerm(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text:
      if (t.text == 'c' || t.text == 'C') return std::string("kt") + t.text + std::to_string(t.precision) + ";";
      return t.text ? std::string("kt") + t.text + ";" : "kt;";
    case SqlType::Int: return t.precision > 0 ? "ki" + std::to_string(t.precision) + ";" : "ki;";
    case SqlType::BigInt: return "kb;";
    case SqlType::SmallInt: return "ks;";
    case SqlType::TinyInt: return "ky;";
    case SqlType::Money: return "km;";
    case SqlType::Decimal: return "kd" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ";";
    case SqlType::Float: return "kf;";
    default: return UnknownTerm();
  }
}

std::string ColumnTerm(const std::string& lowerName) {
  // a name that would end the term early is not typed
  if (lowerName.find_first_of(";\x01\x02\x03\x04\x05") != std::string::npos) return UnknownTerm();
  return "c" + lowerName + ";";
}

std::string OpTerm(char op, const std::string& a, const std::string& b) {
  if (a == UnknownTerm() || b == UnknownTerm()) return UnknownTerm();
  // a text among numbers takes its value's part at run time (see Combine)
  if (op != 'h' && (a.rfind("kt", 0) == 0 || b.rfind("kt", 0) == 0)) return UnknownTerm();
  return std::string("o") + op + a + b;
}

std::string FunctionTerm(char fn, const std::string& a) {
  if (a == UnknownTerm()) return UnknownTerm();
  return std::string("u") + fn + a;
}

bool TermNamesColumns(std::string_view term) {
  // a 'c' where a term starts: after "o" and its operator, after 's'/'a', or first
  for (size_t i = 0; i < term.size(); ++i) {
    const char c = term[i];
    if (c == 'c') return true;
    if (c == 'k') {
      i = term.find(';', i);
      if (i == std::string_view::npos) return false;
    } else if (c == 'o' || c == 'u') {
      ++i;  // the operator or function
    }
  }
  return false;
}

SqlType TypeOfTerm(std::string_view term, const ColumnTyper& columnType) {
  return TermReader(term, columnType).Read();
}

long long TypedCode(char op, const SqlType& t) {
  if (t.Exact()) {
    const int scale = t.kind == SqlType::Money ? 4 : t.scale;
    if (op == '/') return kCutTo + scale;
    if (op == '*' || op == '+' || op == '-') return kRoundTo + scale;
    return 0;
  }
  if (op == '+' || op == '-' || op == '*') {
    if (t.kind == SqlType::Int) return kIntRange;
    if (t.kind == SqlType::BigInt) return kBigIntRange;
    if (t.kind == SqlType::SmallInt) return kSmallIntRange;
    if (t.kind == SqlType::TinyInt) return kTinyIntRange;
  }
  return 0;
}

const IntegerRange* RangeOfCode(long long code) {
  static const IntegerRange kRanges[] = {{-2147483648.0, 2147483647.0, "int"},
                                         {-9223372036854775808.0, 9223372036854775807.0, "bigint"},
                                         {-32768.0, 32767.0, "smallint"},
                                         {0.0, 255.0, "tinyint"}};
  return code >= kIntRange && code <= kTinyIntRange ? &kRanges[code - kIntRange] : nullptr;
}

long long ValueCode(const SqlType& t) {
  if (t.Exact()) return kRoundTo + (t.kind == SqlType::Money ? 4 : t.scale);
  if (t.Integer()) return kCutTo;
  return 0;
}

long long LengthCode(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text:
      if (t.text == 'c') return 10LL * t.precision;
      if (t.text == 'C') return 20LL * t.precision;
      return t.text == 'v' ? 1 : t.text == 'n' ? 2 : 0;
    case SqlType::BigInt:
    case SqlType::Money:
    case SqlType::Float: return 80;
    case SqlType::Decimal: return t.precision <= 9 ? 50 : t.precision <= 19 ? 90 : t.precision <= 28 ? 130 : 170;
    case SqlType::SmallInt: return 20;
    case SqlType::TinyInt: return 10;
    default: return 0;  // an int is counted by its value, as it always was
  }
}

long long TextCode(const SqlType& t) {
  if (t.kind == SqlType::Money) return kTextMoney;
  if (t.kind == SqlType::Decimal) return 1 + t.scale;
  return 0;
}

std::string_view MarkerTerm(std::string_view purposeAndTerm) {
  const bool withOp = !purposeAndTerm.empty() && (purposeAndTerm[0] == 'W' || purposeAndTerm[0] == 'R' || purposeAndTerm[0] == 'E');
  return purposeAndTerm.substr(std::min<size_t>(purposeAndTerm.size(), withOp ? 2 : 1));
}

std::string TypedChoice(std::string_view purposeAndTerm, const SqlType& t, const std::string& yes,
                        const std::string& no) {
  if (purposeAndTerm.empty()) return no;
  switch (purposeAndTerm[0]) {
    case 'S':
      return t.Exact() ? WithCode(yes, t.kind == SqlType::Money ? 4 : t.scale) : no;
    case 'F':
      return t.Exact() || t.kind == SqlType::Float ? yes : no;
    case 'A':
    case 'I':
      return t.Integer() ? yes : no;
    case 'T':
      return t.kind == SqlType::Text ? yes : no;
    case 'W':
    case 'R': {
      const bool own = purposeAndTerm[0] == 'W' || !t.Exact();
      const long long code = own && purposeAndTerm.size() > 1 ? TypedCode(purposeAndTerm[1], t) : 0;
      return code ? WithCode(yes, code) : no;
    }
    case 'E': {
      // an exact result of * / %: tsql_exact with the result's code
      const long long code = t.Exact() && purposeAndTerm.size() > 1 ? TypedCode(purposeAndTerm[1], t) : 0;
      if (t.Exact() && purposeAndTerm.size() > 1 && purposeAndTerm[1] == '%') return WithCode(yes, kRoundTo + (t.kind == SqlType::Money ? 4 : t.scale));
      return code ? WithCode(yes, code) : no;
    }
    case 'Q':
      if (t.Exact()) return WithCode(yes, t.kind == SqlType::Money ? 4 : t.scale);
      return t.Integer() ? WithCode(yes, 0) : no;
    case 'N':
      if (!t.Integer()) return no;
      return WithCode(yes, t.kind == SqlType::BigInt ? kBigIntRange : kIntRange);
    case 'V': {
      const long long code = ValueCode(t);
      return code ? WithCode(yes, code) : no;
    }
    case 'K':
      return t.kind == SqlType::Unknown ? no : WithCode(yes, DeclaredName(t));
    case 'M':
      return t.Exact() ? WithCode(yes, DeclaredName(t)) : no;
    case 'L': {
      const long long code = LengthCode(t);
      return code ? WithCode(yes, code) : no;
    }
    case 'P':
      return t.kind == SqlType::Text && (t.text == 'c' || t.text == 'C') ? WithCode(yes, t.precision) : no;
    case 'X': {
      const long long code = TextCode(t);
      return code ? WithCode(yes, code) : no;
    }
    default:
      return no;
  }
}

}  // namespace db::tsql
