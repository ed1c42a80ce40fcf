// The cost-input windows in English and in Traditional Chinese: each window by its menu code as the
// page draws it, the dialogs its buttons open and the boxes of its main refusals show the module's
// texts in the login's language; only the company's stored data (names, codes, column captions)
// stays as it was entered.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "costinput/frmamoresrate.h"
#include "costinput/frmombsw.h"
#include "costinput/frmomprcdata.h"
#include "costinput/frmonpcenew.h"
#include "support/language_scan.h"

namespace costinput_test {
namespace {

using V = com::Variant;

class Languages;
using Case = language_scan::Case<Languages>;

class Languages : public language_scan::WindowsFixture,
                  public ::testing::WithParamInterface<std::tuple<const char*, Case>> {
 public:
  void SetUp() override {
    WindowsFixture::SetUp();
    StartIn(std::get<0>(GetParam()), host_test::Day(2026, 3, 15));
  }
};

const std::vector<std::pair<std::string, V>> kJanuary = {{"A.iperiod", V("1")}};

void WorkInProcess(Languages& t) { t.OpenMenu("CA0311", "CA[__]ca_query_ed0311", kJanuary); }

// The department summary in its information dialog.
void OutsourcedMaterials(Languages& t) {
  auto& f = t.OpenMenu<ca::frmOmBSW>("CA0390", "CA[__]pl_query_mabsw", kJanuary);
  f.CTBCtrl1.ClickButton("collect");
}

// The options of "取数" in their dialog, closed without running.
void ProcessingFees(Languages& t) {
  auto& f = t.OpenMenu<ca::frmOmPrcData>("CA0391", "CA[__]ca_query_ca0391", kJanuary);
  f.CTBCtrl1.ClickButton("getdata");
}

void OutsourcedCostObjects(Languages& t) { t.OpenMenu("CA0115", "CA[__]ca_query_OmCaObj", kJanuary); }

void PieceRateWages(Languages& t) {
  t.OpenMenu("CA0314", "CA[__]ca_query_ed0314",
             {{"A.iperiod", V("1")}, {"distrtype", V(ca::GetText("Norv.ca.tekvar.NorvCostProject.pelkor.00041"))}});
}

// A piece-rate line typed, and January closed by another user before the line is left: the
// refusal names the month and that it was closed after the login.
void PieceRateLineInAMonthClosedMeanwhile(Languages& t) {
  auto& f = t.OpenMenu<ca::frmOnpceNew>(
      "CA0314", "CA[__]ca_query_ed0314",
      {{"A.iperiod", V("1")}, {"distrtype", V(ca::GetText("Norv.ca.tekvar.NorvCostProject.pelkor.00041"))}});
  EXPECT_EQ(f.sgdData.EditCell(2, 7, "96"), ui::kEditEnded);
  t.Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  f.sgdData.ClickCell(3, 7);
  EXPECT_FALSE(f.sgdData.RowDirty());
}

// The resource rates of an expense item: the delete question, an unknown resource code, a rate
// below 0, the save.
void ResourceRates(Languages& t) {
  auto& f = t.OpenMenu<ca::frmAmoResRate>("CA0116");
  auto& grid = f.sgdResList;
  f.cboFeeItems.SelectText("[03]机物料消耗");
  f.CTBCtrl1.ClickButton("modify");
  grid.ClickCell(1, 2);
  f.CTBCtrl1.ClickButton("deleteline");
  f.CTBCtrl1.ClickButton("addline");
  if (grid.EditCell(grid.Rows() - 1, 1, "R99") != ui::kEditEnded) grid.CancelEdit();
  if (grid.EditCell(1, 4, "-1") != ui::kEditEnded) grid.CancelEdit();
  t.Look(f);
  f.CTBCtrl1.ClickButton("save");
}

const Case kCases[] = {
    {"WorkInProcess", WorkInProcess, 0, 1},
    {"OutsourcedMaterials", OutsourcedMaterials, 0, 2},
    {"ProcessingFees", ProcessingFees, 0, 2},
    {"OutsourcedCostObjects", OutsourcedCostObjects, 0, 1},
    {"PieceRateWages", PieceRateWages, 0, 1},
    {"PieceRateLineInAMonthClosedMeanwhile", PieceRateLineInAMonthClosedMeanwhile, 1, 1},
    {"ResourceRates", ResourceRates, 4, 2},
};

TEST_P(Languages, TheModulesTextsAreInTheLoginsLanguage) {
  language_scan::CheckCase(*this, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Windows, Languages,
                         ::testing::Combine(::testing::Values("en-US", "zh-TW"), ::testing::ValuesIn(kCases)),
                         language_scan::CaseName<Languages::ParamType>);

}  // namespace
}  // namespace costinput_test
