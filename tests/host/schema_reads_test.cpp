// How often start-up reads the account database's schema. SQLite reads a database's whole schema
// once on every connection to it, before the connection's first statement; the account database's
// runs past the file's first page. A file system in front of the engine's own counts, per database
// file, the opened handles that read past the first page: each is a connection that read the
// schema (or did work, which it cannot without the schema).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "support/demo.h"
#include "formservice/caconfig.h"
#include "platform/server/server.h"

namespace {

using host_test::DemoFolder;

struct CountingFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string name;  // the file's name without its folder
  bool counted;
};

sqlite3_vfs* gReal = nullptr;
std::map<std::string, int> gReaders;  // database file -> handles that read past its first page

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }

int Close(sqlite3_file* f) {
  auto* c = reinterpret_cast<CountingFile*>(f);
  int rc = c->real->pMethods ? c->real->pMethods->xClose(c->real) : SQLITE_OK;
  c->name.~basic_string();
  return rc;
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  auto* c = reinterpret_cast<CountingFile*>(f);
  int pageSize = 0;
  sqlite3_file* real = c->real;
  if (!c->counted && offset >= 512) {
    // Past the first page: the page size is in the header.
    unsigned char header[18];
    if (real->pMethods->xRead(real, header, sizeof header, 0) == SQLITE_OK) {
      pageSize = header[16] << 8 | header[17];
      if (pageSize == 1) pageSize = 65536;
    }
    if (pageSize > 0 && offset >= pageSize) {
      c->counted = true;
      ++gReaders[c->name];
    }
  }
  return real->pMethods->xRead(real, buf, amount, offset);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), b, n, o); }
int Truncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }

// Version 2: no memory-mapped reads, which would bypass the count (the engine falls back to reads).
const sqlite3_io_methods kMethods = {2,        Close,     Read,       Write,         Truncate,
                                     Sync,     FileSize,  Lock,       Unlock,        CheckReserved,
                                     FileControl, SectorSize, Characteristics, ShmMap, ShmLock,
                                     ShmBarrier, ShmUnmap, nullptr,   nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return gReal->xOpen(gReal, name, f, flags, outFlags);
  auto* c = reinterpret_cast<CountingFile*>(f);
  c->base.pMethods = nullptr;
  c->real = reinterpret_cast<sqlite3_file*>(c + 1);
  int rc = gReal->xOpen(gReal, name, c->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  new (&c->name) std::string(std::filesystem::path(name ? name : "").filename().string());
  c->counted = false;
  c->base.pMethods = &kMethods;
  return SQLITE_OK;
}

sqlite3_vfs gCounting;

// Registered as the default for the life of the object.
struct CountingFileSystem {
  CountingFileSystem() {
    gReal = sqlite3_vfs_find(nullptr);
    gCounting = *gReal;
    gCounting.zName = "morvane-counting";
    gCounting.szOsFile = static_cast<int>(sizeof(CountingFile)) + gReal->szOsFile;
    gCounting.xOpen = Open;
    gCounting.pAppData = nullptr;
    gReaders.clear();
    sqlite3_vfs_register(&gCounting, 1);
  }
  ~CountingFileSystem() {
    sqlite3_vfs_unregister(&gCounting);
    sqlite3_vfs_register(gReal, 1);
  }
};

class SchemaReads : public DemoFolder {};

// The portal's start-up (the folder check, the login, the stand-ins and SetInitParams with the
// module's configuration installed) reads the account database's schema on one connection.
TEST_F(SchemaReads, StartUpReadsTheAccountSchemaOnce) {
  // Every page in the database file itself, none in a write-ahead log, so that each reading of
  // the schema reads the file.
  for (const auto& database : server::Databases()) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / (std::string(database.catalog) + ".db")).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string account = std::string(server::kAccountCatalog) + ".db";
  CountingFileSystem counting;
  {
    server::FolderUse use(dir_);
    auto s = Wire();
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s.login->BasePath()));
    Start(s);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(ca::G().gGLService);  // start-up went to its end
    EXPECT_EQ(gReaders[account], 1);
    // The suite's store of the file works on the same connection afterwards.
    s.context->Account().Scalar("select count(*) from code");
    EXPECT_EQ(gReaders[account], 1);
    ca::ResetGlobals();
  }
  // A connection of its own is counted: the count sees a second reading when there is one.
  db::Connection other;
  other.Open(ConnectionString());
  other.Execute("select count(*) from code");
  EXPECT_EQ(gReaders[account], 2);
}

}  // namespace
