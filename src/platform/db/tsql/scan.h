// The one reader of SQL text: where its quoted texts, quoted names and comments begin and end, and
// what lies between them. The dialect's lexer tokenizes through it; the readers that look into a
// statement without translating it (the "?" markers of a command, the literals of a WHERE clause,
// the columns a write fills, the types of a Jet table's DDL) read it in one of its modes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace db::tsql {

struct Lexeme {
  enum Kind {
    End,
    Space,       // blanks and line breaks
    Comment,     // -- to the end of the line, or /* … */ (nested as SQL Server nests them)
    String,      // '…' or N'…', its quotes doubled inside
    QuotedName,  // […], "…" (and `…` where the mode reads SQLite's text)
    Word,        // a name or keyword: a letter, '_', '#' or a byte of a UTF-8 character first
    Number,      // 12, 1.5, .5, 1e5, and a money constant ($1.5, $ alone)
    Variable,    // @name, @@name
    Parameter,   // ? (where the mode takes it)
    Symbol,      // an operator or punctuation: <= >= <> != !< !> || as one, else one character
    Unknown,     // a character SQL has no use for (the lexer refuses it)
  };
  Kind kind = End;
  size_t offset = 0;
  size_t length = 0;
  bool national = false;  // N'…'
  bool closed = true;     // a String, QuotedName or Comment closed before the text ends
};

// A command's "?" marker stands in the text the translator reads as the quoted text
// '{morvane-parameter-N}' (N from 1): a value bound later, of the type it is bound with.
inline constexpr std::string_view kParameterMarkerHead = "{morvane-parameter-";
inline bool IsParameterMarker(std::string_view text) {
  return text.size() > kParameterMarkerHead.size() && text.substr(0, kParameterMarkerHead.size()) == kParameterMarkerHead &&
         text.back() == '}';
}

