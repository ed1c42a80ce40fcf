// Two users on one company: A has a cost-input function open on January and types, B closes January
// for costing (the month-end close's flag, from a connection of its own). Every cost-input save is
// refused in words that name the month and say that it was closed after A logged in, and stores
// nothing; the form then shows what is stored (no refused figure in a cell or a total, under the
// cost object it belongs to or any other), holds nothing unstored, and closes without a question.
// The month's state is read where each save writes, so a close cannot come between that read and
// the write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/cahelper.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmamoresrate.h"
#include "costinput/frmenmopnew.h"
#include "costinput/frmomcaobj.h"
#include "costinput/frmombsw.h"
#include "costinput/frmomprcdata.h"
#include "costinput/frmonpcenew.h"
#include "fixture.h"
#include "formservice/clscahelper.h"
#include "formservice/components/pageable.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/server/server.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"
#include "platform/xml/dom.h"
#include "support/xlsxbook.h"

namespace costinput_test {
namespace {

using V = com::Variant;

// Each refusal names the month and says that it was closed after the login.
constexpr const char* kClosedMeanwhile = "1月已在您登录之后结账：已结账期间的数据不能修改";
constexpr const char* kRowNotSaved = "行的修改没有保存，这一行已恢复为已保存的数据";

// The first data row of `grid` whose column `col` shows `text`; -1 when none does.
int RowShowing(ui::SuperGrid& grid, int col, const std::string& text) {
  for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
    if (grid.TextMatrix(r, col) == text) return r;
  return -1;
}

// Everything a grid shows: its cells, its subtotal line and its total line.
std::string Shown(ui::SuperGrid& grid) {
  std::string out;
  for (int r = 0; r < grid.Rows(); ++r) {
    for (int c = 0; c < grid.Cols(); ++c) out += grid.TextMatrix(r, c) + "|";
    out += "\n";
  }
  for (int c = 0; c < grid.Cols(); ++c) out += grid.TextMatrixTotal(c) + "|";
  return out;
}

template <class F>
F& As(ui::Form& f) {
  return dynamic_cast<F&>(f);
}

struct Case {
  const char* name;  // what is saved, where
  const char* menu;
  const char* filter;  // "" for a form without a filter
  std::vector<std::pair<std::string, V>> items;
  std::function<ui::SuperGrid&(ui::Form&)> grid;  // the grid typed into
  std::function<void(ui::Form&)> type;            // A's edit before the close (nothing where a cell saves at once)
  std::function<void(ui::Form&)> save;            // A's save after it
  // The gesture that shows what the form must show after a refused save (nothing: as opened).
  std::function<void(ui::Form&)> settle;
  const char* stored;  // what the save writes
  const char* told;    // in the refusal besides the month
};

void Nothing(ui::Form&) {}

const std::vector<std::pair<std::string, V>> kJanuary = {{"A.iperiod", V("1")}};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"CA0390: a quantity, stored by choosing another cost object", "CA0390", "CA[__]pl_query_mabsw",
       {{"A.iperiod", V("1")}, {"mattype", V("")}}, [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmOmBSW>(f).sgdData; },
       [](ui::Form& f) { EXPECT_EQ(As<ca::frmOmBSW>(f).sgdData.EditCell(2, 6, "152"), ui::kEditEnded); },
       [](ui::Form& f) { As<ca::frmOmBSW>(f).sgdCO.ClickCell(2, 4); },
       [](ui::Form& f) { As<ca::frmOmBSW>(f).sgdCO.ClickCell(2, 4); },
       "select iOutQua from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001 and cInvCode = 'M003'", kRowNotSaved},
      {"CA0390: an added row, stored by a toolbar command", "CA0390", "CA[__]pl_query_mabsw",
       {{"A.iperiod", V("1")}, {"mattype", V("")}}, [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmOmBSW>(f).sgdData; },
       [](ui::Form& f) {
         auto& form = As<ca::frmOmBSW>(f);
         form.AddMaterialRow();
         EXPECT_EQ(form.sgdData.EditCell(3, 2, "P008"), ui::kEditEnded);
         EXPECT_EQ(form.sgdData.EditCell(3, 6, "4"), ui::kEditEnded);
       },
       [](ui::Form& f) { As<ca::frmOmBSW>(f).tlbTool_ButtonClick(As<ca::frmOmBSW>(f).tlbTool.Buttons("refresh")); },
       Nothing, "select count(*) from pl_CO_OmBSW where iPeriod = 1 and cInvCode = 'P008'", kRowNotSaved},
      {"CA0311: a cost object's quantity in process", "CA0311", "CA[__]ca_query_ed0311", kJanuary,
       [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmEnmopNew>(f).sgdCO; },
       [](ui::Form& f) { EXPECT_EQ(As<ca::frmEnmopNew>(f).sgdCO.EditCell(3, 9, "12"), ui::kEditEnded); },
       [](ui::Form& f) { As<ca::frmEnmopNew>(f).sgdCO.ClickCell(4, 9); }, Nothing,
       "select count(*) from ca_enmop where iperiod = 1 and iOnPdtAmo = 12", kRowNotSaved},
      {"CA0314: a piece-rate line", "CA0314", "CA[__]ca_query_ed0314",
       {{"A.iperiod", V("1")}, {"distrtype", V("按计件工资分配")}},
       [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmOnpceNew>(f).sgdData; },
       [](ui::Form& f) {
         auto& grid = As<ca::frmOnpceNew>(f).sgdData;
         const int r = RowShowing(grid, 5, "MO2025120001-1");
         ASSERT_GT(r, 0);
         EXPECT_EQ(grid.EditCell(r, 7, "96"), ui::kEditEnded);
       },
       [](ui::Form& f) {
         auto& grid = As<ca::frmOnpceNew>(f).sgdData;
         grid.ClickCell(RowShowing(grid, 5, "MO2025120001-1") + 1, 7);
       },
       Nothing, "select iqua from ca_OnPce where iPeriod = 1 and cbatch = 'MO2025120001-1'", kRowNotSaved},
      {"CA0391: a processing fee, stored as typed", "CA0391", "CA[__]ca_query_ca0391", kJanuary,
       [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmOmPrcData>(f).sgdData; }, Nothing,
       [](ui::Form& f) { As<ca::frmOmPrcData>(f).sgdData.EditCell(3, 9, "2400.5"); }, Nothing,
       "select fRelCost from pl_CO_OmCost where iPeriod = 1 and iRealCOID = 1002", kRowNotSaved},
      {"CA0115: the cost objects rebuilt from the outsourcing orders", "CA0115", "CA[__]ca_query_OmCaObj",
       {{"A.iperiod", V("1")}, {"cotype", V("委外成本对象")}},
       [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmOmCaObj>(f).sgdData; }, Nothing,
       [](ui::Form& f) { As<ca::frmOmCaObj>(f).tlbTool_ButtonClick(As<ca::frmOmCaObj>(f).tlbTool.Buttons("refresh")); },
       Nothing, "select count(*) from pl_CO_OMCOReal where iPeriod = 1", "委外成本对象没有刷新"},
      {"CA0116: an expense item's resource rates", "CA0116", "", {},
       [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmAmoResRate>(f).sgdResList; },
       [](ui::Form& f) {
         auto& form = As<ca::frmAmoResRate>(f);
         form.cboFeeItems.SelectText("[03]机物料消耗");
         form.CTBCtrl1.ClickButton("modify");
         EXPECT_EQ(form.sgdResList.EditCell(1, 4, "99"), ui::kEditEnded);
       },
       [](ui::Form& f) { As<ca::frmAmoResRate>(f).CTBCtrl1.ClickButton("save"); },
       [](ui::Form& f) { As<ca::frmAmoResRate>(f).cboFeeItems.SelectText("[03]机物料消耗"); },
       "select sum(fResCostRate) from pl_CO_AmoResRate", "资源费率没有保存，列表已恢复为已保存的数据"},
      {"CA0311: a workbook imported", "CA0311", "CA[__]ca_query_ed0311", kJanuary,
       [](ui::Form& f) -> ui::SuperGrid& { return As<ca::frmEnmopNew>(f).sgdCO; }, Nothing,
       [](ui::Form& f) {
         const auto book = std::filesystem::current_path() / "wip.xlsx";
         books::WriteXlsx(book.string(), {{"在产品", {{"生产订单号", "行号", "在产数量"}, {"MO2026010002", "1", "6"}}}});
         ui::Interactions().Queue({"filedialog", "dlg", V(book.string()), nullptr});
         ui::Interactions().QueueAnswer(1);
         As<ca::frmEnmopNew>(f).tlbTool_ButtonClick(As<ca::frmEnmopNew>(f).tlbTool.Buttons("load"));
       },
       Nothing, "select iOnPdtAmo from ca_enmop where iperiod = 1 and cPPID = '5'", "没有导入任何数据"},
  };
  return cases;
}

