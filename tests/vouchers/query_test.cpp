// The voucher query form: its list and toolbar, the deletion of an unposted voucher, the reversal
// of a posted one and the other commands of its toolbar.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "fixture.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"
#include "vouchers/query/frmvodel.h"

namespace vouchers_test {
namespace {

using ca::frmvodel;
namespace col = ca::vodel;

// The ledger's window, recording how it is called and what the lock table holds meanwhile.
class RecordingWindow : public iface::GlVoucherService {
 public:
  struct Call {
    long mode;
    std::vector<std::string> args;
  };
  std::vector<Call>* calls = nullptr;
  std::function<void()> during;
  void SetGlService(iface::GlServicePtr) override {}
  void SetLogin(iface::LoginPtr) override {}
  void ShowVouchers(const std::string& sys, const std::string& func, long mode,
                    const std::vector<com::Variant>& more) override {
    Call c{mode, {sys, func}};
    for (auto& v : more) c.args.push_back(v.ToString());
    calls->push_back(c);
    if (during) during();
  }
};

class Query : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    for (const char* table : {"pl_CO_CA_SPDf", "CA_control", "GL_mvcontrol", "gl_ltdata1"})
      Exec(std::string("delete from ") + table);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    computer_ = ca::G().gGLService->ComputerName();
    table_ = ca::G().gGLService->InterfaceTableName();
    user_ = ca::G().gLogin->UserName();
  }

  // A ledger voucher of the module: `rows` entries of type 转 number `no` in `period`; `set`
  // changes its rows.
  void Voucher(const std::string& number, const std::string& kind, int no, int rows = 2, const std::string& set = "",
               int period = 3) {
    for (int i = 1; i <= rows; ++i)
      Exec("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, cbill, ccode, md, mc, "
           "coutsysname, ioutperiod, iyear, ioutyear, doutdate, doutbilldate, coutsign, coutno_id, coutid) values (" +
           std::to_string(period) + ", N'转', 2, " + std::to_string(no) + ", " + std::to_string(i) + ", '2026-0" +
           std::to_string(period) + "-15', N'demo', '140402', " + (i % 2 ? "100, 0" : "0, 100") + ", 'CA', " +
           std::to_string(period) + ", 2026, 2026, '2026-0" + std::to_string(period) + "-15', '2026-0" +
           std::to_string(period) + "-15', N'" + kind + "', N'" + number + "', 'B" + std::to_string(i) + "')");
    if (!set.empty())
      Exec("update GL_accvouch set " + set + " where coutno_id = N'" + number + "' and coutsign = N'" + kind + "'");
  }
  // A built line of the voucher.
  long Line(const std::string& number, double amount, const std::string& set = "") {
    const long id = AddLine(
        "cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cleddepid, cZwVoucherType, bbuild, bdel, "
        "copernum, cuser",
        "'7', N'结转本期发生人工费用', 1, " + std::to_string(amount) + ", N'人工', '140402', '500102', '05', N'转', 1, "
        "0, N'" + number + "', 'demo'");
    Exec("update pl_CO_CA_SPDf set cnum = '7' + convert(nvarchar(10), ID) where ID = " + std::to_string(id));
    if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
    return id;
  }

  std::shared_ptr<frmvodel> Open() {
    auto form = std::make_shared<frmvodel>();
    form->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.5; }});
    form->Load();
    if (form->gOpen) form->Show();
    return form;
  }
  // The ledger's window replaced by a recording one.
  void RecordWindows(std::function<void()> during = nullptr) {
    auto services = iface::Services();
    services.glVoucherService = [this, during] {
      auto w = std::make_shared<RecordingWindow>();
      w->calls = &calls_;
      w->during = during;
      return w;
    };
    iface::InstallServices(services);
  }
  static int RowOf(frmvodel& f, const std::string& number, const std::string& kind = "标准成本结转") {
    for (int r = 1; r < f.SGD1.Rows(); ++r)
      if (f.SGD1.TextMatrix(r, col::kNumber) == number && f.SGD1.TextMatrix(r, col::kKind) == kind) return r;
    return -1;
  }
  static void Select(frmvodel& f, int row) {
    f.SGD1.SetRow(row);
    f.SGD1_AfterClick();
  }
  static void Press(frmvodel& f, int index) { f.Toolbar3_ButtonClick(f.Toolbar3.Buttons(index)); }
  std::string Title() { return ca::GetText("Norv.ca.tekvar.frmvofin.01914"); }
  std::string Info(const std::string& key) { return "64 " + Title() + ": " + ca::GetText(key); }
  std::string Flags(const std::string& number, const std::string& kind = "标准成本结转") {
    std::string out;
    for (auto& r : Rows("select isnull(iflag, -1) from GL_accvouch where coutno_id = N'" + number +
                        "' and coutsign = N'" + kind + "' order by i_id"))
      out += (out.empty() ? "" : ",") + r;
    return out;
  }
  std::vector<std::string> InterfaceRows() {
    return Rows("select inid, coutno_id, coutid, coutsign, ccode, md, mc, isnull(cdept_id, '-'), "
                "isnull(citem_id, '-'), ioutperiod, cbill, csign from " + table_ + " order by inid");
  }

  std::string computer_, table_, user_;
  std::vector<RecordingWindow::Call> calls_;
};

// ---- the list ----------------------------------------------------------------------------------

