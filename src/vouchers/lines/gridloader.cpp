// The grid loader: one frame for every kind (reset, selection, query, fill with held lines and
// bands, voucher type, total row, closing step), and the rows of the kinds it loads.
#include "vouchers/lines/gridloader.h"

#include <cmath>
#include <memory>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

constexpr long kGrey = 0xE8E8E8;
constexpr long kTotal = 0xC7F3F7;
constexpr long kBandA = 0xEDFFFD;
constexpr long kBandB = 0xCEFFFA;
constexpr const char* kLoadTitleKey = "Norv.ca.tekvar.frmvofin.01913";
constexpr const char* kTotalKey = "Norv.ca.tekvar.frmdefration.00642";
constexpr const char* kBadIdsKey = "Norv.ca.tekvar.frmvofin.BadLineIds";

std::string Text(db::SuiteRecordset& rs, const char* field) {
  com::Variant v = rs(field);
  return com::CStr(frmvofin::NullToEmpty(v));
}

// The sales cost variance lines in document order; the amount, accounts, summary and kind stand
// at the end, the line id last.
void FillSalesCostLine(ui::SuperGrid& g, db::SuiteRecordset& rs, int r) {
  const char* leading[] = {"AutoId", "cRdName", "cSBVCode", "iSBVSubSN", "cInvCode", "cInvName", "cInvStd"};
  for (int c = 0; c < 7; ++c) g.SetTextMatrix(r, c, Text(rs, leading[c]));
  g.SetTextMatrix(r, 7, com::CStr(com::Format(rs("iamo"), G().gMoneyFormat)));
  g.SetTextMatrix(r, 12, com::CStr(rs("ID")));
  const char* trailing[] = {"cborsjtid", "cledsjtid", "ccomments", "cType"};
  for (int c = 0; c < 4; ++c) g.SetTextMatrix(r, 8 + c, Text(rs, trailing[c]));
}

// The product receipt variance lines by cost object: the order columns first, then the amount,
// accounts and summary, the business department and the line id; the specification and the
// business department are grey on every line.
void FillProductReceiptLine(ui::SuperGrid& g, db::SuiteRecordset& rs, int r) {
  const char* leading[] = {"iRealCOID", "crdName", "VoucherType", "cMOCode", "iMOSubSN", "InvCode", "cInvName", "cInvStd"};
  for (int c = 0; c < 8; ++c) g.SetTextMatrix(r, c, Text(rs, leading[c]));
  g.SetCellBackColor(r, 7, kGrey);
  g.SetTextMatrix(r, 8, com::CStr(com::Format(rs("iamo"), G().gMoneyFormat)));
  g.SetTextMatrix(r, 13, com::CStr(rs("id")));
  g.SetTextMatrix(r, 12, Text(rs, "BusDepName"));
  g.SetCellBackColor(r, 12, kGrey);
  const char* trailing[] = {"cborsjtid", "cledsjtid", "ccomments"};
  for (int c = 0; c < 3; ++c) g.SetTextMatrix(r, 9 + c, Text(rs, trailing[c]));
}

}  // namespace

std::string PeriodText(const std::string& item) { return com::CStr(com::Variant(com::Val(com::Variant(item)))); }

std::string CheckedLineIds(const std::string& sIDs) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t comma = sIDs.find(',', start);
    std::string id = text::Trim(sIDs.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    bool whole = !id.empty() && id.size() <= 10;
    for (char ch : id) whole = whole && ch >= '0' && ch <= '9';
    if (!whole) com::Raise(5, GetText(kBadIdsKey, sIDs), "frmvofin");
    out += (out.empty() ? "" : ",") + id;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string SalesCostLinesSql(const LoadSelection& s) {
  const std::string nl = "\r\n";
  std::string sql = "SELECT DISTINCT  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName,  " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.iSBVSubSN, 0) AS iSBVSubSN, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.cSBVCode, '') AS cSBVCode, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.AutoId, 0) AS AutoId, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, " + nl +
                    "     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS cInvCode, " + nl +
                    "     ISNULL(Inventory.cInvName, '') AS cInvName, " + nl +
                    "     ISNULL(Inventory.cInvStd, '') AS cInvStd, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') AS cborsjtid, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, " + nl +
                    "     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, " + nl +
                    "     isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments  " + nl +
                    "FROM pl_CO_CA_SPDf LEFT OUTER JOIN Inventory ON  " + nl +
                    "     pl_CO_CA_SPDf.cInvCode=Inventory.cInvCode  left join Rd_Style on pl_CO_CA_SPDf.crdcode = "
                    "Rd_Style.crdcode " + nl +
                    "WHERE (pl_CO_CA_SPDf.iperiod = " + s.period + ") AND " + nl +
                    "     (pl_CO_CA_SPDf.cType=N'结转销售成本差异') AND " + nl;
  if (!s.ids.empty()) sql += "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  sql += "     (bbuild = " + std::string(s.built ? "1" : "0") + ") " + nl;
  sql += "     " + (s.built ? " AND (pl_CO_CA_SPDf.copernum = '" + SqlEscape(s.copernum) + "')" : std::string()) +
         " " + nl;
  sql += "ORDER BY pl_CO_CA_SPDf.cSBVCode, pl_CO_CA_SPDf.iSBVSubSN, pl_CO_CA_SPDf.iOrder ";
  return sql;
}

