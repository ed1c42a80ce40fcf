#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "fixture.h"
#include "platform/com/process.h"
#include "portal/handle.h"

namespace portal_test {
namespace {

class LockTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    a_ = Connect("demo", "PC-A");
    b_ = Connect("cost", "PC-B");
  }

  struct Outcome {
    bool ok;
    std::string description;
  };
  // One lock request from a host, as a form makes it: a fresh object with the host's user and
  // computer.
  Outcome Take(Host& h, const std::string& kind, const std::string& id = "", const std::string& auth = "0") {
    Use(h);
    ca::handle lock;
    Fill(lock, h, kind, id, auth);
    bool ok = lock.funtask();
    return {ok, lock.gDescription};
  }
  Outcome Release(Host& h, const std::string& kind, const std::string& id = "") {
    Use(h);
    ca::handle lock;
    Fill(lock, h, kind, id, "0");
    bool ok = lock.funendtask();
    return {ok, lock.gDescription};
  }
  static void Fill(ca::handle& lock, Host& h, const std::string& kind, const std::string& id,
                   const std::string& auth) {
    lock.gsource = kind;
    lock.gid = id;
    lock.gAuth = auth;
    lock.guser = h.s.login->UserId();
    lock.gcomputer = h.s.login->Computer();
  }
  std::string Text(const std::string& key, std::vector<com::Variant> params = {}) {
    return params.empty() ? a_.s.texts->Lookup(key, 0) : a_.s.texts->Lookup(key, 1, params);
  }
  // The refusal of a second generation form of `user`, whose first is open on `computer`: it names
  // the row as the list of lock rows does, for the user to free it there.
  std::string SecondFormText(const std::string& computer, const std::string& user) {
    const auto row = Rows("select min(rowid) from CA_control where csource = 'auto' and cuser = '" + user + "'");
    return Text("Norv.ca.tekvar.handle.00880", {com::Variant(computer), com::Variant(user), com::Variant("R" + row.at(0))});
  }
  std::vector<std::string> Locks() {
    return Rows("select csource, isnull(cID,''), cuser, ccomputer, isnull(cauth,'') from CA_control "
                "order by csource, cuser, ccomputer");
  }

  // A holder in a process of its own, as another portal: it takes the lock, says whether it got
  // it, and holds it until it is killed or let go.
  struct Child {
    pid_t pid = -1;
    int letGo = -1;
    std::string tag;  // com::ProcessTag while it lived
  };
  Child Hold(const std::string& user, const std::string& computer, const std::string& kind,
             const std::string& id = "", const std::string& auth = "0") {
    int told[2], wait[2];
    EXPECT_EQ(::pipe(told), 0);
    EXPECT_EQ(::pipe(wait), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(told[0]);
      ::close(wait[1]);
      char got = '3';
      try {
        Host h = Connect(user, computer);
        got = Take(h, kind, id, auth).ok ? '1' : '0';
      } catch (...) {
      }
      if (::write(told[1], &got, 1) != 1) ::_exit(4);
      char byte;
      if (::read(wait[0], &byte, 1) < 0) ::_exit(5);
      ::_exit(0);
    }
    ::close(told[1]);
    ::close(wait[0]);
    char got = 0;
    EXPECT_EQ(::read(told[0], &got, 1), 1);
    ::close(told[0]);
    EXPECT_EQ(got, '1') << kind;
    return {pid, wait[1], com::ProcessTag(pid)};
  }
  // Killed as a portal is killed; left a zombie, not reaped, as a parent that has not looked yet.
  static void Kill(const Child& c) {
    ::kill(c.pid, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(c.pid), &info, WEXITED | WNOWAIT);
  }
  static void Reap(const Child& c) {
    ::close(c.letGo);
    ::waitpid(c.pid, nullptr, 0);
  }
  std::vector<std::string> Holders() {
    return Rows("select csource, isnull(cID,''), cuser, ccomputer, iProcessId from CA_control order by csource");
  }

  Host a_, b_;
};

