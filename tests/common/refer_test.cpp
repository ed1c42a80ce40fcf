/*
 * Checks ca::ShowRefer and ca::SetTabPictures with in-memory doubles for the reference window and
 * the picture renderer. The fixture installs a factory that hands out FakeRefer objects writing to
 * one shared ReferLog; a test puts the rows to be chosen into that log, calls ShowRefer, then
 * reads the logged calls and the output arguments. The tab test works the same way with a renderer
 * that records what it is asked to draw. The services found at the start are put back after each
 * test.
 */
#include <gtest/gtest.h>

#include "common/formhelpers.h"
#include "common/refer.h"
#include "fakes.h"
#include "interfaces/gl.h"
#include "interfaces/rows.h"
#include "interfaces/services.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

using com::Variant;

namespace {

// Records what the routine asks of the reference client; answers with `rows` (none: cancelled).
struct ReferLog {
  std::vector<std::string> calls;
  db::ResultSet rows;
  // Answer of both init methods; false makes ShowRefer stop before Show.
  bool initResult = true;
};

// Keeps nothing but the shared log, so rows set by the test reach the instance created inside
// ShowRefer, and the calls it logs outlive that instance.
class FakeRefer : public iface::ReferClient {
 public:
  explicit FakeRefer(std::shared_ptr<ReferLog> log) : log_(std::move(log)) {}
  void SetLogin(iface::LoginPtr) override { log_->calls.push_back("SetLogin"); }
  void SetReferDisplayMode(long m, bool) override {
    log_->calls.push_back("SetReferDisplayMode " + std::to_string(m));
  }
  void SetReferDataType(long& kind) override {
    log_->calls.push_back("SetReferDataType " + std::to_string(kind));
  }
  void SetReferFilterString(const std::string& f) override { log_->calls.push_back("filter " + f); }
  void SetReferSearchText(const std::string& t) override { log_->calls.push_back("search " + t); }
  // Just the table and the SQL are logged, so the remaining arguments go unchecked by these tests.
  bool StrRefInit(iface::LoginPtr, bool, const std::string&, const std::string& sql,
                  const std::string&, const std::string& table, bool, long, long, long) override {
    log_->calls.push_back("StrRefInit " + table + " " + sql);
    return log_->initResult;
  }
  // The brackets make an empty filter visible: class ch without a filter is logged as "ItemRefInit
  // ch []".
  bool ItemRefInit(iface::LoginPtr, bool, const std::string& cls, const std::string& f) override {
    log_->calls.push_back("ItemRefInit " + cls + " [" + f + "]");
    return log_->initResult;
  }
  void Show() override { log_->calls.push_back("Show"); }
  iface::RowCursorPtr recmx() const override { return std::make_shared<iface::RowCursor>(log_->rows); }

 private:
  std::shared_ptr<ReferLog> log_;
};

// Builds a result whose columns carry a name and otherwise default values. The cells of a row must
// follow the order of the names, as nothing here compares the widths.
db::ResultSet Rows(std::vector<std::string> names, std::vector<std::vector<Variant>> rows) {
  db::ResultSet r;
  for (auto& n : names) {
    db::ColumnInfo c;
    c.name = n;
    r.columns.push_back(c);
  }
  r.rows = std::move(rows);
  return r;
}

class ReferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca::ResetGlobals();
    saved = iface::Services();
    log = std::make_shared<ReferLog>();
    // The change is made to a copy, so that saved still holds the original services for TearDown.
    auto services = saved;
    auto l = log;
    // The factory captures the log pointer by value and not the fixture, so it does not depend on
    // the fixture's lifetime.
    services.referClient = [l] { return std::make_shared<FakeRefer>(l); };
    iface::InstallServices(services);
    ca::G().gLogin = std::make_shared<catest::FakeLogin>();
    auto gl = std::make_shared<catest::FakeGl>();
    // The prefix marks names that came from this service: department code 05 reads back as 部门05.
    gl->departmentPrefix = "部门";
    ca::G().gGLService = gl;
  }
  void TearDown() override {
    iface::InstallServices(saved);
    ca::ResetGlobals();
  }
  // Compares the whole logged text and ignores the order, so "search 01" is not found in a logged
  // "search 010".
  bool Called(const std::string& call) const {
    for (auto& c : log->calls)
      if (c == call) return true;
    return false;
  }
  iface::SuiteServices saved;
  std::shared_ptr<ReferLog> log;
};

