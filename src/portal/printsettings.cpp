/*
 * Carries page settings between a report print control and the PrintEx row found by system CA and
 * table code. Paper, page option, margins and custom size travel in one text, cPaperType, with
 * pieces divided by "|". SaveOnce writes the pieces by position and ApplyPrintSettings reads them
 * by the same positions, so the two must change together. Saving runs in a transaction that is
 * repeated on failure, and errors of loading and saving end in com::Try. ShowPageSetup changes the
 * control only; storing the choice takes a separate save.
 */
#include "portal/printsettings.h"

#include <cmath>
#include <vector>

#include "common/filehelpers.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

// Field n of cPaperType with the leading-number rule: an empty or non-numeric piece gives 0.
int32_t PaperField(const std::string& paper, long n) {
  return static_cast<int32_t>(com::Val(GetDelimitedField(paper, "|", n)));
}

std::string Criteria(const std::string& tableCode) {
  return "csystemname='CA' and ctablecode='" + SqlEscape(tableCode) + "'";
}

// The PageSetup result split as the control reports it: paper code and orientation part.
struct PageChoice {
  // Holds the paper code in the low 16 bits and the orientation above them. A save skips the page
  // fields when it is negative; ShowPageSetup ignores 0 as well.
  long result = 0;
  int32_t first = 0, second = 0;
};
PageChoice PageSetup(iface::ReportPrinter& printer, long mode) {
  // The control answers through its arguments: first goes in as the mode and comes back as a
  // result.
  long first = mode, second = 0;
  std::string text;
  PageChoice c;
  c.result = printer.PageSetup(first, second, text);
  c.first = static_cast<int32_t>(first);
  c.second = static_cast<int32_t>(second);
  return c;
}
long PaperOf(long result) { return result % 65536; }
// For 65545 the paper is 9 and the orientation CInt(1.0001), which is 1. CInt rounds, so this
// holds for paper codes below 32768.
int16_t OrientationOf(long result) { return com::CInt(com::Variant(static_cast<double>(result) / 65536)); }

// The next print-table number from the iPrnMaxNum counter, written back in the caller's
// transaction.
long TakePrintTableNumber(db::SuiteDatabase& suiteDb) {
  auto opts = suiteDb.Query("accinformation", com::Variant(), com::Variant(), com::Variant(3));
  // Without a counter row the number is 1 and nothing is written.
  long number = 1;
  if (opts->FindFirst(std::string("csysid='") + "CA' and cname='" + "iPrnMaxNum'")) {
    const com::Variant value = (*opts)("cValue");
    opts->Edit();
    if (value.IsNull() || !com::IsNumeric(com::Variant(text::Trim(value.ToString())))) {
      opts->Fields("cValue") = com::Variant("1");
    } else {
      // The counter stores the last number given out: "41" makes this call return 42 and store
      // "42". A Null or non-numeric value starts again at 1.
      number = static_cast<long>(com::Variant(text::Trim(value.ToString())).ToDouble()) + 1;
      opts->Fields("cValue") = com::Variant(std::to_string(number));
    }
    opts->Update();
  }
  opts->Close();
  return number;
}

