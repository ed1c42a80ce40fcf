// The options dialog: its controls, captions and the handlers of the source and other options.
#include "options/frmproperty.h"

#include <functional>
#include <string>

#include "common/formhelpers.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/variant.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

// Empties the list and shows every item of the collection, in its order.
void FillList(ui::ListControl& list, const iface::KeyedCollectionPtr& items) {
  // Cleared before the null check, so a missing collection shows as an empty list and not as the
  // previous content.
  list.Clear();
  if (!items) return;
  // The collection counts from 1. The list receives names alone; the keys stay in the collection.
  for (long i = 1; i <= items->Count(); ++i) list.AddItem(items->ItemAt(i)->Name());
}

// Empties the collection itself and leaves the pointer set, so another holder of the same
// collection sees it empty too.
void ClearCollection(iface::KeyedCollectionPtr& items) {
  if (items) items->Clear();
}

}  // namespace

// Builds the dialog without reading an option: first the containers, then the fixed captions and
// the layout, and last the handlers, so that nothing changed during the set-up reaches them. The
// handlers wrapped in User are for the user's own actions; a CodeScope marks changes made by code,
// and a UserScope lets a handler run from code after all.
frmProperty::frmProperty() : Form("frmProperty") {
  // Pages and containers. Each radio group sits in a container of its own, so that selecting a
  // button clears only its own group.
  sstbProp.SetTabs(7);
  // Page 0 has no source box, so box i belongs to page i + 1: material is box 0 on page 1, labour
  // box 1 on page 2.
  for (int i = 0; i < 5; ++i) picProperty[i].SetContainer(&sstbProp, i + 1);
  lblDirection[0].SetContainer(&sstbProp, 0);
  lblMode.SetContainer(&sstbProp, 0);
  for (auto& o : optMode) o->SetContainer(&sstbProp, 0);
  fraMethod.SetContainer(&sstbProp, 0);
  for (auto& o : optMethod) o->SetContainer(&fraMethod);
  chkSCZZ.SetContainer(&fraMethod);
  chkGXCP.SetContainer(&fraMethod);
  chkFZJL.SetContainer(&fraMethod);
  sgdMethod.SetContainer(&sstbProp, 0);
  fraPrecision.SetContainer(&sstbProp, 0);
  for (int i = 0; i < 2; ++i) {
    lblDigits[i].SetContainer(&fraPrecision);
    edDigits[i].SetContainer(&fraPrecision);
    updDigits[i].SetContainer(&fraPrecision);
    // The buddy ties the arrows to their edit field, so that they step the number shown there, up
    // to 8.
    updDigits[i].SetBuddyControl(&edDigits[i]);
    updDigits[i].SetMax(8);
  }
  for (auto& o : optMaterial) o->SetContainer(&picProperty[0]);
  // Labels, lists and combos share the base ui::Control, so one loop can place them. A new control
  // of this page belongs in the array, or it gets no container.
  ui::Control* material[] = {&Label18, &OtherOutType, &Label19, &OtherInType, &Label1, &lstOutType,
                             &Label2, &lstAsMtl, &Label8, &lstInType, &Label9, &lstAsProd,
                             &lblRework, &cboReworkOutType, &KITOLabel1, &lblDirection[1]};
  for (auto* c : material) c->SetContainer(&sstbProp, 1);
  for (auto& b : cmdOperate) b->SetContainer(&sstbProp, 1);
  for (auto& o : optManpower) o->SetContainer(&picProperty[1]);
  ui::Control* labour[] = {&Label6, &cboWageType, &Label7, &lstScotType, &Label3, &lstAsManu, &Label4,
                           &lstMpType, &Label5, &lstAsMp, &chkJJGZ, &lblDirection[2]};
  for (auto* c : labour) c->SetContainer(&sstbProp, 2);
  for (auto& b : cmdToManu) b->SetContainer(&sstbProp, 2);
  for (auto& b : cmdToMp) b->SetContainer(&sstbProp, 2);
  // Style 1 gives the rows check boxes; their ticks arrive in lstScotType_ItemCheck.
  lstScotType.SetStyle(1);
  for (auto& o : optManu) o->SetContainer(&picProperty[2]);
  chkNoDetails[0].SetContainer(&sstbProp, 3);
  chkWaste.SetContainer(&sstbProp, 3);
  lblDirection[3].SetContainer(&sstbProp, 3);
  for (auto& o : optDepre) o->SetContainer(&picProperty[3]);
  lblDirection[4].SetContainer(&sstbProp, 4);
  for (auto& o : optOthers) o->SetContainer(&picProperty[4]);
  chkNoDetails[1].SetContainer(&sstbProp, 5);
  lblDirection[5].SetContainer(&sstbProp, 5);
  ui::Control* further[] = {&chkUseNewReport, &chkCountOM, &lblUnit, &chkCspCreateBom,
                            &chkLProAllocPublic, &fraDirection[0]};
  for (auto* c : further) c->SetContainer(&sstbProp, 6);
  for (auto& o : optUnit) o->SetContainer(&sstbProp, 6);
  // Nested containers: the choice buttons lie in CyFtframe, which lies in fraDirection[0] on page
  // 6. Layout gives their positions relative to the inner frame.
  CyFtframe.SetContainer(&fraDirection[0]);
  CYFTMLabel.SetContainer(&CyFtframe);
  for (auto& o : CYFTOpt) o->SetContainer(&CyFtframe);
  chkCaldifOnClosed.SetContainer(&fraDirection[0]);
  txtIssue.SetContainer(&picIssue);
  cmdYes.SetContainer(&picIssue);
  cmdNo.SetContainer(&picIssue);
  // The panel covers the same rectangle as the tab control, so it stays hidden until a
  // confirmation is due.
  picIssue.SetVisible(false);
  cmdApply.SetVisible(false);
  // The enabled state of this button doubles as the mark that something was changed; SetDirty sets
  // it.
  cmdApply.SetEnabled(false);

  // The captions come from their keys at load, in the login's language.
  // The difference handling has two choices; the third button of the group offers none of its
  // own and is never shown.
  CYFTOpt[2].SetVisible(false);
  // Four columns of four buttons. 0 to 3 stand between lstOutType and lstAsMtl, 4 to 7 between
  // lstInType and lstAsProd, 8 to 11 and 12 to 15 between the two "Other" lists and their
  // neighbours. The last eight start with the double arrow, so the same offset does not mean the
  // same move in both halves. The click handler gets the index alone, so the order here must agree
  // with it.
  const char* operate[] = {">", ">>", "<", "<<", ">", ">>", "<", "<<",
                           ">>", ">", "<<", "<", ">>", ">", "<<", "<"};
  for (int i = 0; i < 16; ++i) cmdOperate[i].SetCaption(operate[i]);
  // lstMpType stands in the middle: lstAsManu is on its left, so the first arrow there points
  // left, and lstAsMp is on its right, so the first arrow there points right.
  const char* toManu[] = {"<", "<<", ">", ">>"};
  const char* toMp[] = {">", ">>", "<", "<<"};
  for (int i = 0; i < 4; ++i) {
    cmdToManu[i].SetCaption(toManu[i]);
    cmdToMp[i].SetCaption(toMp[i]);
  }

  // Runs after the containers are set, because the coordinates it gives count from each control's
  // container.
  Layout();

  // Handlers.
  OnResize = [this] { Form_Resize(); };
  // Load, unload, resize and the change of page are not wrapped in User: they have to run when
  // code causes them as well.
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  sstbProp.OnClick = [this](int previousTab) { sstbProp_Click(previousTab); };
  // Each puts the same handler on every button of the group and passes the button's index, which
  // the click methods take as int16_t.
  optMaterial.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optMaterial_Click(static_cast<int16_t>(i)); }));
  optManpower.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optManpower_Click(static_cast<int16_t>(i)); }));
  optMethod.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optMethod_Click(static_cast<int16_t>(i)); }));
  optMode.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optMode_Click(static_cast<int16_t>(i)); }));
  optManu.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optManu_Click(static_cast<int16_t>(i)); }));
  optDepre.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optDepre_Click(static_cast<int16_t>(i)); }));
  optOthers.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optOthers_Click(static_cast<int16_t>(i)); }));
  optUnit.Each(&ui::SuiteRadio::OnClick, User([this](int i) { optUnit_Click(static_cast<int16_t>(i)); }));
  lstScotType.OnClick = User([this] { lstScotType_Click(); });
  lstScotType.OnItemCheck = User([this](int item) { lstScotType_ItemCheck(item); });
  chkCspCreateBom.OnClick = User([this] { chkCspCreateBom_Click(); });
  cboReworkOutType.OnSelChange = User([this] { cboReworkOutType_Click(); });
  cboWageType.OnSelChange = User([this] { cboWageType_Click(); });
  chkSCZZ.OnClick = User([this] { chkSCZZ_Click(); });
  chkGXCP.OnClick = User([this] { chkGXCP_Click(); });
  chkFZJL.OnClick = User([this] { chkFZJL_Click(); });
  chkJJGZ.OnClick = User([this] { chkJJGZ_Click(); });
  chkNoDetails.Each(&ui::SuiteCheckBox::OnClick, User([this](int i) { chkNoDetails_Click(static_cast<int16_t>(i)); }));
  chkWaste.OnClick = User([this] { chkWaste_Click(); });
  chkCountOM.OnClick = User([this] { chkCountOM_Click(); });
  chkCaldifOnClosed.OnClick = User([this] { chkCaldifOnClosed_Click(); });
  chkLProAllocPublic.OnClick = User([this] { chkLProAllocPublic_Click(); });
  chkUseNewReport.OnClick = User([this] { chkUseNewReport_Click(); });
  edDigits.Each(&ui::SuiteEdit::OnValidate,
                User([this](int i, bool& cancel) { edDigits_Validate(static_cast<int16_t>(i), cancel); }));
  edDigits.Each(&ui::SuiteEdit::OnLostFocus, User([this](int i) { edDigits_LostFocus(static_cast<int16_t>(i)); }));
  cmdOperate.Each(&ui::SuiteCommandButton::OnClick, User([this](int i) { cmdOperate_Click(static_cast<int16_t>(i)); }));
  cmdToManu.Each(&ui::SuiteCommandButton::OnClick, User([this](int i) { cmdToManu_Click(static_cast<int16_t>(i)); }));
  cmdToMp.Each(&ui::SuiteCommandButton::OnClick, User([this](int i) { cmdToMp_Click(static_cast<int16_t>(i)); }));
  OnLoad = [this] { Form_Load(); };
  Command1.OnClick = User([this] { Command1_Click(); });
  cmdOk.OnClick = User([this] { cmdOk_Click(); });
  cmdYes.OnClick = User([this] { cmdYes_Click(); });
  cmdNo.OnClick = User([this] { cmdNo_Click(); });
  cmdCancel.OnClick = User([this] { cmdCancel_Click(); });
  cmdHelp.OnClick = User([this] { cmdHelp_Click(); });
  cmdApply.OnClick = User([this] { cmdApply_Click(); });
  // A pick in the grid: a press on a fixed cell leaves the current cell where it was, so only a
  // press on a mark cell reaches the handler with the picked cell current.
  sgdMethod.OnAfterClick = User([this] {
    if (sgdMethod.MouseRow() != sgdMethod.Row() || sgdMethod.MouseCol() != sgdMethod.Col()) return;
    sgdMethod_Click();
  });
  sgdMethod.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
    sgdMethod_CellDataCheck(text, result, row, col);
  };
}

