#include "monthend/monthstate.h"

#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/diagnostics.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "platform/ui/controls.h"

namespace ca {

std::string FinishedInMonthSql(int month, const std::string& orders) {
  return "(select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=" + std::to_string(month) +
         " and a.cppid=" + orders + ".cPPid and isnull(a.cbatch,'')=isnull(" + orders +
         ".cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end)";
}

std::string CarryOrdersSql(int loginYear, int month, int loginPeriod) {
  const std::string y = std::to_string(loginYear), m = std::to_string(month), p = std::to_string(loginPeriod);
  const std::string reached = "isnull(ihisqua,0) + isnull(icurqua,0) >= isnull(iQua,0)";
  return "update ca_pronb set "
         "bcompmark = case when " + reached + " then 1 else bcompmark end, "
         "icompperiod = case when " + reached + " then " + p + " else icompperiod end, "
         "iEndYear = case when " + reached + " then " + y + " else iEndYear end, "
         "ihisqua = isnull(ihisqua,0) + isnull(icurqua,0), "
         "icurqua = isnull(" + FinishedInMonthSql(month + 1, "ca_pronb") + ",0) "
         "where bcompmark = 0 and ((iyear<" + y + ") or (iyear=" + y + " and iproductmonth<=" + m + "))";
}

void CloseCostingMonth(db::SuiteDatabase& suiteDb, int month, int loginYear, int loginPeriod) {
  db::InTransaction(suiteDb, [&] {
    suiteDb.Execute(CarryOrdersSql(loginYear, month, loginPeriod));
    auto state = suiteDb.Query("select * from CA_cbsys");
    if (state->Eof()) com::Raise(db::kErrNoCurrentRecord, com::Message("Norv.db.3021.dao", "No current record."), "CA_cbsys");
    state->Edit();
    state->Fields("icalculate") = com::Variant(month);
    state->Fields("iEndMonth") = com::Variant(month);
    state->Update();
    state->Close();
    auto flags = suiteDb.Query("select * from gl_mend  where iperiod=" + std::to_string(month));
    if (flags->Eof()) com::Raise(db::kErrNoCurrentRecord, NoLedgerMonthText(month, false), "gl_mend");
    flags->Edit();
    flags->Fields("bflag_ca") = com::Variant(true);
    flags->Update();
    flags->Close();
  });
}

std::string NoLedgerMonthText(int month, bool restore) {
  return GetText(restore ? "Norv.ca.tekvar.frmoff.nomonthrow" : "Norv.ca.tekvar.frmchout.nomonthrow", month);
}

int32_t RecomputeCurPeriod() {
  // A failed read keeps the old value rather than taking "no month closed" for it.
  auto rs = detail::OpenClient("select max(iperiod) as maxPeriod from gl_mend where bflag_ca=1", detail::SuiteConn());
  com::Variant closed = detail::FirstValue(rs, "maxPeriod");
  detail::CloseQuietly(rs);
  auto& g = G();
  g.gCurPeriod = static_cast<int32_t>(NormalizeValue(closed, true).ToLong()) + 1;
  return g.gCurPeriod;
}

std::string OptionValue(db::SuiteRecordset& options, const std::string& id) {
  if (!options.FindFirst("cid='" + id + "'")) return "";
  return com::TextOf(options("cValue"));
}

double NumberOf(const com::Variant& value) {
  if (value.IsNumber()) return value.ToDouble();
  return com::TextOf(value).empty() ? 0 : com::Val(value);
}

// Two lines 15 twips apart, from 10 to 20 short of the panel's width.
void DrawSeparator(ui::Line& line1, ui::Line& line2, long panelWidth) {
  line1.SetX1(10);
  line1.SetX2(panelWidth - 20);
  line2.SetX1(line1.X1());
  line2.SetX2(line1.X2());
  line2.SetY1(line1.Y1() + 15);
  line2.SetY2(line1.Y2() + 15);
}

}  // namespace ca
