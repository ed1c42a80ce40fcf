/*
 * Opens a session on an account set: the constructor checks account set and user in the system
 * database, works out year and month from the login date and builds the connection text that
 * OwnDatabase later opens. TaskGate then takes, tests and releases function locks, which are rows
 * of ua_task owned by station and process id together. Rows whose process has ended are moved to
 * ua_task_ended when a login tests or takes a function, and TakeEndedTasks reports them to their
 * user. The destructor releases the session's own rows, and Invoke offers members by name.
 */
#include "platform/suite/login.h"

#include <unistd.h>

#include <cmath>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/process.h"

namespace suite {

namespace {

// Numbers the logins of one process from 1. They share a process id, so this number in the station
// is what tells their lock rows apart.
int NextSessionNumber() {
  static int n = 0;
  return ++n;
}

// The computer of a login's station, "<computer>#<n>".
std::string StationComputer(const std::string& station) {
  // The last # is the separator, so a computer name that contains one survives: "PC#2#7" gives
  // "PC#2".
  const auto hash = station.rfind('#');
  return hash == std::string::npos ? station : station.substr(0, hash);
}

// The rows of the functions whose session's process ended, until their user is told. A company made
// before they were kept gets the table when a row is first kept.
constexpr const char* kEndedTable =
    "CREATE TABLE IF NOT EXISTS ua_task_ended (cAcc_Id nvarchar(3) COLLATE SQLSRV NOT NULL, "
    "iYear smallint NOT NULL, cTaskCode nvarchar(40) COLLATE SQLSRV NOT NULL, "
    "cUser_Id nvarchar(20) COLLATE SQLSRV NOT NULL, cStation nvarchar(100) COLLATE SQLSRV, iProcessId int, "
    "dStart datetime, cProcessTag nvarchar(100) COLLATE SQLSRV, iPeriod smallint)";

// The columns a function lock row has gained since the first companies were made, as the schema
// declares them: a table of such a company gets them at its next login.
constexpr struct {
  const char* name;
  const char* type;
} kLaterTaskColumns[] = {{"cProcessTag", "nvarchar(100) COLLATE SQLSRV"}, {"iPeriod", "smallint"}};

// Must run before any statement that names cProcessTag or iPeriod. ua_task_ended is skipped while
// it does not exist, since its create statement already has both columns.
void AddLaterTaskColumns(Store& system) {
  auto lacking = [&] {
    std::vector<std::string> alters;
    for (const char* table : {"ua_task", "ua_task_ended"}) {
      if (!system.TableExists(table)) continue;
      for (const auto& c : kLaterTaskColumns)
        if (!system.HasColumn(table, c.name))
          alters.push_back(std::string("ALTER TABLE ") + table + " ADD COLUMN " + c.name + " " + c.type);
    }
    return alters;
  };
  // Asked first without the write lock: a login of a company that has them writes nothing.
  if (lacking().empty()) return;
  Store::Transaction tx(system);
  // The list is worked out again inside the transaction: another login may have added a column
  // since the first look, and adding it twice would fail.
  for (const std::string& alter : lacking()) system.Execute(alter);
  tx.Commit();
}

// The session that holds a lock row: the computer of its station ("<computer>#<n>"), its process
// and which run of it.
com::ProcessRun HolderOf(const com::Variant& station, const com::Variant& pid, const com::Variant& tag) {
  return {StationComputer(com::TextOf(station)), pid.IsNull() ? 0 : static_cast<int>(pid.ToDouble()), com::TextOf(tag)};
}

}  // namespace

std::string HostName() { return com::HostName(); }

// The order matters: the system database opens first, the lock columns are brought up to date
// before locks are touched, and the year is settled before LoadPeriods reads that year's periods.
// An unknown account set or user raises error 5, and no login comes into being.
Login::Login(LoginSettings settings) : s_(std::move(settings)) {
  sys_ = std::make_unique<Store>(s_.folder, "kitosystem");
  pid_ = static_cast<int>(getpid());
  tag_ = com::ProcessTag(pid_);
  // A name from the settings wins over the host's. It goes into the station of the lock rows,
  // where HolderOf later reads it back as the holder's computer.
  computer_ = s_.computer.empty() ? HostName() : s_.computer;
  station_ = computer_ + "#" + std::to_string(NextSessionNumber());

  AddLaterTaskColumns(*sys_);

  auto acc = sys_->Query("select cAcc_Name, cDatabase from ua_account where cAcc_Id = ?",
                         {com::Variant(s_.accountId)});
  if (acc.rows.empty()) com::Raise(5, com::Message("Norv.suite.login.noaccountset", "Account set {0} does not exist", {s_.accountId}), "LoginObject");
  accountName_ = com::TextOf(acc.rows[0][0]);
  std::string catalog = com::TextOf(acc.rows[0][1]);
  // An account set without a recorded database falls back on a fixed pattern: 001 gives
  // cadata_001.
  if (catalog.empty()) catalog = "cadata_" + s_.accountId;

  auto user = sys_->Query("select cUser_Name, bAdmin from ua_user where cUser_Id = ?",
                          {com::Variant(s_.userId)});
  if (user.rows.empty()) com::Raise(5, com::Message("Norv.suite.login.nouser", "User {0} does not exist", {s_.userId}), "LoginObject");
  userName_ = com::TextOf(user.rows[0][0]);
  admin_ = !user.rows[0][1].IsNull() && user.rows[0][1].ToDouble() != 0;

  // This is only text; nothing is opened until OwnDatabase hands it to openDatabase.
  connectionString_ = "Provider=SQLOLEDB;Data Source=" + s_.folder.string() +
                      ";Initial Catalog=" + catalog + ";User ID=sa";

  // The login year is the year of the period holding the login date, else its calendar year.
  int y, m, d;
  YmdFromSerial(s_.date, y, m, d);
  year_ = static_cast<int16_t>(y);
  int16_t py = 0, pp = -1;
  // If period 1 of 2024 begins on 26 December 2023, a login on 28 December 2023 gets year 2024 and
  // month 1. A date in no period keeps its calendar year and gets month 0.
  DateToPeriod(LoginDate(), py, pp);
  if (pp > 0) year_ = py;
  LoadPeriods();
  month_ = pp > 0 ? pp : 0;
}

Login::~Login() {
  // The rows of a login that cannot reach its database are cleared as stale by the next one.
  com::Try([&] { ReleaseAll(); });
}

com::Variant Login::LoginDate() const { return DateVariant(std::floor(s_.date)); }

std::string Login::BasePath() const {
  return s_.basePath.empty() ? s_.folder.string() : s_.basePath;
}

void Login::LoadPeriods() {
  periods_.clear();
  auto rs = sys_->Query(
      "select iId, dBegin, dEnd from ua_period where cAcc_id = ? and iYear = ? "
      "and ifnull(bIsDelete, 0) = 0 order by iId",
      {com::Variant(s_.accountId), com::Variant(static_cast<int>(year_))});
  for (auto& row : rs.rows) {
    Period p{static_cast<int>(row[0].ToDouble()), 0, 0};
    // A period with an unreadable begin or end is left out, so PeriodDates reports it as not
    // found.
    if (ParseDateValue(row[1], p.begin) && ParseDateValue(row[2], p.end)) {
      p.begin = std::floor(p.begin);
      p.end = std::floor(p.end);
      periods_.push_back(p);
    }
  }
}

// Looks through the periods of every year, because the year is a result and not a filter. Returns
// -1 when the date is unreadable or lies in no period, and then leaves year as the caller set it.
int16_t Login::DateToPeriod(const com::Variant& date, int16_t& year, int16_t& period) {
  period = -1;
  double serial;
  if (!ParseDateValue(date, serial)) return period;
  serial = std::floor(serial);
  auto rs = sys_->Query(
      "select iYear, iId, dBegin, dEnd from ua_period where cAcc_id = ? "
      "and ifnull(bIsDelete, 0) = 0 order by iYear, iId",
      {com::Variant(s_.accountId)});
  for (auto& row : rs.rows) {
    double b, e;
    if (!ParseDateValue(row[2], b) || !ParseDateValue(row[3], e)) continue;
    // Both ends count and times are dropped: 45322.75 becomes 45322 and still falls in a period
    // ending on day 45322. Should periods overlap, the lowest year and then the lowest period
    // wins, by the order of the query.
    if (serial >= std::floor(b) && serial <= std::floor(e)) {
      year = static_cast<int16_t>(row[0].ToDouble());
      period = static_cast<int16_t>(row[1].ToDouble());
      return period;
    }
  }
  return period;
}

// Knows only the periods read for the login year. An unknown one returns false and clears both
// dates, so no older values remain in them.
bool Login::PeriodDates(int16_t& period, com::Variant& first, com::Variant& last) {
  for (auto& p : periods_) {
    if (p.id == period) {
      first = DateVariant(p.begin);
      last = DateVariant(p.end);
      return true;
    }
  }
  first = com::Variant();
  last = com::Variant();
  return false;
}

// The value is a result for 105 and 120 but an input for 202, which reads the month from it. An
// unknown code clears it and returns false.
bool Login::SysValue(int32_t code, com::Variant& value) {
  switch (code) {
    case 105: {  // the unit name on report titles
      auto v = sys_->Scalar("select cUnitName from ua_account where cAcc_Id = ?",
                            {com::Variant(s_.accountId)});
      // Only a null unit name falls back to the account set's name.
      value = v.IsNull() ? com::Variant(accountName_) : com::Variant(com::TextOf(v));
      return true;
    }
    case 120: {  // department rights are kept for users the system database knows
      auto v = sys_->Scalar("select count(*) from ua_user where cUser_Id = ?",
                            {com::Variant(s_.userId)});
      value = com::Variant(s_.userId);
      return v.ToDouble() > 0;
    }
    case 202: {  // the costing month just closed: kept per account set, year and subsystem
      const int month = value.IsNumber() || value.IsString() ? static_cast<int>(value.ToDouble()) : 0;
      Store::Transaction tx(*sys_);
      auto n = sys_->Execute(
          "update ua_account_sub set iModiPeriod = ? where cAcc_Id = ? and iYear = ? and cSub_Id = 'CA'",
          {com::Variant(month), com::Variant(s_.accountId), com::Variant(static_cast<int>(year_))});
      // No row updated means the year has none yet, so one is added. Both statements share a
      // transaction so that two logins cannot each insert a row.
      if (n == 0)
        sys_->Execute(
            "insert into ua_account_sub (cAcc_Id, iYear, cSub_Id, iModiPeriod) values (?, ?, 'CA', ?)",
            {com::Variant(s_.accountId), com::Variant(static_cast<int>(year_)), com::Variant(month)});
      tx.Commit();
      return true;
    }
    default:
      value = com::Variant();
      return false;
  }
}

// A lock row whose process is gone from this computer is stale: the host died holding it. It goes,
// and is kept for its user's next start, which tells what the ended session held.
void Login::RemoveStaleLocks() {
  // Runs inside TaskGate's transaction, so the copy and the delete of a row belong together.
  auto rs = sys_->Query(
      "select rowid, cStation, iProcessId, cProcessTag from ua_task where cAcc_Id = ? order by rowid",
      {com::Variant(s_.accountId)});
  bool kept = false;
  for (auto& row : rs.rows) {
    if (!com::ProcessRunEnded(HolderOf(row[1], row[2], row[3]))) continue;
    if (!kept) {
      sys_->Execute(kEndedTable);
      kept = true;
    }
    // The copy reads the lock row itself, so it has to come before the delete.
    sys_->Execute(
        "insert into ua_task_ended (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId, dStart, cProcessTag, "
        "iPeriod) select cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId, dStart, cProcessTag, iPeriod "
        "from ua_task where rowid = ?",
        {row[0]});
    sys_->Execute("delete from ua_task where rowid = ?", {row[0]});
  }
}

// Collects ended functions from two places: the user's rows still in ua_task, and those
// RemoveStaleLocks has moved away. Reading and deleting share one transaction, so a function is
// reported once. Other users' rows stay for their own logins.
std::vector<EndedTask> Login::TakeEndedTasks() {
  std::vector<EndedTask> out;
  const com::Variant acc(s_.accountId), user(s_.userId);
  // The code below reads these by position, so the order must stay: 2, 3 and 5 are station,
  // process id and tag.
  constexpr const char* kColumns = "rowid, cTaskCode, cStation, iProcessId, dStart, cProcessTag, iPeriod";
  auto take = [&](const std::vector<com::Variant>& row) {
    const com::ProcessRun holder = HolderOf(row[2], row[3], row[5]);
    out.push_back({UpperTrim(com::TextOf(row[1])), holder.host, holder.pid, holder.tag, DateTimeText(row[4]),
                   row[6].IsNull() ? 0 : static_cast<int>(row[6].ToDouble())});
  };
  Store::Transaction tx(*sys_);
  auto held = sys_->Query(std::string("select ") + kColumns +
                              " from ua_task where cAcc_Id = ? and cUser_Id = ? order by rowid",
                          {acc, user});
  for (const auto& row : held.rows) {
    if (!com::ProcessRunEnded(HolderOf(row[2], row[3], row[5]))) continue;
    take(row);
    sys_->Execute("delete from ua_task where rowid = ?", {row[0]});
  }
  // The table is missing until a first stale row has been moved, and querying it then would fail.
  if (sys_->TableExists("ua_task_ended")) {
    for (const auto& row : sys_->Query(std::string("select ") + kColumns +
                                           " from ua_task_ended where cAcc_Id = ? and cUser_Id = ? order by rowid",
                                       {acc, user})
                               .rows)
      take(row);
    sys_->Execute("delete from ua_task_ended where cAcc_Id = ? and cUser_Id = ?", {acc, user});
  }
  tx.Commit();
  return out;
}

// Mode 0 releases a function, 1 tests whether it could be taken and -1 takes it. A refusal returns
// false with the reason in lastError_; a success leaves the previous text there.
bool Login::TaskGate(const std::string& rawCode, int mode, int16_t yearArg) {
  const std::string code = UpperTrim(rawCode);
  if (code.empty()) {
    lastError_ = com::Message("Norv.suite.login.nocode", "No function code was given.");
    return false;
  }
  // Year 0 takes under the login year; on release it means any year.
  const int year = yearArg == 0 ? year_ : yearArg;
  const com::Variant acc(s_.accountId), user(s_.userId), station(station_), pid(pid_);

  if (mode == 0) {
    // Only rows of this station and process go, so one login cannot release another's lock.
    // Finding no such row still counts as success.
    if (yearArg == 0)
      sys_->Execute(
          "delete from ua_task where cAcc_Id = ? and upper(trim(cTaskCode)) = ? "
          "and cStation = ? and iProcessId = ?",
          {acc, com::Variant(code), station, pid});
    else
      sys_->Execute(
          "delete from ua_task where cAcc_Id = ? and iYear = ? and upper(trim(cTaskCode)) = ? "
          "and cStation = ? and iProcessId = ?",
          {acc, com::Variant(year), com::Variant(code), station, pid});
    return true;
  }
  if (mode != 1 && mode != -1) {
    lastError_ = com::Message("Norv.suite.login.badrequest", "Unknown request {0} for function {1}.", {std::to_string(mode), code});
    return false;
  }

  // The transaction opens before the holder test so that no other login can take the code between
  // the test and the insert. Stale rows go first, or a session that died would still count as a
  // holder.
  Store::Transaction tx(*sys_);
  RemoveStaleLocks();
  // Held by another login: the code itself, or a code of its exclusive group.
  auto holders = sys_->Query(
      "select t.cTaskCode, t.cUser_Id, ifnull(u.cUser_Name, t.cUser_Id), t.cStation "
      "from ua_task t left join ua_user u on u.cUser_Id = t.cUser_Id "
      "where t.cAcc_Id = ? and t.iYear = ? and not (t.cStation = ? and t.iProcessId = ?) and "
      "(upper(trim(t.cTaskCode)) = ? or exists (select 1 from ua_task_exclusive x where "
      "(upper(trim(x.cTaskCode)) = ? and upper(trim(x.cExclusive)) = upper(trim(t.cTaskCode))) or "
      "(upper(trim(x.cExclusive)) = ? and upper(trim(x.cTaskCode)) = upper(trim(t.cTaskCode)))))",
      {acc, com::Variant(year), station, pid, com::Variant(code), com::Variant(code), com::Variant(code)});
  if (!holders.rows.empty()) {
    auto& h = holders.rows[0];
    std::string station = com::TextOf(h[3]);
    const auto hash = station.rfind('#');
    if (hash != std::string::npos) station = station.substr(0, hash);
    const std::string held = UpperTrim(com::TextOf(h[0]));
    // The function named is the one held: for one of the code's exclusive group, that one, with the
    // code asked for beside it.
    const std::vector<std::string> who{code, com::TextOf(h[1]), com::TextOf(h[2]), station, held};
    lastError_ = held == code
                     ? com::Message("Norv.suite.login.inuse", "Function {0} is in use by user {1} ({2}) on {3}.", who)
                     : com::Message("Norv.suite.login.excluded",
                                    "Function {4}, which excludes {0}, is in use by user {1} ({2}) on {3}.", who);
    return false;
  }
  if (mode == 1) return true;

  // Other holders are ruled out by now, so a row found here is taken as this login's own. Taking a
  // code twice keeps one row, and a single release gives it up.
  const bool mine = !sys_->Query(
      "select 1 from ua_task where cAcc_Id = ? and iYear = ? and upper(trim(cTaskCode)) = ?",
      {acc, com::Variant(year), com::Variant(code)}).rows.empty();
  // cSub_Id is the first two characters of the code, CA for CA0301. iPeriod records the login
  // month, which TakeEndedTasks hands back if the session dies.
  if (!mine)
    sys_->Execute(
        "insert into ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId, cProcessTag, "
        "iPeriod, dStart) values (?, ?, ?, ?, ?, ?, ?, ?, ?, datetime('now', 'localtime'))",
        {acc, com::Variant(year), com::Variant(code), com::Variant(code.substr(0, 2)), user, station, pid,
         com::Variant(tag_), com::Variant(static_cast<int>(month_))});
  tx.Commit();
  return true;
}

// A lock under any year counts here, while TaskGate takes and tests under one year.
bool Login::Holds(const std::string& code) const {
  return !sys_->Query(
      "select 1 from ua_task where cAcc_Id = ? and upper(trim(cTaskCode)) = ? and cStation = ? "
      "and iProcessId = ?",
      {com::Variant(s_.accountId), com::Variant(UpperTrim(code)), com::Variant(station_),
       com::Variant(pid_)}).rows.empty();
}

// Needs no account set or year: station and process id together name this login's rows.
void Login::ReleaseAll() {
  sys_->Execute("delete from ua_task where cStation = ? and iProcessId = ?",
                {com::Variant(station_), com::Variant(pid_)});
}

std::shared_ptr<db::SuiteDatabase> Login::OwnDatabase() {
  // Opened on first use and shared by later calls; settings without openDatabase raise error 429.
  if (!ownDb_) {
    if (!s_.openDatabase) com::Raise(429, com::Message("Norv.suite.login.nodatabase", "No database object is available to the login"), "LoginObject");
    ownDb_ = s_.openDatabase(connectionString_);
  }
  return ownDb_;
}

// The year is that of the period, so it can differ from the calendar year of the date beside it.
std::string Login::GlInitText() const {
  // What the ledger service needs to bind itself: account set, year, user and login date.
  return "acc=" + s_.accountId + ";year=" + std::to_string(year_) + ";user=" + s_.userId +
         ";date=" + DateText(s_.date);
}

void Login::DisplayValue(int32_t& value) {
  // The count of functions this login holds, for the wait window's label.
  value = static_cast<int32_t>(
      sys_->Scalar("select count(*) from ua_task where cStation = ? and iProcessId = ?",
                   {com::Variant(station_), com::Variant(pid_)}).ToDouble());
}

com::Variant Login::Invoke(const std::string& name, com::CallKind kind,
                           std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  if (n == "ACCOUNTID") return AccountId();
  if (n == "ACCOUNTNAME") return AccountName();
  if (n == "LOGINDATE") return LoginDate();
  if (n == "LOGINYEAR") return LoginYear();
  if (n == "LOGINMONTH") return LoginMonth();
  if (n == "USERID") return UserId();
  if (n == "USERNAME") return UserName();
  if (n == "CONNECTIONSTRING") return ConnectionString();
  if (n == "ISADMIN") return IsAdmin();
  if (n == "BASEPATH") return BasePath();
  if (n == "LANGUAGECODE") return LanguageCode();
  if (n == "LASTERROR") return LastError();
  if (n == "GLINITTEXT") return GlInitText();
  if (n == "CLEARTASKSTATE") {
    ClearTaskState();
    return {};
  }
  if (n == "TASKGATE" && args.size() >= 3)
    return TaskGate(args[0].ToString(), args[1].ToLong(), args[2].ToInteger());
  // The argument itself is passed on, so the caller receives the value in it.
  if (n == "SYSVALUE" && args.size() >= 2) return SysValue(args[0].ToLong(), args[1]);
  if (n == "DATETOPERIOD" && !args.empty()) {
    int16_t y = 0, p = -1;
    DateToPeriod(args[0], y, p);
    // Year and period are written back only into arguments the caller supplied; with no matching
    // period they are 0 and -1.
    if (args.size() > 1) args[1] = y;
    if (args.size() > 2) args[2] = p;
    return p;
  }
  if (n == "PERIODDATES" && args.size() >= 3) {
    int16_t p = args[0].ToInteger();
    com::Variant f, l;
    bool ok = PeriodDates(p, f, l);
    args[1] = f;
    args[2] = l;
    return ok;
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace suite
