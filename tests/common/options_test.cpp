/*
 * Checks how options are loaded into the globals, how single options and cost item names are
 * looked up, how the outsourcing option is switched, and how the inventory accounting questions
 * are answered, all on the demo database. Tests change rows with SQL, call the function, then
 * compare globals, rows and message boxes. For the reloads, the registry's service hooks lead to a
 * HelperRecord that notes each creation and each change reported. The rows must be in place before
 * the call.
 */
#include <gtest/gtest.h>

#include "common/filehelpers.h"
#include "common/options.h"
#include "core/registry.h"
#include "demodb.h"
#include "platform/db/diagnostics.h"

using com::Variant;

namespace {

// A stand-in helper service in the registry records the calls.
struct HelperRecord {
  // How often a helper was asked for. It stays at 1 over several reloads, because the first helper
  // is kept.
  int created = 0;
  struct Change {
    bool changed;
    // The values in force before the reload, not the ones just read.
    int16_t prevOption, prevBatch;
  };
  std::vector<Change> changes;
};

// Every test gets its own record. The hooks must go before the demo database does, so TearDown
// undoes SetUp in reverse.
class OptionsTest : public catest::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    record = std::make_shared<HelperRecord>();
    auto& hooks = ca::Registry().services;
    // The hooks capture this copy and not the fixture, so the record lives as long as a hook or a
    // handle needs it.
    auto rec = record;
    // The aliasing shared_ptr shares ownership of the record but carries its address under the
    // helper's type. It must not be used as a real clsCAHelper.
    hooks.createCAHelper = [rec] {
      ++rec->created;
      // An opaque handle: only the services below look behind it.
      return std::shared_ptr<ca::clsCAHelper>(rec, reinterpret_cast<ca::clsCAHelper*>(rec.get()));
    };
    // Casts the address back to the record, so it works only with handles made by the hook above.
    hooks.changeOption = [](ca::clsCAHelper& h, bool changed, int16_t o, int16_t b) {
      reinterpret_cast<HelperRecord&>(h).changes.push_back({changed, o, b});
    };
  }
  void TearDown() override {
    ca::ResetRegistry();
    // A fault that a failed test left armed would otherwise hit the next test's statements.
    db::ClearFaults();
    DemoDb::TearDown();
  }
  // Sets an option row of system CA; nullptr removes the row, "NULL" stores a null value.
  void SetOption(const std::string& cid, const char* value) {
    // Deleting first lets one helper serve for adding, replacing and removing a row.
    Exec("delete from accinformation where cSysID='CA' and cID='" + cid + "'");
    if (!value) return;
    // The value is pasted between quotes as it is, so it must not hold a quote itself.
    std::string v = std::string(value) == "NULL" ? "null" : "'" + std::string(value) + "'";
    Exec("insert into accinformation (cSysID, cID, cName, cCaption, cType, cValue) values ('CA', '" +
         cid + "', 'o" + cid + "', 'option " + cid + "', 'Text', " + v + ")");
  }
  std::shared_ptr<HelperRecord> record;
};

TEST_F(OptionsTest, ReloadCaOptionsMatrix) {
  // With 8601 at "1", 8602 decides: "0" gives 1 and "1" gives 2. With 8601 at anything else, an
  // 8602 of "1" keeps the earlier value (2 stays 2, 1 stays 1) and otherwise the result is 0.
  struct {
    const char* o8601;
    const char* o8602;
    int16_t before, after;
  } cases[] = {
      {nullptr, nullptr, 2, 0}, {"1", "0", 0, 1}, {"1", "1", 0, 2},
      {"0", "1", 2, 2},         {"0", "1", 1, 1}, {"0", "0", 2, 0},
      {"NULL", "1", 1, 1},      {" 1", "1", 0, 0},  // a plain text comparison: " 1" is not "1"
  };
  for (auto& c : cases) {
    // Index 0 below must be this case's own change.
    record->changes.clear();
    SetOption("8601", c.o8601);
    SetOption("8602", c.o8602);
    ca::G().gOption = c.before;
    ca::ReloadCaOptions(false);
    EXPECT_EQ(ca::G().gOption, c.after)
        << (c.o8601 ? c.o8601 : "-") << "/" << (c.o8602 ? c.o8602 : "-") << " from " << c.before;
    ASSERT_EQ(record->changes.size(), 1u);
    EXPECT_EQ(record->changes[0].prevOption, c.before);
  }
  // Eight reloads, one helper.
  EXPECT_EQ(record->created, 1);
}

