/*
 * Saves a print control's page settings to the PrintEx table, applies them to a second control,
 * and compares both the row and the control with expected values. A fake control supplies the
 * answers of the page set-up, so a test sets setupResult and the sizes before it calls the code
 * under test. New rows take their number from the iPrnMaxNum option, which the tests plant first
 * and read back afterwards. The last test covers a small text helper and needs no database.
 */
#include "fixture.h"
#include "platform/com/error.h"
#include "interfaces/output.h"
#include "portal/printsettings.h"

namespace portal_test {
namespace {

// The report print control as the voucher forms hold it: settings kept as plain values, PageSetup
// answering as told.
class Printer : public iface::ReportPrinter {
 public:
  long margins[4] = {0, 0, 0, 0};
  // -1 shows that SetCustomSize was not called; 0 would not do, because a stored paper without
  // sizes applies 0, 0.
  long customA = -1, customB = -1;
  // PageSetup's answer is the paper code, plus 65536 for the orientation flag: 65536 + 9 is stored
  // as paper 9 with bOrientation True, and 5 as paper 5 with False.
  long setupResult = 9;
  long size1 = 0, size2 = 0;
  std::vector<long> setupModes;

  std::string PrinterName() const override { return "test"; }
  void SetColumn(long, long, long) override {}
  void Preview(long) override {}
  long PreviewResult() const override { return 0; }
  long Print() override { return 0; }
  long ExportColumn(long, const std::string&, long, long) override { return 0; }
  void GetMargins(long& l, long& t, long& r, long& b) const override {
    l = margins[0];
    t = margins[1];
    r = margins[2];
    b = margins[3];
  }
  void SetMargins(long l, long t, long r, long b) override {
    margins[0] = l;
    margins[1] = t;
    margins[2] = r;
    margins[3] = b;
  }
  void SetCustomSize(long a, long b) override {
    customA = a;
    customB = b;
  }
  long PageSetup(long& a, long& b, std::string&) override {
    // The first argument brings the mode in and takes the first size out, so the mode must be
    // recorded before it is overwritten.
    setupModes.push_back(a);
    a = size1;
    b = size2;
    return setupResult;
  }
};

class PrintSettingsTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
    printer_ = std::make_shared<Printer>();
    // The table codes a test uses must start without a row, or the save would edit that row and
    // draw no new number.
    Exec("delete from PrintEx where cSystemName='CA'");
  }
  iface::ReportPrinter& P() { return *printer_; }
  // Rows joins the columns with '|', and cPaperType ends with a '|' of its own, which is why the
  // expected rows show '||' before the orientation.
  std::vector<std::string> Row(const std::string& code) {
    return Rows("select cTableName, nTableNum, cPaperType, bOrientation, iTitleRes, cResPathHead, "
                "cResPathTail from PrintEx where cSystemName='CA' and cTableCode='" + code + "'");
  }
  // The argument goes into the statement as SQL text: "'41'" stores a string, "NULL" stores a
  // null, and an empty one leaves the option without a row.
  void SetCounter(const std::string& valueSql) {
    Exec("delete from accinformation where cSysID='CA' and cName='iPrnMaxNum'");
    if (!valueSql.empty())
      Exec("insert into accinformation (cSysID, cID, cName, cCaption, cType, cValue) values "
           "('CA', 'prn', 'iPrnMaxNum', 'iPrnMaxNum', 'N', " + valueSql + ")");
  }
  // A null value reads as 'NULL', so an empty result means that the option has no row.
  std::vector<std::string> Counter() {
    return Rows("select isnull(cValue,'NULL') from accinformation where cSysID='CA' and cName='iPrnMaxNum'");
  }
  Host host_;
  std::shared_ptr<Printer> printer_;
};

