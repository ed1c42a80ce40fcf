// The SQL Server type of an expression, where the dialect keeps it: values are doubles, integers and
// texts in SQLite, so the type travels beside the translated text as a small term and decides what
// SQL Server's type would have done to the value (rounded a money product to four places, refused an
// int sum past its range, added a sum of amounts exactly, wrote a money as "10.00").
//
// A term names its leaves (a literal's, a variable's or a cast's type; a column, whose type only the
// schema knows) and how they combine, so the translator decides alone where no column is involved
// and the session decides, per database, where one is (a 'Y' type marker, see translate.h).
//
// Term grammar, one character of kind first:
//   'k' type ';'          a known type: "ki3;" an int literal of 3 digits, "ki;" an int, "kb;" bigint,
//                         "km;" money, "kd18,4;" decimal(18,4), "kf;" float, "kt;" text, "ku;" unknown
//   'c' name ';'          a column (lower case) of the statement's tables
//   'o' op term term      arithmetic (+ - * / %) or 'h' (the higher of two types: isnull, case)
//   's' term, 'a' term    sum, avg
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace db::tsql {

struct SqlType {
  enum Kind { Unknown, Text, Int, BigInt, Money, Decimal, Float };
  Kind kind = Unknown;
  int precision = 0;  // Decimal; for an int literal the digits it has (0 for other ints)
  int scale = 0;      // Decimal
  bool Exact() const { return kind == Money || kind == Decimal; }
};

// The type a declaration names ("money", "decimal(18,4)", "nvarchar(3)", "int"); Unknown for the rest.
SqlType SqlTypeOfDeclared(std::string_view declared);

std::string KnownTerm(const SqlType& t);
inline std::string UnknownTerm() { return "ku;"; }
std::string ColumnTerm(const std::string& lowerName);
std::string OpTerm(char op, const std::string& a, const std::string& b);
inline std::string AggregateTerm(char aggregate, const std::string& a) { return std::string(1, aggregate) + a; }
bool TermNamesColumns(std::string_view term);

// The type of a term, columns' declared types given by `columnType` ("" when not known).
SqlType TypeOfTerm(std::string_view term, const std::function<std::string(const std::string&)>& columnType);

// How a value of type `t` is kept after the operation `op` made it (tsql_typed's code): "0" nothing,
// else the code. Products and sums of exact types round to their scale, quotients are cut to it (as
// SQL Server divides decimals and money), int and bigint results past their range are refused.
long long TypedCode(char op, const SqlType& t);
// The code tsql_to_text writes a number of type `t` by: money with two places, a decimal with all
// of its own; 0 for the others.
long long TextCode(const SqlType& t);
// Codes of tsql_typed.
inline constexpr long long kRoundTo = 1000, kCutTo = 2000, kIntRange = 3001, kBigIntRange = 3002;
inline constexpr long long kTextMoney = 100;

// What a 'Y' marker (name = purpose + term) becomes once the term's type is known:
//   'S' sum: `yes` with kMarkScale as the scale where the type is money or decimal, else `no`;
//   'A' avg: `yes` where the type is an integer, else `no`;
//   'F' fraction: `yes` where the type has decimals (money, decimal, float), else `no`;
//   'W' + op: kMarkScale in `yes` as TypedCode (`no` where it is 0);
//   'X' to text: kMarkScale in `yes` as TextCode (`no` where it is 0).
std::string TypedChoice(std::string_view purposeAndTerm, const SqlType& t, const std::string& yes,
                        const std::string& no);
// The term part of a 'Y' marker's name.
std::string_view MarkerTerm(std::string_view purposeAndTerm);

}  // namespace db::tsql
