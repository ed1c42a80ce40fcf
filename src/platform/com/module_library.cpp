/*
 * Creates objects from shared libraries by ProgID, with a text file telling which library serves
 * which ProgID. On the host's side a creation reads that file, takes the library from a cache
 * keyed by resolved path, loading it if need be, and calls its create entry. On the library's side
 * the two Serve functions answer the entries from a table of classes. Only numbers cross the C
 * entries: the Serve functions turn a com::Error into its number, and ModuleLibrary raises a
 * number it gets back as an error again.
 */
#include "platform/com/module_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/com/convert.h"
#include "platform/com/error.h"

namespace com {

using detail::UpperAscii;

namespace {

std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::shared_ptr<ModuleLibrary>>& Libraries() {
  static std::map<std::string, std::shared_ptr<ModuleLibrary>> libs;
  return libs;
}

std::string Absolute(const std::string& path) {
  char buf[PATH_MAX];
  // Relative paths and symbolic links to one file give one cache key; a name that cannot be
  // resolved goes to dlopen as it was given.
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

struct RegistryFileSetting {
  std::mutex mutex;
  // Kept apart from `path` so that an empty path set on purpose means no registry file, instead of
  // falling back to the environment.
  bool set = false;
  std::string path;
};

RegistryFileSetting& Setting() {
  static RegistryFileSetting s;
  return s;
}

}  // namespace

std::shared_ptr<ModuleLibrary> ModuleLibrary::Load(const std::string& path) {
  std::string key = Absolute(path);
  // Held through dlopen and the insertion, so two threads cannot both load one path. The mutex is
  // not recursive: a library's static initialisers must not call Load.
  std::lock_guard<std::mutex> lock(LibraryMutex());
  auto it = Libraries().find(key);
  if (it != Libraries().end()) return it->second;
  // RTLD_NOW makes a function symbol the host lacks fail here, as error 48, and not at its first
  // call.
  void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* msg = dlerror();
    Raise(48, std::string("Error in loading DLL: ") + (msg ? msg : key), key);
  }
  auto reg = reinterpret_cast<RegisterServerEntry>(dlsym(handle, kRegisterServerEntry));
  auto create = reinterpret_cast<CreateObjectEntry>(dlsym(handle, kCreateObjectEntry));
  if (!reg || !create) {
    dlclose(handle);
    Raise(453,
          std::string("Specified DLL function not found: ") +
              (reg ? kCreateObjectEntry : kRegisterServerEntry),
          key);
  }
  auto lib = std::make_shared<ModuleLibrary>(key, handle, reg, create);
  // Reached only with both entries found, so a failed load is not remembered and the next call
  // tries again.
  Libraries()[key] = lib;
  return lib;
}

void ModuleLibrary::RegisterServer(const std::string& registryFile) const {
  int rc = register_(registryFile.c_str(), path_.c_str());
  if (rc != 0) Raise(rc, "", path_);
}

ObjectPtr ModuleLibrary::Create(const std::string& progId) const {
  ObjectPtr out;
  int rc = create_(progId.c_str(), &out);
  // ServeCreateObject also answers 429 when a factory returns null or itself raises 429, so these
  // come back as null too.
  if (rc == 429) return nullptr;
  if (rc != 0) Raise(rc, "", progId);
  return out;
}

void SetRegistryFile(const std::string& path) {
  RegistryFileSetting& s = Setting();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.set = true;
  s.path = path;
}

std::string RegistryFile() {
  RegistryFileSetting& s = Setting();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.set) return s.path;
  const char* env = std::getenv("MORVANE_REGISTRY_FILE");
  return env ? env : "";
}

