// The options dialog's save: the checks before anything is written, the rows it updates or
// creates, the mapping tables, the module's globals after the commit, and the one transaction.
#include <functional>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/registry.h"
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/suite/text.h"

namespace options_test {
namespace {

class Save : public OptionsFixture {
 protected:
  // The dialog loaded and switched to edit mode, as a user gets there.
  ca::frmProperty& Editing() {
    auto& f = F();
    f.Show();
    f.Command1_Click();
    EXPECT_TRUE(f.m_bEditMode);
    return f;
  }
  std::string Row(const std::string& id) {
    return Value("select cName, cCaption, cType, cValue from accinformation where cSysID = 'CA' and "
                 "cID = '" + id + "'");
  }
  // Everything the save may write, to compare before and after.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> out;
    for (const char* sql : {"select cSysID, cID, cName, cValue from accinformation order by cSysID, cID, cName",
                            "select * from CA_IDMAC order by cOutID, bType", "select * from CA_MAPC order by iPepCtyID",
                            "select * from pl_CO_OrtherRdStyleToCalDif order by cRdCode",
                            "select * from ca_depmethod order by cDeptid", "select * from ca_costcd order by cDeptID, cAmoID",
                            "select * from Ca_AllocRangeDef order by iRdCode"}) {
      for (auto& r : Rows(sql)) out.push_back(r);
      out.push_back("--");
    }
    return out;
  }
};

TEST_F(Save, WritesTheOptionsAndCreatesTheRowsItOwns) {
  Exec("delete from accinformation where cSysID = 'CA' and cID in ('8503', '87253', '8703', '8704', '8706', '8711', '8712')");
  Exec("update accinformation set cValue = '1' where cSysID = 'CA' and cName = 'iCostSourceOther'");
  ca::G().gGLInUse = true;
  auto& f = Editing();
  // The other costs sit on the page the standard-cost module hides; code may still turn to it.
  f.sstbProp.SetTab(5);
  f.optOthers[2].Click();
  f.InCode([&] { f.chkLProAllocPublic.SetValue(1); });
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_FALSE(f.Dirty());
  EXPECT_TRUE(Prompts().empty());

  EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'iCostSourceOther'"), "2");
  const struct {
    const char* id;
    const char* row;
  } created[] = {
      {"8503", "bFZJL|是否采用辅助计量单位统计产量|Boolean|0"},
      {"87253", "bCalDifOnClosed|订单关闭时计算差异|Boolean|0"},
      {"8703", "bAccPieceRate|核算计件工资|Boolean|0"},
      // Missing, the new-report box showed ticked.
      {"8704", "bUseNewReport|完工在产入库使用新报表|Boolean|1"},
      {"8706", "bLpShareComFee|主产品和联产品做为联合体计算|Boolean|1"},
      {"8711", "iUnit|浮动换算率计算基准|Integer|0"},
      {"8712", "bWaste|产品完全报废时是否按制造费用摊销|Boolean|0"},
  };
  for (const auto& c : created) EXPECT_EQ(Row(c.id), c.row) << c.id;
  EXPECT_EQ(Value("select cDefault, bVisible, bEnable from accinformation where cSysID = 'CA' and cID = '87253'"),
            "0|False|False");
  // The reports follow the new-report box.
  EXPECT_EQ(Value("select count(*) from rpt_glbdef_base where SystemID = 'ca' and bNewRpt = 0 and Name = '批次成本汇总表'"),
            "0");
  // 8713 is what the outsourcing rule makes of it: manufacturing data on and subsystem HY started.
  EXPECT_EQ(Option("8713"), "1");
  // The mapping tables hold what the lists show.
  EXPECT_EQ(Rows("select cOutID, bType from CA_IDMAC order by bType, cOutID"),
            (std::vector<std::string>{"202|False", "203|False", "102|True"}));
  EXPECT_EQ(Rows("select cInAmoID, cInAmoType, iPepCtyID from CA_MAPC order by iPepCtyID"),
            (std::vector<std::string>{"NULL|1|1", "2|3|2"}));
}

TEST_F(Save, OptionOnlyPresentIsNotCreated) {
  Exec("delete from accinformation where cSysID = 'CA' and cID = '8705'");
  auto& f = Editing();
  f.InCode([&] { f.chkCspCreateBom.SetValue(1); });
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Option("8705"), "(none)");
}