TEST_F(OptionsTest, AuxiliaryUnitAndCostingMethod) {
  SetOption("8503", "1");
  SetOption("06", "2");
  ca::ReloadCaOptions(false);
  EXPECT_TRUE(ca::G().gAssMode);
  EXPECT_EQ(ca::G().gBatchMode, 2);
  // Empty text counts as off here, while "abc" below is an error.
  SetOption("8503", "");
  SetOption("06", "1");
  ca::ReloadCaOptions(true);
  EXPECT_FALSE(ca::G().gAssMode);
  EXPECT_EQ(ca::G().gBatchMode, 1);
  // The options dialog's call hands over the costing method before the reload.
  ASSERT_EQ(record->changes.size(), 2u);
  // Index 1 is the second reload, the one called with true. Its prevBatch is the 2 the first
  // reload had loaded.
  EXPECT_TRUE(record->changes[1].changed);
  EXPECT_EQ(record->changes[1].prevBatch, 2);
  // One helper service for the component's life.
  EXPECT_EQ(record->created, 1);
  // Missing rows keep the values; a null value is 0.
  SetOption("8503", nullptr);
  SetOption("06", "NULL");
  // Set by hand, because the last reload left it false and a kept value could not be told from a
  // cleared one.
  ca::G().gAssMode = true;
  ca::ReloadCaOptions(false);
  EXPECT_TRUE(ca::G().gAssMode);
  EXPECT_EQ(ca::G().gBatchMode, 0);
  // A value that is no number nor flag fails with a type mismatch.
  SetOption("8503", "abc");
  EXPECT_THROW(ca::ReloadCaOptions(false), com::Error);
}

TEST_F(OptionsTest, ReloadWithoutHelperServiceFails) {
  ca::Registry().services.createCAHelper = nullptr;
  try {
    ca::ReloadCaOptions(false);
    FAIL() << "no helper service";
  } catch (const com::Error& e) {
    // 429 is Visual Basic's number for a component that cannot be created.
    EXPECT_EQ(e.Number(), 429);
  }
}

TEST_F(OptionsTest, IsSysStarted) {
  EXPECT_TRUE(ca::IsSysStarted("HY"));
  // The system counts as started only while its row 603 holds a date. Empty text, other text and a
  // missing row all answer false without an error.
  Exec("update accinformation set cValue='' where cSysID='HY' and cID='603'");
  EXPECT_FALSE(ca::IsSysStarted("HY"));
  Exec("update accinformation set cValue='not a date' where cSysID='HY' and cID='603'");
  EXPECT_FALSE(ca::IsSysStarted("HY"));
  Exec("delete from accinformation where cSysID='HY' and cID='603'");
  EXPECT_FALSE(ca::IsSysStarted("HY"));
  EXPECT_FALSE(ca::IsSysStarted("H'Y"));  // quoted, not pasted
}

TEST_F(OptionsTest, GetOptionByCaption) {
  EXPECT_EQ(ca::GetOptionByCaption("ca", "成本系统启用日期"), "2026-01-01");  // id compared as the server does
  // No match and a null value both give empty text, so a caller cannot tell them apart.
  EXPECT_EQ(ca::GetOptionByCaption("CA", "no such caption"), "");
  EXPECT_EQ(ca::GetOptionByCaption("CA", "it's quoted"), "");
  Exec("update accinformation set cValue=null where cSysID='CA' and cCaption='成本系统启用日期'");
  EXPECT_EQ(ca::GetOptionByCaption("CA", "成本系统启用日期"), "");
}

TEST_F(OptionsTest, GetCostItemName) {
  // The table has no such item yet, so the caller's default comes back. Once the row is inserted,
  // its name wins.
  EXPECT_EQ(ca::GetCostItemName("4", "默认", false, "0").ToString(), "默认");
  Exec("insert into CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType) values ('', '0', '委外工序费', '4')");
  EXPECT_EQ(ca::GetCostItemName("4", "默认", false, "0").ToString(), "委外工序费");
  EXPECT_EQ(ca::GetCostItemName("4", "默认", true, "x").ToString().empty(), false);
  EXPECT_EQ(ca::GetCostItemName("1", "默认", false, "").ToString(), "直接人工");
  // For type 3 the id "2" falls back to the default, but "5" and "x" throw.
  EXPECT_EQ(ca::GetCostItemName("3", "默认", false, "2").ToString(), "默认");
  EXPECT_THROW(ca::GetCostItemName("3", "默认", false, "5"), com::Error);
  EXPECT_THROW(ca::GetCostItemName("3", "默认", false, "x"), com::Error);
  EXPECT_THROW(ca::GetCostItemName("2", "默认", false, "0"), com::Error);
}

