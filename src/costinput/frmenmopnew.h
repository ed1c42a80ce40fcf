// frmEnmopNew: the month's work in process. The cost objects of the query's period are typed
// above (in-process and finished quantities in both units, hours, rate, close date), the
// materials still in process of the one chosen below. Under the standard-cost system only the
// cost objects are shown, without finished quantities and hours.
#pragma once

#include <string>

#include "costinput/costinputframe.h"

namespace ca {

class frmEnmopNew : public ListDetailForm {
 public:
  frmEnmopNew();

  ui::PageControl& pageData;
  ui::PageControl& pageDataSum;
  ui::PageControl pageCrlSumCO;
  ui::CommonDialog dlg;

  // The period's material rows of the chosen cost object all go.
  void DeleteAllMaterials();
  // The finished quantities of a cost object are its own only on the last routing step of its
  // order line: false when a batch-map row of it stands on an earlier step than the last one the
  // selected cost objects hold for the line. A failing count reads as 0.
  static bool IsLastRoutingStep(const std::string& costObjectId);
  // The text handed to the spreadsheet import: the current costing period and the login period.
  static std::string ImportRequest();
  // The file the user picks goes to the suite's spreadsheet import; the table is read again.
  void ImportSpreadsheet();
  // What a close date cell shows: nothing for 1900-01-01 or a text that is no date.
  static std::string CloseDateText(const std::string& value);

 protected:
  int ListColumnSet() const override { return 1; }
  int DetailColumnSet() const override { return 4; }
  void BeforeFormStyle() override;
  void BeforeFirstLoad() override;
  void AfterColumns(bool list) override;
  void AfterLoad() override;
  void Help() override;
  bool ExtraCommand(const std::string& key) override;
  void CellCheck(std::string& text, int& result, int row, int col) override;
  void RowCommit(int& result, int row) override;

 private:
  bool CostObjectCellLocked(const std::string& field);
};

}  // namespace ca
