#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "fixture.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/db/handoff.h"
#include "platform/com/process.h"
#include "platform/suite/login.h"

namespace suite_test {
namespace {

using suite::Login;

class LoginTest : public DemoFolder {};

TEST_F(LoginTest, ReadsAccountUserAndPeriodOfTheDate) {
  Login login(Settings("cost", Day(2026, 3, 15)));
  EXPECT_EQ(login.AccountId(), "001");
  EXPECT_EQ(login.AccountName(), "莫尔凡精密机械");
  EXPECT_EQ(login.UserName(), "成本会计");
  EXPECT_FALSE(login.IsAdmin());
  EXPECT_EQ(login.LoginYear(), "2026");
  EXPECT_EQ(login.LoginMonth(), 3);
  EXPECT_EQ(login.LoginDate().ToDate(), Day(2026, 3, 15));
  EXPECT_NE(login.ConnectionString().find("Initial Catalog=cadata_001"), std::string::npos);
  EXPECT_NE(login.ConnectionString().find("Data Source=" + dir_.string()), std::string::npos);
  EXPECT_TRUE(Login(Settings("demo")).IsAdmin());

  // A date outside every period: the calendar year, no period.
  Login outside(Settings("demo", Day(2027, 2, 1)));
  EXPECT_EQ(outside.LoginYear(), "2027");
  EXPECT_EQ(outside.LoginMonth(), 0);
}

// A store of a database the folder check has just read works on the check's connection (its schema
// read once), with the store's own settings: the text collation and the busy time-out.
TEST_F(LoginTest, StoreTakesTheFolderChecksConnection) {
  server::FolderUse use(dir_);
  suite::Store account(dir_, "cadata_001");
  // Compared by the text collation: case and trailing blanks do not count.
  EXPECT_EQ(account.Scalar("select count(*) from inventory where cInvCode = 'm001  '").ToDouble(), 1);
  EXPECT_EQ(db::TakeHandle((dir_ / "cadata_001.db").string()), nullptr);
  // The check's connection of the system database goes to the login's store.
  Login login(Settings());
  EXPECT_EQ(db::TakeHandle((dir_ / "kitosystem.db").string()), nullptr);
  EXPECT_EQ(login.AccountId(), "001");
  // A second store of the file opens its own connection: it does not see the first one's
  // transaction.
  suite::Store again(dir_, "cadata_001");
  {
    suite::Store::Transaction t(account);
    account.Execute("update inventory set cInvName = 'changed' where cInvCode = 'M001'");
    EXPECT_EQ(again.Scalar("select cInvName from inventory where cInvCode = 'M001'").ToString(), "圆钢");
  }
  EXPECT_EQ(account.Scalar("select cInvName from inventory where cInvCode = 'M001'").ToString(), "圆钢");

  // What the engine refuses is the data layer's refusal, numbered and sourced as its own.
  try {
    account.Execute("update no_such_table set x = 1");
    ADD_FAILURE() << "not refused";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), db::kErrProvider);
    EXPECT_EQ(e.Source(), db::kSource);
  }
}

