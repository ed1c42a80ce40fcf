// The host's login: account set, user, dates and periods, language, connection string, and the
// per-function mutual-exclusion gate. The module calls it early-bound (cast from the object the
// host hands in under "login") and hands it on to suite services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace db {
class SuiteDatabase;
}

namespace iface {

class LoginObject : public com::Object {
 public:
  std::string ClassName() const override { return "LoginObject"; }

  virtual std::string AccountId() const = 0;
  virtual std::string AccountName() const = 0;
  virtual com::Variant LoginDate() const = 0;   // a Date
  virtual std::string LoginYear() const = 0;    // accounting year as text ("2026")
  virtual int16_t LoginMonth() const = 0;       // accounting period of the login date
  virtual std::string UserId() const = 0;
  virtual std::string UserName() const = 0;
  virtual std::string ConnectionString() const = 0;
  virtual bool IsAdmin() const = 0;
  virtual std::string BasePath() const = 0;
  virtual std::string LanguageCode() const = 0;  // "zh-CN", "zh-TW", "en-US"

  // Period of a date: `period` receives it (-1 when the date lies in no period), `year` the
  // accounting year; the period is also the result.
  virtual int16_t DateToPeriod(const com::Variant& date, int16_t& year, int16_t& period) = 0;
  // First and last day of a period of the login year; false (dates Empty) for an unknown period.
  virtual bool PeriodDates(int16_t& period, com::Variant& first, com::Variant& last) = 0;
  // 105: unit name for report titles; 120: department rights in use; 202: the month just closed.
  virtual bool SysValue(int32_t code, com::Variant& value) = 0;

  // Function lock. mode 1 asks whether the code could be taken, -1 takes it, 0 releases it.
  // year 0 on release gives back the code taken under any year. Codes compare without regard to
  // case or surrounding blanks. A refusal returns false and leaves its reason in LastError.
  virtual bool TaskGate(const std::string& code, int mode, int16_t year) = 0;
  virtual std::string LastError() const = 0;
  virtual void ClearTaskState() = 0;

  virtual std::shared_ptr<db::SuiteDatabase> OwnDatabase() = 0;
  virtual std::string GlInitText() const = 0;
  virtual void DisplayValue(int32_t& value) = 0;
};

using LoginPtr = std::shared_ptr<LoginObject>;

// The login the host handed in as a Variant, or null when it holds no login object.
inline LoginPtr AsLogin(const com::Variant& v) {
  return v.IsObject() ? std::dynamic_pointer_cast<LoginObject>(v.Obj()) : nullptr;
}

}  // namespace iface
