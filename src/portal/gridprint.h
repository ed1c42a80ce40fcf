// One grid printed, previewed or exported through the suite's XML print control: the module builds
// the data and style documents with the suite's grid-print components and hands them to the
// control; the calling form then previews or prints through the control.
#pragma once

#include <string>

#include "interfaces/login.h"
#include "interfaces/output.h"
#include "platform/com/variant.h"

namespace ui {
class FlexGrid;
}

namespace ca {

// Prepares the control for the grid's header and shown rows with the heading items unit, preparer
// and print date in the login's language; true when the control accepted data and style. A grid
// without data rows says there is nothing to print and gives false.
bool PrintGrid(iface::PrintControl& control, ui::FlexGrid& grid, const std::string& funcCode,
               const std::string& title, const com::Variant& unitName, const com::Variant& preparer,
               const std::string& styleFile, const com::Variant& a = com::Variant(),
               const com::Variant& b = com::Variant());
bool PrintGridCore(iface::PrintControl& control, ui::FlexGrid& grid, const std::string& funcCode,
                   const std::string& title, const com::Variant& unitName,
                   const com::Variant& preparer, const std::string& styleFile,
                   const std::string& gridFormat, const std::string& dateText);
// PrintGrid with the login's account-set and user names, then the export of the shown columns.
void ExportGrid(iface::PrintControl& control, ui::FlexGrid& grid, const std::string& funcCode,
                const iface::LoginPtr& login, const std::string& title, const std::string& styleFile,
                const com::Variant& a = com::Variant(), const com::Variant& b = com::Variant());
// The grid's format text as the reader gives it.
std::string GridFormatText(ui::FlexGrid& grid);

}  // namespace ca
