// The list of pending lines: gathered by the server into a work table of this connection (lines of
// own and outsourced cost objects, of cost centres and of sales orders), then read through the
// form's filter into SGD1, one row per line.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {

std::string frmvocre::GatherStatement(const std::string& workTable, int loginPeriod, const std::string& setAside) {
  const std::string p = std::to_string(loginPeriod);
  const std::string amount =
      "     (pl_CO_CA_SPDf.iamo<>0)" + (setAside.empty() ? "" : " AND pl_CO_CA_SPDf.ID NOT IN (" + setAside + ")");
  const std::string otherFrom =
      "FROM pl_CO_CA_SPDf  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = Rd_Style.crdcode left join "
      "Caq_CostCenter on Caq_CostCenter.cDeptID = pl_CO_CA_SPDf.cdeptid left join department T on T.cDepCode = "
      "pl_CO_CA_SPDf.cBusDepCode ";
  // The four kinds are one union: the two kinds of cost object are not a derived table of their
  // own, which the engine would build and search for repeated rows once more for the outer union.
  // The rows are the same (each column compares by one collation in every kind, and no kind gives
  // a line twice), in the same order.
  const std::vector<std::string> lines = {
      " SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName,  Rd_Style.cRdName, ",
      "     ISNULL(Caq_COReal.cdepname, '') AS cdepname, ",
      "     ISNULL(Caq_COReal.cMOCode, '') AS cMOCode, ",
      "     ISNULL(Caq_COReal.iMOSubSN, '') AS iMOSubSN  into " + workTable + " ",
      "FROM Caq_COReal  join pl_CO_CA_SPDf ON  ",
      "     pl_CO_CA_SPDf.cppid = Caq_COReal.iRealCOID  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = "
      "Rd_Style.crdcode  left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode ",
      "WHERE pl_CO_CA_SPDf.iperiod <= " + p + " AND bbuild=0 AND   ",
      amount + " AND   ",
      "    cUsePPID = 0",
      " UNION  ",
      " SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName, Rd_Style.cRdName,  ",
      "     ISNULL(pl_CO_OMCOReal_Cur_v.cdepname, '') AS cdepname, ",
      "     ISNULL(pl_CO_OMCOReal_Cur_v.cMOCode, '') AS cMOCode, ",
      "     ISNULL(pl_CO_OMCOReal_Cur_v.iMOSubSN, '') AS iMOSubSN ",
      "FROM pl_CO_OMCOReal_Cur_v  join pl_CO_CA_SPDf ON  ",
      "     pl_CO_CA_SPDf.cppid = pl_CO_OMCOReal_Cur_v.iRealCOID  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = "
      "Rd_Style.crdcode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode  ",
      "WHERE pl_CO_CA_SPDf.iperiod <= " + p + " AND bbuild=0 AND   ",
      amount + " AND   ",
      "     cUsePPID= 1 ",
      "UNION  ",
      " SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName, Rd_Style.cRdName, ",
      "     Caq_CostCenter.cdepName AS cdepname,  ",
      "     '' AS cMOCode, ",
      "     '' AS iMOSubSN ",
      otherFrom,
      "WHERE pl_CO_CA_SPDf.iperiod <= " + p + " AND bbuild=0 AND   ",
      amount + " AND    ",
      "      isnull(pl_CO_CA_SPDf.cppid,0) =0 and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 and "
      "isnull(pl_CO_CA_SPDf.iSBVSubSN,0)=0 ",
      "UNION  ",
      " SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName, Rd_Style.cRdName, ",
      "     '' AS cdepname,  ",
      "     pl_CO_CA_SPDf.cSBVCode  AS cMOCode, ",
      "     pl_CO_CA_SPDf.iSBVSubSN  AS iMOSubSN ",
      otherFrom,
      "WHERE pl_CO_CA_SPDf.iperiod <= " + p + " AND bbuild=0 AND   ",
      amount + " AND    ",
      "      isnull(pl_CO_CA_SPDf.cppid,0) =0 and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 and "
      "isnull(pl_CO_CA_SPDf.iSBVSubSN,0) <> 0 ",
      "ORDER BY cMOCode, iMOSubSN, cSBVCode, iSBVSubSn, iOrder",
  };
  std::string sql;
  for (size_t i = 0; i < lines.size(); ++i) sql += (i ? kCrLf : "") + lines[i];
  return sql;
}

