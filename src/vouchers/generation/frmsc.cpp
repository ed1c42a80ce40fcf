/*
 * Keeps three things in step: the option rows in accinformation, the two boxes, and the flags of
 * the open frmvocre. Form_Load reads 8511 to 8513 and picks the radio from the window's gAutoCard.
 * Clicking a radio refills the boxes from the table, while clicking a box writes its row back
 * through StoreOption. m_Setting tells these two directions apart: while it is true a box is being
 * filled, and its click must not write. The handlers that touch the database run inside Guard.
 */
#include "vouchers/generation/frmsc.h"

#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {

namespace {

constexpr int kScF1 = 112, kF16 = 127;

struct OptionRow {
  const char* id;
  const char* name;
  const char* caption;
};

// The rows OptionInsert can create when they are missing. 8510 is not among them:
// frmvocre::ReadOptions adds that one, and asking for it here raises error 5.
const OptionRow kOptions[] = {
    {"8511", "gADeppart", "批按部门拆分凭证"},
    {"8512", "gAKMunit", "批科目进行合并"},
    {"8513", "gsKMunit", "选科目进行合并"},
};

}  // namespace

frmsc::frmsc() : Form("frmsc") {
  SetCaption(GetText("Norv.ca.tekvar.frmsc.caption"));
  KITOFrmCaptionMgr.SetCaption(Caption());
  SetBorderStyle(3);
  // The design's 5400 x 2415 twips are the inside; the border and the title bar come on top.
  Move(0, 0, 5400 + 120, 2415 + 450);
  // The design's geometry (twips): the choice in its frame, the two boxes under it, the buttons
  // at the right.
  Frame1.Move(120, 60, 3840, 1020);
  Option1.Move(180, 270, 3540, 300);
  Option2.Move(180, 600, 3540, 300);
  Check1.Move(240, 1200, 3720, 300);
  Check2.Move(240, 1560, 3720, 300);
  Command1.Move(4140, 240, 1140, 375);
  Command2.Move(4140, 720, 1140, 375);
  Frame1.SetCaption(GetText("Norv.ca.tekvar.frmsc.choose"));
  Option1.SetContainer(&Frame1);
  Option2.SetContainer(&Frame1);
  Option1.SetCaption(GetText("Norv.ca.tekvar.frmsc.byKind"));
  Option2.SetCaption(GetText("Norv.ca.tekvar.frmsc.single"));
  Option2.SetValue(true);
  Check1.SetCaption(GetText("Norv.ca.tekvar.frmsc.byCentre"));
  Check1.SetVisible(false);
  Check2.SetCaption(GetText("Norv.ca.tekvar.frmsc.merge"));
  Command1.SetCaption(GetText("Norv.CA.tekvar.frmConsultDept.cmdOk.Caption"));
  Command2.SetCaption(GetText("Norv.CA.tekvar.frmConsultDept.cmdCancel.Caption"));

  OnLoad = [this] { Form_Load(); };
  // keyCode is a reference, so the change goes back to the caller: 112 (F1) goes on as 127 (F16).
  OnKeyDown = [](int& keyCode, int) {
    if (keyCode == kScF1) keyCode = kF16;
  };
  OnUnload = [](int&) { com::Try([] { ReleaseResourceLog(); }); };
  Option1.OnClick = [this] { Option1_Click(); };
  Option2.OnClick = [this] { Option2_Click(); };
  Check1.OnClick = [this] { Check1_Click(); };
  Check2.OnClick = [this] { Check2_Click(); };
  Command1.OnClick = [this] { Command1_Click(); };
  Command2.OnClick = [this] { Command2_Click(); };
}

std::string frmsc::OptionQuery(const std::string& id) {
  return "select * from accinformation where csysid=N'ca' and cID=N'" + id + "'";
}

std::string frmsc::OptionInsert(const std::string& id) {
  for (const OptionRow& o : kOptions)
    if (id == o.id)
      return std::string("insert into accinformation(csysid,cid,cName,cCaption,cValue) values(N'ca',N'") + o.id +
             "',N'" + o.name + "',N'" + o.caption + "',N'0')";
  com::Raise(5, "", "frmsc");
}

// Changes an existing row only; with no such row the statement succeeds and stores nothing.
// Form_Load therefore reads with `add` set before a box can write.
std::string frmsc::OptionUpdate(const std::string& id, bool on) {
  return std::string("update accinformation set cvalue=N'") + (on ? "1" : "0") +
         "' where csysid=N'ca' and cID=N'" + id + "'";
}

