#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/suite/excelimport.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "support/spawn.h"
#include "support/xlsxparts.h"

namespace suite_test {
namespace {

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FrmVo : public ui::Form {
 public:
  FrmVo() : ui::Form("frmvodel") {
    SGD1.SetCols(4);
    SGD1.SetRows(4);
    SGD1.SetFixedRows(1);
    const char* cells[4][4] = {{"序号", "凭证号", "金额", "隐藏"},
                               {"1", "V1", "1,234.50", "x"},
                               {"2", "V2", "10.00", "y"},
                               {"3", "V3", "7.00", "z"}};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) SGD1.SetTextMatrix(r, c, cells[r][c]);
    SGD1.SetColWidth(3, 0);
    SGD1.SetRowHeight(3, 0);
  }
  ui::FlexGrid SGD1{this, "SGD1"};
  ui::Label lbTitle{this, "lbTitle"};
};

class OutputTest : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    auto o = Options("cost");
    o.outputDir = dir_ / "out";
    s_ = suite::Wire(o);
    suite::ClearPrintJobs();
  }
  suite::StandIns s_;
  FrmVo form_;
};

TEST_F(OutputTest, ReportPrinterPrintsPreviewsAndExports) {
  auto rt = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
  ASSERT_FALSE(rt->PrinterName().empty());
  // The scratch tables framing the grid.
  const auto scratchFile = (dir_ / "pl_CO_KITOCATemp.mdb").string();
  auto scratch = db::ScratchDatabase::Create(scratchFile);
  scratch->Execute("create table RepTitle (FIELD0 memo, FIELD1 memo)");
  scratch->Execute("create table RepTail (FIELD0 memo, FIELD1 memo)");
  scratch->Execute("insert into RepTitle values ('凭证列表', '')");
  scratch->Execute("insert into RepTail values ('制表人：成本会计', '')");
  rt->DatabaseName = scratchFile;
  rt->TemplateMode = 1;
  rt->TitleTable = "RepTitle";
  rt->TailTable = "RepTail";
  rt->Grid = &form_.SGD1;
  EXPECT_EQ(rt->Print(), 0);
  rt->Preview(0);
  EXPECT_EQ(rt->PreviewResult(), 0);
  auto& jobs = suite::PrintJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].kind, "print");
  EXPECT_EQ(jobs[1].kind, "preview");
  EXPECT_EQ(jobs[0].rows, 2);  // the hidden row is left out
  const std::string text = Read(jobs[0].file);
  EXPECT_EQ(text.rfind("凭证列表\n", 0), 0u);
  EXPECT_NE(text.find("V2"), std::string::npos);
  EXPECT_EQ(text.find("V3"), std::string::npos);
  EXPECT_EQ(text.find("隐藏"), std::string::npos);
  EXPECT_NE(text.find("制表人：成本会计"), std::string::npos);

  // Export: the file the script names, numbers of number columns without separators.
  const auto csv = dir_ / "exp" / "vouchers.csv";
  ui::Interactions().Queue(ui::Scripted{"savefile", "ReportPrinter", com::Variant(csv.string()), {}});
  EXPECT_EQ(rt->ExportColumn(-1, "", 0, 3), 0);
  EXPECT_EQ(rt->ExportColumn(0, "序号", 10, 125), 0);
  EXPECT_EQ(rt->ExportColumn(1, "凭证号", 10, 125), 0);
  EXPECT_EQ(rt->ExportColumn(2, "金额", 7, 125), 0);
  EXPECT_EQ(rt->ExportColumn(-2, "", 0, 0), 0);
  EXPECT_EQ(Read(csv), "\xEF\xBB\xBF序号,凭证号,金额\r\n1,V1,1234.50\r\n2,V2,10.00\r\n");
  // Cancelled (unscripted): nothing written, an accepted code, flagged.
  EXPECT_EQ(rt->ExportColumn(-1, "", 0, 3), 1003);
  EXPECT_EQ(rt->ExportColumn(0, "x", 10, 125), 1003);
  EXPECT_EQ(ui::Interactions().Unscripted().size(), 1u);
}

TEST_F(OutputTest, NoPrinterAndPageSetup) {
  auto o = Options("cost");
  o.printerName = "";
  auto s = suite::Wire(o);
  auto rt = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
  EXPECT_EQ(rt->PrinterName(), "");
  std::string t;
  // Mode 1 asks: the control takes the choice and hands it back.
  long a = 1, b = 0;
  auto d = com::NewDictionary();
  d->Add(com::Variant("paper"), com::Variant(256));
  d->Add(com::Variant("orientation"), com::Variant(1));
  d->Add(com::Variant("width"), com::Variant(2100));
  d->Add(com::Variant("height"), com::Variant(1400));
  ui::Interactions().Queue(ui::Scripted{"pagesetup", "", com::Variant(std::static_pointer_cast<com::Object>(d)), {}});
  const long r = rt->PageSetup(a, b, t);
  EXPECT_EQ(r % 65536, 256);
  EXPECT_EQ(r / 65536, 1);
  EXPECT_EQ(a, 2100);
  EXPECT_EQ(b, 1400);
  EXPECT_EQ(rt->PaperSize, 256);
  EXPECT_EQ(rt->Orientation, 1);
  // Mode 0 reads the settings without a window, nothing queued, nothing recorded; the size comes
  // back height first, as a stored row then keeps it width first.
  const size_t asked = ui::Interactions().Records().size();
  a = 0, b = 0;
  EXPECT_EQ(rt->PageSetup(a, b, t), 256 + 65536);
  EXPECT_EQ(a, 1400);
  EXPECT_EQ(b, 2100);
  EXPECT_EQ(ui::Interactions().Records().size(), asked);
  // A paper code given as the script's text; the orientation stays.
  a = 1;
  ui::Interactions().Queue(ui::Scripted{"pagesetup", "", com::Variant("9"), {}});
  EXPECT_EQ(rt->PageSetup(a, b, t), 9 + 65536);
  EXPECT_EQ(rt->PaperSize, 9);
  // Unscripted, cancelled or no paper: nothing chosen, the control unchanged.
  a = 1;
  EXPECT_EQ(rt->PageSetup(a, b, t), 0);
  a = 1;
  ui::Interactions().Queue(ui::Scripted{"pagesetup", "", com::Variant(false), {}});
  EXPECT_EQ(rt->PageSetup(a, b, t), 0);
  EXPECT_EQ(rt->PaperSize, 9);
  EXPECT_EQ(rt->Orientation, 1);
  long m[4];
  rt->SetMargins(1, 2, 3, 4);
  rt->GetMargins(m[0], m[1], m[2], m[3]);
  EXPECT_EQ(m[3], 4);
}

