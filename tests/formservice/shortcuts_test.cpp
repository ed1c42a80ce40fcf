/*
 * Checks how a key code and shift state become a toolbar press. ToolForm catches the click event
 * of its own toolbar and records the button, so a test calls the fixed mapping or the configured
 * one and then reads that record, the result and the key variable.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace {

class ToolForm : public ui::Form {
 public:
  ToolForm() : ui::Form("frmTool"), tlb(this, "tlbMain") {
    for (const char* k : {"addline", "add", "delete", "save", "find"}) tlb.AddButton(-1, k, k);
  }
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override {
    // The toolbar's click arrives here by name, with the button as first argument; other events go
    // on to the base form.
    if (name == "tlbMain_ButtonClick") {
      pressed.push_back(args.at(0).ToString());
      return {};
    }
    return ui::Form::Invoke(name, kind, args);
  }
  ui::Toolbar tlb;
  std::vector<std::string> pressed;
};

class Shortcuts : public fstest::Demo {};

TEST_F(Shortcuts, FixedKeys) {
  auto form = std::make_shared<ToolForm>();
  long key = 116, shift = 0;
  EXPECT_TRUE(ca::clsCAHelper::ShortCutCall(form->tlb, key, shift));
  EXPECT_EQ(form->pressed, std::vector<std::string>{"add"});
  EXPECT_EQ(key, 0);
  form->tlb.Buttons("add").SetEnabled(false);
  // A handled key is set to 0 through the reference, so it must be set again before the next call.
  // A refused key keeps its value.
  key = 116;
  EXPECT_FALSE(ca::clsCAHelper::ShortCutCall(form->tlb, key, shift));
  EXPECT_EQ(key, 116);
  key = 68, shift = 3;  // Ctrl+Shift+D
  EXPECT_FALSE(ca::clsCAHelper::ShortCutCall(form->tlb, key, shift));
  key = 68, shift = 2;
  EXPECT_TRUE(ca::clsCAHelper::ShortCutCall(form->tlb, key, shift));
  EXPECT_EQ(form->pressed.back(), "delete");
}

TEST_F(Shortcuts, ConfiguredKeysSkipHiddenButtons) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  xml::Node shortcut = helper->GetCAConfig().SelectSingleNode("//shortcut");
  xml::Node node = shortcut.AppendElement("node");
  node.SetAttribute("key", "45");
  node.SetAttribute("shift", "0");
  // The list is tried in order: blanks are trimmed, the empty entry is passed over, and the hidden
  // addline gives way to add.
  node.SetAttribute("action", " addline , ,add");
  auto form = std::make_shared<ToolForm>();
  form->tlb.Buttons("addline").SetVisible(false);
  long key = 45, shift = 0;
  EXPECT_TRUE(helper->bShortCut(form->tlb, key, shift));
  EXPECT_EQ(form->pressed, std::vector<std::string>{"add"});
  // The shift state must match the entry's 0 exactly.
  key = 45, shift = 1;
  EXPECT_FALSE(helper->bShortCut(form->tlb, key, shift));
  key = 70, shift = 2;  // Ctrl+F from the shipped configuration
  EXPECT_TRUE(helper->bShortCut(form->tlb, key, shift));
  EXPECT_EQ(form->pressed.back(), "find");
}

}  // namespace
