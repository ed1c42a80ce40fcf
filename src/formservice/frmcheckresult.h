// The check-result viewer: a block of text in an edit box with an OK button, shown modally by
// clsCheckResult; and the debug window, one multi-line text box filling the window.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

class frmCheckresult : public ui::Form {
 public:
  frmCheckresult();
  ui::SuiteEdit EditResult;
  ui::CommandButton OkCmd;

 private:
  void Relayout();
};

class clsCheckResult {
 public:
  // Shows `CheckResult` in a new viewer, modally; returns when the user closes it.
  void ShowResult(std::string& CheckResult);
};

class frmDebug : public ui::Form {
 public:
  frmDebug();
  ui::TextBox txtDebug;
};

}  // namespace ca
