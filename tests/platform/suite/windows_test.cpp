#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>

#include "fixture.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/gl.h"
#include "platform/suite/windows.h"

namespace suite_test {
namespace {

// Keeps the window each question shows and cancels it; the asker goes with the test.
struct CancelShownWindows {
  std::shared_ptr<const ui::WindowView> shown;
  CancelShownWindows() {
    ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) {
      shown = q.view;
      suite::QueueCancel(q.kind);
    });
  }
  ~CancelShownWindows() { ui::Interactions().SetAsker(nullptr); }
};

}  // namespace

namespace {

// A filter callback as the module writes one: defaults at init, narrowing on a change, and a
// refusal of the first confirmation when asked to.
class Callback : public com::Object {
 public:
  std::vector<std::string> calls;
  int refuse = 0;
  com::Variant Invoke(const std::string& name, com::CallKind, std::vector<com::Variant>& args) override {
    auto flt = std::dynamic_pointer_cast<iface::FilterService>(args[name == "CallBack_ValueChange" ? 1 : 0].Obj());
    if (name == "CallBack_FilterInit") {
      calls.push_back("init " + flt->FilterId());
      flt->Items()->Item("A.iperiod")->Value = com::Variant("3");
      bool off = true;
      flt->SetItemProperty("T.cdeptid", off);
    } else if (name == "CallBack_ValueChange") {
      calls.push_back("change " + args[0].ToString());
      std::string empty, cond = "invcode='" + flt->ItemValue("cinvcode") + "'";
      flt->SetItemRefer("coversion", empty, cond);
    } else if (name == "CallBack_FilterClick") {
      calls.push_back("click");
      if (refuse-- > 0) args[1] = com::Variant(true);
    }
    return {};
  }
};

class WindowsTest : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    s_ = Wire("cost");
  }
  suite::StandIns s_;
};

TEST_F(WindowsTest, FilterFollowsItsScriptAndCallsBackAsTheDialogDoes) {
  auto flt = std::make_shared<suite::Filter>();
  auto cb = std::make_shared<Callback>();
  cb->refuse = 1;
  flt->SetCallback(cb);
  // A filter the stand-in has no definition of: its items are made as the callback and the
  // answers name them.
  suite::QueueFilter("ED[__]AnyQuery", {{"cinvcode", com::Variant("P'01")},
                                        {"B.ddate", com::Variant::Array({com::Variant("2026-03-01"), com::Variant("")})}});
  suite::QueueFilter("ED[__]AnyQuery", {{"T.cdeptid", com::Variant("05")}});
  int16_t flag = 0;
  ASSERT_TRUE(flt->Show(s_.login, "", "AnyQuery", "ED", "", flag));
  EXPECT_EQ(flt->FilterId(), "ED[__]AnyQuery");
  std::vector<std::string> expected = {"init ED[__]AnyQuery", "change cinvcode", "change B.ddate", "click",
                                       "change T.cdeptid", "click"};
  EXPECT_EQ(cb->calls, expected);
  // Items out of use take no part; quotes are doubled; a range with one bound gives one term.
  EXPECT_EQ(flt->Condition(), "A.iperiod = N'3' and cinvcode = N'P''01' and B.ddate >= N'2026-03-01'");
  EXPECT_EQ(flt->Items()->Item("coversion")->ReferCondition, "invcode='P'01'");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(WindowsTest, FilterConditionCases) {
  struct Case {
    bool single;
    std::string v1, v2, expected;
  };
  std::vector<Case> cases = {
      {true, "", "", ""},
      {true, "7", "", "K = N'7'"},
      {false, "", "", ""},
      {false, "1", "1", "K = N'1'"},
      {false, "1", "12", "K >= N'1' and K <= N'12'"},
      {false, "", "12", "K <= N'12'"},
      {false, " a ", "", "K >= N'a'"},
  };
  for (auto& c : cases) {
    suite::Filter f;
    auto item = f.Items()->Item("K");
    item->IsSingle = c.single;
    item->Value = com::Variant(c.v1);
    item->Value2 = com::Variant(c.v2);
    EXPECT_EQ(f.BuildCondition(), c.expected) << c.v1 << ".." << c.v2;
  }
}

// A value typed with a byte that is no UTF-8 (alone or as an end of a range) is refused where it
// was typed, in the login's language and naming the item by its caption: nothing of that answer is
// taken, and the window stays open for the next one.
TEST_F(WindowsTest, AFilterValueThatIsNoTextIsRefusedAndTheWindowStaysOpen) {
  auto f = std::make_shared<suite::Filter>(s_.context);
  const com::Variant range = com::Variant::Array({com::Variant("01"), com::Variant("0\xE6")});
  suite::QueueFilter("", {{"cMOCode", com::Variant("MO2026010001")}, {"cDeptID", range}});
  suite::QueueFilter("", {{"cMOCode", com::Variant("MO\xFF")}});
  suite::QueueFilter("", {{"cMOCode", com::Variant("MO2026010002")}});
  ui::Interactions().QueueAnswer(1);
  ui::Interactions().QueueAnswer(1);
  int16_t flag = 0;
  ASSERT_TRUE(f->Show(s_.login, "", "ca_query_initleft", "CA", "", flag));
  EXPECT_EQ(f->Condition(), "cMOCode = N'MO2026010002'");
  const std::string dept = f->Items()->Item("cDeptID")->Caption, order = f->Items()->Item("cMOCode")->Caption;
  ASSERT_FALSE(dept.empty() || order.empty());
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].prompt, "过滤条件“" + dept + "”的值含有不是 UTF-8 文字的字节（0\\xE6）：请重新输入。");
  EXPECT_EQ(boxes[1].prompt, "过滤条件“" + order + "”的值含有不是 UTF-8 文字的字节（MO\\xFF）：请重新输入。");
  EXPECT_EQ(boxes[1].flags, 48);
  EXPECT_EQ(boxes[1].target, s_.texts->Lookup("Norv.portal.web.window.filter"));
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// An item with a value list is a choice: its values (a "@key" one in the login's language), or
// none; any other answer fits no window and closes it as cancelled, flagged.
TEST_F(WindowsTest, FilterItemWithAValueListTakesOnlyItsValues) {
  auto f = std::make_shared<suite::Filter>(s_.context);
  const std::string pieceRate = s_.texts->Lookup("Norv.ca.tekvar.NorvCostProject.pelkor.00041");
  ASSERT_NE(pieceRate, "Norv.ca.tekvar.NorvCostProject.pelkor.00041");
  struct Case {
    std::string value;
    bool shown;
  } cases[] = {{pieceRate, true}, {s_.texts->Lookup("Norv.ca.tekvar.costinput.distrtype.hours"), true},
               {"", true}, {"按产量分配", false}};
  for (const auto& c : cases) {
    ui::Interactions().Reset();
    suite::QueueFilter("", {{"A.iperiod", com::Variant("1")}, {"distrtype", com::Variant(c.value)}});
    int16_t flag = 0;
    EXPECT_EQ(f->Show(s_.login, "", "ca_query_ed0314", "CA", "", flag), c.shown) << c.value;
    const auto& list = f->Items()->Item("distrtype")->ValueList;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], pieceRate);
    EXPECT_EQ(ui::Interactions().Unscripted().size(), c.shown ? 0u : 1u) << c.value;
    if (c.shown) {
      EXPECT_EQ(f->ItemValue("distrtype"), c.value);
    } else {
      EXPECT_NE(ui::Interactions().Unscripted()[0].note.find("not in the list of distrtype"), std::string::npos);
    }
  }
  // Without a context a key shows itself, as a text the text service does not know.
  suite::Filter bare;
  suite::QueueFilter("", {});
  int16_t flag = 0;
  ASSERT_TRUE(bare.Show(s_.login, "", "ca_query_ed0314", "CA", "", flag));
  EXPECT_EQ(bare.Items()->Item("distrtype")->ValueList[0], "Norv.ca.tekvar.NorvCostProject.pelkor.00041");
}

