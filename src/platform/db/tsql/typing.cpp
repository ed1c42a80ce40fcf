// Types of expressions as SQL Server gives them: data type precedence (datetime, smalldatetime,
// date, float, decimal, money, bigint, int, smallint, tinyint, bit, the texts: nvarchar, nchar,
// varchar, char, lowest last), the precision and scale of decimal results, and what each type does
// to a value.
#include "platform/db/tsql/typing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {
namespace {

// SQL Server allows a decimal no more digits than this. Results that come out longer are brought
// back to it by giving up places, here and in Combine's sums.
constexpr int kMaxPrecision = 38;

// Only the order of these numbers matters: Combine takes the operand with the higher one as the
// type of a mixed pair. Text sits below every number and the numbers below every date, so int
// beside money gives money, and int beside datetime gives datetime.
int Rank(SqlType::Kind k) {
  switch (k) {
    case SqlType::Text: return 1;
    case SqlType::Bit: return 2;
    case SqlType::TinyInt: return 3;
    case SqlType::SmallInt: return 4;
    case SqlType::Int: return 5;
    case SqlType::BigInt: return 6;
    case SqlType::Money: return 7;
    case SqlType::Decimal: return 8;
    case SqlType::Float: return 9;
    case SqlType::Date: return 10;
    case SqlType::SmallDateTime: return 11;
    case SqlType::DateTime: return 12;
    default: return 0;
  }
}

// A text of kind `kind` (see SqlType::text) of `length` characters (0: not known).
SqlType TextOf(char kind, int length = 0) { return {SqlType::Text, length, 0, kind}; }
// The varying kind of a text's kind: nchar's nvarchar, char's varchar.
char Varying(char kind) { return kind == 'C' ? 'n' : kind == 'c' ? 'v' : kind; }
// Of two texts' kinds, the one SQL Server converts the other to: nvarchar, nchar, varchar, char.
char HigherText(char a, char b) {
  // One unknown kind makes the result unknown, since the other kind alone does not tell what the
  // pair converts to.
  if (!a || !b) return 0;
  auto rank = [](char k) { return k == 'n' ? 4 : k == 'C' ? 3 : k == 'v' ? 2 : 1; };
  // On a tie `a` wins, which changes nothing because equal ranks are equal kinds. char beside
  // varchar gives varchar, and char beside nchar gives nchar.
  const char high = rank(a) >= rank(b) ? a : b, low = high == a ? b : a;
  // a fixed length is kept only where both are fixed: nchar beside varchar is nvarchar
  if (high == 'C' && low == 'v') return 'n';
  return high;
}

// A number of another exact type as the decimal it converts to: an int literal by its digits.
SqlType AsDecimal(const SqlType& t) {
  // An int literal counts only its own digits, which keeps results narrow: 3 becomes decimal(1,0),
  // while an int column becomes decimal(10,0).
  switch (t.kind) {
    case SqlType::Int: return {SqlType::Decimal, t.precision > 0 ? t.precision : 10, 0};
    case SqlType::BigInt: return {SqlType::Decimal, 19, 0};
    case SqlType::SmallInt: return {SqlType::Decimal, 5, 0};
    case SqlType::TinyInt: return {SqlType::Decimal, 3, 0};
    case SqlType::Money: return {SqlType::Decimal, 19, 4};
    // A type with no decimal form here (bit, float, a text, a date) comes back unchanged, so a
    // caller that needs a decimal has to check the kind.
    default: return t;
  }
}

// A result past 38 digits keeps its integral part and gives up places.
SqlType Decimal(int p, int s, bool product) {
  // `p` and `s` are the digits and places before any limit. A product or quotient keeps at least
  // min(s, 6) places even at the cost of integral digits: decimal(30,10) * decimal(10,5) asks for
  // (41,15), has 26 integral digits and becomes (38,12); decimal(20,4) * decimal(20,4) asks for
  // (41,8), has 33 and becomes (38,6). Other results may lose all their places.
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
  // Other types pass through as they are, so bigint stays bigint and money stays money. Decimals
  // do not reach this, as TermReader::Read widens them itself.
  return a.kind == SqlType::SmallInt || a.kind == SqlType::TinyInt ? SqlType{SqlType::Int, 0, 0} : a;
}

// A decimal of more digits than a double keeps (see typing.h's 'J').
bool Wide(const SqlType& t) { return t.kind == SqlType::Decimal && t.precision > 15; }

// The checks run from special to general, and their order matters: 'w' and 'j' first as they
// accept Unknown, then 'v' and 'h' as they accept texts, then texts and dates are settled, so that
// the arithmetic below sees only numbers.
SqlType Combine(char op, const SqlType& a, const SqlType& b) {
  // the conditions of a decimal's digits (see typing.h's 'w' and 'j')
  if (op == 'w') return Wide(a) ? a : b;
  // Here `b` is only a condition and `a` the answer, so an `a` of any type can come back, while a
  // narrow or unknown `b` gives Unknown.
  if (op == 'j') return Wide(b) ? a : SqlType{};
  if (a.kind == SqlType::Unknown || b.kind == SqlType::Unknown) return {};
  if (op == 'v') {
    // a value of type b under type a: a text converts to a number, a text or a number to a date
    const bool converts = (b.kind == SqlType::Text && (a.Number() || a.Dated()) && a.kind != SqlType::Bit) ||
                          (b.Number() && a.Dated());
    // Unknown means that no conversion is needed or none is known, so an int under an int gives
    // Unknown as well as a text under a bit.
    return converts ? a : SqlType{};
  }
  if (op == 'h') {
    // With both sides of one kind `high` is `a`. That is harmless, because what differs within a
    // kind (a text's length, a decimal's digits) is worked out from both sides below.
    const SqlType& high = Rank(a.kind) >= Rank(b.kind) ? a : b;
    if (a.kind == SqlType::Text && b.kind == SqlType::Text) {
      // the higher kind, as long as the longer of the two (not known where either is not)
      return TextOf(HigherText(a.text, b.text), a.precision > 0 && b.precision > 0 ? std::max(a.precision, b.precision) : 0);
    }
    // The digits of an int literal are dropped here: a choice between 1 and 200 is a plain int, as
    // neither literal's length describes the result.
    if (high.kind != SqlType::Decimal) return {high.kind, 0, 0};
    const SqlType x = AsDecimal(a), y = AsDecimal(b);
    // `high` is a decimal at this point, so the side that did not convert is a text or a bit, and
    // the decimal stands as it is.
    if (x.kind != SqlType::Decimal || y.kind != SqlType::Decimal) return high;
    // The result has room for the larger integral part and the larger scale: int beside
    // decimal(5,2) takes 10 integral digits and 2 places, decimal(12,2).
    const int s = std::max(x.scale, y.scale);
    return Decimal(std::max(x.precision - x.scale, y.precision - y.scale) + s, s, false);
  }
  // a text among numbers takes its value's part at run time
  if (a.kind == SqlType::Text || b.kind == SqlType::Text) return {};
  if (a.Dated() || b.Dated()) {
    // a number added to or taken from a datetime or smalldatetime counts days (a date takes none);
    // two of them add as their days since 1900-01-01
    if ((op != '+' && op != '-') || a.kind == SqlType::Date || b.kind == SqlType::Date) return {};
    // The higher of the two also serves a number beside a date, since dates outrank numbers:
    // smalldatetime + 1 stays smalldatetime, and datetime - smalldatetime is datetime.
    return {Rank(a.kind) >= Rank(b.kind) ? a.kind : b.kind, 0, 0};
  }
  if (a.kind == SqlType::Bit && b.kind == SqlType::Bit) return {};
  // Float takes in every other number, so this must come before the decimal rules, which have no
  // digits to give it.
  if (a.kind == SqlType::Float || b.kind == SqlType::Float) return {SqlType::Float, 0, 0};
  if (a.kind != SqlType::Decimal && b.kind != SqlType::Decimal) {
    // Without a decimal the operator does not matter and the higher type is the result: smallint +
    // tinyint is smallint, int * money is money. The literal's digits are dropped, so a later step
    // treats the result as a full int.
    return {std::max(a.kind, b.kind, [](auto l, auto r) { return Rank(l) < Rank(r); }), 0, 0};
  }
  // From here at least one side is a decimal, and the result's digits follow from the operator and
  // both sides' digits and places.
  const SqlType x = AsDecimal(a), y = AsDecimal(b);
  const int p1 = x.precision, s1 = x.scale, p2 = y.precision, s2 = y.scale;
  switch (op) {
    case '+':
    case '-': {
      // past 38 digits the integral part keeps its max(p1 - s1, p2 - s2) digits, the places give way
      const int s = std::max(s1, s2), integral = std::max(p1 - s1, p2 - s2);
      // Decimal() would count the extra digit for the carry as integral and take a place for it.
      // For decimal(38,10) + decimal(38,10) there are 28 integral digits, so this line gives
      // (38,10) where Decimal(39, 10, false) would give (38,9).
      if (s + integral + 1 > kMaxPrecision) return {SqlType::Decimal, kMaxPrecision, std::max(0, std::min(s, kMaxPrecision - integral))};
      return Decimal(s + integral + 1, s, false);
    }
    // decimal(10,2) * decimal(5,1) is decimal(16,3).
    case '*': return Decimal(p1 + p2 + 1, s1 + s2, true);
    case '/': {
      // A quotient has at least six places before the limit of 38 digits: decimal(10,2) / 3, with
      // the literal as decimal(1,0), has max(6, 2 + 1 + 1) = 6 places and 8 integral digits,
      // decimal(14,6).
      const int s = std::max(6, s1 + p2 + 1);
      return Decimal(p1 - s1 + s2 + s, s, true);
    }
    case '%': {
      // A remainder is smaller than its divisor and no larger than its dividend, so the smaller
      // integral part is enough: decimal(10,2) % decimal(5,3) is decimal(5,3).
      const int s = std::max(s1, s2);
      return Decimal(std::min(p1 - s1, p2 - s2) + s, s, false);
    }
    default: return {};
  }
}

// The type of the function `fn` (see typing.h's 'u') of a value of type `t`.
SqlType Function(char fn, SqlType t) {
  // These three come first because they accept values that are not numbers; the functions of the
  // second switch give Unknown for those.
  switch (fn) {
    // A char(10) gives a varchar(10) here, since a text function's result is no longer padded to a
    // fixed length.
    case 't': return TextOf(t.kind == SqlType::Text ? Varying(t.text) : 0, t.kind == SqlType::Text ? t.precision : 0);
    case 'l': return TextOf(t.kind == SqlType::Text ? Varying(t.text) : 0);
    case 'd': return t.Dated() ? SqlType{t.kind, 0, 0} : SqlType{SqlType::DateTime, 0, 0};
    default: break;
  }
  if (!t.Number()) return {};
  if (t.kind == SqlType::Int) t.precision = 0;  // a literal's digits no longer matter
  switch (fn) {
    case 'w':  // floor and ceiling: a decimal without places
      if (t.kind == SqlType::Decimal) t.scale = 0;
      break;
    case 'p':  // power: a decimal of the most digits, a smaller integer an int
      // The scale stays, so the power of a decimal(5,2) is decimal(38,2).
      if (t.kind == SqlType::Decimal) t.precision = kMaxPrecision;
      if (t.kind == SqlType::SmallInt || t.kind == SqlType::TinyInt) t = {SqlType::Int, 0, 0};
      break;
    case 'r':  // round: a smaller integer an int
      if (t.kind == SqlType::SmallInt || t.kind == SqlType::TinyInt) t = {SqlType::Int, 0, 0};
      break;
    case 'g':  // sign: a smaller integer an int, a decimal without places
      if (t.kind == SqlType::SmallInt || t.kind == SqlType::TinyInt) t = {SqlType::Int, 0, 0};
      if (t.kind == SqlType::Decimal) t.scale = 0;
      break;
    default: break;
  }
  // The smaller integers were widened above where the function asks for it, but a bit has no rule
  // here and is left untyped.
  if (t.kind == SqlType::Bit) return {};
  return t;
}

// Reads a term in prefix order with a single cursor: each Read takes exactly one whole term and
// leaves `at_` at the start of the next, so operands need no brackets. It keeps only a view and a
// reference, so the term's text and the column typer must outlive it.
class TermReader {
 public:
  TermReader(std::string_view term, const ColumnTyper& columnType)
      : s_(term), columnType_(columnType) {}

