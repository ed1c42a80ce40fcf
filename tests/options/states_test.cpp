// The dialog's control states: the standard-cost option set, the captions, read-only and edit,
// the transfer buttons, the method boxes, the mode buttons and the create-BOM box.
#include <algorithm>
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/suite/text.h"
#include "platform/ui/render.h"

namespace options_test {
namespace {

using States = OptionsFixture;

// Runs FixStandardCostOptions twice, once with no month calculated and once after
// LeaveFirstCalculation, because only the difference handling depends on that state. The controls
// start from values opposite to the expected ones, so a control the call leaves alone fails its
// check.
TEST_F(States, TheFixedSetForcesTheStandardCostChoicesAndRunsNoHandler) {
  auto& f = F();
  // Every choice the other way round, as stored values could leave them.
  f.InCode([&] {
    f.optMode[1].SetValue(true);
    f.optMethod[2].SetValue(true);
    f.chkSCZZ.SetValue(0);
    f.chkGXCP.SetValue(1);
    f.chkJJGZ.SetValue(1);
    f.chkWaste.SetValue(1);
    f.optMaterial[0].SetValue(true);
  });
  // Both working values disagree with the buttons the call selects, optMode(0) and optMaterial(1).
  // A click handler copying the selected index into them would turn 1 into 0 and 0 into 1, and the
  // checks further down would show it.
  f.m_iCalMode = 1;
  f.m_iMaterialSrc = 0;
  f.FixStandardCostOptions();

  EXPECT_FALSE(f.chkUseNewReport.Visible());
  EXPECT_TRUE(f.optMode[0].Value());
  EXPECT_FALSE(f.optMode[1].Value());
  // Value and visibility are checked apart: the hidden button still has to carry the selection,
  // since the form's code can read it whether or not it is drawn.
  EXPECT_FALSE(f.optMode[0].Visible());
  EXPECT_FALSE(f.optMode[1].Visible());
  EXPECT_TRUE(f.optMethod[0].Value());
  // Starts at 1 because method 0 is the forced choice and remains on screen.
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(f.optMethod[i].Visible()) << i;
  EXPECT_EQ(f.chkSCZZ.Value(), 1);
  EXPECT_FALSE(f.chkSCZZ.Enabled());
  for (ui::CheckBox* box : {&f.chkGXCP, &f.chkJJGZ, &f.chkWaste}) {
    EXPECT_EQ(box->Value(), 0) << box->Name();
    EXPECT_FALSE(box->Visible()) << box->Name();
  }
  // The vector's element type is spelled out because the addresses point to different control
  // classes. A bare braced list, as in the loop above, only works when the pointers share one
  // type.
  for (ui::Control* c : std::vector<ui::Control*>{&f.sgdMethod, &f.lblDirection[0], &f.lblMode, &f.lblRework,
                                                  &f.chkCspCreateBom, &f.fraPrecision, &f.chkLProAllocPublic})
    EXPECT_FALSE(c->Visible()) << c->FullName();
  EXPECT_FALSE(f.chkLProAllocPublic.Enabled());
  EXPECT_TRUE(f.optMaterial[1].Value());
  EXPECT_FALSE(f.optMaterial[0].Enabled());
  EXPECT_FALSE(f.optMaterial[1].Enabled());
  // The demo company has calculated no month: the difference handling is open.
  for (ui::Control* c : std::vector<ui::Control*>{&f.CYFTOpt[0], &f.CYFTOpt[1], &f.CYFTMLabel, &f.chkCaldifOnClosed})
    EXPECT_TRUE(c->Enabled()) << c->FullName();
  // The working values stay, nothing was made dirty, no handler asked anything.
  EXPECT_EQ(f.m_iCalMode, 1);
  // After the call optMaterial(1) is selected while m_iMaterialSrc still holds 0, so button and
  // working value can differ here. Code that needs one of them must not read the other in its
  // place.
  EXPECT_EQ(f.m_iMaterialSrc, 0);
  EXPECT_FALSE(f.Dirty());
  EXPECT_TRUE(Prompts().empty());

  // From here the same call has to close what it left open above, on the same form, so the state
  // must be looked up on each call and not remembered from the first.
  LeaveFirstCalculation();
  f.FixStandardCostOptions();
  for (ui::Control* c : std::vector<ui::Control*>{&f.CYFTOpt[0], &f.CYFTOpt[1], &f.CYFTMLabel, &f.chkCaldifOnClosed})
    EXPECT_FALSE(c->Enabled()) << c->FullName();
  // Only the first two choices are closed along with the label and the box; the third button is
  // left as it was.
  EXPECT_TRUE(f.CYFTOpt[2].Enabled());
}

TEST_F(States, TheReadOnlyViewRendersTheForcedChoicesClosed) {
  auto& f = F();
  ShowWithoutLoading();
  f.LoadCaptions();
  f.FixStandardCostOptions();
  // Locking comes after the standard-cost set, so the rendering shows both effects: controls
  // missing because the set hid them, and controls marked disabled because the lock closed them.
  f.LockOptionControls();
  ui::Interactions().TakeBoxesSinceMark();
  // Tab 0 shows only the first method and the two boxes left, closed; the buttons stay usable.
  EXPECT_EQ(ui::render(f),
            "== 选项 (frmProperty)\n"
            "  KITOFrmCaptionMgr KITOFrmCaption\n"
            "  sstbProp SSTab: <核算方法> 材料数据来源 人工费用来源 制造费用来源 折旧费用来源 其他费用来源 其他选项\n"
            "  fraMethod Frame disabled: \"核算方法\"\n"
            "  optMethod(0) KITORadio disabled: (o) 品种法或分步法\n"
            "  chkSCZZ KITOCheckBox disabled: [x] 启用生产制造数据来源\n"
            "  chkFZJL KITOCheckBox disabled: [ ] 按辅助计量单位统计产量\n"
            "  Command1 KITOCommandButton: [修改]\n"
            "  cmdOk KITOCommandButton: [确定]\n"
            "  cmdCancel KITOCommandButton: [取消]\n"
            "  cmdHelp KITOCommandButton: [帮助]\n");
  // The rendering lists the controls of the current tab only, so each further tab has to be
  // selected before it is rendered again.
  f.sstbProp.SetTab(1);
  const std::string material = ui::render(f);
  EXPECT_NE(material.find("optMaterial(1) KITORadio disabled: (o) 来源于存货核算系统"), std::string::npos) << material;
  // A hidden control leaves no line in the rendering, so a name that cannot be found is the proof
  // that it is hidden.
  EXPECT_EQ(material.find("lblRework"), std::string::npos) << material;
  f.sstbProp.SetTab(6);
  const std::string further = ui::render(f);
  EXPECT_EQ(further.find("chkCountOM"), std::string::npos) << further;
  EXPECT_EQ(further.find("chkCspCreateBom"), std::string::npos) << further;
  // This button is closed by the lock, not by the standard-cost set, which leaves it open while no
  // month has been calculated.
  EXPECT_NE(further.find("CYFTOpt(1) KITORadio disabled"), std::string::npos) << further;
}

TEST_F(States, TheCaptionsComeFromTheirKeysAndTheTabTitlesBecomePictures) {
  // The recorder notes the keys in the order they are asked for and also holds replacement texts.
  // A key without a replacement still yields the login's text, which the table of cases below
  // relies on.
  auto texts = RecordTexts();
  for (const auto& key : {"Norv.CA.tekvar.frmProperty.sstbProp.picProperty_1.optManpower_0.Caption",
                          "Norv.CA.tekvar.frmProperty.sstbProp.picProperty_1.optManpower_2.Caption",
                          "Norv.ca.tekvar.Norv71.00028", "Norv.CA.tekvar.frmProperty.sstbProp.Index_1"})
    texts->texts[key] = std::string("T ") + key;
  // An empty title for tab 5 sets up the one tab that must end without a picture.
  texts->texts["Norv.CA.tekvar.frmProperty.sstbProp.Index_5"] = "";
  auto& f = F();
  f.LoadCaptions();

  // Counts lookups, so a caption added to or dropped from LoadCaptions changes this number. It is
  // an ASSERT because front() and back() on an empty list would be undefined.
  ASSERT_EQ(texts->keys.size(), 77u);
  EXPECT_EQ(texts->keys.front(), "Norv.CA.tekvar.frmProperty.Caption");
  EXPECT_EQ(texts->keys.back(), "Norv.CA.tekvar.frmProperty.sstbProp.fraDirection_0.chkCaldifOnClosed.Caption");
  // Each key's text is the caption of its control, hidden controls and buttons included: the
  // login's text, never the key.
  suite::Texts login(MORVANE_RES_DIR, "zh-CN");
  // Has is checked beside the lookup so that a key missing from the resources fails by itself,
  // even if both sides of the later comparison fell back to the same value.
  auto text = [&](const std::string& key) {
    EXPECT_TRUE(login.Has(key)) << key;
    return login.Lookup(key);
  };
  const struct {
    std::string caption;
    std::string expected;
  } cases[] = {
      {f.KITOFrmCaptionMgr.Caption(), text("Norv.CA.tekvar.frmProperty.Caption")},
      {f.optMethod[2].Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.fraMethod.optMethod_2.Caption")},
      {f.fraPrecision.Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.fraPrecision.Caption")},
      {f.optMode[1].Caption(), text("Norv.ca.tekvar.frmdefration.00594")},
      {f.optDepre[1].Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.picProperty_3.optDepre_1.Caption")},
      {f.chkCountOM.Caption(), "T Norv.ca.tekvar.Norv71.00028"},
      {f.cmdApply.Caption(), text("Norv.CA.tekvar.frmDefUserTools.cmdApply.Caption")},
      {f.cmdNo.Caption(), text("Norv.CA.tekvar.frmProperty.cmdNo.Caption")},
      {f.chkCspCreateBom.Caption(), text("Norv.ca.tekvar.frmproperty.03222")},
      {f.fraMethod.Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.fraMethod.Caption")},
      {f.lblDirection[3].Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.lblDirection_3.Caption")},
      {f.Label18.Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.Label18.Caption")},
      {f.CYFTOpt[1].Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.fraDirection_0.CyFtframe.CYFTOpt_1.Caption")},
      {f.chkCaldifOnClosed.Caption(), text("Norv.CA.tekvar.frmProperty.sstbProp.fraDirection_0.chkCaldifOnClosed.Caption")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.caption, c.expected);
  // The cost sources share the labour group's texts.
  for (ui::OptionButton* o : {&f.optManpower[0], &f.optManu[0], &f.optDepre[0], &f.optOthers[1]})
    EXPECT_EQ(o->Caption(), "T Norv.CA.tekvar.frmProperty.sstbProp.picProperty_1.optManpower_0.Caption") << o->FullName();
  // The indexes do not line up: the text of optManpower(2) sits on optManu(1). These four are also
  // the buttons that need the general ledger in the lock and unlock test.
  for (ui::OptionButton* o : {&f.optManpower[2], &f.optManu[1], &f.optDepre[2], &f.optOthers[2]})
    EXPECT_EQ(o->Caption(), "T Norv.CA.tekvar.frmProperty.sstbProp.picProperty_1.optManpower_2.Caption") << o->FullName();
  // The hidden third choice of the difference handling repeats the first; the move buttons keep
  // their arrows.
  EXPECT_EQ(f.CYFTOpt[2].Caption(), f.CYFTOpt[0].Caption());
  EXPECT_EQ(f.cmdOperate[8].Caption(), ">>");
  EXPECT_EQ(f.cmdToMp[3].Caption(), "<<");
  // Titles are drawn as pictures and emptied; an empty title gets no picture.
  for (int tab = 0; tab < 7; ++tab) {
    SCOPED_TRACE(tab);
    EXPECT_EQ(f.sstbProp.TabCaption(tab), "");
    // One comparison covers both directions: tab 5 must have no picture and the other six must
    // have one.
    EXPECT_EQ(f.sstbProp.TabPicture(tab).empty(), tab == 5);
  }
  // The prefix is exactly 44 characters long and stops before the tab number. It shows that the
  // picture was made from the title's text, although the caption itself is empty by now.
  EXPECT_EQ(f.sstbProp.TabPicture(1).substr(0, 44), "T Norv.CA.tekvar.frmProperty.sstbProp.Index_");
}

TEST_F(States, APictureThatCannotBeMadeStopsTheCaptions) {
  // Works on a copy of the installed services and replaces one factory, so the others keep working
  // while the captions load.
  auto services = iface::Services();
  // The return type has to be written out: the body only raises and returns nothing, so the
  // deduced type would be void and would not fit the factory.
  services.textToPicture = []() -> std::shared_ptr<iface::TextToPicture> {
    com::Raise(429, "ActiveX component can't create object", "clsTextToPic");
  };
  iface::InstallServices(services);
  // The error has to leave LoadCaptions with its number intact; swallowing it there would make
  // this check fail.
  EXPECT_EQ(com::Try([&] { F().LoadCaptions(); }).Number, 429);
  // The texts were set before the pictures were asked for.
  EXPECT_EQ(F().sstbProp.TabCaption(6), suite::Texts(MORVANE_RES_DIR, "zh-CN").Lookup("Norv.ca.tekvar.Norv71.00005"));
  // Guards the comparison above, which would also hold if the lookup merely handed back the key on
  // both sides.
  EXPECT_NE(F().sstbProp.TabCaption(6), "Norv.ca.tekvar.Norv71.00005");
}

// Controls the read-only view disables, with whether the edit state enables them given the general
// ledger, fixed assets and wages in use.
struct Rule {
  // Points into the form and owns nothing, so a rule is valid only as long as the form it was
  // built from.
  ui::Control* control;
  int needs;  // 0 none, 1 general ledger, 2 fixed assets, 3 wages
};

TEST_F(States, LockDisablesEveryOptionAndUnlockOpensThemByTheSubsystemsInUse) {
  auto& f = F();
  std::vector<Rule> rules = {{&f.fraMethod, 0},      {&f.fraPrecision, 0},   {&f.chkNoDetails[0], 0},
                             {&f.chkNoDetails[1], 0}, {&f.optManu[0], 0},     {&f.optManu[1], 1},
                             {&f.optDepre[0], 0},    {&f.optDepre[1], 2},    {&f.optDepre[2], 1},
                             {&f.lstScotType, 0},    {&f.optManpower[0], 0}, {&f.optManpower[1], 3},
                             {&f.optManpower[2], 1}, {&f.cboWageType, 0},    {&f.optMethod[1], 0},
                             {&f.chkGXCP, 0},        {&f.chkFZJL, 0},        {&f.edDigits[1], 0},
                             {&f.updDigits[0], 0},   {&f.optOthers[0], 0},   {&f.optOthers[1], 0},
                             {&f.optOthers[2], 1},   {&f.chkJJGZ, 0},        {&f.chkUseNewReport, 0},
                             {&f.lblUnit, 0},        {&f.optUnit[1], 0},     {&f.chkWaste, 0},
                             {&f.chkCountOM, 0},     {&f.lblMode, 0},        {&f.optMode[1], 0},
                             {&f.fraDirection[0], 0}};
  // The move buttons have need 0: unlocking opens them whichever subsystems are in use. Closing
  // them for empty lists is the work of RefreshMaterialButtons and RefreshLabourButtons.
  for (int i = 0; i < 16; ++i) rules.push_back({&f.cmdOperate[i], 0});
  for (int i = 0; i < 4; ++i) rules.push_back({&f.cmdToManu[i], 0});
  for (int i = 0; i < 4; ++i) rules.push_back({&f.cmdToMp[i], 0});
  // Must precede the loop. In the first calculation the difference handling may stay open after
  // unlocking, and the last two checks of each round would fail.
  LeaveFirstCalculation();
  // The last two rows give fixed assets the opposite value to the general ledger, which tells
  // optDepre(1) from optDepre(2).
  const struct {
    bool gl, fa, wa;
  } cases[] = {{true, true, true}, {false, false, false}, {true, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gl) + std::to_string(c.fa) + std::to_string(c.wa));
    auto& g = ca::G();
    g.gGLInUse = c.gl;
    g.gFAInUse = c.fa;
    g.gWAInUse = c.wa;
    // Locking at the start of each round closes everything again, so a control found open later
    // was opened by this round's unlock and is not left over from the previous case.
    f.LockOptionControls();
    for (const auto& r : rules) EXPECT_FALSE(r.control->Enabled()) << r.control->FullName();
    // These are closed by the lock too but are kept out of the rules, because unlocking decides
    // them by other conditions than the three subsystems: the standard-cost set, the calculation
    // state, the rework mode or the roll level.
    for (ui::Control* x : std::vector<ui::Control*>{&f.chkSCZZ, &f.optMaterial[0], &f.chkCspCreateBom,
                                                    &f.chkLProAllocPublic, &f.CYFTOpt[0], &f.CYFTMLabel,
                                                    &f.chkCaldifOnClosed, &f.cboReworkOutType})
      EXPECT_FALSE(x->Enabled()) << x->FullName();
    // The grid is closed through its edit lock, so its Enabled state says nothing about whether it
    // can be edited.
    EXPECT_TRUE(f.sgdMethod.EditLock());
    EXPECT_FALSE(f.chkCountOM.Visible());

    f.UnlockOptionControls();
    // Indexed by Rule::needs, so the order must match the numbers there. With only fixed assets in
    // use it reads true, false, true, false: optDepre(1) with need 2 opens, while optManpower(1)
    // with need 3 stays closed.
    const bool in[] = {true, c.gl, c.fa, c.wa};
    for (const auto& r : rules) EXPECT_EQ(r.control->Enabled(), in[r.needs]) << r.control->FullName();
    EXPECT_FALSE(f.sgdMethod.EditLock());
    EXPECT_FALSE(f.chkCountOM.Visible());
    // The standard-cost set has the last word; out of the first calculation the order-close box
    // and the difference handling stay closed.
    EXPECT_FALSE(f.chkSCZZ.Enabled());
    EXPECT_FALSE(f.optMaterial[1].Enabled());
    EXPECT_FALSE(f.chkLProAllocPublic.Enabled());
    EXPECT_FALSE(f.chkCaldifOnClosed.Enabled());
    EXPECT_FALSE(f.CYFTOpt[0].Enabled());
  }
}

TEST_F(States, UnlockOffersTheReworkComboByModeAndTheCreateBomBoxByRollLevel) {
  auto& f = F();
  // In mode 0 the combo needs both the ticked box and the inventory source; in mode 1 it is
  // offered with neither. The second row starts with the box at 0 and expects a closed combo, so
  // the decision must use the value from before the standard-cost set ticks the box.
  const struct {
    int mode, sczz;
    bool inventory, offered;
  } rework[] = {{0, 1, true, true}, {0, 0, true, false}, {0, 1, false, false}, {1, 0, false, true}};
  for (const auto& c : rework) {
    SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.sczz) + std::to_string(c.inventory));
    f.m_iCalMode = static_cast<int16_t>(c.mode);
    // Set again in each round, because unlocking applies the standard-cost set and overwrites what
    // the previous case put in.
    f.InCode([&] {
      f.chkSCZZ.SetValue(c.sczz);
      f.optMaterial[c.inventory ? 1 : 0].SetValue(true);
    });
    f.UnlockOptionControls();
    EXPECT_EQ(f.cboReworkOutType.Enabled(), c.offered);
  }
  // The level goes into the SQL as written, so the quotes belong to the entry and NULL stands
  // without them. The row without a level has to come last: it deletes the record, and later
  // updates would find nothing to change.
  const struct {
    const char* level;  // nullptr: no row
    bool open;
  } bom[] = {{"NULL", false}, {"'0'", false}, {"'3'", false}, {"'-1'", true}, {nullptr, false}};
  for (const auto& c : bom) {
    SCOPED_TRACE(c.level ? c.level : "missing");
    if (c.level) {
      Exec(std::string("update accinformation set cValue = ") + c.level + " where cName = 'iCompRollLevel'");
    } else {
      Exec("delete from accinformation where cName = 'iCompRollLevel'");
    }
    // A null or missing level counts as non-negative, so the box stays closed unless a negative
    // number is stored.
    EXPECT_EQ(f.IsCompRollLevelNonNegative(), !c.open);
    f.UnlockOptionControls();
    EXPECT_EQ(f.chkCspCreateBom.Enabled(), c.open);
  }
}

TEST_F(States, TransferButtonsFollowTheListsTheyMoveOutOf) {
  auto& f = F();
  // Each list feeds four buttons or two: lstOutType feeds 0 and 1 towards lstAsMtl and 10 and 11
  // towards OtherOutType. The three filled cases together open each of the 16 buttons once.
  const struct {
    std::vector<ui::ListBox*> filled;
    std::vector<int> enabled;
  } cases[] = {
      {{}, {}},
      {{&f.lstOutType}, {0, 1, 10, 11}},
      {{&f.lstInType}, {4, 5, 14, 15}},
      {{&f.lstAsMtl, &f.lstAsProd, &f.OtherOutType, &f.OtherInType}, {2, 3, 6, 7, 8, 9, 12, 13}},
  };
  for (const auto& c : cases) {
    for (ui::ListBox* l : {&f.lstOutType, &f.lstAsMtl, &f.lstInType, &f.lstAsProd, &f.OtherOutType, &f.OtherInType})
      l->Clear();
    for (ui::ListBox* l : c.filled) l->AddItem("类别");
    f.RefreshMaterialButtons();
    for (int i = 0; i < 16; ++i) {
      // All 16 buttons are compared, so one that wrongly stays open on an empty list fails just as
      // one that wrongly stays closed.
      const bool expected = std::find(c.enabled.begin(), c.enabled.end(), i) != c.enabled.end();
      EXPECT_EQ(f.cmdOperate[i].Enabled(), expected) << i;
    }
  }

  // In both arrays buttons 0 and 1 move out of lstMpType, while 2 and 3 move back out of the
  // array's own target list. With only lstAsManu filled, just cmdToManu(2) and cmdToManu(3) open.
  // The third row has all lists filled, yet the missing details close the whole overhead array and
  // leave cmdToMp alone.
  const struct {
    bool mp, manu, asMp, noDetails;
    std::vector<bool> toManu, toMp;
  } labour[] = {
      {true, true, true, false, {true, true, true, true}, {true, true, true, true}},
      {false, true, false, false, {false, false, true, true}, {false, false, false, false}},
      {true, true, true, true, {false, false, false, false}, {true, true, true, true}},
  };
  for (const auto& c : labour) {
    SCOPED_TRACE(c.noDetails);
    for (ui::ListBox* l : {&f.lstMpType, &f.lstAsManu, &f.lstAsMp}) l->Clear();
    if (c.mp) f.lstMpType.AddItem("工人");
    if (c.manu) f.lstAsManu.AddItem("管理人员");
    if (c.asMp) f.lstAsMp.AddItem("生产工人");
    // Selects the single entry, index 0, so that the refresh without details has a selection to
    // drop to -1.
    f.lstAsManu.SetListIndex(f.lstAsManu.ListCount() - 1);
    // Opened by hand in each round, so a closed caption afterwards can only come from the refresh.
    f.Label3.SetEnabled(true);
    f.m_bNoManuDetails = c.noDetails;
    f.RefreshLabourButtons();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(f.cmdToManu[i].Enabled(), c.toManu[i]) << i;
      EXPECT_EQ(f.cmdToMp[i].Enabled(), c.toMp[i]) << i;
    }
    // Without details the overhead side is closed; otherwise its caption is left as it was.
    EXPECT_EQ(f.Label3.Enabled(), !c.noDetails);
    EXPECT_EQ(f.lstAsManu.ListIndex(), c.noDetails ? -1 : 0);
  }
}

TEST_F(States, ATabClickHidesTheReworkComboAndKeepsTheOneHelpTopic) {
  auto& f = F();
  ShowWithoutLoading();
  for (int tab : {3, 0, 6}) {
    // The combo and the help topic are put into the wrong state before each click, so each tab has
    // to correct them itself and cannot pass on the previous tab's result.
    f.cboReworkOutType.SetVisible(true);
    f.SetHelpContextID(0);
    f.sstbProp.ClickTab(tab);
    EXPECT_FALSE(f.cboReworkOutType.Visible()) << tab;
    EXPECT_EQ(f.HelpContextID(), 310101) << tab;
  }
  f.cboReworkOutType.SetVisible(true);
  // A change of the form's width hides the combo just as a tab click does.
  f.SetWidth(f.Width() + 300);
  EXPECT_FALSE(f.cboReworkOutType.Visible());
}

// Manufacturing-data boxes: the enable rules of the process-product box by method, confirmation,
// cost objects, stored options and the subsystems in use; the standard-cost set keeps the
// manufacturing-data box ticked and closed.
TEST_F(States, MethodChecksOpenTheProcessProductBoxByTheRules) {
  auto& f = F();
  // A stored 1 closes a ticked box only when the options are confirmed and cost objects exist. The
  // first row has both options at 1 but is unconfirmed, and the last is confirmed without cost
  // objects; both open.
  const struct {
    int method;
    bool confirmed, costObjects;
    const char* s8601;
    const char* s8602;
    bool mo, fc;
    int sczz, gxcp;
    bool open;
  } cases[] = {
      {0, false, true, "1", "1", true, true, 1, 0, true},
      {0, false, true, "1", "1", true, false, 1, 0, false},   // FC not in use
      {0, false, true, "0", "0", true, true, 0, 0, false},    // manufacturing data unticked
      {0, false, true, "0", "0", false, true, 1, 1, true},    // a ticked box opens again
      {0, true, true, "1", "0", true, true, 1, 0, true},      // 8601 stored on: untouched stays open
      {0, true, true, "1", "0", true, true, 1, 1, false},     // ... a ticked box stays closed
      {0, true, true, "0", "1", true, true, 1, 1, false},     // 8602 stored on
      {0, true, true, "0", "0", true, true, 1, 1, true},
      {0, true, true, "x", "0", true, true, 1, 1, true},      // not a number: off
      {1, false, true, "0", "0", true, true, 1, 1, false},    // methods 1 and 2 open nothing again
      {2, false, true, "0", "0", true, true, 1, 0, true},
      {3, true, false, "1", "1", true, true, 1, 1, true},     // confirmed, no cost objects (last: deletes them)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + std::to_string(c.confirmed) + std::to_string(c.costObjects) + c.s8601 +
                 c.s8602 + std::to_string(c.mo) + std::to_string(c.fc) + std::to_string(c.sczz) +
                 std::to_string(c.gxcp));
    // Both options are rewritten for each case, since an update stays in the database and would
    // carry over to the next one.
    Exec(std::string("update accinformation set cValue = '") + c.s8601 + "' where cSysID = 'CA' and cID = '8601'");
    Exec(std::string("update accinformation set cValue = '") + c.s8602 + "' where cSysID = 'CA' and cID = '8602'");
    if (!c.costObjects) Exec("delete from ca_coreal");
    f.m_iMethod = static_cast<int16_t>(c.method);
    f.m_bAccInfoAvailable = c.confirmed;
    f.m_bMOInUse = c.mo;
    f.m_bFCInUse = c.fc;
    f.InCode([&] {
      f.chkSCZZ.SetValue(c.sczz);
      f.chkGXCP.SetValue(c.gxcp);
    });
    f.RefreshMethodChecks();
    EXPECT_EQ(f.chkGXCP.Enabled(), c.open);
    // The tick is cleared whether the box opens or closes, but the rule uses its earlier value:
    // the fifth and sixth rows differ only in gxcp, 0 against 1, and expect open and closed.
    EXPECT_EQ(f.chkGXCP.Value(), 0);
    // Holds for the third row too, which starts unticked. That row still expects the
    // process-product box closed, so the rule must look at this box before it is forced to 1.
    EXPECT_EQ(f.chkSCZZ.Value(), 1);
    EXPECT_FALSE(f.chkSCZZ.Enabled());
  }
  // Checked once after all cases: setting the boxes and refreshing them must not count as a change
  // by the user.
  EXPECT_FALSE(f.Dirty());
}

TEST_F(States, ModeControlsAreOpenUntilTheOptionsAreConfirmed) {
  auto& f = F();
  for (bool confirmed : {false, true}) {
    f.m_bAccInfoAvailable = confirmed;
    // Locked beforehand so that the refresh has a lock to release. The grid opens in both rounds,
    // unlike the mode and difference controls, which close once the options are confirmed.
    f.sgdMethod.SetEditLock(true);
    f.RefreshModeControls();
    for (ui::Control* c : std::vector<ui::Control*>{&f.optMode[0], &f.optMode[1], &f.CYFTOpt[0], &f.CYFTOpt[1],
                                                    &f.CYFTMLabel})
      EXPECT_EQ(c->Enabled(), !confirmed) << c->FullName();
    EXPECT_FALSE(f.sgdMethod.EditLock());
  }
}

TEST_F(States, EveryClickOfTheCreateBomBoxMakesTheDialogDirty) {
  auto& f = F();
  ShowWithoutLoading();
  f.sstbProp.SetTab(6);
  f.chkCspCreateBom.Click();
  EXPECT_TRUE(f.Dirty());
  // Dirty follows the Apply button, so closing it resets the state. Without this line the second
  // check would pass on the mark left by the first click.
  f.cmdApply.SetEnabled(false);
  f.chkCspCreateBom.Click();
  // The second click takes the box back to 0 and the dialog still turns dirty, so the click itself
  // counts and not a difference from an earlier value.
  EXPECT_EQ(f.chkCspCreateBom.Value(), 0);
  EXPECT_TRUE(f.Dirty());
}

}  // namespace
}  // namespace options_test