class ClosedMeanwhile : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }

  ui::Form* Open(const char* menu, const char* filter, const std::vector<std::pair<std::string, V>>& items) {
    if (*filter) suite::QueueFilter(filter, items);
    ca::Registry().FindFunction(menu)->run(menu);
    auto forms = ui::LoadedForms();
    return forms.empty() ? nullptr : forms.back();
  }
  ui::Form* Open(const Case& c) { return Open(c.menu, c.filter, c.items); }
  // B's own connection, waiting `busyMs` for a database another session holds.
  std::unique_ptr<db::Connection> SecondSession(int busyMs = 5000) {
    auto c = std::make_unique<db::Connection>();
    c->Open(server::ConnectionString(dir_, server::kAccountCatalog) + ";Busy Timeout=" + std::to_string(busyMs));
    return c;
  }
  void CloseJanuary(db::Connection& b, bool closed) {
    b.Execute(std::string("update gl_mend set bflag_ca = ") + (closed ? "1" : "0") + " where iperiod = 1");
  }
  // What the form shows after the case's settling gesture, on the month as it is stored.
  std::string Expected(const Case& c) {
    ui::Form* f = Open(c);
    if (!f) return "(not opened)";
    c.settle(*f);
    const std::string shown = Shown(c.grid(*f));
    Prompts();
    f->Unload();
    return shown;
  }
  // Runs `write` while B, waiting briefly, tries to close January the moment the write reads the
  // month's state: the write holds the database from that read to its end, so B is refused by the
  // lock and January stays open.
  void ExpectTheCloseWaitsFor(const std::function<void()>& write) {
    auto b = SecondSession(200);
    bool tried = false;
    long refused = 0;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (tried || e.original.find("gl_mend") == std::string::npos) return;
      tried = true;
      try {
        CloseJanuary(*b, true);
      } catch (const com::Error& err) {
        refused = err.Number();
      }
    });
    write();
    db::SetTrace(nullptr);
    EXPECT_TRUE(tried);
    EXPECT_TRUE(db::IsLockNumber(refused)) << refused;
    EXPECT_EQ(Scalar("select count(*) from gl_mend where iperiod = 1 and bflag_ca = 1"), "0");
  }
  static bool Unstored(ui::Form& f) {
    for (ui::Control* control : f.Controls())
      if (auto* grid = dynamic_cast<ui::GridBody*>(control); grid && grid->RowDirty()) return true;
    return false;
  }
};