TEST_F(OutputTest, XmlPrintControlFromTheGridPrintComponents) {
  auto& sv = iface::Services();
  auto reader = iface::Make(sv.printGridReader, "PrintGridReader");
  auto style = iface::Make(sv.printStyleBuilder, "PrintStyleBuilder");
  auto table = iface::Make(sv.printTableBuilder, "PrintTableBuilder");
  auto data = iface::Make(sv.printDataXml, "PrintDataXml");
  auto ctl = iface::Make(sv.printControl, "PrintControl");
  auto& g = form_.SGD1;
  const long n = reader->ColumnCount(g);
  ctl->EnableSave = true;
  EXPECT_FALSE(style->LoadStyle((dir_ / "no-style.xml").string()));
  style->NewStyle(0);
  table->SetTitle("委外加工费");
  style->PlaceGrid("0,250", reader->GridFormat(g), true);
  table->AddHeaderRow(reader->RowTexts(g, 0), n);
  for (int r = 1; r < g.Rows(); ++r)
    if (g.RowHeight(r) != 0) table->AddRow(reader->RowTexts(g, r), n);
  style->SetColumnFormat(reader->ColumnFormat(g), 0);
  table->AddTextItems({"莫尔凡", "成本会计", "2026.03.15"}, {"单位", "制表人", "打印日期"}, 3);
  style->AddTextItems({"单位", "制表人", "打印日期"}, {"0,0", "700,0", "1350,0"}, {"500", "500", "375"}, 3);
  style->CompleteDefault();
  data->SetTable(table);
  style->Finish();
  EXPECT_NE(style->StyleXml().find("pos=\"1350,0\""), std::string::npos);
  EXPECT_NE(ctl->SetDataStyleXML("<broken", false, style->StyleXml(), false, "Default"), 0);
  ASSERT_EQ(ctl->SetDataStyleXML(data->DataXml(), false, style->StyleXml(), false, "Default"), 0);
  EXPECT_EQ(ctl->Preview(), 0);
  const std::string text = Read(suite::PrintJobs().back().file);
  EXPECT_NE(text.find("单位：莫尔凡"), std::string::npos);
  EXPECT_NE(text.find("V2"), std::string::npos);
  EXPECT_EQ(text.find("V3"), std::string::npos);

  const auto csv = dir_ / "grid.csv";
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintControl", com::Variant(csv.string()), {}});
  EXPECT_EQ(ctl->ExportToFile(0, "10", "255", "序号,凭证号,金额,", ""), 0);
  EXPECT_EQ(Read(csv), "\xEF\xBB\xBF序号,凭证号,金额\r\n1,V1,\"1,234.50\"\r\n2,V2,10.00\r\n");
  suite::QueueCancel("savefile", "PrintControl");
  EXPECT_EQ(ctl->ExportToFile(0, "10", "255", "序号,", ""), 3999);
  EXPECT_EQ(reader->ErrorText(7).empty(), false);
}

