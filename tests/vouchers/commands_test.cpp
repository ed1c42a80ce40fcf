// The generation form's commands: the keys of its toolbar and its short-cuts, the generation mode
// dialog and the "setup" command after it, filtering, and setting lines aside and taking them back
// one line lock at a time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/texts.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/ui/interactions.h"
#include "portal/handle.h"
#include "vocre_fixture.h"
#include "vouchers/generation/frmsc.h"

namespace vouchers_test {
namespace {

// Drives the generation form the way a user does, by toolbar keys, key presses and scripted
// dialogs, and checks the result in the database, the grid and the recorded interactions. Replies
// to dialogs are queued before the command that opens them, because the command doesn't return
// until the dialog is closed. The helpers turn stored state into short texts (set-aside flags,
// options 8510 to 8513, the form's mode flags), so one comparison covers several values. Locks of
// a second user are real rows in the lock table, taken through a handle of their own.
class Commands : public VocreForm {
 public:
  // A line lock of kind "sheet" held by another user on another computer.
  void LockedByOther(long id, const std::string& user) {
    ca::handle other;
    other.gAuth = "0";
    other.guser = user;
    other.gcomputer = "PC-" + user;
    other.gid = std::to_string(id);
    other.gsource = "sheet";
    // An ASSERT in a helper leaves only the helper: if the lock can't be taken the test is marked
    // failed but its remaining steps still run.
    ASSERT_TRUE(other.funtask());
  }
  std::string Deleted(std::initializer_list<long> ids) {
    // One digit per id in the order given: "101" means the first and third lines are set aside and
    // the second is not.
    std::string out;
    for (long id : ids) out += Line(id, "cast(bdel as int)");
    return out;
  }
  // Counts locks of every kind and user, the form's own included, so a test has to allow for those
  // it expects to stay.
  int Locks() { return std::stoi(Scalar("select count(*) from CA_control")); }
  // 8510 to 8513 as stored ("-" for a missing row).
  std::string Options() {
    std::string out;
    for (const char* id : {"8510", "8511", "8512", "8513"}) {
      const std::string v =
          Scalar(std::string("select cValue from accinformation where csysid='ca' and cID='") + id + "'");
      // An empty stored value also reads as "-". Each part is six characters long while its value
      // has one, which is why tests can compare substr(0, 6) to look at 8510 alone.
      out += std::string(out.empty() ? "" : " ") + id + "=" + (v.empty() ? "-" : v);
    }
    return out;
  }
  void SetOption(const std::string& id, const std::string& value) {
    // Deleting first keeps a single row per id, and "-" as the value stops here, leaving the
    // option without a row.
    Exec("delete from accinformation where csysid='ca' and cID='" + id + "'");
    if (value != "-")
      Exec("insert into accinformation(csysid,cid,cName,cCaption,cValue) values('ca','" + id + "','x','x','" +
           value + "')");
  }
  static std::string Vars(const frmvocre& f) {
    return std::string("auto=") + (f.gAutoCard ? "1" : "0") + " dep=" + (f.gDeppart ? "1" : "0") +
           " km=" + (f.gKMunit ? "1" : "0");
  }
  static std::string Dialog(const ca::frmsc& d) {
    // The value of Check1 is given even while it is hidden, since a hidden box can still be
    // ticked.
    return std::string(d.Option1.Value() ? "several" : "one") + " check1=" +
           (d.Check1.Visible() ? "shown," : "hidden,") + std::to_string(d.Check1.Value()) +
           " check2=" + std::to_string(d.Check2.Value());
  }
};

// ---- keys -------------------------------------------------------------------------------------

TEST_F(Commands, EveryToolbarKeyRunsItsCommandInItsOwnLetterCaseOnly) {
  const long first = Line("A", 10);
  auto f = Open();
  ASSERT_EQ(f->SGD1.Rows(), 2);
  // Added after the form has filled its list, so the grid stays at two rows, header included,
  // until a refresh really reads the table again.
  Line("A", 11);  // the refresh lists it
  suite::ClearPrintJobs();
  // The buttons belong to a toolbar of another form, so the handler can be given keys that the
  // generation form's own toolbar doesn't have.
  ui::Form other("other");
  ui::Toolbar keys{&other, "keys"};
  auto press = [&](const std::string& key) {
    ui::ToolbarButton* b = keys.FindButton(key);
    // A key pressed a second time, such as "deselall", finds the button made for it the first
    // time.
    if (!b) b = &keys.AddButton(-1, key);
    // Calls the handler directly, so only the key decides what happens; whether the form's own
    // button is enabled plays no part here.
    f->Toolbar1_ButtonClick(*b);
  };

  // In another letter case, or unknown, a key does nothing at all.
  for (const char* key : {"PRINT", "Preview", "OutToFile", "Setup", "Refresh", "Filter", "Deselall", "Delete",
                          "Recover", "Vouch", "help", "exit", "EXIT", "nothing", ""}) {
    SCOPED_TRACE(key);
    press(key);
  }
  EXPECT_TRUE(suite::PrintJobs().empty());
  EXPECT_TRUE(ui::Interactions().Records().empty());
  EXPECT_TRUE(ui::Interactions().SentKeys().empty());
  EXPECT_TRUE(f->Loaded());
  EXPECT_EQ(f->SGD1.Rows(), 2);
  EXPECT_EQ(Deleted({first}), "0");
  EXPECT_EQ(f->Toolbar1.Buttons("deselall").Caption(), ca::GetText("Norv.ca.tekvar.frmvocre.04515"));

  // Each in its own case.
  press("print");
  press("preview");
  // The export asks for a file name, so the reply has to be waiting before the key is pressed.
  ui::Interactions().Queue({"savefile", "ReportPrinter", com::Variant((dir_ / "list.csv").string()), nullptr});
  press("outtofile");
  std::vector<std::string> jobs;
  for (const auto& job : suite::PrintJobs()) jobs.push_back(job.kind);
  EXPECT_EQ(jobs, (std::vector<std::string>{"print", "preview", "export"}));
  press("refresh");
  EXPECT_EQ(f->SGD1.Rows(), 3);
  // The same key works both ways: the first press marks the line with Y, the second clears the
  // mark.
  press("deselall");
  EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), "Y");
  press("deselall");
  EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), "");
  // Delete and recover work on the grid's selection, not on the marks, so the line's row is made
  // current first.
  f->SGD1.SetRow(RowOf(*f, first));
  press("delete");
  EXPECT_EQ(Deleted({first}), "1");
  press("recover");
  EXPECT_EQ(Deleted({first}), "0");
  ui::Interactions().QueueModalAs<ca::frmsc>("frmsc", [](ca::frmsc& d) { d.Command2.Click(); });
  press("setup");
  ui::Interactions().Queue({"filter", "", com::Variant("cancel"), nullptr});
  press("filter");
  // The replies for the file name, the dialog and the filter have all been used, which shows that
  // those three keys opened their windows.
  EXPECT_TRUE(ui::Interactions().Pending().empty());
  // "Help" and "Exit" are written with a capital, unlike the other keys; "help" and "exit" were
  // among those that did nothing above.
  press("Help");
  EXPECT_EQ(ui::Interactions().SentKeys(), std::vector<std::string>{"{f1}"});
  // The dialog and the filter window were answered (the print templates' boxes are the printer's).
  for (const auto& r : ui::Interactions().Unscripted())
    if (r.kind != "msgbox") ADD_FAILURE() << r.kind << " " << r.target << ": " << r.note;
  // Comes last because it unloads the form.
  press("Exit");
  EXPECT_FALSE(f->Loaded());
}