  SqlType Read() {
    // A term that ends early or nests more than 400 levels is Unknown rather than an error, and
    // the limit keeps the recursion from using up the stack.
    if (at_ >= s_.size() || ++depth_ > 400) return {};
    const char kind = s_[at_++];
    SqlType t;
    switch (kind) {
      case 'k': t = Known(); break;
      case 'c': {
        const size_t end = s_.find(';', at_);
        if (end == std::string_view::npos) return {};
        // Without a typer the column is Unknown, but the cursor still moves past its name, so that
        // the operand after it is read from the right place.
        if (columnType_) t = columnType_(std::string(s_.substr(at_, end - at_)));
        at_ = end + 1;
        break;
      }
      case 'o': {
        if (at_ >= s_.size()) return {};
        const char op = s_[at_++];
        // The two reads must stay separate statements: each moves the cursor, and C++ does not fix
        // the order in which the arguments of one call are evaluated.
        const SqlType a = Read();
        const SqlType b = Read();
        t = Combine(op, a, b);
        break;
      }
      case 'u': {
        if (at_ >= s_.size()) return {};
        const char fn = s_[at_++];
        t = Read();
        t = Function(fn, t);
        break;
      }
      case 's':
      case 'a': {
        const SqlType a = Read();
        // An average has at least six places: avg of decimal(10,2) is decimal(38,6), while its sum
        // is decimal(38,2).
        const int scale = kind == 'a' ? std::max(a.scale, 6) : a.scale;
        t = a.kind == SqlType::Decimal ? SqlType{SqlType::Decimal, kMaxPrecision, scale} : Summed(a);
        // A sum or average of a text or a date has no type here; the 'Z' marker is what refuses it
        // with an error.
        if (t.kind != SqlType::Unknown && !t.Number()) t = {};
        break;
      }
      default: return {};
    }
    --depth_;
    return t;
  }

