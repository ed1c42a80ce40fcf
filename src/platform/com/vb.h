// The runtime's function library on Variants, under the runtime's names.
//
// Text is UTF-8 and every position or length counts characters, not bytes. Null propagates as the
// runtime does: the text functions (Len, Trim, Left, Mid, UCase, ...) and the date parts return
// Null for Null; the conversions (CStr, CInt, ..., Val, Asc, Chr) raise error 94.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace com {

// ---- conversions (error 13 type mismatch, 6 overflow, 94 Null) ----
std::string CStr(const Variant& v);
int16_t CInt(const Variant& v);  // half-to-even
int32_t CLng(const Variant& v);  // half-to-even
double CDbl(const Variant& v);
bool CBool(const Variant& v);
Variant CDate(const Variant& v);  // a Date
Variant CCur(const Variant& v);   // a Currency
// The leading number of a text, 0 when there is none ("12.5abc" -> 12.5); blanks anywhere are
// skipped, commas are not read.
double Val(const Variant& v);
// The same of a text, without making a Variant of it.
double ValText(std::string_view text);

// ---- inspection ----
bool IsNumeric(const Variant& v);  // Empty is numeric, Null and dates are not
bool IsDate(const Variant& v);     // a Date, or a text that reads as a date
bool IsNull(const Variant& v);
bool IsEmpty(const Variant& v);
bool IsObject(const Variant& v);
bool IsArray(const Variant& v);
int32_t LBound(const Variant& array);
int32_t UBound(const Variant& array);

// ---- text (positions from 1; error 5 for a start below 1 or a negative length) ----
Variant Len(const Variant& s);
Variant Trim(const Variant& s);  // spaces only, as the runtime
Variant LTrim(const Variant& s);
Variant RTrim(const Variant& s);
Variant Left(const Variant& s, const Variant& length);
Variant Right(const Variant& s, const Variant& length);
Variant Mid(const Variant& s, const Variant& start);
Variant Mid(const Variant& s, const Variant& start, const Variant& length);
// InStr(s1, s2) and InStr(start, s1, s2, mode): 0 when absent, Null when s1 or s2 is Null.
Variant InStr(const Variant& s1, const Variant& s2);
Variant InStr(const Variant& start, const Variant& s1, const Variant& s2,
              CompareMode mode = CompareMode::Binary);
// Searches backwards from `start` (-1: from the end).
Variant InStrRev(const Variant& s, const Variant& find, const Variant& start = Variant(-1),
                 CompareMode mode = CompareMode::Binary);
Variant UCase(const Variant& s);
Variant LCase(const Variant& s);
// As the runtime: the result starts at `start`; count -1 replaces all.
std::string Replace(const Variant& s, const Variant& find, const Variant& with,
                    const Variant& start = Variant(1), const Variant& count = Variant(-1),
                    CompareMode mode = CompareMode::Binary);
// A zero-based array of texts; Split("") is an empty array.
Variant Split(const Variant& s, const Variant& delimiter = Variant(" "),
              const Variant& limit = Variant(-1),
              CompareMode mode = CompareMode::Binary);
std::string Join(const Variant& array, const Variant& delimiter = Variant(" "));
Variant StrComp(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
std::string Space(const Variant& n);
Variant String(const Variant& n, const Variant& character);  // a character or a character code
std::string Chr(const Variant& code);    // 0..255 (128..255 as Latin-1 characters), else error 5
long Asc(const Variant& s);    // code of the first character; error 5 for ""
std::string ChrW(const Variant& code);   // any code point
long AscW(const Variant& s);

// ---- numbers ----
// Format with the runtime's patterns: numbers ("0.0000", "############0.00", "#,##0.00", "0.00",
// "0", "0%", sections "pos;neg;zero;null"), dates ("yyyy-mm-dd", "yyyy-mm", "hh:mm:ss",
// "yyyy-mm-dd hh:mm:ss", with d, dd, m, mm, mmm, yy, h, n, nn, s, q, AM/PM) and the named formats
// ("General Number", "Fixed", "Standard", "Percent", "Short Date", "Long Date", "Short Time",
// "Long Time", "General Date"). Numbers round half away from zero on their decimal digits, as the
// runtime's Format does (unlike Round). A text that is not a number is returned unchanged under a
// number pattern. Null gives the fourth section, else Null.
Variant Format(const Variant& v, const std::string& pattern = "");
// A number through the general path of the number patterns, which Format leaves for patterns of
// digit placeholders alone (for checking that path against this one).
std::string FormatNumberGeneralForTesting(double x, const std::string& pattern);
Variant Round(const Variant& v, const Variant& digits = Variant(0));  // half-to-even, keeps Integer/Long/Currency
Variant Abs(const Variant& v);
Variant Int(const Variant& v);  // towards minus infinity
Variant Fix(const Variant& v);  // towards zero
Variant Sgn(const Variant& v);
// Rnd(): next number in [0, 1); Rnd(0): the last one again; Rnd(negative): restart from a seed
// derived from the number. Randomize reseeds (from the clock when no seed is given).
double Rnd(const Variant& v = Variant(1));
void Randomize(std::optional<double> seed = std::nullopt);
Variant IIf(const Variant& condition, const Variant& whenTrue, const Variant& whenFalse);

// ---- dates ----
// Intervals: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (error 5 otherwise).
Variant DateAdd(const std::string& interval, const Variant& number, const Variant& date);
Variant DateDiff(const std::string& interval, const Variant& date1, const Variant& date2);
Variant DateSerial(const Variant& year, const Variant& month, const Variant& day);
Variant TimeSerial(const Variant& hour, const Variant& minute, const Variant& second);
Variant DateValue(const Variant& v);  // the date part
Variant Year(const Variant& v);
Variant Month(const Variant& v);
Variant Day(const Variant& v);
Variant Hour(const Variant& v);
Variant Minute(const Variant& v);
Variant Second(const Variant& v);
Variant Weekday(const Variant& v);  // 1 = Sunday
Variant Now();
Variant Date();  // today, no time
// Fixes Now() and Date() at a serial for tests; nullopt returns to the system clock.
void SetNowForTesting(std::optional<double> serial);

}  // namespace com