// B closes January after A typed: A's save is refused, naming the month closed meanwhile, stores
// nothing, and the form shows what is stored and closes without asking. Opened again on the month B
// reopened, the same steps store: the refusal came from the close, not the steps.
TEST_F(ClosedMeanwhile, ASaveInAMonthAnotherUserClosedIsRefusedAndTheFormShowsWhatIsStored) {
  auto b = SecondSession();
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string expected = Expected(c);
    for (bool closed : {true, false}) {
      SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
      ui::Form* f = Open(c);
      ASSERT_TRUE(f);
      const std::string before = Scalar(c.stored);
      c.type(*f);
      Prompts();
      CloseJanuary(*b, closed);
      c.save(*f);
      const auto told = Prompts();
      if (closed) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(kClosedMeanwhile), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
        EXPECT_EQ(Scalar(c.stored), before);
        EXPECT_EQ(Shown(c.grid(*f)), expected);
        EXPECT_FALSE(Unstored(*f));
        // Nothing is left to ask about: the form closes at once.
        EXPECT_TRUE(f->Close());
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
      } else {
        for (const auto& text : told) EXPECT_EQ(text.find("结账"), std::string::npos) << text;
        EXPECT_NE(Scalar(c.stored), before);
        f->Unload();
      }
      CloseJanuary(*b, false);
    }
  }
}