 private:
  // Reads what KnownTerm writes, so a new type letter has to be added to both.
  SqlType Known() {
    const size_t end = s_.find(';', at_);
    if (end == std::string_view::npos || end == at_) return {};
    const std::string_view body = s_.substr(at_, end - at_);
    // The cursor passes the ';' before the letter is looked at, so an unknown type ("ku;") still
    // leaves the next term readable.
    at_ = end + 1;
    // Gives 0 for an empty text and for one with anything but digits, so "ki;" is an int of no
    // known digits. The bound on `n` is tested before each further digit, which keeps a long run
    // of digits from overflowing an int.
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
      case 'x': return {SqlType::Bit, 0, 0};
      case 'T': return {SqlType::DateTime, 0, 0};
      case 'S': return {SqlType::SmallDateTime, 0, 0};
      case 'A': return {SqlType::Date, 0, 0};
      case 't': {
        const char kind = body.size() > 1 ? body[1] : 0;
        if (kind != 'v' && kind != 'n' && kind != 'c' && kind != 'C') return TextOf(0);
        const int length = number(body.substr(2));
        // A fixed text has at least one character, so "ktc;" is read as char(1); a varying one
        // keeps 0 for a length that is not known.
        return TextOf(kind, kind == 'c' || kind == 'C' ? std::max(1, length) : length);
      }
      case 'd': {
        const size_t comma = body.find(',');
        if (comma == std::string_view::npos) return {};
        // For "d18,4" the comma is at 3, so the precision is the two characters from 1 and the
        // scale is what follows the comma.
        return {SqlType::Decimal, number(body.substr(1, comma - 1)), number(body.substr(comma + 1))};
      }
      default: return {};
    }
  }

