// What the opening forms share: their toolbar buttons and the start of their load, the layout of
// the toolbar, panel and grid, the rights probed at load, printing or previewing the listed grid,
// the help, and the post mark of pl_CO_InitPost.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "interfaces/output.h"
#include "platform/db/connection.h"

namespace ui {
class Control;
class Form;
class ImageList;
class Label;
class PictureBox;
class SuiteToolbar;
class SuperGrid;
class Toolbar;
}  // namespace ui

namespace ca {

// A button of a form's own toolbar: its key, the text key of its caption, and the action and group
// of its portal tag (no tag when the action is nullptr).
struct OpeningButton {
  const char* key;
  const char* captionKey;
  const char* action;
  const char* group;
};

void AddOpeningButtons(ui::Toolbar& toolbar, std::span<const OpeningButton> buttons);

// The white panel under the toolbar, 915 high, with the title centred in "黑体" 14.25.
void SetUpTitlePanel(ui::PictureBox& panel, ui::Label& title, const std::string& caption);

// The start of an opening form's load: its texts and toolbar pictures, the suite toolbar bound to
// the portal, the buttons' portal tags, the suite toolbar in place of the form's own and the panel
// under it, both as wide as the form.
void BeginOpeningLoad(ui::Form& form, ui::ImageList& images, ui::Toolbar& toolbar, ui::SuiteToolbar& suiteToolbar,
                      ui::PictureBox& panel, std::span<const OpeningButton> buttons);

// Resize: toolbar and panel as wide as the form, the panel 25 below the toolbar, the grid 20 below
// the panel over what is left (less 420, at least 0), the title centred.
void LayoutOpeningForm(ui::Form& form, ui::SuiteToolbar& suiteToolbar, ui::PictureBox& panel, ui::SuperGrid& grid,
                       ui::Control& title);

// Whether the login holds a right: applied for and given back at once.
bool ProbeRight(const std::string& code);

// The modify and post rights, probed once at load. A refused right keeps its button ("Modi",
// "Post") off in every later state, and its command does nothing.
struct OpeningRights {
  bool modifyRefused = false;
  bool postRefused = false;
  void Probe(ui::Toolbar& toolbar, const std::string& modifyCode, const std::string& postCode);
  // After a state set the buttons: the refused ones off again.
  void Keep(ui::Toolbar& toolbar) const;
};

// The print style of the opening forms under the login's installation folder.
std::string OpeningPrintStyleFile();

// A toolbar command; an error it raises shows "执行操作时发生异常！" with its description.
void RunToolbarCommand(const std::function<void()>& command);

// The portal's close entry of a form: closed through the portal, both arguments back as 0.
void ExitOpeningForm(ui::Form& form, int16_t& cancel, int16_t& unloadMode);

// The grid handed to the print control under a title, the login's account and user; then the
// preview, or the print, when the print control took it.
void PrintListedGrid(iface::PrintControl& printer, ui::SuperGrid& grid, const std::string& title,
                     const std::string& styleFile, bool preview);

// The active control takes the focus (a failure there is ignored), then F1 opens the help.
void ShowFormHelp(ui::Form& form);

// The base cost version, trimmed; "" when there is none.
std::string OpeningBaseVersion(db::Connection& conn);

// What a form's post stands on besides the balances it listed.
struct OpeningPostGround {
  const char* item;          // the Item of pl_CO_InitPost: "MO", "IN"
  const char* source;        // the form, named in an error
  bool baseRequired;         // no base version refuses the post
  const char* baseMovedKey;  // the refusal naming the listed base version and the current one
};
struct OpeningPost {
  bool posted = false;     // the balances are posted now (by this post or, meanwhile, another user)
  bool baseMoved = false;  // the base is no longer the listed one: the form lists the balances again
};

// Marks the opening data of `ground.item` posted, in one write transaction that first reads the
// mark (posted meanwhile by another user: nothing written) and the base version against
// `listedBase` ("" none), the one the balances on screen were listed under (moved, or missing when
// required: nothing written). A refusal is shown in words; a failure, the mark's row missing among
// them, shows "记帐过程中发生异常:" with the description.
OpeningPost PostOpeningStanding(const OpeningPostGround& ground, const std::string& listedBase);

}  // namespace ca
