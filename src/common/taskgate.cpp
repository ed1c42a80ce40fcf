/*
 * Takes and gives back function locks at the login's TaskGate, and turns lock codes into names the
 * user knows. ApplyTask asks the gate twice and then records the code among the running functions;
 * ReleaseTask gives the code back and removes that record. The lookups read one shared table,
 * Registry().functionLocks, in its order, so the first matching row wins, and each has a fallback
 * for a code the table does not hold.
 */
#include "common/taskgate.h"

#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/scan.h"

namespace ca {

namespace {
// Both numbers are raised and caught within ApplyTask, where they tell a refusal of the first gate
// call from one of the second.
constexpr long kFirstRefusal = static_cast<long>(0x80045020);
constexpr long kSecondRefusal = static_cast<long>(0x80045021);

std::string Text(const std::string& key) { return GetText(key); }

long TaskGateLangBox(const std::string& prompt, long flags, const std::string& title) {
  return LangMsgBox(prompt, flags, title);
}
}  // namespace

bool IsCompanyHeld(const com::Error& e) {
  return IsDatabaseRefusal(e.Source()) && db::IsLockNumber(e.Number());
}

// The login is read under Try because this text is needed while a failure is being reported. If
// reading the name fails, the id already read is kept.
std::string CompanyText(const char* key) {
  std::string id, name;
  com::Try([&] {
    id = CurrentLogin().AccountId();
    name = CurrentLogin().AccountName();
  });
  return GetText(key, id, name);
}

std::string GateTitle() { return ModuleTitle(3); }

std::string SystemHeldGateText() { return CompanyText("Norv.ca.tekvar.common.gateheld"); }

// Only rows with opens set count: "CA010901" gives "CA018101" and not "CA018102", whose row is the
// lock for editing.
std::string OpeningLock(const std::string& menu) {
  for (const FunctionLock& l : Registry().functionLocks)
    if (l.opens && menu == l.function) return l.lock;
  return menu;
}

std::string EditLock(const std::string& menu) {
  for (const FunctionLock& l : Registry().functionLocks)
    if (!l.opens && menu == l.function) return l.lock;
  return "";
}

// The opens flag is not looked at, so "CA018101" and "CA018102" both lead to "CA010901". An
// unknown code comes back as it was passed, neither trimmed nor upper-cased.
std::string MenuCodeOfLock(const std::string& code) {
  const std::string c = TaskCode(code);
  for (const FunctionLock& l : Registry().functionLocks)
    if (c == l.lock) return l.function;
  return code;
}

std::string FunctionNameOfLock(const std::string& code) {
  const std::string c = TaskCode(code);
  for (const FunctionLock& l : Registry().functionLocks)
    if (c == l.lock) return l.caption.empty() ? l.function : GetText("Norv.ca.tekvar.common.gatecaption", GetText(l.caption));
  return code;
}

std::string FunctionOfLock(const std::string& code) {
  const std::string c = TaskCode(code);
  std::string function = c, caption;
  for (const FunctionLock& l : Registry().functionLocks)
    if (c == l.lock) {
      function = l.function;
      if (!l.caption.empty()) caption = GetText(l.caption);
      break;
    }
  if (caption.empty()) {
    // A text equal to its key counts as no caption, so a bare key is not shown to the user.
    const std::string key = "Norv.ca.menu." + function;
    if (const std::string text = GetText(key); text != key) caption = text;
  }
  return caption.empty() ? function : function + " " + caption;
}

std::string HeldByText(const std::string& reason) {
  return GetText("Norv.ca.tekvar.common.gateheldby", NamedByMenuCodes(reason));
}

std::string NamedByMenuCodes(const std::string& reason) {
  // The reason names codes as words of letters and digits; each lock code among them is replaced.
  std::string named;
  db::tsql::Scanner scan(reason, db::tsql::ScanMode{false, false, true});
  for (db::tsql::Lexeme p = scan.Next(); p.kind != db::tsql::Lexeme::End; p = scan.Next()) {
    const std::string word(scan.Text(p));
    // Only a word already in upper case, starting with CA and longer than two characters, is taken
    // for a code: "CA07" becomes "CA0615", while "ca07" and "CA" stay as they are.
    const bool code = p.kind == db::tsql::Lexeme::Word && word.size() > 2 && TaskCode(word) == word && word.compare(0, 2, "CA") == 0;
    named += code ? FunctionNameOfLock(word) : word;
  }
  return named;
}

std::string TaskCode(const std::string& code) {
  size_t b = code.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = code.find_last_not_of(' ');
  std::string c = code.substr(b, e - b + 1);
  // Only a to z are changed, so the bytes of multi-byte characters stay intact: " ca07 " becomes
  // "CA07".
  for (char& ch : c) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return c;
}

bool ApplyTask(const std::string& code) {
  try {
    std::string c = TaskCode(code);
    if (!CurrentLogin().TaskGate(c, 1, 0)) com::Raise(kFirstRefusal);
    // The reason travels in the error's description here; for the first refusal the handler asks
    // the login for it.
    if (!CurrentLogin().TaskGate(c, -1, 0)) com::Raise(kSecondRefusal, CurrentLogin().LastError());
    // Add raises 457 when the key is already there. The handler shows no box for that number, and
    // the answer is false.
    CurrentRunningFuncs().Add(com::Variant(c), com::Variant(c));
    return true;
  } catch (const com::Error& e) {
    if (e.Number() == kFirstRefusal) {
      com::Try([&] {
        // The gate's reason names the holder, and where: the general text only when it gave none.
        const std::string reason = CurrentLogin().LastError();
        TaskGateLangBox(reason.empty() ? Text("Norv.ca.tekvar.mdlmenuctrl.07732") : HeldByText(reason), 64, GateTitle());
      });
      // Box and clearing have a Try each, so the state is cleared even when the box cannot be
      // shown.
      com::Try([&] { CurrentLogin().ClearTaskState(); });
    } else if (e.Number() == kSecondRefusal) {
      com::Try([&] {
        TaskGateLangBox(e.Description().empty() ? Text("Norv.ca.tekvar.mdlmenuctrl.07732") : HeldByText(e.Description()),
                        64, GateTitle());
      });
      com::Try([&] { CurrentLogin().ClearTaskState(); });
    } else if (e.Number() != 457) {
      // A held company is a database refusal too, so it has to be tested first or it would get the
      // general refusal text.
      com::Try([&] {
        std::string t = Text("Norv.ca.tekvar.frmconsultdept.00003");
        // The database refused to record the lock (another program holds the company, a full
        // disk): said in words with what to do, not as an engine's error number or text.
        TaskGateLangBox(IsCompanyHeld(e)              ? SystemHeldGateText()
                        : IsDatabaseRefusal(e.Source()) ? GetText("Norv.ca.tekvar.common.gatedbrefused", e.Description())
                                                        : GetText("Norv.ca.tekvar.common.error", e.Number(), e.Description()),
                        48, t);
      });
    }
    return false;
  }
}

// Three separate Try blocks: when the gate fails, the code is still forgotten and the state still
// cleared. Exists makes a second release, or one of a code that was not recorded, harmless to the
// collection.
void ReleaseTask(const std::string& code) {
  std::string c = TaskCode(code);
  com::Try([&] { CurrentLogin().TaskGate(c, 0, 0); });
  com::Try([&] {
    auto& running = CurrentRunningFuncs();
    if (running.Exists(com::Variant(c))) running.Remove(com::Variant(c));
  });
  com::Try([&] { CurrentLogin().ClearTaskState(); });
}

}  // namespace ca
