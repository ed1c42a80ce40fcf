// Writes the spreadsheets the work-in-process script imports into the current folder; the .xls of
// the same rows is the one another program wrote (tests/support/books/make_xls.py).
#include <filesystem>

#include "support/xlsxbook.h"

int main() {
  using books::SheetRows;
  const SheetRows objects{"在产品",
                          {{"生产订单号", "行号", "在产数量", "人工工时"},
                           {"MO2026010002", "1", "6", "12.5"},
                           {"MO2026010002", "2", "3", "8"}}};
  const SheetRows materials{"材料", {{"成本对象", "材料编码", "在产数量"}, {"5", "S001", "4"}, {"6", "M001", "2"}}};
  const SheetRows bad{"在产品",
                      {{"生产订单号", "行号", "在产数量", "人工工时"},
                       {"MO2099010001", "1", "6", "1"},
                       {"MO2026010002", "2", "three", "8"}}};
  // Numbers no in-process quantity can be: below 0, beyond a double's 15 digits, 1e308.
  const SheetRows numbers{"在产品",
                          {{"生产订单号", "行号", "在产数量", "人工工时"},
                           {"MO2026010002", "1", "-6", "12.5"},
                           {"MO2026010002", "2", "1E+20", "8"},
                           {"MO2026010002", "3", "'12345678901234567890", "1"}}};
  const SheetRows hugeMaterial{"材料", {{"成本对象", "材料编码", "在产数量"}, {"5", "S001", "1e308"}}};
  // An order code saved by a program in another encoding: a byte that is no UTF-8.
  const SheetRows notText{"在产品",
                          {{"生产订单号", "行号", "在产数量", "人工工时"}, {"MO2026010002\xB1", "1", "6", "12.5"}}};
  bool ok = books::WriteXlsx("wip_good.xlsx", {objects, materials}) && books::WriteXlsx("wip_bad.xlsx", {bad}) &&
            books::WriteXlsx("wip_numbers.xlsx", {numbers, hugeMaterial}) &&
            books::WriteXlsx("wip_nottext.xlsx", {notText});
  std::error_code copied;
  std::filesystem::copy_file(XLS_BOOKS "/wip_good.xls", "wip_good.xls", std::filesystem::copy_options::overwrite_existing,
                             copied);
  ok = ok && !copied;
  return ok ? 0 : 1;
}
