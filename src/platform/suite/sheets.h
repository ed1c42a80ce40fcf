// Spreadsheet files, read (.xlsx through liborcus, .xls through libfreexl) and written (.xlsx
// through libxlsxwriter) by a library of their own, libmorvane_sheets (sheetslib.cpp), that a
// process loads when it first reads or writes one. Linked into a program, those libraries and
// theirs (boost, zlib, minizip with libcrypto, ...) were loaded and relocated at every start of the
// portal, for work most sessions never do.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace suite {

struct SheetCell {
  std::string text;     // "" for an empty cell; a number as its shortest exact decimal text
  bool number = false;  // stored as a number (a number stored as text is text)
  // A number whose shortest text needs more than the fifteen digits the spreadsheet shows (and
  // `text` holds): that text, so that a refusal names what is wrong with the number as typed
  // (99999999999.99995 has a fifth place, though its fifteen digits carry into a twelfth before
  // the point). "" otherwise.
  std::string held;
};

struct Sheet {
  std::string name;
  std::vector<std::vector<SheetCell>> rows;  // from row 1; a row holds its cells up to its last one
  const SheetCell* Cell(size_t row, size_t col) const {
    return row < rows.size() && col < rows[row].size() ? &rows[row][col] : nullptr;
  }
};

// The number of a cell as the spreadsheet keeps and shows it: fifteen significant digits, the
// shortest text of them. The binary number behind it may carry a tail beyond them that no one
// typed (99999999999.9999 read back as 99999999999.99988), which would be refused as a fifth place.
inline std::string NumberText(double v) {
  char buf[40];
  // The shortest text that reads back as a normal v is within half a unit in v's last binary
  // place, finer than half a unit in the 15th digit: when it needs no more than 15 digits, it is
  // what the rounding to 15 digits gives. Subnormal numbers are coarser and take the long way.
  if (v == 0 || (std::isfinite(v) && std::fabs(v) >= std::numeric_limits<double>::min())) {
    const auto shortest = std::to_chars(buf, buf + sizeof buf, v);
    int digits = 0;
    bool leading = true;
    for (const char* p = buf; p < shortest.ptr && *p != 'e'; ++p) {
      if (*p < '0' || *p > '9') continue;
      leading = leading && *p == '0';
      digits += !leading;
    }
    if (shortest.ec == std::errc() && digits <= 15) return std::string(buf, shortest.ptr);
  }
  std::snprintf(buf, sizeof buf, "%.15g", v);
  const double kept = std::strtod(buf, nullptr);
  const auto end = std::to_chars(buf, buf + sizeof buf, kept).ptr;
  return std::string(buf, end);
}

// A cell of a workbook to write: a text (in bold when `bold`), or a number shown in `format`.
struct BookCell {
  std::string text;
  bool bold = false;
  bool number = false;
  double value = 0;
  std::string format;
};

// Every sheet of the workbook at `path` into `book`, read as .xlsx (`xlsx`) or .xls; false, with
// why in `why`, when it cannot be read whole. Raises error 48 when the library cannot be loaded.
bool ReadBook(const std::string& path, bool xlsx, std::vector<Sheet>& book, std::string& why);
// Writes `rows` as the one sheet `sheetName` of a new .xlsx at `path` (replacing a file there),
// column c `widths[c]` characters wide, its first `frozenRows` rows kept in view when it scrolls:
// 0, or the error (errno) that kept it from being written. Raises error 48 when the library cannot
// be loaded.
int WriteBook(const std::string& path, const std::string& sheetName, const std::vector<std::vector<BookCell>>& rows,
              const std::vector<double>& widths, int frozenRows);

// The library's entries, looked up by these names. `book` is a std::vector<Sheet>*, `why` a
// std::string*: 0 when read, else why. `sheetName` a const std::string*, `rows` a const
// std::vector<std::vector<BookCell>>*, `widths` a const std::vector<double>*: 0 or an errno.
inline constexpr const char* kSheetsReadEntry = "morvane_sheets_read";
inline constexpr const char* kSheetsWriteEntry = "morvane_sheets_write";
using SheetsReadEntry = int (*)(const char* path, int xlsx, void* book, void* why);
using SheetsWriteEntry = int (*)(const char* path, const void* sheetName, const void* rows, const void* widths,
                                 int frozenRows);

}  // namespace suite
