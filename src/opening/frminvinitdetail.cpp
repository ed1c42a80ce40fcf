#include "opening/frminvinitdetail.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "opening/cellvalues.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/templates.h"

namespace ca {

namespace {

enum Col {
  kInitDetailNo = 0,
  kCode,
  kName,
  kStd,
  kUnit,
  kStdQuan,
  kUnitPrice,
  kExcessQuan,
  kStdCost,
  kQuanDif,
  kQuanDifLE,
  kPriceDif,
  kAutoId,
  kInitDetailColCount
};

enum Kind { kText = 1, kInitDetailNumber = 4 };
enum Width { kFixed, kVariance, kHidden };

struct InitDetailColumn {
  const char* caption;  // text key; a header that is no key ("", "AutoId") shows as it is
  const char* field;  // of the listing
  long width;
  Width shown;
  Kind kind;
  int length;
  int decimals;  // -1: the quantity decimals
};

const InitDetailColumn kInitDetailColumns[kInitDetailColCount] = {
    {"", nullptr, 500, kFixed, kText, 200, 0},
    {"Norv.ca.tekvar.opening.col.materialcode", "InvCode", 2000, kFixed, kText, 200, 0},
    {"Norv.ca.tekvar.opening.col.materialname", "InvName", 2000, kFixed, kText, 200, 0},
    {"Norv.ca.tekvar.opening.col.model", "InvStd", 2000, kFixed, kText, 200, 0},
    {"Norv.ca.tekvar.opening.col.unit", "ComUnitName", 2000, kFixed, kText, 200, 0},
    {"Norv.ca.tekvar.opening.col.stdquantity", "stdQuanES", 2000, kFixed, kInitDetailNumber, kNumberCellLength, -1},
    {"Norv.ca.tekvar.opening.col.stdprice", "InvRCost", 2000, kVariance, kInitDetailNumber, kAmountCellLength, 2},
    {"Norv.ca.tekvar.opening.col.excessquantity", "stdQuanED", 2000, kVariance, kInitDetailNumber, kNumberCellLength, -1},
    {"Norv.ca.tekvar.opening.col.materialstdcost", "StdCostE", 2000, kFixed, kInitDetailNumber, kAmountCellLength, 2},
    {"Norv.ca.tekvar.opening.col.materialquantityvariance", "QuanDifE", 2000, kVariance, kInitDetailNumber, kAmountCellLength, 2},
    {"Norv.ca.tekvar.opening.col.lowermaterialquantityvariance", "quanDifLE", 0, kHidden, kInitDetailNumber, kAmountCellLength, 2},
    {"Norv.ca.tekvar.opening.col.materialpricevariance", "prcDifE", 2000, kVariance, kInitDetailNumber, kAmountCellLength, 2},
    {"AutoId", "Autoid", 0, kHidden, kText, 10, 0},
};

// The columns a save writes, in the order of the insert's column list after the code. The excess
// quantity is taken at the quantity places its variance is computed with: one with more would be
// rounded there without a word.
std::vector<NumberColumn> MaterialSavedNumbers() {
  return {{kStdQuan, "pl_CO_CalResults", "stdQuanES", false},
          {kExcessQuan, "pl_CO_CalResults", "stdQuanED", true, std::clamp<int>(G().gQuanDec, 0, 8)},
          {kStdCost, "pl_CO_CalResults", "StdCostE", true},
          {kQuanDif, "pl_CO_CalResults", "QuanDifE", true},
          {kQuanDifLE, "pl_CO_CalResults", "quanDifLE", true},
          {kPriceDif, "pl_CO_CalResults", "prcDifE", true}};
}

constexpr const char* kNotFound = "Norv.ca.tekvar.opening.itemnotfound";

}  // namespace

std::string MaterialLinesSql(const std::string& id) {
  // The line's own code, so that a line whose item the inventory view no longer holds is still
  // listed (with an empty name) and kept by the next save. The bill may hold a material on several
  // operations: its unit price is the cost over the quantity of all of them (so each line is listed
  // once), and a base quantity of 0 gives the price 0.
  return "select C.ID,C.Autoid,InvCode=C.cInvCode,InvName=I.cInvName,InvStd=I.cInvStd,ComUnitName=U.cComUnitName,C.StdCostE,"
         "isnull((select case when sum(op.BaseQty)=0 then 0 else sum(op.fInvStdCost)/sum(op.BaseQty) end "
         "from pl_co_bom_opcomponent op inner join bas_part B on op.ComponentId=B.partid "
         "where op.bomid=M.bomid and B.InvCode=C.cInvCode and "
         "op.COVersion=(select CoVersion from pl_CO_CoVersion where DefaultVer='1')),0) as InvRCost,"
         "C.quanDifLE,C.prcDifE,C.QuanDifE,C.stdQuanES,C.stdQuanED "
         "from pl_CO_CalResults C "
         "left join inventory I on I.cInvCode=C.cInvCode left join ComputationUnit U on U.cComUnitCode=I.cComUnitCode "
         "inner join pl_CO_CalResult M on C.ID=M.ID "
         "where C.iPeriod=0 and C.ID=" +
         SqlQuote(id) + " order by C.cInvCode";
}

FrmInvInitDetail::FrmInvInitDetail()
    : OpeningDetailDialog("FrmInvInitDetail", "Norv.ca.tekvar.opening.material.title", 9390, 6090) {
  Label1.SetCaption(GetText("Norv.ca.tekvar.opening.material.product"));
  SuperGridVouch.SetWidth(9375);
  SuperGridVouch.SetHeight(4965);
  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    ListVersionData(args.empty() ? std::string() : args[0].ToString());
    return com::Variant();
  });
  OnLoad = [this] { Form_Load(); };
  CmdAdd.OnClick = [this] { CmdAdd_Click(); };
  CmdDel.OnClick = [this] { CmdDel_Click(); };
  SuperGridVouch.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
    SuperGridVouch_CellDataCheck(text, result, row, col);
  };
  SuperGridVouch.OnBrowUser = [this](std::string& text, int row, int col) {
    SuperGridVouch_BrowUser(text, row, col);
  };
  SuperGridVouch.OnRowChange = [this] { SuperGridVouch_RowChange(); };
  SuperGridVouch.OnCellEnter = [this] { SuperGridVouch_CellEnter(); };
}