// The name answered decides the file's format; a file never holds another format than its name
// says.
TEST(ExportFileFor, TheExtensionDecidesTheFormat) {
  const auto& table = suite::TableFormats();
  const std::vector<std::string> text{"txt"};
  struct Case {
    std::string answered;
    const std::vector<std::string>* formats;
    std::string path, format;
  } cases[] = {
      {"/out/a.csv", &table, "/out/a.csv", "csv"},
      {"/out/a.XLSX", &table, "/out/a.XLSX", "xlsx"},
      {"/out/a", &table, "/out/a.csv", "csv"},
      {"/out/a.xls", &table, "/out/a.xlsx", "xlsx"},
      {"/out/a.Xls", &table, "/out/a.xlsx", "xlsx"},
      {"/out/a.txt", &table, "/out/a.txt.csv", "csv"},
      {"/out/v1.2", &table, "/out/v1.2.csv", "csv"},
      {"/out/.hidden", &table, "/out/.hidden.csv", "csv"},
      {"/out/s.txt", &text, "/out/s.txt", "txt"},
      {"/out/s.xls", &text, "/out/s.xls.txt", "txt"},
  };
  for (const auto& c : cases) {
    const auto f = suite::ExportFileFor(c.answered, *c.formats);
    EXPECT_EQ(f.path.string(), c.path) << c.answered;
    EXPECT_EQ(f.format, c.format) << c.answered;
  }
  EXPECT_EQ(suite::MediaType("a.xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(suite::MediaType("a.CSV"), "text/csv; charset=utf-8");
  EXPECT_EQ(suite::MediaType("a.txt"), "text/plain; charset=utf-8");
  EXPECT_EQ(suite::MediaType("a.bin"), "application/octet-stream");
}

// A workbook read back holds the grid's cells: texts as texts, a number as the number shown (its
// separators and decimals kept in the cell's format), a code with leading zeros as text.
TEST_F(OutputTest, AnExportToXlsxOpensWithTheGridsValues) {
  auto& g = form_.SGD1;
  g.SetTextMatrix(2, 1, "007");
  g.SetTextMatrix(1, 0, "-12,345,678.125");
  g.SetTextMatrix(2, 0, "1,23");
  // What a reader gives back for each exported cell: the text, or the number's shortest form.
  auto expected = [](const std::string& text) {
    static const std::map<std::string, std::string> numbers = {
        {"-12,345,678.125", "-12345678.125"}, {"1,234.50", "1234.5"}, {"10.00", "10"}, {"1234.50", "1234.5"}};
    auto n = numbers.find(text);
    return n == numbers.end() ? std::pair{text, false} : std::pair{n->second, true};
  };
  auto same = [&](const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows) {
    const auto book = suite::ReadWorkbook(file.string());
    ASSERT_EQ(book.size(), 1u);
    ASSERT_EQ(book[0].rows.size(), rows.size()) << file;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const auto* cell = book[0].Cell(r, c);
        ASSERT_TRUE(cell) << r << "," << c;
        const auto [text, number] = r == 0 ? std::pair{rows[r][c], false} : expected(rows[r][c]);
        EXPECT_EQ(cell->text, text) << r << "," << c;
        EXPECT_EQ(cell->number, number) << r << "," << c << " " << rows[r][c];
      }
  };

  // The print service's export: the visible grid, its fixed row as the header.
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("凭证[列表]");
  ps->Init(nullptr, &form_.lbTitle, &g, com::Variant(), com::Variant());
  ps->SetFormName("frmvodel");
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant((dir_ / "grid.xlsx").string()), {}});
  ASSERT_EQ(ps->Output(), 0);
  same(dir_ / "grid.xlsx", suite::GridTable(g));
  EXPECT_EQ(suite::GridTable(g)[1][0], "-12,345,678.125");

  // The report printer's export asked for as .xls: a workbook named .xlsx, no .xls written.
  auto rt = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
  rt->Grid = &g;
  ui::Interactions().Queue(ui::Scripted{"savefile", "ReportPrinter", com::Variant((dir_ / "list.xls").string()), {}});
  ASSERT_EQ(rt->ExportColumn(-1, "", 0, 3), 0);
  rt->ExportColumn(0, "序号", 10, 125);
  rt->ExportColumn(1, "凭证号", 10, 125);
  rt->ExportColumn(2, "金额", 7, 125);
  ASSERT_EQ(rt->ExportColumn(-2, "", 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "list.xls"));
  EXPECT_EQ(suite::PrintJobs().back().file, dir_ / "list.xlsx");
  same(dir_ / "list.xlsx", {{"序号", "凭证号", "金额"}, {"-12,345,678.125", "V1", "1234.50"}, {"1,23", "007", "10.00"}});

  // A file that cannot be written (its folder is a file) is an error, not a success, said in words.
  std::ofstream(dir_ / "plain") << "a file";
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant((dir_ / "plain" / "taken.xlsx").string()), {}});
  try {
    ps->Output();
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 75);
    EXPECT_EQ(e.Description(), (dir_ / "plain" / "taken.xlsx").string() +
                                   " 没有保存：路径中应为文件夹的位置是一个文件。该名称下没有写入任何内容；排除原因后请重新保存。");
  }
}

// As a desktop program's save window: a file that exists is replaced only after a Yes to the
// question that names it (for ".xls" the workbook ".xlsx" the export would write); No, and a
// question nobody answers, keep the file and offer the window again, whose next answer decides.
TEST_F(OutputTest, AnExportOverAnExistingFileAsksFirst) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("凭证列表");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  ps->SetFormName("frmvodel");
  const std::string kept = "kept by the user";
  const struct {
    const char* given;     // the name answered, relative names in the company's output folder
    const char* existing;  // the file there before ("" none)
    std::vector<int> answers;  // to the question, in order; 0: nobody answers
    const char* second;        // the window's next answer after a No ("" none)
    const char* asked;         // the file the question names ("" no question)
    const char* written;       // the file written ("" none)
    long result;
  } cases[] = {
      {"a.csv", "a.csv", {6}, "", "a.csv", "a.csv", 0},
      {"a.csv", "a.csv", {7}, "", "a.csv", "", 3999},
      {"a.csv", "a.csv", {0}, "", "a.csv", "", 3999},
      {"a.csv", "a.csv", {7}, "b.csv", "a.csv", "b.csv", 0},
      {"a.csv", "a.csv", {7, 6}, "a.csv", "a.csv", "a.csv", 0},
      {"a.xls", "a.xlsx", {7}, "", "a.xlsx", "", 3999},
      {"a.xls", "a.xlsx", {6}, "", "a.xlsx", "a.xlsx", 0},
      {"a.xls", "a.xls", {}, "", "", "a.xlsx", 0},
      {"a", "a.csv", {7}, "", "a.csv", "", 3999},
      {"a.csv", "", {}, "", "", "a.csv", 0},
  };
  const auto folder = dir_ / "out";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.given) + " over " + c.existing);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (*c.existing) std::ofstream(folder / c.existing) << kept;
    ui::Interactions().Reset();
    ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant(c.given), {}});
    if (*c.second) ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant(c.second), {}});
    for (int a : c.answers)
      if (a) ui::Interactions().QueueAnswer(a);
    EXPECT_EQ(ps->Output(), c.result);
    std::vector<std::string> asked;
    for (const auto& box : ui::Interactions().MessageBoxes()) {
      EXPECT_EQ(box.flags, 4 + 48 + 256);  // Yes and No, No the default
      EXPECT_EQ(box.target, "凭证列表");      // titled as the report, not by the form's name
      asked.push_back(box.prompt);
    }
    const std::string question = (folder / c.asked).string() + " 已存在。要替换它吗？";
    EXPECT_EQ(asked, *c.asked ? std::vector<std::string>(c.answers.size(), question) : std::vector<std::string>{});
    // The file kept is as it was; the one written holds the grid.
    if (*c.existing && c.existing != std::string(c.written)) {
      EXPECT_EQ(Read(folder / c.existing), kept);
    }
    if (*c.written) {
      const auto written = folder / c.written;
      const std::string cell =
          written.extension() == ".xlsx" ? suite::ReadWorkbook(written.string())[0].Cell(1, 1)->text : Read(written);
      EXPECT_NE(cell.find("V1"), std::string::npos) << written;
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_EQ(files, (*c.existing ? 1u : 0u) + (*c.written && c.written != std::string(c.existing) ? 1u : 0u));
  }
}

