/*
 * Tracks SQLite connections by file in two maps under one mutex: kept handles, which change owner,
 * and lent ones, which stay with their lender. Taking a kept handle removes its entry, so it
 * reaches one taker; borrowing leaves the entry in place and checks thread and idleness anew on
 * each call.
 */
#include "platform/db/handoff.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace db {

namespace {

std::mutex gMutex;

std::map<std::string, sqlite3*>& Kept() {
  static std::map<std::string, sqlite3*> kept;
  return kept;
}

struct Lent {
  sqlite3* handle;
  std::thread::id thread;
};

std::map<std::string, Lent>& Lenders() {
  static std::map<std::string, Lent> lent;
  return lent;
}

// One file reached by two spellings of its path is one entry.
std::string Key(const std::string& file) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
  // When the path cannot be resolved, the spelling given serves as the key.
  return ec ? file : p.string();
}

bool Idle(sqlite3* handle) {
  if (!sqlite3_get_autocommit(handle)) return false;
  for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
    if (sqlite3_stmt_busy(s)) return false;
  return true;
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

// sqlite3_close does nothing on the null that TakeHandle returns when no handle is kept.
void CloseKeptHandle(const std::string& file) { sqlite3_close(TakeHandle(file)); }

void LendHandle(const std::string& file, sqlite3* handle) {
  std::lock_guard<std::mutex> lock(gMutex);
  Lenders().emplace(Key(file), Lent{handle, std::this_thread::get_id()});
}

void EndLending(sqlite3* handle) {
  std::lock_guard<std::mutex> lock(gMutex);
  for (auto it = Lenders().begin(); it != Lenders().end();)
    it = it->second.handle == handle ? Lenders().erase(it) : std::next(it);
}

sqlite3* BorrowHandle(const std::string& file) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Spares resolving the path when nothing is lent.
  if (Lenders().empty()) return nullptr;
  auto it = Lenders().find(Key(file));
  // Idle calls into the handle, so the thread is compared first: a call from another thread could
  // overlap the lender's use.
  if (it == Lenders().end() || it->second.thread != std::this_thread::get_id()) return nullptr;
  return Idle(it->second.handle) ? it->second.handle : nullptr;
}

}  // namespace db
