// Small stand-ins for the login and the text service, and a fixture on a fresh copy of the demo
// company's databases for each test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace catest {

// Answers from public fields, so a test changes the login by assigning to a field before the code
// under test asks for it. Answers written as literals, such as IsAdmin and TaskGate, can be
// changed only by overriding them in a subclass, as PeriodLogin does for PeriodDates.
class FakeLogin : public iface::LoginObject {
 public:
  std::string accountId = "001", year = "2026", user = "demo", userName = "演示";
  std::string connectionString, basePath, language = "zh-CN";
  com::Variant loginDate = com::DateSerial(2026, 3, 15);
  int16_t month = 3;
  com::Variant unitName = com::Variant("莫尔凡精密机械有限公司");

  std::string AccountId() const override { return accountId; }
  std::string AccountName() const override { return "demo"; }
  com::Variant LoginDate() const override { return loginDate; }
  std::string LoginYear() const override { return year; }
  int16_t LoginMonth() const override { return month; }
  std::string UserId() const override { return user; }
  std::string UserName() const override { return userName; }
  std::string ConnectionString() const override { return connectionString; }
  bool IsAdmin() const override { return true; }
  std::string BasePath() const override { return basePath; }
  std::string LanguageCode() const override { return language; }
  // Ignores the date passed in: a day in 2025 still gives year 2026 and the period held in
  // `month`. The period comes back twice, through `p` and as the result.
  int16_t DateToPeriod(const com::Variant&, int16_t& y, int16_t& p) override {
    y = 2026;
    p = month;
    return p;
  }
  // Reports that no period is known and leaves the arguments as the caller set them.
  bool PeriodDates(int16_t&, com::Variant&, com::Variant&) override { return false; }
  // Code 105 alone has a value. Any other code returns false and leaves `value` untouched, so a
  // caller must test the result before reading it. `unitName` is a Variant, so a test can also
  // make it empty or Null.
  bool SysValue(int32_t code, com::Variant& value) override {
    if (code != 105) return false;
    value = unitName;
    return true;
  }
  bool TaskGate(const std::string&, int, int16_t) override { return true; }
  std::string LastError() const override { return ""; }
  void ClearTaskState() override {}
  std::shared_ptr<db::SuiteDatabase> OwnDatabase() override { return nullptr; }
  std::string GlInitText() const override { return ""; }
  void DisplayValue(int32_t&) override {}
};

// The login on the demo year: its periods are the calendar months of 2026.
class PeriodLogin : public FakeLogin {
 public:
  // The range check comes first, so an unknown period leaves both dates unchanged. The last day is
  // found as the day before the next month starts: period 2 takes 1 March less one day, 28
  // February. Period 12 asks for month 13, which rolls over to January 2027 and gives 31 December.
  bool PeriodDates(int16_t& period, com::Variant& begin, com::Variant& end) override {
    if (period < 1 || period > 12) return false;
    begin = com::DateSerial(2026, period, 1);
    end = com::Variant::FromDate(com::DateSerial(2026, period + 1, 1).ToDate() - 1);
    return true;
  }
};

// One recorded MsgBox call. MsgBox fills it by position, so the order of the fields matters.
struct Box {
  std::string prompt;
  long flags;
  std::string title;
};

// Texts are "<key>" or "<key>(p1,p2)"; boxes are recorded and answered from `answers` (1 when
// none is queued). `whileShown`, when set, runs as each box waits, with its prompt: what another
// session does while the user reads it.
class FakeTexts : public iface::TextService {
 public:
  std::vector<Box> boxes;
  // Used up from the front, one for each box: with 6 and 7 queued, the first box returns 6, the
  // second 7 and a third 1.
  std::deque<long> answers;
  std::function<void(const std::string&)> whileShown;
  struct Call {
    std::string key;
    long mode;
    std::vector<com::Variant> params;
  };
  // Holds the calls in order, including those whose parameters do not show in the returned text.
  std::vector<Call> lookups;
  // A bare prefix comes from TranslateForm and one starting with "load:" from LoadFormTexts, so a
  // test can tell which of the two ran.
  std::vector<std::string> translated;