  std::string_view s_;
  const ColumnTyper& columnType_;
  size_t at_ = 0;
  // Counts the nested calls of Read, not the terms read: it goes down again after each term that
  // was read to its end.
  int depth_ = 0;
};

// The mark is one character and may occur several times in the text. The search goes on behind the
// inserted text, so a replacement that held the mark itself could not make the loop run forever.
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
  // Texts are recognised here by parts of their names, before StoreTypeOf, because the kind and
  // length of a text matter to SqlType.
  if (t.find("char") != std::string::npos || t.find("text") != std::string::npos || t == "sysname") {
    auto starts = [&](const char* p) { return t.rfind(p, 0) == 0; };
    const bool national = starts("n") || t == "sysname";
    const size_t open = t.find('(');
    // std::atoi stops at the first character that is no digit, so "(20)" gives 20 and "(max)"
    // gives 0, which stands for no known length.
    const int length = open == std::string::npos ? 0 : std::atoi(t.c_str() + open + 1);
    if (starts("char") || starts("nchar") || starts("character")) {
      // char(n): n characters whatever the value; char alone one
      if (open == std::string::npos) return TextOf(national ? 'C' : 'c', 1);
      if (length > 0) return TextOf(national ? 'C' : 'c', length);
    }
    // sysname is nvarchar(128); a varchar(max), a text or an ntext has no length to keep to
    return TextOf(national ? 'n' : 'v', t == "sysname" ? 128 : std::max(0, std::min(length, 8000)));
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
    case StoreType::Bit: return {SqlType::Bit, 0, 0};
    case StoreType::DateTime: return {SqlType::DateTime, 0, 0};
    case StoreType::SmallDateTime: return {SqlType::SmallDateTime, 0, 0};
    case StoreType::Date: return {SqlType::Date, 0, 0};
    // A declaration outside these types stays untyped, and what depends on the type is then left
    // out.
    default: return {};
  }
}