// A save name is a plain file name of the company's output folder (or a full path, as a desktop
// window gives it). A name with a folder, a control character, a NUL or a byte that is no text,
// and a name that is a link planted in the folder, is
// refused with a box that says which of these it is and what to type (the name shown, its control
// characters as \xNN), and the window is offered again: nothing is written outside the folder, nor
// under a name cut at a NUL, and the job is not listed.
TEST_F(OutputTest, ASaveNameIsAPlainFileOfTheOutputFolder) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("凭证列表");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  ps->SetFormName("frmvodel");
  const auto folder = dir_ / "out";
  const auto outside = dir_ / "outside";
  const std::string badName = "不是输出可以保存的文件名。请只输入文件名，不带文件夹";
  const std::string badChar = "含有控制字符或不是文字的字节（显示为 \\xNN），文件名不能含有这些字符";
  const std::string link = "是指向别处的链接，不是输出文件夹中的文件，没有写入任何内容。请输入另一个文件名。";
  const struct {
    std::string given;
    std::string shown;  // the name as the box shows it
    const std::string& refusal;
  } cases[] = {
      {std::string("nul\0.csv", 8), "nul\\x00.csv", badChar},
      {std::string("\0", 1), "\\x00", badChar},
      {"a\x01" "b.csv", "a\\x01b.csv", badChar},
      {"a\tb.csv", "a\\x09b.csv", badChar},
      {"a\nb.csv", "a\\x0Ab.csv", badChar},
      {"a\x7f" "b.csv", "a\\x7Fb.csv", badChar},
      {"a\xc2\x85" "b.csv", "a\\xC2\\x85b.csv", badChar},
      {"a\xff" "b.csv", "a\\xFFb.csv", badChar},
      {"../x.csv", "../x.csv", badName},
      {"a/b.csv", "a/b.csv", badName},
      {"a\\b.csv", "a\\b.csv", badName},
      {"..", "..", badName},
      {(outside / "a\x01.csv").string(), (outside / "a\\x01.csv").string(), badChar},
      {"planted.csv", (folder / "planted.csv").string(), link},
      {"dangling.csv", (folder / "dangling.csv").string(), link},
      {"planted.xls", (folder / "planted.xlsx").string(), link},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(outside);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "kept.csv") << "kept";
    std::filesystem::create_symlink(outside / "kept.csv", folder / "planted.csv");
    std::filesystem::create_symlink(outside / "kept.csv", folder / "planted.xlsx");
    std::filesystem::create_symlink(outside / "new.csv", folder / "dangling.csv");
    suite::ClearPrintJobs();
    ui::Interactions().Reset();
    ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant(c.given), {}});
    EXPECT_EQ(ps->Output(), 3999);
    const auto boxes = ui::Interactions().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].prompt.find(c.shown + (&c.refusal == &link ? " " : "”") + c.refusal), std::string::npos)
        << boxes[0].prompt;
    EXPECT_EQ(boxes[0].target, "凭证列表");
    EXPECT_EQ(boxes[0].flags, 48);
    // The window was offered again (nobody answered it, nor the box, this time).
    ASSERT_EQ(ui::Interactions().Unscripted().size(), 2u);
    EXPECT_EQ(ui::Interactions().Unscripted()[1].kind, "savefile");
    EXPECT_TRUE(suite::PrintJobs().empty());
    // Outside as it was; in the folder nothing but the links.
    EXPECT_EQ(Read(outside / "kept.csv"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), std::filesystem::directory_iterator()), 1);
    size_t folderFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) folderFiles += !e.is_symlink();
    EXPECT_EQ(folderFiles, 0u);
  }
  // A refused name, then a plain one: the export is written there.
  ui::Interactions().Reset();
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant("a/b.csv"), {}});
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant("b.csv"), {}});
  EXPECT_EQ(ps->Output(), 0);
  EXPECT_NE(Read(folder / "b.csv").find("V1"), std::string::npos);
  EXPECT_EQ(ui::Interactions().MessageBoxes().size(), 1u);
}

