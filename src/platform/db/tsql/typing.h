// The SQL Server type of an expression, where the dialect keeps it: values are doubles, integers and
// texts in SQLite, so the type travels beside the translated text as a small term and decides what
// SQL Server's type would have done to the value (rounded a money product to four places, refused an
// int sum past its range, added a sum of amounts exactly, wrote a money as "10.00").
//
// A term names its leaves (a literal's, a variable's or a cast's type; a column, whose type only the
// schema knows) and how they combine, so the translator decides alone where no column is involved
// and the session decides, per database, where one is (a 'Y' type marker, see translate.h). A bare
// column is typed the same way: by the term of the derived table's column of its name
// (Step::derived), else by its table's declared type, a view's computed column by the type its
// text keeps (kViewTypes); a subquery's value by its column's term.
//
// Untyped on purpose (Unknown: the value is kept as SQLite computes it, by what it holds):
//   - a function of the database (dbo.f): its stand-in is registered without a result type;
//   - a text among numbers ('1' + 2) and a text joined with "+": whether "+" adds or joins is
//     decided by the values at run time, so neither the number's type nor the text's kind is known
//     before (datalength counts such a text as an nvarchar); where the chain has a text the
//     statement types, its operands of an integer type are marked for the run (tsql_add_typed), so
//     that a text converts to an int beside them, and its char(n) columns keep their blanks;
//   - a chain of more than 64 "+": its term would grow with every term of it (texts built by code,
//     not amounts);
//   - uniqueidentifier, and a union column with a star among its branches whose columns the text
//     does not tell (a base table's);
//   - smallmoney is money, real float and numeric decimal: their arithmetic is the wider type's;
//   - a column whose table the statement does not tell: a column is typed by the last derived
//     table of the statement with a column of that name (of that alias where the text qualifies
//     it), else by the tables its qualifier names (Step::owners), else, unqualified, by the
//     statement's tables that have it; a marker carries names only, and the session does not see
//     the scopes of the text it resolves, so where those tables declare it with two types (a
//     subquery's own column of a name its outer table has too) it is not typed;
//   - a variable the batch does not declare (a command's parameter): its type is the caller's;
//   - a view made without the dialect's comment of types (not by this translator): its computed
//     columns.
//
// Term grammar, one character of kind first:
//   'k' type ';'          a known type: "ki3;" an int literal of 3 digits, "ki;" an int, "kb;" bigint,
//                         "ks;" smallint, "ky;" tinyint, "km;" money, "kd18,4;" decimal(18,4), "kf;"
//                         float, "kx;" bit, "kT;" datetime, "kS;" smalldatetime, "kA;" date, "ku;"
//                         unknown; texts: "ktv10;" varchar(10), "ktn;" nvarchar of no known length,
//                         "ktc4;" char(4), "ktC4;" nchar(4), "kt;" a text of no known kind
//   'c' name ';'          a column (lower case, "qualifier.name" where the text qualifies it) of the
//                         statement's tables or derived tables
//   'o' op term term      arithmetic (+ - * / %) or 'h' (the higher of two types: coalesce, case,
//                         union branches; of two texts the longer) or 'v' (the first type where a
//                         value of the second converts to it: a text to a number or a date, a
//                         number to a date; unknown where nothing converts) or 'w' (the first where
//                         it is a decimal of more digits than a double keeps, else the second:
//                         either is one) or 'j' (the first where the second is one, else unknown)
//   'u' fn term           a function of the term's type: 'w' floor and ceiling (a decimal loses its
//                         places), 'p' power (a decimal gets 38 digits, a smaller integer is an int),
//                         'r' round (a smaller integer is an int), 'g' sign (and a decimal loses its
//                         places), 't' a text function (a text of the term's kind, not fixed, and
//                         length; of no known kind from another type), 'l' the same of no known
//                         length (replace, replicate), 'd' dateadd (a datetime of a text)
//   's' term, 'a' term    sum, avg
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace db::tsql {

struct SqlType {
  enum Kind { Unknown, Text, Int, BigInt, Money, Decimal, Float, SmallInt, TinyInt, Bit, DateTime, SmallDateTime, Date };
  Kind kind = Unknown;
  // Decimal; for an int literal the digits it has (0 for other ints); a text's length in characters
  // (0 where it is not known: a varchar(max), a text a function makes of no fixed length)
  int precision = 0;
  int scale = 0;      // Decimal
  // Text: 'v' varchar (and text), 'n' nvarchar (ntext, sysname), 'c' char and 'C' nchar of `precision`
  // characters; 0 a text of no known kind
  char text = 0;
  bool Exact() const { return kind == Money || kind == Decimal; }
  bool Integer() const { return kind == Int || kind == BigInt || kind == SmallInt || kind == TinyInt; }
  bool Number() const { return Exact() || Integer() || kind == Float || kind == Bit; }
  // datetime and smalldatetime, the types a number adds days to
  bool Moment() const { return kind == DateTime || kind == SmallDateTime; }
  bool Dated() const { return Moment() || kind == Date; }
};

// The declaration of type `t` ("money", "decimal(38,4)", "nvarchar(8)", "varchar" of no known
// length); "" for Unknown.
std::string DeclaredName(const SqlType& t);
// The type a declaration names ("money", "decimal(18,4)", "nvarchar(3)", "int"); Unknown for the rest.
SqlType SqlTypeOfDeclared(std::string_view declared);

std::string KnownTerm(const SqlType& t);
inline std::string UnknownTerm() { return "ku;"; }
std::string ColumnTerm(const std::string& lowerName);
std::string OpTerm(char op, const std::string& a, const std::string& b);
std::string FunctionTerm(char fn, const std::string& a);
inline std::string AggregateTerm(char aggregate, const std::string& a) { return std::string(1, aggregate) + a; }
bool TermNamesColumns(std::string_view term);

// The type of a term, columns' types given by `columnType` (Unknown where not known).
using ColumnTyper = std::function<SqlType(const std::string&)>;
SqlType TypeOfTerm(std::string_view term, const ColumnTyper& columnType);

// How a value of type `t` is kept after the operation `op` made it (tsql_typed's code): "0" nothing,
// else the code. Products and sums of exact types round to their scale, quotients are cut to it (as
// SQL Server divides decimals and money), integer results past their type's range are refused.
long long TypedCode(char op, const SqlType& t);
// The code that keeps a value computed as a double as type `t` holds it: an exact type's rounded
// to its scale, an integer's cut to a whole number; 0 for the others.
long long ValueCode(const SqlType& t);
// The code tsql_datalength counts the bytes of a value of type `t` by: 10 * n for n bytes whatever
// the value (char(n), nchar(n), the numbers of fixed size), 1 for a byte for each character of the
// code page and two for the others (varchar), 2 for two bytes a UTF-16 unit (nvarchar); 0 where the
// type is not known (counted by the value).
long long LengthCode(const SqlType& t);
// The code tsql_to_text writes a value of type `t` by: money with two places, a decimal with all
// of its own, a float with six significant digits (style 0), a datetime or smalldatetime in style 0
// ("Jan  1 2026 12:00AM"), a date as yyyy-mm-dd; 0 for the others.
long long TextCode(const SqlType& t);
// What sql_variant_property tells of a value of type `t` as a SQL literal: its 'b' BaseType,
// 'p' Precision, 's' Scale or 'm' MaxLength (in bytes); "" where the type is not known so far (a
// text of no known length).
std::string VariantProperty(char property, const SqlType& t);
// The code tsql_round keeps its result to (`t` its result's type): an integer's range (int's for
// the smaller integers), a decimal's precision and scale (kDecimalRange + 100 * p + s); 0 for none.
long long RoundCode(const SqlType& t);
// Codes of tsql_typed.
inline constexpr long long kRoundTo = 1000, kCutTo = 2000, kIntRange = 3001, kBigIntRange = 3002,
                            kSmallIntRange = 3003, kTinyIntRange = 3004;
inline constexpr long long kDecimalRange = 10000;
inline constexpr long long kTextMoney = 100, kTextFloat = 200, kTextDateTime = 300, kTextDate = 301;
// The codes of the two types a number adds days to (tsql_add_date, tsql_days): how a result is
// kept (datetime to 1/300 of a second, smalldatetime to the minute).
inline constexpr long long kDateTimeCode = 1, kSmallDateTimeCode = 2;
// The integer type a range code (kIntRange …) keeps its results to: its bounds and its name; null
// where `code` is no range code (bigint's bounds are a double's, as its results past them are).
struct IntegerRange {
  double lo, hi;
  const char* name;
};
const IntegerRange* RangeOfCode(long long code);
// The range of an integer type itself (smallint's, tinyint's); null for the other types.
const IntegerRange* OwnRange(const SqlType& t);

// What a 'Y' marker (name = purpose + term) becomes once the term's type is known:
//   'S' sum: `yes` with kMarkScale as the scale where the type is money or decimal, else `no`;
//   'A' avg: `yes` where the type is an integer, else `no`;
//   'F' fraction: `yes` where the type has decimals (money, decimal, float), else `no`;
//   'I' integer: `yes` where the type is an integer (bigint, int, smallint, tinyint), else `no`;
//   'T' text: `yes` where the type is a text, else `no`;
//   'W' + op: kMarkScale in `yes` as TypedCode (`no` where it is 0);
//   'R' + op: as 'W' where the type is not money or decimal, else `no` (a rounded sum, kRoundedSum,
//     rounds each of its values itself);
//   'V' value: kMarkScale in `yes` as ValueCode (`no` where it is 0);
//   'X' to text: kMarkScale in `yes` as TextCode (`no` where it is 0);
//   'L' length in bytes: kMarkScale in `yes` as LengthCode (`no` where it is 0);
//   'P' padded: kMarkScale in `yes` as the length of a char(n) or nchar(n) (`no` for other types);
//   'K' kept: kMarkScale in `yes` as the type's DeclaredName (`no` where it is Unknown): a column's
//     declaration (a view's, a select into's);
//   'M' exact: kMarkScale in `yes` as the DeclaredName of a money or decimal type (`no` for others);
//   'U' number: `yes` where the type is a number (bit among them), else `no`;
//   'J' digits: `yes` where the type is a decimal of more digits than a double keeps (more than
//     15), whose column holds a value a double does not give back as its digits, else `no`;
//   'H' dated: `yes` where the type is datetime, smalldatetime or date, else `no`;
//   'G' moment: kMarkScale in `yes` as kDateTimeCode or kSmallDateTimeCode where the type is one
//     of those two (the types a number adds days to), else `no`;
//   'D' + 'o' or 'c': kMarkScale in `yes` as the opening or the close of the call that converts a
//     value to the type (tsql_to_int( … , 'int'), tsql_store, tsql_to_decimal, tsql_to_float,
//     tsql_to_datetime), `no` for a type none converts to; its term is a 'v' (see 'o');
//   'B' bounded: kMarkScale in `yes` as the range code of an integer type's own range, else `no`;
//   'O' round: kMarkScale in `yes` as RoundCode (`no` where it is 0);
//   'C' + property: kMarkScale in `yes` as VariantProperty's literal (`no` where it has none);
//   'Z' + 's' or 'a': `no` where the type is a number or not known; another type (a text, a date,
//     a bit) is SQL Server's error 8117, an aggregate that adds only numbers.
//   'E' + op: kMarkScale in `yes` as the code of tsql_exact (rounded or cut to the scale) where the
//     type is money or decimal, else `no`;
//   'Q' scale: kMarkScale in `yes` as the places of a money, a decimal or an integer (0), else `no`;
//   'N' sum range: kMarkScale in `yes` as the range code (kIntRange, kBigIntRange) an integer's
//     sum is kept to, else `no`.
std::string TypedChoice(std::string_view purposeAndTerm, const SqlType& t, const std::string& yes,
                        const std::string& no);
// The term part of a 'Y' marker's name.
std::string_view MarkerTerm(std::string_view purposeAndTerm);

}  // namespace db::tsql