std::string DeclaredName(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text: {
      if (t.text == 'c' || t.text == 'C') {
        return std::string(t.text == 'C' ? "nchar(" : "char(") + std::to_string(t.precision) + ")";
      }
      // A text of no known kind is declared nvarchar too, the kind that can hold any character.
      const std::string name = t.text == 'v' ? "varchar" : "nvarchar";
      return t.precision > 0 ? name + "(" + std::to_string(t.precision) + ")" : name;
    }
    case SqlType::Bit: return "bit";
    case SqlType::DateTime: return "datetime";
    case SqlType::SmallDateTime: return "smalldatetime";
    case SqlType::Date: return "date";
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

// The inverse of TermReader::Known: a type written here is read back with the same kind, digits
// and length, so the literal 123 travels as "ki3;" and still counts as decimal(3,0) beside a
// decimal.
std::string KnownTerm(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text:
      if (!t.text) return "kt;";
      return std::string("kt") + t.text + (t.precision > 0 ? std::to_string(t.precision) : "") + ";";
    case SqlType::Bit: return "kx;";
    case SqlType::DateTime: return "kT;";
    case SqlType::SmallDateTime: return "kS;";
    case SqlType::Date: return "kA;";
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

// The name is written as it stands and ends at the next ';', so it must already be in lower case,
// the form in which the column typer receives it.
std::string ColumnTerm(const std::string& lowerName) {
  // a name that would end the term early is not typed
  if (lowerName.find_first_of(";\x01\x02\x03\x04\x05") != std::string::npos) return UnknownTerm();
  return "c" + lowerName + ";";
}

std::string OpTerm(char op, const std::string& a, const std::string& b) {
  // An operand known to be untyped makes the whole term "ku;" at once, so terms do not grow for
  // nothing. A column whose type turns out to be unknown is caught later, in Combine.
  if (a == UnknownTerm() || b == UnknownTerm()) return UnknownTerm();
  // a text among numbers takes its value's part at run time (see Combine)
  if (op != 'h' && op != 'v' && (a.rfind("kt", 0) == 0 || b.rfind("kt", 0) == 0)) return UnknownTerm();
  return std::string("o") + op + a + b;
}

std::string FunctionTerm(char fn, const std::string& a) {
  if (a == UnknownTerm()) return UnknownTerm();
  return std::string("u") + fn + a;
}

// Lets a caller tell a term that needs the schema from one that can be resolved at once. It walks
// the term without building types and stops at the first column, so a column's name is never
// scanned for further terms.
bool TermNamesColumns(std::string_view term) {
  // a 'c' where a term starts: after "o" and its operator, after 's'/'a', or first
  for (size_t i = 0; i < term.size(); ++i) {
    const char c = term[i];
    if (c == 'c') return true;
    if (c == 'k') {
      // A known type's letters are skipped up to its ';', because they can hold a 'c' that names
      // no column, as in "ktc4;".
      i = term.find(';', i);
      if (i == std::string_view::npos) return false;
    } else if (c == 'o' || c == 'u') {
      ++i;  // the operator or function
    }
  }
  return false;
}

// Only the first whole term is read; whatever follows it is ignored.
SqlType TypeOfTerm(std::string_view term, const ColumnTyper& columnType) {
  return TermReader(term, columnType).Read();
}

long long TypedCode(char op, const SqlType& t) {
  if (t.Exact()) {
    // A money SqlType carries scale 0, so its four places have to be supplied wherever a scale is
    // needed, here and in ValueCode and TypedChoice.
    const int scale = t.kind == SqlType::Money ? 4 : t.scale;
    // The scale is added to the base of the code: a quotient of decimal(14,6) is 2006, a money
    // product 1004. A '%' gets 0 here, and TypedChoice's 'E' makes its code itself.
    if (op == '/') return kCutTo + scale;
    if (op == '*' || op == '+' || op == '-') return kRoundTo + scale;
    return 0;
  }
  // Integer quotients and remainders have no code here; only sums, differences and products are
  // checked against the type's range.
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
  // The table must stay in the order of the range codes, as the code is the index: 3003 - 3001 = 2
  // is smallint. It is static, so the pointers stay valid, and 'B' in TypedChoice turns one back
  // into its code by its position.
  return code >= kIntRange && code <= kTinyIntRange ? &kRanges[code - kIntRange] : nullptr;
}

long long ValueCode(const SqlType& t) {
  if (t.Exact()) return kRoundTo + (t.kind == SqlType::Money ? 4 : t.scale);
  // The plain base means no places: an integer's value is cut to a whole number.
  if (t.Integer()) return kCutTo;
  return 0;
}

long long LengthCode(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text:
      // Fixed sizes are ten times their bytes, which keeps them apart from the codes 1 and 2 of
      // the varying texts: char(4) is 40, and nchar(4), with two bytes a character, is 80.
      if (t.text == 'c') return 10LL * t.precision;
      if (t.text == 'C') return 20LL * t.precision;
      return t.text == 'v' ? 1 : t.text == 'n' ? 2 : 0;
    case SqlType::BigInt:
    case SqlType::Money:
    case SqlType::Float: return 80;
    // A decimal's size depends on its precision alone, 5, 9, 13 or 17 bytes: decimal(18,4) gives
    // 90. VariantProperty has the same steps, and the two must agree.
    case SqlType::Decimal: return t.precision <= 9 ? 50 : t.precision <= 19 ? 90 : t.precision <= 28 ? 130 : 170;
    case SqlType::SmallInt: return 20;
    case SqlType::TinyInt:
    case SqlType::Bit: return 10;
    case SqlType::DateTime: return 80;
    case SqlType::SmallDateTime: return 40;
    case SqlType::Date: return 30;
    default: return 0;  // an int is counted by its value, as it always was
  }
}

long long TextCode(const SqlType& t) {
  if (t.kind == SqlType::Money) return kTextMoney;
  // The 1 keeps a decimal without places apart from 0, which means no code; with at most 38 places
  // the code stays below kTextMoney. decimal(18,4) gives 5.
  if (t.kind == SqlType::Decimal) return 1 + t.scale;
  if (t.kind == SqlType::Float) return kTextFloat;
  if (t.Moment()) return kTextDateTime;
  if (t.kind == SqlType::Date) return kTextDate;
  return 0;
}

std::string VariantProperty(char property, const SqlType& t) {
  // A text needs both its kind and its length, since its base type and its size in bytes are told
  // from them.
  if (t.kind == SqlType::Unknown || (t.kind == SqlType::Text && (!t.text || t.precision <= 0))) return "";
  int precision = 0, scale = 0, bytes = 0;
  std::string base;
  switch (t.kind) {
    case SqlType::Int: base = "int", precision = 10, bytes = 4; break;
    case SqlType::BigInt: base = "bigint", precision = 19, bytes = 8; break;
    case SqlType::SmallInt: base = "smallint", precision = 5, bytes = 2; break;
    case SqlType::TinyInt: base = "tinyint", precision = 3, bytes = 1; break;
    case SqlType::Bit: base = "bit", precision = 1, bytes = 1; break;
    case SqlType::Money: base = "money", precision = 19, scale = 4, bytes = 8; break;
    case SqlType::Decimal:
      base = "decimal", precision = t.precision, scale = t.scale;
      bytes = t.precision <= 9 ? 5 : t.precision <= 19 ? 9 : t.precision <= 28 ? 13 : 17;
      break;
    case SqlType::Float: base = "float", precision = 53, bytes = 8; break;
    case SqlType::DateTime: base = "datetime", precision = 23, scale = 3, bytes = 8; break;
    case SqlType::SmallDateTime: base = "smalldatetime", precision = 16, bytes = 4; break;
    case SqlType::Date: base = "date", precision = 10, bytes = 3; break;
    case SqlType::Text: {
      const bool national = t.text == 'n' || t.text == 'C';
      base = t.text == 'v' ? "varchar" : t.text == 'n' ? "nvarchar" : t.text == 'c' ? "char" : "nchar";
      // The length counts characters, so an nvarchar(8) has 16 bytes.
      bytes = t.precision * (national ? 2 : 1);
      break;
    }
    default: return "";
  }
  switch (property) {
    // The base type is a text and is quoted for SQL, while the other properties are plain numbers.
    case 'b': return "'" + base + "'";
    case 'p': return std::to_string(precision);
    case 's': return std::to_string(scale);
    case 'm': return std::to_string(bytes);
    default: return "";
  }
}

long long RoundCode(const SqlType& t) {
  if (t.Integer()) return t.kind == SqlType::BigInt ? kBigIntRange : kIntRange;
  // Precision and scale share one number, two decimal digits for the scale: decimal(38,4) is 10000
  // + 3800 + 4 = 13804.
  if (t.kind == SqlType::Decimal) return kDecimalRange + t.precision * 100 + t.scale;
  return 0;
}

// Unlike RoundCode, which widens the smaller integers to int's range, this keeps each integer type
// to its own bounds.
const IntegerRange* OwnRange(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Int: return RangeOfCode(kIntRange);
    case SqlType::BigInt: return RangeOfCode(kBigIntRange);
    case SqlType::SmallInt: return RangeOfCode(kSmallIntRange);
    case SqlType::TinyInt: return RangeOfCode(kTinyIntRange);
    default: return nullptr;
  }
}

