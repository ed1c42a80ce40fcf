// frmchout: the month-end close wizard. Its load re-opens the lines of posted reversal vouchers,
// reads (and seeds) the closed-month state and fixes the month to close; its pages check the
// neighbouring modules, the pending voucher lines and, with the general ledger in use, the work in
// process against a ledger account; its last Next closes the month. The opener reads `gOpen`
// after the load and shows the form modally only when it is True.
#pragma once

#include <cstdint>
#include <string>

#include "monthend/monthstate.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace db {
class SuiteDatabase;
}

namespace ca {

// The stage markers' bitmap resources: a stage number as current, done or pending.
enum StageMarker : int {
  kStage1Current = 207,
  kStage1Done = 208,
  kStage2Current = 209,
  kStage2Done = 210,
  kStage3Current = 211,
  kStage3Done = 212,
  kStage4Current = 213,
  kStage4Done = 214,
  kStage2Pending = 215,
  kStage3Pending = 216,
  kStage4Pending = 217,
};

// The picture name a marker shows for a resource: its number, the digit and the look.
std::string MarkerPicture(int resource);

class frmchout : public ui::Form {
 public:
  frmchout();

  // Stage markers.
  ui::SuiteFrame Frame1{this, "Frame1"};
  ui::PictureBox Picture1{this, "Picture1"};
  ui::PictureBox Picture2{this, "Picture2"};
  ui::PictureBox Picture3{this, "Picture3"};
  ui::PictureBox Picture4{this, "Picture4"};
  ui::Label label2{this, "label2"};
  ui::Label Label3{this, "Label3"};
  ui::Label Label4{this, "Label4"};
  ui::Label Label5{this, "Label5"};
  // The month page.
  ui::MonthEndFlexGrid MSFlexGrid1{this, "MSFlexGrid1"};
  ui::SuiteFrame Frame2{this, "Frame2"};
  ui::Label Label1{this, "Label1"};
  ui::Line Line1{this, "Line1"};
  ui::Line Line2{this, "Line2"};
  ui::Label Label17{this, "Label17"};
  // The check page.
  ui::SuiteFrame Frame3{this, "Frame3"};
  ui::Label Label6{this, "Label6"};
  ui::Label Label7{this, "Label7"};
  ui::Label Label8{this, "Label8"};
  ui::Label Label9{this, "Label9"};
  ui::Label Label10{this, "Label10"};
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  // The reconciliation page.
  ui::SuiteFrame Frame4{this, "Frame4"};
  ui::Label Label15{this, "Label15"};
  ui::SuiteFrame Frame5{this, "Frame5"};
  ui::SuiteRadio Option1{this, "Option1"};
  ui::SuiteRadio Option2{this, "Option2"};
  ui::Label Label11{this, "Label11"};
  ui::SuiteEdit Text1{this, "Text1"};
  ui::SuiteCommandButton Command5{this, "Command5"};
  ui::Label Label12{this, "Label12"};
  ui::SuiteComboBox Combo1{this, "Combo1"};
  ui::Label Label13{this, "Label13"};
  ui::Label Label14{this, "Label14"};
  ui::Label Label16{this, "Label16"};
  ui::Label Label18{this, "Label18"};
  ui::Label Label19{this, "Label19"};
  ui::Label Label20{this, "Label20"};  // the difference, when the amounts disagree
  // Back, Next (informing pages), Next (running pages and the close), Cancel.
  ui::SuiteCommandButton Command4{this, "Command4"};
  ui::SuiteCommandButton Command1{this, "Command1"};
  ui::SuiteCommandButton Command3{this, "Command3"};
  ui::SuiteCommandButton Command2{this, "Command2"};

  bool gOpen = false;
  uint8_t gCloseMonth = 0;
  int16_t gStep = 0;
  double gOnpRatio = 0;

  // The work-in-process carry-over of the login period into ca_moveEnmom and ca_moveAmoct, in one
  // transaction; no control of the form runs it.
  void SaveWipCarryOver();
  // The largest iCount of ca_moveAmoct, 0 when none.
  int32_t GetMaxMoveCount();
  // The in-process output of a cost object and batch in the login period; leaves its share of the
  // whole output in gOnpRatio (1 for the departments that allocate by method 12).
  double GetOnpQuantity(const std::string& cppid, const std::string& cbatch);

 private:
  void Form_Load();
  void Form_Unload(int& cancel);
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  void MSFlexGrid1_RowColChange();

  void ReopenLines();
  // The month to close (gCloseMonth): CA_Cbsys's end month, seeded or repaired from the months
  // closed now, and the month state kept for the close to confirm; false when the year is closed
  // (the box has been shown).
  bool ChooseCloseMonth();
  void SetUpMarkers();
  void FillMonthGrid();
  void ShowLoadError(const std::string& description);

  // The wizard's pages (frmchout_wizard.cpp).
  void CheckModules();
  void ShowVoucherLinePage();
  void CheckVoucherLines();
  bool CloseWithoutIncompleteLines();
  void ShowReconciliationPage();
  // What a reconciliation compared: the account, the ledger's balance or none, and whether a
  // difference refuses the close ("do not close" chosen, with the ledger in use).
  struct Reconciliation {
    bool done = false;
    bool fromLedger = false;
    bool refuseIfDiffer = false;
    std::string account;
  };
  void ReconciledAmounts(db::SuiteDatabase& suiteDb, const Reconciliation& r, double& wip, double& balance);
  void Reconcile();
  void ShowReconciliationResult(bool result);
  void CloseMonth();
  void BackBesideNext();
  void BackAlone();
  void ShowStageMarker(ui::PictureBox& picture, int resource);

  bool reconciliationShown_ = false;  // the reconciliation page shows its result, not its inputs
  MonthState checkedState_;           // the month state gCloseMonth was read from
  CheckedLines checkedLines_;         // the voucher lines as the voucher check passed them
  Reconciliation reconciled_;         // the reconciliation the close passed, checked again as it writes
};

}  // namespace ca
