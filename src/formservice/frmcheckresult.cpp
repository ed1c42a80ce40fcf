#include "formservice/frmcheckresult.h"

#include <exception>
#include <memory>

#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/registry.h"
#include "platform/ui/interactions.h"

namespace ca {

frmCheckresult::frmCheckresult()
    : ui::Form("frmCheckresult"), EditResult(this, "EditResult"), OkCmd(this, "OkCmd") {
  SetWidth(9465);
  SetHeight(6420);
  EditResult.Move(135, 180, 9195, 5625);
  EditResult.SetMultiLine(true);
  OkCmd.Move(8280, 6000, 1095, 375);
  OnLoad = [this] {
    SetCaption(GetText("Norv.ca.tekvar.frmCheckresult.caption"));
    OkCmd.SetCaption(GetText("Norv.portal.web.ok"));
    EditResult.SetText("");
    CenterForm(*this);
  };
  OnResize = [this] { Relayout(); };
  OkCmd.OnClick = [this] {
    auto& close = Registry().services.closePortalForm;
    if (close)
      close(std::static_pointer_cast<ui::Form>(shared_from_this()), false);
    else
      Unload();
  };
}

// Sizes below the thresholds keep the box's size; the button follows the box's bottom always.
void frmCheckresult::Relayout() {
  EditResult.SetLeft(180);
  if (Width() - 420 > 50) EditResult.SetWidth(Width() - 420);
  EditResult.SetTop(180);
  if (Height() - 1245 > 50) EditResult.SetHeight(Height() - 1245);
  OkCmd.SetTop(EditResult.Height() + EditResult.Top() + 200);
  if (Width() - 1600 > 50) OkCmd.SetLeft(Width() - 1600);
}

void clsCheckResult::ShowResult(std::string& CheckResult) {
  auto form = std::make_shared<frmCheckresult>();
  form->Load();
  form->EditResult.SetText(CheckResult);
  // The suite edit box's member 15, set false here, is taken as "the user may edit the text": the
  // viewer shows a result, it does not take one.
  form->EditResult.SetLocked(true);
  form->Show(ui::kModal);
}

frmDebug::frmDebug() : ui::Form("frmDebug"), txtDebug(this, "txtDebug") {
  SetCaption("Debug Form");
  SetWidth(8340);
  SetHeight(4755);
  txtDebug.SetMultiLine(true);
  OnActivate = [] { ui::Screen().SetMousePointer(0); };
  OnResize = [this] {
    // Each step on its own: a failing one is skipped.
    auto step = [](auto&& f) {
      try {
        f();
      } catch (const std::exception&) {
      }
    };
    step([this] { txtDebug.SetLeft(0); });
    step([this] { txtDebug.SetTop(0); });
    step([this] { txtDebug.SetWidth(ScaleWidth()); });
    step([this] { txtDebug.SetHeight(ScaleHeight()); });
  };
}

}  // namespace ca
