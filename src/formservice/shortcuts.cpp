// Shortcut keys of the configured windows: a fixed table and the configuration's keys, each
// pressing the first usable toolbar button through the form's "<toolbar>_ButtonClick".
#include <string>
#include <vector>

#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

namespace {

// The button's handler is reached by name with the button's key, as a click would.
void PressButton(ui::Toolbar& tlb, ui::ToolbarButton& button, long& keyCode, long& shift) {
  keyCode = 0;
  shift = 0;
  ui::Form* form = tlb.Parent();
  if (!form) com::Raise(91, "Object variable or With block variable not set", tlb.Name());
  std::vector<com::Variant> none;
  com::Try([&] { form->Invoke("SetFocus", com::CallKind::Method, none); });
  std::vector<com::Variant> args{com::Variant(button.Key())};
  form->Invoke(tlb.Name() + "_ButtonClick", com::CallKind::Method, args);
}

bool Usable(const ui::ToolbarButton& b) { return b.Visible() && b.Enabled(); }

std::vector<std::string> ShortcutSplitKeys(const std::string& list) {
  std::vector<std::string> keys;
  std::string piece;
  auto flush = [&] {
    auto b = piece.find_first_not_of(" \t");
    if (b != std::string::npos) keys.push_back(piece.substr(b, piece.find_last_not_of(" \t") - b + 1));
    piece.clear();
  };
  for (char c : list) {
    if (c == ',') flush();
    else piece += c;
  }
  flush();
  return keys;
}

}  // namespace

bool clsCAHelper::ShortCutCall(ui::Toolbar& tlbTool, long& KeyCode, long& Shift) {
  std::string key;
  if (KeyCode == 68 && Shift == 2) key = "delete";
  else if (KeyCode == 80 && Shift == 2) key = "print";
  else if (KeyCode == 114) key = "query";
  else if (KeyCode == 115) key = "refresh";
  else if (KeyCode == 116) key = "add";
  else if (KeyCode == 117) key = "save";
  else return false;
  for (int i = 1; i <= tlbTool.ButtonCount(); ++i) {
    ui::ToolbarButton& b = tlbTool.Buttons(i);
    if (b.Key() == key && Usable(b)) {
      PressButton(tlbTool, b, KeyCode, Shift);
      return true;
    }
  }
  return false;
}

bool clsCAHelper::bShortCut(ui::Toolbar& tlbTool, long& KeyCode, long& Shift) {
  if (!root_) return false;
  xml::Node entry;
  for (const auto& node : root_.SelectNodes("//shortcut/node")) {
    if (node.GetAttribute("key") == std::to_string(KeyCode) &&
        node.GetAttribute("shift") == std::to_string(Shift)) {
      entry = node;
      break;
    }
  }
  if (!entry) return false;
  bool pressed = false;
  com::Try([&] {
    for (const auto& key : ShortcutSplitKeys(entry.GetAttribute("action"))) {
      ui::ToolbarButton* b = tlbTool.FindButton(key);
      if (!b) break;
      if (!Usable(*b)) continue;
      PressButton(tlbTool, *b, KeyCode, Shift);
      pressed = true;
      break;
    }
  });
  return pressed;
}

}  // namespace ca
