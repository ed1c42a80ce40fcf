// The source handlers of the material and labour tabs, the calculation mode with its fallbacks,
// the other option handlers and the close of the dialog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "common/texts.h"
#include "fixture.h"
#include "platform/com/error.h"

namespace options_test {
namespace {

// Calls the dialog's source, mode and option handlers directly and checks what they do to lists,
// fields and prompts. The collections hold the entries for good, while the lists are only a view
// of them: a source that needs no lists empties the view, and going back fills it again. Tests
// therefore load the collections first and compare the lists after each click. The last tests turn
// to the handlers that record a choice and to closing, which gives back the task lock and empties
// a collection.
class Handlers : public OptionsFixture {
 protected:
  // The names differ from one collection to the next, so a list filled from the wrong one is
  // noticed.
  void Collections() {
    auto& f = F();
    f.m_colOtherOutType = Items({{"21", "盘亏出库"}});
    f.m_colOtherInType = Items({{"11", "盘盈入库"}});
    f.m_colOutType = Items({{"22", "销售出库"}, {"23", "调拨出库"}});
    f.m_colAsMtl = Items({{"24", "领料出库"}, {"25", "返工出库"}});
    f.m_colInType = Items({{"12", "采购入库"}});
    f.m_colAsProd = Items({{"13", "产成品入库"}});
    f.m_colWageType = Items({{"001", "正式工"}, {"002", "临时工"}});
    f.m_colMpType = Items({{"1", "工人"}, {"2", "学徒"}});
    f.m_colAsManu = Items({{"3", "管理人员"}});
    f.m_colAsMp = Items({{"4", "生产工人"}});
  }
  // The order is fixed and has to match the expected table in the test that compares it as a
  // whole.
  std::vector<std::vector<std::string>> MaterialLists() {
    auto& f = F();
    return {ListItems(f.OtherOutType), ListItems(f.OtherInType), ListItems(f.lstOutType),
            ListItems(f.lstAsMtl),     ListItems(f.lstInType),   ListItems(f.lstAsProd)};
  }
};

TEST_F(Handlers, MaterialSourceEmptiesAndRefillsTheListsFromTheCollections) {
  auto& f = F();
  Collections();
  const std::vector<std::vector<std::string>> shown = {
      {"盘亏出库"}, {"盘盈入库"}, {"销售出库", "调拨出库"}, {"领料出库", "返工出库"}, {"采购入库"}, {"产成品入库"}};
  f.optMaterial_Click(1);
  // The second click on the same source must not add the entries twice, so the handler has to
  // empty the lists before it fills them.
  f.optMaterial_Click(1);
  EXPECT_EQ(MaterialLists(), shown);
  EXPECT_EQ(f.m_iMaterialSrc, 1);
  EXPECT_TRUE(f.Dirty());

  f.optMaterial_Click(0);
  for (const auto& l : MaterialLists()) EXPECT_TRUE(l.empty());
  for (ui::Control* c : std::vector<ui::Control*>{&f.lstOutType, &f.OtherInType, &f.Label1, &f.Label9, &f.lblRework,
                                                  &f.cboReworkOutType, &f.cmdOperate[0], &f.cmdOperate[7]})
    EXPECT_FALSE(c->Enabled()) << c->FullName();
  // Button 8 lies outside the group 0 to 7 that the material source opens and closes.
  EXPECT_TRUE(f.cmdOperate[8].Enabled());
  // Only the list was emptied; the collection keeps its two entries for the way back.
  EXPECT_EQ(f.m_colAsMtl->Count(), 2);
  EXPECT_EQ(f.m_iMaterialSrc, 0);

  // The same entries come back; the transfer buttons open whatever the lists hold.
  f.m_colAsProd->Clear();
  f.optMaterial_Click(1);
  EXPECT_EQ(ListItems(f.lstAsMtl), (std::vector<std::string>{"领料出库", "返工出库"}));
  // Its collection is empty now, yet the list opens all the same: opening depends on the source,
  // not on the content.
  EXPECT_TRUE(f.lstAsProd.Enabled());
  for (int i = 0; i <= 7; ++i) EXPECT_TRUE(f.cmdOperate[i].Enabled()) << i;
}

TEST_F(Handlers, TheReworkComboIsOfferedByModeAndShowsTheStoredType) {
  auto& f = F();
  Collections();
  // Either mode 1 or a ticked chkSCZZ is enough to offer the combo. The stored code is turned into
  // a name through the material types, so '25' shows 返工出库; an empty code, the unknown '99' and a
  // missing row show a blank.
  const struct {
    int mode, sczz;
    const char* stored;  // SQL value; nullptr: no row
    bool offered;
    std::string text;
  } cases[] = {
      {0, 1, "'25'", true, "返工出库"},
      {1, 0, "'24'", true, "领料出库"},
      {0, 1, "''", true, ""},
      {0, 1, "'99'", true, ""},
      {0, 1, nullptr, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    // Removed before any insert, so a case finds one row with its own value or none at all.
    Exec("delete from accinformation where cSysID = 'CA' and cID = '8717'");
    if (c.stored)
      Exec(std::string("insert into accinformation (cSysID, cID, cName, cValue) values ('CA', '8717', 'cReworkOutType', ") +
           c.stored + ")");
    f.m_iCalMode = static_cast<int16_t>(c.mode);
    f.InCode([&] { f.chkSCZZ.SetValue(c.sczz); });
    // Emptied so that a text left by the case before cannot pass for the stored one.
    f.cboReworkOutType.Clear();
    f.optMaterial_Click(1);
    EXPECT_EQ(f.cboReworkOutType.Enabled(), c.offered);
    EXPECT_EQ(f.lblRework.Enabled(), c.offered);
    EXPECT_EQ(ListItems(f.cboReworkOutType), (std::vector<std::string>{"", "领料出库", "返工出库"}));
    EXPECT_EQ(f.cboReworkOutType.Text(), c.text);
  }
  // Not offered: closed, its items and text kept.
  Exec("insert into accinformation (cSysID, cID, cName, cValue) values ('CA', '8717', 'cReworkOutType', '24')");
  // The last case left mode 0 with chkSCZZ ticked, so this click still offers the combo and loads
  // 领料出库. The next click closes it and must leave that text and the three entries alone.
  f.optMaterial_Click(1);
  f.m_iCalMode = 0;
  f.InCode([&] { f.chkSCZZ.SetValue(0); });
  f.optMaterial_Click(1);
  EXPECT_FALSE(f.cboReworkOutType.Enabled());
  EXPECT_EQ(f.cboReworkOutType.ListCount(), 3);
  EXPECT_EQ(f.cboReworkOutType.Text(), "领料出库");
  // Offered without material types: open and empty.
  f.m_colAsMtl->Clear();
  f.InCode([&] { f.chkSCZZ.SetValue(1); });
  f.optMaterial_Click(1);
  EXPECT_TRUE(f.cboReworkOutType.Enabled());
  // Without material types even the blank first entry is left out.
  EXPECT_EQ(f.cboReworkOutType.ListCount(), 0);
}

TEST_F(Handlers, PayrollListsAreFilledOnlyFromTheHiddenStateAndEmptiedOnlyFromTheShownOne) {
  auto& f = F();
  Collections();
  f.m_bPRInUse = true;
  // The enabled state of lstMpType tells the handler whether the payroll lists are shown. Closed
  // means hidden, so the next click fills them.
  f.lstMpType.SetEnabled(false);
  f.InCode([&] {
    f.optManpower[1].SetValue(true);
    f.chkNoDetails[0].SetValue(1);
  });
  // Closed beforehand, so that a caption found open was opened by the handler.
  for (ui::Label* l : {&f.Label3, &f.Label4, &f.Label7}) l->SetEnabled(false);
  f.m_cGZGradeID = "002";
  f.optManpower_Click(1);
  EXPECT_EQ(ListItems(f.lstMpType), (std::vector<std::string>{"工人", "学徒"}));
  EXPECT_EQ(ListItems(f.lstAsManu), (std::vector<std::string>{"管理人员"}));
  EXPECT_EQ(ListItems(f.lstAsMp), (std::vector<std::string>{"生产工人"}));
  EXPECT_EQ(f.lstMpType.ListIndex(), 0);
  EXPECT_EQ(f.lstAsMp.ListIndex(), 0);
  EXPECT_TRUE(f.lstScotType.Enabled());
  EXPECT_EQ(f.lstScotType.ListCount(), 0);
  EXPECT_EQ(ListItems(f.cboWageType), (std::vector<std::string>{"正式工", "临时工"}));
  // The item data holds the category code as a number: "002" gives 2. The same code, stored in
  // m_cGZGradeID, selects the entry.
  EXPECT_EQ(f.cboWageType.ItemData(1), 2);
  EXPECT_EQ(f.cboWageType.Text(), "临时工");
  EXPECT_TRUE(f.chkJJGZ.Enabled());
  // Overhead kept without details: its caption stays closed, the others open.
  EXPECT_FALSE(f.Label3.Enabled());
  EXPECT_TRUE(f.Label4.Enabled());
  EXPECT_TRUE(f.Label7.Enabled());
  EXPECT_EQ(f.m_iPersonSrc, 1);
  EXPECT_TRUE(f.Dirty());

  // Chosen again while shown: nothing is reloaded.
  f.m_colMpType->Add("9", "临时", "9", com::Variant());
  f.optManpower_Click(1);
  EXPECT_EQ(f.lstMpType.ListCount(), 2);

  f.InCode([&] { f.optManpower[0].SetValue(true); });
  f.optManpower_Click(0);
  for (ui::ListControl* l : std::vector<ui::ListControl*>{&f.lstMpType, &f.lstAsManu, &f.lstAsMp, &f.lstScotType,
                                                          &f.cboWageType}) {
    EXPECT_EQ(l->ListCount(), 0) << l->Name();
    EXPECT_FALSE(l->Enabled()) << l->Name();
  }
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.cmdToMp[i].Enabled() || f.cmdToManu[i].Enabled()) << i;
  EXPECT_FALSE(f.Label5.Enabled());
  EXPECT_FALSE(f.chkJJGZ.Enabled());
  // The entry added above is still counted: hiding empties the lists, not the collections.
  EXPECT_EQ(f.m_colMpType->Count(), 3);

  // The general ledger while hidden changes no list; payroll again shows the collections, the
  // first category without a stored one.
  f.lstAsMp.AddItem("留下");
  f.optManpower_Click(2);
  EXPECT_EQ(f.lstAsMp.ListCount(), 1);
  EXPECT_EQ(f.m_iPersonSrc, 2);
  f.m_cGZGradeID.clear();
  f.InCode([&] { f.chkNoDetails[0].SetValue(0); });
  f.optManpower_Click(1);
  EXPECT_EQ(f.lstMpType.ListCount(), 3);
  EXPECT_EQ(f.cboWageType.ListIndex(), 0);
  EXPECT_TRUE(f.Label3.Enabled());
  // The piece-rate box follows the selected button, not the index handed in.
  EXPECT_FALSE(f.chkJJGZ.Enabled());
}

TEST_F(Handlers, PayrollWithoutWageCategoriesLeavesTheComboEmpty) {
  auto& f = F();
  Collections();
  f.m_colWageType->Clear();
  f.lstMpType.SetEnabled(false);
  // A stored category that matches no entry must not lead to a selection; the combo opens with
  // index -1.
  f.m_cGZGradeID = "001";
  f.optManpower_Click(1);
  EXPECT_EQ(f.cboWageType.ListCount(), 0);
  EXPECT_EQ(f.cboWageType.ListIndex(), -1);
  EXPECT_TRUE(f.cboWageType.Enabled());
}

TEST_F(Handlers, PerCostCentreModeFallsBackWithoutOrdersOrCostCentres) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  auto& f = F();
  // The grid has to be set up before the handler fills it in the accepted case.
  f.InitMethodGrid();
  f.m_bMOInUse = false;
  // Each answer is tied to the text of its prompt, one for the missing orders and one for the
  // missing cost centres.
  ui::Interactions().QueueAnswer(1, ca::GetText("Norv.ca.tekvar.frmproperty.03220"));
  ui::Interactions().QueueAnswer(1, ca::GetText("Norv.ca.tekvar.frmproperty.03221"));
  f.optMode_Click(1);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmproperty.03220")}));
  EXPECT_EQ(ui::Interactions().MessageBoxes().back().flags, 64);
  // The requested mode 1 is not kept: the handler falls back to 0 and shows the method frame
  // instead of the grid.
  EXPECT_EQ(f.m_iCalMode, 0);
  EXPECT_TRUE(f.fraMethod.Visible());
  EXPECT_FALSE(f.sgdMethod.Visible());
  EXPECT_TRUE(f.Dirty());
  // The fallback unlocked the controls.
  EXPECT_TRUE(f.optDepre[0].Enabled());

