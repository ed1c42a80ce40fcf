#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "db_fixture.h"
#include "platform/db/command.h"
#include "platform/db/diagnostics.h"
#include "platform/db/types.h"

namespace db::testing {
namespace {

class CommandTest : public DbFolder {
 protected:
  void SetUp() override {
    DbFolder::SetUp();
    conn_ = Open();
    Ddl(*conn_, "CREATE TABLE costline (cName nvarchar(20) COLLATE SQLSRV, iPeriod int, fQty float, dDate datetime, bFlag bit)");
  }
  void TearDown() override {
    for (const char* p : {"Sp_CO_Test5", "Sp_CO_First", "Sp_CO_Second", "Sp_CO_Fails"}) UnregisterProcedure(p);
    DbFolder::TearDown();
  }
  ConnectionPtr conn_;
};

TEST_F(CommandTest, StoredProcedureWithFiveTypedParametersReachesItsBody) {
  std::vector<com::Variant> seen;
  RegisterProcedure(
      "dbo.Sp_CO_Test5",
      {{"@cName", adVarWChar, adParamInput, 20},
       {"@iPeriod", adInteger},
       {"@fQty", adDouble},
       {"@dDate", adDBTimeStamp},
       {"@bFlag", adBoolean},
       {"@iRows", adInteger, adParamOutput}},
      [&](ProcedureContext& ctx) {
        for (size_t i = 0; i < 5; ++i) seen.push_back(ctx.Param(i));
        ctx.Execute("insert into costline values ('" + ctx.Param("cName").ToString() + "', " +
                    ctx.Param("@iPeriod").ToString() + ", 1.5, '2026-01-31', 1)");
        ctx.Param("iRows") = com::Variant(static_cast<int>(ctx.Execute("select count(*) from costline").rows.rows[0][0].ToLong()));
        ctx.Select("select cName, iPeriod from costline");
        ctx.SetReturnValue(com::Variant(7));
      });
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandText = "Sp_CO_Test5";
  cmd.CommandType = adCmdTypeStoredProc;
  cmd.GetParameters().Append(cmd.CreateParameter("RETURN_VALUE", adInteger, adParamReturnValue));
  cmd.GetParameters().Append(cmd.CreateParameter("@cName", adVarWChar, adParamInput, 20, com::Variant("P01")));
  cmd.GetParameters().Append(cmd.CreateParameter("@iPeriod", adInteger, adParamInput, 4, com::Variant("3")));
  cmd.GetParameters().Append(cmd.CreateParameter("@fQty", adDouble, adParamInput, 8, com::Variant(2.25)));
  cmd.GetParameters().Append(cmd.CreateParameter("@dDate", adDBTimeStamp, adParamInput, 16, com::Variant("2026-01-31")));
  cmd.GetParameters().Append(cmd.CreateParameter("@bFlag", adBoolean, adParamInput, 2, com::Variant(-1)));
  cmd.GetParameters().Append(cmd.CreateParameter("@iRows", adInteger, adParamOutput, 4));
  EXPECT_EQ(ErrorOf([&] { cmd.GetParameters().Append(cmd.CreateParameter("@fqty", adDouble)); }), 3367);

  RecordsetPtr rs = cmd.Execute();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].Type(), com::VarType::String);
  EXPECT_EQ(seen[1].Type(), com::VarType::Long);
  EXPECT_EQ(seen[1].ToLong(), 3);
  EXPECT_DOUBLE_EQ(seen[2].ToDouble(), 2.25);
  EXPECT_EQ(seen[3].Type(), com::VarType::Date);
  EXPECT_EQ(DateText(seen[3].NumRaw()), "2026-01-31");
  EXPECT_EQ(seen[4].Type(), com::VarType::Boolean);
  EXPECT_EQ(cmd.GetParameters()("iRows").Value.ToLong(), 1);
  EXPECT_EQ(cmd.GetParameters()(0L).Value.ToLong(), 7);
  ASSERT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->Value("cName").ToString(), "P01");

  auto calls = ProcedureCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "Sp_CO_Test5");
  EXPECT_EQ(calls[0].database, "acc");
  std::vector<std::string> names;
  for (auto& [n, v] : calls[0].parameters) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"@cName", "@iPeriod", "@fQty", "@dDate", "@bFlag", "@iRows"}));
  EXPECT_EQ(calls[0].parameters[1].second.ToLong(), 3);
}

