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
  bool initResult = true;
};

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
  bool StrRefInit(iface::LoginPtr, bool, const std::string&, const std::string& sql,
                  const std::string&, const std::string& table, bool, long, long, long) override {
    log_->calls.push_back("StrRefInit " + table + " " + sql);
    return log_->initResult;
  }
  bool ItemRefInit(iface::LoginPtr, bool, const std::string& cls, const std::string& f) override {
    log_->calls.push_back("ItemRefInit " + cls + " [" + f + "]");
    return log_->initResult;
  }
  void Show() override { log_->calls.push_back("Show"); }
  iface::RowCursorPtr recmx() const override { return std::make_shared<iface::RowCursor>(log_->rows); }

 private:
  std::shared_ptr<ReferLog> log_;
};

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
    auto services = saved;
    auto l = log;
    services.referClient = [l] { return std::make_shared<FakeRefer>(l); };
    iface::InstallServices(services);
    ca::G().gLogin = std::make_shared<catest::FakeLogin>();
    auto gl = std::make_shared<catest::FakeGl>();
    gl->departmentPrefix = "部门";
    ca::G().gGLService = gl;
  }
  void TearDown() override {
    iface::InstallServices(saved);
    ca::ResetGlobals();
  }
  bool Called(const std::string& call) const {
    for (auto& c : log->calls)
      if (c == call) return true;
    return false;
  }
  iface::SuiteServices saved;
  std::shared_ptr<ReferLog> log;
};

TEST_F(ReferTest, DepartmentFilterAndChoice) {
  log->rows = Rows({"cdepcode", "cdepname"}, {{Variant("01"), Variant("总经理办公室")}});
  int16_t kind = 1;
  std::string code;
  Variant name;
  ca::ShowRefer(kind, "01", code, name);
  EXPECT_TRUE(Called("SetReferDataType 1"));
  EXPECT_TRUE(Called("filter department.cdepcode like '%01%' or department.cdepname like '%01%'"));
  EXPECT_EQ(code, "01");
  EXPECT_EQ(name.ToString(), "总经理办公室");
}

TEST_F(ReferTest, PersonHandsBackTheDepartmentName) {
  log->rows = Rows({"cpersoncode", "cpersonname", "cdepcode"},
                   {{Variant("P1"), Variant("张三"), Variant("05")}});
  int16_t kind = 2;
  std::string code;
  Variant name, dept("");
  ca::ShowRefer(kind, "张", code, name, &dept);
  EXPECT_TRUE(Called("filter person.cpersoncode like '%张%' or person.cpersonname like '%张%'"));
  EXPECT_EQ(code, "P1");
  EXPECT_EQ(dept.ToString(), "部门05");

  log->calls.clear();
  dept = Variant("05");
  ca::ShowRefer(kind, "P", code, name, &dept);
  EXPECT_TRUE(Called(
      "filter (person.cpersoncode like '%P%' or person.cpersonname like '%P%') and person.cdepcode "
      "like '%05%'"));
  log->calls.clear();
  dept = Variant("05");
  ca::ShowRefer(kind, "", code, name, &dept);
  EXPECT_TRUE(Called("filter person.cdepcode like '%05%'"));
}

TEST_F(ReferTest, ItemsAndInventory) {
  int16_t kind = 4;
  std::string code = "keep";
  Variant name("keep");
  ca::ShowRefer(kind, "ch ", code, name);
  EXPECT_TRUE(Called("ItemRefInit ch []"));
  EXPECT_FALSE(Called("SetLogin"));
  log->calls.clear();
  log->rows = Rows({"citemcode", "citemname"}, {{Variant("I1"), Variant("项目一")}});
  ca::ShowRefer(kind, "01 abc", code, name);
  EXPECT_TRUE(Called("ItemRefInit 01 [citemcode like '%abc%' or citemname like '%abc%']"));
  EXPECT_EQ(code, "I1");
  log->calls.clear();
  log->rows = Rows({"cinvcode", "cinvname"}, {{Variant("A01"), Variant("减速机")}});
  ca::ShowRefer(kind, "ch A", code, name);
  EXPECT_TRUE(Called("ItemRefInit ch [cinvcode like '%A%' or cinvname like '%A%']"));
  EXPECT_EQ(code, "A01");
  // An initialisation that fails shows nothing.
  log->calls.clear();
  log->initResult = false;
  ca::ShowRefer(kind, "ch A", code, name);
  EXPECT_FALSE(Called("Show"));
}

