/*
 * Checks the ledger service against the demo account set: accounts and their flags, names of
 * master data, periods, voucher types, the interface table, balances, and whether a voucher may be
 * changed. Each test starts with a new folder, a login for the user cost and one ledger already
 * initialised from that login. Tests that need vouchers or locks write the rows straight into the
 * account database through the shared context and then ask the ledger. The ledger therefore has to
 * read those tables when it is asked; a copy taken at Init would miss the rows.
 */
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/suite/gl.h"

namespace suite_test {
namespace {

class GlTest : public DemoFolder {
 protected:
  void SetUp() override {
    // The base class goes first: Wire reads the folder it creates.
    DemoFolder::SetUp();
    s_ = Wire("cost");
    gl_ = std::make_shared<suite::Ledger>(s_.context);
    gl_->SetLogin(s_.login);
    // The values have to agree with the login: account set 001, user cost, and 2026, the year of
    // the default login date 15 March 2026.
    gl_->Init("CA", {}, {}, "001", 2026, "cost", s_.login->LoginDate(), s_.login->GlInitText());
  }
  suite::StandIns s_;
  std::shared_ptr<suite::Ledger> gl_;
};

TEST_F(GlTest, InitChecksTheLogin) {
  // A second ledger takes the refused calls, so gl_ keeps its good state for the last check. Each
  // call differs from the fixture's good one in one checked value: the account set, then the year,
  // then the user.
  suite::Ledger other(s_.context);
  other.SetLogin(s_.login);
  EXPECT_THROW(other.Init("CA", {}, {}, "002", 2026, "cost", {}, ""), com::Error);
  EXPECT_THROW(other.Init("CA", {}, {}, "001", 2025, "cost", {}, ""), com::Error);
  EXPECT_THROW(other.Init("CA", {}, {}, "001", 2026, "demo", {}, ""), com::Error);
  EXPECT_TRUE(gl_->Initialised());
}

TEST_F(GlTest, AccountsFromTheChart) {
  std::string code = " 1122 ";
  EXPECT_EQ(gl_->NormalizeAccount(code), "1122");
  // The argument is also an output: the trimmed code is written back to the caller's string, and a
  // code that is not in the chart empties it.
  EXPECT_EQ(code, "1122");
  code = "9999";
  EXPECT_EQ(gl_->NormalizeAccount(code), "");
  EXPECT_EQ(code, "");

  iface::GlAccountPtr acc;
  code = "1122";
  ASSERT_TRUE(gl_->LoadAccount(code, acc));
  EXPECT_TRUE(acc->IsLeaf());
  EXPECT_EQ(acc->CustomerCheck(), iface::kGlTrue);
  EXPECT_EQ(acc->VendorCheck(), 0);
  EXPECT_EQ(acc->DeptCheck(), 0);
  code = "1404";
  ASSERT_TRUE(gl_->LoadAccount(code, acc));
  EXPECT_FALSE(acc->IsLeaf());
  code = "nope";
  EXPECT_FALSE(gl_->LoadAccount(code, acc));
  // The caller still holds an object after a failed load, and it does not pass for a last-level
  // account, so a caller that overlooks the result cannot post to it by mistake.
  ASSERT_TRUE(acc);
  EXPECT_FALSE(acc->IsLeaf());
}

// What the voucher line editing reads of an account: the last-level test and the five auxiliary
// indicators, the flags as the ledger reports them (True -1, False 0), early- and late-bound alike.
// One account object is loaded again and again: nothing of an earlier account stays on it.
TEST_F(GlTest, AccountFlagsAreMinusOneOrZeroAndFollowEachLoad) {
  struct Case {
    std::string code;
    bool leaf;
    int16_t dept, person, customer, vendor;
    std::string itemClass;
  };
  const int16_t T = iface::kGlTrue;
  const std::vector<Case> cases = {
      {"6602", true, T, T, 0, 0, ""},      // department and person
      {"2211", true, 0, 0, 0, 0, ""},      // none: loaded into the object 6602 left
      {"500102", true, T, 0, 0, 0, ""},
      {"1122", true, 0, 0, T, 0, ""},
      {"2202", true, 0, 0, 0, T, ""},
      {"640101", true, 0, 0, 0, 0, "99"},  // project items of class 99
      {"5101", false, 0, 0, 0, 0, ""},     // a parent account
  };
  iface::GlAccountPtr acc;
  for (const auto& c : cases) {
    for (int load = 0; load < 2; ++load) {  // the check loads the same code twice
      std::string code = c.code;
      ASSERT_TRUE(gl_->LoadAccount(code, acc)) << c.code;
    }
    EXPECT_EQ(acc->Code(), c.code);
    EXPECT_EQ(acc->IsLeaf(), c.leaf) << c.code;
    EXPECT_EQ(acc->DeptCheck(), c.dept) << c.code;
    EXPECT_EQ(acc->PersonCheck(), c.person) << c.code;
    EXPECT_EQ(acc->CustomerCheck(), c.customer) << c.code;
    EXPECT_EQ(acc->VendorCheck(), c.vendor) << c.code;
    EXPECT_EQ(acc->ItemClass(), c.itemClass) << c.code;
    // The cast to the object base makes the variant hold the same account as an object, so the
    // reads below go by property name. ToLong keeps -1 apart from 1, which the ToBool used for
    // IsLeaf would not.
    com::Variant late(std::static_pointer_cast<com::Object>(acc));
    EXPECT_EQ(com::GetProperty(late, "IsLeaf").ToBool(), c.leaf) << c.code;
    EXPECT_EQ(com::GetProperty(late, "DeptCheck").ToLong(), c.dept) << c.code;
    EXPECT_EQ(com::GetProperty(late, "PersonCheck").ToLong(), c.person) << c.code;
    EXPECT_EQ(com::GetProperty(late, "CustomerCheck").ToLong(), c.customer) << c.code;
    EXPECT_EQ(com::GetProperty(late, "VendorCheck").ToLong(), c.vendor) << c.code;
    EXPECT_EQ(com::GetProperty(late, "ItemClass").ToString(), c.itemClass) << c.code;
  }
  // A cell of blanks names no account; the workstation is the login's, early- and late-bound.
  std::string blanks = "   ";
  EXPECT_EQ(gl_->NormalizeAccount(blanks), "");
  EXPECT_EQ(gl_->ComputerName(), s_.login->Computer());
  EXPECT_FALSE(gl_->ComputerName().empty());
  com::Variant service(std::static_pointer_cast<com::Object>(gl_));
  EXPECT_EQ(com::CallMethod(service, "ComputerName").ToString(), gl_->ComputerName());
}

TEST_F(GlTest, NamesAndCodesOfMasterData) {
  struct Case {
    // The lambdas give the five lookups one shape for the loop; ItemName also needs a project
    // class, fixed here at 99.
    std::function<std::string(const std::string&, long)> f;
    std::string code, name;
  };
  std::vector<Case> cases = {
      {[&](auto& t, long m) { return gl_->DepartmentName(t, m); }, "05", "机加工车间"},
      {[&](auto& t, long m) { return gl_->PersonName(t, m); }, "0501", "陈车工"},
      {[&](auto& t, long m) { return gl_->CustomerName(t, m); }, "C002", "南方传动"},
      {[&](auto& t, long m) { return gl_->VendorName(t, m); }, "V003", "无锡精铸"},
      {[&](auto& t, long m) { return gl_->ItemName("99", t, m); }, "02", "B型产品线"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.f(c.code, 1), c.name);    // mode 1: the name of a code
    EXPECT_EQ(c.f(c.code, 0), c.code);    // mode 0: the code of a code ...
    EXPECT_EQ(c.f(c.name, 0), c.code);    // ... or of a name
    EXPECT_EQ(c.f("zz-unknown", 0), "");
    EXPECT_EQ(c.f("", 1), "");
  }
  EXPECT_EQ(gl_->ItemName("98", "01", 1), "");  // a class without items
  EXPECT_EQ(gl_->ItemName("9'", "01", 1), "");  // never pasted into SQL

  iface::GlPersonPtr p;
  ASSERT_TRUE(gl_->LoadPerson("0601", p));
  EXPECT_EQ(p->DeptCode(), "06");
  iface::GlDepartmentPtr d;
  ASSERT_TRUE(gl_->LoadDepartment("07", d));
  EXPECT_EQ(d->IsLastLevel(), iface::kGlTrue);
  EXPECT_FALSE(gl_->LoadDepartment("99", d));
}

TEST_F(GlTest, PeriodsComeFromTheLogin) {
  auto cal = gl_->PeriodCalendar();
  // The first index counts from 0 and the second picks the first or last day: (1, 0) is 1 February
  // and (1, 1) is 28 February. Index 12 would be a thirteenth period, so it comes back empty
  // instead of failing.
  EXPECT_EQ(cal->PeriodDate(1, 0).ToDate(), Day(2026, 2, 1));
  EXPECT_EQ(cal->PeriodDate(1, 1).ToDate(), Day(2026, 2, 28));
  EXPECT_TRUE(cal->PeriodDate(12, 0).IsEmpty());
  int16_t period = 0;
  EXPECT_EQ(gl_->DateToPeriod(com::Variant::FromDate(Day(2026, 11, 30)), period), 11);
  // 1 January 2027 is one day past the login year's last period, and the answer is -1, not period
  // 1 of the next year.
  EXPECT_EQ(gl_->DateToPeriod(com::Variant::FromDate(Day(2027, 1, 1)), period), -1);
}

TEST_F(GlTest, VoucherTypesAsCodeBlankName) {
  std::vector<std::string> items;
  gl_->FillVoucherTypes([&](const std::string& s) { items.push_back(s); }, false);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "记 记账凭证");
  EXPECT_EQ(items[2], "调 调整凭证");
}

TEST_F(GlTest, InterfaceTablePerComputerReachedFromBothConnections) {
  const std::string name = gl_->InterfaceTableName();
  // A search allowed to match only at position 0 is a starts-with test. The name carries its
  // database with the owner left out between the two dots, so it means the same table whichever
  // database a connection has as its current one.
  EXPECT_EQ(name.rfind("cadata_001..GL_CAInterface_", 0), 0u) << name;
  EXPECT_EQ(gl_->InterfaceTableName(), name);
  // Made from the ledger's template: its columns and their limits.
  const std::string bare = suite::InterfaceTableOf(name);
  EXPECT_NE(s_.context->Account().TableSql(bare).find("coutno_id"), std::string::npos);
  // The module reaches it by this name from the account connection and from tempdb's.
  auto conn = db::OpenConnection(s_.login->ConnectionString());
  conn->Execute("insert into " + name + " (coutno_id, cCode, md) values (N'2', N'1403', 7)");
  auto tempConn =
      db::OpenConnection("Provider=SQLOLEDB;Data Source=" + dir_.string() + ";Initial Catalog=tempdb;User ID=sa");
  tempConn->Execute("insert into " + name + " (coutno_id, cCode, md) values (N'3', N'1403', 8)");
  // Both inserts are counted here, one from each connection, which shows that they reached one
  // table and not two of the same name.
  EXPECT_EQ(conn->Execute("select count(*) as n from " + name)->GetField(0L).Value().ToLong(), 2);
  tempConn->Execute("DELETE from " + name);
  EXPECT_EQ(conn->Execute("select count(*) as n from " + name)->GetField(0L).Value().ToLong(), 0);
  // Another computer gets its own table.
  auto o = Options("cost");
  // The computer has to be set before Wire, since the ledger takes it from the wired context.
  o.computer = "other-pc";
  auto other = suite::Wire(o);
  suite::Ledger gl2(other.context);
  EXPECT_NE(gl2.InterfaceTableName(), name);
}

TEST_F(GlTest, BalancesAndVoucherChangesFromTheLedger) {
  // Three vouchers: N1 debits 140401 with 100 in period 2, N2 credits 140402 with 30 in period 3
  // and has a bookkeeper, N3 debits 140402 with 500 in period 3 and is flagged deleted.
  s_.context->Account().Execute(
      "insert into GL_accvouch (iperiod, csign, isignseq, ino_id, ccode, md, mc, coutsysname, coutsign, coutno_id, "
      "cbook, iflag) values (2, '转', 2, 1, '140401', 100, 0, 'CA', 'X', 'N1', NULL, NULL), "
      "(3, '转', 2, 2, '140402', 0, 30, 'CA', 'X', 'N2', 'boss', NULL), "
      "(3, '转', 2, 3, '140402', 500, 0, 'CA', 'X', 'N3', NULL, 1)");
  EXPECT_DOUBLE_EQ(gl_->AccountBalance(2, "1404"), 100);
  // Balances run on from earlier periods, a parent adds up its children, and debit counts as
  // positive: 100 from period 2 less 30 from period 3 is 70. Had the deleted N3 counted, this
  // would be 570.
  EXPECT_DOUBLE_EQ(gl_->AccountBalance(3, "1404"), 70);
  EXPECT_DOUBLE_EQ(gl_->AccountBalance(3, "140402"), -30);
  EXPECT_THROW(gl_->AccountBalance(3, "nope"), com::Error);

  std::string msg;
  int16_t reversal = 0;
  // With reversal at 0 the question is whether the voucher may be edited, which an unposted one
  // may. The trailing blank in the number must not turn the answer to no.
  EXPECT_TRUE(gl_->CanChangeVoucher("CA", "X", "N1 ", msg, reversal));
  EXPECT_FALSE(gl_->CanChangeVoucher("CA", "X", "N2", msg, reversal));  // posted
  // The message names the voucher as the ledger knows it, by sign, number and period (转, 2 and 3
  // in the row above), not by the N2 it was asked for.
  EXPECT_EQ(msg, "凭证 转-2（第 3 期）已记账，不能修改。");  // in the login's language
  EXPECT_FALSE(gl_->CanChangeVoucher("CA", "X", "N3", msg, reversal));  // deleted
  // With -1 the rule turns round: a posted voucher can only be undone by a reversal, so N2 is now
  // allowed and the unposted N1 is not.
  reversal = -1;
  EXPECT_TRUE(gl_->CanChangeVoucher("CA", "X", "N2", msg, reversal));
  EXPECT_FALSE(gl_->CanChangeVoucher("CA", "X", "N1", msg, reversal));  // not posted: delete instead
  // This row locks period 3, 转, number 2, which is N2's voucher. The same question that was
  // answered yes above must now be refused, with the holder's name in the message.
  s_.context->Account().Execute(
      "insert into GL_mvcontrol (iperiod, csign, ino_id, cuser, cmachine) values (3, '转', 2, 'demo', 'pc9')");
  EXPECT_FALSE(gl_->CanChangeVoucher("CA", "X", "N2", msg, reversal));
  EXPECT_NE(msg.find("demo"), std::string::npos);
}

}  // namespace
}  // namespace suite_test
