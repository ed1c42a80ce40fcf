// The options dialog's editors: the check boxes with the controls that depend on them, the
// in-use guards of scrap and outsourced operations, the digit boxes, the moves between the lists
// of the material and labour tabs, and the wage category with its allocation items. They change
// the dialog only; the save writes what they leave.
#include <cmath>
#include <limits>
#include <string>

#include "common/options.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/services.h"
#include "options/frmproperty.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

// Where a move button takes its entries from and puts them, and whether it moves all of them.
struct Transfer {
  ui::ListBox* from;
  iface::KeyedCollectionPtr* fromItems;
  ui::ListBox* to;
  iface::KeyedCollectionPtr* toItems;
  bool all;
};

// Adds the entry to the target unless it holds the key already: an entry stands in one list of
// its tab only, so a duplicate would only show it twice.
void Receive(const iface::KeyedItemPtr& item, ui::ListBox& to, iface::KeyedCollectionPtr& toItems) {
  if (!toItems) toItems = iface::Make(iface::Services().keyedCollection, "KeyedCollection");
  if (toItems->Exists(item->Key())) return;
  to.AddItem(item->Name());
  toItems->Add(item->Key(), item->Name(), item->Key(), com::Variant(""));
}

// False when nothing could move: a one-entry button on an empty list.
bool MoveEntries(const Transfer& t) {
  ui::ListBox& from = *t.from;
  iface::KeyedCollectionPtr& items = *t.fromItems;
  if (t.all) {
    for (long i = 1; items && i <= items->Count(); ++i) Receive(items->ItemAt(i), *t.to, *t.toItems);
    if (items) items->Clear();
    from.Clear();
    return true;
  }
  if (!items || items->Count() == 0) return false;
  if (from.ListIndex() < 0) {
    if (from.ListCount() == 0) return false;
    from.SetListIndex(0);
  }
  const int i = from.ListIndex() + 1;
  if (i > items->Count()) return false;
  auto item = items->ItemAt(i);
  from.RemoveItem(i - 1);
  Receive(item, *t.to, *t.toItems);
  items->Remove(item->Key());
  from.SetListIndex(from.ListCount() >= i ? i - 1 : -1);
  return true;
}

}  // namespace

void frmProperty::FillReworkTypes() {
  cboReworkOutType.Clear();
  if (lstAsMtl.ListCount() == 0) return;
  cboReworkOutType.AddItem("");
  for (int i = 0; i < lstAsMtl.ListCount(); ++i) cboReworkOutType.AddItem(lstAsMtl.List(i));
}

void frmProperty::cmdOperate_Click(int16_t Index) {
  if (Index < 0 || Index > 15) return;
  CodeScope scope(*this);
  ui::ListBox* lists[] = {&lstOutType, &lstAsMtl, &lstInType, &lstAsProd, &OtherOutType, &lstOutType,
                          &OtherInType, &lstInType};
  iface::KeyedCollectionPtr* items[] = {&m_colOutType, &m_colAsMtl, &m_colInType, &m_colAsProd,
                                        &m_colOtherOutType, &m_colOutType, &m_colOtherInType, &m_colInType};
  // Each pair of buttons moves out of one list into the list paired with it; buttons 0-7 move one
  // entry at even and all at odd indexes, buttons 8-15 the reverse.
  const int targets[] = {1, 0, 3, 2, 5, 4, 7, 6};
  const int pair = Index / 2;
  const bool odd = Index % 2 == 1;
  const Transfer t{lists[pair], items[pair], lists[targets[pair]], items[targets[pair]], Index < 8 ? odd : !odd};
  if (!MoveEntries(t)) return;
  if (Index <= 2) FillReworkTypes();
  if (Index == 3) cboReworkOutType.Clear();
  RefreshMaterialButtons();
  SetDirty();
}

void frmProperty::cmdToManu_Click(int16_t Index) { MoveLabour(Index, lstAsManu, m_colAsManu); }

void frmProperty::cmdToMp_Click(int16_t Index) { MoveLabour(Index, lstAsMp, m_colAsMp); }

// Buttons 0 and 1 move one or all unassigned categories into the list, 2 and 3 back; nothing
// moves unless the labour costs come from payroll.
void frmProperty::MoveLabour(int16_t Index, ui::ListBox& list, iface::KeyedCollectionPtr& items) {
  if (Index < 0 || Index > 3 || !lstMpType.Enabled()) return;
  CodeScope scope(*this);
  const bool all = Index % 2 == 1;
  const Transfer t = Index < 2 ? Transfer{&lstMpType, &m_colMpType, &list, &items, all}
                               : Transfer{&list, &items, &lstMpType, &m_colMpType, all};
  if (!MoveEntries(t)) return;
  RefreshLabourButtons();
  SetDirty();
}

