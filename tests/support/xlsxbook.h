// Spreadsheets the tests write at run time: each sheet a name and its rows of cells. A cell that
// reads whole as a number is written as a number, unless it starts with "'" (then the rest is
// text); "" leaves the cell empty.
#pragma once

#include <xlsxwriter.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace books {

struct SheetRows {
  std::string name;
  std::vector<std::vector<std::string>> rows;
};

// `inlineStrings` keeps the strings in the cells (as some programs write them) instead of the
// shared string table.
inline bool WriteXlsx(const std::string& path, const std::vector<SheetRows>& sheets, bool inlineStrings = false) {
  lxw_workbook_options options{};
  options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (!book) return false;
  for (const auto& s : sheets) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, s.name.c_str());
    for (size_t r = 0; r < s.rows.size(); ++r)
      for (size_t c = 0; c < s.rows[r].size(); ++c) {
        const std::string& v = s.rows[r][c];
        if (v.empty()) continue;
        char* end = nullptr;
        const double n = std::strtod(v.c_str(), &end);
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        if (v[0] == '\'')
          worksheet_write_string(sheet, row, col, v.substr(1).c_str(), nullptr);
        else if (end != v.c_str() && *end == '\0')
          worksheet_write_number(sheet, row, col, n, nullptr);
        else
          worksheet_write_string(sheet, row, col, v.c_str(), nullptr);
      }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace books
