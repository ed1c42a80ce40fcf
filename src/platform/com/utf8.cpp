/*
 * Walks UTF-8 text by byte offset, measures it, and converts it to and from code points.
 * WellFormedLength alone judges what a sequence is; CharLength turns its 0 into 1, so loops that
 * advance by it always move forward. Replaced copies text while rewriting chosen characters, and
 * serves both display functions. Nothing here keeps state between calls.
 */
#include "platform/com/utf8.h"

#include <cstdint>
#include <cstring>

namespace com::utf8 {

// The offset must be below s.size(). The lead byte fixes the length, the second byte is held to
// its range, and later ones need only the form 10xxxxxx. E2 82 AC gives 3; ED A0 80 gives 0, as A0
// lies above the 9F allowed after ED.
size_t WellFormedLength(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t n = 0;
  // The range the second byte must fall in: narrower after the lead bytes that would otherwise
  // allow an overlong form (E0, F0), a surrogate (ED) or a code point beyond U+10FFFF (F4).
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  // Lead bytes that no branch took (80 to C1, F5 and up) still have n at 0. The size test comes
  // before any further byte is read, so a sequence cut off by the end is malformed.
  if (n == 0 || i + n > s.size()) return 0;
  const auto second = static_cast<unsigned char>(s[i + 1]);
  if (second < low || second > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

size_t FirstStray(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Plain ASCII, the common text, eight bytes at a time.
    uint64_t word;
    if (i + sizeof word <= s.size()) {
      std::memcpy(&word, s.data() + i, sizeof word);
      // The mask takes the top bit of each byte, so the test does not depend on byte order.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = WellFormedLength(s, i);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

std::string Replaced(std::string_view s, const std::function<void(std::string& out, std::string_view bytes)>& replace,
                     const std::function<bool(char32_t)>& refused) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = WellFormedLength(s, i);
    const std::string_view bytes = s.substr(i, n == 0 ? 1 : n);
    // A stray byte goes to replace without refused being asked, since there is no character to
    // decode.
    if (n == 0 || (refused && refused(DecodeAt(s, i))))
      replace(out, bytes);
    else
      out.append(bytes);
    i += bytes.size();
  }
  return out;
}

namespace {
// Each byte as \xNN.
void WriteHex(std::string& out, std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  for (const char b : bytes) {
    // char may be signed, and shifting a negative value would index outside the digit table.
    const auto c = static_cast<unsigned char>(b);
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  }
}
}  // namespace

std::string Shown(std::string_view s) { return Replaced(s, WriteHex); }

std::string Printable(std::string_view s) {
  // The test sees decoded characters, so 85 inside a longer sequence is not taken for a C1
  // control, while U+0085 itself comes out as \xC2\x85.
  return Replaced(s, WriteHex, [](char32_t c) { return (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c < 0xA0); });
}

size_t CharLength(std::string_view s, size_t i) {
  size_t n = WellFormedLength(s, i);
  return n == 0 ? 1 : n;
}

char32_t DecodeAt(std::string_view s, size_t i) {
  size_t n = CharLength(s, i);
  auto c = static_cast<unsigned char>(s[i]);
  // A stray byte passes here as well: E9 alone decodes to U+00E9, which Encode would write as C3
  // A9, so broken input does not survive a round trip.
  if (n == 1) return c;
  // The lead byte of n bytes carries 7 - n bits, so n = 3 masks with 0F. E2 82 AC gives 2, then
  // 82, then 20AC in hexadecimal.
  char32_t cp = c & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

long Count(std::string_view s) {
  long n = 0;
  // Codes and amounts are mostly ASCII: a byte below 0x80 is a character without the decoding.
  for (size_t i = 0; i < s.size(); ++n) i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : CharLength(s, i);
  return n;
}

long Cells(std::string_view s) {
  long w = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = CharLength(s, i);
    w += n >= 3 ? 2 : 1;
    i += n;
  }
  return w;
}

std::vector<size_t> Starts(std::string_view s) {
  std::vector<size_t> r;
  r.reserve(s.size() + 1);
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) r.push_back(i);
  // The closing entry makes r[k + 1] - r[k] the byte length of character k, the last one included.
  // Empty text gives just {0}.
  r.push_back(s.size());
  return r;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) out.push_back(DecodeAt(s, i));
  return out;
}

// The size of cp picks the shortest form: U+20AC is below 0x10000 and becomes E2 82 AC. The value
// is taken as given, so callers pass code points up to U+10FFFF; a surrogate is written as three
// bytes that WellFormedLength does not accept.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Encode(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t cp : chars) Append(out, cp);
  return out;
}

}  // namespace com::utf8
