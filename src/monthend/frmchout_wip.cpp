// The work-in-process carry-over of the close form: the login period's in-process materials and
// the in-process share of each cost object's expenses copied into ca_moveEnmom and ca_moveAmoct.
#include <charconv>
#include <string>

#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "monthend/frmchout.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

// A number as SQL reads it, whatever the locale: a point, no grouping, every digit it needs.
std::string WipSqlNumber(double value) {
  // Fixed notation keeps an exponent out of the SQL text: 0.25 gives "0.25". A value that needs
  // more than 64 characters, such as 1e70, fails the conversion and raises error 6 instead of
  // being cut short.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) com::Raise(6, "Overflow", "frmchout");
  return std::string(buffer, end);
}

// Accepts one to nine digits with no sign, point or blank, so the largest value, 999999999, still
// fits a 32-bit integer.
bool IsWholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// The maximum runs over the whole table, not one period, so a number taken from it is above those
// of the other periods too.
int32_t frmchout::GetMaxMoveCount() {
  auto rs = CurrentSuiteDb("frmchout").Query("select max(iCount) as MaxCount from ca_moveAmoct ");
  int32_t count = 0;
  if (!rs->Eof()) {
    // An aggregate without grouping returns a row even from an empty table, with Null in it; that
    // counts as 0.
    const com::Variant v = (*rs)("maxCount");
    count = v.IsNull() || v.IsEmpty() ? 0 : static_cast<int32_t>(v.ToLong());
  }
  rs->Close();
  return count;
}

// A department without an allocation row counts as one that does not allocate by method 12.
double frmchout::GetOnpQuantity(const std::string& cppid, const std::string& cbatch) {
  // Cleared first, so that a lookup without a row, or with a zero sum, leaves 0 and not the ratio
  // of the previous call.
  gOnpRatio = 0;
  const std::string object = text::Trim(cppid);
  // The object goes into this query as an unquoted number, so any other text skips the method
  // lookup and goes on to the quantities.
  if (IsWholeNumber(object)) {
    auto method = CurrentSuiteDb("frmchout").Query(
        "select cOnPAlomethod from ca_allmt a inner join caq_coreal  b on a.cdeptid=b.cdeptid where b.irealcoid=" +
        object + " ");
    const bool byMethod12 = !method->Eof() && text::Trim(com::TextOf(method->Fields(0L).Value())) == "12";
    method->Close();
    // The whole amount stays in process here: ratio 1 with quantity 0, which the caller must not
    // take for nothing to carry.
    if (byMethod12) {
      gOnpRatio = 1;
      return 0;
    }
  }
  auto rs = CurrentSuiteDb("frmchout").Query("select iOnPdtAmo+iFinPdtAmo as sumOnp,iOnPdtAmo from ca_enmop " + std::string(" where cppid=N'") +
                            SqlEscape(cppid) + "' and cbatch=N'" + SqlEscape(cbatch) +
                            "' and iperiod=" + std::to_string(G().gLoginPeriod));
  double quantity = 0;
  if (!rs->Eof()) {
    quantity = NumberOf((*rs)("iOnPdtAmo"));
    const double sum = NumberOf((*rs)("sumOnp"));
    // With 20 in process and 60 finished the ratio is 20 / 80 = 0.25.
    if (sum != 0) gOnpRatio = quantity / sum;
  }
  rs->Close();
  return quantity;
}

// One transaction: a failure leaves both carry-over tables as they were.
void frmchout::SaveWipCarryOver() {
  auto& suiteDb = CurrentSuiteDb("frmchout");
  const std::string p = std::to_string(G().gLoginPeriod);
  db::InTransaction(suiteDb, [&] {
    // The period's old rows go first, so a repeated run replaces them, and their counts no longer
    // enter the maximum read below.
    suiteDb.Execute("delete from ca_moveEnmom where iperiod=" + p);
    suiteDb.Execute("delete from ca_moveAmoct where iperiod=" + p);
    suiteDb.Execute(std::string("Insert into ") +
                    " Ca_moveEnmom(iType,iPeriod,cDeptID,cPPID,cBatch,cMatID,cUnit,iRestQua,iPrice) " +
                    " select 0,iPeriod,cDeptID,cPPID,cBatch,cMatID,cUnit,iRestQua,iPrice" + " from ca_enmom" +
                    " where iperiod=" + p);
    suiteDb.Execute(std::string("Insert into ") +
                    " Ca_moveEnmom(iType,iPeriod,cDeptID,cBatch,cMatID,cUnit,iRestQua,iPrice) " +
                    " select 0,iPeriod,cDeptID,cBatch,cMatID,cUnit,iRestQua,iPrice" + " from ca_enmmc" +
                    " where iperiod=" + p);
    // One pass per department, object and batch: the insert below copies every matching expense
    // row at once, so a repeated pair would copy them again.
    auto pairs = suiteDb.Query(std::string("select distinct b.cDeptID as cDepCode, a.cppid,a.cbatch ") +
                               "  from ca_amoct a join caq_coreal b on a.cppid=b.iRealCOID" +
                               " where iOnpTotalAmo<>0 and iperiod=" + p);
    for (; !pairs->Eof(); pairs->MoveNext()) {
      const std::string department = com::TextOf((*pairs)("cDepCode"));
      const std::string cppid = com::TextOf((*pairs)("cppid"));
      const std::string cbatch = com::TextOf((*pairs)("cbatch"));
      // Read anew on each pass because the previous insert raised it: after a maximum of 7 the
      // first pair's rows all get 8, the next pair's 9.
      const int32_t count = GetMaxMoveCount();
      const double quantity = GetOnpQuantity(cppid, cbatch);
      // Valid only after the call above, which sets the member as its second result.
      const double ratio = gOnpRatio;
      // No share in process means nothing to carry, and the pair uses up no count.
      if (ratio == 0) continue;
      // With ratio 0.25 an iOnpTotalAmo of 400 is carried as 100; iRestQua repeats the pair's
      // quantity on each of its rows.
      suiteDb.Execute(std::string("Insert into ") + " ca_moveamoct(iType,iPeriod,cDeptID,cPPID,cBatch,iCount," +
                      "              cAmotype,cAmoID,iQuo,iRestQua,iOnpTotalAmo) " + " select 0,iPeriod,N'" +
                      SqlEscape(department) + "',cppid,cbatch," + std::to_string(count + 1) + ", " +
                      "        cAmotype, cAmoID, iQua*OnpRation* " + WipSqlNumber(ratio) + "," + WipSqlNumber(quantity) +
                      ",iOnpTotalAmo*" + WipSqlNumber(ratio) + " From ca_Amoct " +
                      " where iOnpTotalAmo<>0 and cppid=N'" + SqlEscape(cppid) + "' and cbatch=N'" +
                      SqlEscape(cbatch) + "'      and iperiod=" + p);
    }
    pairs->Close();
  });
}

}  // namespace ca
