// The account dialog and the account card on the demo company's ledger: which boxes an account
// opens, the OK check step by step, the references, the keys, and what reaches the card.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "fixture.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "vouchers/lines/clsPZcard.h"
#include "vouchers/lines/frmkmfin.h"

namespace {

using ca::frmkmfin;

std::string Key(const std::string& number) { return "Norv.ca.tekvar.frmkmfin." + number; }

class KmfinTest : public vouchers_test::Started {
 protected:
  // Loads the dialog, sets the account as an opener does, then shows it with `driver` acting as
  // the user (a driver that leaves it open ends in the close box).
  std::shared_ptr<frmkmfin> Open(const std::string& account, std::function<void(frmkmfin&)> driver,
                                 std::function<void(frmkmfin&)> fill = nullptr) {
    auto dlg = std::make_shared<frmkmfin>();
    dlg->Load();
    dlg->Text1.SetText(account);
    if (fill) fill(*dlg);
    ui::Interactions().QueueModalAs<frmkmfin>("frmkmfin", std::move(driver));
    dlg->Show(ui::kModal);
    return dlg;
  }
  std::vector<ui::InteractionRecord> Boxes() const { return ui::Interactions().MessageBoxes(); }
  std::vector<ui::InteractionRecord> Refers() const {
    std::vector<ui::InteractionRecord> out;
    for (auto& r : ui::Interactions().Records())
      if (r.kind == "refer" || r.kind == "glaccount") out.push_back(r);
    return out;
  }
  static std::string Enabled(frmkmfin& d) {
    std::string s;
    for (int n = 2; n <= 6; ++n)
      if (d.Box(n).Enabled()) {
        EXPECT_TRUE(d.BoxButton(n).Enabled());
        EXPECT_EQ(d.Box(n).BackColor(), ui::kColorWindow);
        s += std::to_string(n);
      } else {
        EXPECT_FALSE(d.BoxButton(n).Enabled());
        EXPECT_TRUE(d.Box(n).Text().empty());
      }
    return s;
  }
};

TEST_F(KmfinTest, AccountFlagsEnableTheirBoxes) {
  // Ledger accounts for the flags the chart does not show on its own.
  Exec("insert into code (ccode, ccode_name, cclass, igrade, bend, bperson) values ('660201', 'p', '损益', 2, 1, 1)");
  Exec("insert into code (ccode, ccode_name, cclass, igrade, bend, cother) values ('660202', 'a', '损益', 2, 1, '辅助')");
  struct Case {
    const char* account;
    const char* shown;    // the account box afterwards
    const char* enabled;  // boxes 2 department .. 6 supplier
  } cases[] = {
      {"", "", ""},
      {"9999", "9999", ""},          // no such account: the box keeps the text
      {"1001", "1001", ""},
      {"500101", "500101", "2"},      // department
      {"660201", "660201", "23"},     // person brings the department
      {"660202", "660202", "23"},     // an auxiliary text: department and person
      {"6602", "6602", "23"},
      {"640101", "640101", "4"},      // project items of class 99
      {"1122", "1122", "5"},          // customer
      {"2202", "2202", "6"},          // supplier
      {"5001", "5001", ""},           // a parent: no message on typing it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    auto dlg = std::make_shared<frmkmfin>();
    dlg->Load();
    EXPECT_EQ(Enabled(*dlg), "");
    EXPECT_EQ(dlg->Box(2).BackColor(), 0xE0E0E0);  // disabled at load keeps its design colour
    dlg->Text1.SetText(c.account);
    EXPECT_EQ(dlg->Text1.Text(), c.shown);
    EXPECT_EQ(Enabled(*dlg), c.enabled);
    dlg->Unload();
  }
  // A change to another account closes the boxes the first opened.
  auto dlg = std::make_shared<frmkmfin>();
  dlg->Load();
  dlg->Text1.SetText("6602");
  dlg->Text2.SetText("05");
  dlg->Text1.SetText("2202");
  EXPECT_EQ(Enabled(*dlg), "6");
  EXPECT_EQ(dlg->Box(2).BackColor(), ui::kColorButtonFace);
  EXPECT_TRUE(Boxes().empty());
  dlg->Unload();
}

// Each refusal of the OK check: its key, icon, title, and what it empties; the dialog stays open.
TEST_F(KmfinTest, OkCheckRefusesStepByStep) {
  struct Case {
    const char* name;
    const char* account;
    std::vector<std::pair<int, std::string>> boxes;
    const char* key;
    long flags;
    const char* account_after;
    std::vector<std::pair<int, std::string>> after;
    std::function<void(KmfinTest&)> ledger = nullptr;  // a ledger change after the boxes are filled
  };
  std::vector<Case> cases = {
      {"unknown account", "", {}, "01502", 64, "", {}},
      {"not last level", "5001", {}, "01506", 64, "", {}},
      // every required box is tested before any lookup
      {"department required", "6602", {{3, "nobody"}}, "01509", 64, "6602", {{2, ""}, {3, "nobody"}}},
      {"person required", "6602", {{2, "05"}}, "01512", 64, "6602", {{2, "05"}, {3, ""}}},
      {"item required", "640101", {}, "01515", 64, "640101", {{4, ""}}},
      {"customer required", "1122", {}, "01518", 64, "1122", {{5, ""}}},
      {"supplier required", "2202", {}, "01521", 64, "2202", {{6, ""}}},
      {"unknown department", "6602", {{2, "99"}, {3, "0501"}}, "01523", 48, "6602", {{2, ""}, {3, "0501"}}},
      {"unknown person", "6602", {{2, "机加工车间"}, {3, "nobody"}}, "01525", 48, "6602", {{2, "05"}, {3, ""}}},
      {"item class gone", "640101", {{4, "01"}}, "01527", 64, "", {{4, ""}},
       [](KmfinTest& t) { t.Exec("update code set bitem = 0, cass_item = null where ccode = '640101'"); }},
      {"unknown item", "640101", {{4, "99"}}, "01530", 48, "640101", {{4, ""}}},
      {"unknown customer", "1122", {{5, "nobody"}}, "01532", 48, "1122", {{5, ""}}},
      {"unknown supplier", "2202", {{6, "nobody"}}, "01534", 48, "2202", {{6, ""}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Interactions().Reset();
    auto dlg = Open(c.account, [&](frmkmfin& d) {
      for (auto& [n, text] : c.boxes) d.Box(n).SetText(text);
      if (c.ledger) c.ledger(*this);
      d.Command1.Click();
      EXPECT_TRUE(d.Loaded());
      EXPECT_FALSE(d.Card().Useok);
      EXPECT_EQ(d.Text1.Text(), c.account_after);
      for (auto& [n, text] : c.after) EXPECT_EQ(d.Box(n).Text(), text) << "box " << n;
      d.Command2.Click();
    });
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, ca::GetText(Key(c.key)));
    EXPECT_EQ(boxes[0].flags, c.flags);
    EXPECT_EQ(boxes[0].target, ca::GetText(Key("01504")));
    EXPECT_FALSE(dlg->Loaded());
    if (c.ledger) Exec("update code set bitem = 1, cass_item = '99' where ccode = '640101'");
  }
}

TEST_F(KmfinTest, PassingOkFillsTheCardWithCodesAndThePersonsDepartment) {
  auto dlg = Open(
      "6602",
      [](frmkmfin& d) { d.Command1.Click(); },
      // the opener fills the line's stored department and person (by name here)
      [](frmkmfin& d) {
        d.Text2.SetText("机加工车间");
        d.Text3.SetText("刘装配");
      });
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(dlg->Loaded());
  ca::clsPZcard& card = dlg->Card();
  EXPECT_TRUE(card.Useok);
  EXPECT_EQ(card.Subject, "6602");
  EXPECT_EQ(card.Dept, "06");  // the person's own, not the box's 05
  EXPECT_EQ(card.Person, "0601");
  EXPECT_EQ(card.Item + card.Client + card.Provider, "");
  EXPECT_EQ(dlg->Text2.Text(), "05");
  EXPECT_EQ(dlg->Text3.Text(), "0601");
}

TEST_F(KmfinTest, RefusedOkThenAnotherAccountLeavesOnlyItsFields) {
  auto dlg = Open("6602", [](frmkmfin& d) {
    d.Text2.SetText("05");
    d.Text3.SetText("nobody");
    d.Command1.Click();  // 01525 after the department was taken
    EXPECT_EQ(d.Card().Dept, "05");
    d.Text1.SetText("1122");
    d.Text5.SetText("南方传动");
    d.Command1.Click();
  });
  ca::clsPZcard& card = dlg->Card();
  EXPECT_TRUE(card.Useok);
  EXPECT_EQ(card.Subject, "1122");
  EXPECT_EQ(card.Client, "C002");
  EXPECT_EQ(card.Dept + card.Person + card.Item + card.Provider, "");
  // The card's fields by name, as openers read and clear them.
  std::vector<com::Variant> none;
  EXPECT_EQ(card.Invoke("Client", com::CallKind::PropertyGet, none).ToString(), "C002");
  std::vector<com::Variant> value{com::Variant(false)};
  card.Invoke("Useok", com::CallKind::PropertyLet, value);
  EXPECT_FALSE(card.Useok);
}

TEST_F(KmfinTest, CancelAndTheCloseBoxLeaveTheCard) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    ui::Interactions().Reset();
    auto dlg = std::make_shared<frmkmfin>();
    dlg->Load();
    ca::clsPZcard& card = dlg->Card();
    card.Subject = "1001";
    card.Dept = "01";
    card.Useok = false;
    dlg->Text1.SetText("6602");
    ui::Interactions().Queue({"glaccount", "", com::Variant("2202"), nullptr});
    ui::Interactions().QueueModalAs<frmkmfin>("frmkmfin", [closeBox](frmkmfin& d) {
      d.Toolbar1.ClickButton(1);  // the account reference: 2202 picked
      EXPECT_EQ(d.Text1.Text(), "2202");
      EXPECT_EQ(Enabled(d), "6");
      if (closeBox) d.Close();
      else d.Command2.Click();
    });
    dlg->Show(ui::kModal);
    EXPECT_FALSE(dlg->Loaded());
    EXPECT_FALSE(card.Useok);
    EXPECT_EQ(card.Subject, "1001");
    EXPECT_EQ(card.Dept, "01");
    EXPECT_EQ(card.SubjectName, "应付账款");  // kept from the pick, cancelled or not
  }
}

