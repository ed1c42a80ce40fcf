// Form, grid and toolbar helpers. Controls are addressed late-bound by member name, so a control
// lacking a member is simply left unchanged where the helper ignores failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ui {
class Form;
class Control;
}  // namespace ui

namespace ca {

// A form's ExitForm(Cancel, UnloadMode) reached by name, as the portal calls it: both arguments are
// by reference, so what the form sets is written back into the caller's arguments.
void ExposeExitForm(ui::Form& form, std::function<void(int16_t& cancel, int16_t& unloadMode)> exitForm);

// Window placement and focus.
void CenterForm(ui::Form& form);
void FocusAndSelectText(ui::Control* control, ui::Control* other);
void FocusGridCell(ui::Control& grid, long col, long row);
// Selects the whole row from the last fixed column, scrolls it to the top, focuses the grid.
void SelectGridRow(ui::Control& grid, long row);

// Colours of one control by its type name; every property set on its own, failures skipped.
void ApplyGridColors(ui::Control& control);

// First control whose upper-cased type name equals `typeName` (upper-cased in place); nullptr
// when none.
ui::Control* FindControlByType(ui::Form& form, std::string& typeName);
ui::Control* FindControlByType(ui::Form& form, const char* typeName);

// The suite toolbar in place of the form's own toolbar (missing toolbars are found by type).
void BindPortalToolbar(ui::Form& form, bool bind, ui::Control* suiteToolbar = nullptr,
                       ui::Control* formToolbar = nullptr);
void BindPortalToolbarEx(ui::Form& form, bool bind, ui::Control* suiteToolbar = nullptr,
                         ui::Control* formToolbar = nullptr, bool unused = false);
// The standard toolbar pictures into the image list, and each button's picture by its key.
void LoadToolbarImages(ui::Control& imageList, ui::Control& toolbar);
void SetToolbarStyle(ui::Control* titleLabel, ui::Form* form = nullptr);

// Common look and texts of a window.
void SetFormStyle(ui::Form& form);
void SetTitleLabelStyle(ui::Control& label);
// Sets `prefix` to "Norv.CA.tekvar." and loads the form's texts (failures ignored); with both an
// image list and a toolbar, loads the toolbar pictures.
void InitFormText(ui::Form*& form, std::string& prefix, const std::string& key,
                  ui::Control* imageList = nullptr, ui::Control* toolbar = nullptr);
void SetTabPictures(ui::Form& form);
void ReleaseResourceLog();
void SetHelpContext(ui::Form& form, const std::string& id);

// Portal tags for the toolbar's buttons from the configuration's tag definitions; hides the form's
// own exit buttons. Nothing without a portal object.
void TagToolbarFromConfig(ui::Control& toolbar);
// The portal's tag for a toolbar button; "" without a portal object.
std::string CreateToolbarTag(const std::string& action, const std::string& group,
                             const std::string& type);
// Columns first..last: width 0 when every non-blank data cell is in `list` (",v1,v2,"), else 1200.
void HideColsByValueList(ui::Control& grid, int16_t first, int16_t last, const std::string& list);

// List grid above a detail grid with a splitter, page controls below, information label above.
void LayoutListDetail(ui::Control* listGrid, ui::Control* detailGrid, ui::Control* splitter,
                      ui::Control* listPager, ui::Control* detailPager, ui::Control* label);
// Two panes one above the other with a splitter and a pager below (twips).
void LayoutPanes(ui::Control& upper, ui::Control& lower, ui::Control& splitter, ui::Control& pager);

// The system's default language identifier (2052 Simplified Chinese, 1028 Traditional, 1033
// English). The build is configured for simplified Chinese; tests may set another (-1: back).
int SystemDefaultLangID();
void SetSystemDefaultLangID(int id);

// The font of the forms for a language code (any case): "en-us" Tahoma 8, charset 0; any other 9
// points, charset 134, named by the system language (宋体 for 2052, SimSun for 1028 and 1033, no
// name for others: the control keeps its own).
struct FormFont {
  std::string name;
  double size = 9;
  int charset = 134;
};
FormFont FontOfLanguage(const std::string& language);
// The form font on every control; a blank language is the login's. Failures are skipped.
void SetFormFont(ui::Form& form);
void SetControlsFont(ui::Form& form, const std::string& language);
void SetControlFont(ui::Control& control, const std::string& language);

}  // namespace ca