namespace {

struct Line {
  std::string progId;  // empty for a line kept as it is
  std::string text;
};

std::vector<Line> ReadLines(const std::string& registryFile) {
  std::vector<Line> lines;
  std::ifstream in(registryFile);
  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line line{"", text};
    std::string_view t = detail::TrimBlanks(text);
    if (!t.empty() && t[0] != '#') {
      size_t tab = text.find('\t');
      // Comments, blank lines and lines without a tab keep an empty progId, by which
      // WriteRegistryEntries knows to carry them over.
      if (tab != std::string::npos) line.progId = std::string(detail::TrimBlanks(text.substr(0, tab)));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::map<std::string, std::string> ReadRegistryFile(const std::string& registryFile) {
  std::map<std::string, std::string> entries;
  for (const Line& line : ReadLines(registryFile)) {
    if (line.progId.empty()) continue;
    std::string path(detail::TrimBlanks(line.text.substr(line.text.find('\t') + 1)));
    // Where a ProgID is listed twice, the later line wins.
    entries[UpperAscii(line.progId)] = path;
  }
  return entries;
}

void WriteRegistryEntries(const std::string& registryFile, const std::string& libraryPath,
                          const std::vector<std::string>& progIds) {
  std::vector<Line> lines = ReadLines(registryFile);
  std::ostringstream out;
  for (const Line& line : lines) {
    bool replaced = false;
    for (const std::string& p : progIds)
      if (!line.progId.empty() && UpperAscii(line.progId) == UpperAscii(p)) replaced = true;
    // Replaced lines are dropped here and written anew at the end: registering a.x at /new over
    // "A.X<TAB>/old", "B.Y<TAB>/b" leaves "B.Y<TAB>/b", "a.x<TAB>/new".
    if (!replaced) out << line.text << '\n';
  }
  for (const std::string& p : progIds) out << p << '\t' << libraryPath << '\n';
  // A library registered again as it was (each start of the portal registers its module) leaves
  // the file as it is.
  {
    std::ifstream in(registryFile, std::ios::binary);
    std::ostringstream now;
    if (in && now << in.rdbuf() && now.str() == out.str()) return;
  }
  // Beside the target, so that the rename stays within one file system and replaces the file in
  // one step; the process id keeps two processes off each other's temporary file.
  std::string tmp = registryFile + ".tmp" + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) Raise(75, "", registryFile);
    f << out.str();
    // Flushed before the check, so that a failed write shows while the old file is still in place.
    f.flush();
    if (!f) Raise(57, "", registryFile);
  }
  if (std::rename(tmp.c_str(), registryFile.c_str()) != 0) {
    std::remove(tmp.c_str());
    Raise(75, "", registryFile);
  }
}

void RegisterServer(const std::string& libraryPath, const std::string& registryFile) {
  ModuleLibrary::Load(libraryPath)->RegisterServer(registryFile);
}

ObjectPtr CreateObjectFromRegistryFile(const std::string& progId) {
  std::string file = RegistryFile();
  if (file.empty()) return nullptr;
  // Read afresh for each object, so a registration made meanwhile is seen without a restart.
  auto entries = ReadRegistryFile(file);
  auto it = entries.find(UpperAscii(progId));
  if (it == entries.end()) return nullptr;
  std::shared_ptr<ModuleLibrary> lib;
  try {
    lib = ModuleLibrary::Load(it->second);
  } catch (const Error& e) {
    // The caller asked for an object: a library that cannot be loaded means it cannot be created.
    Raise(429, StandardErrorText(429) + " (" + e.Description() + ")", progId);
  }
  // Outside the try: an error raised while creating the object keeps its own number instead of
  // becoming 429.
  return lib->Create(progId);
}

int ServeRegisterServer(const char* registryFile, const char* libraryPath,
                        const std::vector<ServedClass>& classes) {
  if (!registryFile || !libraryPath) return 5;
  std::vector<std::string> ids;
  for (const ServedClass& c : classes) ids.push_back(c.progId);
  try {
    WriteRegistryEntries(registryFile, libraryPath, ids);
  } catch (const Error& e) {
    return static_cast<int>(e.Number());
  }
  return 0;
}

int ServeCreateObject(const char* progId, void* outObject, const std::vector<ServedClass>& classes) {
  if (!progId || !outObject) return 5;
  std::string id = UpperAscii(progId);
  for (const ServedClass& c : classes) {
    // The first entry with this ProgID decides; `outObject` is written only when its factory gives
    // an object.
    if (UpperAscii(c.progId) != id) continue;
    try {
      ObjectPtr o = c.factory();
      if (!o) return 429;
      *static_cast<ObjectPtr*>(outObject) = std::move(o);
      return 0;
    } catch (const Error& e) {
      // A number of 0 would read as success to the host, so it becomes 5.
      return e.Number() != 0 ? static_cast<int>(e.Number()) : 5;
    } catch (const std::exception&) {
      return 5;
    }
  }
  return 429;
}

}  // namespace com
