// The output services: each renders what it would have printed as text (or exports a table as CSV
// or .xlsx) into a file and records the job. Print and preview files go to the context's output
// folder; an export goes to the path the script answers for the save-file question, and replaces a
// file there only after a Yes to the question whether it should.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/output.h"
#include "platform/suite/context.h"

namespace suite {

struct PrintJob {
  std::string service;  // "ReportPrinter", "PrintService", "PrintControl", "VoucherControl"
  std::string kind;     // "print", "preview", "export"
  std::string title;
  std::filesystem::path file;
  long rows = 0;        // data rows written
};
const std::vector<PrintJob>& PrintJobs();
void ClearPrintJobs();

// The visible cells of a grid: columns of width 0 and rows of height 0 are left out.
std::vector<std::vector<std::string>> GridTable(ui::FlexGrid& grid, bool withFixedRows = true);
// A text table: cells padded to their column's width, " | " between them.
std::string RenderTable(const std::vector<std::vector<std::string>>& rows);
// A cell of a CSV file, and a line of them (CRLF): a spreadsheet program reads a number shown as the
// grid shows it as that number and every other text as that text (a text it would take for a
// formula, a number or a date gets a leading apostrophe); what a workbook cannot hold is replaced
// as there.
std::string CsvCell(const std::string& cell);
std::string CsvLine(const std::vector<std::string>& cells);

// The formats an export writes, named by their file extensions ("csv", "xlsx", "txt"). A table's
// export offers csv (the default) and xlsx.
const std::vector<std::string>& TableFormats();
// The file an export writes for the name answered, and its format: a name with the extension of
// one of `formats` keeps it; ".xls" (a format no export writes) becomes ".xlsx" where xlsx is
// offered, so that a file never holds another format than its name says; any other name gets the
// extension of the first format added.
// A folder opened once: the files of a save are looked up, made and renamed relative to it, so that
// nothing put in place of the folder's name meanwhile (a link to elsewhere) can redirect the write.
class OpenFolder {
 public:
  OpenFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }  // as it was named

 private:
  int fd_;
  std::filesystem::path path_;
};
struct ExportFile {
  std::filesystem::path path;
  std::string format;
  std::shared_ptr<OpenFolder> folder;  // the folder `path` is written in, opened; null: opened at the write
};
ExportFile ExportFileFor(const std::filesystem::path& answered, const std::vector<std::string>& formats);
// Writes a table in the file's format: CSV (UTF-8 after a byte-order mark, CRLF), or a workbook of
// one sheet whose cells hold the texts, a number shown as the grid shows it (separators, decimals)
// stored as a number; the first `headerRows` rows stay in view. A byte of a text that is no UTF-8,
// and a character a workbook's XML cannot hold (a control character but tab, line feed and
// carriage return, U+FFFE, U+FFFF), is written as U+FFFD, in either format. The file is written whole
// under a scratch name of its folder and then renamed in place; the scratch name carries the
// computer and the process, and a save removes the scratch files of saves whose process ended
// (never one of a save still running). Raises 75, saying why in words, when the file cannot be
// written.
void WriteTable(const ExportFile& file, const std::vector<std::vector<std::string>>& rows, int headerRows,
                const std::string& sheetName = "");
// The media type of a file that print, preview or export wrote, by its extension.
std::string MediaType(const std::filesystem::path& file);

class Printing : public iface::PrintService {
 public:
  explicit Printing(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void Init(db::Connection* conn, ui::Label* title, ui::FlexGrid* grid, const com::Variant& item,
            const com::Variant& extra) override;
  void AddData(const com::Variant& item, const com::Variant& extra) override;
  void SetFormName(const std::string& name) override { formName_ = name; }
  void Prepare() override;
  long Preview() override { return Render("preview"); }
  long Print() override { return Render("print"); }
  long Output() override;

 private:
  long Render(const std::string& kind);
  std::string Heading() const;
  // What names the report: its title label's caption, else the form's name.
  std::string Title() const;
  ContextPtr ctx_;
  ui::Label* title_ = nullptr;
  ui::FlexGrid* grid_ = nullptr;
  std::vector<com::Variant> items_;
  std::string formName_;
  bool prepared_ = false;
};

class RtPrinter : public iface::ReportPrinter {
 public:
  explicit RtPrinter(ContextPtr ctx, std::string printerName = "Morvane Text Printer")
      : ctx_(std::move(ctx)), printer_(std::move(printerName)) {}
  std::string PrinterName() const override { return printer_; }
  void SetPrinterName(const std::string& name) { printer_ = name; }
  void SetColumn(long index, long width, long alignment) override { columns_[index] = {width, alignment}; }
  void Preview(long ownerWindow) override;
  long PreviewResult() const override { return previewResult_; }
  long Print() override;
  long ExportColumn(long index, const std::string& caption, long type, long size) override;
  void GetMargins(long& left, long& top, long& right, long& bottom) const override;
  void SetMargins(long left, long top, long right, long bottom) override;
  void SetCustomSize(long a, long b) override;
  long PageSetup(long& a, long& b, std::string& text) override;
  std::pair<long, long> CustomSize() const { return custom_; }