std::vector<std::pair<long, std::string>> frmvocre::UnfitLines(int loginPeriod) {
  // The line table's own columns say what they hold: each text its length, the amount an amount's bound.
  db::RecordsetPtr shape = CurrentSuiteDb("frmvocre").Query("select * from pl_CO_CA_SPDf where 1 = 0")->AdoRecordset();
  std::string columns, any;
  for (long i = 0; i < shape->FieldCount(); ++i) {
    const db::ColumnInfo& info = shape->GetField(i).Info();
    const std::string type = com::AsciiLower(info.declType);
    std::string unfit;
    // A Null is never too long: asked first, it spares the length's call on every empty column of
    // every line (a condition that is false where len() would give Null finds the same lines).
    if (type.find("char") != std::string::npos && info.definedSize > 0)
      unfit = "(" + info.name + " is not null and len(" + info.name + ") > " + std::to_string(info.definedSize) + ")";
    else if (type == "money")
      unfit = "abs(" + info.name + ") > " + std::string(com::kLargestAmountText);
    if (unfit.empty()) continue;
    columns += std::string(columns.empty() ? "" : " + ") + "case when " + unfit + " then '" + info.name +
               " ' else '' end";
    any += std::string(any.empty() ? "" : " or ") + unfit;
  }
  std::vector<std::pair<long, std::string>> lines;
  if (any.empty()) return lines;
  auto rs = CurrentSuiteDb("frmvocre").Query(
      "select ID, " + columns + " as unfit from pl_CO_CA_SPDf where iperiod <= " + std::to_string(loginPeriod) +
      " and bbuild = 0 and (" + any + ") order by ID");
  for (; !rs->Eof(); rs->MoveNext())
    lines.emplace_back(rs->Fields("ID").Value().ToLong(), text::Trim(CellText(rs->Fields("unfit").Value())));
  return lines;
}

std::string frmvocre::ListQuery(const std::string& workTable, const std::string& where) {
  if (where.empty()) return "select * from " + workTable;
  return "select * from " + workTable + " where " + where + "  ";
}

void frmvocre::subshow() { FillList(); }