// What stands in the output folder under the name answered and is no regular file (a pipe nobody
// reads, a folder), and a name longer than a file name can be (the extension the export adds
// counts), is refused with a box that says what it is, without opening it: the save never blocks
// on a pipe. A file replaced after Yes is a new file under the name: a hard link to it from
// outside the folder keeps what it held.
TEST_F(OutputTest, WhatStandsInTheWayIsRefusedAndAReplacedFileIsANewOne) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("凭证列表");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  const auto folder = dir_ / "out";
  const std::string name256 = std::string(252, 'a') + ".csv";
  const struct {
    const char* what;
    std::string given;
    std::function<void(const std::filesystem::path&)> plant;  // makes what stands under the name
    std::string says;                                          // in the box, "" for the question
  } cases[] = {
      {"a pipe", "pipe.csv", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       (folder / "pipe.csv").string() + " 不是普通文件，而是管道、设备或套接字；没有向它写入任何内容。请输入另一个文件名。"},
      {"a folder", "sub.csv", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "x"); },
       (folder / "sub.csv").string() + " 是文件夹，不是文件；没有写入任何内容。请输入另一个文件名。"},
      {"256 bytes", name256, nullptr,
       "文件名 " + name256 + " 太长：文件名最多 255 个字节（一个汉字占三个字节），这个名称有 256 个"},
      {"300 bytes", std::string(296, 'b') + ".csv", nullptr, "这个名称有 300 个"},
      {"252 bytes and the extension added", std::string(252, 'c'), nullptr, "这个名称有 256 个"},
      {"100 Chinese characters", [] { std::string s; for (int i = 0; i < 100; ++i) s += "成"; return s + ".csv"; }(),
       nullptr, "这个名称有 304 个"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto target = folder / c.given;
    if (c.plant) c.plant(target);
    ui::Interactions().Reset();
    ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant(c.given), {}});
    ui::Interactions().QueueAnswer(6);  // Yes, should it be asked whether to replace
    // A save that blocks on the pipe is let go by a reader, so that the test fails instead of hanging.
    auto saved = std::async(std::launch::async, [&] { return ps->Output(); });
    if (saved.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
      saved.wait();
      if (reader >= 0) ::close(reader);
      ADD_FAILURE() << "the save blocked on " << target;
    }
    EXPECT_EQ(saved.get(), 3999);
    const auto boxes = ui::Interactions().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].prompt.find(c.says), std::string::npos) << boxes[0].prompt;
    EXPECT_EQ(boxes[0].flags, 48);
    // The window was offered again; nothing was written, what stood there stands.
    ASSERT_EQ(ui::Interactions().Unscripted().size(), 2u);
    EXPECT_EQ(ui::Interactions().Unscripted()[1].kind, "savefile");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);
    if (c.plant) {
      EXPECT_FALSE(std::filesystem::is_regular_file(target));
    }
  }

  // Replaced after Yes: the name holds the export, a new file; the old one, linked from outside,
  // is as it was.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto outside = dir_ / "outside.csv";
  std::ofstream(outside) << "kept";
  std::filesystem::create_hard_link(outside, folder / "linked.csv");
  ui::Interactions().Reset();
  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant("linked.csv"), {}});
  ui::Interactions().QueueAnswer(6);
  EXPECT_EQ(ps->Output(), 0);
  ASSERT_EQ(ui::Interactions().MessageBoxes().size(), 1u);
  EXPECT_NE(ui::Interactions().MessageBoxes()[0].prompt.find("已存在。要替换它吗？"), std::string::npos);
  EXPECT_EQ(Read(outside), "kept");
  EXPECT_EQ(std::filesystem::hard_link_count(outside), 1u);
  EXPECT_NE(Read(folder / "linked.csv").find("V1"), std::string::npos);
  // No scratch file of the save is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// The output folder, when it is a link, is written in only where it leads inside the company's
// folder: a link to elsewhere is refused, for an export (a box that says so, the window not offered
// again: no name would help) and for a print (error 75 with the same words); nothing is written
// where it points.
TEST_F(OutputTest, AnOutputFolderThatLinksOutsideTheCompanyIsRefused) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("凭证列表");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  const auto folder = dir_ / "out";
  const auto elsewhere = dir_.parent_path() / (dir_.filename().string() + "-elsewhere");
  const auto inside = dir_ / "kept-output";
  const struct {
    const char* what;
    std::filesystem::path to;
    bool written;
  } cases[] = {{"outside", elsewhere, false}, {"inside the company", inside, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(c.to);
    std::filesystem::create_directories(c.to);
    std::filesystem::create_directory_symlink(c.to, folder);
    ui::Interactions().Reset();
    suite::ClearPrintJobs();
    ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant("a.csv"), {}});
    EXPECT_EQ(ps->Output(), c.written ? 0 : 3999);
    if (c.written) {
      EXPECT_NE(Read(c.to / "a.csv").find("V1"), std::string::npos);
      EXPECT_EQ(ps->Print(), 0);
      EXPECT_EQ(suite::PrintJobs().size(), 2u);
    } else {
      const std::string says = "输出文件夹 " + folder.string() + " 是指向 " + std::filesystem::canonical(c.to).string() +
                               " 的链接，在公司文件夹 " + dir_.string() + " 之外；没有写入任何内容。";
      const auto boxes = ui::Interactions().MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].prompt.find(says), std::string::npos) << boxes[0].prompt;
      // The box alone went unanswered: the window was not offered again.
      ASSERT_EQ(ui::Interactions().Unscripted().size(), 1u);
      EXPECT_NE(ui::Interactions().Unscripted()[0].kind, "savefile");
      try {
        ps->Print();
        ADD_FAILURE() << "printed through the link";
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_NE(std::string(e.Description()).find(says), std::string::npos) << e.Description();
      }
      EXPECT_TRUE(std::filesystem::is_empty(c.to));
      EXPECT_TRUE(suite::PrintJobs().empty());
    }
    std::filesystem::remove(folder);
    std::filesystem::remove_all(c.to);
  }
}

// The scratch files of the output folder, by name.
std::vector<std::string> ScratchFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(".morvane-save-", 0) == 0) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Another program swaps the company's output folder with a link to a folder elsewhere, again and
// again, while 400 prints and exports run: each save writes into the company's own folder, or is
// refused in words because the output folder was that link when the save opened it. Nothing lands
// elsewhere, no scratch file is left, and no save fails for any other reason.
TEST_F(OutputTest, AnOutputFolderSwappedWithALinkDuringSavesNeverRedirectsOne) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("凭证列表");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  const auto folder = dir_ / "out";
  const auto swapped = dir_ / "out-swap";
  const auto elsewhere = dir_.parent_path() / (dir_.filename().string() + "-elsewhere");
  std::filesystem::remove_all(elsewhere);
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, swapped);
  const std::string refusal = "输出文件夹 " + folder.string() + " 是指向 " + std::filesystem::canonical(elsewhere).string() +
                              " 的链接，在公司文件夹 " + dir_.string() + " 之外；没有写入任何内容。";
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop)
      if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } join{stop, swapper};
  std::vector<std::string> written;
  int refused = 0;
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    ui::Interactions().Reset();
    suite::ClearPrintJobs();
    if (i % 2) {
      const std::string name = "e" + std::to_string(i) + ".csv";
      ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant(name), {}});
      if (ps->Output() == 0) {
        written.push_back(name);
        continue;
      }
      const auto boxes = ui::Interactions().MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].prompt.find(refusal), std::string::npos) << boxes[0].prompt;
      ++refused;
      continue;
    }
    try {
      ps->Print();
      ASSERT_EQ(suite::PrintJobs().size(), 1u);
      written.push_back(suite::PrintJobs()[0].file.filename().string());
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 75);
      EXPECT_NE(e.Description().find(refusal), std::string::npos) << e.Description();
      ++refused;
    }
  }
  stop = true;
  swapper.join();
  // The company's folder under its own name again.
  if (std::filesystem::is_symlink(folder)) {
    ASSERT_EQ(::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE), 0);
  }
  EXPECT_GT(swaps.load(), 100);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(written.size() + static_cast<size_t>(refused), 400u);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  for (const auto& name : written) EXPECT_NE(Read(folder / name).find("V1"), std::string::npos) << name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            static_cast<long>(written.size()));
  std::filesystem::remove_all(elsewhere);
}

