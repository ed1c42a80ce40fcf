// Column sets of the configured grids through the suite's column-set service, and the free-item
// captions written into the stored column sets and filters.
#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/xmlhelpers.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

}  // namespace

// The set name comes from the configuration, the user cannot change it; it is still escaped so
// that a name with a quote cannot break the statement.
void clsCAHelper::SyncColumnSetCaptions(const std::string& setName) {
  const std::string join =
      "inner join (select citemname,citem from userdef where cclass='存货' and citem like "
      "'自由项%' and isnull(citemname,'') <> '') as B\r\n"
      "on SUBSTRING(B.citem,4,2) = SUBSTRING(A.cfld,7,2)\r\n"
      "where A.cfld like 'B.free%' and A.ckey = '" + SqlEscape(setName) + "'";
  std::string sql = "update A set A.cCaption = B.citemname\r\nfrom aa_columnset as A\r\n" + join +
                    "\r\nupdate A set A.cCaption = B.citemname\r\nfrom kitometa_" +
                    CurrentLogin().AccountId() + "..aa_columndic as A\r\n" + join;
  detail::SuiteConn()->Execute(sql);
}

void clsCAHelper::SyncFilterCaptions() {
  std::string sql =
      "update A set A.cCaption = B.citemname\r\n"
      "from ua_caption A\r\n"
      "inner join (select ltrim(isnull(citemname,'结构' + citem)) as citemname,citem from userdef "
      "where cclass='存货' and citem like '自由项%') as B\r\n"
      "on SUBSTRING(B.citem,4,2) = SUBSTRING(A.cver,11,2)\r\n"
      "where A.cver like N'@cost.free%' and A.clocaleid = N'" +
      SqlEscape(CurrentLogin().LanguageCode()) + "'";
  detail::SuiteConn()->Execute(sql);
}

bool clsCAHelper::ColSet(const std::string& strKey, iface::ColumnSetPtr& objRtn, int16_t iopt,
                         bool bShowUI) {
  if (!columnSets_)
    columnSets_ = iface::Make(iface::Services().columnSetService, "ColumnSetService");
  com::Variant out;
  columnSets_->Init(CurrentLogin().ConnectionString(), CurrentLogin().UserId(), out);
  xml::Node node = NodeByAttribute(FuncNode(strKey), "colset/node", "key", std::to_string(iopt));
  if (!node) com::Raise(91, "Object variable or With block variable not set", "colset");
  std::string name = node.GetAttribute("name");
  SyncColumnSetCaptions(name);
  columnSets_->Load(name, 0, 0, out);
  if (GetXmlAttribute("reload", node) == "1") columnSets_->ResetToDefaults();
  if (bShowUI && !columnSets_->ShowDialog()) return false;
  objRtn = columnSets_->Columns();
  return true;
}

}  // namespace ca
