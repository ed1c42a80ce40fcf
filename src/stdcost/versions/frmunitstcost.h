// frmUnitStCost: the unit standard cost roll-up dialog (menu "CA0410"). The check step repairs what
// the roll-up would trip over, runs the roll-up's checks and enables the roll-up buttons; the full
// roll-up records a new version (the base version in the module's start period), the incremental
// one recalculates a version in place. Either runs in one transaction on gConn.
#pragma once

#include <string>

#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

// The suite's key-hook control: present on the dialog, none of its events handled.
class KeyHookControl : public ui::Control {
 public:
  KeyHookControl(ui::Form* form, std::string name) : ui::Control(form, "KITOKeyHookCtrl", std::move(name)) {}
};

class frmUnitStCost : public ui::Form {
 public:
  frmUnitStCost();

  ui::Label Label1;
  ui::SuiteEdit CurMonthEdit;
  ui::Label Label2;
  ui::SuiteEdit EditVersion;
  ui::Label Label3;
  ui::SuiteEdit EditVersionDesc;
  ui::Label Label4;
  ui::DatePicker DTPicker;
  ui::Label Label5;
  ui::SuiteLabel KITOLabel1;
  ui::SuiteComboBox ComboSelVer;
  ui::CheckBox CheckScrap;
  ui::Label Label6;
  ui::ProgressBar ProgBar;
  ui::CommandButton ChkCmd;
  ui::CommandButton CmpCmd;
  ui::CommandButton CmpAddCmd;
  ui::CommandButton CancelCmd;
  KeyHookControl KITOKeyHookCtrl1;

  void ChkCmd_Click();
  void CmpCmd_Click();
  void CmpAddCmd_Click();
  void CancelCmd_Click();

  // The SQL that copies the version's costs into the item master: the reference cost of the self-
  // and proxy-made items and the own-level and lower-level parts of their cost items; only the
  // rows the last incremental roll-up recalculated with `incremental`.
  static std::string BuildInventoryCostUpdate(const std::string& version, bool incremental);

 private:
  void SetTexts();
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& cancel);

  // Unaccounted document lines lose their cost before the roll-up's checks (ordinary purchase
  // receipts excepted). The sentence that tells how many documents and lines lost theirs; empty
  // when none had one.
  std::string ClearUnaccountedPrices();
  // The gate of the incremental roll-up: the version's prices of purchased items agree with the
  // item master.
  bool CheckVersionPrices(const std::string& version);
  // A typed number is the login month and three digits and no version has it yet; otherwise the
  // user is told why and nothing runs.
  bool AcceptVersionNumber(const std::string& version);

  // "1" when scrap rates count, else "0".
  std::string ScrapFlag() const;
  // The version date as the procedures take it ("YYYY-MM-DD").
  std::string VersionDate() const;
  bool IsStartPeriod() const;
  // Inside the caller's transaction: the first step, the levels from the largest low-level code
  // down to 0, the last step. False when a level refused (the user has been told).
  bool RollUp(const std::string& version, const std::string& description, const std::string& date,
              bool incremental);
  // Commits, shows `message` with the progress bar full, then empties the bar.
  void Finish(bool& began, const std::string& message);
  // Rolls back a transaction still open, shows the failure `e` (none: a level said why), empties
  // the bar.
  void Abandon(bool& began, const com::ErrInfo& e);
  // Whether a full roll-up may record the login month's base version: the month has none yet, or
  // in the module's start period inventory accounting has not accounted the month (else finding
  // 11 is recorded).
  bool BaseVersionAllowed();
  // Opens the roll-up's transaction, holding the write lock from its start, and confirms there
  // that no month was closed or restored since the window opened.
  void BeginRollUp(bool& began);

  std::string m_Prompt;
  MonthState m_OpenedMonths;  // the month state the window opened on
};

}  // namespace ca
