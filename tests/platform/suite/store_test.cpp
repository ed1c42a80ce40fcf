#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/store.h"

namespace suite_test {
namespace {

class StoreTest : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    store_ = std::make_unique<suite::Store>(dir_, "cadata_001");
    store_->Execute("create table amounts (id integer primary key, cName nvarchar(20), md money, nf float, ms smallmoney)");
    store_->Execute("insert into amounts (id, md) values (1, 0)");
  }
  void TearDown() override {
    store_.reset();
    DemoFolder::TearDown();
  }
  com::Variant Md(int id) { return store_->Scalar("select md from amounts where id = ?", {com::Variant(id)}); }
  std::unique_ptr<suite::Store> store_;
};

// Money goes into a money column as the module's own store puts it there: to an amount's four
// places, and refused beyond an amount's bound with SQL Server's text, whether the statement names
// its columns, takes the table's order or updates; the other columns keep what they are given.
TEST_F(StoreTest, MoneyIsStoredByTheModulesRule) {
  const struct {
    const char* sql;
    std::vector<com::Variant> binds;
    int id;
  } writes[] = {
      {"insert into amounts (id, cName, md, nf) values (?, ?, ?, ?)",
       {com::Variant(2), com::Variant("1.23456"), com::Variant(1.23456), com::Variant(1.23456)}, 2},
      {"INSERT INTO \"amounts\" VALUES (?, ?, ?, ?, NULL)",
       {com::Variant(3), com::Variant("1.23456"), com::Variant(1.23456), com::Variant(1.23456)}, 3},
      {"update amounts set cName = ?, md = ?, nf = ? where id = ?",
       {com::Variant("1.23456"), com::Variant(1.23456), com::Variant(1.23456), com::Variant(1)}, 1},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.sql);
    store_->Execute(w.sql, w.binds);
    const auto row = store_->Query("select cName, md, nf from amounts where id = ?", {com::Variant(w.id)});
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(com::TextOf(row.rows[0][0]), "1.23456");
    EXPECT_EQ(row.rows[0][1].ToDouble(), 1.2346);
    EXPECT_EQ(row.rows[0][2].ToDouble(), 1.23456);
  }

  // Beyond the bound (a value that rounds past it too) nothing is written, the statement refused
  // as the module's store refuses it; the largest amount itself is taken.
  const struct {
    const char* sql;
    double amount;
    bool taken;
  } bounds[] = {
      {"update amounts set md = ? where id = ?", 1e12, false},
      {"update amounts set md = ? where id = ?", -99999999999.99996, false},
      {"update amounts set md = ? where id = ?", std::nan(""), false},
      {"update amounts set md = ? where id = ?", -99999999999.9999, true},
      {"insert into amounts (md, id) values (?, ?)", 123456789012.5, false},
      {"update amounts set ms = ? where id = ?", 214749.0, false},
  };
  for (const auto& b : bounds) {
    SCOPED_TRACE(std::string(b.sql) + " " + std::to_string(b.amount));
    const double before = Md(1).ToDouble();
    try {
      store_->Execute(b.sql, {com::Variant(b.amount), com::Variant(b.taken ? 1 : 9)});
      EXPECT_TRUE(b.taken);
      EXPECT_EQ(Md(b.taken ? 1 : 9).ToDouble(), b.amount);
    } catch (const com::Error& e) {
      EXPECT_FALSE(b.taken);
      EXPECT_NE(e.Description().find("Arithmetic overflow error converting expression to data type "), std::string::npos)
          << e.Description();
      EXPECT_EQ(Md(1).ToDouble(), before);
      EXPECT_TRUE(store_->Query("select id from amounts where id = 9").rows.empty());
    }
  }

  // A "?" inside a quote or a comment is no parameter: the money column still takes the third.
  store_->Execute("insert into [amounts] (id, /* ? */ cName, md, nf) values (?, '?', ? -- ?\n, ?)",
                  {com::Variant(4), com::Variant(1.23456), com::Variant(1.23456)});
  const auto quoted = store_->Query("select cName, md, nf from amounts where id = 4");
  ASSERT_EQ(quoted.rows.size(), 1u);
  EXPECT_EQ(com::TextOf(quoted.rows[0][0]), "?");
  EXPECT_EQ(quoted.rows[0][1].ToDouble(), 1.2346);
  EXPECT_EQ(quoted.rows[0][2].ToDouble(), 1.23456);
}

