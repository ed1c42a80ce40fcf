// The headless forms toolkit in one include.
//
//   control.h       Control (common members, focus, late-bound Invoke), ControlArray, UI_PROPERTY,
//                   the pattern every form follows
//   controls.h      Label, TextBox, CommandButton, CheckBox, OptionButton, ComboBox, ListBox, Frame,
//                   PictureBox, TabControl (SSTab), TreeView, ProgressBar, StatusBar, DatePicker,
//                   UpDown, Timer, ImageList, CommonDialog, Toolbar, and the suite's variants
//                   (KITO... type names), SuiteToolbar, PageControl, CaptionManager
//   grid.h          FlexGrid, MonthEndFlexGrid, HFlexGrid, SuperGrid, GridBody
//   form.h          Form (lifecycle, modal show, lookup by name, script gestures), LoadedForms,
//                   ActiveForm
//   interactions.h  the script queue and record: MsgBox, modal drivers, other scripted windows,
//                   Screen, SendKeys, DoEvents
//   render.h        render(form): the form as text
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
