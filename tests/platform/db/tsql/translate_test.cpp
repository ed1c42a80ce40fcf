// The translator's own promises: tokens as SQL Server reads them, one translation per text, the
// dialect's forms doing on SQLite what they do on the server, and constructs it does not know
// reported by name instead of passed on to SQLite.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/db/tsql/translate.h"
#include "platform/db/tsql/tsql.h"
#include "test_executor.h"

namespace db::tsql {
namespace {

std::vector<std::string> Texts(const std::string& sql) {
  std::vector<std::string> out;
  for (auto& t : Tokenize(sql)) {
    if (t.kind != TokenKind::End) out.push_back(t.text);
  }
  return out;
}

TEST(Tokenize, SplitsGluedNumbersLiteralsAndNames) {
  struct Row {
    const char* sql;
    std::vector<std::string> tokens;
  };
  const Row rows[] = {
      {"0from", {"0", "from"}},
      {"57and", {"57", "and"}},
      {"1e5 1e", {"1e5", "1", "e"}},
      {"N''or", {"", "or"}},
      {"''THEN", {"", "THEN"}},
      {"N'a''b'", {"a'b"}},
      {"[a]]b] \"c\"", {"a]b", "c"}},
      {"kitosystem..ua_period", {"kitosystem", ".", ".", "ua_period"}},
      {"#t ##g @v @@rowcount", {"#t", "##g", "@v", "@@rowcount"}},
      {"a<>b!=c<=d", {"a", "<>", "b", "!=", "c", "<=", "d"}},
      {"x--c\r\ny/*z*/", {"x", "y"}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.tokens, Texts(r.sql)) << r.sql;
  auto toks = Tokenize("N'x' 'y'");
  EXPECT_TRUE(toks[0].national);
  EXPECT_FALSE(toks[1].national);
}

TEST(Tokenize, RejectsUnclosedTextAndStrayBytes) {
  for (const char* bad : {"'abc", "[abc", "/* x", "select `x`"}) {
    EXPECT_THROW(Tokenize(bad), com::Error) << bad;
  }
}

TEST(CanonicalDate, WritesDatesTheStoredWay) {
  EXPECT_EQ("2008-03-05", CanonicalDate("2008-3-5"));
  EXPECT_EQ("2008-03-05", CanonicalDate("2008/03/05 00:00:00"));
  EXPECT_EQ("2008-03-05 13:04:00", CanonicalDate("2008-3-5 13:4"));
  // milliseconds on a datetime's steps of 1/300 second: .001 none, .005 .007, .999 the next second
  EXPECT_EQ("2008-12-31 23:59:59.997", CanonicalDate("2008-12-31 23:59:59.997"));
  EXPECT_EQ("2008-12-31 23:59:59", CanonicalDate("2008-12-31 23:59:59.001"));
  EXPECT_EQ("2008-12-31 10:00:00.007", CanonicalDate("2008-12-31 10:00:00.005"));
  EXPECT_EQ("2008-12-31 10:00:00.500", CanonicalDate("2008-12-31 10:00:00.5"));
  EXPECT_EQ("2009-01-01", CanonicalDate("2008-12-31 23:59:59.999"));
  EXPECT_EQ("", CanonicalDate("2008-12-31 23:59:59.9999"));
  EXPECT_EQ("", CanonicalDate("9999-12-31 23:59:59.999"));
  EXPECT_EQ("", CanonicalDate("2008-2-30"));
  EXPECT_EQ("", CanonicalDate("2007-02-29"));
  EXPECT_EQ("2008-02-29", CanonicalDate("2008-02-29"));
  EXPECT_EQ("", CanonicalDate("A01"));
  EXPECT_EQ("", CanonicalDate("2008-03"));
  EXPECT_EQ("", CanonicalDate("12008-03-05"));
}

TEST(TranslateBatch, ReportsUnknownConstructsByName) {
  struct Row {
    const char* sql;
    const char* names;
  };
  const Row rows[] = {
      {"select soundex(a) from t", "soundex"},
      {"with c as (select 1 as a) select * from c", "WITH"},
      {"select a from t for xml auto", "for clause"},
      {"merge into t using u on 1=1", "merge"},
      {"create procedure p as select 1", "create procedure"},
      {"set rowcount 10", "set rowcount"},
      {"select cast(a as xml) from t", "xml"},
  };
  for (const Row& r : rows) {
    try {
      TranslateBatch(r.sql);
      ADD_FAILURE() << "translated: " << r.sql;
    } catch (const com::Error& e) {
      EXPECT_EQ(40000, e.Number()) << r.sql;
      EXPECT_NE(std::string::npos, e.Description().find(r.names)) << e.Description();
      EXPECT_EQ(std::string::npos, e.Description().find(r.sql)) << e.Description();
      EXPECT_EQ("SQL: " + std::string(r.sql), e.Sql());
    }
  }
}

TEST(TranslateBatch, SyntaxErrorsNameTheToken) {
  for (const char* bad : {"select from", "select a from t where", "update t set", "select (1"}) {
    try {
      TranslateBatch(bad);
      ADD_FAILURE() << "translated: " << bad;
    } catch (const com::Error& e) {
      EXPECT_EQ(102, e.Number()) << bad;
      EXPECT_NE(std::string::npos, e.Description().find("Incorrect syntax near")) << e.Description();
    }
  }
}

// What the dialect's forms do, run on a small schema: the rows a query gives, the rows a write
// leaves. The SQLite text a translation is written as is the translator's to choose.
class Translation : public ::testing::Test {
 protected:
  void SetUp() override {
    Run("create table t (a varchar(10), b varchar(10), c varchar(10), q int, m money, k int, d datetime)\n"
        "create index t_a on t (a)\n"
        "insert into t values ('x', 'y', 'z', 3, 0.1, 7, '2008-03-05')\n"
        "insert into t values ('a', 'b', 'c', 1, 0.2, 2, '2008-03-06')\n"
        "insert into t values (null, 'q', 'c', 1, null, 5, null)\n"
        "create table u (a int)\n"
        "insert into u values (1)\n"
        "create table w (a varchar(10), m money, n int)\n"
        "insert into w values ('1', 0, 5)\n"
        "insert into w values ('01', 0, 5)\n"
        "insert into w values ('10', 0, 5)\n"
        "create table #t (b varchar(10))\n"
        "insert into #t values ('tmp')\n"
        "create table kitosystem..ua_period (a int)\n"
        "insert into kitosystem..ua_period values (42)");
  }

  std::vector<StatementResult> Run(const std::string& tsql) { return session_.Execute(tsql); }

  // The last result set: its column names, then each row, values apart by '|', a number as its
  // shortest exact text (so that 0.30000000000000004 is not 0.3).
  std::string Rows(const std::string& tsql) {
    std::string out;
    for (const StatementResult& r : Run(tsql)) {
      if (!r.hasRows) continue;
      out.clear();
      for (size_t i = 0; i < r.rows.columns.size(); ++i) out += (i ? "|" : "") + r.rows.columns[i].name;
      for (const auto& row : r.rows.rows) {
        out += "\n";
        for (size_t i = 0; i < row.size(); ++i) {
          std::string v = testing::FormatValue(row[i]);
          if (row[i].Type() == com::VarType::Double || row[i].Type() == com::VarType::Currency) {
            char text[64];
            v.assign(text, std::to_chars(text, text + sizeof text, row[i].NumRaw()).ptr);
          }
          out += (i ? "|" : "") + v;
        }
      }
    }
    return out;
  }

  struct Case {
    const char* tsql;
    const char* rows;  // as Rows gives them
  };
  void ExpectRows(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.tsql);
      try {
        EXPECT_EQ(c.rows, Rows(c.tsql));
      } catch (const com::Error& e) {
        ADD_FAILURE() << e.Number() << ": " << e.Description();
      }
    }
  }