// The columns a write's binds go into are read again after the schema changes: a money column
// made again as a float stores what it is given, and a float made again as money rounds.
TEST_F(StoreTest, AWritesColumnsAreReadAgainAfterTheSchemaChanges) {
  const std::string insert = "insert into remade (id, amount) values (?, ?)";
  const struct {
    const char* type;
    double stored;
  } rounds[] = {{"money", 1.2346}, {"float", 1.23456}, {"money", 1.2346}};
  for (int id = 1; const auto& r : rounds) {
    SCOPED_TRACE(r.type);
    store_->Execute("drop table if exists remade");
    store_->Execute(std::string("create table remade (id integer primary key, amount ") + r.type + ")");
    store_->Execute(insert, {com::Variant(id), com::Variant(1.23456)});
    EXPECT_EQ(store_->Scalar("select amount from remade where id = ?", {com::Variant(id)}).ToDouble(), r.stored);
    ++id;
  }
}

// A value bound to a statement of the store is bound as every statement of the data layer binds it:
// a date keeps its time of day, True is 1, Empty is Null; an object is refused (error 13), not
// stored as a text.
TEST_F(StoreTest, ValuesAreBoundAsTheDataLayerBindsThem) {
  store_->Execute("create table bound (id integer primary key, d datetime, b bit, t nvarchar(20))");
  const struct {
    com::Variant value;
    const char* column;
    const char* stored;
  } cases[] = {
      {com::Variant::FromDate(46082.5 + 1.0 / 86400), "d", "2026-03-01 12:00:01"},
      {com::Variant::FromDate(46082), "d", "2026-03-01"},
      {com::Variant(true), "b", "1"},
      {com::Variant(false), "b", "0"},
      {com::Variant(), "t", "null"},
      {com::Variant("文本"), "t", "文本"},
  };
  for (int id = 1; const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store_->Execute(std::string("insert into bound (id, ") + c.column + ") values (?, ?)", {com::Variant(id), c.value});
    EXPECT_EQ(store_->Scalar(std::string("select ifnull(") + c.column + ", 'null') from bound where id = ?", {com::Variant(id)})
                  .ToString(),
              c.stored);
    // Found by the same value bound again.
    EXPECT_EQ(store_->Scalar(std::string("select count(*) from bound where id = ? and ") + c.column + " is ?",
                             {com::Variant(id), c.value})
                  .ToLong(),
              1);
    ++id;
  }
  const com::ErrInfo refused = com::Try([&] {
    store_->Execute("insert into bound (id, t) values (99, ?)", {com::Variant(std::static_pointer_cast<com::Object>(
                                                                     std::make_shared<com::Object>()))});
  });
  EXPECT_EQ(refused.Number, 13);
  EXPECT_EQ(store_->Scalar("select count(*) from bound where id = 99").ToLong(), 0);
}