TEST_F(Save, DigitsAreCorrectedOrRefused) {
  const struct {
    const char* currency;
    const char* quantity;
    bool saved;
    const char* storedCurrency;
    const char* storedQuantity;
    const char* money;
    const char* quan;
  } cases[] = {
      {"", "", true, "4", "2", "############0.0000", "##############0.00"},
      {"9", "-1", true, "8", "0", "############0.00000000", "##############0"},
      {"0", "3", true, "0", "3", "############0", "##############0.000"},
      {"3.5", "2", false, nullptr, nullptr, nullptr, nullptr},
      {"2", "7x", false, nullptr, nullptr, nullptr, nullptr},
  };
  auto& f = Editing();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + "/" + c.quantity);
    const auto before = Snapshot();
    const std::string money = ca::G().gMoneyFormat;
    f.SetDirty();
    f.edDigits[0].SetText(c.currency);
    f.edDigits[1].SetText(c.quantity);
    EXPECT_EQ(f.cmdApply_Click(), c.saved);
    if (!c.saved) {
      EXPECT_EQ(Prompts().size(), 1u);
      EXPECT_EQ(Snapshot(), before);
      EXPECT_EQ(ca::G().gMoneyFormat, money);
      EXPECT_TRUE(f.Dirty());
      continue;
    }
    EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'iCurrencyDigits'"), c.storedCurrency);
    EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'iQuantityDigits'"), c.storedQuantity);
    EXPECT_EQ(ca::G().gMoneyFormat, c.money);
    EXPECT_EQ(ca::G().gQuanFormat, c.quan);
    EXPECT_EQ(ca::G().gRatioFormat, "0.0000");
  }
}

TEST_F(Save, TheAssistUnitActionsRunInOrderOnlyWhenTheBoxChanged) {
  std::vector<std::string> ran;
  for (const char* id : {"ca0309", "ca0311", "ca0312", "ca0313"}) {
    ca::Registry().AddAction(id, "changeassopt", [&ran, id](com::Dictionary&) {
      ran.push_back(id);
      return com::Variant();
    });
  }
  auto& f = Editing();
  ca::G().gAssMode = false;
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(ca::G().gAssMode);

  f.SetDirty();
  f.InCode([&] { f.chkFZJL.SetValue(1); });
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(ran, (std::vector<std::string>{"ca0309", "ca0311", "ca0312", "ca0313"}));
  EXPECT_TRUE(ca::G().gAssMode);
  EXPECT_EQ(Option("8503"), "1");
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Save, TheReworkTypeChangesOnlyByTheUsersPick) {
  Exec("delete from Ca_AllocRangeDef where iRdCode = '203'");
  Exec("update accinformation set cValue = '202' where cSysID = 'CA' and cID = '8717'");
  Exec("insert into ca_mabsw (iPeriod, cDeptID, iRdCode) values (1, 'T1', '202'), (1, 'T1', '0'), (2, 'T1', '202')");
  Exec("insert into CA_enmmc (iperiod, cDeptID, iRdCode) values (1, 'T1', '202')");
  auto& f = Editing();
  ca::G().gCurPeriod = 1;

  // Emptied by a refill, the combo changes nothing.
  f.InCode([&] { f.cboReworkOutType.Clear(); });
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Option("8717"), "202");
  EXPECT_EQ(Rows("select iRdCode from Ca_AllocRangeDef"), (std::vector<std::string>{"202"}));
  EXPECT_EQ(Value("select count(*) from ca_mabsw where cDeptID = 'T1'"), "3");

  const struct {
    const char* pick;
    const char* stored;
    const char* mabsw;
    const char* enmmc;
  } cases[] = {{"委外发料", "203", "3", "1"}, {"", "", "2", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    f.SetDirty();
    f.InCode([&] {
      f.cboReworkOutType.Clear();
      f.cboReworkOutType.AddItem("");
      f.cboReworkOutType.AddItem("领料出库");
      f.cboReworkOutType.AddItem("委外发料");
    });
    f.sstbProp.SetTab(1);
    f.cboReworkOutType.SetVisible(true);
    f.cboReworkOutType.SetEnabled(true);
    f.cboReworkOutType.SelectItem(std::string(c.pick).empty() ? 0 : 2);
    ASSERT_TRUE(f.m_bReworkChosen);
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(Option("8717"), c.stored);
    EXPECT_EQ(Rows("select iRdCode from Ca_AllocRangeDef"), (std::vector<std::string>{c.stored}));
    EXPECT_EQ(Value("select count(*) from ca_mabsw where cDeptID = 'T1'"), c.mabsw);
    EXPECT_EQ(Value("select count(*) from CA_enmmc where cDeptID = 'T1'"), c.enmmc);
  }
}

