// The task gate: two gate calls with year 0, the open-function record, refusals and their texts.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>

#include "common/taskgate.h"
#include "fakes.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/text.h"
#include "platform/ui/interactions.h"
#include "platform/com/ascii.h"

namespace {

using host_test::FakeHost;

TEST(ApplyTask, GrantedTwiceRecordsTheUpperCasedCode) {
  FakeHost h;
  EXPECT_TRUE(ca::ApplyTask(" ca0311 "));
  EXPECT_EQ(h.login->gateCalls, (std::vector<std::string>{"CA0311/1/0", "CA0311/-1/0"}));
  EXPECT_TRUE(ca::G().gRunningFuncs->Exists(com::Variant("CA0311")));
  EXPECT_TRUE(h.texts->boxes.empty());
}

TEST(ApplyTask, SecondApplyOfAnOpenCodeIsSilentlyFalse) {
  FakeHost h;
  ASSERT_TRUE(ca::ApplyTask("CA0601"));
  EXPECT_FALSE(ca::ApplyTask("ca0601"));
  EXPECT_TRUE(h.texts->boxes.empty());
  EXPECT_EQ(h.login->clears, 0);
  EXPECT_EQ(ca::G().gRunningFuncs->Count(), 1);
}

TEST(ApplyTask, FirstRefusalShowsItsKeyAndMakesNoSecondCall) {
  FakeHost h;
  h.login->answers = {false};
  EXPECT_FALSE(ca::ApplyTask("CA07"));
  EXPECT_EQ(h.login->gateCalls, (std::vector<std::string>{"CA07/1/0"}));
  ASSERT_EQ(h.texts->boxes.size(), 1u);
  EXPECT_EQ(h.texts->boxes[0].prompt, "<Norv.ca.tekvar.mdlmenuctrl.07732>");
  EXPECT_EQ(h.texts->boxes[0].flags, 64);
  EXPECT_EQ(h.texts->boxes[0].title, ca::GateTitle());
  EXPECT_EQ(h.login->clears, 1);
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA07")));
}

// A refusal whose gate named the holder says who and where, at either gate call, and what to do;
// a lock code the user never sees is named by the menu code of its function. Either call's refusal
// is titled as every refusal of a function's lock is, the portal gate's too: the module's name.
TEST(ApplyTask, ARefusalNamesTheHolderByTheMenuCode) {
  FakeHost h;
  const struct {
    const char* language;
    std::deque<bool> answers;  // the gate's answers: refused at its check, or at its taking
    const char* code;
    const char* reason;
    const char* prompt;
    const char* title;
  } cases[] = {
      {"zh-CN", {false}, "CA07", "功能 CA07 正被用户 demo（演示）在 vm 上使用。",
       "功能 CA0615 正被用户 demo（演示）在 vm 上使用。请等该用户退出此功能后再打开。", "标准成本"},
      {"zh-CN", {true, false}, "CA08", "功能 CA07（与 CA08 互斥）正被用户 cost（成本）在 pc2 上使用。",
       "功能 CA0615（与 CA0616 互斥）正被用户 cost（成本）在 pc2 上使用。请等该用户退出此功能后再打开。", "标准成本"},
      // A function no menu has is named by its window's caption.
      {"zh-CN", {false}, "CA0180", "功能 CA0180 正被用户 demo（演示）在 vm 上使用。",
       "功能 “成本核算体系选择” 正被用户 demo（演示）在 vm 上使用。请等该用户退出此功能后再打开。", "标准成本"},
      {"zh-TW", {false}, "CA0180", "功能 CA0180 正被使用者 demo（演示）在 vm 上使用。",
       "功能 「成本核算體系選擇」 正被使用者 demo（演示）在 vm 上使用。請等該使用者退出此功能後再開啟。", "標準成本"},
      {"en-US", {false}, "CA0180", "Function CA0180 is in use by user demo (Demo) on vm.",
       "Function “Cost accounting system” is in use by user demo (Demo) on vm. Open it again once that user has left it.",
       "Standard Cost"},
      {"zh-CN", {false}, "CA0601", "功能 CA0601 正被用户 demo（演示）在 vm 上使用。",
       "功能 CA0619 正被用户 demo（演示）在 vm 上使用。请等该用户退出此功能后再打开。", "标准成本"},
      {"zh-CN", {false}, "CA010101", "功能 CA010101 正被用户 lee（李）在 CA0101PC 上使用。",
       "功能 CA010101 正被用户 lee（李）在 CA0101PC 上使用。请等该用户退出此功能后再打开。", "标准成本"},
      {"en-US", {false}, "CA0101", "Function CA0101 is in use by user demo (Demo) on vm.",
       "Function CA010101 is in use by user demo (Demo) on vm. Open it again once that user has left it.", "Standard Cost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.code);
    ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, c.language);
    ui::Interactions().Reset();
    h.login->answers = c.answers;
    h.login->lastError = c.reason;
    EXPECT_FALSE(ca::ApplyTask(c.code));
    const auto boxes = ui::Interactions().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, c.prompt);
    EXPECT_EQ(boxes[0].flags, 64);
    EXPECT_EQ(com::TrimBlanks(boxes[0].target), c.title);
    EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant(c.code)));
  }
  ui::Interactions().Reset();
}

// The lock codes that are not menu codes, each named by the menu code that opens its function.
TEST(ApplyTask, LockCodesAreShownByTheirMenuCodes) {
  const std::pair<const char*, const char*> codes[] = {
      {"CA01551", "CA0155"}, {"CA07", "CA0615"},     {"CA08", "CA0616"},       {"CA0601", "CA0619"},
      {"CA0602", "CA0618"},  {"CA0603", "CA0617"},   {"CA0101", "CA010101"},   {"CA018101", "CA010901"},
      {"ca07 ", "CA0615"},   {"CA0412", "CA0412"},   {"CA0155", "CA0155"},     {"CA0615", "CA0615"},
      {"CA018102", "CA010901"}, {"CA0180", "CA0180"},
  };
  for (const auto& [lock, menu] : codes) EXPECT_EQ(ca::MenuCodeOfLock(lock), menu) << lock;
}