  // Parameters are shown only in mode 2, and only from the first one, which is expected to be an
  // array. Key "k" with an array of 5 and "x" gives "<k>(5,x)"; a first parameter that is not an
  // array gives "<k>()".
  std::string Lookup(const std::string& key, long mode,
                     const std::vector<com::Variant>& params) override {
    lookups.push_back({key, mode, params});
    if (mode != 2 || params.empty()) return "<" + key + ">";
    std::string out = "<" + key + ">(";
    const com::Variant& c = params[0];
    if (c.IsArray()) {
      bool first = true;
      for (const auto& v : c.Items()) {
        out += (first ? "" : ",") + v.ToString();
        first = false;
      }
    }
    return out + ")";
  }
  long MsgBox(const std::string& prompt, long flags, const std::string& title, const std::string&,
              long) override {
    boxes.push_back({prompt, flags, title});
    // Runs after the box is recorded and before an answer is taken, so the callback can still
    // queue the answer to this very box.
    if (whileShown) whileShown(prompt);
    if (answers.empty()) return 1;
    long a = answers.front();
    answers.pop_front();
    return a;
  }
  void TranslateForm(ui::Form&, const std::string& prefix, const std::string&) override {
    translated.push_back(prefix);
  }
  void LoadFormTexts(ui::Form*&, const std::string& prefix, const std::string&, std::string&,
                     bool&, com::Variant&) override {
    translated.push_back("load:" + prefix);
  }
  void SetSystem(const std::string&, com::Variant&) override {}
  std::string LanguageCode() const override { return "zh-CN"; }
};

// The twelve monthly periods of 2026.
class FakeCalendar : public iface::GlPeriodCalendar {
 public:
  // `index0` counts from zero, and an index outside 0 to 11 gives an empty Variant. A `which` of 0
  // asks for the first day, any other value for the last. Index 1 is February: 1 February plus a
  // month is 1 March, less a day is 28 February.
  com::Variant PeriodDate(int index0, int which) const override {
    if (index0 < 0 || index0 > 11) return com::Variant();
    int m = index0 + 1;
    com::Variant first = com::DateSerial(2026, m, 1);
    return which == 0 ? first : com::DateAdd("d", -1, com::DateAdd("m", 1, first));
  }
};


// A ledger service over nothing: no accounts, persons or vouchers.
class FakeGl : public iface::GlService {
 public:
  // PeriodCalendar hands out this same object on each call.
  std::shared_ptr<FakeCalendar> calendar = std::make_shared<FakeCalendar>();
  std::string departmentPrefix;  // names departments prefix + code when set
  void SetLogin(iface::LoginPtr) override {}
  void Init(const std::string&, const com::Variant&, const com::Variant&, const std::string&, int16_t,
            const std::string&, const com::Variant&, const std::string&) override {}
  iface::GlPeriodCalendarPtr PeriodCalendar() override { return calendar; }
  // Every date falls in period 1, set in `p` and returned by the same assignment.
  int16_t DateToPeriod(const com::Variant&, int16_t& p) override { return p = 1; }
  std::string DepartmentName(const std::string& code, long) override {
    return departmentPrefix.empty() ? "" : departmentPrefix + code;
  }
  std::string PersonName(const std::string&, long) override { return ""; }
  std::string ItemName(const std::string&, const std::string&, long) override { return ""; }
  std::string CustomerName(const std::string&, long) override { return ""; }
  std::string VendorName(const std::string&, long) override { return ""; }
  // Like the other two loaders, returns false without setting the pointer, so the caller keeps
  // whatever it held before.
  bool LoadAccount(std::string&, iface::GlAccountPtr&) override { return false; }
  bool LoadPerson(const std::string&, iface::GlPersonPtr&) override { return false; }
  bool LoadDepartment(const std::string&, iface::GlDepartmentPtr&) override { return false; }
  std::string NormalizeAccount(std::string& c) override { return c; }
  double AccountBalance(int16_t, const std::string&) override { return 0; }
  bool CanChangeVoucher(const std::string&, const std::string&, const std::string&, std::string&,
                        int16_t&) override {
    return true;
  }
  std::string ComputerName() override { return "test"; }
  std::string InterfaceTableName() override { return ""; }
  iface::GlReferParamsPtr ReferParams() override { return nullptr; }
  void SetViewAbout(const com::Variant&) override {}
  std::vector<std::string> VoucherTypes() override { return {}; }
  void FillVoucherTypes(const std::function<void(const std::string&)>&, bool) override {}
};


// A voucher window's grid, as the grid print helpers are handed it.
struct VoucherForm : ui::Form {
  VoucherForm() : ui::Form("frmVoucher") {}
  // Registers itself on the form through `this`, which works because the base Form is built before
  // the members.
  ui::SuperGrid grid{this, "SGD1"};
};

}  // namespace catest
