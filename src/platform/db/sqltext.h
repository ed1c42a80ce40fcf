// Quoting of names and texts in the SQLite statements the data layer and the dialect write.
#pragma once

#include <string>

namespace db {

// "name" with inner double quotes doubled.
inline std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// 'text' with inner apostrophes doubled.
inline std::string QuoteLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace db
