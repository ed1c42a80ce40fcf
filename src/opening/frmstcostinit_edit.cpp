// Cell editing of the opening balance form: the cells that may be typed into, the check of a typed
// cell, and the material and overhead details of a row in their dialogs.
#include <memory>

#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "opening/cellvalues.h"
#include "opening/detaildialog.h"
#include "opening/frminvinitdetail.h"
#include "opening/frmmanuinitdif.h"
#include "opening/frmstcostinit.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/templates.h"

namespace ca {

namespace {

// The columns typed into while editing.
const char* const kTypedFields[] = {"OnLineQuan", "fLaborStdCostE", "fLaborPriceDifE", "fLaborQuanDifE",
                                    "cOmCostDifE"};

// These are exactly the fields of the two total lists below. A field added to a total but not here
// would leave the total stale after typing. OnLineQuan is absent because a quantity is no part of
// the cost total.
const char* const kAmountFields[] = {
    "fInvStdCostE",     "fInvPriceDifE",     "fInvQuanDifE",      "fLaborStdCostE",   "fLaborQuanDifE",
    "fLaborPriceDifE",  "fManuFixPriceDifE", "fManuFixQuanDifE",  "fManuFixStdCostE", "fManuVarPriceDifE",
    "fManuVarQuanDifE", "fManuVarStdCostE",  "cOmCostDifE"};

// The row total: the standard costs, and with the difference-handling option the variances too.
const char* const kTotalStandard[] = {"fInvStdCostE", "fLaborStdCostE", "fManuFixStdCostE", "fManuVarStdCostE"};
const char* const kTotalVariances[] = {"cOmCostDifE",       "fInvPriceDifE",    "fInvQuanDifE",
                                       "fManuVarPriceDifE", "fManuVarQuanDifE", "fManuFixPriceDifE",
                                       "fManuFixQuanDifE",  "fLaborQuanDifE",   "fLaborPriceDifE"};

// The array length is deduced from the argument, so lists of different sizes can be passed. An
// empty field name matches none of them, which keeps columns outside the column set locked.
template <size_t N>
bool OneOf(const std::string& field, const char* const (&fields)[N]) {
  for (const char* f : fields)
    if (field == f) return true;
  return false;
}

// How a detail kind's sums are read back and where they go.
struct DetailKind {
  const char* kind;
  const char* query;  // up to the where
  const char* condition;  // after the id
  // These three are the result names the query gives its sums, not columns of the detail table.
  const char* stdCost;
  const char* quanDif;
  const char* priceDif;
  // The three head names are columns of pl_CO_CalResult; the last two also serve to find the grid
  // columns to refresh.
  const char* headStd;
  const char* headQuan;
  const char* headPrice;
};

// dbo.RN is applied to each line before summing, not to the sum. Kinds "2" and "3" are this form's
// own numbers: they read the lines stored with iAttribute '1' and '0', the values the overhead
// dialog is given.
const DetailKind kDetailKinds[] = {
    {"1", "select stdCostE=sum(dbo.RN(stdCostE,2)),quanDifE=sum(dbo.RN(quanDifE,2)),"
          "PriceDifE=sum(dbo.RN(PrcDifE,2)) from pl_CO_CalResults",
     "", "stdCostE", "quanDifE", "PriceDifE", "fInvStdCostE", "fInvQuanDifE", "fInvPriceDifE"},
    {"2", "select stdCostE=sum(dbo.RN(fStdCostE,2)),quanDifE=sum(dbo.RN(fquanDifE,2)),"
          "PriceDifE=sum(dbo.RN(fPriceDifE,2)) from pl_CO_CalResultCost",
     " and iAttribute='1' ", "stdCostE", "quanDifE", "PriceDifE", "fManuFixStdCostE", "fManuFixQuanDifE",
     "fManuFixPriceDifE"},
    {"3", "select stdCostE=sum(dbo.RN(fStdCostE,2)),quanDifE=sum(dbo.RN(fquanDifE,2)),"
          "PriceDifE=sum(dbo.RN(fPriceDifE,2)) from pl_CO_CalResultCost",
     " and iAttribute='0' ", "stdCostE", "quanDifE", "PriceDifE", "fManuVarStdCostE", "fManuVarQuanDifE",
     "fManuVarPriceDifE"},
};

}  // namespace

std::string FrmStCostInit::FieldOf(int col) const {
  auto it = colMap_.find(col);
  return it == colMap_.end() ? std::string() : it->second;
}

// Outside the edit state nothing is done, as SetFormState has already locked the grid. While
// editing, the material and overhead amounts stay locked, because they come from their detail
// lines.
void FrmStCostInit::LockCurrentCell() {
  if (state_ != "edit") return;
  SuperGridVouch.SetEditLock(!OneOf(FieldOf(SuperGridVouch.Col()), kTypedFields));
}

void FrmStCostInit::SuperGridVouch_CellDataCheck(std::string& text, int& result, int row, int col) {
  auto& grid = SuperGridVouch;
  try {
    // A number is refused as typed, before the row's total takes it, as the save would refuse it.
    if (!CheckNumberCell(grid, SavedNumbers(), row, col, text)) {
      result = 1;
      return;
    }
    const std::string field = FieldOf(col);
    if (field == "cInvCode") {
      db::RecordsetPtr rs = CurrentServerData().OpenX(
          " select cInvCode,cInvName,cInvStd from Inventory where cInvCode=" + SqlQuote(text));
      const int nameCol = FieldCol("cInvName"), stdCol = FieldCol("cInvStd");
      // An unknown code empties the dependent name cells, so that they do not go on describing the
      // former item.
      if (rs->Eof()) {
        ShowInfo(GetText("Norv.ca.tekvar.opening.itemnotfound"));
        if (nameCol > 0) grid.SetTextMatrix(row, nameCol, "");
        if (stdCol > 0) grid.SetTextMatrix(row, stdCol, "");
        result = 0;
        return;
      }
      // The code is handed back as stored, which may differ from what was typed, for instance in
      // case where the database compares without it.
      text = NullToDefault(rs->GetField(std::string("cInvCode")).Value(), "");
      if (nameCol > 0) grid.SetTextMatrix(row, nameCol, NullToDefault(rs->GetField(std::string("cInvName")).Value(), ""));
      if (stdCol > 0) grid.SetTextMatrix(row, stdCol, NullToDefault(rs->GetField(std::string("cInvStd")).Value(), ""));
    } else if (OneOf(field, kAmountFields)) {
      RecomputeRowTotal(row);
    }
    // Reached only when the number check has passed and no lookup has ended the method, so a
    // refused text does not count as an unsaved change.
    if (result == 2) {
      typed_ = true;
      grid.MarkUnstored(row);
    }
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.checkitemfailed", e.Description()));
  }
}

void FrmStCostInit::RecomputeRowTotal(int row) {
  auto& grid = SuperGridVouch;
  const int totalCol = FieldCol("fTotalCost");
  // A column set without a total column has nothing to update.
  if (totalCol <= 0) return;
  // The sum of what the row's cells hold, exactly, in ten-thousandths (a cell typed "1,000.5"
  // counts 1000.5, not the 1 a leading-number reading would give).
  com::Scaled total = 0;
  auto add = [&](const char* field) {
    const int col = FieldCol(field);
    com::Scaled units = 0;
    // A missing column or a cell that does not read as an amount adds nothing, and the other cells
    // still count.
    if (col > 0 && AmountCellUnits(grid.TextMatrix(row, col), units)) total += units;
  };
  // Standard costs of 100, 20, 30 and 5 make 155, held as 1550000 units. With the option on,
  // variances of -3 and 1.5 bring the total to 153.5.
  for (const char* f : kTotalStandard) add(f);
  if (G().gICYFTMethod == 1)
    for (const char* f : kTotalVariances) add(f);
  grid.SetTextMatrix(row, totalCol, AmountCellText(total));
}

// Opens the dialog that belongs to the column and then takes its sums back into the row; other
// columns do nothing. The id is read first, since both the dialog and the refresh need it.
void FrmStCostInit::SuperGridVouch_BrowUser(std::string&, int row, int col) {
  const std::string field = FieldOf(col);
  std::string id;
  com::Try([&] { id = SuperGridVouch.TextMatrix(row, FieldCol("ID")); });
  // Shared by both dialogs. The cell's edit is ended before the refresh writes into that same
  // cell, and outside the edit state neither grid nor head row is changed.
  auto afterwards = [&](const char* kind, const OpeningDetailDialog& dialog) {
    com::Try([&] { SuperGridVouch.EndEdit(); });
    if (state_ != "edit") return;
    // The sums are read back whether or not the dialog saved, while only a save enters the row in
    // the set. A failing refresh does not prevent that entry.
    com::Try([&] { RefreshRowFromDetail(id, row, col, kind); });
    // What a dialog saved is stored already: a later "discard" of the form cannot take it back.
    if (dialog.Saved()) detailsSaved_.insert(row);
  };
  if (field == "fInvStdCostE") {
    auto dialog = std::make_shared<FrmInvInitDetail>();
    // The id and the state have to be set before Show, because the modal call returns only when
    // the dialog is closed.
    com::Try([&] { dialog->SetMainID(id); });
    com::Try([&] { dialog->m_FatherStatus = state_; });
    com::Try([&] { dialog->Show(ui::kModal); });
    afterwards("1", *dialog);
  } else if (field == "fManuFixStdCostE" || field == "fManuVarStdCostE") {
    const bool fixed = field == "fManuFixStdCostE";
    auto dialog = std::make_shared<FrmManuInitDif>();
    com::Try([&] { dialog->SetMainID(id); });
    com::Try([&] { dialog->SetCdeptID(SuperGridVouch.TextMatrix(row, FieldCol("cDeptId"))); });
    // The dialog knows fixed as "1" and variable as "0", whereas the refresh below knows them as
    // "2" and "3"; the two codes must not be mixed.
    com::Try([&] { dialog->SetiAttribute(fixed ? "1" : "0"); });
    com::Try([&] { dialog->m_FatherStatus = state_; });
    com::Try([&] { dialog->Show(ui::kModal); });
    afterwards(fixed ? "2" : "3", *dialog);
  }
}

void FrmStCostInit::ShowRowDetail() {
  std::string text;
  SuperGridVouch_BrowUser(text, SuperGridVouch.Row(), SuperGridVouch.Col());
}

void FrmStCostInit::SuperGridVouch_DblClick() {
  const std::string field = FieldOf(SuperGridVouch.Col());
  const bool detail = field == "fInvStdCostE" || field == "fManuFixStdCostE" || field == "fManuVarStdCostE";
  // While editing, a double click on a cell without details opens nothing. In other states
  // BrowUser itself ignores such columns.
  if (state_ == "edit" && !detail) return;
  ShowRowDetail();
}

// The caller passes the column of the standard cost that fits the kind, as that cell is written by
// position while the two variances are found by name.
void FrmStCostInit::RefreshRowFromDetail(const std::string& id, int row, int col, const std::string& kind) {
  const DetailKind* k = nullptr;
  for (const auto& d : kDetailKinds)
    if (kind == d.kind) k = &d;
  if (!k) return;
  db::RecordsetPtr rs =
      CurrentServerData().OpenX(std::string(" ") + k->query + " where ID=" + SqlQuote(id) + k->condition);
  if (rs->Eof()) return;
  // A sum over no lines still gives one row, with nulls in it. They become "0", so a row without
  // detail lines shows and stores zero.
  const std::string s = NullToDefault(rs->GetField(std::string(k->stdCost)).Value(), "0");
  const std::string q = NullToDefault(rs->GetField(std::string(k->quanDif)).Value(), "0");
  const std::string p = NullToDefault(rs->GetField(std::string(k->priceDif)).Value(), "0");
  auto& grid = SuperGridVouch;
  grid.SetTextMatrix(row, col, s);
  if (int c = FieldCol(k->headQuan); c > 0) grid.SetTextMatrix(row, c, q);
  if (int c = FieldCol(k->headPrice); c > 0) grid.SetTextMatrix(row, c, p);
  // Written to the head row at once and not held back for the form's save, so stored head and
  // detail lines agree even if the edit is discarded later.
  CurrentConn().Execute(std::string(" update pl_CO_CalResult set ") + k->headStd + "=" + SqlNumber(s) + "," +
                        k->headQuan + "=" + SqlNumber(q) + "," + k->headPrice + "=" + SqlNumber(p) +
                        " where ID=" + SqlQuote(id));
  // The row's total is the sum of what the row shows, the dialog's figures included.
  RecomputeRowTotal(row);
  com::Try([&] { rs->Close(); });
}

}  // namespace ca
