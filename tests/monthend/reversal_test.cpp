// The restore form's reversal run of a period's vouchers, with the ledger's window stand-in: the
// reversing rows of posted vouchers, the voiding of unposted ones and its refusals, and the
// marking of a saved voucher's lines.
#include <string>
#include <vector>

#include "fixture.h"
#include "interfaces/gl.h"
#include "interfaces/rows.h"
#include "monthend/frmoff.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"

namespace monthend_test {
namespace {

class Reversal : public MonthEnd {
 public:
  void SetUp() override {
    MonthEnd::SetUp();
    for (const char* table : {"pl_CO_CA_SPDf", "gl_ltdata1"}) Exec(std::string("delete from ") + table);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    table_ = ca::G().gGLService->InterfaceTableName();
    user_ = ca::G().gLogin->UserName();
  }

  // A ledger voucher of the module in period 3, number `no` of type 转, with `rows` rows of 100
  // each alternately on the debit and the credit side; `set` changes its rows.
  void Voucher(const std::string& number, int no, int rows, const std::string& set = "",
               const std::string& kind = "标准成本结转") {
    for (int i = 1; i <= rows; ++i)
      Exec("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, cbill, ccode, md, mc, "
           "coutsysname, ioutperiod, iyear, ioutyear, doutdate, doutbilldate, coutsign, coutno_id, coutid) values "
           "(3, N'转', 2, " + std::to_string(no) + ", " + std::to_string(i) + ", '2026-03-15', N'demo', '140402', " +
           (i % 2 ? "100, 0" : "0, 100") + ", 'CA', 3, 2026, 2026, '2026-03-15', '2026-03-15', N'" + kind +
           "', N'" + number + "', 'B" + std::to_string(i) + "')");
    if (!set.empty())
      Exec("update GL_accvouch set " + set + " where coutno_id = N'" + number + "' and coutsign = N'" + kind + "'");
  }
  // A built line of the voucher, numbered `cnum`; `set` changes it.
  long Line(const std::string& number, const std::string& cnum, double amount, const std::string& set = "") {
    Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cleddepid, "
         "cZwVoucherType, bbuild, bdel, copernum, cuser) values ('" + cnum + "', N'结转本期发生人工费用', 3, " +
         std::to_string(amount) + ", N'人工', '140402', '500102', '05', N'转', 1, 0, N'" + number + "', 'demo')");
    const long id = std::stol(Scalar("select max(ID) from pl_CO_CA_SPDf"));
    if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
    return id;
  }
  // Runs the reversal of period 3 on `f`; the ledger's window gets `answer` ("" saves nothing).
  void Run(ca::frmoff& f, const std::string& answer = "") {
    ui::Interactions().Queue({"voucher", "CA08", answer.empty() ? com::Variant(false) : com::Variant(answer), nullptr});
    uint8_t period = 3;
    f.subcancel(period);
  }
  // Whether the run showed the ledger's window (an unused answer stays queued).
  static bool WindowShown() {
    ui::Scripted unused;
    return !ui::Interactions().Take("voucher", "CA08", unused);
  }
  std::vector<std::string> InterfaceRows() {
    return Rows("select inid, coutno_id, coutid, coutsign, ccode, md, mc, isnull(cdept_id, '-'), ioutperiod, cbill, "
                "csign from " + table_ + " order by inid");
  }
  // The rows of one line: "B" (debit) or "L" (credit) with md and mc.
  std::string RowsOf(const std::string& cnum) {
    std::string out;
    for (auto& r : Rows("select left(coutid, 1), md, mc from " + table_ + " where coutid in ('B" + cnum + "', 'L" +
                        cnum + "') order by inid"))
      out += (out.empty() ? "" : " ") + r;
    return out;
  }
  std::string Flags(const std::string& number) {
    std::string out;
    for (auto& r : Rows("select isnull(iflag, -1) from GL_accvouch where coutno_id = N'" + number + "' order by i_id"))
      out += (out.empty() ? "" : ",") + r;
    return out;
  }
  std::string LineState(long id) {
    return Scalar("select isnull(copernum, '-'), cast(bbuild as int) from pl_CO_CA_SPDf where ID = " +
                  std::to_string(id));
  }

