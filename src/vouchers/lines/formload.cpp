// The voucher line form's load: the shell, the re-opening of reversed lines, the lists, the
// headers and the first tab, each step retried or given up through the form's error handler.
#include <functional>
#include <memory>

#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "formservice/frmwait.h"
#include "interfaces/gl.h"
#include "interfaces/helpers.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "portal/printsettings.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/reopen.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

namespace {

constexpr const char* kLoadTitleKey = "Norv.ca.tekvar.frmbackground.00705";
constexpr const char* kNoVoucherTypesKey = "Norv.ca.tekvar.frmvofin.01897";

// The toolbar's pictures, in the image list's order, with the keys their names come from.
struct Picture {
  const char* keyText;
  const char* picture;
};
constexpr Picture kPictures[] = {
    {"Norv.ca.tekvar.frmar.00083", "icon:exit"},    {"Norv.ca.tekvar.frmar.00081", "icon:help"},
    {"Norv.ca.tekvar.frmar.00071", "icon:print"},   {"Norv.ca.tekvar.frmar.00073", "icon:preview"},
    {"Norv.ca.tekvar.frmdefquota.00985", "icon:refresh"}, {"Norv.ca.tekvar.frmar.00077", "icon:output"}};

void Fill(ui::SuiteComboBox& list, std::initializer_list<const char*> items) {
  list.Clear();
  for (const char* item : items) list.AddItem(item);
  list.SetListIndex(0);
  list.SetTag("0");
}

void SelectFirst(ui::SuiteComboBox& list) {
  if (list.ListCount() > 0) list.SetListIndex(0);
}

// The kinds of the pending lines that name neither a cost object nor a cost centre.
constexpr const char* kCentrelessKindsQuery =
    "select distinct l.cType from pl_CO_CA_SPDf l left join Caq_CostCenter c on c.cDeptID = l.cDeptID "
    "where isnull(l.bbuild, 0) = 0 and c.cDeptID is null and isnull(l.cppid, 0) = 0 and isnull(l.cUsePPID, 0) = 0";

// The first empty item of the list, -1 when none.
int EmptyItem(const ui::SuiteComboBox& list) {
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.List(i).empty()) return i;
  return -1;
}

void CloseWaitWindow() {
  com::Try([] { ClosePortalForm(WaitWindow(), false); });
}

}  // namespace

