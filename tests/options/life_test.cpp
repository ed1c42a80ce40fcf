// The dialog's life cycle: the read-only opening, edit mode under "CA0101", OK, Yes, No and Cancel,
// the summary shown before the options are confirmed, and the routines nothing calls.
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "common/texts.h"
#include "fixture.h"
#include "platform/com/error.h"

namespace options_test {
namespace {

using Life = OptionsFixture;

// Puts the shared root before a short key, so expected texts come from the same text table the
// dialog reads and the assertions hold whichever language is loaded.
std::string T(const std::string& key) { return ca::GetText("Norv.ca.tekvar." + key); }

TEST_F(Life, OpensReadOnlyAndTheEditButtonTakesTheEditLock) {
  auto& f = F();
  ASSERT_TRUE(ca::ApplyTask("CA010101"));
  f.Load();
  EXPECT_FALSE(f.m_bEditMode);
  EXPECT_FALSE(f.Dirty());
  // One control of each kind stands for its page. All must be disabled while the view is
  // read-only, and only the edit button checked next leads out of it.
  for (ui::Control* c : std::vector<ui::Control*>{&f.optOthers[1], &f.optManu[0], &f.chkNoDetails[0], &f.cmdOperate[0],
                                                  &f.edDigits[0], &f.optMaterial[1]})
    EXPECT_FALSE(c->Enabled()) << c->FullName();
  EXPECT_TRUE(f.Command1.Enabled());
  EXPECT_FALSE(f.sstbProp.TabVisible(5));
  // The fixed set is shown: one method for all, manufacturing data, material from inventory.
  EXPECT_TRUE(f.optMode[0].Value());
  EXPECT_EQ(f.chkSCZZ.Value(), 1);
  EXPECT_TRUE(f.optMaterial[1].Value());

  // Another user edits the options: the edit button is refused, the view stays read-only and clean.
  ExecSystem("insert into ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation, iProcessId) "
             "select cAcc_Id, iYear, 'CA0101', 'other', 'elsewhere', 1 from ua_task where cTaskCode = 'CA010101'");
  // The row inserted above copies account and year from the CA010101 row, so the ApplyTask at the
  // start is needed. Without that row the insert would add nothing, and this click would meet no
  // other user's lock.
  f.Command1_Click();
  EXPECT_FALSE(f.m_bEditMode);
  EXPECT_FALSE(f.Dirty());
  EXPECT_FALSE(f.optOthers[1].Enabled());
  EXPECT_EQ(Prompts().size(), 1u);
  // OK on a confirmed account writes nothing from the read-only view.
  const auto before = Rows("select cID, cValue from accinformation where cSysID = 'CA' order by cID");
  // The choice is set from code because the read-only view leaves its buttons disabled. A save by
  // OK would carry it, which gives the comparison of the rows before and after its force.
  f.InCode([&] { f.optOthers[2].SetValue(true); });
  f.cmdOk_Click();
  EXPECT_EQ(Rows("select cID, cValue from accinformation where cSysID = 'CA' order by cID"), before);
  EXPECT_FALSE(f.Loaded());
  // Only the other user's edit lock is left.
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0101"}));
}

// The lock table is emptied first because Locks() is compared as a whole. Entering edit mode swaps
// the view's CA010101 for CA0101, so one lock is held at a time, and Cancel must leave none.
TEST_F(Life, EditModeHoldsOnlyTheEditLockAndCancelGivesItBack) {
  ExecSystem("delete from ua_task");
  auto& f = F();
  ASSERT_TRUE(ca::ApplyTask("CA010101"));
  f.Load();
  f.Command1_Click();
  EXPECT_TRUE(f.m_bEditMode);
  // Edit mode counts as dirty from the start, before any option is touched. A test of OK without
  // changes therefore has to take that state back first.
  EXPECT_TRUE(f.Dirty());
  EXPECT_FALSE(f.Command1.Enabled());
  EXPECT_TRUE(f.optManu[0].Enabled());
  EXPECT_TRUE(f.edDigits[0].Enabled());
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0101"}));
  f.cmdCancel_Click();
  EXPECT_FALSE(f.Loaded());
  EXPECT_TRUE(Locks().empty());
}

TEST_F(Life, YesConfirmsRewritesTheMethodsAndSavesOnlyInEditMode) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  // The value 0 marks the account as unconfirmed, which makes OK show the summary. On a confirmed
  // account OK closes the dialog at once.
  Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cName = 'bAccInfoAvailable'");
  Exec("delete from ca_depmethod");
  // The snapshot leaves out bAccInfoAvailable, the one option row Yes is meant to change. Any
  // other difference at the end means that options were saved although nothing was edited.
  const auto options = Rows("select cID, cValue from accinformation where cSysID = 'CA' and cName <> 'bAccInfoAvailable' "
                            "order by cID");
  // Read-only: the summary shows; Yes writes nothing, says why and goes back to the pages, where
  // the edit button leads on.
  {
    // This phase uses a dialog of its own, ended with its block, so the edit phase below starts
    // from a newly loaded one.
    auto f = std::make_shared<ca::frmProperty>();
    f->Load();
    f->cmdOk_Click();
    EXPECT_TRUE(f->picIssue.Visible());
    // Takes away the messages so far, so the list compared after Yes holds only the message that
    // Yes itself shows.
    Prompts();
    f->cmdYes_Click();
    EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'bAccInfoAvailable'"), "0");
    EXPECT_EQ(Value("select count(*) from ca_depmethod"), "0");
    EXPECT_EQ(Prompts(), std::vector<std::string>{T("frmProperty.ConfirmReadOnly")});
    // The comparison above would also hold if both sides gave back the bare key. This line makes
    // sure that a real text stands behind it.
    EXPECT_NE(T("frmProperty.ConfirmReadOnly"), "Norv.ca.tekvar.frmProperty.ConfirmReadOnly");
    EXPECT_TRUE(f->Loaded());
    EXPECT_TRUE(f->sstbProp.Visible());
    EXPECT_FALSE(f->picIssue.Visible());
    EXPECT_TRUE(f->Command1.Enabled());
    f->cmdCancel_Click();
  }
  // Edit mode without a change: confirmed, the methods rewritten, no option saved.
  auto& f = F();
  f.Load();
  f.Command1_Click();
  // Entering edit mode enabled Apply, which marks unsaved changes. Disabling it again gives the
  // state of an edit session without a change, where Yes must confirm and rewrite the methods but
  // save no option.
  f.cmdApply.SetEnabled(false);
  f.cmdOk_Click();
  EXPECT_TRUE(f.picIssue.Visible());
  EXPECT_TRUE(f.cmdYes.Visible());
  EXPECT_FALSE(f.sstbProp.Visible());
  EXPECT_FALSE(f.cmdOk.Visible());
  // No only returns to the pages: the dialog stays loaded and in edit mode. OK must then bring up
  // the summary a second time before Yes can confirm.
  f.cmdNo_Click();
  EXPECT_TRUE(f.sstbProp.Visible());
  EXPECT_TRUE(f.cmdApply.Visible());
  EXPECT_FALSE(f.picIssue.Visible());
  f.cmdOk_Click();
  f.cmdYes_Click();
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'bAccInfoAvailable'"), "1");
  // The table was emptied above, so these rows come from Yes alone. Each cost centre gets one row
  // with the columns joined by a bar: "05|0|1" is cost centre 05 with iMethod 0 and iOption 1.
  EXPECT_EQ(Rows("select cDeptid, iMethod, iOption from ca_depmethod order by cDeptid"),
            (std::vector<std::string>{"05|0|1", "06|0|1", "WC0501|0|1", "WC0502|0|1"}));
  EXPECT_EQ(Rows("select cID, cValue from accinformation where cSysID = 'CA' and cName <> 'bAccInfoAvailable' order by cID"),
            options);
}

// BuildSummary reads controls and member fields alike, so the test sets both directly and needs no
// Load. The expected text is put together from the same keys, which pins down the order of the
// sentences and their blank lines.
TEST_F(Life, TheSummaryFollowsTheChosenOptions) {
  auto& f = F();
  const std::string BR = "\r\n";
  const std::string head = T("frmproperty.03125") + BR + BR + "(" + T("frmotherdetails.00006") + "：" +
                           T("frmproperty.03128") + "，" + T("frmproperty.03129") + "、" + T("frminitleft.01411") + "、" +
                           T("frmproperty.03131") + ")" + BR + BR + BR;
  const std::string AND = T("frmproperty.03147");
  // Refills both lists and ticks the first `ticked` entries of the second: with X, Y, Z and 2, X
  // and Y are ticked and Z is not.
  auto setLists = [&](const std::vector<std::string>& mtl, const std::vector<std::string>& scot, int ticked) {
    f.lstAsMtl.Clear();
    for (const auto& m : mtl) f.lstAsMtl.AddItem(m);
    f.lstScotType.Clear();
    for (size_t i = 0; i < scot.size(); ++i) {
      f.lstScotType.AddItem(scot[i]);
      f.InCode([&] { f.lstScotType.SetSelected(static_cast<int>(i), static_cast<int>(i) < ticked); });
    }
  };
  f.InCode([&] {
    f.optMode[0].SetValue(true);
    f.chkSCZZ.SetValue(1);
    f.chkGXCP.SetValue(0);
    f.chkFZJL.SetValue(0);
  });
  f.edDigits[0].SetText("2");
  f.edDigits[1].SetText("3");
  f.m_iMethod = 0;
  f.m_iMaterialSrc = 1;
  f.m_iPersonSrc = 1;
  f.m_bNoManuDetails = false;
  f.m_iMakeSrc = 1;
  f.m_iDeprSrc = 2;
  f.m_iOtherSrc = 2;
  f.m_bNoOthersDetails = true;
  f.cboWageType.AddItem("正式工");
  f.cboWageType.SetListIndex(0);

  // The sentences every case below starts with. The two digits set above, 2 and 3, go into one
  // sentence as its two values.
  const std::string common =
      head + T("Norv72.00158") + BR + ca::GetTextWith("Norv.ca.tekvar.frmproperty.03137", {com::Variant(f.optMethod[0].Caption())}) +
      BR + BR + T("frmproperty.03136") + BR + BR +
      ca::GetTextWith("Norv.ca.tekvar.frmproperty.03140", {com::Variant("2"), com::Variant("3")}) + BR + BR +
      T("frmproperty.03145") + BR + BR;
  const std::string labour = T("frmproperty.03151") + BR + BR + T("frmproperty.03152") + "正式工" + BR + BR;
  const std::string tail = T("frmproperty.03160") + BR + BR + T("frmproperty.03164") + BR + BR + T("frmproperty.03176") + BR;
  // A list joins its items with the separator and puts the conjunction before the last: A, B gives
  // "A、", the conjunction, "B". A single material stands bare as "A", while a single ticked
  // allocation item keeps its separator, "X、". With no material or nothing ticked, the whole
  // sentence drops out.
  const struct {
    std::vector<std::string> mtl;
    int ticked;
    std::string material;
    std::string allocation;
  } cases[] = {
      {{"A"}, 1, T("frmproperty.03146") + "A" + BR + BR, T("frmproperty.03153") + "X、" + BR + BR},
      {{"A", "B"}, 0, T("frmproperty.03146") + "A、" + AND + "B" + BR + BR, ""},
      {{"A", "B", "C"}, 3, T("frmproperty.03146") + "A、B、" + AND + "C" + BR + BR,
       T("frmproperty.03153") + "X、Y、" + AND + "Z" + BR + BR},
      {{}, 2, "", T("frmproperty.03153") + "X、" + AND + "Y" + BR + BR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mtl.size());
    setLists(c.mtl, {"X", "Y", "Z"}, c.ticked);
    EXPECT_EQ(f.BuildSummary(), common + c.material + labour + c.allocation + tail);
  }

  // The other branches, each against the start of the same text.
  setLists({}, {}, 0);
  // The changes add up, since nothing is reset between entries, so their order matters. They run
  // from the end of the summary towards its start: the overhead entry expects 03159 followed by
  // the 03167 left by the entry before it, and labour by hand then expects 03150 followed by that
  // 03159.
  const struct {
    const char* name;
    std::function<void()> change;
    std::string expectedPart;
  } branches[] = {
      {"other costs from entry without details", [&] { f.m_iOtherSrc = 1; }, T("frmproperty.03173") + BR + BR},
      {"no other costs", [&] { f.m_iOtherSrc = 0; }, T("frmproperty.03167") + BR + BR},
      {"overhead without details", [&] { f.m_bNoManuDetails = true; f.m_iMakeSrc = 0; },
       T("frmproperty.03159") + BR + BR + T("frmproperty.03167")},
      {"labour by hand", [&] { f.m_iPersonSrc = 0; }, T("frmproperty.03150") + BR + BR + T("frmproperty.03159")},
      {"material by hand", [&] { f.m_iMaterialSrc = 0; }, T("frmproperty.03144") + BR + BR + T("frmproperty.03150")},
      {"assist unit", [&] { f.InCode([&] { f.chkFZJL.SetValue(1); }); }, T("frmproperty.03139") + BR + BR},
      {"per cost centre", [&] {
         f.InCode([&] { f.optMode[1].SetValue(true); });
         // Row 0 is the fixed heading, leaving two cost centres. The column holding the Y decides
         // the method: column 2 gives text 00162 for the first centre, column 3 gives 00163 for
         // the second.
         f.sgdMethod.Setcols(4);
         f.sgdMethod.SetRows(3);
         f.sgdMethod.SetFixedRows(1);
         f.sgdMethod.SetTextMatrix(1, 1, "机加工");
         f.sgdMethod.SetTextMatrix(1, 2, "Y");
         f.sgdMethod.SetTextMatrix(2, 1, "装配");
         f.sgdMethod.SetTextMatrix(2, 3, "Y");
       },
       head + T("Norv72.00159") + BR + BR + T("frmdatashow.00039") + "机加工：" + T("Norv72.00162") + BR + BR +
           T("frmdatashow.00039") + "装配：" + T("Norv72.00163") + BR + BR + T("frmproperty.03139")},
  };
  for (const auto& b : branches) {
    SCOPED_TRACE(b.name);
    b.change();
    EXPECT_NE(f.BuildSummary().find(b.expectedPart), std::string::npos);
  }
}

TEST_F(Life, TheRoutinesNothingCallsDoTheirWork) {
  auto& f = F();
  f.SetApplyEnabled();
  EXPECT_TRUE(f.Dirty());

  // The triggers are asked for only when order lines are to carry the cost item; the dialect has
  // no trigger bodies of this kind, and every failure is passed over.
  std::vector<std::string> statements;
  db::SetTrace([&](const db::TraceEvent& e) { if (!e.original.empty()) statements.push_back(e.original); });
  Exec("delete from fitemss99");
  f.CreateCostItemTriggers();
  const size_t without = statements.size();
  Exec("insert into fitemss99 (citemcode, citemname, bomid, PartId) values ('T01', '直接材料', 1, 1)");
  // Cleared after the insert, so the second count holds only what the routine itself runs once a
  // cost item exists.
  statements.clear();
  EXPECT_NO_THROW(f.CreateCostItemTriggers());
  // The trace callback refers to the local vector, so it must be removed before the test ends.
  // Otherwise later statements would be written into a destroyed object.
  db::SetTrace(nullptr);
  EXPECT_GT(statements.size(), without);

  // No year-end component here: the error goes to the caller and the login stays.
  auto login = ca::G().gLogin;
  try {
    f.RunYearEndTransfer();
    // Reached only if the call returns normally. It records the failure, since without it a
    // missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 429);
  }
  EXPECT_EQ(ca::G().gLogin, login);
}

// The function answers 1 only when both conditions hold: a row in fitemss99 and a value in the MO
// option 603. Each is taken away in turn, and the lambda queries afresh every time.
TEST_F(Life, TheLinkFunctionAnswersByOrdersAndTheCostItemTable) {
  auto link = [&] { return Value("select dbo.CaF_NeedToLinkPMAndMM()"); };
  Exec("delete from fitemss99");
  EXPECT_EQ(link(), "0");  // no cost items
  Exec("insert into fitemss99 (citemcode, citemname, bomid, PartId) values ('T01', '直接材料', 1, 1)");
  EXPECT_EQ(link(), "1");
  // The cost item row is still there, so the 0 that follows is due to the empty order option
  // alone.
  Exec("update accinformation set cValue = NULL where cSysID = 'MO' and cID = '603'");
  EXPECT_EQ(link(), "0");
}

}  // namespace
}  // namespace options_test
