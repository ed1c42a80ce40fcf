#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/excelimport.h"
#include "support/xlsxbook.h"

namespace suite_test {
namespace {

using books::SheetRows;

// A .xls workbook of tests/support/books (BIFF8, written by make_xls.py there).
std::filesystem::path XlsBook(const std::string& name) {
  return std::filesystem::path(MORVANE_SOURCE_DIR) / "tests" / "support" / "books" / name;
}

class ExcelImportTest : public DemoFolder {
 protected:
  std::string File(const std::string& name) { return (dir_ / name).string(); }
  void Truncate(const std::string& path, size_t keep) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, std::min(keep, bytes.size()));
  }
};

// One sheet's rows as the reader gives them: "" for an empty cell, "#" before a number.
std::vector<std::vector<std::string>> Shown(const suite::Sheet& sheet) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : sheet.rows) {
    out.emplace_back();
    for (const auto& c : row) out.back().push_back(c.number ? "#" + c.text : c.text);
  }
  return out;
}

TEST_F(ExcelImportTest, ReaderGivesEveryCellOfGoodFilesAndRefusesBadOnes) {
  const SheetRows sheet{"在产品", {{"成本对象", "", "在产数量"}, {"5", "'12", "2.5"}, {}, {"", "末行"}}};
  const std::vector<std::vector<std::string>> cells = {
      {"成本对象", "", "在产数量"}, {"#5", "12", "#2.5"}, {}, {"", "末行"}};
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"shared.xlsx", [&](const std::string& p) { books::WriteXlsx(p, {sheet, {"材料", {{"x"}}}}); }, true},
      {"inline.xlsx", [&](const std::string& p) { books::WriteXlsx(p, {sheet, {"材料", {{"x"}}}}, true); }, true},
      // Written by another program (tests/support/books/make_xls.py) with the same cells.
      {"reader.xls", [](const std::string& p) { std::filesystem::copy_file(XlsBook("reader.xls"), p); }, true},
      {"truncated.xlsx",
       [&](const std::string& p) {
         books::WriteXlsx(p, {sheet});
         Truncate(p, 600);
       },
       false},
      {"text.xlsx", [](const std::string& p) { std::ofstream(p) << "成本对象,在产数量\n5,2\n"; }, false},
      {"empty.xls", [](const std::string& p) { std::ofstream(p, std::ios::binary); }, false},
      {"truncated.xls",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(100, '\0');
       },
       false},
      {"missing.xlsx", [](const std::string&) {}, false},
  };
  for (const auto& c : cases) {
    const std::string path = File(c.name);
    c.make(path);
    if (!c.readable) {
      try {
        suite::ReadWorkbook(path);
        ADD_FAILURE() << c.name << " was read";
      } catch (const com::Error& e) {
        EXPECT_NE(e.Description().find(path), std::string::npos) << c.name << ": " << e.Description();
      }
      continue;
    }
    const auto book = suite::ReadWorkbook(path);
    ASSERT_EQ(book.size(), 2u) << c.name;
    EXPECT_EQ(book[0].name, "在产品") << c.name;
    EXPECT_EQ(Shown(book[0]), cells) << c.name;
    EXPECT_EQ(book[1].name, "材料") << c.name;
  }
  // A workbook without rows reads as one empty sheet.
  books::WriteXlsx(File("blank.xlsx"), {{"Sheet1", {}}});
  const auto blank = suite::ReadWorkbook(File("blank.xlsx"));
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_TRUE(blank[0].rows.empty());
}

// A number cell reads as the shortest text of its first fifteen significant digits, whether the
// number needs more of them or not.
TEST_F(ExcelImportTest, NumberCellsReadAsTheirFifteenDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"100001", "100001"},
      {"-2.5", "-2.5"},
      {"0.000125", "0.000125"},
      {"1000000", "1e+06"},                     // the shorter of the two ways to write it
      {"99999999999.9999", "99999999999.9999"},  // fifteen digits, kept
      {"0.30000000000000004", "0.3"},            // a tail beyond fifteen digits is none typed
      {"99999999999.99995", "1e+11"},
      {"123456789012345678", "123456789012346000"},
      {"1.5e-300", "1.5e-300"},
  };
  SheetRows sheet{"数", {}};
  for (const auto& c : cases) sheet.rows.push_back({c.first});
  books::WriteXlsx(File("numbers.xlsx"), {sheet});
  const auto book = suite::ReadWorkbook(File("numbers.xlsx"));
  ASSERT_EQ(book.size(), 1u);
  ASSERT_EQ(book[0].rows.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(book[0].rows[i].size(), 1u) << cases[i].first;
    EXPECT_TRUE(book[0].rows[i][0].number) << cases[i].first;
    EXPECT_EQ(book[0].rows[i][0].text, cases[i].second) << cases[i].first;
  }
}

