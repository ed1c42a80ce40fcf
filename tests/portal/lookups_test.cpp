#include "fixture.h"
#include "interfaces/gl.h"
#include "platform/com/error.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "portal/lookups.h"

namespace portal_test {
namespace {

class LookupTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
    // The service gets its login before Init and is put into the global only when it is ready for
    // use.
    auto gl = iface::Services().glService();
    gl->SetLogin(host_.s.login);
    gl->Init("CA", com::Variant(), com::Variant(), "001", 2026, "demo", host_.s.login->LoginDate(), "");
    ca::G().gGLService = gl;
  }
  void QueueAccount(const com::Variant& code) {
    ui::Interactions().Queue(ui::Scripted{"glaccount", "", code, {}});
  }
  Host host_;
};

// ReferAccount joins code and name with a comma, so a cancel leaves just ",". ReferAccountEx also
// writes the choice into text; a cancel then returns the 1403 that the first call left there.
TEST_F(LookupTest, AccountReferencesGiveTheChoiceOrKeepTheText) {
  QueueAccount(com::Variant("140401"));
  EXPECT_EQ(ca::ReferAccount("1404"), "140401,直接材料差异");
  suite::QueueCancel("glaccount");
  EXPECT_EQ(ca::ReferAccount("1404"), ",");

  std::string text = "14";
  QueueAccount(com::Variant("1403"));
  EXPECT_EQ(ca::ReferAccountEx(20, com::Variant(), text), "1403");
  EXPECT_EQ(text, "1403");
  suite::QueueCancel("glaccount");
  EXPECT_EQ(ca::ReferAccountEx(20, com::Variant(), text), "1403");
  // Other kinds open nothing.
  ca::ReferAccountList(3, "", com::Variant(), text);
  EXPECT_EQ(text, "1403");
  // Shows that kind 3 asked for no window, as one without a queued answer would be listed here.
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(LookupTest, CheckKmAcceptsOnlyExistingLastLevelAccounts) {
  EXPECT_TRUE(ca::CheckKm("140401"));
  EXPECT_TRUE(Boxes().empty());
  // 1404 exists but has accounts such as 140401 below it, while 9999 does not exist. Each refusal
  // adds its own message, in call order.
  EXPECT_FALSE(ca::CheckKm("1404"));
  EXPECT_FALSE(ca::CheckKm("9999"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].prompt, "科目非末级, 请重新定义科目!");
  EXPECT_EQ(boxes[1].prompt, "科目9999非法,请使用科目参照!");
  for (auto& b : boxes) {
    EXPECT_EQ(b.flags, 48);
    EXPECT_EQ(b.target, "");
  }
}

// A ledger in which only NormalizeAccount does anything: it raises error 3704 with the source the
// test has set. The other methods do nothing or return empty values.
class FailingLedger : public iface::GlService {
 public:
  std::string source;
  void SetLogin(iface::LoginPtr) override {}
  void Init(const std::string&, const com::Variant&, const com::Variant&, const std::string&, int16_t,
            const std::string&, const com::Variant&, const std::string&) override {}
  iface::GlPeriodCalendarPtr PeriodCalendar() override { return nullptr; }
  int16_t DateToPeriod(const com::Variant&, int16_t&) override { return 0; }
  std::string DepartmentName(const std::string&, long) override { return ""; }
  std::string PersonName(const std::string&, long) override { return ""; }
  std::string ItemName(const std::string&, const std::string&, long) override { return ""; }
  std::string CustomerName(const std::string&, long) override { return ""; }
  std::string VendorName(const std::string&, long) override { return ""; }
  bool LoadAccount(std::string&, iface::GlAccountPtr&) override { return false; }
  bool LoadPerson(const std::string&, iface::GlPersonPtr&) override { return false; }
  bool LoadDepartment(const std::string&, iface::GlDepartmentPtr&) override { return false; }
  std::string NormalizeAccount(std::string&) override { com::Raise(3704, "closed", source); }
  double AccountBalance(int16_t, const std::string&) override { return 0; }
  bool CanChangeVoucher(const std::string&, const std::string&, const std::string&, std::string&,
                        int16_t&) override { return false; }
  std::string ComputerName() override { return ""; }
  std::string InterfaceTableName() override { return ""; }
  iface::GlReferParamsPtr ReferParams() override { return nullptr; }
  void SetViewAbout(const com::Variant&) override {}
  std::vector<std::string> VoucherTypes() override { return {}; }
  void FillVoucherTypes(const std::function<void(const std::string&)>&, bool) override {}
};

// CheckKm replaces a plain source with its own name but keeps one that already names a function,
// so the innermost function stays visible. Number and description pass through unchanged.
TEST_F(LookupTest, CheckKmNamesItselfAsTheSourceOfAFailure) {
  auto ledger = std::make_shared<FailingLedger>();
  ca::G().gGLService = ledger;
  for (const auto& [given, expected] : std::vector<std::pair<std::string, std::string>>{
           {"GlService", "***Function CheckKm of Module mdlPublic"},
           {"***Function Inner of Module x", "***Function Inner of Module x"}}) {
    ledger->source = given;
    try {
      ca::CheckKm("1001");
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 3704);
      EXPECT_EQ(e.Description(), "closed");
      EXPECT_EQ(e.Source(), expected);
    }
  }
}

