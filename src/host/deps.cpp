/*
 * Short wrappers that give the host code texts, message boxes and string helpers without touching
 * the global text service itself; Message adds its rules for blank prompts and titles on top of
 * LangBox.
 */
#include "host/deps.h"

#include "platform/com/ascii.h"


namespace ca {

std::string TextOf(const std::string& key) { return CurrentTextService().Lookup(key, 0, {}); }

long LangBox(const std::string& prompt, long flags, const std::string& title) {
  return CurrentTextService().MsgBox(prompt, flags, title, "", 0);
}

int16_t Message(const std::string& prompt, int16_t flags, const std::string& title) {
  std::string p = Trim(prompt);
  if (p.empty()) return 0;
  // The title is only tested trimmed and goes on as given, while the prompt is shown trimmed.
  std::string t = Trim(title).empty() ? TextOf("Norv.ca.tekvar.frmabout.00935") : title;
  return static_cast<int16_t>(LangBox(p, flags, t));
}

std::string Trim(const std::string& s) { return com::TrimBlanks(s); }

std::string Upper(const std::string& s) { return com::AsciiUpper(s); }

std::string Lower(const std::string& s) { return com::AsciiLower(s); }

}  // namespace ca
