// Whether a text can be the module's own in a session of a language other than Simplified Chinese:
// in English it holds no Chinese character, Chinese punctuation or full-width form; in Traditional
// Chinese no ideograph that BIG5 has not (a Simplified-only one).
#pragma once

#include <iconv.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/com/utf8.h"

namespace foreign_text {

inline bool Ideograph(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

inline bool Chinese(char32_t c) {
  return Ideograph(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// An ideograph BIG5 cannot hold; iconv answers once per character.
inline bool OutsideBig5(char32_t c) {
  if (!Ideograph(c)) return false;
  static std::mutex lock;
  static std::map<char32_t, bool> outside;
  std::lock_guard<std::mutex> hold(lock);
  if (auto known = outside.find(c); known != outside.end()) return known->second;
  std::string in = com::utf8::Encode(std::u32string(1, c));
  char out[8];
  char* from = in.data();
  char* to = out;
  size_t left = in.size(), room = sizeof out;
  iconv_t cd = iconv_open("BIG5", "UTF-8");
  const bool fails = cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &from, &left, &to, &room) == static_cast<size_t>(-1);
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return outside[c] = fails;
}

inline bool Foreign(char32_t c, const std::string& language) {
  return language == "en-US" ? Chinese(c) : language == "zh-TW" ? OutsideBig5(c) : false;
}

inline bool HasForeign(const std::string& text, const std::string& language) {
  for (char32_t c : com::utf8::Decode(text))
    if (Foreign(c, language)) return true;
  return false;
}

}  // namespace foreign_text
