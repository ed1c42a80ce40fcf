/*
 * Changes ASCII letter case and strips the ends of a text by comparing single bytes, so the bytes
 * of multi-byte UTF-8 characters pass through unchanged.
 */
#include "platform/com/ascii.h"

namespace com {

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {
std::string TrimOf(std::string_view s, std::string_view set) {
  size_t b = s.find_first_not_of(set);
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(set);
  // For "  a b " the bounds are 2 and 4, so "a b" keeps its inner blank.
  return std::string(s.substr(b, e - b + 1));
}
}  // namespace

std::string TrimBlanks(std::string_view s) { return TrimOf(s, " "); }
std::string TrimSpace(std::string_view s) { return TrimOf(s, " \t\r\n\v\f"); }

}  // namespace com
