#include "portal/handle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/com/process.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/command.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

constexpr const char* kTable = "CA_control";
constexpr const char* kKeyTitle = "Norv.ca.tekvar.handle.00885";
constexpr long kDenyWriteAndRead = 3;

std::string HandleText(const std::string& key, const std::vector<com::Variant>& params = {}) {
  return params.empty() ? CurrentTextService().Lookup(key, 0) : CurrentTextService().Lookup(key, 1, params);
}

// A table another session holds (3261) or writes to (3262); the data layer reports a busy
// database at the lock's exclusive open as 3262, so a write that found a row locked (3260) is an
// error like any other here.
bool IsTableLocked(long number) {
  return number == db::kErrTableExclusive || number == db::kErrTableInUse;
}

// The pause before a retry: one turn of the message loop, then a busy count that grows with the
// square of the conflicts.
void PauseBeforeRetry(int conflicts) {
  ui::DoEvents();
  const int16_t turns = com::CInt(com::Int(com::Variant(com::Rnd() * 3000 + 1000))) ;
  volatile long counter = 0;
  const long limit = static_cast<long>(turns) * conflicts * conflicts;
  for (long i = 1; i <= limit; ++i) counter = counter + 1;
}

void EnsureHolderColumns(db::Connection& conn);

// One write transaction around a lock's check and change. The write lock is taken before anything
// is read (LockTable, or the table opened denying others (3)), so whatever the check reads stays
// true until the commit.
class LockTransaction {
 public:
  explicit LockTransaction(db::SuiteDatabase& suiteDb) : db_(suiteDb) {
    EnsureHolderColumns(*db_.AdoConnection());
    db_.BeginTrans();
    open_ = true;
  }
  db::SuiteRecordsetPtr OpenTable() {
    return db_.Query(kTable, com::Variant(), com::Variant(kDenyWriteAndRead));
  }
  // The table once LockTable has taken the write lock.
  db::SuiteRecordsetPtr OpenLockedTable() { return db_.Query(kTable); }
  // The write lock alone, as OpenTable takes it, for a change made by one statement.
  void LockTable() { db_.AdoConnection()->LockTable(kTable); }
  ~LockTransaction() {
    if (open_) com::Try([&] { db_.Rollback(); });
  }
  void Commit() {
    db_.CommitTrans();
    open_ = false;
  }

 private:
  db::SuiteDatabase& db_;
  bool open_ = false;
};

com::Variant FieldOf(db::SuiteRecordset& rs, const char* name) { return rs(name); }

// A table made before the holder and function columns were kept gets them, checked once per
// database file and process.
void EnsureHolderColumns(db::Connection& conn) {
  db::OncePerFile(conn, "CA_control holder columns", [&] {
    auto lacks = [&](const char* column) {
      return conn.Run(std::string("SELECT 1 FROM pragma_table_info('CA_control') WHERE lower(name) = '") + column + "'", {})
          .rows.rows.empty();
    };
    const bool holder = lacks("iprocessid"), function = lacks("cfunction");
    if (!holder && !function) return;
    db::InTransaction(conn, [&] {
      if (holder) {
        conn.Run("ALTER TABLE CA_control ADD COLUMN cHost nvarchar(255) COLLATE SQLSRV", {});
        conn.Run("ALTER TABLE CA_control ADD COLUMN iProcessId int", {});
        conn.Run("ALTER TABLE CA_control ADD COLUMN cProcessTag nvarchar(100) COLLATE SQLSRV", {});
      }
      if (function) conn.Run("ALTER TABLE CA_control ADD COLUMN cFunction nvarchar(20) COLLATE SQLSRV", {});
    });
  });
}

}  // namespace

std::string PeriodLockId(int period) { return "period " + std::to_string(period); }

bool IsLockKind(const std::string& kind) {
  return kind == "sheet" || kind == "choose" || kind == "edit" || kind == "clear" ||
         kind == "create" || kind == "auto";
}

