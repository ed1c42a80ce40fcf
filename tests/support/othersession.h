// Another session of the module on the same company, below the portal: while its step runs, the
// module's connection, suite database and server data helper are connections of its own opened on
// the company, as a second portal's are; this session's come back after it, with its periods,
// whatever the step raised. What it writes commits on its own connection, so this session's next
// read meets it as another user's work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/globals.h"
#include "host/hostdb.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"

namespace testsupport {

// Runs `step` as the other session on `connectionString`, logged in to `loginPeriod` (0: this
// session's).
inline void Elsewhere(const std::string& connectionString, const std::function<void()>& step, int loginPeriod = 0) {
  auto& g = ca::G();
  struct Kept {
    ca::Globals& g;
    std::shared_ptr<db::Connection> conn = g.gConn;
    std::shared_ptr<db::SuiteDatabase> suiteDb = g.gSuiteDb;
    std::shared_ptr<db::ServerDataHelper> serverData = g.gServerData;
    int32_t period = g.gCurPeriod;
    int16_t login = g.gLoginPeriod;
    ~Kept() {
      g.gConn = conn;
      g.gSuiteDb = suiteDb;
      g.gServerData = serverData;
      g.gCurPeriod = period;
      g.gLoginPeriod = login;
    }
  } kept{g};
  // One module connection under both, as the host opens them.
  auto conn = ca::hostdb::OpenModuleConnection(connectionString);
  auto suiteDb = ca::hostdb::NewSuiteDatabase();
  ca::hostdb::OpenSuiteDatabase(*suiteDb, connectionString, conn);
  g.gConn = conn;
  g.gSuiteDb = suiteDb;
  if (kept.serverData) {
    auto serverData = std::make_shared<db::ServerDataHelper>();
    serverData->Init(connectionString);
    g.gServerData = serverData;
  }
  if (loginPeriod) g.gLoginPeriod = static_cast<int16_t>(loginPeriod);
  step();
}

}  // namespace testsupport
