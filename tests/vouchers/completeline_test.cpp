// One rule of a complete voucher line: what select all marks in the generation list, what the
// click on a line's mark finds under its lock, and what the SQL condition the month-end close uses
// selects are the same lines, and a line left out is told what it lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "vocre_fixture.h"
#include "vouchers/generation/completeline.h"

namespace vouchers_test {
namespace {

class CompleteLine : public VocreForm {};

TEST_F(CompleteLine, TheMarkTheClickAndTheConditionAgreeOnEveryPart) {
  auto missing = [](const char* part) { return ca::GetText(std::string("Norv.ca.tekvar.frmvocre.Missing") + part); };
  struct Case {
    const char* set;      // what the line lacks ("" none)
    std::string lacks;    // what the user is told
  } cases[] = {
      {"", ""},
      {"cType = N''", missing("Kind")},
      {"ccomments = N'  '", missing("Summary")},
      {"cborsjtid = NULL", missing("Debit")},
      {"cledsjtid = N''", missing("Credit")},
      {"cZwVoucherType = NULL", missing("VoucherType")},
      // A voucher type of blanks is as missing as none (the generation's cell shows nothing).
      {"cZwVoucherType = N' '", missing("VoucherType")},
      {"ccomments = NULL, cledsjtid = NULL", missing("Summary") + " / " + missing("Credit")},
  };
  std::vector<long> ids;
  for (const Case& c : cases) ids.push_back(Line("结转本期发生人工费用", 10 + static_cast<double>(ids.size()), c.set));
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  VocreProbe::SelectAll(*f);
  const std::string condition = ca::CompleteLineCondition();
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(cases[i].set);
    const int row = RowOf(*f, ids[i]);
    ASSERT_GT(row, 0);
    const bool complete = cases[i].lacks.empty();
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kMark), complete ? "Y" : "");
    EXPECT_EQ(VocreProbe::Missing(*f, row), cases[i].lacks);
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where ID = " + std::to_string(ids[i]) + " and " + condition),
              complete ? "1" : "0");
    EXPECT_EQ(Rows(frmvocre::CheckLineQuery(ids[i])).size(), complete ? 1u : 0u);
  }
  f->Unload();
}

// A line of no amount is incomplete too, whatever else it carries; the values as a record reads
// them (an amount's number, a Null as empty) say so as the grid's texts do.
TEST_F(CompleteLine, AnAmountOfNothingIsMissing) {
  const std::string amount = ca::GetText("Norv.ca.tekvar.frmvocre.MissingAmount");
  for (const char* value : {"0", "0.00", ""})
    EXPECT_EQ(ca::MissingLineParts({"k", "s", "d", "c", "转", value}), amount) << value;
  EXPECT_EQ(ca::MissingLineParts({"k", "s", "d", "c", "转", "-0.01"}), "");
  const long id = Line("结转本期发生人工费用", 0);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where ID = " + std::to_string(id) + " and " +
                   ca::CompleteLineCondition()),
            "0");
}

}  // namespace
}  // namespace vouchers_test
