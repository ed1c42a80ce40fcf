#include "platform/db/handoff.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace db {

namespace {

std::mutex gMutex;

std::map<std::string, sqlite3*>& Kept() {
  static std::map<std::string, sqlite3*> kept;
  return kept;
}

// One file reached by two spellings of its path is one entry.
std::string Key(const std::string& file) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
  return ec ? file : p.string();
}

}  // namespace

void KeepHandle(const std::string& file, sqlite3* handle) {
  std::lock_guard<std::mutex> lock(gMutex);
  sqlite3*& slot = Kept()[Key(file)];
  if (slot) sqlite3_close(slot);
  slot = handle;
}

sqlite3* TakeHandle(const std::string& file) {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = Kept().find(Key(file));
  if (it == Kept().end()) return nullptr;
  sqlite3* handle = it->second;
  Kept().erase(it);
  return handle;
}

void CloseKeptHandle(const std::string& file) { sqlite3_close(TakeHandle(file)); }

}  // namespace db