TEST_F(CommandTest, PipelineIsRecordedInOrderAndAFailingBodyLeavesNothing) {
  RegisterProcedure("Sp_CO_First", {{"@iPeriod", adInteger}}, [](ProcedureContext& ctx) {
    ctx.Execute("insert into costline (cName, iPeriod) values ('first', " + ctx.Param(0).ToString() + ")");
  });
  RegisterProcedure("Sp_CO_Second", {{"@iPeriod", adInteger}, {"@cName", adVarWChar, adParamInput, 20, com::Variant("dflt")}},
                    [](ProcedureContext& ctx) {
                      ctx.Execute("insert into costline (cName, iPeriod) values ('" + ctx.Param(1).ToString() + "', 0)");
                    });
  RegisterProcedure("Sp_CO_Fails", {}, [](ProcedureContext& ctx) {
    ctx.Execute("insert into costline (cName) values ('half')");
    ctx.Execute("insert into nowhere values (1)");
  });
  // "exec name args" reaches the connection as a procedure call with positional arguments.
  std::vector<std::pair<std::string, com::Variant>> args{{"", com::Variant(4)}};
  conn_->CallProcedure("Sp_CO_First", args);
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandType = adCmdTypeStoredProc;
  cmd.CommandText = "Sp_CO_Second";
  cmd.GetParameters().Append(cmd.CreateParameter("@iPeriod", adInteger, adParamInput, 4, com::Variant(4)));
  cmd.Execute();  // the second parameter takes its default
  std::vector<std::pair<std::string, com::Variant>> none;
  EXPECT_NE(ErrorText([&] { conn_->CallProcedure("dbo.[Sp_CO_Fails]", none); }).find("nowhere"), std::string::npos);
  EXPECT_EQ(Count(*conn_, "costline", "cName = 'half'"), 0);  // a procedure is all or nothing
  EXPECT_EQ(Count(*conn_, "costline", "cName = 'dflt'"), 1);

  auto calls = ProcedureCalls();
  std::vector<std::string> order;
  for (auto& c : calls) order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Sp_CO_First", "Sp_CO_Second", "Sp_CO_Fails"}));
  EXPECT_EQ(calls[1].parameters[1].second.ToString(), "dflt");
}

TEST_F(CommandTest, UnknownProcedureAndMissingParameter) {
  try {
    std::vector<std::pair<std::string, com::Variant>> args{{"", com::Variant(1)}};
    conn_->CallProcedure("Sp_CO_NoSuch", args);
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), kErrProvider);
    EXPECT_NE(e.Description().find("Could not find stored procedure 'Sp_CO_NoSuch'"), std::string::npos);
  }
  RegisterProcedure("Sp_CO_First", {{"@iPeriod", adInteger, adParamInput, 4, com::Variant(0)}},
                    [](ProcedureContext&) {});
  conn_->Execute("Sp_CO_First", nullptr, adCmdStoredProc);  // by name, the default parameter
  EXPECT_EQ(ProcedureCalls().back().parameters[0].second.ToLong(), 0);
  RegisterProcedure("Sp_CO_First", {{"@iPeriod", adInteger}}, [](ProcedureContext&) {});
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandType = adCmdTypeStoredProc;
  cmd.CommandText = "Sp_CO_First";
  try {
    cmd.Execute();
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_NE(e.Description().find("expects parameter '@iPeriod'"), std::string::npos);
  }
  Command noConnection;
  EXPECT_EQ(ErrorOf([&] { noConnection.Execute(); }), 3709);
  // A parameter asked for by an ordinal or a name the command does not have.
  cmd.GetParameters().Append(cmd.CreateParameter("@iPeriod", adInteger));
  EXPECT_EQ(&cmd.GetParameters()(0L), &cmd.GetParameters()("iperiod"));
  for (long ordinal : {-1L, 1L}) EXPECT_EQ(ErrorOf([&] { cmd.GetParameters()(ordinal); }), kErrItemNotFound) << ordinal;
  EXPECT_EQ(ErrorOf([&] { cmd.GetParameters()("@nosuch"); }), kErrItemNotFound);
}

