// A text as a JSON string literal that is also safe inside a page's script: quotes, backslashes,
// control bytes and the characters that could end a script element are written as \u escapes.
#pragma once

#include <cstdio>
#include <string>

namespace com {

inline std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace com