TEST_F(ReferTest, DepartmentSearchAndChoice) {
  log->rows = Rows({"cdepcode", "cdepname"}, {{Variant("01"), Variant("总经理办公室")}});
  int16_t kind = 1;
  std::string code;
  Variant name;
  ca::ShowRefer(kind, "01", code, name);
  EXPECT_TRUE(Called("SetReferDataType 1"));
  EXPECT_TRUE(Called("search 01"));
  EXPECT_EQ(code, "01");
  EXPECT_EQ(name.ToString(), "总经理办公室");
}

// What was typed is handed to the window as its search, never made a condition of the list: the
// window lists the whole reference, within the conditions that are no search (a person's
// department), and the person may search again there. The typed text never enters SQL.
TEST_F(ReferTest, TypedTextIsTheWindowsSearchAndOnlyRealConditionsFilter) {
  // For kinds 3 and 4 the typed text is split at the blank: "01 abc" opens class 01 and searches
  // for abc, while "ch " opens class ch and logs no search at all. Here the search is set before
  // the init call; for a person it comes before the department filter.
  struct Case {
    const char* what;
    int16_t kind;
    const char* typed;
    const char* department;  // nullptr: none given
    std::vector<std::string> calls;  // what the client is told before Show, in order
  } cases[] = {
      {"a department by its code", 1, "06", nullptr, {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 1", "search 06"}},
      {"nothing typed: the whole list", 1, "", nullptr, {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 1"}},
      {"a person by name", 2, "张", nullptr, {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 2", "search 张"}},
      {"a person of a department", 2, "P", "05",
       {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 2", "search P", "filter person.cdepcode like '%05%'"}},
      {"the persons of a department", 2, "", "05",
       {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 2", "filter person.cdepcode like '%05%'"}},
      {"a quote in the text", 11, "O'B", nullptr, {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 11", "search O'B"}},
      {"a vendor", 12, "V0", nullptr, {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 12", "search V0"}},
      {"a district class", 28, "华", nullptr, {"SetLogin", "SetReferDisplayMode 1", "SetReferDataType 28", "search 华"}},
      {"an item class alone", 4, "ch ", nullptr, {"ItemRefInit ch []"}},
      {"an item of a class", 4, "01 abc", nullptr, {"search abc", "ItemRefInit 01 []"}},
      {"an inventory item", 4, "ch A", nullptr, {"search A", "ItemRefInit ch []"}},
      {"a user-defined value", 3, "01 红", nullptr,
       {"search 红", "StrRefInit userdefine select * from userdefine where cid =(select cId from userdef where "
                   "cclass='单据头' and citem='自定义项1')"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one log, so calls left from the previous case would otherwise be compared
    // again.
    log->calls.clear();
    int16_t kind = c.kind;
    // A recognisable old value tells an output that was left alone from one that was cleared. The
    // log holds no rows in this test, so nothing is ever chosen.
    std::string code = "old";
    Variant name("old"), dept(c.department ? c.department : "");
    ca::ShowRefer(kind, c.typed, code, name, c.department ? &dept : nullptr);
    std::vector<std::string> calls(log->calls.begin(), log->calls.end());
    // Must be an assertion that stops the test, since back() and pop_back() on an empty vector are
    // undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Show");
    // Show has been checked as the last call, so it is taken off before the rest is compared with
    // the expected list.
    calls.pop_back();
    EXPECT_EQ(calls, c.calls);
    // Nothing chosen: the outputs keep what they held.
    EXPECT_EQ(code, "old");
    EXPECT_EQ(name.ToString(), "old");
  }
}

TEST_F(ReferTest, PersonHandsBackTheDepartmentName) {
  log->rows = Rows({"cpersoncode", "cpersonname", "cdepcode"},
                   {{Variant("P1"), Variant("张三"), Variant("05")}});
  int16_t kind = 2;
  std::string code;
  // The department goes in empty and so sets no filter; it comes back filled from the chosen row,
  // where cdepcode 05 is turned into a name by the ledger service.
  Variant name, dept("");
  ca::ShowRefer(kind, "张", code, name, &dept);
  EXPECT_EQ(code, "P1");
  EXPECT_EQ(dept.ToString(), "部门05");
}

// Kind 4 serves both item classes and inventory, and the rows answered differ in their column
// names: citemcode for class 01, cinvcode for class ch. The code must be picked up from either.
TEST_F(ReferTest, ItemsAndInventory) {
  int16_t kind = 4;
  std::string code = "keep";
  Variant name("keep");
  log->rows = Rows({"citemcode", "citemname"}, {{Variant("I1"), Variant("项目一")}});
  ca::ShowRefer(kind, "01 abc", code, name);
  EXPECT_EQ(code, "I1");
  log->rows = Rows({"cinvcode", "cinvname"}, {{Variant("A01"), Variant("减速机")}});
  ca::ShowRefer(kind, "ch A", code, name);
  EXPECT_EQ(code, "A01");
  // An initialisation that fails shows nothing.
  log->calls.clear();
  // The two calls above logged Show, which is why the log had to be emptied before this check.
  log->initResult = false;
  ca::ShowRefer(kind, "ch A", code, name);
  EXPECT_FALSE(Called("Show"));
}

// SetTabPictures is given just the form, so the tab control has to be reachable through it;
// passing the form to the control's constructor makes that link.
struct TabForm : ui::Form {
  TabForm() : ui::Form("frmTab") {}
  ui::TabControl tab{this, "SSTab1"};
};

class FakePicture : public iface::Picture {
 public:
  std::string caption, font;
  double size;
  std::string Caption() const override { return caption; }
  std::string FontName() const override { return font; }
  double FontSize() const override { return size; }
};

TEST_F(ReferTest, TabPictures) {
  struct Drawn {
    std::string caption, font;
    double size;
    long charset;
  };
  // Shared between the test and any renderer the factory makes, so drawings from successive calls
  // pile up in one list.
  auto drawn = std::make_shared<std::vector<Drawn>>();
  struct Renderer : iface::TextToPicture {
    std::shared_ptr<std::vector<Drawn>> out;
    std::shared_ptr<iface::Picture> TextToPic(const std::string& c, const std::string& f, double s,
                                              bool, long cs, long, const Variant&, ui::Form*) override {
      // Of the arguments, caption, font, size and charset are recorded; the unnamed ones are
      // ignored.
      out->push_back({c, f, s, cs});
      auto p = std::make_shared<FakePicture>();
      p->caption = c;
      p->font = f;
      p->size = s;
      return p;
    }
  };
  // Starts from the services now in place, so the fixture's reference client stays installed
  // beside the new renderer.
  auto services = iface::Services();
  services.textToPicture = [drawn] {
    auto r = std::make_shared<Renderer>();
    r->out = drawn;
    return r;
  };
  iface::InstallServices(services);
  // A pointer of the concrete type is kept because language is changed between the calls below.
  auto login = std::make_shared<catest::FakeLogin>();
  ca::G().gLogin = login;

  TabForm f;
  f.tab.SetTabCaption(0, "常规");
  f.tab.SetTabCaption(1, "");
  f.tab.SetTabCaption(2, "高级");
  login->language = "en-US";
  ca::SetTabPictures(f);
  // Tab 1 has an empty caption and is skipped, so three tabs give two drawings. The assertion also
  // guards the indexing that follows.
  ASSERT_EQ(drawn->size(), 2u);
  EXPECT_EQ((*drawn)[0].font, "Tahoma");
  EXPECT_EQ((*drawn)[0].size, 8);
  EXPECT_EQ((*drawn)[0].charset, 0);
  // The picture takes the place of the text: the caption is cleared once it has been drawn.
  EXPECT_EQ(f.tab.TabCaption(0), "");
  EXPECT_FALSE(f.tab.TabPicture(0).empty());

  TabForm g;
  g.tab.SetTabCaption(0, "常规");
  login->language = "zh-CN";
  // The font name depends on the system language as well as on the login: with zh-CN, 2052 gives
  // 宋体 and 1033 gives SimSun.
  ca::SetSystemDefaultLangID(2052);
  ca::SetTabPictures(g);
  EXPECT_EQ(drawn->back().font, "宋体");
  EXPECT_EQ(drawn->back().size, 9);
  EXPECT_EQ(drawn->back().charset, 134);
  ca::SetSystemDefaultLangID(1033);
  // A new form is needed for each call, as the captions of the earlier ones were cleared by
  // drawing.
  TabForm h;
  h.tab.SetTabCaption(0, "x");
  ca::SetTabPictures(h);
  EXPECT_EQ(drawn->back().font, "SimSun");
  // TearDown makes no such call itself, so the language id is set back here.
  ca::SetSystemDefaultLangID(-1);

  struct NoTabs : ui::Form {
    NoTabs() : ui::Form("frmN") {}
  } n;
  // The list already holds the earlier drawings, so the check is that its length does not grow.
  size_t before = drawn->size();
  ca::SetTabPictures(n);
  EXPECT_EQ(drawn->size(), before);
}

}  // namespace