// A query's rows copied by one write each store what a write of each row read by Query stores:
// a whole number beyond a Long as a real, a text and a blob as texts, Null as Null, money rounded
// (a text too), and the numbered "?" the row's place in the query's order. A fault planned for the
// second write stops the copy there.
TEST_F(StoreTest, CopiedRowsAreStoredAsAWriteOfEachRowReadStoresThem) {
  store_->Execute("create table src (id integer primary key, t nvarchar(20), big, r float, amount, note)");
  store_->Execute("insert into src values (1, 'a', 5000000000, 1.5, 1.23456, null), "
                  "(2, '', 7, null, '2.34567', x'41'), (3, null, -3, 0.1, 3.00005, 'z')");
  for (const char* table : {"copied", "written"})
    store_->Execute(std::string("create table ") + table +
                    " (n integer, id integer, t nvarchar(20), big, r float, m money, note)");
  const std::string read = "select id, t, big, r, amount, note from src where id > ? order by id desc";
  const std::string write = " (n, id, t, big, r, m, note) values (?, ?, ?, ?, ?, ?, ?)";
  EXPECT_EQ(store_->CopyRows(read, {com::Variant(0)}, "insert into copied" + write, 1), 3);
  long n = 0;
  for (auto row : store_->Query(read, {com::Variant(0)}).rows) {
    row.insert(row.begin(), com::Variant(++n));
    store_->Execute("insert into written" + write, row);
  }
  const auto stored = [&](const std::string& table) {
    std::vector<std::string> out;
    for (const auto& r : store_->Query("select n, typeof(big), quote(big), quote(r), quote(m), typeof(note), quote(note), "
                                       "quote(t), id from " + table + " order by n").rows) {
      std::string line;
      for (const auto& v : r) line += com::TextOf(v) + "|";
      out.push_back(line);
    }
    return out;
  };
  EXPECT_EQ(stored("copied"), stored("written"));
  EXPECT_EQ(stored("copied")[2], "3|real|5000000000.0|1.5|1.2346|null|NULL|'a'|1|");
  EXPECT_EQ(store_->Scalar("select m from copied where id = 2").ToDouble(), 2.3457);
  EXPECT_EQ(store_->LastInsertId(), store_->Scalar("select max(rowid) from copied").ToDouble());

  db::AddFault(db::Fault("^insert into copied", 2, db::kErrProvider, "disk full"));
  store_->Execute("delete from copied");
  EXPECT_THROW(store_->CopyRows(read, {com::Variant(0)}, "insert into copied" + write, 1), com::Error);
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(store_->Scalar("select count(*) from copied").ToDouble(), 1);
  db::ClearFaults();
}

// A copy asked for its span gives the lowest and the highest row id of the rows it read, whatever
// their order, from the column after those the write takes; none read, an empty span.
TEST_F(StoreTest, ACopyGivesTheSpanOfTheRowIdsItRead) {
  store_->Execute("create table spread (id integer primary key, t text)");
  store_->Execute("insert into spread values (4, 'a'), (9, 'b'), (12, 'a'), (20, 'a')");
  store_->Execute("create table gathered (n integer, t text)");
  const struct {
    const char* wanted;
    long long rows, first, last;
  } cases[] = {{"a", 3, 4, 20}, {"b", 1, 9, 9}, {"c", 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    suite::Store::Span span{-5, 5};
    EXPECT_EQ(store_->CopyRows("select t, rowid, 'after' from spread where t = ? order by id desc",
                               {com::Variant(c.wanted)}, "insert into gathered (n, t) values (?, ?)", 1, &span),
              c.rows);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.last, c.last);
  }
  EXPECT_EQ(store_->Scalar("select count(*) from gathered").ToDouble(), 4);
}

// At most 64 write statements are kept prepared: a kept one runs again without a prepare, and
// the 65th drops them all, so the first is prepared anew.
TEST_F(StoreTest, KeepsAtMostSixtyFourWriteStatements) {
  store_ = std::make_unique<suite::Store>(dir_, "cadata_001");  // none kept yet
  auto write = [&](int n) {
    store_->Execute("update amounts set md = ? where id = 1 /* " + std::to_string(n) + " */", {com::Variant(n)});
  };
  const size_t start = store_->StatementsPrepared();
  for (int n = 1; n <= 64; ++n) write(n);
  const size_t all = store_->StatementsPrepared();
  EXPECT_GE(all - start, 64u);
  write(1);
  write(64);
  EXPECT_EQ(store_->StatementsPrepared(), all);  // both kept
  write(65);
  const size_t full = store_->StatementsPrepared();
  EXPECT_GT(full, all);
  write(65);
  EXPECT_EQ(store_->StatementsPrepared(), full);  // the newest is kept
  write(1);
  EXPECT_GT(store_->StatementsPrepared(), full);  // the oldest was dropped
  EXPECT_EQ(Md(1).ToDouble(), 1);
}

}  // namespace
}  // namespace suite_test
