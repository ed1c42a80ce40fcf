// Every filter field of every function that opens a filter window, with each of its values, on
// the demo company: the function opens and lists the rows the value means (counted here from the
// rule, on the tables), or the window refuses the value with a message in the login's language and
// the function opens nothing. No value may reach the database as text it cannot run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "common/textutil.h"
#include "core/registry.h"
#include "costinput/costinputframe.h"
#include "formservice/components/pageable.h"
#include "opening/frminvstdif.h"
#include "opening/frmstcostinit.h"
#include "stdcost/versions/frmmutirpt.h"
#include "vouchers/generation/frmvocre.h"
#include "support/language_scan.h"

namespace portal_test {
namespace {

using V = com::Variant;
using Values = std::vector<std::pair<std::string, V>>;

V Range(const char* lo, const char* hi) { return V::Array({V(lo), V(hi)}); }

// Planted pending voucher lines of periods 1 to 3 (the login's is 3): kinds, and lines with both
// accounts, without the credit or without the debit account.
const char* const kPendingLines =
    "insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, "
    "cDeptID, bbuild, bdel, cuser) values "
    "('P1', N'结转本期发生人工费用', 3, 100, N'L', N'转', '140402', '500102', '05', 0, 0, ''),"
    "('P2', N'结转本期发生人工费用', 3, 200, N'L', N'转', '140402', '', '05', 0, 0, ''),"
    "('P3', N'结转产品入库差异', 3, 300, N'R', N'转', NULL, '500102', '05', 0, 0, ''),"
    "('P4', N'结转本期发生制造费用', 2, 400, N'O', N'转', '140402', '500102', '06', 0, 0, ''),"
    "('P5', N'结转存货更新差异', 1, 500, N'U', N'转', '140402', NULL, '06', 0, 0, ''),"
    "('P6', N'结转产品入库差异', 3, 600, N'R', N'转', '140402', '500102', '06', 0, 0, '')";

class FilterFunctions : public language_scan::WindowsFixture {
 public:
  void Start(const std::string& language = "zh-CN") {
    StartIn(language, host_test::Day(2026, 3, 15));
    // A filter nobody answered closes as cancelled (a refused value is not confirmed again);
    // a modal dialog is closed.
    ui::Interactions().SetAsker([](const ui::InteractionLog::Question& q) {
      if (q.kind == "modal") ui::Interactions().QueueModal(q.target, [](ui::Form& f) { f.Close(); });
    });
    Exec(kPendingLines);
  }

