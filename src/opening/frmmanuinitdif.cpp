/*
 * Builds one grid row per expense item of a department and kind, fills the stored amounts into the
 * rows whose code matches, and saves by replacing all stored lines with the grid's rows. The
 * opener has to set the head id, the department and the kind before showing the dialog, because
 * the load draws the item rows from the last two and then looks up amounts with the id. One enum
 * indexes both the column table and the grid, and the table of saved numbers ties three of those
 * columns to database fields for the checks and for the insert. Lines and head sums are written in
 * one transaction, so they change together.
 */
#include "opening/frmmanuinitdif.h"

#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "opening/cellvalues.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/templates.h"

namespace ca {

namespace {

// The values are grid column positions and also indexes into kManuInitDifColumns, so a new column
// goes into both at the same place; the last value is the count that sizes the table and the grid.
enum ManuInitDifCol { kManuInitDifNo = 0, kManuInitDifCode, kManuInitDifName, kManuInitDifStdCost, kManuInitDifPriceDif, kManuInitDifQuanDif, kManuInitDifAutoId, kManuInitDifColCount };

struct ManuInitDifColumn {
  const char* caption;  // text key; a header that is no key ("", "AutoId") shows as it is
  long width;
  bool variance;  // shown only with the difference-handling option
  int kind;       // 1 text, 4 number
  int length;
  int decimals;
};

// The order is that of the enum. AutoId has width 0: the listing fills it, yet it takes no room on
// screen.
const ManuInitDifColumn kManuInitDifColumns[kManuInitDifColCount] = {
    {"", 500, false, 1, 200, 0},
    {"Norv.ca.tekvar.opening.col.expensecode", 2000, false, 1, 200, 0},
    {"Norv.ca.tekvar.opening.col.expensename", 2000, false, 1, 200, 0},
    {"Norv.ca.tekvar.opening.col.balance", 2000, false, 4, kAmountCellLength, 2},
    {"Norv.ca.tekvar.opening.col.levelratevariance", 2000, true, 4, kAmountCellLength, 2},
    {"Norv.ca.tekvar.opening.col.levelefficiencyvariance", 2000, true, 4, kAmountCellLength, 2},
    {"AutoId", 0, false, 1, 10, 0},
};

// The order matters: SaveData appends the values in this order to an insert whose column list
// reads fStdCostE, fPriceDifE, fQuanDifE. Swapping two entries here alone would store one variance
// as the other.
const NumberColumn kManuInitDifSavedNumbers[] = {{kManuInitDifStdCost, "pl_CO_CalResultCost", "fStdCostE", true},
                                      {kManuInitDifPriceDif, "pl_CO_CalResultCost", "fPriceDifE", true},
                                      {kManuInitDifQuanDif, "pl_CO_CalResultCost", "fQuanDifE", true}};

}  // namespace

FrmManuInitDif::FrmManuInitDif()
    : OpeningDetailDialog("FrmManuInitDif", "Norv.ca.tekvar.opening.overhead.title", 8385, 5730) {
  Label1.SetCaption(GetText("Norv.ca.tekvar.opening.overhead.items"));
  SuperGridVouch.SetWidth(8385);
  SuperGridVouch.SetHeight(4605);
  // No lines are added or deleted here.
  CmdAdd.SetVisible(false);
  CmdDel.SetVisible(false);
  // A call without arguments counts as an empty text, here and in the two entries below, instead
  // of reading past the end of the list.
  Expose("SetCdeptID", [this](std::vector<com::Variant>& args) {
    SetCdeptID(args.empty() ? std::string() : args[0].ToString());
    return com::Variant();
  });
  Expose("SetiAttribute", [this](std::vector<com::Variant>& args) {
    SetiAttribute(args.empty() ? std::string() : args[0].ToString());
    return com::Variant();
  });
  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    ListVersionData(args.empty() ? std::string() : args[0].ToString());
    return com::Variant();
  });
  OnLoad = [this] { Form_Load(); };
  SuperGridVouch.OnRowChange = [this] { LockCurrentCell(); };
  SuperGridVouch.OnCellEnter = [this] { LockCurrentCell(); };
  // A number is refused as typed, as the save would refuse it.
  SuperGridVouch.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
    // Taken from the same table as the check in SaveData, so both cover the same columns.
    const std::vector<NumberColumn> numbers(std::begin(kManuInitDifSavedNumbers), std::end(kManuInitDifSavedNumbers));
    if (!CheckNumberCell(SuperGridVouch, numbers, row, col, text)) result = 1;
  };
}

