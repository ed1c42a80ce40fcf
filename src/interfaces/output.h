// The suite's output services: the report service, the print service, the report print control
// with the print settings it carries, the XML print control with its grid-print components, and
// the voucher template server, data source and control. Headless, each writes what it would have
// printed or exported to a file and records the job; a save-file question is asked through the
// script queue (kind "savefile", target the service's name; value the path, Empty cancels).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/login.h"
#include "interfaces/rows.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class FlexGrid;
class Label;
}
namespace db {
class Connection;
}

namespace iface {

class ReportService : public com::Object {
 public:
  std::string ClassName() const override { return "ReportService"; }
  // Opens the report of an id for the login; `login` may be handed back changed (never null).
  virtual void OpenReport(const std::string& reportId, LoginPtr& login, const std::string& text,
                          const com::Variant& filter, bool flag) = 0;
};

class PrintService : public com::Object {
 public:
  std::string ClassName() const override { return "PrintService"; }
  virtual void Init(db::Connection* conn, ui::Label* title, ui::FlexGrid* grid, const com::Variant& item,
                    const com::Variant& extra) = 0;
  virtual void AddData(const com::Variant& item, const com::Variant& extra) = 0;
  virtual void SetFormName(const std::string& name) = 0;
  virtual void Prepare() = 0;
  std::string UnitCaption, UnitName, MakerCaption, MakerName, DateCaption;
  com::Variant PrintDate;
  virtual long Preview() = 0;
  virtual long Print() = 0;
  virtual long Output() = 0;  // export
};

// The report print control (`RTPrn`): a grid between a title and a tail template.
class ReportPrinter : public com::Object {
 public:
  std::string ClassName() const override { return "ReportPrinter"; }
  virtual std::string PrinterName() const = 0;  // "" when no printer is available
  // What is printed, the function's menu code: the files print and preview write are named after it.
  std::string ReportName;
  long Preset = 0;
  std::string DatabaseName;
  long TemplateMode = 0;
  std::string TitleTable, TailTable, TitleTemplate, TailTemplate;
  long StartValue = 0;
  ui::FlexGrid* Grid = nullptr;
  com::Variant HeaderObject;
  bool PrintMode = false;
  long PaperSize = 9;  // A4
  long Orientation = 0;
  long PageOption = 0;
  virtual void SetColumn(long index, long width, long alignment) = 0;
  virtual void Preview(long ownerWindow) = 0;
  virtual long PreviewResult() const = 0;
  virtual long Print() = 0;
  // -1 starts an export of `size` columns, 0.. describes a column, -2 writes the file.
  virtual long ExportColumn(long index, const std::string& caption, long type, long size) = 0;
  virtual void GetMargins(long& left, long& top, long& right, long& bottom) const = 0;
  virtual void SetMargins(long left, long top, long right, long bottom) = 0;
  virtual void SetCustomSize(long a, long b) = 0;
  // The page set-up: with a = 1 the dialog asks the user, with a = 0 the control hands back its
  // current settings without asking. <= 0 when nothing was chosen, else paper + 65536 *
  // orientation; a and b receive the custom size.
  virtual long PageSetup(long& a, long& b, std::string& text) = 0;
};
using ReportPrinterPtr = std::shared_ptr<ReportPrinter>;

// ---- the XML print control and its components ----
class PrintGridReader : public com::Object {
 public:
  std::string ClassName() const override { return "PrintGridReader"; }
  virtual long ColumnCount(ui::FlexGrid& grid) = 0;
  virtual std::string GridFormat(ui::FlexGrid& grid) = 0;
  virtual std::vector<std::string> RowTexts(ui::FlexGrid& grid, long row) = 0;
  virtual std::string ColumnFormat(ui::FlexGrid& grid) = 0;
  virtual std::string ErrorText(long number) = 0;
};

class PrintTableBuilder : public com::Object {
 public:
  std::string ClassName() const override { return "PrintTableBuilder"; }
  virtual void SetTitle(const std::string& title) = 0;
  virtual void AddHeaderRow(const std::vector<std::string>& texts, long count) = 0;
  virtual void AddRow(const std::vector<std::string>& texts, long count) = 0;
  virtual void AddTextItems(const std::vector<std::string>& values, const std::vector<std::string>& labels,
                            long count) = 0;
};

class PrintStyleBuilder : public com::Object {
 public:
  std::string ClassName() const override { return "PrintStyleBuilder"; }
  virtual bool LoadStyle(const std::string& path) = 0;
  virtual void NewStyle(long kind) = 0;
  virtual void PlaceGrid(const std::string& position, const std::string& gridFormat, bool flag) = 0;
  virtual void SetColumnFormat(const std::string& format, long kind) = 0;
  virtual void AddTextItems(const std::vector<std::string>& labels, const std::vector<std::string>& positions,
                            const std::vector<std::string>& widths, long count) = 0;
  virtual void CompleteDefault() = 0;
  virtual void Finish() = 0;
  virtual std::string StyleXml() const = 0;
};

class PrintDataXml : public com::Object {
 public:
  std::string ClassName() const override { return "PrintDataXml"; }
  virtual void SetTable(std::shared_ptr<PrintTableBuilder> table) = 0;
  virtual std::string DataXml() const = 0;
};

class PrintControl : public com::Object {
 public:
  std::string ClassName() const override { return "PrintControl"; }
  bool EnableSave = false;
  // What is printed, the function's menu code: the files print and preview write are named after it.
  std::string ReportName;
  // 0 when the data and the style were accepted.
  virtual long SetDataStyleXML(const std::string& data, bool a, const std::string& style, bool b,
                               const std::string& name) = 0;
  // 0 done, 3999 cancelled by the user, another number a failure.
  virtual long ExportToFile(long a, const std::string& b, const std::string& c, const std::string& columns,
                            const std::string& d) = 0;
  virtual long PrintOut() = 0;
  virtual long Preview() = 0;
};

// ---- voucher templates ----
class VoucherTemplateServer : public com::Object {
 public:
  std::string ClassName() const override { return "clsVoucherTemplate"; }
  // The template definition of a document card and template id.
  virtual RowCursorPtr TemplateData(db::Connection& conn, const std::string& billName,
                                    const com::Variant& templateId) = 0;
  // The fixed data (the card and its templates) of a template id.
  virtual RowCursorPtr FixedData(const std::string& connectionString, const com::Variant& templateId) = 0;
};

class VoucherDataSource : public com::Object {
 public:
  std::string ClassName() const override { return "VoucherDataSource"; }
  virtual void SetLogin(LoginPtr login) = 0;
  virtual LoginPtr Login() const = 0;
};

// What a voucher control shows of its voucher through its template: the head's fields, each
// captioned in the login's language at its line and place, and the body's rows under the captions
// of its columns. Values are shown as the template formats them.
struct VoucherCard {
  struct Field {
    std::string caption, text;
    int line = 1, place = 1;
    long width = 0;  // the value's, in twips
    bool number = false;
  };
  struct Column {
    std::string caption;
    long width = 0;
    bool number = false;
  };
  std::vector<Field> head;
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;  // one text per column
};

class VoucherControl : public com::Object {
 public:
  std::string ClassName() const override { return "VoucherControl"; }
  long PrintSetting = 0;
  long Mode = 0;
  virtual void Login(LoginPtr login) = 0;
  virtual void Prepare() = 0;
  virtual void SetTemplate(RowCursorPtr templateRows) = 0;
  virtual void SetData(const std::string& xml) = 0;  // the head document, then the body
  virtual void PreparePrint() = 0;
  virtual long PrintWithTemplate(bool preview, RowCursorPtr fixed, RowCursorPtr templateRows) = 0;
  virtual long ExportWithTemplate(RowCursorPtr fixed, RowCursorPtr templateRows) = 0;
  // The voucher last given, laid out by the template last set.
  virtual VoucherCard Card() const = 0;
};

}  // namespace iface
