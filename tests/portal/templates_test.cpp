/*
 * Checks the counting of stored check findings, the lookup and running of voucher templates, and
 * two small helpers for messages and null values. Findings and voucher rows are planted with SQL,
 * then read through the ca functions. Preview, print and export requests end up in a shared job
 * list and messages in a list of boxes, so the template tests clear the jobs before they act and
 * compare the lists afterwards.
 */
#include <sqlite3.h>

#include "fixture.h"
#include "platform/com/error.h"
#include "interfaces/services.h"
#include "platform/suite/output.h"
#include "portal/templates.h"

namespace portal_test {
namespace {

class TemplatesTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
  }
  // Findings straight into the table, many at once.
  void AddFindings(int code, int count) {
    // The recursive query yields the numbers 1 to count, one row each, in a single statement. The
    // count must be at least 1, since the first row is produced before the limit is tested.
    const std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
        ") INSERT INTO pl_co_ErrDetails (iErrorCode) SELECT " + std::to_string(code) + " FROM n";
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(host_.conn->Handle(), sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }
  Host host_;
};

TEST_F(TemplatesTest, CheckErrorsAreCountedByLevel) {
  Exec("delete from pl_co_ErrDetails");
  // Two different odd values, so that an output overwritten with 0 or swapped with the other would
  // show.
  int32_t warnings = -7, errors = -8;
  ca::CountCheckErrors(ca::kRollUpRun, warnings, errors);  // no findings: the caller's values stay
  EXPECT_EQ(warnings, -7);
  EXPECT_EQ(errors, -8);

  AddFindings(1, 3);   // level 1
  AddFindings(6, 2);   // level 0
  AddFindings(7, 3);   // level 0
  AddFindings(99999, 4);  // not in the catalogue: not counted
  warnings = errors = 0;
  ca::CountCheckErrors(ca::kRollUpRun, warnings, errors);
  // Level 1 counts as an error and level 0 as a warning: 3 rows of code 1 against 2 + 3 rows of
  // codes 6 and 7.
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(warnings, 5);
  // They are the roll-up's findings: the calculation's count sees none of them.
  int32_t calcWarnings = -7, calcErrors = -8;
  ca::CountCheckErrors(ca::kCalculationRun, calcWarnings, calcErrors);
  EXPECT_EQ(calcWarnings, -7);
  EXPECT_EQ(calcErrors, -8);

  // Counts beyond a 16-bit integer.
  AddFindings(2, 40000);
  warnings = errors = 0;
  ca::CountCheckErrors(ca::kRollUpRun, warnings, errors);
  // The 3 rows of code 1 are still there, so the 40000 of code 2 bring the errors to 40003.
  EXPECT_EQ(errors, 40003);
  EXPECT_EQ(warnings, 5);

  // Only warnings: the errors output keeps its value.
  Exec("delete from pl_co_ErrDetails where iErrorCode in (1, 2)");
  errors = 11;
  ca::CountCheckErrors(ca::kRollUpRun, warnings, errors);
  // A level without findings leaves its output unwritten, so a caller who wants 0 must set it
  // beforehand.
  EXPECT_EQ(errors, 11);
  EXPECT_EQ(warnings, 5);
}

TEST_F(TemplatesTest, TemplateIdsByCardNumber) {
  Exec("delete from vouchers where CardNumber in ('CA51', 'X''1')");
  Exec("insert into vouchers (CardNumber, cCardName, DEF_ID, DEF_ID_PRN) values ('CA51', 'q', 31, 32)");
  Exec("insert into vouchers (CardNumber, cCardName, DEF_ID, DEF_ID_PRN) values ('X''1', 'q', 41, 42)");
  // The second argument chooses the column: 0 reads DEF_ID, 1 reads DEF_ID_PRN.
  EXPECT_EQ(ca::GetVoucherTemplateId("CA51", 0), "31");
  EXPECT_EQ(ca::GetVoucherTemplateId("CA51", 1), "32");
  EXPECT_EQ(ca::GetVoucherTemplateId("X'1", 0), "41");
  EXPECT_EQ(ca::GetVoucherTemplateId("CA99", 0), "");
  // The quotes count as part of the card number, so this matches no row, just as X'1 above finds
  // exactly its own.
  EXPECT_EQ(ca::GetVoucherTemplateId("' or '1'='1", 0), "");
}

TEST_F(TemplatesTest, TemplatesPrintPreviewAndExportThroughTheServer) {
  auto control = iface::Services().voucherControl();
  suite::ClearPrintJobs();
  const std::string id = ca::GetVoucherTemplateId("CA50", 0);
  // The last argument selects preview when true and print when false, as the first two jobs below
  // show.
  ca::LoadVoucherTemplate(*host_.conn, *control, "CA50", id, true);
  ca::LoadVoucherTemplate(*host_.conn, *control, "CA50", id, false);
  const auto file = dir_ / "voucher.txt";
  // The export asks for a file name while it runs, so the answer must be queued before the call.
  ui::Interactions().Queue(ui::Scripted{"savefile", "VoucherControl", com::Variant(file.string()), {}});
  ca::LoadVoucherTemplateData(*host_.conn, *control, "CA50", id);
  auto jobs = suite::PrintJobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].service, "VoucherControl");
  EXPECT_EQ(jobs[0].kind, "preview");
  EXPECT_EQ(jobs[1].kind, "print");
  EXPECT_EQ(jobs[2].kind, "export");
  EXPECT_EQ(jobs[2].file, file);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(Boxes().empty());

  auto tmpl = ca::OpenVoucherTemplate("CA50", id);
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(tmpl->EOF_());
}

TEST_F(TemplatesTest, AMissingServerIsReportedOnce) {
  auto control = iface::Services().voucherControl();
  suite::ClearPrintJobs();
  // Replaces the template server's factory with one that raises an error, so creating the object
  // fails in both calls below.
  com::RegisterProgId(ca::kVoucherTemplateProgId, []() -> com::ObjectPtr { com::Raise(429, "not registered"); });
  ca::LoadVoucherTemplate(*host_.conn, *control, "CA50", "1", true);
  ca::LoadVoucherTemplateData(*host_.conn, *control, "CA50", "1");
  auto boxes = Boxes();
  // One box for each failed call, and neither call goes on to add a print job.
  ASSERT_EQ(boxes.size(), 2u);
  for (auto& b : boxes) {
    EXPECT_EQ(b.prompt, "创建模板对象失败。");
    EXPECT_EQ(b.flags, 16);
    EXPECT_EQ(b.target, "提示");
  }
  EXPECT_TRUE(suite::PrintJobs().empty());
  // Puts the working registrations back, because the failing factory would otherwise stay in place
  // for later tests in this process.
  suite::RegisterStandIns();
}

TEST_F(TemplatesTest, InformationBoxAndNullToDefault) {
  ca::ShowInfo("完成");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].target, "标准成本           ");
  // The title carries 11 trailing blanks, which are part of the expected text.
  EXPECT_EQ(boxes[0].target.size(), std::string("标准成本").size() + 11);
  EXPECT_EQ(boxes[0].flags, 64);
  EXPECT_EQ(ca::NullToDefault(com::Variant::Null(), ""), "");
  EXPECT_EQ(ca::NullToDefault(com::Variant::Null(), "无"), "无");
  EXPECT_EQ(ca::NullToDefault(com::Variant(5), "x"), "5");
  // Only Null takes the default; an empty Variant becomes an empty string even when a default is
  // given.
  EXPECT_EQ(ca::NullToDefault(com::Variant(), "x"), "");
}

}  // namespace
}  // namespace portal_test
