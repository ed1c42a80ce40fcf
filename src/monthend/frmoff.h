// frmoff: the restore of one month. Its opening reads the closed-month state and the payroll and
// fixed-asset data months, and fixes the month to restore: the last closed month, or the open month
// after it once its data or the calculation marker reached it. Its button shows a confirmation
// page, then restores that month in one transaction. The opener reads `gOpen` after the load.
// The form also carries a reversal run of a period's vouchers in the ledger that no control starts.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/rows.h"
#include "interfaces/windows.h"
#include "monthend/monthstate.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "vouchers/common/merge.h"

namespace db {
class SuiteRecordset;
}

namespace ca {

class frmoff : public ui::Form {
 public:
  frmoff();

  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::MonthEndFlexGrid MSFlexGrid1{this, "MSFlexGrid1"};
  ui::SuiteFrame Frame2{this, "Frame2"};
  ui::Label Label1{this, "Label1"};
  ui::Label Label5{this, "Label5"};
  ui::Line Line1{this, "Line1"};
  ui::Line Line2{this, "Line2"};
  ui::SuiteFrame Frame1{this, "Frame1"};
  ui::Label Label2{this, "Label2"};
  ui::Label Label3{this, "Label3"};
  ui::Label Label4{this, "Label4"};
  ui::SuiteEdit Text1{this, "Text1"};
  ui::SuiteCommandButton Command3{this, "Command3"};
  ui::SuiteCommandButton Command2{this, "Command2"};

  bool gOpen = false;
  int16_t mStep = 0;
  int16_t mStartMonth = 1;
  uint8_t mLastClosedMonth = 0;
  uint8_t mRestoreMonth = 0;

  // A closed month is restored (rather than the open month after the last closed one).
  bool RestoresClosedMonth() const { return mRestoreMonth == mLastClosedMonth; }

  // The suite's text editor on Text1's text: a confirmed edit becomes Text1's text. No control of
  // the form calls it.
  void EditText1();

  // Takes back the module's vouchers of `mperiod` in the ledger: an unposted one that nobody
  // audited or signed (cashier, supervisor) is voided with its lines freed, each voucher in its own
  // transaction, until the first refusal; a posted one gets its reversing rows in the interface
  // table, which the ledger's window then shows. The run's refusals are shown at its end. No
  // control calls it.
  void subcancel(uint8_t& mperiod);
  // The ledger's window saved a voucher: its lines are marked built, all or none.
  void gg_Save(iface::RowCursorPtr& rstCurrentVouch, bool& IsSuccess);
  // One side merged into an equal interface row already written (`mdepart`: that row's coutid);
  // a failure is raised again with the merge's message.
  bool subKMUNIT(const InterfaceSide& side, std::string& mdepart);

  // The ledger's window while the run shows it, the run's refusals, and the interface rows'
  // numbering, which runs on across vouchers and runs while the form lives.
  iface::GlVoucherServicePtr gg;
  bool bRefused = false;
  std::string strRefusals;
  int32_t m_RowCounter = 0;

 private:
  void Form_Load();
  void Command2_Click();
  void Command3_Click();
  void MSFlexGrid1_RowColChange();

  // The opening's steps; false when it stopped with its message.
  bool OpenOn();
  void Refuse(const std::string& text);
  void Restore();
  // The reversing rows of one posted voucher's lines, in one transaction; a failure is shown and
  // leaves none of the voucher's rows.
  void WriteReversalRows(const std::string& number, bool& merge, db::SuiteRecordset& lines);
  void ReverseVoucher(const std::string& number);
  void Refusal(const std::string& key, const std::string& number);

  MonthState checkedState_;  // the month state the month to restore was read from
};

}  // namespace ca