TEST_F(CommandTest, PreparedTextCommandBindsParametersInOrder) {
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandText = "insert into costline (cName, iPeriod, dDate, bFlag) values (?, ?, ?, ?)";
  cmd.Prepared = true;
  auto& ps = cmd.GetParameters();
  ps.Append(cmd.CreateParameter("a", adVarWChar, adParamInput, 20));
  ps.Append(cmd.CreateParameter("b", adInteger));
  ps.Append(cmd.CreateParameter("c", adDBTimeStamp));
  ps.Append(cmd.CreateParameter("d", adBoolean));
  long affected = 0;
  for (int i = 0; i < 3; ++i) {
    ps(0L).Value = com::Variant("n" + std::to_string(i));
    ps(1L).Value = com::Variant(i);
    ps(2L).Value = com::Variant("2026-02-0" + std::to_string(i + 1));
    ps(3L).Value = com::Variant(i == 1);
    EXPECT_EQ(cmd.Execute(&affected, adExecuteNoRecords), nullptr);
    EXPECT_EQ(affected, 1);
  }
  EXPECT_EQ(Count(*conn_, "costline"), 3);
  EXPECT_EQ(Count(*conn_, "costline", "dDate = '2026-02-02' and bFlag = 1 and cName = 'n1'"), 1);
  Command query;
  query.ActiveConnection = conn_;
  query.CommandText = "select cName from costline where iPeriod >= ? order by iPeriod";
  query.GetParameters().Append(query.CreateParameter("p", adInteger, adParamInput, 4, com::Variant(1)));
  auto rs = query.Execute();
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Value("cName").ToString(), "n1");
  // A "?" inside a quote, a bracketed name or a comment of either kind is no parameter: the text
  // has one, bound to the one given.
  Command marked;
  marked.ActiveConnection = conn_;
  marked.CommandText = "select cName as [a?] from costline /* iPeriod = ? */ where cName <> '?' -- ?\n and iPeriod >= ?";
  marked.GetParameters().Append(marked.CreateParameter("p", adInteger, adParamInput, 4, com::Variant(2)));
  auto one = marked.Execute();
  EXPECT_EQ(one->RecordCount(), 1);
  EXPECT_EQ(one->Value("a?").ToString(), "n2");
}

// A Decimal bound into a decimal column of more digits than a double keeps is stored as its digits
// (rounded half away from zero to the column's scale), and read back as the same Decimal; a value a
// double gives back is stored as the double. Past the column's precision: SQL Server's overflow.
TEST_F(CommandTest, ADecimalParameterKeepsItsDigitsInAWideDecimalColumn) {
  Ddl(*conn_, "CREATE TABLE wide (id int, x decimal(38,20), d decimal(20,18))");
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandText = "insert into wide (id, x, d) values (?, ?, ?)";
  auto& ps = cmd.GetParameters();
  ps.Append(cmd.CreateParameter("id", adInteger));
  ps.Append(cmd.CreateParameter("x", adNumeric));
  ps.Append(cmd.CreateParameter("d", adNumeric));
  struct Case {
    const char* x;
    const char* d;
    const char* storedX;  // as read back ("" for the digits given)
    const char* storedD;
    const char* kind;     // typeof(x) as SQLite holds it
  } cases[] = {
      {"0.12345678901234567891", "0.1234567890123456785", "", "0.123456789012345679", "blob"},
      {"-12345678901234567.5", "-0.1234567890123456785", "", "-0.123456789012345679", "blob"},
      {"2.5", "0.25", "", "", "real"},
  };
  long affected = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ps(0L).Value = com::Variant(static_cast<int>(i));
    ps(1L).Value = com::Variant::FromDigits(c.x);
    ps(2L).Value = com::Variant::FromDigits(c.d);
    cmd.Execute(&affected, adExecuteNoRecords);
    EXPECT_EQ(affected, 1);
    auto rs = conn_->Execute("select x, d from wide where id = " + std::to_string(i));
    ASSERT_FALSE(rs->Eof()) << c.x;
    EXPECT_EQ(rs->Value("x").ToString(), *c.storedX ? c.storedX : c.x);
    EXPECT_EQ(rs->Value("d").ToString(), *c.storedD ? c.storedD : c.d);
    EXPECT_EQ(rs->Value("x").Type(), *c.kind == 'b' ? com::VarType::Decimal : com::VarType::Double) << c.x;
    // as SQLite holds it
    EXPECT_EQ(conn_->Scalar("select typeof(x) from wide where id = " + std::to_string(i), {}).ToString(), c.kind) << c.x;
  }
  // found by the digits bound: the same Decimal, not its nearest double's neighbour
  auto found = conn_->Execute("select id from wide where x = 0.12345678901234567891");
  ASSERT_FALSE(found->Eof());
  EXPECT_EQ(found->Value("id").ToLong(), 0);
  ps(0L).Value = com::Variant(9);
  ps(1L).Value = com::Variant::FromDigits("1");
  ps(2L).Value = com::Variant::FromDigits("123.000000000000000001");
  EXPECT_EQ(ErrorOf([&] { cmd.Execute(&affected, adExecuteNoRecords); }), kErrProvider);
  EXPECT_EQ(Count(*conn_, "wide", "id = 9"), 0);
}

