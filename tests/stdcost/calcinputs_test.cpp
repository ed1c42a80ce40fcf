// What the calculation reads and what makes its results stale. The calculation (its checks and its
// run, through the dialog, as its opener and the login's options set it up) runs under the access
// trace on the demo company's January, with each value of the variance option, and February: every
// table and column it reads must be named by the declared list of its reads (calcinputs.cpp), so
// that a procedure that comes to read a new table fails here. Then each declared input changed
// after the run makes the month stale, naming its function, where nothing else does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/laterschema.h"
#include "host/openers.h"
#include "host/startup.h"
#include "platform/db/diagnostics.h"
#include "stdcost/calculation/calcinputs.h"
#include "stdcost/calculation/frmstcost.h"

namespace {

// Table and column names as the schema compares them.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// What the calculation read and wrote: columns by table, all in lower case.
struct Accesses {
  std::map<std::string, std::set<std::string>> reads, writes;
};

class CalcInputsTest : public stdcost_test::CalculationDb {
 protected:
  void TearDown() override {
    db::SetAccessTrace(nullptr);
    CalculationDb::TearDown();
  }

  // The month checked and calculated through the dialog, the options read as the login reads
  // them and the period's earlier month as the opener finds it; with `accesses`, what it read.
  void Calculate(Accesses* accesses = nullptr) {
    if (accesses)
      db::SetAccessTrace([accesses](const db::AccessEvent& e) {
        // The digests' own statements read what the list names; the engine's schema, the system
        // database (the function locks) and the statements' own temporary tables are no tables of
        // the company.
        if (e.statement.find("morvane_digest") != std::string::npos) return;
        if (e.database != "main") return;
        const std::string table = Lower(e.table);
        if (table.rfind("sqlite_", 0) == 0 || table.rfind("pragma_", 0) == 0) return;
        // The row id an updatable recordset writes back by is the data layer's.
        if (Lower(e.column) == "rowid") return;
        // The empty delete that takes the write lock writes nothing.
        if (e.access == db::Access::Delete && e.statement.find("WHERE 0") != std::string::npos) return;
        (e.access == db::Access::Read ? accesses->reads : accesses->writes)[table].insert(Lower(e.column));
      });
    auto& g = ca::G();
    g.gICYFTMethod = ca::OptionOneOrZero("ICYFTMethod");
    g.gCalDifOnClosed = ca::OptionOneOrZero("bCalDifOnClosed");
    ca::LoadStockDigits();
    ca::SetPrevPeriod();
    auto form = std::make_shared<ca::frmStCost>();
    form->Show();
    form->ChkCmd.Click();
    form->CmpCmd.Click();
    status = form->lblCalculated.Caption();
    form->Unload();
    db::SetAccessTrace(nullptr);
  }
  // February as its first login and the cost-input tables take it, January closed.
  void TakeFebruary() {
    CloseJanuaryAndTakeFebruary();
    gate->month = 2;
    gate->loginDate = com::DateSerial(2026, 2, 28);
  }
  std::vector<std::string> Changed(int period) {
    return ca::ChangedCalculationInputs(*ca::G().gSuiteDb->AdoConnection(), period);
  }