// The module's filters show each field by its caption in the login's language, never by the
// field's name or a text key; a list the module compares by its stored values offers them by name,
// and the value kept is the stored one.
TEST_F(WindowsTest, ModuleFiltersShowCaptionsInTheLoginsLanguage) {
  struct Case {
    std::string language, filter, key, caption;
    std::string value, shown;  // a value of the item's list and its name ("" when it has no list)
  } cases[] = {
      {"zh-CN", "CA[__]ca_query_ed0311", "A.ddate", "单据日期", "", ""},
      {"zh-TW", "CA[__]ca_query_ed0311", "A.iperiod", "會計期間", "", ""},
      {"en-US", "CA[__]ca_query_ed0311", "status", "Status", "", ""},
      {"en-US", "CA[__]pl_query_mabsw", "showall", "Show all", "No", "No"},
      {"zh-CN", "C36AC536-A750-454E-A15C-F8EAC1150EF5", "T1.ywType", "结转类型", "3", "结转本期发生制造费用"},
      {"en-US", "AE1BDBB2-E216-4B89-8C9F-07356DDCF815", "iShowType", "Lines shown", "1", "Lines without both accounts"},
      {"en-US", "CA[__]ca_query_OmCaObj", "cotype", "Cost objects", "委外成本对象(当月)",
       "Outsourced cost objects of the month"},
      {"zh-TW", "[__]C4CC0569-0F71-42A8-94AD-2CC8417A13F0", "cType", "差異類型", "直接人工更新差异", "直接人工更新差異"},
      {"en-US", "ED[__]StructedQuery", "cinvcode", "Product code", "F001", "F001 减速机"},
      {"en-US", "CA[__]ca_query_initleft", "cMOCode", "Production order", "", ""},
      {"zh-TW", "CA[__]ca_query_ed0314", "distrtype", "分配類型", "按計件工資分配", "按計件工資分配"},
  };
  CancelShownWindows windows;
  auto& shown = windows.shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language + " " + c.filter + " " + c.key);
    auto options = Options();
    options.language = c.language;
    auto login = suite::Wire(options);
    suite::Filter f(login.context);
    shown.reset();
    int16_t flag = 0;
    EXPECT_FALSE(f.Show(login.login, c.filter, "", "", "", flag));
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->fields.empty());
    for (const auto& field : shown->fields) {
      EXPECT_NE(field.caption, field.key);
      EXPECT_EQ(field.caption.find("Norv."), std::string::npos) << field.caption;
      EXPECT_TRUE(field.choiceCaptions.empty() || field.choiceCaptions.size() == field.choices.size()) << field.key;
    }
    auto field = std::find_if(shown->fields.begin(), shown->fields.end(), [&](const auto& x) { return x.key == c.key; });
    ASSERT_NE(field, shown->fields.end());
    EXPECT_EQ(field->caption, c.caption);
    if (c.value.empty()) {
      EXPECT_TRUE(field->choices.empty());
      continue;
    }
    auto at = std::find(field->choices.begin(), field->choices.end(), c.value);
    ASSERT_NE(at, field->choices.end());
    const size_t i = static_cast<size_t>(at - field->choices.begin());
    EXPECT_EQ(i < field->choiceCaptions.size() ? field->choiceCaptions[i] : field->choices[i], c.shown);
  }
}

TEST_F(WindowsTest, FilterByDefinitionIdCancelledOrUnscripted) {
  suite::DefineFilter("A70F0229", {{"iperiod", "期间", false, "1", "12"}, {"sDimen", "维度", true, "", ""}});
  suite::Filter f;
  int16_t flag = 0;
  suite::QueueCancel("filter", "A70F0229");
  EXPECT_FALSE(f.Show(s_.login, "A70F0229", "A70F0229", "CA", "", flag));
  EXPECT_EQ(f.FilterId(), "A70F0229");
  EXPECT_EQ(f.Condition(), "");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  // Nobody scripted it: cancelled, and flagged.
  EXPECT_FALSE(f.Show(s_.login, "", "ca_query_initleft", "CA", "", flag));
  auto un = ui::Interactions().Unscripted();
  ASSERT_EQ(un.size(), 1u);
  EXPECT_EQ(un[0].kind, "filter");
  EXPECT_EQ(un[0].target, "CA[__]ca_query_initleft");
  // The definition's defaults stand when the script leaves them.
  suite::QueueFilter("", {});
  ASSERT_TRUE(f.Show(s_.login, "A70F0229", "", "CA", "", flag));
  EXPECT_EQ(f.Condition(), "iperiod >= N'1' and iperiod <= N'12'");
}

TEST_F(WindowsTest, ReferenceListsTheRealQueryAndPicksTheScriptedRows) {
  suite::Refer r(s_.context);
  long kind = 2;
  r.SetLogin(s_.login);
  r.SetReferDataType(kind);
  r.SetReferFilterString("(person.cpersoncode like '%0%' or person.cpersonname like '%0%') and person.cdepcode like '%05%'");
  suite::QueueRefer("person", com::Variant("0501"));
  r.Show();
  auto rows = r.recmx();
  ASSERT_FALSE(rows->EOF_());
  EXPECT_EQ(rows->Field("cpersonname").ToString(), "陈车工");
  EXPECT_EQ(rows->Field("cdepcode").ToString(), "05");
  // A code the filtered list does not hold picks nothing.
  suite::QueueRefer("person", com::Variant("0601"));
  r.Show();
  EXPECT_TRUE(r.recmx()->EOF_());
  // Cancelled, and unscripted.
  suite::QueueCancel("refer", "person");
  r.Show();
  EXPECT_TRUE(r.recmx()->EOF_());
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  r.Show();
  EXPECT_EQ(ui::Interactions().Unscripted().size(), 1u);
}

TEST_F(WindowsTest, ReferenceOverItemsInventoryAndText) {
  suite::Refer items(s_.context);
  ASSERT_TRUE(items.ItemRefInit(s_.login, false, "99", "citemcode like '%0%' or citemname like '%0%'"));
  suite::QueueRefer("fitemss99", com::Variant::Array({com::Variant(2)}));
  items.Show();
  EXPECT_EQ(items.recmx()->Field("citemname").ToString(), "B型产品线");
  EXPECT_FALSE(items.ItemRefInit(s_.login, false, "98", ""));
  EXPECT_FALSE(items.ItemRefInit(s_.login, false, "9;", ""));

  suite::Refer text(s_.context);
  ASSERT_TRUE(text.StrRefInit(s_.login, false, "", "select cInvCCode, cInvCName from InventoryClass", "", "InventoryClass"));
  EXPECT_FALSE(text.StrRefInit(s_.login, false, "", "select nonsense from nowhere", "", "x"));
  // Captions and widths where the table would stand: the query's table answers.
  ASSERT_TRUE(text.StrRefInit(s_.login, false, "", "select * from userdefine where cid = '1'", "编码,名称", "1200,2000"));
  EXPECT_EQ(text.Target(), "userdefine");
  ASSERT_TRUE(text.StrRefInit(s_.login, false, "", "select cInvCCode, cInvCName from InventoryClass", "", "InventoryClass"));
  auto first = s_.context->Account().Scalar("select cInvCCode from InventoryClass order by cInvCCode");
  auto pick = com::NewDictionary();
  pick->Add(com::Variant("cInvCCode"), first);
  suite::QueueRefer("InventoryClass", com::Variant(std::static_pointer_cast<com::Object>(pick)));
  text.Show();
  ASSERT_FALSE(text.recmx()->EOF_());
  EXPECT_EQ(text.recmx()->Field("cInvCCode").ToString(), first.ToString());

  // Late-bound, as the module drives it after CreateObject.
  suite::RegisterStandIns();
  com::Variant c(com::CreateObject("KITOReferC.KITOReferClient"));
  com::CallMethod(c, "SetLogin", {com::Variant(std::static_pointer_cast<com::Object>(s_.login))});
  com::CallMethod(c, "SetReferDataType", {com::Variant(11)});
  suite::QueueRefer("customer", com::Variant("C003"));
  com::CallMethod(c, "Show");
  auto rec = com::GetProperty(c, "recmx");
  EXPECT_FALSE(com::GetProperty(rec, "EOF").ToBool());
  EXPECT_EQ(com::GetProperty(rec, "Fields", {com::Variant("ccusabbname")}).ToString(), "中天自动化");
}

