#include "monthend/frmchout.h"

#include <string>
#include <vector>

#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/db/suite.h"
#include "portal/handle.h"
#include "vouchers/common/reopen.h"

namespace ca {

namespace {

// A stage marker: its stage's number and look, the look's text key.
struct Marker {
  int resource, stage;
  const char* look;
  const char* key;
};

const Marker* MarkerOf(int resource) {
  constexpr const char* kCurrent = "Norv.ca.tekvar.frmchout.stagecurrent";
  constexpr const char* kDone = "Norv.ca.tekvar.frmchout.stagedone";
  constexpr const char* kPending = "Norv.ca.tekvar.frmchout.stagepending";
  static const Marker kMarkers[] = {
      {kStage1Current, 1, "current", kCurrent}, {kStage1Done, 1, "done", kDone},
      {kStage2Current, 2, "current", kCurrent}, {kStage2Done, 2, "done", kDone},
      {kStage3Current, 3, "current", kCurrent}, {kStage3Done, 3, "done", kDone},
      {kStage4Current, 4, "current", kCurrent}, {kStage4Done, 4, "done", kDone},
      {kStage2Pending, 2, "pending", kPending}, {kStage3Pending, 3, "pending", kPending},
      {kStage4Pending, 4, "pending", kPending},
  };
  for (const Marker& m : kMarkers)
    if (m.resource == resource) return &m;
  return nullptr;
}

}  // namespace

std::string MarkerPicture(int resource) {
  // The stage's number and look, in the login's words.
  const Marker* m = MarkerOf(resource);
  return m ? std::to_string(resource) + " (" + GetText(m->key, m->stage) + ")" : std::to_string(resource);
}

frmchout::frmchout() : ui::Form("frmchout") {
  SetCaption("月末处理");
  SetBorderStyle(3);
  // The design's 6390 x 4665 twips are the inside; the border and the title bar come on top.
  SetWidth(6390 + 120);
  SetHeight(4665 + 450);
  Frame1.Move(120, 60, 1695, 4455);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Picture1, &Picture2, &Picture3, &Picture4, &label2,
                                                            &Label3, &Label4, &Label5})
    c->SetContainer(&Frame1);
  Picture1.Move(120, 720, 375, 375);
  Picture2.Move(120, 1680, 375, 375);
  Picture3.Move(120, 2640, 375, 375);
  Picture4.Move(120, 3480, 375, 375);
  label2.Move(600, 840, 1000, 255);
  Label3.Move(600, 1800, 1000, 255);
  Label4.Move(600, 2760, 1000, 255);
  Label5.Move(600, 3600, 1000, 255);
  MSFlexGrid1.Move(2040, 180, 1935, 4335);
  MSFlexGrid1.SetAllowUserResizing(3);
  Frame2.Move(4200, 60, 1935, 3855);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Line1, &Line2, &Label17})
    c->SetContainer(&Frame2);
  Label1.Move(120, 240, 1695, 225);
  Line1.SetY1(480);
  Line1.SetY2(480);
  Frame3.Move(2070, 60, 4215, 3855);
  Frame3.SetVisible(false);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label6, &Label7, &Label8, &Label9, &Label10})
    c->SetContainer(&Frame3);
  // The check page: its title, what is checked, and what the check found, one under the other.
  Label6.Move(240, 300, 3720, 255);
  Label7.Move(240, 780, 3720, 540);
  Label8.Move(240, 1440, 3720, 1080);
  Label9.Move(240, 2640, 3720, 480);
  Label10.Move(240, 3180, 3720, 480);
  KITOFrmCaptionMgr.SetCaption("月末处理");
  Frame4.Move(2040, 60, 4215, 3915);
  Frame4.SetVisible(false);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label15, &Frame5, &Label11, &Text1, &Command5, &Label12,
                                                            &Combo1, &Label13, &Label14, &Label16, &Label18, &Label19,
                                                            &Label20})
    c->SetContainer(&Frame4);
  Frame5.SetCaption("如果与总账对账不成功:");
  Option1.SetContainer(&Frame5);
  Option2.SetContainer(&Frame5);
  Option1.SetCaption("可以结账");
  Option2.SetCaption("不可以结账");
  Option1.SetValue(true);
  Label16.SetVisible(false);
  Label20.SetVisible(false);
  // The reconciliation page: its title, the choice when the amounts disagree, the account and the
  // kind of balance; the result's lines take the place of the choice once it has run.
  Label15.Move(240, 120, 3720, 255);
  Frame5.Move(240, 600, 3720, 1020);
  Option1.Move(240, 300, 3240, 300);
  Option2.Move(240, 630, 3240, 300);
  Label11.Move(240, 1830, 960, 255);
  // The account's reference button carries its caption: wide enough for it in every language.
  Text1.Move(1260, 1800, 1620, 300);
  Command5.Move(2940, 1800, 660, 300);
  Label12.Move(240, 2250, 960, 255);
  Combo1.Move(1260, 2220, 2340, 300);
  Label16.Move(240, 720, 3720, 255);
  Label18.Move(240, 1080, 3720, 255);
  Label19.Move(240, 1440, 3720, 255);
  Label20.Move(240, 1800, 3720, 255);
  Label13.Move(240, 2700, 3720, 255);
  Label14.Move(240, 3060, 3720, 255);
  // Back is 1020 wide, not the design's 1125: placed 1080 twips left of Next it would reach under
  // Next's left edge.
  Command4.Move(2880, 4140, 1020, 300);
  Command1.Move(3900, 4140, 1125, 300);
  Command3.Move(4020, 4140, 1125, 300);
  Command2.Move(5160, 4140, 1125, 300);

  OnLoad = [this] { Form_Load(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  Command1.OnClick = [this] { Command1_Click(); };
  Command2.OnClick = [this] { Command2_Click(); };
  Command3.OnClick = [this] { Command3_Click(); };
  Command4.OnClick = [this] { Command4_Click(); };
  Command5.OnClick = [this] { Command5_Click(); };
  MSFlexGrid1.OnRowColChange = [this] { MSFlexGrid1_RowColChange(); };
  Expose("gOpen", gOpen);
}

void frmchout::Form_Load() {
  ui::Form* self = this;
  std::string prefix;
  InitFormText(self, prefix, "");
  try {
    // The month follows once it is known.
    Label1.SetCaption(GetText("Norv.ca.tekvar.frmchout.monthlabel"));
    gOpen = false;
    SetMousePointer(11);
    ReopenLines();
    if (!ChooseCloseMonth()) {
      SetMousePointer(0);
      return;
    }
    gStep = 1;
    SetUpMarkers();
    FillMonthGrid();
    Line1.SetX1(10);
    Line1.SetX2(Frame2.Width() - 20);
    Line2.SetX1(Line1.X1());
    Line2.SetX2(Line1.X2());
    Line2.SetY1(Line1.Y1() + 15);
    Line2.SetY2(Line1.Y2() + 15);
    MSFlexGrid1.SetRow(gCloseMonth);
    Label17.Move(50, 1000);
    Label17.SetCaption(GetText("Norv.ca.tekvar.frmchout.04324"));
    MSFlexGrid1.SetCol(0);
    MSFlexGrid1.SetCol(1);
    Label1.SetCaption(GetText("Norv.ca.tekvar.frmchout.closemonth", CurrentLogin("frmchout").LoginYear(),
                              std::to_string(gCloseMonth)));
    Command1.SetVisible(false);
    Command4.SetVisible(false);
    Combo1.AddItem(GetText("Norv.ca.tekvar.frmzzdy2.00491"));
    Combo1.SetListIndex(0);
    gOpen = true;
    SetMousePointer(0);
    SetFormStyle(*this);
    // The button the month page's instruction names: it runs the system check, as after Back
    // (after the form's texts, which give it the caption of a plain "next").
    Command3.SetCaption(GetText("Norv.ca.tekvar.frmchout.04281"));
    SetHelpContextID(333501);
  } catch (const com::Error& e) {
    ShowLoadError(e.Description());
  }
}

// The reversal vouchers the ledger keeps live (iflag Null or 2) count here. Another user's
// re-opening or generation run holds the lock: the step is skipped without a word. A failure has
// rolled every line back before it reaches the load's error box.
void frmchout::ReopenLines() {
  handle lock;
  std::vector<ReopenedLine> reopened;
  if (ReopenReversedVoucherLines(lock, ReversalFlags::NullOr2, {}, &reopened) == ReopenResult::Done)
    TellReopenedLines(reopened, GetText("Norv.ca.tekvar.frmchout.04292"));
}

bool frmchout::ChooseCloseMonth() {
  auto& g = G();
  auto& suiteDb = CurrentSuiteDb("frmchout");
  // The last month closed for costing as the month table holds it now: the login's period was read
  // at the login, and another session may have closed or restored a month since.
  const std::vector<int> closed = ca::ReadMonthState(suiteDb).closedMonths;
  const int lastClosed = closed.empty() ? 0 : closed.back();
  g.gRst = suiteDb.Query("select * from CA_Cbsys ", com::Variant(2));
  auto& rs = *g.gRst;
  com::Variant endMonth;
  if (rs.Eof()) {
    rs.AddNew();
    rs.Fields("iStep") = com::Variant(0);
    rs.Fields("iEndMonth") = com::Variant(lastClosed);
    rs.Update();
    endMonth = com::Variant(lastClosed);
  } else {
    endMonth = rs("iEndMonth");
    if (rs.RecordCount() == 1 && !endMonth.IsNull() && endMonth.ToDouble() == 0) {
      rs.Edit();
      rs.Fields("iEndMonth") = com::Variant(lastClosed);
      rs.Update();
      endMonth = com::Variant(lastClosed);
    }
  }
  if (endMonth.IsNull() || endMonth.IsEmpty()) com::Raise(94, "Invalid use of Null", Name());
  const long last = endMonth.ToLong();
  if (last >= 12) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmchout.04322"), vbInformation, GetText("Norv.ca.tekvar.frmchout.04323"));
    return false;
  }
  if (last < 0) com::Raise(6, "Overflow", Name());
  gCloseMonth = static_cast<uint8_t>(last + 1);
  // What the close confirms: the state with the seeded row, which the close itself leaves alone.
  checkedState_ = ca::ReadMonthState(CurrentSuiteDb("frmchout"));
  return true;
}

