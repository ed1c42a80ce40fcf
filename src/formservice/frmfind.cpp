/*
 * Runs the find dialog over a grid owned by the caller. SetDestity takes the grid and fills the
 * column list, picking a column fills the value list with that column's texts, and the find button
 * reads the options and moves the grid's current row to the match. That row is where the search
 * keeps its place: each click goes on from where the grid stands. SetDestity comes before a
 * search, since FindNext returns false without a grid.
 */
#include "formservice/frmfind.h"

#include <set>
#include <vector>

#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "formservice/clscahelper.h"
#include "formservice/find.h"
#include "interfaces/login.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {
}  // namespace

frmFind::frmFind()
    : ui::Form("frmFind"),
      Com1(this, "Com1"),
      ComboLoc(this, "ComboLoc"),
      CombDir(this, "CombDir"),
      ChkOption0(this, "ChkOption", 0),
      ChkOption1(this, "ChkOption", 1),
      LabTarget(this, "LabTarget"),
      Label1(this, "Label1"),
      LblLoc(this, "LblLoc"),
      LblOption(this, "LblOption"),
      CmdLoc(this, "CmdLoc"),
      CmdCancel(this, "CmdCancel") {
  SetBorderStyle(3);
  SetWidth(6285);
  SetHeight(2565);
  LabTarget.Move(120, 240, 1185, 180);
  Com1.Move(1290, 180, 3060, 300);
  Label1.Move(120, 600, 1185, 195);
  ComboLoc.Move(1290, 555, 3060, 285);
  LblOption.Move(525, 990, 3630, 495);
  LblLoc.Move(120, 1845, 900, 180);
  CombDir.Move(990, 1785, 1350, 300);
  ChkOption0.Move(2460, 1800, 1455, 270);
  ChkOption1.Move(4365, 1800, 1455, 270);
  CmdLoc.Move(4530, 120, 1485, 360);
  CmdCancel.Move(4530, 585, 1485, 360);
  ChkOption0.SetValue(1);  // whole word at first, as LblOption's text says
  ApplyLanguage();
  OnLoad = [this] { CenterForm(*this); };
  // The typed text survives the refill of the list.
  auto refill = [this] {
    std::string typed = ComboLoc.Text();
    FillValueList();
    ComboLoc.SetText(typed);
  };
  ComboLoc.OnDropDown = refill;
  OnKeyDown = [refill](int& keyCode, int) {
    if (keyCode == ui::kKeyF2) refill();
  };
  Com1.OnClick = [this] { ChooseColumn(); };
  CombDir.OnClick = [this] { CmdLoc.SetEnabled(true); };
  auto options = [this] {
    bool whole = ChkOption0.Value() == 1, cased = ChkOption1.Value() == 1;
    LblOption.SetVisible(whole || cased);
    if (whole && cased) LblOption.SetCaption(GetText("Norv.AA.NorvVouchList.00071"));
    else if (whole) LblOption.SetCaption(GetText("Norv.AA.NorvVouchList.00072"));
    else if (cased) LblOption.SetCaption(GetText("Norv.AA.NorvVouchList.00073"));
  };
  ChkOption0.OnClick = options;
  ChkOption1.OnClick = options;
  CmdLoc.OnClick = [this] {
    int direction = CombDir.ListIndex();
    if (direction == 2) {
      FindNext(false);
    } else if (!FindNext(true) && direction != 1 && grid_) {
      // Direction 0 wraps: the grid goes to the row above the first data row and the search runs
      // down once more.
      grid_->SetRow(grid_->FixedRows() - 1);
      FindNext(true);
    }
  };
  CmdCancel.OnClick = [this] {
    auto& close = Registry().services.closePortalForm;
    if (close)
      close(std::static_pointer_cast<ui::Form>(shared_from_this()), false);
    else
      Unload();
  };
}