// Adds reading helpers for the rows that SetCountOmOption changes. Option shows a null as
// "<null>", so it differs from empty text.
class CountOmTest : public OptionsTest {
 protected:
  std::string Option(const std::string& cid) {
    Variant v = Scalar("select cValue from accinformation where cSysID='CA' and cID='" + cid + "'");
    return v.IsNull() ? "<null>" : v.ToString();
  }
  long Count(const std::string& sql) { return Scalar(sql).ToLong(); }
};

TEST_F(CountOmTest, OnInsertsTheItemAndTheOption) {
  // Switching on needs 8601 at "1" and system HY started, which the demo company has.
  SetOption("8601", "1");
  SetOption("05", "1");
  // With the row gone, the call has to insert 8713 rather than update it.
  Exec("delete from accinformation where cSysID='CA' and cID='8713'");
  ca::SetCountOmOption();
  EXPECT_EQ(Count("select count(*) from CA_CostCD where cAmoType='4' and cAmoID='0'"), 1);
  // The fake text service answers with the text's key, so a new item is named by its key here.
  EXPECT_EQ(Scalar("select cAmoName from CA_CostCD where cAmoType='4' and cAmoID='0'").ToString(),
            "<Norv.ca.tekvar.Norv71.00030>");
  EXPECT_EQ(Option("8713"), "1");
  EXPECT_EQ(Option("05"), "0");
  // Run again: the item keeps its (renamed) name and exists once.
  Exec("update CA_CostCD set cAmoName='外协' where cAmoType='4' and cAmoID='0'");
  ca::SetCountOmOption();
  EXPECT_EQ(Count("select count(*) from CA_CostCD where cAmoType='4' and cAmoID='0'"), 1);
  EXPECT_EQ(Scalar("select cAmoName from CA_CostCD where cAmoType='4' and cAmoID='0'").ToString(),
            "外协");
  EXPECT_EQ(Count("select count(*) from accinformation where cSysID='CA' and cID='8713'"), 1);
}

TEST_F(CountOmTest, AnItemNameWithAQuoteIsStoredAsItIs) {
  SetOption("8601", "1");
  // 'O''M' is SQL for O'M. The call replaces the item under its old name, so the quote must
  // survive being read and written back.
  Exec("insert into CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType) values ('', '0', 'O''M', '4')");
  ca::SetCountOmOption();
  EXPECT_EQ(Scalar("select cAmoName from CA_CostCD where cAmoType='4' and cAmoID='0'").ToString(),
            "O'M");
}

TEST_F(CountOmTest, OffClearsThePeriodRowsAndLeavesOption05) {
  SetOption("8601", "0");
  SetOption("05", "1");
  SetOption("8713", "1");
  ca::G().gLoginPeriod = 3;
  // Only this row has both the login period 3 and item '0'. The next two differ in one of these
  // each and must stay, hence before - 1.
  Exec("insert into ca_onlia (iperiod, cDeptID, cothamoid, iMoney) values (3, '05', '0', 10)");
  Exec("insert into ca_onlia (iperiod, cDeptID, cothamoid, iMoney) values (4, '05', '0', 10)");
  Exec("insert into ca_onlia (iperiod, cDeptID, cothamoid, iMoney) values (3, '05', '01', 10)");
  long before = Count("select count(*) from ca_onlia");
  ca::SetCountOmOption();
  EXPECT_EQ(Count("select count(*) from ca_onlia where cothamoid='0' and iperiod=3"), 0);
  EXPECT_EQ(Count("select count(*) from ca_onlia"), before - 1);
  EXPECT_EQ(Option("8713"), "0");
  EXPECT_EQ(Option("05"), "1");
}

TEST_F(CountOmTest, HyNotStartedCountsAsOff) {
  SetOption("8601", "1");
  // "x" is no date, so HY is not started and 8601 at "1" alone does not switch the option on.
  Exec("update accinformation set cValue='x' where cSysID='HY' and cID='603'");
  ca::SetCountOmOption();
  EXPECT_EQ(Option("8713"), "0");
  EXPECT_EQ(Count("select count(*) from CA_CostCD where cAmoType='4' and cAmoID='0'"), 0);
}

