// The option editors: the controls each check box switches, the in-use guards of scrap and
// outsourced operations, the piece-rate box whose rows go only with a save, and the digit boxes.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace options_test {
namespace {

// Runs the dialog's click, validate and lost-focus handlers and checks the controls, fields and
// table rows they leave behind. A test first puts collections, flags and boxes in place, then
// calls the handler itself, so that the result belongs to that one step. Disabling cmdApply
// beforehand clears the dirty state, and Dirty() afterwards tells whether the handler reported a
// change. The piece-rate tests go further and take an edit through cancel or save, since their
// table rows may change only with the save.
class Editors : public OptionsFixture {
 protected:
  // The box set as a user leaves it, then its editor run.
  void Set(ui::CheckBox& box, int value, const std::function<void()>& editor) {
    F().InCode([&] { box.SetValue(value); });
    editor();
  }
  // Only updates, so the HY row must already be in the database. A date stands for started, NULL
  // for not started.
  void SetHY(bool started) {
    Exec(std::string("update accinformation set cValue = ") + (started ? "'2026-01-01'" : "NULL") +
         " where cSysID = 'HY' and cID = '603'");
  }
  // The special cost item of the type in use in the cost tables, or not.
  void ItemInUse(const char* type, bool used) {
    // Deleted first in both cases, so repeated calls leave one row or none and a test can switch
    // the state back and forth.
    Exec(std::string("delete from CA_AmoCt where cAmoID = '0' and cAmotype = '") + type + "'");
    if (used)
      Exec(std::string("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID) values (1, 'P1', '', '") + type +
           "', '0')");
  }
};

TEST_F(Editors, ManufacturingDataSwitchesMethodsReworkAndOutsourcedOperations) {
  auto& f = F();
  // Only the material types get an item, so the rework combo can offer just this one name after
  // its blank first entry.
  f.m_colAsMtl = Items({{"202", "领料出库"}});
  for (auto* items : {&f.m_colOutType, &f.m_colOtherOutType, &f.m_colInType, &f.m_colAsProd, &f.m_colOtherInType})
    *items = Items({});
  // Two results follow from the inputs together. The outsourced-operations box ends ticked only
  // with chkSCZZ ticked and HY started, and then the no-details box for others is cleared; in the
  // third row HY is not started, so it ends 0 and 1. The rework combo needs the inventory source
  // as well as either chkSCZZ or mode 1: the fourth row fails on the manual source, the fifth on
  // mode 0.
  const struct {
    int sczz, mode;
    bool confirmed, hy, fromInventory;
    bool batchMethods, gxcp, rework;  // enabled afterwards
    int countOM, noOthers;
  } cases[] = {
      // Ticked: batch methods closed, process costs by "FC", rework by the material source.
      {1, 0, false, true, true, false, true, true, 1, 0},
      {1, 1, false, true, true, false, true, true, 1, 0},
      {1, 0, false, false, true, false, true, true, 0, 1},
      {1, 0, false, true, false, false, true, false, 1, 0},
      // Unticked: batch methods open unless confirmed; uniform mode closes the rework combo,
      // per cost centre it follows the material source.
      {0, 0, false, true, true, true, false, false, 0, 1},
      {0, 0, true, false, true, false, false, false, 0, 1},
      {0, 1, false, true, true, true, false, true, 0, 1},
      {0, 1, false, true, false, true, false, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sczz) + " mode " + std::to_string(c.mode) + (c.hy ? " HY" : "") +
                 (c.confirmed ? " confirmed" : "") + (c.fromInventory ? " inventory" : " manual"));
    SetHY(c.hy);
    f.m_bFCInUse = true;
    f.m_iCalMode = static_cast<int16_t>(c.mode);
    f.m_bAccInfoAvailable = c.confirmed;
    // The controls are put in the opposite of the expected state where the handler has to act, so
    // a handler that did nothing would fail. With countOM expected 1, for example, the box starts
    // at 0.
    f.InCode([&] {
      f.optMaterial[c.fromInventory ? 1 : 0].SetValue(true);
      // Confirmed options keep the batch methods as loading left them: closed.
      f.optMethod[1].SetEnabled(!c.confirmed && !c.batchMethods);
      f.optMethod[2].SetEnabled(!c.confirmed && !c.batchMethods);
      f.chkGXCP.SetValue(1);
      f.chkGXCP.SetEnabled(!c.gxcp);
      f.chkFZJL.SetEnabled(false);
      f.chkCountOM.SetValue(1 - c.countOM);
      f.chkNoDetails[1].SetValue(1);
      f.cboReworkOutType.SetEnabled(!c.rework);
      // A text that is not among the material types, so the closed combo is seen to lose it.
      f.cboReworkOutType.SetText("委外发料");
    });
    // Cleared after the setup, so that Dirty() below can only come from the click.
    f.cmdApply.SetEnabled(false);
    Set(f.chkSCZZ, c.sczz, [&] { f.chkSCZZ_Click(); });
    EXPECT_EQ(f.optMethod[1].Enabled(), c.batchMethods);
    EXPECT_EQ(f.optMethod[2].Enabled(), c.batchMethods);
    EXPECT_EQ(f.chkGXCP.Enabled(), c.gxcp);
    // Unticking also clears the process-cost box; for a ticked box the table makes no demand on
    // its value.
    if (!c.sczz) {
      EXPECT_EQ(f.chkGXCP.Value(), 0);
    }
    EXPECT_TRUE(f.chkFZJL.Enabled());
    EXPECT_EQ(f.cboReworkOutType.Enabled(), c.rework);
    if (c.rework) {
      EXPECT_EQ(ListItems(f.cboReworkOutType), (std::vector<std::string>{"", "领料出库"}));
    } else {
      EXPECT_EQ(f.cboReworkOutType.Text(), "");
    }
    EXPECT_EQ(f.chkCountOM.Value(), c.countOM);
    EXPECT_EQ(f.chkNoDetails[1].Value(), c.noOthers);
    EXPECT_TRUE(f.Dirty());
  }
  // Without "FC" ticking leaves the process costs closed.
  f.m_bFCInUse = false;
  // Repeats the ticked case with m_bFCInUse as the changed input, to show that the flag decides
  // and not the tick alone.
  Set(f.chkSCZZ, 1, [&] { f.chkSCZZ_Click(); });
  EXPECT_FALSE(f.chkGXCP.Enabled());
}

