// The suite's spreadsheet import: the workbook reader (.xls through libfreexl, .xlsx through
// liborcus) and the import of the work-in-process table from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interfaces/excel.h"
#include "platform/suite/context.h"

namespace suite {

struct SheetCell {
  std::string text;     // "" for an empty cell; a number as its shortest exact decimal text
  bool number = false;  // stored as a number (a number stored as text is text)
  // A number whose shortest text needs more than the fifteen digits the spreadsheet shows (and
  // `text` holds): that text, so that a refusal names what is wrong with the number as typed
  // (99999999999.99995 has a fifth place, though its fifteen digits carry into a twelfth before
  // the point). "" otherwise.
  std::string held;
};

struct Sheet {
  std::string name;
  std::vector<std::vector<SheetCell>> rows;  // from row 1; a row holds its cells up to its last one
  const SheetCell* Cell(size_t row, size_t col) const;
};

// Every sheet of a workbook, by what the file holds (not its name): the binary format of .xls or
// the zipped XML of .xlsx. A file that is neither, or cannot be read whole, raises error 5 with a
// text naming the file.
std::vector<Sheet> ReadWorkbook(const std::string& path);

// Mode 1: the work in process of the request's current costing period. The first sheet holds the
// cost objects (a header row naming the columns by their fields or captions; the key is the cost
// object id, or its order code, line and routing step, and the batch), a second sheet may hold
// materials in process. Every row is checked first; any problem writes nothing and is listed in
// one message (sheet, cell, column; the first 20), else everything is written in one transaction.
class ExcelImporter : public iface::ExcelImport {
 public:
  explicit ExcelImporter(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void Show(std::shared_ptr<iface::LoginObject>& login, const std::string& path, long mode,
            const std::string& request) override;

 private:
  ContextPtr ctx_;
};

}  // namespace suite
