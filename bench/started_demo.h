// The demo company in a temporary server folder, filled further by a benchmark, with the module
// started on it as the portal starts it (user "demo", logged in on 2026-01-31). The folder goes
// with it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/clsinterface.h"
#include "demo_wiring.h"
#include "platform/suite/suite.h"

namespace db {
class Connection;
}

namespace bench {

class StartedDemo {
 public:
  // `fill` runs on the account database before the module starts.
  StartedDemo(const std::string& name, const std::function<void(db::Connection&)>& fill);
  // The module started on the company already in `folder` (user "demo" logged in on `date`); the
  // folder stays.
  StartedDemo(const std::filesystem::path& folder, double date);
  ~StartedDemo();
  StartedDemo(const StartedDemo&) = delete;
  StartedDemo& operator=(const StartedDemo&) = delete;
  const std::filesystem::path& Folder() const { return dir_; }
  // The module as the portal holds it, for its menu codes.
  ca::clsInterface& Module() { return module_; }

 private:
  void Start(double date);

  std::filesystem::path dir_, home_;
  bool owned_ = true;
  suite::StandIns stand_;
  ca::clsInterface module_;
};

// Holds `made` until RunBenchmarks has run the benchmarks. A company kept in a function's static
// would go at exit, after the thread's own objects that unloading its form still reaches (the
// print settings' lookup).
template <class T>
T& Keep(std::unique_ptr<T> made);
// The benches' main: runs the benchmarks, then lets go of what Keep holds.
int RunBenchmarks(int argc, char** argv);

std::vector<std::shared_ptr<void>>& Kept();

template <class T>
T& Keep(std::unique_ptr<T> made) {
  T& held = *made;
  Kept().push_back(std::shared_ptr<T>(std::move(made)));
  return held;
}

// A form of the module on a started demo company; the form is unloaded before the company goes.
template <class Form>
struct DemoForm {
  DemoForm(const std::string& name, const std::function<void(db::Connection&)>& fill) : demo(name, fill) {}
  ~DemoForm() {
    if (form && form->Loaded()) form->Unload();
  }
  StartedDemo demo;
  std::shared_ptr<Form> form = std::make_shared<Form>();
};

}  // namespace bench
