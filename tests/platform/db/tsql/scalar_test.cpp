// The interpreter evaluates conditions and assignments over integer variables itself: each case
// runs once that way and once through its statement, and both must give the same value (type
// included) or the same error; the cases the fast path must take leave no statement behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/translate.h"
#include "test_executor.h"

namespace db::tsql::testing {
namespace {

const char* const kVariables =
    "declare @a int = 7, @b int = -3, @z int = 0, @n int, @max int = 2147483647, @min int = -2147483648, "
    "@small smallint = 5, @bit bit = 1, @big bigint = 9007199254740993, @m money = 2.5, @f float = 1.5, "
    "@s nvarchar(10) = '12', @t nvarchar(10) = 'abc', @blank nvarchar(10) = '  '\n";

struct Outcome {
  std::string value;  // "type:value", or "error N: text"
  std::vector<std::string> statements;
};

Outcome RunBatch(const std::string& batch, bool scalars) {
  SqliteExecutor ex;
  Session session(ex);
  session.EvaluateScalars(scalars);
  Outcome o;
  try {
    auto results = session.Execute(batch);
    const auto& row = results.back().rows.rows.at(0);
    o.value = std::to_string(static_cast<int>(row.at(0).Type())) + ":" + FormatValue(row.at(0));
  } catch (const com::Error& e) {
    o.value = "error " + std::to_string(e.Number()) + ": " + e.Description();
  }
  o.statements = ex.Trace();
  return o;
}

bool Ran(const Outcome& o, const std::string& statement) {
  return std::find(o.statements.begin(), o.statements.end(), statement) != o.statements.end();
}

// The statement text of `step` after the declarations of `prefix`, as the statement path runs it
// (the declared types decide how it is typed).
std::string StepSql(const std::string& prefix, const std::string& step) {
  return TranslateBatch(prefix + step)->at(TranslateBatch(prefix)->size()).sql;
}

struct Case {
  const char* text;      // an expression, or a condition
  const char* type;      // the assigned variable's type ("" for a condition)
  const char* expected;  // "type:value" (3 Long, 5 Double, 8 String, 1 Null) or the error's start
  bool fast;             // the interpreter gives it without the statement
};

void Check(const Case& c) {
  bool condition = *c.type == '\0';
  std::string step = condition ? "if " + std::string(c.text) + " select 1 as r else select 0 as r"
                               : "set @r = " + std::string(c.text);
  const std::string prefix = std::string(kVariables) + (condition ? "" : "declare @r " + std::string(c.type) + "\n");
  std::string batch = prefix + step + (condition ? "" : "\nselect @r as r");
  Outcome fast = RunBatch(batch, true), slow = RunBatch(batch, false);
  EXPECT_EQ(slow.value, fast.value) << c.text;
  EXPECT_EQ(0u, slow.value.rfind(c.expected, 0)) << c.text << " gave " << slow.value;
  std::string sql = StepSql(prefix, step);
  bool undeclared = slow.value.rfind("error 137", 0) == 0;  // refused before anything runs
  EXPECT_EQ(!undeclared, Ran(slow, sql)) << c.text;
  EXPECT_EQ(!c.fast && !undeclared, Ran(fast, sql)) << c.text << ": " << sql;
}

TEST(ScalarPath, AssignmentsGiveTheStatementsValuesAndErrors) {
  const Case cases[] = {
      {"@a + @b", "int", "3:4", true},
      {"@a - @b * 2", "int", "3:13", true},
      {"(@a + 1) * 2 - @b", "int", "3:19", true},
      {"@a / @b", "int", "3:-2", true},  // integer division cuts toward zero
      {"@b / @a", "int", "3:0", true},
      {"@a % @b", "int", "3:1", true},
      {"@b % @a", "int", "3:-3", true},
      {"-@a + ~@a", "int", "3:-15", true},
      {"@a & 3 | 8", "int", "3:11", true},
      {"@a ^ 2", "int", "3:5", true},
      {"@small + @bit", "int", "3:6", true},
      {"@@rowcount + 10", "int", "3:10", true},
      {"@n + 1", "int", "1:NULL", true},
      {"1 + @n", "int", "1:NULL", true},
      {"@n / @z", "int", "1:NULL", true},  // Null before the division is looked at
      {"null", "int", "1:NULL", true},
      {"@a / @z", "int", "error -2147217900: Divide by zero", false},
      {"@a % @z", "int", "error -2147217900: Divide by zero", false},
      {"@max + 1", "int", "error -2147217900: Arithmetic overflow", false},
      // int arithmetic stays int, whatever the variable it goes to: past its range it fails
      {"@min - 1", "bigint", "error -2147217900: Arithmetic overflow error converting expression to data type int.", false},
      {"@max * @max", "bigint", "error -2147217900: Arithmetic overflow error converting expression to data type int.", false},
      {"@max * @max * 4", "float", "error -2147217900: Arithmetic overflow", false},
      {"cast(@max as bigint) * @max", "bigint", "5:4.61168601413242e+18", false},
      {"9223372036854775807 + 1", "float", "5:9.22337203685478e+18", false},
      {"@min * @max * @max * 2", "float", "error -2147217900: Arithmetic overflow", false},
      {"4503599627370496 * 2 + 1", "bigint", "5:9.00719925474099e+15", true},
      {"(4503599627370496 * 2 + 1) / 1", "bigint", "5:9.00719925474099e+15", false},  // beyond 2^53 the runtime divides reals
      {"(4503599627370496 * 2 + 1) % 2", "int", "3:0", false},
      {"@big + 1", "bigint", "5:9.00719925474099e+15", false},
      {"@a + @s", "int", "3:19", false},
      {"@s + @t", "nvarchar(20)", "8:12abc", false},
      {"@a + @t", "int", "error -2147217900: Conversion failed", false},
      {"@a + @blank", "int", "3:7", false},
      {"@m * 2", "money", "5:5", false},
      {"@f + @a", "float", "5:8.5", false},
      {"@a + 1.5", "float", "5:8.5", false},
      {"@a / 2.0", "float", "5:3.5", false},
      {"@a * 1000", "nvarchar(10)", "8:7000", true},
      {"@undeclared + 1", "int", "error 137: Must declare the scalar variable \"@undeclared\"", false},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ScalarPath, ConditionsGiveTheStatementsTruthWithNulls) {
  const Case cases[] = {
      {"@a > @b", "", "3:1", true},
      {"@a = 7", "", "3:1", true},
      {"@a <> 7", "", "3:0", true},
      {"not @a < 0", "", "3:1", true},
      {"@n = 1", "", "3:0", true},
      {"not (@n = 1)", "", "3:0", true},  // unknown either way
      {"@n <> 1", "", "3:0", true},
      {"@n is null", "", "3:1", true},
      {"@a is not null", "", "3:1", true},
      {"@a > 1 and @n = 1", "", "3:0", true},
      {"@a > 1 or @n = 1", "", "3:1", true},
      {"@a < 1 or @n = 1", "", "3:0", true},
      {"not (@a < 1 or @n = 1)", "", "3:0", true},
      {"not (@a < 1 and @n = 1)", "", "3:1", true},
      {"@a >= 7 and @b <= -3 and @z = 0", "", "3:1", true},
      {"@bit = 1", "", "3:1", true},
      {"@a % 2 = 1", "", "3:1", true},
      {"@@rowcount = 0", "", "3:1", true},
      {"@big > 9007199254740991", "", "3:1", false},
      {"4503599627370496 * 2 + 1 > 9007199254740992", "", "3:0", false},  // the runtime compares reals
      {"@s = 12", "", "3:1", false},
      {"@t = 'ABC'", "", "3:1", false},  // text compares without regard to case
      {"@t > @a", "", "3:1", false},  // two variables compare as the engine orders a text and a number
      {"@f > 1", "", "3:1", false},
      {"@m = 2.5", "", "3:1", false},
      {"@a between 1 and 10", "", "3:1", false},
      {"@a in (1, 7)", "", "3:1", false},
      {"@a / @z = 1", "", "error -2147217900: Divide by zero", false},
      {"exists (select 1 where @a = 7)", "", "3:1", false},
  };
  for (const Case& c : cases) Check(c);
}

// An IF or WHILE over EXISTS of a plain query whose columns are number literals asks that query for
// its first row instead of running the condition's statement; any other EXISTS keeps the statement.
// Both ways give the same truth and the same errors.
TEST(ScalarPath, ExistsAsksAPlainQueryForItsFirstRow) {
  const std::string prefix =
      "create table e (id int, v nvarchar(5))\n"
      "insert into e values (1, 'a'), (1, 'b'), (2, '0')\n"
      "declare @k int = 1, @z int = 0\n";
  struct ExistsCase {
    const char* condition;
    const char* expected;  // as Case::expected
    bool direct;           // the query's first row is asked, not the condition's statement
  };
  const ExistsCase cases[] = {
      {"exists (select 1 from e where id = @k)", "3:1", true},
      {"exists (select 1 from e where id = 3)", "3:0", true},
      {"exists (select 1, 2 from e where v = 'B')", "3:1", true},
      {"exists (select 0 as x from e where id = @k + 1)", "3:1", true},
      {"exists (select 1 from e where id / @z = 1)", "error -2147217900: Divide by zero", true},
      {"exists (select * from e where id = @k)", "3:1", false},
      {"exists (select 1 / @z from e)", "3:1", false},  // EXISTS computes no column
      {"exists (select top 1 1 from e order by v)", "3:1", false},
      {"exists (select distinct 1 from e)", "3:1", false},
      {"exists (select 1 from e where id = 3 union all select 1 from e where id = 2)", "3:1", false},
      {"exists (select 1 from e group by id having count(*) > 1)", "3:1", false},
      {"exists (select 1 from e where id = 3) or @k = 1", "3:1", false},
      {"not exists (select 1 from e where id = @k)", "3:0", false},
  };
  for (const ExistsCase& c : cases) {
    const std::string step = "if " + std::string(c.condition) + " select 1 as r else select 0 as r";
    const std::string batch = prefix + step;
    Outcome fast = RunBatch(batch, true), slow = RunBatch(batch, false);
    EXPECT_EQ(slow.value, fast.value) << c.condition;
    EXPECT_EQ(0u, slow.value.rfind(c.expected, 0)) << c.condition << " gave " << slow.value;
    EXPECT_EQ(c.direct, !TranslateBatch(batch)->at(TranslateBatch(prefix)->size()).existsSql.empty()) << c.condition;
    // the statements as run have their column types resolved: told apart by their forms
    auto ran = [](const Outcome& o, const char* form) {
      return std::any_of(o.statements.begin(), o.statements.end(), [&](const std::string& s) {
        return form[0] == 'S' ? s.rfind(form, 0) == 0 : s.size() > 8 && s.compare(s.size() - 8, 8, form) == 0;
      });
    };
    EXPECT_TRUE(ran(slow, "SELECT CASE WHEN ")) << c.condition;
    EXPECT_FALSE(ran(slow, " LIMIT 1")) << c.condition;
    EXPECT_EQ(!c.direct, ran(fast, "SELECT CASE WHEN ")) << c.condition;
    EXPECT_EQ(c.direct, ran(fast, " LIMIT 1")) << c.condition;
  }
  // in a loop too, where the query is kept between passes
  const std::string loop = prefix +
                           "declare @i int = 0, @seen int = 0\n"
                           "while @i < 4\nbegin\n"
                           "  if exists (select 1 from e where id = @i) set @seen = @seen + 1\n"
                           "  set @i = @i + 1\nend\n"
                           "select @seen as r";
  for (bool scalars : {true, false}) EXPECT_EQ("3:2", RunBatch(loop, scalars).value) << scalars;
}

// A loop of assignments and conditions ends with the same values either way, and with the fast
// path only the table's statements run.
TEST(ScalarPath, WhileLoopRunsOnlyItsTableStatements) {
  const std::string batch =
      "create table k (id int primary key, n int)\n"
      "declare @i int, @k int, @odd int\n"
      "set @i = 0 set @odd = 0\n"
      "while @i < 30 and (@k is null or @k >= 0)\n"
      "begin\n"
      "  set @k = @i % 7\n"
      "  if exists (select 1 from k where id = @k) update k set n = n + 1 where id = @k\n"
      "  else insert into k (id, n) values (@k, 1)\n"
      "  if @i % 2 = 1 set @odd = @odd + 1\n"
      "  set @i = @i + 1\n"
      "end\n"
      "select sum(n) * 1000 + @odd * 10 + @@rowcount as r from k";
  Outcome fast = RunBatch(batch, true), slow = RunBatch(batch, false);
  EXPECT_EQ("3:30151", slow.value);
  EXPECT_EQ(slow.value, fast.value);
  for (const std::string& s : fast.statements) EXPECT_EQ(std::string::npos, s.find(":v_i")) << s;
  EXPECT_EQ(30u * 2 + 3, fast.statements.size());
}

// A statement of a loop is worked out once, but again after the schema changes under it: the
// second pass stores into a text column what the first stored into an integer one.
TEST(ScalarPath, LoopedStatementsFollowTheSchema) {
  const std::string batch =
      "create table t (v int)\n"
      "declare @i int set @i = 0\n"
      "while @i < 3\n"
      "begin\n"
      "  if @i = 1 begin drop table t create table t (v nvarchar(10)) end\n"
      "  insert into t (v) values ('0' + '7')\n"
      "  set @i = @i + 1\n"
      "end\n"
      "select min(v) + '|' + max(v) + '|' + cast(count(*) as varchar(5)) as r from t";
  for (bool scalars : {true, false}) EXPECT_EQ("8:07|07|2", RunBatch(batch, scalars).value) << scalars;
  // dynamic SQL in a loop: each pass translates and runs a program of its own
  const std::string dynamic =
      "create table d (v nvarchar(10))\n"
      "declare @i int set @i = 0\n"
      "while @i < 3\n"
      "begin\n"
      "  exec('insert into d (v) values (''' + cast(@i as varchar(5)) + ''')')\n"
      "  insert into d (v) values (@i * 10)\n"
      "  set @i = @i + 1\n"
      "end\n"
      "select min(v) + '|' + max(v) + '|' + cast(count(*) as varchar(5)) as r from d";
  for (bool scalars : {true, false}) EXPECT_EQ("8:0|20|6", RunBatch(dynamic, scalars).value) << scalars;
}

// While a fault is planned every statement runs, so that a plan counting statements sees them all.
TEST(ScalarPath, PlannedFaultsSeeEveryStatement) {
  const std::string batch = std::string(kVariables) + "declare @r int\nset @r = @a + 1\nselect @r as r";
  db::AddFault(db::Fault("never matches this text", 1));
  Outcome planned = RunBatch(batch, true);
  db::ClearFaults();
  EXPECT_TRUE(Ran(planned, StepSql(std::string(kVariables) + "declare @r int\n", "set @r = @a + 1")));
  EXPECT_EQ("3:8", planned.value);
}

}  // namespace
}  // namespace db::tsql::testing