// A Decimal of more digits than a double keeps is compared on its digits wherever it stands: two
// values one place apart in the 20th (one double) are two rows. A translation may give a parameter
// more than one place (nullif's value is compared, then given; "^" is two operations of it): it
// runs, each place bound. The value an update stores and the one its where compares are the digits
// too. Beside a number a parameter has its bound value's type: a number is kept, a text converts.
TEST_F(CommandTest, AWideDecimalParameterIsComparedOnItsDigitsWhereverItStands) {
  Ddl(*conn_, "CREATE TABLE wide (id int, x decimal(38,20))");
  conn_->Execute("insert into wide values (1, 0.12345678901234567891), (2, 0.12345678901234567892), (3, 0.5)");
  const com::Variant one = com::Variant::FromDigits("0.12345678901234567891");
  const com::Variant two = com::Variant::FromDigits("0.12345678901234567892");
  const com::Variant third = com::Variant::FromDigits("0.33333333333333333333");
  struct Case {
    const char* text;
    std::vector<com::Variant> values;
    const char* rows;  // the first column of each row, joined by ","
  } cases[] = {
      {"select id from wide where x = ?", {one}, "1"},
      {"select id from wide where x = ? or x = ? order by id", {two, two}, "2"},
      {"select id from wide where x between ? and ? order by id", {one, two}, "1,2"},
      {"select id from wide where x in (?, ?) order by id", {two, com::Variant(0.5)}, "2,3"},
      {"select id from wide where x > ? order by id", {one}, "2,3"},
      {"select isnull(nullif(?, cast(1 as decimal(38,20)) / 3), -1) as v", {third}, "-1"},
      {"select count(*) from wide where nullif(?, cast(1 as decimal(38,20)) / 3) is null", {one}, "0"},
      {"select ? ^ 3 as v", {com::Variant(5)}, "6"},
      // a parameter beside a number has the type of its own value: a number is kept, a text converts
      {"select coalesce(?, 0) as v", {com::Variant(2.5)}, "2.5"},
      {"select coalesce(?, 0) as v", {com::Variant()}, "0"},
      {"select coalesce(?, 0) + 1 as v", {com::Variant(std::string("41"))}, "42"},
      {"select case when id = 3 then ? else 0 end as v from wide order by id", {com::Variant(2.5)}, "0,0,2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Command cmd;
    cmd.ActiveConnection = conn_;
    cmd.CommandText = c.text;
    for (size_t i = 0; i < c.values.size(); ++i) cmd.GetParameters().Append(cmd.CreateParameter("", adNumeric, adParamInput, 0, c.values[i]));
    std::string rows;
    for (auto rs = cmd.Execute(); !rs->Eof(); rs->MoveNext()) rows += (rows.empty() ? "" : ",") + rs->Fields()(0L).Value().ToString();
    EXPECT_EQ(rows, c.rows);
  }
  // a text that is no number converts as SQL Server converts it beside an int: it fails
  Command text;
  text.ActiveConnection = conn_;
  text.CommandText = "select coalesce(?, 0) as v";
  text.GetParameters().Append(text.CreateParameter("", adVarWChar, adParamInput, 10, com::Variant("abc")));
  EXPECT_EQ(ErrorOf([&] { text.Execute(); }), kErrProvider);
  Command update;
  update.ActiveConnection = conn_;
  update.CommandText = "update wide set x = ? where x = ?";
  update.GetParameters().Append(update.CreateParameter("", adNumeric, adParamInput, 0, com::Variant::FromDigits("0.99999999999999999999")));
  update.GetParameters().Append(update.CreateParameter("", adNumeric, adParamInput, 0, two));
  long affected = 0;
  update.Execute(&affected, adExecuteNoRecords);
  EXPECT_EQ(affected, 1);
  auto rs = conn_->Execute("select id, x from wide where x > 0.9");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Value("id").ToLong(), 2);
  EXPECT_EQ(rs->Value("x").ToString(), "0.99999999999999999999");
}