std::string ProductReceiptLinesSql(const LoadSelection& s) {
  const std::string dept = SqlEscape(s.dept);
  const std::string built = s.built ? "1" : "0";
  const std::string ids = s.ids.empty() ? "" : "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  const std::string voucher = s.built ? " AND (pl_CO_CA_SPDf.copernum = '" + SqlEscape(s.copernum) + "')" : "";
  const std::string lineCols =
      "pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf."
      "czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf."
      "cuser,";
  // One part per source of cost objects: the production orders and the outsourcing orders.
  auto ordered = [&](const std::string& t, const std::string& lead, const std::string& orderKind) {
    std::string free;
    for (int i = 1; i <= 10; ++i) free += t + ".Free" + std::to_string(i) + ",";
    return "select distinct" + lead + "T.cDepName as BusDepName, pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case "
           "pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType," + t + ".iRealCOID," +
           t + ".cDeptID," + t + ".cDepName,pl_CO_CA_SPDf.COVersion," + t + ".IdentCode," + t + ".iMORouteSN," + t +
           ".cMOCode," + t + ".iMOSubSN," + t + ".InvCode," + t + ".cInvName," + t + ".cInvStd," + free + lineCols +
           " isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from " + t + " inner join  pl_CO_CA_SPDf on " + t +
           ".iRealCOID=pl_CO_CA_SPDf.cppid   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left "
           "join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode   where (pl_CO_CA_SPDf.iperiod=" + s.period +
           " and " + (s.built ? "" : t + ".cDepName=N'" + dept + "' and ") + ids +
           "pl_CO_CA_SPDf.cType=N'结转产品入库差异' and bbuild=" + built + " and not (pl_CO_CA_SPDf.cppid is null)" +
           voucher + orderKind;
  };
  std::string sql = ordered("Caq_COReal", " ", " and isnull(cUsePPID,0)=0)") + " Union " +
                    ordered("pl_CO_OMCOReal_Cur_v", "  ", " and cUsePPID=1)") + "  Union ";
  std::string blanks;
  for (int i = 1; i <= 10; ++i) blanks += "'' as  Free" + std::to_string(i) + ",";
  sql += "select distinct  T.cDepName as BusDepName,  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, '' as  VoucherType,'' "
         "as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,'' "
         "as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName, '' as  "
         "cInvStd," + blanks + lineCols +
         " isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on "
         "pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join inventory   on  inventory.cINvCode = "
         "pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode    where "
         "(pl_CO_CA_SPDf.iperiod=" + s.period + " and " + (s.built ? "" : "   ") + ids +
         "pl_CO_CA_SPDf.cType='结转产品入库差异' and isnull(cDeptid,'') = N'" + dept + "' and bbuild=" + built +
         " and  isnull(pl_CO_CA_SPDf.cppid,0) =0  " + voucher + " and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )" +
         "order by pl_CO_CA_SPDf.cppid";
  return sql;
}

std::string ProductReceiptTypeFixUp(const std::string& code, const std::string& period) {
  return "update pl_CO_CA_SPDf set czwvouchertype = N'" + SqlEscape(code) + "' Where (pl_CO_CA_SPDf.iperiod = " +
         period + " and pl_CO_CA_SPDf.cType=N'结转产品入库差异' and not (pl_CO_CA_SPDf.cppid is null) and " +
         " pl_CO_CA_SPDf.cprocedureid in (select cprocedureid from CA_PreDF where bbuild=0 ))";
}

const std::vector<frmvofin::KindLoad>& KindLoads() {
  static const std::vector<frmvofin::KindLoad> loads = {
      {.state = 10, .sql = SalesCostLinesSql, .fill = FillSalesCostLine, .heldFrom = 7, .bandA = 2, .bandB = 3,
       .bandLast = 6, .captionCol = 2, .fixUp = {}},
      {.state = 2, .sql = ProductReceiptLinesSql, .fill = FillProductReceiptLine, .heldFrom = 8, .captionCol = 1,
       .fixUp = ProductReceiptTypeFixUp},
  };
  return loads;
}

void frmvofin::GRIDshow(int16_t state) {
  const KindLoad* load = nullptr;
  for (const KindLoad& k : KindLoads())
    if (k.state == state) load = &k;
  RunLoad(state, load);
}

void frmvofin::RunLoad(int16_t state, const KindLoad* load) {
  m_SyncVoucherType = false;
  SetMousePointer(11);
  if (load && !LoadKind(*load)) return;
  SetMousePointer(0);
  m_SyncVoucherType = true;
  FinishGridLoad(state);
}

