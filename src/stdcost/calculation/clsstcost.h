// The monthly standard cost calculation service: its checks (stored procedures that write their
// findings into pl_co_ErrDetails), the closed-period test, the calculation status of a period
// (pl_CO_CalOption) and the queries of the version table. One shared instance, G().gStCost, is
// made by the first window that needs it (StCost()).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class ProgressBar;
}

namespace ca {

class clsStCost {
 public:
  virtual ~clsStCost() = default;

  // The calculation version that CheckCoRealWK checks.
  void Init(const std::string& version);
  const std::string& Version() const { return m_Version; }

  // Cost bills of the version whose by-products carry a negative standard cost, one line each.
  std::string CheckUnitCostLF(const std::string& version);
  // The checks: each runs its procedure on gConn for the calculation period and reads nothing back.
  void CheckCoRealWK();
  void CheckUnitCost(const std::string& version);
  // True when the period (text) is closed for costing; a failing test answers closed.
  bool CheckiPeriod(const std::string& period);
  // Status of gCalPeriod's last calculation: calculated when a result was recorded.
  void CheckCalculated(bool& calculated, bool& succeeded);
  // Records the result of gCalPeriod's calculation; a period never started stays without a row.
  void UpdateCalStatus(bool succeeded);
  void CheckInputFee();
  // Production order lines whose own routing has another number of steps than the item's routing.
  std::string CheckMoOp();
  void CheckPz();
  // Code 1032 (an error): a month before gCalPeriod is still open for costing. Its month is not
  // settled yet (the orders' finished quantities, the work in process carried, the next batch
  // map), so this month cannot be calculated until it is closed; cMemo holds that month.
  void CheckEarlierMonths();
  // Month ("YYYYMM") of a version; "" when unknown or on a failure (which shows its message).
  std::string GetMonthOFDefaultVer(const std::string& version);
  // "version | description" of the base version, its number into `baseVersion` ("-1" and "" without
  // one).
  std::string GetDefaultVerInfo(std::string& baseVersion);
  // Every version as "version | description," (the base version first, then by number); the base
  // version's number into `baseVersion` ("-1" without one).
  std::string GetVerList(std::string& baseVersion);

  // The monthly calculation of gCalPeriod in `version`: the fixed chain of the account database's
  // procedures on gConn, in one transaction (inside the caller's, when it has one): the first
  // failure ends the run with its error and leaves the database as it was before the run, and so
  // does a run whose results hold a number out of range (not finite, or beyond what an amount can
  // hold), the error naming it. Progress 1..100 goes to the bar set below. A second run while one
  // is under way is refused.
  void CalStCost(const std::string& version);
  // The calculation dialog's progress bar; none (or a closed dialog) shows nothing.
  void SetProgressBar(ui::ProgressBar* bar) { m_ProgBar = bar; }
  // Spreads the item's opening variances over its warehouses (only under the variance option).
  void InitWareHouseQcDif();
  // The purchase variances and receipts of the month per item and warehouse.
  void CalMaterialPriceRate_Details();

 protected:
  // Operations kept for the calculation's steps that nothing calls today.
  // The refusal text of a part for a calculation's refusal code ("" for an unknown code).
  std::string RefusalMessage(long partId, const std::string& code);
  // Collects the production orders' operation costs of the period; false with the message when the
  // collection reports a failure.
  bool CollectMoOperationCosts(const std::string& scope, std::string& message);
  // The purchase prices of the "BAS" pseudo-version copied to the roll-up's scratch version.
  bool CopyBasePrices();
  void InitInvDif();
  void SyncMoBomId();
  // Standard fees of the version's cost bills level by level, when some bill has none yet.
  void UpdateStdFeeByLowLevel(const std::string& version);

  // One progress point: the bar's value, then the waiting events.
  virtual void SetProgress(float value);
  // Raises (error 6, the overflow) naming the first value of the period's results and pending
  // lines that is out of range: the order line and product of its cost object, the material or
  // expense item or kind of line, the field's caption and the value, in the login's language.
  void CheckResultsInRange();
  // Raises (error 6) naming the first quantity the run would read that is beyond what a quantity
  // holds: the period's work in process, its objects' order quantities and the quantities of their
  // receipts and issues, and in the first month the opening balances' quantities in process; said
  // with where to correct it.
  void CheckQuantitiesInRange();

 private:
  // The run's steps, in the transaction CalStCost opens.
  void RunSteps();
  bool ReadCalDifOnClosed();
  std::string GetPreviousPeriodVersion();
  void WriteCalOption(const std::string& version);
  void AddMissingInventoryNumDetails();
  void HandleFeeRealCostDifferences();
  std::vector<std::string> GetBomLevels();
  void CalculateLevel(int16_t start, int16_t end);
  void UpdateTempResultIds();
  std::string GetDefaultSign();
  void GenerateVoucherLines();

  std::string m_Version;
  std::string m_OldVersion;
  bool m_CalDifOnClosed = false;
  int16_t m_CurLevel = 0;
  bool m_Running = false;
  ui::ProgressBar* m_ProgBar = nullptr;
};

// The shared instance, made on first use.
clsStCost& StCost();

}  // namespace ca