TEST_F(KmfinTest, AuxiliaryReferencesFillNamesWithTheirKindsAndFilters) {
  Exec("insert into department (cDepCode, cDepName, iDepGrade, bDepEnd) values ('08', '生产管理部', 1, 0)");
  Exec("insert into department (cDepCode, cDepName, iDepGrade, bDepEnd) values ('0801', '计划科', 2, 1)");
  Exec("update code set bcus = 1, bsup = 1, bitem = 1, cass_item = '99' where ccode = '6602'");
  auto dlg = Open("6602", [this](frmkmfin& d) {
    EXPECT_EQ(Enabled(d), "23456");
    d.Text2.SetText(" 机 ");
    suite::QueueRefer("department", com::Variant("05"));
    d.Toolbar2.ClickButton(1);
    EXPECT_EQ(d.Text2.Text(), "机加工车间");
    d.Text2.SetText("生产");
    suite::QueueRefer("department", com::Variant("08"));  // has sub-departments
    d.Toolbar2.ClickButton(1);
    EXPECT_EQ(d.Text2.Text(), "生产");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, ca::GetText(Key("01545")));
    EXPECT_EQ(boxes[0].flags, 64);
    EXPECT_EQ(boxes[0].target, ca::GetText(Key("01504")));
    d.Text3.SetText("刘");
    suite::QueueRefer("person", com::Variant("0601"));  // a person of another department
    d.Toolbar3.ClickButton(1);
    EXPECT_EQ(d.Text2.Text(), "装配车间");
    EXPECT_EQ(d.Text3.Text(), "刘装配");
    d.Text4.SetText(" 型 ");
    suite::QueueRefer("fitemss99", com::Variant("02"));
    d.Toolbar4.ClickButton(1);
    EXPECT_EQ(d.Text4.Text(), "B型产品线");
    d.Text5.SetText("南方");
    suite::QueueRefer("customer", com::Variant("C002"));
    d.Toolbar5.ClickButton(1);
    EXPECT_EQ(d.Text5.Text(), "南方传动");
    suite::QueueRefer("vendor", com::Variant("V003"));
    d.Toolbar6.ClickButton(1);
    EXPECT_EQ(d.Text6.Text(), "无锡精铸");
    suite::QueueCancel("refer", "vendor");  // nothing picked: nothing changes
    d.Toolbar6.ClickButton(1);
    EXPECT_EQ(d.Text6.Text(), "无锡精铸");
    d.Command1.Click();
  });
  auto refers = Refers();
  ASSERT_EQ(refers.size(), 7u);
  const char* targets[] = {"department", "department", "person", "fitemss99", "customer", "vendor", "vendor"};
  for (size_t i = 0; i < refers.size(); ++i) EXPECT_EQ(refers[i].target, targets[i]) << i;
  // Each list searched for what its box held (trimmed), the text in no condition of its query.
  const char* searched[] = {"机", "生产", "刘", "型", "南方"};
  for (size_t i = 0; i < std::size(searched); ++i) {
    const std::string& shown = refers[i].prompt;
    EXPECT_NE(shown.find(std::string(" searched for \"") + searched[i] + "\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find(std::string("%") + searched[i]), std::string::npos) << shown;
  }
  EXPECT_EQ(refers[2].prompt.find("person.cdepcode like"), std::string::npos);  // all departments
  ca::clsPZcard& card = dlg->Card();
  EXPECT_TRUE(card.Useok);
  EXPECT_EQ(card.Dept, "06");
  EXPECT_EQ(card.Person, "0601");
  EXPECT_EQ(card.Item, "02");
  EXPECT_EQ(card.Client, "C002");
  EXPECT_EQ(card.Provider, "V003");
}

TEST_F(KmfinTest, ItemReferenceOfAnAccountWithoutItemsResetsTheAccount) {
  Open("640101", [this](frmkmfin& d) {
    Exec("update code set bitem = 0, cass_item = null where ccode = '640101'");
    d.Toolbar4.ClickButton(1);
    EXPECT_EQ(d.Text1.Text(), "");
    EXPECT_EQ(Enabled(d), "");
    d.Command2.Click();
  });
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, ca::GetText(Key("01527")));
  EXPECT_TRUE(Refers().empty());
}

