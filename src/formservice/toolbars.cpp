// Toolbar set-up of the configured windows, printing of a grid through the suite's print service
// and the suite's reference dialog.
#include <cctype>
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/db/suite.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {

std::string ToolbarLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The program's resource as the image list keeps pictures: kind and id ("bitmap:107",
// "icon:PRINT"). Numeric ids are normalised so "0107" and "107" name one resource.
std::string ResourcePicture(const std::string& ico, const std::string& icotype) {
  static const char* kKinds[] = {"bitmap", "icon", "cursor"};
  long kind = std::stol(icotype);
  if (kind < 0 || kind > 2) com::Raise(5, "Invalid procedure call or argument", "icotype");
  bool numeric = !ico.empty() && ico.find_first_not_of("0123456789") == std::string::npos;
  return std::string(kKinds[kind]) + ":" + (numeric ? std::to_string(std::stol(ico)) : ico);
}

}  // namespace

void clsCAHelper::InitToolBar(ui::Toolbar& objTlb, ui::ImageList* objImgLst, bool bLoadImage,
                              bool bUseNewTag) {
  ui::Form* form = objTlb.Parent();
  auto step = [](auto&& f) { com::Try(f); };
  // A form without an image list fails only the statements that use it.
  auto images = [&]() -> ui::ImageList& {
    if (!objImgLst) com::Raise(91, "Object variable or With block variable not set", "ImageList");
    return *objImgLst;
  };
  step([&] { if (form) SetTabPictures(*form); });
  xml::Node def;
  step([&] { if (root_) def = root_.SelectSingleNode("//buttondef"); });
  if (def) {
    step([&] { images().SetImageHeight(std::stol(def.GetAttribute("imgheight"))); });
    step([&] { images().SetImageWidth(std::stol(def.GetAttribute("imgwidth"))); });
    step([&] { images().Clear(); });
    for (int i = 1; i <= objTlb.ButtonCount(); ++i) {
      ui::ToolbarButton& b = objTlb.Buttons(i);
      if (b.Style() != 0) continue;
      xml::Node entry = NodeByAttribute(def, "button", "key", ToolbarLower(b.Key()));
      if (!entry) continue;
      if (bLoadImage)
        step([&] {
          images().Add(-1, entry.GetAttribute("key"),
                         ResourcePicture(entry.GetAttribute("ico"), entry.GetAttribute("icotype")));
        });
      step([&] { b.SetCaption(GetText(entry.GetAttribute("caption"))); });
    }
    if (bLoadImage) {
      step([&] { if (objImgLst) objTlb.SetImageList(objImgLst); });
      for (int i = 1; i <= objTlb.ButtonCount(); ++i)
        step([&] {
          ui::ToolbarButton& b = objTlb.Buttons(i);
          if (b.Style() == 0) b.SetImage(b.Key());
        });
      step([&] { if (objImgLst) objTlb.SetImageList(objImgLst); });
    }
  }
  ui::Control* suiteToolbar = nullptr;
  if (bUseNewTag) {
    step([&] { if (form) suiteToolbar = FindControlByType(*form, "kitotoolbar"); });
    step([&] {
      if (auto* st = dynamic_cast<ui::SuiteToolbar*>(suiteToolbar))
        st->SetBusiness(G().gBusiness.ToObject());
    });
    step([&] { TagToolbarFromConfig(objTlb); });
  }
  step([&] { if (form) BindPortalToolbarEx(*form, true, suiteToolbar, &objTlb); });
  if (!form) return;
  step([&] { form->SetKeyPreview(true); });
  step([&] { form->SetIcon("icon:1"); });
  if (!form->Find("sgdCO")) {
    step([&] { form->ControlByName("lbInfo").SetTop(200); });
    step([&] {
      form->ControlByName("sgdData").SetTop(form->ControlByName("lbInfo").Height() + 200 + 100);
    });
  }
  step([&] { form->ControlByName("lbTitle").SetTop(50); });
}

void clsCAHelper::PrintProc(const std::string& strMode, ui::Label& lbTitle, ui::FlexGrid& sgdData,
                            const std::vector<com::Variant>& items, const std::string& report) {
  ui::Form* form = sgdData.Parent();
  if (!form) com::Raise(91, "Object variable or With block variable not set", sgdData.Name());
  auto* captions = dynamic_cast<ui::CaptionManager*>(form->FindByType("KITOFrmCaption"));
  lbTitle.SetCaption(captions ? captions->Caption() : form->Caption());
  auto print = iface::Make(iface::Services().printService, "PrintService");
  print->Init(detail::SuiteConn().get(), &lbTitle, &sgdData,
              items.empty() ? com::Nothing() : items.front(), com::Nothing());
  for (size_t i = 1; i < items.size(); ++i) print->AddData(items[i], com::Nothing());
  print->SetFormName(report.empty() ? form->Name() : report);
  print->Prepare();
  auto& login = CurrentLogin("LoginObject");
  print->UnitCaption = GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00026") + ":";
  com::Variant unit;
  login.SysValue(105, unit);
  print->UnitName = unit.ToString();
  print->MakerCaption = GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00027") + ":";
  print->MakerName = login.UserName();
  print->DateCaption = GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00028") + ":";
  print->PrintDate = login.LoginDate();
  if (strMode == "preview") print->Preview();
  else if (strMode == "print") print->Print();
  else if (strMode == "output") print->Output();
}

std::string clsCAHelper::GetReferType(const std::string& name) const {
  if (!root_) return name;
  xml::Node node = NodeByAttribute(root_, "referdef/node", "name", ToolbarLower(name));
  std::string type = node ? node.GetAttribute("type") : std::string();
  return type.empty() ? name : type;
}

bool clsCAHelper::CallRefer(const std::string& RefId, const std::string& sText,
                            const std::string& sFilterSql, iface::RowCursorPtr& rsGrid,
                            iface::RowCursorPtr& rsClass) {
  auto dlg = iface::Make(iface::Services().referDialog, "ReferDialog");
  dlg->ReferType = GetReferType(RefId);
  dlg->SearchText = sText;
  dlg->FilterSql = sFilterSql;
  dlg->Setting1 = com::Variant(0L);
  dlg->Setting2 = com::Variant(0L);
  dlg->Setting3 = com::Variant(0L);
  if (RefId == "Resource_MM") dlg->RefSettings = com::Variant("<Ref><RefSet   bMultiSel='1'  /></Ref>");
  iface::RowCursorPtr classRows, gridRows;
  std::string text;
  if (!dlg->Show(G().gLogin, classRows, gridRows, text)) return false;
  if (!gridRows || gridRows->EOF_()) return false;
  rsGrid = gridRows;
  if (rsClass) rsClass = classRows;
  return true;
}

bool clsCAHelper::CallReferEx(const std::string& strFuncid, const iface::ColumnInfo& objCol,
                              const std::string& sText, const std::string& sFilterSql,
                              iface::RowCursorPtr& rsGrid, iface::RowCursorPtr& rsClass) {
  xml::Node colformat = FuncNode(strFuncid);
  if (!colformat) return false;
  colformat = colformat.SelectSingleNode("colformat");
  if (!colformat) return false;
  std::string refname;
  for (const auto& node : colformat.SelectNodes("node")) {
    if (node.GetAttribute("name") == objCol.Field && !node.GetAttribute("refname").empty()) {
      refname = node.GetAttribute("refname");
      break;
    }
  }
  if (refname.empty()) return false;
  return CallRefer(refname, std::string(sText), sFilterSql, rsGrid, rsClass);
}

}  // namespace ca
