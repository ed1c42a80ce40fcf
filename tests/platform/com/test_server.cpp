// A tiny module library for the loading tests: serves one class, leaving every platform symbol to
// the host that loads it.
#include "platform/com/error.h"
#include "platform/com/module_library.h"
#include "platform/com/vb.h"

namespace {

class Greeter : public com::DispatchObject {
 public:
  Greeter() {
    Define("Hello", [](com::CallKind, std::vector<com::Variant>& args) {
      return com::Variant("Hello, " + args.at(0).ToString());
    });
    Define("Name", [this](com::CallKind kind, std::vector<com::Variant>& args) {
      if (kind == com::CallKind::PropertyLet) name_ = args.back().ToString();
      return com::Variant(name_);
    });
    // Answers from the host's registry: the library must see the host's, not a copy.
    Define("HostKnows", [](com::CallKind, std::vector<com::Variant>& args) {
      return com::Variant(com::IsProgIdRegistered(args.at(0).ToString()));
    });
  }
  std::string ClassName() const override { return "Greeter"; }

 private:
  std::string name_;
};

const std::vector<com::ServedClass>& Classes() {
  static const std::vector<com::ServedClass> classes{
      {"MorvaneTest.Greeter", [] { return std::make_shared<Greeter>(); }},
      {"MorvaneTest.Broken", []() -> com::ObjectPtr { com::Raise(7); }},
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
