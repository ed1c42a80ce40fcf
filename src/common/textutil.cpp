/*
 * Holds the UTF-8, GBK, date and path helpers. Character counting, trimming and case changes are
 * handed to the com functions, ToAnsi and FromAnsi share Convert, and the date functions move
 * between serials and civil days by kSerialEpoch. Nothing is kept between calls.
 */
#include "common/textutil.h"
#include "platform/com/calendar.h"
#include "platform/com/ascii.h"
#include "platform/com/utf8.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace ca::text {

using com::CivilFromDays;
using com::DaysFromCivil;

std::u32string Decode(std::string_view s) { return com::utf8::Decode(s); }

std::string Encode(std::u32string_view chars) { return com::utf8::Encode(chars); }

long CharLength(std::string_view s) { return com::utf8::Count(s); }

std::string Trim(std::string_view s) { return com::TrimBlanks(s); }

std::string Lower(std::string_view s) { return com::AsciiLower(s); }

std::string Upper(std::string_view s) { return com::AsciiUpper(s); }

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty search text would be found at every position, and the loop would not end.
  if (from.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Going on behind the inserted text keeps a replacement that contains `from`, such as "''" for
    // "'", from being replaced again.
    pos += to.size();
  }
  return s;
}

namespace {

// Converts with iconv; a character the target cannot hold becomes "?" (one byte).
std::string Convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string out;
  char buf[256];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means that buf is full. Its bytes are already in out, so the loop goes on with
      // the rest of the input.
      if (errno == E2BIG) continue;
      // Unconvertible or broken input: one "?" for the offending character.
      out.push_back('?');
      // The whole offending character is skipped so that it yields one "?" and not one per byte.
      // In GBK input a first byte from 0x81 up takes the following byte with it.
      size_t skip = 1;
      auto c = static_cast<unsigned char>(*src);
      if (std::string_view(from) == "UTF-8") {
        skip = com::utf8::CharLength(std::string_view(src, left), 0);
      } else if (c >= 0x81 && left >= 2) {
        skip = 2;
      }
      // A character cut off at the end can claim more bytes than remain; without this cap the
      // unsigned left would wrap round and the loop read past the input.
      if (skip > left) skip = left;
      src += skip;
      left -= skip;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string ToAnsi(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8"); }
std::string FromAnsi(std::string_view ansi) { return Convert(ansi, "UTF-8", "GBK"); }



static constexpr long long kSerialEpoch = 25569;  // 1970-01-01 as a serial

void YmdFromSerial(double serial, int& y, int& m, int& d) {
  // The time of day is dropped: 25569.75 becomes day 0, which is 1970-01-01.
  CivilFromDays(static_cast<long long>(std::trunc(serial)) - kSerialEpoch, y, m, d);
}

double SerialFromYmd(int y, int m, int d) {
  return static_cast<double>(DaysFromCivil(y, m, d) +
                             kSerialEpoch);
}

std::string IsoDate(double serial) {
  int y, m, d;
  YmdFromSerial(serial, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string NativePath(std::string path) {
  for (auto& c : path)
    if (c == '\\') c = '/';
  std::string out;
  for (char c : path) {
    // Runs of slashes shrink to one, at the start too: "\\logs\\x.log" becomes "/logs/x.log".
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace ca::text
