/*
 * Checks ApplyFunction and ReleaseFunction, which open and close a function through the login's
 * task gate. A scripted login placed in the module's globals answers as told and logs its calls,
 * so a test can compare the exact call sequence with the return value and the boxes shown. The
 * sequence is clear, then gate, with a second clear after a refusal. The last test uses two fully
 * wired hosts on one folder instead, and switches the globals with Use() whenever the acting host
 * changes.
 */
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "portal/gate.h"

namespace portal_test {
namespace {

// A login whose gate answers as told and records the calls.
class ScriptedLogin : public iface::LoginObject {
 public:
  bool grant = true;
  std::string reason;
  long raise = 0;  // error number TaskGate raises, 0 for none
  std::string source;  // of the error raised
  // Kept as text because LoginYear() returns text, while TaskGate takes an int16_t; a test can set
  // a value that does not fit.
  std::string year = "2026";
  std::vector<std::string> calls;

  std::string AccountId() const override { return "001"; }
  std::string AccountName() const override { return "demo"; }
  // Serial 46096 is 15 March 2026, the same day the fixture gives its hosts.
  com::Variant LoginDate() const override { return com::Variant::FromDate(46096); }
  std::string LoginYear() const override { return year; }
  int16_t LoginMonth() const override { return 3; }
  std::string UserId() const override { return "demo"; }
  std::string UserName() const override { return "演示"; }
  std::string ConnectionString() const override { return ""; }
  bool IsAdmin() const override { return true; }
  std::string BasePath() const override { return ""; }
  std::string LanguageCode() const override { return "zh-CN"; }
  int16_t DateToPeriod(const com::Variant&, int16_t&, int16_t&) override { return 3; }
  bool PeriodDates(int16_t&, com::Variant&, com::Variant&) override { return false; }
  bool SysValue(int32_t, com::Variant&) override { return true; }
  bool TaskGate(const std::string& code, int mode, int16_t y) override {
    // Logged before the raise, so a call that fails still appears in the list. Applying CA0413
    // gives "gate CA0413 -1 2026".
    calls.push_back("gate " + code + " " + std::to_string(mode) + " " + std::to_string(y));
    if (raise) com::Raise(raise, "gate failed: " + std::to_string(raise), source);
    return grant;
  }
  std::string LastError() const override { return reason; }
  void ClearTaskState() override { calls.push_back("clear"); }
  std::shared_ptr<db::SuiteDatabase> OwnDatabase() override { return nullptr; }
  std::string GlInitText() const override { return ""; }
  void DisplayValue(int32_t&) override {}
};

constexpr long kEFail = -2147467259;       // 0x80004005
// Spelled in decimal because std::to_string puts the number into the error text in that form, and
// one case expects to read it in a box.
constexpr long kDbConflict = -2147217871;  // 0x80040E31

class GateTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
    login_ = std::make_shared<ScriptedLogin>();
    // Must follow Use(), which would put the host's own login back. The other globals, such as the
    // texts and the connections, stay those of the host.
    ca::G().gLogin = login_;
  }
  Host host_;
  std::shared_ptr<ScriptedLogin> login_;
};

