// Host-private: what the openers do with a window.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace ui {
class Form;
}

namespace ca::formops {

void ShowModeless(ui::Form& form);
void ShowModal(ui::Form& form);
void LoadHidden(ui::Form& form);  // loads without showing, invisible
void BringToFront(ui::Form& form);
void Unload(ui::Form& form);
bool IsLoaded(const ui::Form& form);
// Public variables and methods of a window, by name.
void SetVar(ui::Form& form, const std::string& name, const com::Variant& value);
com::Variant GetVar(ui::Form& form, const std::string& name);
void Call(ui::Form& form, const std::string& method);
// The Tab of a tabbed control of the window.
void SetTab(ui::Form& form, const std::string& control, int tab);

}  // namespace ca::formops
