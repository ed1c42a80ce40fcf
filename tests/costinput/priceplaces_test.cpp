// The price columns of the cost-input tables (CA0390's material price, CA0314's piece rate) and the
// inventory settings' price places option: a column shows the option's places, a typed price with
// more is refused, and a price derived from an amount is kept to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmombsw.h"
#include "costinput/frmonpcenew.h"
#include "fixture.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"

namespace costinput_test {
namespace {

using V = com::Variant;

class PricePlaces : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  template <class F>
  F* Open(const char* menu, const char* filter, const std::vector<std::pair<std::string, V>>& items) {
    suite::QueueFilter(filter, items);
    ca::Registry().FindFunction(menu)->run(menu);
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<F*>(f)) return form;
    return nullptr;
  }
};

TEST_F(PricePlaces, APriceColumnShowsAndKeepsTheOptionsPlaces) {
  struct Case {
    const char* option;
    const char* shown;         // CA0390's stored 180 and CA0314's stored 8.5 as their columns show them
    const char* rateShown;
    bool fivePlacesTaken;      // a typed 180.12345 (CA0390) and 9.12345 (CA0314)
    const char* derived;       // the price of 27000.5 for 150 as CA0390 keeps it
    const char* rateTaken;     // a rate with the option's places, typed and stored as typed
  };
  const std::vector<Case> cases = {
      {"", "180.000000", "8.500000", true, "180.003333", "9.123456"},
      {"4", "180.0000", "8.5000", false, "180.0033", "9.1234"},
      {"0", "180", "8.5", false, "180", "9"},
  };
  const std::string material = "select iPrice from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001 and cInvCode = 'M003'";
  const std::string rate = "select iprice from ca_OnPce where iPeriod = 1 and cbatch = 'MO2025120001-1'";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("option '") + c.option + "'");
    SetPricePlacesOption(*this, c.option);
    Exec("update pl_CO_OmBSW set iOutQua = 150, iPrice = 180, iOutMoney = 27000 where iPeriod = 1 and iRealCOID = 1001 and cInvCode = 'M003'");
    Exec("update ca_OnPce set iprice = 8.5 where iPeriod = 1 and cbatch = 'MO2025120001-1'");

    auto* bsw = Open<ca::frmOmBSW>("CA0390", "CA[__]pl_query_mabsw", {{"A.iperiod", V("1")}, {"mattype", V("")}});
    ASSERT_TRUE(bsw);
    auto& grid = bsw->sgdData;
    constexpr int kQty = 6, kPrice = 7, kAmount = 8;
    EXPECT_EQ(grid.ShownText(2, kPrice), c.shown);
    Prompts();
    EXPECT_EQ(grid.EditCell(2, kPrice, "180.12345") == ui::kEditEnded, c.fivePlacesTaken);
    EXPECT_EQ(Prompts().empty(), c.fivePlacesTaken);
    if (!c.fivePlacesTaken) grid.CancelEdit();
    EXPECT_EQ(grid.EditCell(2, kQty, "150"), ui::kEditEnded);
    EXPECT_EQ(grid.EditCell(2, kAmount, "27000.5"), ui::kEditEnded);
    EXPECT_EQ(grid.TextMatrix(2, kPrice), c.derived);
    bsw->sgdCO.ClickCell(2, 4);  // another cost object: the row is stored
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    EXPECT_EQ(Scalar(material), c.derived);
    bsw->Unload();

    auto* pce = Open<ca::frmOnpceNew>("CA0314", "CA[__]ca_query_ed0314",
                                      {{"A.iperiod", V("1")}, {"distrtype", V("按计件工资分配")}});
    ASSERT_TRUE(pce);
    auto& lines = pce->sgdData;
    constexpr int kBatch = 5, kRate = 8;
    int r = -1;
    for (int i = lines.FixedRows(); i < lines.Rows(); ++i)
      if (lines.TextMatrix(i, kBatch) == "MO2025120001-1") r = i;
    ASSERT_GT(r, 0);
    EXPECT_EQ(lines.ShownText(r, kRate), c.rateShown);
    Prompts();
    EXPECT_EQ(lines.EditCell(r, kRate, "9.12345") == ui::kEditEnded, c.fivePlacesTaken);
    EXPECT_EQ(Prompts().empty(), c.fivePlacesTaken);
    if (!c.fivePlacesTaken) lines.CancelEdit();
    EXPECT_EQ(lines.EditCell(r, kRate, c.rateTaken), ui::kEditEnded);
    lines.ClickCell(r + 1, kRate);
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    EXPECT_EQ(Scalar(rate), c.rateTaken);
    pce->Unload();
  }
}

// A price stored with more places than the option now takes (typed before it was lowered) is kept as
// stored when another cell of its row is edited and the row saved: the row is not refused for it.
TEST_F(PricePlaces, APriceStoredWithMorePlacesIsKeptWhenItsRowIsSaved) {
  SetPricePlacesOption(*this, "4");
  Exec("update pl_CO_OmBSW set iOutQua = 150, iPrice = 180.123456, iOutMoney = 27018.52 where iPeriod = 1 and iRealCOID = 1001 and cInvCode = 'M003'");
  Exec("update ca_OnPce set iprice = 8.123456 where iPeriod = 1 and cbatch = 'MO2025120001-1'");

  auto* bsw = Open<ca::frmOmBSW>("CA0390", "CA[__]pl_query_mabsw", {{"A.iperiod", V("1")}, {"mattype", V("")}});
  ASSERT_TRUE(bsw);
  Prompts();
  EXPECT_EQ(bsw->sgdData.EditCell(2, 6, "100"), ui::kEditEnded);
  EXPECT_EQ(bsw->sgdData.TextMatrix(2, 8), "18012.35");
  bsw->sgdCO.ClickCell(2, 4);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Scalar("select iOutQua, iPrice, iOutMoney from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001 and cInvCode = 'M003'"),
            "100|180.123456|18012.35");
  bsw->Unload();

  auto* pce = Open<ca::frmOnpceNew>("CA0314", "CA[__]ca_query_ed0314",
                                    {{"A.iperiod", V("1")}, {"distrtype", V("按计件工资分配")}});
  ASSERT_TRUE(pce);
  auto& lines = pce->sgdData;
  int r = -1;
  for (int i = lines.FixedRows(); i < lines.Rows(); ++i)
    if (lines.TextMatrix(i, 5) == "MO2025120001-1") r = i;
  ASSERT_GT(r, 0);
  Prompts();
  EXPECT_EQ(lines.EditCell(r, 7, "10"), ui::kEditEnded);
  lines.ClickCell(r + 1, 7);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Scalar("select cast(iqua as nvarchar(20)) + '|' + cast(iprice as nvarchar(20)) from ca_OnPce where iPeriod = 1 and cbatch = 'MO2025120001-1'"),
            "10.0000|8.123456");
  pce->Unload();
}

}  // namespace
}  // namespace costinput_test