TEST_F(Query, TheListShowsTheModulesVouchersOfThePeriodsWithTheirStatus) {
  Voucher("V1", "标准成本结转", 1);
  Voucher("V2", "标准成本结转", 2, 2, "ccashier = 'c'");
  Voucher("V3", "标准成本结转", 3, 2, "ccashier = 'c', ccheck = 'k'");
  Voucher("V4", "标准成本结转", 4, 2, "ccashier = 'c', ccheck = 'k', cbook = 'b'");
  Voucher("V5", "标准成本结转", 5, 2, "iflag = 1");
  Voucher("V6", "标准成本结转", 6, 2, "iflag = 2");
  Voucher("V7", "冲销凭证", 7, 2, "coutno_id = 'V4'");
  Voucher("V8", "标准成本结转", 8, 2, "", 2);
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(f->ListFills(), 1);
  const std::string posted = ca::GetText("Norv.ca.tekvar.frminitleft.01385");
  struct Case {
    const char* number;
    const char* kind;
    std::string status;
  } cases[] = {
      {"V1", "标准成本结转", ""},
      {"V2", "标准成本结转", ca::GetText("Norv.ca.tekvar.frmvodel.02876")},
      {"V3", "标准成本结转", ca::GetText("Norv.ca.tekvar.frmvodel.02877")},
      {"V4", "标准成本结转", posted},
      {"V6", "标准成本结转", ""},
      {"V4", "冲销凭证", ""},
  };
  ASSERT_EQ(f->SGD1.Rows(), 7);
  EXPECT_EQ(f->SGD1.Row(), 1);  // the first voucher selected
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + c.kind);
    const int row = RowOf(*f, c.number, c.kind);
    ASSERT_GT(row, 0);
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kStatus), c.status);
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kDate), "2026-3-15");
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kMaker), "demo");
    f->SGD1.SetRow(row);
    f->SGD1.SetCol(col::kKind);
    EXPECT_EQ(f->SGD1.CellForeColor() == 255, std::string(c.kind) == "冲销凭证");
  }
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, "V3"), col::kLedgerNo), "转-0003");
  EXPECT_EQ(RowOf(*f, "V5"), -1);  // deleted
  EXPECT_EQ(RowOf(*f, "V8"), -1);  // period 2 lies outside 3..3

  // Period 2 to 3 adds V8; a first period after the last empties the list.
  f->Combo1.SelectItem(1);
  EXPECT_GT(RowOf(*f, "V8"), 0);
  f->Combo1.SelectItem(5);
  EXPECT_EQ(f->SGD1.Rows(), 1);
  EXPECT_EQ(f->ListFills(), 3);
  // An empty list: a double click opens nothing.
  f->SGD1_DblClick();
  EXPECT_TRUE(Boxes().empty());
  f->Unload();
}

