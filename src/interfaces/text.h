// The suite's text service: texts by key in the login's language, and the message box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class Form;
}

namespace iface {

class TextService : public com::Object {
 public:
  std::string ClassName() const override { return "TextService"; }
  // The text of `key`; a key without a text gives the key itself. Modes:
  //   0: no parameters; 1: `params` are the values; 2: params[0] is a collection of the values
  //   (an array Variant or an object with Count and Item); 3: params = {enumeration, stored value}
  //   gives the display text; 4: params = {enumeration, display text} gives the stored value.
  // Values replace "{0}", "{1}", ... (or "%s" markers in order).
  virtual std::string Lookup(const std::string& key, long mode = 0,
                             const std::vector<com::Variant>& params = {}) = 0;
  // The message box: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
  virtual long MsgBox(const std::string& prompt, long flags = 0, const std::string& title = "",
                      const std::string& helpFile = "", long context = 0) = 0;
  // Captions of the form and its controls from keys prefix + form + containers + control +
  // ".Caption" where a text exists.
  virtual void TranslateForm(ui::Form& form, const std::string& prefix,
                             const std::string& extra = "") = 0;
  // Loads the form's texts under the prefix; may hand back another form through `form`.
  virtual void LoadFormTexts(ui::Form*& form, const std::string& prefix, const std::string& key,
                             std::string& text, bool& flag, com::Variant& out) = 0;
  virtual void SetSystem(const std::string& sys, com::Variant& out) = 0;
  virtual std::string LanguageCode() const = 0;
};

using TextServicePtr = std::shared_ptr<TextService>;

}  // namespace iface
