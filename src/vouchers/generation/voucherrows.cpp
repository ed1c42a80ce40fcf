#include "vouchers/generation/voucherrows.h"

#include <algorithm>
#include <vector>

#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

// Debit side for flag 1, credit side for flag 2.
std::string VoucherRowsSide(const std::string& debit, const std::string& credit) {
  return "case when A.flag=1 then " + debit + " else " + credit + " end";
}

// One interface column of a line's rows and its expression on #ZWTable A: a line's own value, the
// run's (the same on every row of a run), a fixed value (the same in every run), or the rows'
// numbering (the line's, made again for each voucher's and each merged row).
struct RowRule {
  enum Of { Line, Run, Fixed, Numbering };
  std::string column, expression;
  Of of;
};

// Every interface column, in the interface's order.
std::vector<RowRule> RowRuleList(const VoucherRowRun& run) {
  return {{"ioutperiod", "'" + std::to_string(run.period) + "'", RowRule::Run},
          {"coutno_id", "A.CoutID", RowRule::Line},
          {"coutid", VoucherRowsSide("'B'+A.cnum", "'L'+A.cnum"), RowRule::Line},
          {"coutsysname", "'CA'", RowRule::Run},
          {"coutsysver", "Null", RowRule::Run},
          {"doutbilldate", "'" + SqlEscape(run.billDate) + "'", RowRule::Run},
          {"idoc", "0", RowRule::Run},
          {"cbill", "N'" + SqlEscape(run.maker) + "'", RowRule::Run},
          {"coutsign", "A.coutsign", RowRule::Line},
          {"cdigest", "A.ccomments", RowRule::Line},
          {"cCode", VoucherRowsSide("A.cborsjtid", "A.cledsjtid"), RowRule::Line},
          {"md", VoucherRowsSide("A.iamo", "0"), RowRule::Line},
          {"mc", VoucherRowsSide("0", "A.iamo"), RowRule::Line},
          {"md_f", "0", RowRule::Fixed},
          {"mc_f", "0", RowRule::Fixed},
          {"nfrat", "0", RowRule::Fixed},
          {"nd_s", "0", RowRule::Fixed},
          {"nc_s", "0", RowRule::Fixed},
          {"cdept_id", VoucherRowsSide("A.cbordepid", "A.cleddepid"), RowRule::Line},
          {"citem_id", VoucherRowsSide("A.cboriteid", "A.clediteid"), RowRule::Line},
          {"ccus_id", VoucherRowsSide("A.cborcusid", "A.cledcusid"), RowRule::Line},
          {"csup_id", VoucherRowsSide("A.cborvenid", "A.cledvenid"), RowRule::Line},
          {"cperson_id", VoucherRowsSide("A.cborperid", "A.cledperid"), RowRule::Line},
          {"bvouchedit", "1", RowRule::Fixed},
          {"bvouchaddordele", "0", RowRule::Fixed},
          {"bvouchmoneyhold", "1", RowRule::Fixed},
          {"bvalueedit", "0", RowRule::Fixed},
          {"bcodeedit", "0", RowRule::Fixed},
          {"bpcsedit", "1", RowRule::Fixed},
          {"bdeptedit", "1", RowRule::Fixed},
          {"bitemedit", "1", RowRule::Fixed},
          {"bcussupinput", "1", RowRule::Fixed},
          {"coutaccset", "'001'", RowRule::Fixed},
          {"ioutyear", "'" + SqlEscape(run.year) + "'", RowRule::Run},
          {"inid", "A.inid", RowRule::Numbering},
          {"csign", "N'" + SqlEscape(run.voucherType) + "'", RowRule::Run}};
}

// The interface's columns in its order, as an insert names them.
std::string InterfaceColumns(const std::vector<RowRule>& rules) {
  std::string out;
  for (const RowRule& r : rules) out += (out.empty() ? "" : ",") + r.column;
  return out;
}

}  // namespace

std::string DropTempTable(const std::string& table) {
  return "if not object_id('tempdb.." + table + "') is null drop table " + table;
}

std::string LinesTableStatement(const std::string& condition) {
  return "select A.*,A.cLedDepID as cleddepCode ,A.cBorDepID as cbordepCode , cast('' as nvarchar(100)) as CoutID, "
         "cast('' as nvarchar(100)) as coutsign into #tempZWTable01\r\nfrom  pl_CO_CA_SPDf  A " +
         condition;
}

std::string RowRules(const VoucherRowRun& run) {
  std::string out;
  for (const RowRule& r : RowRuleList(run)) out += (out.empty() ? "" : ", ") + r.expression + " as " + r.column;
  return out;
}

