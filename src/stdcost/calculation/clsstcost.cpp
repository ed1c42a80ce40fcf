#include "stdcost/calculation/clsstcost.h"

#include <memory>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/types.h"
#include "portal/templates.h"
#include "stdcost/versions/clsunitstcost.h"
#include "stdcost/versions/access.h"

namespace ca {

namespace {

constexpr const char* kCrLf = "\r\n";

db::Connection& Conn() { return *detail::ModuleConn(); }

RecordsetPtr OpenOnConn(const std::string& sql, long cursorType = db::adOpenStatic,
                        long lockType = db::adLockReadOnly) {
  return detail::OpenClient(sql, detail::ModuleConn(), cursorType, lockType);
}

com::Variant Period() { return com::Variant(static_cast<int32_t>(G().gCalPeriod)); }

}  // namespace

void clsStCost::Init(const std::string& version) { m_Version = version; }

std::string clsStCost::CheckUnitCostLF(const std::string& version) {
  std::string report;
  com::ErrInfo e = com::Try([&] {
    const std::string v = SqlQuote(version);
    const std::string dec = std::to_string(G().gMoneyDec);
    std::string negative;
    for (const char* column : {"fInvStdCost", "fLaborStdCost", "fManuCost", "fManuFixCost", "fManuVarCost",
                               "fLaborStdCostB", "fManuFixCostB", "fManuVarCostB", "fManuCostB"})
      negative += std::string(negative.empty() ? "" : " or ") + "dbo.RN(" + column + "," + dec + ")<0";
    auto rs = ServerData().OpenX(
        "select bomid,cInvCode from pl_CO_InvStdPrice where COVersion=" + v +
        " and Bomid in (select distinct bomid from pl_CO_bom_opcomponent where COVersion=" + v +
        " and ByproductFlag=1) and (" + negative + ")");
    for (; !rs->Eof(); rs->MoveNext())
      report += "存货编码:[" + NullToDefault(rs->Value("cInvCode"), "") + "] BOMID:[" + NullToDefault(rs->Value("bomid"), "") + "]" + kCrLf;
    rs->Close();
  });
  if (e) report += "检查单位版本的LF是否存在负数标准成本数据时发生异常：" + e.Description;
  return report + kCrLf;
}

void clsStCost::CheckCoRealWK() {
  RunProcedure("Sp_CO_CheckCoRealWr", {{"CoVersion", db::adVarChar, 20, com::Variant(m_Version)},
                                       {"dMinDate", db::adDate, 0, G().gCalBeginDate},
                                       {"dMaxDate", db::adDate, 0, G().gCalEndDate}});
}

void clsStCost::CheckUnitCost(const std::string& version) {
  RunProcedure("Sp_CO_CheckUnitCost", {{"iPeriod", db::adInteger, 0, Period()},
                                       {"CoVersion", db::adVarChar, 20, com::Variant(version)}});
}

bool clsStCost::CheckiPeriod(const std::string& period) { return IsPeriodClosedForCosting(period); }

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

void clsStCost::UpdateCalStatus(bool succeeded) {
  Conn().Execute(std::string("update pl_co_caloption set bCalOk=") + (succeeded ? "1" : "0") +
                     " where iPeriod=" + std::to_string(G().gCalPeriod),
                 nullptr, db::adExecuteNoRecords);
}

void clsStCost::CheckInputFee() {
  RunProcedure("Sp_CO_CheckInputFee", {{"iPeriod", db::adInteger, 0, Period()}});
}

std::string clsStCost::CheckMoOp() {
  std::string report;
  com::ErrInfo e = com::Try([&] {
    // Each line once, however many cost objects of the current batch map it has.
    auto rs = ServerData().OpenX(
        "select o.MoCode,d.SortSeq from mom_orderdetail d inner join mom_order o on o.MoId=d.MoId"
        " where exists (select 1 from ca_batchmap_cur c where c.cmocode=o.MoCode and c.iMOsubSn=d.SortSeq)"
        " and (select count(*) from sfc_proutingdetail r where r.PRoutingId=d.RoutingId)"
        "<>(select count(*) from sfc_morouting m inner join sfc_moroutingdetail md on md.MoRoutingId=m.MoRoutingId"
        " where m.MoDId=d.MoDId) order by o.MoCode,d.SortSeq");
    for (; !rs->Eof(); rs->MoveNext()) {
      com::Variant line = rs->Value("SortSeq");
      if (line.IsNull()) continue;
      report += "生产订单：" + NullToDefault(rs->Value("MoCode"), "") + " 第 " + line.ToString() +
                "行产品的生产订单工艺路线与物料工艺路线不一致！" + kCrLf;
    }
    rs->Close();
  });
  if (e) ShowInfo("检查生产订单实际工艺路线时发生异常：" + e.Description);
  return report;
}

void clsStCost::CheckPz() { RunProcedure("Sp_CO_CheckSpDf", {{"iPeriod", db::adInteger, 0, Period()}}); }

std::string clsStCost::GetMonthOFDefaultVer(const std::string& version) {
  std::string month;
  com::ErrInfo e = com::Try([&] {
    auto rs = ServerData().OpenX(" select CoMonth from pl_co_CoVersion where CoVersion = " + SqlQuote(version));
    if (!rs->Eof()) month = NullToDefault(rs->Value("CoMonth"), "");
    rs->Close();
  });
  if (e) {
    ShowInfo("获取单位成本版本号的发生月份时发生异常：" + e.Description);
    return "";
  }
  return month;
}

std::string clsStCost::GetDefaultVerInfo(std::string& baseVersion) {
  baseVersion = "-1";
  std::string entry;
  auto rs = ServerData().OpenX(" select COVersion,COVersionDesc from pl_co_CoVersion where DefaultVer='1'");
  if (!rs->Eof()) {
    baseVersion = NullToDefault(rs->Value("COVersion"), "");
    entry = baseVersion + " | " + NullToDefault(rs->Value("COVersionDesc"), "");
  }
  rs->Close();
  return entry;
}

std::string clsStCost::GetVerList(std::string& baseVersion) {
  baseVersion = "-1";
  std::string list;
  com::ErrInfo e = com::Try([&] {
    auto rs = ServerData().OpenX(
        " select distinct COVersion,COVersionDesc,DefaultVer from pl_co_CoVersion Order by DefaultVer Desc,CoVersion ");
    for (; !rs->Eof(); rs->MoveNext()) {
      const std::string version = NullToDefault(rs->Value("COVersion"), "");
      list += version + " | " + NullToDefault(rs->Value("COVersionDesc"), "") + ",";
      if (NullToDefault(rs->Value("DefaultVer"), "") == "1") baseVersion = version;
    }
    rs->Close();
  });
  if (e) ShowInfo("获取单位版本号列表时发生异常：" + e.Description);
  return list;
}

std::string clsStCost::RefusalMessage(long partId, const std::string& code) {
  auto rs = OpenOnConn("select invcode from bas_part where partid=" + std::to_string(partId));
  const std::string item = rs->Eof() ? "" : NullToDefault(rs->Fields(0L).Value(), "");
  rs->Close();
  if (code == "91000") return "产品[" + item + "]没有定义有效的物料清单，不能计算！";
  if (code == "91001") return "产品[" + item + "]没有单位标准成本，不能计算！";
  if (code == "91002") return "委外产品[" + item + "]没有本期实际成本对象，不能计算，请刷新委外成本对象！";
  return "";
}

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
  if (rs->State() == db::adStateOpen) rs->Close();
  message = ok ? "" : "收集生产订单工序实际成本数据时发生异常！";
  return ok;
}

