/*
 * Drives the option dialog through its whole cycle. A registered "before" action supplies the
 * style and range definitions, the dialog shows them in two grids, and OK checks the choices and
 * hands the definitions to the "after" action. A queued driver plays the user while ShowOption is
 * running, and message boxes are recorded by the fake text service. Tests then look at the
 * recorded prompts and at the XML documents, which the dialog changes in place. The last test
 * covers the separate wait window.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "formservice/components/logicfactory.h"
#include "formservice/frmgetoption.h"
#include "formservice/frmwait.h"
#include "platform/ui/interactions.h"

namespace {

using com::Variant;

// Choice "a": options 1, 2 (1 shown). Choice "b": options 1..3 shown 2, option 4 not offered.
// Choice "c": no options. Option 1 of "a" forbids option 2 of "b".
const char* kStyle = R"(<styledef>
  <hint desc="first"><line desc="second"/><line desc="third"/></hint>
  <choice name="a" caption="Norv.cap.a"><option id="1" value="Norv.a1" selected="1"/><option id="2" value="Norv.a2"/></choice>
  <choice name="b" caption="Norv.cap.b"><option id="1" value="Norv.b1"/><option id="2" value="Norv.b2" selected="1"/><option id="3" value="Norv.b3"/><option id="4" value="Norv.b4" isused="0"/></choice>
  <conflict name="a" optionid="1"><option name="b" optionid="2" msginfo="Norv.clash"/></conflict>
  <temp mustremove="1"/>
</styledef>)";

class GetOption : public fstest::Demo {
 protected:
  void SetUp() override {
    // Has to come first, because the inserts below need the suite database it opens.
    Demo::SetUp();
    ca::G().gCAHelper = std::make_shared<ca::clsCAHelper>();
    ui::Interactions().Reset();
    Exec("insert into department (cDepCode, cDepName) values ('T1', 'Press shop')");
    // The doubled quote is SQL escaping; the stored id is O'X, used later to test quoting in the
    // dialog's own lookup.
    Exec("insert into department (cDepCode, cDepName) values ('O''X', 'Paint shop')");
    Exec("insert into ca_depdf (cDeptID) values ('T1')");
    Exec("insert into ca_depdf (cDeptID) values ('O''X')");
  }
  // The before-action answering the given definitions.
  void Before(const std::string& style, const std::string& range) {
    // The documents are members, not locals, because the action runs later and hands out their
    // live nodes. That also lets a test inspect the changes after the dialog has closed.
    style_.LoadXml(style);
    range_.LoadXml(range);
    ca::Registry().AddAction("tst01", "before", [this](com::Dictionary& r) {
      // Run passes the name as " filter ", so this also proves that blanks around a parameter name
      // are trimmed.
      EXPECT_EQ(r.Get(Variant("filter")).ToString(), "x=1");
      auto d = com::NewDictionary();
      d->Set(Variant("styledef"), xml::ToVariant(style_.DocumentElement()));
      d->Set(Variant("rangedef"), xml::ToVariant(range_.DocumentElement()));
      return Variant(com::ObjectPtr(d));
    });
  }
  bool Run(std::function<void(ca::frmGetOption&)> driver) {
    // The driver must be queued before ShowOption, which does not return until the dialog is
    // closed.
    ui::Interactions().QueueModalAs<ca::frmGetOption>("frmGetOption", std::move(driver));
    ca::frmGetOption form;
    // The list holds parameters as pairs, a name followed by its value.
    return form.ShowOption("tst01", "before", "after", {Variant(" filter "), Variant("x=1")});
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    // Takes the prompts in the order shown, so comparing the list also checks the sequence of
    // messages.
    for (const auto& b : texts_->boxes) out.push_back(b.prompt);
    return out;
  }
  xml::Document style_, range_;
  int afterRuns_ = 0;
};

TEST_F(GetOption, MustSelectStopsOkAndCancelAnswersFalse) {
  std::string style = kStyle;
  // A replace of length 0 inserts: choice "c" goes in front of the conflict element. It has no
  // options, so nothing can ever be selected for it.
  style.replace(style.find("<conflict"), 0, R"(<choice name="c" caption="CapC" isused="0"/>)");
  Before(style, "<rangedef/>");
  ca::Registry().AddAction("tst01", "after", [this](com::Dictionary&) {
    ++afterRuns_;
    return com::Nothing();
  });
  bool ok = Run([&](ca::frmGetOption& f) {
    EXPECT_EQ(f.HintText(), "first\n\nsecond\nthird");
    // One caption row and one row for each of the three choices.
    EXPECT_EQ(f.sgdStyle.Rows(), 4);
    EXPECT_EQ(f.sgdStyle.TextMatrix(1, 3), "<Norv.a1>");
    // Column 3 shows the option's text and column 4 its id; choice "b" starts with its preselected
    // option 2.
    EXPECT_EQ(f.sgdStyle.TextMatrix(2, 4), "2");
    // Choice "c" is hidden by a zero row height, but it still takes part in the check made by OK.
    EXPECT_EQ(f.sgdStyle.RowHeight(3), 0);
    EXPECT_TRUE(f.stTab.TabVisible(0));
    EXPECT_FALSE(f.stTab.TabVisible(1));  // no departments
    EXPECT_FALSE(f.stTab.TabVisible(2));
    f.stTab.SetTab(1 - 1);
    f.cmdOK.Click();
    EXPECT_EQ(f.stTab.Tab(), 0);
    // A refused OK leaves the dialog usable: it is not busy and the button can be pressed again.
    EXPECT_FALSE(f.Busy());
    EXPECT_TRUE(f.cmdOK.Enabled());
    f.cmdCancel.Click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(afterRuns_, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Norv.AA.ARCHIVE.COMMON.mustselect"), std::string::npos);
  // The choice is named by its caption's text, not by the key.
  EXPECT_NE(Boxes()[0].find("<CapC>"), std::string::npos);
  // Closing removed the elements marked for removal.
  EXPECT_FALSE(style_.SelectSingleNode("//temp"));
  // Removal is limited to marked elements; the conflict definition stays.
  EXPECT_TRUE(style_.SelectSingleNode("//conflict"));
}

TEST_F(GetOption, ConflictRefusesThenAnotherOptionRunsWithTheChoicesWritten) {
  Before(kStyle, "<rangedef/>");
  std::string sentStyle;
  ca::Registry().AddAction("tst01", "after", [&](com::Dictionary& r) {
    ++afterRuns_;
    EXPECT_EQ(r.Get(Variant("filter")).ToString(), "x=1");
    EXPECT_TRUE(r.Exists(Variant("funcnode")));
    // Copied as text at the moment of the call, since the document is live and closing the dialog
    // removes elements from it.
    sentStyle = xml::FromVariant(r.Get(Variant("styledef"))).Xml();
    EXPECT_FALSE(xml::FromVariant(r.Get(Variant("rangedef"))).HasChildNodes());
    return com::Nothing();
  });
  bool ok = Run([&](ca::frmGetOption& f) {
    ui::CellListItems list;
    f.sgdStyle.OnCellDropDown(2, 3, list);
    // Option 4 is left out because it has isused="0".
    EXPECT_EQ(list.items, (std::vector<std::string>{"<Norv.b1>", "<Norv.b2>", "<Norv.b3>"}));
    f.sgdStyle.EditCell(1, 2, "typed");  // only the option column is editable
    EXPECT_EQ(f.sgdStyle.TextMatrix(1, 2), "<Norv.cap.a>");
    f.cmdOK.Click();  // a1 with b2 is forbidden
    EXPECT_EQ(afterRuns_, 0);
    // The answer 2 is the place of b3 in the list above, counting from 0.
    EXPECT_EQ(f.sgdStyle.ChooseCell(2, 3, "<Norv.b3>"), 2);
    EXPECT_EQ(f.sgdStyle.TextMatrix(2, 3), "<Norv.b3>");
    // Option 1 of "a" with option 3 of "b" is not in conflict, so this time the after action runs.
    f.cmdOK.Click();
    EXPECT_EQ(afterRuns_, 1);
    EXPECT_TRUE(f.Confirmed());
    EXPECT_EQ(f.sgdRange.ColWidth(4), 0);  // no range definition came back
    f.cmdCancel.Click();
  });
  EXPECT_TRUE(ok);
  // The first box is the refusal, the second the message at the end of the successful run.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"<Norv.clash>", "<Norv.MR.KITOO.06302>"}));
  // The choice is written back by setting selected on both sides: the new option gets "1", and the
  // earlier one is set to "0" instead of losing the attribute.
  EXPECT_NE(sentStyle.find(R"(id="3" value="Norv.b3" selected="1")"), std::string::npos) << sentStyle;
  EXPECT_NE(sentStyle.find(R"(id="2" value="Norv.b2" selected="0")"), std::string::npos) << sentStyle;
  EXPECT_NE(sentStyle.find(R"(id="1" value="Norv.a1" selected="1")"), std::string::npos) << sentStyle;
}

TEST_F(GetOption, DepartmentResultsStopButtonAndQuotedIds) {
  Before(R"(<styledef><choice name="a" caption="Norv.cap.a"><option id="1" value="Norv.a1"/></choice></styledef>)",
         R"(<rangedef><dept id="T1" selected="1" result="old"/><dept id="O'X" selected="0"/></rangedef>)");
  // Filled in by the driver and read by the after action, which runs inside the click on OK, so it
  // is set by then.
  ca::frmGetOption* form = nullptr;
  std::vector<std::string> answers;
  ca::Registry().AddAction("tst01", "after", [&](com::Dictionary& r) {
    xml::Node range = xml::FromVariant(r.Get(Variant("rangedef")));
    // Before the action runs, each result is emptied: "old" is wiped from T1, and O'X gains the
    // attribute. Both are selected because of the click on cmdSelAll.
    EXPECT_EQ(range.Xml(), R"(<rangedef><dept id="T1" selected="1" result=""/><dept id="O'X" selected="1" result=""/></rangedef>)");
    com::ObjectPtr feedback = r.Get(Variant("feedback")).Obj();
    // Reports progress the way an action does: a dictionary with "info" goes in, and the dialog
    // puts its answer under "cancel" in the same dictionary.
    auto ask = [&](const char* info) {
      auto p = com::NewDictionary();
      p->Set(Variant("info"), Variant(info));
      std::vector<Variant> args{Variant(com::ObjectPtr(p))};
      feedback->Invoke("OnAction", com::CallKind::Method, args);
      EXPECT_EQ(form->lbFeedback.Caption(), info);
      answers.push_back(p->Get(Variant("cancel")).ToString());
    };
    ask("step 1");
    EXPECT_TRUE(form->cmdRollback.Visible());
    EXPECT_FALSE(form->cmdCancel.Enabled());
    EXPECT_FALSE(form->Close());  // closing is refused while running
    // The click does not interrupt the action. It is remembered, and the next feedback call
    // answers "1", leaving it to the action to stop.
    form->cmdRollback.Click();
    ask("step 2");
    range.SelectNodes("dept")[0].SetAttribute("result", "Norv.res.ok");
    range.SelectNodes("dept")[1].SetAttribute("result", "Norv.res.ox");
    auto d = com::NewDictionary();
    // Handing the range back makes the dialog show the result column; without it the width stays
    // 0.
    d->Set(Variant("rangedef"), xml::ToVariant(range));
    d->Set(Variant("ShowMessageInfo"), Variant("summary"));
    return Variant(com::ObjectPtr(d));
  });
  bool ok = Run([&](ca::frmGetOption& f) {
    form = &f;
    EXPECT_EQ(f.sgdRange.TextMatrix(1, 1), "Y");
    EXPECT_EQ(f.sgdRange.TextMatrix(1, 3), "Press shop");
    EXPECT_EQ(f.sgdRange.TextMatrix(2, 3), "Paint shop");  // the quote in the id is escaped
    EXPECT_TRUE(f.stTab.TabVisible(1));
    // The range and its marking buttons are on their tab.
    f.stTab.SetTab(1);
    f.sgdRange.SetRow(2);
    // A double click marks the current row, hence the SetRow just before; row 2 started unmarked.
    f.sgdRange.OnDblClick();
    EXPECT_EQ(f.sgdRange.TextMatrix(2, 1), "Y");
    f.cmdSelNone.Click();
    EXPECT_EQ(f.sgdRange.TextMatrix(1, 1), "");
    f.cmdSelAll.Click();
    // The after action has finished when the click returns, so the lines below see the final
    // state.
    f.cmdOK.Click();
    EXPECT_FALSE(f.Busy());
    EXPECT_FALSE(f.cmdRollback.Visible());
    EXPECT_TRUE(f.cmdOK.Enabled());
    // The action stored a text key, and the grid shows the text looked up for it.
    EXPECT_EQ(f.sgdRange.TextMatrix(1, 4), "<Norv.res.ok>");
    EXPECT_EQ(f.sgdRange.TextMatrix(2, 4), "<Norv.res.ox>");
    EXPECT_EQ(f.sgdRange.ColWidth(4), 7000);
    f.cmdCancel.Click();
  });
  EXPECT_TRUE(ok);
  // "0" came before the stop button was pressed, "1" after it.
  EXPECT_EQ(answers, (std::vector<std::string>{"0", "1"}));
  // The action's own summary and the closing message share one box, parted by an empty line.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"summary\n\n<Norv.MR.KITOO.06302>"}));
  EXPECT_EQ(ui::Screen().MousePointer(), 0);
}

// Print service that records Init and Output and does nothing for the other calls, so a test can
// see that an export neither previewed nor printed by what it logged.
class OutputOnly : public iface::PrintService {
 public:
  // Static because the factory creates a new service object for each request.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
  }
  void Init(db::Connection*, ui::Label* title, ui::FlexGrid* grid, const com::Variant& item,
            const com::Variant&) override {
    Calls().push_back("Init:" + title->Caption() + ":" + grid->Name() + ":" +
                      (item.Obj() ? "item" : "nothing"));
  }
  void AddData(const com::Variant&, const com::Variant&) override {}
  void SetFormName(const std::string&) override {}
  void Prepare() override {}
  long Preview() override { return 0; }
  long Print() override { return 0; }
  long Output() override {
    Calls().push_back("Output");
    return 0;
  }
};

TEST_F(GetOption, ExportWritesTheRangeGrid) {
  // Starts from a copy of the installed services, so that replacing the print service keeps the
  // filter service set up by the fixture.
  iface::SuiteServices s = iface::Services();
  s.printService = [] { return std::make_shared<OutputOnly>(); };
  iface::InstallServices(s);
  OutputOnly::Calls().clear();
  Before(kStyle, R"(<rangedef><dept id="T1" selected="1"/></rangedef>)");
  // Exporting does not confirm anything; after the cancel the answer is still false.
  EXPECT_FALSE(Run([&](ca::frmGetOption& f) {
    f.cmdExport.Click();
    f.cmdCancel.Click();
  }));
  // The print service titles the output with the form's caption.
  EXPECT_EQ(OutputOnly::Calls(),
            (std::vector<std::string>{
                "Init:<Norv.AA.Portal.CInfoCenter.picCaption.cmdSelect.Caption>:sgdRange:nothing",
                "Output"}));
}

TEST_F(GetOption, FailingAfterActionKeepsTheChoicesAndTheDialogOpen) {
  Before(kStyle, R"(<rangedef><dept id="T1" selected="0" result="old"/></rangedef>)");
  // The return type is spelled out because the body just raises; without it the lambda would be
  // deduced as returning void.
  ca::Registry().AddAction("tst01", "after", [&](com::Dictionary&) -> Variant {
    ++afterRuns_;
    com::Raise(5, "Norv.after.failed");
  });
  EXPECT_FALSE(Run([&](ca::frmGetOption& f) {
    // Moves "a" off option 1, which would clash with the preselected option 2 of "b" and stop OK
    // before the action.
    f.sgdStyle.ChooseCell(1, 3, "<Norv.a2>");
    f.cmdOK.Click();
    EXPECT_TRUE(f.Loaded());
    EXPECT_FALSE(f.Busy());
    // An action that raised does not count as confirmed, so the later cancel makes ShowOption
    // answer false.
    EXPECT_FALSE(f.Confirmed());
    EXPECT_TRUE(f.cmdOK.Enabled());
    f.cmdCancel.Click();
  }));
  EXPECT_EQ(afterRuns_, 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"<Norv.after.failed>"}));
  // The choice was written into the document before the action ran, and the error does not undo
  // it.
  EXPECT_EQ(style_.SelectSingleNode("//choice[@name='a']/option[@id='2']").GetAttribute("selected"), "1");
  // The old result was likewise emptied before the run and is not put back.
  EXPECT_EQ(range_.SelectSingleNode("//dept").GetAttribute("result"), "");
  EXPECT_EQ(ui::Screen().MousePointer(), 0);
}

TEST_F(GetOption, BeforeActionWithoutDefinitionsIsReportedAndNotShown) {
  // Answers an empty dictionary, with neither styledef nor rangedef. No driver is queued, as the
  // dialog must not get as far as being shown.
  ca::Registry().AddAction("tst01", "before", [](com::Dictionary&) {
    return Variant(com::ObjectPtr(com::NewDictionary()));
  });
  ca::frmGetOption form;
  EXPECT_FALSE(form.ShowOption("tst01", "before", "after", {}));
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(GetOption, WaitWindowRestoresThePointerItFound) {
  // 11 is also the pointer the window sets itself. Starting from it shows that unloading puts back
  // the saved value and not simply 0.
  for (int before : {0, 11}) {
    ui::Screen().SetMousePointer(before);
    ca::frmWait& w = ca::WaitWindow();
    auto grid = com::NewDictionary();
    w.Wait(grid);
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(ui::Screen().MousePointer(), 11);
    EXPECT_EQ(w.lblCaption.Caption(), "<Norv.CA.tekvar.frmWait.lblCaption.Caption>");
    EXPECT_EQ(w.lblCaption.GetFont().Name, "Tahoma");
    EXPECT_EQ(w.Kept(), grid);
    EXPECT_TRUE(w.Unload());
    EXPECT_EQ(ui::Screen().MousePointer(), before);
    // The window holds on to the object passed to Wait while it is open and lets go of it on
    // unloading.
    EXPECT_FALSE(w.Kept());
  }
}

}  // namespace