// A save writes its file under a scratch name that carries its computer and process. A save leaves
// the scratch file of a save still running in another process alone (here stopped in the middle of
// its write), and removes it once that process has ended (killed there); scratch files whose
// process it cannot tell (another computer's, or a name without a process) it never touches.
TEST_F(OutputTest, ASaveRemovesTheScratchFilesOfEndedSavesOnly) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  const auto folder = dir_ / "out";
  std::filesystem::create_directories(folder);
  std::vector<std::vector<std::string>> rows(200000, std::vector<std::string>{"凭证", "结转本期发生人工费用", "1,234.50"});
  suite::ExportFile big;
  big.path = folder / "big.csv";
  big.format = "csv";
  const pid_t child = ::fork();
  if (child == 0) {
    for (;;) {
      try {
        suite::WriteTable(big, rows, 1);
      } catch (...) {
      }
    }
  }
  ASSERT_GT(child, 0);
  struct Reap {
    pid_t pid;
    ~Reap() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reap{child};
  const std::string mark = "-" + std::to_string(child) + "-";
  auto childScratch = [&] {
    for (const auto& name : ScratchFiles(folder))
      if (name.find(mark) != std::string::npos) return name;
    return std::string();
  };
  // Stopped while its scratch file is there: watched while it runs, then stopped and looked at again,
  // since on a loaded machine the child may get little time between two looks.
  std::string running;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (running.empty() && std::chrono::steady_clock::now() < deadline) {
    if (childScratch().empty()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    ASSERT_TRUE(spawn::Stop(child));
    running = childScratch();
    if (running.empty()) ::kill(child, SIGCONT);
  }
  ASSERT_FALSE(running.empty());
  const std::string older = ".morvane-save-a1b2c3", elsewhere = ".morvane-save-00000000-" + std::to_string(child) + "-00000000-abcdef";
  std::ofstream(folder / older) << "x";
  std::ofstream(folder / elsewhere) << "x";
  std::vector<std::string> kept{older, elsewhere};
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> keptAndRunning = kept;
  keptAndRunning.push_back(running);
  std::sort(keptAndRunning.begin(), keptAndRunning.end());
  ASSERT_EQ(ps->Print(), 0);
  EXPECT_EQ(ScratchFiles(folder), keptAndRunning);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  reap.pid = -1;
  ASSERT_EQ(ps->Print(), 0);
  EXPECT_EQ(ScratchFiles(folder), kept);
}

// A file that cannot be written is said in words, with why, and leaves no scratch file: here a
// limit on the size of the files this process may write.
TEST_F(OutputTest, AFileThatCannotBeWrittenIsSaidInWordsAndLeavesNothing) {
  const auto folder = dir_ / "out";
  std::filesystem::create_directories(folder);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string said = "written";
    try {
      suite::ExportFile big;
      big.path = folder / "big.csv";
      big.format = "csv";
      suite::WriteTable(big, std::vector<std::vector<std::string>>(1000, {"结转本期发生人工费用"}), 1);
    } catch (const com::Error& e) {
      said = std::to_string(e.Number()) + " " + e.Description();
    }
    const ssize_t n = ::write(pipe[1], said.data(), said.size());
    ::_exit(n == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(said, "75 " + (folder / "big.csv").string() +
                      " 没有保存：文件超出了本程序可以写入的大小。该名称下没有写入任何内容；排除原因后请重新保存。");
  EXPECT_FALSE(std::filesystem::exists(folder / "big.csv"));
  EXPECT_EQ(ScratchFiles(folder), std::vector<std::string>{});
}


// A text goes into a file as a spreadsheet program can read it: the CSV starts with the byte-order
// mark that tells it UTF-8 (else the Chinese headings are read in the system's code page), and
// neither file holds a control character (U+FFFD stands where one was, as in the workbook's XML)
// nor a byte that is no UTF-8 (U+FFFD for it too; the store keeps none, an older one may).
TEST_F(OutputTest, ExportedTextIsWhatTheFileCanHold) {
  auto& g = form_.SGD1;
  g.SetTextMatrix(1, 1, "摘\x01要");
  g.SetTextMatrix(2, 1, "a\tb\x1F" "c\xFF");
  g.SetTextMatrix(0, 2, "金额\x02");
  form_.lbTitle.SetCaption("凭证\x07列表");
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  ps->Init(nullptr, &form_.lbTitle, &g, com::Variant(), com::Variant());
  ps->SetFormName("frmvodel");
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD

  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant((dir_ / "lines.xlsx").string()), {}});
  ASSERT_EQ(ps->Output(), 0);
  EXPECT_EQ(books::XmlFaults((dir_ / "lines.xlsx").string()), std::vector<std::string>{});
  const auto book = suite::ReadWorkbook((dir_ / "lines.xlsx").string());
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].name, "凭证列表");
  ASSERT_TRUE(book[0].Cell(2, 1));
  EXPECT_EQ(book[0].Cell(0, 2)->text, "金额" + r);
  EXPECT_EQ(book[0].Cell(1, 1)->text, "摘" + r + "要");
  EXPECT_EQ(book[0].Cell(2, 1)->text, "a\tb" + r + "c" + r);

  ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant((dir_ / "lines.csv").string()), {}});
  ASSERT_EQ(ps->Output(), 0);
  EXPECT_EQ(Read(dir_ / "lines.csv"),
            "\xEF\xBB\xBF序号,凭证号,金额" + r + "\r\n1,摘" + r + "要,\"1,234.50\"\r\n2,a\tb" + r + "c" + r + ",10.00\r\n");
}

