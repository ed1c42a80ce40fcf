#include "platform/suite/lockrows.h"

#include <cstdio>
#include <optional>

#include "platform/com/error.h"
#include "platform/com/process.h"
#include "platform/com/utf8.h"
#include "platform/com/variant.h"
#include "platform/suite/store.h"

namespace suite {

namespace {

// The function locks of an account set; a table made before the process's run was kept lacks it.
std::string FunctionRows(Store& system) {
  return std::string("select rowid, iYear, cTaskCode, cUser_Id, cStation, iProcessId, dStart, ") +
         (system.HasColumn("ua_task", "cProcessTag") ? "cProcessTag" : "NULL") + " from ua_task where cAcc_Id = ?";
}

// The account database's catalog, as the login finds it.
std::string AccountCatalog(Store& system, const std::string& accountId) {
  const std::string catalog =
      com::TextOf(system.Scalar("select cDatabase from ua_account where cAcc_Id = ?", {com::Variant(accountId)}));
  return catalog.empty() ? "cadata_" + accountId : catalog;
}

int ProcessOf(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : static_cast<int>(v.ToDouble()); }

// Whose the row is: a process of this computer (`host` is its computer's name) that runs or has
// ended, one of another computer, or none. `tag` tells apart two runs under one process id, when
// the row keeps it.
LockRow::Holder HolderOf(const std::string& host, int pid, const std::string& tag) {
  if (pid <= 0) return LockRow::Holder::kNoProcess;
  if (host != com::HostName()) return LockRow::Holder::kOtherComputer;
  return com::ProcessRunEnded({host, pid, tag}) ? LockRow::Holder::kEnded : LockRow::Holder::kRunning;
}

LockRow FunctionRow(const std::vector<com::Variant>& r) {
  LockRow row;
  row.id = "F" + com::TextOf(r[0]);
  row.function = true;
  row.what = UpperTrim(com::TextOf(r[2])) + " (" + com::TextOf(r[1]) + ")";
  row.user = com::TextOf(r[3]);
  const std::string station = com::TextOf(r[4]);
  row.computer = station.substr(0, station.rfind('#'));
  row.processId = ProcessOf(r[5]);
  row.since = DateTimeText(r[6]);
  row.holder = HolderOf(row.computer, row.processId, com::TextOf(r[7]));
  return row;
}

// The record locks' columns the table has: a table made before a column was kept lacks it.
std::string RecordRows(Store& account) {
  const bool holder = account.HasColumn("CA_control", "iProcessId"), since = account.HasColumn("CA_control", "dSince");
  return std::string("select rowid, csource, cID, cuser, ccomputer, ") +
         (holder ? "cHost, iProcessId, cProcessTag" : "NULL, NULL, NULL") + ", " + (since ? "dSince" : "NULL") +
         " from CA_control";
}

LockRow RecordRow(const std::vector<com::Variant>& r) {
  LockRow row;
  row.id = "R" + com::TextOf(r[0]);
  row.what = com::TextOf(r[1]) + (r[2].IsNull() ? "" : " " + com::TextOf(r[2]));
  row.user = com::TextOf(r[3]);
  const std::string host = com::TextOf(r[5]);
  row.computer = com::TextOf(r[4]).empty() ? host : com::TextOf(r[4]);
  row.processId = ProcessOf(r[6]);
  row.since = DateTimeText(r[8]);
  // A row that names a process names the computer it runs on by its host.
  row.holder = HolderOf(host, row.processId, com::TextOf(r[7]));
  return row;
}

// "F12" or "R3": the kind and the row's number.
bool ParseId(const std::string& id, bool& function, long long& rowid) {
  if (id.size() < 2 || (id[0] != 'F' && id[0] != 'f' && id[0] != 'R' && id[0] != 'r')) return false;
  if (id.size() > 19 || id.find_first_not_of("0123456789", 1) != std::string::npos) return false;
  function = id[0] == 'F' || id[0] == 'f';
  rowid = std::stoll(id.substr(1));
  return true;
}

}  // namespace

std::vector<LockRow> LockRows(const std::filesystem::path& folder, const std::string& accountId) {
  Store system(folder, "kitosystem");
  std::vector<LockRow> out;
  for (const auto& r : system.Query(FunctionRows(system) + " order by rowid", {com::Variant(accountId)}).rows)
    out.push_back(FunctionRow(r));
  Store account(folder, AccountCatalog(system, accountId));
  for (const auto& r : account.Query(RecordRows(account) + " order by rowid").rows) out.push_back(RecordRow(r));
  return out;
}

LockRow FreeLockRow(const std::filesystem::path& folder, const std::string& id, const std::string& accountId) {
  bool function = false;
  long long rowid = 0;
  if (!ParseId(id, function, rowid))
    com::Raise(5, "\"" + id + "\" names no lock row: a row is named as the list of lock rows names it (F12, R3)");
  Store system(folder, "kitosystem");
  std::optional<Store> accountStore;
  if (!function) accountStore.emplace(folder, AccountCatalog(system, accountId));
  Store& store = function ? system : *accountStore;
  // Read and deleted in one transaction: the row freed is the row shown.
  Store::Transaction tx(store);
  const auto found =
      function ? store.Query(FunctionRows(store) + " and rowid = ?", {com::Variant(accountId), com::Variant(static_cast<double>(rowid))})
               : store.Query(RecordRows(store) + " where rowid = ?", {com::Variant(static_cast<double>(rowid))});
  if (found.rows.empty()) com::Raise(5, "there is no lock row " + id + " (the list of lock rows names them)");
  LockRow row = function ? FunctionRow(found.rows[0]) : RecordRow(found.rows[0]);
  if (row.holder == LockRow::Holder::kRunning)
    com::Raise(5, "the lock row " + row.id + " is held by process " + std::to_string(row.processId) +
                      " of this computer, which still runs: that session gives it back when it closes the "
                      "function or quits");
  store.Execute(function ? "delete from ua_task where rowid = ?" : "delete from CA_control where rowid = ?",
                {com::Variant(static_cast<double>(rowid))});
  tx.Commit();
  return row;
}

std::string HolderText(LockRow::Holder holder) {
  switch (holder) {
    case LockRow::Holder::kRunning: return "running";
    case LockRow::Holder::kEnded: return "ended";
    case LockRow::Holder::kOtherComputer: return "another computer's";
    case LockRow::Holder::kNoProcess: return "no process named";
  }
  return "";
}

namespace {
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}
// The cells on one line; what a row holds is printed without the control characters it may carry.
std::string Line(const std::vector<std::string>& cells) {
  static const size_t widths[] = {7, 10, 22, 12, 16, 28, 0};
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string cell = com::utf8::Printable(cells[i]);
    out += i + 1 < cells.size() ? Padded(cell, widths[i]) : cell;
  }
  return out;
}
}  // namespace

std::string LockRowHead() { return Line({"ID", "KIND", "FUNCTION OR RECORD", "USER", "COMPUTER", "PROCESS", "SINCE"}); }

std::string LockRowLine(const LockRow& row) {
  const std::string process = row.processId > 0 ? std::to_string(row.processId) + " (" + HolderText(row.holder) + ")"
                                                : "(" + HolderText(row.holder) + ")";
  return Line({row.id, row.function ? "function" : "record", row.what, row.user, row.computer, process,
               row.since.empty() ? "-" : row.since});
}

}  // namespace suite