TEST_F(LockTest, PerObjectKindsAdmitOneHolderAndNameIt) {
  ASSERT_TRUE(Take(a_, "sheet", "17").ok);
  // Refused for anyone, the holder's own second take included, naming the holder.
  for (Host* h : {&b_, &a_}) {
    Outcome o = Take(*h, "sheet", "17");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.description, Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")}));
    EXPECT_NE(o.description.find("demo"), std::string::npos);
  }
  EXPECT_TRUE(Take(b_, "sheet", "18").ok);
  EXPECT_TRUE(Take(b_, "choose", "17").ok);  // another kind, another lock

  ASSERT_TRUE(Take(b_, "edit", "ZZ0001", "1").ok);
  Outcome edit = Take(a_, "edit", "ZZ0001", "1");
  EXPECT_FALSE(edit.ok);
  EXPECT_EQ(edit.description, Text("Norv.ca.tekvar.handle.00863", {com::Variant("cost")}));

  EXPECT_EQ(Locks(), (std::vector<std::string>{"choose|17|cost|PC-B|", "edit|ZZ0001|cost|PC-B|1",
                                               "sheet|18|cost|PC-B|", "sheet|17|demo|PC-A|"}));
  // Only the holder's computer releases a per-object lock.
  Outcome other = Release(b_, "sheet", "17");
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.description, Text("Norv.ca.tekvar.handle.00889"));
  // The text says what happened: the lock to release is not held (in any of the languages).
  const std::set<std::string> notHeld{"The lock to release is not held.", "要释放的锁定不存在！",
                                      "要釋放的鎖定不存在！"};
  EXPECT_TRUE(notHeld.count(other.description)) << other.description;
  EXPECT_TRUE(Release(a_, "sheet", "17").ok);
  EXPECT_TRUE(Take(b_, "sheet", "17").ok);
  EXPECT_TRUE(Boxes().empty());
}

// A per-object lock is checked and changed through its own row alone: ids are stored as typed
// (quotes included), a refusal adds nothing, and a release leaves every other row of the holder.
TEST_F(LockTest, PerObjectLockTouchesOnlyItsOwnRow) {
  ASSERT_TRUE(Take(a_, "clear").ok);
  ASSERT_TRUE(Take(a_, "sheet", "O'Neil 1").ok);
  ASSERT_TRUE(Take(a_, "choose", "O'Neil 1").ok);
  Outcome held = Take(b_, "sheet", "O'Neil 1");
  EXPECT_FALSE(held.ok);
  EXPECT_EQ(held.description, Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")}));
  EXPECT_EQ(Locks(), (std::vector<std::string>{"choose|O'Neil 1|demo|PC-A|", "clear||demo|PC-A|",
                                               "sheet|O'Neil 1|demo|PC-A|"}));
  EXPECT_TRUE(Release(a_, "sheet", "O'Neil 1").ok);
  EXPECT_FALSE(Release(a_, "sheet", "O'Neil 1").ok);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"choose|O'Neil 1|demo|PC-A|", "clear||demo|PC-A|"}));
  EXPECT_TRUE(Boxes().empty());
}

