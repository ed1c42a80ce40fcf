// Letter case and blanks of names, keys and SQL words, and the line break: ASCII only, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace com {

// The line break of texts, files and statements.
inline const std::string kCrLf = "\r\n";

std::string AsciiLower(std::string_view s);
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string AsciiUpper(std::string_view s);
// Without leading and trailing spaces (the runtime's Trim).
std::string TrimBlanks(std::string_view s);
// Without leading and trailing white space (blanks, tabs, line breaks).
std::string TrimSpace(std::string_view s);

}  // namespace com
