/*
 * Fills the suite's options for the user "demo" with the portal off, and gives them a callback
 * that opens a new shared database per call.
 */
#include "demo_wiring.h"

#include <memory>
#include <string>

#include "platform/db/suite.h"

namespace bench {

suite::WiringOptions DemoWiring(const std::filesystem::path& folder, double date) {
  suite::WiringOptions w;
  w.folder = folder;
  w.userId = "demo";
  w.date = date;
  w.resDir = MORVANE_RES_DIR;
  w.withPortal = false;
  w.openDatabase = [](const std::string& cs) {
    auto d = std::make_shared<db::SuiteDatabase>();
    d->Open(cs);
    return d;
  };
  return w;
}

}  // namespace bench
