// Quoting of names and texts in the SQLite statements the data layer and the dialect write.
#pragma once

#include <string>

namespace db {

// "name" with inner double quotes doubled.
inline std::string QuoteIdentifier(const std::string& name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// The text of a literal: apostrophes doubled, so that a value such as O'Brien cannot end it early.
inline std::string EscapeLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// 'text' with inner apostrophes doubled.
inline std::string QuoteLiteral(const std::string& text) {
  return "'" + EscapeLiteral(text) + "'";
}

}  // namespace db