void frmvofin::Form_Load() {
  const std::string title = GetText(kLoadTitleKey);
  // A step given up ends the load: the wait window closes and the pointers are the default again.
  auto end = [&] {
    CloseWaitWindow();
    SetMousePointer(0);
    ui::Screen().SetMousePointer(0);
  };
  auto step = [&](const std::function<void()>& body) {
    if (RunStep(body, title)) return true;
    end();
    return false;
  };
  const auto& g = G();

  if (!step([&] {
        const com::Variant& portal = g.gBusiness;
        KITOToolbar1.SetBusiness(portal.IsObject() ? portal.Obj() : nullptr);
        SetTitleLabelStyle(Label14);
      }))
    return;
  if (!step([&] {
        Picture3.SetHeight(0);
        gOpen = false;
        m_DragAnchorRow = 0;
        m_DragRowCount = 0;
        m_Dragging = false;
        m_DragRows.assign(1, 0);
        SetIcon("1");
        m_TabLoaded.fill(false);
      }))
    return;
  if (!step([&] {
        WaitWindow().Wait(nullptr);
        ui::DoEvents();
      }))
    return;
  if (!step([&] {
        Move(0, 0, 7632, 5244);
        Shape1.SetBackColor(0xE8E8E8);
        Shape1.SetLeft(Label14.Left() + Label14.Width() + 3500);
        Label1.SetLeft(Label14.Left() + Label14.Width() + 3900);
      }))
    return;

  // Lines of posted reversals become pending again; a refused lock (another re-opening, or a
  // generation run) skips this silently.
  std::vector<ReopenedLine> reopenedLines;
  const ReopenResult reopened = ReopenReversedVoucherLines(
      m_RowLock, ReversalFlags::Null, [&](const std::function<void()>& body) { return RunStep(body, title); },
      &reopenedLines);
  if (reopened == ReopenResult::GivenUp) return end();
  // A generation run whose portal ended while its vouchers were being made gives its lines back
  // before the tabs show them.
  GiveBackEndedRuns([&](const std::function<void()>& body) { return RunStep(body, title); },
                    GetText("Norv.ca.tekvar.frmvofin.01913"));

  if (!step([&] {
        ShowOk = false;
        ShowKindTabs();
        Toolbar1.SetAllowCustomize(false);
      }))
    return;

  // The period list, then the hidden sub-kind lists.
  if (!step([&] {
        Combo3.Clear();
        for (int p = 1; p <= 12; ++p) Combo3.AddItem(std::to_string(p));
        Combo3.SetListIndex(g.gLoginPeriod - 1);
      }))
    return;
  if (!step([&] {
        Fill(KITOComboBox7, {"", "产品出库量差", "产品入库量差"});
        Fill(KITOComboBox8, {"", "产品出库价差", "产品入库价差"});
        for (ui::SuiteComboBox* list : {&KITOComboBox2, &KITOComboBox5, &ComboOmCost3})
          Fill(*list, {"", "本期发生", "产品出库差异", "产品入库差异"});
        Fill(KITOComboBox10, {"变动制造费用", "固定制造费用"});
      }))
    return;

  // The voucher types of the ledger: without any, the form does not open.
  m_SyncVoucherType = false;
  if (!step([&] {
        auto& ledger = CurrentLedger("GlService");
        for (ui::SuiteComboBox* list :
             {&Combo2, &Combo14, &Combo6, &Combo9, &KITOComboBox3, &KITOComboBox6, &JZCHCombo2, &ComboOmCost2}) {
          list->Clear();
          ledger.FillVoucherTypes([list](const std::string& item) { list->AddItem(item); }, false);
        }
      }))
    return;
  if (Combo2.ListCount() == 0) {
    step([&] { LangMsgBox(GetText(kNoVoucherTypesKey), vbInformation, title); });
    return end();
  }
  if (!step([&] {
        for (int i; (i = EmptyItem(Combo2)) >= 0;) {
          Combo2.RemoveItem(i);
          Combo14.RemoveItem(i);
        }
        for (ui::SuiteComboBox* list : {&Combo6, &Combo9})
          for (int i; (i = EmptyItem(*list)) >= 0;) list->RemoveItem(i);
        for (ui::SuiteComboBox* list : {&Combo2, &Combo14, &KITOComboBox3, &KITOComboBox6, &Combo6, &Combo9})
          SelectFirst(*list);
      }))
    return;

  // The cost centres, then the expense items unless the option says the form has none.
  if (!step([&] {
        for (ui::SuiteComboBox* list : {&Combo1, &Combo13, &Combo4, &KITOComboBox4, &ComboOmCost1}) list->Clear();
        Combo10.Clear();
        if (g.gDeptsAll)
          for (const auto& d : g.gDeptsAll->Items())
            for (ui::SuiteComboBox* list : {&Combo1, &Combo13, &Combo4, &KITOComboBox4, &ComboOmCost1})
              list->AddItem(d->Name());
        // Each cost centre once, and no blank entry but where lines stand under none (below): the
        // auxiliary centres are among all of them already.
        if (g.gDeptsProp1)
          for (const auto& d : g.gDeptsProp1->Items()) Combo10.AddItem(d->Name());
        for (ui::SuiteComboBox* list : {&Combo1, &Combo13, &ComboOmCost1, &KITOComboBox4, &Combo10, &Combo4})
          SelectFirst(*list);
        // A pending line without a cost object stands under its own cost centre; one that names no
        // cost centre either (a reversed voucher's line comes back so) under the entry of no cost
        // centre, which its kind's list then has, captioned so.
        auto rs = CurrentSuiteDb().Query(kCentrelessKindsQuery);
        for (; !rs->Eof(); rs->MoveNext()) {
          const VoucherKind* kind = KindByType(com::CStr(NormalizeValue((*rs)("cType"))));
          if (!kind || !*kind->deptCombo) continue;
          ui::SuiteComboBox& list = ComboByName(kind->deptCombo);
          if (NoCentreItem(list) >= 0) continue;
          list.AddItem(GetText(kNoCentreKey));
          list.SetItemData(list.ListCount() - 1, kNoCentreItem);
        }
        rs->Close();
      }))
    return;
  if (!step([&] {
        Combo11.Clear();
        Combo12.Clear();
        auto& suite = CurrentSuiteDb(Name());
        auto option = suite.Query("select cValue from accinformation where csysid='ca' and cid='08'");
        const bool noItems = !option->Eof() && com::CStr(NormalizeValue((*option)("cValue"))) == "1";
        option->Close();
        if (noItems) return;
        auto rs = suite.Query(
            "select distinct (CASE ISNULL(camoid, '0') WHEN ''THEN '0' ELSE camoid END) AS camoid,camoname  from "
            "ca_costcd");
        for (; !rs->Eof(); rs->MoveNext()) {
          Combo11.AddItem(com::CStr(NormalizeValue((*rs)("camoname"))));
          Combo12.AddItem(com::CStr(NormalizeValue((*rs)("camoid"))));
        }
        rs->Close();
        if (Combo11.ListCount() > 0) {
          Combo11.SetListIndex(0);
          Combo12.SetListIndex(0);
        }
      }))
    return;

  // The toolbar's pictures and portal tags, mirrored on the portal's toolbar.
  if (!step([&] {
        ImageList1.Clear();
        int index = 1;
        for (const Picture& p : kPictures) ImageList1.Add(index++, GetText(p.keyText), p.picture);
        Toolbar1.SetImageList(&ImageList1);
        const std::pair<const char*, int> images[] = {{"Print", 3}, {"Preview", 4}, {"ToFile", 6},
                                                      {"Add", 5},   {"Help", 2},    {"Exit", 1}};
        for (auto [key, image] : images) Toolbar1.Buttons(key).SetImage(std::to_string(image));
        const std::pair<const char*, const char*> tags[] = {{"Print", "print"}, {"Preview", "print preview"},
                                                            {"ToFile", "export"}, {"Exit", "exit"},
                                                            {"Help", "help"},    {"batchModify", "modify"}};
        for (auto [key, action] : tags)
          Toolbar1.Buttons(key).SetTag(CreateToolbarTag(action, "ICOMMON", "PortalToolbar"));
        KITOToolbar1.SetToolbar(&Toolbar1);
        KITOToolbar1.SetDisplayStyle(2);
      }))
    return;

  if (!step([&] {
        SetupSGD1Header(true);
        SetupSGD5Header();
        SetupSGD2Header();
        SetupSGD4Header();
        SetupSGD7Header();
        SetupSGD8Header();
        SetupJZCHGridHeader();
        SetupGridOmCostHeader();
      }))
    return;
  // Before the current costing period nothing can be edited while the form is open.
  if (!step([&] { LockGridsFor(g.gLoginPeriod); })) return;
  if (!step([&] {
        ShowOk = true;
        for (ui::SuperGrid* grid : Grids()) grid->SetRows(1);
        for (int tab = 0; tab <= 8; ++tab)
          if (!TabCaption(tab).empty()) SSTab1.SetTabCaption(tab, TabCaption(tab));
      }))
    return;
  CloseWaitWindow();
  gOpen = true;

  if (!step([&] { ApplyPrintSettings(RTPrn(), "64"); })) return;
  if (!step([&] { BindPortalToolbar(*this, true); })) return;
  NoteLinesShown();
  if (!step([&] {
        const int first = g.gICYFTMethod == 1 ? 0 : 1;
        SSTab1.SetTab(first);
        SSTab1_Click();
      }))
    return;
  if (!step([&] {
        SetCtrlColor();
        Picture1.SetBackColor(ui::kColorButtonFace);
        CTBCtrl1.SetBackColor(BackColor());
        SetHelpContextID(334501);
      }))
    return;
  // Told once the form shows them: which lines came back pending, and where.
  TellReopenedLines(reopenedLines, GetText("Norv.ca.tekvar.frmvofin.01913"));
}

void frmvofin::ShowKindTabs() {
  for (int tab = 0; tab <= 8; ++tab) SSTab1.SetTabVisible(tab, false);
  for (int tab = 0; tab <= 8; ++tab)
    if (tab != 2) SSTab1.SetTabVisible(tab, true);
  if (G().gICYFTMethod != 1)
    for (ui::Control* c : std::initializer_list<ui::Control*>{&KITOLabel10, &KITOComboBox7, &KITOLabel4, &KITOComboBox2,
                                                              &KITOLabel5, &KITOComboBox5})
      c->SetVisible(false);
}

}  // namespace ca