  std::string status;
};

// Every table and column the calculation reads is named by the list: as an input (its keys,
// figures or the columns it is found by), or as one of the run's outputs, the state its guards
// confirm, words for the user or the catalogue. And every input the list names is read.
TEST_F(CalcInputsTest, TheListNamesEverythingTheCalculationReads) {
  Accesses seen;
  Calculate(&seen);
  ASSERT_EQ(status, "计算成功");
  Exec("update accinformation set cValue = '1' where cSysID = 'ca' and cName = 'ICYFTMethod'");
  Calculate(&seen);
  ASSERT_EQ(status, "计算成功");
  Exec("update accinformation set cValue = '0' where cSysID = 'ca' and cName = 'ICYFTMethod'");
  TakeFebruary();
  Calculate(&seen);
  ASSERT_EQ(status, "计算成功");

  // The columns the list names of each table; a table named otherwise than as an input, whole.
  std::map<std::string, std::set<std::string>> named;
  std::set<std::string> whole, written;
  for (const ca::CalculationRead& r : ca::CalculationReads()) {
    if (r.kind != ca::ReadKind::Input) {
      whole.insert(Lower(r.table));
      if (r.kind == ca::ReadKind::Output || r.kind == ca::ReadKind::State) written.insert(Lower(r.table));
      continue;
    }
    const std::string joined = *r.join ? Lower(Words(r.join).front()) : "";
    for (const char* list : {r.keys, r.figures, r.alsoRead})
      for (const std::string& w : Words(list)) {
        const bool ofJoin = w.rfind("j.", 0) == 0;
        ASSERT_TRUE(ofJoin || w.rfind("t.", 0) == 0) << r.key << ": " << w;
        named[ofJoin ? joined : Lower(r.table)].insert(Lower(w.substr(2)));
      }
  }
  for (const auto& [table, columns] : seen.reads) {
    if (whole.count(table)) continue;
    ASSERT_TRUE(named.count(table)) << "the calculation reads " << table << ", which the list does not name";
    for (const std::string& column : columns)
      EXPECT_TRUE(column.empty() || named.at(table).count(column))
          << "the calculation reads " << table << "." << column;
  }
  // What the run writes is its own: its results and work, and the locks its guards take.
  for (const auto& [table, columns] : seen.writes)
    EXPECT_TRUE(written.count(table)) << "the calculation writes " << table
                                      << ", which the list does not name as its own";
  // The list names no input the calculation does not read.
  for (const auto& [table, columns] : named) {
    if (whole.count(table)) continue;
    ASSERT_TRUE(seen.reads.count(table)) << "the list names " << table << ", which the calculation does not read";
    for (const std::string& column : columns)
      EXPECT_TRUE(seen.reads.at(table).count(column))
          << "the list names " << table << "." << column << ", which the calculation does not read";
  }
}

// The columns the digests read of a counted table are the columns whose change raises its count:
// a change of any other leaves the month standing. And a digest's statement names each table it
// reads after FROM or JOIN, where the digests look for the counts it stands on.
TEST_F(CalcInputsTest, ACountedTableCountsTheWritesOfEveryColumnTheDigestsRead) {
  std::map<std::string, std::set<std::string>> read;
  db::SetAccessTrace([&](const db::AccessEvent& e) {
    if (e.statement.find("morvane_digest") == std::string::npos || e.database != "main") return;
    const std::string table = Lower(e.table), text = Lower(e.statement);
    EXPECT_TRUE(text.find("from " + table + " ") != std::string::npos ||
                text.find("join " + table + " ") != std::string::npos)
        << table << " in " << e.statement;
    if (!e.column.empty()) read[table].insert(Lower(e.column));
  });
  Calculate();
  db::SetAccessTrace(nullptr);
  ASSERT_EQ(status, "计算成功");
  for (const auto& t : ca::kCountedTables) {
    SCOPED_TRACE(t.name);
    std::set<std::string> counted;
    std::istringstream in(t.columns);
    for (std::string c; std::getline(in, c, ',');) counted.insert(Lower(Words(c.c_str()).front()));
    ASSERT_TRUE(read.count(Lower(t.name)));
    for (const std::string& column : read.at(Lower(t.name))) EXPECT_TRUE(counted.count(column)) << column;
  }
}

// A digest is taken again only of the counted tables written since it was taken, by this session or
// another; a write of a column no digest reads raises no count and leaves the month standing.
TEST_F(CalcInputsTest, OnlyTheCountedTablesWrittenSinceAreDigestedAgain) {
  // The counted tables, of which a step's digests read some.
  std::set<std::string> counted;
  for (const auto& t : ca::kCountedTables) counted.insert(Lower(t.name));
  auto digested = [&](const std::function<void()>& step) {
    std::set<std::string> tables;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (e.statement.find("morvane_digest") == std::string::npos) return;
      const std::string text = Lower(e.statement);
      for (const std::string& t : counted)
        if (text.find(" from " + t + " t") != std::string::npos) tables.insert(t);
    });
    step();
    db::SetTrace(nullptr);
    return tables;
  };
  const std::set<std::string> none;
  EXPECT_EQ(digested([&] { Calculate(); }), counted);
  ASSERT_EQ(status, "计算成功");
  EXPECT_EQ(Rows("select cFunction from pl_CO_CalInputs where iPeriod = 1 and cStamp is not null order by cFunction"),
            (std::vector<std::string>{"bom_AmoCosts", "bom_opcomponent", "IASubsidiary", "InvStdPrice", "items",
                                      "mabsw"}));
  EXPECT_EQ(digested([&] { EXPECT_EQ(Changed(1), std::vector<std::string>{}); }), none);

  const std::string counts = "select cTable, iWrites from CA_InputWrites order by cTable";
  const auto before = Rows(counts);
  Elsewhere([&] {
    Exec("update ca_mabsw set iRdCode = '999' where iPeriod = 1");
    Exec("update inventory set cInvName = cInvName + N'*'");
    Exec("update IA_Subsidiary set cMemo = N'checked'");
  });
  EXPECT_EQ(Rows(counts), before);
  EXPECT_EQ(digested([&] { EXPECT_EQ(Changed(1), std::vector<std::string>{}); }), none);

  const std::string issue = "where iPeriod = 1 and cInvCode = (select min(cInvCode) from ca_mabsw where iPeriod = 1)";
  Elsewhere([&] { Exec("update ca_mabsw set iQua = iQua + 1 " + issue); });
  EXPECT_EQ(digested([&] { EXPECT_EQ(Changed(1), std::vector<std::string>{"CA010101"}); }),
            std::set<std::string>{"ca_mabsw"});
  // Calculated again, the run takes the digest of the table written alone; the month stands.
  EXPECT_EQ(digested([&] { Calculate(); }), std::set<std::string>{"ca_mabsw"});
  EXPECT_EQ(status, "计算成功");
  EXPECT_EQ(digested([&] { EXPECT_EQ(Changed(1), std::vector<std::string>{}); }), none);
  Elsewhere([&] { Exec("update ca_mabsw set iQua = iQua - 1 " + issue); });
  EXPECT_EQ(Changed(1), std::vector<std::string>{"CA010101"});
}