// A run's lines locked at once: each free id is taken, a line another holder has is refused with
// the same text a single take gives, the row of a holder whose process ended is free, a line named
// twice is taken once and refused the second time; the release gives back the caller's rows only.
TEST_F(LockTest, ManyPerObjectLocksAreTakenAndGivenBackAtOnceAsOneByOne) {
  ASSERT_TRUE(Take(b_, "sheet", "2").ok);
  Child gone = Hold("demo", "PC-A", "sheet", "3", "0");
  Kill(gone);
  Reap(gone);
  Use(a_);
  ca::handle lock;
  Fill(lock, a_, "sheet", "", "0");
  std::vector<std::pair<std::string, std::string>> refused;
  EXPECT_EQ(lock.funtaskEach({"1", "2", "3", "O'Neil 4", "1"}, refused),
            (std::vector<std::string>{"1", "3", "O'Neil 4"}));
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::string>>{
                         {"2", Text("Norv.ca.tekvar.handle.00860", {com::Variant("cost")})},
                         {"1", Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")})}}));
  EXPECT_EQ(Locks(), (std::vector<std::string>{"sheet|2|cost|PC-B|", "sheet|1|demo|PC-A|", "sheet|3|demo|PC-A|",
                                               "sheet|O'Neil 4|demo|PC-A|"}));
  // A single take meets them as it meets one it took itself.
  EXPECT_EQ(Take(b_, "sheet", "1").description, Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")}));
  Use(a_);
  lock.funendtaskEach({"1", "2", "3", "O'Neil 4"});
  EXPECT_EQ(Locks(), std::vector<std::string>{"sheet|2|cost|PC-B|"});
  EXPECT_TRUE(Boxes().empty());
}

// A lock that names the function that took it is refused naming the holder, the computer and the
// function, by one take and by a run's many alike; one that names none keeps the plain refusal.
TEST_F(LockTest, ARefusalNamesTheFunctionAndTheComputerOfTheHolder) {
  Use(a_);
  ca::handle held;
  Fill(held, a_, "sheet", "7", "0");
  held.gfunction = "CA0619";
  ASSERT_TRUE(held.funtask());
  const std::string named = Text("Norv.ca.tekvar.handle.heldin", {com::Variant("demo"), com::Variant("PC-A"),
                                                                  com::Variant(Text("Norv.ca.menu.CA0619")),
                                                                  com::Variant("CA0619")});
  EXPECT_NE(named.find("PC-A"), std::string::npos);
  EXPECT_EQ(Take(b_, "sheet", "7").description, named);
  Use(b_);
  ca::handle many;
  Fill(many, b_, "sheet", "", "0");
  std::vector<std::pair<std::string, std::string>> refused;
  EXPECT_EQ(many.funtaskEach({"7", "8"}, refused), std::vector<std::string>{"8"});
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::string>>{{"7", named}}));
  // Taken without a function, a lock is refused as it always was.
  EXPECT_EQ(Take(a_, "sheet", "8").description, Text("Norv.ca.tekvar.handle.00860", {com::Variant("cost")}));
  EXPECT_TRUE(Boxes().empty());
}

// A month's run locks its lines a block at a time: a line held in a later block and a line named
// twice are refused as one by one would refuse them, every other line is taken, and all of them
// go back.
TEST_F(LockTest, ManyLocksAcrossBlocksKeepEachLinesOutcome) {
  ASSERT_TRUE(Take(b_, "sheet", "700").ok);
  Use(a_);
  ca::handle lock;
  Fill(lock, a_, "sheet", "", "0");
  std::vector<std::string> ids;
  for (int i = 1; i <= 1200; ++i) ids.push_back(std::to_string(i));
  ids.push_back("5");
  std::vector<std::pair<std::string, std::string>> refused;
  const auto taken = lock.funtaskEach(ids, refused);
  EXPECT_EQ(taken.size(), 1199u);
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::string>>{
                         {"700", Text("Norv.ca.tekvar.handle.00860", {com::Variant("cost")})},
                         {"5", Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")})}}));
  EXPECT_EQ(Locks().size(), 1200u);
  lock.funendtaskEach(ids);
  EXPECT_EQ(Locks(), std::vector<std::string>{"sheet|700|cost|PC-B|"});
  EXPECT_TRUE(Boxes().empty());
}

// A month's calculation holds the pending lines of its period by one lock on the period: a line's
// lock, one by one or many at once, is refused while it is held, naming its holder and function as
// the line's own lock would; a line built into a voucher, or of another period, is not held by it;
// the period's lock of a process that has ended is free; given back, the lines are free.
TEST_F(LockTest, APeriodsLockHoldsItsPendingLinesAsTheirOwnLocksWould) {
  Exec("delete from pl_CO_CA_SPDf");
  Exec("insert into pl_CO_CA_SPDf (ID, cType, iPeriod, iamo, bbuild) values (901, N'结转产品入库差异', 1, 1, 0), "
       "(902, N'结转产品入库差异', 1, 2, 1), (903, N'结转产品入库差异', 2, 3, 0), (904, N'结转产品入库差异', 1, 4, 0)");
  ASSERT_TRUE(Take(a_, "sheet", "904").ok);
  Use(b_);
  ca::handle period;
  Fill(period, b_, "sheet", ca::PeriodLockId(1), "0");
  period.gfunction = "CA0411";
  ASSERT_TRUE(period.funtask());
  const std::string named = Text("Norv.ca.tekvar.handle.heldin", {com::Variant("cost"), com::Variant("PC-B"),
                                                                  com::Variant(Text("Norv.ca.menu.CA0411")),
                                                                  com::Variant("CA0411")});
  // The lines held before the period's lock stay as they were: the calculation looks for them.
  EXPECT_EQ(period.HeldPendingLines(1), (std::vector<std::pair<std::string, std::string>>{
                                            {"904", Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")})}}));
  EXPECT_TRUE(period.HeldPendingLines(2).empty());
  EXPECT_EQ(Take(a_, "sheet", "901").description, named);
  EXPECT_TRUE(Take(a_, "sheet", "902").ok);
  EXPECT_TRUE(Take(a_, "sheet", "903").ok);
  Use(a_);
  ca::handle many;
  Fill(many, a_, "sheet", "", "0");
  std::vector<std::pair<std::string, std::string>> refused;
  EXPECT_EQ(many.funtaskEach({"901", "905", "O'Neil 1"}, refused), (std::vector<std::string>{"905", "O'Neil 1"}));
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::string>>{{"901", named}}));
  // Given back, the period's lines are free.
  Use(b_);
  ASSERT_TRUE(period.funendtask());
  EXPECT_TRUE(Take(a_, "sheet", "901").ok);
  EXPECT_TRUE(Release(a_, "sheet", "901").ok);
  // Held by a process that has ended, the period's lock is free at the next line's take.
  Child gone = Hold("cost", "PC-A", "sheet", ca::PeriodLockId(1));
  Kill(gone);
  Reap(gone);
  EXPECT_TRUE(Take(a_, "sheet", "901").ok);
  EXPECT_EQ(Rows("select count(*) from CA_control where cID = 'period 1'"), std::vector<std::string>{"0"});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LockTest, GenerationRunsClearingAndTheGenerationForm) {
  // Two single runs of two users side by side; a user runs one at a time.
  ASSERT_TRUE(Take(a_, "create", "", "0").ok);
  ASSERT_TRUE(Take(b_, "create", "", "0").ok);
  Outcome again = Take(a_, "create", "", "0");
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.description, Text("Norv.ca.tekvar.handle.00873", {com::Variant("PC-A")}));
  // A batch run is refused while any run goes on.
  Outcome batch = Take(b_, "create", "0", "1");
  EXPECT_FALSE(batch.ok);
  EXPECT_EQ(batch.description,
            Text("Norv.ca.tekvar.handle.00879", {com::Variant("demo"), com::Variant("PC-A")}));
  // Clearing waits for every run, naming a running computer.
  Outcome clear = Take(a_, "clear");
  EXPECT_FALSE(clear.ok);
  EXPECT_EQ(clear.description, Text("Norv.ca.tekvar.handle.00866", {com::Variant("PC-A")}));

  EXPECT_TRUE(Release(a_, "create").ok);
  EXPECT_TRUE(Release(b_, "create").ok);
  // Any non-zero mode is a batch run: refused while a run goes on.
  ASSERT_TRUE(Take(b_, "create", "0", "2").ok);
  Outcome batch2 = Take(a_, "create", "0", "1");
  EXPECT_FALSE(batch2.ok);
  EXPECT_EQ(batch2.description,
            Text("Norv.ca.tekvar.handle.00879", {com::Variant("cost"), com::Variant("PC-B")}));
  EXPECT_TRUE(Release(b_, "create").ok);
  // While a batch run (mode "1", as the generation form passes it) goes on, single runs are
  // refused.
  ASSERT_TRUE(Take(b_, "create", "0", "1").ok);
  Outcome single = Take(a_, "create", "", "0");
  EXPECT_FALSE(single.ok);
  EXPECT_EQ(single.description,
            Text("Norv.ca.tekvar.handle.00870", {com::Variant("cost"), com::Variant("PC-B")}));
  EXPECT_TRUE(Release(b_, "create").ok);

  // A second clearing anywhere is refused silently.
  ASSERT_TRUE(Take(a_, "clear").ok);
  Outcome second = Take(b_, "clear");
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.description, "");

  // The generation form: one per user, whatever the computer.
  Host a2 = Connect("demo", "PC-C");
  ASSERT_TRUE(Take(a_, "auto").ok);
  Outcome elsewhere = Take(a2, "auto");
  EXPECT_FALSE(elsewhere.ok);
  EXPECT_EQ(elsewhere.description, SecondFormText("PC-A", "demo"));
  EXPECT_NE(elsewhere.description.find("caportal --free-lock R"), std::string::npos) << elsewhere.description;
  EXPECT_TRUE(Take(b_, "auto").ok);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LockTest, ReleaseTakesOnlyTheCallersOwnRow) {
  // Two users hold "auto" on one computer (one of them left a row behind); each release deletes
  // its own row, never the first one of the kind.
  Host shared = Connect("cost", "PC-A");
  ASSERT_TRUE(Take(a_, "auto").ok);
  ASSERT_TRUE(Take(shared, "auto").ok);
  EXPECT_TRUE(Release(shared, "auto").ok);
  EXPECT_EQ(Locks(), std::vector<std::string>{"auto||demo|PC-A|"});
  Outcome none = Release(shared, "auto");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.description, Text("Norv.ca.tekvar.handle.00889"));
  // A live holder's row never expires: the row stays until its holder releases it.
  EXPECT_FALSE(Take(a_, "auto").ok);
  EXPECT_TRUE(Release(a_, "auto").ok);
  EXPECT_TRUE(Locks().empty());
}

TEST_F(LockTest, UnknownKindTouchesNothing) {
  Use(a_);
  for (const char* kind : {"", "Sheet", "lock"}) {
    ca::handle lock;
    lock.gsource = kind;
    lock.gid = "1";
    lock.guser = "demo";
    lock.gcomputer = "PC-A";
    lock.gDescription = "before";
    EXPECT_FALSE(lock.funtask()) << kind;
    EXPECT_FALSE(lock.funendtask()) << kind;
    EXPECT_EQ(lock.gDescription, "before") << kind;
  }
  EXPECT_TRUE(Locks().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LockTest, DuplicateKeyAndOtherFailures) {
  // A duplicate key while adding refuses with its own text and no box.
  db::AddFault(db::Fault("INSERT INTO.*CA_control", 1, db::kErrDuplicateKey, "duplicate"));
  Outcome dup = Take(a_, "sheet", "5");
  EXPECT_FALSE(dup.ok);
  EXPECT_EQ(dup.description, Text("Norv.ca.tekvar.handle.00886"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Locks().empty());

  // Any other failure is the database's refusal in the login's words, its text the detail, under
  // no lock's title; it leaves no text.
  db::AddFault(db::Fault::DiskFull("INSERT INTO.*CA_control"));
  Outcome other = Take(a_, "clear");
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.description, "");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, Text("Norv.ca.tekvar.handle.dbrefused", {com::Variant(Text("Norv.db.full"))}));
  EXPECT_EQ(boxes[0].flags, 48);
  EXPECT_EQ(boxes[0].target, Text("Norv.ca.tekvar.frmconsultdept.00003"));
  EXPECT_TRUE(Locks().empty());

  // A locked row (3260) is no locked table: shown at once, not retried, on both operations.
  ASSERT_TRUE(Take(a_, "sheet", "6").ok);
  for (bool take : {true, false}) {
    ui::Interactions().Reset();
    db::AddFault(db::Fault("CA_control where 1", 1, db::kErrRecordLocked, "row locked"));
    Outcome row = take ? Take(b_, "sheet", "7") : Release(a_, "sheet", "6");
    EXPECT_FALSE(row.ok) << take;
    EXPECT_EQ(row.description, "") << take;
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << take;
    EXPECT_EQ(boxes[0].prompt, Text("Norv.ca.tekvar.handle.dbrefused", {com::Variant("row locked")})) << boxes[0].prompt;
    EXPECT_EQ(boxes[0].flags, 48);
    EXPECT_EQ(boxes[0].target, Text("Norv.ca.tekvar.handle.00885"));
  }
  EXPECT_EQ(Locks(), std::vector<std::string>{"sheet|6|demo|PC-A|"});
}

TEST_F(LockTest, LockedTableIsRetriedTwiceThenTheUserIsAsked) {
  const std::string question = Text("Norv.ca.tekvar.handle.00882");
  auto lockTable = [](int times) {
    for (int i = 0; i < times; ++i)
      db::AddFault(db::Fault("CA_control where 1", 1, db::kErrTableExclusive, "locked"));
  };
  // Four conflicts: two silent retries, the question answered Yes, one more silent retry, then
  // the fifth try takes the lock.
  lockTable(4);
  ui::Interactions().QueueAnswer(6, question);
  EXPECT_TRUE(Take(a_, "sheet", "9").ok);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 52);
  EXPECT_EQ(boxes[0].target, Text("Norv.ca.tekvar.handle.00885"));
  EXPECT_EQ(db::PendingFaults(), 0);

  // Answered No: the call gives up with no text, and nothing was written.
  ui::Interactions().Reset();
  lockTable(3);
  ui::Interactions().QueueAnswer(7, question);
  Outcome no = Take(b_, "sheet", "10");
  EXPECT_FALSE(no.ok);
  EXPECT_EQ(no.description, "");
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  EXPECT_EQ(Locks(), std::vector<std::string>{"sheet|9|demo|PC-A|"});

  // Releasing retries the same way.
  ui::Interactions().Reset();
  db::AddFault(db::Fault("CA_control where 1", 1, db::kErrTableInUse, "locked"));
  EXPECT_TRUE(Release(a_, "sheet", "9").ok);
  EXPECT_TRUE(Boxes().empty());

  // A table that stays held, with nobody to answer (every question takes its default, Yes): five
  // questions, each followed by its two retries, then the conflict is shown as the error it is.
  ui::Interactions().Reset();
  lockTable(2 * 5 + 3 + 1);
  Outcome held = Take(a_, "sheet", "11");
  EXPECT_FALSE(held.ok);
  EXPECT_EQ(held.description, "");
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(boxes[i].prompt, question) << i;
  EXPECT_EQ(boxes[5].prompt, Text("Norv.ca.tekvar.handle.dbrefused", {com::Variant("locked")})) << boxes[5].prompt;
  EXPECT_EQ(boxes[5].flags, 48);
  EXPECT_EQ(boxes[5].target, Text("Norv.ca.tekvar.handle.00885"));
  EXPECT_EQ(db::PendingFaults(), 1);  // no try after the last conflict
  db::ClearFaults();
  EXPECT_TRUE(Locks().empty());
}

TEST_F(LockTest, ATakeWaitsForAnotherHostsWriteAndThenSeesItsRow) {
  // B's transaction holds the write lock with its row not yet committed; A's take gives up after
  // its busy time-out (the table in use), is retried, and is asked; answered No, nothing is
  // written twice.
  db::SetDefaultBusyTimeout(50);
  Host slowA = Connect("demo", "PC-A");
  db::SetDefaultBusyTimeout(5000);
  b_.suiteDb->BeginTrans();
  b_.suiteDb->Execute("insert into CA_control (csource, cID, cuser, ccomputer) values ('sheet', '3', 'cost', 'PC-B')");
  ui::Interactions().QueueAnswer(7);
  EXPECT_FALSE(Take(slowA, "sheet", "3").ok);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].flags, 52);  // the retry question, not an error box
  b_.suiteDb->CommitTrans();
  Outcome after = Take(slowA, "sheet", "3");
  EXPECT_FALSE(after.ok);
  EXPECT_EQ(after.description, Text("Norv.ca.tekvar.handle.00860", {com::Variant("cost")}));
}

