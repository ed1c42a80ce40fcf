/*
 * Runs the database side of the unit standard cost roll-up: one low-level code at a time through a
 * stored procedure, the checks around it, and the queries that number and look up cost versions.
 * The check runners are thin calls of RunProcedure and let failures reach the caller. Most of the
 * queries instead catch a failure, show its text and return a fallback that the caller has to
 * know, such as -1, an empty text, false or true. Procedures run on the module connection, most
 * queries through the server data helper, and the login period and decimal settings are shared
 * through G().
 */
#include "stdcost/versions/clsunitstcost.h"

#include <cmath>

#include "common/dbaccess.h"
#include "common/texts.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/types.h"
#include "portal/templates.h"
#include "stdcost/versions/access.h"

namespace ca {

namespace {

// Keys of the failure texts; each takes the failure's description.
constexpr const char* kVersionInfoFailed = "Norv.ca.tekvar.clsUnitStCost.versioninfofailed";
constexpr const char* kBaseVersionFailed = "Norv.ca.tekvar.clsUnitStCost.baseversionfailed";
constexpr const char* kClosedTestFailed = "Norv.ca.tekvar.clsUnitStCost.closedtestfailed";
constexpr const char* kRatioFailed = "Norv.ca.tekvar.clsUnitStCost.ratiofailed";

ProcedureArgument UnitStCostText(const char* name, long size, const std::string& value) {
  return {name, db::adVarChar, size, com::Variant(value)};
}
ProcedureArgument Tiny(const char* name, int value) {
  return {name, db::adTinyInt, 0, com::Variant(static_cast<int32_t>(value))};
}
ProcedureArgument UnitStCostDateText(const std::string& date) { return {"date", db::adDate, 0, com::Variant(date)}; }

// The first value of a count query through the server data helper.
double CountOf(const std::string& sql) {
  // The count has to be aliased A in the query, since the value is fetched by that name. No row
  // counts as 0.
  auto rs = CurrentServerData().OpenX(sql);
  const double n = rs->Eof() ? 0 : com::Variant(rs->Value("A")).ToDouble();
  rs->Close();
  return n;
}

// True when the rate table holds no row; a failure shows its message and answers false.
bool RateTableEmpty(const std::string& table) {
  // Only a completed count can turn this to true, so a failed query is not mistaken for an empty
  // table.
  bool empty = false;
  com::ErrInfo e = com::Try([&] { empty = CountOf(" select A=count(*) from " + table + " ") == 0; });
  if (e) {
    ShowInfo(GetText(kRatioFailed, e.Description));
    return false;
  }
  return empty;
}

// A whole number read from the first row of `sql` (field 0), -1 without a row or value.
long FirstId(const std::string& sql) {
  // An aggregate such as max() gives one row even over an empty table, with Null in it. Both that
  // Null and a query without rows therefore have to end as -1.
  auto rs = CurrentServerData().OpenX(sql);
  long id = -1;
  if (!rs->Eof()) {
    com::Variant v = rs->GetField(0L).Value();
    if (!v.IsNull()) id = v.ToLong();
  }
  rs->Close();
  return id;
}

// FirstId, or -1 after showing the text of `failureKey` with the description of a failure.
long FirstIdOrFailure(const std::string& sql, const std::string& failureKey) {
  // The caller gets -1 for "nothing found" and for a failure alike; the message shown is the one
  // difference.
  long id = -1;
  com::ErrInfo e = com::Try([&] { id = FirstId(sql); });
  if (e) {
    ShowInfo(GetText(failureKey, e.Description));
    return -1;
  }
  return id;
}

// The flags of a negative roll-up result, in the order the message names them; each flag's text
// is the key "Norv.ca.tekvar.clsUnitStCost.<flag>".
constexpr const char* kNegativeItems[] = {"bLabor",  "bManu",     "bManuFix",  "bManuVar", "bOmCost",
                                          "bLaborB", "bManuFixB", "bManuVarB", "bOmCostB"};

}  // namespace

// Works in two steps: the procedure calculates the level, then its findings are read from
// pl_co_temp_CheckLFResult. An empty result table means success. A row there means a negative cost
// item, and the method answers false after naming it. A failure in either step is shown and also
// answers false, so the caller needs just the one test to stop the roll-up.
bool clsUnitStCost::CalUnitStCost(const std::string& Version, const std::string& VersionDesc,
                                  const std::string& curDate, std::string& COVersion, const std::string& UseScrap,
                                  int16_t LLC, bool bAddCal) {
  bool ok = false;
  com::ErrInfo e = com::Try([&] {
    auto& g = G();
    RunProcedure("Sp_CO_SiUnitStCostCal",
                 {UnitStCostText("Version", 20, Version), UnitStCostText("VersionDesc", 100, VersionDesc), UnitStCostText("curDate", 10, curDate),
                  UnitStCostText("COVersion", 20, COVersion), Tiny("QuanDec", g.gQuanDec), Tiny("MoneyDec", g.gMoneyDec),
                  Tiny("PriceDec", static_cast<int>(com::Variant(g.gPriceDec).ToDouble())),
                  Tiny("RateDec", g.gRateDec), UnitStCostText("UseScrap", 1, UseScrap), Tiny("bAddCal", bAddCal ? 1 : 0),
                  {"LLC", db::adInteger, 0, com::Variant(static_cast<int32_t>(LLC))}});
    // Read on the same connection that ran the procedure, so that what it wrote inside a
    // transaction still open there can be seen.
    auto rs = detail::OpenClient("SELECT  * from pl_co_temp_CheckLFResult", detail::ModuleConn());
    if (rs->Eof()) {
      ok = true;
    } else {
      // Just the first row is reported; further parents with negative items come up once this one
      // is corrected and the level is run again.
      std::string message = GetText("Norv.ca.tekvar.clsUnitStCost.negative",
                                    NullToDefault(rs->GetField("cInvCode").Value(), ""),
                                    NullToDefault(rs->GetField("bomid").Value(), ""));
      for (const char* item : kNegativeItems) {
        com::Variant flag = rs->GetField(item).Value();
        // A Null flag counts as not set. The column name doubles as the end of the text key, so a
        // new flag needs a text under the same name.
        if (!flag.IsNull() && flag.ToBool()) message += GetText(std::string("Norv.ca.tekvar.clsUnitStCost.") + item);
      }
      ShowInfo(com::TrimBlanks(message) + kCrLf + kCrLf + std::string(36, '-') + kCrLf +
               GetText("Norv.ca.tekvar.clsUnitStCost.negativestop"));
    }
    detail::CloseQuietly(rs);
  });
  if (e) {
    ShowInfo(GetText("Norv.ca.tekvar.clsUnitStCost.calculationfailed", e.Description));
    return false;
  }
  return ok;
}

void clsUnitStCost::CheckErrBom() { RunProcedure("Sp_CO_CheckLoopRef", {}); }

void clsUnitStCost::CheckInvBom(const std::string& date) { RunProcedure("Sp_CO_CheckInvBom", {UnitStCostDateText(date)}); }

// Finds the month's largest version number in both tables and adds one to its sequence. With
// "202403" as month and "202403007" as the largest number, the characters from index 6 are "007",
// the sequence is 7 and the proposal is "202403008". The number is not reserved here: nothing is
// written, so two calls without a save between them propose the same one.
std::string clsUnitStCost::GetNewVerNo(std::string& month) {
  std::string result;
  com::ErrInfo e = com::Try([&] {
    const std::string prefix = com::TrimBlanks(month);
    const std::string like = SqlQuote(prefix + "%");
    // A month of digits also bounds the versions as a range of the version index: whatever the
    // pattern matches lies between the month and the month after its last digit, so that the
    // pattern is tried on the month's rows only, not on every cost bill of every version.
    bool digits = !prefix.empty();
    // One character that is not a digit drops the range and leaves the pattern alone to select the
    // rows.
    for (char c : prefix) digits = digits && c >= '0' && c <= '9';
    auto within = [&](const char* column) {
      std::string bounds;
      if (digits) {
        std::string after = prefix;
        // For "202403" the upper bound becomes "202404", which is excluded, so "202403001" and
        // "202403999" both lie inside the range.
        after.back() = static_cast<char>(after.back() + 1);
        bounds = std::string(column) + " >= " + SqlQuote(prefix) + " and " + column + " < " + SqlQuote(after) + " and ";
      }
      return bounds + column + " like " + like;
    };
    // The largest number of the month, wherever it was recorded: the cost bills of a roll-up that
    // recorded no version row count as much as version rows without cost bills. Each table gives
    // its largest alone: a version has a cost bill per made item, too many to gather and sort.
    auto rs = CurrentServerData().OpenX(
        " select top 1 COVersion from (select max(COVersion) as COVersion from pl_CO_bom_bom where " +
        within("COVersion") + " union select max(CoVersion) from pl_CO_CoVersion where " + within("CoVersion") +
        ") v where COVersion is not null order by COVersion desc ");
    if (rs->Eof()) {
      // The search uses the trimmed month, but the proposal is built on the month as it was
      // passed.
      result = month + "001";
    } else {
      const std::string last = NullToDefault(rs->Value("COVersion"), "");
      // Index 6 is the first character after the six of the month, so this depends on numbers of
      // the form YYYYMM plus three digits.
      const double sequence = std::trunc(com::Variant(last.size() >= 7 ? last.substr(6, 3) : "").ToDouble());
      result = month + com::Format(com::Variant(sequence + 1), "000").ToString();
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(GetText(kVersionInfoFailed, e.Description));
    return "";
  }
  return result;
}

// Sorting upwards and taking one row gives the smallest number. The description is assigned after
// the version inside the same row test, so both come from the same cost bill.
std::string clsUnitStCost::GetCurVerNo(std::string& month, std::string& description) {
  std::string result;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentServerData().OpenX(
        " select top 1 COVersion,COVersionDesc from pl_CO_bom_bom where COVersion like " +
        SqlQuote(com::TrimBlanks(month) + "%") + "  order by COVersion ");
    if (!rs->Eof()) {
      result = NullToDefault(rs->Value("COVersion"), "");
      description = NullToDefault(rs->Value("COVersionDesc"), "");
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(GetText(kVersionInfoFailed, e.Description));
    return "";
  }
  return result;
}

// Adds one to the highest closed period: 5 closed gives 6. After period 12 the answer is 13, as
// nothing here wraps into a new year, so callers must expect a value past the last period.
int16_t clsUnitStCost::CheckIACurPeriod() {
  int16_t result = -1;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentServerData().OpenX(" select max(iperiod) as maxPeriod from gl_mend where bflag_Ia=1 ");
    if (!rs->Eof()) {
      com::Variant last = rs->Value("maxPeriod");
      // max() over no closed period gives a row with Null, not an empty result, which is why Null
      // stands for the first period.
      result = last.IsNull() ? 1 : com::Variant(last.ToDouble() + 1).ToInteger();
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(GetText("Norv.ca.tekvar.clsUnitStCost.versionchangefailed", e.Description));
    return -1;
  }
  return result;
}

bool clsUnitStCost::CheckCoVersion(std::string& month) {
  return HasRow(" select * from pl_CO_COVersion where CoMonth=" + SqlQuote(month) + " and DefaultVer='1' ",
                kBaseVersionFailed, false);
}

bool clsUnitStCost::CheckExistVerDif(const com::Variant& date, const std::string&, const std::string&) {
  return HasRow("select OldVersion from pl_CO_CoVerStDif where dDate = " + SqlQuote(FormatValidDate(date)) +
                    " AND cType = 1 AND dbo.RN(fInvQuan,4) > 0 ",
                kBaseVersionFailed, false);
}

// "202403" gives "03". A month of four characters or fewer gives an empty period instead of
// letting substr throw.
bool clsUnitStCost::CheckiPeriod(std::string& month) {
  return IsPeriodClosedForCosting(month.size() > 4 ? month.substr(4, 2) : "");
}

void clsUnitStCost::CheckInvRouting(const std::string& date) {
  RunProcedure("Sp_CO_CheckInvRouting", {UnitStCostDateText(date)});
}

void clsUnitStCost::CheckInvLowCode() { RunProcedure("Sp_CO_CheckInvLowCode", {}); }

void clsUnitStCost::CheckAmoResRate() { RunProcedure("Sp_CO_CheckAmoResRate", {}); }

void clsUnitStCost::CheckInputLFCost(const std::string& date) {
  RunProcedure("Sp_CO_CheckInputLFCost", {UnitStCostDateText(date)});
}

void clsUnitStCost::CheckOMCost() { RunProcedure("Sp_CO_CheckOMCost", {}); }

// The answer starts as true and is replaced only after the query has run. A failure thus answers
// true as well, the cautious side for a caller that uses it to refuse a roll-up.
bool clsUnitStCost::GetIACheckedThisMonth(int16_t& month) {
  bool found = true;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentSuiteDb().Query(
        "select iMonth from IA_Subsidiary ia with(nolock)  inner join inventory i on i.cinvcode=ia.cinvcode "
        "where ia.iMonth = " +
        std::to_string(month) +
        " and not (ia.cVouType = '22' and i.bPurchase =1 and bSelf <>1 and i.bProxyForeign <>1)");
    // Bof and Eof together mean that the recordset holds no rows at all.
    found = !(rs->Bof() && rs->Eof());
    rs->Close();
  });
  if (e) {
    LangMsgBox(e.Description, 0, "");
    return true;
  }
  return found;
}

// The first six characters of a version are its month, so "202403007" counts for "202403". Any
// built line of any version of that month is enough for true.
bool clsUnitStCost::CheckPz(std::string& month) {
  bool built = false;
  com::ErrInfo e = com::Try([&] {
    built = CountOf(" select A=count(*) from pl_CO_CA_SPDf where bbuild='1' and substring(CoVersion,1,6)=" +
                    SqlQuote(month)) > 0;
  });
  if (e) {
    ShowInfo(GetText("Norv.ca.tekvar.clsUnitStCost.voucherfailed", e.Description));
    return false;
  }
  return built;
}

bool clsUnitStCost::CheckManuRatio() { return RateTableEmpty("pl_CO_WCManuRate"); }

bool clsUnitStCost::CheckLaborRatio() { return RateTableEmpty("pl_CO_WCLaborRate"); }

// Asks for a static cursor because RecordCount needs one that knows its size; a forward-only
// cursor reports -1 in ADO.
int16_t clsUnitStCost::GetVerCount() {
  auto rs = detail::OpenClient("select DefaultVer from pl_CO_CoVersion", detail::ModuleConn(), db::adOpenStatic);
  const long count = rs->RecordCount();
  rs->Close();
  return com::Variant(static_cast<int32_t>(count)).ToInteger();
}

void clsUnitStCost::CheckInvPriceSame(const std::string& version, const std::string& cMenu) {
  RunProcedure("Sp_CO_CheckInvPriceSame",
               {UnitStCostText("cMenu", 10, cMenu), UnitStCostText("CoVersion", 20, version),
                {"PriceDec", db::adSmallInt, 0, com::Variant(static_cast<int32_t>(com::Variant(G().gPriceDec).ToDouble()))}});
}

void clsUnitStCost::CheckIaSummary(const std::string& cMenu) {
  RunProcedure("Sp_CO_CheckIaSummary", {UnitStCostText("cMenu", 10, cMenu)});
}

// Turns the login date into a period and the period into its first and last day, then uses the
// first day to pick the bills. The three globals are set before the update runs, so they keep
// their new values even when the update fails and the failure goes to the caller.
void clsUnitStCost::UpdatInvRcostNullToZero() {
  auto& g = G();
  int16_t year = 0, period = 0;
  CurrentLogin().DateToPeriod(CurrentLogin().LoginDate(), year, period);
  g.gCalPeriod = period;
  com::Variant first, last;
  CurrentLogin().PeriodDates(g.gCalPeriod, first, last);
  g.gCalBeginDate = first;
  g.gCalEndDate = last;
  // isnull treats Null and 0 alike as an empty reference cost; items that already have a cost are
  // left as they are.
  detail::ModuleConn()->Execute(
      "update I set iInvRCost =0.0000000001 \r\n"
      "from inventory I inner join bas_part B on i.cinvcode=b.invcode\r\n"
      "inner join bom_parent P on b.partid=p.parentid\r\n"
      "inner join bom_bom Bom on Bom.bomid=p.bomid\r\n"
      "Where isnull(iInvRCost,0)=0 And bom.RelsDate >= " +
      SqlQuote(FormatValidDate(g.gCalBeginDate)));
}

void clsUnitStCost::CheckQcAccounting() { RunProcedure("Sp_Co_CheckQcAccounting", {}); }

void clsUnitStCost::CheckVersionChg() { RunProcedure("Sp_Co_CheckVersionChg", {UnitStCostText("CoMonth", 10, G().gLoginMonth)}); }

// max() gives Null when no item is self- or proxy-made, which FirstId turns into -1. A loop
// running down from this value then has nothing to do.
int16_t clsUnitStCost::GetMaxLowLevelCode() {
  const long max = FirstIdOrFailure(" select M=max(LLC) From bas_part b inner join inventory i on b.invcode=i.cinvcode "
                                    " where i.bSelf='1' or i.bProxyForeign='1' ",
                                    "Norv.ca.tekvar.clsUnitStCost.lowlevelfailed");
  return com::Variant(static_cast<int32_t>(max)).ToInteger();
}

// Both ends of the validity range are included. When several bills are in force, the one with the
// latest start wins: for 15 March, a bill starting 1 March beats one starting 1 January. The
// larger bomid settles equal starts, so that the choice is the same on each call.
long clsUnitStCost::GetEffectiveBomId(long partId, const com::Variant& date) {
  const std::string day = SqlQuote(FormatValidDate(date));
  return FirstIdOrFailure(
      " select top 1 B.bomid from bom_bom B inner join bom_parent P on B.bomid=P.bomid where P.ParentId=" +
          std::to_string(partId) + " and B.VersionEffDate<=" + day + " and B.VersionEndDate>=" + day +
          " order by B.VersionEffDate desc, B.bomid desc",
      "Norv.ca.tekvar.clsUnitStCost.bomfailed");
}

// Picks the routing by the same rule as GetEffectiveBomId picks the bill: latest start first, then
// the larger id. The two need to stay alike, or a part's bill and routing could be chosen by
// different rules for the same date.
long clsUnitStCost::GetEffectiveRoutingId(long partId, const com::Variant& date) {
  const std::string day = SqlQuote(FormatValidDate(date));
  return FirstIdOrFailure(" select top 1 R.PRoutingId from sfc_proutingpart P inner join sfc_prouting R on "
                          "P.PRoutingId=R.PRoutingId where P.PartId=" +
                              std::to_string(partId) + " and R.VersionEffDate<=" + day + " and R.VersionEndDate>=" +
                              day + " order by R.VersionEffDate desc, R.PRoutingId desc",
                          "Norv.ca.tekvar.clsUnitStCost.routingfailed");
}

bool clsUnitStCost::CopyBasePrices() {
  bool done = false;
  com::ErrInfo e = com::Try([&] {
    // The scratch rows are deleted before the new ones go in, otherwise a second call would add
    // the same parts again. One transaction covers both, so a failed insert brings the previous
    // scratch rows back. The standard and material costs both start from fStdPrice with Null read
    // as 0, while fStdPrice itself is copied with its Null.
    done = ExecuteXWhole(
        " Delete pl_CO_InvStdPrice where COVersion='########' \r\n"
        "insert into pl_CO_InvStdPrice(PartId,cInvCode,COVersion,fInvStdCost,fMatStdCost,fStdPrice,fStdLaborCost,"
        "fStdFinCost,fStdOmNum) "
        "select P.PartId,I.cInvCode,'########',isnull(P.fStdPrice,0),isnull(P.fStdPrice,0),P.fStdPrice,"
        "P.fStdLaborCost,P.fStdFinCost,P.fStdOmNum "
        "from pl_CO_InvStdPrice P inner join bas_part B on P.PartId=B.PartId "
        "inner join inventory I on B.InvCode=I.cInvCode "
        "where P.COVersion='BAS' and isnull(I.bSelf,0)<>1 and isnull(I.bProxyForeign,0)<>1");
  });
  if (e) {
    ShowInfo(GetText("Norv.ca.tekvar.clsStCost.copypricesfailed", e.Description));
    return false;
  }
  return done;
}

// Creates the instance only while the global is empty, so one already placed there is kept and
// shared by later callers.
clsUnitStCost& UnitStCost() {
  if (!G().gUnitStCost) G().gUnitStCost = std::make_shared<clsUnitStCost>();
  return CurrentUnitStCost();
}

// A period without a row, or with a Null flag, counts as open; only a set flag or a failed query
// answers closed. Callers therefore cannot tell a closed period from a failed query by the answer
// alone, but the user sees the message.
bool IsPeriodClosedForCosting(const std::string& period) {
  bool closed = false;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentServerData().OpenX(" select bflag_CA from GL_mend where iperiod=" + SqlQuote(period));
    if (!rs->Eof()) {
      com::Variant flag = rs->Value("bFlag_Ca");
      closed = !flag.IsNull() && flag.ToBool();
    }
    rs->Close();
  });
  if (e) {
    ShowInfo(GetText(kClosedTestFailed, e.Description));
    return true;
  }
  return closed;
}

}  // namespace ca