TEST_F(Save, TheScrapItemKeepsItsNameForEveryProductionCostCentre) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  Exec("insert into ca_costcd (cDeptID, cAmoID, camoname, cAmoType, cFormula, iAttribute) values ('05', '0', '废品''损失', '3', '', 0)");
  auto& f = Editing();
  f.InCode([&] { f.chkWaste.SetValue(1); });
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Rows("select cDeptID, camoname from ca_costcd where cAmoType = '3' and cAmoID = '0' order by cDeptID"),
            (std::vector<std::string>{"05|废品'损失", "06|废品'损失", "WC0501|废品'损失", "WC0502|废品'损失"}));
  f.SetDirty();
  f.InCode([&] { f.chkWaste.SetValue(0); });
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Value("select count(*) from ca_costcd where cAmoType = '3' and cAmoID = '0'"), "0");
}

// The two expense items the save creates are data every list of expense items shows: they are
// named by their keys' texts in the login's language, never by the keys.
TEST_F(Save, TheExpenseItemsItCreatesAreNamedInTheLoginsLanguage) {
  const struct {
    const char* language;
    const char* outsourced;  // type 4, option 8601 on while "HY" is started
    const char* scrap;       // type 3, the scrap box ticked
  } cases[] = {{"zh-CN", "委外加工费", "废品损失"},
               {"zh-TW", "委外加工費", "廢品損失"},
               {"en-US", "Outsourced processing", "Scrap loss"}};
  ASSERT_EQ(Value("select count(*) from accinformation where cSysID = 'HY' and cID = '603'"), "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Exec("delete from ca_costcd where cAmoID = '0' and cAmoType in ('3', '4')");
    ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, c.language);
    form_ = std::make_shared<ca::frmProperty>();
    auto& f = Editing();
    ASSERT_EQ(f.chkSCZZ.Value(), 1);
    f.InCode([&] { f.chkWaste.SetValue(1); });
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(Option("8601"), "1");
    EXPECT_EQ(Rows("select distinct camoname from ca_costcd where cAmoType = '4' and cAmoID = '0'"),
              std::vector<std::string>{c.outsourced});
    EXPECT_EQ(Rows("select distinct camoname from ca_costcd where cAmoType = '3' and cAmoID = '0'"),
              std::vector<std::string>{c.scrap});
    f.Unload();
  }
}

TEST_F(Save, AFailureAnywhereLeavesEveryTableAsItWas) {
  auto& f = Editing();
  f.m_colAsManu = Items({{"3", "企业管理人员"}});
  f.m_colAsMtl = Items({{"201", "销售出库"}});
  f.InCode([&] { f.optOthers[1].SetValue(true); });
  const auto before = Snapshot();
  db::AddFault(db::Fault("INSERT INTO .*CA_MAPC"));
  EXPECT_FALSE(f.cmdApply_Click());
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Injected fault"}));
  EXPECT_TRUE(f.Dirty());
}

TEST_F(Save, AnUnmarkedCostCentreStopsTheSaveBeforeAnyWrite) {
  auto& f = Editing();
  f.m_iCalMode = 1;
  f.InCode([&] { f.optMode[1].SetValue(true); });
  f.LoadDeptMethods();
  f.sgdMethod.SetTextMatrix(f.sgdMethod.FixedRows(), 2, "");
  const auto before = Snapshot();
  EXPECT_FALSE(f.cmdApply_Click());
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(f.Dirty());
}