template <class Step>
bool handle::Guarded(Step step) {
  // A held table is asked about at most this often in one call: an unattended run answers every
  // question with its default, Yes, and would otherwise wait for good on a table that stays held.
  constexpr int kMaxQuestions = 5;
  int conflicts = 0, questions = 0;
  auto fail = [&](const com::Error& e) {
    // The lock's title only where a lock is the cause; what else the database refused is said in
    // the login's words, its own text as the detail line.
    const bool locked = IsTableLocked(e.Number()) || e.Number() == db::kErrRecordLocked;
    LangMsgBox(RefusalText(e.Source(), e.Description()), vbExclamation,
               HandleText(locked ? kKeyTitle : "Norv.ca.tekvar.frmconsultdept.00003"));
    gDescription.clear();
    return false;
  };
  for (;;) {
    try {
      return step();
    } catch (const com::Error& e) {
      if (e.Number() == db::kErrDuplicateKey) {
        gDescription = HandleText("Norv.ca.tekvar.handle.00886");
        return false;
      }
      if (!IsTableLocked(e.Number())) return fail(e);
      ++conflicts;
      if (conflicts > 2) {
        if (questions == kMaxQuestions) return fail(e);
        ++questions;
        const long answer =
            LangMsgBox(HandleText("Norv.ca.tekvar.handle.00882"), vbYesNo + vbExclamation, HandleText(kKeyTitle));
        if (answer != vbYes) {
          gDescription.clear();
          return false;
        }
        conflicts = 1;
      }
      PauseBeforeRetry(conflicts);
    }
  }
}

bool handle::funtask() {
  if (!IsLockKind(gsource)) return false;
  return Guarded([this] { return Take(CurrentSuiteDb()); });
}

bool handle::funendtask() {
  if (!IsLockKind(gsource)) return false;
  return Guarded([this] { return Release(CurrentSuiteDb()); });
}

// The kinds with an id admit one row per (kind, id), which the table's unique key keeps too: their
// check and change touch that one row by its key instead of reading the whole table.
static bool IsPerObjectKind(const std::string& kind) {
  return kind == "sheet" || kind == "choose" || kind == "edit";
}

bool handle::ClearGoneHolders(db::SuiteDatabase& suiteDb, const std::string& where,
                              std::vector<com::Variant> values) {
  const com::ProcessRun& me = com::ThisProcessRun();
  values.insert(values.begin(), com::Variant(me.host));
  auto holders = kept_.Bound(suiteDb.AdoConnection(),
                             "select distinct iProcessId, isnull(cProcessTag, '') from CA_control where cHost = ? and "
                             "iProcessId is not null" + (where.empty() ? std::string() : " and " + where),
                             values)
                     .ExecuteValues();
  bool cleared = false;
  for (const auto& row : holders) {
    const int pid = static_cast<int>(row[0].ToDouble());
    const std::string tag = row[1].IsNull() ? "" : row[1].ToString();
    if (!com::ProcessRunEnded({me.host, pid, tag})) continue;
    RunKept(suiteDb, "delete from CA_control where cHost = ? and iProcessId = ? and isnull(cProcessTag, '') = ?",
            {me.host, pid, tag});
    cleared = true;
  }
  return cleared;
}

long handle::RunKept(db::SuiteDatabase& suiteDb, const std::string& text, const std::vector<com::Variant>& values) {
  long affected = 0;
  kept_.Bound(suiteDb.AdoConnection(), text, values).Execute(&affected, db::adExecuteNoRecords);
  return affected;
}

// Many locks are checked and added a block of ids at a time: a month's voucher run locks a
// hundred thousand lines, and a statement per line cost more than the run's own work.
static constexpr size_t kLocksPerStatement = 500;

// `count` groups of `each` "?" markers: "?,?" (each 1) or "(?,?),(?,?)" (each 2).
static std::string Markers(size_t count, size_t each) {
  std::string group = "?";
  for (size_t i = 1; i < each; ++i) group += ",?";
  if (each > 1) group = "(" + group + ")";
  std::string out;
  for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + group;
  return out;
}

// The per-object locks of this holder: this computer's, of a live process of it or of none, with
// the values of its "?" (MineValues).
static const char* const kMine =
    "csource = ? and ccomputer = ? and (iProcessId is null or (iProcessId = ? and cHost = ?))";
