// Text <-> number and text <-> date rules shared by Variant and the function library.
#pragma once

#include <string>
#include <string_view>

namespace com::detail {

// Whitespace the runtime skips around numbers and dates.
bool IsBlank(char c);
std::string_view TrimBlanks(std::string_view s);

enum class NumParse { Ok, NotNumber, Overflow };
// The whole text as a number, as the runtime coerces text: blanks around, sign, one currency
// symbol ("$", "¥", "￥"), thousands commas in the integer part, decimal point, exponent (E or D),
// and &H / &O integers.
NumParse ParseNumber(std::string_view s, double& out);

// Half-to-even rounding to an integer (the runtime's CInt/CLng/Round).
double RoundHalfEven(double x);

// Calendar <-> serial (days since 1899-12-30; before that the time is counted from the day
// backwards, as the runtime does).
bool ValidYmd(int y, int m, int d);
double SerialFromYmd(int y, int m, int d);  // no validation: month/day overflow rolls over
double SerialFromTime(int h, int mi, int s);
double CombineDateTime(double dayPart, double timePart);
struct DateParts {
  int year, month, day, hour, minute, second, weekday;  // weekday 1 = Sunday
};
DateParts PartsFromSerial(double serial);
bool SerialInRange(double serial);  // years 100 to 9999

// A date written as text: "yyyy-m-d", "yyyy/m/d", "yyyy.m.d", "yyyy年m月d日", "yyyy-m" (first of the
// month), "m/d/yyyy", each optionally followed by a time "h:mm[:ss] [AM|PM]"; or a time alone.
bool ParseDate(std::string_view s, double& serial);

// Writes what "%.14e" writes for a finite x (15 significant digits, "e", sign, at least two
// exponent digits) into [first, last), which must hold 40 characters; answers the end.
char* ScientificText(double x, char* first, char* last);
// Reads such a text without its sign, [first, last): its digits without the point into `digits`
// (room for as many as the text has), its exponent into `exp`; answers the count of digits.
int ReadScientific(const char* first, const char* last, char* digits, int& exp);
// CStr of a Double: at most 15 significant digits, exponent form below 1E-04 and from 1E+15.
std::string FormatGeneral(double x);
// CStr of a Currency: up to 4 decimals, never an exponent.
std::string FormatCurrency(double x);
// CStr of a Date: "yyyy-mm-dd", "hh:mm:ss" or both, leaving out a zero part.
std::string FormatDateDefault(double serial);

std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);

}  // namespace com::detail
