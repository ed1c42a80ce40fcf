/*
 * Answers a module's questions to the general ledger: it reads accounts, persons, departments,
 * balances and voucher state from the account database, and supplies the table through which
 * vouchers are handed over. Callers reach the service through typed methods or by name through
 * Invoke, which dispatches to the same methods. Methods share the context for database access and
 * a login that supplies periods and the computer name. Init compares the caller's account set,
 * year and user with that login before it records the calling system. Two free functions find
 * voucher entries that lack a department their account requires.
 */
#include "platform/suite/gl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "platform/com/error.h"
#include "platform/com/messages.h"

namespace suite {

namespace {

// Reads a database flag: Null, Empty and 0 are false, and a nonzero number such as 1 or -1 is
// true.
bool Flag(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty() && v.ToDouble() != 0; }
// Converts to the 16-bit truth value of the ledger interface, kGlTrue or 0, which the check
// properties return instead of a C++ bool.
int16_t VbBool(bool b) { return b ? iface::kGlTrue : 0; }

// One row of the chart of accounts, filled by LoadAccount. A default instance, with empty texts
// and all flags false, stands for an account that was not found, so a caller still receives an
// object along with the false result.
class Account : public iface::GlAccount {
 public:
  std::string code, name, itemClass, aux;
  bool leaf = false, dept = false, person = false, cus = false, sup = false;
  std::string Code() const override { return code; }
  std::string Name() const override { return name; }
  bool IsLeaf() const override { return leaf; }
  int16_t DeptCheck() const override { return VbBool(dept); }
  int16_t PersonCheck() const override { return VbBool(person); }
  int16_t CustomerCheck() const override { return VbBool(cus); }
  int16_t VendorCheck() const override { return VbBool(sup); }
  std::string ItemClass() const override { return itemClass; }
  std::string AuxText() const override { return aux; }
  // Serves late-bound callers by upper-cased, trimmed name. ISLEAF yields a bool while the four
  // check properties yield the 16-bit value of VbBool, matching the typed getters. Names not
  // listed go to the base class.
  com::Variant Invoke(const std::string& n0, com::CallKind kind, std::vector<com::Variant>& args) override {
    const std::string n = UpperTrim(n0);
    if (n == "CODE") return code;
    if (n == "NAME") return name;
    if (n == "ISLEAF") return leaf;
    if (n == "DEPTCHECK") return DeptCheck();
    if (n == "PERSONCHECK") return PersonCheck();
    if (n == "CUSTOMERCHECK") return CustomerCheck();
    if (n == "VENDORCHECK") return VendorCheck();
    if (n == "ITEMCLASS") return itemClass;
    if (n == "AUXTEXT") return aux;
    return com::Object::Invoke(n0, kind, args);
  }
};

// A department as LoadDepartment fills it. Because last starts as true, the blank object returned
// for an unknown code reports itself as lowest level, so the caller has to look at
// LoadDepartment's result.
class Department : public iface::GlDepartment {
 public:
  std::string code, name;
  bool last = true;
  std::string Code() const override { return code; }
  std::string Name() const override { return name; }
  int16_t IsLastLevel() const override { return VbBool(last); }
};

// A person with the code of the department they belong to. LoadPerson fills it, and an unknown
// person leaves all three texts empty.
class Person : public iface::GlPerson {
 public:
  std::string code, name, dept;
  std::string Code() const override { return code; }
  std::string Name() const override { return name; }
  std::string DeptCode() const override { return dept; }
  com::Variant Invoke(const std::string& n0, com::CallKind kind, std::vector<com::Variant>& args) override {
    const std::string n = UpperTrim(n0);
    if (n == "DEPTCODE") return dept;
    if (n == "CODE") return code;
    if (n == "NAME") return name;
    return com::Object::Invoke(n0, kind, args);
  }
};

// Gives the first and last dates of periods through the login. It holds its own pointer to that
// login, so a calendar already handed out keeps its login when Ledger::SetLogin later sets
// another.
class Calendar : public iface::GlPeriodCalendar {
 public:
  explicit Calendar(iface::LoginPtr login) : login_(std::move(login)) {}
  // The index counts from zero while periods count from one: index 0 asks the login for period 1,
  // index 11 for period 12. A which of 0 selects the first date, and other values the last.
  // Without a login, or when the login does not know the period, the result is a default Variant.
  com::Variant PeriodDate(int index0, int which) const override {
    int16_t period = static_cast<int16_t>(index0 + 1);
    com::Variant first, last;
    if (!login_ || !login_->PeriodDates(period, first, last)) return com::Variant();
    return which == 0 ? first : last;
  }
  com::Variant Invoke(const std::string& n0, com::CallKind kind, std::vector<com::Variant>& args) override {
    if (UpperTrim(n0) == "PERIODDATE" && args.size() >= 2) return PeriodDate(args[0].ToLong(), args[1].ToLong());
    return com::Object::Invoke(n0, kind, args);
  }