void frmFind::ApplyLanguage() {
  std::string lang = G().gLogin ? CurrentLogin().LanguageCode() : "";
  struct Texts {
    const char *target, *content, *dir, *whole, *cased, *next, *cancel, *option;
  };
  Texts t{"Find column:", "Find content:", "Direction:", "Whole word match", "Case sensitive",
          "Find next (&F)", "Cancel (&C)", "Option: match whole word only"};
  if (lang == "en-US")
    t = {"Find column", "Find content", "Direction", "Whole word match", "Case sensitive",
         "Find next (&F)", "Cancel (&C)", "Option: match whole word only"};
  else if (lang == "zh-CN")
    t = {"定位栏目", "定位内容", "方向", "全字匹配", "区分大小写", "定位下一个(&F)", "取消(&C)",
         "选项:全字匹配"};
  else if (lang == "zh-TW")
    t = {"定位欄目", "定位內容", "方向", "全字匹配", "區分大小寫", "定位下一個(&F)", "取消(&C)",
         "選項:全字匹配"};
  LabTarget.SetCaption(t.target);
  Label1.SetCaption(t.content);
  LblLoc.SetCaption(t.dir);
  ChkOption0.SetCaption(t.whole);
  ChkOption1.SetCaption(t.cased);
  CmdLoc.SetCaption(t.next);
  CmdCancel.SetCaption(t.cancel);
  LblOption.SetCaption(t.option);
  CombDir.Clear();
  if (G().gTextService) SetCaption(CurrentTextService().Lookup("Norv.AA.NorvVouchList.FrmLoc.Caption", 0, {}));
  // The order of the keys gives the index that the find button reads as direction: 0, 1, 2.
  // Without a text service the keys themselves are shown.
  for (const char* key : {"Norv.AA.NorvVouchList.00074", "Norv.AA.NorvVouchList.00075",
                          "Norv.AA.NorvVouchList.00076"})
    CombDir.AddItem(G().gTextService ? GetText(key) : key);
  CombDir.SetListIndex(0);
}

void frmFind::SetDestity(ui::FlexGrid* grid) {
  grid_ = grid;
  Com1.Clear();
  if (!grid_) return;
  for (int c = 0; c < grid_->Cols(); ++c) {
    std::string caption = grid_->TextMatrix(0, c);
    // Hidden and unnamed columns are left out, so an index in this list is not a grid column;
    // ChooseColumn therefore looks the column up by its caption.
    if (grid_->ColWidth(c) > 0 && !caption.empty()) Com1.AddItem(caption);
  }
  std::string current = grid_->TextMatrix(0, grid_->Col());
  for (int i = 0; i < Com1.ListCount(); ++i)
    if (Com1.List(i) == current) Com1.SetListIndex(i);
  ChooseColumn();
  // The row above the data: with one fixed row this is row 0, and the first downward search starts
  // at row 1.
  grid_->SetRow(grid_->FixedRows() - 1);
}

void frmFind::ChooseColumn() {
  ComboLoc.SetText("");
  if (!grid_) return;
  int chosen = -1;
  // The leftmost column wins when captions are equal.
  for (int c = 0; c < grid_->Cols() && chosen < 0; ++c)
    if (grid_->TextMatrix(0, c) == Com1.Text()) chosen = c;
  // Choosing the same column again clears the typed text but keeps the list.
  if (chosen != column_) {
    column_ = chosen;
    FillValueList();
  }
}

void frmFind::FillValueList() {
  // Both buttons stay off while the list is filled. The return in the lambda leaves only the
  // lambda, so they come back on in that case too.
  CmdLoc.SetEnabled(false);
  CmdCancel.SetEnabled(false);
  com::Try([&] {
    ComboLoc.Clear();
    if (!grid_ || column_ < 0) return;
    std::set<std::string> seen;
    for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r) {
      std::string text = grid_->TextMatrix(r, column_);
      // Each text is listed once, in the order of its first row: A, B, A gives A, B.
      if (seen.insert(text).second) ComboLoc.AddItem(text);
    }
  });
  CmdLoc.SetEnabled(true);
  CmdCancel.SetEnabled(true);
}

bool frmFind::FindNext(bool downwards) {
  if (!grid_ || column_ < 0) return false;
  SetEnabled(false);
  std::vector<std::string> column;
  // Fixed rows are copied as well, so that an index in the copy is the grid's row number.
  for (int r = 0; r < grid_->Rows(); ++r) column.push_back(grid_->TextMatrix(r, column_));
  long found = FindNextRow(column, grid_->FixedRows(), grid_->Row(), ComboLoc.Text(),
                           ChkOption0.Value() == 1, ChkOption1.Value() == 1, downwards);
  if (found >= 0) com::Try([&] { SelectGridRow(*grid_, found); });
  // Moves the row directly if the call above did not, because the next search starts from the
  // grid's row.
  if (found >= 0 && grid_->Row() != found) grid_->SetRow(static_cast<int>(found));
  SetEnabled(true);
  return found >= 0;
}

void clsCAHelper::ShowFind(ui::FlexGrid& grid) {
  if (grid.Rows() <= grid.FixedRows()) return;
  // Held by a shared pointer, which shared_from_this in the cancel handler needs. The dialog keeps
  // only the address of the grid; the modal Show ends before the caller's reference does.
  auto dialog = std::make_shared<frmFind>();
  dialog->SetDestity(&grid);
  dialog->Show(ui::kModal);
}

}  // namespace ca
