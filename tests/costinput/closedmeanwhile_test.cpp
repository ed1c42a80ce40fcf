// Two users on one company: A has a cost-input table open on January and types, B closes January
// for costing (the month-end close's flag, from another connection). A's save is refused in words
// and stores nothing, in every cost-input table that saves for a period; the month's state is read
// where the save writes, so a close cannot come between that read and the write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmenmopnew.h"
#include "costinput/frmomcaobj.h"
#include "costinput/frmombsw.h"
#include "costinput/frmomprcdata.h"
#include "costinput/frmonpcenew.h"
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/server/server.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"

namespace costinput_test {
namespace {

using V = com::Variant;

constexpr const char* kClosedText = "已结账期间的数据不能修改";
constexpr const char* kClosedOrNotCurrentText = "本期间已结账或不是当前成本期间";

// The first data row of `grid` whose column `col` shows `text`; -1 when none does.
template <class Grid>
int RowShowing(Grid& grid, int col, const std::string& text) {
  for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
    if (grid.TextMatrix(r, col) == text) return r;
  return -1;
}

struct Case {
  const char* menu;
  const char* filter;
  std::vector<std::pair<std::string, V>> items;
  std::function<void(ui::Form&)> type;  // A's edit before the close (nothing where a cell saves at once)
  std::function<void(ui::Form&)> save;  // A's save after it
  const char* stored;                   // what the save writes
  const char* told;                     // in the refusal
};

template <class F>
F& As(ui::Form& f) {
  return dynamic_cast<F&>(f);
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"CA0390", "CA[__]pl_query_mabsw", {{"A.iperiod", V("1")}, {"mattype", V("")}},
       [](ui::Form& f) { EXPECT_EQ(As<ca::frmOmBSW>(f).sgdData.EditCell(2, 6, "152"), ui::kEditEnded); },
       [](ui::Form& f) { As<ca::frmOmBSW>(f).sgdCO.ClickCell(2, 4); },
       "select iOutQua from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001 and cInvCode = 'M003'", kClosedText},
      {"CA0311", "CA[__]ca_query_ed0311", {{"A.iperiod", V("1")}},
       [](ui::Form& f) { EXPECT_EQ(As<ca::frmEnmopNew>(f).sgdCO.EditCell(3, 9, "12"), ui::kEditEnded); },
       [](ui::Form& f) { As<ca::frmEnmopNew>(f).sgdCO.ClickCell(4, 9); },
       "select count(*) from ca_enmop where iperiod = 1 and iOnPdtAmo = 12", kClosedText},
      {"CA0314", "CA[__]ca_query_ed0314", {{"A.iperiod", V("1")}, {"distrtype", V("按计件工资分配")}},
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
       "select iqua from ca_OnPce where iPeriod = 1 and cbatch = 'MO2025120001-1'", kClosedText},
      {"CA0391", "CA[__]ca_query_ca0391", {{"A.iperiod", V("1")}}, [](ui::Form&) {},
       [](ui::Form& f) { As<ca::frmOmPrcData>(f).sgdData.EditCell(3, 9, "2400.5"); },
       "select fRelCost from pl_CO_OmCost where iPeriod = 1 and iRealCOID = 1002", kClosedOrNotCurrentText},
      {"CA0115", "CA[__]ca_query_OmCaObj", {{"A.iperiod", V("1")}, {"cotype", V("委外成本对象")}}, [](ui::Form&) {},
       [](ui::Form& f) {
         auto& form = As<ca::frmOmCaObj>(f);
         form.tlbTool_ButtonClick(form.tlbTool.Buttons("refresh"));
       },
       "select count(*) from pl_CO_OMCOReal where iPeriod = 1", kClosedText},
  };
  return cases;
}

class ClosedMeanwhile : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }

  ui::Form* Open(const Case& c) {
    suite::QueueFilter(c.filter, c.items);
    ca::Registry().FindFunction(c.menu)->run(c.menu);
    auto forms = ui::LoadedForms();
    return forms.empty() ? nullptr : forms.back();
  }
  void CloseJanuary(bool closed) { Exec(std::string("update gl_mend set bflag_ca = ") + (closed ? "1" : "0") + " where iperiod = 1"); }
  // B's own connection, waiting `busyMs` for a database another session holds.
  std::unique_ptr<db::Connection> SecondSession(int busyMs) {
    auto c = std::make_unique<db::Connection>();
    c->Open(server::ConnectionString(dir_, server::kAccountCatalog) + ";Busy Timeout=" + std::to_string(busyMs));
    return c;
  }
};

// B closes January after A typed: A's save is refused in words and stores nothing. Opened again on
// the month B reopened, the same steps store: the refusal came from the close, not the steps.
TEST_F(ClosedMeanwhile, ASaveInAMonthAnotherUserClosedIsRefusedAndStoresNothing) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.menu);
    for (bool closed : {true, false}) {
      SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
      ui::Form* f = Open(c);
      ASSERT_TRUE(f);
      const std::string before = Scalar(c.stored);
      c.type(*f);
      Prompts();
      CloseJanuary(closed);
      c.save(*f);
      const auto told = Prompts();
      if (closed) {
        ASSERT_EQ(told.size(), 1u) << c.menu;
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
        EXPECT_EQ(Scalar(c.stored), before);
      } else {
        EXPECT_EQ(told, std::vector<std::string>{});
        EXPECT_NE(Scalar(c.stored), before);
      }
      CloseJanuary(false);
      f->Unload();
    }
  }
}

// B tries to close January at the very moment A's save has read the month's state: the save holds
// the database from that read to its write, so B's close waits for it (and here, waiting briefly,
// gives up) rather than landing between them; A's save stores into a month that is still open.
TEST_F(ClosedMeanwhile, NoCloseComesBetweenTheSavesReadOfTheMonthAndItsWrite) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.menu);
    ui::Form* f = Open(c);
    ASSERT_TRUE(f);
    const std::string before = Scalar(c.stored);
    c.type(*f);
    Prompts();
    auto b = SecondSession(200);
    bool tried = false;
    long refused = 0;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (tried || e.original.find("gl_mend") == std::string::npos) return;
      tried = true;
      try {
        b->Execute("update gl_mend set bflag_ca = 1 where iperiod = 1");
      } catch (const com::Error& err) {
        refused = err.Number();
      }
    });
    c.save(*f);
    db::SetTrace(nullptr);
    EXPECT_TRUE(tried);
    EXPECT_TRUE(db::IsLockNumber(refused)) << refused;
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    EXPECT_NE(Scalar(c.stored), before);
    EXPECT_EQ(Scalar("select count(*) from gl_mend where iperiod = 1 and bflag_ca = 1"), "0");
    f->Unload();
  }
}

}  // namespace
}  // namespace costinput_test
