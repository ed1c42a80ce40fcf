// Every form the module registers shows in the browser with no code of its own: made, loaded on
// the demo company (as its opener would, without the opener's parameters) and rendered as HTML,
// with its caption and every visible control in the page (but one without width or height, a
// suite toolbar that mirrors no buttons and a page control bound to nothing: nothing of them
// shows); at the design's size no two visible controls lie on each other.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/html.h"
#include "support/started.h"

namespace {

class EveryForm : public module_test::Started {};

TEST_F(EveryForm, RendersAsHtml) {
  const auto names = ca::Registry().FormNames();
  ASSERT_GE(names.size(), 10u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::shared_ptr<ui::Form> form;
    ASSERT_FALSE(com::Try([&] { form = ca::Registry().NewForm(name, "CA"); })) << "cannot make " << name;
    ASSERT_TRUE(form);
    // A form that refuses to load without its opener's parameters still shows what it has.
    com::Try([&] { form->Show(); });
    const std::string html = ui::RenderHtml(*form);
    EXPECT_EQ(html.rfind("<div class=\"form\" data-form=\"" + ui::HtmlEscape(form->Name()) + "\"", 0), 0u);
    EXPECT_NE(html.find("<div class=\"caption\">" + ui::HtmlEscape(form->Caption()) + "</div>"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    for (const ui::Control* c : form->Controls()) {
      auto* bar = dynamic_cast<const ui::SuiteToolbar*>(c);
      auto* pager = dynamic_cast<const ui::PageControl*>(c);
      const bool nothing = c->Width() <= 0 || c->Height() <= 0 || (bar && bar->Entries().empty()) ||
                           (pager && !pager->Pageable());
      if (c->EffectiveVisible() && !nothing && !dynamic_cast<const ui::Timer*>(c) && !dynamic_cast<const ui::ImageList*>(c) &&
          !dynamic_cast<const ui::CommonDialog*>(c) && !dynamic_cast<const ui::CaptionManager*>(c) &&
          c->TypeName() != "KITOKeyHookCtrl") {
        EXPECT_NE(html.find("data-name=\"" + ui::HtmlEscape(c->FullName()) + "\""), std::string::npos) << c->FullName();
      }
    }
    // At the design's size no two of its visible controls lie on each other.
    for (const auto& [a, b] : ui::OverlappingControls(*form)) ADD_FAILURE() << name << ": " << a << " lies on " << b;
    if (form->Loaded()) com::Try([&] { form->Unload(); });
  }
}

}  // namespace