TEST_F(Commands, ShortCutsPressTheirButtonOnlyWithTheirShiftStateAndWhileEnabled) {
  const long id = Line("A", 10);
  auto f = Open();
  // The line is made current before the wrong key combinations are tried, so that delete would
  // have something to work on if one of them got through.
  f->SGD1.SetRow(RowOf(*f, id));
  suite::ClearPrintJobs();
  constexpr int P = 80, D = 68, Shift = 1, Ctrl = 2, Alt = 4;
  // Ctrl with Shift (3) and Ctrl with Alt (6) contain the Ctrl bit but must not count as Ctrl: the
  // shift state is compared as a whole, not bit by bit.
  for (int shift : {0, Shift, Alt, Ctrl | Shift, Ctrl | Alt}) {
    f->PressKey(P, shift);
    f->PressKey(D, shift);
  }
  EXPECT_TRUE(suite::PrintJobs().empty());
  EXPECT_EQ(Deleted({id}), "0");
  f->PressKey(P, Ctrl);
  EXPECT_EQ(suite::PrintJobs().size(), 1u);

  f->Toolbar1.Buttons("print").SetEnabled(false);
  f->Toolbar1.Buttons("delete").SetEnabled(false);
  f->PressKey(P, Ctrl);
  f->PressKey(D, Ctrl);
  EXPECT_EQ(suite::PrintJobs().size(), 1u);
  EXPECT_EQ(Deleted({id}), "0");
  // Only "delete" is enabled again, while "print" stays off: a short-cut depends on its own
  // button.
  f->Toolbar1.Buttons("delete").SetEnabled(true);
  f->PressKey(D, Ctrl);
  EXPECT_EQ(Deleted({id}), "1");

  // F8 opens the line's group whatever the Shift state, while "edit" is enabled.
  auto lineForm = [] {
    // Looks the line form up by name among the loaded forms and gives null when none is open,
    // which is the expected result once "edit" is disabled.
    for (ui::Form* form : ui::LoadedForms())
      if (form->Name() == "frmvofin") return form;
    return static_cast<ui::Form*>(nullptr);
  };
  constexpr int F8 = 119;
  f->SGD1.SetCol(col::kSummary);
  for (int shift : {0, Shift, Ctrl, Alt, Ctrl | Shift}) {
    SCOPED_TRACE(shift);
    f->PressKey(F8, shift);
    ui::Form* lines = lineForm();
    ASSERT_TRUE(lines);
    // Closed in each pass, so that the next one can't find the form left by the key press before
    // it.
    lines->Unload();
  }
  f->Toolbar1.Buttons("edit").SetEnabled(false);
  f->PressKey(F8, 0);
  EXPECT_FALSE(lineForm());
}

