// Texts by key and message boxes, through the text service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/textutil.h"
#include "platform/com/variant.h"

namespace ca {

// Message box flags and answers used by the module.
constexpr long vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbRetryCancel = 5, vbYesNo = 4, vbCritical = 16,
               vbQuestion = 32, vbExclamation = 48, vbInformation = 64, vbDefaultButton2 = 256;
constexpr long vbOK = 1, vbCancel = 2, vbRetry = 4, vbYes = 6, vbNo = 7;

// The text service's message box, arguments passed unchanged.
long LangMsgBox(const std::string& prompt, long flags, const std::string& title,
                const std::string& helpFile = "", long helpContext = 0);

// The one question before a window with unsaved changes closes: `question` says that Yes saves and
// closes, No drops the changes and closes, Cancel goes back to them. Yes runs `save`, which answers
// whether everything was stored (a refused save keeps the window); No runs `drop`. True when the
// window may close.
bool AskSaveBeforeClose(const std::string& question, const std::string& title, const std::function<bool()>& save,
                        const std::function<void()>& drop = {});

// A command that finds nothing to act on says so rather than doing nothing unsaid: the text of
// `key` in an information box under the hint title. By default a listing without rows.
inline constexpr const char* kNoDataKey = "Norv.ca.tekvar.portal.nodata";
// A command on the current row of a list with none chosen.
inline constexpr const char* kNoRowChosenKey = "Norv.ca.tekvar.common.norowchosen";
void TellNothingToActOn(const char* key = kNoDataKey);

// Shows the trimmed prompt (nothing, answer 0, when it is empty). A blank title is replaced by the
// text of "Norv.ca.tekvar.frmabout.00935", also in the caller's variable.
int16_t ShowMessage(com::Variant& prompt, int16_t flags, std::string& title);
int16_t ShowMessage(const com::Variant& prompt, int16_t flags = 64);

// The title of the module's boxes: its name in the login's language. In Simplified Chinese the
// name keeps the `blanks` the system always padded it with, as its callers and transcripts have
// it; a box shows its title trimmed.
std::string ModuleTitle(int blanks);

// Text of `key` (mode 0); with parameters, filled in through one collection (mode 2). A single
// parameter that is a collection object is passed as it is.
std::string GetText(const std::string& key);
std::string GetTextWith(const std::string& key, const std::vector<com::Variant>& params);
template <class... P>
std::string GetText(const std::string& key, const P&... params) {
  return GetTextWith(key, std::vector<com::Variant>{com::Variant(params)...});
}

// The text of a count, `oneKey`'s when `count` is 1 and `manyKey`'s otherwise (English words a
// noun by its count; the Chinese texts of the two keys say the same), the count as {0} and
// `params` after it.
template <class... P>
std::string GetCountText(const std::string& oneKey, const std::string& manyKey, long count, const P&... params) {
  return GetTextWith(count == 1 ? oneKey : manyKey,
                     std::vector<com::Variant>{com::Variant(count), com::Variant(params)...});
}

// Whether an error came from the database (the data layer raised it with this source): a box that
// gives an operation up over it says so in the login's words, the engine's text only as the detail.
bool IsDatabaseRefusal(const std::string& errorSource);
// The text of that box: a refusal of the database under `key` (what was kept, what to do), the
// engine's words (never the statement) as its detail line; the module's own errors speak for
// themselves and stand as they are.
std::string RefusalText(const std::string& errorSource, const std::string& description,
                        const char* key = "Norv.ca.tekvar.handle.dbrefused");

// The lines of a list a message shows, cut after a screenful: the first kShown each on a line of
// its own, then one "..." for the rest; the count goes on over every entry.
class CutList {
 public:
  static constexpr long kShown = 20;
  // Counts one more entry: true when it is shown, so that its text is made only then.
  bool NextShown() { return ++count_ <= kShown; }
  void Add(const std::string& line) { text_ += kCrLf + line; }
  long Count() const { return count_; }
  std::string Text() const { return count_ > kShown ? text_ + kCrLf + "..." : text_; }

 private:
  long count_ = 0;
  std::string text_;
};

}  // namespace ca
