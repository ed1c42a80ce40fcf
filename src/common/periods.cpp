/*
 * Answers questions about accounting periods from two sources: the suite's period table gives
 * first and last days, and the close marks in gl_mend tell whether a costing month may still be
 * written. Days are compared as date serials with the time of day cut off by floor, since a stored
 * date may carry one. The write guard joins a login test made by its caller with a new read of the
 * close mark. Its refusals go out through one raising function, so they share the source by which
 * they are recognised later.
 */
#include "common/periods.h"

#include <cmath>
#include <string>

#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace detail {
bool IsDateValue(const com::Variant& v, double* serial);
}

namespace {

std::string PeriodFilter() {
  return "cAcc_id='" + SqlEscape(CurrentLogin().AccountId()) + "' and iYear='" +
         SqlEscape(CurrentLogin().LoginYear()) + "'";
}

}  // namespace

std::string GetPeriodDate(const com::Variant& period, bool isBegin) {
  auto conn = detail::SuiteConn();
  // Whatever lies above 12 takes this branch, and isBegin plays no part in it: if period 12 ends
  // on 2023-12-31, periods 13 and 14 both give 2024-01-01.
  if (period.ToDouble() > 12) {
    // Period 13 is the single day after the year's last period.
    com::Variant end = OpenRecordset("select dEnd from kitosystem..ua_period where " +
                                         PeriodFilter() + " and iId='12'",
                                     conn, 1);
    // Mode 1 answers Null for a missing row and for a failed query alike, so both end as an empty
    // text here, while periods up to 12 let the error through.
    if (end.IsNull() || end.IsEmpty()) return "";
    double serial = 0;
    if (!detail::IsDateValue(end, &serial)) return "";
    return FormatValidDate(com::Variant::FromDate(std::floor(serial) + 1));
  }
  std::string id = text::Trim(period.ToString());
  auto rs = detail::OpenClient("select dBegin,dEnd from kitosystem..ua_period where " +
                                   PeriodFilter() + " and iId='" + SqlEscape(id) + "'",
                               conn);
  // No row: reading the field fails to the caller, as start-up expects.
  com::Variant v = rs->GetField(isBegin ? "dBegin" : "dEnd").Value();
  return FormatValidDate(v);
}

bool IsBeforeCurPeriod() {
  double start = com::Variant(G().gPeriodStartDateMax).ToDate();
  double login = CurrentLogin().LoginDate().ToDate();
  // Whole days are compared: with a start of 45292, a login at 45292.75 gives 0 and is not before
  // it, while 45291.9 gives 1 and is.
  return std::floor(start) - std::floor(login) > 0;
}

bool IsCAStartInYear() {
  auto conn = detail::SuiteConn();
  auto& cache = G().gCAStartCache;
  // Zero marks a cache not yet filled. A missing row or a value that is no date leaves it at zero,
  // so the next call queries again; once filled it is not read anew here.
  if (cache.ToDate() == 0) {
    auto rs = detail::OpenClient(
        "select * from accinformation where csysid='CA' and cname='dCAStartDate'", conn);
    // Without the option row there is no start date to place in the year.
    if (rs->Bof() || rs->Eof()) {
      detail::CloseQuietly(rs);
      return false;
    }
    com::Variant v = rs->GetField("cValue").Value();
    double serial = 0;
    if (!v.IsNull() && detail::IsDateValue(v, &serial))
      cache = com::Variant::FromDate(std::floor(serial));
    detail::CloseQuietly(rs);
  }
  if (cache.ToDate() == 0) return false;
  // An aggregate without grouping returns one row even when no period matches, with Null in both
  // columns, which is why the values are tested below as well as the count.
  auto rs = detail::OpenClient(
      "select min(dbegin) as dbegin,max(dend) as dend from kitosystem..UA_Period \r\nwhere iyear='" +
          SqlEscape(CurrentLogin().LoginYear()) + "' and cacc_id='" + SqlEscape(CurrentLogin().AccountId()) + "'",
      conn);
  bool result = false;
  if (rs->RecordCount() != 0) {
    com::Variant b = rs->GetField("dbegin").Value(), e = rs->GetField("dend").Value();
    double sb = 0, se = 0, start = cache.ToDate();
    if (!b.IsNull() && !e.IsNull() && detail::IsDateValue(b, &sb) && detail::IsDateValue(e, &se))
      result = std::floor(sb) <= start && start <= se;
  }
  detail::CloseQuietly(rs);
  return result;
}

// Periods below 1 count as open without a query. The count is taken from the table on each call
// and nothing is cached, so a close made by another session can be noticed.
bool IsClosedPeriod(long period, db::Connection* on) {
  if (period < 1) return false;
  auto rs = (on ? *on : *detail::SuiteConn()).Execute("select count(*) from gl_mend where iperiod = " +
                                         std::to_string(period) + " and bflag_ca = 1");
  return rs && !rs->Eof() && rs->GetField(0L).Value().ToLong() > 0;
}

std::string ClosedPeriodText(long period) {
  // With a current period of 5, a closed period 5 must have been closed after this session read
  // its state, whereas period 4 was already known to be past.
  const bool meanwhile = period >= G().gCurPeriod;
  return GetText(meanwhile ? "Norv.ca.tekvar.costinput.closedmeanwhile" : "Norv.ca.tekvar.NorvCostProject.pelkor.00048",
                 com::Variant(period));
}

std::string ClosedLoginPeriodText() {
  return GetText("Norv.ca.tekvar.costinput.loginclosed", com::Variant(static_cast<long>(G().gLoginPeriod)),
                 com::Variant(static_cast<long>(G().gCurPeriod)));
}

void RefuseClosedPeriod(const std::string& text) { com::Raise(5, text, kClosedPeriodSource); }

bool IsClosedPeriodRefusal(const com::Error& e) { return e.Source() == kClosedPeriodSource; }

// The login test comes first: it needs no query, and its text names the login's period, which may
// differ from the period passed in. Returning normally means that the write may go on.
void RequireWritablePeriod(long period, bool loginBefore, db::Connection* on) {
  if (loginBefore) RefuseClosedPeriod(ClosedLoginPeriodText());
  if (IsClosedPeriod(period, on)) RefuseClosedPeriod(ClosedPeriodText(period));
}

}  // namespace ca
