// Grid cells filled from the suite's reference windows and checked against the ledger: inventory
// classes, ledger accounts, the last-level account check, and one coloured grid column.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "interfaces/rows.h"
#include "interfaces/windows.h"
#include "platform/com/variant.h"
#include "common/colours.h"

namespace ui {
class SuperGrid;
}

namespace ca {

// The reference client of the last inventory-class lookup.
iface::ReferClientPtr& gReferClient();

// Kind "invccode" (any case): the inventory classes whose code contains `code`; the chosen rows
// (at EOF when none). Any other kind: null.
iface::RowCursorPtr ReferInventoryClass(const std::string& kind, std::string& code,
                                        const std::string& unused = "");
// "code,name" of the chosen account, "," when none was chosen.
std::string ReferAccount(const std::string& text);
// ReferAccountList with an empty filter; the text as it stands afterwards.
std::string ReferAccountEx(long kind, const com::Variant& field, std::string& text);
// Kind 20, the ledger's account list: the text becomes the chosen code; unchanged on cancel.
void ReferAccountList(long kind, const std::string& filter, const com::Variant& field,
                      std::string& text);
// True for an existing last-level account; otherwise a message and false. Errors are raised
// again with the source "***Function CheckKm of Module mdlPublic" unless one is already named.
bool CheckKm(const std::string& code);
// Colours a column of every data row, then hands the colour to the grid as its read-only colour.
void SetGridColumnColor(int col, ui::SuperGrid& grid, long colour);
// The same for several columns, in one pass over the rows.
void SetGridColumnsColor(std::span<const int> cols, ui::SuperGrid& grid, long colour);

// The colour the callers pass (0xEEEFEF).

}  // namespace ca