void SaveOnce(iface::ReportPrinter& printer, const std::string& tableCode, const std::string& tableName) {
  auto& suiteDb = CurrentSuiteDb();
  db::InTransaction(suiteDb, [&] {
    // Write lock first: the counter read below cannot go stale before it is written back.
    suiteDb.Execute("delete from PrintEx where 1=0");
    auto rs = suiteDb.Query("PrintEx", com::Variant(), com::Variant(), com::Variant(3));
    // Both branches leave the row open for the page fields and the Update below. An existing row
    // keeps its number and names, so the counter moves only for a new one.
    if (rs->FindFirst(Criteria(tableCode))) {
      rs->Edit();
    } else {
      const long number = TakePrintTableNumber(suiteDb);
      rs->AddNew();
      rs->Fields("cSystemName") = com::Variant("CA");
      rs->Fields("nTableNum") = com::Variant(number);
      rs->Fields("cTableName") = com::Variant(tableName);
      rs->Fields("cTableCode") = com::Variant(tableCode);
      rs->Fields("iTitleRes") = com::Variant(2);
      rs->Fields("cResPathHead") = com::Variant("RepTitle");
      rs->Fields("cResPathTail") = com::Variant("RepTail");
    }
    const PageChoice c = PageSetup(printer, 0);
    // On a negative result the row is still saved, but a new one then has no paper text and an old
    // one keeps its own.
    if (c.result >= 0) {
      rs->Fields("bOrientation") = com::Variant(OrientationOf(c.result) == 1);
      long margins[4] = {0, 0, 0, 0};
      printer.GetMargins(margins[0], margins[1], margins[2], margins[3]);
      // Paper 9, option 0 and margins 10, 10, 15, 15 give "9|0|10|10|15|15|". The custom size
      // follows as fields 6 and 7, for paper 256 only.
      std::string paper = std::to_string(PaperOf(c.result)) + "|" +
                          std::to_string(com::CInt(com::Variant(printer.PageOption))) + "|";
      for (long m : margins) paper += std::to_string(m) + "|";
      if (printer.PaperSize == 256)
        paper += std::to_string(c.second) + "|" + std::to_string(c.first) + "|";
      rs->Fields("cPaperType") = com::Variant(paper);
    }
    rs->Update();
    rs->Close();
  });
}

}  // namespace

void ApplyPrintSettings(iface::ReportPrinter& printer, const std::string& tableCode) {
  // Declared outside the guarded block so that the recordset is closed even when a step inside
  // fails.
  std::shared_ptr<db::SuiteRecordset> rs;
  com::Try([&] {
    rs = CurrentSuiteDb().Query("PrintEx", com::Variant(), com::Variant(), com::Variant(3));
    if (!rs->FindFirst(Criteria(tableCode))) return;
    const com::Variant stored = (*rs)("cPaperType");
    // A Null text reads as empty, which sets paper, option and margins to 0.
    const std::string paper = stored.IsNull() ? "" : stored.ToString();
    const com::Variant orientation = (*rs)("bOrientation");
    printer.PaperSize = PaperField(paper, 0);
    printer.Orientation = !orientation.IsNull() && orientation.ToBool() ? 1 : 0;
    printer.PageOption = PaperField(paper, 1);
    printer.SetMargins(PaperField(paper, 2), PaperField(paper, 3), PaperField(paper, 4), PaperField(paper, 5));
    // Reads back the paper size set above, so that assignment has to come first.
    if (printer.PaperSize == 256) printer.SetCustomSize(PaperField(paper, 6), PaperField(paper, 7));
  });
  if (rs) com::Try([&] { rs->Close(); });
}

void SavePrintSettings(iface::ReportPrinter& printer, const std::string& tableCode,
                       const std::string& tableName) {
  constexpr int kRetries = 6;
  // com::Try answers true on an error, so the first success returns. With six retries there are at
  // most seven attempts, each in a transaction of its own.
  for (int attempt = 0; attempt <= kRetries; ++attempt)
    if (!com::Try([&] { SaveOnce(printer, tableCode, tableName); })) return;
}

void ShowPageSetup(iface::ReportPrinter& printer) {
  const PageChoice c = PageSetup(printer, 1);
  if (c.result <= 0) return;
  printer.PaperSize = PaperOf(c.result);
  if (printer.PaperSize == 256) printer.SetCustomSize(c.first, c.second);
}

// Compares whole decoded characters; a comparison by bytes could remove part of a multi-byte
// character. RemoveChars("a|b|", "|") gives "ab".
std::string RemoveChars(const std::string& text, const std::string& chars) {
  const std::u32string remove = text::Decode(chars);
  std::u32string kept;
  for (char32_t ch : text::Decode(text))
    if (remove.find(ch) == std::u32string::npos) kept.push_back(ch);
  return text::Encode(kept);
}

}  // namespace ca
