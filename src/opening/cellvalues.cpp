#include "opening/cellvalues.h"

#include <limits>

#include "common/numbercheck.h"
#include "common/outsourced.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/typednumber.h"
#include "platform/ui/grid.h"
#include "portal/templates.h"
#include "vouchers/common/dberror.h"

namespace ca {

std::string CellValue(const std::string& text) {
  std::string t = text::Trim(text);
  return t.empty() ? "0" : t;
}

namespace {

// The number a cell holds, read as every number cell reads one (a sign, thousands separators, one
// point, an exponent), whatever its size: the column's own rule is checked where it is typed.
db::TypedNumber ReadCellNumber(const std::string& text) {
  db::NumberRule any;
  any.integerDigits = std::numeric_limits<int>::max();
  return db::ReadTypedNumber(CellValue(text), any);
}

}  // namespace

std::string SqlNumber(const std::string& text) {
  const db::TypedNumber number = ReadCellNumber(text);
  if (number.fault == db::NumberFault::kNotNumber || number.literal.empty())
    com::Raise(8888, GetText("Norv.ca.tekvar.opening.notnumber", text::Trim(text)), "opening");
  return number.literal;
}

namespace {

// What is wrong with a cell's text for its column; "" when nothing is.
std::string NumberRefusal(const ui::FlexGrid& grid, int row, int col, const std::string& cell,
                          const db::NumberRule& rule) {
  const db::TypedNumber number = db::ReadTypedNumber(CellValue(cell), rule);
  if (number.ok()) return "";
  if (number.fault == db::NumberFault::kNotNumber)
    return GetText("Norv.ca.tekvar.opening.cellnotnumber", std::to_string(row), text::Trim(grid.TextMatrix(0, col)),
                   text::Trim(cell));
  return RowFieldRefusal(std::to_string(row), grid.TextMatrix(0, col), NumberRefusalText(number, rule));
}

db::NumberRule RuleOf(const NumberColumn& c) {
  return db::ColumnNumberRule(CurrentConn(), c.table, c.column, c.negative).WithPlaces(c.places);
}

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
                     std::string& text) {
  for (const NumberColumn& c : cols) {
    if (c.col <= 0 || c.col != col) continue;
    const std::string refusal = NumberRefusal(grid, row, col, text, RuleOf(c));
    if (!refusal.empty()) {
      ShowInfo(refusal);
      return false;
    }
    // The cell keeps the number as it is stored ("1,000.5" becomes 1000.5); a blank stays blank.
    if (!text::Trim(text).empty()) text = SqlNumber(text);
    return true;
  }
  return true;
}

bool SaveInOneTransaction(const std::string& mark, const std::function<void(db::Connection&)>& statements) {
  db::Connection& conn = CurrentConn();
  bool posted = false;
  try {
    db::InTransaction(conn, [&] {
      // The form let the edit begin on unposted balances; another user may have posted them since,
      // and the calculation then stands on them as posted.
      posted = IsOpeningPosted(conn, mark);
      if (!posted) statements(conn);
    }, db::TransactionMode::Write);
  } catch (const com::Error& e) {
    ShowSaveRefused(e.Description());
    return false;
  }
  if (posted) ShowInfo(GetText("Norv.ca.tekvar.opening.postedmeanwhile"));
  return !posted;
}

}  // namespace ca
