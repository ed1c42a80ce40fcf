// FrmInvStDif: the read-only list of the update variances that changes of the base cost version
// wrote (pl_CO_CoVerStDif), per change, item and cost element, narrowed by the general filter,
// printed, previewed and exported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/output.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class FrmInvStDif : public ui::Form {
 public:
  ui::Toolbar Tobmanct{this, "Tobmanct"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::PictureBox PictureTop{this, "PictureTop"};
  ui::SuiteLabel LabelTitle{this, "LabelTitle"};
  ui::SuperGrid SuperGridVouch{this, "SuperGridVouch"};

  // The filter's condition; empty at opening (every row), " 1=1 " after the first listing.
  std::string SqlWhere;

  FrmInvStDif();

  void ListVersionData(std::string& where);
  void ExitForm(int16_t& cancel, int16_t& unloadMode);
  void CTBCtrl1_ButtonKey(int kind, const std::string& key);
  const std::string& PrintStyleFile() const { return printStyleFile_; }

 private:
  void Form_Load();
  void Form_Resize();
  void Form_Unload(int& cancel);
  void InitGrid();
  void RunCommand(const std::string& key);
  void Filter();
  iface::PrintControl& Printer();

  std::string printStyleFile_;
  std::shared_ptr<iface::PrintControl> xmlprt_;
};

}  // namespace ca