 private:
  long Render(const std::string& kind);
  std::vector<std::string> TemplateLines(const std::string& table);
  ContextPtr ctx_;
  std::string printer_;
  std::map<long, std::pair<long, long>> columns_;
  long margins_[4] = {200, 200, 200, 200};
  std::pair<long, long> custom_{0, 0};
  long previewResult_ = 0;
  bool exporting_ = false;
  ExportFile exportFile_;
  std::vector<std::pair<std::string, long>> exportColumns_;  // caption, field type
};

class GridReader : public iface::PrintGridReader {
 public:
  long ColumnCount(ui::FlexGrid& grid) override;
  std::string GridFormat(ui::FlexGrid& grid) override;
  std::vector<std::string> RowTexts(ui::FlexGrid& grid, long row) override;
  std::string ColumnFormat(ui::FlexGrid& grid) override;
  std::string ErrorText(long number) override;
};

class TableBuilder : public iface::PrintTableBuilder {
 public:
  void SetTitle(const std::string& title) override { title_ = title; }
  void AddHeaderRow(const std::vector<std::string>& texts, long count) override;
  void AddRow(const std::vector<std::string>& texts, long count) override;
  void AddTextItems(const std::vector<std::string>& values, const std::vector<std::string>& labels,
                    long count) override;
  std::string Xml() const;

 private:
  std::string title_;
  std::vector<std::vector<std::string>> header_, rows_;
  std::vector<std::pair<std::string, std::string>> items_;  // label, value
};

class StyleBuilder : public iface::PrintStyleBuilder {
 public:
  bool LoadStyle(const std::string& path) override;
  void NewStyle(long kind) override;
  void PlaceGrid(const std::string& position, const std::string& gridFormat, bool flag) override;
  void SetColumnFormat(const std::string& format, long) override { columnFormat_ = format; }
  void AddTextItems(const std::vector<std::string>& labels, const std::vector<std::string>& positions,
                    const std::vector<std::string>& widths, long count) override;
  void CompleteDefault() override { complete_ = true; }
  void Finish() override;
  std::string StyleXml() const override { return xml_; }

 private:
  std::string base_, gridPos_, gridFormat_, columnFormat_, xml_;
  bool loaded_ = false, isDefault_ = false, complete_ = false;
  std::vector<std::vector<std::string>> texts_;  // label, position, width
};

class DataXmlBuilder : public iface::PrintDataXml {
 public:
  void SetTable(std::shared_ptr<iface::PrintTableBuilder> table) override;
  std::string DataXml() const override { return xml_; }

 private:
  std::string xml_;
};

class XmlPrinter : public iface::PrintControl {
 public:
  explicit XmlPrinter(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  long SetDataStyleXML(const std::string& data, bool a, const std::string& style, bool b,
                       const std::string& name) override;
  long ExportToFile(long a, const std::string& b, const std::string& c, const std::string& columns,
                    const std::string& d) override;
  long PrintOut() override { return Render("print"); }
  long Preview() override { return Render("preview"); }

 private:
  long Render(const std::string& kind);
  ContextPtr ctx_;
  bool ready_ = false;
  std::string title_;
  std::vector<std::pair<std::string, std::string>> items_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

class TemplateServer : public iface::VoucherTemplateServer {
 public:
  iface::RowCursorPtr TemplateData(db::Connection& conn, const std::string& billName,
                                   const com::Variant& templateId) override;
  iface::RowCursorPtr FixedData(const std::string& connectionString, const com::Variant& templateId) override;
};

class VoucherSource : public iface::VoucherDataSource {
 public:
  void SetLogin(iface::LoginPtr login) override { login_ = std::move(login); }
  iface::LoginPtr Login() const override { return login_; }

 private:
  iface::LoginPtr login_;
};

class VoucherCtl : public iface::VoucherControl {
 public:
  explicit VoucherCtl(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void Login(iface::LoginPtr login) override { login_ = std::move(login); }
  void Prepare() override { data_.clear(); }
  void SetTemplate(iface::RowCursorPtr templateRows) override { template_ = std::move(templateRows); }
  // A voucher is a head and a body: a head given after a whole voucher starts the next one.
  void SetData(const std::string& xml) override {
    if (data_.size() >= 2) data_.clear();
    data_.push_back(xml);
  }
  void PreparePrint() override { preparedPrint_ = true; }
  long PrintWithTemplate(bool preview, iface::RowCursorPtr fixed, iface::RowCursorPtr templateRows) override;
  long ExportWithTemplate(iface::RowCursorPtr fixed, iface::RowCursorPtr templateRows) override;
  iface::VoucherCard Card() const override { return CardOf(template_); }

 private:
  // The voucher laid out by a template definition, captioned in the login's language.
  iface::VoucherCard CardOf(const iface::RowCursorPtr& templateRows) const;
  std::string Rendering(iface::RowCursorPtr fixed, iface::RowCursorPtr templateRows) const;
  ContextPtr ctx_;
  iface::LoginPtr login_;
  iface::RowCursorPtr template_;
  std::vector<std::string> data_;
  bool preparedPrint_ = false;
};

}  // namespace suite
