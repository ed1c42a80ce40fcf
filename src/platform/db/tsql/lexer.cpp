/*
 * Turns T-SQL text into tokens and date texts into one canonical form. Tokenize draws lexemes from
 * the Scanner, drops blanks and comments, unquotes strings and names, and raises SQL Server's
 * error numbers for text it cannot read. CanonicalDate stands apart from it: it reads a year-first
 * date with an optional time and answers "" instead of raising.
 */
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/calendar.h"
#include "platform/com/error.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  out.reserve(s.size() / 4 + 2);  // about a token for every four characters, so that it seldom grows
  bool lineStart = true;
  Scanner scan(s);
  for (Lexeme p = scan.Next(); p.kind != Lexeme::End; p = scan.Next()) {
    const std::string_view text = scan.Text(p);
    TokenKind kind;
    std::string value;
    switch (p.kind) {
      case Lexeme::Space:
        // Only a line break in blanks marks the next token as first on its line. One inside a
        // comment does not, though a comment leaves a mark already set in place.
        if (text.find('\n') != std::string_view::npos) lineStart = true;
        continue;
      case Lexeme::Comment:
        if (!p.closed) com::Raise(113, "Missing end comment mark '*/' at offset " + std::to_string(p.offset) + ".");
        continue;
      case Lexeme::String:
      case Lexeme::QuotedName:
        // Unquoted before the check for the closing mark, because the error message quotes the
        // value.
        value = Unquoted(text, p.national);
        if (!p.closed) com::Raise(105, "Unclosed quotation mark after the character string '" + value + "'.");
        kind = p.kind == Lexeme::String ? TokenKind::String : TokenKind::QuotedIdent;
        break;
      case Lexeme::Number: kind = TokenKind::Number; value = text; break;
      case Lexeme::Variable: kind = TokenKind::Variable; value = text; break;
      case Lexeme::Word: kind = TokenKind::Ident; value = text; break;
      case Lexeme::Symbol: kind = TokenKind::Symbol; value = text; break;
      default: {
        // Bytes outside printable ASCII show as '?', with the hex value and offset telling which
        // byte it was.
        const unsigned char c = static_cast<unsigned char>(text[0]);
        char buf[96];
        std::snprintf(buf, sizeof buf, "Incorrect syntax near '%c' (byte 0x%02X at offset %zu).",
                      c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?', c, p.offset);
        com::Raise(102, buf);
      }
    }
    out.push_back(Token{kind, std::move(value), p.national, p.offset, lineStart});
    lineStart = false;
  }
  // The closing End token lets a reader look at the current token without testing for the end of
  // the list; it counts as starting a line.
  out.push_back(Token{TokenKind::End, "", false, s.size(), true});
  return out;
}

std::string CanonicalDate(std::string_view t) {
  size_t i = 0;
  const size_t n = t.size();
  // Reads up to maxCount digits and fails when too few are there or another digit follows, so
  // "20245-01-01" is refused rather than cut to 2024.
  auto digits = [&](int minCount, int maxCount, int& value) {
    int count = 0;
    value = 0;
    while (i < n && count < maxCount && std::isdigit(static_cast<unsigned char>(t[i]))) {
      value = value * 10 + (t[i] - '0');
      ++i;
      ++count;
    }
    return count >= minCount && !(i < n && std::isdigit(static_cast<unsigned char>(t[i])));
  };
  while (i < n && t[i] == ' ') ++i;
  int y, m, d, hh = 0, mi = 0, ss = 0, ms = 0;
  if (!digits(4, 4, y)) return "";
  if (i >= n || (t[i] != '-' && t[i] != '/' && t[i] != '.')) return "";
  char sep = t[i++];
  if (!digits(1, 2, m)) return "";
  if (i >= n || t[i] != sep) return "";
  ++i;
  if (!digits(1, 2, d)) return "";
  bool hasTime = false;
  if (i < n && (t[i] == ' ' || t[i] == 'T')) {
    // Blanks with nothing after them are no time: the position goes back and the trailing-blank
    // loop takes them. A trailing 'T' is not skipped there, so "2024-05-01T" gives "".
    size_t save = i;
    while (i < n && (t[i] == ' ' || t[i] == 'T')) ++i;
    if (i < n) {
      if (!digits(1, 2, hh) || i >= n || t[i] != ':') return "";
      ++i;
      if (!digits(1, 2, mi)) return "";
      if (i < n && t[i] == ':') {
        ++i;
        if (!digits(1, 2, ss)) return "";
        if (i < n && t[i] == '.') {
          // milliseconds: at most three digits, as a datetime takes them
          ++i;
          const size_t first = i;
          if (!digits(0, 3, ms)) return "";
          // Scales a short fraction to milliseconds: ".5" reads as 5 with one digit, and two more
          // rounds make it 500.
          for (size_t k = i - first; k < 3; ++k) ms *= 10;
        }
      }
      hasTime = true;
    } else {
      i = save;
    }
  }
  while (i < n && t[i] == ' ') ++i;
  if (i != n) return "";
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. February is allowed 29 days here and the leap
  // test below settles it: 1900-02-29 fails, 2000-02-29 passes. 1753 is the first year of a
  // datetime.
  if (y < 1753 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return "";
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return "";
  if (hh > 23 || mi > 59 || ss > 59) return "";
  if (!hasTime) hh = mi = ss = ms = 0;
  // the time in steps of 1/300 second, the last one of a day rounding to the next day
  long long days = com::DaysFromCivil(y, m, d);
  long long steps = (hh * 3600LL + mi * 60 + ss) * 300 + StepsOfMillis(ms);
  if (steps >= kStepsPerDay) ++days, steps -= kStepsPerDay;
  // Tested after the carry, since rounding up late on 9999-12-31 would give a day in the year
  // 10000.
  if (days > com::DaysFromCivil(9999, 12, 31)) return "";
  return DateTimeText(days, steps);
}

}  // namespace db::tsql