TEST_F(KmfinTest, EnteringAnAuxiliaryBoxChecksTheAccount) {
  Exec("update code set bdept = 1 where ccode = '5001'");
  Open("5001", [this](frmkmfin& d) {
    EXPECT_EQ(Enabled(d), "2");
    d.Text2.SetFocus();  // a parent account: 01506, account emptied, boxes closed
    EXPECT_EQ(d.Text1.Text(), "");
    EXPECT_EQ(Enabled(d), "");
    d.Text1.SetText("500101");
    d.Text1.SetFocus();
    Exec("delete from code where ccode = '500101'");
    d.Text2.SetFocus();  // no longer in the chart: 01502, nothing emptied
    EXPECT_EQ(d.Text1.Text(), "500101");
    EXPECT_TRUE(d.Text2.Enabled());
    d.Command2.Click();
  });
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].prompt, ca::GetText(Key("01506")));
  EXPECT_EQ(boxes[1].prompt, ca::GetText(Key("01502")));
}

TEST_F(KmfinTest, KeysF2OpensTheFocusedBoxsReferenceAndF1Becomes127) {
  Exec("update code set bcus = 1, bsup = 1, bitem = 1, cass_item = '99' where ccode = '6602'");
  Open("6602", [this](frmkmfin& d) {
    const char* targets[] = {"glaccount", "department", "person", "fitemss99", "customer", "vendor"};
    ui::SuiteEdit* boxes[] = {&d.Text1, &d.Text2, &d.Text3, &d.Text4, &d.Text5, &d.Text6};
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(targets[i]);
      boxes[i]->SetFocus();
      size_t before = Refers().size();
      d.PressKey(113);
      auto refers = Refers();
      ASSERT_EQ(refers.size(), before + 1);
      EXPECT_EQ(refers.back().target, i == 0 ? "" : targets[i]);
      EXPECT_EQ(refers.back().kind, i == 0 ? "glaccount" : "refer");
    }
    size_t before = Refers().size();
    d.Command1.SetFocus();
    d.PressKey(113);
    EXPECT_EQ(Refers().size(), before);
    int key = 112;
    d.Form_KeyDown(key, 0);
    EXPECT_EQ(key, 127);
    key = 112;
    d.KITOKeyHookCtrl1.OnKeyDown(key, 0);
    EXPECT_EQ(key, 127);
    key = 65;
    d.Form_KeyDown(key, 0);
    EXPECT_EQ(key, 65);
    d.Command2.Click();
  });
  for (auto& b : Boxes()) ADD_FAILURE() << b.prompt;
}

