#include "vouchers/lines/frmvofin.h"

#include "common/formhelpers.h"
#include "common/freeitems.h"
#include "common/textutil.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "vouchers/common/kinds.h"

namespace ca {

frmvofin::frmvofin() : Form("frmvofin") {
  SSTab1.SetTabs(9);
  Expose("ShowOk", ShowOk);
  Expose("gExit", gExit);
  Expose("gOpen", gOpen);
  Expose("copernum", copernum);
  Expose("sIDs", sIDs);
  Expose("cAmoID", cAmoID);
  Expose("GRIDshow", [this](std::vector<com::Variant>& args) {
    GRIDshow(args.empty() ? int16_t{0} : com::CInt(args[0]));
    return com::Variant();
  });
  Expose("SetAlign", [this](std::vector<com::Variant>& args) {
    ui::Control* grid = nullptr;
    if (!args.empty() && args[0].IsObject()) grid = dynamic_cast<ui::Control*>(args[0].Obj().get());
    if (!grid && !args.empty()) grid = Find(com::CStr(args[0]));
    if (!grid) com::Raise(13, "", Name());
    SetAlign(*grid);
    return com::Variant();
  });
  Expose("SetCtrlColor", [this] { SetCtrlColor(); });
}

ui::SuperGrid& frmvofin::GridOf(const VoucherKind& kind) {
  auto* grid = dynamic_cast<ui::SuperGrid*>(Find(kind.grid));
  if (!grid) com::Raise(91, "", Name());
  return *grid;
}

ui::SuiteComboBox& frmvofin::ComboByName(const std::string& name) {
  auto* combo = dynamic_cast<ui::SuiteComboBox*>(Find(name));
  if (!combo) com::Raise(91, "", Name());
  return *combo;
}

com::Variant frmvofin::NullToEmpty(com::Variant& value) {
  if (value.IsNull()) value = com::Variant("");
  return value;
}

bool frmvofin::HandleDbError(long number, const std::string& message, const std::string& title) {
  return m_DbErrors.HandleDbError(number, message, title);
}

bool frmvofin::RunStep(const std::function<void()>& step, const std::string& title) {
  return m_DbErrors.RunStep(step, title);
}

void frmvofin::SetCtrlColor() { SetFormStyle(*this); }

void frmvofin::FinishGridLoad(int16_t state) {
  if (state == 1 || state == 2 || state == 4 || state == 5) {
    const VoucherKind* kind = KindByState(state);
    ui::SuiteComboBox& types = ComboByName(kind->voucherTypeCombo);
    // The tab's voucher-type choice runs once more, now allowed to write to the lines.
    types.SetTag("-1");
    if (types.OnSelChange) types.OnSelChange();
    SetFreeItemCols(GridOf(*kind));
  }
  SetCtrlColor();
  Picture1.SetBackColor(ui::kColorButtonFace);
  for (ui::SuperGrid* g : {&SGD1, &SGD2, &SGD4, &SGD5, &SGD7, &SGD8, &JZCHGrid}) g->SetRedraw(true);
}

namespace {

// The list back at the index its Tag recorded; a blank Tag, or one that no longer names an item,
// leaves it as it is.
void FromTag(ui::SuiteComboBox& combo) {
  const std::string tag = text::Trim(combo.Tag());
  if (tag.empty()) return;
  const int index = static_cast<int>(com::Val(com::Variant(tag)));
  if (index >= -1 && index < combo.ListCount()) combo.SetListIndex(index);
}

}  // namespace

void frmvofin::RestoreFilterCombos() {
  SetMousePointer(0);
  const int tab = SSTab1.Tab();
  if (tab == 1) {
    if (text::Trim(Combo4.Tag()).empty())
      SSTab1.SetTab(1);
    else
      FromTag(Combo4);
    return;
  }
  // The tab's department list decides; its second list follows.
  struct Lists {
    int tab;
    ui::SuiteComboBox *department, *second;
  };
  for (const Lists& l : {Lists{0, &Combo1, &Combo11}, Lists{3, &Combo10, &Combo9}, Lists{4, &Combo13, &Combo14},
                         Lists{7, &KITOComboBox4, &KITOComboBox6}}) {
    if (l.tab != tab || text::Trim(l.department->Tag()).empty()) continue;
    FromTag(*l.department);
    FromTag(*l.second);
  }
}

}  // namespace ca