void frmProperty::chkGXCP_Click() { SetDirty(); }
void frmProperty::chkCaldifOnClosed_Click() { SetDirty(); }
void frmProperty::chkLProAllocPublic_Click() { SetDirty(); }
void frmProperty::chkUseNewReport_Click() { SetDirty(); }

void frmProperty::chkSCZZ_Click() {
  CodeScope scope(*this);
  const bool ticked = chkSCZZ.Value() == 1;
  bool byMaterial = true;
  if (ticked) {
    optMethod[1].SetEnabled(false);
    optMethod[2].SetEnabled(false);
    chkGXCP.SetEnabled(m_bFCInUse);
    chkFZJL.SetEnabled(true);
  } else {
    if (!m_bAccInfoAvailable) {
      optMethod[1].SetEnabled(true);
      optMethod[2].SetEnabled(true);
    }
    chkGXCP.SetEnabled(false);
    chkGXCP.SetValue(0);
    chkFZJL.SetEnabled(true);
    if (m_iCalMode == 0) {
      cboReworkOutType.SetEnabled(false);
      cboReworkOutType.SetText("");
      byMaterial = false;
    }
  }
  if (byMaterial) {
    if (optMaterial[1].Value()) {
      optMaterial_Click(1);
    } else {
      cboReworkOutType.SetText("");
      cboReworkOutType.SetEnabled(false);
    }
  }
  // Outsourced operations are costed with manufacturing data once outsourcing is started.
  if (ticked && IsSysStarted("HY")) {
    chkCountOM.SetValue(1);
    chkNoDetails[1].SetValue(0);
  } else {
    chkCountOM.SetValue(0);
  }
  SetDirty();
}

void frmProperty::chkFZJL_Click() {
  CodeScope scope(*this);
  RefreshMethodChecks();
  const bool assist = chkFZJL.Value() == 1;
  lblUnit.SetEnabled(assist);
  optUnit[0].SetEnabled(assist);
  optUnit[1].SetEnabled(assist);
  SetDirty();
}

// The piece-rate rows go only with a save that keeps the box unticked, inside its transaction:
// unticking and then cancelling loses nothing.
void frmProperty::chkJJGZ_Click() {
  SetDirty();
  if (chkJJGZ.Value() == 0) m_bPieceRateDropped = true;
}

void frmProperty::chkNoDetails_Click(int16_t Index) {
  // Once confirmed, the choice is fixed (the loader locks both boxes).
  if (m_bAccInfoAvailable || Index < 0 || Index > 1) return;
  CodeScope scope(*this);
  auto& g = G();
  if (Index == 0) {
    if (chkWaste.Value() == 1) chkNoDetails[0].SetValue(0);
    if (chkNoDetails[0].Value() == 1) {
      m_bNoManuDetails = true;
      cmdToManu_Click(3);
      for (auto& b : cmdToManu) b->SetEnabled(false);
      for (auto& d : optDepre) {
        d->SetValue(false);
        d->SetEnabled(false);
      }
      lstAsManu.SetEnabled(false);
      lstAsManu.SetListIndex(-1);
      Label3.SetEnabled(false);
      chkWaste.SetEnabled(false);
    } else {
      m_bNoManuDetails = false;
      for (auto& b : cmdToManu) b->SetEnabled(true);
      RefreshLabourButtons();
      optDepre[0].SetEnabled(true);
      if (m_iDeprSrc >= 0 && m_iDeprSrc <= 2) optDepre[m_iDeprSrc].SetValue(true);
      optDepre[1].SetEnabled(g.gFAInUse);
      optDepre[2].SetEnabled(g.gGLInUse);
      Label3.SetEnabled(true);
      lstAsManu.SetEnabled(true);
      if (lstAsManu.ListCount() > 0) lstAsManu.SetListIndex(0);
      chkWaste.SetEnabled(true);
    }
  } else {
    if (chkCountOM.Value() == 1) chkNoDetails[1].SetValue(0);
    m_bNoOthersDetails = chkNoDetails[1].Value() == 1;
  }
  SetDirty();
}

bool frmProperty::RefusedUntick(ui::CheckBox& box, bool stored, const char* type, const char* nameKey) {
  if (box.Value() != 0 || !stored || !IsSpecialCostItemUsed(type, box.Caption())) return false;
  const std::string item = GetText(nameKey) + " ( 0 )";
  LangMsgBox(CurrentTextService().Lookup("Norv.ca.tekvar.frmdefdetails.04004", 1, {com::Variant(item)}),
             vbInformation, "");
  box.SetValue(1);
  return true;
}