// Apply passes mode -1 and release passes mode 0. The lower-case code arrives as typed, and a
// granted call ends without a second clear.
TEST_F(GateTest, GrantedCallsTheServiceOnceWithTheCodeUnchanged) {
  EXPECT_TRUE(ca::ApplyFunction("ca0413"));
  EXPECT_TRUE(ca::ReleaseFunction("CA0413"));
  EXPECT_EQ(login_->calls, (std::vector<std::string>{"clear", "gate ca0413 -1 2026", "clear",
                                                     "gate CA0413 0 2026"}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GateTest, RefusalsAndFailuresAnswerFalseWithTheirBoxes) {
  // One row of the table. A non-zero raise wins over grant, since TaskGate raises before it
  // returns. The source comes last with a default, so rows that do not depend on it can leave it
  // out.
  struct Case {
    const char* name;
    bool apply;
    bool grant;
    const char* reason;
    long raise;
    const char* prompt;  // nullptr: no box
    long flags;
    std::vector<std::string> calls;
    const char* source = "";  // of the error the gate raises
  };
  // Rows with raise 0 are refusals and end in a second clear; rows that raise stop after the gate
  // call. The same error can read differently by direction: on a conflict, apply shows the retry
  // text while release shows the error's own text. The database's refusal is told apart by its
  // source as well as its number.
  const std::vector<Case> cases = {
      {"refused apply, no reason", true, false, "", 0, "共享(网络)冲突或没有此项操作的权限，请稍后再试。", 64,
       {"clear", "gate CA0413 -1 2026", "clear"}},
      // The service's reason names the holder; the box adds what to do, and names a lock code the
      // user never sees by the menu code that opens its function.
      {"refused apply, the service's reason", true, false, "功能 CA0413 正被 cost 使用。", 0,
       "功能 CA0413 正被 cost 使用。请等该用户退出此功能后再打开。", 64, {"clear", "gate CA0413 -1 2026", "clear"}},
      {"refused apply, a reason naming a lock code", true, false, "功能 CA01551（与 CA07 互斥）正被 cost 使用。", 0,
       "功能 CA0155（与 CA0615 互斥）正被 cost 使用。请等该用户退出此功能后再打开。", 64,
       {"clear", "gate CA0413 -1 2026", "clear"}},
      {"apply, E_FAIL", true, true, "", kEFail, "因数据库操作出现冲突，请重试此操作！", 48,
       {"clear", "gate CA0413 -1 2026"}},
      {"apply, conflict", true, true, "", kDbConflict, "因数据库操作出现冲突，请重试此操作！", 48,
       {"clear", "gate CA0413 -1 2026"}},
      {"apply, other error", true, true, "", 5, "gate failed: 5", 48, {"clear", "gate CA0413 -1 2026"}},
      {"refused release", false, false, "x", 0, nullptr, 0, {"clear", "gate CA0413 0 2026", "clear"}},
      {"release, E_FAIL", false, true, "", kEFail, "保存成功，但释放功能失败！", 64,
       {"clear", "gate CA0413 0 2026"}},
      {"release, conflict", false, true, "", kDbConflict, "gate failed: -2147217871", 64,
       {"clear", "gate CA0413 0 2026"}},
      // The database refused (a full disk): opening says so; closing, after the work that met it
      // has said so, repeats nothing (the lock is the portal's own and frees when it ends).
      {"apply, the database refused", true, true, "", db::kErrProvider, "gate failed: -2147217900", 48,
       {"clear", "gate CA0413 -1 2026"}, db::kSource},
      {"release, the database refused", false, true, "", db::kErrProvider, nullptr, 0, {"clear", "gate CA0413 0 2026"},
       db::kSource},
  };
  for (const Case& c : cases) {
    // Boxes and logged calls pile up across calls, so both are emptied for each row; otherwise a
    // row would be compared with its predecessors' leftovers.
    ui::Interactions().Reset();
    login_->calls.clear();
    login_->grant = c.grant;
    login_->reason = c.reason;
    login_->raise = c.raise;
    login_->source = c.source;
    const bool result = c.apply ? ca::ApplyFunction("CA0413") : ca::ReleaseFunction("CA0413");
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(login_->calls, c.calls) << c.name;
    auto boxes = Boxes();
    // A silent row has no box to index, so it leaves the loop body here.
    if (!c.prompt) {
      EXPECT_TRUE(boxes.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].prompt, c.prompt) << c.name;
    EXPECT_EQ(boxes[0].flags, c.flags) << c.name;
    // The trailing spaces are part of the title and are compared too.
    EXPECT_EQ(boxes[0].target, "标准成本   ") << c.name;
  }
}

TEST_F(GateTest, WithoutLoginNoServiceIsCalled) {
  // Drops the global reference alone; login_ still owns the object, so its call list can be read
  // at the end to show that it stayed untouched.
  ca::G().gLogin.reset();
  EXPECT_FALSE(ca::ApplyFunction("CA0413"));
  EXPECT_FALSE(ca::ReleaseFunction("CA0413"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (auto& b : boxes) {
    EXPECT_EQ(b.flags, 16);
    EXPECT_EQ(b.target, "标准成本   ");
    EXPECT_NE(b.prompt.find("网络"), std::string::npos);
  }
  // Both prompts mention the network, but applying and releasing each have their own wording.
  EXPECT_NE(boxes[0].prompt, boxes[1].prompt);
  EXPECT_TRUE(login_->calls.empty());
}

TEST_F(GateTest, AYearThatIsNoIntegerFailsWithABox) {
  // 70000 is above 32767, the largest int16_t. The state has been cleared by then, but the year
  // fails to convert before the gate is reached, so the log holds just "clear".
  login_->year = "70000";
  EXPECT_FALSE(ca::ApplyFunction("CA0413"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 48);
  EXPECT_EQ(login_->calls, std::vector<std::string>{"clear"});
}

TEST_F(GateTest, TwoLoginsOnOneFolderExcludeEachOther) {
  Host other = Connect("cost", "PC-B");
  // SetUp left the scripted login in the globals; this puts the wired one back, so that both hosts
  // go through a gate that really keeps locks.
  Use(host_);
  ASSERT_TRUE(ca::ApplyFunction("CA0413"));
  Use(other);
  EXPECT_FALSE(ca::ApplyFunction("CA0413"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 64);
  EXPECT_EQ(boxes[0].target, "标准成本   ");
  Use(host_);
  EXPECT_TRUE(ca::ReleaseFunction("CA0413"));
  Use(other);
  // Succeeds just because host_ released the function above; the same call was refused while host_
  // held it.
  EXPECT_TRUE(ca::ApplyFunction("CA0413"));
  EXPECT_TRUE(ca::ReleaseFunction("CA0413"));
}

}  // namespace
}  // namespace portal_test