TEST_F(ReferTest, UserDefinedItemValues) {
  int16_t kind = 3;
  std::string code;
  Variant name;
  ca::ShowRefer(kind, "01 红", code, name);
  EXPECT_TRUE(Called(
      "StrRefInit userdefine select * from userdefine where cid =(select cId from userdef where "
      "cclass='单据头' and citem='自定义项1') and (cValue like '%红%' or cAlias like '%红%')"));
}

TEST_F(ReferTest, QuotesAreDoubledAndCancelKeepsOutputs) {
  int16_t kind = 11;
  std::string code = "old";
  Variant name("old");
  ca::ShowRefer(kind, "O'B", code, name);
  EXPECT_TRUE(Called("filter customer.ccuscode like '%O''B%' or customer.ccusabbname like '%O''B%'"));
  EXPECT_EQ(code, "old");  // nothing chosen
  EXPECT_EQ(name.ToString(), "old");
  log->calls.clear();
  ca::ShowRefer(kind, "", code, name);  // all customers
  for (auto& c : log->calls) EXPECT_NE(c.rfind("filter", 0), 0u) << c;
  EXPECT_TRUE(Called("Show"));
}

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
  auto drawn = std::make_shared<std::vector<Drawn>>();
  struct Renderer : iface::TextToPicture {
    std::shared_ptr<std::vector<Drawn>> out;
    std::shared_ptr<iface::Picture> TextToPic(const std::string& c, const std::string& f, double s,
                                              bool, long cs, long, const Variant&, ui::Form*) override {
      out->push_back({c, f, s, cs});
      auto p = std::make_shared<FakePicture>();
      p->caption = c;
      p->font = f;
      p->size = s;
      return p;
    }
  };
  auto services = iface::Services();
  services.textToPicture = [drawn] {
    auto r = std::make_shared<Renderer>();
    r->out = drawn;
    return r;
  };
  iface::InstallServices(services);
  auto login = std::make_shared<catest::FakeLogin>();
  ca::G().gLogin = login;

  TabForm f;
  f.tab.SetTabCaption(0, "常规");
  f.tab.SetTabCaption(1, "");
  f.tab.SetTabCaption(2, "高级");
  login->language = "en-US";
  ca::SetTabPictures(f);
  ASSERT_EQ(drawn->size(), 2u);
  EXPECT_EQ((*drawn)[0].font, "Tahoma");
  EXPECT_EQ((*drawn)[0].size, 8);
  EXPECT_EQ((*drawn)[0].charset, 0);
  EXPECT_EQ(f.tab.TabCaption(0), "");
  EXPECT_FALSE(f.tab.TabPicture(0).empty());

  TabForm g;
  g.tab.SetTabCaption(0, "常规");
  login->language = "zh-CN";
  ca::SetSystemDefaultLangID(2052);
  ca::SetTabPictures(g);
  EXPECT_EQ(drawn->back().font, "宋体");
  EXPECT_EQ(drawn->back().size, 9);
  EXPECT_EQ(drawn->back().charset, 134);
  ca::SetSystemDefaultLangID(1033);
  TabForm h;
  h.tab.SetTabCaption(0, "x");
  ca::SetTabPictures(h);
  EXPECT_EQ(drawn->back().font, "SimSun");
  ca::SetSystemDefaultLangID(-1);

  struct NoTabs : ui::Form {
    NoTabs() : ui::Form("frmN") {}
  } n;
  size_t before = drawn->size();
  ca::SetTabPictures(n);
  EXPECT_EQ(drawn->size(), before);
}

}  // namespace