// A data-layer connection that took the folder check's connection lends it to the stores of the
// file, on its thread, while nothing of its own is open there: a store's statement then runs in the
// connection's session (a temporary table of the session shows it). Inside the connection's
// transaction, inside the store's own transaction, on another thread and after the connection
// closed, the store works on a connection of its own: neither sees the other's uncommitted work.
TEST_F(LoginTest, StoreRunsOnTheLentConnectionOnlyWhileItIsIdle) {
  server::FolderUse use(dir_);
  db::Connection conn;
  conn.Open(server::ConnectionString(dir_));
  EXPECT_EQ(db::TakeHandle((dir_ / "cadata_001.db").string()), nullptr);
  conn.Run("CREATE TEMP TABLE lent_probe (n int)", {});
  suite::Store account(dir_, "cadata_001");
  const std::string probe = "select count(*) from temp.lent_probe";
  const std::string name = "select cInvName from inventory where cInvCode = 'M001'";
  auto connName = [&] { return conn.Execute(name)->GetField(0L).Value().ToString(); };
  EXPECT_EQ(account.Scalar(probe).ToDouble(), 0);
  EXPECT_EQ(account.Execute("update inventory set cInvName = 'by store' where cInvCode = 'M001'"), 1);
  EXPECT_EQ(connName(), "by store");
  // The lent connection's errors keep their numbers.
  try {
    account.Execute("insert into inventory (cInvCode, cInvName) values ('M001', 'again')");
    ADD_FAILURE() << "a duplicate key was stored";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 3022) << e.Description();
  }

  conn.BeginTrans();
  conn.Execute("update inventory set cInvName = 'uncommitted' where cInvCode = 'M001'");
  EXPECT_THROW(account.Scalar(probe), com::Error);
  EXPECT_EQ(account.Scalar(name).ToString(), "by store");
  conn.RollbackTrans();
  EXPECT_EQ(account.Scalar(probe).ToDouble(), 0);

  {
    suite::Store::Transaction t(account);
    EXPECT_THROW(account.Scalar(probe), com::Error);
    account.Execute("update inventory set cInvName = 'in the store' where cInvCode = 'M001'");
    EXPECT_EQ(account.Scalar(name).ToString(), "in the store");
    EXPECT_EQ(connName(), "by store");
  }
  EXPECT_EQ(account.Scalar(name).ToString(), "by store");
  EXPECT_EQ(account.Scalar(probe).ToDouble(), 0);

  std::thread([&] { EXPECT_THROW(account.Scalar(probe), com::Error); }).join();
  conn.Close();
  EXPECT_THROW(account.Scalar(probe), com::Error);
  EXPECT_EQ(account.Scalar(name).ToString(), "by store");
}

TEST_F(LoginTest, UnknownUserOrAccountIsRefused) {
  EXPECT_THROW(Login(Settings("nobody")), com::Error);
  auto s = Settings();
  s.accountId = "999";
  EXPECT_THROW(Login{s}, com::Error);
}

TEST_F(LoginTest, DateToPeriodAgreesWithThePeriodTableForEveryDay) {
  Login login(Settings());
  suite::Store sys(dir_, "kitosystem");
  auto periods = sys.Query("select iId, dBegin, dEnd from ua_period where cAcc_id = '001' and iYear = 2026");
  ASSERT_EQ(periods.rows.size(), 12u);
  for (double day = Day(2025, 12, 25); day <= Day(2027, 1, 6); ++day) {
    int expected = -1;
    for (auto& r : periods.rows) {
      double b, e;
      ASSERT_TRUE(suite::ParseDateValue(r[1], b));
      ASSERT_TRUE(suite::ParseDateValue(r[2], e));
      if (day >= b && day <= e) expected = static_cast<int>(r[0].ToDouble());
    }
    int16_t year = 0, period = 0;
    EXPECT_EQ(login.DateToPeriod(com::Variant::FromDate(day + 0.75), year, period), expected)
        << suite::DateText(day);
    EXPECT_EQ(period, expected);
    if (expected > 0) {
      EXPECT_EQ(year, 2026);
    }
  }
  // A text date and a text that is no date.
  int16_t year = 0, period = 0;
  EXPECT_EQ(login.DateToPeriod(com::Variant("2026-02-28"), year, period), 2);
  EXPECT_EQ(login.DateToPeriod(com::Variant("no date"), year, period), -1);
}

TEST_F(LoginTest, PeriodDatesOfEveryPeriodAndNoneOutside) {
  Login login(Settings());
  suite::Store sys(dir_, "kitosystem");
  for (int16_t p = 1; p <= 12; ++p) {
    com::Variant first, last;
    int16_t period = p;
    ASSERT_TRUE(login.PeriodDates(period, first, last));
    auto row = sys.Query("select dBegin, dEnd from ua_period where cAcc_id='001' and iYear=2026 and iId=?",
                         {com::Variant(static_cast<int>(p))});
    double b, e;
    suite::ParseDateValue(row.rows[0][0], b);
    suite::ParseDateValue(row.rows[0][1], e);
    EXPECT_EQ(first.ToDate(), b);
    EXPECT_EQ(last.ToDate(), e);
    EXPECT_EQ(first.Type(), com::VarType::Date);
  }
  for (int16_t p : {0, 13, -1}) {
    com::Variant first("x"), last("x");
    int16_t period = p;
    EXPECT_FALSE(login.PeriodDates(period, first, last));
    EXPECT_TRUE(first.IsEmpty());
  }
}