// Material from inventory accounting with no dispatch type counted as material use would give a
// calculation without material: every way of saving (Apply, OK, the Yes of the first summary)
// refuses it in the login's language before anything is written, and the dialog stays open and
// dirty. One type moved back, the save goes through and the type is the material row.
TEST_F(Save, EveryWayOfSavingRefusesAMaterialSourceWithoutAMaterialType) {
  Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cName = 'bAccInfoAvailable'");
  const std::string refusal = ca::GetText("Norv.ca.tekvar.frmproperty.nomaterialtypes");
  ASSERT_NE(refusal.find("计入材料耗用的出库类别"), std::string::npos);
  const struct {
    const char* way;
    std::function<void(ca::frmProperty&)> save;
  } ways[] = {
      {"apply", [](ca::frmProperty& f) { EXPECT_FALSE(f.cmdApply_Click()); }},
      {"ok", [](ca::frmProperty& f) {
         f.m_bAccInfoAvailable = true;
         f.cmdOk_Click();
       }},
      {"yes", [](ca::frmProperty& f) {
         f.cmdOk_Click();  // the summary of the options not yet confirmed
         ASSERT_TRUE(f.cmdYes.Visible());
         f.cmdYes_Click();
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    form_ = std::make_shared<ca::frmProperty>();
    auto& f = Editing();
    ASSERT_TRUE(f.optMaterial[1].Value());
    f.sstbProp.SetTab(1);
    f.cmdOperate_Click(3);  // every material type back to the unassigned dispatch types
    ASSERT_EQ(f.lstAsMtl.ListCount(), 0);
    const auto before = Snapshot();
    Prompts();
    w.save(f);
    EXPECT_EQ(Prompts(), std::vector<std::string>{refusal});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(f.Dirty());
    f.Unload();
  }
  form_ = std::make_shared<ca::frmProperty>();
  auto& f = Editing();
  f.sstbProp.SetTab(1);
  f.cmdOperate_Click(3);
  f.lstOutType.ScriptSet("领料出库");
  f.cmdOperate_Click(0);
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Rows("select cOutID, cOutName from CA_IDMAC where bType = 0"), std::vector<std::string>{"202|领料出库"});
  EXPECT_TRUE(Prompts().empty());
}

// The Yes of the first summary confirms the options in the save's own transaction: a save that its
// checks refuse or that fails on the way writes nothing, the confirmation included, and the next
// OK shows the summary again.
TEST_F(Save, AYesWhoseSaveIsRefusedOrFailsConfirmsNothing) {
  Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cName = 'bAccInfoAvailable'");
  const struct {
    const char* name;
    std::function<void(ca::frmProperty&)> spoil;
    std::string prompt;
  } cases[] = {
      {"digits refused", [](ca::frmProperty& f) { f.edDigits[0].SetText("3.5"); },
       ca::GetText("Norv.ca.tekvar.frmproperty.baddigits")},
      {"a write fails", [](ca::frmProperty&) { db::AddFault(db::Fault("INSERT INTO .*CA_MAPC")); }, "Injected fault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_ = std::make_shared<ca::frmProperty>();
    auto& f = Editing();
    f.SetDirty();
    const auto before = Snapshot();
    c.spoil(f);
    Prompts();
    f.cmdOk_Click();
    ASSERT_TRUE(f.cmdYes.Visible());
    f.cmdYes_Click();
    EXPECT_EQ(db::PendingFaults(), 0);
    db::ClearFaults();
    EXPECT_EQ(Prompts(), std::vector<std::string>{c.prompt});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(f.Dirty());
    f.cmdNo_Click();
    f.cmdOk_Click();
    EXPECT_TRUE(f.cmdYes.Visible());
    f.Unload();
  }
}

TEST_F(Save, ALockedRowAsksRetryOrCancel) {
  auto& f = Editing();
  f.InCode([&] { f.optOthers[1].SetValue(true); });
  Exec("update accinformation set cValue = '2' where cSysID = 'CA' and cName = 'iCostSourceOther'");
  const auto before = Snapshot();
  // Cancel: nothing written, still dirty.
  db::AddFault(db::Fault("DELETE FROM \"?CA_IDMAC", 1, db::kErrRecordLocked, "locked"));
  ui::Interactions().QueueAnswer(2);
  EXPECT_FALSE(f.cmdApply_Click());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(f.Dirty());
  const auto boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().prompt, ca::GetText("Norv.ca.tekvar.frmproperty.03115"));
  EXPECT_EQ(boxes.back().target, ca::GetText("Norv.ca.tekvar.frmproperty.03117"));
  // Retry: the whole save runs again and goes through.
  db::AddFault(db::Fault("DELETE FROM \"?CA_IDMAC", 1, db::kErrRecordLocked, "locked"));
  ui::Interactions().QueueAnswer(4);
  EXPECT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'iCostSourceOther'"), "1");
  EXPECT_FALSE(f.Dirty());

  // A lock that stays, nobody answering (each question takes its default, Retry): five questions,
  // then the lock is shown as the error it is and nothing is written.
  const size_t seen = Boxes().size();
  f.InCode([&] { f.optOthers[0].SetValue(true); });
  const auto saved = Snapshot();
  for (int i = 0; i < 7; ++i) db::AddFault(db::Fault("DELETE FROM \"?CA_IDMAC", 1, db::kErrRecordLocked, "still locked"));
  EXPECT_FALSE(f.cmdApply_Click());
  EXPECT_EQ(db::PendingFaults(), 1);
  db::ClearFaults();
  EXPECT_EQ(Snapshot(), saved);
  const auto all = Boxes();
  const std::vector<ui::InteractionRecord> asked(all.begin() + static_cast<long>(seen), all.end());
  ASSERT_EQ(asked.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(asked[i].prompt, ca::GetText("Norv.ca.tekvar.frmproperty.03115")) << i;
  EXPECT_EQ(asked[5].prompt.rfind("still locked", 0), 0u) << asked[5].prompt;
}

// The difference handling and the variance on closed orders may change only before a month's
// calculation is closed, as the dialog decides when it opens for editing. Another user closes
// January, calculated, while the dialog is in edit mode with both open: a save that changes either
// reads that where it writes, is refused naming the month, and writes nothing; one that leaves
// them as stored still goes through.
TEST_F(Save, TheDifferenceHandlingStandsOnNoMonthClosedMeanwhile) {
  const struct {
    const char* name;
    std::function<void(ca::frmProperty&)> change;
  } cases[] = {
      {"the difference handling", [](ca::frmProperty& f) { f.CYFTOpt[1].Click(); }},
      {"the variance on closed orders", [](ca::frmProperty& f) { f.chkCaldifOnClosed.Click(); }},
  };
  const std::string refusal = ca::GetText("Norv.ca.tekvar.frmproperty.variancefixed", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("update gl_mend set bflag_ca = 0");
    Exec("delete from pl_CO_CalOption");
    form_ = std::make_shared<ca::frmProperty>();
    auto& f = Editing();
    f.sstbProp.SetTab(6);
    ASSERT_TRUE(f.CYFTOpt[1].Enabled());
    ASSERT_TRUE(f.chkCaldifOnClosed.Enabled());
    c.change(f);
    LeaveFirstCalculation();
    const auto before = Snapshot();
    Prompts();
    EXPECT_FALSE(f.cmdApply_Click());
    EXPECT_EQ(Prompts(), std::vector<std::string>{refusal});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(f.Dirty());
    f.Unload();
  }
  // Another option changed, the two as stored: saved.
  form_ = std::make_shared<ca::frmProperty>();
  auto& f = Editing();
  f.InCode([&] { f.optOthers[1].SetValue(true); });
  f.SetDirty();
  EXPECT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'iCostSourceOther'"), "1");
  EXPECT_EQ(Option("8730"), "0");
  EXPECT_EQ(Option("87253"), "0");
}

}  // namespace
}  // namespace options_test