class WipImport : public ExcelImportTest {
 protected:
  void SetUp() override {
    ExcelImportTest::SetUp();
    s_ = Wire("demo", Day(2026, 1, 20));
    s_.context->Account().Execute("insert into CA_ManuDepts (cDepCode, cDepName, cFuncID) values ('06', '装配车间', 'RW')");
  }
  // Runs the import of `path`; the message it showed.
  std::string Import(const std::string& path, long mode = 1) {
    ui::Interactions().Queue({"msgbox", "", com::Variant(1L), nullptr});
    std::shared_ptr<iface::LoginObject> login = s_.login;
    iface::Make(iface::Services().excelImport, "ExcelImport")
        ->Show(login, path, mode, "<Data> <MaxCurPeriod> 1</MaxCurPeriod> <BeginDate>2026-01-01</BeginDate>"
                                  "<EndDate>2026-01-31</EndDate> </Data>");
    auto records = ui::Interactions().Records();
    return records.empty() ? std::string() : records.back().prompt;
  }
  std::string Rows(const std::string& sql) {
    std::string out;
    auto rs = s_.context->Account().Query(sql);
    for (const auto& row : rs.rows) {
      for (const auto& v : row) out += (v.IsNull() ? std::string("NULL") : v.ToString()) + "|";
      out += "\n";
    }
    return out;
  }
  suite::StandIns s_;
};

const SheetRows kObjects{"在产品",
                         {{"生产订单号", "行号", "在产数量", "A.iLaborHour"},
                          {"MO2026010002", "1", "6", "12.5"},
                          {"MO2026010002", "2", "3", ""}}};
const SheetRows kMaterials{"材料", {{"成本对象", "材料编码", "在产数量", "返工"}, {"5", "S001", "4", "Y"}}};

