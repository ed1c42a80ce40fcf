#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {
namespace {

// The character classes of the C locale, which the program keeps, without a call for each character.
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsIdentStart(unsigned char c) { return IsAlpha(c) || c == '_' || c >= 0x80; }
bool IsIdentPart(unsigned char c) {
  return IsAlpha(c) || IsDigit(c) || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  const size_t n = s.size();
  out.reserve(n / 4 + 2);  // about a token for every four characters, so that it seldom grows
  bool lineStart = true;
  auto push = [&](TokenKind kind, std::string text, size_t at, bool national = false) {
    out.push_back(Token{kind, std::move(text), national, at, lineStart});
    lineStart = false;
  };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      int depth = 0;
      size_t start = i;
      while (i < n) {
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
      if (depth != 0) {
        com::Raise(113, "Missing end comment mark '*/' at offset " + std::to_string(start) + ".");
      }
      continue;
    }
    size_t at = i;
    bool national = false;
    if ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'') {
      national = true;
      ++i;
      c = '\'';
    }
    if (c == '\'') {
      std::string v;
      ++i;
      bool closed = false;
      while (i < n) {
        if (s[i] == '\'') {
          if (i + 1 < n && s[i + 1] == '\'') {
            v += '\'';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        v += s[i++];
      }
      if (!closed) {
        com::Raise(105, "Unclosed quotation mark after the character string '" + v + "'.");
      }
      push(TokenKind::String, std::move(v), at, national);
      continue;
    }
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      std::string v;
      ++i;
      bool closed = false;
      while (i < n) {
        if (s[i] == close) {
          if (i + 1 < n && s[i + 1] == close) {
            v += close;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        v += s[i++];
      }
      if (!closed) {
        com::Raise(105, "Unclosed quotation mark after the character string '" + v + "'.");
      }
      push(TokenKind::QuotedIdent, std::move(v), at);
      continue;
    }
    if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t start = i;
      while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
      if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      // An exponent only when digits follow: "5and" is 5 and "and", "1e5" is a float.
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && IsDigit(static_cast<unsigned char>(s[j]))) {
          i = j;
          while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
        }
      }
      push(TokenKind::Number, std::string(s.substr(start, i - start)), at);
      continue;
    }
    // a money constant: the currency sign and a number without an exponent ("$1.5"); the sign
    // alone is a money of 0, so "$-1" is 0 less 1, as SQL Server reads it
    if (c == '$') {
      size_t start = i++;
      while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
      if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      push(TokenKind::Number, std::string(s.substr(start, i - start)), at);
      continue;
    }
    if (c == '@') {
      size_t start = i;
      ++i;
      if (i < n && s[i] == '@') ++i;
      while (i < n && IsIdentPart(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Variable, std::string(s.substr(start, i - start)), at);
      continue;
    }
    if (IsIdentStart(c) || c == '#') {
      size_t start = i;
      ++i;
      while (i < n && IsIdentPart(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Ident, std::string(s.substr(start, i - start)), at);
      continue;
    }
    static const char* const kTwo[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
    bool matched = false;
    for (const char* two : kTwo) {
      if (i + 1 < n && s[i] == two[0] && s[i + 1] == two[1]) {
        push(TokenKind::Symbol, two, at);
        i += 2;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (std::string_view("(),.;=<>+-*/%&|^~!:").find(static_cast<char>(c)) != std::string_view::npos) {
      push(TokenKind::Symbol, std::string(1, static_cast<char>(c)), at);
      ++i;
      continue;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "Incorrect syntax near '%c' (byte 0x%02X at offset %zu).",
                  c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?', c, i);
    com::Raise(102, buf);
  }
  out.push_back(Token{TokenKind::End, "", false, n, true});
  return out;
}

std::string CanonicalDate(std::string_view t) {
  size_t i = 0;
  const size_t n = t.size();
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
  int y, m, d, hh = 0, mi = 0, ss = 0;
  if (!digits(4, 4, y)) return "";
  if (i >= n || (t[i] != '-' && t[i] != '/' && t[i] != '.')) return "";
  char sep = t[i++];
  if (!digits(1, 2, m)) return "";
  if (i >= n || t[i] != sep) return "";
  ++i;
  if (!digits(1, 2, d)) return "";
  bool hasTime = false;
  if (i < n && (t[i] == ' ' || t[i] == 'T')) {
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
          ++i;
          while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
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
  if (y < 1753 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return "";
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return "";
  if (hh > 23 || mi > 59 || ss > 59) return "";
  char buf[64];
  if (hasTime && (hh || mi || ss)) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  }
  return buf;
}

}  // namespace db::tsql
