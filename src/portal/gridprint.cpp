/*
 * Turns a grid into a data document and a style document for the print control, and can then have
 * the control write the shown columns to a file. Printing and exporting share one path: ExportGrid
 * first runs PrintGrid, which adds today's date and passes on to PrintGridCore, and exports only
 * if that succeeds. The table receives title, header, rows and heading items before it becomes the
 * data document, and the style is finished before its XML is read. No state is kept between calls
 * except what the control holds.
 */
#include "portal/gridprint.h"

#include <memory>
#include <vector>

#include "common/texts.h"
#include "common/textutil.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {

std::string Today() { return com::Format(com::Date(), "yyyy.mm.dd").ToString(); }

// The suite's "hint", the title of the print and export boxes.
constexpr const char* kHintTitle = "String.Norv.AA.Admin.10377";

}  // namespace

std::string GridFormatText(ui::FlexGrid& grid) {
  return iface::Make(iface::Services().printGridReader, "PrintGridReader")->GridFormat(grid);
}

bool PrintGrid(iface::PrintControl& control, ui::FlexGrid& grid, const std::string& funcCode,
               const std::string& title, const com::Variant& unitName, const com::Variant& preparer,
               const std::string& styleFile, const com::Variant&, const com::Variant&) {
  return PrintGridCore(control, grid, funcCode, title, unitName, preparer, styleFile,
                       GridFormatText(grid), Today());
}

bool PrintGridCore(iface::PrintControl& control, ui::FlexGrid& grid, const std::string&,
                   const std::string& title, const com::Variant& unitName,
                   const com::Variant& preparer, const std::string& styleFile,
                   const std::string&, const std::string& dateText) {
  // Row 0 is the header, so a count of 1 means there are no data rows.
  if (grid.Rows() <= 1) {
    TellNothingToActOn();
    return false;
  }
  auto& services = iface::Services();
  auto reader = iface::Make(services.printGridReader, "PrintGridReader");
  auto style = iface::Make(services.printStyleBuilder, "PrintStyleBuilder");
  auto table = iface::Make(services.printTableBuilder, "PrintTableBuilder");
  auto data = iface::Make(services.printDataXml, "PrintDataXml");

  const long columns = reader->ColumnCount(grid);
  control.EnableSave = true;
  // A style that loads is used with its own column formats and heading positions; only when
  // loading fails are these set below.
  const bool defaultLayout = !style->LoadStyle(styleFile);
  if (defaultLayout) style->NewStyle(0);
  table->SetTitle(title);
  style->PlaceGrid("0,250", reader->GridFormat(grid), true);
  table->AddHeaderRow(reader->RowTexts(grid, 0), columns);
  // Row numbers are 16-bit, as the grid's callers count them.
  const int16_t rows = com::Variant(grid.Rows()).ToInteger();
  // The last index is at most 32766, so the final increment reaches 32767 and the 16-bit counter
  // cannot wrap.
  for (int16_t row = 1; row <= rows - 1; ++row) {
    // A row of height 0 is hidden in the grid and stays out of the output.
    if (grid.RowHeight(row) == 0) continue;
    table->AddRow(reader->RowTexts(grid, row), columns);
  }
  if (defaultLayout) style->SetColumnFormat(reader->ColumnFormat(grid), 0);
  const std::vector<std::string> labels = {GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00026"),
                                           GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00027"),
                                           GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00028")};
  // Null and Empty become "", so each heading value keeps its place beside its label.
  auto text = [](const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); };
  table->AddTextItems({text(unitName), text(preparer), dateText}, labels, 3);
  if (defaultLayout) {
    style->AddTextItems(labels, {"0,0", "700,0", "1350,0"}, {"500", "500", "375"}, 3);
    style->CompleteDefault();
  }
  data->SetTable(table);
  style->Finish();
  const long result = control.SetDataStyleXML(data->DataXml(), false, style->StyleXml(), false, "Default");
  if (result == 0) return true;
  LangMsgBox(reader->ErrorText(result), vbInformation, GetText(kHintTitle));
  return false;
}

void ExportGrid(iface::PrintControl& control, ui::FlexGrid& grid, const std::string& funcCode,
                const iface::LoginPtr& login, const std::string& title, const std::string& styleFile,
                const com::Variant& a, const com::Variant& b) {
  // Error 91 is Visual Basic's "object variable not set", raised here before the login is used.
  if (!login) com::Raise(91, "", "ExportGrid");
  const std::string unit = login->AccountName(), user = login->UserName();
  if (!PrintGrid(control, grid, funcCode, title, com::Variant(unit), com::Variant(user), styleFile, a, b))
    return;
  std::string list;
  // Visible headers "Item No." and "Amount" around a zero-width column give "Item No.,Amount,",
  // then "Item No,Amount," once the dots are removed; the trailing comma stays.
  for (int col = 0; col < grid.Cols(); ++col)
    if (grid.ColWidth(col) != 0) list += grid.TextMatrix(0, col) + ",";
  list = text::ReplaceAll(list, ".", "");
  const long result = control.ExportToFile(0, "10", "255", list, "");
  if (result == 0)
    LangMsgBox(GetText("Norv.ca.tekvar.portal.exported"), vbInformation, GetText(kHintTitle));
  else if (result != 3999)
    LangMsgBox(GetText("Norv.ca.tekvar.portal.exportfailed"), vbInformation, GetText(kHintTitle));
}

}  // namespace ca