// The item rows must exist before the amounts are listed, because ListVersionData only fills rows
// whose code is already in the grid.
void FrmManuInitDif::Form_Load() {
  BeginLoad();
  InitGrid();
  ListVersionData(mainId_);
}

void FrmManuInitDif::InitGrid() {
  auto& grid = SuperGridVouch;
  // Without the option the variance columns get width 0 but still exist. They go on being listed
  // and saved, so hidden variances are written back with the rest of the row.
  const bool variances = G().gICYFTMethod == 1;
  // Each step on its own: what can be set up is.
  com::Try([&] { grid.SetRows(1); });
  com::Try([&] { grid.SetCols(kManuInitDifColCount); });
  for (int c = 0; c < kManuInitDifColCount; ++c) {
    const ManuInitDifColumn& d = kManuInitDifColumns[c];
    com::Try([&] { grid.SetTextMatrix(0, c, GetText(d.caption)); });
    com::Try([&] { grid.SetColWidth(c, d.variance && !variances ? 0 : d.width); });
    com::Try([&] { grid.SetColProperty(c, d.length, c == kManuInitDifCode ? 1 : 0, d.kind, d.decimals); });
    // An amount shows at least its two places and every further one stored.
    if (d.kind == 4) grid.SetColFormat(c, NumberCellFormat(d.decimals));
  }
  db::RecordsetPtr rs;
  com::Try([&] {
    // Blank codes are left out, since the code is what ties a stored line to its row.
    rs = CurrentServerData().OpenX("select A.cAmoID as InvCode,A.cAmoName as InvName from CA_CostCD A "
                                   "where A.cDeptID=" + SqlQuote(dept_) + " and rtrim(A.cAmoID)<>'' "
                                   "and A.iAttribute=" + SqlQuote(kind_) + " order by A.cAmoID");
  });
  if (rs) {
    // One row more than there are items, for the header: 12 items give 13 rows, with the items in
    // rows 1 to 12.
    com::Try([&] { grid.SetRows(rs->RecordCount() + 1); });
    int row = 0;
    com::Try([&] {
      for (; !rs->Eof(); rs->MoveNext()) {
        ++row;
        grid.SetTextMatrix(row, kManuInitDifCode, NullToDefault(rs->GetField(std::string("InvCode")).Value(), ""));
        grid.SetTextMatrix(row, kManuInitDifName, NullToDefault(rs->GetField(std::string("InvName")).Value(), ""));
      }
    });
    com::Try([&] { rs->Close(); });
  }
  com::Try([&] { NumberRows(); });
}

void FrmManuInitDif::ListVersionData(const std::string& id) {
  auto& grid = SuperGridVouch;
  // Without an id there is nothing to look up, and the item rows stay with empty amounts.
  if (text::Trim(id).empty()) return;
  try {
    // The inner join on the item table returns only stored lines whose item is defined for the
    // head's department and this kind.
    db::RecordsetPtr rs = CurrentServerData().OpenX(
        "select C.ID,C.Autoid,InvCode=A.cAmoID,InvName=A.cAmoName,C.fStdCostE,C.fPriceDifE,C.fQuanDifE "
        "from pl_CO_CalResultCost C inner join pl_CO_CalResult M on C.ID=M.ID "
        "inner join CA_CostCD A on M.cDeptID=A.cDeptID and rtrim(A.cAmoID)<>'' and C.cAmoID=A.cAmoID "
        "and A.iAttribute=" + SqlQuote(kind_) +
        " where C.iPeriod=0 and M.ID=" + SqlQuote(id) + " and C.iAttribute=" + SqlQuote(kind_) +
        " order by A.cAmoID");
    for (; !rs->Eof(); rs->MoveNext()) {
      const std::string code = NullToDefault(rs->GetField(std::string("InvCode")).Value(), "");
      for (int r = 1; r < grid.Rows(); ++r) {
        // Compared exactly and untrimmed, which works because both codes are read from
        // CA_CostCD.cAmoID; trimming happens only at saving.
        if (grid.TextMatrix(r, kManuInitDifCode) != code) continue;
        auto field = [&](const char* name) { return NullToDefault(rs->GetField(std::string(name)).Value(), ""); };
        grid.SetTextMatrix(r, kManuInitDifName, field("InvName"));
        grid.SetTextMatrix(r, kManuInitDifStdCost, field("fStdCostE"));
        grid.SetTextMatrix(r, kManuInitDifPriceDif, field("fPriceDifE"));
        grid.SetTextMatrix(r, kManuInitDifQuanDif, field("fQuanDifE"));
        grid.SetTextMatrix(r, kManuInitDifAutoId, field("Autoid"));
      }
    }
    NumberRows();
  } catch (const com::Error& e) {
    // Rows filled before the error keep their amounts, and the numbering is still done.
    ShowInfo(GetText("Norv.ca.tekvar.opening.listoverheadfailed", e.Description()));
    NumberRows();
  }
}

