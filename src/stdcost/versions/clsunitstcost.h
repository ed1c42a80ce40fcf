// The unit standard cost service: cost version numbers and the version queries. A version number is
// the month it was rolled up in ("YYYYMM") followed by a three-digit sequence; "BAS" and "########"
// are pseudo-versions of the version-keyed tables. The class keeps no state; one shared instance,
// G().gUnitStCost, is made by whoever needs it first (UnitStCost()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/variant.h"

namespace ca {

class clsUnitStCost {
 public:
  // The number proposed for a new version of `month` (six digits): the month as passed followed by
  // the largest sequence of the month's versions plus one, "001" for the month's first version.
  // Versions are looked for in the cost bills and in the version table alike, so the proposal never
  // repeats a number. A failure (also a largest number without digits in places 7 to 9) shows its
  // message and proposes "".
  std::string GetNewVerNo(std::string& month);
  // The month's smallest version number in the cost bills, its description into `description`;
  // "" (description untouched) when there is none or on a failure, which shows its message.
  std::string GetCurVerNo(std::string& month, std::string& description);
  // True when the base version was rolled up in `month`; a failure shows its message: false.
  bool CheckCoVersion(std::string& month);
  // True when a change of base version on `date` left material quantities to revalue. The two
  // versions take no part. A failure shows its message: false.
  bool CheckExistVerDif(const com::Variant& date, const std::string& oldVersion,
                        const std::string& newVersion);
  // True when the period of `month` (its fifth and sixth characters) is closed for costing.
  bool CheckiPeriod(std::string& month);
  // Number of versions, read on gConn; failures go to the caller.
  int16_t GetVerCount();
};

// The shared instance, made on first use.
clsUnitStCost& UnitStCost();

// True when accounting period `period` (its text as the ledger's period table keys it) is closed
// for costing. A query that fails shows "检查成本管理是否结帐时发生异常：" and its description and
// answers closed: the callers then refuse what a closed period forbids.
bool IsPeriodClosedForCosting(const std::string& period);

}  // namespace ca