// A voucher whose ledger rows differ in their marks is listed once, marked as its most advanced
// row; the commands its row offers are those its status allows (no deletion that would refuse).
TEST_F(Query, AVoucherWhoseRowsDifferInTheirMarksIsListedOnce) {
  const std::string posted = ca::GetText("Norv.ca.tekvar.frminitleft.01385"),
                    checked = ca::GetText("Norv.ca.tekvar.frmvodel.02877"),
                    cashier = ca::GetText("Norv.ca.tekvar.frmvodel.02876");
  struct Case {
    const char* what;
    const char* set;  // on the voucher's three rows
    std::string status;
    bool edit, del, cx;
  } cases[] = {
      {"one row checked", "ccheck = case when inid = 2 then 'k' end", checked, false, false, false},
      {"one row signed by the cashier", "ccashier = case when inid = 3 then 'c' end", cashier, false, false, false},
      {"one row checked, another signed", "ccheck = case when inid = 1 then 'k' end, "
                                          "ccashier = case when inid = 2 then 'c' end", checked, false, false, false},
      {"one row posted, another checked", "cbook = case when inid = 1 then 'b' end, "
                                          "ccheck = case when inid = 3 then 'k' end", posted, false, false, true},
      {"a checked row voided", "ccheck = case when inid = 2 then 'k' end, iflag = case when inid = 2 then 1 end",
       "", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Voucher("V1", "标准成本结转", 1, 3);
    Exec(std::string("update GL_accvouch set ") + c.set + " where coutsysname = 'CA'");
    auto f = Open();
    ASSERT_EQ(f->SGD1.Rows(), 2);
    EXPECT_EQ(f->SGD1.TextMatrix(1, col::kNumber), "V1");
    EXPECT_EQ(f->SGD1.TextMatrix(1, col::kLedgerNo), "转-0001");
    EXPECT_EQ(f->SGD1.TextMatrix(1, col::kStatus), c.status);
    Select(*f, 1);
    EXPECT_EQ(f->Toolbar3.Buttons(col::kEdit).Visible(), c.edit);
    EXPECT_EQ(f->Toolbar3.Buttons(col::kDelete).Visible(), c.del);
    EXPECT_EQ(f->Toolbar3.Buttons(col::kReverse).Visible(), c.cx);
    f->Unload();
  }
}

TEST_F(Query, TheLoadWithoutAPortalObjectCompletesWithEmptyTags) {
  ca::G().gBusiness = com::Variant();
  Voucher("V1", "标准成本结转", 1);
  auto f = Open();
  EXPECT_TRUE(f->gOpen);
  EXPECT_EQ(f->SGD1.Rows(), 2);
  EXPECT_EQ(f->Toolbar3.Buttons(col::kPrint).Tag(), "");
  EXPECT_TRUE(Boxes().empty());
  f->Unload();
  EXPECT_TRUE(Rows("select * from CA_control").empty());
}

TEST_F(Query, ARowClickShowsTheCommandsOfItsStatus) {
  Voucher("V1", "标准成本结转", 1);
  Voucher("V2", "标准成本结转", 2, 2, "ccheck = 'k'");
  Voucher("V3", "标准成本结转", 3, 2, "ccashier = 'c'");
  Voucher("V4", "标准成本结转", 4, 2, "ccheck = 'k', cbook = 'b'");
  auto f = Open();
  struct Case {
    const char* what;
    int row;
    bool edit, del, cx;
  } cases[] = {
      {"open", RowOf(*f, "V1"), true, true, false},    {"checked", RowOf(*f, "V2"), false, false, false},
      {"cashier", RowOf(*f, "V3"), false, false, false}, {"posted", RowOf(*f, "V4"), false, false, true},
      {"header row", 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Select(*f, c.row);
    EXPECT_EQ(f->Toolbar3.Buttons(col::kEdit).Visible(), c.edit);
    EXPECT_EQ(f->Toolbar3.Buttons(col::kDelete).Visible(), c.del);
    EXPECT_EQ(f->Toolbar3.Buttons(col::kReverse).Visible(), c.cx);
    for (int i : {col::kEdit, col::kDelete, col::kReverse}) EXPECT_TRUE(f->Toolbar3.Buttons(i).Enabled());
  }
  EXPECT_FALSE(f->Toolbar3.Buttons(col::kExit).Visible());
  EXPECT_FALSE(f->Toolbar3.Buttons(col::kExit).Enabled());
  f->Unload();
}

// After the list is read again (refresh, another period range, the load itself) the commands shown
// follow the row the cursor is then on, not the row clicked before.
TEST_F(Query, TheCommandsFollowTheRowTheCursorIsOnAfterTheListIsReadAgain) {
  Voucher("V1", "标准成本结转", 1, 2, "doutdate = '2026-03-01'");  // open, listed first
  Voucher("V4", "标准成本结转", 4, 2, "ccheck = 'k', cbook = 'b'");
  Voucher("V3", "标准成本结转", 3, 2, "ccheck = 'k', doutdate = '2026-03-20'");  // listed last
  auto f = Open();
  auto shown = [&] {
    std::string out;
    for (int i : {col::kEdit, col::kDelete, col::kReverse})
      if (f->Toolbar3.Buttons(i).Visible()) out += (out.empty() ? "" : " ") + f->Toolbar3.Buttons(i).Key();
    return out;
  };
  ASSERT_EQ(RowOf(*f, "V1"), 1);
  ASSERT_EQ(RowOf(*f, "V3"), 3);
  EXPECT_EQ(shown(), "Edit delete1");
  struct Case {
    const char* what;
    std::function<void()> reload;
    int row;  // the cursor's row after it
    const char* shown;
  } cases[] = {
      {"refresh", [&] { Press(*f, col::kRefresh); }, 1, "Edit delete1"},
      {"refresh after the first voucher was posted",
       [&] {
         Exec("update GL_accvouch set cbook = 'b' where coutno_id = N'V1'");
         Press(*f, col::kRefresh);
       },
       1, "cx"},
      {"a period range without vouchers", [&] { f->ScriptSelect("Combo2", "1"); }, 0, ""},
      {"the period range back", [&] { f->ScriptSelect("Combo2", "3"); }, 1, "cx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clicked before: the checked voucher (none of the three), or the first one when the list
    // then empties; nothing on an empty list.
    if (f->SGD1.Rows() > 1) Select(*f, c.row == 0 ? 1 : RowOf(*f, "V3"));
    EXPECT_NE(shown(), c.shown);
    c.reload();
    EXPECT_EQ(f->SGD1.Row(), c.row);
    EXPECT_EQ(shown(), c.shown);
  }
  f->Unload();
}

TEST_F(Query, TheShortcutKeysRunTheirEnabledButtons) {
  Voucher("V1", "标准成本结转", 1);
  RecordWindows();
  auto f = Open();
  struct Case {
    const char* what;
    int key, shift;
    bool disable;
    long mode;  // the ledger window's mode the command reaches; -1 none
  } cases[] = {
      {"F3 finds", col::kKeyF3, 0, false, 2},
      {"Shift+F3 does nothing", col::kKeyF3, 1, false, -1},
      {"F8 edits with any shift", col::kKeyF8, 3, false, 2},
      {"F8 on a disabled button", col::kKeyF8, 0, true, -1},
      {"Ctrl+D deletes", col::kKeyD, col::kShiftCtrl, false, -1},
      {"Ctrl+Shift+D does nothing", col::kKeyD, 3, false, -1},
      {"Ctrl+P on a disabled button", col::kKeyP, col::kShiftCtrl, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.clear();
    const int index = c.key == col::kKeyF3 ? col::kFind : c.key == col::kKeyF8 ? col::kEdit
                      : c.key == col::kKeyD ? col::kDelete : col::kPrint;
    f->Toolbar3.Buttons(index).SetEnabled(!c.disable);
    int key = c.key;
    f->Form_KeyUp(key, c.shift);
    f->Toolbar3.Buttons(index).SetEnabled(true);
    if (c.mode < 0) {
      EXPECT_TRUE(calls_.empty());
    } else {
      ASSERT_EQ(calls_.size(), 1u);
      EXPECT_EQ(calls_[0].mode, c.mode);
    }
  }
  // Ctrl+D ran the deletion: the voucher is gone.
  EXPECT_EQ(Flags("V1"), "1,1");
  f->Unload();
}

// ---- the deletion ------------------------------------------------------------------------------

TEST_F(Query, TheDeletionsChecksRefuseInTheirOrder) {
  struct Case {
    const char* what;
    std::string set;        // on the voucher's rows after the list was filled
    std::string ltdata;     // a posting entry of the ledger
    std::string lockHolder; // another computer's edit lock on the voucher
    std::vector<std::string> boxes;
    bool reloaded;
  } cases[] = {
      {"gone meanwhile", "coutno_id = 'X'", "", "", {Info("Norv.ca.tekvar.frmvodel.02896")}, true},
      {"posted meanwhile shows no box", "", "", "", {}, true},
      {"the ledger refuses", "ccheck = 'k', ccashier = 'c'", "", "", {}, false},
      {"checked", "ccheck = 'k', ccashier = 'c' where inid = 2 and", "", "", {Info("Norv.ca.tekvar.frmvodel.02888")}, false},
      {"cashier", "ccashier = 'c' where inid = 2 and", "x", "", {Info("Norv.ca.tekvar.frmvodel.02890")}, false},
      {"entry posted", "", "x", "", {Info("Norv.ca.tekvar.frmvodel.02892")}, false},
      {"locked elsewhere", "", "", "WS-9", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Exec("delete from gl_ltdata1");
    Exec("delete from CA_control");
    Voucher("V1", "标准成本结转", 1);
    auto f = Open();
    ASSERT_EQ(f->SGD1.Rows(), 2);
    // A condition of the case's own stands before the module's.
    if (!c.set.empty())
      Exec("update GL_accvouch set " + c.set + (c.set.find(" where ") == std::string::npos ? " where" : "") +
           " coutsysname = 'CA'");
    if (std::string(c.what) == "posted meanwhile shows no box")
      f->SGD1.SetTextMatrix(1, col::kStatus, ca::GetText("Norv.ca.tekvar.frminitleft.01385"));
    if (!c.ltdata.empty()) Exec("insert into gl_ltdata1 (iperiod, isignseq, ino_id, cMaster) values (3, 2, 1, 'm')");
    if (!c.lockHolder.empty())
      Exec("insert into CA_control (csource, cID, cuser, ccomputer, cauth) values ('edit', N'V1标准成本结转', 'other', '" +
           c.lockHolder + "', '1')");
    Boxes();
    const int fills = f->ListFills();
    Press(*f, col::kDelete);
    auto boxes = Boxes();
    if (std::string(c.what) == "the ledger refuses") {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "0 : 凭证 转-1（第 3 期）已审核或已签字，不能修改。");
    } else if (!c.lockHolder.empty()) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].rfind("64 " + Title() + ": ", 0), 0u) << boxes[0];
      EXPECT_NE(boxes[0].find("other"), std::string::npos) << boxes[0];
    } else {
      EXPECT_EQ(boxes, c.boxes);
    }
    EXPECT_EQ(f->ListFills(), fills + (c.reloaded ? 1 : 0));
    EXPECT_EQ(Scalar("select count(*) from GL_accvouch where iflag = 1"), "0");
    EXPECT_EQ(Rows("select cuser from CA_control").size(), c.lockHolder.empty() ? 0u : 1u);
    f->Unload();
  }
}

// With every ledger row of the voucher at iflag 2 no row names a posting entry: the check passes.
TEST_F(Query, AVoucherWhoseRowsAllHaveFlag2PassesThePostedEntryCheck) {
  Voucher("V1", "标准成本结转", 1, 2, "iflag = 2");
  Exec("insert into gl_ltdata1 (iperiod, isignseq, ino_id, cMaster) values (3, 2, 1, 'm')");
  auto f = Open();
  Press(*f, col::kDelete);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Flags("V1"), "1,1");
  f->Unload();
}

