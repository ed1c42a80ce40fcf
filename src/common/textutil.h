// Character-level text work shared by the helpers: texts are UTF-8, positions count characters.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ascii.h"

namespace ca {

// The line break of the module's texts and of the statements it builds.
using com::kCrLf;

}  // namespace ca

namespace ca::text {

std::u32string Decode(std::string_view utf8);
std::string Encode(std::u32string_view chars);
long CharLength(std::string_view utf8);

// Trim of the runtime: blanks (U+0020) only.
std::string Trim(std::string_view s);
std::string Lower(std::string_view s);  // ASCII letters
std::string Upper(std::string_view s);  // ASCII letters
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);

// UTF-8 to and from the ANSI code page of the system (GBK). Characters without a GBK form become
// "?", as the system's conversion does.
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

// "YYYY-MM-DD" of a date serial (days since 1899-12-30).
std::string IsoDate(double serial);
void YmdFromSerial(double serial, int& y, int& m, int& d);
double SerialFromYmd(int y, int m, int d);

// Windows paths of the original ("\logs\x.log") on this system.
std::string NativePath(std::string path);

}  // namespace ca::text
