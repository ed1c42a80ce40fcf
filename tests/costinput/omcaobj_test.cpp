// The outsourced cost objects on the demo company, logged in in January: the read-only list of
// the period's objects with their disable flag, the rebuild by the filter's kind, printing, the
// marks with enable and disable, and the batch map refreshed at unload only after one of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmomcaobj.h"
#include "fixture.h"
#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"

namespace costinput_test {
namespace {

using V = com::Variant;

constexpr int kOrder = 3;  // grid column of "B.cOmCode"
constexpr int kFlag = 11;  // grid column of the disable flag

class OmCaObj : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  ca::frmOmCaObj* Open(const std::string& cotype = "委外成本对象") {
    suite::QueueFilter("CA[__]ca_query_OmCaObj", {{"A.iperiod", V("1")}, {"cotype", V(cotype)}});
    ca::Registry().FindFunction("CA0115")->run("CA0115");
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<ca::frmOmCaObj*>(f)) return form;
    return nullptr;
  }
  static std::vector<std::string> Orders(ca::frmOmCaObj& f) {
    std::vector<std::string> out;
    for (int r = f.sgdData.FixedRows(); r < f.sgdData.Rows() - 1; ++r)
      out.push_back(f.sgdData.TextMatrix(r, kOrder) + "|" + f.sgdData.TextMatrix(r, kFlag));
    return out;
  }
  long BatchMapRows() { return std::stol(Scalar("select count(*) from ca_batchmap where iPeriod = 1")); }
};

TEST(OmCaObjOption, TheRebuildsKindFollowsTheFiltersCotypeExactly) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"委外成本对象", 1}, {"", 1}, {"   ", 1}, {" 委外成本对象", 2}, {"委外成本对象 ", 2},
      {"委外成本对象(当月)", 2}, {"成本对象", 2}};
  for (const auto& [cotype, option] : cases) EXPECT_EQ(ca::frmOmCaObj::RebuildOption(cotype), option) << cotype;
}

TEST_F(OmCaObj, ListsThePeriodsObjectsReadOnlyWithTheirFlag) {
  Exec("update pl_CO_OMCOReal set disableflag = 1 where iRealCOID = 1002");
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0115"}));
  EXPECT_EQ(Orders(*f), (std::vector<std::string>{"OM2026010001|启用", "OM2026010002|停用"}));
  EXPECT_EQ(f->sgdData.TextMatrix(2, 0), "2");  // the index starts at the fixed rows
  EXPECT_EQ(f->lbInfo.Caption(), "委外成本对象列表");
  EXPECT_EQ(f->HelpContextID(), 311501);
  EXPECT_TRUE(f->tlbTool.Buttons("refresh").Enabled());
  for (int col : {kOrder, kFlag}) {
    ASSERT_TRUE(f->sgdData.ClickCell(2, col));
    EXPECT_TRUE(f->sgdData.EditLock());
  }
  f->Unload();
  EXPECT_TRUE(Locks().empty());
}

// Kind 1 adds the cost object of the order placed after the month's objects were made; kind 2
// only brings the existing ones up to date (the second order's department from its header, moved
// to the purchasing department since the object was made).
TEST_F(OmCaObj, TheRebuildAddsOrOnlyUpdatesByKind) {
  Exec("update OM_MOMain set cDepCode = '04' where MOID = 2");
  auto* f = Open("委外成本对象(当月)");
  ASSERT_TRUE(f);
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OMCOReal where iPeriod = 1"), "2");
  EXPECT_EQ(Scalar("select cDeptID from pl_CO_OMCOReal where iRealCOID = 1002"), "04");
  f->Unload();
  f = Open("委外成本对象");
  ASSERT_TRUE(f);
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
  EXPECT_EQ(Scalar("select cDeptID from pl_CO_OMCOReal where iPeriod = 1 and cOmCode = 'OM2026010003'"), "06");
  ASSERT_EQ(Orders(*f).size(), 3u);
  EXPECT_EQ(Orders(*f)[2], "OM2026010003|启用");
  EXPECT_FALSE(f->NeedRefresh);
}

