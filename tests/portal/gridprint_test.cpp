/*
 * Checks how a grid becomes a printout or an exported file through PrintGrid and ExportGrid. The
 * fixture fills a small grid, and a wrapper around the suite's print control keeps the data and
 * style XML on their way through, so tests can examine both the documents and the resulting file.
 * Rows of height 0 and columns of width 0 count as hidden. ExportGrid goes through the same print
 * step first and then asks for a file name, so a scripted answer has to be queued before the call.
 */
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "platform/com/vb.h"
#include "platform/suite/output.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/xml/dom.h"
#include "portal/gridprint.h"

namespace portal_test {
namespace {

// The suite's print control, with the documents it was handed kept for the test to read.
class KeepingControl : public iface::PrintControl {
 public:
  explicit KeepingControl(std::shared_ptr<iface::PrintControl> real) : real_(std::move(real)) {}
  std::string data, style;
  // Counts the handovers, so a test can tell that no document was passed on at all.
  int sets = 0;
  long SetDataStyleXML(const std::string& d, bool a, const std::string& s, bool b, const std::string& n) override {
    ++sets;
    data = d;
    style = s;
    return real_->SetDataStyleXML(d, a, s, b, n);
  }
  long ExportToFile(long a, const std::string& b, const std::string& c, const std::string& columns,
                    const std::string& d) override {
    // The wrapper and the wrapped control each have their own EnableSave. The module sets the
    // wrapper's, so without this copy the wrapped control would export by a stale value.
    real_->EnableSave = EnableSave;
    return real_->ExportToFile(a, b, c, columns, d);
  }
  long PrintOut() override { return real_->PrintOut(); }
  long Preview() override { return real_->Preview(); }

 private:
  std::shared_ptr<iface::PrintControl> real_;
};

class GridPrintTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
    control_ = std::make_shared<KeepingControl>(iface::Services().printControl());
    // Row 0 holds the headings, so a grid with one row has no data. The dot in the third heading
    // is there for the export test, which expects it to be gone from the file.
    grid_.SetCols(4);
    grid_.SetRows(1);
    const char* header[] = {"存货编码", "存货名称", "单价.元", "备注"};
    for (int c = 0; c < 4; ++c) grid_.SetTextMatrix(0, c, header[c]);
    // Fixes the clock, because the print date among the heading items is compared as text.
    com::SetNowForTesting(suite::SerialFromYmd(2026, 3, 15));
  }
  void TearDown() override {
    // The fixed time is global and would otherwise carry over into later tests.
    com::SetNowForTesting(std::nullopt);
    PortalFixture::TearDown();
  }
  // Appends one row below the last. It needs at least four cells, as each of the four columns is
  // read without a check. A negative height leaves the row's height alone; 0 hides the row.
  void AddRow(std::vector<std::string> cells, long height = -1) {
    grid_.SetRows(grid_.Rows() + 1);
    for (int c = 0; c < 4; ++c) grid_.SetTextMatrix(grid_.Rows() - 1, c, cells[static_cast<size_t>(c)]);
    if (height >= 0) grid_.SetRowHeight(grid_.Rows() - 1, height);
  }
  // Scripts the answer to the control's file question: a path chooses that file, an empty Variant
  // cancels.
  void QueueSaveFile(const com::Variant& answer) {
    ui::Interactions().Queue(ui::Scripted{"savefile", "PrintControl", answer, {}});
  }
  // A file that cannot be opened reads as an empty string. A check that some text is absent would
  // then pass, so the tests pair it with a check that other text is present.
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  Host host_;
  // Declared before the grid, which takes its address: members are built in this order and
  // destroyed in reverse.
  ui::Form form_{"frmReport"};
  ui::SuperGrid grid_{&form_, "SGD1"};
  std::shared_ptr<KeepingControl> control_;
};

TEST_F(GridPrintTest, AGridWithoutDataRowsIsNotHandedOver) {
  EXPECT_FALSE(ca::PrintGrid(*control_, grid_, "CA", "标题", com::Variant("单位"), com::Variant("人"), ""));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "没有数据！");
  EXPECT_EQ(boxes[0].flags, 64);
  EXPECT_EQ(boxes[0].target, "提示");
  EXPECT_FALSE(control_->EnableSave);
  // The check for data comes before the handover, so the control has received nothing and saving
  // is still off.
  EXPECT_EQ(control_->sets, 0);
}

