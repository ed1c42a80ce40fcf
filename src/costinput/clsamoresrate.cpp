/*
 * Runs read-only look-ups on the suite database for resources and expense items. The query methods
 * build their SQL and pass it to Open, which returns a static recordset; text arguments are quoted
 * with SqlQuote.
 */
#include "costinput/clsamoresrate.h"

#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

// A null or unlisted type falls to the else branch and shows the "other" text.
std::string ResTypeTextSql(const std::string& column) {
  std::string sql = "case " + column;
  for (const char* type : {"1", "2", "3", "4"})
    sql += std::string(" when ") + type + " then N" + SqlQuote(GetText(std::string("enum:ResType:") + type));
  return sql + " else N" + SqlQuote(GetText("Norv.ca.tekvar.frmamoresrate.restype.other")) + " end";
}

std::shared_ptr<db::Recordset> clsAmoResRate::Open(const std::string& sql) {
  // Stored before opening, so LastQuery also names a statement that failed.
  sql_ = sql;
  auto rs = std::make_shared<db::Recordset>();
  rs->Open(sql, detail::SuiteConn("clsAmoResRate"), db::adOpenStatic, db::adLockReadOnly);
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
  // Bof and Eof are both true just when the recordset is empty.
  return !(rs->Bof() && rs->Eof());
}

}  // namespace ca