void FrmInvInitDetail::Form_Load() {
  prevRow_ = 0;
  BeginLoad();
  InitGrid();
  ListVersionData(mainId_);
}

void FrmInvInitDetail::InitGrid() {
  auto& grid = SuperGridVouch;
  grid.SetRows(1);
  grid.SetCols(kInitDetailColCount);
  const bool variances = G().gICYFTMethod == 1;
  const int quantityDecimals = std::clamp<int>(G().gQuanDec, 0, 8);
  for (int c = 0; c < kInitDetailColCount; ++c) {
    const InitDetailColumn& d = kInitDetailColumns[c];
    grid.SetTextMatrix(0, c, GetText(d.caption));
    grid.SetColWidth(c, d.shown == kHidden ? 0 : d.shown == kVariance && !variances ? 0 : d.width);
    const int places = d.decimals < 0 ? quantityDecimals : d.decimals;
    grid.SetColProperty(c, d.length, c == kCode ? 1 : 0, d.kind, places);
    // A number shows at least its places and every further one its column keeps, as stored.
    if (d.kind == kInitDetailNumber) grid.SetColFormat(c, NumberCellFormat(places));
  }
}

void FrmInvInitDetail::ListVersionData(const std::string& id) {
  auto& grid = SuperGridVouch;
  try {
    grid.SetRows(1);
    if (text::Trim(id).empty()) return;
    db::RecordsetPtr rs = CurrentServerData().OpenX(MaterialLinesSql(id));
    grid.SetRows(rs->RecordCount() + 1);
    int row = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      ++row;
      for (int c = kCode; c < kInitDetailColCount; ++c)
        grid.SetTextMatrix(row, c, NullToDefault(rs->GetField(std::string(kInitDetailColumns[c].field)).Value(), ""));
    }
    NumberRows();
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.listmaterialfailed", e.Description()));
    NumberRows();
  }
}

