#include "host/initsys.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/deps.h"
#include "host/hostdb.h"
#include "host/startup.h"
#include "interfaces/helpers.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

// Position (0-based) of `needle` in `hay` without regard to case; npos when absent.
size_t FindNoCase(const std::string& hay, const std::string& needle, size_t from = 0) {
  std::string h = Lower(hay), n = Lower(needle);
  return h.find(n, from);
}

void Skip(const std::function<void()>& step) { com::Try(step); }

const char* kScratchTables[] = {"RepTitle", "RepTail"};

std::string FieldsDdl() {
  std::string s;
  for (int i = 0; i < 20; ++i) {
    if (i) s += ", ";
    s += "[FIELD" + std::to_string(i) + "] memo";
  }
  return s;
}

// The scratch database of this process goes when the process ends: with one file per process,
// files left behind would pile up in the working folder.
void RemoveScratchAtExit(const std::string& file) {
  static std::string name;
  static bool registered = false;
  name = file;
  if (!registered) {
    registered = true;
    std::atexit([] {
      if (G().gScratchDb) com::Try([] { hostdb::CloseScratch(CurrentScratchDb()); });
      std::error_code ec;
      for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(name + suffix, ec);
    });
  }
}

// The scratch print database in `file`, created with its tables; none when it cannot be created
// (its use then raises error 91, as a database that is not there).
std::shared_ptr<db::ScratchDatabase> MakeScratch(const std::string& file) {
  std::shared_ptr<db::ScratchDatabase> scratch;
  Skip([&] { scratch = hostdb::CreateScratch(file); });
  if (!scratch) return nullptr;
  RemoveScratchAtExit(file);
  for (const char* t : kScratchTables)
    Skip([&] { hostdb::ExecuteScratch(*scratch, std::string("CREATE TABLE ") + t + " (" + FieldsDdl() + ")"); });
  Skip([&] {
    hostdb::ExecuteScratch(*scratch, std::string("CREATE TABLE DynTemplet (") + "[iType] LONG, [iX] LONG, " +
                                         "[iY] LONG, [iW] LONG, " + "[iH] LONG, [cFontName] TEXT (50), " +
                                         "[iFontSize] LONG, [cText] TEXT(255), " +
                                         "[iSection] LONG, [iAlignment] LONG, " + "[cFontAttr] TEXT (4))");
  });
  return scratch;
}

}  // namespace

std::string TempDbConnectionString(const std::string& cs) {
  size_t p = FindNoCase(cs, "Initial Catalog=");
  if (p == std::string::npos) p = FindNoCase(cs, "Database=");
  if (p == std::string::npos) return "";
  std::string out = cs.substr(0, p) + "Initial Catalog=tempdb;";
  size_t semi = cs.find(';', p);
  if (semi != std::string::npos) out += cs.substr(semi + 1);
  return out;
}

std::string ScratchDbFileName() {
  return "pl_CO_KITOCATemp_" + std::to_string(static_cast<long>(::getpid())) + ".mdb";
}

std::string MoneyFormatOf(int16_t dec) {
  return dec != 0 ? "############0." + std::string(dec, '0') : "############0";
}

std::string QuanFormatOf(int16_t dec) {
  std::string f = "##############0";
  if (dec != 0) f += "." + std::string(dec, '0');
  return f;
}

bool DigitOptionOf(const com::Variant& v, int16_t& out) {
  if (v.IsNull() || v.IsEmpty()) return false;
  double d = 0;
  try {
    d = v.ToDouble();
  } catch (const com::Error&) {
    return false;
  }
  try {
    out = com::Variant(d).ToInteger();
  } catch (const com::Error&) {
    return false;
  }
  return true;
}

bool FlagOptionOf(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return false;
  try {
    return v.ToDouble() != 0;
  } catch (const com::Error&) {
    return false;
  }
}