void frmProperty::SetDirty() {
  // The check spares the button a repeated setting; after the first change further ones have no
  // effect here.
  if (!cmdApply.Enabled()) cmdApply.SetEnabled(true);
}

void frmProperty::LoadCaptions() {
  const std::string form = "Norv.CA.tekvar.frmProperty.";
  const std::string tab = form + "sstbProp.";
  // The manual-entry and the general-ledger buttons of every cost source share the labour texts.
  const std::string manual = tab + "picProperty_1.optManpower_0.Caption";
  const std::string ledger = tab + "picProperty_1.optManpower_2.Caption";
  // `set` takes a full text key, while `own` completes a path below the tab control. For
  // optMethod[2] the path "fraMethod.optMethod_2" becomes
  // "Norv.CA.tekvar.frmProperty.sstbProp.fraMethod.optMethod_2.Caption". The control is a template
  // parameter, so the caption is set on its own type.
  auto set = [](auto& control, const std::string& key) { control.SetCaption(GetText(key)); };
  auto title = [this](int page, const std::string& key) { sstbProp.SetTabCaption(page, GetText(key)); };
  auto own = [&](auto& control, const std::string& path) { set(control, tab + path + ".Caption"); };

  KITOFrmCaptionMgr.SetCaption(GetText(form + "Caption"));
  title(0, tab + "Index_0");
  for (int i = 0; i < 4; ++i) own(optMethod[i], "fraMethod.optMethod_" + std::to_string(i));
  own(chkSCZZ, "fraMethod.chkSCZZ");
  own(chkGXCP, "fraMethod.chkGXCP");
  own(chkFZJL, "fraMethod.chkFZJL");
  own(fraPrecision, "fraPrecision");
  own(lblDigits[0], "fraPrecision.lblDigits_0");
  own(lblDigits[1], "fraPrecision.lblDigits_1");
  set(lblUnit, "Norv.ca.tekvar.Norv71.00001");
  set(optUnit[0], "Norv.ca.tekvar.Norv71.00002");
  set(optUnit[1], "Norv.ca.tekvar.Norv71.00003");
  set(lblMode, "Norv.ca.tekvar.Norv72.00077");
  set(optMode[0], "Norv.ca.tekvar.frmdefration.00593");
  set(optMode[1], "Norv.ca.tekvar.frmdefration.00594");
  title(1, tab + "Index_1");
  own(optMaterial[0], "optMaterial_0");
  own(optMaterial[1], "optMaterial_1");
  own(Label1, "Label1");
  own(Label2, "Label2");
  own(Label8, "Label8");
  own(Label9, "Label9");
  title(2, tab + "Index_2");
  for (int i = 0; i < 3; ++i) own(optManpower[i], "picProperty_1.optManpower_" + std::to_string(i));
  own(Label6, "Label6");
  own(Label7, "Label7");
  own(Label3, "Label3");
  own(Label4, "Label4");
  own(Label5, "Label5");
  set(chkJJGZ, "Norv.ca.tekvar.NorvCostProject.pelkor.00066");
  title(3, tab + "Index_3");
  set(optManu[0], manual);
  set(optManu[1], ledger);
  own(chkNoDetails[0], "chkNoDetails_0");
  set(chkWaste, "Norv.ca.tekvar.Norv71.00004");
  title(4, tab + "Index_4");
  set(optDepre[0], manual);
  own(optDepre[1], "picProperty_3.optDepre_1");
  set(optDepre[2], ledger);
  title(5, tab + "Index_5");
  // The same choice has different indexes in different groups: the ledger is 1 in optManu but 2 in
  // optManpower, optDepre and here, and manual entry is 1 here but 0 in those three. The source
  // fields keep the plain index, so a number from one group must not be compared with one from
  // another.
  own(optOthers[0], "picProperty_4.optOthers_0");
  set(optOthers[1], manual);
  set(optOthers[2], ledger);
  own(chkNoDetails[1], "chkNoDetails_1");
  title(6, "Norv.ca.tekvar.Norv71.00005");
  set(chkUseNewReport, "Norv.ca.tekvar.Norv71.00006");
  set(chkCountOM, "Norv.ca.tekvar.Norv71.00028");
  set(Command1, form + "Command1.Caption");
  set(cmdApply, "Norv.CA.tekvar.frmDefUserTools.cmdApply.Caption");
  set(cmdOk, "Norv.CA.tekvar.frmConsultDept.cmdOk.Caption");
  set(cmdYes, form + "cmdYes.Caption");
  set(cmdCancel, "Norv.CA.tekvar.frmConsultDept.cmdCancel.Caption");
  set(cmdNo, form + "cmdNo.Caption");
  set(cmdHelp, "Norv.CA.tekvar.frmOtherDetails.cmdHelp.Caption");
  set(lblRework, "Norv.ca.tekvar.Norv71.00072");
  set(chkCspCreateBom, "Norv.ca.tekvar.frmproperty.03222");
  own(fraMethod, "fraMethod");
  for (int i = 1; i <= 5; ++i) own(lblDirection[i], "lblDirection_" + std::to_string(i));
  own(Label18, "Label18");
  own(Label19, "Label19");
  own(KITOLabel1, "KITOLabel1");
  own(chkLProAllocPublic, "chkLProAllocPublic");
  own(fraDirection[0], "fraDirection_0");
  own(CYFTMLabel, "fraDirection_0.CyFtframe.CYFTMLabel");
  // The hidden third button repeats the first one's text.
  own(CYFTOpt[0], "fraDirection_0.CyFtframe.CYFTOpt_0");
  own(CYFTOpt[1], "fraDirection_0.CyFtframe.CYFTOpt_1");
  own(CYFTOpt[2], "fraDirection_0.CyFtframe.CYFTOpt_0");
  own(chkCaldifOnClosed, "fraDirection_0.chkCaldifOnClosed");
  SetFormFont(*this);
  SetTabPictures(*this);
}