bool frmvofin::LoadKind(const KindLoad& load) {
  const VoucherKind* kind = KindByState(load.state);
  if (!kind) com::Raise(5, "", Name());
  ui::SuperGrid& g = GridOf(*kind);
  const std::string title = GetText(kLoadTitleKey);
  auto step = [&](const std::function<void()>& body) {
    if (RunStep(body, title)) return true;
    Abandon();
    return false;
  };

  // Reset, then let pending events through once before the selection is read.
  if (!step([&] {
        g.SetRows(1);
        ui::DoEvents();
      }))
    return false;

  LoadSelection sel;
  std::string sql;
  if (!step([&] {
        sel.period = PeriodText(Combo3.List(Combo3.ListIndex()));
        sel.copernum = copernum;
        sel.built = !text::Trim(copernum).empty();
        const std::string ids = text::Trim(sIDs);
        sel.ids = ids.empty() ? "" : CheckedLineIds(ids);
        if (*kind->deptCombo) {
          ui::SuiteComboBox& dept = ComboByName(kind->deptCombo);
          sel.dept = dept.List(dept.ListIndex());
        }
        sql = load.sql(sel);
      }))
    return false;

  std::shared_ptr<db::SuiteRecordset> rs;
  if (!step([&] {
        if (!G().gSuiteDb) com::Raise(91, "", Name());
        rs = G().gSuiteDb->Query(sql);
        g.SetRows(1);
      }))
    return false;

  // Fill: one row per record; a retried record rewrites its own row.
  bool hasRecords = !rs->Eof();
  bool lineWithoutType = false;
  long band = kBandA;
  if (hasRecords) {
    if (!step([&] {
          rs->MoveLast();
          rs->MoveFirst();
        }))
      return false;
    for (int r = 1; !rs->Eof(); ++r) {
      if (!step([&] {
            g.SetRows(r + 1);
            load.fill(g, *rs, r);
            com::Variant user = (*rs)("cuser");
            if (com::CStr(NullToEmpty(user)) != "")
              for (int c = load.heldFrom; c < g.Cols(); ++c) g.SetCellBackColor(r, c, kGrey);
            if ((*rs)("czwvouchertype").IsNull()) lineWithoutType = true;
            if (load.bandA >= 0) {
              long colour = band;
              if (r > 1 && !(g.TextMatrix(r, load.bandA) == g.TextMatrix(r - 1, load.bandA) &&
                             g.TextMatrix(r, load.bandB) == g.TextMatrix(r - 1, load.bandB)))
                colour = band == kBandA ? kBandB : kBandA;
              for (int c = 1; c <= load.bandLast; ++c) g.SetCellBackColor(r, c, colour);
              band = colour;
            }
            rs->MoveNext();
          }))
        return false;
    }
  }

  // The voucher type: lines without one get the tab's type (once, and only pending lines that no
  // user holds or set aside; never for one voucher's built lines); otherwise the tab's list shows
  // the type of the first line that is not set aside.
  ui::SuiteComboBox& types = ComboByName(kind->voucherTypeCombo);
  if (hasRecords && !step([&] {
        if (lineWithoutType) {
          if (!load.fixUp || sel.built) return;
          bool free = false;
          for (rs->MoveFirst(); !rs->Eof() && !free; rs->MoveNext())
            free = com::CStr(NormalizeValue((*rs)("cuser"))).empty() && !com::CBool((*rs)("bdel"));
          const std::string code = VoucherTypeCode(types.List(types.ListIndex()));
          if (!free || code.empty()) return;
          G().gSuiteDb->Execute(load.fixUp(code, sel.period) +
                                    " and isnull(cuser, '') = '' and isnull(bdel, 0) = 0",
                                128);
          return;
        }
        rs->MoveFirst();
        while (!rs->Eof() && com::CBool((*rs)("bdel"))) rs->MoveNext();
        if (rs->Eof()) return;
        const std::string type = com::CStr(NormalizeValue((*rs)("czwvouchertype")));
        for (int i = 0; i < types.ListCount(); ++i)
          if (!types.List(i).empty() && VoucherTypeCode(types.List(i)) == type) types.SetListIndex(i);
      }))
    return false;

  // The total row: the sum of the amounts as shown.
  if (!step([&] {
        rs->Close();
        if (g.Rows() <= 1) return;
        const int amount = g.Cols() - kind->offset;
        double sum = 0;
        for (int i = 1; i < g.Rows(); ++i) sum += com::Val(com::Variant(g.TextMatrix(i, amount)));
        g.AddRow("");
        const int last = g.Rows() - 1;
        g.SetTextMatrix(last, load.captionCol, GetText(kTotalKey));
        g.SetTextMatrix(last, amount, com::CStr(com::Format(com::Variant(sum), G().gMoneyFormat)));
        g.SetRow(last);
        for (int c = 0; c < g.Cols(); ++c) {
          g.SetCol(c);
          g.SetCellBackColor(kTotal);
        }
      }))
    return false;
  return true;
}

void frmvofin::Abandon() {
  m_SyncVoucherType = true;
  RestoreFilterCombos();
  FromTag(Combo3);
}

}  // namespace ca