struct ScanMode {
  bool parameters = false;  // '?' is a Parameter (else Unknown)
  bool sqlite = false;      // `…` is a quoted name, as SQLite writes one
  // Only words of ASCII letters, digits and '_', each other character a Symbol of its own: for a
  // message that names codes in running text, where no quote or comment means anything.
  bool plainWords = false;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text, ScanMode mode = {}) : s_(text), mode_(mode) {}

  // The next lexeme (End at the end of the text).
  Lexeme Next() {
    Lexeme p;
    p.offset = i_;
    if (i_ >= s_.size()) return p;
    const unsigned char c = static_cast<unsigned char>(s_[i_]);
    if (mode_.plainWords) {
      if (IsAsciiWord(c)) {
        while (i_ < s_.size() && IsAsciiWord(static_cast<unsigned char>(s_[i_]))) ++i_;
        return Done(p, Lexeme::Word);
      }
      ++i_;
      return Done(p, Lexeme::Symbol);
    }
    if (IsSpace(c)) {
      while (i_ < s_.size() && IsSpace(static_cast<unsigned char>(s_[i_]))) ++i_;
      return Done(p, Lexeme::Space);
    }
    const char next = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
    if (c == '-' && next == '-') {
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      return Done(p, Lexeme::Comment);
    }
    if (c == '/' && next == '*') {
      int depth = 0;
      while (i_ < s_.size()) {
        if (s_[i_] == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
          ++depth;
          i_ += 2;
        } else if (s_[i_] == '*' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
          i_ += 2;
          if (--depth == 0) break;
        } else {
          ++i_;
        }
      }
      p.closed = depth == 0;
      return Done(p, Lexeme::Comment);
    }
    if ((c == 'N' || c == 'n') && next == '\'') {
      p.national = true;
      ++i_;
      return Quoted(p, '\'', Lexeme::String);
    }
    if (c == '\'') return Quoted(p, '\'', Lexeme::String);
    if (c == '[') return Quoted(p, ']', Lexeme::QuotedName);
    if (c == '"') return Quoted(p, '"', Lexeme::QuotedName);
    if (c == '`' && mode_.sqlite) return Quoted(p, '`', Lexeme::QuotedName);
    if (IsDigit(c) || (c == '.' && IsDigit(static_cast<unsigned char>(next)))) {
      Digits();
      if (i_ < s_.size() && s_[i_] == '.') {
        ++i_;
        Digits();
      }
      // an exponent only where digits follow: "5and" is 5 and "and", "1e5" a float
      if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
        size_t j = i_ + 1;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        if (j < s_.size() && IsDigit(static_cast<unsigned char>(s_[j]))) {
          i_ = j;
          Digits();
        }
      }
      return Done(p, Lexeme::Number);
    }
    if (c == '$') {
      // a money constant: the currency sign and a number without an exponent, or the sign alone
      ++i_;
      Digits();
      if (i_ < s_.size() && s_[i_] == '.') {
        ++i_;
        Digits();
      }
      return Done(p, Lexeme::Number);
    }
    if (c == '@') {
      ++i_;
      if (i_ < s_.size() && s_[i_] == '@') ++i_;
      while (i_ < s_.size() && IsIdentPart(static_cast<unsigned char>(s_[i_]))) ++i_;
      return Done(p, Lexeme::Variable);
    }
    if (IsIdentStart(c) || c == '#') {
      ++i_;
      while (i_ < s_.size() && IsIdentPart(static_cast<unsigned char>(s_[i_]))) ++i_;
      return Done(p, Lexeme::Word);
    }
    if (c == '?' && mode_.parameters) {
      ++i_;
      return Done(p, Lexeme::Parameter);
    }
    static constexpr std::string_view kTwo[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
    for (std::string_view two : kTwo) {
      if (static_cast<char>(c) == two[0] && next == two[1]) {
        i_ += 2;
        return Done(p, Lexeme::Symbol);
      }
    }
    ++i_;
    return Done(p, std::string_view("(),.;=<>+-*/%&|^~!:").find(static_cast<char>(c)) != std::string_view::npos
                       ? Lexeme::Symbol
                       : Lexeme::Unknown);
  }

  std::string_view Text(const Lexeme& p) const { return s_.substr(p.offset, p.length); }

  // The character classes of the C locale, which the program keeps, without a call for each character.
  static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
  static bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool IsIdentStart(unsigned char c) { return IsAlpha(c) || c == '_' || c >= 0x80; }
  static bool IsIdentPart(unsigned char c) {
    return IsAlpha(c) || IsDigit(c) || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80;
  }
  static bool IsAsciiWord(unsigned char c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }

 private:
  Lexeme Done(Lexeme& p, Lexeme::Kind kind) {
    p.kind = kind;
    p.length = i_ - p.offset;
    return p;
  }
  // From the opening character at i_ to the closing one, doubled inside.
  Lexeme Quoted(Lexeme& p, char close, Lexeme::Kind kind) {
    ++i_;
    p.closed = false;
    while (i_ < s_.size()) {
      if (s_[i_] == close) {
        if (i_ + 1 < s_.size() && s_[i_ + 1] == close) {
          i_ += 2;
          continue;
        }
        ++i_;
        p.closed = true;
        break;
      }
      ++i_;
    }
    return Done(p, kind);
  }
  void Digits() {
    while (i_ < s_.size() && IsDigit(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

  std::string_view s_;
  ScanMode mode_;
  size_t i_ = 0;
};

// Whether `word` is the lower-case keyword `lower`, in any letter case.
inline bool IsWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// The text inside a String or QuotedName lexeme, its doubled closing characters made single.
inline std::string Unquoted(std::string_view lexeme, bool national) {
  if (national) lexeme.remove_prefix(1);
  std::string out;
  if (lexeme.empty()) return out;
  const char close = lexeme[0] == '[' ? ']' : lexeme[0];
  out.reserve(lexeme.size());
  for (size_t i = 1; i < lexeme.size(); ++i) {
    if (lexeme[i] == close) {
      if (i + 1 < lexeme.size() && lexeme[i + 1] == close) {
        out += close;
        ++i;
        continue;
      }
      break;
    }
    out += lexeme[i];
  }
  return out;
}

}  // namespace db::tsql
