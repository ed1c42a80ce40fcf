// Openers on the started demo company, where their own queries run on the real schema.
#include <gtest/gtest.h>

#include <mutex>

#include "support/demo.h"
#include "formservice/caconfig.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"

namespace {

using host_test::DemoFolder;

class Openers : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    s_ = Wire();
    suite::RegisterStandIns();
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    Start(s_);
    ASSERT_TRUE(ca::G().gCAHelper);
    ui::Interactions().Reset();
  }
  void TearDown() override {
    db::SetTrace(nullptr);
    if (auto open = ca::G().gFrmMutiRpt) open->Unload();
    DemoFolder::TearDown();
  }
  // The module's statements (T-SQL as written) while `run` runs.
  template <class Run>
  std::vector<db::TraceEvent> Traced(Run run) {
    std::vector<db::TraceEvent> events;
    std::mutex m;
    db::SetTrace([&](const db::TraceEvent& e) {
      std::lock_guard<std::mutex> lock(m);
      events.push_back(e);
    });
    run();
    db::SetTrace(nullptr);
    return events;
  }
  suite::StandIns s_;
};

// The structured query's filter confirmed without any condition: the count of costed products
// still reads as a whole statement (an always-true condition), finds the demo's products and opens
// the window on one of them (whose own loading then finds no bill in the empty version).
TEST_F(Openers, StructuredQueryWithAnEmptyFilterCountsEveryCostedProduct) {
  suite::QueueFilter("ED[__]StructedQuery", {});
  auto events = Traced([&] { module_.MenuOnCommand("CA0621", "", ""); });
  const db::TraceEvent* count = nullptr;
  for (const auto& e : events) {
    EXPECT_EQ(e.errorNumber, 0) << e.original << "\n" << e.error;
    if (e.original.rfind("select count(1) from bas_part", 0) == 0) count = &e;
  }
  ASSERT_NE(count, nullptr);
  const std::string& text = count->original;
  EXPECT_TRUE(text.size() > 7 && text.compare(text.size() - 7, 7, "and 1=1") == 0) << text;
  // Every product with a main bill of materials and a costed parent counts.
  const auto costed = Rows(
      "select count(*) from bas_part B join inventory I on B.invCode = I.cInvCode "
      "join pl_co_bom_parent P on P.parentid = B.partid where I.bBomMain = '1'");
  ASSERT_EQ(costed.size(), 1u);
  EXPECT_NE(costed[0], "0");
  EXPECT_TRUE(ca::G().gFrmMutiRpt);
  EXPECT_EQ(Rows("select count(*) from kitosystem..ua_task where cTaskCode = 'CA0621'"),
            std::vector<std::string>{"1"});
}

}  // namespace
