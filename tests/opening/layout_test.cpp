// The grid layout of the opening balance form: the column set by the difference-handling option,
// the variance columns found by name, the quantity format and the "colset" command.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using opening_test::OpeningFixture;

const char* const kVariances[] = {"fInvPriceDifE",     "fInvQuanDifE",     "fLaborPriceDifE",
                                  "fLaborQuanDifE",    "fManuFixPriceDifE", "fManuFixQuanDifE",
                                  "fManuVarQuanDifE",  "fManuVarPriceDifE", "cOmCostDifE"};

class Layout : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
  }
  // The column set answer of the suite's dialog: confirmed unchanged, or cancelled.
  void QueueColumnSet(bool confirm) {
    com::Variant v = confirm ? com::Variant(std::static_pointer_cast<com::Object>(com::NewDictionary()))
                             : com::Variant(false);
    ui::Interactions().Queue({"columnset", "", v, nullptr});
  }
};

TEST_F(Layout, VarianceColumnsFollowTheOption) {
  Open();
  EXPECT_EQ(form_->ColumnMap().size(), 26u);
  for (const char* f : kVariances) EXPECT_EQ(Width(f), 0) << f;
  EXPECT_EQ(Width("fLaborStdCostE"), 2000);
  EXPECT_GT(Width("OnLineQuan"), 0);
  form_.reset();
  ca::G().gICYFTMethod = 1;
  Open();
  for (const char* f : kVariances) EXPECT_EQ(Width(f), 2000) << f;
  EXPECT_EQ(form_->SuperGridVouch.TextMatrix(0, 0), "");
  EXPECT_EQ(form_->SuperGridVouch.ColRefType(form_->FieldCol("fInvStdCostE")), 1);
  EXPECT_EQ(form_->SuperGridVouch.ColDataType(form_->FieldCol("cOmCostDifE")), 4);
  EXPECT_EQ(form_->SuperGridVouch.ColAlignment(form_->FieldCol("ID")), 1);
}

// In a column set of another order the variance columns are hidden where they stand, and an
// editable column at one of their usual places stays visible.
TEST_F(Layout, VarianceColumnsAreHiddenByName) {
  Exec("update aa_columnset set iColPos = 11 where ckey = 'CA_CA0155' and cfld = 'OnLineQuan'");
  Exec("update aa_columnset set iColPos = 9, bShow = 1 where ckey = 'CA_CA0155' and cfld = 'fInvPriceDifE'");
  Open();
  EXPECT_EQ(form_->FieldCol("OnLineQuan"), 11);
  EXPECT_GT(Width("OnLineQuan"), 0);
  for (const char* f : kVariances) EXPECT_EQ(Width(f), 0) << f;
  EXPECT_EQ(Cell(1, "OnLineQuan"), "8");
}

TEST_F(Layout, QuantityFormatFollowsTheQuantityDecimals) {
  struct Case {
    int decimals;
    const char* format;
    int gridDecimals;
  } cases[] = {{0, "0", 0}, {3, "0.000", 3}, {9, "0.00000000", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimals);
    EXPECT_EQ(ca::OpeningQuantityFormat(c.decimals), c.format);
    ca::G().gQuanDec = static_cast<int16_t>(c.decimals);
    Open();
    EXPECT_EQ(form_->SuperGridVouch.ColDecimals(form_->FieldCol("OnLineQuan")), c.gridDecimals);
    EXPECT_EQ(form_->SuperGridVouch.ColDataType(form_->FieldCol("OnLineQuan")), 4);
    form_->Unload();
  }
}

// "colset": cancelled, the rows stay as listed; confirmed, the missing heads are added (balances
// not posted) and the rows listed again.
TEST_F(Layout, ColumnSetCommandListsAgainOnlyWhenConfirmed) {
  Open();
  QueueColumnSet(false);
  Key("colset");
  EXPECT_EQ(DataRows(), 1);
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResult where iPeriod = 0"), "1");
  QueueColumnSet(true);
  Key("colset");
  EXPECT_EQ(DataRows(), 8);
  EXPECT_EQ(form_->State(), "brow");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