// Searches the loaded forms at each call instead of keeping a pointer, so a generation form closed
// in the meantime gives error 91 and not a dangling reference.
frmvocre& frmsc::Window() {
  for (ui::Form* f : ui::LoadedForms())
    if (auto* window = dynamic_cast<frmvocre*>(f)) return *window;
  com::Raise(91, "", "frmsc");
}

// Catches com::Error only; other exceptions pass through. m_Setting is cleared because a step may
// fail between setting and clearing it, and a flag left true would make StoreOption drop the
// user's later clicks.
bool frmsc::Guard(const std::function<void()>& steps) {
  try {
    steps();
    return true;
  } catch (const com::Error& e) {
    // What ran stays; the handler ends here and the dialog stays open for another choice.
    m_Setting = false;
    LangMsgBox(e.Description(), vbExclamation, Caption());
    return false;
  }
}

bool frmsc::ReadOption(const std::string& id, bool add) {
  auto& db = CurrentSuiteDb("frmvocre");
  auto rs = db.Query(OptionQuery(id));
  bool value = false;
  if (rs->RecordCount() > 0) {
    const com::Variant stored = (*rs)("cValue");
    // Only a number or a Boolean text is a stored choice; anything else is an error to show.
    if (stored.IsNull() || stored.IsEmpty() || com::CStr(stored).empty())
      com::Raise(13, GetText("Norv.ca.tekvar.frmsc.unreadable", id), "frmsc");
    try {
      value = com::CBool(stored);
    } catch (const com::Error&) {
      com::Raise(13, GetText("Norv.ca.tekvar.frmsc.unreadableValue", id, com::CStr(stored)), "frmsc");
    }
  } else if (add) {
    db.Execute(OptionInsert(id));
  }
  rs->Close();
  return value;
}

void frmsc::StoreOption(const std::string& id, bool on) {
  if (m_Setting) return;
  CurrentSuiteDb("frmvocre").Execute(OptionUpdate(id, on));
}

// The three reads come first, whatever the mode: missing rows are created for both, and an
// unreadable value ends the load before the window's flags or the radios change.
void frmsc::Form_Load() {
  Guard([&] {
    const bool byCentre = ReadOption("8511", true);
    const bool mergeSeveral = ReadOption("8512", true);
    const bool mergeOne = ReadOption("8513", true);
    frmvocre& window = Window();
    if (window.gAutoCard) {
      // Selecting it runs its own steps: Check1 shown, both boxes from 8511 and 8512.
      Option1.SetValue(true);
      window.gDeppart = byCentre;
      window.gKMunit = mergeSeveral;
    } else {
      Option2.SetValue(true);
      window.gKMunit = mergeOne;
      m_Setting = true;
      Check2.SetValue(mergeOne ? 1 : 0);
      m_Setting = false;
    }
  });
}

// Reads without adding, since Form_Load has made the rows; one deleted since then shows as
// unticked. Both reads finish before the boxes are touched, so a failed read leaves them as they
// were.
void frmsc::Option1_Click() {
  Guard([&] {
    const bool byCentre = ReadOption("8511", false);
    const bool merge = ReadOption("8512", false);
    m_Setting = true;
    Check1.SetVisible(true);
    Check1.SetValue(byCentre ? 1 : 0);
    Check2.SetValue(merge ? 1 : 0);
    m_Setting = false;
  });
}

void frmsc::Option2_Click() {
  Guard([&] {
    const bool merge = ReadOption("8513", false);
    m_Setting = true;
    Check1.SetVisible(false);
    Check2.SetValue(merge ? 1 : 0);
    m_Setting = false;
  });
}

void frmsc::Check1_Click() {
  Guard([&] { StoreOption("8511", Check1.Value() == 1); });
}

// One box serves two rows: with Option1 on, a tick goes to 8512, otherwise to 8513. Each mode so
// keeps its own merge choice.
void frmsc::Check2_Click() {
  Guard([&] { StoreOption(Option1.Value() ? "8512" : "8513", Check2.Value() == 1); });
}

void frmsc::Command1_Click() {
  // The stored mode first: a failed write leaves the generation form as it was.
  const bool ok = Guard([&] {
    const bool several = Option1.Value();
    // Looked up before the write: without a generation form, error 91 ends the handler while 8510
    // still holds its old value.
    frmvocre& window = Window();
    CurrentSuiteDb("frmvocre").Execute(OptionUpdate("8510", several));
    window.gAutoCard = several;
    window.gDeppart = Check1.Value() == 1;
    window.gKMunit = Check2.Value() == 1;
  });
  if (ok) ClosePortalForm(*this, false);
}

void frmsc::Command2_Click() { ClosePortalForm(*this, false); }

}  // namespace ca