// B tries to close January at the very moment A's save has read the month's state: the save holds
// the database from that read to its write, so B's close waits for it (and here, waiting briefly,
// gives up) rather than landing between them; A's save stores into a month that is still open.
TEST_F(ClosedMeanwhile, NoCloseComesBetweenTheSavesReadOfTheMonthAndItsWrite) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    ui::Form* f = Open(c);
    ASSERT_TRUE(f);
    const std::string before = Scalar(c.stored);
    c.type(*f);
    Prompts();
    ExpectTheCloseWaitsFor([&] { c.save(*f); });
    for (const auto& text : Prompts()) EXPECT_EQ(text.find("结账"), std::string::npos) << text;
    EXPECT_NE(Scalar(c.stored), before);
    f->Unload();
  }
}

// Every other write of the cost-input functions (the option dialogs' runs, the piece-rate paste, the
// cost objects enabled or disabled, the deletions) in a January B closed after A logged in: refused
// with the month named, nothing of any input written.
TEST_F(ClosedMeanwhile, EveryWriteActionRefusesAMonthClosedMeanwhile) {
  auto filter = std::make_shared<suite::Filter>();
  auto period = std::make_shared<iface::FilterItem>();
  period->Key = "A.iperiod";
  period->Value = V("1");
  filter->Items()->Add(period);
  auto row = [](std::vector<std::pair<std::string, std::string>> values) {
    auto vo = std::make_shared<ca::RowObject>();
    for (const auto& [field, value] : values) vo->SetValue(field, value);
    return V(com::ObjectPtr(vo));
  };
  const V wip = row({{"B.iPeriod", "1"}, {"B.irealcoid", "5"}, {"B.cbatch", "MO2026010002-1"}});
  const V outsourced = row({{"A.iperiod", "1"}, {"A.irealcoid", "1001"}});
  auto ids = com::NewDictionary();
  ids->Set(V("5@MO2026010002-1"), V("1"));
  struct Action {
    const char* func;
    const char* name;
    std::vector<V> more;  // besides "filter", "rangedef" and "styledef"
  };
  const std::vector<Action> actions = {
      {"ca0390", "getdata", {}},
      {"ca0390", "lastperiod", {}},
      {"ca0390", "cleardata", {V("vo"), outsourced}},
      {"ca0390", "delete", {V("vo"), outsourced, V("mat"), row({{"A.autoid", "1"}})}},
      {"ed0311", "getdata", {}},
      {"ed0311", "lastperiod", {}},
      {"ed0311", "copy", {V("vo"), wip}},
      {"ed0311", "deleteall", {V("vo"), wip}},
      {"ed0314", "lastperiod", {}},
      {"ed0314", "paste", {V("ids"), V(com::ObjectPtr(ids)), V("vo"), row({{"A.iqua", "1"}})}},
      {"ca0391", "getdata", {}},
      {"ca0391", "lastperiod", {}},
      {"ca0115", "disable", {V("ids"), V("-1,1001")}},
      {"ca0115", "enable", {V("ids"), V("-1,1001")}},
  };
  const std::string inputs =
      "select (select count(*) from pl_CO_OmBSW), (select sum(iOutQua) from pl_CO_OmBSW), (select count(*) from "
      "ca_enmop), (select sum(iOnPdtAmo) from ca_enmop), (select count(*) from CA_enmom), (select count(*) from "
      "ca_OnPce), (select sum(imoney) from ca_OnPce), (select count(*) from pl_CO_OmCost), (select sum(fRelCost) "
      "from pl_CO_OmCost), (select sum(isnull(disableflag, 0)) from pl_CO_OMCOReal)";
  const std::string before = Scalar(inputs);
  auto b = SecondSession();
  CloseJanuary(*b, true);
  for (const auto& a : actions) {
    SCOPED_TRACE(std::string(a.func) + " " + a.name);
    xml::Document range, style;
    range.LoadXml("<rangedef><dept id=\"05\" selected=\"1\"/><dept id=\"06\" selected=\"1\"/></rangedef>");
    style.LoadXml("<styledef><choice name=\"scope\"><option id=\"period\" selected=\"1\"/></choice></styledef>");
    std::vector<V> request = {V("filter"), V(com::ObjectPtr(filter)), V("rangedef"), xml::ToVariant(range.DocumentElement()),
                              V("styledef"), xml::ToVariant(style.DocumentElement())};
    request.insert(request.end(), a.more.begin(), a.more.end());
    try {
      ca::EnsureCAHelper().ExecuteActionEx(a.func, a.name, request);
      ADD_FAILURE() << "written";
    } catch (const com::Error& e) {
      EXPECT_NE(e.Description().find(kClosedMeanwhile), std::string::npos) << e.Description();
    }
    EXPECT_EQ(Scalar(inputs), before);
  }
}

