// The voucher query form: the ledger vouchers the module generated, for a range of periods of the
// login year. From it an unposted voucher is deleted (its lines freed), a posted one reversed, a
// voucher edited or shown in the ledger's window, or its lines opened in the voucher line form.
// Its load first re-opens the lines of posted reversals.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/output.h"
#include "interfaces/rows.h"
#include "interfaces/windows.h"
#include "platform/com/variant.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "portal/handle.h"
#include "vouchers/common/dberror.h"
#include "vouchers/common/merge.h"

namespace db {
class Connection;
}

namespace ca {

namespace vodel {
// Columns of SGD1.
enum Col : int { kOutDate = 0, kKind = 1, kNumber = 2, kMaker = 3, kDate = 4, kLedgerNo = 5, kStatus = 6, kColCount = 7 };
// Buttons of Toolbar3 by index.
enum Button : int {
  kPlaceholder = 1, kPrint = 2, kPreview = 3, kToFile = 4, kRefresh = 6, kFind = 8, kEdit = 9, kDelete = 10,
  kReverse = 11, kLines = 13, kVouch = 14, kHelp = 16, kExit = 17, kButtonCount = 17
};
constexpr const char* kReversalKind = kReversalVoucherKind;
// Key codes and shift state of the shortcuts.
constexpr int kKeyD = 68, kKeyP = 80, kKeyF3 = 114, kKeyF8 = 119, kShiftCtrl = 2;
}  // namespace vodel

class frmvodel : public ui::Form {
 public:
  ui::Toolbar Toolbar3{this, "Toolbar3"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::SuiteToolbar KITOToolbar1{this, "KITOToolbar1"};
  ui::PictureBox Picture1{this, "Picture1"};
  ui::ComboBox Combo1{this, "Combo1"};
  ui::ComboBox Combo2{this, "Combo2"};
  ui::Label Text3{this, "Text3"};
  ui::Frame Frame1{this, "Frame1"};
  ui::SuiteLabel Label14{this, "Label14"};
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::PictureBox Picture2{this, "Picture2"};

  bool gOpen = false;

  frmvodel();

  // The vouchers of the period range into SGD1, from scratch.
  void subshow();
  void printtable();
  void printpreview();
  void PrintToFile();
  void SetTBStyle();
  void ExitForm(int16_t& cancel, int16_t& unloadMode);
  // The ledger's window saved a voucher: nothing of the module changes.
  void gg_Save(iface::RowCursorPtr& rstCurrentVouch, bool& IsSuccess);
  // One side of a reversal line merged into an equal row of the interface table already written.
  bool subKMUNIT(bool& debit, std::string& account, std::string& department, std::string& item,
                 std::string& customer, std::string& vendor, std::string& person, std::string& itemClass,
                 double& amount, std::string& voucher, std::string& rowId);

  // Events.
  void Toolbar3_ButtonClick(ui::ToolbarButton& button);
  void KITOToolbar1_ButtonKey(int menuFlag, const std::string& key);
  void SGD1_AfterClick();
  void SGD1_DblClick();
  void Form_KeyUp(int& keyCode, int shift);

  bool HandleDbError(long number, const std::string& message, const std::string& title);
  DbErrorHandler& DbErrors() { return m_DbErrors; }
  iface::GlVoucherServicePtr VoucherWindow() const { return gg; }
  iface::ReportPrinter& Printer();
  bool Loaded() const { return m_Loaded; }
  int ListFills() const { return m_ListFills; }

  // The statements, as run.
  static std::string ListQuery(const std::string& year, int from, int to);
  static std::string LockId(const std::string& number, const std::string& kind) { return number + kind; }

 private:
  // What a command reads from the current list row.
  struct Current {
    std::string number, kind, kindText, date, status, ledgerNo;
  };

  void Form_Load();
  void Form_Resize();
  void Form_Unload(int& cancel);
  bool Startup();
  void BuildToolbar();
  void LayoutGrid();
  bool FillList();
  // Edit and delete for an open voucher, the reversal for a posted one, by the current row.
  void FollowCurrentRow();
  bool RunStep(const std::function<void()>& step);
  Current CurrentVoucher();
  bool IsPosted(const std::string& status) const;
  void NotFound();
  handle EditLock(const Current& voucher);
  // A command's first step: the voucher of the current row, found in the ledger (all its rows, or
  // the listed ones); not found: the box and a reload. False when it is not there or given up.
  bool FindCurrent(Current& voucher, bool listedOnly);
  // The ledger's consent to change (or to reverse) the voucher; a refusal shows its reason.
  bool LedgerAllows(const Current& voucher, bool reversal);
  // The voucher's "edit" lock; a refusal shows its text.
  enum class LockTaken { Granted, Refused, GivenUp };
  LockTaken TakeEditLock(const Current& voucher, handle& lock);
  // The voucher in the ledger's window: mode 2 to edit it, 3 to look at it.
  void ShowInLedger(iface::GlVoucherService& window, long mode, const Current& voucher);
  iface::GlVoucherServicePtr ClickWindow();

  // Commands (their own files for the deletion and the reversal).
  void RunButton(int index);
  void FindVouchers();
  void EditVoucher();
  void DeleteVoucher();
  void ReverseVoucher();
  void OpenLines();
  void ShowVoucher();
  void Help();
  // Writes the reversal of the lines in one transaction and opens it in the ledger's window;
  // false when a failure was given up or the voucher changed since its checks (nothing written).
  bool MakeReversalVoucher(const Current& voucher, bool merge, const std::vector<ReversalLine>& lines);
  // Why the voucher may no longer be reversed as it stands now ("" when it may): no longer posted,
  // in use in the ledger, or reversed already.
  std::string ReversalRefusal(const Current& voucher);
  void WriteReversal(db::Connection& conn, const std::string& number, bool merge, const std::vector<ReversalLine>& lines);
  void AddRow(db::Connection& conn, const std::string& table, const ReversalLine& line, bool debit);

  iface::GlVoucherServicePtr gg;
  iface::ReportPrinterPtr RTPrn;
  bool m_Loaded = false;
  int m_ListFills = 0;
  int32_t m_RowCounter = 0;
  DbErrorHandler m_DbErrors;
};

}  // namespace ca