// A CSV cell is read by a spreadsheet program as the workbook holds it: a number shown as the grid
// shows it stays a number, negative or grouped; any other text is read as that text, never as a
// formula, a number or a date (a leading apostrophe, which the program takes as "text"); what a
// workbook cannot hold is replaced as there.
TEST_F(OutputTest, ACsvCellIsReadAsTheTextOrNumberItIs) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string cell, written;
  } cases[] = {
      {"-1295.45", "-1295.45"},
      {"1,234.50", "\"1,234.50\""},
      {"-12,345,678.125", "\"-12,345,678.125\""},
      {"510101", "510101"},
      {"0", "0"},
      {"=1+1", "'=1+1"},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1", "'+1"},
      {"-x", "'-x"},
      {"-", "'-"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "\"'\r=1+1\""},
      {"0012", "'0012"},
      {"2026-01-31", "'2026-01-31"},
      {"1.2.3", "'1.2.3"},
      {"12%", "'12%"},
      {"A01", "A01"},
      {"减速机", "减速机"},
      {" =1", " =1"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"a\x01" "b\x1F", "a" + r + "b" + r},
      {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF", "a" + r + "b" + r},
      {"\x02=1+1", r + "=1+1"},
      {"c\xFF", "c" + r},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(suite::CsvCell(c.cell), c.written) << c.cell;
  EXPECT_EQ(suite::CsvLine({"=1+1", "-7", "x"}), "'=1+1,-7,x\r\n");
}

// An export without a title of its own (the voucher list's, the generation's) asks before it
// replaces a file under the question's own title.
TEST_F(OutputTest, AnUntitledExportAsksUnderTheQuestionsTitle) {
  auto rt = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
  rt->Grid = &form_.SGD1;
  const auto file = dir_ / "out" / "list.csv";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "kept";
  ui::Interactions().Reset();
  ui::Interactions().Queue(ui::Scripted{"savefile", "ReportPrinter", com::Variant("list.csv"), {}});
  ui::Interactions().QueueAnswer(7);
  EXPECT_EQ(rt->ExportColumn(-1, "", 0, 3), 1003);
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].target, "确认另存为");
  EXPECT_EQ(boxes[0].prompt, file.string() + " 已存在。要替换它吗？");
  EXPECT_EQ(Read(file), "kept");
}

// A print service's report is named by its title label, else (no caption) by its form: the print
// and export jobs the page lists, and the workbook's sheet.
TEST_F(OutputTest, APrintServicesReportIsNamedByItsTitleElseByItsForm) {
  const struct {
    const char* caption;
    const char* named;
  } cases[] = {{"凭证列表", "凭证列表"}, {"", "frmvodel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    suite::ClearPrintJobs();
    form_.lbTitle.SetCaption(c.caption);
    auto ps = iface::Make(iface::Services().printService, "PrintService");
    ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
    ps->SetFormName("frmvodel");
    ASSERT_EQ(ps->Print(), 0);
    const auto book = dir_ / (std::string(c.named) + ".xlsx");
    ui::Interactions().Queue(ui::Scripted{"savefile", "PrintService", com::Variant(book.string()), {}});
    ASSERT_EQ(ps->Output(), 0);
    const auto& jobs = suite::PrintJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].kind, "print");
    EXPECT_EQ(jobs[0].title, c.named);
    EXPECT_EQ(jobs[1].kind, "export");
    EXPECT_EQ(jobs[1].title, c.named);
    const auto sheets = suite::ReadWorkbook(book.string());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, c.named);
  }
}

TEST_F(OutputTest, PrintServiceReportServiceAndVoucherTemplates) {
  auto ps = iface::Make(iface::Services().printService, "PrintService");
  form_.lbTitle.SetCaption("委外成本表");
  ps->Init(nullptr, &form_.lbTitle, &form_.SGD1, com::Variant(), com::Variant());
  ps->SetFormName("frmReport");
  ps->Prepare();
  ps->UnitCaption = "单位";
  ps->UnitName = "莫尔凡";
  EXPECT_EQ(ps->Print(), 0);
  const std::string text = Read(suite::PrintJobs().back().file);
  EXPECT_EQ(text.rfind("委外成本表\n", 0), 0u);
  EXPECT_NE(text.find("单位莫尔凡"), std::string::npos);
  EXPECT_EQ(ps->Output(), 3999);  // no file named: cancelled

  // The suite's report service is not part of this system: nothing stands in for it, so that no
  // file pretends to be one of its reports.
  EXPECT_FALSE(iface::Services().reportService);

  suite::RegisterStandIns();
  auto server = std::dynamic_pointer_cast<iface::VoucherTemplateServer>(
      com::CreateObject("KITOVoucherServer85.clsVoucherTemplate"));
  ASSERT_TRUE(server);
  auto conn = db::OpenConnection(s_.login->ConnectionString());
  auto tmpl = server->TemplateData(*conn, "CA50", com::Variant(1));
  ASSERT_FALSE(tmpl->EOF_());
  auto fixed = server->FixedData(s_.login->ConnectionString(), com::Variant(1));
  ASSERT_FALSE(fixed->EOF_());
  EXPECT_EQ(fixed->Field("cCardName").ToString(), "单位标准成本结构查询");
  EXPECT_TRUE(server->TemplateData(*conn, "CA50'--", com::Variant(1))->EOF_());

  // Printed, the voucher is the card: each head field after its caption, the body under its
  // columns' captions; no column is named.
  auto vc = iface::Make(iface::Services().voucherControl, "VoucherControl");
  vc->Login(s_.login);
  vc->Prepare();
  vc->SetData("<rows><row cInvCode=\"P01\" cInvName=\"减速机\" fInvStdCost=\"1192.05\"/></rows>");
  vc->SetData("<rows><row cInvCode=\"M01\" BaseQty=\"0.5\" fInvStdCost=\"2.6\"/></rows>");
  vc->PrintSetting = 0;
  vc->PreparePrint();
  EXPECT_EQ(vc->PrintWithTemplate(true, fixed, tmpl), 0);
  const std::string printed = Read(suite::PrintJobs().back().file);
  EXPECT_NE(printed.find("存货编码: P01    存货名称: 减速机"), std::string::npos) << printed;
  EXPECT_NE(printed.find("标准成本: 1,192.05"), std::string::npos) << printed;
  const size_t table = printed.find("子件编码 | 子件名称 | 规格型号 | 基本用量 | 标准成本\n");
  ASSERT_NE(table, std::string::npos) << printed;
  std::vector<std::string> cells;
  std::stringstream row(printed.substr(printed.find('\n', table) + 1));
  for (std::string cell; std::getline(row, cell, '|');) {
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(" \n") + 1);
    cells.push_back(cell);
  }
  EXPECT_EQ(cells, (std::vector<std::string>{"M01", "", "", "0.50", "2.60"})) << printed;
  EXPECT_EQ(printed.find("cInvCode"), std::string::npos) << printed;
  EXPECT_NE(vc->PrintWithTemplate(false, fixed, std::make_shared<iface::RowCursor>()), 0);
}

