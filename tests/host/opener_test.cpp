// Openers on the started demo company, where their own queries run on the real schema.
#include <gtest/gtest.h>

#include <mutex>

#include "support/demo.h"
#include "common/texts.h"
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

// The structured query's filter confirmed without any condition says what it lacks and stays
// open: no statement runs on the empty choice, and the window opens on the product and version
// chosen next, its count a whole statement of that condition.
TEST_F(Openers, StructuredQueryWithAnEmptyFilterAsksForProductAndVersion) {
  suite::QueueFilter("ED[__]StructedQuery", {});
  ui::Interactions().QueueAnswer(1);
  suite::QueueFilter("ED[__]StructedQuery", {{"cinvcode", com::Variant("F001")}, {"coversion", com::Variant("202601001")}});
  auto events = Traced([&] { module_.MenuOnCommand("CA0621", "", ""); });
  std::vector<std::string> counts;
  for (const auto& e : events) {
    EXPECT_EQ(e.errorNumber, 0) << e.original << "\n" << e.error;
    if (e.original.rfind("select count(1) from bas_part", 0) == 0) counts.push_back(e.original);
  }
  ASSERT_EQ(counts.size(), 1u);
  const std::string condition = " and I.cInvCode = N'F001' and P.coversion = N'202601001'";
  EXPECT_TRUE(counts[0].size() > condition.size() &&
              counts[0].compare(counts[0].size() - condition.size(), condition.size(), condition) == 0)
      << counts[0];
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, ca::GetText("Norv.ca.StructuredQuery.NoItemNoVersion"));
  EXPECT_TRUE(ca::G().gFrmMutiRpt);
  EXPECT_EQ(Rows("select count(*) from kitosystem..ua_task where cTaskCode = 'CA0621'"),
            std::vector<std::string>{"1"});
}

}  // namespace