TEST_F(PrintSettingsTest, RoundTripThroughPrintEx) {
  SetCounter("'41'");
  printer_->PaperSize = 7;
  ca::ApplyPrintSettings(P(), "64");  // no row: the control keeps its settings
  EXPECT_EQ(printer_->PaperSize, 7);

  printer_->setupResult = 65536 + 9;
  printer_->PageOption = 0;
  long m[4] = {10, 12, 14, 16};
  std::copy(m, m + 4, printer_->margins);
  ca::SavePrintSettings(P(), "64", "cavofin");
  // The counter stood at 41, so the new row gets 42. The margins are stored in the order left,
  // top, right, bottom.
  EXPECT_EQ(Row("64"), std::vector<std::string>{"cavofin|42|9|0|10|12|14|16||True|2|RepTitle|RepTail"});
  EXPECT_EQ(Counter(), std::vector<std::string>{"42"});
  EXPECT_EQ(printer_->setupModes, std::vector<long>{0});

  // A second control is used so that the paper and margins checked below come from the row, not
  // from the control that was saved.
  auto fresh = std::make_shared<Printer>();
  ca::ApplyPrintSettings(*fresh, "64");
  EXPECT_EQ(fresh->PaperSize, 9);
  EXPECT_EQ(fresh->Orientation, 1);
  EXPECT_EQ(fresh->PageOption, 0);
  EXPECT_EQ(std::vector<long>(fresh->margins, fresh->margins + 4), (std::vector<long>{10, 12, 14, 16}));
  EXPECT_EQ(fresh->customA, -1);  // not a custom size

  // A second save edits the row: no new number.
  printer_->setupResult = 5;
  ca::SavePrintSettings(P(), "64", "cavofin");
  EXPECT_EQ(Row("64"), std::vector<std::string>{"cavofin|42|5|0|10|12|14|16||False|2|RepTitle|RepTail"});
  EXPECT_EQ(Counter(), std::vector<std::string>{"42"});
}

TEST_F(PrintSettingsTest, CounterCases) {
  struct Case {
    const char* counterSql;  // "" for no options row
    const char* number;
    std::vector<std::string> counterAfter;
  };
  // A missing, null or non-numeric counter counts as 0, so the first number is 1; a missing option
  // is not created by the save. Blanks around 41 are ignored, and 32767 goes on to 32768, past a
  // 16-bit integer.
  const Case cases[] = {{"", "1", {}},
                        {"NULL", "1", {"1"}},
                        {"'abc'", "1", {"1"}},
                        {"' 41 '", "42", {"42"}},
                        {"'32767'", "32768", {"32768"}}};
  int code = 70;
  for (const Case& c : cases) {
    SetCounter(c.counterSql);
    // Each case has its own code, 70 to 74, so every save inserts a row and draws a number.
    const std::string tableCode = std::to_string(code++);
    ca::SavePrintSettings(P(), tableCode, "t");
    auto row = Rows("select nTableNum from PrintEx where cSystemName='CA' and cTableCode='" + tableCode + "'");
    EXPECT_EQ(row, std::vector<std::string>{c.number}) << c.counterSql;
    EXPECT_EQ(Counter(), c.counterAfter) << c.counterSql;
  }
}