TEST_F(LoginTest, TwoLoginsOnOneFolderExcludeEachOther) {
  Login a(Settings("demo")), b(Settings("cost"));
  ASSERT_TRUE(a.TaskGate("CA0411", 1, 2026));
  ASSERT_TRUE(a.TaskGate("CA0411", -1, 2026));
  // Asking and taking are both refused, with the holder named.
  EXPECT_FALSE(b.TaskGate("CA0411", 1, 2026));
  EXPECT_FALSE(b.TaskGate("CA0411", -1, 2026));
  EXPECT_NE(b.LastError().find("is in use by user demo"), std::string::npos) << b.LastError();
  b.ClearTaskState();
  EXPECT_EQ(b.LastError(), "");
  // Another year is another lock; a release by someone else frees nothing.
  EXPECT_TRUE(b.TaskGate("CA0411", -1, 2025));
  EXPECT_TRUE(b.TaskGate("CA0411", 0, 2026));
  EXPECT_FALSE(b.TaskGate("CA0411", -1, 2026));
  // The holder's release with year 0 frees the code taken under any year.
  EXPECT_TRUE(a.TaskGate("CA0411", 0, 0));
  EXPECT_TRUE(b.TaskGate("CA0411", -1, 2026));
  EXPECT_FALSE(a.TaskGate("CA0411", -1, 2026));
}

TEST_F(LoginTest, SameUserInTwoHostsIsStillExcluded) {
  Login a(Settings("demo")), b(Settings("demo"));
  ASSERT_TRUE(a.TaskGate("CA0602", -1, 0));
  EXPECT_FALSE(b.TaskGate("CA0602", -1, 0));
  // The holder may take its own code again (a second opening in one host).
  EXPECT_TRUE(a.TaskGate("CA0602", -1, 0));
}

TEST_F(LoginTest, CodesCompareWithoutRegardToCaseOrBlanks) {
  Login a(Settings("demo")), b(Settings("cost"));
  // Taken as received with the login year, given back upper-cased with year 0.
  ASSERT_TRUE(a.TaskGate("ca0311", -1, 2026));
  EXPECT_FALSE(b.TaskGate(" CA0311 ", -1, 2026));
  EXPECT_FALSE(b.TaskGate("Ca0311", -1, 0));
  ASSERT_TRUE(a.TaskGate("CA0311", 0, 0));
  EXPECT_TRUE(b.TaskGate("ca0311", -1, 2026));
  suite::Store sys(dir_, "kitosystem");
  EXPECT_EQ(sys.Scalar("select count(*) from ua_task").ToLong(), 1);
}

TEST_F(LoginTest, ExclusiveCodesRefuseEachOther) {
  suite::Store sys(dir_, "kitosystem");
  sys.Execute("insert into ua_task_exclusive (cTaskCode, cExclusive) values ('CA0601', 'CA0602')");
  Login a(Settings("demo")), b(Settings("cost"));
  ASSERT_TRUE(a.TaskGate("CA0602", -1, 0));
  EXPECT_FALSE(b.TaskGate("CA0601", -1, 0));
  EXPECT_NE(b.LastError().find("CA0602"), std::string::npos);
  EXPECT_TRUE(a.TaskGate("CA0601", -1, 0));  // its own group does not refuse the holder
}

TEST_F(LoginTest, LocksOfADeadHostOnThisComputerAreCleared) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  // A host that has ended but is not reaped yet (a zombie) holds nothing either.
  pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT);
  Login b(Settings("cost"));
  suite::Store sys(dir_, "kitosystem");
  sys.Execute(
      "insert into ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId) values "
      "('001', 2026, 'CA0410', 'demo', ?, ?)",
      {com::Variant(b.Computer() + "#7"), com::Variant(static_cast<int>(child))});
  sys.Execute(
      "insert into ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId) values "
      "('001', 2026, 'CA0411', 'demo', ?, ?)",
      {com::Variant(b.Computer() + "#8"), com::Variant(static_cast<int>(zombie))});
  // A live host elsewhere keeps its lock.
  sys.Execute(
      "insert into ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId) values "
      "('001', 2026, 'CA0412', 'demo', 'elsewhere#1', ?)",
      {com::Variant(static_cast<int>(child))});
  EXPECT_TRUE(b.TaskGate("CA0410", -1, 2026));
  EXPECT_TRUE(b.TaskGate("CA0411", -1, 2026));
  waitpid(zombie, nullptr, 0);
  EXPECT_FALSE(b.TaskGate("CA0412", -1, 2026));
  EXPECT_NE(b.LastError().find("elsewhere"), std::string::npos);
}

