// The suite's spreadsheet import: the workbook reader (.xls through libfreexl, .xlsx through
// liborcus, both in libmorvane_sheets: sheets.h) and the import of the work-in-process table from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interfaces/excel.h"
#include "platform/suite/context.h"
#include "platform/suite/sheets.h"

namespace suite {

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