std::string MergeStatement(const VoucherRowRun& run) {
  // Rows of one voucher, account, auxiliary items, line side and debit or credit become one. The
  // run's own columns are written as they are, not carried through the grouping: SQLite groups by
  // sorting every row with what it aggregates, and half the row's columns are the run's.
  const char* const keys = "coutno_id, ccode, cdept_id, citem_id, ccus_id, csup_id, cperson_id, coutid, flag";
  std::string select = std::string(keys) + ", sum(md) as md, sum(mc) as mc, max(coutsign) as coutsign, "
                       "max(cdigest) as cdigest";
  for (const RowRule& r : RowRuleList(run))
    if (r.of == RowRule::Run || r.of == RowRule::Fixed) select += ", " + r.expression + " as " + r.column;
  if (run.several) select += ", max(id) as id";
  return "select " + select + ", identity(int,1,1) as inid into #tableKMHB from #tempKMHB group by " + keys +
         " order by min(rowinid)";
}

std::string VoucherTableStatement(const VoucherRowRun& run, const std::string& number) {
  // The rows' values copied, the fixed ones written anew, the numbering made again.
  std::string select;
  for (const RowRule& r : RowRuleList(run)) {
    if (r.of == RowRule::Numbering) continue;
    select += (select.empty() ? "" : ", ") + (r.of == RowRule::Fixed ? r.expression + " as " + r.column : r.column);
  }
  return "select " + select + ", identity(int,1,1) as inid into #Ttable002 from #Ttable001 A where A.coutno_id = N'" +
         SqlEscape(number) + "' order by A.id, A.inid";
}

void BuildVoucherRows(db::Connection& conn, const VoucherRowRun& run) {
  for (const char* t : {"#tempZWTable01", "#flagTable", "#ZWTable", "#tempKMHB", "#tableKMHB", "#Ttable001",
                        "#Ttable002"})
    conn.Execute(DropTempTable(t), nullptr, db::adExecuteNoRecords);
  conn.Execute(LinesTableStatement(run.condition), nullptr, db::adExecuteNoRecords);
  // Each voucher's lines are found by id, a list at a time: without the index every list read the
  // whole table, which grew with the square of a month's lines.
  conn.Execute("create index ix_tempZWTable01_ID on #tempZWTable01 (ID)", nullptr, db::adExecuteNoRecords);

  // Each line's voucher number and label; one statement per voucher, its ids in lists. The lines
  // of the table are all the run's: a run of one voucher numbers them in one pass over the table.
  for (const auto& [voucher, ids] : run.vouchers) {
    const std::string set = "update #tempZWTable01 set CoutID = N'" + SqlEscape(voucher.first) + "', coutsign = N'" +
                            SqlEscape(voucher.second) + "'";
    if (run.vouchers.size() == 1) {
      conn.Execute(set, nullptr, db::adExecuteNoRecords);
      break;
    }
    for (size_t first = 0; first < ids.size(); first += kIdsPerList) {
      std::string list;
      for (size_t i = first; i < ids.size() && i < first + kIdsPerList; ++i)
        list += (list.empty() ? "" : ",") + std::to_string(ids[i]);
      conn.Execute(set + " where ID in (" + list + ")", nullptr, db::adExecuteNoRecords);
    }
  }

  conn.Execute("select 1 as flag into #flagTable  union select 2 ", nullptr, db::adExecuteNoRecords);
  conn.Execute(
      "select A.* ,B.* ,identity(int,1,1) as inid into #ZWTable from #tempZWTable01  A inner join #flagTable B on "
      "1=1 order by id,flag ",
      nullptr, db::adExecuteNoRecords);

  const std::string columns = InterfaceColumns(RowRuleList(run));
  const std::string into = "insert into " + run.table + " (" + columns + ") ";
  const std::string rules = RowRules(run);
  if (run.merge) {
    // The line's own numbering goes along as rowinid, so that merged rows keep the lines' order.
    conn.Execute("select A.flag, A.inid as rowinid, " + rules + (run.several ? ", A.id as id" : "") +
                     " into #tempKMHB from #ZWTable A",
                 nullptr, db::adExecuteNoRecords);
    conn.Execute(MergeStatement(run), nullptr, db::adExecuteNoRecords);
    if (!run.several) {
      conn.Execute(into + "select " + columns + " from #tableKMHB", nullptr, db::adExecuteNoRecords);
      return;
    }
    conn.Execute("select " + columns + ", id into #Ttable001 from #tableKMHB", nullptr,
                 db::adExecuteNoRecords);
  } else if (!run.several) {
    conn.Execute(into + "select " + rules + " from #ZWTable A", nullptr, db::adExecuteNoRecords);
    return;
  } else {
    conn.Execute("select " + rules + ", A.id as id into #Ttable001 from #ZWTable A", nullptr, db::adExecuteNoRecords);
  }

  // Each voucher's rows are read in their order from the index: sorting every voucher's whole rows
  // grew faster than the month's lines.
  conn.Execute("create index ix_Ttable001_voucher on #Ttable001 (coutno_id, id, inid)", nullptr, db::adExecuteNoRecords);
  std::vector<std::string> numbers;
  for (auto rs = conn.Execute("select distinct  coutno_id from  #Ttable001 "); rs && !rs->Eof(); rs->MoveNext())
    numbers.push_back(rs->Fields(0L).Value().ToString());
  for (const std::string& number : numbers) {
    conn.Execute(DropTempTable("#Ttable002"), nullptr, db::adExecuteNoRecords);
    conn.Execute(VoucherTableStatement(run, number), nullptr, db::adExecuteNoRecords);
    conn.Execute(into + "select " + columns + " from #Ttable002", nullptr, db::adExecuteNoRecords);
  }
}