std::string_view MarkerTerm(std::string_view purposeAndTerm) {
  // These purposes have a second character before the term. The list must match the cases of
  // TypedChoice that read purposeAndTerm[1]; a purpose missing here would have that character read
  // as the start of its term.
  const bool withOp = !purposeAndTerm.empty() && (purposeAndTerm[0] == 'W' || purposeAndTerm[0] == 'R' ||
                                                  purposeAndTerm[0] == 'E' || purposeAndTerm[0] == 'Z' ||
                                                  purposeAndTerm[0] == 'C' || purposeAndTerm[0] == 'D');
  // The offset is held to the length, because substr throws when it starts past the end; a marker
  // cut short gives an empty term, which reads as Unknown.
  return purposeAndTerm.substr(std::min<size_t>(purposeAndTerm.size(), withOp ? 2 : 1));
}

// `t` is the type the caller already found for the marker's term, so only the purpose and its
// second character are read here. Both texts come ready made, and `no` is the answer for an empty
// marker or an unknown purpose.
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
      // TypedCode has no code for '%', so the remainder is given one that rounds to its scale:
      // decimal(5,3) gives 1003.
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
    case 'U':
      return t.Number() ? yes : no;
    case 'J':
      return Wide(t) ? yes : no;
    case 'H':
      return t.Dated() ? yes : no;
    case 'D': {
      // the conversion's call around the value: its opening ('o') or its close ('c')
      const bool open = purposeAndTerm.size() > 1 && purposeAndTerm[1] == 'o';
      std::string call;
      if (t.Integer()) call = open ? "tsql_to_int(" : ", '" + DeclaredName(t) + "')";
      else if (t.kind == SqlType::Money) call = open ? "tsql_store(" : ", " + std::to_string(StoreCode(StoreTypeOf("money"))) + ")";
      else if (t.kind == SqlType::Decimal) call = open ? "tsql_to_decimal(" : ", 38, " + std::to_string(t.scale) + ")";
      else if (t.kind == SqlType::Float) call = open ? "tsql_to_float(" : ")";
      else if (t.Dated()) call = open ? "tsql_to_datetime(" : ", NULL)";
      // Types without a conversion, a text, a bit and Unknown, leave `call` empty, so both halves
      // fall back to `no` together.
      return call.empty() ? no : WithCode(yes, call);
    }
    case 'C': {
      const std::string value = purposeAndTerm.size() > 1 ? VariantProperty(purposeAndTerm[1], t) : "";
      return value.empty() ? no : WithCode(yes, value);
    }
    case 'G':
      return t.Moment() ? WithCode(yes, t.kind == SqlType::SmallDateTime ? kSmallDateTimeCode : kDateTimeCode) : no;
    case 'B': {
      const IntegerRange* range = OwnRange(t);
      // OwnRange points into the table of RangeOfCode, so the distance from its first entry gives
      // the code back: smallint is 3001 + 2 = 3003.
      return range ? WithCode(yes, kIntRange + (range - RangeOfCode(kIntRange))) : no;
    }
    case 'O': {
      const long long code = RoundCode(t);
      return code ? WithCode(yes, code) : no;
    }
    case 'Z': {
      // an aggregate that adds takes numbers only, as SQL Server refuses it when it compiles
      if (t.kind == SqlType::Unknown || t.Number()) return no;
      const bool text = t.kind == SqlType::Text;
      // A text is named without its length, so a varchar(10) appears as varchar in the message; a
      // text of no known kind appears as nvarchar.
      const std::string name = !text ? DeclaredName(t)
                               : t.text == 'c' ? "char"
                               : t.text == 'C' ? "nchar"
                               : t.text == 'v' ? "varchar"
                                               : "nvarchar";
      const std::string fn = purposeAndTerm.size() > 1 && purposeAndTerm[1] == 'a' ? "avg" : "sum";
      // No return follows, so this case relies on Raise not coming back; otherwise control would
      // run on into 'M'.
      com::Raise(8117, "Operand data type " + name + " is invalid for " + fn + " operator.");
    }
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