TEST_F(Query, TheDeletionVoidsTheRowsAndFreesTheLinesIntoTheLoginPeriod) {
  Voucher("V1", "标准成本结转", 1, 3);
  Voucher("V2", "标准成本结转", 2);
  Voucher("V2", "冲销凭证", 3);
  const long a = Line("V1", 100), b = Line("V1", 200, "iPeriod = 2, cType = N'结转产品入库差异'");
  const long kept = Line("V2", 300);
  auto f = Open();
  Select(*f, RowOf(*f, "V1"));
  Press(*f, col::kDelete);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Flags("V1"), "1,1,1");
  EXPECT_TRUE(Rows("select * from GL_mvcontrol").empty());
  EXPECT_TRUE(Rows("select * from CA_control").empty());
  for (long id : {a, b})
    EXPECT_EQ(Scalar("select isnull(cuser, '-') + '|' + isnull(copernum, 'NULL') + '|' + convert(nvarchar(5), iPeriod) + "
                     "'|' + convert(nvarchar(5), bbuild) from pl_CO_CA_SPDf where ID = " + std::to_string(id)),
              "|NULL|3|0");
  EXPECT_EQ(RowOf(*f, "V1"), -1);

  // The reversal voucher of V2 goes; V2's lines stay built on it.
  Select(*f, RowOf(*f, "V2", "冲销凭证"));
  Press(*f, col::kDelete);
  EXPECT_EQ(Flags("V2", "冲销凭证"), "1,1");
  EXPECT_EQ(Flags("V2"), "-1,-1");
  EXPECT_EQ(Scalar("select copernum + '|' + convert(nvarchar(5), bbuild) from pl_CO_CA_SPDf where ID = " +
                   std::to_string(kept)),
            "V2|1");
  f->Unload();
}