// Switches the material page between no lists (0) and the lists of the outgoing and incoming types
// (1). The collections stay untouched in both cases, so going to 0 and back to 1 shows the same
// items again.
void frmProperty::optMaterial_Click(int16_t Index) {
  // Without it, filling the combo and setting its text further down could count as the user's pick
  // and set m_bReworkChosen through cboReworkOutType_Click.
  CodeScope scope(*this);
  ui::ListBox* lists[] = {&lstOutType, &lstAsMtl, &OtherOutType, &OtherInType, &lstInType, &lstAsProd};
  ui::Label* captions[] = {&Label1, &Label2, &Label8, &Label9};
  if (Index == 0) {
    for (auto* list : lists) {
      list->Clear();
      list->SetEnabled(false);
    }
    for (int i = 0; i <= 7; ++i) cmdOperate[i].SetEnabled(false);
    for (auto* label : captions) label->SetEnabled(false);
    cboReworkOutType.Clear();
    cboReworkOutType.SetEnabled(false);
    lblRework.SetEnabled(false);
  } else if (Index == 1) {
    // Pairs each list with the collection that feeds it. A collection that is not there yet leaves
    // its list enabled and empty.
    const std::pair<ui::ListBox*, iface::KeyedCollectionPtr> filled[] = {
        {&OtherOutType, m_colOtherOutType}, {&OtherInType, m_colOtherInType},
        {&lstOutType, m_colOutType},        {&lstAsMtl, m_colAsMtl},
        {&lstInType, m_colInType},          {&lstAsProd, m_colAsProd}};
    for (const auto& [list, items] : filled) {
      list->Clear();
      list->SetEnabled(true);
      FillList(*list, items);
    }
    for (int i = 0; i <= 7; ++i) cmdOperate[i].SetEnabled(true);
    for (auto* label : captions) label->SetEnabled(true);
    // In uniform mode (0) the rework type is offered only with chkSCZZ ticked; in the mode per
    // cost centre (1) the tick does not matter. Both values are read here, so code that calls this
    // handler has to set them first.
    const bool offered = (chkSCZZ.Value() == 1 && m_iCalMode == 0) || m_iCalMode == 1;
    if (offered) {
      lblRework.SetEnabled(true);
      cboReworkOutType.SetEnabled(true);
      // Filled before the stored choice is looked up, so the text set below replaces whatever the
      // filling left in the combo.
      FillReworkTypes();
      auto rs = CurrentSuiteDb().Query("select * from accinformation where csysid='ca' And cID = 8717");
      if (!rs->Eof()) {
        com::Variant stored = rs->Fields("cValue").Value();
        // A Null value is treated like an empty one, and both clear the combo's text.
        const std::string code = stored.IsNull() ? std::string() : stored.ToString();
        if (code.empty()) {
          cboReworkOutType.SetText("");
        } else if (m_colAsMtl) {
          // The table stores a code, the combo shows names, so the code is looked up among the
          // assigned material types. A code that is no longer assigned matches nothing, and the
          // text stays as FillReworkTypes left it.
          for (long i = 1; i <= m_colAsMtl->Count(); ++i) {
            auto item = m_colAsMtl->ItemAt(i);
            if (item->Key() == code) cboReworkOutType.SetText(item->Name());
          }
        }
      }
      rs->Close();
    } else {
      cboReworkOutType.SetEnabled(false);
    }
  }
  m_iMaterialSrc = Index;
  // Runs on calls from code as well, so such a call leaves cmdApply enabled.
  SetDirty();
}

