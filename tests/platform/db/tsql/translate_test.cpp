// The translator's own promises: tokens as SQL Server reads them, one translation per text, and
// constructs it does not know reported by name instead of passed on to SQLite.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/error.h"
#include "platform/db/tsql/translate.h"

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
  EXPECT_EQ("2008-12-31 23:59:59", CanonicalDate("2008-12-31 23:59:59.997"));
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

// Type markers written readably: {kind:name?yes|no}.
std::string Readable(std::string sql) {
  for (char& c : sql) {
    if (c == kMarkOpen) c = '{';
    else if (c == kMarkThen) c = '?';
    else if (c == kMarkElse) c = '|';
    else if (c == kMarkClose) c = '}';
    else if (c == kMarkScale) c = '$';
  }
  return sql;
}

TEST(TranslateBatch, EmitsTheSqliteFormsOfTheDialect) {
  struct Row {
    const char* tsql;
    const char* sqlite;
  };
  const Row rows[] = {
      {"select top 1 a from t", "SELECT \"a\" AS \"a\" FROM \"t\" ORDER BY \"t\".rowid LIMIT 1"},
      {"select iCount=count(*) from t", "SELECT count(*) AS \"iCount\" FROM \"t\""},
      {"select a from kitosystem..ua_period with(nolock)", "SELECT \"a\" AS \"a\" FROM \"kitosystem\".\"ua_period\""},
      {"select a from #t", "SELECT \"a\" AS \"a\" FROM temp.\"#t\""},
      {"select a from tempdb..#t", "SELECT \"a\" AS \"a\" FROM temp.\"#t\""},
      {"select 'B'+ a from t", "SELECT tsql_add('B', \"a\") COLLATE SQLSRV AS \"\" FROM \"t\""},
      // the quotient's SQL Server type, known once the columns' types are: cut to its scale
      {"select a/b from t", "SELECT {Y:W/o/ca;cb;?tsql_typed(|}tsql_div(\"a\", \"b\", {N:a?1|0} | {N:b?1|0} | "
                            "{Y:Fo/ca;cb;?1|0}){Y:W/o/ca;cb;?, $)|} COLLATE SQLSRV AS \"\" FROM \"t\""},
      {"select sum(isnull(m, 0)) from t", "SELECT {Y:Scm;?tsql_sum_exact_$(|sum(}ifnull(\"m\", 0)) COLLATE SQLSRV AS \"\" FROM \"t\""},
      {"delete t where a = 1", "DELETE FROM \"t\" WHERE {T:a?(tsql_cmp(\"a\", 1) = 0)|(\"a\" = 1)}"},
      {"select avg(q), sum(m) from t", "SELECT {I:q?tsql_avg_int(\"q\")|avg(\"q\")} COLLATE SQLSRV AS \"\", "
                                        "{D:m?tsql_sum_exact_$(\"m\")|sum(\"m\")} COLLATE SQLSRV AS \"\" FROM \"t\""},
      {"insert into t (a, m) values (1, 2)",
       "INSERT INTO \"t\" (\"a\", \"m\") VALUES ({S:\"t\"$a?1|}, {S:\"t\"$m?2|})"},
      {"update t set m = a / 2", "UPDATE \"t\" SET \"m\" = {S:\"t\"$m?{Y:W/o/ca;ki1;?tsql_typed(|}tsql_div(\"a\", 2, "
                                 "{N:a?1|0} | {Y:Fo/ca;ki1;?1|0}){Y:W/o/ca;ki1;?, $)|}|}"},
      {"select 1+2+3 as n, a+b+c as s", "SELECT tsql_typed((1 + 2 + 3), 3001) COLLATE SQLSRV AS \"n\", {Y:W+o+o+ca;cb;cc;?"
                                        "tsql_typed(|}tsql_add(\"a\", \"b\", \"c\"){Y:W+o+o+ca;cb;cc;?, $)|} COLLATE SQLSRV AS \"s\""},
      {"select a from t where d = '2008-3-5'", "SELECT \"a\" AS \"a\" FROM \"t\" WHERE (\"d\" = '2008-03-05')"},
      // keywords in any case; AND before OR
      {"SELECT A FROM T WHERE A IS NOT NULL AND B NOT LIKE 'x%' OR C Between 1 And 2",
       "SELECT \"A\" AS \"A\" FROM \"T\" WHERE (((\"A\" IS NOT NULL) AND (\"B\" NOT LIKE 'x%')) OR (\"C\" BETWEEN 1 AND 2))"},
      // a column named through its database and schema keeps its table; a temporary table's is temp's
      {"select s.dbo.t.a, #t.b, t.c from t",
       "SELECT \"t\".\"a\" AS \"a\", temp.\"#t\".\"b\" AS \"b\", \"t\".\"c\" AS \"c\" FROM \"t\""},
      // names longer than any reserved word are aliases
      {"select a transactions, b abcdefghijklmn from t",
       "SELECT \"a\" AS \"transactions\", \"b\" AS \"abcdefghijklmn\" FROM \"t\""},
      // an int up to 2147483647 (leading zeros not counted), beyond it a decimal of its digits
      {"select 2147483647 + 1 as i, 2147483648 + 1 as d, 007 + 1 as z, 1.50 + 1 as f",
       "SELECT tsql_typed((2147483647 + 1), 3001) COLLATE SQLSRV AS \"i\", tsql_typed((2147483648 + 1), 1000) COLLATE SQLSRV "
       "AS \"d\", tsql_typed((007 + 1), 3001) COLLATE SQLSRV AS \"z\", tsql_typed((1.50 + 1), 1002) COLLATE SQLSRV AS \"f\""},
      // EXISTS is a whole predicate: what follows it joins it
      {"select a from t where exists (select 1 from u) and a = 1",
       "SELECT \"a\" AS \"a\" FROM \"t\" WHERE (EXISTS (SELECT 1 AS \"\" FROM \"u\") AND {T:a?(tsql_cmp(\"a\", 1) = 0)|(\"a\" = 1)})"},
  };
  for (const Row& r : rows) {
    auto program = TranslateBatch(r.tsql);
    const Step* sql = nullptr;
    for (auto& s : *program) {
      if (s.kind == Step::Kind::Sql) sql = &s;
    }
    ASSERT_NE(nullptr, sql) << r.tsql;
    EXPECT_EQ(r.sqlite, Readable(sql->sql)) << r.tsql;
  }
}

// Chains of +, AND and OR nest a few groups deep however long they are, and translate in linear
// time: 200,000 terms are one pass.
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