TEST_F(Query, TheDeletionHoldsTheVouchersEditLockUntilItsTransactionEnds) {
  Voucher("V1", "标准成本结转", 1, 3);
  Line("V1", 100);
  // The module's lock row (number then kind) stands while the last statement of the transaction
  // runs; the ledger's lock rows come and go inside it.
  std::vector<std::string> locks, ledgerLocks;
  std::set<std::string> voided;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.rfind("UPDATE GL_accvouch SET iflag = 1", 0) == 0) voided.insert(e.original);
    if (e.original.rfind("UPDATE pl_CO_CA_SPDf", 0) == 0) locks = Rows("select csource + '|' + cID from CA_control");
  });
  auto f = Open();
  Press(*f, col::kDelete);
  db::SetTrace(nullptr);
  EXPECT_EQ(voided.size(), 3u);
  EXPECT_EQ(locks, std::vector<std::string>{"edit|V1标准成本结转"});
  EXPECT_TRUE(Rows("select * from CA_control").empty());
  EXPECT_TRUE(Rows("select * from GL_mvcontrol").empty());
  f->Unload();
}

TEST_F(Query, ALedgerLockRowThatIsNotWrittenOrRemovedStopsTheDeletion) {
  struct Case {
    const char* what;
    const char* trigger;
    const char* warning;
  } cases[] = {
      {"insert affects no row", "CREATE TRIGGER t BEFORE INSERT ON GL_mvcontrol BEGIN SELECT RAISE(IGNORE); END",
       "凭证锁失败，可能此凭证正在被其他人做锁操作。"},
      {"delete affects no row", "CREATE TRIGGER t BEFORE DELETE ON GL_mvcontrol BEGIN SELECT RAISE(IGNORE); END",
       "凭证解锁失败，可能此凭证正在被其他人做解锁操作。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Exec("delete from pl_CO_CA_SPDf");
    Voucher("V1", "标准成本结转", 1, 3);
    const long line = Line("V1", 100);
    {
      db::Connection conn;
      conn.Open(server::ConnectionString(dir_));
      conn.Run("DROP TRIGGER IF EXISTS t", {});
      conn.Run(c.trigger, {});
    }
    auto f = Open();
    Boxes();
    const int fills = f->ListFills();
    Press(*f, col::kDelete);
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("48 : ") + c.warning});
    EXPECT_EQ(Flags("V1"), "-1,-1,-1");
    EXPECT_EQ(Scalar("select convert(nvarchar(5), bbuild) from pl_CO_CA_SPDf where ID = " + std::to_string(line)), "1");
    EXPECT_TRUE(Rows("select * from GL_mvcontrol").empty());
    EXPECT_TRUE(Rows("select * from CA_control").empty());
    EXPECT_EQ(f->ListFills(), fills);
    f->Unload();
  }
}

TEST_F(Query, AFailureWhileVoidingTheSecondRowLeavesEverythingAsBefore) {
  Voucher("V1", "标准成本结转", 1, 3);
  const long line = Line("V1", 100);
  auto f = Open();
  Boxes();
  const int fills = f->ListFills();
  db::AddFault(db::Fault("UPDATE GL_accvouch SET iflag = 1", 2));
  Press(*f, col::kDelete);
  auto boxes = Boxes();
  // The refusal box of the other commands: the database refused, nothing was kept, what to do.
  EXPECT_EQ(boxes, std::vector<std::string>{"48 " + Title() + ": " +
                                            ca::GetText("Norv.ca.tekvar.handle.dbrefused", "Injected fault")});
  EXPECT_EQ(Flags("V1"), "-1,-1,-1");
  EXPECT_EQ(Scalar("select copernum + '|' + convert(nvarchar(5), bbuild) from pl_CO_CA_SPDf where ID = " +
                   std::to_string(line)),
            "V1|1");
  EXPECT_TRUE(Rows("select * from GL_mvcontrol").empty());
  EXPECT_TRUE(Rows("select * from CA_control").empty());
  EXPECT_EQ(f->ListFills(), fills);
  f->Unload();
}

// Another session changes what the deletion's checks passed, after them and before the deletion
// writes: the ledger checks, signs or posts the voucher, posts its entry or opens it, or the month
// its lines go back to is closed for costing. The deletion reads each again under its write lock
// and refuses in words, naming what changed: nothing voided, the lines still built on the voucher,
// no lock of its own left.
TEST_F(Query, ADeletionRefusesWhatAnotherSessionChangedAfterItsChecks) {
  const struct {
    const char* what;
    const char* change;
    std::string why;
  } cases[] = {
      {"checked", "update GL_accvouch set ccheck = 'k' where coutsysname = 'CA'",
       ca::GetText("Norv.ca.tekvar.frmvodel.02888")},
      {"signed by the cashier", "update GL_accvouch set ccashier = 'c' where coutsysname = 'CA'",
       ca::GetText("Norv.ca.tekvar.frmvodel.02890")},
      {"posted", "update GL_accvouch set cbook = 'b' where coutsysname = 'CA'",
       ca::GetText("Norv.ca.tekvar.frmvodel.02892")},
      {"its entry posted", "insert into gl_ltdata1 (iperiod, isignseq, ino_id, cMaster) values (3, 2, 1, 'm')",
       ca::GetText("Norv.ca.tekvar.frmvodel.02892")},
      {"opened in the ledger",
       "insert into GL_mvcontrol (cauth, cmachine, csign, cuser, ino_id, iperiod) values ('GL0201', 'WS-9', N'转', "
       "'other', 1, 3)",
       ca::GetText("Norv.ca.tekvar.frmvodel.ledgerInUse", "other", "WS-9")},
      {"the login month closed", "update gl_mend set bflag_ca = 1 where iperiod = 3",
       ca::GetText("Norv.ca.tekvar.frmvodel.linesMonthClosed", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"pl_CO_CA_SPDf", "CA_control", "GL_mvcontrol", "gl_ltdata1"})
      Exec(std::string("delete from ") + table);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Exec("update gl_mend set bflag_ca = 0");
    Voucher("V1", "标准成本结转", 1);
    const long line = Line("V1", 100);
    auto f = Open();
    Boxes();
    // The other session's change as the deletion reads the voucher's rows, its last read before
    // it writes.
    bool changed = false;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (changed || e.original.find("and  coutsign =N'") == std::string::npos) return;
      changed = true;
      Exec(c.change);
    });
    Press(*f, col::kDelete);
    db::SetTrace(nullptr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvodel.changedMeanwhile", "转-0001", c.why)});
    EXPECT_EQ(Flags("V1"), "-1,-1");
    EXPECT_EQ(Scalar("select copernum + '|' + convert(nvarchar(5), bbuild) + '|' + convert(nvarchar(5), iPeriod) from "
                     "pl_CO_CA_SPDf where ID = " + std::to_string(line)),
              "V1|1|1");
    EXPECT_TRUE(Rows("select * from CA_control").empty());
    EXPECT_EQ(Rows("select cuser from GL_mvcontrol"),
              std::string(c.what) == "opened in the ledger" ? std::vector<std::string>{"other"} : std::vector<std::string>{});
    f->Unload();
  }
}