// Labour has lists for source 1 alone; 0 and 2 empty and lock the page in the same way. As with
// material, the collections keep the items while the lists are empty.
void frmProperty::optManpower_Click(int16_t Index) {
  CodeScope scope(*this);
  // Reads the button and not Index, so code that calls this directly has to select the button
  // beforehand. Piece-rate wages need source 1 and m_bPRInUse together.
  chkJJGZ.SetEnabled(optManpower[1].Value() && m_bPRInUse);
  if (Index == 1) {
    // The enabled state of lstMpType tells whether the page is already open. A second click on
    // source 1 therefore refills nothing and keeps the selections, and the same test below spares
    // a locked page a second clearing. This list must be switched together with the rest of the
    // page.
    if (!lstMpType.Enabled()) {
      const std::pair<ui::ListBox*, iface::KeyedCollectionPtr> filled[] = {
          {&lstMpType, m_colMpType}, {&lstAsManu, m_colAsManu}, {&lstAsMp, m_colAsMp}};
      for (const auto& [list, items] : filled) {
        list->SetEnabled(true);
        FillList(*list, items);
        // The first row is selected only if there is one, as index 0 does not exist in an empty
        // list.
        if (list->ListCount() > 0) list->SetListIndex(0);
      }
      lstScotType.SetEnabled(true);
      lstScotType.Clear();
      cboWageType.SetEnabled(true);
      cboWageType.Clear();
      // Entry i of this vector is the key of row i in the combo. The two are emptied and filled
      // together; a row added to one alone would shift the rows after it onto wrong keys.
      m_cboWageKeys.clear();
      if (m_colWageType) {
        for (long i = 1; i <= m_colWageType->Count(); ++i) {
          auto item = m_colWageType->ItemAt(i);
          cboWageType.AddItem(item->Name());
          // The item data holds the key as a number, where "01" and "1" would both become 1. The
          // vector keeps the text, and the search for the stored category below uses that.
          cboWageType.SetItemData(cboWageType.NewIndex(), com::Variant(item->Key()).ToLong());
          m_cboWageKeys.push_back(item->Key());
        }
      }
      if (cboWageType.ListCount() > 0) {
        // The one choice made by code that runs the combo's own handler: the stored category,
        // found by its own key, else the first.
        int stored = 0;
        // With the keys "1", "2", "5" and the stored category "5" the result is 2. An empty or
        // unknown category leaves 0, the first row.
        for (size_t i = 0; i < m_cboWageKeys.size(); ++i)
          if (!m_cGZGradeID.empty() && m_cboWageKeys[i] == m_cGZGradeID) stored = static_cast<int>(i);
        UserScope user(*this);
        cboWageType.SetListIndex(stored);
      }
      // Label3 heads the lstAsManu list and stays off while chkNoDetails[0] is ticked; the other
      // labels do not depend on that box.
      if (chkNoDetails[0].Value() == 0) Label3.SetEnabled(true);
      for (ui::Label* label : {&Label4, &Label5, &Label6, &Label7}) label->SetEnabled(true);
      RefreshLabourButtons();
    }
  } else if (Index == 0 || Index == 2) {
    if (lstMpType.Enabled()) {
      for (int i = 0; i <= 3; ++i) {
        cmdToMp[i].SetEnabled(false);
        cmdToManu[i].SetEnabled(false);
      }
      // The list type is spelled out because the lists and the combo have different types and meet
      // only in their base ui::ListControl.
      for (ui::ListControl* list : std::initializer_list<ui::ListControl*>{
               &lstMpType, &lstAsManu, &lstAsMp, &lstScotType, &cboWageType}) {
        list->Clear();
        list->SetEnabled(false);
      }
      for (ui::Label* label : {&Label3, &Label4, &Label5, &Label6, &Label7}) label->SetEnabled(false);
    }
  }
  m_iPersonSrc = Index;
  SetDirty();
}

