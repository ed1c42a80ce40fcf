/*
 * Runs a month's standard cost calculation and the checks around it, mostly by calling stored
 * procedures in a fixed order with short SQL statements of its own between them. CalStCost is the
 * entry: it refuses quantities out of range, then has RunSteps prepare the month, calculate it
 * level by level and check the results, in one transaction. The steps hand data on through work
 * tables in the database and through members such as m_Version, m_OldVersion and m_CurLevel, so
 * their order matters. The month, its dates, the decimals and the method are read from the
 * globals, which must be set beforehand. The remaining methods are separate checks, version
 * lookups and preparations that a caller can use without a run.
 */
#include "stdcost/calculation/clsstcost.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/command.h"
#include "platform/db/typednumber.h"
#include "platform/db/types.h"
#include "platform/ui/controls.h"
#include "platform/ui/interactions.h"
#include "portal/templates.h"
#include "stdcost/versions/clsunitstcost.h"
#include "stdcost/versions/access.h"

namespace ca {

namespace {


// Reads on the module's own connection, the one CalStCost switches to client cursors. The defaults
// suit a plain lookup; a caller that needs another cursor or lock names it. Closing the recordset
// is left to the caller.
RecordsetPtr OpenOnConn(const std::string& sql, long cursorType = db::adOpenStatic,
                        long lockType = db::adLockReadOnly) {
  return detail::OpenClient(sql, detail::ModuleConn(), cursorType, lockType);
}

// The month as a 32-bit value, for the checks outside the run; the run's own steps pass CalPeriod,
// which is 16-bit.
com::Variant Period() { return com::Variant(static_cast<int32_t>(G().gCalPeriod)); }

}  // namespace

// Sets the version for CheckCoRealWK when no run has taken place; CalStCost replaces it with the
// version it is given.
void clsStCost::Init(const std::string& version) { m_Version = version; }

// Lists the items with a negative unit cost, looking only at bills of material that have a
// by-product component in this version. The report ends with a line break even when nothing was
// found, so it is never empty and a caller cannot test it for emptiness.
std::string clsStCost::CheckUnitCostLF(const std::string& version) {
  std::string report;
  com::ErrInfo e = com::Try([&] {
    const std::string v = SqlQuote(version);
    const std::string dec = std::to_string(G().gMoneyDec);
    // One condition over all the cost columns, each passed through dbo.RN with the money decimals
    // before the comparison. With gMoneyDec 2 it starts "dbo.RN(fInvStdCost,2)<0 or
    // dbo.RN(fLaborStdCost,2)<0". A new cost column only has to be added to the list.
    std::string negative;
    for (const char* column : {"fInvStdCost", "fLaborStdCost", "fManuCost", "fManuFixCost", "fManuVarCost",
                               "fLaborStdCostB", "fManuFixCostB", "fManuVarCostB", "fManuCostB"})
      negative += std::string(negative.empty() ? "" : " or ") + "dbo.RN(" + column + "," + dec + ")<0";
    auto rs = CurrentServerData().OpenX(
        "select bomid,cInvCode from pl_CO_InvStdPrice where COVersion=" + v +
        " and Bomid in (select distinct bomid from pl_CO_bom_opcomponent where COVersion=" + v +
        " and ByproductFlag=1) and (" + negative + ")");
    for (; !rs->Eof(); rs->MoveNext())
      report += GetText("Norv.ca.tekvar.clsStCost.negativeitem", NullToDefault(rs->Value("cInvCode"), ""),
                        NullToDefault(rs->Value("bomid"), "")) +
                kCrLf;
    rs->Close();
  });
  // A failure becomes the last line of the report instead of an exception; items found before it
  // stay in the text.
  if (e) report += GetText("Norv.ca.tekvar.clsStCost.negativefailed", e.Description);
  return report + kCrLf;
}

// Takes the version from m_Version, not from an argument, so Init or CalStCost must have set it
// first.
void clsStCost::CheckCoRealWK() {
  RunProcedure("Sp_CO_CheckCoRealWr", {{"CoVersion", db::adVarChar, 20, com::Variant(m_Version)},
                                       {"dMinDate", db::adDate, 0, G().gCalBeginDate},
                                       {"dMaxDate", db::adDate, 0, G().gCalEndDate}});
}

// Unlike CheckCoRealWK this checks the version passed in and leaves m_Version alone, so another
// version can be checked without disturbing the one set for the run.
void clsStCost::CheckUnitCost(const std::string& version) {
  RunProcedure("Sp_CO_CheckUnitCost", {{"iPeriod", db::adInteger, 0, Period()},
                                       {"CoVersion", db::adVarChar, 20, com::Variant(version)}});
}

bool clsStCost::CheckiPeriod(const std::string& period) { return IsPeriodClosedForCosting(period); }

// Tells three states apart by bCalOk: no row or Null means not calculated (false, false), 0 means
// calculated without success (true, false), 1 means calculated with success (true, true).
// `succeeded` is therefore never true while `calculated` is false.
void clsStCost::CheckCalculated(bool& calculated, bool& succeeded) {
  calculated = false;
  succeeded = false;
  auto rs = OpenOnConn("select bCalOk from pl_co_caloption where iperiod=" + std::to_string(G().gCalPeriod));
  if (!rs->Eof()) {
    com::Variant ok = rs->Value("bCalOk");
    if (!ok.IsNull()) {
      calculated = true;
      succeeded = ok.ToBool();
    }
  }
  rs->Close();
}

// Only changes a row that exists: for a month without one in pl_co_caloption the update touches
// nothing and raises nothing. WriteCalOption creates that row during the run, so the status has to
// be set after it. RunSteps does not set it itself.
void clsStCost::UpdateCalStatus(bool succeeded) {
  CurrentConn().Execute(std::string("update pl_co_caloption set bCalOk=") + (succeeded ? "1" : "0") +
                     " where iPeriod=" + std::to_string(G().gCalPeriod),
                 nullptr, db::adExecuteNoRecords);
}

void clsStCost::CheckInputFee() {
  RunProcedure("Sp_CO_CheckInputFee", {{"iPeriod", db::adInteger, 0, Period()}});
}

// Reports the order lines whose own routing has a different number of operations from the routing
// they refer to. Only the counts are compared: 5 operations against 4 is reported, while 5 against
// 5 different ones is not.
std::string clsStCost::CheckMoOp() {
  std::string report;
  com::ErrInfo e = com::Try([&] {
    // Each line once, however many cost objects of the current batch map it has.
    auto rs = CurrentServerData().OpenX(
        "select o.MoCode,d.SortSeq from mom_orderdetail d inner join mom_order o on o.MoId=d.MoId"
        " where exists (select 1 from ca_batchmap_cur c where c.cmocode=o.MoCode and c.iMOsubSn=d.SortSeq)"
        " and (select count(*) from sfc_proutingdetail r where r.PRoutingId=d.RoutingId)"
        "<>(select count(*) from sfc_morouting m inner join sfc_moroutingdetail md on md.MoRoutingId=m.MoRoutingId"
        " where m.MoDId=d.MoDId) order by o.MoCode,d.SortSeq");
    for (; !rs->Eof(); rs->MoveNext()) {
      com::Variant line = rs->Value("SortSeq");
      if (line.IsNull()) continue;
      report += GetText("Norv.ca.tekvar.clsStCost.routingdiffers", NullToDefault(rs->Value("MoCode"), ""), line) + kCrLf;
    }
    rs->Close();
  });
  // Here a failure is shown to the user and kept out of the report, so a caller that gets an empty
  // text cannot tell from it whether the check ran to its end.
  if (e) ShowInfo(GetText("Norv.ca.tekvar.clsStCost.routingfailed", e.Description));
  return report;
}

void clsStCost::CheckPz() { RunProcedure("Sp_CO_CheckSpDf", {{"iPeriod", db::adInteger, 0, Period()}}); }

// Writes an error row when a month before the calculated one is still open. The inner query gives
// the month after the last closed one: with month 4 closed it is 5, so calculating month 7 records
// 1032 with memo "5" and calculating month 5 records nothing. With no month closed the maximum is
// taken as 0 and the answer is month 1.
void clsStCost::CheckEarlierMonths() {
  CurrentConn().Execute("insert into pl_co_ErrDetails(iErrorCode,cMemo) select 1032,cast(iPeriod as nvarchar(10)) from "
                 "(select isnull(max(iperiod),0)+1 as iPeriod from gl_mend where bflag_ca=1) t where iPeriod<" +
                     std::to_string(G().gCalPeriod),
                 nullptr, db::adExecuteNoRecords);
}

// Reads the month of whichever version is passed, default or not. An unknown version, a Null month
// and a failed read all give an empty text; only the failed read also shows a message.
std::string clsStCost::GetMonthOFDefaultVer(const std::string& version) {
  std::string month;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentServerData().OpenX(" select CoMonth from pl_co_CoVersion where CoVersion = " + SqlQuote(version));
    if (!rs->Eof()) month = NullToDefault(rs->Value("CoMonth"), "");
    rs->Close();
  });
  if (e) {
    ShowInfo(GetText("Norv.ca.tekvar.clsStCost.versionmonthfailed", e.Description));
    return "";
  }
  return month;
}