// ---- the reversal ------------------------------------------------------------------------------

TEST_F(Query, TheReversalWritesADebitAndACreditRowPerLine) {
  Voucher("V1", "标准成本结转", 1, 4, "cbook = 'b'");
  Line("V1", 100);
  Line("V1", 250.5, "cbordepid = '06', cboriteid = 'I1'");
  RecordWindows();
  auto f = Open();
  Select(*f, RowOf(*f, "V1"));
  Press(*f, col::kReverse);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].mode, 0);
  const std::string n1 = Scalar("select cnum from pl_CO_CA_SPDf where iamo = 100");
  const std::string n2 = Scalar("select cnum from pl_CO_CA_SPDf where iamo = 250.5");
  EXPECT_EQ(InterfaceRows(), (std::vector<std::string>{
                                 "1|V1|B" + n1 + "|冲销凭证|140402|-100|0|-|-|3|" + user_ + "|转",
                                 "2|V1|L" + n1 + "|冲销凭证|500102|0|-100|05|-|3|" + user_ + "|转",
                                 "3|V1|B" + n2 + "|冲销凭证|140402|-250.5|0|06|I1|3|" + user_ + "|转",
                                 "4|V1|L" + n2 + "|冲销凭证|500102|0|-250.5|05|-|3|" + user_ + "|转",
                             }));
  EXPECT_TRUE(Rows("select * from CA_control").empty());
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where cbordepart is not null or cleddepart is not null"), "0");
  f->Unload();
}

TEST_F(Query, TheMergeAddsEqualSidesAndKeepsOthersApart) {
  // Two ledger rows for three lines: the voucher was merged, so the reversal merges too.
  Voucher("V1", "标准成本结转", 1, 2, "cbook = 'b'");
  const long a = Line("V1", 100.004);
  const long b = Line("V1", 50.006);
  const long c = Line("V1", 30, "cboriteclsid = '01', cboriteid = 'I1', cleddepid = '06'");
  RecordWindows();
  auto f = Open();
  Select(*f, RowOf(*f, "V1"));
  Press(*f, col::kReverse);
  EXPECT_TRUE(Boxes().empty());
  const std::string na = Scalar("select cnum from pl_CO_CA_SPDf where ID = " + std::to_string(a));
  const std::string nc = Scalar("select cnum from pl_CO_CA_SPDf where ID = " + std::to_string(c));
  // -100.00 + -50.01 on both sides of a and b; c's debit has an item class and its credit another
  // department: rows of their own.
  EXPECT_EQ(InterfaceRows(), (std::vector<std::string>{
                                 "1|V1|B" + na + "|冲销凭证|140402|-150.01|0|-|-|3|" + user_ + "|转",
                                 "2|V1|L" + na + "|冲销凭证|500102|0|-150.01|05|-|3|" + user_ + "|转",
                                 "3|V1|B" + nc + "|冲销凭证|140402|-30|0|-|I1|3|" + user_ + "|转",
                                 "4|V1|L" + nc + "|冲销凭证|500102|0|-30|06|-|3|" + user_ + "|转",
                             }));
  EXPECT_EQ(Scalar("select isnull(cbordepart, '-') + '|' + isnull(cleddepart, '-') from pl_CO_CA_SPDf where ID = " +
                   std::to_string(b)),
            "B" + na + "|L" + na);
  EXPECT_EQ(Scalar("select isnull(cbordepart, '-') + '|' + isnull(cleddepart, '-') from pl_CO_CA_SPDf where ID = " +
                   std::to_string(c)),
            "-|-");
  f->Unload();
}