void frmProperty::optMethod_Click(int16_t Index) {
  // Stored before the refresh, so that RefreshMethodChecks runs with the new method in place.
  m_iMethod = Index;
  RefreshMethodChecks();
  SetDirty();
}

void frmProperty::optManu_Click(int16_t Index) {
  // The source of the manufacturing costs has no lists to fill or lock. Apart from cmdApply no
  // control is changed, so no CodeScope is needed.
  m_iMakeSrc = Index;
  SetDirty();
}

void frmProperty::optDepre_Click(int16_t Index) {
  m_iDeprSrc = Index;
  SetDirty();
}

// No field takes the choice; it stays in the two buttons themselves. The index is therefore not
// needed.
void frmProperty::optUnit_Click(int16_t) { SetDirty(); }

void frmProperty::lstScotType_Click() { SetDirty(); }

void frmProperty::lstScotType_ItemCheck(int) { SetDirty(); }

// Comes to the same as SetDirty, since enabling an enabled button changes nothing.
void frmProperty::chkCspCreateBom_Click() { cmdApply.SetEnabled(true); }

// Only a pick of the user's counts as a change of the rework type: a refill of the combo after a
// move of the material lists empties it without meaning "no rework type".
void frmProperty::cboReworkOutType_Click() {
  m_bReworkChosen = true;
  SetDirty();
}

