// The lock rows of a company as a person sees and frees them: the logins' function locks (rows of
// the system database's ua_task) and the module's record locks (rows of the account database's
// CA_control). A row whose holder's process ended on this computer frees itself at the next take;
// one of another computer, or one that names no process, holds until someone who knows better
// frees it by hand. A row of a process of this computer that still runs is never freed by hand:
// that session gives it back when it closes the function or quits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace suite {

struct LockRow {
  // How the person names the row: "F<n>" a function lock, "R<n>" a record lock.
  std::string id;
  bool function = false;
  std::string what;  // the function's code (and year), or the record's kind and id
  std::string user;
  std::string computer;
  int processId = 0;  // 0: the row names no process
  std::string since;  // "YYYY-MM-DD hh:mm:ss"; "" when the row does not keep it
  enum class Holder {
    kRunning,        // a process of this computer that still runs
    kEnded,          // a process of this computer that has ended
    kOtherComputer,  // a process of another computer: not told from here
    kNoProcess,      // the row names no process
  } holder = Holder::kNoProcess;
};

// The company's lock rows of the account set `accountId`: the function locks first, each kind in
// the order the rows were added.
std::vector<LockRow> LockRows(const std::filesystem::path& folder, const std::string& accountId = "001");

// Frees the row `id` in one transaction, as it is when freed; raises error 5 with the reason when
// there is no such row, or when a process of this computer that still runs holds it.
LockRow FreeLockRow(const std::filesystem::path& folder, const std::string& id, const std::string& accountId = "001");

// What a person reads of the row's holder ("running", "ended", ...), and the row on one line.
std::string HolderText(LockRow::Holder holder);
std::string LockRowLine(const LockRow& row);
// The head of the lines LockRowLine writes.
std::string LockRowHead();

}  // namespace suite