  std::string table_, user_;
};

TEST_F(Reversal, APostedVoucherGetsItsNegatedRowsOnBothSides) {
  Voucher("V1", 1, 4, "cbook = 'b'");
  Line("V1", "71", 100);
  Line("V1", "72", 250.5, "cleddepid = null");
  ca::frmoff f;
  Run(f);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(InterfaceRows(), (std::vector<std::string>{
                                 "1|V1|B71|冲销凭证|140402|-100|0|-|3|" + user_ + "|转",
                                 "2|V1|L71|冲销凭证|500102|0|-100|05|3|" + user_ + "|转",
                                 "3|V1|B72|冲销凭证|140402|-250.5|0|-|3|" + user_ + "|转",
                                 "4|V1|L72|冲销凭证|500102|0|-250.5|-|3|" + user_ + "|转",
                             }));
  // The reversed voucher stays as it was; nothing is refused.
  EXPECT_EQ(Flags("V1"), "-1,-1,-1,-1");
  EXPECT_TRUE(Prompts().empty());
}

// Which rows a line gives: a 6-line by its debit/credit flag, and none without a summary or an
// account. One posted voucher per case; one ledger row for the voucher's line is merge mode.
TEST_F(Reversal, TheRowsOfALineFollowItsNumberAndFlag) {
  struct Case {
    const char* cnum;
    const char* set;
    bool merge;
    const char* rows;
  } cases[] = {
      {"70", "", false, "B|-10|0 L|0|-10"},
      {"71", "cledsjtid = null", false, "B|-10|0"},
      {"72", "ccomments = ''", false, ""},
      {"73", "cborsjtid = ''", false, ""},
      {"74", "cborsjtid = null", false, "B|-10|0 L|0|-10"},  // Null is no empty text
      {"60", "iJDFlag = 0", false, "B|-10|0"},
      {"61", "iJDFlag = null", false, "B|-10|0"},
      {"62", "iJDFlag = 1", false, "L|0|-10"},
      {"63", "iJDFlag = 2", false, "B|-10|0 L|0|-10"},
      {"64", "iJDFlag = 1, cledsjtid = ''", false, ""},
      {"65", "iJDFlag = 0, cborsjtid = ''", false, ""},
      {"66", "iJDFlag = 2, cborsjtid = ''", false, "L|0|-10"},
      {"67", "iJDFlag = 2, ccomments = ''", false, ""},
      {"68", "iJDFlag = 1, ccomments = ''", false, ""},
      {"69", "iJDFlag = 1, ccomments = ''", true, "L|0|-10"},  // merge mode goes straight to the credit
      {"75", "iamo = null", false, "B|NULL|0 L|0|NULL"},
  };
  int no = 0;
  for (const auto& c : cases) {
    const std::string number = std::string("V") + c.cnum;
    Voucher(number, ++no, c.merge ? 1 : 2, "cbook = 'b'");
    Line(number, c.cnum, 10, c.set);
  }
  ca::frmoff f;
  Run(f);
  for (const auto& c : cases) EXPECT_EQ(RowsOf(c.cnum), c.rows) << c.cnum << " " << c.set;
  EXPECT_TRUE(Prompts().empty());
}

// A merged voucher (fewer ledger rows than two per line): equal sides add up, and the other side
// of a line whose one side merged still gets its row, so the reversal balances and the ledger
// takes it.
TEST_F(Reversal, InMergeModeTheOtherSideOfAMergedLineIsStillWritten) {
  Voucher("V1", 1, 3, "cbook = 'b'");
  const long a = Line("V1", "71", 100.004);
  const long b = Line("V1", "72", 50.01, "cledsjtid = '500101'");             // its debit merges into 71's
  const long c = Line("V1", "73", 30, "cborsjtid = '140401'");                 // its credit merges into 71's
  const long d = Line("V1", "74", 20, "cboriteclsid = '01', cleddepid = '06'");  // an item class never merges
  for (long id : {a, b, c, d}) Exec("update pl_CO_CA_SPDf set bbuild = 0 where ID = " + std::to_string(id));
  ca::frmoff f;
  Run(f);
  EXPECT_EQ(InterfaceRows(), (std::vector<std::string>{
                                 "1|V1|B71|冲销凭证|140402|-150.01|0|-|3|" + user_ + "|转",
                                 "2|V1|L71|冲销凭证|500102|0|-130|05|3|" + user_ + "|转",
                                 "3|V1|L72|冲销凭证|500101|0|-50.01|05|3|" + user_ + "|转",
                                 "4|V1|B73|冲销凭证|140401|-30|0|-|3|" + user_ + "|转",
                                 "5|V1|B74|冲销凭证|140402|-20|0|-|3|" + user_ + "|转",
                                 "6|V1|L74|冲销凭证|500102|0|-20|06|3|" + user_ + "|转",
                             }));
  EXPECT_TRUE(Prompts().empty());

  // Saved in the ledger's window: the reversal balances, and the saved voucher's lines are built.
  Run(f, "V1");
  EXPECT_EQ(Scalar("select count(*), sum(md), sum(mc) from GL_accvouch where coutsign = N'冲销凭证'"),
            "6|-200.01|-200.01");
  for (long id : {a, b, c, d}) EXPECT_EQ(LineState(id), "V1|1");
  // Numbering ran on from the first run.
  EXPECT_EQ(f.m_RowCounter, 12);
}

TEST_F(Reversal, ANumberWithAReversalAlreadyAndAnEmptyPeriodWriteNothing) {
  ca::frmoff f;
  Run(f);
  EXPECT_FALSE(WindowShown());
  Voucher("V1", 1, 2, "cbook = 'b'");
  Voucher("V1", 2, 2, "", "冲销凭证");
  Line("V1", "71", 100);
  // Another window's voucher in the computer's interface table is neither shown nor removed.
  Exec("insert into " + table_ + " (coutno_id, coutsysname, inid) values ('OTHER', 'CA', 1)");
  Run(f);
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(Rows("select coutno_id from " + table_), std::vector<std::string>{"OTHER"});
  EXPECT_TRUE(Prompts().empty());
}

// Unposted vouchers: voided unless audited, signed by the cashier or the supervisor; after a
// refusal no later unposted voucher of the run is voided, posted ones still are reversed. The
// refusals show at the run's end, and a later run starts afresh.
TEST_F(Reversal, RefusedVouchersAreReportedAndStopTheVoidingOfLaterOnes) {
  Voucher("U1", 1, 2);
  Voucher("A2", 2, 2, "ccheck = 'k'");
  Voucher("C3", 3, 2, "ccashier = 'c'");
  Voucher("M4", 4, 2);
  Exec("insert into gl_ltdata1 (iperiod, isignseq, ino_id, cMaster) values (3, 2, 4, N'boss')");
  Voucher("U5", 5, 2);
  Voucher("P6", 6, 2, "cbook = 'b'");
  const long u1 = Line("U1", "71", 10);
  const long u5 = Line("U5", "72", 20);
  Line("P6", "73", 30);
  ca::frmoff f;
  Run(f);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(Flags("U1"), "1,1");
  EXPECT_EQ(LineState(u1), "-|0");
  for (const char* n : {"A2", "C3", "M4", "U5"}) EXPECT_EQ(Flags(n), "-1,-1") << n;
  EXPECT_EQ(LineState(u5), "U5|1");
  EXPECT_EQ(Rows("select distinct coutno_id from " + table_), std::vector<std::string>{"P6"});
  EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmoff.01693", "A2") + "\r\n" +
                                                ca::GetText("Norv.ca.tekvar.frmoff.01696", "C3") + "\r\n" +
                                                ca::GetText("Norv.ca.tekvar.frmoff.01698", "M4") + "\r\n"});
  EXPECT_EQ(Boxes().back().flags, 64);
  EXPECT_EQ(Boxes().back().target, T("frmoff.01665"));
  EXPECT_TRUE(f.bRefused);

  // Once the refusals are gone, the next run of the same form voids what is left.
  Exec("update GL_accvouch set ccheck = null, ccashier = null where coutsysname = 'CA'");
  Exec("delete from gl_ltdata1");
  Run(f);
  for (const char* n : {"A2", "C3", "M4", "U5"}) EXPECT_EQ(Flags(n), "1,1") << n;
  EXPECT_EQ(LineState(u5), "-|0");
  EXPECT_FALSE(f.bRefused);
  EXPECT_TRUE(Prompts().empty());
}