// Sources 1 and 2 open chkNoDetails[1], unless m_bAccInfoAvailable is set, in which case the box
// stays as it is. Source 0 unticks and locks it; a later return to 1 or 2 does not bring the tick
// back.
void frmProperty::optOthers_Click(int16_t Index) {
  CodeScope scope(*this);
  if (Index == 0) {
    chkNoDetails[1].SetEnabled(false);
    chkNoDetails[1].SetValue(0);
  } else if ((Index == 1 || Index == 2) && !m_bAccInfoAvailable) {
    chkNoDetails[1].SetEnabled(true);
  }
  m_iOtherSrc = Index;
  SetDirty();
}

// Shows either the one method for all (fraMethod) or the grid per cost centre (sgdMethod), and
// takes the mode over only after the checks for mode 1 have passed.
void frmProperty::optMode_Click(int16_t Index) {
  CodeScope scope(*this);
  if (Index == 0) {
    // Needed for calls from code, as in the fallback below, where the user has clicked the other
    // button and this one has to be selected again.
    optMode[0].SetValue(true);
    fraMethod.SetVisible(true);
    sgdMethod.SetVisible(false);
  } else if (Index == 1) {
    optMode[1].SetValue(true);
    fraMethod.SetVisible(false);
    sgdMethod.SetVisible(true);
    // Per cost centre needs production orders and at least one production cost centre; without
    // them the dialog falls back to the uniform mode.
    std::string refusal;
    // Asked first, because without production orders the count of cost centres does not matter and
    // the query can be spared.
    if (!m_bMOInUse) {
      refusal = "Norv.ca.tekvar.frmproperty.03220";
    } else {
      auto rs = CurrentSuiteDb().Query("select count(*) as icount from caq_costcenter where cproperty=1");
      // A count gives one row even when nothing matches, so the field is read without a test for
      // the end of the recordset.
      const long centres = rs->Fields("iCount").Value().ToLong();
      rs->Close();
      if (centres == 0) refusal = "Norv.ca.tekvar.frmproperty.03221";
    }
    if (!refusal.empty()) {
      ShowMessage(com::Variant(GetText(refusal)), 64);
      // The call selects mode 0 again, swaps frame and grid back and sets m_iCalMode to 0. The
      // return after it is essential: without it this outer call would go on and set the mode to
      // 1. The nested call also marks the dialog as changed, so a refused switch still enables
      // cmdApply.
      optMode_Click(0);
      return;
    }
    // The grid is loaded only once mode 1 is accepted, so a refusal costs no reading.
    LoadDeptMethods();
  }
  // Set before the controls are unlocked, so that UnlockOptionControls already runs with the new
  // mode.
  m_iCalMode = Index;
  UnlockOptionControls();
  SetDirty();
}

