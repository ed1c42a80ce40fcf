/*
 * Checks the small services around the ledger: the service table, unique keys, the keyed
 * collection, cost centres, data rights, the form helper and the login's own database object. Most
 * tests wire a login for the user cost and then compare a helper's answer with rows read or
 * inserted through the same account database. Where the error number matters, the test catches the
 * error itself instead of using EXPECT_THROW.
 */
#include <set>

#include "fixture.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/suite/helpers.h"

namespace suite_test {
namespace {

class HelpersTest : public DemoFolder {};

TEST_F(HelpersTest, WiringFillsTheServiceTable) {
  auto s = Wire("cost");
  auto& services = iface::Services();
  auto texts = iface::Make(services.textService, "TextService");
  EXPECT_EQ(texts->LanguageCode(), "zh-CN");
  EXPECT_EQ(texts->Lookup("Norv.ca.tekvar.frmabout.00935"), "标准成本");
  EXPECT_TRUE(iface::Make(services.glService, "GlService"));
  EXPECT_FALSE(s.portal == nullptr);
  iface::Maker<iface::ReferDialog> none;
  try {
    iface::Make(none, "ReferDialog");
    // FAIL returns from the test body and throws nothing, so the handler below sees only the error
    // Make raises for an empty maker.
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 429);
  }
  // The classes have to be registered before CreateObject can find one by its name.
  suite::RegisterStandIns();
  auto pic = com::CreateObject("KITOTextToPic.clsTextToPic");
  auto picture = com::CallMethod(com::Variant(pic), "TextToPic", {com::Variant("成本"), com::Variant("宋体"), com::Variant(9)});
  EXPECT_EQ(com::GetProperty(picture, "Caption").ToString(), "成本");
}

TEST_F(HelpersTest, KeysAreUnique) {
  suite::Keys k;
  std::set<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.insert(k.Key());
  EXPECT_EQ(keys.size(), 1000u);
  EXPECT_EQ(k.Key("FrmX").rfind("FrmX", 0), 0u);
}

TEST_F(HelpersTest, KeyedCollectionKeepsOrderAndRefusesDuplicates) {
  suite::Keyed c;
  c.Add("05", "机加工车间", "05", com::Variant("RW"));
  auto item = c.Add("06", "装配车间", "06", com::Variant("R"));
  // Add hands back the stored item, not a copy: the value set here replaces "R" and is what
  // Item("06") returns below.
  item->SetValue(com::Variant(true));
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.ItemAt(1)->Key(), "05");
  EXPECT_TRUE(c.Item("06")->Value().ToBool());
  EXPECT_TRUE(c.Exists("06"));
  try {
    c.Add("05", "", "", {});
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 457);
  }
  EXPECT_THROW(c.Item("99"), com::Error);
  // Positions count from 1, so with two items 3 is the first one outside.
  EXPECT_THROW(c.ItemAt(3), com::Error);
  c.Remove("05");
  // The rest close up after a removal: 06 moves from position 2 to 1.
  EXPECT_EQ(c.ItemAt(1)->Key(), "06");
}