TEST_F(WindowsTest, AccountAndSummaryReferences) {
  auto gl = std::make_shared<suite::Ledger>(s_.context);
  gl->SetLogin(s_.login);
  suite::AccountRefer refer(s_.context);
  refer.SetGlService(gl);
  refer.SetLogin(s_.login);
  refer.Prepare();
  auto params = std::make_shared<iface::GlReferParams>();
  params->Viewpara1 = com::Variant("14");
  ui::Interactions().Queue(ui::Scripted{"glaccount", "", com::Variant("140402"), {}});
  long status = 0;
  refer.SetParams(params, status);
  refer.Run(status);
  refer.GetParams(params, status);
  EXPECT_TRUE(params->Isreturn);
  EXPECT_EQ(params->Viewreturn1.ToString(), "140402");
  EXPECT_EQ(params->Viewreturn2.ToString(), "人工费用差异");
  // An account the chart lacks is no choice, and is flagged.
  ui::Interactions().Queue(ui::Scripted{"glaccount", "", com::Variant("9999"), {}});
  refer.Show(refer.Open(params));
  refer.Collect(params, 1);
  EXPECT_FALSE(params->Isreturn);
  EXPECT_EQ(ui::Interactions().Unscripted().size(), 1u);

  suite::RegisterStandIns();
  com::Variant list(com::CreateObject("KITOGLRefer.GlAccountReferList"));
  com::LetProperty(list, "NewZwPub", com::Variant(std::static_pointer_cast<com::Object>(gl)));
  com::CallMethod(list, "RefDirect", {com::Variant(20)});
  com::Variant p(std::static_pointer_cast<com::Object>(params));
  ui::Interactions().Queue(ui::Scripted{"glaccount", "", com::Variant("1403"), {}});
  com::CallMethod(list, "DRSetAttrib", {p});
  com::CallMethod(list, "DRReference");
  com::CallMethod(list, "DRGetAttrib", {p});
  EXPECT_EQ(params->Viewreturn1.ToString(), "1403");

  suite::Summary summary;
  summary.SetGlService(gl);
  gl->ReferParams()->Isreturn = true;
  suite::QueueCancel("summary");
  summary.Show();
  EXPECT_FALSE(gl->ReferParams()->Isreturn);
  ui::Interactions().Queue(ui::Scripted{"summary", "", com::Variant("结转标准成本差异"), {}});
  summary.SetOptionFlag(false);
  summary.ShowRefer();
  EXPECT_TRUE(gl->ReferParams()->Returned());
  EXPECT_TRUE(gl->ReferParams()->ChoiceMade());
  EXPECT_EQ(gl->ReferParams()->ReturnedValue(), "结转标准成本差异");
  EXPECT_EQ(gl->ReferParams()->ChosenValue(), "结转标准成本差异");
  com::Variant pv(std::static_pointer_cast<com::Object>(gl->ReferParams()));
  com::LetProperty(pv, "ChoiceMade", com::Variant(false));
  EXPECT_FALSE(com::GetProperty(pv, "Isreturn").ToBool());
  EXPECT_EQ(com::GetProperty(pv, "Viewreturn1").ToString(), "结转标准成本差异");
}

TEST_F(WindowsTest, ColumnSetsKeptPerUser) {
  auto& db = s_.context->Account();
  db.Execute("insert into aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) values "
             "('ca_wip', 'cinvcode', '存货编码', 0, 1200, 1), ('ca_wip', 'cinvname', '存货名称', 1, 2000, 1), "
             "('ca_wip', 'iqua', '数量', 2, 900, 1)");
  suite::ColumnSets cs(s_.context);
  com::Variant out;
  cs.Init(s_.login->ConnectionString(), "cost", out);
  ASSERT_TRUE(cs.Load("ca_wip", 0, 0, out));
  EXPECT_EQ(cs.Columns()->Count(), 3);
  EXPECT_EQ(cs.Columns()->Item(2)->Field, "cinvname");
  EXPECT_EQ(cs.Columns()->Item("iqua")->GridCol, 2);
  auto change = com::NewDictionary();
  change->Add(com::Variant("cinvname"), com::Variant(false));
  change->Add(com::Variant("iqua"), com::Variant("数量(件)"));
  ui::Interactions().Queue(ui::Scripted{"columnset", "ca_wip", com::Variant(std::static_pointer_cast<com::Object>(change)), {}});
  ASSERT_TRUE(cs.ShowDialog());
  // The user's own set is loaded next time; another user still sees the default.
  suite::ColumnSets again(s_.context), other(s_.context);
  again.Init("", "cost", out);
  other.Init("", "demo", out);
  again.Load("ca_wip", 0, 0, out);
  other.Load("ca_wip", 0, 0, out);
  EXPECT_FALSE(again.Columns()->Item("cinvname")->Visible);
  EXPECT_EQ(again.Columns()->Item("iqua")->Caption, "数量(件)");
  EXPECT_TRUE(other.Columns()->Item("cinvname")->Visible);
  again.ResetToDefaults();
  EXPECT_TRUE(again.Columns()->Item("cinvname")->Visible);
  EXPECT_FALSE(cs.Load("nothing", 0, 0, out));
  suite::QueueCancel("columnset");
  EXPECT_FALSE(cs.ShowDialog());
  // A script confirms a set as it is with "ok".
  ASSERT_TRUE(cs.Load("ca_wip", 0, 0, out));
  ui::Interactions().Queue(ui::Scripted{"columnset", "", com::Variant("ok"), {}});
  ASSERT_TRUE(cs.ShowDialog());
  EXPECT_EQ(cs.Columns()->Count(), 3);
}

// A filter whose definition is known holds only its items: a script or a callback naming another
// is refused, as on the suite's dialog; the opening balances' filter is known.
TEST_F(WindowsTest, KnownFilterRefusesItemsItDoesNotHave) {
  suite::Filter f;
  int16_t flag = 0;
  suite::QueueFilter("CA[__]ca_query_initleft", {{"cMOCode", com::Variant("MO2026010001")}});
  ASSERT_TRUE(f.Show(s_.login, "", "ca_query_initleft", "CA", "", flag));
  EXPECT_EQ(f.Condition(), "cMOCode = N'MO2026010001'");
  EXPECT_EQ(f.Items()->Count(), 4);
  EXPECT_THROW(f.Items()->Item("A.iperiod"), com::Error);
  suite::QueueFilter("CA[__]ca_query_initleft", {{"A.iperiod", com::Variant("1")}});
  EXPECT_THROW(f.Show(s_.login, "", "ca_query_initleft", "CA", "", flag), com::Error);
  // A filter the stand-in has no definition of takes any item.
  suite::QueueFilter("", {{"A.iperiod", com::Variant("1")}});
  ASSERT_TRUE(f.Show(s_.login, "", "ca_query_unknown", "CA", "", flag));
  EXPECT_EQ(f.Condition(), "A.iperiod = N'1'");
}

class VoucherWindowTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    gl_ = std::make_shared<suite::Ledger>(s_.context);
    gl_->SetLogin(s_.login);
    table_ = suite::InterfaceTableOf(gl_->InterfaceTableName());
    Stage();
  }
  // Three vouchers waiting in the interface: V1 balances, V2 does not, V3 names no type.
  void Stage() {
    Insert(table_, "coutsysname, ioutperiod, coutno_id, csign, cCode, md, mc",
           {"('CA', 3, 'V1', '转', '140401', 100, 0)", "('CA', 3, 'V1', '转', '1403', 0, 100)",
            "('CA', 3, 'V2', '转', '140402', 50, 0)", "('CA', 3, 'V2', '转', '1403', 0, 40)",
            "('CA', 3, 'V3', '', '140403', 7, 0)", "('CA', 3, 'V3', '', '1403', 0, 7)"});
  }
  long Count(const std::string& sql) { return s_.context->Account().Scalar(sql).ToLong(); }
  // Rows into a table of the account database, one insert each, in the order given.
  void Insert(const std::string& table, const std::string& columns, std::initializer_list<const char*> rows) {
    for (const char* row : rows)
      s_.context->Account().Execute("insert into " + table + " (" + columns + ") values " + std::string(row));
  }
  // Fails each step in turn (the nth statement matching its pattern) in a save of V1 by `w`: each
  // failure is raised and leaves V1 out of the ledger with its two interface rows.
  void FailEachStepOfV1sSave(suite::VoucherWindow& w, std::initializer_list<std::pair<const char*, int>> steps) {
    for (const auto& [pattern, nth] : steps) {
      db::AddFault(db::Fault(pattern, nth, db::kErrProvider, "disk full"));
      suite::QueueVoucherSave("CA0602", com::Variant("V1"));
      EXPECT_THROW(w.ShowVouchers("CA", "CA0602", 0), com::Error) << pattern;
      EXPECT_EQ(db::PendingFaults(), 0) << pattern;
      EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V1'"), 0) << pattern;
      EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'V1'"), 2) << pattern;
    }
  }
  // The voucher window of a login in `language` on this ledger (the login's stand-ins wired anew).
  std::shared_ptr<suite::VoucherWindow> WindowIn(const std::string& language) {
    auto options = Options();
    options.language = language;
    const auto s = suite::Wire(options);
    auto w = std::make_shared<suite::VoucherWindow>(s.context);
    w->SetGlService(gl_);
    w->SetLogin(s.login);
    return w;
  }
  std::shared_ptr<suite::Ledger> gl_;
  std::string table_;
};