void InitSystem() {
  auto& g = G();

  // 1. Global objects.
  Skip([&] { g.gRunningFuncs = com::NewDictionary(); });
  Skip([&] { g.gDeptsAll = NewSuite(iface::Services().costCenterList, "CostCenterList"); });
  Skip([&] { g.gDeptsProp1 = NewSuite(iface::Services().costCenterList, "CostCenterList"); });
  Skip([&] { g.gDeptsProp2 = NewSuite(iface::Services().costCenterList, "CostCenterList"); });
  Skip([&] { g.gSuiteDb = hostdb::NewSuiteDatabase(); });

  // 2-3. The account database and tempdb. The database object works on the module's connection:
  // both reach the account database from this thread, and no transaction of one spans work of the
  // other, so one session serves both and the account schema is read and parsed once for them.
  Skip([&] { hostdb::OpenSuiteDatabase(CurrentSuiteDb(), CurrentLogin().ConnectionString(), g.gConn); });
  Skip([&] {
    g.gTempDb = hostdb::NewSuiteDatabase();
    std::string cs = TempDbConnectionString(CurrentLogin().ConnectionString());
    if (cs.empty()) return;
    hostdb::OpenSuiteDatabase(CurrentTempDb(), cs);
  });

  // 4. The scratch print database, afresh, one file per process: made where a print first needs
  // it (most sessions print nothing, and the file with its log cost a start-up more than its
  // queries), a file an earlier process of the same id left gone now.
  Skip([&] {
    std::string file = ScratchDbFileName();
    if (g.gScratchDb) hostdb::CloseScratch(CurrentScratchDb());
    g.gScratchDb.reset();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    g.gScratchMaker = [file] { return MakeScratch(file); };
  });

  // 5. The login period and its dates.
  Skip([&] {
    com::Variant date = CurrentLogin().LoginDate();
    int16_t year = 0, period = 0;
    CurrentLogin().DateToPeriod(date, year, period);
    g.gLoginPeriod = period;
    if (period == -1) {
      LangBox(TextOf("Norv.ca.tekvar.mdlinitsys.05158"), 48,
              TextOf("Norv.ca.tekvar.mdlinitsys.05159"));
      g.gLoginPeriod = 0;
    }
  });
  Skip([&] {
    if (g.gLoginPeriod < 1 || g.gLoginPeriod > 12) return;  // no such calendar month: no date
    com::Variant year = com::Year(CurrentLogin().LoginDate());
    g.gLoginPeriodBegin = com::CDate(com::Variant(year.ToString() + "-" +
                                                  std::to_string(g.gLoginPeriod) + "-1"));
  });
  Skip([&] {
    int16_t p = g.gLoginPeriod;
    com::Variant first, last;
    CurrentLogin().PeriodDates(p, first, last);
    g.gLoginPeriodBegin = first;
    g.gLoginPeriodEnd = last;
  });

  // 6. The module start month.
  Skip([&] {
    auto rows = hostdb::Query(
        CurrentSuiteDb(), "select cValue from AccInformation where csysid='ca' and cname = 'dStartDate'");
    if (rows.empty()) return;
    const com::Variant& v = rows[0]["cValue"];
    com::Variant date = v.IsNull() ? com::Variant::FromDate(0) : com::CDate(v);
    g.gCAStartMonth = com::Month(date).ToInteger();
  });

  // 7-8. Stock digits, money and rate decimals.
  Skip([&] { LoadStockDigits(); });
  g.gMoneyDec = 2;
  g.gRateDec = 6;

  // 9. Digit options of the module.
  g.gAmoResRateDigits = 6;
  g.gRLOrST = false;
  g.gCurrencyDigits = 4;
  g.gQuantityDigits = 2;
  Skip([&] {
    auto rows = hostdb::Query(
        CurrentSuiteDb(),
        "select csysid,cname,isnull(cvalue,'') cvalue from AccInformation where csysid='ca' and "
        "cname in ('iAmoResRateDigits','bRLOrST','iCurrencyDigits','iQuantityDigits')");
    for (const auto& r : rows) {
      std::string name = r["cname"].ToString();
      const com::Variant& v = r["cvalue"];
      int16_t n = 0;
      if (name == "iAmoResRateDigits" && DigitOptionOf(v, n)) g.gAmoResRateDigits = n;
      if (name == "iCurrencyDigits" && DigitOptionOf(v, n)) g.gCurrencyDigits = n;
      if (name == "iQuantityDigits" && DigitOptionOf(v, n)) g.gQuantityDigits = n;
      if (name == "bRLOrST") g.gRLOrST = FlagOptionOf(v);
    }
  });

  // 10. Number formats.
  g.gRatioFormat = "0.0000";
  g.gMoneyFormat = MoneyFormatOf(g.gMoneyDec);
  g.gQuanFormat = QuanFormatOf(g.gQuanDec);

  // 11. In-use flags of the neighbouring modules.
  g.gIAInUse = g.gGLInUse = g.gWAInUse = g.gFAInUse = false;
  Skip([&] {
    auto rows = hostdb::Query(
        CurrentSuiteDb(),
        "select csysid,cname,cvalue from AccInformation where csysid in "
        "('IA','GL','FA','WA','BO','OM') and cname in "
        "('dIAStartDate','dGLStartDate','dWAStartDate','dFAFirstDate','dBOFirstDate','dOMFirstDate')");
    for (const auto& r : rows) {
      std::string sys = r["csysid"].ToString(), name = r["cname"].ToString();
      bool isDate = com::IsDate(r["cvalue"]);
      if (sys == "IA" && name == "dIAStartDate") g.gIAInUse = isDate;
      if (sys == "GL" && name == "dGLStartDate") g.gGLInUse = isDate;
      if (sys == "WA" && name == "dWAStartDate") g.gWAInUse = isDate;
      if (sys == "FA" && name == "dFAFirstDate") g.gFAInUse = isDate;
    }
  });

  // 12. Help file by language.
  Skip([&] {
    std::string lang = CurrentLogin().LanguageCode();
    if (lang == "zh-CN" || lang == "zh-TW" || lang == "en-US")
      g.gHelpFile = CurrentLogin().BasePath() + "\\Help\\ca_" + lang + ".chm";
  });

  // 13. The start-in-year test reads the start date again.
  g.gCAStartCache = com::Variant::FromDate(0);
}

}  // namespace ca
