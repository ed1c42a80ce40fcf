// The listing of the opening heads into the grid, the generation of the missing heads and the
// standard data taken from the base cost version's bill of materials.
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/colours.h"
#include "common/numbercheck.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "opening/frmstcostinit.h"
#include "opening/gridcommands.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/lookups.h"
#include "portal/templates.h"

namespace ca {

namespace {

// How a read field becomes the text of its cell.
enum class Cell { AsRead, Number };
// Whether a column counts into the row total: always, only with the difference-handling option,
// or never.
enum class Total { None, Always, WithOption };

struct ListColumn {
  const char* readField;
  const char* gridField;
  Cell cell;
  bool formatted;
  Total total;
};

// In the order the cells are filled.
const ListColumn kListColumns[] = {
    {"cDeptId", "cDeptId", Cell::AsRead, false, Total::None},
    {"cDepName", "cDepName", Cell::AsRead, false, Total::None},
    {"cInvCode", "cInvCode", Cell::AsRead, false, Total::None},
    {"cInvName", "cInvName", Cell::AsRead, false, Total::None},
    {"cInvStd", "cInvStd", Cell::AsRead, false, Total::None},
    {"cComUnitName", "cComUnitName", Cell::AsRead, false, Total::None},
    {"MoCode", "MoCode", Cell::AsRead, false, Total::None},
    {"SortSeq", "SortSeq", Cell::AsRead, false, Total::None},
    {"OnLineQuan", "OnLineQuan", Cell::AsRead, false, Total::None},
    {"fInvStdCostE", "fInvStdCostE", Cell::AsRead, true, Total::Always},
    {"fInvPriceDifE", "fInvPriceDifE", Cell::AsRead, false, Total::WithOption},
    {"fInvQuanDifE", "fInvQuanDifE", Cell::Number, true, Total::WithOption},
    {"fLaborStdCostE", "fLaborStdCostE", Cell::AsRead, true, Total::Always},
    {"fLaborPriceDifE", "fLaborPriceDifBE", Cell::AsRead, false, Total::None},
    {"fLaborQuanDifE", "fLaborQuanDifBE", Cell::AsRead, false, Total::None},
    {"fLaborPriceDifE", "fLaborPriceDifE", Cell::Number, false, Total::WithOption},
    {"fLaborQuanDifE", "fLaborQuanDifE", Cell::Number, false, Total::WithOption},
    {"fManuFixStdCostE", "fManuFixStdCostE", Cell::Number, true, Total::Always},
    {"fManuFixPriceDifE", "fManuFixPriceDifE", Cell::Number, false, Total::WithOption},
    {"fManuFixQuanDifE", "fManuFixQuanDifE", Cell::Number, false, Total::WithOption},
    {"fManuVarStdCostE", "fManuVarStdCostE", Cell::Number, true, Total::Always},
    {"fManuVarQuanDifE", "fManuVarQuanDifE", Cell::Number, false, Total::WithOption},
    {"fManuVarPriceDifE", "fManuVarPriceDifE", Cell::Number, false, Total::WithOption},
    {"fOmCostAE", "cOmCostDifE", Cell::AsRead, false, Total::WithOption},
};

// The columns painted as read-only in every data row.
const char* const kGreyColumns[] = {"cDeptId", "cDepName", "cInvCode", "cInvName",
                                    "cInvStd", "MoCode", "SortSeq", "cComUnitName"};

std::string NumberText(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return "0";
  if (v.Type() == com::VarType::String && v.ToString().empty()) return "0";
  return com::CStr(com::CDbl(v));
}

// The text of a field's value shown as it stands (`type` and `number` as read, `stored` when read
// from the result's rows rather than an edit): as read, or as a number where Null or a blank shows 0.
std::string ShownAsRead(db::Recordset& rs, long field, com::VarType type, double number, Cell cell, bool stored) {
  if (type == com::VarType::Null || type == com::VarType::Empty) return cell == Cell::Number ? "0" : "";
  if (cell == Cell::Number && com::Variant::IsNumberType(type)) return com::CStr(com::Variant(number));
  // A stored number's text as its Variant writes it, without the field's Variant made first.
  if (cell == Cell::AsRead && stored) {
    switch (type) {
      case com::VarType::Integer: return std::to_string(static_cast<int16_t>(number));
      case com::VarType::Long: return std::to_string(static_cast<int>(number));
      case com::VarType::Currency: return com::Variant::Currency(number).ToString();
      case com::VarType::Double: return com::Variant(number).ToString();
      default: break;
    }
  }
  const com::Variant v = rs.GetField(field).Value();
  return cell == Cell::Number ? NumberText(v) : NullToDefault(v, "");
}

// A stored number's text as ShownAsRead gives it, written into `buf` (com::kScaledTextMax bytes)
// without a string; false where only ShownAsRead writes it (a value that is no whole number of
// ten-thousandths below 1E+11, a truth value or a date shown as read).
bool StoredNumberShown(char* buf, com::VarType type, double number, Cell cell, std::string_view& text) {
  const bool general = cell == Cell::Number || type == com::VarType::Integer || type == com::VarType::Long ||
                       type == com::VarType::Currency || type == com::VarType::Double;
  return general && com::FourPlacesTextIn(buf, number, text);
}

// The base cost version, looked up inside each statement.
const std::string kBaseVersion = "(select CoVersion from pl_CO_CoVersion where DefaultVer = 1)";

// The opening balances are the work in process when costing began: the cost objects of the first
// period's batch map. An object of a later period (an order made since) has no opening balance,
// and an object that stays in process has a batch-map row in each period but one opening row.
const std::string kOpeningPeriod = "(select min(iPeriod) from ca_batchmap)";

}  // namespace

std::string OpeningListSql(const std::string& strCommon) {
  return "select C.ID,C.iRealCOID,C.cDeptId,C.Modid,C.bomid,C.OnLineQuan,"
         "C.fInvStdCostE,C.fInvPriceDifE,C.fInvQuanDifE,C.fInvQuanDifLE,"
         "C.fLaborStdCostE,C.fLaborPriceDifE,C.fLaborQuanDifE,C.fLaborPriceDifLE,C.fLaborQuanDifLE,"
         "C.fManuFixStdCostE,C.fManuFixPriceDifE,C.fManuFixQuanDifE,C.fManuFixPriceDifLE,"
         "C.fManuFixQuanDifLE,C.fManuVarStdCostE,C.fManuVarPriceDifE,C.fManuVarQuanDifE,"
         "C.fManuVarPriceDifLE,C.fManuVarQuanDifLE,"
         "W.cDepName,W.MoCode,W.SortSeq,I.cInvCode,I.cInvName,I.cInvStd,"
         "ComputationUnit.cComUnitName,"
         "isnull(R.fOmCostE,0)+isnull(c.fOmCostDifLE,0) as fOmCostAE "
         "from pl_CO_CalResult C "
         "left join (select ID,sum(isnull(fQuanDifE,0)+isnull(fPriceDifE,0)) fOmCostE  from "
         "pl_CO_CalResultCost where cAmoID='-1' Group By ID) R on R.ID=C.ID "
         // The order line's number is read as SortSeq, the name of the grid's column.
         "inner join  (select distinct iRealCOID,cDepName,cMOCode as MoCode,iMOSubSN as SortSeq,"
         "InvCode as cInvCode,iPeriod  from ca_batchmap B " +
         strCommon +
         ") W on C.iRealCOID=W.iRealCOID and W.iPeriod=" + kOpeningPeriod + " "
         "inner join inventory I on I.cInvCode=W.cInvCode "
         "left join ComputationUnit on I.cComUnitCode=ComputationUnit.cComUnitCode "
         "where C.iPeriod=0 and C.vouchtype=0 order by C.cDeptID";
}

void FrmStCostInit::ListVersionData() {
  auto& grid = SuperGridVouch;
  try {
    grid.SetRows(1);
    listedBase_ = OpeningBaseVersion(CurrentConn());
    db::RecordsetPtr rs = CurrentServerData().OpenX(OpeningListSql(strCommon));
    const bool withOption = G().gICYFTMethod == 1;
    // Field positions and grid columns, resolved once for the whole listing.
    struct Bound {
      const ListColumn* layout;
      long field;
      int col;
      bool counted;  // into the row's total
    };
    std::vector<Bound> bound;
    auto fieldIndex = [&](const char* name) {
      for (long i = 0; i < rs->FieldCount(); ++i) {
        if (com::AsciiLower(rs->GetField(i).Name()) == com::AsciiLower(name)) return i;
      }
      return rs->GetField(std::string(name)), -1L;  // raises "item not found"
    };
    for (const auto& c : kListColumns)
      bound.push_back({&c, fieldIndex(c.readField), FieldCol(c.gridField),
                       c.total == Total::Always || (c.total == Total::WithOption && withOption)});
    const long idField = fieldIndex("ID");
    const int totalCol = FieldCol("fTotalCost");
    const int idCol = FieldCol("ID");

    int32_t count = rs->RecordCount();
    grid.SetRows(count + 1);
    int32_t row = 0;
    char buf[com::kScaledTextMax];  // a number's text on its way into its cell
    // What each column's last stored value that is no text came to (its cell's text and what it
    // added to the total): a column of a listing holds the same few values again and again (zeros
    // above all), and a value's text and units depend on nothing else.
    struct Last {
      bool known = false;
      com::VarType type = com::VarType::Empty;
      uint64_t bits = 0;
      bool counts = false;
      com::Scaled units = 0;
      std::string text;
    };
    std::vector<Last> last(bound.size());
    std::string formatted;  // an amount's text beyond the cell buffer's way
    for (; !rs->Eof(); rs->MoveNext()) {
      ++row;
      // The row's total in ten-thousandths: exactly the sum of what its cells show.
      com::Scaled total = 0;
      // The row's values read where the result keeps them, without a Variant made of each.
      size_t at = 0, offset = 0;
      const db::RowStore* store = rs->CurrentRow(at, offset);
      for (size_t i = 0; i < bound.size(); ++i) {
        const Bound& b = bound[i];
        double value = 0;
        std::string_view read;
        com::VarType type;
        if (store) {
          const size_t c = offset + static_cast<size_t>(b.field);
          type = store->TypeAt(at, c);
          if (type == com::VarType::String) read = store->TextAt(at, c);
          else value = store->NumberAt(at, c);
        } else {
          const db::Field field = rs->GetField(b.field);
          type = field.TextView(read) ? com::VarType::String : field.TypeAndNumber(value);
        }
        // A text shown as it stands goes from the result into its cell in one copy.
        if (type == com::VarType::String && b.layout->cell == Cell::AsRead) {
          if (com::Scaled units = 0; b.counted && AmountCellUnits(std::string(read), units)) total += units;
          if (b.col > 0) grid.SetTextMatrix(row, b.col, read);
          continue;
        }
        // The same stored value as the column's last: its text and units as they came then.
        Last& seen = last[i];
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        const bool stored = store && type != com::VarType::String;
        if (stored && seen.known && seen.type == type && seen.bits == bits) {
          if (seen.counts) total += seen.units;
          if (b.col > 0) grid.SetTextMatrix(row, b.col, seen.text);
          continue;
        }
        // A number counts and is formatted by its value: its text is made only for a cell that
        // shows it as it stands, in `buf` where it can be.
        const bool number = com::Variant::IsNumberType(type);
        std::string text;
        std::string_view shown;
        if (!number || (b.col > 0 && !b.layout->formatted &&
                        !(store && StoredNumberShown(buf, type, value, b.layout->cell, shown)))) {
          text = ShownAsRead(*rs, b.field, type, value, b.layout->cell, store != nullptr);
          shown = text;
        }
        // A number's ten-thousandths, found once for its total and its text.
        com::Scaled units = 0;
        const bool inUnits =
            number && (b.counted || (b.col > 0 && b.layout->formatted)) && com::ToScaled(value, com::kAmountDecimals, units);
        // The cell's text read as a number: the value itself (an empty text counts 0).
        const bool counts = b.counted && (number ? inUnits : AmountCellUnits(text, units));
        if (counts) total += units;
        std::string_view cell;
        if (b.col > 0) {
          if (!b.layout->formatted || (!number && text.empty())) {
            cell = shown;
          } else if (number) {
            // Every place stored shows, at least the money format's.
            if (inUnits && com::FitsCurrency(value)) {
              cell = AmountCellTextIn(buf, units);
            } else {
              formatted = AmountCellText(com::Variant(value));
              cell = formatted;
            }
          } else {
            cell = shown;
          }
          grid.SetTextMatrix(row, b.col, cell);
        }
        if (stored) {
          seen.known = true;
          seen.type = type;
          seen.bits = bits;
          seen.counts = counts;
          seen.units = counts ? units : 0;
          seen.text.assign(cell);
        }
      }
      if (totalCol > 0) grid.SetTextMatrix(row, totalCol, AmountCellTextIn(buf, total));
      if (idCol > 0) {
        // The ID as its Variant writes it, from the stored integer where the result keeps it.
        if (store) {
          const size_t c = offset + static_cast<size_t>(idField);
          const com::VarType type = store->TypeAt(at, c);
          const double id = store->NumberAt(at, c);
          if (std::string_view shown; StoredNumberShown(buf, type, id, Cell::AsRead, shown)) grid.SetTextMatrix(row, idCol, shown);
          else grid.SetTextMatrix(row, idCol, ShownAsRead(*rs, idField, type, id, Cell::AsRead, true));
        } else {
          grid.SetTextMatrix(row, idCol, NullToDefault(rs->GetField(idField).Value(), ""));
        }
      }
    }
    // The read-only columns grey, in one pass over the rows.
    std::vector<int> grey;
    for (const char* f : kGreyColumns) {
      if (int col = FieldCol(f); col > 0) grey.push_back(col);
    }
    SetGridColumnsColor(grey, grid, kReadOnlyColumnColour);
    NumberRows();
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.listfailed", e.Description()));
    NumberRows();
  }
}

void FrmStCostInit::NumberRows() {
  char digits[16];
  for (int32_t i = 1; i < SuperGridVouch.Rows(); ++i) {
    const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    SuperGridVouch.SetTextMatrix(i, 0, std::string_view(digits, static_cast<size_t>(end - digits)));
  }
}

void FrmStCostInit::ReLoadData() {
  try {
    CurrentConn().Execute(
        "insert into pl_CO_CalResult (iPeriod,iRealCOID,cDeptId,Modid,bomid,Vouchtype) "
        "select distinct 0,C.iRealCOID,C.cDeptId,D.Modid,D.bomid,0 from CaQ_COReal C "
        "inner join mom_order M on C.cMOCode=M.MoCode "
        "inner join mom_orderdetail D on M.MoID=D.MoID and D.SortSeq=C.iMoSubSn "
        "where C.iRealCOID not in (select iRealCOID from pl_CO_CalResult where iPeriod=0) and "
        " C.docstatus<>1 and C.producttype=0 and C.iBaseCOID<>-1 and "
        " C.iRealCOID in (select iRealCOID from ca_batchmap where iPeriod=" + kOpeningPeriod + ")");
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.refreshfailed", e.Description()));
  }
}

// The statements run as one transaction: deleting the labour, outsourcing and overhead lines
// and writing them again must not be left half done, nor the head sums stale.
void FrmStCostInit::GetBomStandards() {
  db::Connection& conn = CurrentConn();
  com::Try([&] { conn.Execute("drop table #pl_CO_CalResults_tmp"); });
  const std::string heads = " from pl_CO_CalResult C ";
  const std::vector<std::string> steps = {
      "create table #pl_CO_CalResults_tmp (iperiod int null,ID int null,cInvCode nvarchar(20) null,"
      "stdQuanES decimal(38,12) null,stdQuanED decimal(38,12) null,stdCostE decimal(38,12) null,"
      "quanDifE decimal(38,12) null)",
      // The standard quantity and cost per unit of the base version times the quantity in process.
      "insert into #pl_CO_CalResults_tmp (iperiod,ID,cInvCode,stdQuanES,stdQuanED,stdCostE,quanDifE) "
      "select distinct 0,C.ID,B.InvCode,isnull(pl.BaseQty,0)*isnull(C.OnLineQuan,0),0,"
      "isnull(pl.fInvStdCost,0)*isnull(C.OnLineQuan,0),0" +
          heads +
          "inner join pl_co_bom_opcomponent op on op.bomid=C.bomid "
          "inner join bas_part B on op.ComponentId=B.partid "
          "inner join inventory on inventory.cInvCode=B.InvCode "
          "left join pl_co_bom_opcomponent pl on pl.bomid=op.bomid and "
          "pl.OpComponentId=op.OpComponentId and pl.COVersion=" +
          kBaseVersion + " where C.iPeriod=0",
      "update A set stdQuanES=T.stdQuanES,stdQuanED=T.stdQuanED,StdCostE=T.stdCostE,"
      "QuanDifE=T.quanDifE from pl_CO_CalResults A inner join #pl_CO_CalResults_tmp T "
      "on A.ID=T.ID and A.cInvCode=T.cInvCode",
      "insert into pl_CO_CalResults (iPeriod,ID,cInvCode,stdQuanES,stdQuanED,StdCostE,QuanDifE) "
      "select T.iperiod,T.ID,T.cInvCode,T.stdQuanES,T.stdQuanED,T.stdCostE,T.quanDifE "
      "from #pl_CO_CalResults_tmp T where not exists (select 1 from pl_CO_CalResults A "
      "where A.iPeriod=0 and A.ID=T.ID and A.cInvCode=T.cInvCode)",
      "delete from pl_CO_CalResultCost where iPeriod=0",
      "insert into pl_CO_CalResultCost (iPeriod,ID,cAmoId,fStdCostE,iAttribute) "
      "select distinct 0,C.ID,A.cAmoID,isnull(B.fStdCostB,0)*isnull(C.OnLineQuan,0),A.iAttribute" +
          heads +
          "inner join CA_CostCD A on A.cDeptID=C.cDeptID and rtrim(A.cAmoID)<>'' "
          "left join pl_CO_bom_AmoCosts B on B.bomid=C.bomid and B.cAmoID=A.cAmoID and "
          "rtrim(B.cAmoID)<>'' and B.COVersion=" +
          kBaseVersion + " where C.iPeriod=0",
      // The labour code is compared as text: a number against the text column would fail on
      // the server for any code that is not a number.
      "insert into pl_CO_CalResultCost (iPeriod,ID,cAmoId,fStdCostE,iAttribute) "
      "select distinct 0,C.ID,'0',isnull(B.fStdCostB,0)*isnull(C.OnLineQuan,0),Null" +
          heads +
          "left join pl_CO_bom_AmoCosts B on B.cAmoID='0' and B.bomid=C.bomid and B.COVersion=" +
          kBaseVersion + " where C.iPeriod=0",
      "update C set fLaborStdCostE=R.fStdCostE from pl_CO_CalResult C inner join "
      "(select ID,sum(dbo.RN(fStdCostE,2)) fStdCostE from pl_CO_CalResultCost "
      "where iPeriod=0 and cAmoID='0' group by ID) R on R.ID=C.ID",
      "update C set fLaborPriceDifE=R.fPriceDifE,fLaborQuanDifE=R.fQuanDifE from pl_CO_CalResult C "
      "inner join (select ID,sum(fPriceDifE) fPriceDifE,sum(fQuanDifE) fQuanDifE "
      "from pl_CO_CalResultCost where iPeriod=0 and cAmoID='0' group by ID) R on R.ID=C.ID",
      "update C set fLaborPriceDifLE=R.fLaborPriceDifLE,fLaborQuanDifLE=R.fLaborQuanDifLE,"
      "fInvPriceDifE=R.prcDifE,fInvQuanDifE=R.QuanDifE,fInvQuanDifLE=R.quanDifLE,"
      "fInvStdCostE=R.stdCostE from pl_CO_CalResult C inner join (select ID,"
      "sum(fLaborPriceDifLE) fLaborPriceDifLE,sum(fLaborQuanDifLE) fLaborQuanDifLE,"
      "sum(prcDifE) prcDifE,sum(QuanDifE) QuanDifE,sum(quanDifLE) quanDifLE,"
      "sum(stdCostE) stdCostE from pl_CO_CalResults where iPeriod=0 group by ID) R on R.ID=C.ID",
  };
  auto overheads = [](const std::string& kind, const std::string& prefix) {
    std::string batch;
    for (const char* part : {"PriceDif", "QuanDif", "StdCost"}) {
      batch += (batch.empty() ? "" : kCrLf) + "update C set f" + prefix + part +
               "E=R.s from pl_CO_CalResult C inner join (select ID,sum(f" + part +
               "E) s from pl_CO_CalResultCost where iPeriod=0 and iAttribute='" + kind +
               "' group by ID) R on R.ID=C.ID";
    }
    return batch;
  };
  conn.BeginTrans();
  try {
    for (const auto& sql : steps) conn.Execute(sql);
    conn.Execute(overheads("0", "ManuVar"));
    conn.Execute(overheads("1", "ManuFix"));
    conn.CommitTrans();
  } catch (...) {
    com::Try([&] { conn.RollbackTrans(); });
    com::Try([&] { conn.Execute("drop table #pl_CO_CalResults_tmp"); });
    throw;
  }
  com::Try([&] { conn.Execute("drop table #pl_CO_CalResults_tmp"); });
}

}  // namespace ca