std::vector<std::string> RunVoucherNumbers(const VoucherRowRun& run) {
  std::vector<std::string> numbers;
  for (const auto& [voucher, ids] : run.vouchers)
    if (std::find(numbers.begin(), numbers.end(), voucher.first) == numbers.end()) numbers.push_back(voucher.first);
  return numbers;
}

std::string OfVouchers(const std::string& column, const std::vector<std::string>& numbers) {
  if (numbers.empty()) return "1 = 1";
  std::string in;
  for (const std::string& n : numbers) in += (in.empty() ? "N" : ",N") + SqlQuote(n);
  return column + " in (" + in + ")";
}

std::string EntriesWithoutDepartment(db::Connection& conn, const std::string& table,
                                     const std::vector<std::string>& numbers) {
  // A row's line: the voucher it was numbered into and its number after the side's letter.
  auto rs = conn.Execute(
      "select r.coutid, r.cCode, l.cType, l.iamo, isnull(co.IdentCode, om.IdentCode) as cObject, c.cDepName, "
      "l.cInvCode, " + LineDepartmentSql("l.cDeptID", "l.cUsePPID", "l.cPPid") + " as cMapped, "
      "dbo.CaF_LineCostCenter(l.cDeptID, l.cUsePPID, l.cPPid) as cCentre from " + table + " r "
      "inner join code a on a.ccode = r.cCode "
      "left join pl_CO_CA_SPDf l on l.copernum = r.coutno_id and l.cnum = substring(r.coutid, 2, 50) "
      "left join Caq_COReal co on co.iRealCOID = l.cPPid and isnull(l.cUsePPID, 0) = 0 "
      "left join pl_CO_OMCOReal_Cur_v om on om.iRealCOID = l.cPPid and l.cUsePPID = 1 "
      "left join Caq_CostCenter c on c.cDeptID = isnull(l.cDeptID, isnull(co.cDeptID, om.cDeptID)) "
      "where r.coutsysname = N'CA' and " + OfVouchers("r.coutno_id", numbers) +
      " and a.bdept = 1 and isnull(r.cdept_id, '') = '' order by r.coutno_id, r.inid");
  CutList entries;
  // The centres the map gives no department: mapping them and calculating again fills every line.
  std::vector<std::string> unmapped;
  for (; rs && !rs->Eof(); rs->MoveNext()) {
    auto text = [&](const char* name) { return com::TextOf(rs->Fields(name).Value()); };
    if (const std::string centre = text("cCentre"); !centre.empty() && text("cMapped").empty()) {
      const std::string named = text("cDepName").empty() ? centre : centre + " " + text("cDepName");
      if (std::find(unmapped.begin(), unmapped.end(), named) == unmapped.end()) unmapped.push_back(named);
    }
    if (!entries.NextShown()) continue;
    std::string what = ShownName(kKindNames, text("cType"));
    for (const char* part : {"cObject", "cDepName", "cInvCode"}) {
      const std::string shown = text(part);
      if (!shown.empty()) what += (what.empty() ? "" : " ") + shown;
    }
    const com::Variant amount = rs->Fields("iamo").Value();
    if (!amount.IsNull()) what += " " + AmountCellText(amount);
    const bool debit = text("coutid").rfind("B", 0) == 0;
    entries.Add(GetText(debit ? "Norv.ca.tekvar.frmvocre.NoDeptDebit" : "Norv.ca.tekvar.frmvocre.NoDeptCredit", what,
                        text("cCode")));
  }
  if (entries.Count() == 0) return "";
  std::string centres;
  for (const std::string& c : unmapped) centres += (centres.empty() ? "" : ", ") + c;
  return GetText("Norv.ca.tekvar.frmvocre.NoDept") + entries.Text() + kCrLf +
         (unmapped.empty() ? "" : GetText("Norv.ca.tekvar.frmvocre.NoDeptMap", centres) + kCrLf) +
         GetText("Norv.ca.tekvar.frmvocre.NoDeptWhere");
}

}  // namespace ca
