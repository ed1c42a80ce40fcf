#include "costinput/clsamoresrate.h"

#include "common/recordset.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

std::string ResTypeTextSql(const std::string& column) {
  return "case " + column +
         " when 1 then N'人工' when 2 then N'机器设备' when 3 then N'模夹具' when 4 then N'场所'"
         " else N'其它' end";
}

std::shared_ptr<db::Recordset> clsAmoResRate::Open(const std::string& sql) {
  sql_ = sql;
  auto& g = G();
  if (!g.gSuiteDb) com::Raise(91, "Object variable or With block variable not set", "clsAmoResRate");
  auto rs = std::make_shared<db::Recordset>();
  rs->Open(sql, g.gSuiteDb->AdoConnection(), db::adOpenStatic, db::adLockReadOnly);
  return rs;
}

std::shared_ptr<db::Recordset> clsAmoResRate::GetResDataByCode(const std::string& sResCode) {
  auto rs = Open("select ResId,ResCode,Description,convert(nvarchar(40)," + ResTypeTextSql("ResType") +
                 ") as ResType from sfc_resource where ResCode=N" + SqlQuote(sResCode));
  if (rs->Eof()) return nullptr;
  return rs;
}

bool clsAmoResRate::GetResIDByUsed(long iResId, const std::string& sAmoID) {
  return !Open("select ResId from pl_CO_AmoResRate where ResId=" + std::to_string(iResId) +
               " and cAmoID<>N" + SqlQuote(sAmoID))
              ->Eof();
}

bool clsAmoResRate::ExistAmoItems() {
  auto rs = Open(kAmoItemsQuery);
  return !(rs->Bof() && rs->Eof());
}

}  // namespace ca
