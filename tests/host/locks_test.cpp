// Every window that takes a function lock takes it, and gives it back, by the code the table of
// function locks gives it: opened and closed as a user does, each holds its function's codes while
// open and leaves no lock row behind, of a function or of a record. With every code of the table
// changed, each window takes the changed code and still leaves none: no window gives back a code
// of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "core/registry.h"
#include "host/menu.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "support/started.h"

namespace {

class WindowLocks : public module_test::Started {
 public:
  void TearDown() override {
    ui::Interactions().SetAsker(nullptr);
    Started::TearDown();
  }

  // A user who confirms each filter as it stands (a function that asks again is let go the third
  // time) and closes each dialog, after `inDialog` did what the case does there; every other
  // question takes its default.
  void Answering(std::function<void(ui::Form&)> inDialog) {
    filters_ = 0;
    ui::Interactions().SetAsker([this, inDialog](const ui::InteractionLog::Question& q) {
      if (q.kind == "modal") {
        ui::Interactions().QueueModal(q.target, [inDialog](ui::Form& f) {
          if (inDialog) inDialog(f);
          if (f.Loaded()) f.Close();
        });
      } else if (q.kind == "filter") {
        ui::Interactions().Queue({"filter", q.target,
                                  ++filters_ <= 2 ? com::Variant(std::static_pointer_cast<com::Object>(com::NewDictionary()))
                                                  : com::Variant(false),
                                  nullptr});
      }
    });
  }
  int filters_ = 0;
  // The lock rows left: the functions' codes, then the records' kinds.
  std::vector<std::string> LockRows() {
    std::vector<std::string> rows = Locks();
    for (const auto& r : Rows("select csource from CA_control order by csource")) rows.push_back("record " + r);
    return rows;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
  }
  ui::Form* Loaded(const std::string& name) {
    for (ui::Form* f : ui::LoadedForms())
      if (f->Name() == name) return f;
    return nullptr;
  }
  void CloseAll() {
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Close(); });
  }
};

// A window and what a user does there: opened, and (for a window that takes a lock later) what
// takes it; the codes it holds then, by the table; closed.
struct Window {
  const char* name;
  std::function<void(WindowLocks&)> open;
  std::function<std::vector<std::string>()> held;  // the function codes held while it is open
  std::function<void(ui::Form&)> inDialog = nullptr;  // for a dialog: what is done and checked in it
};

TEST_F(WindowLocks, EachWindowHoldsAndGivesBackTheTablesCodes) {
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  auto menu = [](const char* code) { return [code](WindowLocks& t) { t.module_.MenuOnCommand(code, "", ""); }; };
  // The menu code's window, then F8 in it (on its first row where it lists rows).
  auto f8 = [](const char* code, const char* form, const char* grid) {
    return [=](WindowLocks& t) {
      t.module_.MenuOnCommand(code, "", "");
      ui::Form* f = t.Loaded(form);
      ASSERT_NE(f, nullptr);
      if (grid) dynamic_cast<ui::FlexGrid&>(*f->Find(grid)).ClickCell(1, 3);
      f->PressKey(119);
    };
  };
  using ca::EditLock;
  using ca::OpeningLock;
  std::vector<std::string> inDialogHeld;
  auto noteHeld = [&](ui::Form&) { inDialogHeld = Sorted(Locks()); };
  const Window windows[] = {
      {"the voucher generation (CA0618)", menu("CA0618"), [] { return std::vector<std::string>{OpeningLock("CA0618")}; }},
      {"a group of CA0618 in the voucher lines (F8)",
       f8("CA0618", "frmvocre", "SGD1"),
       [] { return Sorted({OpeningLock("CA0618"), OpeningLock("CA0619")}); }},
      {"the voucher lines (CA0619)", menu("CA0619"), [] { return std::vector<std::string>{OpeningLock("CA0619")}; }},
      {"the voucher query (CA0617)", menu("CA0617"), [] { return std::vector<std::string>{OpeningLock("CA0617")}; }},
      {"the opening balances (CA0155)", menu("CA0155"), [] { return std::vector<std::string>{OpeningLock("CA0155")}; }},
      {"the account settings in their edit (CA010901, F8)",
       f8("CA010901", "frmKMSet", nullptr),
       [] { return Sorted({OpeningLock("CA010901"), EditLock("CA010901")}); }},
      {"the options in their edit (CA010101)", menu("CA010101"), [] { return std::vector<std::string>{}; },
       [&](ui::Form& f) {
         noteHeld(f);
         EXPECT_EQ(inDialogHeld, std::vector<std::string>{OpeningLock("CA010101")});
         f.ScriptClick("Command1");
         noteHeld(f);
         EXPECT_EQ(inDialogHeld, std::vector<std::string>{EditLock("CA010101")});
       }},
      {"the choice of the cost accounting system", [](WindowLocks& t) { t.module_.ShowHSMethodSetup(); },
       [] { return std::vector<std::string>{}; },
       [&](ui::Form& f) {
         noteHeld(f);
         EXPECT_EQ(inDialogHeld, std::vector<std::string>{OpeningLock("CA0180")});
       }},
      {"the month-end close (CA0615)", menu("CA0615"), [] { return std::vector<std::string>{}; },
       [&](ui::Form& f) {
         noteHeld(f);
         EXPECT_EQ(inDialogHeld, std::vector<std::string>{OpeningLock("CA0615")});
       }},
  };
  // As registered, then with every code of the table changed.
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "every code of the table changed" : "the table as registered");
    ca::ScopedRegistry scoped;
    if (changed)
      for (ca::FunctionLock& l : ca::Registry().functionLocks) l.lock += "T";
    for (const Window& w : windows) {
      SCOPED_TRACE(w.name);
      inDialogHeld.clear();
      Answering(w.inDialog);
      w.open(*this);
      if (w.inDialog) {
        EXPECT_FALSE(inDialogHeld.empty()) << "the dialog did not open";
      } else {
        EXPECT_EQ(Sorted(Locks()), w.held());
        if (changed) {
          for (const std::string& code : w.held()) EXPECT_EQ(code.back(), 'T') << code;
        }
      }
      CloseAll();
      EXPECT_TRUE(ui::LoadedForms().empty());
      EXPECT_EQ(LockRows(), std::vector<std::string>{});
    }
    // Every other menu code's window opened and closed leaves none either.
    Answering(nullptr);
    const auto unavailable = ca::UnavailableMenuCodes();
    for (const auto& code : ca::MenuCodes()) {
      if (std::find(unavailable.begin(), unavailable.end(), code) != unavailable.end()) continue;
      SCOPED_TRACE(code);
      filters_ = 0;
      com::Try([&] { module_.MenuOnCommand(code, "", ""); });
      CloseAll();
      EXPECT_EQ(LockRows(), std::vector<std::string>{});
    }
  }
}

}  // namespace