// A portal killed while it holds a lock leaves its row; its process has ended, so the row holds
// nothing: the next take of the lock on this machine clears it, for its own user as for another.
// While the holder lives its row refuses as ever, and no release by another process takes it.
TEST_F(LockTest, ARowWhoseProcessEndedIsFreeAndALiveHoldersRowHolds) {
  struct Case {
    const char* kind;
    const char* id;
    const char* auth;
    std::string refusal;  // of the same user on the same computer while the holder lives
  };
  const Case cases[] = {
      {"sheet", "17", "0", Text("Norv.ca.tekvar.handle.00860", {com::Variant("demo")})},
      {"edit", "V1", "1", Text("Norv.ca.tekvar.handle.00863", {com::Variant("demo")})},
      {"auto", "", "0", ""},  // SecondFormText, once the row is there
      {"create", "", "0", Text("Norv.ca.tekvar.handle.00873", {com::Variant("PC-A")})},
      {"create", "0", "1", Text("Norv.ca.tekvar.handle.00879", {com::Variant("demo"), com::Variant("PC-A")})},
      {"clear", "", "0", ""},
  };
  const std::string self = std::to_string(::getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.auth);
    Exec("delete from CA_control");
    Child holder = Hold("demo", "PC-A", c.kind, c.id, c.auth);
    const std::vector<std::string> held = Holders();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], std::string(c.kind) + "|" + c.id + "|demo|PC-A|" + std::to_string(holder.pid));
    Outcome refused = Take(a_, c.kind, c.id, c.auth);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.description, std::string(c.kind) == "auto" ? SecondFormText("PC-A", "demo") : c.refusal);
    EXPECT_FALSE(Release(a_, c.kind, c.id).ok);
    EXPECT_EQ(Holders(), held);

    Kill(holder);
    Outcome again = Take(a_, c.kind, c.id, c.auth);
    EXPECT_TRUE(again.ok) << again.description;
    EXPECT_EQ(Holders(), std::vector<std::string>{std::string(c.kind) + "|" + c.id + "|demo|PC-A|" + self});
    EXPECT_TRUE(Release(a_, c.kind, c.id).ok);
    Reap(holder);

    // Another user on another computer finds the row of a killed holder free too.
    Child other = Hold("demo", "PC-A", c.kind, c.id, c.auth);
    Kill(other);
    Reap(other);
    EXPECT_TRUE(Take(b_, c.kind, c.id, c.auth).ok);
    EXPECT_EQ(Holders(), std::vector<std::string>{std::string(c.kind) + "|" + c.id + "|cost|PC-B|" + self});
  }
  EXPECT_TRUE(Boxes().empty());
}