TEST_F(LookupTest, InventoryClassLookupOffersClassesContainingTheCode) {
  // The doubled quote stores the code as 9'1. Searching for 9' then also proves that a quote in
  // the input does not break the query.
  Exec("insert into InventoryClass (cInvCCode, cInvCName, iInvCGrade, bInvCEnd) values ('9''1', '引号类', 1, 1)");
  std::string code = "9'";
  suite::QueueRefer("InventoryClass", com::Variant("9'1"));
  auto rows = ca::ReferInventoryClass("InvCCode", code);
  ASSERT_TRUE(rows);
  ASSERT_FALSE(rows->EOF_());
  EXPECT_EQ(rows->Field("cInvCCode").ToString(), "9'1");
  EXPECT_EQ(rows->Field("cInvCName").ToString(), "引号类");
  ASSERT_TRUE(ca::gReferClient());

  // An empty code offers every class; a cancelled window gives no rows.
  std::string empty;
  // An empty code turns the filter into like '%%', which matches every code. A cancel returns a
  // row set already at its end, whereas the unknown kind below returns null, so callers must tell
  // the two apart.
  suite::QueueCancel("refer", "InventoryClass");
  rows = ca::ReferInventoryClass("invccode", empty);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->EOF_());
  auto refer = ui::Interactions().Records().back();
  EXPECT_NE(refer.prompt.find("like '%%'"), std::string::npos);

  EXPECT_FALSE(ca::ReferInventoryClass("inventory", code));
}

TEST_F(LookupTest, ColumnColourPaintsDataRowsAndLocksThem) {
  ui::Form form("frmGrid");
  ui::SuperGrid grid(&form, "SGD1");
  grid.SetCols(4);
  grid.SetRows(1);
  // With only the heading row there is nothing to paint, and rows added later do not take on the
  // colour. The call must therefore follow the filling of the grid: repeated with 4 rows, it
  // paints and locks rows 1 to 3 of column 2.
  ca::SetGridColumnColor(2, grid, ca::kReadOnlyColumnColour);
  grid.SetRows(4);
  EXPECT_NE(grid.CellBackColorAt(1, 2), ca::kReadOnlyColumnColour);
  ca::SetGridColumnColor(2, grid, ca::kReadOnlyColumnColour);
  for (int row = 1; row < 4; ++row) {
    EXPECT_EQ(grid.CellBackColorAt(row, 2), ca::kReadOnlyColumnColour) << row;
    EXPECT_NE(grid.CellBackColorAt(row, 1), ca::kReadOnlyColumnColour) << row;
    EXPECT_FALSE(grid.CellEditable(row, 2)) << row;
    EXPECT_TRUE(grid.CellEditable(row, 1)) << row;
  }
}

}  // namespace
}  // namespace portal_test