TEST_F(VoucherWindowTest, SavesScriptedVouchersIntoTheLedgerAndRaisesSave) {
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  w.SetLogin(s_.login);
  std::vector<std::string> seen;
  w.OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
    seen.push_back(rst->Field("coutno_id").ToString() + "/" + rst->Field("csign").ToString());
    ok = rst->Field("coutno_id").ToString() != "V3";
  };
  suite::QueueVoucherSave("CA0602");
  w.ShowVouchers("CA", "CA0602", 0);
  // V2 does not balance and is not saved; V3 is refused by the handler and taken out again.
  std::vector<std::string> expected = {"V1/转", "V3/记"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V1' and csign = '转' and ino_id = 1"), 2);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id in ('V2', 'V3')"), 0);
  EXPECT_EQ(s_.context->Account().Scalar("select count(*) from " + table_).ToLong(), 4);
  ASSERT_EQ(w.SavedVouchers().size(), 2u);
  EXPECT_TRUE(w.SavedVouchers()[0].accepted);
  EXPECT_FALSE(w.SavedVouchers()[1].accepted);
  const auto& records = ui::Interactions().Records();
  ASSERT_GE(records.size(), 2u);
  auto rec = records[records.size() - 2];
  EXPECT_EQ(rec.kind, "voucher");
  EXPECT_EQ(rec.answer.ToString(), "V1");
  EXPECT_NE(rec.note.find("V2: debit and credit differ"), std::string::npos);
  // The person is told the ledger's number of what was saved, and why the others were not.
  EXPECT_EQ(records.back().kind, "notice");
  EXPECT_EQ(records.back().answer.ToString(), "凭证已保存到总账：转-0001\n未保存：V2 (借贷不平衡), V3 (保存被拒绝)");

  // Edit the saved voucher: Save is raised with its ledger rows.
  seen.clear();
  suite::QueueVoucherSave("CA0603", com::Variant("V1"));
  w.ShowVouchers("CA", "CA0603", 2, {com::Variant("CN"), com::Variant("CA"), com::Variant(3), com::Variant(""), com::Variant("V1")});
  EXPECT_TRUE(seen.empty());  // the stored kind is empty for these rows: no such voucher
  s_.context->Account().Execute("update GL_accvouch set coutsign = 'X' where coutno_id = 'V1'");
  suite::QueueVoucherSave("CA0603", com::Variant("V1"));
  w.ShowVouchers("CA", "CA0603", 2, {com::Variant("CN"), com::Variant("CA"), com::Variant(3), com::Variant("X"), com::Variant("V1")});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  // Unscripted: nothing saved, flagged.
  w.ShowVouchers("CA", "CA0602", 0);
  EXPECT_EQ(ui::Interactions().Unscripted().size(), 1u);
  EXPECT_EQ(s_.context->Account().Scalar("select count(*) from " + table_).ToLong(), 4);
}

// A person in front of the windows: each question asked is kept, then answered by `answer` (when
// set), as long as it lives.
struct Person {
  std::vector<ui::InteractionLog::Question> asked;
  std::function<void()> answer;
  Person() {
    ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) {
      asked.push_back(q);
      if (answer) answer();
    });
  }
  ~Person() { ui::Interactions().SetAsker(nullptr); }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;
};

