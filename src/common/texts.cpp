/*
 * Passes texts and message boxes through the current text service. GetText and GetTextWith fetch
 * the words and LangMsgBox shows them; the other boxes are built on these. Whether an error came
 * from the database is judged by its source string alone.
 */
#include "common/texts.h"

#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"

namespace ca {

long LangMsgBox(const std::string& prompt, long flags, const std::string& title,
                const std::string& helpFile, long helpContext) {
  return CurrentTextService().MsgBox(prompt, flags, title, helpFile, helpContext);
}

bool AskSaveBeforeClose(const std::string& question, const std::string& title, const std::function<bool()>& save,
                        const std::function<void()>& drop) {
  switch (LangMsgBox(question, vbYesNoCancel | vbQuestion, title)) {
    case vbYes:
      return save();
    case vbNo:
      if (drop) drop();
      return true;
    // Cancel and any unexpected answer keep the window open, so changes are dropped only on an
    // explicit No.
    default:
      return false;
  }
}

void TellNothingToActOn(const char* key) { LangMsgBox(GetText(key), vbInformation, GetText("String.Norv.AA.Admin.10377")); }

int16_t ShowMessage(com::Variant& prompt, int16_t flags, std::string& title) {
  // The caller's prompt is changed even when no box follows. A Null prompt becomes "" and answers
  // 0.
  prompt = NormalizeValue(prompt);
  std::string text = prompt.ToString();
  if (text.empty()) return 0;
  if (text::Trim(title).empty()) title = GetText("Norv.ca.tekvar.frmabout.00935");
  return static_cast<int16_t>(LangMsgBox(text, flags, title, "", 0));
}

int16_t ShowMessage(const com::Variant& prompt, int16_t flags) {
  com::Variant p = prompt;
  std::string title;
  return ShowMessage(p, flags, title);
}

std::string ModuleTitle(int blanks) {
  // The pointer is tested first because a title may be wanted before a text service is set; the
  // Chinese name then serves.
  if (!G().gTextService || CurrentTextService().LanguageCode() == "zh-CN")
    return "标准成本" + std::string(blanks, ' ');
  return GetText("Norv.ca.tekvar.frmabout.00935");
}

bool IsDatabaseRefusal(const std::string& errorSource) { return errorSource == db::kSource; }

std::string RefusalText(const std::string& errorSource, const std::string& description, const char* key) {
  return IsDatabaseRefusal(errorSource) ? GetText(key, description) : description;
}

std::string GetText(const std::string& key) { return CurrentTextService().Lookup(key, 0, {}); }

std::string GetTextWith(const std::string& key, const std::vector<com::Variant>& params) {
  if (params.empty()) return GetText(key);
  com::Variant collection;
  if (params.front().IsObject() && com::TypeName(params.front()) == "Collection")
    collection = params.front();
  else
    collection = com::Variant::Array(params, 1);
  // The service gets a single parameter either way: the caller's collection, or one array holding
  // all the values.
  return CurrentTextService().Lookup(key, 2, {collection});
}

}  // namespace ca