// Returns the default version as a list entry, "version | description", and its bare code in
// baseVersion. Without a default version the entry is empty and baseVersion stays "-1". Errors go
// through to the caller, unlike in GetVerList.
std::string clsStCost::GetDefaultVerInfo(std::string& baseVersion) {
  baseVersion = "-1";
  std::string entry;
  auto rs = CurrentServerData().OpenX(" select COVersion,COVersionDesc from pl_co_CoVersion where DefaultVer='1'");
  if (!rs->Eof()) {
    baseVersion = NullToDefault(rs->Value("COVersion"), "");
    entry = baseVersion + " | " + NullToDefault(rs->Value("COVersionDesc"), "");
  }
  rs->Close();
  return entry;
}

// Builds one text with a comma after each entry, the last included: "A | first,B | second,". A
// caller that splits it at the commas gets an empty piece at the end. The rows are sorted by
// DefaultVer descending, and baseVersion is "-1" unless a row carries DefaultVer 1.
std::string clsStCost::GetVerList(std::string& baseVersion) {
  baseVersion = "-1";
  std::string list;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentServerData().OpenX(
        " select distinct COVersion,COVersionDesc,DefaultVer from pl_co_CoVersion Order by DefaultVer Desc,CoVersion ");
    for (; !rs->Eof(); rs->MoveNext()) {
      const std::string version = NullToDefault(rs->Value("COVersion"), "");
      list += version + " | " + NullToDefault(rs->Value("COVersionDesc"), "") + ",";
      if (NullToDefault(rs->Value("DefaultVer"), "") == "1") baseVersion = version;
    }
    rs->Close();
  });
  // After a failure the entries read so far are still returned, and baseVersion keeps what had
  // been found by then.
  if (e) ShowInfo(GetText("Norv.ca.tekvar.clsStCost.versionlistfailed", e.Description));
  return list;
}

// Turns a refusal code into a message that names the item. An unknown part gives the message with
// an empty item name; an unknown code gives an empty text, which the caller has to treat as "no
// message for this code".
std::string clsStCost::RefusalMessage(long partId, const std::string& code) {
  auto rs = OpenOnConn("select invcode from bas_part where partid=" + std::to_string(partId));
  const std::string item = rs->Eof() ? "" : NullToDefault(rs->Fields(0L).Value(), "");
  rs->Close();
  if (code == "91000") return GetText("Norv.ca.tekvar.clsStCost.nobom", item);
  if (code == "91001") return GetText("Norv.ca.tekvar.clsStCost.nounitcost", item);
  if (code == "91002") return GetText("Norv.ca.tekvar.clsStCost.nooutsourcedobject", item);
  return "";
}

// Calls the procedure as statement text, so each value from the globals goes in quoted, and reads
// its verdict from the first column of the first row: "0" is success, anything else is not.
// `message` is written in both cases and is empty on success, so an earlier text in it does not
// survive.
bool clsStCost::CollectMoOperationCosts(const std::string& scope, std::string& message) {
  const std::string period = SqlQuote(std::to_string(G().gCalPeriod));
  auto rs = OpenOnConn("exec Sp_CO_GetMoRealCost " + period + "," + period + ",'0','1','allall'," +
                           SqlQuote(FormatValidDate(G().gCalBeginDate)) + "," +
                           SqlQuote(FormatValidDate(G().gCalEndDate)) + "," + SqlQuote(scope) + "," +
                           SqlQuote(std::to_string(G().gQuanDec)) + "," + SqlQuote(G().gPriceDec) + "," +
                           SqlQuote(std::to_string(G().gMoneyDec)),
                       db::adOpenKeyset, db::adLockOptimistic);
  // No answer row is no confirmation either.
  const bool ok = rs->State() == db::adStateOpen && !rs->Eof() && NullToDefault(rs->Fields(0L).Value(), "") == "0";
  // The state is asked before Close for the same reason it is asked before Eof above: the call may
  // come back without an open row set, and then there is nothing to read or to close.
  if (rs->State() == db::adStateOpen) rs->Close();
  message = ok ? "" : GetText("Norv.ca.tekvar.clsStCost.operationcostsfailed");
  return ok;
}