TEST_F(Query, TheReversalsChecksAndRefusals) {
  struct Case {
    const char* what;
    std::vector<double> amounts;  // the voucher's lines
    bool secondKind;               // the number carries a reversal voucher already
    bool lockedElsewhere;
    size_t boxes02901;
    bool written;
  } cases[] = {
      {"no lines", {}, false, false, 0, false},
      {"two kinds", {100}, true, false, 0, false},
      {"all negative", {-1, -2}, false, false, 2, false},
      {"leading negative", {-1, 5, -3}, false, false, 1, true},
      {"first non-negative", {0, -3}, false, false, 0, true},
      {"locked elsewhere", {100}, false, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from CA_control");
    // Another window's voucher stays, a reversal written or not; what an earlier reversal of V1
    // left goes when a reversal is written.
    Exec("delete from " + table_);
    Exec("insert into " + table_ + " (coutno_id, coutsysname, inid) values ('OTHER', 'CA', 1)");
    Exec("insert into " + table_ + " (coutno_id, coutsysname, coutsign, inid) values ('V1', 'CA', N'冲销凭证', 1)");
    // As many ledger rows as the lines give: no merge.
    Voucher("V1", "标准成本结转", 1, std::max<int>(2, 2 * static_cast<int>(c.amounts.size())), "cbook = 'b'");
    if (c.secondKind) Voucher("V1", "冲销凭证", 2);
    for (double a : c.amounts) Line("V1", a);
    if (c.lockedElsewhere)
      Exec("insert into CA_control (csource, cID, cuser, ccomputer, cauth) values ('edit', N'V1标准成本结转', 'other', "
           "'WS-9', '1')");
    calls_.clear();
    RecordWindows();
    auto f = Open();
    Select(*f, RowOf(*f, "V1"));
    Boxes();
    const int fills = f->ListFills();
    Press(*f, col::kReverse);
    auto boxes = Boxes();
    size_t negative = 0;
    for (auto& b : boxes) negative += b == Info("Norv.ca.tekvar.frmvodel.02901");
    EXPECT_EQ(negative, c.boxes02901);
    if (c.secondKind) {
      EXPECT_EQ(boxes, std::vector<std::string>{Info("Norv.ca.tekvar.frmvodel.02904")});
    }
    if (c.lockedElsewhere) {
      EXPECT_EQ(boxes.size(), 1u);
    }
    ASSERT_EQ(calls_.size(), c.written ? 1u : 0u);
    // The window is shown the reversal alone.
    if (c.written) {
      EXPECT_EQ(calls_[0].args, (std::vector<std::string>{"CA", "CA0603", "V1"}));
    }
    EXPECT_EQ(Scalar("select count(*) from " + table_ + " where coutno_id = 'OTHER'"), "1");
    EXPECT_EQ(Scalar("select count(*) from " + table_ + " where coutno_id = 'V1'"),
              std::to_string(c.written ? 2 * c.amounts.size() : 1));
    EXPECT_EQ(f->ListFills(), fills + (c.secondKind ? 0 : 1));
    f->Unload();
  }
}

// Another session changes what the reversal's checks passed, after them and before it writes: the
// ledger takes the voucher's posting back or opens it, or another user reverses it. The reversal
// reads each again under its write lock and refuses in words, naming what changed: no row in the
// interface table, no window, no lock left.
TEST_F(Query, AReversalRefusesWhatAnotherSessionChangedAfterItsChecks) {
  const struct {
    const char* what;
    std::function<void(Query&)> change;
    std::string why;
  } cases[] = {
      {"its posting taken back", [](Query& t) { t.Exec("update GL_accvouch set cbook = NULL where coutsysname = 'CA'"); },
       ca::GetText("Norv.ca.tekvar.frmvodel.notposted")},
      {"opened in the ledger",
       [](Query& t) {
         t.Exec("insert into GL_mvcontrol (cauth, cmachine, csign, cuser, ino_id, iperiod) values ('GL0201', 'WS-9', "
                "N'转', 'other', 1, 3)");
       },
       ca::GetText("Norv.ca.tekvar.frmvodel.ledgerInUse", "other", "WS-9")},
      {"reversed by another user", [](Query& t) { t.Voucher("V1", "冲销凭证", 2); },
       ca::GetText("Norv.ca.tekvar.frmvodel.02904")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"pl_CO_CA_SPDf", "CA_control", "GL_mvcontrol"}) Exec(std::string("delete from ") + table);
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    Exec("delete from " + table_);
    Voucher("V1", "标准成本结转", 1, 2, "cbook = 'b'");
    Line("V1", 100);
    calls_.clear();
    RecordWindows();
    auto f = Open();
    Select(*f, RowOf(*f, "V1"));
    Boxes();
    // The other session's change as the reversal reads the voucher's rows, its last read before
    // its lock and its transaction.
    bool changed = false;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (changed || e.original.find("and not (coutsign=N'冲销凭证')") == std::string::npos) return;
      changed = true;
      c.change(*this);
    });
    Press(*f, col::kReverse);
    db::SetTrace(nullptr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvodel.changedMeanwhile", "转-0001", c.why)});
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Scalar("select count(*) from " + table_), "0");
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where cbordepart is not null or cleddepart is not null"), "0");
    EXPECT_TRUE(Rows("select * from CA_control").empty());
    f->Unload();
  }
}

TEST_F(Query, AFailedReversalWritesNothing) {
  Voucher("V1", "标准成本结转", 1, 2, "cbook = 'b'");
  for (int i = 0; i < 4; ++i) Line("V1", 10 + i);
  Exec("delete from " + table_);
  Exec("insert into " + table_ + " (coutno_id, coutsysname, inid) values ('OTHER', 'CA', 1)");
  RecordWindows();
  auto f = Open();
  Select(*f, RowOf(*f, "V1"));
  Boxes();
  // Merge mode: the fourth row written fails, after a merge mark may have been written.
  db::AddFault(db::Fault("insert into", 3));
  Press(*f, col::kReverse);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("48 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.handle.dbrefused", "Injected fault"), 0), 0u);
  EXPECT_EQ(boxes[1], "64 " + ca::GetText("Norv.ca.tekvar.frmbackground.00707") + ": " +
                          ca::GetText("Norv.ca.tekvar.frmvodel.02882"));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Rows("select coutno_id from " + table_), std::vector<std::string>{"OTHER"});
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where cbordepart is not null or cleddepart is not null"), "0");
  EXPECT_TRUE(Rows("select * from CA_control").empty());
  f->Unload();
}

