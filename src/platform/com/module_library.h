// Loading a module library (a shared object that serves classes by ProgID) into the host, as an
// in-process server is loaded.
//
// A module library exports two C entries, looked up with dlsym:
//
//   extern "C" int morvane_register_server(const char* registryFile, const char* libraryPath);
//     Writes one line per ProgID it serves into the registry file, "ProgID<TAB>libraryPath",
//     replacing earlier lines for the same ProgIDs. Returns 0, or an error number.
//
//   extern "C" int morvane_create_object(const char* progId, void* outObject);
//     `outObject` points to a com::ObjectPtr (std::shared_ptr<com::Object>) owned by the caller.
//     On success it receives a new object and the entry returns 0; it returns 429 when the library
//     does not serve `progId`, or the number of the error that creating the object raised.
//
// The library leaves the platform's symbols undefined: they resolve against the host executable
// (linked with ENABLE_EXPORTS and the platform whole-archived), so host and library share one
// ProgID registry. ServeRegisterServer and ServeCreateObject below implement both entries from a
// table of classes.
//
// The registry file is a small text file: one "ProgID<TAB>library path" per line; blank lines and
// lines starting with '#' are ignored; ProgIDs compare without regard to case.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"

namespace com {

inline constexpr const char* kRegisterServerEntry = "morvane_register_server";
inline constexpr const char* kCreateObjectEntry = "morvane_create_object";
using RegisterServerEntry = int (*)(const char* registryFile, const char* libraryPath);
using CreateObjectEntry = int (*)(const char* progId, void* outObject);

// A loaded library. Libraries stay loaded until the process ends: objects they created may
// outlive any handle.
class ModuleLibrary {
 public:
  // Loads (once per path) and finds both entries: error 48 when the library cannot be loaded,
  // 453 when an entry is missing; the description carries the loader's message.
  static std::shared_ptr<ModuleLibrary> Load(const std::string& path);

  const std::string& Path() const { return path_; }
  // Calls the library's register entry with this library's path; raises the number it returns.
  void RegisterServer(const std::string& registryFile) const;
  // Calls the library's create entry: null when the library does not serve `progId`; other
  // failures raise the number the entry returned.
  ObjectPtr Create(const std::string& progId) const;

  ModuleLibrary(std::string path, void* handle, RegisterServerEntry reg, CreateObjectEntry create)
      : path_(std::move(path)), handle_(handle), register_(reg), create_(create) {}

 private:
  std::string path_;
  void* handle_;
  RegisterServerEntry register_;
  CreateObjectEntry create_;
};

// The registry file CreateObject consults for ProgIDs not registered in-process. Defaults to the
// environment variable MORVANE_REGISTRY_FILE; empty means none.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();

// Upper-cased ProgID -> library path; a missing file reads as empty.
std::map<std::string, std::string> ReadRegistryFile(const std::string& registryFile);
// Adds or replaces the lines of `progIds` (written atomically: a reader sees the old or new file);
// a file that holds them as they would be written is not written again.
void WriteRegistryEntries(const std::string& registryFile, const std::string& libraryPath,
                          const std::vector<std::string>& progIds);

// Host side: loads the library at `libraryPath` and has it register into `registryFile`.
void RegisterServer(const std::string& libraryPath, const std::string& registryFile);

// Looks `progId` up in RegistryFile(), loads its library and creates the object; null when the
// ProgID is not listed or the library does not serve it. com::CreateObject falls back to this.
ObjectPtr CreateObjectFromRegistryFile(const std::string& progId);

// Library side: the entries from a table of classes.
struct ServedClass {
  std::string progId;
  Factory factory;
};
int ServeRegisterServer(const char* registryFile, const char* libraryPath,
                        const std::vector<ServedClass>& classes);
int ServeCreateObject(const char* progId, void* outObject, const std::vector<ServedClass>& classes);

}  // namespace com