TEST_F(Editors, TheAuxiliaryUnitOpensTheUnitBasis) {
  auto& f = F();
  // The second 1 proves that the unit controls open again after they have been closed.
  for (int v : {1, 0, 1}) {
    SCOPED_TRACE(v);
    f.cmdApply.SetEnabled(false);
    Set(f.chkFZJL, v, [&] { f.chkFZJL_Click(); });
    for (ui::Control* c : std::vector<ui::Control*>{&f.lblUnit, &f.optUnit[0], &f.optUnit[1]})
      EXPECT_EQ(c->Enabled(), v == 1) << c->Name();
    // The standard-cost option set is applied again.
    EXPECT_EQ(f.chkSCZZ.Value(), 1);
    EXPECT_FALSE(f.chkGXCP.Visible());
    EXPECT_TRUE(f.Dirty());
  }
}

TEST_F(Editors, PlainBoxesAndTheReworkComboOnlyMakeTheDialogDirty) {
  auto& f = F();
  const std::vector<std::function<void()>> editors = {
      [&] { f.chkGXCP_Click(); }, [&] { f.chkCaldifOnClosed_Click(); }, [&] { f.chkLProAllocPublic_Click(); },
      [&] { f.chkUseNewReport_Click(); }, [&] { f.cboReworkOutType_Click(); }};
  // The reset inside the loop makes each handler raise the dirty state itself instead of
  // inheriting it from the one before.
  for (size_t i = 0; i < editors.size(); ++i) {
    f.cmdApply.SetEnabled(false);
    editors[i]();
    EXPECT_TRUE(f.Dirty()) << i;
  }
  // Set by the rework combo's handler, the last one run; a plain dirty flag would not tell that
  // the combo was touched.
  EXPECT_TRUE(f.m_bReworkChosen);
}

