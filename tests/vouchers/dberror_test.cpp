// The voucher windows' answer to a failed step: questions, silent retries with a growing pause,
// the count of lock conflicts across steps, and the step runner built on it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/texts.h"
#include "support/demo.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "vouchers/common/dberror.h"

namespace vouchers_test {
namespace {

using std::chrono::microseconds;

class DbErrors : public host_test::DemoFolder {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    s_ = Login();
    handler_.SetClock({[this](microseconds d) { pauses_.push_back(d.count()); }, [this] { return fraction_; }});
  }
  // Boxes since the last call, as "flags title: prompt".
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    auto boxes = ui::Interactions().MessageBoxes();
    for (size_t i = seen_; i < boxes.size(); ++i)
      out.push_back(std::to_string(boxes[i].flags) + " " + boxes[i].target + ": " + boxes[i].prompt);
    seen_ = boxes.size();
    return out;
  }
  // The box of a database's refusal around the engine's words.
  static std::string Refused(const std::string& engine) { return ca::GetText("Norv.ca.tekvar.handle.dbrefused", engine); }

  suite::StandIns s_;
  ca::DbErrorHandler handler_;
  std::vector<long long> pauses_;
  double fraction_ = 0.5;
  size_t seen_ = 0;
};

TEST_F(DbErrors, EachErrorAsTheTableSays) {
  const std::string changed = ca::GetText("Norv.ca.tekvar.frmvofin.02096");
  const std::string locked = ca::GetText("Norv.ca.tekvar.handle.00882");
  struct Case {
    long number;
    int answer;  // queued answer of the box, 0 when none is expected
    bool retry;
    int16_t count;
    std::vector<std::string> boxes;
    std::vector<long long> pauses;
  } cases[] = {
      // Two silent retries, pausing 2500 then 4 x 2500 microseconds.
      {db::kErrRecordLocked, 0, true, 1, {}, {2500}},
      {db::kErrTableExclusive, 0, true, 2, {}, {10000}},
      // The third conflict asks; Yes goes on from a count of 1.
      {db::kErrTableInUse, ca::vbYes, true, 1, {"52 T: " + locked}, {2500}},
      {db::kErrRecordLocked, 0, true, 2, {}, {10000}},
      {db::kErrRecordLocked, ca::vbNo, false, 0, {"52 T: " + locked}, {}},
      // A changed row asks at once and resets the count, whatever the answer.
      {db::kErrRecordLocked, 0, true, 1, {}, {2500}},
      {db::kErrRecordChanged, ca::vbYes, true, 0, {"52 T: " + changed}, {}},
      {db::kErrRecordChanged, ca::vbNo, false, 0, {"52 T: " + changed}, {}},
      // Anything else is shown and given up.
      {db::kErrRecordLocked, 0, true, 1, {}, {2500}},
      {3259, ca::vbOK, false, 0, {"48 T: row 3259"}, {}},
      {3263, ca::vbOK, false, 0, {"48 T: row 3263"}, {}},
      {db::kErrProvider, ca::vbOK, false, 0, {"48 T: row -2147217900"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    pauses_.clear();
    if (c.answer) ui::Interactions().QueueAnswer(c.answer);
    EXPECT_EQ(handler_.HandleDbError(c.number, "row " + std::to_string(c.number), "T"), c.retry);
    EXPECT_EQ(handler_.LockRetries(), c.count);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(pauses_, c.pauses);
  }
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// The refusal in the login's language: what failed, what was kept, what to do, and the engine's
// words on a line of their own, never a statement.
TEST_F(DbErrors, TheDatabasesRefusalSpeaksTheLogin) {
  struct Case {
    const char* language;
    std::string box;
  } cases[] = {
      {"zh-CN",
       "数据库拒绝了这项操作，操作已停止。出错的这一步没有写入数据，整体执行的操作（例如制单）不会只保存一部分。"
       "请关闭窗口后重新打开，查看现在的数据；如果仍然出错，请把下面的详细信息告诉系统管理员。\r\n"
       "详细信息：Invalid object name 'pl_CO_CA_SPDf'."},
      {"en-US",
       "The database refused this work, and it was stopped. The step that failed wrote nothing, and work done as a "
       "whole (making vouchers, for instance) is never kept in part. Close the window and open it again to see the "
       "data as they are now; if it fails again, give the details below to your system administrator.\r\n"
       "Details: Invalid object name 'pl_CO_CA_SPDf'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    s_ = Login("demo", host_test::Day(2026, 3, 15), c.language);
    ui::Interactions().Reset();
    seen_ = 0;
    EXPECT_FALSE(handler_.RunStep(
        [] { com::Raise(db::kErrProvider, "Invalid object name 'pl_CO_CA_SPDf'.", db::kSource); }, "T"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"48 T: " + c.box});
    // The module's own refusal, whatever its number, stands as it is; past the retries' bound a
    // lock the database keeps is said as its refusal.
    EXPECT_FALSE(handler_.RunStep([] { com::Raise(db::kErrNoCurrentRecord, "refresh the list", "frmvocre"); }, "T"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"48 T: refresh the list"});
    ca::DbErrorHandler h({[](microseconds) {}, [] { return 0.0; }});
    EXPECT_FALSE(h.RunStep([] { com::Raise(db::kErrRecordLocked, "locked", db::kSource); }, "T"));
    EXPECT_EQ(Boxes().back(), "48 T: " + Refused("locked"));
  }
}

TEST_F(DbErrors, ThePauseIsBoundedAndSpread) {
  for (double r : {0.0, 0.9999}) {
    ca::DbErrorHandler h({[this](microseconds d) { pauses_.push_back(d.count()); }, [r] { return r; }});
    h.HandleDbError(db::kErrRecordLocked, "", "T");
    h.HandleDbError(db::kErrRecordLocked, "", "T");
  }
  EXPECT_EQ(pauses_, (std::vector<long long>{1000, 4000, 3999, 15996}));
  EXPECT_EQ(ca::DbErrorHandler::kLongestPause.count(), 15996);
  // A fraction outside [0, 1) from a broken source is taken as 0.
  fraction_ = 7;
  pauses_.clear();
  handler_.HandleDbError(db::kErrRecordLocked, "", "T");
  EXPECT_EQ(pauses_, std::vector<long long>{1000});
}

TEST_F(DbErrors, TheRunnerRetriesTheStepAndASuccessStartsTheCountAfresh) {
  int runs = 0;
  auto failTwice = [&] {
    if (++runs <= 2) com::Raise(db::kErrRecordLocked, "locked");
  };
  EXPECT_TRUE(handler_.RunStep(failTwice, "T"));
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(handler_.LockRetries(), 0);
  // The next step meets two conflicts of its own before the user is asked, at the third.
  ui::Interactions().QueueAnswer(ca::vbNo);
  runs = 0;
  EXPECT_FALSE(handler_.RunStep([&] { ++runs, com::Raise(db::kErrTableInUse, "busy"); }, "T"));
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(handler_.LockRetries(), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"52 T: " + ca::GetText("Norv.ca.tekvar.handle.00882")}));
}

// Nobody answers (every question takes its default, Yes) and the step never succeeds: the retries
// end at their bound with the error shown. A step that ran starts the count of questions afresh.
TEST_F(DbErrors, EveryRetryStopsAtItsBound) {
  const std::string changed = ca::GetText("Norv.ca.tekvar.frmvofin.02096");
  const std::string locked = ca::GetText("Norv.ca.tekvar.handle.00882");
  struct Case {
    long number;
    int runs;        // two silent retries of a lock, then two runs for each Yes
    size_t questions;
  } cases[] = {{db::kErrRecordLocked, 13, 5}, {db::kErrTableInUse, 13, 5}, {db::kErrRecordChanged, 6, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ui::Interactions().Reset();
    seen_ = 0;
    ca::DbErrorHandler h({[](microseconds) {}, [] { return 0.0; }});
    int runs = 0;
    EXPECT_FALSE(h.RunStep([&] { ++runs, com::Raise(c.number, "still failing"); }, "T"));
    EXPECT_EQ(runs, c.runs);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.questions + 1);
    for (size_t i = 0; i < c.questions; ++i)
      EXPECT_EQ(boxes[i], "52 T: " + (c.number == db::kErrRecordChanged ? changed : locked)) << i;
    EXPECT_EQ(boxes.back(), "48 T: still failing");
    EXPECT_EQ(h.Questions(), 0);
    EXPECT_EQ(h.LockRetries(), 0);
  }

  // Each operation has its own bound: after a step that ran, five questions again.
  ui::Interactions().Reset();
  seen_ = 0;
  ca::DbErrorHandler h({[](microseconds) {}, [] { return 0.0; }});
  int runs = 0;
  EXPECT_TRUE(h.RunStep([&] { if (++runs < 12) com::Raise(db::kErrRecordLocked, "locked"); }, "T"));
  EXPECT_EQ(Boxes().size(), 5u);
  EXPECT_EQ(h.Questions(), 0);
  runs = 0;
  EXPECT_TRUE(h.RunStep([&] { if (++runs < 6) com::Raise(db::kErrRecordChanged, "changed"); }, "T"));
  EXPECT_EQ(Boxes().size(), 5u);
}

TEST_F(DbErrors, AWindowsOwnAnswerComesFirst) {
  std::vector<long> asked;
  handler_.SetAnswer(6, [&](long n, const std::string&, const std::string&) {
    asked.push_back(n);
    return asked.size() < 2;
  });
  handler_.HandleDbError(db::kErrRecordLocked, "", "T");
  int runs = 0;
  EXPECT_FALSE(handler_.RunStep([&] { ++runs, com::Raise(6, "Overflow"); }, "T"));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(asked, (std::vector<long>{6, 6}));
  EXPECT_EQ(handler_.LockRetries(), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace vouchers_test