TEST_F(CountOmTest, AFailureInTheMiddleLeavesEverythingAsItWas) {
  SetOption("8601", "1");
  SetOption("05", "1");
  // The row exists beforehand, so setting 8713 is an update too and the fault's count of 2 falls
  // on the update of option 05.
  SetOption("8713", "0");
  // The 5 marks the original row. The name would not do, as a replaced item keeps it.
  Exec("insert into CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType, iAttribute) "
       "values ('', '0', '旧名', '4', 5)");
  // The last statement (option 05) fails after the item was replaced and 8713 was set.
  db::AddFault({"update accinformation set cvalue", 2, db::kErrProvider, "disk full"});
  EXPECT_THROW(ca::SetCountOmOption(), com::Error);
  // Shows that the fault was really hit and the exception is not from elsewhere.
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(Count("select count(*) from CA_CostCD where cAmoType='4' and cAmoID='0'"), 1);
  EXPECT_EQ(Count("select iAttribute from CA_CostCD where cAmoType='4' and cAmoID='0'"), 5);
  EXPECT_EQ(Option("8713"), "0");
  EXPECT_EQ(Option("05"), "1");
  // The transaction was ended, not left open on the shared connection.
  EXPECT_EQ(ca::G().gSuiteDb->AdoConnection()->TransactionLevel(), 0);
  // Without the fault the same call goes through.
  ca::SetCountOmOption();
  EXPECT_EQ(Option("8713"), "1");
  EXPECT_EQ(Option("05"), "0");
}

class IaTest : public catest::DemoDb {};

TEST_F(IaTest, InventoryAccountingTests) {
  // Without their rows both questions answer false and show no box.
  Exec("delete from accinformation where cSysID='IA' and cName in ('cvaluestyle','cEstimate')");
  EXPECT_FALSE(ca::IsIAByInventory());
  EXPECT_FALSE(ca::IsIAEstimateByInvoice());
  Exec("insert into accinformation (cSysID, cID, cName, cCaption, cType, cValue) values "
       "('IA', 'x1', 'cvaluestyle', 'a', 'Text', '按存货核算')");
  Exec("insert into accinformation (cSysID, cID, cName, cCaption, cType, cValue) values "
       "('IA', 'x2', 'cEstimate', 'b', 'Text', '单到补差')");
  // The answers hang on the exact Chinese words stored in cValue.
  EXPECT_TRUE(ca::IsIAByInventory());
  EXPECT_TRUE(ca::IsIAEstimateByInvoice());
  EXPECT_TRUE(texts->boxes.empty());

  Exec("update inventory set cValueType = N'计划价法'");
  EXPECT_TRUE(ca::IsAllInvPlanPrice());
  Exec("update inventory set cValueType = null where cInvCode = (select min(cInvCode) from inventory)");
  EXPECT_TRUE(ca::IsAllInvPlanPrice());  // the comparison skips Null
  Exec("update inventory set cValueType = N'全月平均法' where cInvCode = (select max(cInvCode) from inventory)");
  EXPECT_FALSE(ca::IsAllInvPlanPrice());
  Exec("delete from inventory");
  // With no inventory at all the answer is true: no item has another method.
  EXPECT_TRUE(ca::IsAllInvPlanPrice());

  Exec("delete from IA_Subsidiary");
  EXPECT_FALSE(ca::HasIASubsidiary(true));
  Exec("insert into IA_Subsidiary (iMonth) values (0)");
  // A row of month 0 is seen only when the argument is true.
  EXPECT_FALSE(ca::HasIASubsidiary(false));
  EXPECT_TRUE(ca::HasIASubsidiary(true));
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(IaTest, DatabaseFailureShowsTheErrorAndAnswersFalse) {
  Exec("drop table accinformation");
  EXPECT_FALSE(ca::IsIAEstimateByInvoice());
  // The error ends in a box and a false answer; nothing is thrown to the caller.
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_FALSE(texts->boxes[0].prompt.empty());
  EXPECT_EQ(texts->boxes[0].flags, 0);
  EXPECT_EQ(texts->boxes[0].title, "");
  Exec("drop table IA_Subsidiary");
  EXPECT_FALSE(ca::HasIASubsidiary(true));
  EXPECT_EQ(texts->boxes.size(), 2u);
}

}  // namespace