static std::vector<com::Variant> MineValues(const handle& h) {
  const com::ProcessRun& me = com::ThisProcessRun();
  return {h.gsource, h.gcomputer, me.pid, me.host};
}
// One per-object lock of this holder given back: its id, then MineValues.
static const std::string kReleaseOne = std::string("delete from CA_control where cID = ? and ") + kMine;

// The edit kind's locks carry their mode (cauth); each kind is refused by its own text.
static bool WithAuth(const handle& h) { return h.gsource == "edit"; }
// The refusal of a per-object lock held by `user`: where the row names the function that took it,
// also the function and the computer, as the function gate's refusals name them.
static std::string HeldText(const handle& h, const com::Variant& user, const com::Variant& computer,
                            const com::Variant& function) {
  const std::string code = com::TextOf(function);
  if (WithAuth(h) || code.empty())
    return HandleText(WithAuth(h) ? "Norv.ca.tekvar.handle.00863" : "Norv.ca.tekvar.handle.00860", {user});
  return HandleText("Norv.ca.tekvar.handle.heldin",
                    {user, computer, com::Variant(CurrentTextService().Lookup("Norv.ca.menu." + code, 0)),
                     com::Variant(code)});
}
// The insert of per-object lock rows up to its values, and the values of the row for `id`, in the
// same order.
static std::string InsertLock(const handle& h) {
  return std::string("INSERT INTO CA_control (") + (WithAuth(h) ? "cauth, " : "") +
         "csource, cuser, cID, ccomputer, cHost, iProcessId, cProcessTag, cFunction) ";
}
// `me` is com::ThisProcessRun(), asked once for a block of rows: it asks the system for the process's id.
static void AddLockValues(const handle& h, const com::ProcessRun& me, const std::string& id,
                          std::vector<com::Variant>& values) {
  if (WithAuth(h)) values.emplace_back(h.gAuth);
  for (const com::Variant& v : {com::Variant(h.gsource), com::Variant(h.guser), com::Variant(id),
                                com::Variant(h.gcomputer), com::Variant(me.host), com::Variant(me.pid),
                                com::Variant(me.tag),
                                h.gfunction.empty() ? com::Variant::Null() : com::Variant(h.gfunction)})
    values.push_back(v);
}

// A "sheet" lock's id that names a voucher line (its ID in digits), as the number the line's key is;
// Empty for any other id, which no period's lock holds.
static com::Variant LineOf(const handle& h, const std::string& id) {
  if (h.gsource != "sheet" || id.empty() || id.size() > 15 || id.find_first_not_of("0123456789") != std::string::npos)
    return com::Variant();
  return com::Variant(std::stod(id));
}
// The holder of the lock of a pending line's period (PeriodLockId), for the line's id as LineOf
// gives it: the pending lines of a period held whole are refused as a line's own lock refuses.
static const char* const kPeriodHolderOf =
    "select p.cuser, p.ccomputer, p.cFunction from pl_CO_CA_SPDf l join CA_control p on p.csource = 'sheet' and "
    "p.cID = N'period ' + cast(l.iPeriod as nvarchar(10)) where l.ID = ? and isnull(l.bbuild, 0) = 0";

bool handle::TakeOne(db::SuiteDatabase& suiteDb) {
  LockTransaction tx(suiteDb);
  tx.LockTable();
  if (!AddOne(suiteDb)) return false;
  tx.Commit();
  return true;
}

