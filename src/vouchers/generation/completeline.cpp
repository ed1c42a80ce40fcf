#include "vouchers/generation/completeline.h"

#include "common/texts.h"
#include "common/textutil.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

struct Part {
  std::string LineValues::*value;
  const char* column;
  const char* missingKey;
  bool amount = false;
};

// The parts in the order a message names them.
const Part kParts[] = {
    {&LineValues::kind, "cType", "Norv.ca.tekvar.frmvocre.MissingKind"},
    {&LineValues::summary, "ccomments", "Norv.ca.tekvar.frmvocre.MissingSummary"},
    {&LineValues::debit, "cborsjtid", "Norv.ca.tekvar.frmvocre.MissingDebit"},
    {&LineValues::credit, "cledsjtid", "Norv.ca.tekvar.frmvocre.MissingCredit"},
    {&LineValues::voucherType, "cZWVoucherType", "Norv.ca.tekvar.frmvocre.MissingVoucherType"},
    {&LineValues::amount, "iamo", "Norv.ca.tekvar.frmvocre.MissingAmount", true},
};

}  // namespace

std::string CompleteLineCondition(const std::string& table) {
  std::string sql = "(";
  for (const Part& p : kParts) {
    if (sql.size() > 1) sql += " and ";
    // Texts compare without trailing blanks: a blank text is as empty as Null.
    sql += p.amount ? "isnull(" + table + "." + p.column + ", 0)<>0"
                    : "isnull(" + table + "." + p.column + ", N'')<>N''";
  }
  return sql + ")";
}

std::string LinePartColumns(const std::string& table) {
  std::string cols;
  for (const Part& p : kParts) cols += (cols.empty() ? "" : ", ") + table + "." + p.column;
  return cols;
}

LineValues LineValuesOf(const std::function<std::string(const char* field)>& read) {
  LineValues line;
  for (const Part& p : kParts) line.*p.value = read(p.column);
  return line;
}

bool LinePartMissing(const std::string& value, bool amount) {
  return amount ? com::Val(com::Variant(value)) == 0 : text::Trim(value).empty();
}

std::string MissingLineParts(const LineValues& line) {
  std::string parts;
  for (const Part& p : kParts) {
    const std::string& v = line.*p.value;
    if (!LinePartMissing(v, p.amount)) continue;
    if (!parts.empty()) parts += " / ";
    parts += GetText(p.missingKey);
  }
  return parts;
}

std::string LineLabelOf(const std::string& kind, const std::string& centre, const std::string& amount) {
  std::string label = kind;
  for (const std::string* part : {&centre, &amount})
    if (!part->empty()) label += " " + *part;
  return label;
}

std::string LineCentreNameSql(const std::string& table) {
  // The sources of the generation's list, kind by kind: a line of a cost object stands under its
  // object's department (of the objects in use, the outsourced ones of the costing period), a line
  // without an object under its own centre unless it is a sales order's.
  const std::string t = table + ".";
  return "isnull(case when isnull(" + t + "cppid, 0) <> 0 and isnull(" + t + "cUsePPID, 0) = 0 then "
         "(select cdepname from Caq_COReal where iRealCOID = " + t + "cppid) "
         "when isnull(" + t + "cppid, 0) <> 0 and " + t + "cUsePPID = 1 then "
         "(select cdepname from pl_CO_OMCOReal_Cur_v where iRealCOID = " + t + "cppid) "
         "when isnull(" + t + "cppid, 0) = 0 and isnull(" + t + "iSBVSubSN, 0) = 0 then "
         "(select cDepName from Caq_CostCenter where cDeptID = " + t + "cDeptID) end, N'')";
}

}  // namespace ca