void frmProperty::chkWaste_Click() {
  CodeScope scope(*this);
  if (RefusedUntick(chkWaste, m_bWasteStored, "3", "Norv.ca.tekvar.Norv71.00029")) return;
  // Scrap and overhead without details exclude each other: the box ticked second goes back.
  if (chkWaste.Value() == 1 && chkNoDetails[0].Value() == 1) chkWaste.SetValue(0);
  SetDirty();
}

void frmProperty::chkCountOM_Click() {
  CodeScope scope(*this);
  if (RefusedUntick(chkCountOM, m_bCountOMStored, "4", "Norv.ca.tekvar.Norv71.00030")) return;
  if (chkCountOM.Value() == 1 && chkNoDetails[1].Value() == 1) chkCountOM.SetValue(0);
  SetDirty();
}

// Only a whole number other than the digits in force is a change; the text itself is checked by
// leaving the box and by the save.
void frmProperty::edDigits_Validate(int16_t Index, bool&) {
  if (Index < 0 || Index > 1) return;
  const com::Variant text(edDigits[Index].Text());
  if (!com::IsNumeric(text)) return;
  double n = 0;
  if (com::Try([&] { n = text.ToDouble(); })) return;
  const double whole = std::nearbyint(n);  // halves to even, as the conversion to a whole number
  const int16_t inForce = Index == 0 ? G().gCurrencyDigits : G().gQuantityDigits;
  if (whole < std::numeric_limits<int16_t>::min() || whole > std::numeric_limits<int16_t>::max() ||
      static_cast<int16_t>(whole) != inForce)
    SetDirty();
}

void frmProperty::edDigits_LostFocus(int16_t Index) {
  if (Index < 0 || Index > 1) return;
  CodeScope scope(*this);
  CorrectDigits(Index);
}

void frmProperty::CorrectDigits(int16_t Index) {
  auto& box = edDigits[Index];
  if (text::Trim(box.Text()).empty()) box.SetText(Index == 0 ? "4" : "2");
  const double n = com::Val(com::Variant(box.Text()));
  if (n > 8) {
    box.SetText("8");
  } else if (n < 0) {
    box.SetText("0");
  }
}

iface::KeyedCollectionPtr frmProperty::WageItems(const std::string& key) const {
  if (key.empty() || !m_colWageType || !m_colWageType->Exists(key)) return nullptr;
  return std::dynamic_pointer_cast<iface::KeyedCollection>(m_colWageType->Item(key)->Value().Obj());
}

void frmProperty::KeepWageTicks(const iface::KeyedCollectionPtr& items) {
  if (!items) return;
  for (int row = 0; row < lstScotType.ListCount(); ++row) {
    const std::string key = std::to_string(lstScotType.ItemData(row));
    if (items->Exists(key)) items->Item(key)->SetValue(com::Variant(lstScotType.Selected(row)));
  }
}

// An item never ticked has no value yet.
bool frmProperty::Ticked(const iface::KeyedItemPtr& item) {
  const com::Variant v = item->Value();
  return !v.IsEmpty() && !v.IsNull() && v.ToBool();
}

// Each category keeps its ticks while the dialog is open. The stored list of ticked items is
// taken over once, into the stored category shown at the first selection; the options table is
// written by the save alone, so that opening and cancelling changes nothing.
void frmProperty::cboWageType_Click() {
  CodeScope scope(*this);
  if (auto shown = WageItems(m_cGZGradeID)) {
    if (!m_cGZFTNum.empty()) {
      size_t start = 0;
      for (;;) {
        const size_t comma = m_cGZFTNum.find(',', start);
        const std::string key = m_cGZFTNum.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (shown->Exists(key)) shown->Item(key)->SetValue(com::Variant(true));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      KeepWageTicks(shown);
    }
  }
  // Keys the first category shown does not hold belong to no category offered: they are dropped.
  m_cGZFTNum.clear();
  lstScotType.Clear();
  const int chosen = cboWageType.ListIndex();
  m_cGZGradeID = chosen >= 0 && chosen < static_cast<int>(m_cboWageKeys.size()) ? m_cboWageKeys[chosen] : "";
  if (auto items = WageItems(m_cGZGradeID)) {
    for (long i = 1; i <= items->Count(); ++i) {
      auto item = items->ItemAt(i);
      lstScotType.AddItem(item->Name());
      lstScotType.SetItemData(lstScotType.NewIndex(), com::Variant(item->Key()).ToLong());
      if (Ticked(item)) lstScotType.SetSelected(lstScotType.NewIndex(), true);
    }
  }
  SetDirty();
}

}  // namespace ca
