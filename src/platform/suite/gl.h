// The general-ledger service over the ledger's tables of the account database (code, department,
// person, customer, vendor, fitem and its item tables, dSign, GL_accvouch) and the periods of the
// login.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interfaces/gl.h"
#include "platform/suite/context.h"

namespace suite {

class Ledger : public iface::GlService {
 public:
  explicit Ledger(ContextPtr ctx);

  void SetLogin(iface::LoginPtr login) override;
  void Init(const std::string& sys, const com::Variant& loginDb, const com::Variant& suiteDb,
            const std::string& accountId, int16_t year, const std::string& userId,
            const com::Variant& loginDate, const std::string& glInitText) override;
  iface::GlPeriodCalendarPtr PeriodCalendar() override;
  int16_t DateToPeriod(const com::Variant& date, int16_t& period) override;

  std::string DepartmentName(const std::string& code, long mode = 0) override;
  std::string PersonName(const std::string& code, long mode = 0) override;
  std::string ItemName(const std::string& itemClass, const std::string& code, long mode = 0) override;
  std::string CustomerName(const std::string& code, long mode = 0) override;
  std::string VendorName(const std::string& code, long mode = 0) override;

  bool LoadAccount(std::string& code, iface::GlAccountPtr& account) override;
  bool LoadPerson(const std::string& code, iface::GlPersonPtr& person) override;
  bool LoadDepartment(const std::string& code, iface::GlDepartmentPtr& department) override;
  std::string NormalizeAccount(std::string& code) override;
  double AccountBalance(int16_t period, const std::string& account) override;
  bool CanChangeVoucher(const std::string& sys, const std::string& kind, const std::string& number,
                        std::string& message, int16_t& flag) override;

  std::string ComputerName() override;
  std::string InterfaceTableName() override;
  iface::GlReferParamsPtr ReferParams() override { return params_; }
  void SetViewAbout(const com::Variant& params) override;
  std::vector<std::string> VoucherTypes() override;
  void FillVoucherTypes(const std::function<void(const std::string&)>& addItem, bool withBlank) override;

  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

  const std::string& System() const { return sys_; }
  bool Initialised() const { return initialised_; }
  Context& Ctx() { return *ctx_; }

 private:
  // Code (mode 1: the name of the code) by code or name of a master table; "" when unknown.
  std::string Name(const std::string& table, const std::string& codeCol, const std::string& nameCol,
                   const std::string& text, long mode, const std::string& extra = "");
  ContextPtr ctx_;
  iface::LoginPtr login_;
  iface::GlReferParamsPtr params_ = std::make_shared<iface::GlReferParams>();
  std::string sys_;
  std::string interfaceTable_;
  bool initialised_ = false;
};

// The bare table name of a name InterfaceTableName gave ("cadata_001..GL_CAInterface_pc").
std::string InterfaceTableOf(const std::string& name);

// The accounts kept by department (code.bdept), upper-cased and trimmed as codes compare.
std::set<std::string> AccountsKeptByDepartment(Context& ctx);

// What the ledger refuses in the rows of one voucher (interface columns, in the voucher's order):
// an entry on an account kept by department (code.bdept) without a department. Each such entry
// as the voucher window names it in the login's language (its row, source, summary, account and
// amount), "; " between them; empty when every entry has what its account asks for. `kept`: the
// accounts kept by department (AccountsKeptByDepartment). `lines`, when given, are the rows' own
// numbers in their voucher (rows picked from a larger voucher).
std::string EntriesWithoutDepartment(Context& ctx, const std::set<std::string>& kept, const db::ResultSet& rows,
                                     const std::vector<size_t>& lines = {});

}  // namespace suite