bool handle::AddOne(db::SuiteDatabase& suiteDb) {
  // Added only when no row holds the object (nor, for a voucher line, its period), so a holder
  // refuses before any check of the new row.
  std::vector<com::Variant> values;
  AddLockValues(*this, com::ThisProcessRun(), gid, values);
  std::string add = InsertLock(*this) + "select " + Markers(values.size(), 1) +
                    " where not exists (select 1 from CA_control where csource = ? and cID = ?)";
  values.insert(values.end(), {gsource, gid});
  const com::Variant line = LineOf(*this, gid);
  if (!line.IsEmpty()) {
    add += std::string(" and not exists (") + kPeriodHolderOf + ")";
    values.push_back(line);
  }
  long added = RunKept(suiteDb, add, values);
  // The row in the way may be one a process that has ended left behind.
  if (added == 0 && ClearGoneHolders(suiteDb, line.IsEmpty() ? "csource = ? and cID = ?"
                                                              : "csource = ? and (cID = ? or cID like N'period %')",
                                     {gsource, gid}))
    added = RunKept(suiteDb, add, values);
  if (added == 1) return true;
  auto holder = kept_.Bound(suiteDb.AdoConnection(), "select cuser, ccomputer, cFunction from CA_control where "
                            "csource = ? and cID = ?", {gsource, gid}).ExecuteValues();
  if (holder.empty() && !line.IsEmpty()) holder = kept_.Bound(suiteDb.AdoConnection(), kPeriodHolderOf, {line}).ExecuteValues();
  if (holder.empty()) holder.push_back({com::Variant::Null(), com::Variant::Null(), com::Variant::Null()});
  gDescription = HeldText(*this, holder[0][0], holder[0][1], holder[0][2]);
  return false;
}

std::vector<std::string> handle::funtaskEach(const std::vector<std::string>& ids,
                                             std::vector<std::pair<std::string, std::string>>& refused) {
  std::vector<std::string> taken;
  if (!IsPerObjectKind(gsource) || ids.empty()) return taken;
  const bool done = Guarded([&] {
    taken.clear();
    refused.clear();
    auto& suiteDb = CurrentSuiteDb();
    LockTransaction tx(suiteDb);
    tx.LockTable();
    bool goneCleared = false;
    std::set<std::string> seen;
    const com::ProcessRun& me = com::ThisProcessRun();
    // Voucher lines a period's lock holds whole, asked about only while such a lock is there.
    const bool periods = gsource == "sheet" &&
                         !kept_.Bound(suiteDb.AdoConnection(), "select cID from CA_control where csource = 'sheet' and "
                                      "cID like N'period %'", {}).ExecuteValues().empty();
    for (size_t from = 0; from < ids.size(); from += kLocksPerStatement) {
      const size_t to = std::min(ids.size(), from + kLocksPerStatement);
      // The ids of the block held already, with their holders. A block's statements have one
      // text for every full block, so that each is translated and prepared once.
      std::vector<com::Variant> values{gsource};
      for (size_t i = from; i < to; ++i) values.emplace_back(ids[i]);
      const std::string heldQuery =
          "select cID, cuser, ccomputer, cFunction from CA_control where csource = ? and cID in (" +
          Markers(to - from, 1) + ")";
      // The block's voucher lines by their key, for their periods' locks.
      std::map<double, std::string> lines;
      std::vector<com::Variant> lineValues;
      if (periods) {
        for (size_t i = from; i < to; ++i)
          if (const com::Variant line = LineOf(*this, ids[i]); !line.IsEmpty() && lines.emplace(line.ToDouble(), ids[i]).second)
            lineValues.push_back(line);
      }
      const std::string periodQuery =
          "select l.ID, p.cuser, p.ccomputer, p.cFunction from pl_CO_CA_SPDf l join CA_control p on p.csource = "
          "'sheet' and p.cID = N'period ' + cast(l.iPeriod as nvarchar(10)) where isnull(l.bbuild, 0) = 0 and l.ID in (" +
          Markers(lineValues.size(), 1) + ")";
      // Each held id with its refusal: its own lock's, else its period's.
      auto heldAmong = [&] {
        std::map<std::string, std::string> held;
        for (auto& row : kept_.Bound(suiteDb.AdoConnection(), heldQuery, values).ExecuteValues())
          held.emplace(com::TextOf(row[0]), HeldText(*this, row[1], row[2], row[3]));
        if (!lineValues.empty())
          for (auto& row : kept_.Bound(suiteDb.AdoConnection(), periodQuery, lineValues).ExecuteValues())
            held.emplace(lines.at(row[0].ToDouble()), HeldText(*this, row[1], row[2], row[3]));
        return held;
      };
      auto held = heldAmong();
      // A row in the way may be one a process that has ended left behind: such rows go, once.
      if (!held.empty() && !goneCleared) {
        goneCleared = true;
        if (ClearGoneHolders(suiteDb, "csource = ?", {gsource})) held = heldAmong();
      }
      std::vector<com::Variant> rows;
      const size_t takenBefore = taken.size();
      for (size_t i = from; i < to; ++i) {
        const std::string& id = ids[i];
        if (const auto h = held.find(id); h != held.end()) {
          refused.emplace_back(id, h->second);
        } else if (!seen.insert(id).second) {
          // Named twice: the second meets the row the first added.
          refused.emplace_back(id, HeldText(*this, com::Variant(guser), com::Variant(gcomputer),
                                            gfunction.empty() ? com::Variant::Null() : com::Variant(gfunction)));
        } else {
          AddLockValues(*this, me, id, rows);
          taken.push_back(id);
        }
      }
      if (const size_t added = taken.size() - takenBefore; added > 0)
        RunKept(suiteDb, InsertLock(*this) + "values " + Markers(added, rows.size() / added), rows);
    }
    tx.Commit();
    return true;
  });
  if (!done) {
    // Nothing was taken: the failure has been shown.
    taken.clear();
    refused.clear();
    for (const std::string& id : ids) refused.emplace_back(id, gDescription);
  }
  return taken;
}