TEST_F(Editors, NoOverheadDetailsMovesTheOverheadCategoriesBackAndLocksDepreciation) {
  auto& f = F();
  auto& g = ca::G();
  f.m_colMpType = Items({{"3", "企业管理人员"}});
  f.m_colAsManu = Items({{"2", "车间管理人员"}, {"4", "学徒"}});
  f.m_colAsMp = Items({{"1", "生产工人"}});
  // One pass has only fixed assets in use and the other only the general ledger, so the
  // depreciation buttons can be told apart: button 1 follows gFAInUse, button 2 follows gGLInUse,
  // and button 0 opens in both.
  const struct {
    bool fa, gl;
  } ledgers[] = {{true, false}, {false, true}};
  for (const auto& l : ledgers) {
    SCOPED_TRACE(std::to_string(l.fa) + std::to_string(l.gl));
    // Lists and collections are rebuilt in every pass because ticking the box moves the entries.
    // The two sides hold the same names in the same order, as the handler changes both.
    f.lstMpType.Clear();
    f.lstAsManu.Clear();
    f.lstMpType.SetEnabled(true);
    f.lstMpType.AddItem("企业管理人员");
    f.lstAsManu.AddItem("车间管理人员");
    f.lstAsManu.AddItem("学徒");
    f.m_colMpType = Items({{"3", "企业管理人员"}});
    f.m_colAsManu = Items({{"2", "车间管理人员"}, {"4", "学徒"}});
    g.gFAInUse = l.fa;
    g.gGLInUse = l.gl;
    // Field and button are set to the same choice. The field is the one that outlives the lock and
    // lets the button be selected again later.
    f.m_iDeprSrc = 2;
    f.InCode([&] { f.optDepre[2].SetValue(true); });
    f.cmdApply.SetEnabled(false);

    Set(f.chkNoDetails[0], 1, [&] { f.chkNoDetails_Click(0); });
    EXPECT_TRUE(f.m_bNoManuDetails);
    // The overhead categories are appended behind the one already there, in their old order, and
    // their own collection ends empty.
    EXPECT_EQ(ListItems(f.lstMpType), (std::vector<std::string>{"企业管理人员", "车间管理人员", "学徒"}));
    EXPECT_EQ(f.m_colAsManu->Count(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.cmdToManu[i].Enabled()) << i;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(f.optDepre[i].Enabled()) << i;
      EXPECT_FALSE(f.optDepre[i].Value()) << i;
    }
    for (ui::Control* c : std::vector<ui::Control*>{&f.lstAsManu, &f.Label3, &f.chkWaste}) EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(f.lstAsManu.ListIndex(), -1);
    EXPECT_TRUE(f.Dirty());
    // The choice in force survives the lock.
    EXPECT_EQ(f.m_iDeprSrc, 2);

    // The tick emptied list and collection, so one entry is put back into both. It gives the
    // reopened list something to select, seen below as ListIndex 0 instead of -1.
    f.InCode([&] { f.lstAsManu.AddItem("车间管理人员"); });
    f.m_colAsManu->Add("2", "车间管理人员", "2", com::Variant(""));
    Set(f.chkNoDetails[0], 0, [&] { f.chkNoDetails_Click(0); });
    EXPECT_FALSE(f.m_bNoManuDetails);
    EXPECT_TRUE(f.optDepre[0].Enabled());
    EXPECT_EQ(f.optDepre[1].Enabled(), l.fa);
    EXPECT_EQ(f.optDepre[2].Enabled(), l.gl);
    // Selected again from m_iDeprSrc, also in the first pass, where gGLInUse is false and the
    // button itself stays closed.
    EXPECT_TRUE(f.optDepre[2].Value());
    for (ui::Control* c : std::vector<ui::Control*>{&f.lstAsManu, &f.Label3, &f.chkWaste, &f.cmdToManu[0], &f.cmdToManu[2]})
      EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_EQ(f.lstAsManu.ListIndex(), 0);
  }

  // Labour costs not from payroll: the categories stay where they are.
  f.lstMpType.SetEnabled(false);
  Set(f.chkNoDetails[0], 1, [&] { f.chkNoDetails_Click(0); });
  EXPECT_EQ(ListItems(f.lstAsManu), (std::vector<std::string>{"车间管理人员"}));
  EXPECT_TRUE(f.m_bNoManuDetails);
}

