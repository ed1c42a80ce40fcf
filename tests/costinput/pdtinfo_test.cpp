// The information list dialog: a statement's rows under a message, shown modally; closing at once
// without rows (or when the statement fails), the column layout and the one-showing switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "costinput/frmpdtinfo.h"
#include "support/demo.h"
#include "platform/ui/interactions.h"

namespace costinput_test {
namespace {

class PdtInfo : public host_test::DemoFolder {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    s_ = Login();
  }
  // As the openers do: message and statement, then the dialog modally, closed by its OK button.
  // Answers the error number of the showing (364 when it closed itself while loading).
  long ShowWith(const std::string& info, const std::string& sql) {
    f.SetInfoStr(info);
    f.SetRecordStr(sql);
    ui::Interactions().QueueModal("frmPdtInfo", [this](ui::Form& form) {
      shownRows = f.sgdData.Rows();
      form.ScriptClick("cmdOk");
    });
    const long error = com::Try([&] { f.Show(ui::kModal); }).Number;
    if (error) {
      ui::Scripted unused;
      ui::Interactions().Take("modal", "frmPdtInfo", unused);
    }
    return error;
  }
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    for (auto& r : ui::Interactions().MessageBoxes()) out.push_back(r.prompt);
    ui::Interactions().Reset();
    return out;
  }

  suite::StandIns s_;
  ca::frmPdtInfo f;
  int shownRows = -1;
};

constexpr const char* kThreeRows =
    "select v.CoVersion, v.CoVersionDate, a.fResCostRate, a.ResId from pl_CO_CoVersion v, "
    "pl_CO_AmoResRate a where a.cAmoID = '01' and v.DefaultVer = '1'";

TEST_F(PdtInfo, ListsTheRowsWithWidthsAndAlignmentsByFieldType) {
  const int textAlignment = f.sgdData.ColAlignment(1);
  EXPECT_EQ(ShowWith("本期汇总", kThreeRows), 0);
  EXPECT_EQ(f.RecordCount(), 3);
  EXPECT_EQ(shownRows, 4);
  EXPECT_EQ(f.lbInfo.Caption(), "本期汇总");
  EXPECT_EQ(f.Caption(), "信息显示");
  ASSERT_EQ(f.sgdData.Cols(), 5);
  EXPECT_EQ(f.sgdData.FixedCols(), 0);
  EXPECT_EQ(f.sgdData.TextMatrix(0, 1), "CoVersion");
  EXPECT_EQ(f.sgdData.TextMatrix(0, 4), "ResId");
  EXPECT_EQ(f.sgdData.TextMatrix(1, 1), "202601001");
  EXPECT_EQ(f.sgdData.ColWidth(0), 200);
  // Text keeps the grid's default, dates are centred, numbers right-aligned; headers centred.
  const int alignments[] = {textAlignment, 4, 6, 6};
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(f.sgdData.ColWidth(c), 1800);
    EXPECT_EQ(f.sgdData.ColAlignment(c), alignments[c - 1]);
    f.sgdData.SetRow(0);
    f.sgdData.SetCol(c);
    EXPECT_EQ(f.sgdData.CellAlignment(), 4);
  }
  EXPECT_FALSE(f.Loaded());
  EXPECT_TRUE(Prompts().empty());
  // The button keeps the lower right corner, the list fills the space above it.
  f.Load();
  f.Move(0, 0, 10000, 7000);
  EXPECT_EQ(f.cmdOk.Left() + f.cmdOk.Width(), f.ScaleWidth() - 100);
  EXPECT_EQ(f.cmdOk.Top() + f.cmdOk.Height(), f.ScaleHeight() - 100);
  EXPECT_EQ(f.sgdData.Top(), f.lbInfo.Top() + f.lbInfo.Height() + 100);
  EXPECT_EQ(f.sgdData.Top() + f.sgdData.Height(), f.cmdOk.Top() - 200);
  EXPECT_EQ(f.lbInfo.Left(), (f.ScaleWidth() - f.lbInfo.Width()) / 2);
}

TEST_F(PdtInfo, BlankColumnsEightToSeventeenHideOnlyWhenGridColWidthIsZero) {
  const std::string twelve =
      "select 'a' c1, 'b' c2, 'c' c3, 'd' c4, 'e' c5, 'f' c6, '' c7, '' c8, 'x' c9, NULL c10, ' ' c11, "
      "'y' c12 union all select 'a', 'b', 'c', 'd', 'e', 'f', '', NULL, '', '', '', ''";
  EXPECT_EQ(ShowWith("", twelve), 0);
  std::vector<long> widths;
  for (int c = 1; c <= 12; ++c) widths.push_back(f.sgdData.ColWidth(c));
  EXPECT_EQ(widths, (std::vector<long>{1800, 1800, 1800, 1800, 1800, 1800, 1800, 0, 1200, 0, 0, 1200}));
  f.GridColWidth = 1;
  EXPECT_EQ(ShowWith("", twelve), 0);
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(f.sgdData.ColWidth(c), 1800) << c;
  EXPECT_EQ(f.GridColWidth, 0);  // back to the default at unload
  EXPECT_EQ(ShowWith("", twelve), 0);
  EXPECT_EQ(f.sgdData.ColWidth(8), 0);
}

TEST_F(PdtInfo, HintComesOnceBeforeTheList) {
  f.SetNeedHint(true);
  EXPECT_EQ(ShowWith("", "select ResCode from sfc_resource where 1 = 0"), 364);
  EXPECT_TRUE(Prompts().empty());  // no rows: no hint
  f.SetNeedHint(true);
  EXPECT_EQ(ShowWith("", kThreeRows), 0);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmpronb.07237")}));
  EXPECT_EQ(ShowWith("", kThreeRows), 0);
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(PdtInfo, NoRowsOrAFailingStatementCloseWhileLoading) {
  EXPECT_EQ(ShowWith("", kThreeRows), 0);
  EXPECT_EQ(f.RecordCount(), 3);
  EXPECT_EQ(ShowWith("", "select ResCode from sfc_resource where ResCode = 'none'"), 364);
  EXPECT_EQ(f.RecordCount(), 0);
  EXPECT_FALSE(f.Loaded());
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(ShowWith("", kThreeRows), 0);
  // A failing statement counts no row, shows its error once and closes.
  EXPECT_EQ(ShowWith("", "select nothing from nowhere"), 364);
  EXPECT_EQ(f.RecordCount(), 0);
  EXPECT_FALSE(f.Loaded());
  auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("nowhere"), std::string::npos) << prompts[0];
  EXPECT_EQ(f.sgdData.Rows(), 2);
  EXPECT_EQ(f.sgdData.TextMatrix(1, 1), "");
}

}  // namespace
}  // namespace costinput_test
