#include "host/deps.h"


namespace ca {

iface::LoginObject& Login() {
  if (!G().gLogin) com::Raise(91, "", "clsInterface");
  return *G().gLogin;
}

iface::TextService& Texts() {
  if (!G().gTextService) com::Raise(91, "", "clsInterface");
  return *G().gTextService;
}

db::SuiteDatabase& SuiteDb() {
  if (!G().gSuiteDb) com::Raise(91, "", "clsInterface");
  return *G().gSuiteDb;
}

db::Connection& Conn() {
  if (!G().gConn) com::Raise(91, "", "clsInterface");
  return *G().gConn;
}

db::ScratchDatabase& ScratchDb() {
  if (!G().gScratchDb) com::Raise(91, "", "clsInterface");
  return *G().gScratchDb;
}

std::string TextOf(const std::string& key) { return Texts().Lookup(key, 0, {}); }

long LangBox(const std::string& prompt, long flags, const std::string& title) {
  return Texts().MsgBox(prompt, flags, title, "", 0);
}

int16_t Message(const std::string& prompt, int16_t flags, const std::string& title) {
  std::string p = Trim(prompt);
  if (p.empty()) return 0;
  std::string t = Trim(title).empty() ? TextOf("Norv.ca.tekvar.frmabout.00935") : title;
  return static_cast<int16_t>(LangBox(p, flags, t));
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace ca