TEST_F(WipImport, GoodRowsAreWrittenTogetherAndBadOnesWriteNothing) {
  books::WriteXlsx(File("good.xlsx"), {kObjects, kMaterials});
  const std::string done = Import(File("good.xlsx"));
  EXPECT_NE(done.find("3"), std::string::npos) << done;
  EXPECT_EQ(Rows("select cPPID, iOnPdtAmo, iFinPdtAmo, iLaborHour from ca_enmop where iperiod = 1 and cPPID in "
                 "('5', '6') order by cPPID"),
            "5|6|95|12.5|\n6|3|0|0|\n");
  EXPECT_EQ(Rows("select cPPID, cMatID, iRdCode, irestqua from CA_enmom"), "5|S001|1|4|\n");

  const std::string before = Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom");
  struct Bad {
    SheetRows sheet;
    const char* named;  // a part of the message
  };
  const std::vector<Bad> bad = {
      {{"在产品", {{"在产数量"}, {"4"}}}, "在产品!1"},
      {{"在产品", {{"成本对象", "在产数量"}, {"999", "4"}}}, "在产品!A2"},
      {{"在产品", {{"成本对象", "在产数量"}, {"5", "x"}, {"5", "1"}}}, "在产品!B2 (在产数量)"},
      {{"在产品", {{"成本对象", "在产数量"}, {"5", "1"}, {"5", "2"}}}, "在产品!A3"},
      {{"在产品", {{"成本对象", "在产数量"}, {"5", "-1"}}}, "在产品!B2"},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    const std::string path = File("bad" + std::to_string(i) + ".xlsx");
    books::WriteXlsx(path, {bad[i].sheet});
    EXPECT_NE(Import(path).find(bad[i].named), std::string::npos) << i;
  }
  // Problems of both sheets are listed together.
  books::WriteXlsx(File("both.xlsx"), {{"在产品", {{"成本对象", "在产数量"}, {"999", "1"}, {"6", "n"}}},
                                       {"材料", {{"成本对象", "材料编码", "在产数量"}, {"5", "NOPE", "1"}}}});
  const std::string shown = Import(File("both.xlsx"));
  for (const char* part : {"在产品!A2", "在产品!B3", "材料!B2"}) EXPECT_NE(shown.find(part), std::string::npos) << part;
  EXPECT_EQ(Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom"), before);
  // A workbook whose texts are written inside its cells (as streaming writers save it) imports as
  // one with a shared string table: its header names the columns, its order codes find the rows.
  books::WriteXlsx(File("inline.xlsx"),
                   {{"在产品", {{"生产订单号", "行号", "在产数量", "A.iLaborHour"}, {"MO2026010002", "1", "7", "13"}}},
                    {"材料", {{"成本对象", "材料编码", "在产数量"}, {"'5", "S001", "2"}}}},
                   true);
  EXPECT_EQ(Import(File("inline.xlsx")), "导入完成：2 行");
  EXPECT_EQ(Rows("select cPPID, iOnPdtAmo, iLaborHour from ca_enmop where iperiod = 1 and cPPID in ('5', '6') "
                 "order by cPPID"),
            "5|7|13|\n6|3|0|\n");
  EXPECT_EQ(Rows("select cPPID, cMatID, irestqua from CA_enmom"), "5|S001|2|\n");
}

// A number the column cannot hold as typed (below 0, more digits before the point than a double
// keeps to four places, 1e308) is named with its cell and what is wrong, and nothing of the workbook
// is written: no quantity or hours reach the calculation that it could not use.
TEST_F(WipImport, NumbersTheColumnsCannotHoldAreNamedWithTheLimit) {
  const std::string before = Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom");
  struct Case {
    const char* sheet;
    const char* column;  // the header of the number's column
    const char* typed;   // a text cell when it starts with "'"
    const char* problem;
  } cases[] = {
      {"在产品", "在产数量", "-1", "在产品!C2 (在产数量): 不能小于零"},
      {"在产品", "在产数量", "1E+20", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "1e308", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "1e15", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "'1e15", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "100000000000", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "'12345678901234567890", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "12345678901234567890", "在产品!C2 (在产数量): 整数部分最多11位"},
      {"在产品", "在产数量", "x", "在产品!C2 (在产数量): 不是数字"},
      // Four places, what the quantity's column keeps: a fifth is refused, not rounded past the
      // bound (the calculation would refuse 100000000000) or to nothing, in a number cell as in a
      // text cell and as the form's cell refuses it, though the fifteen digits the spreadsheet
      // shows of the number cell are 100000000000.
      {"在产品", "在产数量", "'99999999999.99995", "在产品!C2 (在产数量): 小数部分最多4位"},
      {"在产品", "在产数量", "99999999999.99995", "在产品!C2 (在产数量): 小数部分最多4位"},
      {"在产品", "在产数量", "'0.00005", "在产品!C2 (在产数量): 小数部分最多4位"},
      {"在产品", "在产数量", "0.00005", "在产品!C2 (在产数量): 小数部分最多4位"},
      {"在产品", "A.iLaborHour", "1e15", "在产品!C2 (A.iLaborHour): 整数部分最多11位"},
      {"在产品", "A.iMachineHour", "999999999999999", "在产品!C2 (A.iMachineHour): 整数部分最多11位"},
      {"材料", "在产数量", "-2", "材料!C2 (在产数量): 不能小于零"},
      {"材料", "在产数量", "1e300", "材料!C2 (在产数量): 整数部分最多11位"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + c.column + " " + c.typed);
    const bool objects = std::string(c.sheet) == "在产品";
    const SheetRows sheet = objects ? SheetRows{"在产品", {{"生产订单号", "行号", c.column}, {"MO2026010002", "1", c.typed}}}
                                    : SheetRows{"材料", {{"成本对象", "材料编码", c.column}, {"5", "S001", c.typed}}};
    const std::string path = File("numbers.xlsx");
    books::WriteXlsx(path, objects ? std::vector<SheetRows>{sheet} : std::vector<SheetRows>{kObjects, sheet});
    EXPECT_EQ(Import(path), "电子表格有错误，没有导入任何数据：\r\n" + std::string(c.problem));
  }
  EXPECT_EQ(Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom"), before);
  // The largest quantity and hours a double keeps to four places are taken.
  books::WriteXlsx(File("largest.xlsx"),
                   {{"在产品", {{"生产订单号", "行号", "在产数量", "A.iLaborHour"}, {"MO2026010002", "1", "99999999999.9999", "99999999999"}}}});
  EXPECT_EQ(Import(File("largest.xlsx")), "导入完成：1 行");
  EXPECT_EQ(Rows("select iOnPdtAmo, iLaborHour from ca_enmop where iperiod = 1 and cPPID = '5'"),
            "99999999999.9999|99999999999|\n");
}

// The rows of a .xls workbook import as the same rows of a .xlsx do: the second import of them
// changes nothing.
TEST_F(WipImport, AnXlsImportsAsTheSameRowsOfAnXlsx) {
  std::filesystem::copy_file(XlsBook("wip_good.xls"), File("wip_good.xls"));
  EXPECT_EQ(Import(File("wip_good.xls")), "导入完成：4 行");
  const std::string objects =
      "select cPPID, cBatch, iOnPdtAmo, iFinPdtAmo, iLaborHour from ca_enmop where iperiod = 1 order by cPPID";
  const std::string materials = "select cPPID, cMatID, irestqua from CA_enmom where iperiod = 1 order by cPPID, cMatID";
  const std::string fromXls = Rows(objects) + Rows(materials);
  EXPECT_NE(fromXls.find("5|MO2026010002-1|6|"), std::string::npos) << fromXls;
  EXPECT_NE(fromXls.find("|12.5|\n"), std::string::npos) << fromXls;
  EXPECT_NE(fromXls.find("6|MO2026010002-2|3|"), std::string::npos) << fromXls;
  EXPECT_NE(fromXls.find("5|S001|4|\n6|M001|2|\n"), std::string::npos) << fromXls;
  books::WriteXlsx(File("wip_good.xlsx"), {{"在产品",
                                             {{"生产订单号", "行号", "在产数量", "人工工时"},
                                              {"MO2026010002", "1", "6", "12.5"},
                                              {"MO2026010002", "2", "3", "8"}}},
                                            {"材料", {{"成本对象", "材料编码", "在产数量"}, {"5", "S001", "4"}, {"6", "M001", "2"}}}});
  EXPECT_EQ(Import(File("wip_good.xlsx")), "导入完成：4 行");
  EXPECT_EQ(Rows(objects) + Rows(materials), fromXls);
}

// A cell whose text holds a byte that is no UTF-8 (a workbook saved in another encoding) is named
// with its place and what it holds, shown so that the message is text; nothing of the workbook is
// written, whichever cell it is (a key, a header, a material code, a number cell's text).
TEST_F(WipImport, ACellThatIsNoTextIsNamedAndNothingIsWritten) {
  const std::string before = Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom");
  struct Case {
    std::vector<SheetRows> book;
    const char* problem;
  } cases[] = {
      {{{"在产品", {{"生产订单号", "行号", "在产数量"}, {"MO2026010002\xFF", "1", "6"}}}},
       "在产品!A2 (生产订单号): 不是 UTF-8 文字（MO2026010002\\xFF）；请重新输入该单元格"},
      {{{"在产品", {{"生产订单号", "行号", "在产\xE6\x95"}, {"MO2026010002", "1", "6"}}}},
       "在产品!C1 (在产\\xE6\\x95): 不是 UTF-8 文字（在产\\xE6\\x95）；请重新输入该单元格"},
      {{kObjects, {"材料", {{"成本对象", "材料编码", "在产数量"}, {"5", "S\xC0\xAF", "4"}}}},
       "材料!B2 (材料编码): 不是 UTF-8 文字（S\\xC0\\xAF）；请重新输入该单元格"},
      {{{"在产品", {{"生产订单号", "行号", "在产数量"}, {"MO2026010002", "1", "'6\x80"}}}},
       "在产品!C2 (在产数量): 不是 UTF-8 文字（6\\x80）；请重新输入该单元格"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    books::WriteXlsx(File("bytes.xlsx"), c.book);
    EXPECT_EQ(Import(File("bytes.xlsx")), "电子表格有错误，没有导入任何数据：\r\n" + std::string(c.problem));
  }
  EXPECT_EQ(Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom"), before);
}

TEST_F(WipImport, AFailureMidwayWritesNothing) {
  books::WriteXlsx(File("good.xlsx"), {kObjects, kMaterials});
  const std::string before = Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom");
  // The first statement on the materials, after the cost objects were written.
  db::AddFault(db::Fault("CA_enmom"));
  EXPECT_THROW(Import(File("good.xlsx")), com::Error);
  db::ClearFaults();
  EXPECT_EQ(Rows("select * from ca_enmop order by cPPID") + Rows("select * from CA_enmom"), before);
}

TEST_F(WipImport, OtherModesAndUnreadableFilesRaise) {
  books::WriteXlsx(File("good.xlsx"), {kObjects});
  try {
    Import(File("good.xlsx"), 2);
    ADD_FAILURE();
  } catch (const com::Error& e) {
    EXPECT_NE(e.Description().find("2"), std::string::npos);
  }
  std::ofstream(File("note.txt")) << "no spreadsheet";
  EXPECT_THROW(Import(File("note.txt")), com::Error);
}

}  // namespace
}  // namespace suite_test