// A person in front of the screen: each window is drawn as the window it stands for (a filter's
// fields with their defaults, ranges and lists; a listing's rows to pick, one or several; the
// vouchers' lines), and the person's answer is the one a script gives.
TEST_F(VoucherWindowTest, WindowsAreDrawnForAPersonWhoAnswersThem) {
  Person person;
  auto& asked = person.asked;
  auto& answer = person.answer;

  suite::DefineFilter("A70F0230", {{"iperiod", "期间", false, "1", "12"}, {"sDimen", "维度", true, "", "", {"甲", "乙"}}});
  suite::Filter f(s_.context);
  int16_t flag = 0;
  answer = [] { suite::QueueFilter("", {{"sDimen", com::Variant("乙")}}); };
  ASSERT_TRUE(f.Show(s_.login, "A70F0230", "", "CA", "", flag));
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_TRUE(asked[0].view);
  const auto& fields = asked[0].view->fields;
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].key, "iperiod");
  EXPECT_EQ(fields[0].caption, "期间");
  EXPECT_TRUE(fields[0].range);
  EXPECT_EQ(fields[0].value + ".." + fields[0].value2, "1..12");
  EXPECT_FALSE(fields[1].range);
  EXPECT_EQ(fields[1].choices, (std::vector<std::string>{"甲", "乙"}));
  EXPECT_EQ(f.Condition(), "iperiod >= N'1' and iperiod <= N'12' and sDimen = N'乙'");

  // A reference lists the rows of its query to pick one from, by its first column.
  suite::Refer r(s_.context);
  long kind = 1;
  r.SetLogin(s_.login);
  r.SetReferDataType(kind);
  const long departments = s_.context->Account().Scalar("select count(*) from department").ToLong();
  ASSERT_GE(departments, 2);
  answer = [] { suite::QueueRefer("", com::Variant("05")); };
  r.Show();
  ASSERT_EQ(asked.size(), 2u);
  ASSERT_TRUE(asked[1].view);
  EXPECT_TRUE(asked[1].view->pickRows);
  EXPECT_FALSE(asked[1].view->multi);
  EXPECT_EQ(asked[1].view->columns, (std::vector<std::string>{"部门编码", "部门名称"}));
  EXPECT_EQ(static_cast<long>(asked[1].view->rows.size()), departments);
  EXPECT_EQ(r.recmx()->Field("cdepcode").ToString(), "05");

  // The voucher window lists the lines of its vouchers; the numbers ticked, comma-separated, are
  // saved.
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  w.SetLogin(s_.login);
  s_.context->Account().Execute("update " + table_ + " set md = -1295.4549 where coutno_id = 'V2' and cCode = '140402'");
  answer = [] { suite::QueueVoucherSave("", com::Variant("V3, V1")); };
  w.ShowVouchers("CA", "CA0602", 0);
  ASSERT_EQ(asked.size(), 3u);
  ASSERT_TRUE(asked[2].view);
  const auto& lines = *asked[2].view;
  EXPECT_TRUE(lines.multi && lines.pickRows);
  ASSERT_EQ(lines.rows.size(), 6u);
  EXPECT_EQ(lines.columns, (std::vector<std::string>{"凭证", "凭证类别", "摘要", "科目编码", "借方金额", "贷方金额"}));
  EXPECT_EQ(lines.rows[0][0] + lines.rows[2][0] + lines.rows[4][0], "V1V2V3");
  // Amounts show as the ledger keeps them, at two places at least: not "100", "0" and "7".
  EXPECT_EQ(lines.rows[0][4] + "|" + lines.rows[0][5], "100.00|0.00");
  EXPECT_EQ(lines.rows[5][4] + "|" + lines.rows[5][5], "0.00|7.00");
  EXPECT_EQ(lines.rows[2][4], "-1295.4549");
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id in ('V1', 'V3')"), 4);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V2'"), 0);
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// A reference opened with a text typed before it (the account dialog's department "06") lists the
// whole reference with that text in its search box, the rows it finds first; the person may search
// again and pick another row. The text is never part of the list's SQL: a quote in it is text.
TEST_F(VoucherWindowTest, AReferenceOpenedWithATypedTextListsEveryRowAndSearchesByIt) {
  Person person;
  auto& asked = person.asked;
  auto& answer = person.answer;
  auto& db = s_.context->Account();
  const long departments = db.Scalar("select count(*) from department").ToLong();
  ASSERT_GE(departments, 3);
  // The reference client's window of `kind`, opened with `search` typed.
  auto client = [&](long kind, const char* search) {
    auto r = std::make_shared<suite::Refer>(s_.context);
    r->SetLogin(s_.login);
    r->SetReferDataType(kind);
    r->SetReferSearchText(search);
    r->Show();
    return r;
  };
  struct Case {
    const char* what;
    std::function<std::string()> show;  // opens the window searched by "06"; the code picked
  } cases[] = {
      {"the reference client",
       [&] {
         const auto r = client(1, "06");
         return r->recmx()->EOF_() ? std::string() : r->recmx()->Field("cdepcode").ToString();
       }},
      {"the reference dialog",
       [&] {
         suite::ReferDlg d(s_.context);
         d.ReferType = "department";
         d.SearchText = "06";
         iface::RowCursorPtr cls, grid;
         std::string text;
         d.Show(s_.login, cls, grid, text);
         return text;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    // The person searches again and picks 05, which "06" did not find.
    answer = [] { suite::QueueRefer("", com::Variant("05")); };
    EXPECT_EQ(c.show(), "05");
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_TRUE(asked[0].view);
    const ui::WindowView& v = *asked[0].view;
    EXPECT_EQ(v.search, "06");
    ASSERT_EQ(static_cast<long>(v.rows.size()), departments);
    EXPECT_EQ(v.rows[0][0], "06");
    // The others in the list's own order after it.
    for (size_t r = 2; r < v.rows.size(); ++r) EXPECT_LT(v.rows[r - 1][0], v.rows[r][0]);
  }
  // A quote in the typed text is searched as text, not run as SQL.
  asked.clear();
  answer = [] { suite::QueueCancel("refer", ""); };
  client(11, "O'B");
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_TRUE(asked[0].view);
  EXPECT_EQ(static_cast<long>(asked[0].view->rows.size()), db.Scalar("select count(*) from customer").ToLong());
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// Every reference the module opens lists its rows from the database, each column under its
// caption in the login's language (never a field's name), titled by what it refers to; an inner
// field the caller hides (width 0) or the suite has no caption for stays out of the window.
TEST_F(WindowsTest, ReferenceWindowsListTheirRowsUnderCaptionsOfTheLanguage) {
  using Open = std::function<void(suite::StandIns&)>;
  auto refer = [](long kind) {
    return Open([kind](suite::StandIns& s) {
      suite::Refer r(s.context);
      long k = kind;
      r.SetLogin(s.login);
      r.SetReferDataType(k);
      r.Show();
    });
  };
  auto init = [](std::function<bool(suite::Refer&, suite::StandIns&)> how) {
    return Open([how](suite::StandIns& s) {
      suite::Refer r(s.context);
      ASSERT_TRUE(how(r, s));
      r.Show();
    });
  };
  auto dialog = [](const char* type) {
    return Open([type](suite::StandIns& s) {
      suite::ReferDlg d(s.context);
      d.ReferType = type;
      iface::RowCursorPtr cls, grid;
      std::string text;
      d.Show(s.login, cls, grid, text);
    });
  };
  struct Case {
    std::string what;
    Open open;
    std::string count;  // the rows the window must list
    std::vector<std::string> first;  // the first column's caption in zh-CN, zh-TW, en-US
    size_t columns;
  } cases[] = {
      {"department", refer(1), "select count(*) from department", {"部门编码", "部門編碼", "Department code"}, 2},
      {"person", refer(2), "select count(*) from person", {"人员编码", "人員編碼", "Person code"}, 3},
      {"vendor", refer(12), "select count(*) from vendor", {"供应商编码", "供應商編碼", "Vendor code"}, 3},
      {"items", init([](suite::Refer& r, suite::StandIns& s) { return r.ItemRefInit(s.login, false, "ch", ""); }),
       "select count(*) from inventory", {"存货编码", "存貨編碼", "Item code"}, 3},
      {"project items", init([](suite::Refer& r, suite::StandIns& s) { return r.ItemRefInit(s.login, false, "99", ""); }),
       "select count(*) from fitemss99", {"项目编码", "項目編碼", "Project item code"}, 2},
      {"inventory classes",
       init([](suite::Refer& r, suite::StandIns& s) {
         return r.StrRefInit(s.login, false, "", "Select * From InventoryClass Where cInvCCode like '%%'", "", "InventoryClass");
       }),
       "select count(*) from InventoryClass", {"存货分类编码", "存貨分類編碼", "Inventory class code"}, 3},
      {"captions and widths given",
       init([](suite::Refer& r, suite::StandIns& s) {
         return r.StrRefInit(s.login, false, "", "select cInvCode, cInvName, cInvStd, 7 as Partid from inventory",
                             "甲,乙,丙,Partid", "1200,2000,1000,0");
       }),
       "select count(*) from inventory", {"甲", "甲", "甲"}, 3},
      {"dialog departments", dialog("department"), "select count(*) from department", {"部门编码", "部門編碼", "Department code"}, 2},
      {"dialog resources", dialog("Resource_MM"), "select count(*) from sfc_resource", {"资源编码", "資源編碼", "Resource code"}, 4},
      {"dialog warehouses", dialog("warehouse"), "select count(*) from warehouse", {"仓库编码", "倉庫編碼", "Warehouse code"}, 2},
      {"dialog cost centres", dialog("costcenter"), "select count(*) from caq_costcenter", {"成本中心编码", "成本中心編碼", "Cost centre code"}, 2},
      {"dialog items", dialog("inventory"), "select count(*) from inventory", {"存货编码", "存貨編碼", "Item code"}, 3},
      {"dialog vendors", dialog("vendor"), "select count(*) from vendor", {"供应商编码", "供應商編碼", "Vendor code"}, 3},
      {"accounts",
       Open([](suite::StandIns& s) {
         suite::AccountRefer a(s.context);
         auto params = std::make_shared<iface::GlReferParams>();
         long status = 0;
         a.SetParams(params, status);
         a.Run(status);
       }),
       "select count(*) from code", {"科目编码", "科目編碼", "Account code"}, 3},
      {"summaries",
       Open([](suite::StandIns& s) {
         suite::Summary summary(s.context);
         summary.SetGlService(std::make_shared<suite::Ledger>(s.context));
         summary.Show();
       }),
       "select count(distinct trim(cdigest)) from GL_accvouch where trim(ifnull(cdigest, '')) <> ''",
       {"摘要", "摘要", "Summary"}, 1},
  };
  CancelShownWindows windows;
  auto& shown = windows.shown;
  const std::string languages[] = {"zh-CN", "zh-TW", "en-US"};
  for (size_t l = 0; l < 3; ++l) {
    auto options = Options();
    options.language = languages[l];
    auto s = suite::Wire(options);
    std::string yes, no;
    ASSERT_TRUE(s.texts->Find("Norv.suite.filter.yes", yes));
    ASSERT_TRUE(s.texts->Find("String.Norv.AA.Admin.9943", no));
    for (const auto& c : cases) {
      SCOPED_TRACE(languages[l] + " " + c.what);
      shown.reset();
      c.open(s);
      ASSERT_TRUE(shown);
      EXPECT_TRUE(shown->pickRows);
      const long rows = s.context->Account().Scalar(c.count).ToLong();
      EXPECT_EQ(static_cast<long>(shown->rows.size()), rows);
      ASSERT_EQ(shown->columns.size(), c.columns);
      EXPECT_EQ(shown->columns[0], c.first[l]);
      for (const auto& caption : shown->columns)
        EXPECT_NE(caption.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << caption;
      for (const auto& row : shown->rows) EXPECT_EQ(row.size(), c.columns);
      if (c.what == "accounts") {
        ASSERT_FALSE(shown->rows.empty());
        EXPECT_EQ(shown->rows[0][0], s.context->Account().Scalar("select min(ccode) from code").ToString());
        for (const auto& row : shown->rows) EXPECT_TRUE(row[2] == yes || row[2] == no) << row[2];
      } else if (c.what.rfind("dialog ", 0) == 0 || c.what == "department" || c.what == "vendor") {
        EXPECT_FALSE(shown->title.empty());
      }
    }
  }
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// The structured query's product and cost version refer to lists: the window offers the
// products and the versions, narrowed as the module narrows them (its init callback), and keeps a
// value the list lacks; narrowed to nothing, the version is still a list.
TEST_F(WindowsTest, FilterItemsThatReferToAListOfferItsRows) {
  class Narrowing : public com::Object {
   public:
    std::string product, version;
    com::Variant Invoke(const std::string& name, com::CallKind, std::vector<com::Variant>& args) override {
      if (name != "CallBack_FilterInit") return {};
      auto flt = std::dynamic_pointer_cast<iface::FilterService>(args[0].Obj());
      std::string empty;
      flt->SetItemRefer("cinvcode", empty, product);
      flt->SetItemRefer("coversion", empty, version);
      return {};
    }
  };
  CancelShownWindows windows;
  auto& shown = windows.shown;
  auto& db = s_.context->Account();
  struct Case {
    std::string product, version;
    std::string versionValue;        // what the version holds as the window opens
    std::string products, versions;  // counting queries
  } cases[] = {
      {"", "", "209912001", "select count(*) from inventory", "select count(*) + 1 from pl_CO_CoVersion"},
      {"InventoryEntity_Inventory.cInvCode in (select cinvcode from inventory where bBomMain='1')",
       "fld1 in (select coversion from pl_CO_CoVersion where 1 = 0)", "209912001",
       "select count(*) from inventory where bBomMain = '1'", "select 1"},
      {"", "fld1 in (select coversion from pl_CO_CoVersion where 1 = 0)", "", "select count(*) from inventory", "select 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product + " / " + c.version + " / " + c.versionValue);
    suite::DefineFilter("STRUCTURED-TEST", {{"cinvcode", "@Norv.suite.filter.product", true, "", ""},
                                            {"coversion", "@Norv.suite.filter.version", true, c.versionValue, ""}});
    auto f = std::make_shared<suite::Filter>(s_.context);
    auto narrowing = std::make_shared<Narrowing>();
    narrowing->product = c.product;
    narrowing->version = c.version;
    f->SetCallback(narrowing);
    int16_t flag = 0;
    shown.reset();
    EXPECT_FALSE(f->Show(s_.login, "STRUCTURED-TEST", "", "", "", flag));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->fields.size(), 2u);
    const auto& product = shown->fields[0];
    const auto& version = shown->fields[1];
    EXPECT_EQ(static_cast<long>(product.choices.size()), db.Scalar(c.products).ToLong());
    EXPECT_EQ(static_cast<long>(version.choices.size()), db.Scalar(c.versions).ToLong());
    EXPECT_EQ(version.choices.size(), version.choiceCaptions.size());
    if (!c.versionValue.empty()) {
      EXPECT_EQ(version.choices.back(), c.versionValue);
    }
    EXPECT_TRUE(product.list);
    EXPECT_TRUE(version.list);
  }
  EXPECT_GT(db.Scalar("select count(*) from inventory where bBomMain = '1'").ToLong(), 0);
}

// The window's OK saves every voucher it shows (the page ticks them all to begin with), and the
// person is told, in the login's language, the ledger's numbers of those saved and why the others
// were not; its columns are captioned in that language.
TEST_F(VoucherWindowTest, OkSavesEveryVoucherShownAndTellsTheirNumbers) {
  struct Case {
    std::string language, first, saved, notSaved;
  } cases[] = {
      {"zh-CN", "凭证", "凭证已保存到总账：", "未保存：V2 (借贷不平衡)"},
      {"zh-TW", "憑證", "憑證已儲存到總帳：", "未儲存：V2 (借貸不平衡)"},
      {"en-US", "Voucher", "Vouchers saved in the ledger: ", "Not saved: V2 (debit and credit differ)"},
  };
  std::shared_ptr<const ui::WindowView> shown;
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    shown = q.view;
    std::string all;
    for (const auto& row : q.view->rows)
      if (all.find(row[0]) == std::string::npos) all += (all.empty() ? "" : ",") + row[0];
    suite::QueueVoucherSave("", com::Variant(all));
  });
  struct NoAsker {
    ~NoAsker() { ui::Interactions().SetAsker(nullptr); }
  } noAsker;
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    if (!first) Stage();
    first = false;
    auto w = WindowIn(c.language);
    shown.reset();
    w->ShowVouchers("CA", "CA0618", 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->columns.front(), c.first);
    EXPECT_EQ(shown->columns.size(), 6u);
    ASSERT_EQ(w->SavedVouchers().size(), 2u);
    std::string numbers;
    for (const auto& v : w->SavedVouchers()) {
      EXPECT_TRUE(v.accepted);
      char n[32];
      std::snprintf(n, sizeof n, "%s-%04d", v.sign.c_str(), v.voucherNo);
      numbers += (numbers.empty() ? "" : ", ") + std::string(n);
    }
    EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id in ('V1', 'V3')"), 0);
    const auto& told = ui::Interactions().Records().back();
    EXPECT_EQ(told.kind, "notice");
    EXPECT_EQ(told.target, "CA0618");
    EXPECT_EQ(told.answer.ToString(), c.saved + numbers + "\n" + c.notSaved);
    s_.context->Account().Execute("delete from " + table_);
  }
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// Two users of one computer share its interface table, each with the window of their own vouchers:
// a window named its vouchers shows and saves those alone, whatever is answered ("*", a number of
// another window's, in any case of letters), and leaves the others' rows where they are.
TEST_F(VoucherWindowTest, AWindowShowsAndSavesOnlyTheVouchersItsCallerNames) {
  std::shared_ptr<const ui::WindowView> shown;
  com::Variant answer;
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    shown = q.view;
    suite::QueueVoucherSave("", answer);
  });
  struct NoAsker {
    ~NoAsker() { ui::Interactions().SetAsker(nullptr); }
  } noAsker;
  const struct {
    const char* answer;
    std::vector<com::Variant> own;
    const char* listed;  // the vouchers of the rows shown
    const char* saved;
    const char* told;
  } cases[] = {
      {"*", {com::Variant("V1")}, "V1,V1", "V1", "凭证已保存到总账：转-0001"},
      {"V3, v1", {com::Variant("V1")}, "V1,V1", "V1", "凭证已保存到总账：转-0001\n未保存：V3 (没有此凭证)"},
      {"*", {com::Variant("V3"), com::Variant(" V1 ")}, "V1,V1,V3,V3", "V1,V3", "凭证已保存到总账：转-0001, 记-0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " of " + std::to_string(c.own.size()));
    s_.context->Account().Execute("delete from " + table_);
    s_.context->Account().Execute("delete from GL_accvouch");
    Stage();
    auto w = WindowIn("zh-CN");
    answer = com::Variant(c.answer);
    shown.reset();
    w->ShowVouchers("CA", "CA0602", 0, c.own);
    ASSERT_TRUE(shown);
    std::string listed;
    for (const auto& row : shown->rows) listed += (listed.empty() ? "" : ",") + row[0];
    EXPECT_EQ(listed, c.listed);
    std::string saved;
    for (const auto& v : w->SavedVouchers()) saved += (saved.empty() ? "" : ",") + v.number;
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(ui::Interactions().Records().back().answer.ToString(), c.told);
    // The vouchers of the other windows wait in the table as they were.
    EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'V2'"), 2);
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V2'"), 0);
  }
}

// Two portals post vouchers of one type and period at once: the second waits for the first's
// number and takes the next one.
TEST_F(VoucherWindowTest, TwoWritersNeverPostTheSameNumber) {
  auto& acc = s_.context->Account();
  const com::Variant seq = acc.Scalar("select isignseq from dSign where csign = '转'");
  std::promise<void> holding;
  std::thread other([&] {
    suite::Store store(acc.Folder(), acc.Catalog());
    suite::Store::Transaction tx(store);
    store.Execute("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, ccode, md, mc) "
                  "values (3, '转', ?, 1, 1, '1403', 0, 0)", {seq});
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tx.Commit();
  });
  holding.get_future().wait();
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  suite::QueueVoucherSave("CA0602", com::Variant("V1"));
  w.ShowVouchers("CA", "CA0602", 0);
  other.join();
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V1' and ino_id = 2"), 2);
  EXPECT_EQ(Count("select count(distinct ino_id) from GL_accvouch where iperiod = 3 and csign = '转'"), 2);
  ASSERT_EQ(w.SavedVouchers().size(), 1u);
  EXPECT_EQ(w.SavedVouchers()[0].voucherNo, 2);
}

// A voucher of many rows is saved by one insert prepared once and run for each row: its save
// prepares no more statements than a voucher of two rows, and the ledger holds every row in order,
// numbered, with the save event given them all.
TEST_F(VoucherWindowTest, AVoucherOfManyRowsIsSavedByOneInsertPreparedOnce) {
  auto& acc = s_.context->Account();
  acc.Execute("delete from " + table_);
  const int kRows = 300;
  acc.Execute("insert into " + table_ + " (coutsysname, ioutperiod, coutno_id, csign, cCode, md, mc, coutid) "
              "values ('CA', 3, 'S', '转', '140401', 5, 0, 'B1'), ('CA', 3, 'S', '转', '1403', 0, 5, 'C1')");
  acc.Execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kRows / 2) +
              ") insert into " + table_ + " (coutsysname, ioutperiod, coutno_id, csign, cCode, md, mc, coutid) "
              "select 'CA', 3, 'L', '转', case when k = 0 then '140401' else '1403' end, "
              "case when k = 0 then i * 0.25 else 0 end, case when k = 1 then i * 0.25 else 0 end, "
              "case when k = 0 then 'B' else 'C' end || i from n join (select 0 as k union all select 1) order by i, k");
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  w.SetLogin(s_.login);
  std::vector<long> given;
  w.OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
    given.push_back(rst->RecordCount());
    ok = true;
  };
  std::vector<size_t> prepared;
  for (const char* voucher : {"S", "L"}) {
    const size_t before = acc.StatementsPrepared();
    suite::QueueVoucherSave("CA0602", com::Variant(voucher));
    w.ShowVouchers("CA", "CA0602", 0);
    prepared.push_back(acc.StatementsPrepared() - before);
  }
  EXPECT_LE(prepared[1], prepared[0]);
  EXPECT_EQ(given, (std::vector<long>{2, kRows}));
  EXPECT_EQ(Count("select count(*) from " + table_), 0);
  // Every row in the ledger, in the interface's order, numbered from 1, under one voucher number.
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'L'"), kRows);
  EXPECT_EQ(Count("select count(distinct ino_id) from GL_accvouch where coutno_id = 'L'"), 1);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'L' and coutid = case when inid % 2 = 1 then "
                  "'B' || ((inid + 1) / 2) else 'C' || (inid / 2) end"),
            kRows);
  EXPECT_EQ(Count("select max(inid) - min(inid) + 1 from GL_accvouch where coutno_id = 'L'"), kRows);
}