void frmchout::SetUpMarkers() {
  ShowStageMarker(Picture1, kStage1Current);
  ShowStageMarker(Picture2, kStage2Pending);
  ShowStageMarker(Picture3, kStage3Pending);
  ShowStageMarker(Picture4, kStage4Pending);
  if (G().gGLInUse) return;
  // Without the ledger the reconciliation stage goes and the last marker reads 3.
  Picture3.SetVisible(false);
  Label4.SetVisible(false);
  Picture1.SetTop(Picture1.Top() + 200);
  Picture2.SetTop(Picture2.Top() + 400);
  Picture4.SetTop(Picture4.Top() - 200);
  label2.SetTop(Picture1.Top() + 150);
  Label3.SetTop(Picture2.Top() + 150);
  Label5.SetTop(Picture4.Top() + 150);
  ShowStageMarker(Picture4, kStage3Pending);
}

void frmchout::FillMonthGrid() {
  auto& grid = MSFlexGrid1;
  grid.SetCols(2);
  grid.SetFixedCols(0);
  grid.SetRows(13);
  grid.SetFixedRows(1);
  grid.SetTextMatrix(0, 0, GetText("Norv.ca.tekvar.module1.00853"));
  grid.SetTextMatrix(0, 1, GetText("Norv.ca.tekvar.frmProperty.13797"));
  grid.SetRowHeight(0, 500);
  grid.SetColWidth(0, 750);
  grid.SetColWidth(1, 1000);
  const std::string year = CurrentLogin("frmchout").LoginYear();
  for (int m = 1; m <= 12; ++m) {
    grid.SetTextMatrix(m, 0, year + "." + std::to_string(m));
    grid.SetTextMatrix(m, 1, m < gCloseMonth ? "Y" : "");
    grid.SetRowHeight(m, 300);
  }
}

// The page cannot show the resource: it draws the stage's number in its look instead.
void frmchout::ShowStageMarker(ui::PictureBox& picture, int resource) {
  picture.SetPicture(MarkerPicture(resource));
  const Marker* m = MarkerOf(resource);
  picture.SetMark(m ? ui::PictureMark{std::to_string(m->stage), m->look, GetText(m->key, m->stage)} : ui::PictureMark{});
}

void frmchout::ShowLoadError(const std::string& description) {
  com::Try([&] { SetMousePointer(0); });
  gOpen = false;
  LangMsgBox(description, vbExclamation, GetText("Norv.ca.tekvar.frmchout.04292"));
}

void frmchout::Form_Unload(int&) {
  com::Try([] { ReleaseResourceLog(); });
}

// The grid always stands on the month to close.
void frmchout::MSFlexGrid1_RowColChange() {
  if (gCloseMonth < 1 || gCloseMonth >= MSFlexGrid1.Rows()) return;
  if (MSFlexGrid1.Row() != gCloseMonth) MSFlexGrid1.SetRow(gCloseMonth);
}

}  // namespace ca
