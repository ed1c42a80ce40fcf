// Cooperative record locks between users and computers of one account set: a lock is a row of
// CA_control and is held as long as the row exists and its holder lives. Each row names the
// process that added it (host, process id, which run of that id); a row of this machine whose
// process has ended (a portal killed while it held the lock) is free and goes when a take meets
// it. The caller fills the public fields, takes the lock with funtask, releases it with funendtask
// and shows gDescription on a refusal. A per-object lock may name the function that takes it, so
// that its refusal says where the object is in use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/command.h"

namespace db {
class SuiteDatabase;
}

namespace ca {

class handle {
 public:
  std::string gDescription;  // out: text of the last refusal; "" when there is nothing to show
  std::string gAuth;         // in: run mode written to cauth ("create": 0 single, else batch)
  std::string guser;         // in: holder's user id
  std::string gid;           // in: id of the locked object
  std::string gsource;       // in: kind: "sheet", "choose", "edit", "clear", "create", "auto"
  std::string gcomputer;     // in: holder's computer name
  std::string gfunction;     // in: the menu code of the function that takes a per-object lock ("" none)
  int16_t gJDFlag = 0;

  // Takes the lock: true when the row was added. The check and the insertion run in one
  // transaction that holds the database's write lock, so two clients cannot both take a lock that
  // admits one holder.
  bool funtask();
  // Releases this caller's own lock of the kind (and id, for the per-object kinds), never a row of
  // another live process: true when a row was deleted.
  bool funendtask();
  // The per-object locks of kind gsource on each of `ids`, taken in one transaction as funtask
  // takes one: the ids taken; each refused id with its refusal's text in `refused`.
  std::vector<std::string> funtaskEach(const std::vector<std::string>& ids,
                                       std::vector<std::pair<std::string, std::string>>& refused);
  // This caller's locks of kind gsource on `ids` given back, in one transaction.
  void funendtaskEach(const std::vector<std::string>& ids);

  // The "sheet" locks on the pending voucher lines of `period` (those not built into a voucher),
  // each line with its refusal's text, as a take of its lock would be refused; the lock of the
  // period as a whole (PeriodLockId) counts for none of them.
  std::vector<std::pair<std::string, std::string>> HeldPendingLines(int period);

 private:
  bool Take(db::SuiteDatabase& suiteDb);
  bool Release(db::SuiteDatabase& suiteDb);
  bool TakeOne(db::SuiteDatabase& suiteDb);
  // The lock on gid added inside the caller's transaction; false with gDescription when held.
  bool AddOne(db::SuiteDatabase& suiteDb);
  bool ReleaseOne(db::SuiteDatabase& suiteDb);
  // Deletes the rows of this machine's holders whose process is gone, among the rows `where` (with
  // `values` for its "?"; "" for all) selects. True when any went.
  bool ClearGoneHolders(db::SuiteDatabase& suiteDb, const std::string& where, std::vector<com::Variant> values);
  template <class Step>
  bool Guarded(Step step);
  // Runs a statement of the per-object kinds with `values` for its "?": each text is translated and
  // prepared once for all the objects this handle locks. The number of rows it changed.
  long RunKept(db::SuiteDatabase& suiteDb, const std::string& text, const std::vector<com::Variant>& values);
  db::KeptCommands kept_;
};

bool IsLockKind(const std::string& kind);

// The id of a "sheet" lock that holds all the pending voucher lines of `period` at once (a month's
// calculation, which replaces them): while it is held, the "sheet" lock of each such line is refused
// naming its holder, as the line's own lock would be.
std::string PeriodLockId(int period);

}  // namespace ca