std::vector<std::pair<std::string, std::string>> handle::HeldPendingLines(int period) {
  std::vector<std::pair<std::string, std::string>> held;
  auto& suiteDb = CurrentSuiteDb();
  // Few rows hold locks at any time: each is looked up among the period's lines by its key.
  for (auto& row : kept_.Bound(suiteDb.AdoConnection(),
                               "select c.cID, c.cuser, c.ccomputer, c.cFunction from CA_control c where c.csource = "
                               "'sheet' and exists (select 1 from pl_CO_CA_SPDf l where l.ID = c.cID and l.iPeriod = ? "
                               "and isnull(l.bbuild, 0) = 0) order by len(c.cID), c.cID",
                               {com::Variant(static_cast<int32_t>(period))})
                       .ExecuteValues())
    held.emplace_back(com::TextOf(row[0]), HeldText(*this, row[1], row[2], row[3]));
  return held;
}

void handle::funendtaskEach(const std::vector<std::string>& ids) {
  if (!IsPerObjectKind(gsource) || ids.empty()) return;
  Guarded([&] {
    auto& suiteDb = CurrentSuiteDb();
    LockTransaction tx(suiteDb);
    tx.LockTable();
    for (size_t from = 0; from < ids.size(); from += kLocksPerStatement) {
      const size_t to = std::min(ids.size(), from + kLocksPerStatement);
      std::vector<com::Variant> values = MineValues(*this);
      for (size_t i = from; i < to; ++i) values.emplace_back(ids[i]);
      RunKept(suiteDb, std::string("delete from CA_control where ") + kMine + " and cID in (" + Markers(to - from, 1) + ")",
              values);
    }
    tx.Commit();
    return true;
  });
}

bool handle::ReleaseOne(db::SuiteDatabase& suiteDb) {
  LockTransaction tx(suiteDb);
  tx.LockTable();
  std::vector<com::Variant> values = MineValues(*this);
  values.insert(values.begin(), gid);
  if (RunKept(suiteDb, kReleaseOne, values) == 0) {
    gDescription = HandleText("Norv.ca.tekvar.handle.00889");
    return false;
  }
  tx.Commit();
  return true;
}