bool frmvocre::FillList() {
  using namespace vocre;
  SetMousePointer(11);
  auto giveUp = [&] {
    SetMousePointer(0);
    return false;
  };
  const std::string table = m_WorkTable;
  auto dropTable = [&] { com::Try([&] { CurrentSuiteDb("frmvocre").Execute("DROP TABLE " + table); }); };
  dropTable();
  SGD1.SetRows(1);
  // A line holding a value its column cannot keep (written before the columns refused it) would
  // fail the whole gathering: such lines are named and left out, the others listed.
  std::vector<std::string> unlisted;
  std::string setAside;
  if (!RunStep([&] {
        for (const auto& [id, columns] : UnfitLines(G().gLoginPeriod)) {
          setAside += (setAside.empty() ? "" : ",") + std::to_string(id);
          unlisted.push_back(GetText("Norv.ca.tekvar.frmvocre.unfit", id, columns));
        }
      }))
    return giveUp();
  if (!RunStep([&] { CurrentSuiteDb("frmvocre").Execute(GatherStatement(table, G().gLoginPeriod, setAside)); }))
    return giveUp();
  db::SuiteRecordsetPtr rs;
  // The list only reads the work table: no key of its rows is kept for writing back.
  const com::Variant readOnly(static_cast<long>(db::adLockReadOnly));
  if (!RunStep([&] {
        rs = CurrentSuiteDb("frmvocre").Query(ListQuery(table, SqlWhere), com::Variant(), com::Variant(), readOnly);
      }))
    return giveUp();
  // The fields are found by name once, on the first row that asks for them (a name the result
  // lacks raises there as on every row), then read by position.
  enum Slot { sPeriod, sType, sDepName, sAmount, sId, sComments, sDebit, sCredit, sVoucherType, sBusDept,
              sOrderLine, sSalesOrder, sSalesOrderLine, sJDFlag, sRdCode, sRdName, sDel, kSlots };
  static constexpr const char* kSlotNames[kSlots] = {
      "iPeriod", "cType",     "cdepname",       "iamo",      "ID",     "ccomments", "cborsjtid", "cledsjtid",
      "cZwVoucherType", "BusDepName", "iMOSubSN", "cSBVCode", "iSBVSubSN", "iJDFlag",   "cRdCode", "cRdName", "bdel"};
  std::optional<db::Field> fields[kSlots];
  const db::RecordsetPtr read = rs->AdoRecordset();
  // The lookup by name apart, so that the found field's use stays small enough to be inlined.
  auto find = [&](Slot s) -> const db::Field& {
    fields[s].emplace(read->GetField(std::string(kSlotNames[s])));
    return *fields[s];
  };
  auto field = [&](Slot s) -> const db::Field& { return fields[s] ? *fields[s] : find(s); };
  // A text value where it lies in the result, a Null as the empty text CellText gives it; another
  // value's text made into `made`.
  auto text = [&](Slot s, std::string& made) -> std::string_view {
    std::string_view view;
    double number = 0;
    const com::VarType type = field(s).TypeTextAndNumber(view, number);
    if (type == com::VarType::String) return view;
    if (type == com::VarType::Null || type == com::VarType::Empty) return {};
    made = CellText(field(s).Value());
    return made;
  };
  // A text value goes from the result into its cell in one copy; a Null (most of a line's columns)
  // is the empty cell CellText gives it, without a Variant.
  std::string made;
  auto put = [&](int row, int col, Slot s) { SGD1.SetTextMatrix(row, col, text(s, made)); };
  // The kinds are few: each stored kind's shown name is looked up once for the whole list.
  std::vector<std::pair<std::string, std::string>> kindNames;
  auto kindName = [&](std::string_view stored) -> const std::string& {
    for (const auto& [kind, shown] : kindNames)
      if (kind == stored) return shown;
    std::string key(stored);
    std::string shown = ShownName(kKindNames, key);
    kindNames.emplace_back(std::move(key), std::move(shown));
    return kindNames.back().second;
  };
  char amountBuf[com::kScaledTextMax];
  for (;;) {
    bool atEnd = false;
    if (!RunStep([&] { atEnd = rs->Eof(); })) return giveUp();
    if (atEnd) break;
    int row = 0;
    long id = 0;
    bool deleted = false;
    std::string failed;  // why the row cannot be shown
    if (!RunStep([&] {
          auto& r = *rs;
          if (!row) {
            SGD1.SetRows(SGD1.Rows() + 1);
            row = SGD1.Rows() - 1;
          }
          try {
            // A Null shows as an empty cell: one incomplete line must not end the list.
            put(row, kPeriod, sPeriod);
            SGD1.SetTextMatrix(row, kType, kindName(text(sType, made)));
            put(row, kCostCentre, sDepName);
            // An amount as the money column holds it: its units' text without a Variant on the way
            // (what AmountCellText writes for a Currency); any other value goes its way.
            double amount = 0;
            com::Scaled units = 0;
            if (field(sAmount).TypeAndNumber(amount) == com::VarType::Currency && com::FitsCurrency(amount) &&
                com::ToScaled(com::Variant::CurrencyNumber(amount), com::kAmountDecimals, units))
              SGD1.SetTextMatrix(row, kAmount, AmountCellTextIn(amountBuf, units));
            else
              SGD1.SetTextMatrix(row, kAmount, AmountCellText(field(sAmount).Value()));
            const com::Variant lineId = field(sId).Value();
            SGD1.SetTextMatrix(row, kId, CellText(lineId));
            put(row, kSummary, sComments);
            put(row, kDebit, sDebit);
            put(row, kCredit, sCredit);
            put(row, kVoucherType, sVoucherType);
            put(row, kBusDept, sBusDept);
            put(row, kOrderLine, sOrderLine);
            put(row, kSalesOrder, sSalesOrder);
            put(row, kSalesOrderLine, sSalesOrderLine);
            put(row, kJDFlag, sJDFlag);
            const std::string_view rdCode = text(sRdCode, made);
            const bool hasRd = !rdCode.empty() && rdCode.find_first_not_of(' ') != std::string::npos;
            if (hasRd) put(row, kRdName, sRdName);
            else SGD1.SetTextMatrix(row, kRdName, "");
            // A bit column's value is a Boolean: its number says it without a Variant.
            double mark = 0;
            if (field(sDel).TypeAndNumber(mark) == com::VarType::Boolean) {
              deleted = mark != 0;
            } else {
              const com::Variant del = field(sDel).Value();
              deleted = !del.IsNull() && com::CBool(del);
            }
            id = lineId.IsNull() ? 0 : static_cast<long>(com::CDbl(lineId));
          } catch (const com::Error& e) {
            // One line that cannot be shown (a deletion mark that is no truth value) leaves the
            // list, named; the others stay.
            failed = GetText("Norv.ca.tekvar.frmvocre.unshown", CellText(r("ID")), e.Description());
          }
        }))
      return giveUp();
    if (!failed.empty()) {
      unlisted.push_back(failed);
      SGD1.SetRows(row);
      if (!RunStep([&] { rs->MoveNext(); })) return giveUp();
      continue;
    }
    if (deleted) {
      if (!RunStep([&] { FreeDeletedLine(id); })) return giveUp();
      PaintDeleted(row);
    }
    if (!RunStep([&] { rs->MoveNext(); })) return giveUp();
  }
  com::Try([&] { rs->Close(); });
  dropTable();
  if (!unlisted.empty()) {
    std::string lines;
    for (const auto& l : unlisted) lines += kCrLf + l;
    LangMsgBox(GetText("Norv.ca.tekvar.frmvocre.unlisted", lines), vbInformation, GetText("Norv.ca.tekvar.frmvocre.04509"));
  }
  bool anyOther = false;
  for (int r = SGD1.FixedRows(); r < SGD1.Rows(); ++r)
    if (SGD1.TextMatrix(r, kMark) != "Y") anyOther = true;
  if (!anyOther) com::Try([&] { ClearAllState(); });
  SetMousePointer(0);
  return true;
}

void frmvocre::FreeDeletedLine(long id) {
  CurrentSuiteDb("frmvocre").Execute(
      "UPDATE pl_CO_CA_SPDf SET cuser=N'', copernum = Null WHERE (id=" + std::to_string(id) + ")", 128);
}

// The row's cells take the colour without moving the current cell: no row event runs.
void frmvocre::PaintDeleted(int row) {
  for (int c = 0; c < SGD1.Cols(); ++c) SGD1.SetCellBackColor(row, c, kDeletedLineColor);
}

void frmvocre::ClearAllState() {
  auto& button = Toolbar1.Buttons("deselall");
  button.SetCaption(GetText(vocre::kDeselectAllKey));
  button.SetToolTipText(GetText("Norv.ca.tekvar.frmvocre.04553"));
  button.SetImage("10");
  KITOToolbar1.RefreshVisible();
}

}  // namespace ca