// A voucher of more rows than a save writes at a time is saved in stretches as one voucher: refused,
// every row is back in the interface in its order; accepted, every row is in the ledger once,
// numbered from 1 in the interface's order under one voucher number, with row ids in a row. The
// rows of another voucher between its own stay as they were. Cases: a row short of a stretch, a
// stretch exactly (the read after it finds none), two stretches and a few rows.
TEST_F(VoucherWindowTest, AVoucherOfSeveralStretchesIsSavedAndPutBackWhole) {
  auto& acc = s_.context->Account();
  const long long stretch = 50;
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  w.SetLogin(s_.login);
  w.SetRowsPerStretch(stretch);
  bool accept = false;
  std::vector<long> given;
  w.OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
    given.push_back(rst->RecordCount());
    ok = accept;
  };
  const auto rowsOf = [&](const char* voucher) {
    return com::TextOf(acc.Scalar("select group_concat(coutid || ':' || md || ':' || mc, ',') from (select * from " +
                                  table_ + " where coutno_id = ? order by rowid)", {com::Variant(voucher)}));
  };
  for (const long long rows : {stretch - 1, stretch, 2 * stretch + 3}) {
    SCOPED_TRACE(rows);
    acc.Execute("delete from " + table_);
    // Debits and credits of 0.50 in turn, balanced; after every seventh row, a row of voucher O.
    acc.Execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows) +
                ") insert into " + table_ + " (coutsysname, ioutperiod, coutno_id, csign, cCode, md, mc, coutid) "
                "select 'CA', 3, case when k = 1 then 'O' else 'L' end, '转', "
                "case when i % 2 = 1 then '140401' else '1403' end, "
                "case when k = 0 and i % 2 = 1 and i < " + std::to_string(rows) + " then 0.5 else 0 end, "
                "case when k = 0 and i % 2 = 0 then 0.5 else 0 end, case when k = 1 then 'O' else 'R' end || i "
                "from n join (select 0 as k union all select 1) on k = 0 or i % 7 = 0 order by i, k");
    const std::string l = rowsOf("L"), o = rowsOf("O");
    given.clear();
    for (const bool accepted : {false, true}) {
      accept = accepted;
      suite::QueueVoucherSave("CA0602", com::Variant("L"));
      w.ShowVouchers("CA", "CA0602", 0);
      EXPECT_EQ(rowsOf("L"), accepted ? "" : l);
      EXPECT_EQ(rowsOf("O"), o);
    }
    EXPECT_EQ(given, (std::vector<long>{static_cast<long>(rows), static_cast<long>(rows)}));
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'L'"), rows);
    EXPECT_EQ(Count("select count(distinct ino_id) from GL_accvouch where coutno_id = 'L'"), 1);
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'L' and coutid = 'R' || inid"), rows);
    EXPECT_EQ(Count("select max(i_id) - min(i_id) + 1 from GL_accvouch where coutno_id = 'L'"), rows);
    acc.Execute("delete from GL_accvouch where coutno_id = 'L'");
  }
}

