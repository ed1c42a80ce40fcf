// The line-by-line voucher writer: a set of pending lines turned into rows of the ledger's voucher
// interface table one line at a time (a debit and a credit row each, or a side added to an equal
// row already there), with the run's number and voucher type stamped on the lines. Everything it
// writes goes in one transaction on the module connection. No command of the form calls it.
#include <optional>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/generation/runnumber.h"
#include "vouchers/generation/voucherrows.h"

namespace ca {

namespace {

constexpr const char* kErrorTitleKey = "Norv.ca.tekvar.frmbackground.00706";
constexpr long kMergeFailed = -2147220991;  // the object-error base plus 513

// The kind a line's business code gives its rows in several-voucher mode.
const char* KindOfCode(const std::string& cnum) {
  static const std::pair<const char*, const char*> kinds[] = {
      {"1", "结转材料价差"},          {"2", "结转材料量差"},
      {"3", "结转半成品耗用人工费差异"}, {"4", "结转半成品耗用制造费差异"},
      {"5", "结转销售成本差异"},       {"6.1", "结转人工费用"},
      {"6.2", "结转制造费用"},         {"7", "结转在产更新差异"},
      {"8", "结转存货更新差异"},       {"9", "结转半成品耗用委外加工费差异"},
      {"10", "结转委外加工费"},
  };
  for (const auto& [code, kind] : kinds)
    if (cnum == code) return kind;
  return nullptr;
}

db::RecordsetPtr OpenRows(const std::string& sql) {
  auto rs = std::make_shared<db::Recordset>();
  rs->Open(sql, G().gConn, db::adOpenStatic, db::adLockOptimistic);
  return rs;
}

// A column as the writer compares it: nothing for Null.
std::optional<std::string> LineColumn(db::Recordset& rs, const char* name) {
  const com::Variant v = rs.Value(name);
  if (v.IsNull()) return std::nullopt;
  return v.IsEmpty() ? std::string() : com::CStr(v);
}

bool ByLinesIsEmptyText(const std::optional<std::string>& v) { return v && v->empty(); }

std::string ByLinesAmount(double value) { return com::CStr(com::Format(com::Variant(value), "############0.00")); }

// "#.00" of the runtime read back as a number: rounded to two decimals.
double ByLinesTwoDecimals(double value) { return com::Val(com::Format(com::Variant(value), "#.00")); }

// One side of a line: account and auxiliary items, as read (each may be Null).
struct Side {
  const char *account, *dept, *item, *customer, *vendor, *person, *itemClass, *rowIdColumn;
  const char* prefix;  // of the row's coutid
};
const Side kDebitSide{"cborsjtid", "cbordepid", "cboriteid", "cborcusid", "cborvenid", "cborperid", "cboriteclsid",
                  "cbordepart", "B"};
const Side kCreditSide{"cledsjtid", "cleddepid", "clediteid", "cledcusid", "cledvenid", "cledperid", "clediteclsid",
                   "cleddepart", "L"};

}  // namespace

std::string frmvocre::GetcDeptID(const std::string& id) {
  try {
    if (SGD1.Row() <= 0) return "";
    for (int r = 1; r < SGD1.Rows(); ++r) {
      if (SGD1.TextMatrix(r, vocre::kId) != id) continue;
      const std::string centre = SGD1.TextMatrix(r, vocre::kCostCentre);
      return text::Trim(centre).empty() ? "" : centre;
    }
    return "";
  } catch (const com::Error& e) {
    const bool named = e.Source().rfind("***", 0) == 0;
    throw com::Error(e.Number(), e.Description(), named ? e.Source() : "***Function GetcDeptID of Form frmvocre", e.Sql());
  }
}

std::string frmvocre::MergeRowQuery(bool debit, const MergeSide& side, const std::string& voucher) {
  auto& login = CurrentLogin("frmvocre");
  return "select * from  " + CurrentLedger().InterfaceTableName() +
         " where coutsysname=N'CA' and cbill=N" + SqlQuote(login.UserName()) +
         " and ioutperiod = " + std::to_string(G().gLoginPeriod) + " and " + kCrLf + "coutno_id =N" +
         SqlQuote(voucher) + " and ccode=N" + SqlQuote(side.account) + " and " + kCrLf +
         "isnull(cdept_id,'') =N" + SqlQuote(side.dept) + " and isnull(citem_id,'')=N" + SqlQuote(side.item) +
         " and " + kCrLf + "isnull(ccus_id,'') =N" + SqlQuote(side.customer) + " and isnull(csup_id,'')=N" +
         SqlQuote(side.vendor) + " and " + kCrLf + "isnull(cperson_id,'') =N" + SqlQuote(side.person) +
         " and isnull(citem_class,'')=N" + SqlQuote(side.itemClass) + " and " + kCrLf + (debit ? " mc=0" : " md=0");
}

bool frmvocre::subKMUNIT(bool debit, const MergeSide& side, double amount, const std::string& voucher,
                         std::string& coutid) {
  bool merged = false;
  const bool ran = RunStep([&] {
    auto rs = OpenRows(MergeRowQuery(debit, side, voucher));
    merged = !rs->Eof();
    if (!merged) return;
    const char* column = debit ? "md" : "mc";
    const com::Variant present = rs->Value(column);
    rs->Edit();
    rs->Fields(column).SetValue(com::Variant(ByLinesTwoDecimals(amount) + ByLinesTwoDecimals(present.IsNull() ? 0 : com::Val(present))));
    rs->Update();
    coutid = CellText(rs->Value("coutid"));
  });
  if (!ran) com::Raise(kMergeFailed, GetText("Norv.ca.tekvar.frmoff.01703"), "frmvocre");
  return merged;
}

void frmvocre::CreateVouchersByLine(bool& merge, db::SuiteRecordsetPtr lines) {
  const std::string title = GetText(kErrorTitleKey);
  if (gAutoCard) m_RowCount = 0;
  bool none = true;
  std::string rest, voucherType;
  if (!RunStep([&] {
        none = !lines || lines->Eof();
        if (none) return;
        lines->MoveFirst();
        voucherType = CellText((*lines)("cZwVoucherType"));
        // The condition behind the table's name and the one character after it.
        const std::string source = lines->Source();
        const auto at = source.find("pl_CO_CA_SPDf");
        const size_t from = at == std::string::npos ? 13 : at + 14;
        rest = from < source.size() ? source.substr(from) : "";
      })) {
    LangMsgBox(GetText(vocre::kGenerateFailedKey), vbInformation, title);
    return;
  }
  if (none) return;

  const int32_t countBefore = m_RowCount;
  bool show = false;
  // A retry runs the whole transaction again, with the handler's bound; a failure rolls it back,
  // so that nothing of the run is left, the rows' numbering included. The run number is read
  // first: the write lock is taken at the start so that it still holds at the writes.
  const bool written = RunStep([&] {
    m_RowCount = countBefore;
    db::InTransaction(CurrentConn(), [&] { show = WriteByLine(merge, rest, voucherType); }, db::TransactionMode::Write);
  });
  if (!written) {
    m_RowCount = countBefore;
    LangMsgBox(GetText(vocre::kGenerateFailedKey), vbInformation, title);
    return;
  }
  if (!show) return;
  RunStep([&] {
    gg->SetGlService(G().gGLService);
    gg->SetLogin(G().gLogin);
    gg->ShowVouchers("CA", "CA0602", 0);
  });
}

bool frmvocre::WriteByLine(bool merge, const std::string& rest, const std::string& voucherType) {
  auto& conn = CurrentConn();
  auto& login = CurrentLogin("frmvocre");
  const std::string table = CurrentLedger().InterfaceTableName();
  const std::string run = std::to_string(NextRunNumber(conn));
  const com::Variant loginDate = login.LoginDate();
  const std::string dateText =
      com::CStr(com::Year(loginDate)) + "-" + com::CStr(com::Month(loginDate)) + "-" + com::CStr(com::Day(loginDate));

  conn.Execute("update pl_CO_CA_SPDf set copernum=N'" + run + "',czwvouchertype=N" + SqlQuote(voucherType) + " " +
                   rest + " and (isnull(ccomments,'')<>N'' or isnull(cborsjtid,'')<>N'' or isnull(cledsjtid,'')<>N'')",
               nullptr, db::adExecuteNoRecords);
  auto line = OpenRows("select *  from pl_CO_CA_SPDf " + rest);
  auto rows = OpenRows("select *  from " + table + " where 1 = 0");

  auto writeRow = [&](const Side& side, bool debit, const std::string& voucher) {
    db::Recordset& l = *line;
    const std::string cnum = CellText(l.Value("cnum"));
    const com::Variant amount = l.Value("iamo");
    const std::string amountText = ByLinesAmount(amount.IsNull() ? 0 : com::Val(amount));
    rows->AddNew();
    auto set = [&](const char* column, const com::Variant& value) { rows->Fields(column).SetValue(value); };
    auto setIfNotNull = [&](const char* column, const char* from) {
      const com::Variant v = l.Value(from);
      if (!v.IsNull()) set(column, v);
    };
    set("ioutperiod", com::Variant(static_cast<long>(G().gLoginPeriod)));
    set("coutno_id", com::Variant(voucher));
    set("coutid", com::Variant(side.prefix + cnum));
    set("coutsysname", com::Variant("CA"));
    set("coutsysver", com::Variant::Null());
    set("doutdate", com::Variant(dateText));
    set("doutbilldate", com::Variant(dateText));
    set("idoc", com::Variant(0L));
    set("cbill", com::Variant(login.UserName()));
    if (!gAutoCard) set("coutsign", com::Variant("选择生成"));
    else if (const char* kind = KindOfCode(cnum)) set("coutsign", com::Variant(kind));
    set("cdigest", l.Value("ccomments"));
    set("cCode", l.Value(side.account));
    set("md", com::Variant(debit ? amountText : "0"));
    set("mc", com::Variant(debit ? "0" : amountText));
    for (const char* zero : {"md_f", "mc_f", "nfrat", "nd_s", "nc_s"}) set(zero, com::Variant(0L));
    setIfNotNull("cdept_id", side.dept);
    setIfNotNull("citem_id", side.item);
    setIfNotNull("ccus_id", side.customer);
    setIfNotNull("csup_id", side.vendor);
    setIfNotNull("cperson_id", side.person);
    for (const char* on : {"bvouchedit", "bvouchmoneyhold", "bpcsedit", "bdeptedit", "bitemedit", "bcussupinput"})
      set(on, com::Variant(true));
    for (const char* off : {"bvouchaddordele", "bvalueedit", "bcodeedit"}) set(off, com::Variant(false));
    set("coutaccset", com::Variant("001"));
    set("ioutyear", com::Variant(login.LoginYear()));
    set("inid", com::Variant(static_cast<long>(++m_RowCount)));
    set("csign", com::Variant(voucherType));
    rows->Update();
    // The line records the voucher and the row it gave.
    l.Edit();
    l.Fields("copernum").SetValue(com::Variant(voucher));
    l.Fields(side.rowIdColumn).SetValue(com::Variant(side.prefix + cnum));
    l.Fields("ddate").SetValue(loginDate);
    l.Update();
  };
  auto sideOf = [&](const Side& side) {
    db::Recordset& l = *line;
    auto text = [&](const char* column) {
      const com::Variant v = l.Value(column);
      return v.IsNull() || v.IsEmpty() ? std::string() : com::CStr(v);
    };
    return MergeSide{text(side.account), text(side.dept),   text(side.item),     text(side.customer),
                     text(side.vendor),  text(side.person), text(side.itemClass)};
  };

  for (; !line->Eof(); line->MoveNext()) {
    db::Recordset& l = *line;
    const long id = static_cast<long>(com::Val(l.Value("ID")));
    const std::string cnum = CellText(l.Value("cnum"));
    const bool six = cnum.rfind("6", 0) == 0;
    const com::Variant jdValue = l.Value("iJDFlag");
    // A Null flag is neither 0 nor 1.
    const bool jdKnown = !jdValue.IsNull();
    const double jdFlag = jdKnown ? com::Val(jdValue) : -1;
    const bool jdOne = jdKnown && jdFlag == 1, jdZero = jdKnown && jdFlag == 0;
    const bool creditOnly = six && jdOne, debitOnly = six && jdZero;
    std::string voucher = run;
    if (gAutoCard && gDeppart) {
      voucher += "_";
      auto name = OpenRows("select cDepName from caq_costcenter where cDeptID = N" + SqlQuote(GetcDeptID(std::to_string(id))));
      if (!name->Eof()) voucher += CellText(name->Value("cDepName"));
    }
    const double amount = [&] {
      const com::Variant a = l.Value("iamo");
      return a.IsNull() ? 0.0 : com::Val(a);
    }();

    bool toCredit = false;
    if (merge) {
      std::string coutid;
      const bool debitMerged = subKMUNIT(true, sideOf(kDebitSide), amount, voucher, coutid);
      if (debitMerged || creditOnly) {
        if (subKMUNIT(false, sideOf(kCreditSide), amount, voucher, coutid)) continue;
        toCredit = true;
      }
    }
    if (!toCredit) {
      const auto summary = LineColumn(l, "ccomments"), debit = LineColumn(l, kDebitSide.account), credit = LineColumn(l, kCreditSide.account);
      if (!six) {
        if (ByLinesIsEmptyText(summary) || ByLinesIsEmptyText(debit) || ByLinesIsEmptyText(credit)) continue;
      } else if (ByLinesIsEmptyText(debit) || (!debit && credit && !credit->empty())) {
        toCredit = true;
      } else if (ByLinesIsEmptyText(summary) || (ByLinesIsEmptyText(credit) && jdOne)) {
        continue;
      }
      if (!toCredit && !creditOnly) writeRow(kDebitSide, true, voucher);
    }
    if (!debitOnly) writeRow(kCreditSide, false, voucher);
  }

  bool show = false;
  if (!gAutoCard) {
    // The rows' cost centres become the ledger's departments: every row of the table, older ones
    // too. A line carries its department already (the calculation and the account dialog give
    // one): a code the ledger knows as a department stays.
    auto all = OpenRows("select * from " + table);
    show = !all->Eof();
    for (; !all->Eof(); all->MoveNext()) {
      const std::string centre = CellText(all->Value("cdept_id"));
      if (centre.empty()) continue;
      if (!OpenRows("select cDepCode from department where cDepCode = " + SqlQuote(centre))->Eof()) continue;
      auto map = OpenRows("select " + CentreDepartmentSql(SqlQuote(centre)) + " as cDepCode");
      const std::string dept = map->Eof() ? "" : CellText(map->Value("cDepCode"));
      all->Edit();
      all->Fields("cdept_id").SetValue(com::Variant(dept));
      all->Update();
    }
  }
  // The ledger would refuse an entry its account asks a department of: nothing of the run is kept.
  if (const std::string refusal = EntriesWithoutDepartment(conn, table); !refusal.empty())
    com::Raise(5, refusal, "frmvocre");
  return show;
}

}  // namespace ca
