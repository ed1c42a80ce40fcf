// The update variance query: its listing, the filter's kinds, the keys it answers, its unload.
#include <gtest/gtest.h>

#include "fixture.h"
#include "opening/frminvstdif.h"
#include "platform/server/server.h"
#include "platform/suite/windows.h"
#include "portal/gate.h"

namespace {

using opening_test::OpeningFixture;

// Runs the update variance query form against rows planted in pl_CO_CoVerStDif and reads the
// result back from its grid. Plant has to come before the listing it is meant to feed, and
// OpenQuery before Listed, which reads the grid through query_.
class UpdateVariances : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
  }
  // A test may end with the form closed or never opened, so both are checked. The form is unloaded
  // and released before the base fixture takes down what it runs on.
  void TearDown() override {
    if (query_ && query_->Loaded()) query_->Unload();
    query_.reset();
    OpeningFixture::TearDown();
  }
  // The text is one or more parenthesised tuples in the column order below, pasted into the
  // statement unescaped.
  void Plant(const std::string& values) {
    Exec("insert into pl_CO_CoVerStDif (OldVersion, NewVersion, dDate, cChgMan, cType, cInvCode, fInvQuan, "
         "fOldPrice, fNewPrice, fStDif) values " + values);
  }
  // The fixture keeps the form alive through query_. A second call replaces that pointer, so a
  // reference from an earlier call must not be used afterwards.
  ca::FrmInvStDif& OpenQuery() {
    query_ = std::make_shared<ca::FrmInvStDif>();
    query_->Show();
    return *query_;
  }
  // Both column bounds are inclusive, and row 0, the header, is skipped. Listed(0, 3) gives texts
  // such as "kind|old version|new version|item".
  std::vector<std::string> Listed(int from, int to) {
    std::vector<std::string> out;
    auto& g = query_->SuperGridVouch;
    for (int r = 1; r < g.Rows(); ++r) {
      std::string row;
      for (int c = from; c <= to; ++c) row += (c > from ? "|" : "") + g.TextMatrix(r, c);
      out.push_back(row);
    }
    return out;
  }
  std::shared_ptr<ca::FrmInvStDif> query_;
};

// The filter's kind is read from its value, not from the text the window writes: each name lists
// the rows of its number, "全部" every row; the item narrows further.
TEST_F(UpdateVariances, TheFiltersKindsListTheirRows) {
  Plant("('202601001', '202601002', '2026-01-20', 'demo', '1', 'S001', 1, 1, 2, 1), "
        "('202601001', '202601002', '2026-01-20', 'demo', '2', 'S001', 1, 1, 2, 1), "
        "('202601001', '202601002', '2026-01-20', 'demo', '2', 'M001', 1, 1, 2, 1), "
        "('202601001', '202601002', '2026-01-20', 'demo', '3', 'S001', 1, 1, 2, 1), "
        "('202601001', '202601002', '2026-01-20', 'demo', '4', 'S001', 1, 1, 2, 1), "
        "('202601001', '202601002', '2026-01-20', 'demo', '5', 'S001', 1, 1, 2, 1)");
  auto& q = OpenQuery();
  struct Case {
    const char* kind;
    const char* item;
    size_t rows;
  } cases[] = {{"全部", "", 6},         {"存货材料更新差异", "", 1}, {"直接人工更新差异", "", 2},
               {"固定制造更新差异", "", 1}, {"变动制造更新差异", "", 1}, {"标准加工费更新差异", "", 1},
               {"直接人工更新差异", "M001", 1}, {"全部", "S001", 5}};
  for (const Case& c : cases) {
    suite::QueueFilter("[__]C4CC0569-0F71-42A8-94AD-2CC8417A13F0",
                       {{"cType", com::Variant(c.kind)}, {"cInvCode", com::Variant(c.item)}});
    q.CTBCtrl1_ButtonKey(0, "filter");
    // An empty listing still has one blank row, so only rows with an item code in column 3 are
    // counted.
    size_t rows = 0;
    for (const auto& row : Listed(3, 3)) rows += row.empty() ? 0 : 1;
    EXPECT_EQ(rows, c.rows) << c.kind << " " << c.item;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(UpdateVariances, ListsTheRowsOfKnownItemsInOrder) {
  // Five rows go in and four come out, as GONE1 is not a known item. Kind 9 has no name but is
  // still listed, with a blank first column. S001 is planted with kind 5 before kind 1, so the
  // expected order cannot come from insertion.
  Plant("('202601001', '202601002', '2026-01-20', 'demo', '5', 'S001', 40, 1, 2, 40), "
        "('202601001', '202601002', '2026-01-20', 'demo', '1', 'S001', 40, 7.8, 8.4, 24), "
        "('202601001', '202601002', '2026-01-20', 'demo', '9', 'M001', 500, 6.5, 7, 250), "
        "('202512001', '202601001', '2025-12-31', 'demo', '3', 'S002', 1, 2, 3, 1), "
        "('202601001', '202601002', '2026-01-20', 'demo', '1', 'GONE1', 5, 1, 2, 5)");
  auto& q = OpenQuery();
  EXPECT_EQ(q.SqlWhere, " 1=1 ");
  EXPECT_EQ(Listed(0, 3), (std::vector<std::string>{"固定制造更新差异|202512001|202601001|S002",
                                                    "|202601001|202601002|M001",
                                                    "存货材料更新差异|202601001|202601002|S001",
                                                    "标准加工费更新差异|202601001|202601002|S001"}));
  EXPECT_EQ(q.SuperGridVouch.TextMatrix(1, 13), "");
  EXPECT_EQ(q.SuperGridVouch.ColWidth(13), 0);
  // Nothing to list: one empty row.
  std::string where = "cType = 4";
  q.ListVersionData(where);
  EXPECT_EQ(q.SuperGridVouch.Rows(), 2);
  EXPECT_EQ(Listed(0, 12), (std::vector<std::string>{"||||||||||||"}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(UpdateVariances, KeysAreComparedExactlyAndTheUnloadGivesTheLockBack) {
  // The lock is taken first, so that the count of 0 further down shows a release.
  ASSERT_TRUE(ca::ApplyFunction("CA0620"));
  auto& q = OpenQuery();
  ca::G().gFrmInvStDif = query_;
  for (const char* key : {"EXIT", "print", "Filter"}) {
    q.CTBCtrl1_ButtonKey(0, key);
    EXPECT_TRUE(q.Loaded()) << key;
  }
  EXPECT_TRUE(Boxes().empty());
  q.CTBCtrl1_ButtonKey(0, "Exit");
  EXPECT_FALSE(q.Loaded());
  EXPECT_FALSE(ca::G().gFrmInvStDif);
  // The lock was given back: it can be taken again.
  db::Connection c;
  c.Open(server::ConnectionString(dir_, server::kSystemCatalog));
  auto rs = c.Execute("select count(*) from ua_task where cTaskCode = 'CA0620'");
  EXPECT_EQ(rs->GetField(0L).Value().ToLong(), 0);
  OpenQuery().CTBCtrl1_ButtonKey(0, "exit");
  EXPECT_FALSE(query_->Loaded());
}

}  // namespace
