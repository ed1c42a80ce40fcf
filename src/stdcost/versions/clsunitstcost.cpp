#include "stdcost/versions/clsunitstcost.h"

#include <cmath>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "core/globals.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/types.h"
#include "portal/templates.h"
#include "stdcost/versions/access.h"

namespace ca {

namespace {

constexpr const char* kVersionInfoFailed = "获取单位标准成本版本信息时发生异常：";
constexpr const char* kBaseVersionFailed = "检查基础核算版本时发生异常：";
constexpr const char* kClosedTestFailed = "检查成本管理是否结帐时发生异常：";

}  // namespace

std::string clsUnitStCost::GetNewVerNo(std::string& month) {
  std::string result;
  com::ErrInfo e = com::Try([&] {
    const std::string like = SqlQuote(com::TrimBlanks(month) + "%");
    // The largest number of the month, wherever it was recorded: the cost bills of a roll-up that
    // recorded no version row count as much as version rows without cost bills.
    auto rs = ServerData().OpenX(
        " select top 1 COVersion from (select COVersion from pl_CO_bom_bom where COVersion like " +
        like + " union select CoVersion from pl_CO_CoVersion where CoVersion like " + like +
        ") v  order by COVersion desc ");
    if (rs->Eof()) {
      result = month + "001";
    } else {
      const std::string last = NullToDefault(rs->Value("COVersion"), "");
      const double sequence = std::trunc(com::Variant(last.size() >= 7 ? last.substr(6, 3) : "").ToDouble());
      result = month + com::Format(com::Variant(sequence + 1), "000").ToString();
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(kVersionInfoFailed + e.Description);
    return "";
  }
  return result;
}

std::string clsUnitStCost::GetCurVerNo(std::string& month, std::string& description) {
  std::string result;
  com::ErrInfo e = com::Try([&] {
    auto rs = ServerData().OpenX(
        " select top 1 COVersion,COVersionDesc from pl_CO_bom_bom where COVersion like " +
        SqlQuote(com::TrimBlanks(month) + "%") + "  order by COVersion ");
    if (!rs->Eof()) {
      result = NullToDefault(rs->Value("COVersion"), "");
      description = NullToDefault(rs->Value("COVersionDesc"), "");
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(kVersionInfoFailed + e.Description);
    return "";
  }
  return result;
}

bool clsUnitStCost::CheckCoVersion(std::string& month) {
  return HasRow(" select * from pl_CO_COVersion where CoMonth=" + SqlQuote(month) + " and DefaultVer='1' ",
                kBaseVersionFailed, false);
}

bool clsUnitStCost::CheckExistVerDif(const com::Variant& date, const std::string&, const std::string&) {
  return HasRow("select OldVersion from pl_CO_CoVerStDif where dDate = " + SqlQuote(FormatValidDate(date)) +
                    " AND cType = 1 AND dbo.RN(fInvQuan,4) > 0 ",
                kBaseVersionFailed, false);
}

bool clsUnitStCost::CheckiPeriod(std::string& month) {
  return IsPeriodClosedForCosting(month.size() > 4 ? month.substr(4, 2) : "");
}

int16_t clsUnitStCost::GetVerCount() {
  auto rs = detail::OpenClient("select DefaultVer from pl_CO_CoVersion", detail::ModuleConn(), db::adOpenStatic);
  const long count = rs->RecordCount();
  rs->Close();
  return com::Variant(static_cast<int32_t>(count)).ToInteger();
}

clsUnitStCost& UnitStCost() {
  if (!G().gUnitStCost) G().gUnitStCost = std::make_shared<clsUnitStCost>();
  return *G().gUnitStCost;
}

bool IsPeriodClosedForCosting(const std::string& period) {
  bool closed = false;
  com::ErrInfo e = com::Try([&] {
    auto rs = ServerData().OpenX(" select bflag_CA from GL_mend where iperiod=" + SqlQuote(period));
    if (!rs->Eof()) {
      com::Variant flag = rs->Value("bFlag_Ca");
      closed = !flag.IsNull() && flag.ToBool();
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(kClosedTestFailed + e.Description);
    return true;
  }
  return closed;
}

}  // namespace ca