// What a session held when its process ended is told to its user once, and to no one else: the
// rows of its process that ended, or whose id now names another run (an id used again while the
// row waited), whether still in the lock table or cleared by another user's gate meanwhile; with
// the session's computer, process, run and login month. A session that lives is not told of, until
// it ends.
TEST_F(LoginTest, AUserIsToldOnceWhatTheirEndedSessionsHeld) {
  const pid_t reaped = fork();
  if (reaped == 0) _exit(0);
  waitpid(reaped, nullptr, 0);
  const pid_t living = fork();
  if (living == 0) {
    pause();
    _exit(0);
  }
  const std::string livingTag = com::ProcessTag(living);
  const std::string earlier = livingTag.substr(0, livingTag.find(' ')) + " 1";
  Login demo(Settings("demo")), cost(Settings("cost"));
  suite::Store sys(dir_, "kitosystem");
  const struct {
    const char* code;
    const char* user;
    int session;
    int pid;
    std::string tag;
  } rows[] = {
      {"CA0410", "demo", 7, reaped, ""},
      {"CA0411", "demo", 8, living, earlier},  // the id used again since
      {"CA0412", "demo", 9, living, livingTag},  // a session that lives
      {"CA0413", "cost", 10, reaped, ""},
      {"CA0390", "demo", 7, reaped, ""},
  };
  for (const auto& r : rows)
    sys.Execute("insert into ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId, cProcessTag, iPeriod, "
                "dStart) values ('001', 2026, ?, ?, ?, ?, ?, 3, '2026-03-15 09:00:00')",
                {com::Variant(r.code), com::Variant(r.user), com::Variant(demo.Computer() + "#" + std::to_string(r.session)),
                 com::Variant(r.pid), r.tag.empty() ? com::Variant::Null() : com::Variant(r.tag)});
  auto told = [](const std::vector<suite::EndedTask>& tasks) {
    std::vector<std::string> out;
    for (const auto& t : tasks)
      out.push_back(t.code + "|" + t.computer + "|" + std::to_string(t.processId) + "|" + t.processTag + "|" +
                    std::to_string(t.period) + "|" + t.since);
    return out;
  };
  const std::string here = demo.Computer(), gone = std::to_string(reaped), reused = std::to_string(living);
  // Another user's gate clears the ended rows first: the demo's are kept for demo.
  ASSERT_TRUE(cost.TaskGate("CA0620", -1, 0));
  EXPECT_EQ(sys.Query("select cTaskCode from ua_task order by cTaskCode").rows.size(), 2u);  // CA0412, CA0620
  EXPECT_EQ(told(demo.TakeEndedTasks()),
            (std::vector<std::string>{"CA0410|" + here + "|" + gone + "||3|2026-03-15 09:00:00",
                                      "CA0411|" + here + "|" + reused + "|" + earlier + "|3|2026-03-15 09:00:00",
                                      "CA0390|" + here + "|" + gone + "||3|2026-03-15 09:00:00"}));
  EXPECT_TRUE(demo.TakeEndedTasks().empty());
  // The living session ends: its row is told, straight from the lock table, once.
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  EXPECT_EQ(told(demo.TakeEndedTasks()),
            std::vector<std::string>{"CA0412|" + here + "|" + reused + "|" + livingTag + "|3|2026-03-15 09:00:00"});
  EXPECT_TRUE(demo.TakeEndedTasks().empty());
  EXPECT_EQ(told(cost.TakeEndedTasks()),
            std::vector<std::string>{"CA0413|" + here + "|" + gone + "||3|2026-03-15 09:00:00"});
  EXPECT_TRUE(cost.TakeEndedTasks().empty());
  // This login's own rows are never its ended session's, and carry its run and month.
  ASSERT_TRUE(demo.TaskGate("CA0155", -1, 0));
  EXPECT_TRUE(demo.TakeEndedTasks().empty());
  EXPECT_EQ(sys.Scalar("select cProcessTag || '|' || iPeriod from ua_task where cTaskCode = 'CA0155'").ToString(),
            com::ProcessTag(getpid()) + "|3");
}