// Only a holder this process can judge is cleared: one of this machine whose process has ended,
// or whose process id now belongs to another run (a process started since, or a restart). A row
// of another machine, or one that names no process, holds until it is released.
TEST_F(LockTest, OnlyThisMachinesEndedHoldersAreCleared) {
  Child gone = Hold("demo", "PC-A", "sheet", "900");
  Kill(gone);
  Reap(gone);
  const std::string host = com::HostName(), self = std::to_string(::getpid());
  const std::string alive = com::ProcessTag(::getpid());
  ASSERT_FALSE(alive.empty());
  ASSERT_FALSE(gone.tag.empty());
  struct Case {
    const char* name;
    std::string host, pid, tag;  // SQL values
    bool free;
  };
  const Case cases[] = {
      {"ended, this machine", "'" + host + "'", std::to_string(gone.pid), "'" + gone.tag + "'", true},
      {"ended, no run recorded", "'" + host + "'", std::to_string(gone.pid), "NULL", true},
      {"ended, another machine", "'elsewhere'", std::to_string(gone.pid), "'" + gone.tag + "'", false},
      {"this process's id, an earlier run", "'" + host + "'", self, "'another-boot 12'", true},
      {"this process, live", "'" + host + "'", self, "'" + alive + "'", false},
      {"no process named", "NULL", "NULL", "NULL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* kind : {"sheet", "auto"}) {
      Exec("delete from CA_control");
      Exec(std::string("insert into CA_control (csource, cID, cuser, ccomputer, cauth, cHost, iProcessId, "
                       "cProcessTag) values ('") +
           kind + "', " + (std::string(kind) == "sheet" ? "'5'" : "NULL") + ", 'cost', 'PC-B', 'old', " + c.host +
           ", " + c.pid + ", " + c.tag + ")");
      EXPECT_EQ(Take(b_, kind, std::string(kind) == "sheet" ? "5" : "").ok, c.free) << kind;
      EXPECT_EQ(Rows("select count(*) from CA_control where cauth = 'old'"), std::vector<std::string>{c.free ? "0" : "1"})
          << kind;
      EXPECT_EQ(Rows("select count(*) from CA_control"), std::vector<std::string>{"1"}) << kind;
    }
  }
}