TEST_F(HelpersTest, CostCentersAndRights) {
  auto s = Wire("cost");
  // Machining's work centres as cost centres of their own, beside their department.
  s.context->Account().Execute(
      "insert into ca_depdf (cDeptID, cProperty, bIsWCid, bIsBaseDep) values ('WC0501', 1, 1, 1), ('WC0502', 1, 1, 1)");
  suite::CostCenters list(s.context);
  // Load comes after the insert, so that the two work centres are in the list when it is compared
  // with the view.
  list.Load();
  auto view = s.context->Account().Query(
      "select cDeptID, cDepName, cProperty, bIsWCid from caq_costcenter order by cDeptID");
  ASSERT_GT(view.rows.size(), 0u);
  ASSERT_EQ(list.Count(), static_cast<long>(view.rows.size()));
  for (auto& r : view.rows) {
    auto c = list.Item(r[0].ToString());
    EXPECT_EQ(c->Name(), r[1].ToString());
    EXPECT_EQ(c->Property(), r[2].ToString());
    EXPECT_EQ(c->bIsWCid(), r[3].ToDouble() != 0);
  }
  EXPECT_THROW(list.Item("no such centre"), com::Error);
  // Work centres that are cost centres stand under their own code.
  EXPECT_FALSE(list.Item("05")->bIsWCid());
  EXPECT_TRUE(list.Item("WC0501")->bIsWCid());

  s.context->Account().Execute(
      "insert into aa_holdauth (cACCode, cBusObId, cUserId, cFuncID) values ('05', 'department', 'cost', 'RW'), "
      "('06', 'department', 'demo', 'RW'), ('07', 'department', 'cost', 'R')");
  suite::DataRights rights;
  // Without Init there is no user to filter by, so the call is refused instead of returning a
  // condition that lets all rows through.
  EXPECT_THROW(rights.RightsSql("department", 0, 0), com::Error);
  rights.Init(s.login->ConnectionString(), "cost", 0, 0);
  const std::string sql = rights.RightsSql("department", 0, 0);
  // A statement of its own, and a condition from its 41st character on for the caller's join.
  EXPECT_EQ(s.context->Account().Query(sql).rows.size(), 2u);
  auto rows = s.context->Account().Query(
      "select distinct b.cdepcode as cdeptid ,b.cdepname,cFuncID from aa_holdauth join  department b on "
      "aa_holdauth.cACCode=b.cdepcode " + sql.substr(40) + " order by b.cdepcode,b.cdepname,cfuncid desc");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1][0].ToString(), "07");
  suite::DataRights quoted;
  // The quote in the user id would end the SQL literal early if it were not doubled; running the
  // statement shows that it still parses.
  quoted.Init("", "o'brien", 0, 0);
  EXPECT_NO_THROW(s.context->Account().Query(quoted.RightsSql("department", 0, 0)));

  suite::RightsList all;
  auto mine = std::make_shared<suite::UserRights>();
  mine->SetUserId("cost");
  mine->Departments()->Add("05", "机加工车间", "05", com::Variant("RW"));
  all.Add(mine, "cost");
  // User ids are compared without regard to case, so COST is a duplicate of cost.
  EXPECT_THROW(all.Add(mine, "COST"), com::Error);
  EXPECT_EQ(all.Item("cost")->Departments()->Count(), 1);
}

}  // namespace
}  // namespace suite_test

#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/ui/form.h"

namespace suite_test {
namespace {

TEST_F(HelpersTest, FormHelperOnAConnection) {
  auto s = Wire("cost");
  auto conn = db::OpenConnection(s.login->ConnectionString());
  suite::Forms forms(s.context);
  EXPECT_TRUE(forms.Exists(*conn, "department", "cDepCode = '05'"));
  EXPECT_FALSE(forms.Exists(*conn, "department", "cDepCode = 'zz'"));
  // An empty condition asks whether the table has a row at all.
  EXPECT_TRUE(forms.Exists(*conn, "department", ""));
  // Value column, key column, key.
  EXPECT_EQ(forms.Lookup(*conn, "code", "ccode_name", "ccode", com::Variant("1403")).ToString(), "原材料");
  EXPECT_EQ(forms.Lookup(*conn, "caq_costcenter", "cDeptID", "cDepName", com::Variant("装配车间")).ToString(), "06");
  // The key is compared as a value: no account has this text as its code, so the result is Null.
  // Pasted into the statement, it would have matched every row.
  EXPECT_TRUE(forms.Lookup(*conn, "code", "ccode_name", "ccode", com::Variant("x' or '1'='1")).IsNull());
  // A table name cannot be passed as a parameter, so it is checked, and one that is not a plain
  // name is refused.
  EXPECT_THROW(forms.Lookup(*conn, "code; drop table code", "ccode_name", "ccode", com::Variant("1")), com::Error);
  EXPECT_EQ(forms.ValueOrDefault(com::Variant::Null(), com::Variant(0)).ToLong(), 0);

  forms.ShowError(3022, "duplicate", "数据更新失败。", 48, 2);
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The prompt starts with the caller's text; the error number in brackets and its description
  // follow on a second line.
  EXPECT_EQ(boxes[0].prompt, "数据更新失败。\n[3022] duplicate");
  EXPECT_EQ(boxes[0].flags, 48);

  ui::Form f("frmKMSet");
  forms.PrepareForm(f);
  EXPECT_EQ(f.GetFont().Charset, 134);
}

TEST_F(HelpersTest, LoginOwnDatabaseIsTheSuitesDatabaseObject) {
  auto s = Wire("cost");
  auto d = s.login->OwnDatabase();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->IsOpen());
  // A second call returns the same object, so closing it in one place would close it for the
  // login's other callers too.
  EXPECT_EQ(d, s.login->OwnDatabase());
  auto rs = d->Query("select cDepName from department where cDepCode = N'05'");
  EXPECT_EQ(rs->Fields("cDepName").Value().ToString(), "机加工车间");
}

}  // namespace
}  // namespace suite_test