 private:
  iface::LoginPtr login_;
};

// Makes a text usable inside a table name by replacing each character that is not alphanumeric
// with an underscore: "PC-01.x" becomes "PC_01_x". The cast to unsigned char is needed because
// isalnum is undefined for negative char values, which bytes of non-ASCII names can have.
std::string SafeName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

}  // namespace

// The login is read through ctx_, not through the parameter, which has already been moved from.
// This relies on ctx_ being declared before login_ in the class, since members are initialised in
// declaration order, and on a context that is not null.
Ledger::Ledger(ContextPtr ctx) : ctx_(std::move(ctx)), login_(ctx_->login) {}

void Ledger::SetLogin(iface::LoginPtr login) { login_ = std::move(login); }

// Checks that the caller works on the login's account set, year and user, raising error 91 without
// a login and 5 on a mismatch. A year of 0 skips the year check. The system name and the
// initialised mark are set last, so a raised error leaves both as they were.
void Ledger::Init(const std::string& sys, const com::Variant&, const com::Variant&, const std::string& accountId,
                  int16_t year, const std::string& userId, const com::Variant&, const std::string&) {
  if (!login_) com::Raise(91, com::Message("Norv.suite.gl.nologin", "The ledger service has no login"), "GlService.Init");
  if (!SameText(Trim(accountId), login_->AccountId()))
    com::Raise(5, com::Message("Norv.suite.gl.accountset", "Account set {0} is not the login's", {accountId}), "GlService.Init");
  if (year != 0 && std::to_string(year) != login_->LoginYear())
    com::Raise(5, com::Message("Norv.suite.gl.year", "Year {0} is not the login's", {std::to_string(year)}), "GlService.Init");
  if (!SameText(Trim(userId), login_->UserId()))
    com::Raise(5, com::Message("Norv.suite.gl.user", "User {0} is not the login's", {userId}), "GlService.Init");
  // The ledger must be readable: its chart of accounts and voucher types.
  ctx_->Account().Scalar("select count(*) from code");
  // The counts themselves are discarded; the two queries only touch the tables that account
  // lookups and VoucherTypes depend on.
  ctx_->Account().Scalar("select count(*) from dSign");
  sys_ = sys;
  initialised_ = true;
}

iface::GlPeriodCalendarPtr Ledger::PeriodCalendar() { return std::make_shared<Calendar>(login_); }

// The period comes back both as the result and through the reference. It is set to -1 before the
// login is asked, so -1 is the answer when there is no login. The year the login reports is
// dropped.
int16_t Ledger::DateToPeriod(const com::Variant& date, int16_t& period) {
  int16_t year = 0;
  period = -1;
  if (login_) login_->DateToPeriod(date, year, period);
  return period;
}

// Shared lookup behind the department, person, customer, vendor and item names. Mode 1 turns a
// code into its name; any other mode turns typed text into a code. Blank text returns an empty
// string without a query. Only the text is bound as a parameter: table, columns and extra
// condition are pasted into the SQL, so they must come from fixed or checked values.
std::string Ledger::Name(const std::string& table, const std::string& codeCol, const std::string& nameCol,
                         const std::string& text0, long mode, const std::string& extra) {
  const std::string text = Trim(text0);
  if (text.empty()) return "";
  auto& db = ctx_->Account();
  const std::string where = extra.empty() ? "" : " and " + extra;
  if (mode == 1) {
    auto v = db.Scalar("select " + nameCol + " from " + table + " where " + codeCol + " = ?" + where, {com::Variant(text)});
    return com::TextOf(v);
  }
  // The code of what the user typed: a code first, else a name.
  auto v = db.Scalar("select " + codeCol + " from " + table + " where " + codeCol + " = ?" + where, {com::Variant(text)});
  // The name is tried only when no code matched, so a text that is one record's code and another's
  // name resolves to the code. When several records share the name, the order by makes the lowest
  // code win.
  if (v.IsNull())
    v = db.Scalar("select " + codeCol + " from " + table + " where " + nameCol + " = ?" + where + " order by " + codeCol,
                  {com::Variant(text)});
  return com::TextOf(v);
}

std::string Ledger::DepartmentName(const std::string& code, long mode) {
  return Name("department", "cDepCode", "cDepName", code, mode);
}
std::string Ledger::PersonName(const std::string& code, long mode) {
  return Name("person", "cPersonCode", "cPersonName", code, mode);
}
// The name column is an expression: the short name, or the full name where the short one is Null.
// It serves both for display and for matching typed text, so a customer with a short name is found
// by that and not by its full name. VendorName works the same way.
std::string Ledger::CustomerName(const std::string& code, long mode) {
  return Name("customer", "cCusCode", "ifnull(cCusAbbName, cCusName)", code, mode);
}
std::string Ledger::VendorName(const std::string& code, long mode) {
  return Name("vendor", "cVenCode", "ifnull(cVenAbbName, cVenName)", code, mode);
}

// Each item class has its own table, named by appending the class: class "01" reads fitemss01. As
// the class becomes part of the SQL, it must be one or two alphanumeric characters. Another class,
// or one without a table, gives an empty string and no error.
std::string Ledger::ItemName(const std::string& itemClass, const std::string& code, long mode) {
  const std::string cls = Trim(itemClass);
  if (cls.empty() || cls.size() > 2) return "";
  for (char c : cls)
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
  const std::string table = "fitemss" + cls;
  if (!ctx_->Account().TableExists(table)) return "";
  return Name(table, "citemcode", "citemname", code, mode);
}

// Finds an account by its trimmed code. On success the code argument is replaced by the spelling
// stored in the database; when nothing is found it stays unchanged and account receives a blank
// object, so the pointer is set either way.
bool Ledger::LoadAccount(std::string& code, iface::GlAccountPtr& account) {
  auto rs = ctx_->Account().Query(
      "select ccode, ccode_name, bend, bdept, bperson, bcus, bsup, bitem, cass_item, cother from code "
      "where ccode = ?",
      {com::Variant(Trim(code))});
  if (rs.rows.empty()) {
    account = std::make_shared<Account>();
    return false;
  }
  auto& r = rs.rows[0];
  auto a = std::make_shared<Account>();
  a->code = com::TextOf(r[0]);
  a->name = com::TextOf(r[1]);
  a->leaf = Flag(r[2]);
  a->dept = Flag(r[3]);
  a->person = Flag(r[4]);
  a->cus = Flag(r[5]);
  a->sup = Flag(r[6]);
  // The item class counts only when the account's item flag is set; a class left in the row
  // without the flag is reported as empty.
  a->itemClass = Flag(r[7]) ? Trim(com::TextOf(r[8])) : "";
  a->aux = Trim(com::TextOf(r[9]));
  code = a->code;
  account = a;
  return true;
}

// Replaces the code with the form stored in the chart of accounts. An unknown account empties the
// caller's variable as well as the result, so a caller that still needs the typed text must keep a
// copy.
std::string Ledger::NormalizeAccount(std::string& code) {
  auto v = ctx_->Account().Scalar("select ccode from code where ccode = ?", {com::Variant(Trim(code))});
  code = com::TextOf(v);
  return code;
}

bool Ledger::LoadPerson(const std::string& code, iface::GlPersonPtr& person) {
  auto p = std::make_shared<Person>();
  auto rs = ctx_->Account().Query("select cPersonCode, cPersonName, cDepCode from person where cPersonCode = ?",
                                  {com::Variant(Trim(code))});
  // The object is handed out before the row is checked, so the caller has a blank person even when
  // the result is false. The later assignments go through p and reach the same object.
  // LoadDepartment follows the same order.
  person = p;
  if (rs.rows.empty()) return false;
  p->code = com::TextOf(rs.rows[0][0]);
  p->name = com::TextOf(rs.rows[0][1]);
  p->dept = com::TextOf(rs.rows[0][2]);
  return true;
}

bool Ledger::LoadDepartment(const std::string& code, iface::GlDepartmentPtr& department) {
  auto d = std::make_shared<Department>();
  // A Null bDepEnd is read as 1, so a department without that mark counts as lowest level.
  auto rs = ctx_->Account().Query("select cDepCode, cDepName, ifnull(bDepEnd, 1) from department where cDepCode = ?",
                                  {com::Variant(Trim(code))});
  department = d;
  if (rs.rows.empty()) return false;
  d->code = com::TextOf(rs.rows[0][0]);
  d->name = com::TextOf(rs.rows[0][1]);
  d->last = Flag(rs.rows[0][2]);
  return true;
}

// Sums md minus mc over the account and the codes that begin with its code: for 1001 this includes
// 100101, and entries of md 500 and mc 120 give 380. The sum has no lower period bound, and
// without entries it is 0. An unknown account raises error 5.
double Ledger::AccountBalance(int16_t period, const std::string& account) {
  std::string code = Trim(account);
  // The message uses the account argument because NormalizeAccount has already emptied code at
  // this point.
  if (NormalizeAccount(code).empty()) com::Raise(5, com::Message("Norv.suite.gl.noaccount", "Account {0} does not exist", {account}), "GlService.AccountBalance");
  // The account and its sub-accounts, live vouchers (iflag Null or 2) up to the period.
  auto v = ctx_->Account().Scalar(
      "select ifnull(sum(ifnull(md, 0) - ifnull(mc, 0)), 0) from GL_accvouch where "
      "(ccode = ? or ccode like ? escape '\\') and iperiod <= ? and ifnull(iflag, 2) <> 1",
      {com::Variant(code), com::Variant(code + "%"), com::Variant(static_cast<int>(period))});
  return v.IsNull() ? 0.0 : v.ToDouble();
}

// Tells whether a voucher, identified by its source system, kind and number, may be changed, or
// reversed when flag is nonzero. A change needs it unposted, unchecked and unsigned; a reversal
// needs it posted. Neither is allowed while the voucher is locked. A refusal puts the reason in
// message, and success leaves message untouched.
bool Ledger::CanChangeVoucher(const std::string& sys, const std::string& kind, const std::string& number,
                              std::string& message, int16_t& flag) {
  const bool reversal = flag != 0;
  auto rs = ctx_->Account().Query(
      "select iperiod, csign, ino_id, cbook, ccheck, ccashier from GL_accvouch where coutsysname = ? and "
      "coutsign = ? and coutno_id = ? and ifnull(iflag, 2) <> 1 order by i_id",
      {com::Variant(sys), com::Variant(kind), com::Variant(Trim(number))});
  if (rs.rows.empty()) {
    message = com::Message("Norv.suite.gl.novoucher", "Voucher {0} of {1} does not exist in the ledger.", {Trim(number), sys});
    return false;
  }
  // The entry with the lowest i_id speaks for the whole voucher: its period, sign and number form
  // the name shown and the key of the lock lookup, and its cbook, ccheck and ccashier decide the
  // state.
  auto& r = rs.rows[0];
  const std::string voucher = com::Message("Norv.suite.gl.vouchername", "{0}-{1} (period {2})",
                                            {com::TextOf(r[1]), com::TextOf(r[2]), com::TextOf(r[0])});
  const bool posted = !Trim(com::TextOf(r[3])).empty();
  if (posted && !reversal) {
    message = com::Message("Norv.suite.gl.posted", "Voucher {0} is posted and cannot be changed.", {voucher});
    return false;
  }
  if (!reversal && (!Trim(com::TextOf(r[4])).empty() || !Trim(com::TextOf(r[5])).empty())) {
    message = com::Message("Norv.suite.gl.checked", "Voucher {0} is checked or signed and cannot be changed.", {voucher});
    return false;
  }
  // A row in GL_mvcontrol for the same period, sign and number means somebody has the voucher
  // open. This applies to reversals too, and it comes before the test for an unposted one, so a
  // locked voucher is reported as in use first.
  auto locked = ctx_->Account().Query(
      "select cuser, cmachine from GL_mvcontrol where iperiod = ? and csign = ? and ino_id = ?", {r[0], r[1], r[2]});
  if (!locked.rows.empty()) {
    message = com::Message("Norv.suite.gl.inuse", "Voucher {0} is in use by user {1} on {2}.",
                           {voucher, com::TextOf(locked.rows[0][0]), com::TextOf(locked.rows[0][1])});
    return false;
  }
  if (reversal && !posted) {
    message = com::Message("Norv.suite.gl.notposted", "Voucher {0} is not posted: delete it instead of reversing it.", {voucher});
    return false;
  }
  return true;
}

// Takes the computer from the suite's own Login type. The cast gives null for another login
// implementation or for no login at all, and then the host name is used.
std::string Ledger::ComputerName() {
  if (auto* l = dynamic_cast<Login*>(login_.get())) return l->Computer();
  return HostName();
}

// Returns the qualified name of this computer's interface table, creating the table on first use.
// The name is kept in interfaceTable_, so later calls neither query the database nor repeat the
// creation.
std::string Ledger::InterfaceTableName() {
  if (!interfaceTable_.empty()) return interfaceTable_;
  // One table per computer, made from the ledger's template on tempdb. It lives in the account
  // database and is named across databases, so that the module reaches the same table through
  // its tempdb object and through its own connection ("tempdb..name" would mean the
  // connection's private temporary tables in the dialect layer).
  const std::string table = "GL_CAInterface_" + SafeName(ComputerName());
  auto& acc = ctx_->Account();
  if (!acc.TableExists(table)) {
    const std::string ddl = ctx_->Temp().TableSql("GL_CAInterface");
    const auto open = ddl.find('(');
    // The definition is reused from its first parenthesis on, behind the new table name. Without a
    // parenthesis there is no column list to copy, so an absent or unusable template raises error
    // 3704 before anything is created.
    if (ddl.empty() || open == std::string::npos)
      com::Raise(3704, com::Message("Norv.suite.gl.nointerface", "tempdb has no voucher interface table GL_CAInterface"), "GlService");
    // IF NOT EXISTS covers the gap between the existence check and this statement, in which
    // another connection may have created the table.
    acc.Execute("CREATE TABLE IF NOT EXISTS " + table + " " + ddl.substr(open));
  }
  interfaceTable_ = acc.Catalog() + ".." + table;
  return interfaceTable_;
}

// Collects the codes of accounts with bdept = 1. They are stored trimmed and in upper case, so a
// lookup in the set must convert its key with UpperTrim, as EntriesWithoutDepartment does.
std::set<std::string> AccountsKeptByDepartment(Context& ctx) {
  std::set<std::string> kept;
  for (auto& r : ctx.Account().Query("select ccode from code where bdept = 1").rows) kept.insert(UpperTrim(com::TextOf(r[0])));
  return kept;
}

// Lists the entries whose account is in kept but whose department is blank, joined by "; ". An
// empty result means there are none. Nothing is changed or raised here; the caller decides what to
// do with the list. The query for an original entry runs only for reversal rows that already lack
// a required department.
std::string EntriesWithoutDepartment(Context& ctx, const std::set<std::string>& kept, const db::ResultSet& rows,
                                     const std::vector<size_t>& lines) {
  auto col = [&](const char* name) { return db::ColumnIndex(rows, name); };
  const long code = col("cCode"), dept = col("cdept_id"), md = col("md"), mc = col("mc"), sys = col("coutsysname"),
             source = col("coutid"), digest = col("cdigest"), kind = col("coutsign"), voucher = col("coutno_id");
  // A negative index stands for a column the result set does not have. It reads as empty text here
  // and as 0 in number, so rows with fewer columns can still be examined.
  auto text = [](const std::vector<com::Variant>& r, long i) { return i < 0 ? std::string() : Trim(com::TextOf(r[i])); };
  auto number = [](const std::vector<com::Variant>& r, long i) {
    return i < 0 || r[i].IsNull() || r[i].IsEmpty() ? 0.0 : r[i].ToDouble();
  };
  std::string entries;
  for (size_t n = 0; n < rows.rows.size(); ++n) {
    const auto& r = rows.rows[n];
    const std::string account = text(r, code);
    if (!text(r, dept).empty() || !kept.count(UpperTrim(account))) continue;
    // A reversal negates what its voucher posted: an entry its original made without department
    // (posted before the account was kept by department) is reversed without one.
    if (text(r, kind) == "冲销凭证" &&
        !ctx.Account()
             .Query("select 1 from GL_accvouch where coutsysname = ? and coutno_id = ? and ccode = ? and "
                    "ifnull(cdept_id, '') = '' and coutsign <> '冲销凭证' and (iflag is null or iflag = 2) limit 1",
                    {com::Variant(text(r, sys)), com::Variant(text(r, voucher)), com::Variant(account)})
             .rows.empty())
      continue;
    // Shows md unless it is zero, otherwise mc: md 0 with mc 250 prints as 250.00.
    const double amount = number(r, md) != 0 ? number(r, md) : number(r, mc);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.2f", amount);
    const std::string from = Trim(text(r, sys) + " " + text(r, source));
    const size_t lineNo = n < lines.size() ? lines[n] : n + 1;
    const std::vector<com::Variant> values{com::Variant(static_cast<long>(lineNo)), com::Variant(from),
                                           com::Variant(text(r, digest)), com::Variant(account), com::Variant(shown)};
    // Without a text catalogue the entry is put together plainly from line, source, account and
    // amount; the digest is then left out.
    const std::string entry = ctx.texts ? ctx.texts->Lookup("Norv.suite.voucher.nodept.entry", 1, values)
                                        : std::to_string(lineNo) + " " + from + " " + account + " " + shown;
    entries += (entries.empty() ? "" : "; ") + entry;
  }
  return entries;
}

// Undoes the qualification added by InterfaceTableName: "acc..GL_CAInterface_PC1" gives
// "GL_CAInterface_PC1". A name without two dots is returned as it is.
std::string InterfaceTableOf(const std::string& name) {
  const auto dots = name.find("..");
  return dots == std::string::npos ? name : name.substr(dots + 2);
}

// Accepts only an object that implements GlReferParams; anything else raises error 13 and leaves
// the earlier parameters in place. The object is shared with the caller, and late-bound callers
// get it back under REFERPARAMS.
void Ledger::SetViewAbout(const com::Variant& params) {
  auto p = params.IsObject() ? std::dynamic_pointer_cast<iface::GlReferParams>(params.Obj()) : nullptr;
  if (!p) com::Raise(13, "", "GlService.SetViewAbout");
  params_ = p;
}

// Gives each voucher type as its sign, a space and its text, in the order of isignseq. A type with
// a Null text keeps the space after its sign.
std::vector<std::string> Ledger::VoucherTypes() {
  std::vector<std::string> out;
  auto rs = ctx_->Account().Query("select csign, ifnull(ctext, '') from dSign order by isignseq");
  for (auto& r : rs.rows) out.push_back(Trim(com::TextOf(r[0])) + " " + Trim(com::TextOf(r[1])));
  return out;
}

// Passes the types one by one to the caller's function, for instance to fill a list; withBlank
// puts an empty entry first.
void Ledger::FillVoucherTypes(const std::function<void(const std::string&)>& addItem, bool withBlank) {
  if (withBlank) addItem("");
  for (auto& t : VoucherTypes()) addItem(t);
}

// Late-bound entry to the service. A missing argument reads as empty text, and a missing or
// non-numeric mode as 0, which makes the name lookups return a code. Names not handled here, and
// DATETOPERIOD or SETVIEWABOUT without arguments, go to the base class.
com::Variant Ledger::Invoke(const std::string& n0, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(n0);
  auto text = [&](size_t i) { return i < args.size() ? com::TextOf(args[i]) : std::string(); };
  auto mode = [&](size_t i) { return i < args.size() && args[i].IsNumber() ? args[i].ToLong() : 0L; };
  if (n == "COMPUTERNAME") return ComputerName();
  if (n == "INTERFACETABLENAME") return InterfaceTableName();
  if (n == "REFERPARAMS") return com::Variant(std::static_pointer_cast<com::Object>(params_));
  if (n == "DEPARTMENTNAME") return DepartmentName(text(0), mode(1));
  if (n == "PERSONNAME") return PersonName(text(0), mode(2));
  if (n == "CUSTOMERNAME") return CustomerName(text(0), mode(1));
  if (n == "VENDORNAME") return VendorName(text(0), mode(1));
  if (n == "ITEMNAME") return ItemName(text(0), text(1), mode(2));
  if (n == "NORMALIZEACCOUNT") {
    std::string c = text(0);
    NormalizeAccount(c);
    // By-reference results are written back into args, since late-bound callers have no C++
    // reference: the normalised code replaces the first argument here, and DATETOPERIOD puts the
    // period into the second if there is one.
    if (!args.empty()) args[0] = c;
    return c;
  }
  if (n == "DATETOPERIOD" && !args.empty()) {
    int16_t p = -1;
    DateToPeriod(args[0], p);
    if (args.size() > 1) args[1] = p;
    return p;
  }
  if (n == "SETVIEWABOUT" && !args.empty()) {
    SetViewAbout(args[0]);
    return {};
  }
  return com::Object::Invoke(n0, kind, args);
}

}  // namespace suite