  template <class F>
  F* Loaded() {
    F* found = nullptr;
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<F*>(f)) found = form;
    return found;
  }
  long Count(const std::string& sql) { return std::stol(Value(sql)); }
  void CloseAll() {
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
  }
};

// Rows of a grid below its fixed row with a text in column `col`.
long FilledRows(const ui::FlexGrid& grid, int col) {
  long n = 0;
  for (int r = 1; r < grid.Rows(); ++r)
    if (!ca::text::Trim(grid.TextMatrix(r, col)).empty()) ++n;
  return n;
}

// The rows a configured window's pageable holds.
long PagedRows(const ui::PageControl& page) {
  auto pageable = std::dynamic_pointer_cast<ca::Pageable>(page.Pageable());
  return pageable ? pageable->GetPager()->RecordCount() : -1;
}

// How a function is opened and what it lists: `open` runs it once its filter answer is queued,
// `listed` reads the window it opened (-1: none), `count` counts the rows a rule means ("{}").
struct Function {
  const char* code;
  const char* filter;
  std::function<void(FilterFunctions&)> open;
  std::function<long(FilterFunctions&)> listed;
  std::string count;
};

void RunMenu(FilterFunctions&, const char* code) { ca::Registry().FindFunction(code)->run(code); }

long CostInputRows(FilterFunctions& t) {
  if (auto* f = t.Loaded<ca::ListDetailForm>()) return PagedRows(f->PageCO);
  if (auto* f = t.Loaded<ca::CostInputForm>()) return PagedRows(f->pageCtrl);
  return -1;
}

// The batch-map lines of departments the login has a right on.
const std::string kRightLines =
    "select count(*) from ca_batchmap B where B.cDeptID in (select cDepCode from CA_ManuDepts) and ";

const std::vector<Function>& Functions() {
  static const std::vector<Function> functions = {
      {"CA0618", "",
       [](FilterFunctions& t) { RunMenu(t, "CA0618"); },
       [](FilterFunctions& t) {
         auto* f = t.Loaded<ca::frmvocre>();
         return f ? FilledRows(f->SGD1, ca::vocre::kId) : -1;
       },
       "select count(*) from pl_CO_CA_SPDf where bbuild = 0 and iamo <> 0 and iPeriod <= 3 and {}"},
      {"CA0620", "[__]C4CC0569-0F71-42A8-94AD-2CC8417A13F0",
       [](FilterFunctions& t) {
         // The list opens with every variance; its filter command narrows it.
         ui::Scripted answer;
         ui::Interactions().Take("filter", "[__]C4CC0569-0F71-42A8-94AD-2CC8417A13F0", answer);
         RunMenu(t, "CA0620");
         ui::Interactions().Queue(answer);
         if (auto* f = t.Loaded<ca::FrmInvStDif>()) f->CTBCtrl1_ButtonKey(0, "filter");
       },
       [](FilterFunctions& t) {
         auto* f = t.Loaded<ca::FrmInvStDif>();
         return f ? FilledRows(f->SuperGridVouch, 3) : -1;
       },
       "select count(*) from pl_CO_CoVerStDif P inner join v_bas_inventory I on I.InvCode = P.cInvCode where {}"},
      {"CA0621", "ED[__]StructedQuery",
       [](FilterFunctions& t) { RunMenu(t, "CA0621"); },
       [](FilterFunctions& t) { return t.Loaded<ca::FrmMutiRpt>() ? 1L : -1L; },
       // Opens on the first costed product the rule finds.
       "select case when count(*) > 0 then 1 else -1 end from bas_part B inner join inventory I on B.invCode = I.cInvCode inner join "
       "pl_co_bom_parent P on P.parentid = B.partid where I.bBomMain = '1' and {}"},
      {"CA0155", "CA[__]ca_query_initleft",
       [](FilterFunctions& t) { RunMenu(t, "CA0155"); },
       [](FilterFunctions& t) {
         auto* f = t.Loaded<ca::FrmStCostInit>();
         return f ? FilledRows(f->SuperGridVouch, 1) : -1;
       },
       // The opening heads of the cost objects whose batch-map line the rule keeps.
       "select count(*) from pl_CO_CalResult C inner join ca_batchmap B on B.iRealCOID = C.iRealCOID inner join "
       "inventory I on I.cInvCode = B.InvCode where C.iPeriod = 0 and C.vouchtype = 0 and {}"},
      // Each outsourced cost object of the rule with its stored costs (one without shows a cost of 0).
      {"CA0391", "CA[__]ca_query_ca0391", [](FilterFunctions& t) { RunMenu(t, "CA0391"); }, CostInputRows,
       "select count(*) from pl_CO_OMCOReal A left join pl_CO_OmCost C on C.iRealCOID = A.iRealCOID and "
       "C.iPeriod = A.iPeriod where {}"},
      {"CA0115", "CA[__]ca_query_OmCaObj", [](FilterFunctions& t) { RunMenu(t, "CA0115"); }, CostInputRows,
       "select count(*) from pl_CO_OMCOReal A where {}"},
      {"CA0390", "CA[__]pl_query_mabsw", [](FilterFunctions& t) { RunMenu(t, "CA0390"); }, CostInputRows,
       "select count(*) from pl_CO_OMCOReal A where {}"},
      {"CA0311", "CA[__]ca_query_ed0311", [](FilterFunctions& t) { RunMenu(t, "CA0311"); }, CostInputRows,
       kRightLines + "{}"},
      {"CA0314", "CA[__]ca_query_ed0314", [](FilterFunctions& t) { RunMenu(t, "CA0314"); }, CostInputRows,
       kRightLines + "{}"},
  };
  return functions;
}

const Function& FunctionOf(const std::string& code) {
  for (const auto& f : Functions())
    if (f.code == code) return f;
  throw std::runtime_error("no function " + code);
}

struct Case {
  const char* code;
  Values values;
  // The condition the values mean over the function's counted rows.
  std::string rule;
  // Told instead (the function opens nothing): the message's key and its arguments, "@key" for a
  // text of the login's language.
  const char* refusal = nullptr;
  std::vector<std::string> args = {};
};

const char* const kPiece = "按计件工资分配";
const char* const kHours = "按工时分配";

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      // The voucher lines: every kind (8 all), the lines shown, the periods.
      {"CA0618", {{"T1.ywType", V("8")}}, "iPeriod = 3"},
      {"CA0618", {{"T1.ywType", V("")}, {"iShowType", V("1")}, {"iperiod", Range("1", "1")}},
       "iPeriod = 1 and (isnull(cledsjtid, '') = '' or isnull(cborsjtid, '') = '')"},
      {"CA0618", {{"T1.ywType", V("")}, {"iShowType", V("2")}, {"iperiod", Range("1", "1")}}, "iPeriod = 1"},
      {"CA0618", {{"iShowType", V("1")}}, "iPeriod = 3 and (cledsjtid is null or cledsjtid = '' or cborsjtid is null or cborsjtid = '')"},
      {"CA0618", {{"iShowType", V("2")}}, "iPeriod = 3"},
      {"CA0618", {{"iShowType", V("1")}, {"iperiod", Range("1", "3")}},
       "(cledsjtid is null or cledsjtid = '' or cborsjtid is null or cborsjtid = '')"},
      {"CA0618", {{"iperiod", Range("", "")}}, "iPeriod = 3"},
      {"CA0618", {{"iperiod", Range("2", "")}}, "iPeriod >= 2"},
      {"CA0618", {{"iperiod", Range("", "2")}}, "iPeriod <= 2"},
      {"CA0618", {{"iperiod", Range("2", "2")}}, "iPeriod = 2"},
      {"CA0618", {{"iperiod", Range("3", "1")}}, "", "Norv.ca.filter.Reversed", {"@String.Norv.AA.Admin.6260", "3", "1"}},
      {"CA0618", {{"iperiod", Range("x'1", "3")}}, "", "Norv.ca.filter.NotNumber", {"@String.Norv.AA.Admin.6260", "x'1"}},
      // The variances of new cost versions: every kind, the item (a quote in it), a range.
      {"CA0620", {{"cType", V("全部")}}, "1 = 1"},
      {"CA0620", {{"cInvCode", V("O'Brien")}}, "P.cInvCode = 'O''Brien'"},
      {"CA0620", {{"cInvCode", Range("M001", "")}}, "P.cInvCode >= 'M001'"},
      {"CA0620", {{"cInvCode", Range("", "M001")}}, "P.cInvCode <= 'M001'"},
      {"CA0620", {{"cInvCode", Range("Z", "A")}}, "", "Norv.ca.filter.Reversed", {"@Norv.suite.filter.item", "Z", "A"}},
      // The structured query: a costed product in a version; one that is not costed, a quote.
      {"CA0621", {{"cinvcode", V("F001")}, {"coversion", V("202601001")}},
       "I.cInvCode = 'F001' and P.CoVersion = '202601001'"},
      // None costed: told, and the filter shows again (here closed).
      {"CA0621", {{"cinvcode", V("O'Brien")}, {"coversion", V("202601001")}}, "", "Norv.ca.tekvar.host.nocostdata"},
      {"CA0621", {{"cinvcode", V("M001")}, {"coversion", V("202601001")}}, "", "Norv.ca.tekvar.host.nocostdata"},
      // The opening balances: the batch map's columns; the batch is not applied.
      {"CA0155", {}, "1 = 1"},
      {"CA0155", {{"cDeptID", V("05")}}, "B.cDeptID = '05'"},
      {"CA0155", {{"cDeptID", Range("05", "06")}}, "B.cDeptID between '05' and '06'"},
      {"CA0155", {{"cDeptID", Range("06", "")}}, "B.cDeptID >= '06'"},
      {"CA0155", {{"cDeptID", Range("06", "05")}}, "", "Norv.ca.filter.Reversed", {"@Norv.suite.filter.dept", "06", "05"}},
      {"CA0155", {{"cMOCode", V("O'Brien")}}, "B.cMOCode = 'O''Brien'"},
      {"CA0155", {{"InvCode", V("F001")}}, "B.InvCode = 'F001'"},
      {"CA0155", {{"cbatch", V("O'Brien")}}, "1 = 1"},
      // The configured functions list one period (all where it is empty, but the work in process and
      // the outsourced materials need one); their other items choose, not limit.
      {"CA0391", {{"A.iperiod", V("1")}}, "A.iPeriod = 1"},
      {"CA0391", {{"A.iperiod", V("2")}}, "A.iPeriod = 2"},
      {"CA0391", {{"A.iperiod", V("")}}, "1 = 1"},
      {"CA0391", {{"A.iperiod", V("O'Brien")}}, "", "Norv.ca.filter.NotNumber", {"@String.Norv.AA.Admin.6260", "O'Brien"}},
      {"CA0391", {{"A.iperiod", Range("1", "2")}}, "", "Norv.ca.filter.OneValue", {"@String.Norv.AA.Admin.6260", "1", "2"}},
      {"CA0115", {{"A.iperiod", V("1")}, {"cotype", V("委外成本对象")}}, "A.iPeriod = 1"},
      {"CA0115", {{"A.iperiod", V("1")}, {"cotype", V("委外成本对象(当月)")}}, "A.iPeriod = 1"},
      {"CA0115", {{"A.iperiod", V("3")}}, "A.iPeriod = 3"},
      {"CA0115", {}, "1 = 1"},
      {"CA0390", {{"A.iperiod", V("")}}, "", "Norv.ca.filter.Required", {"@String.Norv.AA.Admin.6260"}},
      {"CA0390", {{"A.iperiod", V("1")}, {"showall", V("是")}}, "A.iPeriod = 1"},
      {"CA0390", {{"A.iperiod", V("1")}, {"showall", V("否")}, {"A.ddate", Range("2026-01-01", "2026-01-31")}, {"status", V("1")}},
       "A.iPeriod = 1"},
      {"CA0390", {{"A.iperiod", V("x")}}, "", "Norv.ca.filter.NotNumber", {"@String.Norv.AA.Admin.6260", "x"}},
      {"CA0311", {{"A.iperiod", V("1")}, {"status", V("O'Brien")}, {"A.ddate", Range("", "2026-01-31")}}, "B.iPeriod = 1"},
      {"CA0311", {{"A.iperiod", V("2")}}, "B.iPeriod = 2"},
      {"CA0311", {{"A.iperiod", V("")}}, "", "Norv.ca.filter.Required", {"@String.Norv.AA.Admin.6260"}},
      {"CA0314", {{"A.iperiod", V("1")}, {"distrtype", V(kPiece)}}, "B.iPeriod = 1"},
      {"CA0314", {{"A.iperiod", V("1")}, {"distrtype", V(kHours)}}, "B.iPeriod = 1"},
      {"CA0314", {{"A.iperiod", V("")}}, "1 = 1"},
      {"CA0314", {{"A.iperiod", V("-1")}}, "", "Norv.ca.filter.NotNumber", {"@String.Norv.AA.Admin.6260", "-1"}},
  };
  // Each kind of line and each kind of variance by its value.
  const char* lineKinds[] = {"结转产品出库差异",   "结转产品入库差异", "结转本期发生人工费用", "结转本期发生制造费用",
                             "结转本期发生加工费", "结转销售成本差异", "结转在产更新差异",     "结转存货更新差异"};
  for (int i = 0; i < 8; ++i)
    cases.push_back({"CA0618", {{"T1.ywType", V(std::to_string(i))}, {"iShowType", V("2")}},
                     "iPeriod = 3 and cType = N'" + std::string(lineKinds[i]) + "'"});
  const char* varianceKinds[] = {"存货材料更新差异", "直接人工更新差异", "固定制造更新差异", "变动制造更新差异",
                                 "标准加工费更新差异"};
  for (int i = 0; i < 5; ++i)
    cases.push_back({"CA0620", {{"cType", V(varianceKinds[i])}}, "P.cType = " + std::to_string(i + 1)});
  return cases;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(FilterFunctions, EveryFieldWithEachValue) {
  Start();
  // Update variances of several kinds and items, so that each value keeps some rows and leaves
  // others.
  Exec("insert into pl_CO_CoVerStDif (OldVersion, NewVersion, dDate, cChgMan, cType, cInvCode, fInvQuan, fOldPrice, "
       "fNewPrice, fStDif) values ('202601001', '202601002', '2026-01-20', 'demo', 1, 'S001', 1, 1, 2, 1), "
       "('202601001', '202601002', '2026-01-20', 'demo', 2, 'M001', 1, 1, 2, 1), "
       "('202601001', '202601002', '2026-01-20', 'demo', 2, 'S002', 1, 1, 2, 1), "
       "('202601001', '202601002', '2026-01-20', 'demo', 5, 'S001', 1, 1, 2, 1)");
  for (const Case& c : Cases()) {
    const Function& fn = FunctionOf(c.code);
    std::string said = std::string(c.code);
    for (const auto& [k, v] : c.values)
      said += " " + k + "=" + (v.IsArray() ? com::TextOf(v.Items()[0]) + ".." + com::TextOf(v.Items()[1]) : com::TextOf(v));
    SCOPED_TRACE(said);
    const size_t boxesBefore = ui::Interactions().MessageBoxes().size();
    suite::QueueFilter(fn.filter, c.values);
    fn.open(*this);
    std::vector<std::string> boxes;
    const auto all = ui::Interactions().MessageBoxes();
    // The first open of the voucher functions re-opens the demo's reversed voucher and says so:
    // that box is the reversal's, not the filter's.
    const std::string reopened = ca::GetText("Norv.ca.tekvar.reopen.Where");
    for (size_t i = boxesBefore; i < all.size(); ++i)
      if (all[i].prompt.find(reopened) == std::string::npos) boxes.push_back(all[i].prompt);
    if (!c.refusal) {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
      const long expected = Count(Replace(fn.count, "{}", c.rule));
      EXPECT_EQ(fn.listed(*this), expected);
    } else {
      std::vector<V> args;
      for (const auto& a : c.args) args.push_back(V(a[0] == '@' ? s_.texts->Lookup(a.substr(1)) : a));
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], ca::GetTextWith(c.refusal, args));
      // CA0620 stays open on its earlier list; the others open nothing.
      if (std::string(c.code) != "CA0620") {
        EXPECT_EQ(fn.listed(*this), -1);
      }
    }
    CloseAll();
    // No function keeps its lock past its window.
    EXPECT_TRUE(Locks().empty());
  }
}

// The message of a refused value is the login's language's.
TEST_F(FilterFunctions, ARefusedValueIsToldInTheLoginsLanguage) {
  Start("en-US");
  suite::QueueFilter("", {{"iperiod", Range("3", "1")}});
  ca::Registry().FindFunction("CA0618")->run("CA0618");
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "The filter's Period runs from 3 down to 1: the first value must not be above the second. "
                             "Correct the range.");
  EXPECT_EQ(Loaded<ca::frmvocre>(), nullptr);
}

}  // namespace
}  // namespace portal_test
