// The account dialog "定义科目": one side of a voucher line's account with the auxiliary items
// (department, person, project item, customer, supplier) the account asks for. The result goes
// into the account card of the voucher line form (frmvofin.gCard); the dialog writes nothing to the
// database.
#pragma once

#include <array>
#include <utility>
#include <string>

#include "interfaces/gl.h"
#include "platform/ui/ui.h"
#include "vouchers/lines/clsPZcard.h"

namespace ca {

class frmkmfin : public ui::Form {
 public:
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::Frame Frame1{this, "Frame1"};
  ui::Label Label1{this, "Label1"};
  ui::SuiteEdit Text1{this, "Text1"};
  ui::Label Label2{this, "Label2"};
  ui::SuiteEdit Text2{this, "Text2"};
  ui::Toolbar Toolbar2{this, "Toolbar2"};
  ui::Label Label3{this, "Label3"};
  ui::SuiteEdit Text3{this, "Text3"};
  ui::Toolbar Toolbar3{this, "Toolbar3"};
  ui::Label Label4{this, "Label4"};
  ui::SuiteEdit Text4{this, "Text4"};
  ui::Toolbar Toolbar4{this, "Toolbar4"};
  ui::Label Label5{this, "Label5"};
  ui::SuiteEdit Text5{this, "Text5"};
  ui::Toolbar Toolbar5{this, "Toolbar5"};
  ui::Label Label6{this, "Label6"};
  ui::SuiteEdit Text6{this, "Text6"};
  ui::Toolbar Toolbar6{this, "Toolbar6"};
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::SuiteCommandButton Command1{this, "Command1"};
  ui::SuiteCommandButton Command2{this, "Command2"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::Control KITOKeyHookCtrl1{this, "KITOKeyHookCtrl", "KITOKeyHookCtrl1"};

  frmkmfin();

  // The card this opening reports through: the loaded voucher line form's gCard (made there on
  // first use); a card of the dialog's own when no voucher line form is loaded.
  clsPZcard& Card();
  // The card to report through, given by the opener (the grid editor hands its form's gCard).
  void SetCard(clsPZcardPtr card) { m_GivenCard = std::move(card); }
  // The department an account kept by department is given when the department box is empty (the
  // opener's line: its side's own, else its cost centre's); set before the account.
  void SetProposedDepartment(std::string code) { m_ProposedDept = std::move(code); }

  void Form_Load();
  // The account box changed: the auxiliary boxes the account asks for are enabled, the others
  // disabled and emptied.
  void Text1_Change();
  // The account reference.
  void Toolbar1_Click();
  // The reference of auxiliary box 2 to 6.
  void AuxRefer(int box);
  // The focus entering an auxiliary box: the account must be known and last level.
  bool CheckSubject();
  // The user's own edit of the item box: the account must have an item class.
  void Text4_Change();
  // The OK check: fills the card's auxiliary codes; false after its message.
  bool CheckInput();
  void Command1_Click();
  void Command2_Click();
  void Form_KeyDown(int& keyCode, int shift);
  void Form_Unload(int& cancel);

  // The auxiliary box n (2..6) and its reference button.
  ui::SuiteEdit& Box(int n);
  ui::Toolbar& BoxButton(int n);

 private:
  iface::GlAccountPtr ReadAccount();
  void DisableAuxiliary();
  void EnableByFlags(const iface::GlAccount& account);
  // The proposed department into the empty department box of an account kept by department.
  void ProposeDepartment(const iface::GlAccount& account);
  void SetBoxEnabled(int n, bool enabled);
  // Sets a box's text without the item box taking it for the user's edit.
  void SetBoxText(ui::SuiteEdit& box, const std::string& text);
  // The account box emptied and the account change run once more.
  void ResetAccount();
  // A keyed message under the dialog's title.
  void Message(const std::string& number, long flags);

  int m_ProgramSets = 0;
  clsPZcardPtr m_OwnCard;
  clsPZcardPtr m_GivenCard;
  std::string m_ProposedDept;
};

}  // namespace ca
