// The host's login over the system database of a server folder: periods from ua_period, users
// from ua_user, account sets from ua_account, function locks as rows of ua_task.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/login.h"
#include "platform/suite/store.h"

namespace suite {

struct LoginSettings {
  std::filesystem::path folder;  // the server folder
  std::string accountId = "001";
  std::string userId;
  double date = 0;               // login date as a serial
  std::string language = "zh-CN";
  std::string basePath;          // suite installation folder ("" = the server folder)
  std::string computer;          // "" = this machine's host name
  // Opens the suite's database object for the login's connection string (OwnDatabase).
  std::function<std::shared_ptr<db::SuiteDatabase>(const std::string&)> openDatabase;
};

// A function a session of a user held when that session's process ended without giving it back.
struct EndedTask {
  std::string code;      // the function's lock code
  std::string computer;  // where the session ran
  int processId = 0;
  std::string processTag;  // which run of the process id ("" where the row did not keep it)
  std::string since;     // when the session took the function
  int period = 0;        // the session's login month (0: none, or not kept)
};

class Login : public iface::LoginObject {
 public:
  // Reads the account set, the user and the period of the date; raises when the system database
  // or the account set cannot be read.
  explicit Login(LoginSettings settings);
  ~Login() override;

  std::string AccountId() const override { return s_.accountId; }
  std::string AccountName() const override { return accountName_; }
  com::Variant LoginDate() const override;
  std::string LoginYear() const override { return std::to_string(year_); }
  int16_t LoginMonth() const override { return month_; }
  std::string UserId() const override { return s_.userId; }
  std::string UserName() const override { return userName_; }
  std::string ConnectionString() const override { return connectionString_; }
  bool IsAdmin() const override { return admin_; }
  std::string BasePath() const override;
  std::string LanguageCode() const override { return s_.language; }

  int16_t DateToPeriod(const com::Variant& date, int16_t& year, int16_t& period) override;
  bool PeriodDates(int16_t& period, com::Variant& first, com::Variant& last) override;
  bool SysValue(int32_t code, com::Variant& value) override;

  bool TaskGate(const std::string& code, int mode, int16_t year) override;
  std::string LastError() const override { return lastError_; }
  void ClearTaskState() override { lastError_.clear(); }

  std::shared_ptr<db::SuiteDatabase> OwnDatabase() override;
  std::string GlInitText() const override;
  void DisplayValue(int32_t& value) override;

  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

  // This login's identity at the gate: "<computer>#<n>" and the process id.
  const std::string& Station() const { return station_; }
  const std::string& Computer() const { return computer_; }
  int ProcessId() const { return pid_; }
  // Gives back every function this login holds (the host calls it when it logs out).
  void ReleaseAll();
  // The functions this user's sessions held when their processes ended, taken off the system
  // database in one transaction so that the user is told of each once: the rows of this computer
  // whose process has ended, and those another login's gate cleared meanwhile (kept for the user in
  // ua_task_ended).
  std::vector<EndedTask> TakeEndedTasks();
  Store& System() { return *sys_; }
  const std::filesystem::path& Folder() const { return s_.folder; }

 private:
  struct Period {
    int id;
    double begin, end;
  };
  void LoadPeriods();
  bool Holds(const std::string& code) const;
  // Moves the rows of this account set whose session's process has ended (com::ProcessRunEnded) to
  // ua_task_ended, for their users to be told.
  void RemoveStaleLocks();

  LoginSettings s_;
  std::unique_ptr<Store> sys_;
  std::string accountName_, userName_, connectionString_, computer_, station_;
  bool admin_ = false;
  int pid_ = 0;
  std::string tag_;  // which run of pid_ (com::ProcessTag)
  int16_t year_ = 0, month_ = 0;
  std::vector<Period> periods_;  // of the login year
  std::string lastError_;
  std::shared_ptr<db::SuiteDatabase> ownDb_;
};

std::string HostName();

}  // namespace suite
