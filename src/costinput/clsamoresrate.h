// clsAmoResRate: the look-ups of the resource-rate function on the suite database (resources by
// code, the resource's use under other expense items, whether any expense item is defined).
// Expense item ids are the trimmed texts of CA_CostCD.cAmoID, the key of pl_CO_AmoResRate.
#pragma once

#include <memory>
#include <string>

namespace db {
class Recordset;
}

namespace ca {

// The expense items the function offers (items of type 4 are not rated).
inline constexpr const char* kAmoItemsQuery =
    "SELECT DISTINCT cAmoID,cAmoName,cAmotype FROM CA_CostCD WHERE cAmotype <> 4";

// The text of a resource type number, as SQL over the column `column`.
std::string ResTypeTextSql(const std::string& column);

class clsAmoResRate {
 public:
  // ResId, ResCode, Description and ResType (its type text) of the resource with that code;
  // null when the file has none.
  std::shared_ptr<db::Recordset> GetResDataByCode(const std::string& sResCode);
  // True when the resource is rated under an expense item other than `sAmoID`.
  bool GetResIDByUsed(long iResId, const std::string& sAmoID);
  // True when at least one expense item is offered. Errors reach the caller.
  bool ExistAmoItems();
  const std::string& LastQuery() const { return sql_; }

 private:
  std::shared_ptr<db::Recordset> Open(const std::string& sql);
  std::string sql_;
};

}  // namespace ca
