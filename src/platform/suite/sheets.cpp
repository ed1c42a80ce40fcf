/*
 * Loads the workbook library when a book is first read or written and passes the calls to its two
 * entry points. Strings and vectors cross as pointers to C++ objects, so both sides must agree on
 * their layout.
 */
#include "platform/suite/sheets.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/com/error.h"

namespace suite {

namespace {

struct Entries {
  SheetsReadEntry read = nullptr;
  SheetsWriteEntry write = nullptr;
  std::string failure;  // why the library could not be loaded
};

// The library, loaded once for the process at its first use and kept.
const Entries& Library() {
  static Entries entries;
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen(MORVANE_SHEETS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      entries.failure = why ? why : MORVANE_SHEETS_LIBRARY;
      // A plain return still completes the once flag, so a failed load is not tried again and
      // later calls raise the stored text.
      return;
    }
    entries.read = reinterpret_cast<SheetsReadEntry>(dlsym(handle, kSheetsReadEntry));
    entries.write = reinterpret_cast<SheetsWriteEntry>(dlsym(handle, kSheetsWriteEntry));
    if (!entries.read || !entries.write) entries.failure = std::string("no entry ") + kSheetsReadEntry;
  });
  // Raised outside call_once, because an exception leaving it would keep the flag unset.
  if (!entries.failure.empty())
    com::Raise(48, "Error in loading DLL: " + entries.failure, MORVANE_SHEETS_LIBRARY);
  return entries;
}

}  // namespace

bool ReadBook(const std::string& path, bool xlsx, std::vector<Sheet>& book, std::string& why) {
  // The library's 0 means success and becomes true here.
  return Library().read(path.c_str(), xlsx ? 1 : 0, &book, &why) == 0;
}

int WriteBook(const std::string& path, const std::string& sheetName, const std::vector<std::vector<BookCell>>& rows,
              const std::vector<double>& widths, int frozenRows) {
  return Library().write(path.c_str(), &sheetName, &rows, &widths, frozenRows);
}

}  // namespace suite