// The batch map follows the cost objects CA0115 enabled or disabled when the form closes. B closes
// January first: the closed month's map is not rebuilt (a name the rebuild would take from the cost
// objects stays) and A is told, naming the month; left open, it is rebuilt. B's close tried as the
// rebuild reads the month's state waits for the rebuild, as it does for the saves.
TEST_F(ClosedMeanwhile, TheBatchMapOfAMonthClosedWhileCA0115WasOpenIsNotRebuilt) {
  const std::string name = "select cDepName from ca_batchmap where iPeriod = 1 and iRealCOID = 8";
  const std::string rebuilt = Scalar(name);
  auto disabledAndEnabled = [&] {
    Exec("update ca_batchmap set cDepName = N'旧名' where iPeriod = 1 and iRealCOID = 8");
    ui::Form* f = Open("CA0115", "CA[__]ca_query_OmCaObj", {{"A.iperiod", V("1")}, {"cotype", V("委外成本对象")}});
    EXPECT_TRUE(f);
    auto& form = As<ca::frmOmCaObj>(*f);
    form.MarkRow(2, 1);
    form.DisableMarkedRows();
    form.EnableMarkedRows();
    EXPECT_TRUE(form.NeedRefresh);
    Prompts();
    return f;
  };
  auto b = SecondSession();
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
    ui::Form* f = disabledAndEnabled();
    ASSERT_TRUE(f);
    CloseJanuary(*b, closed);
    EXPECT_TRUE(f->Close());
    const auto told = Prompts();
    if (closed) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find(kClosedMeanwhile), std::string::npos) << told[0];
      EXPECT_EQ(Scalar(name), "旧名");
    } else {
      EXPECT_EQ(told, std::vector<std::string>{});
      EXPECT_EQ(Scalar(name), rebuilt);
    }
    CloseJanuary(*b, false);
  }
  ui::Form* f = disabledAndEnabled();
  ASSERT_TRUE(f);
  ExpectTheCloseWaitsFor([&] { EXPECT_TRUE(f->Close()); });
  EXPECT_EQ(Scalar(name), rebuilt);
}

}  // namespace
}  // namespace costinput_test