// A counted table made again has no triggers until start-up makes them: its digest is taken in
// full, by the check and by the run, whatever its count says.
TEST_F(CalcInputsTest, ATableMadeAgainWithoutItsTriggersIsDigestedInFull) {
  Calculate();
  ASSERT_EQ(status, "计算成功");
  db::Connection& conn = *ca::G().gSuiteDb->AdoConnection();
  const std::string made =
      conn.Scalar("select sql from sqlite_master where type = 'table' and name = 'ca_mabsw'", {}).ToString();
  // The same rows, in another order; then one figure of one of them other than it was.
  conn.Run("CREATE TABLE kept AS SELECT * FROM ca_mabsw; DROP TABLE ca_mabsw; " + made +
               "; INSERT INTO ca_mabsw SELECT * FROM kept ORDER BY rowid DESC; DROP TABLE kept",
           {});
  EXPECT_EQ(Changed(1), std::vector<std::string>{});
  Exec("update ca_mabsw set iMoney = iMoney + 1 where iPeriod = 1 and cInvCode = "
       "(select min(cInvCode) from ca_mabsw where iPeriod = 1)");
  EXPECT_EQ(Changed(1), std::vector<std::string>{"CA010101"});
  Calculate();
  EXPECT_EQ(status, "计算成功");
  EXPECT_EQ(Rows("select isnull(cStamp, 'none') from pl_CO_CalInputs where iPeriod = 1 and cFunction = 'mabsw'"),
            std::vector<std::string>{"none"});
  Exec("update ca_mabsw set iMoney = iMoney - 1 where iPeriod = 1 and cInvCode = "
       "(select min(cInvCode) from ca_mabsw where iPeriod = 1)");
  EXPECT_EQ(Changed(1), std::vector<std::string>{"CA010101"});
}

// A row an input's digest covers, and the column of it a change is made in: its first figure, else
// its first key that holds a text, else its last key.
struct Target {
  std::string table, column;
  long long rowid = 0;
  std::string literal;  // the value as it was, as SQL
};

