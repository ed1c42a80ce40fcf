// The suite's spreadsheet import: reads a file the user chose into one of the module's input
// tables, by mode (1: the work in process of the request's current costing period).
#pragma once

#include <memory>
#include <string>

#include "interfaces/login.h"

namespace iface {

class ExcelImport {
 public:
  virtual ~ExcelImport() = default;
  // `login` may be replaced by the login the import ran under. `request` is the XML text
  // "<Data> <MaxCurPeriod> n</MaxCurPeriod> <BeginDate>…</BeginDate><EndDate>…</EndDate> </Data>".
  virtual void Show(std::shared_ptr<LoginObject>& login, const std::string& path, long mode,
                    const std::string& request) = 0;
};

}  // namespace iface
