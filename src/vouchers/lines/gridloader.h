// The grid loader's frame: what one kind's load does in the common steps (selection, cells, held
// lines, bands, total row, voucher-type fix-up). One row per kind that has lines to show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vouchers/lines/frmvofin.h"

namespace ca {

// What the lines of a load are chosen by.
struct LoadSelection {
  std::string period;    // the period list's number, as text
  bool built = false;    // the form shows one voucher's built lines
  std::string copernum;  // that voucher's number (untrimmed)
  std::string ids;       // the checked line ids, comma-separated ("" for all)
  std::string dept;      // the chosen item of the tab's department list ("" without one)
  bool base = true;      // the department is a base cost centre (or none is chosen)
};

// How a record's value becomes the text of its cell.
enum class LineCellKind : uint8_t {
  Text,    // as it reads, Null as empty
  Padded,  // the same and one blank after it (the update variance kinds' bands compare them so)
  Money,   // in the money format
  Plain,   // as it reads; Null is an error of the load
  Grey,    // no value: the cell is painted grey
};

// One cell of a record's row: its column, the field it shows (none for Grey) and how; a Text or
// Padded cell of a name the module gives (a kind) shows it through the enumeration `names`.
struct LineCell {
  int col;
  const char* field;
  LineCellKind kind;
  const char* names = nullptr;
};

struct frmvofin::KindLoad {
  int16_t state = 0;
  bool processLayout = false;  // the product issue lines of a department that is not a base one
  bool pumpEvents = true;      // let pending events through once before the selection
  bool deptCheck = false;      // a department no cost centre carries ends the load early
  bool resetFirst = false;     // the grid is emptied before the query (else only after it)
  // Lays out the header again before the selection (given whether the department is a base one).
  std::function<void(frmvofin&, bool base)> header = {};
  std::function<std::string(const LoadSelection&)> sql;
  // The cells a record writes into its row, in this order (held lines and bands are the frame's).
  std::vector<LineCell> cells;
  int heldFrom = 0;                         // a held line is grey from this column to the last (-1: never)
  int bandA = -1, bandB = -1, bandLast = 0; // rows alike in these two columns share a band colour
  int captionCol = 1;                       // the total row's caption
  // The statement that gives the kind's pending lines of the period the chosen voucher type when
  // a loaded line has none; empty: the kind writes none.
  std::function<std::string(const std::string& code, const LoadSelection& s)> fixUp = {};
};

// The loads by state.
const std::vector<frmvofin::KindLoad>& KindLoads();

// The period of the period list's item: its leading number as the shortest decimal text.
std::string PeriodText(const std::string& item);
// The line ids of `sIDs` as a clean comma-separated list of whole numbers; raises an error naming
// the text when it holds anything else.
std::string CheckedLineIds(const std::string& sIDs);
// The sales cost variance lines' selection.
std::string SalesCostLinesSql(const LoadSelection& s);
// The product receipt variance lines' selection: own production orders, outsourcing orders and
// lines without an order, in one union ordered by cost object.
std::string ProductReceiptLinesSql(const LoadSelection& s);
// What gives the product receipt lines of the period without a voucher type the tab's one.
std::string ProductReceiptTypeFixUp(const std::string& code, const LoadSelection& s);
// The product issue variance lines: by order for a base cost centre (own production orders,
// outsourcing orders and lines without an order), else by the department's processes.
std::string ProductIssueLinesSql(const LoadSelection& s);
std::string ProductIssueProcessLinesSql(const LoadSelection& s);
// The labour and the overhead lines of the period: own production orders, then outsourcing orders.
std::string LabourLinesSql(const LoadSelection& s);
std::string OverheadLinesSql(const LoadSelection& s);
// The outsourced processing cost lines: both kinds of order and the department's lines of a
// document without an order.
std::string OmCostLinesSql(const LoadSelection& s);
// The work-in-process update variance lines, by order and line.
std::string WipUpdateLinesSql(const LoadSelection& s);
// The inventory update variance lines, in line order.
std::string InventoryUpdateLinesSql(const LoadSelection& s);
// What gives the kind's pending lines of the department's own production orders the tab's type
// (`typeTest` is the kind's condition on cType).
std::string OwnOrderTypeFixUp(const std::string& code, const LoadSelection& s, const std::string& typeTest);
// What gives the period's pending process lines of product issue variances the tab's type.
std::string ProductIssueProcessTypeFixUp(const std::string& code, const LoadSelection& s);

}  // namespace ca
