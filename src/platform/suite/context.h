// What the stand-ins share for one login on one server folder: the login, the account and temp
// databases, the text service and where files go.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/suite/login.h"
#include "platform/suite/store.h"
#include "platform/suite/text.h"

namespace suite {

struct Context {
  std::shared_ptr<Login> login;
  std::unique_ptr<Store> account;  // the account database of the login
  std::unique_ptr<Store> temp;     // tempdb of the same folder
  std::shared_ptr<Texts> texts;
  std::filesystem::path resDir;
  std::filesystem::path outputDir;  // where print jobs and renderings go
  std::filesystem::path companyDir;  // the server folder: an output folder that is a link stays in it

  Store& Account() { return *account; }
  // A listing the suite's windows show: a query in the module's dialect on the account
  // database, through the data access layer (its own connection, opened on first use).
  db::ResultSet Select(const std::string& sql);
  db::ConnectionPtr connection;
  Store& Temp() { return *temp; }
};

using ContextPtr = std::shared_ptr<Context>;

}  // namespace suite
