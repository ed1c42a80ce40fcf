// Opening a line's group of the generation list in the voucher line form (double click, "edit",
// F8): the form on the group's ids under "CA0601", placed on the clicked line's period, department,
// row and tab by the one kind table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/portal.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "vocre_fixture.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"

namespace vouchers_test {
namespace {

constexpr int kF8 = 119;

class OpenGroup : public VocreForm {
 public:
  void SetUp() override {
    VocreForm::SetUp();
    costObject_ = Scalar("select min(iRealCOID) from Caq_COReal where cDepName = N'机加工车间'");
    ASSERT_FALSE(costObject_.empty());
    assembly_ = Scalar("select min(iRealCOID) from Caq_COReal where cDepName = N'装配车间'");
    ASSERT_FALSE(assembly_.empty());
  }
  static ca::frmvofin* LineForm() {
    for (ui::Form* f : ui::LoadedForms())
      if (auto* lines = dynamic_cast<ca::frmvofin*>(f)) return lines;
    return nullptr;
  }
  // F8 on the line's row, in a column other than the mark's.
  void PressF8(frmvocre& f, long id) {
    f.SGD1.SetRow(RowOf(f, id));
    f.SGD1.SetCol(col::kSummary);
    f.PressKey(kF8);
  }
  std::string costObject_;
  std::string assembly_;
};

TEST_F(OpenGroup, TheLineFormIsPlacedOnTheClickedLineByItsKind) {
  struct Case {
    const char* kind;
    std::string set;
    int tab;
    const char* combo;  // the department list chosen ("" none)
    const char* dept;
    bool rowPlaced;     // the line is in its grid and becomes its current row
  };
  // A department other than the list's first fills the grid before its tab is shown, and the tab
  // fills it again: the line is still the current row. The overhead line's procedure belongs to
  // another centre than its cost object, whose grid does not hold it.
  const std::vector<Case> cases = {
      {"结转本期发生人工费用", "cPPid = " + costObject_, 3, "Combo10", "机加工车间", true},
      {"结转本期发生人工费用", "cPPid = " + assembly_ + ", cDeptID = '06'", 3, "Combo10", "装配车间", true},
      {"结转本期发生制造费用", "cPPid = " + costObject_ + ", csevid = 'P0601'", 4, "Combo13", "装配车间", false},
      {"结转本期发生加工费", "cUsePPID = NULL, cDeptID = '06'", 5, "ComboOmCost1", "装配车间", true},
      {"结转销售成本差异", "", 6, "", "", true},
      {"结转在产更新差异", "cPPid = " + costObject_ + ", cUsePPID = 0", 7, "KITOComboBox4", "机加工车间", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Exec("delete from pl_CO_CA_SPDf");
    const long id = Line(c.kind, 10, c.set.empty() ? "iPeriod = 3" : c.set);
    auto f = Open();
    ASSERT_GT(RowOf(*f, id), 0);
    PressF8(*f, id);
    ca::frmvofin* lines = LineForm();
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->Visible());
    EXPECT_EQ(lines->sIDs, std::to_string(id));
    EXPECT_EQ(lines->copernum, "");
    EXPECT_EQ(lines->proxykey(), "定义凭证frmvofin");
    EXPECT_EQ(lines->Combo3.ListIndex(), 2);
    EXPECT_EQ(lines->SSTab1.Tab(), c.tab);
    if (*c.combo) {
      EXPECT_EQ(lines->ComboByName(c.combo).Text(), c.dept);
    }
    const ca::VoucherKind* kind = ca::KindByType(c.kind);
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->placeCombo, std::string(c.combo));
    ui::SuperGrid& grid = lines->GridOf(*kind);
    const bool placed = grid.Row() > 0 && grid.Row() < grid.Rows() &&
                        grid.TextMatrix(grid.Row(), grid.Cols() - 1) == std::to_string(id);
    EXPECT_EQ(placed, c.rowPlaced);
    if (placed) {
      EXPECT_EQ(grid.Col(), 1);
      EXPECT_EQ(grid.ColSel(), kind->selectionEnd);
    }
    for (const auto& b : Boxes()) ADD_FAILURE() << b;
    EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0601"}));
    lines->Unload();
    f->Unload();
  }
  // The selection ends of the kinds without a line here.
  EXPECT_EQ(ca::KindByType("结转产品出库差异")->selectionEnd, 5);
  EXPECT_EQ(ca::KindByType("结转产品入库差异")->selectionEnd, 6);
  EXPECT_EQ(ca::KindByType("结转存货更新差异")->placeCombo, std::string("JZRGCombox1"));
}

TEST_F(OpenGroup, DepartmentLookupsQuoteTextsAndTakeIdsAsWholeNumbers) {
  const long id = Line("结转本期发生制造费用", 1, "cPPid = 12, csevid = N'P''1', cDeptID = N'0''6', cUsePPID = NULL");
  auto rs = ca::G().gSuiteDb->Query(frmvocre::LineQuery(id));
  EXPECT_EQ(frmvocre::DepartmentLookup('A', *rs),
            "select department.cdepname  from department inner join Ca_predf on(department.cdepcode=ca_predf.cdeptid ) "
            "where ca_predf.cprocedureid=N'P''1'");
  EXPECT_EQ(frmvocre::DepartmentLookup('B', *rs), "select cName as cDepName from CA_CostCenter  where cCode  = N'0''6'");
  EXPECT_EQ(frmvocre::DepartmentLookup('C', *rs),
            "select pl_CO_OMCOReal_Cur_v.cdepname  from pl_CO_OMCOReal_Cur_v where pl_CO_OMCOReal_Cur_v.iRealCOID=N'12'");
  Exec("update pl_CO_CA_SPDf set csevid = NULL, cUsePPID = 0 where ID = " + std::to_string(id));
  rs = ca::G().gSuiteDb->Query(frmvocre::LineQuery(id));
  const std::string own = "select Caq_COReal.cdepname  from Caq_COReal where Caq_COReal.iRealCOID=N'12'";
  EXPECT_EQ(frmvocre::DepartmentLookup('A', *rs), own);
  EXPECT_EQ(frmvocre::DepartmentLookup('B', *rs), own);
  EXPECT_EQ(frmvocre::DepartmentLookup('C', *rs), own);
}

TEST_F(OpenGroup, NothingOpensOnTheHeaderTheMarkColumnAMarkedLineAnEmptyIdOrWhileOpening) {
  const long id = Line("结转本期发生人工费用", 10, "cPPid = " + costObject_);
  auto f = Open();
  const int row = RowOf(*f, id);
  f->SGD1.SetRow(0);
  f->SGD1_DblClick();
  f->SGD1.SetRow(row);
  f->SGD1.SetCol(col::kMark);
  f->SGD1_DblClick();
  EXPECT_FALSE(LineForm());

  f->SGD1.SetTextMatrix(row, col::kMark, "Y");
  f->SGD1.SetCol(col::kSummary);
  f->SGD1_DblClick();
  EXPECT_EQ(Boxes(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvocre.04509") + ": " +
                                              ca::GetText("Norv.ca.tekvar.frmvocre.04563")});
  EXPECT_FALSE(LineForm());
  f->SGD1.SetTextMatrix(row, col::kMark, "");

  f->SGD1.SetTextMatrix(row, col::kId, " ");
  f->SGD1_DblClick();
  EXPECT_FALSE(LineForm());
  f->SGD1.SetTextMatrix(row, col::kId, std::to_string(id));

  VocreProbe::SetOpeningGroup(*f, true);
  f->SGD1_DblClick();
  EXPECT_FALSE(LineForm());
  VocreProbe::SetOpeningGroup(*f, false);
  // "edit" is the double click; on a list without lines it opens nothing and says so.
  Press(*f, "edit");
  ASSERT_TRUE(LineForm());
  EXPECT_EQ(LineForm()->sIDs, std::to_string(id));
  LineForm()->Unload();
  Exec("delete from pl_CO_CA_SPDf");
  f->subshow();
  Press(*f, "edit");
  EXPECT_FALSE(LineForm());
  EXPECT_EQ(Boxes(), std::vector<std::string>{ca::GetText("String.Norv.AA.Admin.10377") + ": " +
                                              ca::GetText(ca::kNoDataKey)});
}

TEST_F(OpenGroup, AnOpenLineFormIsClosedAndOpenedOnTheNewGroupUnlessItRefusesToClose) {
  const long a = Line("结转本期发生人工费用", 10, "cPPid = " + costObject_);
  const long b = Line("结转销售成本差异", 20, "cBusDepCode = '03'");
  auto f = Open();
  PressF8(*f, a);
  ca::frmvofin* first = LineForm();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sIDs, std::to_string(a));
  PressF8(*f, b);
  ca::frmvofin* second = LineForm();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sIDs, std::to_string(b));
  EXPECT_EQ(second->SSTab1.Tab(), 6);
  EXPECT_EQ(ui::LoadedForms().size(), 2u);

  // A grid that keeps its edit open keeps the form: it stays on its lines and is placed as far as
  // it lets itself.
  ui::SuperGrid& grid = second->SGD7;
  grid.SetEditLock(false);
  grid.SetRows(2);
  grid.OnCellDataCheck = [](std::string&, int& result, int, int) { result = 1; };
  grid.SetRow(1);
  grid.SetCol(10);
  ASSERT_TRUE(grid.TypeText("x"));
  PressF8(*f, a);
  EXPECT_EQ(LineForm(), second);
  EXPECT_EQ(second->sIDs, std::to_string(b));
  // Its department follows the line; its tab cannot leave the grid that is editing.
  EXPECT_EQ(second->Combo10.Text(), "机加工车间");
  EXPECT_EQ(second->SSTab1.Tab(), 6);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0601"}));
  grid.OnCellDataCheck = nullptr;
  grid.CancelEdit();
}