TEST_F(Editors, ConfirmedOptionsIgnoreTheNoDetailsBoxes) {
  auto& f = F();
  f.m_bAccInfoAvailable = true;
  f.lstMpType.SetEnabled(true);
  f.m_colAsManu = Items({{"2", "车间管理人员"}});
  f.lstAsManu.AddItem("车间管理人员");
  for (int i = 0; i < 2; ++i) {
    // Both partner boxes are ticked, which would send an unconfirmed no-details box back to 0.
    // Here it keeps its 1 and the fields stay false, so confirmed options stop the handler before
    // that check as well.
    f.InCode([&] { f.chkWaste.SetValue(1); f.chkCountOM.SetValue(1); });
    Set(f.chkNoDetails[i], 1, [&] { f.chkNoDetails_Click(static_cast<int16_t>(i)); });
    EXPECT_EQ(f.chkNoDetails[i].Value(), 1) << i;
  }
  EXPECT_FALSE(f.m_bNoManuDetails);
  EXPECT_FALSE(f.m_bNoOthersDetails);
  EXPECT_EQ(f.lstAsManu.ListCount(), 1);
  EXPECT_FALSE(f.Dirty());
}

TEST_F(Editors, ScrapAndOutsourcedOperationsExcludeTheirNoDetailsBox) {
  auto& f = F();
  // With lstMpType open the no-overhead-details editor moves categories, so it needs both
  // collections; empty ones keep the move out of the result.
  f.lstMpType.SetEnabled(true);
  for (auto* items : {&f.m_colMpType, &f.m_colAsManu}) *items = Items({});
  // Both orders of each pair are listed, since the rule sits in two handlers: whichever box is
  // ticked first wins.
  const struct {
    ui::CheckBox* first;
    std::function<void()> firstEditor;
    ui::CheckBox* second;
    std::function<void()> secondEditor;
  } cases[] = {
      {&f.chkWaste, [&] { f.chkWaste_Click(); }, &f.chkNoDetails[0], [&] { f.chkNoDetails_Click(0); }},
      {&f.chkNoDetails[0], [&] { f.chkNoDetails_Click(0); }, &f.chkWaste, [&] { f.chkWaste_Click(); }},
      {&f.chkCountOM, [&] { f.chkCountOM_Click(); }, &f.chkNoDetails[1], [&] { f.chkNoDetails_Click(1); }},
      {&f.chkNoDetails[1], [&] { f.chkNoDetails_Click(1); }, &f.chkCountOM, [&] { f.chkCountOM_Click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first->FullName() + " then " + c.second->FullName());
    // All four boxes start clear, as the cases share one dialog and the previous one leaves a box
    // ticked.
    f.InCode([&] {
      for (ui::CheckBox* b : std::vector<ui::CheckBox*>{&f.chkWaste, &f.chkCountOM, &f.chkNoDetails[0], &f.chkNoDetails[1]})
        b->SetValue(0);
    });
    Set(*c.first, 1, c.firstEditor);
    f.cmdApply.SetEnabled(false);
    // The box ticked second goes back at once; the click still counts as a change.
    Set(*c.second, 1, c.secondEditor);
    EXPECT_EQ(c.first->Value(), 1);
    EXPECT_EQ(c.second->Value(), 0);
    EXPECT_TRUE(f.Dirty());
    // The field follows the box even when the tick is taken back: it ends false when chkCountOM
    // came first and true when the no-details box did.
    EXPECT_EQ(f.m_bNoOthersDetails, f.chkNoDetails[1].Value() == 1);
  }
}

TEST_F(Editors, AnItemInUseRefusesTheUntickOnlyOfAnOptionStoredOn) {
  auto& f = F();
  // Installed before any guard runs, so the refusal is built from the text set here. The item's
  // name followed by " ( 0 )" takes the place of {0}, which gives the prompt expected below.
  auto texts = RecordTexts();
  texts->texts["Norv.ca.tekvar.frmdefdetails.04004"] = "{0} 已被使用";
  const struct {
    ui::CheckBox* box;
    bool* stored;
    const char* type;
    const char* nameKey;
    std::function<void()> editor;
  } guards[] = {
      {&f.chkWaste, &f.m_bWasteStored, "3", "Norv.ca.tekvar.Norv71.00029", [&] { f.chkWaste_Click(); }},
      {&f.chkCountOM, &f.m_bCountOMStored, "4", "Norv.ca.tekvar.Norv71.00030", [&] { f.chkCountOM_Click(); }},
  };
  for (const auto& g : guards) {
    // A refusal needs both conditions, so each of the other two cases drops one of them: an option
    // stored off may be unticked although its item is in use, and an unused item never blocks.
    const struct {
      bool stored, used, refused;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(g.box->Name() + (c.stored ? " stored on" : " stored off") + (c.used ? " in use" : ""));
      *g.stored = c.stored;
      ItemInUse(g.type, c.used);
      // Ticked again in every case, as the click under test is an untick and an accepted one
      // leaves the box at 0.
      f.InCode([&] { g.box->SetValue(1); });
      f.cmdApply.SetEnabled(false);
      Set(*g.box, 0, g.editor);
      EXPECT_EQ(g.box->Value(), c.refused ? 1 : 0);
      // A refused untick leaves the dialog clean, unlike the excluded tick in the test above,
      // which counts as a change.
      EXPECT_EQ(f.Dirty(), !c.refused);
      // Read once into a local, because a call hands over only the prompts that came since the
      // last one.
      const auto prompts = Prompts();
      if (c.refused) {
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], ca::G().gTextService->Lookup(g.nameKey, 0, {}) + " ( 0 ) 已被使用");
        EXPECT_EQ(ui::Interactions().MessageBoxes().back().flags, 64);
      } else {
        EXPECT_TRUE(prompts.empty());
      }
    }
    // Takes the cost row away, so that the next guard starts without an item in use.
    ItemInUse(g.type, false);
  }
  // Ticking never asks.
  f.m_bWasteStored = true;
  // Stored on and in use would refuse an untick; the same state must let a tick through without a
  // prompt.
  ItemInUse("3", true);
  Set(f.chkWaste, 1, [&] { f.chkWaste_Click(); });
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(f.chkWaste.Value(), 1);
}

