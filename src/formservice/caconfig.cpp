/*
 * Picks one of two XML files under the base path as the configuration root, saves that root back,
 * and fills the folder from shipped files. LoadConfig may answer the comp file's root, yet
 * WriteBackConfig saves whatever root it gets under the main name, so a newer comp file becomes
 * the main one and the next load finds equal versions. All three take their folder from
 * ConfigFilePath, so they agree on it.
 */
#include "formservice/caconfig.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/xmlhelpers.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

constexpr const char* kConfigFile = "caconfig.xml";
constexpr const char* kCompFile = "caconfig_comp.xml";

// The text of the root's own `version` child converted as a whole number is (CLng: "7.0" is 7,
// "7.5" is 8); nullopt when there is no such child or its text is no number in 32 bits.
std::optional<int32_t> VersionOf(const xml::Node& root) {
  for (const auto& child : root.ChildElements()) {
    if (child.NodeName() != "version") continue;
    try {
      return com::CLng(com::Variant(child.Text()));
    } catch (const com::Error&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool HasVersionChild(const xml::Node& root) {
  for (const auto& child : root.ChildElements())
    if (child.NodeName() == "version") return true;
  return false;
}

xml::Node LoadFile(const std::string& path) {
  if (!std::filesystem::exists(path)) return {};
  return LoadXmlRoot(path, true);
}

}  // namespace

std::string ConfigFilePath(const std::string& basePath, const std::string& file) {
  std::string base = basePath;
  std::replace(base.begin(), base.end(), '\\', '/');
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/CBGL/config/" + file;
}

xml::Node LoadConfig(const std::string& basePath) {
  xml::Node comp = LoadFile(ConfigFilePath(basePath, kCompFile));
  xml::Node main = LoadFile(ConfigFilePath(basePath, kConfigFile));
  if (!comp) return main;
  if (!main || !HasVersionChild(main)) return comp;
  auto mainVersion = VersionOf(main);
  auto compVersion = VersionOf(comp);
  if (!mainVersion || !compVersion) return comp;
  // Equal versions keep the main file: 7 against 7 gives main, 7 against 8 gives comp.
  return *mainVersion < *compVersion ? comp : main;
}

bool WriteBackConfig(const xml::Node& root, const std::string& basePath) {
  if (!root) return false;
  return com::Try(false, [&] {
    xml::Document doc;
    // Xml() gives the element alone, so it is parsed again behind a declaration to get a document
    // that can be saved.
    if (!doc.LoadXml("<?xml version='1.0' encoding='GB2312'?>" + root.Xml())) return false;
    if (!doc.DocumentElement()) return false;
    return doc.Save(ConfigFilePath(basePath, kConfigFile), "GB2312");
  });
}

bool InstallConfig(const std::string& resConfigDir, const std::string& basePath, bool replace) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Tested before the folders are created, so a wrong source folder leaves the base path
  // untouched.
  if (!fs::exists(fs::path(resConfigDir) / kConfigFile, ec)) return false;
  fs::path target = fs::path(ConfigFilePath(basePath, kConfigFile)).parent_path();
  fs::create_directories(target, ec);
  if (ec) return false;
  for (const auto& entry : fs::directory_iterator(resConfigDir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    fs::path to = target / entry.path().filename();
    if (fs::exists(to) && !replace) continue;
    fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  // A source folder that could not be opened skips the loop and shows only here, in ec.
  return !ec;
}

}  // namespace ca