// Replaces the scratch version '########' with the prices of version 'BAS', leaving out items
// flagged bSelf or bProxyForeign. A Null flag counts as 0, so such an item is copied. It returns
// what ExecuteX answers, or false after a message if anything was raised.
bool clsStCost::CopyBasePrices() {
  bool done = false;
  com::ErrInfo e = com::Try([&] {
    // Both statements or neither: the scratch version never stays half copied.
    auto conn = CurrentServerData().GetConnection();
    // Raised inside the Try, so a lost connection reaches the user through the same message as a
    // failed copy instead of being used as a null pointer below.
    if (!conn) com::Raise(3704, "", "ServerDataHelper");
    conn->BeginTrans();
    try {
      done = CurrentServerData().ExecuteX(
          " Delete pl_CO_InvStdPrice where COVersion='########' \r\n"
          "insert into pl_CO_InvStdPrice(PartId,COVersion,fStdPrice,fStdLaborCost,fStdFinCost,fStdOmNum) "
          "select P.PartId,'########',P.fStdPrice,P.fStdLaborCost,P.fStdFinCost,P.fStdOmNum "
          "from pl_CO_InvStdPrice P inner join bas_part B on P.PartId=B.PartId "
          "inner join inventory I on B.InvCode=I.cInvCode "
          "where P.COVersion='BAS' and isnull(I.bSelf,0)<>1 and isnull(I.bProxyForeign,0)<>1");
      conn->CommitTrans();
    } catch (...) {
      // Undo first, then pass the error on: the Try around this block turns it into the message,
      // and without the rethrow the failure would look like a plain false.
      conn->RollbackTrans();
      throw;
    }
  });
  if (e) {
    ShowInfo(GetText("Norv.ca.tekvar.clsStCost.copypricesfailed", e.Description));
    return false;
  }
  return done;
}

void clsStCost::InitInvDif() { RunProcedure("Sp_CO_InitInvDif", {{"iPeriod", db::adInteger, 0, Period()}}); }

void clsStCost::SyncMoBomId() { RunProcedure("Sp_CO_SyncMoBomId", {}); }