TEST_F(PrintSettingsTest, CustomSizeAndPageSetupResults) {
  // Paper 256 keeps the two size values, second first; applying passes fields 6 and 7.
  printer_->setupResult = 256;
  printer_->PaperSize = 256;
  printer_->size1 = 2100;
  printer_->size2 = 2970;
  ca::SavePrintSettings(P(), "65", "cavocre");
  // Counted from 0, fields 6 and 7 hold 2970 and 2100: PageSetup gave 2100 first, and the save
  // turned the pair round.
  EXPECT_EQ(Rows("select cPaperType from PrintEx where cTableCode='65'"),
            std::vector<std::string>{"256|0|0|0|0|0|2970|2100|"});
  auto fresh = std::make_shared<Printer>();
  ca::ApplyPrintSettings(*fresh, "65");
  EXPECT_EQ(fresh->PaperSize, 256);
  EXPECT_EQ(fresh->customA, 2970);
  EXPECT_EQ(fresh->customB, 2100);

  // A stored custom paper without its size fields applies 0, 0.
  Exec("update PrintEx set cPaperType='256|0|1|1|1|1|' where cTableCode='65'");
  ca::ApplyPrintSettings(*fresh, "65");
  // The control still held 2970 and 2100 from the earlier apply, so zeros prove that the size was
  // set again rather than skipped.
  EXPECT_EQ(fresh->customA, 0);
  EXPECT_EQ(fresh->customB, 0);

  // A negative page set-up at unload keeps the stored paper; 0 stores paper code 0.
  printer_->setupResult = -1;
  ca::SavePrintSettings(P(), "65", "cavocre");
  // The control's margins are 0 while the stored ones are 1, so this also shows that the whole
  // cPaperType text is kept, not just its paper code.
  EXPECT_EQ(Rows("select cPaperType from PrintEx where cTableCode='65'"),
            std::vector<std::string>{"256|0|1|1|1|1|"});
  printer_->setupResult = 0;
  // The control's own paper is 9, yet 0 is stored: the code comes from PageSetup's answer, not
  // from PaperSize.
  printer_->PaperSize = 9;
  ca::SavePrintSettings(P(), "65", "cavocre");
  EXPECT_EQ(Rows("select cPaperType from PrintEx where cTableCode='65'"),
            std::vector<std::string>{"0|0|0|0|0|0|"});

  // The page set-up command: a chosen paper becomes the control's, a custom one with its size as
  // it came back; 0 or less changes nothing.
  printer_->setupModes.clear();
  printer_->PaperSize = 9;
  printer_->setupResult = 0;
  ca::ShowPageSetup(P());
  EXPECT_EQ(printer_->PaperSize, 9);
  printer_->setupResult = 65536 + 256;
  printer_->customA = printer_->customB = -1;
  ca::ShowPageSetup(P());
  EXPECT_EQ(printer_->PaperSize, 256);
  // The command keeps PageSetup's order, 2100 then 2970, whereas a save stores the pair reversed.
  EXPECT_EQ(printer_->customA, 2100);
  EXPECT_EQ(printer_->customB, 2970);
  EXPECT_EQ(printer_->setupModes, (std::vector<long>{1, 1}));
}

TEST_F(PrintSettingsTest, ANumberIsNeverUsedUpWithoutItsRow) {
  SetCounter("'7'");
  // The PrintEx row fails to be written every time: the counter stays as it was.
  for (int i = 0; i < 7; ++i) db::AddFault(db::Fault("INSERT INTO.*PrintEx", 1, db::kErrProvider, "no room"));
  ca::SavePrintSettings(P(), "66", "cavodel");
  EXPECT_TRUE(Row("66").empty());
  EXPECT_EQ(Counter(), std::vector<std::string>{"7"});
  // The failed save is silent: it neither throws nor shows a message box.
  EXPECT_TRUE(Boxes().empty());
  // A failure that goes away on a retry: one number, one row.
  db::ClearFaults();
  db::AddFault(db::Fault("INSERT INTO.*PrintEx", 1, db::kErrProvider, "no room"));
  // This is a single call, so the second attempt is made inside SavePrintSettings. The counter
  // goes from 7 to 8 once, not once per attempt.
  ca::SavePrintSettings(P(), "66", "cavodel");
  EXPECT_EQ(Rows("select nTableNum from PrintEx where cTableCode='66'"), std::vector<std::string>{"8"});
  EXPECT_EQ(Counter(), std::vector<std::string>{"8"});
}

// The second argument is a set of single characters, not a substring: "()" removes either bracket
// wherever it stands. Matching respects case, and the Chinese text around the brackets stays
// whole.
TEST(RemoveCharsTest, Cases) {
  EXPECT_EQ(ca::RemoveChars("数量(千克)", "()"), "数量千克");
  EXPECT_EQ(ca::RemoveChars("金额", "()"), "金额");
  EXPECT_EQ(ca::RemoveChars("", "()"), "");
  EXPECT_EQ(ca::RemoveChars("aAbB", "ab"), "AB");
}

}  // namespace
}  // namespace portal_test