class InputRows : public CalcInputsTest {
 protected:
  // The selection of the month as the run took it.
  std::vector<std::pair<std::string, com::Variant>> Binds(int period) {
    const bool january = period == 1;
    const std::string version = "202601001";
    return {{":period", com::Variant(period)},
            {":prev", com::Variant(january ? 0 : 1)},
            {":version", com::Variant(version)},
            {":oldversion", com::Variant(january ? "" : version)},
            {":begin", com::Variant(january ? "2026-01-01" : "2026-02-01")},
            {":end", com::Variant(january ? "2026-01-31" : "2026-02-28")}};
  }
  db::Connection& Conn() { return *ca::G().gSuiteDb->AdoConnection(); }
  bool Find(const ca::CalculationRead& input, int period, Target& target) {
    const std::vector<std::string> keys = Words(input.keys), figures = Words(input.figures);
    const std::vector<std::string> columns = figures.empty() ? keys : std::vector<std::string>{figures.front()};
    std::string sql = std::string("SELECT t.rowid, ") + (*input.join ? "j.rowid" : "0");
    for (const std::string& c : columns) sql += ", typeof(" + c + "), quote(" + c + ")";
    sql += std::string(" FROM ") + input.table + " t";
    if (*input.join) sql += std::string(" JOIN ") + input.join;
    if (*input.where) sql += std::string(" WHERE ") + input.where;
    const auto rows = Conn().Run(sql + " LIMIT 1", Binds(period)).rows.rows;
    if (rows.empty()) return false;
    const auto& row = rows.front();
    size_t chosen = columns.size() - 1;
    for (size_t i = 0; i < columns.size(); ++i)
      if (!figures.empty() || row[2 + 2 * i].ToString() == "text") {
        chosen = i;
        break;
      }
    const bool ofJoin = columns[chosen].rfind("j.", 0) == 0;
    target.table = ofJoin ? Words(input.join).front() : input.table;
    target.column = columns[chosen].substr(2);
    target.rowid = static_cast<long long>(row[ofJoin ? 1 : 0].ToDouble());
    target.literal = row[3 + 2 * chosen].ToString();
    return true;
  }
  // Another value: a flag turned, a number one more, another text.
  void Change(const Target& t) {
    const std::string& c = t.column;
    Conn().Run("UPDATE " + t.table + " SET " + c + " = case when typeof(" + c +
                   ") in ('integer', 'real') then (case when " + c + " in (0, 1) then 1 - " + c + " else " + c +
                   " + 1 end) when " + c + " is null then 1 when " + c +
                   " = 'Z' then 'Y' else 'Z' end WHERE rowid = " + std::to_string(t.rowid),
               {});
  }
  void Restore(const Target& t) {
    Conn().Run(
        "UPDATE " + t.table + " SET " + t.column + " = " + t.literal + " WHERE rowid = " + std::to_string(t.rowid), {});
  }
  // Each input of `period` that has a row: a change of it makes the month stale, naming its
  // function; stored back as it was, the month stands again. The inputs done go to `done`.
  void ChangeEachInput(int period, std::set<std::string>& done) {
    ASSERT_TRUE(Changed(period).empty());
    for (const ca::CalculationRead& input : ca::CalculationReads()) {
      if (input.kind != ca::ReadKind::Input || done.count(input.key)) continue;
      Target t;
      if (!Find(input, period, t)) continue;
      SCOPED_TRACE(std::string(input.key) + ": " + t.table + "." + t.column + " of row " + std::to_string(t.rowid) +
                   " in period " + std::to_string(period));
      Change(t);
      const std::vector<std::string> changed = Changed(period);
      EXPECT_NE(std::find(changed.begin(), changed.end(), input.function), changed.end())
          << ca::InputFunctionList(changed);
      Restore(t);
      EXPECT_EQ(Changed(period), std::vector<std::string>{});
      done.insert(input.key);
    }
  }
};

// Every input the list declares, changed in one of its rows after the month's calculation, makes
// the month stale and names the function it is changed in; stored back, the month stands again.
// January's rows first, and February's for what only a second month has.
TEST_F(InputRows, AChangeOfAnyInputMakesTheMonthStale) {
  // What the demo's months do not hold: an opening variance of stock, a cost adjustment voucher of
  // January, January's closing variances of stock.
  Exec("insert into pl_CO_InvPriceDif (iPeriod, cInvCode, fInvPriceDifE) values (0, 'F001', 12.5)");
  Exec("insert into CostJustVouch (ID, dCJVDate) values (7, '2026-01-20')");
  Exec("insert into CostJustVouchs (ID, cInvCode, iPrice) values (7, 'M001', 58)");
  std::set<std::string> done;
  Calculate();
  ASSERT_EQ(status, "计算成功");
  ChangeEachInput(1, done);
  TakeFebruary();
  Exec("insert into pl_co_invdif (iPeriod, cInvCode, fCloseDif) values (1, 'F001', 5)");
  Exec("insert into pl_co_invdif_details (iPeriod, cInvCode, cWhCode, fCloseDif) values (1, 'F001', '01', 5)");
  Calculate();
  ASSERT_EQ(status, "计算成功");
  ChangeEachInput(2, done);
  for (const ca::CalculationRead& input : ca::CalculationReads())
    EXPECT_TRUE(input.kind != ca::ReadKind::Input || done.count(input.key)) << input.key << " has no row to change";
}