  f.m_bMOInUse = true;
  // Leaves no cost centre with property 1. Orders are in use now, so the second condition is the
  // one that fails.
  Exec("update ca_depdf set cProperty = 2");
  f.optMode_Click(1);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmproperty.03221")}));
  EXPECT_EQ(f.m_iCalMode, 0);
  EXPECT_TRUE(f.fraMethod.Visible());

  // Accepted: the grid shows the stored marks and the missing cost centres are added.
  Exec("update ca_depdf set cProperty = 1 where cDeptID <> '07'");
  f.cmdApply.SetEnabled(false);
  // Locked again, so that optDepre found open below proves that the accepted path unlocks the
  // controls too.
  f.LockOptionControls();
  f.optMode_Click(1);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  // Both queued answers were used, so each fallback asked exactly once.
  EXPECT_TRUE(ui::Interactions().Pending().empty());
  EXPECT_EQ(f.m_iCalMode, 1);
  EXPECT_FALSE(f.fraMethod.Visible());
  // An entry reads code:mark/mark, so "05:Y/" has the first mark set and the second empty. Cost
  // centre 07, left at property 2, is not listed.
  EXPECT_EQ(GridMarks(), (std::vector<std::string>{"05:Y/", "06:Y/", "WC0501:Y/", "WC0502:Y/"}));
  EXPECT_EQ(Value("select count(*) from ca_depmethod"), "5");
  EXPECT_TRUE(f.optDepre[0].Enabled());
  EXPECT_TRUE(f.Dirty());
  // Clicked by a user on its page: the same handler.
  ShowWithoutLoading();
  f.cmdApply.SetEnabled(false);
  f.optMode[0].SetVisible(true);
  // Mode 1 is selected first, so that the click on button 0 is a real change.
  f.InCode([&] { f.optMode[1].SetValue(true); });
  f.optMode[0].Click();
  EXPECT_EQ(f.m_iCalMode, 0);
  EXPECT_TRUE(f.Dirty());
}

TEST_F(Handlers, OtherHandlersRecordTheirChoiceAndMakeTheDialogDirty) {
  auto& f = F();
  // Handlers without a field of their own return a constant 0, which leaves the dirty state as
  // their only check.
  const struct {
    std::function<void()> click;
    std::function<int()> recorded;
    int expected;
  } cases[] = {
      {[&] { f.optMethod_Click(3); }, [&] { return static_cast<int>(f.m_iMethod); }, 3},
      {[&] { f.optManu_Click(1); }, [&] { return static_cast<int>(f.m_iMakeSrc); }, 1},
      {[&] { f.optDepre_Click(2); }, [&] { return static_cast<int>(f.m_iDeprSrc); }, 2},
      {[&] { f.optOthers_Click(2); }, [&] { return static_cast<int>(f.m_iOtherSrc); }, 2},
      {[&] { f.optUnit_Click(1); }, [] { return 0; }, 0},
      {[&] { f.lstScotType_Click(); }, [] { return 0; }, 0},
      {[&] { f.lstScotType_ItemCheck(0); }, [] { return 0; }, 0},
  };
  for (const auto& c : cases) {
    f.cmdApply.SetEnabled(false);
    c.click();
    EXPECT_EQ(c.recorded(), c.expected);
    EXPECT_TRUE(f.Dirty());
  }

  // No such data item closes the no-details box, also once the options are confirmed; the
  // sources open it only before.
  const struct {
    bool confirmed;
    int index;
    bool enabledBefore;
    bool enabled;
  } others[] = {{true, 0, true, false}, {false, 0, true, false}, {false, 1, false, true},
                {false, 2, false, true}, {true, 2, false, false}, {true, 1, true, true}};
  for (const auto& c : others) {
    SCOPED_TRACE(std::to_string(c.confirmed) + std::to_string(c.index));
    f.m_bAccInfoAvailable = c.confirmed;
    f.chkNoDetails[1].SetEnabled(c.enabledBefore);
    // Ticked before the click, so a cleared box can only be the handler's work.
    f.InCode([&] { f.chkNoDetails[1].SetValue(1); });
    f.optOthers_Click(static_cast<int16_t>(c.index));
    EXPECT_EQ(f.chkNoDetails[1].Enabled(), c.enabled);
    EXPECT_EQ(f.chkNoDetails[1].Value(), c.index == 0 ? 0 : 1);
  }
}

TEST_F(Handlers, ClosingReleasesTheLockItHoldsAndTheCollections) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit);
    auto f = std::make_shared<ca::frmProperty>();
    // The task held depends on the mode, so the close has to pick the right one to give back.
    const std::string held = edit ? "CA0101" : "CA010101";
    ASSERT_TRUE(ca::ApplyTask(held));
    f->m_bEditMode = edit;
    f->m_colAsMtl = Items({{"24", "领料出库"}});
    // A second reference, so the collection can still be looked at after the dialog has dropped
    // its own. It must be emptied as well as released.
    auto kept = f->m_colAsMtl;
    f->m_colWageType = Items({{"001", "正式工"}});
    f->OnLoad = nullptr;  // the lock and the collections are the test's own
    f->Load();
    f->Unload();
    EXPECT_EQ(kept->Count(), 0);
    EXPECT_FALSE(f->m_colAsMtl);
    // The wage categories are left alone by the close, unlike the material types.
    EXPECT_EQ(f->m_colWageType->Count(), 1);
    // Given back: the function can be taken again.
    EXPECT_TRUE(ca::ApplyTask(held));
    // The check above took the task again, so it is given back for the next pass.
    ca::ReleaseTask(held);
  }
}

}  // namespace
}  // namespace options_test