// A lock table made before the holder columns were kept gets them at the first lock; its rows keep
// holding.
TEST_F(LockTest, AnOlderTableGetsTheHolderColumns) {
  ExecSqlite("DROP TABLE CA_control");
  ExecSqlite("CREATE TABLE CA_control (csource nvarchar(20) COLLATE SQLSRV NOT NULL, cID nvarchar(100) COLLATE SQLSRV, "
             "cuser nvarchar(20) COLLATE SQLSRV, ccomputer nvarchar(100) COLLATE SQLSRV, cauth nvarchar(10) COLLATE "
             "SQLSRV)");
  ExecSqlite("INSERT INTO CA_control (csource, cuser, ccomputer) VALUES ('auto', 'demo', 'PC-A')");
  EXPECT_FALSE(Take(a_, "auto").ok);
  EXPECT_TRUE(Take(a_, "sheet", "3").ok);
  EXPECT_EQ(Holders(), (std::vector<std::string>{"auto||demo|PC-A|NULL",
                                                 "sheet|3|demo|PC-A|" + std::to_string(::getpid())}));
}

// Two hosts in two processes take the same lock at the same moment: exactly one gets it. Both
// live on until both have tried (a holder that has ended holds nothing).
TEST_F(LockTest, RaceOfTwoTakesHasOneWinner) {
  struct Case {
    const char* kind;
    const char* id;
    const char* users[2];
  };
  const Case cases[] = {{"clear", "", {"demo", "cost"}},
                        {"sheet", "42", {"demo", "cost"}},
                        {"auto", "", {"demo", "demo"}},
                        {"create", "0", {"demo", "cost"}}};
  for (const Case& c : cases) {
    Exec("delete from CA_control");
    int go[2], told[2], letGo[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(letGo), 0);
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
      pids[i] = ::fork();
      ASSERT_GE(pids[i], 0);
      if (pids[i] == 0) {
        ::close(go[1]);
        ::close(told[0]);
        ::close(letGo[1]);
        char code = '3';
        try {
          Host h = Connect(c.users[i], i == 0 ? "PC-A" : "PC-B");
          char byte;
          if (::read(go[0], &byte, 1) != 1) ::_exit(4);
          Outcome o = Take(h, c.kind, c.id, std::string(c.kind) == "create" ? "1" : "0");
          code = o.ok ? '0' : (ui::Interactions().MessageBoxes().empty() ? '1' : '2');
        } catch (...) {
          code = '3';
        }
        if (::write(told[1], &code, 1) != 1) ::_exit(5);
        char byte;
        if (::read(letGo[0], &byte, 1) < 0) ::_exit(6);
        ::_exit(0);
      }
    }
    ::close(go[0]);
    ::close(told[1]);
    ::close(letGo[0]);
    const char bytes[2] = {'x', 'x'};
    ASSERT_EQ(::write(go[1], bytes, 2), 2);
    ::close(go[1]);
    int winners = 0, refused = 0;
    for (int i = 0; i < 2; ++i) {
      char code = 0;
      ASSERT_EQ(::read(told[0], &code, 1), 1);
      if (code == '0') ++winners;
      if (code == '1') ++refused;
    }
    EXPECT_EQ(winners, 1) << c.kind;
    EXPECT_EQ(refused, 1) << c.kind;
    EXPECT_EQ(Rows("select count(*) from CA_control").at(0), "1") << c.kind;
    ::close(told[0]);
    ::close(letGo[1]);
    for (pid_t p : pids) {
      int status = 0;
      ::waitpid(p, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.kind;
    }
  }
}

}  // namespace
}  // namespace portal_test