TEST_F(Query, AMergeThatFailsIsReportedAsTheMergesErrorAndWritesNothing) {
  Voucher("V1", "标准成本结转", 1, 2, "cbook = 'b'");
  Line("V1", 10);
  Line("V1", 20);
  RecordWindows();
  auto f = Open();
  Select(*f, RowOf(*f, "V1"));
  Boxes();
  db::AddFault(db::Fault("update " + table_, 1));
  Press(*f, col::kReverse);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].rfind("48 " + ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " + ca::GetText("Norv.ca.tekvar.handle.dbrefused", "Injected fault"), 0), 0u);
  EXPECT_EQ(boxes[1], "48 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmoff.01703"));
  EXPECT_EQ(Scalar("select count(*) from " + table_), "0");
  f->Unload();
}

// ---- the other commands ------------------------------------------------------------------------

TEST_F(Query, EditHoldsTheVouchersLockWhileTheLedgersWindowIsOpen) {
  Voucher("V1", "标准成本结转", 1);
  std::vector<std::string> during;
  RecordWindows([&] { during = Rows("select csource + '|' + cID from CA_control"); });
  auto f = Open();
  Select(*f, 1);
  const int fills = f->ListFills();
  Press(*f, col::kEdit);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].mode, 2);
  EXPECT_EQ(calls_[0].args, (std::vector<std::string>{"CA", "CA0603", "CN", "CA", "3", "标准成本结转", "V1"}));
  EXPECT_EQ(during, std::vector<std::string>{"edit|V1标准成本结转"});
  EXPECT_TRUE(Rows("select * from CA_control").empty());
  EXPECT_EQ(f->ListFills(), fills + 1);

  // A voucher the ledger refuses: its message, no reload, no window.
  Exec("update GL_accvouch set ccheck = 'k' where coutno_id = 'V1'");
  Boxes();
  Press(*f, col::kEdit);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(f->ListFills(), fills + 1);
  f->Unload();
}

TEST_F(Query, FindVouchAndTheIdleButtonsPassWhatTheyShould) {
  Voucher("V1", "标准成本结转", 1, 2, "cbook = 'b'");
  RecordWindows();
  auto f = Open();
  const int fills = f->ListFills();
  Press(*f, col::kFind);
  Press(*f, col::kVouch);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].mode, 2);
  EXPECT_EQ(calls_[0].args, (std::vector<std::string>{"CA", "CA0603", "CN"}));
  EXPECT_EQ(calls_[1].mode, 3);
  EXPECT_EQ(calls_[1].args, (std::vector<std::string>{"CA", "CA0603", "CN", "CA", "3", "标准成本结转", "V1"}));
  EXPECT_EQ(f->ListFills(), fills + 1);  // vouch reloads, Find does not
  for (int index : {1, 5, 7, 12, 15, 0, 18}) {
    SCOPED_TRACE(index);
    f->Toolbar3_ButtonClick(f->Toolbar3.Buttons(index == 0 || index == 18 ? 1 : index));
  }
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_EQ(f->ListFills(), fills + 1);
  EXPECT_TRUE(Boxes().empty());
  // Help sends the help key to the window.
  Press(*f, col::kHelp);
  EXPECT_EQ(ui::Interactions().SentKeys(), std::vector<std::string>{"{f1}"});
  f->Unload();
}

// A command with nothing to act on says so: on an empty list every command on a voucher (and
// printing it); the reversal of a voucher not posted yet, which is deleted instead.
TEST_F(Query, ACommandWithNothingToActOnSaysSo) {
  RecordWindows();
  auto f = Open();
  ASSERT_EQ(f->SGD1.Rows(), 1);
  const std::string noData = "64 提示: " + ca::GetText("Norv.ca.tekvar.portal.nodata");
  Boxes();
  for (int index : {col::kPrint, col::kPreview, col::kToFile, col::kFind, col::kEdit, col::kDelete, col::kReverse,
                    col::kLines, col::kVouch}) {
    SCOPED_TRACE(index);
    Press(*f, index);
    EXPECT_EQ(Boxes(), std::vector<std::string>{noData});
  }
  EXPECT_TRUE(calls_.empty());
  f->Unload();
  Voucher("V1", "标准成本结转", 1, 2);
  Line("V1", 100);
  f = Open();
  Select(*f, RowOf(*f, "V1"));
  Boxes();
  Press(*f, col::kReverse);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 提示: " + ca::GetText("Norv.ca.tekvar.frmvodel.notposted")});
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Scalar("select count(*) from " + table_), "0");
  f->Unload();
}

TEST_F(Query, LinesOpenOnlyForAVoucherOfTheLoginMonth) {
  Voucher("V1", "标准成本结转", 1);
  Line("V1", 100);
  std::vector<std::string> opened;
  ca::ScopedRegistry scoped;
  ca::Registry().services.showVoFin = [&](const std::string& n) { opened.push_back(n); };
  auto f = Open();
  struct Case {
    const char* date;
    bool opens;
  } cases[] = {{"2026-3-15", true}, {"2026-2-15", false}, {"2026-12-1", false}, {"2026-13-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    opened.clear();
    Boxes();
    f->SGD1.SetTextMatrix(1, col::kDate, c.date);
    f->SGD1_DblClick();
    if (c.opens) {
      EXPECT_EQ(opened, std::vector<std::string>{"V1"});
      EXPECT_TRUE(Boxes().empty());
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(Boxes(), std::vector<std::string>{"64 凭证查询: 系统目前不支持跨月查询凭证"});
    }
  }
  f->Unload();
}

}  // namespace
}  // namespace vouchers_test
