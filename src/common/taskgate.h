// The task gate: function locks taken with year 0 and recorded in the component's open-function
// collection, so that a second opening of a function under this login is recognised.
#pragma once

#include <string>

#include "platform/com/error.h"

namespace ca {

// Takes the function `code` (trimmed, upper-cased) at the login's gate and records it. False when
// the gate refuses (a message has been shown) or the code is already recorded (nothing shown).
bool ApplyTask(const std::string& code);

// Gives `code` back at the gate and forgets it. Never fails, never shows anything.
void ReleaseTask(const std::string& code);

// The title of every box of a function's gate, a refusal of its lock above all, whichever gate
// (this one or the portal's ApplyFunction) and whichever of its calls refused: the module's name
// (in Simplified Chinese with three blanks).
std::string GateTitle();

// Whether a gate's error is the database's lock: another program (another portal, a database tool)
// held the company longer than the gate waits.
bool IsCompanyHeld(const com::Error& e);
// The text of `key` in the login's language whose parameters are the login's company, its id and
// its name ("" for each when there is no login): what a message about the company held names.
std::string CompanyText(const char* key);
// The refusal of a function whose gate found the company held: the gate writes its locks in the
// company's system database alone, so it names that database and its company, says that nothing
// was changed, and to try again.
std::string SystemHeldGateText();

// The code as the gate and the collection know it: trimmed and upper-cased.
std::string TaskCode(const std::string& code);

// The lock the opener of menu code `menu` takes ("CA07" for the close's "CA0615"); `menu` itself
// when its function is locked by its own code. Every window takes and gives back its lock by these
// codes, as the registry's table of function locks gives them.
std::string OpeningLock(const std::string& menu);
// The lock the window of menu code `menu` takes while it edits ("CA018102" for CA010901's); ""
// when it takes none.
std::string EditLock(const std::string& menu);
// The menu code by which the user opens the function that takes the lock `code` ("CA0615" for the
// close's "CA07"); `code` itself when it is a menu code or unknown.
std::string MenuCodeOfLock(const std::string& code);
// What the user knows the function of lock `code` by: its menu code, or, for a function no menu
// has, its window's caption in quotes.
std::string FunctionNameOfLock(const std::string& code);
// The function of lock `code` as a notice names it: its code and its caption ("CA0615 月末处理",
// "CA0180 成本核算体系选择"); the code alone where the texts have no caption of it.
std::string FunctionOfLock(const std::string& code);
// A gate's refusal that names the lock's holder (the login's reason), as the user is shown it: the
// lock codes in it named as FunctionNameOfLock names them, and what to do next.
std::string HeldByText(const std::string& reason);
// The gate's reason with the lock codes in it named by their menu codes, nothing added.
std::string NamedByMenuCodes(const std::string& reason);

}  // namespace ca