// Only the three amounts can be typed, and only in the edit state. Code and name stay locked, as
// they come from the item definitions.
void FrmManuInitDif::LockCurrentCell() {
  const int col = SuperGridVouch.Col();
  SuperGridVouch.SetEditLock(state_ != "edit" || !(col == kManuInitDifStdCost || col == kManuInitDifPriceDif || col == kManuInitDifQuanDif));
}

bool FrmManuInitDif::SaveData() {
  auto& grid = SuperGridVouch;
  // Refused numbers end the save here, before the transaction and its delete begin.
  if (!CheckNumberCells(grid, std::vector<NumberColumn>(std::begin(kManuInitDifSavedNumbers), std::end(kManuInitDifSavedNumbers)))) return false;
  return SaveInOneTransaction("MO", [&](db::Connection& conn) {
    const std::string id = HeadId(mainId_);
    const std::string quotedId = SqlQuote(id);
    const std::string kind = SqlQuote(kind_);
    // The kind chooses the head's columns: "1" gives fManuFixStdCostE and its two variances, while
    // "0" or an empty kind reads as zero and gives the fManuVar ones.
    const bool fixed = com::Val(com::Variant(kind_)) != 0;
    const std::string prefix = fixed ? "fManuFix" : "fManuVar";
    auto sum = [&](const char* column) {
      return std::string("(select sum(") + column + ") from pl_CO_CalResultCost where ID=" + quotedId +
             " and iPeriod=0 and iAttribute=" + kind + ")";
    };
    const std::string sums = " update pl_CO_CalResult set " + prefix + "PriceDifE=" + sum("fPriceDifE") + "," +
                             prefix + "QuanDifE=" + sum("fQuanDifE") + "," + prefix + "StdCostE=" +
                             sum("fStdCostE") + " where ID=" + quotedId;
    // The old lines of this head and kind go first, so that afterwards there is one line per grid
    // row and no duplicates.
    conn.Execute(" delete pl_CO_CalResultCost where ID=" + quotedId + " and iperiod=0 and iAttribute=" + kind);
    for (int r = 1; r < grid.Rows(); ++r) {
      std::string values = "0," + id + "," + SqlQuote(text::Trim(grid.TextMatrix(r, kManuInitDifCode)));
      for (const auto& c : kManuInitDifSavedNumbers) values += "," + SqlNumber(grid.TextMatrix(r, c.col));
      // Each pass inserts a line, copies the head's Modid to the lines and sums again. With three
      // items the first sum covers one line and the last covers all three, so the head ends with
      // the full total.
      conn.Execute(" insert into pl_CO_CalResultCost(iPeriod,ID,cAmoId,fStdCostE,fPriceDifE,fQuanDifE,"
                   "iAttribute) values(" + values + "," + kind + ")\r\n"
                   " update pl_CO_CalResultCost set Modid=M.Modid from pl_CO_CalResult M "
                   "where M.ID=pl_CO_CalResultCost.ID and M.ID=" + quotedId + kCrLf + sums);
    }
  });
}

}  // namespace ca