// The run reads the period's vouchers once; another user audits, signs or posts one after the run
// has read it and before it is voided. Each is read again where it is voided: refused in words,
// left whole, its line still built.
TEST_F(Reversal, AVoucherChangedAfterTheRunReadItIsNotVoided) {
  const struct {
    const char* set;
    const char* key;
  } cases[] = {{"ccheck = 'wang'", "Norv.ca.tekvar.frmoff.01693"},
               {"ccashier = 'wang'", "Norv.ca.tekvar.frmoff.01696"},
               {"cbook = 'wang'", "Norv.ca.tekvar.frmoff.postedmeanwhile"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Voucher("U1", 1, 2);
    const long line = Line("U1", "71", 10);
    // The other session acts once the run has read the period's vouchers.
    bool done = false;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (done || e.original.find("select distinct iperiod,isignseq") == std::string::npos) return;
      done = true;
      Exec(std::string("update GL_accvouch set ") + c.set + " where coutno_id = N'U1'");
    });
    ca::frmoff f;
    Run(f);
    db::SetTrace(nullptr);
    EXPECT_TRUE(done);
    EXPECT_EQ(Flags("U1"), "-1,-1");
    EXPECT_EQ(LineState(line), "U1|1");
    EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText(c.key, "U1") + "\r\n"});
    EXPECT_TRUE(f.bRefused);
  }
}

