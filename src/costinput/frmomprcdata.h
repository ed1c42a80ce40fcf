// frmOmPrcData: the month's outsourced processing cost of each outsourced cost object, typed into
// the configured grid and saved cell by cell. Besides the frame's commands it fetches the costs
// from the outsourcing orders ("getdata"), copies the last period's ("lastperiod") and shows a
// summary of the period's costs by department ("collect").
#pragma once

#include <string>

#include "costinput/costinputframe.h"

namespace ca {

class frmOmPrcData : public CostInputForm {
 public:
  frmOmPrcData();

  // The department summary of the filter's period in the information list dialog.
  void ShowCollectSummary();
  // The last summary statement built.
  static const std::string& PdtInfoSql();

 protected:
  void BeforeFormStyle() override;
  void BeforeFirstLoad() override;
  void AfterLoad() override;
  void CellCheck(std::string& text, int& result, int row, int col) override;
  void Help() override;
  bool ExtraCommand(const std::string& key) override;
};

}  // namespace ca