// ---- delete and recover -----------------------------------------------------------------------

TEST_F(Commands, DeleteSkipsALineAnotherUserHoldsAndColoursTheOthers) {
  const long a = Line("A", 1), b = Line("A", 2), c = Line("A", 3);
  auto f = Open();
  // Written behind the open form's back. Setting the line aside must clear both the number and the
  // user in the table, whatever the grid was showing.
  Exec("update pl_CO_CA_SPDf set copernum = '4', cuser = 'x' where ID = " + std::to_string(a));
  LockedByOther(b, "other");
  f->SGD1.SetTextMatrix(RowOf(*f, c), col::kMark, "Y");
  f->SGD1.SetRow(RowOf(*f, a));
  f->SGD1.SetRowSel(RowOf(*f, c));
  Press(*f, "delete");

  EXPECT_EQ(Deleted({a, b, c}), "101");
  EXPECT_EQ(Line(a, "cuser, isnull(copernum, 'null')"), "|null");
  // Taking the boxes here empties the list, so the count after recover covers recover alone.
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("other"), std::string::npos) << boxes[0];
  for (long id : {a, c}) {
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, id), col::kMark), "");
    // The whole row is coloured, so each column is checked and not just the current one.
    for (int col = 0; col < f->SGD1.Cols(); ++col)
      EXPECT_EQ(f->SGD1.CellBackColorAt(RowOf(*f, id), col), ca::kDeletedLineColor);
  }
  EXPECT_NE(f->SGD1.CellBackColorAt(RowOf(*f, b), 0), ca::kDeletedLineColor);
  EXPECT_EQ(Locks(), 2);  // the form's own and the other user's: no line lock of this form is left

  // Recover gives the rows the grid's colour again and leaves their marks.
  f->SGD1.SetTextMatrix(RowOf(*f, c), col::kMark, "Y");
  f->SGD1.SetRow(RowOf(*f, a));
  f->SGD1.SetRowSel(RowOf(*f, c));
  Press(*f, "recover");
  // The held line b reads 0 because it was never set aside, not because recover reached it.
  EXPECT_EQ(Deleted({a, b, c}), "000");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, c), col::kMark), "Y");
  EXPECT_EQ(f->SGD1.CellBackColorAt(RowOf(*f, c), 3), f->SGD1.BackColor());
  EXPECT_EQ(Boxes().size(), 1u);  // the held line's refusal again
}