  testing::SqliteExecutor executor_;
  Session session_{executor_};
};

TEST_F(Translation, QueriesGiveTheDialectsRows) {
  ExpectRows({
      // the first row as stored, not as an index lists it
      {"select top 1 a from t", "a\nx"},
      {"select iCount=count(*) from t", "iCount\n3"},
      {"select a from kitosystem..ua_period with(nolock)", "a\n42"},
      {"select b from #t", "b\ntmp"},
      {"select b from tempdb..#t", "b\ntmp"},
      // a text joined to a text is a text, compared as the server compares texts
      {"select 'B'+ a as s from t where k = 7", "s\nBx"},
      {"select count(*) as n from t where 'B' + a = 'bX'", "n\n1"},
      // integers divide as integers; money keeps an amount's places, cut as the server cuts them
      {"select k/q as i, m/k as f from t where k = 7", "i|f\n2|0.0142"},
      // money sums exactly, a null taken as 0
      {"select sum(isnull(m, 0)) as s from t", "s\n0.3"},
      {"select avg(q) as i, sum(m) as s from t", "i|s\n1|0.3"},
      {"select 1+2+3 as n, a+b+c as s from t where k = 7", "n|s\n6|xyz"},
      // a date written loosely is the stored date
      {"select a from t where d = '2008-3-5'", "a\nx"},
      // keywords in any case; AND before OR
      {"SELECT A FROM T WHERE A IS NOT NULL AND B NOT LIKE 'y%' OR C Between 'c' And 'c' ORDER BY K",
       "A\na\nNULL"},
      // a column named through its database and schema keeps its table; a temporary table's is temp's
      {"select s.dbo.t.a, #t.b, t.c from t, #t where t.k = 7", "a|b|c\nx|tmp|z"},
      // names longer than any reserved word are aliases
      {"select a transactions, b abcdefghijklmn from t where k = 7", "transactions|abcdefghijklmn\nx|y"},
      // an int up to 2147483647 (leading zeros not counted), beyond it a decimal of its digits
      {"select (2147483648 + 1) / 2 as d, (007 + 1) / 3 as z, (1.50 + 1) / 4 as f", "d|z|f\n1073741824.5|2|0.625"},
      // EXISTS is a whole predicate: what follows it joins it
      {"select a from t where exists (select 1 from u) and k = 7", "a\nx"},
  });
  // an int's sum beyond an int is the server's overflow
  EXPECT_THROW(Run("select 2147483647 + 1 as i"), com::Error);
}

TEST_F(Translation, WritesLeaveTheDialectsRows) {
  ExpectRows({
      // a text compared with a number is read as a number
      {"delete w where a = 1\nselect a from w", "a\n10"},
      // each value stored as its column holds it
      {"insert into w (a, m) values (1, 2.34567)\nselect a + 'x' as a, m from w where n is null", "a|m\n1x|2.3457"},
      {"update w set m = n / 2\nselect distinct m from w where n = 5", "m\n2"},
  });
}

// + - * of a column, and a column as it is under a function, a negation or %, work on its digits
// only where a decimal of more digits than a double keeps is in play, which the schema tells when
// the statement runs: the same text on a table of money, narrow decimal and int columns runs the
// SQL it always ran, without the digits' functions.
TEST_F(Translation, ArithmeticOfColumnsTakesTheDigitsWhereAWideDecimalIsInPlay) {
  Run("create table na (x money, y decimal(10,2), n int)\n"
      "create table wa (x decimal(38,20), y decimal(38,20), n int)\n"
      "insert into na values (1.5, 2.25, 1)\n"
      "insert into wa values (1.5, 2.25, 1)");
  const char* const kStatements[] = {
      "select x + y as s, x - n as d, x * y as p, -(x + 1) as m from {t}",
      "select n from {t} where x + 1 > y * 2 or x - y between 0 and 1 or x + n in (1, 2)",
      "select sum(x + y) as s, max(x * n) as m, case when n = 1 then x + y end as c, cast(x * y as varchar(30)) as t from {t} group by n",
      "select (select x / 3 from {t} where n = 1) as q, (select x + y from {t} where n = 1) as s",
      "update {t} set y = x * 2 where n = 1",
      "insert into {t} (x, y, n) select x + y, x - y, n + 1 from {t} where n = 1",
      // a column as it is, under a function, a negation or %
      "select -x as m, abs(x) as a, round(x, 2) as r, floor(y) as f, sign(x) as g, isnull(x, 0) + 1 as i, coalesce(x, y) as c, nullif(x, 1) as z, x % y as md from {t}",
      "select sum(x) + 1 as s, max(y) - min(y) as w from {t}",
      "select n from {t} where -x < 0 or x % y > 0 or abs(x) - x > 1 or ceiling(y) in (1, 3)",
      "select cast(x as decimal(38,2)) as c, case when n = 1 then x else y end + 1 as k, iif(n = 1, x, 0) * 2 as i from {t}",
      "select (select x from {t} where n = 1) + 1 as v",
  };
  const char* const kDigits[] = {"tsql_exact_text(", "tsql_decimal(", "tsql_to_float(", "tsql_cmp_digits("};
  for (const char* statement : kStatements) {
    for (const std::string table : {"na", "wa"}) {
      std::string text = statement;
      for (size_t at = text.find("{t}"); at != std::string::npos; at = text.find("{t}", at)) text.replace(at, 3, table);
      SCOPED_TRACE(text);
      const size_t before = executor_.Trace().size();
      Run(text);
      std::string ran;
      for (size_t i = before; i < executor_.Trace().size(); ++i) ran += executor_.Trace()[i] + "\n";
      const bool digits = std::any_of(std::begin(kDigits), std::end(kDigits), [&](const char* f) { return ran.find(f) != std::string::npos; });
      EXPECT_EQ(table == "wa", digits) << ran;
    }
  }
}

// Chains of +, AND and OR nest a few groups deep however long they are, and translate in linear
// time: 200,000 terms are one pass. The text is what is looked at here, for its depth: SQLite
// refuses an expression nested deeper than its limit, whatever it means (what long chains give
// is in the case files' test).
TEST(TranslateBatch, LongChainsNestInGroups) {
  std::string sum = "select 1", text = "select 'a'", ors = "select 1 as x where a = 0";
  for (int i = 1; i < 200000; ++i) sum += "+1", text += "+b";
  for (int i = 1; i < 5000; ++i) ors += " or a = " + std::to_string(i);
  for (const std::string* sql : {&sum, &text, &ors}) {
    auto program = TranslateBatch(*sql);
    ASSERT_EQ(1u, program->size());
    const std::string& out = (*program)[0].sql;
    int depth = 0, deepest = 0;
    for (char c : out) {
      if (c == '(') deepest = std::max(deepest, ++depth);
      if (c == ')') --depth;
    }
    EXPECT_LE(deepest, 6) << sql->substr(0, 40);
  }
}

TEST(TranslateBatch, AttachesOtherDatabasesBeforeTheStatement) {
  auto program = TranslateBatch("select dEnd from kitosystem..ua_period where cAcc_id='001'");
  ASSERT_EQ(2u, program->size());
  EXPECT_EQ(Step::Kind::Attach, (*program)[0].kind);
  EXPECT_EQ("kitosystem", (*program)[0].name);
}

}  // namespace
}  // namespace db::tsql