TEST_F(OpenGroup, AKindOutsideTheTableAndLinesWithoutACostObject) {
  const long odd = Line("其他", 10, "iPeriod = 2");
  auto f = Open();
  PressF8(*f, odd);
  ca::frmvofin* lines = LineForm();
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->Combo3.ListIndex(), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  lines->Unload();
  f->Unload();

  // A reversed voucher's labour and overhead lines come back without a cost object (the list shows
  // no order): the line form lands on each under its own cost centre, as on any other line.
  const struct Case {
    const char* kind;
    const char* centre;
    int tab;
    const char* combo;
    const char* dept;
  } cases[] = {
      {"结转本期发生人工费用", "06", 3, "Combo10", "装配车间"},
      {"结转本期发生人工费用", "05", 3, "Combo10", "机加工车间"},
      {"结转本期发生制造费用", "06", 4, "Combo13", "装配车间"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.centre);
    Exec("delete from pl_CO_CA_SPDf");
    const long id = Line(c.kind, 20, std::string("cPPid = NULL, cUsePPID = 0, cnum = '9123', cDeptID = '") + c.centre + "'");
    auto g = Open();
    ASSERT_GT(RowOf(*g, id), 0);
    EXPECT_EQ(g->SGD1.TextMatrix(RowOf(*g, id), col::kOrderLine), "");
    PressF8(*g, id);
    lines = LineForm();
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->sIDs, std::to_string(id));
    EXPECT_EQ(lines->SSTab1.Tab(), c.tab);
    EXPECT_EQ(lines->ComboByName(c.combo).Text(), c.dept);
    ui::SuperGrid& grid = lines->GridOf(*ca::KindByType(c.kind));
    ASSERT_GT(grid.Row(), 0);
    EXPECT_EQ(grid.TextMatrix(grid.Row(), grid.Cols() - 1), std::to_string(id));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    lines->Unload();
    g->Unload();
  }
}

TEST_F(OpenGroup, WithoutAPortalTheLineFormShowsByItself) {
  const long id = Line("结转销售成本差异", 10);
  auto f = Open();
  ca::G().gBusiness = com::Variant();
  PressF8(*f, id);
  ASSERT_TRUE(LineForm());
  EXPECT_TRUE(LineForm()->Visible());
  EXPECT_EQ(LineForm()->SSTab1.Tab(), 6);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vouchers_test