// Fills in standard expense costs one LLC at a time, the highest value first: levels 0, 1 and 3
// are worked as 3, 1, 0. With the larger code on the deeper parts, components are handled before
// the parents that contain them, so the order must not be reversed.
void clsStCost::UpdateStdFeeByLowLevel(const std::string& version) {
  const std::string v = SqlQuote(version);
  // Looks for a single row without a cost and leaves at once if there is none, before the work
  // tables are touched or a transaction is opened.
  auto pending = OpenOnConn("select top 1 1 from pl_CO_bom_AmoCosts where COVersion=" + v + " and fStdCost is null");
  const bool any = !pending->Eof();
  pending->Close();
  if (!any) return;
  auto desc = OpenOnConn("select CoVersionDesc from pl_CO_CoVersion where CoVersion=" + v);
  const std::string description = desc->Eof() ? "" : NullToDefault(desc->Value("CoVersionDesc"), "");
  desc->Close();

  db::Connection& conn = CurrentConn();
  // Covers the refill of both work tables and all levels together. If one level fails, the costs
  // written for the levels before it are undone too, so no version is left costed only part of the
  // way.
  conn.BeginTrans();
  try {
    // The work table keeps its rows between calls, so those of the last version must go before
    // this one's are added.
    conn.Execute("delete from pl_co_temp_bom_parent_llc", nullptr, db::adExecuteNoRecords);
    conn.Execute("insert into pl_co_temp_bom_parent_llc(LLC,BomID) select b.LLC,p.bomid from pl_co_bom_parent p "
                 "inner join bas_part b on p.ParentId=b.PartId where p.CoVersion=" + v,
                 nullptr, db::adExecuteNoRecords);
    // The levels are collected and the recordset closed before the loop, so that the loop's
    // deletes and procedure calls do not run while a cursor is still being read.
    std::vector<long> levels;
    auto rs = OpenOnConn("select distinct LLC from pl_co_temp_bom_parent_llc order by LLC desc");
    for (; !rs->Eof(); rs->MoveNext()) levels.push_back(rs->Fields(0L).Value().ToLong());
    rs->Close();
    for (long level : levels) {
      // The procedure is given no level among its arguments. It is this table, emptied and
      // refilled on each turn, that limits a call to one level; without the delete the rows of the
      // levels already done would still be there.
      conn.Execute("delete from pl_co_temp_bom_parent", nullptr, db::adExecuteNoRecords);
      conn.Execute("insert into pl_co_temp_bom_parent(BomID) select BomID from pl_co_temp_bom_parent_llc where LLC=" +
                       std::to_string(level),
                   nullptr, db::adExecuteNoRecords);
      RunProcedure("Sp_CO_UpdateALStdFeeByLLC",
                   {{"COVersion", db::adVarChar, 20, com::Variant(version)},
                    {"COVersionDesc", db::adVarChar, 60, com::Variant(description)},
                    {"PriceDec", db::adSmallInt, 0, com::Variant(G().gPriceDec).ToInteger()}});
    }
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

namespace {

// Wraps a 16-bit value so that the Variant keeps that type; the explicit parameter prevents an int
// expression from choosing a wider one.
com::Variant Short(int16_t v) { return com::Variant(v); }

// The calculation hands the period over as the 16-bit value it is.
com::Variant CalPeriod() { return Short(G().gCalPeriod); }

// x to the nearest whole number, an exact half to the even neighbour.
int16_t Near(double x) { return static_cast<int16_t>(std::nearbyint(x)); }

// For statements that return no rows. It runs on CurrentConn, the connection CalStCost opens its
// transaction on, so what is written through it is undone together with the run.
void Exec(const std::string& sql) { CurrentConn().Execute(sql, nullptr, db::adExecuteNoRecords); }

}  // namespace

// Works without a progress bar too. DoEvents lets the window handle pending input in the middle of
// a run, which means a click can call back into this class; the m_Running test in CalStCost is
// there for that.
void clsStCost::SetProgress(float value) {
  if (m_ProgBar) m_ProgBar->SetValue(value);
  ui::DoEvents();
}

// A missing setting counts as false. The value is stored as text, so it is put into a text Variant
// first and that Variant does the conversion to a Boolean.
bool clsStCost::ReadCalDifOnClosed() {
  auto rs = OpenOnConn("select cValue from accinformation where cSysID='ca' and cName='bCalDifOnClosed'");
  if (rs->Eof()) return false;
  com::Variant value = rs->Value("cValue");
  rs->Close();
  return com::Variant(value.IsNull() ? std::string() : value.ToString()).ToBool();
}

// Goes by the period number less one, not by gCalPrevPeriod: month 5 reads the row of 4 and month
// 1 the row of 0. With no such row, or no version in it, the result is empty and is passed on to
// the procedures as that.
std::string clsStCost::GetPreviousPeriodVersion() {
  auto rs = OpenOnConn("select sVersion from pl_co_caloption where iperiod=" + std::to_string(G().gCalPeriod - 1));
  std::string version = rs->Eof() ? "" : NullToDefault(rs->Value("sVersion"), "");
  rs->Close();
  return version;
}

// Delete and insert keep one row per month. Only the period and the version are written, so a
// bCalOk left by an earlier run goes with the old row. In a run this happens inside the
// transaction, so a failure brings the old row back.
void clsStCost::WriteCalOption(const std::string& version) {
  const std::string period = std::to_string(G().gCalPeriod);
  Exec("delete from pl_CO_CalOption where iPeriod=" + period);
  // The version goes in quoted: a quote in it must not end the text.
  Exec(std::string("insert into pl_CO_CalOption(iPeriod,sVersion)") + kCrLf + "values(" + period + "," +
       SqlQuote(version) + ")");
}

// Adds a zero quantity for each item, warehouse and cRdCode combination in
// pl_co_temp_instock_rdcode that has no dimension 2 row this month. Combinations already present
// are left as they are, so a second call adds nothing.
void clsStCost::AddMissingInventoryNumDetails() {
  RunProcedure("Sp_CO_GetInStockRdCode", {});
  const std::string period = std::to_string(G().gCalPeriod);
  // The conditions on period and dimension belong in the join. In the where clause they would
  // discard the unmatched rows, and those, recognised by the Null cInvCode, are the only ones to
  // insert.
  Exec(std::string("insert into pl_co_inventorynum_details(iPeriod,cInvCode,iDimension,cWarhouse,cRdCode,iNum)") + kCrLf +
       "select " + period + ",t1.cInvCode,iDimension=2,t1.cWhCode,t1.cRdCode,iNum=0" + kCrLf +
       "from (select distinct cInvCode,cWhCode,cRdCode from pl_co_temp_instock_rdcode where cWhCode<>'') t1" + kCrLf +
       "left join pl_co_inventorynum_details t2 on t2.iPeriod=" + period + " and t2.iDimension=2 and" + kCrLf +
       "t1.cInvCode=t2.cInvCode and t1.cWhCode=t2.cWarhouse and t1.cRdCode = t2.cRdCode" + kCrLf +
       "where t2.cInvCode Is null");
}

// Compares each department's actual expense with the sum of its distributed parts and hands the
// remainder to a procedure. An expense of 100.00 distributed as 33.33 three times leaves 0.01 to
// be placed. The inner join means an expense with no distributed rows at all is not looked at.
void clsStCost::HandleFeeRealCostDifferences() {
  auto rs = OpenOnConn(std::string("select A.cDeptId,A.cAmoId,(A.fRlCost- B.fSumAmo) fWeiCha") + kCrLf +
                       "from pl_CO_CcCostRate A" + kCrLf + "inner join (select cDeptID,cAmoID,fSumAmo=sum(fRlCost)" + kCrLf +
                       "from pl_co_temp_feerealcost" + kCrLf +
                       "group by cDeptID,cAmoID) B on A.cDeptId=B.cDeptId and A.cAmoId=B.cAmoId and A.iPeriod=" +
                       std::to_string(G().gCalPeriod) + kCrLf + "where (A.fRlCost- B.fSumAmo) <> 0");
  if (rs->Eof()) return;
  db::Command cmd;
  cmd.ActiveConnection = detail::ModuleConn();
  cmd.CommandTimeout = 0;
  cmd.CommandType = db::adCmdTypeStoredProc;
  cmd.CommandText = "Sp_CO_HandleFeeRealCostWeicha";
  // One command serves all the differences: the parameters are created once and only their values
  // change in the loop below, so the statement need not be set up again for each row.
  cmd.Prepared = true;
  auto& params = cmd.GetParameters();
  params.Append(cmd.CreateParameter("cDeptId", db::adVarChar, db::adParamInput, 20));
  params.Append(cmd.CreateParameter("cAmoId", db::adInteger, db::adParamInput));
  params.Append(cmd.CreateParameter("fWeicha", db::adDouble, db::adParamInput));
  for (; !rs->Eof(); rs->MoveNext()) {
    params("cDeptId").Value = com::Variant(NullToDefault(rs->Value("cDeptID"), ""));
    params("cAmoId").Value = com::Variant(rs->Value("cAmoID").ToInteger());
    params("fWeicha").Value = com::Variant(rs->Value("fWeiCha").ToDouble());
    cmd.Execute();
  }
  rs->Close();
}

// Gives the levels to calculate, lowest first, as texts. With a method other than 1 there is a
// single level. With method 1 they come from ca_costbom_inv; if that is empty the list is empty
// too, and the loop in RunSteps does not run.
std::vector<std::string> clsStCost::GetBomLevels() {
  std::vector<std::string> levels;
  if (G().gICYFTMethod != 1) {
    // Has no where clause on purpose: all rows must be at level 1, because that is the only level
    // RunSteps will then ask for.
    Exec("update pl_co_temp_maincoreal set iLevel=1");
    levels.push_back("1");
    return levels;
  }
  RunProcedure("Cap_CostBom", {{"iPeriod", db::adInteger, 0, CalPeriod()}, {"iOption", db::adInteger, 0, Short(1)}});
  // An item that is not in ca_costbom_inv is not matched and keeps the iLevel it had.
  Exec(std::string("update t1 set t1.iLevel=t2.iLevel") + kCrLf + "from pl_co_temp_maincoreal t1" + kCrLf +
       "inner join ca_costbom_inv t2 on t1.cInvCode=t2.cInvCode");
  auto rs = OpenOnConn("select distinct ilevel from ca_costbom_inv order by iLevel");
  for (; !rs->Eof(); rs->MoveNext()) levels.push_back(std::to_string(rs->Fields(0L).Value().ToInteger()));
  rs->Close();
  return levels;
}

// Calculates the level in m_CurLevel, which the caller sets first; `start` and `end` are only the
// stretch of the progress bar it may use. For 5 to 45 the bar shows 13, 21, 29, 37 and 45 after
// the five parts.
void clsStCost::CalculateLevel(int16_t start, int16_t end) {
  const int16_t d = static_cast<int16_t>(end - start);
  const com::Variant period = CalPeriod(), version(m_Version), oldVersion(m_OldVersion);
  const com::Variant option = Short(G().gICYFTMethod), onClosed(m_CalDifOnClosed);
  // The same argument list goes to three procedures below, so a change here reaches all of them.
  const std::vector<ProcedureArgument> levelStep{{"iPeriod", db::adInteger, 0, period},
                                                 {"CoVersion", db::adVarChar, 20, version},
                                                 {"OldCoVersion", db::adVarChar, 20, oldVersion},
                                                 {"iCyFtMethod", db::adBoolean, 0, option},
                                                 {"bCalDifOnClosed", db::adBoolean, 0, onClosed}};
  // Must come first. Of the other procedures here only Sp_CO_CalInStockDif is told the level; the
  // rest can know it only from what this call has prepared in the database.
  RunProcedure("Sp_CO_FillCurLevelMainCoreal", {{"iLevel", db::adInteger, 0, Short(m_CurLevel)}});
  RunProcedure("Sp_CO_CalOutput", {{"iPeriod", db::adInteger, 0, period},
                                   {"iLastPeriod", db::adInteger, 0, Short(G().gCalPrevPeriod)},
                                   {"COVersion", db::adVarChar, 20, version},
                                   {"bCalDifOnClosed", db::adBoolean, 0, onClosed}});
  SetProgress(Near(start + d / 5.0));
  RunProcedure("Sp_CO_GatherCurUseMat", {{"iPeriod", db::adInteger, 0, period},
                                         {"CoVersion", db::adVarChar, 20, version},
                                         {"iCyFtMethod", db::adBoolean, 0, option},
                                         {"bCalDifOnClosed", db::adBoolean, 0, onClosed}});
  RunProcedure("Sp_CO_MoveLastUseMat", levelStep);
  SetProgress(Near(start + 2 * d / 5.0));
  RunProcedure("Sp_CO_CalMatDif", levelStep);
  SetProgress(Near(start + 3 * d / 5.0));
  RunProcedure("Sp_CO_CalFeeDif", levelStep);
  RunProcedure("Sp_CO_SumToCalResult", {});
  SetProgress(Near(start + 4 * d / 5.0));
  if (G().gICYFTMethod == 1)
    RunProcedure("Sp_CO_CalInStockDif", {{"iPeriod", db::adInteger, 0, period}, {"iLevel", db::adInteger, 0, Short(m_CurLevel)}});
  SetProgress(Near(start + 5 * d / 5.0));
}

// Carries the IDs of the saved results over to the work rows, matched by voucher type and cost
// object within the month. A work row without a saved result keeps the ID it had.
void clsStCost::UpdateTempResultIds() {
  Exec(std::string("update t1 set t1.ID=t2.ID") + kCrLf + "from pl_co_temp_maincoreal t1" + kCrLf +
       "inner join pl_co_calresult t2 on t2.iPeriod=" + std::to_string(G().gCalPeriod) +
       " and t1.iVouchType=t2.vouchType and t1.iRealCoId = t2.iRealCoId");
}

// Prefers the voucher type used in the previous period and looks in dSign only if that period has
// no row at all. A row whose type is Null ends the search with an empty text.
std::string clsStCost::GetDefaultSign() {
  // Ordered, so that "the first row" is the same on every run: the earliest line, the first type.
  auto rs = OpenOnConn("select top 1 cZwVoucherType from pl_co_ca_spdf where iPeriod=" +
                       std::to_string(G().gCalPrevPeriod) + " order by ID");
  if (!rs->Eof()) {
    std::string sign = NullToDefault(rs->Value("cZwVoucherType"), "");
    rs->Close();
    return sign;
  }
  rs->Close();
  rs = OpenOnConn("select top 1 csign from dSign where iAdjustFlag =0 order by isignseq");
  std::string sign = rs->Eof() ? "" : NullToDefault(rs->Value("csign"), "");
  rs->Close();
  return sign;
}

// Runs after the sales cost steps of RunSteps. The sign is looked up once and given to the
// procedure as the default for all lines; the bar stops at 99 because the range check is still to
// come.
void clsStCost::GenerateVoucherLines() {
  const std::string sign = GetDefaultSign();
  RunProcedure("Sp_CO_GenSpDf",
               {{"iPeriod", db::adInteger, 0, CalPeriod()}, {"cDefaultSign", db::adVarChar, 10, com::Variant(sign)}});
  SetProgress(99);
}

namespace {

// A table of the period's results, with what names one of its rows to a user: the cost object
// (its id and kind: 0 production, 1 outsourced), a detail (the item of a material line, the
// expense item of a cost line, the kind of a pending line) and how to read it, and its numbers.
enum class Detail { None, Material, Expense, LineKind };

// The texts are pieces of SQL that CheckResultsInRange joins together: period, object, kind and
// detail carry their own alias, while a number is a bare column name that gets "h." in front, so
// the checked table must be aliased h. The list of numbers must not be empty, as its first entry
// is used without a test.
struct ResultTable {
  const char* from;
  const char* period;
  const char* object;
  const char* kind;
  const char* detail;
  Detail detailKind;
  std::vector<const char*> numbers;
};

// The order decides what the user hears of first, since the check stops at the first table with a
// bad row. The two detail tables do not carry the cost object and get it from their header through
// ID. A column added here also needs a caption under "Norv.ca.tekvar.clsStCost.field." and its
// name.
const std::vector<ResultTable>& ResultTables() {
  static const std::vector<ResultTable> tables = {
      {"pl_CO_CalResult h", "h.iPeriod", "h.iRealCOID", "h.Vouchtype", "''", Detail::None,
       {"OnLineQuan", "fInvStdCostE", "fInvPriceDifE", "fInvQuanDifE", "fInvQuanDifLE", "fLaborStdCostE",
        "fLaborPriceDifE", "fLaborQuanDifE", "fLaborPriceDifLE", "fLaborQuanDifLE", "fManuFixStdCostE",
        "fManuFixPriceDifE", "fManuFixQuanDifE", "fManuFixPriceDifLE", "fManuFixQuanDifLE", "fManuVarStdCostE",
        "fManuVarPriceDifE", "fManuVarQuanDifE", "fManuVarPriceDifLE", "fManuVarQuanDifLE", "fOmCostE",
        "fOmCostDifE", "fOmCostDifLE", "fInvVerDifE"}},
      {"pl_CO_CalResults h inner join pl_CO_CalResult o on o.ID=h.ID", "h.iPeriod", "o.iRealCOID", "o.Vouchtype",
       "h.cInvCode", Detail::Material,
       {"stdQuanES", "stdQuanED", "StdCostE", "QuanDifE", "quanDifLE", "prcDifE", "fLaborPriceDifLE",
        "fLaborQuanDifLE", "fVerDifE"}},
      {"pl_CO_CalResultCost h inner join pl_CO_CalResult o on o.ID=h.ID", "h.iPeriod", "o.iRealCOID", "o.Vouchtype",
       "h.cAmoID", Detail::Expense, {"fStdCostE", "fPriceDifE", "fQuanDifE"}},
      {"pl_CO_CA_SPDf h", "h.iPeriod", "h.cPPid", "h.cUsePPID", "h.cType", Detail::LineKind, {"iamo"}},
  };
  return tables;
}

// The first row of a lookup as texts, Null as empty; no row gives nothing.
std::vector<std::string> FirstRow(const std::string& sql) {
  std::vector<std::string> out;
  auto rs = OpenOnConn(sql);
  // No row leaves the vector empty, while a row of Nulls gives a vector of empty texts. Callers
  // rely on that difference and test the size before they index.
  if (!rs->Eof())
    for (long i = 0; i < rs->FieldCount(); ++i) out.push_back(NullToDefault(rs->Fields(i).Value(), ""));
  rs->Close();
  return out;
}

// A cost object as its user knows it: the order line it costs and its product.
std::string CostObjectInWords(const std::string& id, long kind) {
  // Only kind 1 is read as outsourced; any other value, including the 0 put in for a Null kind, is
  // looked up among the production orders.
  const bool outsourced = kind == 1;
  // The id is compared as text, with the column cast to match, because the result tables supply it
  // as text here and one that is not a number would otherwise fail in the conversion.
  const std::string key = SqlQuote(id);
  const std::vector<std::string> row =
      outsourced ? FirstRow("select o.cOmCode,o.iOmSubSN,o.cInvCode,i.cInvName from pl_CO_OMCOReal o left join "
                            "inventory i on i.cInvCode=o.cInvCode where cast(o.iRealCOID as nvarchar(20))=" + key)
                 : FirstRow("select cMOCode,iMOSubSN,InvCode,cInvName from caq_coreal_all "
                            "where cast(iRealCOID as nvarchar(20))=" + key);
  // Fewer than four values means no row was found. The object is then named by its id alone, so
  // the refusal can still be raised when the order line is gone or has no code.
  if (row.size() < 4 || row[0].empty()) return GetText("Norv.ca.tekvar.clsStCost.object", id);
  return GetText(outsourced ? "Norv.ca.tekvar.clsStCost.outsourcedline" : "Norv.ca.tekvar.clsStCost.orderline", row[0],
                 row[1], text::Trim(row[2] + " " + row[3]));
}

// The part of the object's result a row holds: a material, an expense item, a kind of line.
std::string DetailInWords(Detail kind, const std::string& detail) {
  // An empty text tells CheckResultsInRange to leave the "of which part" wording out of its
  // message.
  if (kind == Detail::None || detail.empty()) return "";
  if (kind == Detail::LineKind) return GetText("Norv.ca.tekvar.clsStCost.linekind", detail);
  if (kind == Detail::Material) {
    const std::vector<std::string> row = FirstRow("select cInvName from inventory where cInvCode=" + SqlQuote(detail));
    return GetText("Norv.ca.tekvar.clsStCost.material", text::Trim(detail + " " + (row.empty() ? "" : row[0])));
  }
  // The details "0" and "-1" have fixed captions and are answered before the lookup, which would
  // otherwise search CA_CostCD for them as ordinary expense items.
  if (detail == "0") return GetText("Norv.ca.tekvar.clsStCost.labour");
  if (detail == "-1") return GetText("Norv.ca.tekvar.clsStCost.processingfee");
  const std::vector<std::string> row =
      FirstRow("select top 1 cAmoName from CA_CostCD where cAmoID=" + SqlQuote(detail));
  return GetText("Norv.ca.tekvar.clsStCost.expenseitem", text::Trim(detail + " " + (row.empty() ? "" : row[0])));
}

}  // namespace

// One statement per table finds the first row holding a number out of range; the numbers are read
// as floats, since an infinite amount cannot be read as money. The refusal names the row as the
// user knows it: the order line and product, the material or expense item, the field's caption.
void clsStCost::CheckResultsInRange() {
  const std::string period = std::to_string(G().gCalPeriod);
  for (const ResultTable& t : ResultTables()) {
    std::string select = std::string("select top 1 ") + t.object + " as cObject," + t.kind + " as iKind," + t.detail +
                         " as cDetail";
    // Collects "in range" for each number, and the query asks for rows where not all of them hold.
    // Null is replaced by 0 and so passes. With two columns a and b the filter reads "not
    // (abs(isnull(h.a,0))<=L and abs(isnull(h.b,0))<=L)".
    std::string inRange;
    for (const char* column : t.numbers) {
      select += std::string(",cast(h.") + column + " as float) as " + column;
      inRange += std::string(inRange.empty() ? "" : " and ") + "abs(isnull(h." + column + ",0))<=" +
                std::string(com::kLargestAmountText);
    }
    auto rs = OpenOnConn(select + " from " + t.from + " where " + t.period + "=" + period + " and not (" + inRange + ")");
    if (rs->Eof()) {
      rs->Close();
      continue;
    }
    // The query says that a row is bad but not which number, so the values are tested again here
    // in the order of the list. Starting from the first column makes sure a field is named even if
    // this second test, done on doubles, finds none beyond the limit.
    const char* column = t.numbers.front();
    double value = rs->Value(column).ToDouble();
    for (const char* c : t.numbers) {
      const double v = rs->Value(c).ToDouble();
      if (!com::FitsAmount(v)) {
        column = c;
        value = v;
        break;
      }
    }
    const std::string object = NullToDefault(rs->Value("cObject"), "");
    const com::Variant kind = rs->Value("iKind");
    const std::string detail = NullToDefault(rs->Value("cDetail"), "");
    rs->Close();
    const std::string part = DetailInWords(t.detailKind, detail);
    // Ends the run. CalStCost's transaction is still open at this point, so the raise also undoes
    // the results that were just written.
    com::Raise(6, GetText("Norv.ca.tekvar.clsStCost.outofrange", CostObjectInWords(object, kind.IsNull() ? 0 : kind.ToLong()),
                          part.empty() ? "" : GetText("Norv.ca.tekvar.clsStCost.ofpart", part),
                          GetText(std::string("Norv.ca.tekvar.clsStCost.field.") + column), com::BeyondAmountText(value)),
               "clsStCost");
  }
}

namespace {

// A quantity the calculation reads, the rows that hold it (the first out of range, ordered, as the
// cost object and its kind and the value) and where the user corrects it.
struct QuantitySource {
  // Each select must return cObject, iKind and fQua under those names and at most one row. The
  // other two members are keys for GetText, not finished texts.
  std::string select;
  const char* field;
  const char* correctIn;
};

}  // namespace

// The quantities beyond what a quantity holds would overflow the run's integer sums, deep inside a
// procedure and in the engine's words; they are refused before the run writes anything, each
// named as the user knows it and where to correct it.
void clsStCost::CheckQuantitiesInRange() {
  // The limit is the first number with one integer digit too many. If the rule allowed 3 digits it
  // would be "1000": 999 passes, 1000 and -1000 are refused.
  const db::NumberRule rule = db::NumberRuleOf("float");
  const std::string limit = "1" + std::string(static_cast<size_t>(rule.integerDigits), '0');
  const std::string p = std::to_string(G().gCalPeriod);
  // Completes an expression that each select leaves open at "abs(isnull(column", so both brackets
  // are closed here. A new source has to stop at the same place.
  const std::string beyond = ",0))>=" + limit;
  std::vector<QuantitySource> sources = {
      {"select top 1 e.cPPID as cObject,0 as iKind,cast(e.iOnPdtAmo as float) as fQua from ca_enmop e where e.iperiod=" +
           p + " and abs(isnull(e.iOnPdtAmo" + beyond + " order by e.cPPID",
       "Norv.ca.tekvar.clsStCost.field.OnLineQuan", "Norv.ca.tekvar.clsStCost.correctwip"},
      {"select top 1 b.iRealCOID as cObject,0 as iKind,cast(d.Qty as float) as fQua from ca_batchmap b inner join "
       "ca_coreal c on c.iRealCOID=b.iRealCOID inner join mom_orderdetail d on d.MoDId=c.Modid where b.iPeriod=" +
           p + " and abs(isnull(d.Qty" + beyond + " order by b.iRealCOID",
       "Norv.ca.tekvar.clsStCost.field.Qty", "Norv.ca.tekvar.clsStCost.correctorder"},
      {"select top 1 b.iRealCOID as cObject,0 as iKind,cast(l.iQuantity as float) as fQua from ca_batchmap b inner join "
       "rdrecords l on l.cmocode=b.cMOCode and l.imoseq=b.iMOSubSN where b.iPeriod=" +
           p + " and abs(isnull(l.iQuantity" + beyond + " order by b.iRealCOID",
       "Norv.ca.tekvar.clsStCost.field.iQuantity", "Norv.ca.tekvar.clsStCost.correctdocument"},
  };
  // The first month starts from the opening balances' quantities in process.
  if (G().gCalPrevPeriod == 0)
    sources.push_back({"select top 1 h.iRealCOID as cObject,h.Vouchtype as iKind,cast(h.OnLineQuan as float) as fQua "
                       "from pl_CO_CalResult h where h.iPeriod=0 and abs(isnull(h.OnLineQuan" + beyond +
                           " order by h.iRealCOID",
                       "Norv.ca.tekvar.clsStCost.field.OnLineQuan", "Norv.ca.tekvar.clsStCost.correctopening"});
  // Stops at the first source with a row, so the user is told of one quantity per attempt and
  // meets the next after correcting it.
  for (const QuantitySource& source : sources) {
    auto rs = OpenOnConn(source.select);
    if (rs->Eof()) {
      rs->Close();
      continue;
    }
    const std::string object = NullToDefault(rs->Value("cObject"), "");
    const com::Variant kind = rs->Value("iKind");
    const double value = rs->Value("fQua").ToDouble();
    rs->Close();
    // Raised before CalStCost opens its transaction, so the results of an earlier calculation of
    // the month are still in place.
    com::Raise(6, GetText("Norv.ca.tekvar.clsStCost.quantityrange", CostObjectInWords(object, kind.IsNull() ? 0 : kind.ToLong()),
                          GetText(source.field), com::BeyondAmountText(value),
                          db::NumberFaultText(db::NumberFault::kTooLarge, rule), GetText(source.correctIn)),
               "clsStCost");
  }
}

// Tests for any method other than 0, which is wider than the test for 1 around its call in
// RunSteps. A call from elsewhere is therefore decided by this condition alone.
void clsStCost::InitWareHouseQcDif() {
  if (G().gICYFTMethod != 0) RunProcedure("Sp_CO_InitWareHouseQcDif", {{"iPeriod", db::adInteger, 0, CalPeriod()}});
}

void clsStCost::CalMaterialPriceRate_Details() {
  RunProcedure("Sp_CO_CalPurchasePriceDifRate_Details", {{"iPeriod", db::adInteger, 0, CalPeriod()},
                                                         {"dBeginDate", db::adDate, 0, G().gCalBeginDate},
                                                         {"dEndDate", db::adDate, 0, G().gCalEndDate}});
}

// Calculates the month in the globals for the given version. Any refusal or failure leaves as an
// exception; a normal return means all steps ran and the results passed the range check. It does
// not set bCalOk, which is done with UpdateCalStatus.
void clsStCost::CalStCost(const std::string& version) {
  // Refuses a second call that arrives through DoEvents while a run is under way. The raise comes
  // before `done` exists, so the refused call does not clear the flag of the run it interrupted.
  if (m_Running) com::Raise(5, GetText("Norv.ca.tekvar.clsStCost.running"), "clsStCost");
  m_Running = true;
  // Clears the flag on every way out, exceptions included. Without it one failed run would block
  // all later ones on this object.
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{m_Running};

  // Set only after the guard, so a refused call cannot change the version under the running one.
  m_Version = version;
  // With client cursors the rows are fetched in full when a recordset opens, so other statements
  // can run on the connection while one is being read, as in HandleFeeRealCostDifferences. The
  // setting stays on the connection after the run.
  detail::ModuleConn()->CursorLocation = db::adUseClient;
  // Back to 0 from the last level of an earlier run: RunSteps passes this value to
  // Sp_CO_CalInStockDif before its first level.
  m_CurLevel = 0;
  if (m_ProgBar) m_ProgBar->SetMax(100);

  CheckQuantitiesInRange();
  // All of the run or nothing of it: a failure, or a process that ends, leaves the month as the
  // run found it.
  db::InTransaction(CurrentConn(), [this] { RunSteps(); }, db::TransactionMode::Write);
}

// The run itself, in the order the steps depend on each other. It opens no transaction of its own
// and relies on CalStCost for that, and for having set m_Version and m_CurLevel.
void clsStCost::RunSteps() {
  auto& g = G();
  const com::Variant period = CalPeriod(), ver(m_Version);
  const com::Variant option = Short(g.gICYFTMethod);
  const std::vector<ProcedureArgument> onePeriod{{"iPeriod", db::adInteger, 0, period}};
  const std::vector<ProcedureArgument> decimals{{"BeginDate", db::adVarChar, 10, g.gCalBeginDate},
                                                {"EndDate", db::adVarChar, 10, g.gCalEndDate},
                                                {"iperiod", db::adInteger, 0, period},
                                                {"COVersion", db::adVarChar, 20, ver},
                                                {"QuanDec", db::adInteger, 0, Short(g.gQuanDec)},
                                                {"PriceDec", db::adInteger, 0, com::Variant(g.gPriceDec)},
                                                {"MoneyDec", db::adInteger, 0, Short(g.gMoneyDec)}};
  std::vector<ProcedureArgument> salesCost = decimals;
  // Puts the method between COVersion and QuanDec. The 4 is a position in `decimals`, so adding or
  // moving an argument among its first four means adjusting this as well.
  salesCost.insert(salesCost.begin() + 4, {"iCyFtMethod", db::adInteger, 0, option});
  const std::vector<ProcedureArgument> moveInvDif{{"iPrePeriod", db::adInteger, 0, Short(g.gCalPrevPeriod)},
                                                  {"iCurPeriod", db::adInteger, 0, period},
                                                  {"iCyFtMethod", db::adBoolean, 0, option}};
  const std::vector<ProcedureArgument> purchase{{"iPeriod", db::adInteger, 0, period},
                                                {"dBeginDate", db::adDate, 0, g.gCalBeginDate},
                                                {"dEndDate", db::adDate, 0, g.gCalEndDate}};

  RunProcedure("Sp_CO_ClearCalData", onePeriod);
  // This setting and the old version below are kept in members because CalculateLevel reads them
  // for each level; both must be known before the level loop.
  m_CalDifOnClosed = ReadCalDifOnClosed();
  m_OldVersion = GetPreviousPeriodVersion();
  WriteCalOption(m_Version);
  SetProgress(1);

  RunProcedure("Sp_CO_SumInventoryNum", onePeriod);
  RunProcedure("Sp_CO_CalPrepare", {{"iPeriod", db::adInteger, 0, period},
                                    {"dMinDate", db::adDate, 0, g.gCalBeginDate},
                                    {"dMaxDate", db::adDate, 0, g.gCalEndDate},
                                    {"COVersion", db::adVarChar, 20, ver}});
  RunProcedure("Sp_CO_CollectMabsw", onePeriod);
  RunProcedure("Sp_CO_CheckOutInQty",
               {{"iPeriod", db::adInteger, 0, period}, {"iQtyDigit", db::adSmallInt, 0, Short(g.gQuanDec)}});
  AddMissingInventoryNumDetails();
  SetProgress(2);

  RunProcedure("Sp_CO_SiStCcCostRate", decimals);
  RunProcedure("Sp_CO_CalFeeRealCost", onePeriod);
  // Needs the cost rates and the distributed expenses of this run, so it can only follow the two
  // procedures above.
  HandleFeeRealCostDifferences();
  SetProgress(3);

  // These carry-over steps belong to method 1 alone. They get the previous period next to the
  // current one and come before the first level is calculated.
  if (g.gICYFTMethod == 1) {
    RunProcedure("Sp_CO_MoveInvDif", moveInvDif);
    RunProcedure("Sp_CO_MoveInvDif_Details", moveInvDif);
    InitWareHouseQcDif();
  }
  SetProgress(4);

  if (g.gICYFTMethod == 1) {
    RunProcedure("Sp_CO_CalPurchasePriceDifRate", purchase);
    CalMaterialPriceRate_Details();
  }
  RunProcedure("Sp_Co_CalOmJustDif", {{"iPeriod", db::adInteger, 0, period}, {"iCyFtmethod", db::adInteger, 0, option}});
  SetProgress(5);

  // Settles both the list of levels and the iLevel of the work rows, so it must come before the
  // loop that works through them.
  const std::vector<std::string> levels = GetBomLevels();
  if (g.gICYFTMethod == 1)
    RunProcedure("Sp_CO_CalInStockDif", {{"iPeriod", db::adInteger, 0, period}, {"iLevel", db::adInteger, 0, Short(m_CurLevel)}});
  const size_t n = levels.size();
  // The levels share the bar from 5 to 85 evenly. With three levels the stretches are 5 to 32, 32
  // to 58 and 58 to 85; each ends where the next begins because both come from the same formula.
  // Counting from 1 keeps that formula simple.
  for (size_t i = 1; i <= n; ++i) {
    // Passes the level on to CalculateLevel, which takes it from this member and not as an
    // argument.
    m_CurLevel = com::Variant(levels[i - 1]).ToInteger();
    CalculateLevel(Near(80.0 * static_cast<double>(i - 1) / static_cast<double>(n) + 5),
                   Near(80.0 * static_cast<double>(i) / static_cast<double>(n) + 5));
  }

  if (g.gICYFTMethod == 1) RunProcedure("Sp_CO_HandleOrtherOutMat", onePeriod);
  RunProcedure("Sp_CO_SaCostCal", salesCost);
  if (g.gICYFTMethod == 1) {
    RunProcedure("Sp_CO_SaCostCal_Details", salesCost);
    RunProcedure("Sp_CO_CalJCDifDetails", {{"iPeriod", db::adInteger, 0, period}, {"CoVersion", db::adVarChar, 20, ver}});
  }
  SetProgress(90);

  UpdateTempResultIds();
  RunProcedure("Sp_Co_CheckJcCostDif", {});
  GenerateVoucherLines();
  // Must stay behind the voucher lines, because their amounts in pl_CO_CA_SPDf are among the
  // numbers checked, and inside the transaction, so that a result out of range is not kept.
  CheckResultsInRange();
  // Reached only when the check has passed, so a full bar means the steps are finished; the
  // transaction is committed after this returns.
  SetProgress(m_ProgBar ? static_cast<float>(m_ProgBar->Max()) : 100.0f);
}

// Creates the shared object on first use and keeps it in the globals. Its members, such as the
// version and the running flag, therefore last from one call to the next.
clsStCost& StCost() {
  if (!G().gStCost) G().gStCost = std::make_shared<clsStCost>();
  return CurrentStCost();
}

}  // namespace ca