// The voucher control lays its voucher out as the template does, each caption in the login's
// language, values in the template's formats; a caption the login's language lacks is the one the
// template was designed in, and a field without any caption shows none, never its name.
TEST_F(OutputTest, VoucherCardFollowsTheTemplateInTheLoginsLanguage) {
  struct Case {
    const char* language;
    const char* code;  // the head's first caption
    const char* cost;  // the caption of the unit cost
  };
  const Case cases[] = {
      {"zh-CN", "存货编码", "标准成本"},
      {"zh-TW", "存貨編碼", "標準成本"},
      {"en-US", "Item code", "Standard cost"},
  };
  const std::string head =
      "<rows><row cInvCode=\"F001\" CoVersion=\"202601001\" LLC=\"0\" fInvStdCost=\"12345.6789\" "
      "fLaborStdCost=\"269\"/></rows>";
  const std::string body =
      "<rows><row cInvCode=\"P001\" BaseQty=\"2\" fInvStdCost=\"24\"/><row cInvCode=\"S005\" cInvName=\"端盖\" "
      "BaseQty=\"0.125\" fInvStdCost=\"60.8\"/></rows>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    auto o = Options("cost");
    o.outputDir = dir_ / "out";
    o.language = c.language;
    auto wired = suite::Wire(o);
    auto conn = db::OpenConnection(wired.login->ConnectionString());
    // The version's caption exists in Simplified Chinese alone; the low-level code's in none.
    conn->Execute("delete from vouchertemplateitems_lang where VTI_ID = 4 and clocaleid <> 'zh-CN'");
    conn->Execute("delete from vouchertemplateitems_lang where VTI_ID = 6");
    suite::TemplateServer server;
    auto vc = iface::Make(iface::Services().voucherControl, "VoucherControl");
    vc->Login(wired.login);
    vc->Prepare();
    vc->SetTemplate(server.TemplateData(*conn, "CA50", com::Variant(1)));
    vc->SetData(head);
    vc->SetData(body);
    const iface::VoucherCard card = vc->Card();
    ASSERT_EQ(card.head.size(), 12u);
    EXPECT_EQ(card.head[0].caption, c.code);
    EXPECT_EQ(card.head[0].text, "F001");
    EXPECT_EQ(card.head[3].caption, "成本版本");
    EXPECT_EQ(card.head[3].text, "202601001");
    EXPECT_EQ(card.head[5].caption, "");
    EXPECT_EQ(card.head[5].text, "0");
    EXPECT_EQ(card.head[6].caption, c.cost);
    EXPECT_EQ(card.head[6].text, "12,345.6789");
    EXPECT_TRUE(card.head[6].number);
    EXPECT_FALSE(card.head[0].number);
    EXPECT_EQ(card.head[7].text, "269.00");
    EXPECT_EQ(card.head[1].text, "");  // not in the head's document
    // Four lines of three places, in order.
    for (size_t i = 0; i < card.head.size(); ++i) {
      EXPECT_EQ(card.head[i].line, static_cast<int>(i / 3) + 1) << i;
      EXPECT_EQ(card.head[i].place, static_cast<int>(i % 3) + 1) << i;
    }
    ASSERT_EQ(card.columns.size(), 5u);
    EXPECT_EQ(card.columns[4].caption, c.cost);
    EXPECT_EQ(card.rows, (std::vector<std::vector<std::string>>{{"P001", "", "", "2.00", "24.00"},
                                                                {"S005", "端盖", "", "0.125", "60.80"}}));
    const std::vector<std::string> fields{"cInvCode", "cInvName", "cInvStd", "CoVersion", "CoVersionDesc", "LLC",
                                          "fInvStdCost", "fLaborStdCost", "fOmCost", "fManuFixCost", "fManuVarCost",
                                          "BaseQty"};
    for (const auto& f : card.head)
      EXPECT_EQ(std::find(fields.begin(), fields.end(), f.caption), fields.end()) << f.caption;
    for (const auto& col : card.columns)
      EXPECT_EQ(std::find(fields.begin(), fields.end(), col.caption), fields.end()) << col.caption;
  }
}
}  // namespace
}  // namespace suite_test