// A parameter compares as the value bound to it: an id bound as a number finds its row through the
// key (a whole table read for each line's edit otherwise), alone or in a list, and a number bound
// as a text to a number column is converted, as SQL Server converts it.
TEST_F(CommandTest, AParameterAgainstANumberColumnKeepsTheKeysIndex) {
  Ddl(*conn_, "CREATE TABLE keyed (ID INTEGER PRIMARY KEY AUTOINCREMENT, iPeriod int, cName nvarchar(20) COLLATE SQLSRV)");
  conn_->Execute("insert into keyed (iPeriod, cName) values (1, 'a'), (2, 'b'), (2, 'c')");
  struct Case {
    const char* text;
    std::vector<com::Variant> values;
    long rows;
    bool byKey;  // the plan finds the rows through the key
  } cases[] = {
      {"select cName from keyed where ID = ?", {com::Variant(2)}, 1, true},
      {"select cName from keyed where ID in (?, ?)", {com::Variant(1), com::Variant(3)}, 2, true},
      {"select cName from keyed where iPeriod = ?", {com::Variant("2")}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Command cmd;
    cmd.ActiveConnection = conn_;
    cmd.CommandText = c.text;
    for (size_t i = 0; i < c.values.size(); ++i) {
      const int type = c.values[i].IsString() ? adVarWChar : adInteger;
      cmd.GetParameters().Append(cmd.CreateParameter("p" + std::to_string(i), type, adParamInput, 20, c.values[i]));
    }
    std::vector<std::string> ran;
    SetTrace([&](const TraceEvent& e) {
      if (e.statement.find("FROM \"keyed\"") != std::string::npos) ran.push_back(e.statement);
    });
    auto rs = cmd.Execute();
    SetTrace(nullptr);
    EXPECT_EQ(rs->RecordCount(), c.rows);
    ASSERT_EQ(ran.size(), 1u);
    std::string plan;
    for (const auto& row : conn_->Run("EXPLAIN QUERY PLAN " + ran.front(), {}).rows.rows) plan += row.back().ToString() + ";";
    if (c.byKey) {
      EXPECT_NE(plan.find("INTEGER PRIMARY KEY"), std::string::npos) << plan;
    }
  }
}

// A prepared command binds each row's values into the buffers of the row before: a shorter text
// after a longer one, a Null after a value, a value of another type than the parameter's (then
// converted) after one taken as it is, and back, each row stored as its own values alone.
TEST_F(CommandTest, RowAfterRowEachStoresItsOwnValues) {
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandText = "insert into costline (cName, iPeriod, fQty, dDate) values (?, ?, ?, ?)";
  cmd.Prepared = true;
  auto& ps = cmd.GetParameters();
  ps.Append(cmd.CreateParameter("n", adVarWChar, adParamInput, 20));
  ps.Append(cmd.CreateParameter("p", adInteger));
  ps.Append(cmd.CreateParameter("q", adDouble));
  ps.Append(cmd.CreateParameter("d", adDBTimeStamp));
  const com::Variant null = com::Variant::Null();
  struct Row {
    com::Variant name, period, qty, date;
    const char* stored;  // as read back: name|period|qty|date
  };
  const Row rows[] = {
      {com::Variant("a rather long name"), com::Variant(1), com::Variant(1.5), com::Variant::FromDate(46054),
       "a rather long name|1|1.5|2026-02-01"},
      {com::Variant("b"), com::Variant(2), com::Variant(2.25), com::Variant::FromDate(46055), "b|2|2.25|2026-02-02"},
      {null, null, null, null, "|||"},
      {com::Variant("c"), com::Variant("12"), com::Variant(3), com::Variant("2026-02-03"), "c|12|3.0|2026-02-03"},
      {com::Variant("d"), com::Variant(4), com::Variant(4.75), com::Variant::FromDate(46057), "d|4|4.75|2026-02-04"},
  };
  for (const Row& r : rows) {
    ps(0L).Value = r.name;
    ps(1L).Value = r.period;
    ps(2L).Value = r.qty;
    ps(3L).Value = r.date;
    cmd.Execute(nullptr, adExecuteNoRecords);
  }
  // a row that fails (an integer out of range) leaves the next row whole
  ps(1L).Value = com::Variant(3e9);
  EXPECT_EQ(ErrorText([&] { cmd.Execute(nullptr, adExecuteNoRecords); }),
            "Arithmetic overflow error converting expression to data type int.");
  ps(0L).Value = com::Variant("e");
  ps(1L).Value = com::Variant(4);
  cmd.Execute(nullptr, adExecuteNoRecords);
  auto got = conn_->Run(
      "SELECT coalesce(cName, '') || '|' || coalesce(iPeriod, '') || '|' || coalesce(fQty, '') || '|' || "
      "coalesce(dDate, '') FROM costline ORDER BY rowid",
      {});
  ASSERT_EQ(got.rows.rows.size(), std::size(rows) + 1);
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(got.rows.rows[i][0].ToString(), rows[i].stored) << i;
  EXPECT_EQ(got.rows.rows.back()[0].ToString(), "e|4|4.75|2026-02-04");
}

// Parameters convert to their ADO types as SQL Server converts (numeric to its scale, integers
// range-checked) and the row is stored as its columns' declared types hold it.
TEST_F(CommandTest, ParametersAndColumnsStoreByType) {
  Ddl(*conn_, "CREATE TABLE amounts (k int, m money, d decimal(9,2), sm smallint)");
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandText = "insert into amounts (k, m, d, sm) values (?, ?, ?, ?)";
  auto& ps = cmd.GetParameters();
  ps.Append(cmd.CreateParameter("k", adInteger));
  ps.Append(cmd.CreateParameter("m", adDouble));
  ps.Append(cmd.CreateParameter("d", adNumeric));
  ps.Append(cmd.CreateParameter("sm", adDouble));
  ps(2L).Precision = 5;
  ps(2L).NumericScale = 1;
  ps(0L).Value = com::Variant(1);
  ps(1L).Value = com::Variant(1.23456);  // a double parameter: the money column rounds it
  ps(2L).Value = com::Variant(2.36);     // numeric(5,1) parameter: 2.4
  ps(3L).Value = com::Variant(7.9);      // smallint column: the fraction is cut
  cmd.Execute();
  EXPECT_EQ(Count(*conn_, "amounts", "m = 1.2346 and d = 2.4 and sm = 7"), 1);

  ps(0L).Value = com::Variant(3e9);
  EXPECT_EQ(ErrorText([&] { cmd.Execute(); }), "Arithmetic overflow error converting expression to data type int.");
  ps(0L).Value = com::Variant(2);
  ps(2L).Value = com::Variant(12345.0);
  EXPECT_EQ(ErrorText([&] { cmd.Execute(); }), "Arithmetic overflow error converting numeric to data type numeric.");
  ps(2L).Value = com::Variant(1);
  ps(3L).Value = com::Variant(32768);
  EXPECT_NE(ErrorText([&] { cmd.Execute(); }).find("Arithmetic overflow error for data type smallint, value = 32768."),
            std::string::npos);
  EXPECT_EQ(Count(*conn_, "amounts"), 1);

  // a procedure's parameters convert alike before its body runs
  RegisterProcedure("Sp_CO_Test5", {{"@mAmount", adCurrency}, {"@iSmall", adSmallInt}}, [&](ProcedureContext& ctx) {
    ctx.Execute("insert into amounts (k, m, sm) values (9, " + ctx.Param("mAmount").ToString() + ", " +
                ctx.Param("iSmall").ToString() + ")");
  });
  std::vector<std::pair<std::string, com::Variant>> args = {{"", com::Variant(2.00005)}, {"", com::Variant(3)}};
  conn_->CallProcedure("Sp_CO_Test5", args);
  EXPECT_EQ(Count(*conn_, "amounts", "k = 9 and m = 2.0001"), 0);  // currency rounds half to even, as ADO does
  EXPECT_EQ(Count(*conn_, "amounts", "k = 9 and m = 2"), 1);
  args = {{"", com::Variant(1)}, {"", com::Variant(40000)}};
  EXPECT_EQ(ErrorText([&] { conn_->CallProcedure("Sp_CO_Test5", args); }),
            "Arithmetic overflow error for data type smallint, value = 40000.");
}

// A real bound to a money, smallmoney or decimal column is stored as SQL Server stores it: rounded
// half away from zero on its decimal value (a binary value a hair below the half rounds up), a
// column's largest amount taken, beyond it refused with nothing written; the command run row after
// row, each row's own value.
TEST_F(CommandTest, RealsIntoExactColumnsRoundAndStopAtTheirRange) {
  Ddl(*conn_, "CREATE TABLE edge (k int, m money, sm smallmoney, d decimal(18,2))");
  const std::string overflowMoney = "Arithmetic overflow error converting expression to data type money.";
  const std::string overflowSmall = "Arithmetic overflow error converting expression to data type smallmoney.";
  const std::string overflowNumeric = "Arithmetic overflow error converting numeric to data type numeric.";
  const struct {
    const char* column;
    double value;
    double stored;      // when taken
    std::string error;  // when refused
  } cases[] = {
      {"m", 2.00005, 2.0001, ""},
      {"m", -2.00005, -2.0001, ""},
      {"m", 1.23454, 1.2345, ""},
      {"m", 99999999999.9999, 99999999999.9999, ""},  // the layer's largest amount
      {"m", -99999999999.9999, -99999999999.9999, ""},
      {"m", 99999999999.99995, 0, overflowMoney},  // rounds beyond it
      {"m", 100000000000.0, 0, overflowMoney},
      {"sm", 214748.3647, 214748.3647, ""},
      {"sm", -214748.36475, 0, overflowSmall},
      {"d", 2.675, 2.68, ""},
      {"d", -2.675, -2.68, ""},
      {"d", 99999999999999.99, 99999999999999.99, ""},
      {"d", 1e16, 0, overflowNumeric},
  };
  std::map<std::string, std::unique_ptr<Command>> commands;
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.value));
    std::unique_ptr<Command>& cmd = commands[c.column];
    if (!cmd) {
      cmd = std::make_unique<Command>();
      cmd->ActiveConnection = conn_;
      cmd->CommandText = std::string("insert into edge (k, ") + c.column + ") values (?, ?)";
      cmd->GetParameters().Append(cmd->CreateParameter("k", adInteger));
      cmd->GetParameters().Append(cmd->CreateParameter("v", adDouble));
    }
    cmd->GetParameters()(0L).Value = com::Variant(++k);
    cmd->GetParameters()(1L).Value = com::Variant(c.value);
    EXPECT_EQ(ErrorText([&] { cmd->Execute(nullptr, adExecuteNoRecords); }), c.error);
    auto got = conn_->Run(std::string("SELECT ") + c.column + " FROM edge WHERE k = ?", {{"", com::Variant(k)}});
    if (!c.error.empty()) {
      EXPECT_TRUE(got.rows.rows.empty());
      continue;
    }
    ASSERT_EQ(got.rows.rows.size(), 1u);
    EXPECT_EQ(got.rows.rows[0][0].NumRaw(), c.stored);
  }
}

