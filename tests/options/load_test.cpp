// Loading the options dialog: the collections behind its lists, the option values with the rows
// it adds or corrects, and the mapping tables it leaves alone.
#include <algorithm>
#include <string>
#include <vector>

#include "common/texts.h"
#include "fixture.h"
#include "support/rows.h"

namespace options_test {
namespace {

using Loading = OptionsFixture;

// "key name" of every entry, in the collection's order.
std::vector<std::string> Entries(const iface::KeyedCollectionPtr& items) {
  // Positions in the collection count from 1. A null collection gives an empty list, so a
  // collection that was never built shows up as a failed comparison and not as a crash.
  std::vector<std::string> out;
  for (long i = 1; items && i <= items->Count(); ++i) out.push_back(items->ItemAt(i)->Key() + " " + items->ItemAt(i)->Name());
  return out;
}

using testsupport::Sorted;

TEST_F(Loading, CollectionsHoldWhatStillExistsAndTheMappingTablesStayAsTheyWere) {
  // Stale and odd rows: a type gone from Rd_Style, a type that is no leaf, a category missing from
  // WA_grade, a category row of another type, a wage category without a name.
  Exec("insert into CA_IDMAC (cOutID, cOutName, bType) values ('299', '旧类型', 0), ('2', '出库', 0), "
       "('205', '其他出库', 1)");
  // Category 9 no longer exists, and category 3 exists but its row here has type 2. Neither may
  // reach the manufacturing side, while 3 must still appear among the person categories.
  Exec("insert into CA_MAPC (cInAmoID, cInAmoType, iPepCtyID, cPepCtyName) values ('2', '3', 9, '已删除'), "
       "('2', '2', 3, '企业管理人员')");
  Exec("insert into wa_account (cGZGradeNum, cGZGradeName, cGZDLCode, iGZNum) values ('003', NULL, NULL, 0)");
  // Both snapshots are taken after the odd rows are in and before the dialog loads, so they also
  // show whether loading tidied stale rows away. The sort order makes the later comparison
  // independent of storage order.
  const auto idmac = Rows("select cOutID, cOutName, bType from CA_IDMAC order by cOutID, bType");
  const auto mapc = Rows("select cInAmoID, cInAmoType, iPepCtyID, cPepCtyName from CA_MAPC order by iPepCtyID, cInAmoType");

  auto& f = F();
  f.Load();
  // The stale codes 299 and 2 are expected in no list. Code 205 is expected in two, other dispatch
  // and material: being in one mapping does not take a type out of the other, it only keeps it
  // from the unassigned list.
  const struct {
    const char* name;
    iface::KeyedCollectionPtr items;
    std::vector<std::string> expected;
  } cases[] = {
      {"other dispatch", f.m_colOtherOutType, {"205 其他出库"}},
      {"other receive", f.m_colOtherInType, {"104 其他入库"}},
      // Leaf dispatch types in neither table; the row of type 1 with a dispatch code counts too.
      {"unassigned dispatch", f.m_colOutType, {"201 销售出库", "204 返工返修出库"}},
      {"material", f.m_colAsMtl, {"202 领料出库", "203 委外发料", "205 其他出库"}},
      {"unassigned receive", f.m_colInType, {"101 采购入库", "103 委外加工入库"}},
      {"product", f.m_colAsProd, {"102 产成品入库"}},
      // No "000", no row without a name; the class collects its categories.
      {"wage", f.m_colWageType, {"002 临时工", "01 职工工资"}},
      {"person categories", f.m_colMpType, {"1 生产工人", "2 车间管理人员", "3 企业管理人员"}},
      {"manufacturing side", f.m_colAsManu, {"2 车间管理人员"}},
      {"direct labour side", f.m_colAsMp, {"1 生产工人"}},
  };
  // Both sides are sorted, so the test fixes what each collection holds but not the order in which
  // the dialog fills it.
  for (const auto& c : cases) EXPECT_EQ(Sorted(Entries(c.items)), Sorted(c.expected)) << c.name;
  // The value of a wage entry is itself a collection, holding that class's categories. If it were
  // of another type the cast would give null, Entries would return an empty list and the
  // comparison would fail cleanly.
  EXPECT_EQ(Entries(std::dynamic_pointer_cast<iface::KeyedCollection>(f.m_colWageType->Item("002")->Value().Obj())),
            (std::vector<std::string>{"1 应付工资"}));
  EXPECT_EQ(Entries(std::dynamic_pointer_cast<iface::KeyedCollection>(f.m_colWageType->Item("01")->Value().Obj())),
            (std::vector<std::string>{"1 应付工资", "2 福利费"}));
  EXPECT_EQ(f.m_colWageType->Item("002")->Tag().ToString(), "0");
  EXPECT_EQ(f.m_colWageType->Item("01")->Tag().ToString(), "1");

  // Read-only, then cancelled: nothing of the two mapping tables was rewritten.
  f.cmdCancel_Click();
  EXPECT_EQ(Rows("select cOutID, cOutName, bType from CA_IDMAC order by cOutID, bType"), idmac);
  EXPECT_EQ(Rows("select cInAmoID, cInAmoType, iPepCtyID, cPepCtyName from CA_MAPC order by iPepCtyID, cInAmoType"), mapc);
}

// Both conditions are needed. The start value must also read as a date: "never" counts the same as
// no row at all, and a good date does not help when payroll is off.
TEST_F(Loading, PieceRateIsInUseOnlyWithPayrollAndADatedStart) {
  const struct {
    bool payroll;
    const char* start;  // the PR start row's value, null for no row
    bool expected;
  } cases[] = {{true, "2026-01-01", true}, {true, "never", false}, {true, nullptr, false}, {false, "2026-01-01", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start ? c.start : "(no row)") + (c.payroll ? " payroll" : ""));
    // The row is removed for every case, so a case without a start value really has no row and the
    // others have exactly the one inserted next.
    Exec("delete from accinformation where cSysID = 'PR' and cName = 'dPRFirstDate'");
    if (c.start)
      Exec(std::string("insert into accinformation (cSysID, cID, cName, cValue) values ('PR', '01', 'dPRFirstDate', '") +
           c.start + "')");
    auto f = std::make_shared<ca::frmProperty>();
    // The payroll flag is global and must be set before LoadOptions, which works out m_bPRInUse
    // from it and the start row.
    ca::G().gWAInUse = c.payroll;
    f->LoadOptions();
    EXPECT_EQ(f->m_bPRInUse, c.expected);
  }
}

TEST_F(Loading, MissingRowsAreAddedAndStrangeValuesRewritten) {
  const std::string caption06 = ca::GetText("Norv.ca.tekvar.frmproperty.03129");
  const std::string caption20 = ca::GetText("Norv.ca.tekvar.frmproperty.03183");
  // Reads a whole option row as one text joined by bars, so a case checks name, caption and type
  // of the added row along with its value.
  const auto row = [&](const std::string& id) {
    return Value("select cID, cName, cCaption, cType, cValue from accinformation where cSysID = 'CA' "
                 "and cID = '" + id + "'");
  };
  // A missing row and a value that is no number end in the same row with value 0. "2x" is not read
  // as 2. The cases build on each other: the "no number" updates need the row that the load in the
  // "missing" case before them has put back.
  const struct {
    const char* name;
    std::vector<std::string> change;
    std::string id;
    std::string expected;
  } cases[] = {
      {"8721 missing", {"delete from accinformation where cSysID = 'CA' and cID = '8721'"}, "8721",
       "8721|iCalMode|成本计算方式|Long|0"},
      {"8721 no number", {"update accinformation set cValue = 'x' where cSysID = 'CA' and cID = '8721'"}, "8721",
       "8721|iCalMode|成本计算方式|Long|0"},
      {"06 missing", {"delete from accinformation where cSysID = 'CA' and cID = '06'"}, "06",
       "06|iMannerCalcCostting|" + caption06 + "|Long|0"},
      {"06 no number", {"update accinformation set cValue = '2x' where cSysID = 'CA' and cID = '06'"}, "06",
       "06|iMannerCalcCostting|" + caption06 + "|Long|0"},
      {"20 missing", {"delete from accinformation where cSysID = 'CA' and cID = '20'"}, "20",
       "20|iMaterialDataSrc|" + caption20 + "|Long|0"},
  };
  // A new dialog for each case, so no field kept from an earlier load can influence the row that
  // is written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& sql : c.change) Exec(sql);
    auto f = std::make_shared<ca::frmProperty>();
    f->LoadOptions();
    EXPECT_EQ(row(c.id), c.expected);
  }
  // With 8721 missing, 06 is neither read nor added.
  Exec("delete from accinformation where cSysID = 'CA' and cID in ('8721', '06')");
  auto f = std::make_shared<ca::frmProperty>();
  f->LoadOptions();
  // The load does add 8721 again, as the first case showed, but 06 is handled only when 8721 was
  // found. It therefore stays absent, which Option reports as "(none)", and the method keeps the
  // value 0.
  EXPECT_EQ(Option("06"), "(none)");
  EXPECT_EQ(f->m_iMethod, 0);
}