bool clsStCost::CopyBasePrices() {
  bool done = false;
  com::ErrInfo e = com::Try([&] {
    // Both statements or neither: the scratch version never stays half copied.
    auto conn = ServerData().GetConnection();
    if (!conn) com::Raise(3704, "", "ServerDataHelper");
    conn->BeginTrans();
    try {
      done = ServerData().ExecuteX(
          " Delete pl_CO_InvStdPrice where COVersion='########' \r\n"
          "insert into pl_CO_InvStdPrice(PartId,COVersion,fStdPrice,fStdLaborCost,fStdFinCost,fStdOmNum) "
          "select P.PartId,'########',P.fStdPrice,P.fStdLaborCost,P.fStdFinCost,P.fStdOmNum "
          "from pl_CO_InvStdPrice P inner join bas_part B on P.PartId=B.PartId "
          "inner join inventory I on B.InvCode=I.cInvCode "
          "where P.COVersion='BAS' and isnull(I.bSelf,0)<>1 and isnull(I.bProxyForeign,0)<>1");
      conn->CommitTrans();
    } catch (...) {
      conn->RollbackTrans();
      throw;
    }
  });
  if (e) {
    ShowInfo("复制直接材料成本时发生异常：" + e.Description);
    return false;
  }
  return done;
}

void clsStCost::InitInvDif() { RunProcedure("Sp_CO_InitInvDif", {{"iPeriod", db::adInteger, 0, Period()}}); }

void clsStCost::SyncMoBomId() { RunProcedure("Sp_CO_SyncMoBomId", {}); }

void clsStCost::UpdateStdFeeByLowLevel(const std::string& version) {
  const std::string v = SqlQuote(version);
  auto pending = OpenOnConn("select top 1 1 from pl_CO_bom_AmoCosts where COVersion=" + v + " and fStdCost is null");
  const bool any = !pending->Eof();
  pending->Close();
  if (!any) return;
  auto desc = OpenOnConn("select CoVersionDesc from pl_CO_CoVersion where CoVersion=" + v);
  const std::string description = desc->Eof() ? "" : NullToDefault(desc->Value("CoVersionDesc"), "");
  desc->Close();

  db::Connection& conn = Conn();
  conn.BeginTrans();
  try {
    conn.Execute("delete from pl_co_temp_bom_parent_llc", nullptr, db::adExecuteNoRecords);
    conn.Execute("insert into pl_co_temp_bom_parent_llc(LLC,BomID) select b.LLC,p.bomid from pl_co_bom_parent p "
                 "inner join bas_part b on p.ParentId=b.PartId where p.CoVersion=" + v,
                 nullptr, db::adExecuteNoRecords);
    std::vector<long> levels;
    auto rs = OpenOnConn("select distinct LLC from pl_co_temp_bom_parent_llc order by LLC desc");
    for (; !rs->Eof(); rs->MoveNext()) levels.push_back(rs->Fields(0L).Value().ToLong());
    rs->Close();
    for (long level : levels) {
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

clsStCost& StCost() {
  if (!G().gStCost) G().gStCost = std::make_shared<clsStCost>();
  return *G().gStCost;
}

}  // namespace ca