void FrmInvInitDetail::SuperGridVouch_CellDataCheck(std::string& text, int& result, int row, int col) {
  auto& grid = SuperGridVouch;
  try {
    // A number is refused as typed, as the save would refuse it.
    if (!CheckNumberCell(grid, MaterialSavedNumbers(), row, col,
                         text)) {
      result = 1;
      return;
    }
    if (col == kCode) {
      db::RecordsetPtr rs = CurrentServerData().OpenX(
          " select InvCode,InvName,InvStd,ComUnitName,InvRCost from v_bas_Inventory where InvCode=" +
          SqlQuote(text));
      if (rs->Eof()) {
        ShowInfo(GetText(kNotFound));
        result = 1;
        return;
      }
      // A code listed in another row is refused before the row takes anything of the item: the
      // cell stays in its edit with the typed text, the row as it was.
      const std::string code = text::Lower(text::Trim(NullToDefault(rs->GetField(std::string("InvCode")).Value(), "")));
      for (int r = 1; r < grid.Rows(); ++r) {
        if (r == row) continue;
        std::string other = text::Trim(grid.TextMatrix(r, kCode));
        if (other.empty()) other = "0";
        if (text::Lower(other) == code) {
          ShowInfo(GetText("Norv.ca.tekvar.opening.itemexists"));
          result = 1;
          return;
        }
      }
      text = NullToDefault(rs->GetField(std::string("InvCode")).Value(), "");
      grid.SetTextMatrix(row, kName, NullToDefault(rs->GetField(std::string("InvName")).Value(), ""));
      grid.SetTextMatrix(row, kStd, NullToDefault(rs->GetField(std::string("InvStd")).Value(), ""));
      grid.SetTextMatrix(row, kUnit, NullToDefault(rs->GetField(std::string("ComUnitName")).Value(), ""));
    } else if (col == kExcessQuan) {
      // Both roundings take halves to the even neighbour; the quantity was taken at its places. The
      // variance is kept at an amount's places, as its column keeps it.
      com::Variant q(SqlNumber(text));
      com::Variant p(CellValue(grid.TextMatrix(row, kUnitPrice)));
      const int priceDecimals = com::CInt(com::Variant(G().gPriceDec.empty() ? "0" : G().gPriceDec));
      const double variance = com::CDbl(com::Round(q, com::Variant(static_cast<int>(G().gQuanDec)))) *
                              com::CDbl(com::Round(p, com::Variant(priceDecimals)));
      com::Scaled units = 0;
      grid.SetTextMatrix(row, kQuanDif, com::ToScaled(variance, com::kAmountDecimals, units)
                                            ? com::ScaledText(units, com::kAmountDecimals)
                                            : com::BeyondAmountText(variance));
    }
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.checkitemfailed", e.Description()));
  }
}

void FrmInvInitDetail::SuperGridVouch_BrowUser(std::string& text, int, int col) {
  if (col != kCode) return;
  com::Try([&] {
    auto client = iface::Make(iface::Services().referClient, "KITOReferC.KITOReferClient");
    if (!client->ItemRefInit(G().gLogin, false, "ch", "")) return;
    client->Show();
    auto rows = client->recmx();
    if (!rows || rows->EOF_()) return;
    // The grid commits the chosen code as Enter would, which runs the check.
    text = rows->Field("cInvCode").ToString();
  });
}

void FrmInvInitDetail::SuperGridVouch_RowChange() {
  auto& grid = SuperGridVouch;
  if (state_ != "edit") {
    grid.SetEditLock(true);
    return;
  }
  const int col = grid.Col();
  grid.SetEditLock(col == kName || col == kStd || col == kUnit || col == kUnitPrice);
}