// A save the event refuses puts the voucher's interface rows back as they were read: every value in
// its storage class (an amount the ledger would round, a text of quotes and Chinese, bytes, nulls
// and empty texts), in the interface's order; another voucher's rows between them stay as they
// were. Saved again and accepted, the voucher is in the ledger once.
TEST_F(VoucherWindowTest, ARefusedSavePutsTheInterfaceRowsBackAsTheyWereRead) {
  auto& acc = s_.context->Account();
  acc.Execute("delete from " + table_);
  Insert(table_,
         "coutsysname, ioutperiod, coutno_id, csign, coutid, cdigest, cCode, md, mc, cdept_id, nfrat, bvouchedit, "
         "doutdate, cbook",
         {"('CA', 3, 'R1', '转', 'B1', '结转''人工''费用', '140401', 12.34567, 0, null, 2.5, 1, '2026-03-31', null)",
          "('CA', 3, 'V9', '转', 'X1', 'other', '140401', 1, 0, '05', null, 0, null, 'b')",
          "('CA', 3, 'R1', '转', 'C1', '', '1403', 0, 12.34567, '', -7, null, '2026-03-31 10:20:30', x'00ff41')",
          "('CA', 3, 'R1', '转', 'B2', null, '140401', 3, 0, ' ', 1e300, 9223372036854775807, 46000, '')",
          "('CA', 3, 'R1', '转', 'C2', '结转', '1403', 0, 3, null, 0.1, 1, null, 'book')"});
  // Every column of the voucher's rows, each value quoted with its storage class, in order.
  std::string each;
  for (const auto& r : acc.Query("select name from pragma_table_info(?)", {com::Variant(table_)}).rows)
    each += std::string(each.empty() ? "" : " || ',' || ") + "typeof(" + com::TextOf(r[0]) + ") || ':' || quote(" +
            com::TextOf(r[0]) + ")";
  const auto rowsOf = [&](const char* voucher) {
    std::string out;
    for (const auto& r : acc.Query("select " + each + " from " + table_ + " where coutno_id = ? order by rowid",
                                   {com::Variant(voucher)}).rows)
      out += com::TextOf(r[0]) + "\n";
    return out;
  };
  const std::string r1 = rowsOf("R1"), v9 = rowsOf("V9");
  ASSERT_NE(r1.find("blob:X'00FF41'"), std::string::npos) << r1;
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  w.SetLogin(s_.login);
  bool accept = false;
  std::vector<long> given;
  w.OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
    given.push_back(rst->RecordCount());
    ok = accept;
  };
  suite::QueueVoucherSave("CA0602", com::Variant("R1"));
  w.ShowVouchers("CA", "CA0602", 0);
  ASSERT_EQ(w.SavedVouchers().size(), 1u);
  EXPECT_FALSE(w.SavedVouchers()[0].accepted);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'R1'"), 0);
  EXPECT_EQ(rowsOf("R1"), r1);
  EXPECT_EQ(rowsOf("V9"), v9);
  accept = true;
  suite::QueueVoucherSave("CA0602", com::Variant("R1"));
  w.ShowVouchers("CA", "CA0602", 0);
  EXPECT_EQ(given, (std::vector<long>{4, 4}));
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'R1'"), 4);
  EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'R1'"), 0);
  EXPECT_EQ(rowsOf("V9"), v9);
}

// A failure at any step of a save leaves the voucher unposted, its interface rows in place and its
// number free; the next save posts it whole.
TEST_F(VoucherWindowTest, AFailureMidwayLeavesNothingHalfWritten) {
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  FailEachStepOfV1sSave(w, {{"^select ifnull\\(max\\(ino_id\\)", 1},
                            {"^insert into GL_accvouch", 2},
                            {"^delete from \\S+ where coutno_id", 1},
                            {"^COMMIT$", 1}});
  suite::QueueVoucherSave("CA0602", com::Variant("V1"));
  w.ShowVouchers("CA", "CA0602", 0);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V1' and ino_id = 1"), 2);
  EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'V1'"), 0);
}

// With a save event, the rows kept aside for its refusal are kept in a database of the save's own:
// a failure while keeping them leaves the voucher unposted with its rows in place and lets the next
// save keep its own; a refusal puts them back, and an accepted save posts the voucher whole.
TEST_F(VoucherWindowTest, AFailureWhileKeepingTheRowsAsideLeavesNothingHalfWritten) {
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  bool accept = false;
  int raised = 0;
  w.OnSave = [&](iface::RowCursorPtr&, bool& ok) {
    ++raised;
    ok = accept;
  };
  FailEachStepOfV1sSave(w, {{"^ATTACH ", 1}, {"^create table aside\\.", 1}, {"^insert into aside\\.", 1}});
  EXPECT_EQ(raised, 0);
  for (const bool accepted : {false, false, true}) {
    accept = accepted;
    suite::QueueVoucherSave("CA0602", com::Variant("V1"));
    w.ShowVouchers("CA", "CA0602", 0);
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V1' and ino_id = 1"), accepted ? 2 : 0);
    EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'V1'"), accepted ? 0 : 2);
  }
  EXPECT_EQ(raised, 3);
}