TEST_F(Commands, ASelectionDraggedUpwardsIsVisitedFromTheCurrentRowDown) {
  const long a = Line("A", 1), b = Line("A", 2), c = Line("A", 3);
  auto f = Open();
  // Locks on both ends of the selection make the order visible: each refusal names its holder, so
  // "third" before "first" means that the visit began at the current row c and went up to a.
  LockedByOther(a, "first");
  LockedByOther(c, "third");
  f->SGD1.SetRow(RowOf(*f, c));
  f->SGD1.SetRowSel(RowOf(*f, a));
  Press(*f, "delete");
  EXPECT_EQ(Deleted({a, b, c}), "010");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("third"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("first"), std::string::npos) << boxes[1];

  // The header row current, or a list without lines: nothing.
  f->SGD1.SetRow(0);
  Press(*f, "recover");
  // Line b is set aside and not locked, so a recover that did run on it would have changed the
  // text to "000".
  EXPECT_EQ(Deleted({a, b, c}), "010");
}

TEST_F(Commands, AFailureAnsweredNoGivesTheLineLockBackAndVisitsNoFurtherRow) {
  const long a = Line("A", 1), b = Line("A", 2), c = Line("A", 3);
  auto f = Open();
  f->SGD1.SetRow(RowOf(*f, a));
  f->SGD1.SetRowSel(RowOf(*f, c));
  // The second matching update is the one for b. Line a is already stored by then and stays set
  // aside, giving "100": the lines are saved one by one, not as a whole.
  db::AddFault(db::Fault("update.*pl_CO_CA_SPDf.*bdel", 2, db::kErrRecordChanged, "changed"));
  ui::Interactions().QueueAnswer(7, ca::GetText("Norv.ca.tekvar.frmvofin.02096"));
  Press(*f, "delete");
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(Deleted({a, b, c}), "100");
  // The lock on b was taken before its update failed; if it were left behind, the line would stay
  // blocked for other users.
  EXPECT_EQ(Scalar("select count(*) from CA_control where csource = 'sheet'"), "0");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  // Line c was neither stored nor coloured, so the loop ended at the failure.
  EXPECT_NE(f->SGD1.CellBackColorAt(RowOf(*f, c), 0), ca::kDeletedLineColor);
}

// ---- the generation mode dialog -----------------------------------------------------------------