// LoadOptions writes the correction back to the table, so the result is read from there. Which
// source is forbidden depends on the module: for labour, 2 falls without the ledger and 1 without
// payroll. Most fall back to 0, but other costs go from 2 to 1.
TEST_F(Loading, ModulesNotInUseCorrectTheSourcesTheyForbid) {
  auto& g = ca::G();
  const struct {
    const char* name;
    bool* inUse;
    const char* option;
    const char* stored;
    const char* expected;
  } cases[] = {
      {"ledger: labour", &g.gGLInUse, "iCostSourcePerson", "2", "0"},
      {"ledger: depreciation", &g.gGLInUse, "iCostSourceDepr", "2", "0"},
      {"ledger: overhead", &g.gGLInUse, "iCostSourceMake", "1", "0"},
      {"ledger: other costs", &g.gGLInUse, "iCostSourceOther", "2", "1"},
      {"inventory: material", &g.gIAInUse, "iMaterialDataSrc", "1", "0"},
      {"payroll: labour", &g.gWAInUse, "iCostSourcePerson", "1", "0"},
      {"fixed assets: depreciation", &g.gFAInUse, "iCostSourceDepr", "1", "0"},
      // In use, the stored source stays.
      {"ledger in use", nullptr, "iCostSourceOther", "2", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All modules are switched on first and then at most one off, so a correction can be traced to
    // a single module. A null pointer leaves them all on, as the counter-check needs.
    g.gGLInUse = g.gIAInUse = g.gWAInUse = g.gFAInUse = true;
    if (c.inUse) *c.inUse = false;
    Exec(std::string("update accinformation set cValue = '") + c.stored + "' where cSysID = 'CA' and cName = '" +
         c.option + "'");
    auto f = std::make_shared<ca::frmProperty>();
    f->LoadOptions();
    EXPECT_EQ(Value(std::string("select cValue from accinformation where cSysID = 'CA' and cName = '") + c.option + "'"),
              c.expected);
    // Puts the option back to 0, so a source left by this case is not corrected in a later one
    // when another module is off.
    Exec(std::string("update accinformation set cValue = '0' where cSysID = 'CA' and cName = '") + c.option + "'");
  }
}

// The stored code is looked up without its surrounding blanks: " 01 " is found and held as "01".
// The code 009 belongs to no wage category here, so it is dropped.
TEST_F(Loading, AnUnknownWageCategoryIsClearedAndAKnownOneKept) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"009", ""}, {"002", "002"}, {" 01 ", "01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Exec(std::string("update accinformation set cValue = '") + c.stored + "' where cSysID = 'CA' and cName = 'cGZGradeID'");
    auto f = std::make_shared<ca::frmProperty>();
    f->LoadOptions();
    EXPECT_EQ(f->m_cGZGradeID, c.expected);
    // Clearing must reach the table as well as the field, or the unknown code would be read again
    // at the next load.
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(Value("select cValue from accinformation where cSysID = 'CA' and cName = 'cGZGradeID'"), "");
    }
  }
}