// An entry on an account kept by department (500102) without a department is refused as a ledger
// refuses it, in the login's language, naming the entry: the voucher stays out of the ledger with
// its interface rows, its save event is not raised, and the same voucher with its department is
// saved.
TEST_F(VoucherWindowTest, AnEntryWithoutTheDepartmentItsAccountAsksForIsRefused) {
  struct Case {
    std::string language, notSaved;
  } cases[] = {
      {"zh-CN",
       "未保存：V4 (科目按部门核算的分录没有部门：第 1 行（CA B17）结转本期发生人工费用(3期)，科目 500102，金额 "
       "80.00。请在生成凭证的模块中补上部门后重新生成（成本管理：在定义凭证 CA0619 中点该行科目单元格的参照按钮，"
       "在“定义科目”中填上部门）)"},
      {"zh-TW",
       "未儲存：V4 (科目按部門核算的分錄沒有部門：第 1 行（CA B17）结转本期发生人工费用(3期)，科目 500102，金額 "
       "80.00。請在生成憑證的模組中補上部門後重新生成（成本管理：在定義憑證 CA0619 中點該行科目儲存格的參照按鈕，"
       "在「定義科目」中填上部門）)"},
      {"en-US",
       "Not saved: V4 (entries on accounts kept by department have no department: row 1 (CA B17) "
       "结转本期发生人工费用(3期), account 500102, amount 80.00. Give them their department where the voucher was "
       "made and generate it again (cost accounting: in the voucher lines, CA0619, press the browse button of the "
       "line's account cell and give the department in the Account dialog))"},
  };
  auto& acc = s_.context->Account();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    acc.Execute("delete from " + table_);
    // V4's labour entry has no department; V5's has one; the wages payable (2211) need none.
    Insert(table_, "coutsysname, ioutperiod, coutno_id, csign, coutid, cdigest, cCode, md, mc, cdept_id",
           {"('CA', 3, 'V4', '转', 'B17', '结转本期发生人工费用(3期)', '500102', 80, 0, null)",
            "('CA', 3, 'V4', '转', 'L17', '结转本期发生人工费用(3期)', '2211', 0, 80, null)",
            "('CA', 3, 'V5', '转', 'B18', '结转本期发生人工费用(3期)', '500102', 30, 0, '05')",
            "('CA', 3, 'V5', '转', 'L18', '结转本期发生人工费用(3期)', '2211', 0, 30, null)"});
    auto w = WindowIn(c.language);
    std::vector<std::string> raised;
    w->OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
      raised.push_back(rst->Field("coutno_id").ToString());
      ok = true;
    };
    suite::QueueVoucherSave("CA0602", com::Variant("V4,V5"));
    w->ShowVouchers("CA", "CA0602", 0);
    EXPECT_EQ(raised, std::vector<std::string>{"V5"});
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V4'"), 0);
    EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'V4' and cdept_id is null"), 2);
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V5' and ccode = '500102' and cdept_id = '05'"), 1);
    const auto& told = ui::Interactions().Records().back();
    EXPECT_EQ(told.kind, "notice");
    const std::string text = told.answer.ToString();
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.notSaved);
    acc.Execute("delete from GL_accvouch where coutno_id = 'V5'");
  }
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// A reversal negates what its voucher posted: an entry without department is taken where the
// original posted that account without one (before the account was kept by department), and still
// refused where the original carried a department.
TEST_F(VoucherWindowTest, AReversalMirrorsItsOriginalsEntriesWithoutDepartment) {
  auto& acc = s_.context->Account();
  acc.Execute("delete from " + table_);
  Insert("GL_accvouch", "coutsysname, iperiod, coutno_id, coutsign, ccode, md, mc, cdept_id, inid",
         {"('CA', 1, 'V6', '标准成本结转', '500102', 80, 0, null, 1)",
          "('CA', 1, 'V6', '标准成本结转', '2211', 0, 80, null, 2)",
          "('CA', 1, 'V7', '标准成本结转', '500102', 30, 0, '05', 1)",
          "('CA', 1, 'V7', '标准成本结转', '2211', 0, 30, null, 2)"});
  Insert(table_, "coutsysname, ioutperiod, coutno_id, csign, coutid, coutsign, cCode, md, mc, cdept_id",
         {"('CA', 3, 'V6', '转', 'B1', '冲销凭证', '500102', -80, 0, null)",
          "('CA', 3, 'V6', '转', 'L1', '冲销凭证', '2211', 0, -80, null)",
          "('CA', 3, 'V7', '转', 'B2', '冲销凭证', '500102', -30, 0, null)",
          "('CA', 3, 'V7', '转', 'L2', '冲销凭证', '2211', 0, -30, null)"});
  auto w = WindowIn("zh-CN");
  std::vector<std::string> raised;
  w->OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
    raised.push_back(rst->Field("coutno_id").ToString());
    ok = true;
  };
  suite::QueueVoucherSave("CA0603", com::Variant("V6,V7"));
  w->ShowVouchers("CA", "CA0603", 0);
  EXPECT_EQ(raised, std::vector<std::string>{"V6"});
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V6' and coutsign = '冲销凭证' and "
                  "ccode = '500102' and md = -80 and cdept_id is null"),
            1);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V7' and coutsign = '冲销凭证'"), 0);
  EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'V7'"), 2);
}

// The window takes each voucher once, in the order of its first row and written as that row
// writes it, whatever case of letters and trailing blanks its later rows have; another system's
// rows are not its; rows without a number make one entry, which saves nothing.
TEST_F(VoucherWindowTest, EachVoucherIsTakenOnceInTheOrderOfItsFirstRowAsThatRowWritesIt) {
  auto& acc = s_.context->Account();
  acc.Execute("delete from " + table_);
  Insert(table_, "coutsysname, coutno_id, cCode, md, mc",
         {"('CA', 'b2 ', '140401', 5, 0)",
          "('CA', 'A1', '140401', 7, 0)",
          "('CA', null, '140401', 1, 0)",
          "('XX', 'Z9', '140401', 2, 0)",
          "('CA', 'B2', '1403', 0, 5)",
          "('CA', 'a1  ', '1403', 0, 7)",
          "('CA', 'c3', '140401', 1, 0)",
          "('CA', null, '1403', 0, 1)",
          "('CA', 'C3', '1403', 0, 1)"});
  for (auto& r : acc.Query("select rowid from " + table_).rows) {
    const std::string id = com::TextOf(r[0]);
    acc.Execute("update " + table_ + " set ioutperiod = 3, csign = '转', coutid = 'L" + id + "', cdigest = 'd" + id +
                "' where rowid = " + id);
  }
  suite::VoucherWindow w(s_.context);
  w.SetGlService(gl_);
  w.SetLogin(s_.login);
  suite::QueueVoucherSave("CA0602", com::Variant("*"));
  w.ShowVouchers("CA", "CA0602", 0);
  std::string saved;
  for (const auto& v : w.SavedVouchers()) saved += v.number + (v.accepted ? " " : "(refused) ");
  EXPECT_EQ(saved, "b2 A1 c3 ");
  const auto& records = ui::Interactions().Records();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2].kind, "voucher");
  EXPECT_EQ(records[records.size() - 2].answer.ToString(), "b2,A1,c3");
  const struct {
    const char* number;
    long rows;
  } ledger[] = {{"b2", 2}, {"A1", 2}, {"c3", 2}};
  for (const auto& l : ledger)
    EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = '" + std::string(l.number) + "' collate binary"),
              l.rows)
        << l.number;
  EXPECT_EQ(Count("select count(*) from " + table_ + " where coutno_id = 'Z9' or coutno_id is null"), 3);
  EXPECT_EQ(Count("select count(*) from " + table_), 3);
}

TEST_F(VoucherWindowTest, WithoutAHandlerSavesAreAccepted) {
  auto w = iface::Make(iface::Services().glVoucherService, "GlVoucherService");
  w->SetGlService(gl_);
  suite::QueueVoucherSave("", com::Variant::Array({com::Variant("V3")}));
  w->ShowVouchers("CA", "CA0602", 0);
  EXPECT_EQ(Count("select count(*) from GL_accvouch where coutno_id = 'V3' and csign = '记'"), 2);
}

}  // namespace
}  // namespace suite_test

namespace suite_test {
namespace {

TEST_F(WindowsTest, ReferDialogSingleAndMultipleChoice) {
  auto& db = s_.context->Account();
  const long resources = db.Scalar("select count(*) from sfc_resource").ToLong();
  suite::ReferDlg dlg(s_.context);
  dlg.ReferType = "Department";
  dlg.SearchText = "车间";
  iface::RowCursorPtr cls, grid;
  std::string text;
  suite::QueueRefer("Department", com::Variant::Array({com::Variant(1), com::Variant(2)}));
  ASSERT_TRUE(dlg.Show(s_.login, cls, grid, text));
  EXPECT_EQ(grid->RecordCount(), 1);  // single choice keeps the first
  EXPECT_EQ(text, "05");
  if (resources >= 2) {
    suite::ReferDlg multi(s_.context);
    multi.ReferType = "Resource_MM";
    multi.RefSettings = com::Variant("<Ref><RefSet   bMultiSel='1'  /></Ref>");
    suite::QueueRefer("Resource_MM", com::Variant::Array({com::Variant(1), com::Variant(2)}));
    ASSERT_TRUE(multi.Show(s_.login, cls, grid, text));
    EXPECT_EQ(grid->RecordCount(), 2);
    // The script names several codes, picked in its order; a code not listed is noted and skipped.
    suite::QueueRefer("Resource_MM", com::Variant("R02, R01,NONE"));
    ASSERT_TRUE(multi.Show(s_.login, cls, grid, text));
    ASSERT_EQ(grid->RecordCount(), 2);
    EXPECT_EQ(grid->Field("ResCode").ToString(), "R02");
    grid->MoveNext();
    EXPECT_EQ(grid->Field("ResCode").ToString(), "R01");
  }
  suite::ReferDlg unknown(s_.context);
  unknown.ReferType = "NoSuchReference";
  EXPECT_THROW(unknown.Show(s_.login, cls, grid, text), com::Error);
  suite::QueueCancel("refer", "Department");
  EXPECT_FALSE(dlg.Show(s_.login, cls, grid, text));
  EXPECT_TRUE(grid->EOF_());
}

}  // namespace
}  // namespace suite_test