void frmProperty::sstbProp_Click(int) {
  cboReworkOutType.SetVisible(false);
  // Every page shows the dialog's one help topic.
  SetHelpContext(*this, "310101");
}

void frmProperty::Form_Resize() { cboReworkOutType.SetVisible(false); }

// The design's geometry (twips): the pages in the tab control above the row of buttons; on each
// page its source choice along the top and its lists side by side with their move buttons
// between them; the confirmation panel takes the tab control's place.
void frmProperty::Layout() {
  // The controls keep within 8400 by 7380: the tab control ends at 120 + 8160 = 8280, the row of
  // buttons at 6840 + 330 = 7170. The 120 and 450 come on top of that area.
  SetWidth(8400 + 120);
  SetHeight(7380 + 450);
  sstbProp.Move(120, 120, 8160, 6540);
  picIssue.Move(120, 120, 8160, 6540);
  // Measured inside picIssue, not on the form: the text ends at 5880 and the two buttons start at
  // 6030.
  txtIssue.Move(120, 120, 7920, 5760);
  cmdYes.Move(5520, 6030, 1125, 330);
  cmdNo.Move(6840, 6030, 1125, 330);
  cmdApply.Move(1500, 6840, 1125, 330);
  Command1.Move(2760, 6840, 1125, 330);
  cmdOk.Move(4020, 6840, 1125, 330);
  cmdCancel.Move(5280, 6840, 1125, 330);
  cmdHelp.Move(6540, 6840, 1125, 330);

  // Page 0: the method, per cost centre or for all, and the decimals.
  lblMode.Move(240, 510, 1800, 255);
  optMode[0].Move(2160, 480, 1560, 300);
  optMode[1].Move(3840, 480, 1800, 300);
  fraMethod.Move(240, 900, 3600, 2940);
  // The four methods start at 300, 660, 1020 and 1380; the last ends at 1680, which leaves 120
  // before chkSCZZ.
  for (int i = 0; i < 4; ++i) optMethod[i].Move(180, 300 + 360 * i, 3240, 300);
  chkSCZZ.Move(180, 1800, 3240, 300);
  chkGXCP.Move(180, 2160, 3240, 300);
  chkFZJL.Move(180, 2520, 3240, 300);
  sgdMethod.Move(3960, 900, 3960, 2940);
  fraPrecision.Move(240, 3960, 7680, 840);
  for (int i = 0; i < 2; ++i) {
    // The second group starts at 4020. In both groups the arrows begin at left + 2460, where the
    // edit field of 600 ends, so the two look like one control.
    const long left = 180 + 3840 * i;
    lblDigits[i].Move(left, 390, 1800, 255);
    edDigits[i].Move(left + 1860, 360, 600, 300);
    updDigits[i].Move(left + 2460, 360, 300, 300);
  }
  lblDirection[0].Move(240, 4980, 7680, 720);

  // Pages 1 to 5: the source of the costs in a box of their own along the top.
  for (int i = 0; i < 5; ++i) picProperty[i].Move(240, 420, 7680, 420);
  auto row = [](auto& options, long width) {
    // The step is `width` and the button 120 narrower, which leaves a gap. Three buttons at 2520
    // start at 60, 2580 and 5100 and end at 7500, inside the box of 7680.
    for (int i = 0; i < options.Count(); ++i) options[i].Move(60 + i * width, 60, width - 120, 300);
  };
  row(optMaterial, 3000);
  row(optManpower, 2520);
  row(optManu, 2520);
  row(optDepre, 2520);
  row(optOthers, 2520);
  // Three lists in a row, each with its label above, and a column of four move buttons between
  // neighbours; `buttons` names the first of each column's four.
  auto lists = [this](std::initializer_list<std::pair<ui::Control*, ui::Control*>> columns, long top,
                      std::initializer_list<ui::Control*> firstButtons, std::function<ui::Control&(ui::Control*, int)> button) {
    long left = 240;
    // Walks along the button columns beside the list columns. The lists start at 240, 3060 and
    // 5880 and the buttons at 2460 and 5280, so the last list ends at 7980, within the 8160 of the
    // page.
    auto b = firstButtons.begin();
    for (auto [label, list] : columns) {
      label->Move(left, top, 2100, 480);
      list->Move(left, top + 510, 2100, 1500);
      left += 2100 + 120;
      // There is one column of buttons fewer than lists, so the walk stops after the last list;
      // going on would read past the end of firstButtons.
      if (b == firstButtons.end()) break;
      // The four buttons of a column start at 375 steps from the list's top and end 1455 below it,
      // just inside the list's 1500.
      for (int k = 0; k < 4; ++k) button(*b, k).Move(left, top + 510 + 375 * k, 480, 330);
      left += 480 + 120;
      ++b;
    }
  };
  // Finds the index of the first button by its address and goes k further: cmdOperate[8] with k =
  // 3 gives cmdOperate[11]. The highest first button passed is 12, so i + k stays at 15 or below.
  auto operate = [this](ui::Control* first, int k) -> ui::Control& {
    for (int i = 0; i < 16; ++i)
      if (&cmdOperate[i] == first) return cmdOperate[i + k];
    return *first;
  };
  // The buttons are named in the order of the gaps from left to right, which is not the order of
  // their indexes: 8 to 11 fill the first gap, 0 to 3 the second. This row ends at 960 + 2010 =
  // 2970, and the next starts at 3000.
  lists({{&Label18, &OtherOutType}, {&Label1, &lstOutType}, {&Label2, &lstAsMtl}}, 960, {&cmdOperate[8], &cmdOperate[0]},
        operate);
  lists({{&Label19, &OtherInType}, {&Label8, &lstInType}, {&Label9, &lstAsProd}}, 3000, {&cmdOperate[12], &cmdOperate[4]},
        operate);
  lblRework.Move(240, 5100, 1800, 255);
  cboReworkOutType.Move(2100, 5070, 2400, 300);
  KITOLabel1.Move(240, 5460, 7680, 255);
  lblDirection[1].Move(240, 5820, 7680, 480);

  Label6.Move(240, 990, 1200, 255);
  cboWageType.Move(1500, 960, 2400, 300);
  chkJJGZ.Move(4140, 960, 3600, 300);
  Label7.Move(240, 1380, 2400, 255);
  lstScotType.Move(240, 1650, 7680, 1140);
  // Tells by the address which of the two groups is meant, then takes button k of it. It counts
  // from the start of the group, so the callers pass button 0.
  auto labour = [this](ui::Control* first, int k) -> ui::Control& {
    for (int i = 0; i < 4; ++i) {
      if (&cmdToManu[i] == first) return cmdToManu[k];
      if (&cmdToMp[i] == first) return cmdToMp[k];
    }
    return *first;
  };
  lists({{&Label3, &lstAsManu}, {&Label4, &lstMpType}, {&Label5, &lstAsMp}}, 3000, {&cmdToManu[0], &cmdToMp[0]}, labour);
  lblDirection[2].Move(240, 5820, 7680, 480);

  chkNoDetails[0].Move(240, 990, 4200, 300);
  chkWaste.Move(240, 1350, 4200, 300);
  lblDirection[3].Move(240, 5820, 7680, 480);
  lblDirection[4].Move(240, 5820, 7680, 480);
  chkNoDetails[1].Move(240, 990, 4200, 300);
  lblDirection[5].Move(240, 5820, 7680, 480);

  // Page 6: the further options and the calculation's options.
  chkUseNewReport.Move(240, 480, 5400, 300);
  chkCountOM.Move(240, 840, 5400, 300);
  lblUnit.Move(240, 1230, 1800, 255);
  optUnit[0].Move(2100, 1200, 1800, 300);
  optUnit[1].Move(4020, 1200, 1800, 300);
  chkCspCreateBom.Move(240, 1620, 5400, 300);
  chkLProAllocPublic.Move(240, 1980, 5400, 300);
  // The frames are nested, so the numbers below start anew in each: CyFtframe ends at 300 + 780 =
  // 1080 within this frame, and chkCaldifOnClosed follows at 1200 in the same frame.
  fraDirection[0].Move(240, 2400, 7680, 1680);
  CyFtframe.Move(120, 300, 7440, 780);
  CYFTMLabel.Move(120, 300, 1680, 255);
  CYFTOpt[0].Move(1860, 270, 1800, 300);
  CYFTOpt[1].Move(3720, 270, 2280, 300);
  CYFTOpt[2].Move(6060, 270, 1320, 300);
  chkCaldifOnClosed.Move(120, 1200, 5400, 300);
}

// The cancel argument is left alone, so this handler does not hold the dialog open.
void frmProperty::Form_Unload(int&) {
  ReleaseResourceLog();
  ClearCollection(m_colOutType);
  ClearCollection(m_colAsMtl);
  ClearCollection(m_colMpType);
  ClearCollection(m_colAsManu);
  ClearCollection(m_colAsMp);
  // Drops the form's own hold on the collections. Those cleared above are empty by now for another
  // holder too.
  for (auto* items : {&m_colOutType, &m_colAsMtl, &m_colMpType, &m_colAsManu, &m_colAsMp,
                      &m_colInType, &m_colAsProd}) {
    items->reset();
  }
  // Gives back the lock that belongs to the mode the dialog is in. m_bEditMode must therefore
  // still say the same as when the lock was taken, or the other lock would be released and the
  // held one would stay.
  ReleaseTask(m_bEditMode ? EditLock("CA010101") : OpeningLock("CA010101"));
}

}  // namespace ca
