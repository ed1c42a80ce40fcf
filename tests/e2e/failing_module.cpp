// A module library whose start-up raises an error, as one does that cannot open its database: the
// portal must end the run there.
#include "platform/com/error.h"
#include "platform/com/module_library.h"
#include "platform/com/vb.h"

namespace {

class FailingInterface : public com::DispatchObject {
 public:
  FailingInterface() {
    Define("SetInitParams", [](com::CallKind, std::vector<com::Variant>&) -> com::Variant {
      com::Raise(3709, "The connection cannot be used to perform this operation.");
    });
    Define("MenuOnCommand", [](com::CallKind, std::vector<com::Variant>&) -> com::Variant {
      com::Raise(5, "the module did not start");
    });
  }
  std::string ClassName() const override { return "clsInterface"; }
};

const std::vector<com::ServedClass>& Classes() {
  static const std::vector<com::ServedClass> classes{
      {"Morvane.clsInterface", [] { return std::make_shared<FailingInterface>(); }},
  };
  return classes;
}

}  // namespace

extern "C" int morvane_register_server(const char* registryFile, const char* libraryPath) {
  return com::ServeRegisterServer(registryFile, libraryPath, Classes());
}

extern "C" int morvane_create_object(const char* progId, void* outObject) {
  return com::ServeCreateObject(progId, outObject, Classes());
}