// The difference handling offers its two choices, and shows a stored value as the choice every
// reader makes of it (any value but 0 adjusts sales and inventory cost).
TEST_F(Loading, TheDifferenceHandlingShowsTheChoiceTheCalculationMakes) {
  // Numbers other than 0 all select the second choice, so 2 and -1 act like 1. Text that is no
  // number and a null value select neither, which -1 expresses because no index equals it.
  const struct {
    const char* stored;  // null: no value
    int selected;        // -1: neither
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 1}, {"-1", 1}, {"x", -1}, {nullptr, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(null)");
    Exec(std::string("update accinformation set cValue = ") + (c.stored ? "'" + std::string(c.stored) + "'" : "NULL") +
         " where cSysID = 'CA' and cName = 'ICYFTMethod'");
    auto f = std::make_shared<ca::frmProperty>();
    f->LoadCaptions();
    f->LoadOptions();
    // All three buttons are checked, so a stored 2 must select button 1 and leave button 2 off.
    // That third button is also hidden, as the next line demands.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f->CYFTOpt[i].Value(), i == c.selected) << i;
    EXPECT_FALSE(f->CYFTOpt[2].Visible());
    EXPECT_NE(f->CYFTOpt[0].Caption(), f->CYFTOpt[1].Caption());
  }
}