// A command of thousands of markers (a block of rows in one insert) binds each value in its own
// place, each stored as its column's type stores it; a marker whose place the translated text holds
// twice (a text of the statement spelling the marker's own literal) is named, and nothing runs.
TEST_F(CommandTest, ThousandsOfMarkersEachBindInTheirPlace) {
  Ddl(*conn_, "CREATE TABLE block (k int, m money, t nvarchar(20) COLLATE SQLSRV)");
  const int rows = 1500;
  Command cmd;
  cmd.ActiveConnection = conn_;
  cmd.CommandText = "insert into block (k, m, t) values ";
  for (int i = 0; i < rows; ++i) cmd.CommandText += std::string(i ? "," : "") + "(?, ?, ?)";
  auto& ps = cmd.GetParameters();
  for (int i = 0; i < rows; ++i) {
    ps.Append(cmd.CreateParameter("", adInteger, adParamInput, 0, com::Variant(i)));
    ps.Append(cmd.CreateParameter("", adDouble, adParamInput, 0, com::Variant(i + 0.00005)));  // money: 4 places
    ps.Append(cmd.CreateParameter("", adVarWChar, adParamInput, 20, com::Variant("r" + std::to_string(i))));
  }
  long affected = 0;
  cmd.Execute(&affected, adExecuteNoRecords);
  EXPECT_EQ(affected, rows);
  EXPECT_EQ(Count(*conn_, "block", "m = k + 0.0001 and t = 'r' || k"), rows);
  EXPECT_EQ(Count(*conn_, "block", "k = 1499 and m = 1499.0001 and t = 'r1499'"), 1);

  Command twice;
  twice.ActiveConnection = conn_;
  twice.CommandText = "delete from block where t <> '{morvane-parameter-1}' and k >= ?";
  twice.GetParameters().Append(twice.CreateParameter("", adInteger, adParamInput, 0, com::Variant(0)));
  EXPECT_NE(ErrorText([&] { twice.Execute(nullptr, adExecuteNoRecords); })
                .find("Parameter 1 of the command could not be placed in the translated text."),
            std::string::npos);
  EXPECT_EQ(Count(*conn_, "block"), rows);
}