// A refresh the database refuses midway (kind 1: past the removal of an object whose order line is
// gone, at the insertion of the order placed since) keeps nothing of it, and says so in one box;
// the list shows the objects as they are.
TEST_F(OmCaObj, ARefreshTheDatabaseRefusesChangesNothingAndSaysSo) {
  Exec("insert into pl_CO_OMCOReal (iPeriod, cDeptID, cInvCode, cOmCode, iOmSubSN, MODetailsID, cVenCode) "
       "values (1, '05', 'A01', 'OM-GONE', 1, 999, '02')");
  const std::string objects = "select iRealCOID, cOmCode, MODetailsID from pl_CO_OMCOReal order by iRealCOID";
  const auto before = Rows(objects);
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_EQ(Orders(*f).size(), 3u);
  const size_t seen = ui::Interactions().MessageBoxes().size();
  db::AddFault(db::Fault("INSERT INTO \"?pl_CO_OMCOReal", 1, db::kErrProvider, "disk I/O error"));
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
  EXPECT_EQ(db::PendingFaults(), 0);
  db::ClearFaults();
  EXPECT_EQ(Rows(objects), before);
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), seen + 1);
  EXPECT_EQ(boxes.back().prompt, ca::GetText("Norv.ca.tekvar.common.refreshcofailed", std::string("disk I/O error")));
  EXPECT_EQ(Orders(*f).size(), 3u);
  // Refreshed again, the removal and the insertion both go through.
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OMCOReal where cOmCode in ('OM-GONE', 'OM2026010003')"), "1");
  EXPECT_EQ(ui::Interactions().MessageBoxes().size(), seen + 1);
}

TEST_F(OmCaObj, MarkedRowsAreDisabledAndEnabledAndTheBatchMapFollowsAtUnload) {
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->MarkedIds(), "-1");
  f->EnableMarkedRows();  // nothing marked: no action, nothing to refresh
  EXPECT_FALSE(f->NeedRefresh);
  f->MarkRow(3, 0);
  EXPECT_EQ(f->sgdData.TextMatrix(3, 0), "Y3");
  EXPECT_EQ(f->MarkedIds(), "-1,1002");
  f->MarkRow(3, 1);  // already marked
  EXPECT_EQ(f->sgdData.TextMatrix(3, 0), "Y3");
  f->DisableMarkedRows();
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OMCOReal where iRealCOID = 1002 and disableflag = 1"), "1");
  EXPECT_EQ(Orders(*f)[1], "OM2026010002|停用");
  EXPECT_TRUE(f->NeedRefresh);
  f->MarkAllRows();
  EXPECT_EQ(f->MarkedIds(), "-1,1001,1002");
  f->UnmarkAllRows();
  EXPECT_EQ(f->MarkedIds(), "-1");
  // The unload rebuilds the batch map of the current period from the cost objects.
  Exec("delete from ca_batchmap where iPeriod = 1");
  f->Unload();
  EXPECT_GT(BatchMapRows(), 0);
  EXPECT_TRUE(Locks().empty());
}

TEST_F(OmCaObj, ClosingWithoutEnableOrDisableLeavesTheBatchMap) {
  auto* f = Open();
  ASSERT_TRUE(f);
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
  Exec("delete from ca_batchmap where iPeriod = 1");
  f->Unload();
  EXPECT_EQ(BatchMapRows(), 0);
}

// Ids reach the statement as whole numbers only; a list with anything else writes nothing.
TEST_F(OmCaObj, TheFlagActionsTakeWholeNumbersOnly) {
  auto* f = Open();
  ASSERT_TRUE(f);
  for (const char* ids : {"-1,1001 or 1=1", "-1,1001;delete from pl_CO_OMCOReal", "-1,1.5", "-1,1002,x"}) {
    SCOPED_TRACE(ids);
    EXPECT_THROW(ca::G().gCAHelper->ExecuteActionEx("ca0115", "disable",
                                                   {V("filter"), V(com::ObjectPtr(f->Filter())), V("ids"), V(ids)}),
                 com::Error);
  }
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OMCOReal where disableflag = 1"), "0");
  ca::G().gCAHelper->ExecuteActionEx("ca0115", "disable",
                                     {V("filter"), V(com::ObjectPtr(f->Filter())), V("ids"), V("-1, 1001 ,1002")});
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OMCOReal where disableflag = 1"), "2");
}

// The login's January lies before the current costing period once January is closed.
TEST_F(OmCaObj, ABeforeCurrentLoginCannotRebuildByButtonOrShortcut) {
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  ca::G().gCurPeriod = 2;
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->tlbTool.Buttons("refresh").Enabled());
  f->PressKey(116, 0);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OMCOReal where iPeriod = 1"), "2");
}

}  // namespace
}  // namespace costinput_test