TEST_F(Commands, TheModeDialogStoresItsBoxesAtOnceAndItsModeOnOK) {
  // Each case looks at three moments: the dialog as it opened, the form's flags after it closed,
  // and the stored options.
  struct Case {
    const char* name;
    bool autoCard;                               // the window's mode when the dialog opens
    std::vector<const char*> stored;             // "id=value" before ("-": no row)
    std::function<void(ca::frmsc&)> drive;       // after the opening
    const char* opened;                          // the dialog and the window's values on opening
    const char* after;                           // the window's values afterwards
    const char* options;                         // 8510 to 8513 afterwards
  };
  auto cancel = [](ca::frmsc& d) { d.Command2.Click(); };
  // Check2 stands for 8513 in one-voucher mode and 8512 in several-voucher mode. In the case that
  // clicks it twice, the first click stores 8513=1, Option1 switches the mode, and the second
  // stores 8512=1, while Cancel leaves 8510 at 0. Clicks on the boxes are stored at once; the mode
  // waits for OK. The flags are set on opening and again by OK, so a click followed by Cancel
  // stores 8512=1 but leaves km=0.
  const Case cases[] = {
      {"no option rows: three added with 0", false, {"8510=0", "8511=-", "8512=-", "8513=-"}, cancel,
       "one check1=hidden,0 check2=0 | auto=0 dep=1 km=0", "auto=0 dep=1 km=0", "8510=0 8511=0 8512=0 8513=0"},
      {"several: flags set on opening", true, {"8510=1", "8511=1", "8512=0", "8513=1"}, cancel,
       "several check1=shown,1 check2=0 | auto=1 dep=1 km=0", "auto=1 dep=1 km=0", "8510=1 8511=1 8512=0 8513=1"},
      {"one: 8513 ticks Check2, gDeppart kept", false, {"8510=0", "8511=0", "8512=0", "8513=1"}, cancel,
       "one check1=hidden,0 check2=1 | auto=0 dep=1 km=1", "auto=0 dep=1 km=1", "8510=0 8511=0 8512=0 8513=1"},
      {"Check2 writes 8513 in one-voucher mode, 8512 after Option1", false,
       {"8510=0", "8511=0", "8512=0", "8513=0"},
       [](ca::frmsc& d) {
         d.Check2.Click();
         d.Option1.Click();
         d.Check2.Click();
         d.Command2.Click();
       },
       "one check1=hidden,0 check2=0 | auto=0 dep=1 km=0", "auto=0 dep=1 km=0", "8510=0 8511=0 8512=1 8513=1"},
      {"Cancel after a click keeps the stored click, not the flag", true, {"8510=1", "8511=0", "8512=0", "8513=0"},
       [](ca::frmsc& d) {
         d.Check2.Click();
         d.Command2.Click();
       },
       "several check1=shown,0 check2=0 | auto=1 dep=0 km=0", "auto=1 dep=0 km=0", "8510=1 8511=0 8512=1 8513=0"},
      {"OK with the hidden Check1 still ticked", false, {"8510=0", "8511=0", "8512=0", "8513=0"},
       [](ca::frmsc& d) {
         d.Option1.Click();
         d.Check1.Click();
         d.Option2.Click();
         d.Command1.Click();
       },
       "one check1=hidden,0 check2=0 | auto=0 dep=1 km=0", "auto=0 dep=1 km=0", "8510=0 8511=1 8512=0 8513=0"},
      {"OK in several-voucher mode", false, {"8510=0", "8511=1", "8512=1", "8513=0"},
       [](ca::frmsc& d) {
         d.Option1.Click();
         d.Command1.Click();
       },
       "one check1=hidden,0 check2=0 | auto=0 dep=1 km=0", "auto=1 dep=1 km=1", "8510=1 8511=1 8512=1 8513=0"},
  };
  auto f = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Splits "8511=-" into the id (four characters) and what follows the equals sign; "-" removes
    // the row.
    for (const char* s : c.stored) SetOption(std::string(s).substr(0, 4), std::string(s).substr(5));
    f->gAutoCard = c.autoCard;
    // The same starting flags for every case, so that an expected dep=0 or km=1 can only come from
    // the dialog.
    f->gDeppart = true;
    f->gKMunit = false;
    std::string opened;
    ui::Interactions().QueueModalAs<ca::frmsc>("frmsc", [&](ca::frmsc& d) {
      // Read before the case's clicks, so it shows what loading the dialog alone has done to the
      // form's flags.
      opened = Dialog(d) + " | " + Vars(*f);
      c.drive(d);
    });
    auto dialog = std::make_shared<ca::frmsc>();
    dialog->Show(ui::kModal);
    EXPECT_FALSE(dialog->Loaded());
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(Vars(*f), c.after);
    EXPECT_EQ(Options(), c.options);
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(Commands, ABoxSetFromAStoredValueWritesNothing) {
  auto f = Open();
  SetOption("8511", "1");
  SetOption("8512", "1");
  SetOption("8513", "1");
  std::vector<std::string> writes;
  // Records statements by how they begin. Only updates of the option table count; the reads and
  // the dialog's other work are left out.
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.rfind("update accinformation", 0) == 0) writes.push_back(e.original);
  });
  // All three options are 1, so switching between the modes fills the boxes with ticks from
  // storage. That must not be taken for a user's click, which would write the option again.
  for (bool several : {true, false}) {
    f->gAutoCard = several;
    ui::Interactions().QueueModalAs<ca::frmsc>("frmsc", [](ca::frmsc& d) {
      d.Option2.Click();
      d.Option1.Click();
      d.Command2.Click();
    });
    std::make_shared<ca::frmsc>()->Show(ui::kModal);
  }
  // The trace refers to the local list of writes and has to be removed before the test returns.
  db::SetTrace(nullptr);
  EXPECT_EQ(writes, std::vector<std::string>{});
}