// Choosing an account without items empties a filled item box; that emptying is the dialog's own
// and must not throw the new account away. A user's own edit of the item box is still checked.
TEST_F(KmfinTest, ItemBoxChecksOnlyTheUsersOwnEdits) {
  Open("640101", [this](frmkmfin& d) {
    d.Text4.SetText("01");
    d.Text1.SetText("1122");
    EXPECT_EQ(d.Text1.Text(), "1122");
    EXPECT_EQ(Enabled(d), "5");
    EXPECT_TRUE(Boxes().empty());
    d.Text1.SetText("640101");
    Exec("update code set bitem = 0, cass_item = null where ccode = '640101'");
    d.Text4.Replace("02");  // typed by the user
    EXPECT_EQ(d.Text1.Text(), "");
    d.Command2.Click();
  });
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, ca::GetText(Key("01527")));
}

// Every leaf account of the chart typed key by key into the account box, as the portal types a
// `set`: the box keeps each key after the ones before it, also where a prefix is itself an
// account (5001 of 500101) and the change puts that account into the box; the account's boxes
// open as when the opener sets it.
TEST_F(KmfinTest, EveryLeafAccountTypedKeyByKeyIsTheAccount) {
  const auto leaves = Rows("select ccode from code where bend = 1 order by ccode");
  ASSERT_GE(leaves.size(), 20u);
  Open("", [&](frmkmfin& d) {
    for (const std::string& account : leaves) {
      SCOPED_TRACE(account);
      d.Text1.SetText(account);
      const std::string enabled = Enabled(d);
      d.Text1.SetText("");
      d.ScriptSet("Text1", account);
      EXPECT_EQ(d.Text1.Text(), account);
      EXPECT_EQ(d.Text1.SelStart(), static_cast<int>(account.size()));
      EXPECT_EQ(Enabled(d), enabled);
    }
    // Typed on after the box was rewritten: 5001 then 01 is 500101.
    d.ScriptSet("Text1", "5001");
    d.Text1.Type("01");
    EXPECT_EQ(d.Text1.Text(), "500101");
    d.Command2.Click();
  });
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(KmfinTest, BoxesRefuseTheCharactersNoEditBoxTakes) {
  Open("1122", [](frmkmfin& d) {
    d.Text5.Replace("C<0>'0\"|&,1");
    EXPECT_EQ(d.Text5.Text(), "C001");
    d.Command2.Click();
  });
}

}  // namespace