TEST_F(GridPrintTest, ShownRowsAndTheHeadingItemsWithTheDefaultLayout) {
  AddRow({"A01", "轴承", "12.5", ""});
  AddRow({"A02", "隐藏", "1", ""}, 0);
  AddRow({"A03", "齿轮", "8", "x"});
  // The style path names a file that does not exist, which selects the default layout.
  ASSERT_TRUE(ca::PrintGrid(*control_, grid_, "CA", "标准成本表", com::Variant("莫尔凡"), com::Variant("演示"),
                            (dir_ / "missing.xml").string()));
  EXPECT_TRUE(control_->EnableSave);
  xml::Document data;
  ASSERT_TRUE(data.LoadXml(control_->data));
  EXPECT_EQ(data.SelectSingleNode("/printdata/title").Text(), "标准成本表");
  auto rows = data.SelectNodes("/printdata/row");
  // Three rows were added and the one of height 0 is left out, so A03 moves up to index 1. Child 1
  // of a row is its second column, the name.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ChildElements()[1].Text(), "轴承");
  EXPECT_EQ(rows[1].ChildElements()[1].Text(), "齿轮");
  EXPECT_EQ(data.SelectNodes("/printdata/header/c").size(), 4u);
  auto items = data.SelectNodes("/printdata/items/item");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].GetAttribute("label"), "单位");
  EXPECT_EQ(items[0].Text(), "莫尔凡");
  EXPECT_EQ(items[1].Text(), "演示");
  EXPECT_EQ(items[2].GetAttribute("label"), "打印日期");
  EXPECT_EQ(items[2].Text(), "2026.03.15");

  xml::Document style;
  ASSERT_TRUE(style.LoadXml(control_->style));
  EXPECT_EQ(style.SelectSingleNode("/printstyle/grid").GetAttribute("pos"), "0,250");
  // The default layout lists the grid's columns and places one text for each of the three heading
  // items. A loaded style gets neither.
  EXPECT_FALSE(style.SelectSingleNode("/printstyle/grid").GetAttribute("columns").empty());
  auto placed = style.SelectNodes("/printstyle/text");
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].GetAttribute("pos"), "0,0");
  EXPECT_EQ(placed[1].GetAttribute("pos"), "700,0");
  EXPECT_EQ(placed[2].GetAttribute("pos"), "1350,0");
  EXPECT_EQ(placed[2].GetAttribute("width"), "375");
  EXPECT_EQ(style.DocumentElement().GetAttribute("complete"), "1");

  // The form previews through the control: hidden rows stay out of the rendering.
  EXPECT_EQ(control_->Preview(), 0);
  // back() is the job made by the preview just above, so the preview has to run first.
  const std::string shown = ReadFile(suite::PrintJobs().back().file);
  EXPECT_NE(shown.find("齿轮"), std::string::npos);
  EXPECT_EQ(shown.find("隐藏"), std::string::npos);
}

TEST_F(GridPrintTest, ALoadedStyleGetsNoPositionsOfTheModule) {
  AddRow({"A01", "轴承", "1", ""});
  const auto path = dir_ / "ReportStyle.xml";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // PrintGrid reads it.
  std::ofstream(path) << "<style name=\"custom\"/>";
  ASSERT_TRUE(ca::PrintGrid(*control_, grid_, "CA", "t", com::Variant("u"), com::Variant("p"), path.string()));
  xml::Document style;
  ASSERT_TRUE(style.LoadXml(control_->style));
  EXPECT_EQ(style.DocumentElement().GetAttribute("default"), "0");
  // The loaded style is kept whole inside the handed-over document, under base, and default="0"
  // marks that it was used.
  EXPECT_TRUE(style.SelectSingleNode("/printstyle/base/style"));
  EXPECT_TRUE(style.SelectNodes("/printstyle/text").empty());
  EXPECT_EQ(style.SelectSingleNode("/printstyle/grid").GetAttribute("columns"), "");
}

TEST_F(GridPrintTest, ExportWritesTheShownColumnsOfTheShownRows) {
  AddRow({"A01", "轴承", "12.5", "r1"});
  AddRow({"A02", "隐藏", "1", "r2"}, 0);
  AddRow({"A03", "齿轮", "8", "r3"});
  // Hides the remarks column, so its values r1 to r3 must stay out of the file, just as the hidden
  // row A02 must.
  grid_.SetColWidth(3, 0);
  const auto file = dir_ / "out.csv";
  QueueSaveFile(com::Variant(file.string()));
  ca::ExportGrid(*control_, grid_, "CA", host_.s.login, "标准成本表", "");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "成功输出到文件！");
  EXPECT_EQ(boxes[0].target, "提示");
  const std::string csv = ReadFile(file);
  // The heading set as 单价.元 is written without its dot.
  EXPECT_NE(csv.find("存货编码,存货名称,单价元"), std::string::npos) << csv;
  EXPECT_NE(csv.find("A01,轴承,12.5"), std::string::npos) << csv;
  EXPECT_NE(csv.find("A03,齿轮,8"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("隐藏"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("r1"), std::string::npos) << csv;
  // The heading items carry the login's account set and user.
  xml::Document data;
  ASSERT_TRUE(data.LoadXml(control_->data));
  auto items = data.SelectNodes("/printdata/items/item");
  ASSERT_EQ(items.size(), 3u);
  // Unlike PrintGrid, ExportGrid is given the login instead of the two texts, and takes the
  // account name and the user name from it.
  EXPECT_EQ(items[0].Text(), host_.s.login->AccountName());
  EXPECT_EQ(items[1].Text(), host_.s.login->UserName());
}

TEST_F(GridPrintTest, ExportCancelledOrFailed) {
  AddRow({"A01", "轴承", "1", ""});
  QueueSaveFile(com::Variant());
  ca::ExportGrid(*control_, grid_, "CA", host_.s.login, "t", "");
  EXPECT_TRUE(Boxes().empty());  // cancelled: silent

  // A control that refuses the export (here: saving switched off after the data was set).
  class NoSave : public KeepingControl {
   public:
    using KeepingControl::KeepingControl;
    long ExportToFile(long a, const std::string& b, const std::string& c, const std::string& columns,
                      const std::string& d) override {
      // Switched off this late because the print step turns saving on when it succeeds; an earlier
      // change would be overwritten. The base method then copies the false value to the wrapped
      // control, which refuses.
      EnableSave = false;
      return KeepingControl::ExportToFile(a, b, c, columns, d);
    }
  };
  NoSave refusing(iface::Services().printControl());
  ca::ExportGrid(refusing, grid_, "CA", host_.s.login, "t", "");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "输出到文件失败！");
  EXPECT_EQ(boxes[0].flags, 64);

  // Nothing to export: the print step's message, no export.
  ui::Interactions().Reset();
  // Cuts the grid back to its heading row. The reset before it drops the failure box, so the
  // single box counted below belongs to this call.
  grid_.SetRows(1);
  ca::ExportGrid(*control_, grid_, "CA", host_.s.login, "t", "");
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "没有数据！");
}

}  // namespace
}  // namespace portal_test