TEST_F(Commands, AnUnreadableValueOrAFailedWriteIsShownAndTheDialogStaysOpen) {
  auto f = Open();
  SetOption("8510", "0");
  SetOption("8511", "0");
  // A text that can't be read as a number, placed third so that the load fails after 8510 and 8511
  // and before 8513.
  SetOption("8512", "yes please");
  f->gAutoCard = true;
  f->gDeppart = false;
  f->gKMunit = true;
  std::string state;
  ui::Interactions().QueueModalAs<ca::frmsc>("frmsc", [&](ca::frmsc& d) {
    state = std::string(d.Loaded() ? "open" : "closed") + " " + Vars(*f);
    d.Check2.Click();  // still writes its own option
    // Armed after the click on Check2, and only for 8510, so it hits the store made by OK and not
    // the box's own.
    db::AddFault(db::Fault("update accinformation.*8510"));
    d.Command1.Click();
    state += d.Loaded() ? " open" : " closed";
    // The failed OK left the dialog open, so it has to be closed here or the modal Show would not
    // return.
    d.Command2.Click();
  });
  std::make_shared<ca::frmsc>()->Show(ui::kModal);
  // The load stopped at the unreadable 8512: 8513 was not added and no flag was set.
  EXPECT_EQ(state, "open auto=1 dep=0 km=1 open");
  EXPECT_EQ(Vars(*f), "auto=1 dep=0 km=1");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("yes please"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("Injected fault"), std::string::npos) << boxes[1];
  EXPECT_EQ(Options().substr(0, 6), "8510=0");
}

// ---- setup and filter ------------------------------------------------------------------------

TEST_F(Commands, SetupInSeveralVoucherModeTakesTheNumbersOffFreeLinesAndDisablesSelectAll) {
  // Four lines with the same number, of which one is free. Each of the others differs in a single
  // point (a user, the built flag, an earlier period), so a condition dropped from the update
  // would show as its own "-" in the text.
  const long free = Line("A", 1, "copernum = '3'");
  const long claimed = Line("A", 2, "copernum = '3', cuser = 'someone'");
  const long built = Line("A", 3, "copernum = '3', bbuild = 1");
  const long earlier = Line("A", 4, "copernum = '3', iPeriod = 2");
  SetOption("8510", "0");
  auto f = Open();
  auto numbers = [&] {
    std::string out;
    for (long id : {free, claimed, built, earlier}) out += Line(id, "isnull(copernum, '-')");
    return out;
  };
  // Picks a mode, then OK or Cancel. The values are captured by copy because the handler runs
  // later, when "setup" opens the dialog.
  auto setup = [&](bool several, bool confirm) {
    ui::Interactions().QueueModalAs<ca::frmsc>("frmsc", [=](ca::frmsc& d) {
      (several ? d.Option1 : d.Option2).Click();
      (confirm ? d.Command1 : d.Command2).Click();
    });
    Press(*f, "setup");
  };
  setup(false, true);
  EXPECT_EQ(numbers(), "3333");
  EXPECT_TRUE(f->Toolbar1.Buttons("deselall").Enabled());
  setup(true, true);
  EXPECT_EQ(numbers(), "-333");
  EXPECT_FALSE(f->Toolbar1.Buttons("deselall").Enabled());
  EXPECT_EQ(Options().substr(0, 6), "8510=1");
  // Cancelled in several-voucher mode: the same.
  Exec("update pl_CO_CA_SPDf set copernum = '5' where ID = " + std::to_string(free));
  // One voucher is chosen but cancelled, so the form stays in several-voucher mode, and it is that
  // mode, not the OK, that takes the new number 5 off the line.
  setup(false, false);
  EXPECT_EQ(numbers(), "-333");
  EXPECT_TRUE(f->gAutoCard);
  // Confirmed this time: the mode changes, and select-all is available again.
  setup(false, true);
  EXPECT_TRUE(f->Toolbar1.Buttons("deselall").Enabled());
  EXPECT_FALSE(f->gAutoCard);
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(Commands, ACancelledFilterKeepsTheListAndTheNextRefreshUsesTheLoginMonth) {
  const long now = Line("A", 1);
  const long old = Line("A", 2, "iPeriod = 2");
  auto f = Open();
  // Sets the condition directly, as an accepted filter would leave it, so that the list shows
  // another month than the login's.
  f->SqlWhere = "iPeriod = 2";
  f->subshow();
  ASSERT_EQ(f->SGD1.Rows(), 2);
  ui::Interactions().Queue({"filter", "", com::Variant("cancel"), nullptr});
  Press(*f, "filter");
  EXPECT_EQ(f->SGD1.Rows(), 2);
  // Both months have one line, so the row count can't tell them apart; the line's id does.
  EXPECT_EQ(RowOf(*f, old), 1);
  Press(*f, "refresh");
  EXPECT_EQ(f->SGD1.Rows(), 2);
  EXPECT_EQ(RowOf(*f, now), 1);
}

}  // namespace
}  // namespace vouchers_test