TEST_F(Loading, CheckBoxesAndTheUnitBasisFollowTheirRows) {
  using Box = ui::SuiteCheckBox ca::frmProperty::*;
  // The rows do not share one reading rule. Blanks around the 1 are accepted for 8704 but not for
  // bCountOM, and a missing row ticks the box for 8704 while it leaves those of 8705 and 87253
  // empty.
  const struct {
    const char* name;
    // Appended to the statements after "and", because some rows are found by cID, others by cName
    // or cCaption.
    const char* where;  // the row's condition
    Box box;
    const char* stored;  // null: row deleted
    int expected;
  } cases[] = {
      // Each row's deletion comes after its values.
      {"8704 padded one", "cID = '8704'", &ca::frmProperty::chkUseNewReport, " 1 ", 1},
      {"8704 zero", "cID = '8704'", &ca::frmProperty::chkUseNewReport, "0", 0},
      {"8704 missing", "cID = '8704'", &ca::frmProperty::chkUseNewReport, nullptr, 1},
      {"8705 one", "cID = '8705'", &ca::frmProperty::chkCspCreateBom, "1", 1},
      {"8705 missing", "cID = '8705'", &ca::frmProperty::chkCspCreateBom, nullptr, 0},
      {"8706 one", "cID = '8706'", &ca::frmProperty::chkLProAllocPublic, "1", 1},
      {"bCountOM one", "cName = 'bCountOM'", &ca::frmProperty::chkCountOM, "1", 1},
      {"bCountOM padded", "cName = 'bCountOM'", &ca::frmProperty::chkCountOM, " 1", 0},
      {"87253 one", "cID = '87253'", &ca::frmProperty::chkCaldifOnClosed, "1", 1},
      {"87253 missing", "cID = '87253'", &ca::frmProperty::chkCaldifOnClosed, nullptr, 0},
      {"assist unit one", "cCaption = '是否采用辅助计量单位统计产量'", &ca::frmProperty::chkFZJL, "1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      Exec(std::string("update accinformation set cValue = '") + c.stored + "' where cSysID = 'CA' and " + c.where);
    } else {
      Exec("delete from accinformation where cSysID = 'CA' and " + std::string(c.where));
    }
    auto f = std::make_shared<ca::frmProperty>();
    f->LoadOptions();
    // The member pointer picks the case's box out of this dialog. The outer parentheses are
    // needed, since the call to Value() would otherwise bind to the pointer first.
    EXPECT_EQ(((*f).*(c.box)).Value(), c.expected);
  }

  // The cases cross the two settings: each basis is selected once with the assist option on and
  // once with it off. This shows that 8503 governs only whether the choice is enabled, while 8711
  // governs which one is selected. "x" selects basis 1, no row selects basis 0.
  const struct {
    const char* stored;
    int selected;
    bool assist;
  } units[] = {{"0", 0, false}, {"1", 1, true}, {"x", 1, false}, {nullptr, 0, true}};
  for (const auto& u : units) {
    SCOPED_TRACE(u.stored ? u.stored : "(no row)");
    Exec(std::string("update accinformation set cValue = '") + (u.assist ? "1" : "0") +
         "' where cSysID = 'CA' and cID = '8503'");
    // The row is deleted and inserted anew, not updated, because the last case needs it to be
    // absent.
    Exec("delete from accinformation where cSysID = 'CA' and cID = '8711'");
    if (u.stored)
      Exec(std::string("insert into accinformation (cSysID, cID, cName, cCaption, cType, cValue) values "
                       "('CA', '8711', 'iUnit', '浮动换算率计算基准', 'Integer', '") +
           u.stored + "')");
    auto f = std::make_shared<ca::frmProperty>();
    f->LoadOptions();
    EXPECT_TRUE(f->optUnit[u.selected].Value());
    EXPECT_EQ(f->optUnit[0].Enabled(), u.assist);
    EXPECT_EQ(f->lblUnit.Enabled(), u.assist);
  }
}

}  // namespace
}  // namespace options_test