class PieceRate : public OptionsFixture {
 protected:
  // Leaves the dialog in edit mode with an untick that is not yet saved and two rows in the table.
  // Both rows must still be there until a save succeeds.
  ca::frmProperty& Editing() {
    auto& f = F();
    Exec("insert into ca_feebyquantity (cDeptID, cAmoID, bByQuantity) values ('05', '01', 1), ('06', '02', 1)");
    f.Show();
    f.Command1_Click();
    // The standard-cost option set hides the box; the editor is the same when it is reachable.
    f.InCode([&] {
      f.chkJJGZ.SetValue(1);
      f.chkJJGZ.SetEnabled(true);
    });
    // The box is ticked first and cleared in a second step, so the handler finds a real change
    // from 1 to 0.
    f.InCode([&] { f.chkJJGZ.SetValue(0); });
    f.chkJJGZ_Click();
    return f;
  }
  std::string Count() { return Value("select count(*) from ca_feebyquantity"); }
};

TEST_F(PieceRate, UntickingThenCancellingKeepsThePieceRateRows) {
  auto& f = Editing();
  EXPECT_TRUE(f.Dirty());
  // The handler only notes the removal; a delete at this point could not be undone by Cancel.
  EXPECT_EQ(Count(), "2");
  f.cmdCancel_Click();
  EXPECT_EQ(Count(), "2");
}

