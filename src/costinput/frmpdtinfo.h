// frmPdtInfo: a modal message line above the read-only rows of a statement the opener hands in.
// The opener sets InfoStr and RecordStr (and NeedHint, GridColWidth when wanted), then shows it
// modally. A statement without rows closes the dialog while it loads (showing it then raises 364,
// as for any form that unloads itself in its Load); RecordCount tells the opener how many rows it
// listed. NeedHint and GridColWidth go back to their defaults when the dialog unloads.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class frmPdtInfo : public ui::Form {
 public:
  frmPdtInfo();

  ui::SuiteLabel lbInfo;
  ui::HFlexGrid sgdData;
  ui::SuiteCommandButton cmdOk;
  ui::CaptionManager KITOFrmCaptionMgr;

  void SetInfoStr(const std::string& text) { m_InfoStr = text; }
  void SetRecordStr(const std::string& sql) { m_RecordStr = sql; }
  void SetNeedHint(bool on) { m_NeedHint = on; }
  // 0: columns 8 to 17 whose data cells are all blank are hidden; any other value: none is.
  float GridColWidth = 0;
  long RecordCount() const { return m_RecordCount; }

  // InfoStr, RecordStr, NeedHint (let), GridColWidth (get, let), RecordCount (get) by name.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  void Form_Load();
  void Form_Resize();
  void Form_Unload(int& Cancel);
  void cmdOk_Click();
  void CenterInfoLabel();
  // Runs RecordStr on a connection of its own and lists the result; answers the field types.
  std::vector<long> ListStatement();

  std::string m_InfoStr, m_RecordStr;
  bool m_NeedHint = false;
  long m_RecordCount = 0;
};

}  // namespace ca