bool handle::Take(db::SuiteDatabase& suiteDb) {
  if (IsPerObjectKind(gsource)) return TakeOne(suiteDb);
  LockTransaction tx(suiteDb);
  tx.LockTable();
  // Rows of processes of this machine that have ended hold nothing: they go before the checks.
  ClearGoneHolders(suiteDb, "", {});
  auto rs = tx.OpenLockedTable();
  const com::ProcessRun& me = com::ThisProcessRun();
  const std::string source = SqlEscape(gsource), id = SqlEscape(gid), user = SqlEscape(guser);
  auto refuse = [&](const std::string& key, std::vector<const char*> fields, std::vector<com::Variant> more = {}) {
    std::vector<com::Variant> params;
    for (auto* f : fields) params.push_back(FieldOf(*rs, f));
    params.insert(params.end(), more.begin(), more.end());
    gDescription = key.empty() ? "" : HandleText(key, params);
    rs->Close();
    return false;
  };
  auto add = [&](bool withId, bool withAuth) {
    rs->AddNew();
    if (withAuth) rs->Fields("cauth") = com::Variant(gAuth);
    rs->Fields("csource") = com::Variant(gsource);
    rs->Fields("cuser") = com::Variant(guser);
    if (withId) rs->Fields("cID") = com::Variant(gid);
    rs->Fields("ccomputer") = com::Variant(gcomputer);
    rs->Fields("cHost") = com::Variant(me.host);
    rs->Fields("iProcessId") = com::Variant(me.pid);
    rs->Fields("cProcessTag") = com::Variant(me.tag);
    rs->Update();
    rs->Close();
    tx.Commit();
    return true;
  };

  if (gsource == "sheet" || gsource == "choose" || gsource == "edit") {
    if (rs->FindFirst("csource='" + source + "' and cid='" + id + "'"))
      return refuse(gsource == "edit" ? "Norv.ca.tekvar.handle.00863" : "Norv.ca.tekvar.handle.00860",
                    {"cuser"});
    return add(true, gsource == "edit");
  }
  if (gsource == "clear") {
    if (rs->FindFirst("csource='create'")) return refuse("Norv.ca.tekvar.handle.00866", {"ccomputer"});
    if (rs->FindFirst("csource='" + source + "'")) return refuse("", {});
    return add(false, false);
  }
  if (gsource == "create") {
    if (com::Variant(gAuth).ToDouble() == 0) {
      if (rs->FindFirst("cuser='" + user + "' and csource='create'"))
        return refuse("Norv.ca.tekvar.handle.00873", {"ccomputer"});
      if (rs->FindFirst("cAuth='1' and csource='create'"))
        return refuse("Norv.ca.tekvar.handle.00870", {"cuser", "ccomputer"});
      return add(false, true);
    }
    if (rs->FindFirst("csource='create'"))
      return refuse("Norv.ca.tekvar.handle.00879", {"cuser", "ccomputer"});
    return add(true, true);
  }
  // "auto": one open generation form per user. The refusal names the row as the list of lock rows
  // (caportal --locks) names a record lock, for the user to free it there when the computer that
  // holds it can no longer close its form.
  if (rs->FindFirst("cuser='" + user + "'and csource='auto'")) {
    const auto row = kept_.Bound(suiteDb.AdoConnection(),
                                 "select min(rowid) from CA_control where cuser = ? and csource = 'auto'", {guser})
                         .ExecuteValues();
    const std::string id = row.empty() || row[0][0].IsNull() ? "" : "R" + com::TextOf(row[0][0]);
    return refuse("Norv.ca.tekvar.handle.00880", {"ccomputer", "cuser"}, {com::Variant(id)});
  }
  return add(false, false);
}

bool handle::Release(db::SuiteDatabase& suiteDb) {
  if (IsPerObjectKind(gsource)) return ReleaseOne(suiteDb);
  LockTransaction tx(suiteDb);
  auto rs = tx.OpenTable();
  std::string criteria = "csource='" + SqlEscape(gsource) + "'";
  if (gsource == "sheet" || gsource == "choose" || gsource == "edit")
    criteria += " and cid='" + SqlEscape(gid) + "'";
  criteria += " and ccomputer='" + SqlEscape(gcomputer) + "'";
  // The kinds without an id are told apart by their holder: never release another user's row.
  if (gsource == "clear" || gsource == "create" || gsource == "auto")
    criteria += " and cuser='" + SqlEscape(guser) + "'";
  // Nor another live process's: only a row of this process, or one that names no process.
  const com::ProcessRun& me = com::ThisProcessRun();
  criteria += " and (iProcessId is null or (iProcessId=" + std::to_string(me.pid) + " and cHost='" +
              SqlEscape(me.host) + "'))";
  if (!rs->FindFirst(criteria)) {
    rs->Close();
    gDescription = HandleText("Norv.ca.tekvar.handle.00889");
    return false;
  }
  rs->Delete();
  rs->Close();
  tx.Commit();
  return true;
}

}  // namespace ca
