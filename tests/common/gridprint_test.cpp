/*
 * Drives ca::PrintGridReport with a recording printer and a four-column grid, and checks what the
 * call sends to the control, writes to the scratch database and shows in message boxes. SetUp puts
 * the fakes into the globals and builds the report tables and template files in a temporary
 * folder. A test then sets the printer's canned answers, calls Run and reads the recorded calls,
 * the tables and the boxes. These records pile up over the runs of one test, so a test with
 * several runs clears them or counts on what earlier runs left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "common/gridprint.h"
#include "common/texts.h"
#include "fakes.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

using com::Variant;

namespace {

// The report print control: records each member call as "Name a,b,c" and answers from `answers`.
class FakePrinter : public com::Object {
 public:
  std::vector<std::string> calls;
  std::string printerName = "PDF";
  std::map<std::string, long> answers;  // by member name
  // The last value put to each property. Reading a name that was not put yields an empty Variant,
  // not a failure.
  std::map<std::string, Variant> props;
  Variant Invoke(const std::string& name, com::CallKind kind, std::vector<Variant>& args) override {
    // Answered before the recording, so a run that only asks for the printer's name still leaves
    // `calls` empty.
    if (kind == com::CallKind::PropertyGet && name == "PrinterName") return Variant(printerName);
    std::string line = name;
    // A blank comes before the first argument and commas before the others. An empty argument
    // leaves nothing between its commas, as in "ExportColumn -1,,0,3".
    for (size_t i = 0; i < args.size(); ++i)
      line += (i ? "," : " ") + (args[i].IsObject() ? std::string(args[i].Obj() ? "<obj>" : "<nothing>")
                                                    : args[i].ToString());
    // Property puts are recorded here too, so the searches below find them like method calls.
    calls.push_back(line);
    if (kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) {
      props[name] = args.empty() ? Variant() : args[0];
      return Variant();
    }
    auto it = answers.find(name);
    return Variant(static_cast<int>(it == answers.end() ? 0 : it->second));
  }
  // Matches the start of a line. End the prefix with a comma to pin a number: "SetColumn 2," does
  // not match a column 20.
  bool Called(const std::string& prefix) const {
    for (auto& c : calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Compares the whole line. "Print" needs this, because as a prefix it would also match the
  // "PrintMode" put.
  bool CalledExactly(const std::string& call) const {
    for (auto& c : calls)
      if (c == call) return true;
    return false;
  }
  std::vector<std::string> Exports() const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.rfind("ExportColumn", 0) == 0) out.push_back(c);
    return out;
  }
};

using catest::VoucherForm;

// GoogleTest builds a new fixture object for each test, so printer answers and grid changes do not
// carry over.
class GridPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca::ResetGlobals();
    // The process id and test name keep test processes that run side by side out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() /
          ("ca_print_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "rep");
    texts = std::make_shared<catest::FakeTexts>();
    ca::G().gTextService = texts;
    ca::G().gLogin = std::make_shared<catest::FakeLogin>();
    auto scratch = db::ScratchDatabase::Create((dir / "pl_CO_KITOCATemp.mdb").string());
    // Twenty memo columns, FIELD0 to FIELD19, the same for both tables. Tail reads them back under
    // these names.
    std::string fields;
    for (int i = 0; i < 20; ++i) fields += (i ? ", " : "") + ("[FIELD" + std::to_string(i) + "] memo");
    scratch->Execute("CREATE TABLE RepTitle (" + fields + ")");
    scratch->Execute("CREATE TABLE RepTail (" + fields + ")");
    ca::G().gScratchDb = scratch;
    titleTpl = (dir / "rep" / "catitle.rep").string();
    tailTpl = (dir / "rep" / "catail.rep").string();
    std::ofstream(titleTpl) << "title";
    std::ofstream(tailTpl) << "tail";

    auto& g = form.grid;
    // Four rows with two fixed leave two data rows, 2 and 3.
    g.SetCols(4);
    g.SetRows(4);
    g.SetFixedRows(2);
    g.SetFixedCols(0);
    // The two header rows cover the ways a caption is joined for export: different texts (column
    // 0), the same text apart from blanks (column 1), a hidden column (2) and parentheses (column
    // 3).
    g.SetTextMatrix(0, 0, "金额");
    g.SetTextMatrix(1, 0, "(元)");
    g.SetTextMatrix(0, 1, " 数量 ");
    g.SetTextMatrix(1, 1, "数量");
    g.SetTextMatrix(0, 2, "隐藏");
    g.SetTextMatrix(0, 3, "备注(一)");
    g.SetTextMatrix(1, 3, "备注(一)");
    // Widths are in twips, 567 to the centimetre, and reach the printer in hundredths of a
    // centimetre: 1701 / 567 = 3 cm gives 300. Width 0 hides a column.
    g.SetColWidth(0, 1134);
    g.SetColWidth(1, 1000);
    g.SetColWidth(2, 0);
    g.SetColWidth(3, 1701);
  }
  void TearDown() override {
    // Comes before the folder is deleted, because the globals still refer to the scratch database
    // inside it.
    ca::ResetGlobals();
    std::filesystem::remove_all(dir);
  }
  // The 77 is what the preview test finds again in "Preview 77".
  long Run(bool preview, bool exportFlag, const std::vector<Variant>* kinds = nullptr) {
    bool previewPrint = false;
    bool exp = exportFlag;
    return ca::PrintGridReport(printer, form.grid, 77, titleTpl, tailTpl, preview, previewPrint, exp,
                               kinds);
  }
  // Reads the first row only, and gives an empty list when there is none. Null becomes "<null>",
  // so a check against "" proves that empty text was stored.
  std::vector<std::string> Tail() {
    auto rs = ca::G().gScratchDb->OpenRecordset("RepTail");
    std::vector<std::string> out;
    if (rs->Eof()) return out;
    for (int i = 0; i < 20; ++i) {
      Variant v = rs->GetField("FIELD" + std::to_string(i)).Value();
      out.push_back(v.IsNull() ? "<null>" : v.ToString());
    }
    return out;
  }
  long Rows(const char* table) {
    auto rs = ca::G().gScratchDb->OpenRecordset(table);
    return rs->RecordCount();
  }

  std::filesystem::path dir;
  std::string titleTpl, tailTpl;
  std::shared_ptr<catest::FakeTexts> texts;
  FakePrinter printer;
  VoucherForm form;
};

// A grid without data rows prints nothing and says so, for print, preview and export alike.
TEST_F(GridPrintTest, NoDataRowsPrintsNothingAndSaysSo) {
  // Both remaining rows are fixed, so no data row is left.
  form.grid.SetRows(2);
  for (const auto& [preview, exporting] : {std::pair{false, false}, {true, false}, {false, true}}) {
    texts->boxes.clear();
    EXPECT_EQ(Run(preview, exporting), 0);
    EXPECT_TRUE(printer.calls.empty());
    ASSERT_EQ(texts->boxes.size(), 1u);
    EXPECT_EQ(texts->boxes[0].prompt, "<Norv.ca.tekvar.portal.nodata>");
    EXPECT_EQ(texts->boxes[0].flags, ca::vbInformation);
  }
}

TEST_F(GridPrintTest, PrintWritesTheTailAndBindsTheTemplates) {
  printer.answers["Print"] = 1000;
  EXPECT_EQ(Run(false, false), 1000);
  EXPECT_TRUE(texts->boxes.empty());
  EXPECT_TRUE(printer.Called("Preset 50"));
  EXPECT_TRUE(printer.Called("SetColumn 0,200,"));  // 1134 twips are 2 cm
  EXPECT_TRUE(printer.Called("SetColumn 1,176,"));  // 176.37 rounds to 176
  // The hidden column is skipped but the next one keeps its grid number 3. The export numbers its
  // columns without such gaps.
  EXPECT_FALSE(printer.Called("SetColumn 2,"));
  EXPECT_TRUE(printer.Called("SetColumn 3,300,"));
  EXPECT_TRUE(printer.Called("TemplateMode 1"));
  EXPECT_TRUE(printer.Called("TitleTable RepTitle"));
  EXPECT_TRUE(printer.Called("TailTemplate " + tailTpl));
  EXPECT_EQ(printer.props["DatabaseName"].ToString(), ca::G().gScratchDb->Name());
  EXPECT_TRUE(printer.Called("Grid <obj>"));
  EXPECT_EQ(printer.props["PrintMode"].ToBool(), true);
  // SetUp leaves the table empty, so the run itself added this row.
  EXPECT_EQ(Rows("RepTitle"), 1);
  auto tail = Tail();
  ASSERT_EQ(tail.size(), 20u);
  EXPECT_EQ(tail[0], "<Norv.ca.tekvar.common.tailcompany>(莫尔凡精密机械有限公司)");
  EXPECT_EQ(tail[1], "<Norv.ca.tekvar.common.tailmaker>(演示)");
  EXPECT_EQ(tail[2], "<Norv.ca.tekvar.frmnewrpt.03361>2026-03-15");
  EXPECT_EQ(tail[3], "<Norv.ca.tekvar.mdlfuncs.05775>");
  for (int i = 4; i < 20; ++i) EXPECT_EQ(tail[i], "") << i;
  // A title row the caller wrote stays the only one.
  Run(false, false);
  EXPECT_EQ(Rows("RepTitle"), 1);
  // The tail row is replaced, not appended: still one after two runs.
  EXPECT_EQ(Rows("RepTail"), 1);
}

TEST_F(GridPrintTest, PrintResults) {
  // These codes come back unchanged and without a box; 5 below also comes back unchanged, but with
  // one.
  for (long code : {0L, 1000L, 1003L, 6L}) {
    printer.answers["Print"] = code;
    EXPECT_EQ(Run(false, false), code);
  }
  EXPECT_TRUE(texts->boxes.empty());
  printer.answers["Print"] = 5;
  EXPECT_EQ(Run(false, false), 5);
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "<Norv.ca.tekvar.mdlfuncs.05776>");
  EXPECT_EQ(texts->boxes[0].flags, 16);
  EXPECT_EQ(texts->boxes[0].title, "<Norv.ca.tekvar.frmar.00071>");
}

TEST_F(GridPrintTest, NoPrinterIsError484WithOneMessage) {
  printer.printerName = "";
  // The result is 0, as when Print answers 0. Only the box and the absent Print call tell the two
  // apart.
  EXPECT_EQ(Run(false, false), 0);
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "<Norv.ca.tekvar.mdlfuncs.05762>");
  EXPECT_EQ(texts->boxes[0].flags, 48);
  EXPECT_EQ(Rows("RepTitle"), 0);
  EXPECT_EQ(Rows("RepTail"), 0);
  EXPECT_FALSE(printer.CalledExactly("Print"));
}

TEST_F(GridPrintTest, MissingTemplatesGiveTwoMessagesAndPrintWithoutThem) {
  std::filesystem::remove(titleTpl);
  std::filesystem::remove(tailTpl);
  Run(false, false);
  // One box for each template, the title's first.
  ASSERT_EQ(texts->boxes.size(), 2u);
  EXPECT_EQ(texts->boxes[0].prompt, "<Norv.ca.tekvar.mdlfuncs.05763>(" + titleTpl + ")");
  EXPECT_EQ(texts->boxes[1].prompt, "<Norv.ca.tekvar.mdlfuncs.05763>(" + tailTpl + ")");
  EXPECT_EQ(texts->boxes[0].flags, 48);
  EXPECT_TRUE(printer.Called("TemplateMode 0"));
  EXPECT_FALSE(printer.Called("TemplateMode 1"));
  EXPECT_TRUE(printer.CalledExactly("Print"));
  EXPECT_EQ(Rows("RepTitle"), 0);
  EXPECT_EQ(Rows("RepTail"), 0);
}

TEST_F(GridPrintTest, PreviewReturnsItsResult) {
  printer.answers["PreviewResult"] = 42;
  EXPECT_EQ(Run(true, false), 42);
  EXPECT_TRUE(printer.Called("Preview 77"));
  EXPECT_FALSE(printer.CalledExactly("Print"));
}

TEST_F(GridPrintTest, ExportDeclaresTheVisibleColumns) {
  // Indexed by grid column: entry 3 belongs to the column exported as number 2, and "d" turns its
  // 10 into a 7.
  std::vector<Variant> kinds(4);
  kinds[3] = Variant("d");
  EXPECT_EQ(Run(true, true, &kinds), 0);  // export wins over preview
  EXPECT_FALSE(printer.Called("Preview"));
  auto exports = printer.Exports();
  // The line numbered -1 opens the list with the count of visible columns, 3, and -2 closes it.
  // With two header rows the lower text comes first, equal texts appear once and parentheses are
  // dropped.
  std::vector<std::string> expected = {
      "ExportColumn -1,,0,3",       "ExportColumn 0,元金额,10,125", "ExportColumn 1,数量,10,125",
      "ExportColumn 2,备注一,7,125", "ExportColumn -2,,0,0"};
  EXPECT_EQ(exports, expected);
  EXPECT_TRUE(texts->boxes.empty());
  // One fixed row: the header as it is, parentheses kept.
  printer.calls.clear();
  form.grid.SetFixedRows(1);
  Run(false, true);
  // Index 3 is the third visible column, as the opening line takes index 0. Without `kinds` it is
  // declared with 10 again.
  EXPECT_EQ(printer.Exports()[3], "ExportColumn 2,备注(一),10,125");
  // A refused declaration ends the run with one message.
  printer.calls.clear();
  printer.answers["ExportColumn"] = 7;
  EXPECT_EQ(Run(false, true), 7);
  // The opening line was refused, so no column followed it.
  EXPECT_EQ(printer.Exports().size(), 1u);
  EXPECT_EQ(texts->boxes.back().prompt, "<Norv.ca.tekvar.mdlfuncs.05776>");
}

}  // namespace