// What changes no figure the month stands on leaves it standing: a zero processing fee row as
// opening CA0391 writes it, CA0390's rows taken again (new ids, another order), February's rows of
// every input, the month's results as CA0619 and the voucher run change them, an order line that
// no cost object of the month comes from. A work-in-process row of 0 is no such row: it says that
// nothing is in process, where without it the order's quantity would stand.
TEST_F(CalcInputsTest, WhatChangesNoFigureLeavesTheMonthStanding) {
  Calculate();
  ASSERT_EQ(status, "计算成功");
  const std::vector<std::string> recorded =
      Rows("select cFunction, cDigest from pl_CO_CalInputs where iPeriod = 1 order by cFunction");
  struct Case {
    const char* change;
    std::vector<std::string> changed;
  } cases[] = {
      {"insert into pl_CO_OmCost (iPeriod, iRealCOID, fRelCost, fStdCost) values (1, 1002, 0, 0)", {}},
      {"select * into #b from pl_CO_OmBSW where iPeriod = 1; delete from pl_CO_OmBSW where iPeriod = 1; "
       "insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
       "select iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode from #b order by iRealCOID "
       "desc",
       {}},
      {"insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney) values (2, 1001, 'M003', 5, "
       "180, 900); "
       "insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo) values (2, '5', 'B', '06', 7); "
       "insert into pl_CO_CcCostRate (iPeriod, cDeptId, cAmoId, fRlCost) values (2, '05', '0', 100); "
       "insert into IA_Summary (iMonth, cInvCode, cWhCode, iNum) values (2, 'M001', '01', 3); "
       "update pl_CO_CalOption set sVersion = sVersion where iPeriod = 1",
       {}},
      {"update pl_CO_CA_SPDf set iamo = iamo + 100, cborsjtid = '5001' where iPeriod = 1; "
       "update pl_CO_CalResult set OnLineQuan = 99 where iPeriod = 1",
       {}},
      {"update mom_orderdetail set Qty = Qty + 1 where MoDId not in (select Modid from ca_coreal c join ca_batchmap b "
       "on b.iRealCOID = c.iRealCOID where b.iPeriod = 1)",
       {}},
      {"insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo) values (1, '7', 'B', '06', null)", {}},
      {"insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo) values (1, '7', 'B', '06', 0)", {"CA0311"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Exec("begin transaction");
    Exec(c.change);
    EXPECT_EQ(Changed(1), c.changed);
    Exec("rollback transaction");
  }
  // A run again on the same inputs records the same digests.
  Calculate();
  EXPECT_EQ(Rows("select cFunction, cDigest from pl_CO_CalInputs where iPeriod = 1 order by cFunction"), recorded);
}

// A month its calculation recorded before the runs recorded what they read by input (one digest of
// each of four functions' rows) stands on its inputs until it is calculated again, whatever those
// digests are; the next run replaces them.
TEST_F(CalcInputsTest, DigestsOfAnEarlierKindLeaveTheMonthStanding) {
  Calculate();
  Exec("delete from pl_CO_CalInputs");
  Exec(
      "insert into pl_CO_CalInputs (iPeriod, cFunction, cDigest) values (1, 'CA0115', '0123456789abcdef:1'), "
      "(1, 'CA0311', 'ffffffffffffffff:5'), (1, 'CA0390', '0000000000000000:0'), (1, 'CA0391', 'x')");
  Exec("update pl_CO_OmBSW set iOutQua = iOutQua + 1 where iPeriod = 1");
  EXPECT_EQ(Changed(1), std::vector<std::string>{});
  auto form = std::make_shared<ca::frmStCost>();
  form->Show();
  EXPECT_EQ(form->lblCalculated.Caption(), "计算成功");
  form->Unload();
  Calculate();
  EXPECT_EQ(Rows("select count(*) from pl_CO_CalInputs where iPeriod = 1 and cFunction like 'CA%'"),
            std::vector<std::string>{"0"});
  Exec("update pl_CO_OmBSW set iOutQua = iOutQua + 1 where iPeriod = 1");
  EXPECT_EQ(Changed(1), std::vector<std::string>{"CA0390"});
}

}  // namespace