TEST_F(PieceRate, TheSaveEmptiesThePieceRateTableInItsTransaction) {
  auto& f = Editing();
  // A failure later in the save takes the delete back with everything else.
  db::AddFault(db::Fault("delete from ca_costcd"));
  EXPECT_FALSE(f.cmdApply_Click());
  EXPECT_EQ(Count(), "2");
  // Discards the prompts of the failed save.
  Prompts();
  // No new click is needed: the noted removal survives the failed save and is carried out by this
  // one.
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'bAccPieceRate'"), "0");
  // Ticked again before the save: nothing goes.
  Exec("insert into ca_feebyquantity (cDeptID, cAmoID, bByQuantity) values ('05', '01', 1)");
  // The earlier successful save has used up the noted removal. A row added since then stays,
  // although the box is still unticked.
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Count(), "1");
  // Unticked and ticked again before one save: the second click withdraws the removal, so the
  // count stays 1.
  f.InCode([&] { f.chkJJGZ.SetValue(0); });
  f.chkJJGZ_Click();
  f.InCode([&] { f.chkJJGZ.SetValue(1); });
  f.chkJJGZ_Click();
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Count(), "1");
}

TEST_F(Editors, DigitBoxes) {
  auto& f = F();
  auto& g = ca::G();
  // Two different values, so a box compared with the wrong setting shows up: "2" is no change in
  // box 0 but is one in box 1.
  g.gCurrencyDigits = 2;
  g.gQuantityDigits = 3;
  // Validate: only a whole number other than the one in force is a change.
  const struct {
    int index;
    const char* text;
    bool dirty;
  } validates[] = {{0, "2", false}, {0, "2.4", false}, {0, "2.5", false}, {0, "3.5", true}, {0, "5", true},
                   {0, "abc", false}, {0, "", false},  {1, "3", false},   {1, "2", true},    {1, "70000", true}};
  for (const auto& c : validates) {
    SCOPED_TRACE(std::to_string(c.index) + " " + c.text);
    f.cmdApply.SetEnabled(false);
    f.edDigits[c.index].SetText(c.text);
    bool cancel = false;
    f.edDigits_Validate(static_cast<int16_t>(c.index), cancel);
    EXPECT_EQ(f.Dirty(), c.dirty);
    EXPECT_FALSE(cancel);
  }
  // LostFocus: empty takes the default, beyond 0-8 the nearer bound, anything else stays.
  const struct {
    int index;
    const char* text;
    const char* shown;
  } leaves[] = {{0, "", "4"}, {1, "", "2"}, {0, "9", "8"}, {1, "12", "8"}, {0, "-1", "0"},
                {1, "3.5", "3.5"}, {0, "7x", "7x"}, {0, "x", "x"}, {1, "8", "8"}};
  for (const auto& c : leaves) {
    SCOPED_TRACE(std::to_string(c.index) + " " + c.text);
    f.edDigits[c.index].SetText(c.text);
    f.edDigits_LostFocus(static_cast<int16_t>(c.index));
    EXPECT_EQ(f.edDigits[c.index].Text(), c.shown);
  }
  // A user's typing reaches both when the focus moves on.
  ShowWithoutLoading();
  // The frame and both boxes are opened by hand, since the dialog is shown without its loading and
  // the boxes must be able to take the focus.
  f.fraPrecision.SetVisible(true);
  f.fraPrecision.SetEnabled(true);
  for (auto& e : f.edDigits) {
    e->SetVisible(true);
    e->SetEnabled(true);
  }
  f.cmdApply.SetEnabled(false);
  // Typing in box 1 takes the focus from box 0, which runs both handlers there: 9 differs from 2
  // and makes the dialog dirty, then becomes 8.
  f.edDigits[0].Replace("9");
  f.edDigits[1].Replace("");
  EXPECT_EQ(f.edDigits[0].Text(), "8");
  EXPECT_TRUE(f.Dirty());
  // Going back to box 0 makes box 1 lose the focus, and only then does its empty text turn into
  // the default.
  f.edDigits[0].Replace("1");
  EXPECT_EQ(f.edDigits[1].Text(), "2");
}

}  // namespace
}  // namespace options_test
