/*
 * Builds a server folder, or takes an existing one, and starts the module on it through Start,
 * which both constructors share. Start moves the process's current folder into the server folder,
 * and the destructor moves it back. Companies alive together therefore nest: each remembers its
 * predecessor's folder, so they must go in reverse order, as RunBenchmarks releases them.
 */
#include "started_demo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench_main.h"
#include "core/globals.h"
#include "formservice/caconfig.h"
#include "platform/com/object.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/ui/interactions.h"

namespace bench {

StartedDemo::StartedDemo(const std::string& name, const std::function<void(db::Connection&)>& fill) {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() / ("morvane-" + name + "-" + std::to_string(rd()));
  server::ServerOptions o;
  o.dbDir = MORVANE_DB_DIR;
  server::CreateServerFolder(dir_, o);
  {
    // The block ends the filling connection's life before Start wires the suite to the same
    // folder.
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    fill(c);
  }
  Start(suite::SerialFromYmd(2026, 1, 31));
}

StartedDemo::StartedDemo(const std::filesystem::path& folder, double date) : dir_(folder), owned_(false) { Start(date); }

void StartedDemo::Start(double date) {
  stand_ = suite::Wire(DemoWiring(dir_, date));
  ca::InstallConfig(MORVANE_RES_DIR "/config", stand_.login->BasePath());
  auto dict = com::NewDictionary();
  dict->Add(com::Variant("login"), com::Variant(std::static_pointer_cast<com::Object>(stand_.login)));
  com::Variant arg(std::static_pointer_cast<com::Object>(dict));
  // The module makes its print scratch database in the current folder: the server folder's, so
  // that it goes with it.
  home_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  module_.SetInitParams(arg);
  ui::Interactions().Reset();
}

StartedDemo::~StartedDemo() {
  ca::ResetGlobals();
  std::error_code ec;
  // Leaving the folder comes before deleting it; the error_code overloads report failures without
  // throwing from the destructor.
  std::filesystem::current_path(home_, ec);
  if (owned_) std::filesystem::remove_all(dir_, ec);
}

std::vector<std::shared_ptr<void>>& Kept() {
  // shared_ptr<void> holds unrelated types together, each still destroyed as its own type.
  static std::vector<std::shared_ptr<void>> kept;
  return kept;
}

int RunBenchmarks(int argc, char** argv) {
  const int rc = RunBenchmarkMain(argc, argv);
  // The last made goes first, as statics would.
  while (!Kept().empty()) Kept().pop_back();
  return rc;
}

}  // namespace bench