TEST(ApplyTask, OtherErrorsShowNumberAndText) {
  FakeHost h;
  ca::G().gRunningFuncs.reset();  // start-up never ran: no collection
  // The number and the error's text in the login's language, each language with its own words.
  const struct {
    const char* language;
    const char* title;
    const char* lead;
  } cases[] = {{"zh-CN", "错误", "错误91："}, {"en-US", "Error", "Error 91: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, c.language);
    ui::Interactions().Reset();
    EXPECT_FALSE(ca::ApplyTask("CA07"));
    const auto boxes = ui::Interactions().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt.rfind(c.lead, 0), 0u) << boxes[0].prompt;
    EXPECT_GT(boxes[0].prompt.size(), std::string(c.lead).size()) << "the error's own text follows";
    EXPECT_EQ(boxes[0].target, c.title);
    EXPECT_EQ(boxes[0].flags, 48);
  }
  ui::Interactions().Reset();
  EXPECT_EQ(h.login->clears, 0);
}

// The gate refuses the code with one warning box: its text and title.
void ExpectOneWarning(const char* code, const std::string& prompt, const std::string& title) {
  ui::Interactions().Reset();
  EXPECT_FALSE(ca::ApplyTask(code));
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, prompt);
  EXPECT_EQ(boxes[0].target, title);
  EXPECT_EQ(boxes[0].flags, 48);
}

// The gate's database refused to record the lock (a full disk): the box says so in words with
// what to do and the engine's words as the detail, in the login's language, without an error number.
TEST(ApplyTask, ADatabaseRefusalIsSaidInWords) {
  FakeHost h;
  const struct {
    const char* language;
    const char* title;
    std::string prompt;
  } cases[] = {
      {"zh-CN", "错误",
       "功能没有打开：数据库拒绝记录此功能正在使用，没有改动任何数据。请排除下面所说的原因（例如释放磁盘空间）后重新打开功能；"
       "如果仍然出错，请把详细信息告诉系统管理员。\r\n详细信息：the disk is full"},
      {"en-US", "Error",
       "The function was not opened: the database refused to record that it is in use. Nothing was changed. Remove the "
       "cause given below (free disk space, for instance), then open the function again; if it fails again, give the "
       "details to your system administrator.\r\nDetails: the disk is full"},
  };
  h.login->failure = std::make_shared<com::Error>(db::kErrProvider, "the disk is full", db::kSource);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, c.language);
    ExpectOneWarning("CA0602", c.prompt, c.title);
  }
  ui::Interactions().Reset();
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA0602")));
}

// Another program holds the company's system database, where the gate keeps its locks (it stayed
// locked past the wait): the box says so in the login's language, naming that database and its
// company, and what to do, and never the engine's words.
TEST(ApplyTask, ACompanyHeldByAnotherProgramIsSaidInWords) {
  FakeHost h;
  const struct {
    const char* language;
    const char* title;
    const char* prompt;
  } cases[] = {
      {"zh-CN", "错误",
       "功能没有打开：账套 001（demo）的系统数据库 kitosystem（登录和功能锁所在的数据库）正被另一个程序占用（另一个"
       "门户、数据库工具等），没有改动任何数据。请稍后再试；如果一直被占用，请结束或关闭占用该数据库的程序，然后重新打开"
       "功能。"},
      {"en-US", "Error",
       "The function was not opened: the system database kitosystem of the company 001 (demo), which keeps the logins "
       "and the function locks, is held by another program (another portal, a database tool). Nothing was changed. "
       "Try again in a moment; if it stays held, finish or close the program that holds it, then open the function "
       "again."},
  };
  for (long number : {db::kErrRecordLocked, db::kErrTableExclusive, db::kErrTableInUse}) {
    h.login->failure = std::make_shared<com::Error>(number, "database is locked", db::kSource);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.language) + " " + std::to_string(number));
      ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, c.language);
      ExpectOneWarning("CA0314", c.prompt, c.title);
    }
  }
  ui::Interactions().Reset();
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA0314")));
}

// A refusal's reason is running text: a lock code is a word wherever it stands, next to Chinese,
// inside quotes or between comment marks; a "?" is a character like any other.
TEST(ApplyTask, EveryLockCodeOfAReasonIsNamedByItsMenuCode) {
  ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, "zh-CN");
  EXPECT_EQ(ca::HeldByText("功能CA0602正被用户'CA0603'使用 /* CA07 */ -- CA08? CA0412"),
            "功能CA0618正被用户'CA0617'使用 /* CA0615 */ -- CA0616? CA0412请等该用户退出此功能后再打开。");
}

TEST(ReleaseTask, AlwaysReleasesAndClearsWithoutAWord) {
  FakeHost h;
  ASSERT_TRUE(ca::ApplyTask("CA0602"));
  ca::ReleaseTask(" ca0602");
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA0602")));
  EXPECT_EQ(h.login->gateCalls.back(), "CA0602/0/0");
  EXPECT_EQ(h.login->clears, 1);
  // Never taken, or released twice: still released at the gate and cleared, nothing shown.
  ca::ReleaseTask("CA0602");
  ca::ReleaseTask("CA9999");
  EXPECT_EQ(h.login->clears, 3);
  EXPECT_TRUE(h.texts->boxes.empty());
  // Without a login nothing fails either.
  ca::G().gLogin.reset();
  ca::ReleaseTask("CA0602");
}

}  // namespace