void FrmInvInitDetail::SuperGridVouch_CellEnter() {
  auto& grid = SuperGridVouch;
  if (state_ != "edit") {
    grid.SetEditLock(true);
    return;
  }
  // A row added and left without a code goes as soon as another row is entered.
  if (prevRow_ != 0 && prevRow_ != grid.Row() && prevRow_ < grid.Rows() &&
      text::Trim(grid.TextMatrix(prevRow_, kCode)).empty()) {
    grid.RemoveRow(prevRow_);
    SetFormState("brow");
  }
  const int col = grid.Col();
  grid.SetEditLock(col == kName || col == kStd || col == kUnit);
  prevRow_ = grid.Row();
}

void FrmInvInitDetail::CmdAdd_Click() {
  auto& grid = SuperGridVouch;
  grid.SetRows(grid.Rows() + 1);
  // Moved while still browsing, so that leaving the row before takes nothing away.
  grid.SetCol(kCode);
  grid.SetRow(grid.Rows() - 1);
  SetFormState("edit");
  prevRow_ = grid.Row();
  NumberRows();
  // The new row's code cell is in its edit at once, ready for the code.
  grid.SetEditLock(false);
  grid.BeginEdit();
}

void FrmInvInitDetail::CmdDel_Click() {
  auto& grid = SuperGridVouch;
  const int row = grid.Row();
  if (row < 1 || row >= grid.Rows()) return TellNothingToActOn(kNoRowChosenKey);
  const std::string code = grid.TextMatrix(row, kCode);
  // No, the default, keeps the row.
  if (LangMsgBox(GetText("Norv.ca.tekvar.opening.deleteline", code), vbYesNo | vbDefaultButton2,
                 GetText("Norv.ca.tekvar.opening.title")) != vbYes)
    return;
  if (text::Trim(code).empty()) return;
  bool deleted = false;
  com::Try([&] {
    CurrentConn().Execute("delete pl_CO_CalResults where autoid=" + SqlQuote(grid.TextMatrix(row, kAutoId)));
    deleted = true;
  });
  if (deleted) {
    saved_ = true;
    ListVersionData(mainId_);
  }
}

bool FrmInvInitDetail::SaveData() {
  auto& grid = SuperGridVouch;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (text::Trim(grid.TextMatrix(r, kCode)).empty()) {
      ShowInfo(GetText("Norv.ca.tekvar.opening.nocode", std::to_string(r)));
      return false;
    }
  }
  if (!CheckNumberCells(grid, MaterialSavedNumbers())) return false;
  return SaveInOneTransaction("MO", [&](db::Connection& conn) {
    const std::string id = HeadId(mainId_);
    const std::string quoted = SqlQuote(id);
    conn.Execute(" delete pl_CO_CalResults where ID=" + quoted);
    for (int r = 1; r < grid.Rows(); ++r) {
      std::string values = "0," + id + "," + SqlQuote(text::Trim(grid.TextMatrix(r, kCode)));
      for (const auto& c : MaterialSavedNumbers()) values += "," + SqlNumber(grid.TextMatrix(r, c.col));
      conn.Execute(" insert into pl_CO_CalResults(iPeriod,ID,cInvCode,stdQuanES,stdQuanED,StdCostE,QuanDifE,"
                   "quanDifLE,prcDifE) values(" + values + ")");
    }
    auto sum = [&](const char* column) {
      return std::string("(select sum(") + column + ") from pl_CO_CalResults where ID=" + quoted + ")";
    };
    conn.Execute(" update pl_CO_CalResult set fLaborPriceDifLE=" + sum("fLaborPriceDifLE") +
                 ",fLaborQuanDifLE=" + sum("fLaborQuanDifLE") + ",fInvPriceDifE=" + sum("prcDifE") +
                 ",fInvQuanDifE=" + sum("QuanDifE") + ",fInvQuanDifLE=" + sum("quanDifLE") + " where ID=" + quoted);
  });
}

// The save gives the lines new identities: listed again, a later delete finds the saved line.
void FrmInvInitDetail::AfterSave() { ListVersionData(mainId_); }

}  // namespace ca