// Each voucher is voided in a transaction of its own: a failure keeps the vouchers before it
// voided, leaves the failing one whole and ends the run with the error.
TEST_F(Reversal, VoidingCommitsPerVoucher) {
  Voucher("U1", 1, 2);
  Voucher("U2", 2, 2);
  Voucher("U3", 3, 2);
  const long l1 = Line("U1", "71", 10);
  const long l2 = Line("U2", "72", 20);
  const long l3 = Line("U3", "73", 30);
  db::AddFault(db::Fault("^update pl_CO_CA_SPDf", 2));
  ca::frmoff f;
  Run(f);
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(Flags("U1"), "1,1");
  EXPECT_EQ(LineState(l1), "-|0");
  EXPECT_EQ(Flags("U2"), "-1,-1");
  EXPECT_EQ(LineState(l2), "U2|1");
  EXPECT_EQ(Flags("U3"), "-1,-1");
  EXPECT_EQ(LineState(l3), "U3|1");
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].rfind("Injected fault", 0), 0u);
  EXPECT_EQ(Boxes().back().flags, 0);
  EXPECT_EQ(Boxes().back().target, "");
  EXPECT_FALSE(f.gg);
}

// The rows are numbered on past 32,767; a voucher whose rows fail leaves none of them and its
// numbers are given again, and the run goes on with the next voucher.
TEST_F(Reversal, RowsAreNumberedPast32767AndEachVouchersRowsAreWrittenWhole) {
  Voucher("V1", 1, 4, "cbook = 'b'");
  Voucher("V2", 2, 4, "cbook = 'b'");
  Line("V1", "71", 10);
  Line("V1", "72", 20);
  Line("V2", "73", 30);
  ca::frmoff f;
  f.m_RowCounter = 32766;
  db::AddFault(db::Fault("^insert into", 3));
  Run(f);
  EXPECT_TRUE(WindowShown());
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].rfind("Injected fault", 0), 0u);
  EXPECT_EQ(Boxes().back().flags, 64);
  EXPECT_EQ(Boxes().back().target, T("frmoff.01665"));
  EXPECT_EQ(Rows("select inid, coutid from " + table_ + " order by inid"),
            (std::vector<std::string>{"32767|B73", "32768|L73"}));
  Run(f);
  EXPECT_EQ(Rows("select inid, coutid from " + table_ + " order by inid"),
            (std::vector<std::string>{"32769|B71", "32770|L71", "32771|B72", "32772|L72", "32773|B73", "32774|L73"}));
  EXPECT_TRUE(Prompts().empty());
}

// A merge that fails is reported as the merge's failure and leaves none of the voucher's rows.
TEST_F(Reversal, AFailedMergeIsReportedAndWritesNothingOfTheVoucher) {
  Voucher("V1", 1, 2, "cbook = 'b'");
  Line("V1", "71", 10);
  Line("V1", "72", 20);
  ca::frmoff f;
  db::AddFault(db::Fault("^update .*GL_CAInterface", 1));
  Run(f);
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(Prompts(), std::vector<std::string>{T("frmoff.01703")});
  EXPECT_EQ(Boxes().back().flags, 64);
  EXPECT_EQ(Scalar("select count(*) from " + table_), "0");
  EXPECT_EQ(f.m_RowCounter, 0);
}

TEST_F(Reversal, TheSaveMarksTheSavedVouchersLinesBuiltAllOrNone) {
  const long a = Line("V1", "71", 10, "bbuild = 0");
  const long b = Line("V1", "72", 20, "bbuild = 0");
  const long other = Line("V2", "73", 30, "bbuild = 0");
  Voucher("V1", 1, 2);
  ca::frmoff f;
  auto saved = [] {
    db::ResultSet rows;
    rows.columns.emplace_back();
    rows.columns[0].name = "coutno_id";
    rows.rows = {{com::Variant("V1")}, {com::Variant("V1")}};
    return std::make_shared<iface::RowCursor>(rows);
  };
  bool ok = true;
  auto rst = saved();
  db::AddFault(db::Fault("^update pl_CO_CA_SPDf", 2));
  f.gg_Save(rst, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(LineState(a), "V1|0");
  rst = saved();
  f.gg_Save(rst, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(LineState(a), "V1|1");
  EXPECT_EQ(LineState(b), "V1|1");
  EXPECT_EQ(LineState(other), "V2|0");
  // A cursor at its end only succeeds.
  f.gg_Save(rst, ok);
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace monthend_test