// A command given another connection runs there, not on the statement its last connection kept.
TEST_F(CommandTest, AnotherConnectionRunsTheCommandOnItsOwnDatabase) {
  CreateDatabase(folder_, "other");
  ConnectionPtr other = Open("other");
  Ddl(*other, "CREATE TABLE costline (cName nvarchar(20) COLLATE SQLSRV, iPeriod int, fQty float, dDate datetime, bFlag bit)");
  Command cmd;
  cmd.CommandText = "insert into costline (cName, iPeriod) values (?, ?)";
  cmd.GetParameters().Append(cmd.CreateParameter("n", adVarWChar, adParamInput, 20, com::Variant("here")));
  cmd.GetParameters().Append(cmd.CreateParameter("p", adInteger, adParamInput, 0, com::Variant(1)));
  for (const ConnectionPtr& c : {conn_, conn_, other, other, conn_}) {
    cmd.ActiveConnection = c;
    cmd.Execute(nullptr, adExecuteNoRecords);
  }
  EXPECT_EQ(Count(*conn_, "costline", "cName = 'here' and iPeriod = 1"), 3);
  EXPECT_EQ(Count(*other, "costline", "cName = 'here' and iPeriod = 1"), 2);
}

// The rows without a recordset hold what the recordset's fields give, type for type: declared
// columns, a computed one and Nulls; no row is no row, and a write tells what it changed.
TEST_F(CommandTest, ValuesWithoutARecordsetAreTheRecordsetsValues) {
  Ddl(*conn_, "CREATE TABLE typed (k int, m money, d decimal(9,2), sm smallint, t nvarchar(10), f float)");
  conn_->Execute("insert into typed (k, m, d, sm, t, f) values (1, 1.5, 2.25, 3, 'one', 0.125)");
  conn_->Execute("insert into typed (k) values (2)");
  conn_->Execute("insert into costline (cName, iPeriod, fQty, dDate, bFlag) values ('n', 1, 2.5, '2026-03-04', 1)");
  struct Case {
    const char* text;
    com::Variant id;
  };
  for (const Case& c : {Case{"select k, m, d, sm, t, f, k * 2 + 0.5 as c from typed where k = ?", com::Variant(1)},
                        Case{"select k, m, d, sm, t, f from typed where k = ?", com::Variant(2)},
                        Case{"select cName, fQty, dDate, bFlag from costline where iPeriod = ?", com::Variant(1)},
                        Case{"select k from typed where k = ?", com::Variant(3)}}) {
    SCOPED_TRACE(c.text);
    Command cmd;
    cmd.ActiveConnection = conn_;
    cmd.CommandText = c.text;
    cmd.GetParameters().Append(cmd.CreateParameter("", adInteger, adParamInput, 4, c.id));
    auto rs = cmd.Execute();
    const std::vector<std::vector<com::Variant>> rows = cmd.ExecuteValues();
    ASSERT_EQ(static_cast<long>(rows.size()), rs->RecordCount());
    for (const auto& row : rows) {
      ASSERT_EQ(static_cast<long>(row.size()), rs->FieldCount());
      for (long i = 0; i < rs->FieldCount(); ++i) {
        const com::Variant field = rs->GetField(i).Value();
        EXPECT_EQ(row[static_cast<size_t>(i)].Type(), field.Type()) << i;
        if (!field.IsNull()) {
          EXPECT_EQ(row[static_cast<size_t>(i)].ToString(), field.ToString()) << i;
        }
      }
      rs->MoveNext();
    }
  }
  Command write;
  write.ActiveConnection = conn_;
  write.CommandText = "update typed set f = ? where k >= ?";
  write.GetParameters().Append(write.CreateParameter("", adDouble, adParamInput, 8, com::Variant(1.0)));
  write.GetParameters().Append(write.CreateParameter("", adInteger, adParamInput, 4, com::Variant(1)));
  long affected = 0;
  EXPECT_TRUE(write.ExecuteValues(&affected).empty());
  EXPECT_EQ(affected, 2);
}

