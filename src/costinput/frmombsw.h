// frmOmBSW: the month's consumption of materials by the outsourced cost objects. The cost objects
// of the query's period are listed above; the materials of the one chosen are typed below, each
// cell checked and each row saved as the grid commits it, with the page's and the grand totals
// following every quantity and amount. Besides the frame's commands it adds and deletes material
// rows, clears or fetches a period's rows through the action-runner dialog and shows the period's
// consumption by department.
#pragma once

#include <string>

#include "costinput/costinputframe.h"

namespace ca {

class frmOmBSW : public ListDetailForm {
 public:
  frmOmBSW();

  ui::PageControl& pageData;
  ui::PageControl& pageDataSum;

  void ClearPeriodData();
  // The consumption of the filter's period by department in the information list dialog.
  void ShowDepartmentSummary();
  // What a mark column shows of a stored value: "Y" for a number above 0 or the text "True".
  static std::string FlagText(const std::string& value);
  // The last summary's view name and list statement.
  static const std::string& SummaryView();
  static const std::string& SummarySql();

 protected:
  int ListColumnSet() const override { return CommonMaterials() ? 2 : 1; }
  int DetailColumnSet() const override { return CommonMaterials() ? 3 : 4; }
  void AfterLoad() override;
  void CellCheck(std::string& text, int& result, int row, int col) override;
  void RowCommit(int& result, int row) override;
  void Help() override;
  bool ExtraCommand(const std::string& key) override;

 private:
  bool CommonMaterials() const;
  // What runs the department summary's list once its view exists.
  void ListSummary(const std::string& period, const std::string& view);
};

}  // namespace ca