// A lock table made before the process's run and the login month were kept gets them at the next
// login; its rows, which keep neither, are told as before.
TEST_F(LoginTest, ALockTableMadeBeforeGetsTheLaterColumns) {
  suite::Store sys(dir_, "kitosystem");
  sys.Execute("drop table ua_task");
  sys.Execute("create table ua_task (cAcc_Id nvarchar(3) COLLATE SQLSRV NOT NULL, iYear smallint NOT NULL, "
              "cTaskCode nvarchar(40) COLLATE SQLSRV NOT NULL, cSub_Id nvarchar(2) COLLATE SQLSRV, "
              "cUser_Id nvarchar(20) COLLATE SQLSRV NOT NULL, cStation nvarchar(100) COLLATE SQLSRV, iProcessId int, "
              "dStart datetime, PRIMARY KEY (cAcc_Id, iYear, cTaskCode))");
  const pid_t reaped = fork();
  if (reaped == 0) _exit(0);
  waitpid(reaped, nullptr, 0);
  sys.Execute("insert into ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId) values "
              "('001', 2026, 'CA0410', 'demo', ?, ?)",
              {com::Variant(suite::HostName() + "#1"), com::Variant(static_cast<int>(reaped))});
  Login demo(Settings("demo"));
  EXPECT_TRUE(sys.HasColumn("ua_task", "cProcessTag"));
  EXPECT_TRUE(sys.HasColumn("ua_task", "iPeriod"));
  const auto told = demo.TakeEndedTasks();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].code + "|" + std::to_string(told[0].period), "CA0410|0");
  EXPECT_TRUE(demo.TaskGate("CA0410", -1, 0));
}

TEST_F(LoginTest, LocksGoWithTheLogin) {
  Login b(Settings("cost"));
  {
    Login a(Settings("demo"));
    ASSERT_TRUE(a.TaskGate("CA0413", -1, 0));
    int32_t held = 0;
    a.DisplayValue(held);
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(b.TaskGate("CA0413", -1, 0));
  }
  EXPECT_TRUE(b.TaskGate("CA0413", -1, 0));
}

TEST_F(LoginTest, BadRequestsAreRefusedWithAReason) {
  Login a(Settings());
  EXPECT_FALSE(a.TaskGate("", -1, 0));
  EXPECT_FALSE(a.LastError().empty());
  EXPECT_FALSE(a.TaskGate("CA0411", 5, 0));
  EXPECT_FALSE(a.LastError().empty());
}

TEST_F(LoginTest, SystemValues) {
  Login a(Settings());
  com::Variant v;
  EXPECT_TRUE(a.SysValue(105, v));
  EXPECT_EQ(v.ToString(), "莫尔凡精密机械有限公司");
  v = com::Variant(0);
  EXPECT_TRUE(a.SysValue(120, v));
  v = com::Variant(4);
  EXPECT_TRUE(a.SysValue(202, v));
  suite::Store sys(dir_, "kitosystem");
  EXPECT_EQ(sys.Scalar("select iModiPeriod from ua_account_sub where cAcc_Id='001' and iYear=2026 and cSub_Id='CA'")
                .ToLong(),
            4);
  EXPECT_FALSE(a.SysValue(999, v));
  // Late-bound, as suite services call it.
  std::vector<com::Variant> args{com::Variant("CA0411"), com::Variant(-1), com::Variant(static_cast<int16_t>(0))};
  EXPECT_TRUE(a.Invoke("TaskGate", com::CallKind::Method, args).ToBool());
  std::vector<com::Variant> none;
  EXPECT_EQ(a.Invoke("UserId", com::CallKind::PropertyGet, none).ToString(), "demo");
}

}  // namespace
}  // namespace suite_test