TEST_F(CommandTest, ScalarFunctionsAreCallableFromSql) {
  Ddl(*conn_, "CREATE TABLE gl_mend (iperiod int, bflag_ca bit)");
  conn_->Execute("insert into gl_mend values (1, 1)");
  RegisterFunction("dbo.CaF_IsFirstCal", 1, [](Connection& c, const std::vector<com::Variant>& args) {
    auto r = c.Run("SELECT count(*) FROM gl_mend WHERE bflag_ca = 1 AND iperiod < ?", {{"", args[0]}});
    return com::Variant(r.rows.rows[0][0].ToLong() == 0);
  });
  auto rs = conn_->Execute("select bfirst=dbo.CaF_IsFirstCal(1), blater = dbo.CaF_IsFirstCal(3)");
  EXPECT_TRUE(rs->Value("bfirst").ToBool());
  EXPECT_FALSE(rs->Value("blater").ToBool());
  EXPECT_TRUE(ProcedureCalls().empty());  // functions are not procedure calls
  // A recordset on such a query reads it as a batch: read-only, one row.
  auto opened = std::make_shared<Recordset>();
  opened->Open("select bfirst=dbo.CaF_IsFirstCal(2)", conn_, adOpenStatic, adLockOptimistic);
  EXPECT_FALSE(opened->Updatable());
  EXPECT_FALSE(opened->Value("bfirst").ToBool());
  // Also a function of SQLite on every connection, opened before or after the registration.
  auto later = Open();
  EXPECT_EQ(later->Run("SELECT CaF_IsFirstCal(1)", {}).rows.rows[0][0].ToLong(), 1);
  EXPECT_EQ(conn_->Run("SELECT caf_isfirstcal(iperiod + 2) FROM gl_mend", {}).rows.rows[0][0].ToLong(), 0);
}

}  // namespace
}  // namespace db::testing
