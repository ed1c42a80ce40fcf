#include "opening/cellvalues.h"

#include "common/numbercheck.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/ui/grid.h"
#include "portal/templates.h"
#include "vouchers/common/dberror.h"

namespace ca {

std::string CellValue(const std::string& text) {
  std::string t = text::Trim(text);
  return t.empty() ? "0" : t;
}

bool IsPlainNumber(const std::string& text) {
  const std::string t = text::Trim(text);
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t whole = digits();
  size_t fraction = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (whole + fraction == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

std::string SqlNumber(const std::string& text) {
  std::string v = CellValue(text);
  if (!IsPlainNumber(v)) com::Raise(8888, GetText("Norv.ca.tekvar.opening.notnumber", text::Trim(text)), "opening");
  return v;
}

namespace {

// What is wrong with a cell's text for its column; "" when nothing is.
std::string NumberRefusal(const ui::FlexGrid& grid, int row, int col, const std::string& cell,
                          const db::NumberRule& rule) {
  if (!IsPlainNumber(CellValue(cell)))
    return GetText("Norv.ca.tekvar.opening.cellnotnumber", std::to_string(row), text::Trim(grid.TextMatrix(0, col)),
                   text::Trim(cell));
  const db::TypedNumber number = db::ReadTypedNumber(CellValue(cell), rule);
  if (number.ok()) return "";
  return RowFieldRefusal(std::to_string(row), grid.TextMatrix(0, col), NumberRefusalText(number, rule));
}

db::NumberRule RuleOf(const NumberColumn& c) { return db::ColumnNumberRule(CurrentConn(), c.table, c.column, c.negative); }

}  // namespace

bool CheckNumberCells(const ui::FlexGrid& grid, const std::vector<NumberColumn>& cols) {
  std::vector<db::NumberRule> rules;
  for (const NumberColumn& c : cols) rules.push_back(RuleOf(c));
  for (int row = 1; row < grid.Rows(); ++row) {
    for (size_t i = 0; i < cols.size(); ++i) {
      const int col = cols[i].col;
      if (col <= 0 || col >= grid.Cols()) continue;
      const std::string refusal = NumberRefusal(grid, row, col, grid.TextMatrix(row, col), rules[i]);
      if (refusal.empty()) continue;
      ShowInfo(refusal);
      return false;
    }
  }
  return true;
}

bool CheckNumberCell(const ui::FlexGrid& grid, const std::vector<NumberColumn>& cols, int row, int col,
                     const std::string& text) {
  for (const NumberColumn& c : cols) {
    if (c.col <= 0 || c.col != col) continue;
    const std::string refusal = NumberRefusal(grid, row, col, text, RuleOf(c));
    if (refusal.empty()) return true;
    ShowInfo(refusal);
    return false;
  }
  return true;
}

bool SaveInOneTransaction(const std::function<void(db::Connection&)>& statements) {
  db::Connection& conn = CurrentConn();
  try {
    db::InTransaction(conn, [&] { statements(conn); });
    return true;
  } catch (const com::Error& e) {
    ShowSaveRefused(e.Description());
    return false;
  }
}

}  // namespace ca
