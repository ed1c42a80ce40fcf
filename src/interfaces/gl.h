// The suite's general-ledger service with its account, department, person, period and reference
// parameter objects. Data comes from the ledger's tables of the account database.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/login.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace iface {

// "True" as the ledger reports it: -1; false 0.
constexpr int16_t kGlTrue = -1;

class GlAccount : public com::Object {
 public:
  std::string ClassName() const override { return "GlAccount"; }
  virtual std::string Code() const = 0;
  virtual std::string Name() const = 0;
  virtual bool IsLeaf() const = 0;
  virtual int16_t DeptCheck() const = 0;      // -1 when the account keeps departments
  virtual int16_t PersonCheck() const = 0;    // -1 when it keeps persons
  virtual int16_t CustomerCheck() const = 0;  // -1 when it keeps customers
  virtual int16_t VendorCheck() const = 0;    // -1 when it keeps vendors
  virtual std::string ItemClass() const = 0;  // item class of its project items, "" for none
  virtual std::string AuxText() const = 0;    // the auxiliary items it keeps, as display text
};
using GlAccountPtr = std::shared_ptr<GlAccount>;

class GlDepartment : public com::Object {
 public:
  std::string ClassName() const override { return "GlDepartment"; }
  virtual std::string Code() const = 0;
  virtual std::string Name() const = 0;
  virtual int16_t IsLastLevel() const = 0;  // -1 for a department without sub-departments
};
using GlDepartmentPtr = std::shared_ptr<GlDepartment>;

class GlPerson : public com::Object {
 public:
  std::string ClassName() const override { return "GlPerson"; }
  virtual std::string Code() const = 0;
  virtual std::string Name() const = 0;
  virtual std::string DeptCode() const = 0;
};
using GlPersonPtr = std::shared_ptr<GlPerson>;

class GlPeriodCalendar : public com::Object {
 public:
  std::string ClassName() const override { return "GlPeriodCalendar"; }
  // First (which 0) or last (which 1) day of period index0 + 1 of the login year; Empty when the
  // period does not exist.
  virtual com::Variant PeriodDate(int index0, int which) const = 0;
};
using GlPeriodCalendarPtr = std::shared_ptr<GlPeriodCalendar>;

// Exchange object of the ledger's reference windows.
class GlReferParams : public com::Object {
 public:
  std::string ClassName() const override { return "GlReferParams"; }
  com::Variant Viewpara1;   // what the caller hands in (a code or search text)
  bool Isreturn = false;    // the user picked something
  com::Variant Viewreturn1;  // the picked code
  com::Variant Viewreturn2;  // the picked name
  // The same two results under the other names the callers use.
  bool Returned() const { return Isreturn; }
  std::string ReturnedValue() const { return Viewreturn1.IsEmpty() || Viewreturn1.IsNull() ? "" : Viewreturn1.ToString(); }
  bool ChoiceMade() const { return Isreturn; }
  void SetChoiceMade(bool v) { Isreturn = v; }
  std::string ChosenValue() const { return ReturnedValue(); }
  // Late-bound: Viewpara1, Isreturn/Returned/ChoiceMade, Viewreturn1/ReturnedValue/ChosenValue,
  // Viewreturn2.
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
  void Clear() {
    Isreturn = false;
    Viewreturn1 = com::Variant();
    Viewreturn2 = com::Variant();
  }
};
using GlReferParamsPtr = std::shared_ptr<GlReferParams>;

class GlService : public com::Object {
 public:
  std::string ClassName() const override { return "GlService"; }
  virtual void SetLogin(LoginPtr login) = 0;
  // Binds the service to a system, account, year, user and date; raises when the account's ledger
  // cannot be read.
  virtual void Init(const std::string& sys, const com::Variant& loginDb, const com::Variant& suiteDb,
                    const std::string& accountId, int16_t year, const std::string& userId,
                    const com::Variant& loginDate, const std::string& glInitText) = 0;
  virtual GlPeriodCalendarPtr PeriodCalendar() = 0;
  // Period of a date in the login year, -1 when none.
  virtual int16_t DateToPeriod(const com::Variant& date, int16_t& period) = 0;

  // Names by code, "" when unknown. `mode` is accepted as the callers pass it.
  virtual std::string DepartmentName(const std::string& code, long mode = 0) = 0;
  virtual std::string PersonName(const std::string& code, long mode = 0) = 0;
  virtual std::string ItemName(const std::string& itemClass, const std::string& code,
                               long mode = 0) = 0;
  virtual std::string CustomerName(const std::string& code, long mode = 0) = 0;
  virtual std::string VendorName(const std::string& code, long mode = 0) = 0;

  // Loaders: false (object reset) when the code is unknown.
  virtual bool LoadAccount(std::string& code, GlAccountPtr& account) = 0;
  virtual bool LoadPerson(const std::string& code, GlPersonPtr& person) = 0;
  virtual bool LoadDepartment(const std::string& code, GlDepartmentPtr& department) = 0;
  // The account's code as the ledger keeps it, "" when unknown; `code` receives the result.
  virtual std::string NormalizeAccount(std::string& code) = 0;
  // Closing balance of an account at the end of a period (debit positive).
  virtual double AccountBalance(int16_t period, const std::string& account) = 0;
  // Whether a voucher of the system may be changed; false leaves the reason in `message`.
  virtual bool CanChangeVoucher(const std::string& sys, const std::string& kind,
                                const std::string& number, std::string& message,
                                int16_t& flag) = 0;

  virtual std::string ComputerName() = 0;
  // The name of this computer's voucher interface table (created when missing), usable in SQL
  // on the module's connection and on its tempdb database object alike.
  virtual std::string InterfaceTableName() = 0;
  virtual GlReferParamsPtr ReferParams() = 0;
  virtual void SetViewAbout(const com::Variant& params) = 0;
  // Voucher types as "code name" items.
  virtual std::vector<std::string> VoucherTypes() = 0;
  virtual void FillVoucherTypes(const std::function<void(const std::string&)>& addItem,
                                bool withBlank) = 0;
};
using GlServicePtr = std::shared_ptr<GlService>;

}  // namespace iface
