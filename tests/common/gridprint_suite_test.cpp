/*
 * Runs the grid print helper against the suite's own report printer instead of a fake. The fixture
 * wires the suite's services to the test's database folder and creates the scratch tables for the
 * report's title and tail. One test exports a grid to a file and searches its text; the other runs
 * the helper twice without exporting and expects no message.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/gridprint.h"
#include "demodb.h"
#include "interfaces/output.h"
#include "interfaces/services.h"
#include "platform/suite/suite.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"

using com::Variant;

namespace {

using catest::VoucherForm;

// The suite's report print control: an export writes the grid's visible columns to the file the
// user chose.
class GridPrintSuiteTest : public catest::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    // Saved before Wire installs its own services, so that TearDown can put these back for later
    // tests.
    saved = iface::Services();
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = "demo";
    o.date = com::DateSerial(2026, 3, 15).ToDate();
    o.outputDir = dir_ / "output";
    suite::Wire(o);
    auto& g = ca::G();
    // Set again after the wiring, so that the module uses the fakes whatever the wiring has put
    // there.
    g.gTextService = texts;
    g.gLogin = login;
    auto scratch = db::ScratchDatabase::Create((dir_ / "pl_CO_KITOCATemp.mdb").string());
    std::string fields;
    // Builds "[FIELD0] memo, [FIELD1] memo" and so on up to FIELD19, with a comma before each
    // column but the first. Both tables get the same twenty columns.
    for (int i = 0; i < 20; ++i) fields += (i ? ", " : "") + ("[FIELD" + std::to_string(i) + "] memo");
    scratch->Execute("CREATE TABLE RepTitle (" + fields + ")");
    scratch->Execute("CREATE TABLE RepTail (" + fields + ")");
    g.gScratchDb = scratch;
  }
  void TearDown() override {
    iface::InstallServices(saved);
    DemoDb::TearDown();
  }
  iface::SuiteServices saved;
};

TEST_F(GridPrintSuiteTest, ExportWritesTheVisibleColumns) {
  VoucherForm form;
  auto& grid = form.grid;
  grid.SetCols(3);
  grid.SetRows(3);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  grid.SetTextMatrix(0, 0, "科目(编码)");
  grid.SetTextMatrix(0, 1, "隐藏");
  grid.SetTextMatrix(0, 2, "金额");
  grid.SetTextMatrix(1, 0, "5001");
  grid.SetTextMatrix(1, 1, "x");
  grid.SetTextMatrix(1, 2, "12.50");
  grid.SetTextMatrix(2, 0, "5002");
  grid.SetTextMatrix(2, 2, "3.00");
  // Zero width is what makes a column hidden; its heading must then be absent from the export.
  grid.SetColWidth(1, 0);
  auto printer = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
  const auto file = dir_ / "export.csv";
  // Queued before the call, because the export asks for the file name while it runs and the answer
  // must already be waiting.
  ui::Interactions().Queue({"savefile", "ReportPrinter", Variant(file.string()), nullptr});
  // One entry for each grid column; only the amount column, index 2, is given a kind.
  std::vector<Variant> kinds(3);
  kinds[2] = Variant("d");
  bool previewPrint = false, exportFlag = true;
  long r = ca::PrintGridReport(*printer, grid, 0, (dir_ / "none.rep").string(),
                               (dir_ / "none.rep").string(), false, previewPrint, exportFlag, &kinds);
  EXPECT_EQ(r, 0);
  std::ifstream in(file);
  ASSERT_TRUE(in.good());
  std::stringstream ss;
  ss << in.rdbuf();
  std::string csv = ss.str();
  EXPECT_NE(csv.find("科目(编码)"), std::string::npos) << csv;
  EXPECT_NE(csv.find("金额"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("隐藏"), std::string::npos) << csv;
  EXPECT_NE(csv.find("5002"), std::string::npos) << csv;
  EXPECT_NE(csv.find("12.50"), std::string::npos) << csv;
  // Both templates were missing: two messages, nothing else.
  EXPECT_EQ(texts->boxes.size(), 2u);
}

TEST_F(GridPrintSuiteTest, PrintAndPreviewRender) {
  VoucherForm form;
  form.grid.SetRows(3);
  auto printer = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
  // Both template arguments name this existing file, so the messages about missing templates do
  // not appear.
  std::ofstream(dir_ / "t.rep") << "t";
  bool previewPrint = false, exportFlag = false;
  EXPECT_EQ(ca::PrintGridReport(*printer, form.grid, 0, (dir_ / "t.rep").string(),
                                (dir_ / "t.rep").string(), false, previewPrint, exportFlag),
            0);
  EXPECT_EQ(ca::PrintGridReport(*printer, form.grid, 0, (dir_ / "t.rep").string(),
                                (dir_ / "t.rep").string(), true, previewPrint, exportFlag),
            0);
  // The first prompt is read only when the check fails, so an empty list is not indexed.
  EXPECT_TRUE(texts->boxes.empty()) << texts->boxes[0].prompt;
}

}  // namespace
