// The unit standard cost service: the roll-up's level step, its checks, cost version numbers and
// the version queries. A version number is
// the month it was rolled up in ("YYYYMM") followed by a three-digit sequence; "BAS" and "########"
// are pseudo-versions of the version-keyed tables. The class keeps no state; one shared instance,
// G().gUnitStCost, is made by whoever needs it first (UnitStCost()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monthend/monthstate.h"
#include "platform/com/variant.h"

namespace ca {

class clsUnitStCost {
 public:
  virtual ~clsUnitStCost() = default;

  // Rolls up the parents of low-level code `LLC` under `COVersion` ("########" in a full roll-up,
  // the version itself in an incremental one) through Sp_CO_SiUnitStCostCal on gConn, inside the
  // caller's transaction. False when the level failed (its message shown) or left a parent with a
  // by-product and a negative cost item (the first one named).
  bool CalUnitStCost(const std::string& Version, const std::string& VersionDesc, const std::string& curDate,
                     std::string& COVersion, const std::string& UseScrap, int16_t LLC, bool bAddCal);

  // The check runners: each runs its procedure on gConn; findings go to pl_co_ErrDetails, failures
  // to the caller.
  void CheckErrBom();
  void CheckInvBom(const std::string& date);

  // The number proposed for a new version of `month` (six digits): the month as passed followed by
  // the largest sequence of the month's versions plus one, "001" for the month's first version.
  // Versions are looked for in the cost bills and in the version table alike, so the proposal never
  // repeats a number. A failure (also a largest number without digits in places 7 to 9) shows its
  // message and proposes "".
  std::string GetNewVerNo(std::string& month);
  // The month's smallest version number in the cost bills, its description into `description`;
  // "" (description untouched) when there is none or on a failure, which shows its message.
  std::string GetCurVerNo(std::string& month, std::string& description);
  // The first period after the last one closed in inventory accounting (1 when none is); -1 when
  // that cannot be told (a failure shows its message).
  int16_t CheckIACurPeriod();
  // True when a change of base version on `date` left material quantities to revalue. The two
  // versions take no part. A failure shows its message: false.
  bool CheckExistVerDif(const com::Variant& date, const std::string& oldVersion,
                        const std::string& newVersion);
  // True when the base version was rolled up in `month`; a failure shows its message: false.
  bool CheckCoVersion(std::string& month);
  // True when the period of `month` (its fifth and sixth characters) is closed for costing; a
  // failing test answers closed.
  bool CheckiPeriod(std::string& month);
  void CheckInvRouting(const std::string& date);
  void CheckInvLowCode();
  void CheckAmoResRate();
  void CheckInputLFCost(const std::string& date);
  void CheckOMCost();
  // True when inventory accounting holds documents of period `month` other than price adjustments
  // of purchased items. A failure shows its description and answers true: the full roll-up it
  // guards is then refused rather than allowed on an unknown answer.
  bool GetIACheckedThisMonth(int16_t& month);
  // True when pending voucher lines of a version of `month` were built into vouchers; a failure
  // shows its message: false.
  bool CheckPz(std::string& month);
  // True when the work centres' overhead (labour) rate table is empty; a failure shows its
  // message: false.
  bool CheckManuRatio();
  bool CheckLaborRatio();
  // Number of versions, read on gConn; failures go to the caller.
  int16_t GetVerCount();
  void CheckInvPriceSame(const std::string& version, const std::string& cMenu);
  void CheckIaSummary(const std::string& cMenu);
  // Parents of bills released since the first day of the login period with an empty reference
  // cost get 0.0000000001; sets gCalPeriod, gCalBeginDate and gCalEndDate from the login date.
  void UpdatInvRcostNullToZero();
  void CheckQcAccounting();
  void CheckVersionChg();

  // Makes `newVersion` the base version in place of `oldVersion`. Downwards (a smaller number)
  // only back to the version the base replaced (its CoVersionLast); a refused one says why and
  // writes nothing. Gathers the parents' low-level codes first, then in one transaction on gConn:
  // the update variances, the item master costs of the new version, upwards the cost adjustment
  // voucher with its inventory-accounting rows, and the base flag. Refused, with nothing written,
  // while a calculation runs or when the base is no longer `oldVersion`. Shows its closing message;
  // any failure is rolled back and raised again.
  // `checkedMonths` is the month state the window's check read: a close or a restore since is
  // refused too, as is inventory accounting gone on in the month (InventoryAccountingFailure).
  void SetChgVersionData(std::string& oldVersion, std::string& newVersion, const MonthState& checkedMonths);
  // What of inventory accounting stops a change of base version in the login month, in the
  // login's words ("" when nothing does): its latest period behind the module's, or documents of
  // the month accounted other than the purchased items' price adjustments.
  std::string InventoryAccountingFailure();
  // Raises (naming its holder) while a calculation runs: it reads the base version where it
  // writes. Asked by what moves the base version.
  void RefuseWhileCalculating();
  // The trimmed CoVersionLast of `version`, "" when the row is missing or the column Null.
  // Failures go to the caller.
  std::string GetLastVersion(const std::string& version);

 protected:
  // Kept for the roll-up's steps that no window calls; each shows its message on a failure.
  // Largest low-level code of the self- and proxy-made items, -1 when there is none.
  int16_t GetMaxLowLevelCode();
  // The newest bill (routing) of the part in force on `date`, -1 when none.
  long GetEffectiveBomId(long partId, const com::Variant& date);
  long GetEffectiveRoutingId(long partId, const com::Variant& date);
  // The purchased items' "BAS" prices copied under the scratch version "########".
  bool CopyBasePrices();

  // The steps of a change of base version; failures go to the caller.
  // Raises when the base version is no longer `oldVersion`, the one the window listed as the base.
  void ConfirmBaseVersion(const std::string& oldVersion);
  void GatherParentLLC(const std::string& oldVersion, const std::string& newVersion);
  void MakeVerChgInfo(const std::string& oldVersion, const std::string& newVersion);
  // Reference costs and level costs of the self- and proxy-made items from the new version's
  // prices; items the version has no price for keep theirs.
  void UpdateInvStdCost(const std::string& newVersion);
  // The voucher of the change's material variances (none when all are 0), posted to inventory
  // accounting.
  void MakeCostJustVouch(const std::string& oldVersion, const std::string& newVersion);
  // The gathered parents' low-level codes, highest first.
  std::vector<int16_t> GetParentLLCList();
  void SetDefaultVer(const std::string& oldVersion, const std::string& newVersion);
  // Posts voucher `voucherId` to the ledger rows and the login period's summary rows.
  void PostCostJustToIA(long voucherId);
};

// The SET list that writes an item's level costs (inventory_sub) from the cost row P of a version:
// the own level's labour, overheads and processing, and the rest of each from the lower levels.
std::string LevelCostAssignments();

// The shared instance, made on first use.
clsUnitStCost& UnitStCost();

// True when accounting period `period` (its text as the ledger's period table keys it) is closed
// for costing. A query that fails shows "检查成本管理是否结帐时发生异常：" and its description and
// answers closed: the callers then refuse what a closed period forbids.
bool IsPeriodClosedForCosting(const std::string& period);

}  // namespace ca
