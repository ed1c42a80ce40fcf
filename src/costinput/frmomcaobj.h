// frmOmCaObj: the outsourced cost objects of the filter's period, listed read-only on the
// configured frame, and rebuilt from the outsourcing orders for the login's period ("refresh").
// Rows marked in the index column can be enabled or disabled; the batch map follows at unload.
#pragma once

#include <string>

#include "costinput/costinputframe.h"

namespace ca {

class frmOmCaObj : public CostInputForm {
 public:
  frmOmCaObj();

  // True when the batch map is to be refreshed at unload (after an enable or a disable).
  bool NeedRefresh = false;

  // The rebuild's option from the filter's "cotype": 1 for the whole rebuild ("委外成本对象" or
  // blanks), 2 for bringing the existing objects up to date.
  static int16_t RebuildOption(const std::string& cotype);

  // Marks of data rows in the index column: mode 1 marks, 2 unmarks, 0 turns the mark over.
  void MarkRow(int row, int mode);
  void MarkAllRows();
  void UnmarkAllRows();
  bool IsMarked(int row);
  // "-1" followed by ",id" for every marked row in grid order.
  std::string MarkedIds();
  void EnableMarkedRows() { SetMarkedRows("enable"); }
  void DisableMarkedRows() { SetMarkedRows("disable"); }

 protected:
  void BeforeFirstLoad() override;
  // The column set is read again before every listing.
  void BeforeRefresh() override { ApplyColumnSet(false); }
  void AfterLoad() override;
  void Help() override;
  bool ExtraCommand(const std::string& key) override;
  void BeforeRelease() override;

 private:
  void RebuildCostObjects();
  void SetMarkedRows(const std::string& action);
};

}  // namespace ca
