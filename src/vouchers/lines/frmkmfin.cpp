/*
 * Lets the user pick an account and the auxiliary items it calls for, and hands the codes over
 * through an account card. A change of the account, typed or taken from its reference, takes one
 * route: the account is read, the five auxiliary boxes are disabled and emptied, and the account's
 * flags enable the ones it needs. References put names into the auxiliary boxes; the OK check
 * turns each into its code and writes it to the card, and the card is marked as accepted after
 * that check has passed. The card and the proposed department have to be set before the account,
 * because the account change uses the proposal at once.
 */
#include "vouchers/lines/frmkmfin.h"

#include "common/formhelpers.h"
#include "common/refer.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "portal/hosting.h"
#include "vouchers/lines/frmvofin.h"
#include "platform/ui/interactions.h"
#include "vouchers/lines/grideditor.h"

namespace ca {

namespace {

constexpr int kKeyF1 = 112;
constexpr const char* kMessagePrefix = "Norv.ca.tekvar.frmkmfin.";
// What every edit box of the module refuses to take.

std::string Normalized(const std::string& text) {
  // An empty text never reaches the ledger. Callers treat an empty result as "no account given"
  // and test for it before ReadAccount, which raises an error when nothing is loaded.
  std::string code = text;
  return text.empty() ? std::string() : CurrentLedger().NormalizeAccount(code);
}

}  // namespace

frmkmfin::frmkmfin() : Form("frmkmfin") {
  OnLoad = [this] { Form_Load(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  OnKeyDown = [this](int& keyCode, int shift) { Form_KeyDown(keyCode, shift); };
  // The key hook shares the form's handler, so a key is treated alike whichever of the two reports
  // it.
  KITOKeyHookCtrl1.OnKeyDown = [this](int& keyCode, int shift) { Form_KeyDown(keyCode, shift); };
  Text1.OnChange = [this] { Text1_Change(); };
  Text4.OnChange = [this] { Text4_Change(); };
  Toolbar1.OnButtonClick = [this](ui::ToolbarButton&) { Toolbar1_Click(); };
  for (int n = 2; n <= 6; ++n) {
    // n is captured by value: each button keeps its own box number after the loop has ended.
    BoxButton(n).OnButtonClick = [this, n](ui::ToolbarButton&) { AuxRefer(n); };
    Box(n).OnGotFocus = [this] { CheckSubject(); };
  }
  Command1.OnClick = [this] { Command1_Click(); };
  Command2.OnClick = [this] { Command2_Click(); };
  for (ui::SuiteEdit* box : {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6}) {
    box->OnKeyPress = [](int& keyAscii) {
      // The range test comes first so that the cast to char is made for codes 1 to 127 only; other
      // characters pass. Setting the code to 0 discards the key.
      if (keyAscii > 0 && keyAscii < 128 && kRefusedSummaryChars.find(static_cast<char>(keyAscii)) != std::string_view::npos)
        keyAscii = 0;
    };
    box->SetContainer(&Frame1);
  }
  for (ui::Control* c : {static_cast<ui::Control*>(&Label1), static_cast<ui::Control*>(&Label2), static_cast<ui::Control*>(&Label3),
                         static_cast<ui::Control*>(&Label4), static_cast<ui::Control*>(&Label5), static_cast<ui::Control*>(&Label6),
                         static_cast<ui::Control*>(&Toolbar2), static_cast<ui::Control*>(&Toolbar3),
                         static_cast<ui::Control*>(&Toolbar4), static_cast<ui::Control*>(&Toolbar5),
                         static_cast<ui::Control*>(&Toolbar6)})
    c->SetContainer(&Frame1);
  SetBorderStyle(3);
  SetKeyPreview(true);
  // The design's 3900 x 4020 twips are the inside; the border and the title bar come on top.
  SetWidth(3900 + 120);
  SetHeight(4020 + 450);
  KITOFrmCaptionMgr.SetCaption(GetText(std::string(kMessagePrefix) + "01504"));
  // The design's geometry (twips): six rows of label, box and reference button in the frame (the
  // account's button on the form, at the end of the first row), the buttons under the frame.
  Frame1.Move(120, 60, 3660, 3180);
  {
    ui::Label* rowLabels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    ui::SuiteEdit* boxes[] = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6};
    ui::Toolbar* buttons[] = {&Toolbar1, &Toolbar2, &Toolbar3, &Toolbar4, &Toolbar5, &Toolbar6};
    for (int i = 0; i < 6; ++i) {
      // Rows are 480 twips apart: the third row (i = 2) starts at 300 + 960 = 1260.
      const long top = 300 + 480 * i;
      rowLabels[i]->Move(120, top + 30, 900, 255);
      boxes[i]->Move(1020, top, 2040, 300);
      buttons[i]->Move(3120, top, 360, 300);
    }
    // Toolbar1 is not put into Frame1 as the other buttons are, so the position given in the loop
    // is replaced by one in form coordinates: the frame's 120, 60 plus the row's 3120, 300 gives
    // 3240, 360.
    Toolbar1.Move(120 + 3120, 60 + 300, 360, 300);
  }
  Command1.Move(1200, 3420, 1140, 375);
  Command2.Move(2460, 3420, 1140, 375);
  const char* labels[] = {"account", "dept", "person", "project", "customer", "supplier"};
  ui::Label* labelControls[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
  for (int i = 0; i < 6; ++i) labelControls[i]->SetCaption(GetText(kMessagePrefix + std::string(labels[i])));
  Command1.SetCaption(GetText("Norv.CA.tekvar.frmConsultDept.cmdOk.Caption"));
  Command2.SetCaption(GetText("Norv.CA.tekvar.frmConsultDept.cmdCancel.Caption"));
  for (ui::Toolbar* bar : {&Toolbar1, &Toolbar2, &Toolbar3, &Toolbar4, &Toolbar5, &Toolbar6}) bar->AddButton(-1, "refer");
  for (int n = 2; n <= 6; ++n) Box(n).SetBackColor(0xE0E0E0);  // the light grey of the design
  Expose("CheckSubject", [this](std::vector<com::Variant>&) { return com::Variant(CheckSubject()); });
  Expose("CheckInput", [this](std::vector<com::Variant>&) { return com::Variant(CheckInput()); });
}

ui::SuiteEdit& frmkmfin::Box(int n) {
  switch (n) {
    case 2: return Text2;
    case 3: return Text3;
    case 4: return Text4;
    case 5: return Text5;
    case 6: return Text6;
    // Error 9 is the Visual Basic "subscript out of range"; callers must keep n within 2 to 6.
    default: com::Raise(9, "", "frmkmfin");
  }
}

ui::Toolbar& frmkmfin::BoxButton(int n) {
  switch (n) {
    case 2: return Toolbar2;
    case 3: return Toolbar3;
    case 4: return Toolbar4;
    case 5: return Toolbar5;
    case 6: return Toolbar6;
    default: com::Raise(9, "", "frmkmfin");
  }
}

clsPZcard& frmkmfin::Card() {
  // The opener's card wins, then that of the first loaded voucher line form, then a private one.
  // The reference stays owned by its shared pointer, so callers ask for it again instead of
  // keeping it.
  if (m_GivenCard) return *m_GivenCard;
  for (ui::Form* f : ui::LoadedForms())
    if (auto* lines = dynamic_cast<frmvofin*>(f)) return *CardIn(lines->gCard);
  if (!m_OwnCard) m_OwnCard = std::make_shared<clsPZcard>();
  return *m_OwnCard;
}

void frmkmfin::Form_Load() {
  ui::Form* self = this;
  std::string prefix = "Norv.CA.tekvar.";
  InitFormText(self, prefix, "");
  // Until an account is known no auxiliary item can be entered; EnableByFlags opens the boxes
  // later.
  for (int n = 2; n <= 6; ++n) {
    Box(n).SetEnabled(false);
    BoxButton(n).SetEnabled(false);
  }
  for (ui::Toolbar* bar : {&Toolbar1, &Toolbar2, &Toolbar3, &Toolbar4, &Toolbar5, &Toolbar6}) {
    bar->SetImageList(&ImageList1);
    bar->Buttons(1).SetImage("1");
  }
  CenterForm(*this);
}

void frmkmfin::Form_Unload(int&) { ReleaseResourceLog(); }

iface::GlAccountPtr frmkmfin::ReadAccount() {
  std::string code = Text1.Text();
  iface::GlAccountPtr account;
  CurrentLedger().LoadAccount(code, account);
  // Error 91 is the Visual Basic "object variable not set". Callers may therefore use the result
  // without a null test.
  if (!account) com::Raise(91, "", "frmkmfin");
  return account;
}

void frmkmfin::SetBoxText(ui::SuiteEdit& box, const std::string& text) {
  // A counter rather than a flag, so that nested sets work: Text4_Change ignores changes while it
  // is above 0. It must also be lowered when SetText throws, or the user's later typing in the
  // item box would go unchecked for good.
  ++m_ProgramSets;
  try {
    box.SetText(text);
  } catch (...) {
    --m_ProgramSets;
    throw;
  }
  --m_ProgramSets;
}

void frmkmfin::SetBoxEnabled(int n, bool enabled) {
  ui::SuiteEdit& box = Box(n);
  box.SetEnabled(enabled);
  BoxButton(n).SetEnabled(enabled);
  box.SetBackColor(enabled ? ui::kColorWindow : ui::kColorButtonFace);
  // Disabling also empties the box, so no item of the previous account is carried over to the next
  // one.
  if (!enabled) SetBoxText(box, "");
}

void frmkmfin::DisableAuxiliary() {
  for (int n = 2; n <= 6; ++n) SetBoxEnabled(n, false);
}

// Boxes: 2 department, 3 person, 4 project item, 5 customer, 6 supplier. A box enabled by an
// earlier flag stays enabled.
void frmkmfin::EnableByFlags(const iface::GlAccount& account) {
  // The flags only ever enable, so callers run DisableAuxiliary first; otherwise boxes of the
  // previous account would stay open.
  if (account.DeptCheck() != 0) SetBoxEnabled(2, true);
  // A person brings the department box with it, since the person reference fills both.
  if (account.PersonCheck() == iface::kGlTrue) {
    SetBoxEnabled(3, true);
    SetBoxEnabled(2, true);
  }
  if (!account.AuxText().empty()) {
    SetBoxEnabled(2, true);
    SetBoxEnabled(3, true);
  }
  if (!account.ItemClass().empty()) SetBoxEnabled(4, true);
  if (account.CustomerCheck() == iface::kGlTrue) SetBoxEnabled(5, true);
  if (account.VendorCheck() != 0) SetBoxEnabled(6, true);
}

void frmkmfin::ProposeDepartment(const iface::GlAccount& account) {
  // Tied to the account's department flag, not just to the box being enabled: an account kept by
  // person alone opens the box too but gets no proposal. A department already entered is kept.
  if (account.DeptCheck() != 0 && Text2.Enabled() && Text2.Text().empty() && !m_ProposedDept.empty())
    SetBoxText(Text2, m_ProposedDept);
}

void frmkmfin::Text1_Change() {
  const std::string code = Normalized(Text1.Text());
  if (code.empty()) {
    DisableAuxiliary();
    return;
  }
  // ReadAccount reads the code from the box, so the normalized form has to be written back first.
  Text1.SetText(code);
  auto account = ReadAccount();
  // Done after the read: if ReadAccount raises, the auxiliary boxes are still as they were.
  DisableAuxiliary();
  EnableByFlags(*account);
  ProposeDepartment(*account);
}

void frmkmfin::ResetAccount() {
  Text1.SetText("");
  // With the account box empty this call takes the early way out and disables and empties all
  // auxiliary boxes.
  Text1_Change();
}

void frmkmfin::Message(const std::string& number, long flags) {
  LangMsgBox(GetText(kMessagePrefix + number), flags, GetText(std::string(kMessagePrefix) + "01504"));
}

void frmkmfin::Toolbar1_Click() {
  auto params = std::make_shared<iface::GlReferParams>();
  params->Viewpara1 = com::Variant(Text1.Text());
  auto refer = iface::Make(iface::Services().glAccountRefer, "GlAccountRefer");
  refer->SetGlService(G().gGLService);
  refer->SetLogin(G().gLogin);
  refer->Prepare();
  long handle = refer->Open(params);
  refer->Show(handle);
  refer->Collect(params, handle);
  // A reference closed without a choice changes neither the account nor the card.
  if (!params->Isreturn) return;
  Text1.SetText(com::TextOf(params->Viewreturn1));
  // The account's name is put on the card here, while its code follows at OK in Command1_Click.
  Card().SubjectName = com::TextOf(params->Viewreturn2);
  auto account = ReadAccount();
  DisableAuxiliary();
  EnableByFlags(*account);
  ProposeDepartment(*account);
}

void frmkmfin::AuxRefer(int box) {
  ui::SuiteEdit& text = Box(box);
  std::string code;
  com::Variant name;
  int16_t kind = 0;
  switch (box) {
    case 2: {
      kind = 1;
      ShowRefer(kind, text::Trim(text.Text()), code, name);
      if (code.empty()) return;
      iface::GlDepartmentPtr department;
      CurrentLedger().LoadDepartment(code, department);
      // Only a last-level department is taken; for a higher one the user is told and the box keeps
      // its text.
      if (department && department->IsLastLevel() == iface::kGlTrue)
        SetBoxText(text, com::TextOf(name));
      else
        Message("01545", vbInformation);
      return;
    }
    case 3: {
      kind = 2;
      com::Variant department("");
      ShowRefer(kind, text.Text(), code, name, &department);
      if (code.empty()) return;
      // The person reference also returns a department, and both boxes are filled so that they
      // agree.
      SetBoxText(Text2, com::TextOf(department));
      SetBoxText(text, com::TextOf(name));
      return;
    }
    case 4: {
      auto account = ReadAccount();
      // The item reference searches within the account's item class; without one there is nothing
      // to search, and the account is given up.
      if (account->ItemClass().empty()) {
        Message("01527", vbInformation);
        ResetAccount();
        return;
      }
      kind = 4;
      // Class and search text travel in one string, parted by a space: class "10" and text "A1"
      // give "10 A1".
      ShowRefer(kind, account->ItemClass() + " " + text::Trim(text.Text()), code, name);
      break;
    }
    case 5:
      kind = 11;
      ShowRefer(kind, text::Trim(text.Text()), code, name);
      break;
    case 6:
      kind = 12;
      ShowRefer(kind, text::Trim(text.Text()), code, name);
      break;
    default: return;
  }
  // Shared end of boxes 4 to 6: an empty code means that nothing was chosen, and the box keeps its
  // text.
  if (!code.empty()) SetBoxText(text, com::TextOf(name));
}

bool frmkmfin::CheckSubject() {
  if (Normalized(Text1.Text()).empty()) {
    Message("01502", vbInformation);
    return false;
  }
  // Only a last-level account may carry auxiliary items; any other is removed from the box, which
  // closes the auxiliary boxes as well.
  if (ReadAccount()->IsLeaf()) return true;
  Message("01506", vbInformation);
  ResetAccount();
  return false;
}

// Only the user's own typing in the enabled item box is checked: the dialog empties the box
// itself when an account without items is chosen, and that must not undo the choice.
void frmkmfin::Text4_Change() {
  // HasFocus separates typing from changes made while the user is elsewhere, and the counter
  // covers those made through SetBoxText.
  if (m_ProgramSets > 0 || !Text4.Enabled() || !Text4.HasFocus()) return;
  if (!ReadAccount()->ItemClass().empty()) return;
  Message("01527", vbInformation);
  ResetAccount();
}

bool frmkmfin::CheckInput() {
  clsPZcard& card = Card();
  // Cleared before the first check, so codes from an earlier opening cannot survive. After a
  // refusal further down, the card may hold the codes converted up to that point.
  card.ClearAuxiliary();
  if (Normalized(Text1.Text()).empty()) {
    Message("01502", vbInformation);
    return false;
  }
  if (!ReadAccount()->IsLeaf()) {
    Message("01506", vbInformation);
    ResetAccount();
    return false;
  }
  // Indexed by box number less 2: an empty item box (n = 4) gives kRequired[2], "01515".
  static const char* const kRequired[] = {"01509", "01512", "01515", "01518", "01521"};
  for (int n = 2; n <= 6; ++n)
    if (Box(n).Enabled() && Box(n).Text().empty()) {
      Message(kRequired[n - 2], vbInformation);
      return false;
    }
  // Each lookup turns a code or a name into the code; an unknown entry is emptied.
  auto convert = [&](int n, const std::string& code, const char* refusal, std::string& field) {
    // An empty code is the ledger's answer for an unknown entry. The emptied box then makes the
    // next OK stop at the required check until something is entered.
    if (code.empty()) {
      Message(refusal, vbExclamation);
      SetBoxText(Box(n), "");
      return false;
    }
    SetBoxText(Box(n), code);
    // The card takes what the box now holds, so both show the same code.
    field = Box(n).Text();
    return true;
  };
  if (Text2.Enabled() && !convert(2, CurrentLedger().DepartmentName(Text2.Text(), 0), "01523", card.Dept)) return false;
  if (Text3.Enabled()) {
    if (!convert(3, CurrentLedger().PersonName(Text3.Text(), 0), "01525", card.Person)) return false;
    iface::GlPersonPtr person;
    CurrentLedger().LoadPerson(Text3.Text(), person);
    // convert has just put the person's code into Text3, which is what LoadPerson is given. The
    // person's own department replaces the one converted from the department box; it is empty when
    // the person cannot be loaded.
    card.Dept = person ? person->DeptCode() : std::string();
  }
  if (Text4.Enabled()) {
    const std::string itemClass = ReadAccount()->ItemClass();
    if (itemClass.empty()) {
      Message("01527", vbInformation);
      ResetAccount();
      return false;
    }
    if (!convert(4, CurrentLedger().ItemName(itemClass, Text4.Text(), 0), "01530", card.Item)) return false;
  }
  if (Text5.Enabled() && !convert(5, CurrentLedger().CustomerName(Text5.Text(), 0), "01532", card.Client)) return false;
  if (Text6.Enabled() && !convert(6, CurrentLedger().VendorName(Text6.Text(), 0), "01534", card.Provider)) return false;
  return true;
}

void frmkmfin::Command1_Click() {
  // After a refusal the dialog stays open and Useok is not touched, so the user can correct the
  // entry.
  if (!CheckInput()) return;
  clsPZcard& card = Card();
  card.Useok = true;
  card.Subject = Text1.Text();
  ClosePortalForm(*this, false);
}

// Closes without setting Useok or Subject on the card.
void frmkmfin::Command2_Click() { ClosePortalForm(*this, false); }

void frmkmfin::Form_KeyDown(int& keyCode, int) {
  // F1 leaves the handler as 127 and does nothing more here; F2 opens the reference of the box
  // that has the focus.
  if (keyCode == kKeyF1) {
    keyCode = 127;
    return;
  }
  if (keyCode != ui::kKeyF2) return;
  ui::Control* active = ActiveControl();
  // With no active control the name is empty, matches no box, and F2 does nothing.
  const std::string name = active ? active->Name() : std::string();
  if (name == "Text1") {
    Toolbar1_Click();
    return;
  }
  for (int n = 2; n <= 6; ++n)
    if (name == "Text" + std::to_string(n)) {
      AuxRefer(n);
      return;
    }
}

}  // namespace ca
