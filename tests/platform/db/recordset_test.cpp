#include <sqlite3.h>

#include "db_fixture.h"
#include "platform/db/types.h"

namespace db::testing {
namespace {

double Serial(const std::string& text) {
  double s = 0;
  EXPECT_TRUE(ParseDateText(text, &s)) << text;
  return s;
}

class RecordsetTest : public DbFolder {
 protected:
  void SetUp() override {
    DbFolder::SetUp();
    conn_ = Open();
    Ddl(*conn_,
        "CREATE TABLE part (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " cCode nvarchar(20) COLLATE SQLSRV NOT NULL UNIQUE, cName nvarchar(40) COLLATE SQLSRV,"
        " cNote varchar(10) COLLATE SQLSRV, cMemo ntext COLLATE SQLSRV, iQty int, iSmall smallint,"
        " iTiny tinyint, bFlag bit DEFAULT 0, fPrice float, fRate real, mAmount money,"
        " nDec decimal(18,4), dDate datetime)");
    const char* rows[] = {
        "('A01', 'Bolt', 'n1', 'long text', 5, 2, 1, 1, 1.5, 0.25, 12.3456, 3.5, '2026-01-05')",
        "('A02', 'O''Brien nut', NULL, NULL, 10, 3, 2, 0, 2.0, 0.5, 1, 1, '2026-01-20')",
        "('B01', 'Washer', NULL, NULL, NULL, 4, 3, 0, 0.1, 0, 0, 0, '2026-02-01 10:30:00')",
        "('b02', 'Screw', NULL, NULL, 0, 5, 4, 1, 3, 0, 0, 0, NULL)",
        "('C01', 'Bolt large', NULL, NULL, 7, 6, 5, 0, 4, 0, 0, 0, '2026-03-01')",
    };
    for (const char* r : rows)
      conn_->Execute(std::string("insert into part (cCode, cName, cNote, cMemo, iQty, iSmall, iTiny, bFlag, fPrice, fRate, mAmount, nDec, dDate) values ") + r);
  }
  RecordsetPtr OpenRs(const std::string& source, long lock = adLockOptimistic, ConnectionPtr c = nullptr) {
    auto rs = std::make_shared<Recordset>();
    rs->Open(source, c ? c : conn_, adOpenStatic, lock);
    return rs;
  }
  // The rows' values of `field`, in order, comma-separated.
  static std::string Codes(Recordset& rs, const char* field = "cCode") {
    std::string out;
    if (rs.RecordCount() == 0) return out;
    rs.MoveFirst();
    while (!rs.Eof()) {
      out += (out.empty() ? "" : ",") + rs.Value(field).ToString();
      rs.MoveNext();
    }
    return out;
  }
  ConnectionPtr conn_;
};

TEST_F(RecordsetTest, FieldTypesSizesAndValues) {
  auto rs = OpenRs("select *, iQty * 2 as twice, 'x' + 'y' as txt from part where cCode = 'A01'", adLockReadOnly);
  struct Case {
    const char* field;
    int adoType;
    long size;
    com::VarType valueType;
  };
  const Case cases[] = {
      {"id", adInteger, 4, com::VarType::Long},
      {"cCode", adVarWChar, 20, com::VarType::String},
      {"cNote", adVarChar, 10, com::VarType::String},
      {"cMemo", adLongVarWChar, 1073741823, com::VarType::String},
      {"iQty", adInteger, 4, com::VarType::Long},
      {"iSmall", adSmallInt, 2, com::VarType::Integer},
      {"iTiny", adTinyInt, 1, com::VarType::Integer},
      {"bFlag", adBoolean, 2, com::VarType::Boolean},
      {"fPrice", adDouble, 8, com::VarType::Double},
      {"fRate", adSingle, 4, com::VarType::Double},
      {"mAmount", adCurrency, 8, com::VarType::Currency},
      {"nDec", adNumeric, 19, com::VarType::Double},
      {"dDate", adDBTimeStamp, 16, com::VarType::Date},
      {"twice", adInteger, 4, com::VarType::Long},  // computed: by value
  };
  for (const Case& c : cases) {
    Field f = rs->GetField(c.field);
    EXPECT_EQ(f.Type(), c.adoType) << c.field;
    EXPECT_EQ(f.DefinedSize(), c.size) << c.field;
    EXPECT_EQ(f.Value().Type(), c.valueType) << c.field;
  }
  EXPECT_EQ(rs->FieldCount(), 16);
  EXPECT_EQ(rs->GetFields().Item(1L).Name(), "cCode");
  EXPECT_EQ(rs->Fields().Count(), 16);
  EXPECT_EQ(rs->Fields(1).Name(), "cCode");
  EXPECT_EQ(rs->Fields("cName").Value().ToString(), "Bolt");
  EXPECT_EQ(rs->GetField("CCODE").Value().ToString(), "A01");  // names without regard to case
  EXPECT_EQ(rs->GetField("bFlag").Value().ToBool(), true);
  EXPECT_DOUBLE_EQ(rs->GetField("dDate").Value().NumRaw(), Serial("2026-01-05"));
  EXPECT_EQ(rs->GetField("cName").ActualSize(), 4);
  EXPECT_EQ(rs->GetField("cNote").ActualSize(), 2);
  EXPECT_EQ(ErrorOf([&] { rs->GetField("nosuch"); }), kErrItemNotFound);
  EXPECT_EQ(ErrorOf([&] { rs->GetField(16L); }), kErrItemNotFound);
  auto nulls = OpenRs("select cNote, dDate from part where cCode = 'b02'", adLockReadOnly);
  EXPECT_TRUE(nulls->GetField("cNote").Value().IsNull());
  EXPECT_TRUE(nulls->GetField("dDate").Value().IsNull());
  EXPECT_EQ(nulls->GetField("dDate").ActualSize(), 0);
}

// A text seen in place is the text Value gives, on every row and every field, through an edit and a
// new row; any other value (Null, numbers, dates) is not seen as one.
TEST_F(RecordsetTest, TextViewAgreesWithValue) {
  auto rs = OpenRs("select * from part order by id");
  auto agrees = [&](const std::string& where) {
    for (long i = 0; i < rs->FieldCount(); ++i) {
      const Field f = rs->GetField(i);
      const com::Variant v = f.Value();
      std::string_view text = "unset";
      EXPECT_EQ(f.TextView(text), v.IsString()) << where << " " << f.Name();
      if (v.IsString()) {
        EXPECT_EQ(text, v.StrRef()) << where << " " << f.Name();
      }
    }
  };
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) agrees("row " + rs->Value("cCode").ToString());
  rs->MoveFirst();
  rs->GetField("cNote") = com::Variant("edited");
  rs->GetField("cName") = com::Variant::Null();
  agrees("while editing");
  rs->CancelUpdate();
  agrees("after the cancel");
  rs->AddNew();
  rs->GetField("cCode") = com::Variant("N01");
  agrees("a new row");
  std::string_view text;
  EXPECT_TRUE(rs->GetField("cCode").TextView(text));
  EXPECT_EQ(text, "N01");
  EXPECT_FALSE(rs->GetField("cName").TextView(text));  // not assigned: Null
  rs->CancelUpdate();
  rs->MoveFirst();
  rs->MovePrevious();
  EXPECT_EQ(ErrorOf([&] { rs->GetField("cCode").TextView(text); }), kErrNoCurrentRecord);
}

TEST_F(RecordsetTest, Navigation) {
  auto rs = OpenRs("select cCode from part order by id", adLockReadOnly);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  EXPECT_EQ(Codes(*rs), "A01,A02,B01,b02,C01");
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), kErrNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->GetField("cCode").Value(); }), kErrNoCurrentRecord);
  rs->MoveLast();
  EXPECT_EQ(rs->Value("cCode").ToString(), "C01");
  rs->Move(-2);
  EXPECT_EQ(rs->Value("cCode").ToString(), "B01");
  com::Variant mark = rs->Bookmark();
  rs->MovePrevious();
  rs->MovePrevious();
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), kErrNoCurrentRecord);
  rs->SetBookmark(mark);
  EXPECT_EQ(rs->AbsolutePosition(), 3);
  rs->SetAbsolutePosition(5);
  EXPECT_EQ(rs->Value("cCode").ToString(), "C01");
  rs->Move(10);
  EXPECT_TRUE(rs->Eof());
  rs->Close();
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { rs->RecordCount(); }), kErrObjectClosed);

  auto empty = OpenRs("select cCode from part where 1 = 0", adLockReadOnly);
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->Bof());
  EXPECT_EQ(empty->RecordCount(), 0);
  empty->MoveFirst();  // allowed on an empty recordset
  empty->MoveLast();
  EXPECT_EQ(ErrorOf([&] { empty->Value("cCode"); }), kErrNoCurrentRecord);
}

TEST_F(RecordsetTest, FilterFindAndFindFirst) {
  struct Case {
    const char* criteria;
    const char* codes;
  };
  const Case cases[] = {
      {"cCode = 'a01'", "A01"},
      {"cCode = 'A01   '", "A01"},
      {"cName = 'O''Brien nut'", "A02"},
      {"cName like 'bolt*'", "A01,C01"},
      {"cName like '%o%' and iQty > 4", "A01,A02,C01"},
      {"iQty >= 10 or bFlag = 1", "A01,A02,b02"},
      {"bFlag = true and (cCode like 'b%' or iQty = 5)", "A01,b02"},
      {"dDate >= '2026-01-20' and dDate < #2026-02-02#", "A02,B01"},
      {"dDate = '2026-1-5'", "A01"},
      {"dDate > '2026-02-01'", "B01,C01"},
      {"iQty is null", "B01"},
      {"[cCode] in ('A02', 'C01') and not cName = 'x'", "A02,C01"},
      {"part.cName <> 'Bolt'", "A02,B01,b02,C01"},
      {"cCode = 'none'", ""},
  };
  auto rs = OpenRs("part");
  for (const Case& c : cases) {
    rs->SetFilter(c.criteria);
    EXPECT_EQ(Codes(*rs), c.codes) << c.criteria;
    rs->SetFilter("");
    std::string first = std::string(c.codes).substr(0, std::string(c.codes).find(','));
    EXPECT_EQ(rs->FindFirst(c.criteria), !first.empty()) << c.criteria;
    EXPECT_EQ(rs->NoMatch(), first.empty());
    if (!first.empty()) {
      EXPECT_EQ(rs->Value("cCode").ToString(), first) << c.criteria;
    }
    rs->MoveFirst();
    rs->Find(c.criteria);
    if (first.empty()) {
      EXPECT_TRUE(rs->Eof()) << c.criteria;
    } else {
      EXPECT_EQ(rs->Value("cCode").ToString(), first) << c.criteria;
    }
  }
  // A failed FindFirst keeps the position; FindNext walks the matches.
  rs->MoveFirst();
  rs->MoveNext();
  EXPECT_FALSE(rs->FindFirst("cCode = 'zz'"));
  EXPECT_EQ(rs->Value("cCode").ToString(), "A02");
  EXPECT_TRUE(rs->FindFirst("cName like 'Bolt%'"));
  EXPECT_TRUE(rs->FindNext("cName like 'Bolt%'"));
  EXPECT_EQ(rs->Value("cCode").ToString(), "C01");
  EXPECT_FALSE(rs->FindNext("cName like 'Bolt%'"));
  // Backward Find from the end; skip the current row.
  rs->MoveLast();
  rs->Find("bFlag = 1", 0, adSearchBackward);
  EXPECT_EQ(rs->Value("cCode").ToString(), "b02");
  rs->Find("bFlag = 1", 1, adSearchBackward);
  EXPECT_EQ(rs->Value("cCode").ToString(), "A01");
  rs->Find("bFlag = 1", 1, adSearchBackward);
  EXPECT_TRUE(rs->Bof());
  // Bad criteria are an error and leave the filter as it was.
  rs->SetFilter("iQty > 4");
  EXPECT_EQ(ErrorOf([&] { rs->SetFilter("iQty >"); }), kErrProvider);
  EXPECT_EQ(rs->Filter(), "iQty > 4");
  EXPECT_EQ(rs->RecordCount(), 3);
}

TEST_F(RecordsetTest, SortAndClone) {
  auto rs = OpenRs("select cCode, iQty, cName from part", adLockReadOnly);
  rs->SetSort("iQty DESC, cCode");
  EXPECT_EQ(Codes(*rs), "A02,C01,A01,b02,B01");  // Null sorts first, so last when descending
  rs->SetSort("cName");
  EXPECT_EQ(Codes(*rs), "A01,C01,A02,b02,B01");  // texts without regard to case
  rs->SetSort("");
  EXPECT_EQ(Codes(*rs), "A01,A02,B01,b02,C01");
  EXPECT_EQ(ErrorOf([&] { rs->SetSort("nosuch"); }), kErrItemNotFound);
  rs->SetFilter("iQty > 5");
  auto clone = rs->Clone();
  EXPECT_EQ(clone->RecordCount(), 5);  // a clone starts without the filter
  EXPECT_EQ(rs->RecordCount(), 2);
}

TEST_F(RecordsetTest, SortFollowsTheCollationAndBookmarksFollowTheirRow) {
  Ddl(*conn_, "CREATE TABLE word (k int, t nvarchar(10) COLLATE SQLSRV, n float)");
  // k: read order; t: texts that differ only in case or trailing blanks compare equal.
  conn_->Execute("insert into word values (1, 'b ', 2), (2, 'A  x', NULL), (3, NULL, 1.5), (4, 'B', 2),"
                 " (5, 'a', -1), (6, 'a ', 10)");
  auto rs = OpenRs("select k, t, n from word", adLockReadOnly);
  auto keys = [&] {
    std::string out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out += rs->Value("k").ToString();
    return out;
  };
  struct Case {
    const char* sort;
    const char* order;
  } cases[] = {
      {"t", "356214"},        // Null first; equal texts keep the read order; "a" before "a  x"
      {"t DESC, k DESC", "412653"},
      {"n", "253146"},        // numbers as numbers, Null first
      {"[t], n DESC", "365214"},
  };
  for (const Case& c : cases) {
    rs->SetSort(c.sort);
    EXPECT_EQ(keys(), c.order) << c.sort;
  }
  // A bookmark names its row whatever the order or filter; a hidden row is refused.
  rs->SetSort("");
  rs->MoveLast();
  com::Variant six = rs->Bookmark();
  rs->SetSort("t DESC");
  rs->MoveFirst();
  rs->SetBookmark(six);
  EXPECT_EQ(rs->Value("k").ToLong(), 6);
  rs->SetFilter("k < 6");
  EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(six); }), kErrArguments);
  rs->SetFilter("");
  rs->SetBookmark(six);
  EXPECT_EQ(rs->Value("k").ToLong(), 6);
}

TEST_F(RecordsetTest, SortComparesWholeTextsPastTheirFirstBytes) {
  // Texts alike in their first eight bytes, or ending there, folded or kept as read, and bytes
  // above ASCII: the order is the collation's over the whole text.
  Ddl(*conn_, "CREATE TABLE code (k int, t nvarchar(12) COLLATE SQLSRV)");
  conn_->Execute("insert into code values (1, 'item 12345b'), (2, 'ITEM 12345A'), (3, 'item 1234'), (4, 'item 123'),"
                 " (5, 'Item 123 '), (6, N'item 12345\xC3\xA9'), (7, 'item 12'), (8, 'item 12345')");
  auto rs = OpenRs("select k, t from code", adLockReadOnly);
  struct Case {
    const char* sort;
    const char* order;
  } cases[] = {
      {"t", "74538216"},       // 4 and 5 are equal: read order
      {"t DESC", "61283457"},
      {"t DESC, k DESC", "61283547"},
  };
  for (const Case& c : cases) {
    rs->SetSort(c.sort);
    std::string out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out += rs->Value("k").ToString();
    EXPECT_EQ(out, c.order) << c.sort;
  }
}

TEST_F(RecordsetTest, EditAddNewDeleteWriteAtOnce) {
  auto rs = OpenRs("select * from part where iQty > 0 order by cCode");
  ASSERT_TRUE(rs->Updatable());
  auto clone = rs->Clone();
  rs->Edit();
  rs->GetField("cName") = com::Variant("Bolt M8");
  rs->GetField("iQty") = com::Variant("12");  // converted to the field's type
  rs->GetField("dDate") = com::Variant::FromDate(Serial("2026-04-30 08:15:00"));
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  rs->Update();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_EQ(rs->Value("iQty").Type(), com::VarType::Long);
  EXPECT_EQ(clone->Value("cName").ToString(), "Bolt M8");  // clones share rows
  auto check = conn_->Run("SELECT cName, iQty, dDate FROM part WHERE cCode = 'A01'", {});
  EXPECT_EQ(check.rows.rows[0][0].ToString(), "Bolt M8");
  EXPECT_EQ(check.rows.rows[0][1].ToLong(), 12);
  EXPECT_EQ(Count(*conn_, "part", "dDate = '2026-04-30 08:15:00'"), 1);

  // Assigning without Edit starts the edit (ADO); moving writes it.
  rs->MoveNext();
  rs->GetField("cNote") = com::Variant("moved");
  rs->MoveNext();
  EXPECT_EQ(Count(*conn_, "part", "cNote = 'moved' and cCode = 'A02'"), 1);

  rs->AddNew();
  rs->GetField("cCode") = com::Variant("D01");
  rs->GetField("dDate") = com::Variant("2026-05-01");
  rs->Update();
  EXPECT_EQ(rs->Value("cCode").ToString(), "D01");
  EXPECT_GT(rs->Value("id").ToLong(), 5);            // identity filled in
  EXPECT_EQ(rs->Value("bFlag").ToBool(), false);     // default filled in
  EXPECT_EQ(rs->Value("dDate").Type(), com::VarType::Date);
  com::Variant added = rs->LastModified();
  rs->MoveFirst();
  rs->SetBookmark(added);
  EXPECT_EQ(rs->Value("cCode").ToString(), "D01");
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'D01' and dDate = '2026-05-01'"), 1);

  // Delete: the row goes at once; it stays current until the next move.
  long before = rs->RecordCount();
  rs->MoveFirst();
  rs->Delete();
  EXPECT_EQ(ErrorOf([&] { rs->Value("cCode"); }), kErrRecordDeleted);
  rs->MoveNext();
  EXPECT_EQ(rs->Value("cCode").ToString(), "A02");
  EXPECT_EQ(rs->RecordCount(), before - 1);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01'"), 0);
  EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(com::Variant(1L)); }), kErrArguments);  // the deleted row's
  rs->SetBookmark(added);  // rows after the deleted one keep their bookmarks
  EXPECT_EQ(rs->Value("cCode").ToString(), "D01");
  rs->MoveFirst();

  // CancelUpdate drops the pending change.
  rs->GetField("cName") = com::Variant("never");
  rs->CancelUpdate();
  EXPECT_EQ(rs->Value("cName").ToString(), "O'Brien nut");
  EXPECT_EQ(Count(*conn_, "part", "cName = 'never'"), 0);
}

// A Decimal written into a decimal column of more digits than a double keeps is stored as its
// digits (rounded half away from zero to the column's scale), by an edit and by a new row, and read
// back as the same Decimal; a value a double gives back is stored as the double.
TEST_F(RecordsetTest, ADecimalFieldWritesItsDigits) {
  Ddl(*conn_, "CREATE TABLE wide (id int PRIMARY KEY, x decimal(38,20))");
  conn_->Execute("insert into wide (id, x) values (1, 0)");
  auto rs = OpenRs("select id, x from wide");
  ASSERT_TRUE(rs->Updatable());
  rs->GetField("x") = com::Variant::FromDigits("0.12345678901234567891");
  rs->Update();
  rs->AddNew();
  rs->GetField("id") = com::Variant(2);
  rs->GetField("x") = com::Variant::FromDigits("-12345678901234567.123456789012345678915");
  rs->Update();
  rs->AddNew();
  rs->GetField("id") = com::Variant(3);
  rs->GetField("x") = com::Variant::FromDigits("2.5");
  rs->Update();
  const struct {
    int id;
    const char* x;
    const char* kind;  // as SQLite holds it
  } cases[] = {{1, "0.12345678901234567891", "blob"}, {2, "-12345678901234567.12345678901234567892", "blob"}, {3, "2.5", "real"}};
  for (const auto& c : cases) {
    auto check = conn_->Run("SELECT x, typeof(x) FROM wide WHERE id = " + std::to_string(c.id), {});
    ASSERT_EQ(check.rows.rows.size(), 1u) << c.id;
    EXPECT_EQ(check.rows.rows[0][0].ToString(), c.x) << c.id;
    EXPECT_EQ(check.rows.rows[0][1].ToString(), c.kind) << c.id;
  }
  // found by its digits, not by its nearest double's
  auto found = conn_->Execute("select id from wide where x = 0.12345678901234567891");
  ASSERT_FALSE(found->Eof());
  EXPECT_EQ(found->Value("id").ToLong(), 1);
}

// One recordset writes rows whose edits set different fields in turn: each write sets its own
// fields only, and each new row gets its own fields and the defaults of the rest.
TEST_F(RecordsetTest, EachWriteSetsItsOwnFields) {
  auto rs = OpenRs("select * from part order by cCode");
  const struct {
    const char* code;
    const char* name;  // nullptr: not set
    const char* note;
  } edits[] = {{"A01", "n-a", nullptr}, {"A02", nullptr, "t-b"}, {"B01", "n-c", "t-c"}, {"C01", "n-d", nullptr}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.code);
    ASSERT_TRUE(rs->FindFirst(std::string("cCode = '") + e.code + "'"));
    if (e.name) rs->GetField("cName") = com::Variant(e.name);
    if (e.note) rs->GetField("cNote") = com::Variant(e.note);
    rs->Update();
  }
  EXPECT_EQ(conn_->Run("SELECT group_concat(cCode || ':' || ifnull(cName, '-') || ':' || ifnull(cNote, '-'), ' ') "
                       "FROM (SELECT * FROM part ORDER BY cCode)", {}).rows.rows[0][0].ToString(),
            "A01:n-a:n1 A02:O'Brien nut:t-b B01:n-c:t-c b02:Screw:- C01:n-d:-");
  for (const char* code : {"E01", "E02", "E03"}) {
    rs->AddNew();
    rs->GetField("cCode") = com::Variant(code);
    if (code[2] != '2') rs->GetField("iQty") = com::Variant(7);
    if (code[2] != '1') rs->GetField("bFlag") = com::Variant(true);
    rs->Update();
    EXPECT_EQ(rs->Value("bFlag").ToBool(), code[2] != '1') << code;
  }
  EXPECT_EQ(conn_->Run("SELECT group_concat(cCode || ':' || ifnull(iQty, '-') || ':' || bFlag, ' ') "
                       "FROM (SELECT * FROM part WHERE cCode LIKE 'E%' ORDER BY cCode)", {}).rows.rows[0][0].ToString(),
            "E01:7:0 E02:-:1 E03:7:1");
}

// Rows written one after another with the same fields run one statement again: two cursors
// writing in turn, with every statement of the connection pushed out of its cache after the first
// rows, still write each value into its own row.
TEST_F(RecordsetTest, RowsWrittenInTurnByTwoCursorsKeepTheirValues) {
  auto names = OpenRs("select cCode, cName from part where cCode < 'B' order by cCode");
  auto qtys = OpenRs("select cCode, iQty from part where cCode >= 'B' order by cCode");
  for (int n = 0; !names->Eof() || !qtys->Eof(); ++n) {
    if (!names->Eof()) {
      names->Fields("cName") = com::Variant("name " + std::to_string(n));
      names->Update();
      names->MoveNext();
    }
    if (!qtys->Eof()) {
      qtys->Fields("iQty") = com::Variant(100 + n);
      qtys->Update();
      qtys->MoveNext();
    }
    for (int i = 0; n == 0 && i < 300; ++i) conn_->Run("SELECT " + std::to_string(i), {});
  }
  EXPECT_EQ(conn_->Run("SELECT group_concat(cCode || ':' || cName || ':' || ifnull(iQty, '-'), ' ') "
                       "FROM (SELECT * FROM part ORDER BY cCode)", {}).rows.rows[0][0].ToString(),
            "A01:name 0:5 A02:name 1:10 B01:Washer:100 b02:Screw:101 C01:Bolt large:102");
}

// Two cursors over the same rows each add a row: each shows the rows it had and its own new one,
// in read order, with working bookmarks; a filter, a delete and clearing the filter show what the
// rows now are.
TEST_F(RecordsetTest, CursorsSharingRowsShowTheirOwnAddedRows) {
  auto rs = OpenRs("select * from part order by cCode");
  auto clone = rs->Clone();
  rs->AddNew();
  rs->GetField("cCode") = com::Variant("D01");
  rs->Update();
  com::Variant d01 = rs->Bookmark();
  clone->AddNew();
  clone->GetField("cCode") = com::Variant("D02");
  clone->Update();
  com::Variant d02 = clone->Bookmark();
  EXPECT_EQ(Codes(*rs), "A01,A02,B01,b02,C01,D01");
  EXPECT_EQ(Codes(*clone), "A01,A02,B01,b02,C01,D02");
  EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(d02); }), kErrArguments);  // not among its rows
  clone->SetBookmark(d02);
  EXPECT_EQ(clone->Value("cCode").ToString(), "D02");
  clone->MovePrevious();
  EXPECT_EQ(clone->Value("cCode").ToString(), "C01");
  rs->SetBookmark(d01);
  rs->Delete();
  rs->SetFilter("cCode like 'B*'");
  EXPECT_EQ(Codes(*rs), "B01,b02");
  rs->SetFilter("");
  EXPECT_EQ(Codes(*rs), "A01,A02,B01,b02,C01,D02");  // the clone's row, without the deleted one
  rs->SetBookmark(d02);
  EXPECT_EQ(rs->AbsolutePosition(), 6);
  EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(d01); }), kErrArguments);
}

// A recordset writes values as the columns' declared types store them, and a value that does not
// fit is refused with nothing written.
TEST_F(RecordsetTest, WritesStoreByDeclaredType) {
  auto rs = OpenRs("select * from part where cCode = 'A01'");
  rs->GetField("fPrice") = com::Variant(1.23456);  // float: as given
  rs->GetField("nDec") = com::Variant(2.123456);   // decimal(18,4)
  rs->GetField("dDate") = com::Variant("2026-4-30");
  rs->Update();
  EXPECT_DOUBLE_EQ(rs->Value("nDec").ToDouble(), 2.1235);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01' and nDec = 2.1235 and fPrice = 1.23456 and dDate = '2026-04-30'"), 1);

  rs->GetField("iSmall") = com::Variant(40000.0);
  EXPECT_EQ(ErrorText([&] { rs->Update(); }), "Arithmetic overflow error for data type smallint, value = 40000.");
  rs->CancelUpdate();
  rs->AddNew();
  rs->GetField("cCode") = com::Variant("Z01");
  rs->GetField("iTiny") = com::Variant(300);
  EXPECT_EQ(ErrorText([&] { rs->Update(); }), "Arithmetic overflow error for data type tinyint, value = 300.");
  rs->CancelUpdate();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'Z01' or iSmall = 40000"), 0);
}

TEST_F(RecordsetTest, WhatCannotBeUpdated) {
  auto ro = OpenRs("part", adLockReadOnly);
  EXPECT_EQ(ErrorOf([&] { ro->Edit(); }), kErrNotUpdatable);
  EXPECT_EQ(ErrorOf([&] { ro->GetField("cName") = com::Variant("x"); }), kErrNotUpdatable);
  auto computed = OpenRs("select cCode, iQty * 2 as twice from part");
  EXPECT_TRUE(computed->Updatable());
  EXPECT_EQ(ErrorOf([&] { computed->GetField("twice") = com::Variant(1); }), kErrNotUpdatable);
  Ddl(*conn_, "CREATE TABLE grp (cCode nvarchar(20) COLLATE SQLSRV, cGroup nvarchar(20) COLLATE SQLSRV)");
  conn_->Execute("insert into grp values ('A01', 'G1')");
  auto joined = OpenRs("select p.cCode, g.cGroup from part p inner join grp g on g.cCode = p.cCode");
  EXPECT_FALSE(joined->Updatable());
  EXPECT_EQ(joined->RecordCount(), 1);
  auto grouped = OpenRs("select cName, count(*) as n from part group by cName");
  EXPECT_FALSE(grouped->Updatable());
}

TEST_F(RecordsetTest, ChangedRecordConflictKeepsTheOtherWriter) {
  auto mine = OpenRs("part");
  auto other = Open();
  auto theirs = OpenRs("select cCode, iQty from part where cCode = 'A01'", adLockOptimistic, other);
  theirs->GetField("iQty") = com::Variant(77);
  theirs->Update();
  // My copy of A01 is stale: a change to another column is refused as well.
  ASSERT_EQ(mine->Value("cCode").ToString(), "A01");
  mine->GetField("cName") = com::Variant("mine");
  EXPECT_EQ(ErrorOf([&] { mine->Update(); }), kErrRecordChanged);
  EXPECT_EQ(mine->EditMode(), adEditNone);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01' and iQty = 77 and cName = 'Bolt'"), 1);
  // Deleting a stale row is refused too; after Requery the row is current again.
  EXPECT_EQ(ErrorOf([&] { mine->Delete(); }), kErrRecordChanged);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01'"), 1);
  mine->Requery();
  mine->GetField("cName") = com::Variant("mine");
  mine->Update();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01' and iQty = 77 and cName = 'mine'"), 1);
  // A row deleted by the other connection: the update finds nothing to change.
  other->Execute("delete from part where cCode = 'A02'");
  mine->MoveNext();
  mine->GetField("iQty") = com::Variant(1);
  EXPECT_EQ(ErrorOf([&] { mine->Update(); }), kErrRecordChanged);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A02'"), 0);
}

// A row counts as changed by another session when any stored value of its fields differs from
// what was read, down to its storage class or a text's case; rewritten with the same values, it is
// not. My own writes keep the row current for my next write, a new row's too.
TEST_F(RecordsetTest, AnyStoredChangeByAnotherSessionIsAConflict) {
  auto other = Open();
  const struct {
    const char* name;
    const char* change;  // by the other session on A01, "" none
    bool conflict;
  } cases[] = {
      {"nothing", "", false},
      {"same values again", "cName = 'Bolt', iQty = 5, fPrice = 1.5", false},
      {"a number", "iQty = 6", true},
      {"a text's case only", "cName = 'BOLT'", true},
      {"a text's trailing blank", "cName = 'Bolt '", true},
      {"a float", "fPrice = 1.5000001", true},
      {"a date", "dDate = '2026-01-06'", true},
      {"Null to a value", "cMemo = 'x'", false},  // cMemo is not among the fields read
      {"a value to Null", "cNote = NULL", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conn_->Execute("update part set cName = 'Bolt', iQty = 5, fPrice = 1.5, dDate = '2026-01-05', cNote = 'n1', "
                   "cMemo = NULL where cCode = 'A01'");
    auto mine = OpenRs("select cCode, cName, cNote, iQty, fPrice, dDate from part where cCode = 'A01'");
    if (*c.change) other->Run(std::string("UPDATE part SET ") + c.change + " WHERE cCode = 'A01'", {});
    mine->GetField("cNote") = com::Variant("mine");
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), c.conflict ? kErrRecordChanged : 0);
    EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01' and cNote = 'mine'"), c.conflict ? 0 : 1);
    if (c.conflict) continue;
    mine->GetField("iQty") = com::Variant(8);  // my own write left the row current
    mine->Update();
    EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01' and iQty = 8 and cNote = 'mine'"), 1);
  }
  auto mine = OpenRs("select * from part where 1 = 0");
  mine->AddNew();
  mine->GetField("cCode") = com::Variant("N01");
  mine->Update();
  mine->GetField("cName") = com::Variant("new");
  mine->Update();
  other->Run("UPDATE part SET iQty = 1 WHERE cCode = 'N01'", {});
  mine->GetField("cName") = com::Variant("newer");
  EXPECT_EQ(ErrorOf([&] { mine->Update(); }), kErrRecordChanged);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'N01' and cName = 'new' and iQty = 1"), 1);
}

// Where a field does not show exactly what is stored (a number beyond what the field holds, a bit
// of another value, a fifth decimal of an amount, a date spelt otherwise or stored as a number, a
// blob), the row stays current for my own writes, and a change by another session that the field
// would not show is still a conflict. The same for a new row whose value the field holds only as
// another type.
TEST_F(RecordsetTest, AChangeTheFieldsDoNotShowIsStillAConflict) {
  Ddl(*conn_,
      "CREATE TABLE odd (id INTEGER PRIMARY KEY, iBig bigint, bFlag bit, mAmount money, dDate datetime,"
      " cText nvarchar(10) COLLATE SQLSRV, cNote nvarchar(10) COLLATE SQLSRV)");
  auto other = Open();
  const std::string sameDate = "'" + DateText(46000.5) + "'";
  const struct {
    const char* name;
    const char* stored;  // before the read
    std::string unseen;  // by the other session: the field reads as before
  } cases[] = {
      {"a number beyond a double's integers", "iBig = 9007199254740993", "iBig = 9007199254740992"},
      {"a bit stored as 2", "bFlag = 2", "bFlag = 3"},
      {"an amount's fifth decimal", "mAmount = 1.23456", "mAmount = 1.23457"},
      {"a date spelt otherwise", "dDate = '2026-5-1'", "dDate = '2026-05-01'"},
      {"a date stored as a number", "dDate = 46000.5", "dDate = " + sameDate},
      {"a blob in a text column", "cText = x'41'", "cText = 'A'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conn_->Execute("delete from odd");
    conn_->Execute("insert into odd (id, cNote) values (1, 'n')");
    conn_->Run(std::string("UPDATE odd SET ") + c.stored + " WHERE id = 1", {});  // as written, in SQLite's terms
    auto mine = OpenRs("select * from odd where id = 1");
    mine->GetField("cNote") = com::Variant("mine");
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), 0);
    mine->GetField("cNote") = com::Variant("again");
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), 0);
    other->Run("UPDATE odd SET " + c.unseen + " WHERE id = 1", {});
    auto fresh = OpenRs("select * from odd where id = 1", adLockReadOnly);
    auto text = [](const com::Variant& v) { return v.IsNull() ? std::string("Null") : v.ToString(); };
    for (long i = 1; i < fresh->FieldCount(); ++i) {
      if (fresh->GetField(i).Name() == "cNote") continue;
      EXPECT_EQ(text(fresh->GetField(i).Value()), text(mine->GetField(i).Value())) << fresh->GetField(i).Name();
    }
    mine->GetField("cNote") = com::Variant("late");
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), kErrRecordChanged);
    EXPECT_EQ(Count(*conn_, "odd", "cNote = 'again'"), 1);
  }
  // New rows whose value the field keeps as another type (a whole number beyond a Long, as a
  // Double); the first is read back as the statement is new, the second is not.
  conn_->Execute("delete from odd");
  auto mine = OpenRs("select * from odd where 1 = 0");
  for (long long big : {5000000000LL, 5000000002LL}) {
    SCOPED_TRACE(big);
    mine->AddNew();
    mine->GetField("iBig") = com::Variant(big);
    mine->GetField("cNote") = com::Variant("new");
    mine->Update();
    mine->GetField("cNote") = com::Variant("newer");
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), 0);
    other->Run("UPDATE odd SET iBig = iBig + 1 WHERE iBig = " + std::to_string(big), {});
    mine->GetField("cNote") = com::Variant("late");
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), kErrRecordChanged);
    EXPECT_EQ(Count(*conn_, "odd", "cNote = 'newer' and iBig = " + std::to_string(big + 1)), 1);
  }
}

// A large result keeps the check of another session's change for the rows whose fields do not
// show exactly what is stored (a date spelt otherwise, an amount's fifth decimal) among rows whose
// fields do, whether such rows are a few or most of them, and whatever order the rows are walked
// in: a change the fields would not show is a conflict on each kind of row, and an untouched row
// of each kind is written, then written again.
TEST_F(RecordsetTest, RowsThatDoNotShowWhatIsStoredAmongRowsThatDo) {
  Ddl(*conn_, "CREATE TABLE many (id INTEGER PRIMARY KEY, mAmount money, dDate datetime, cNote nvarchar(10) COLLATE SQLSRV)");
  auto other = Open();
  const struct {
    const char* name;
    const char* odd;  // the rows stored otherwise than their fields show
  } layouts[] = {
      {"a few odd rows", "i % 500 = 0"},
      {"most rows odd", "i % 4 <> 0"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    conn_->Execute("delete from many");
    conn_->Run(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO many (id, mAmount, dDate) SELECT i, "
                           "CASE WHEN (") + layout.odd + ") AND i % 3 = 0 THEN 1.23456 ELSE 1.25 END, "
                           "CASE WHEN (" + layout.odd + ") AND i % 3 <> 0 THEN '2026-5-1' ELSE '2026-05-01' END FROM n",
               {});
    // Of each kind of row, the first is changed by the other session and the last is not.
    auto firstAndLast = [&](const std::string& where) {
      auto ids = conn_->Run("SELECT min(id), max(id) FROM many WHERE " + where, {}).rows.rows[0];
      EXPECT_LT(ids[0].ToLong(), ids[1].ToLong()) << where;
      return std::make_pair(ids[0].ToLong(), ids[1].ToLong());
    };
    const struct {
      const char* kind;
      std::pair<long, long> rows;
      const char* unseen;
    } kinds[] = {
        {"a date spelt otherwise", firstAndLast("dDate = '2026-5-1'"), "dDate = '2026-05-01'"},
        {"an amount's fifth decimal", firstAndLast("mAmount = 1.23456"), "mAmount = 1.23457"},
        {"a row stored as shown", firstAndLast("mAmount = 1.25 AND dDate = '2026-05-01'"), "dDate = '2026-5-1'"},
    };
    auto mine = OpenRs("select * from many");
    mine->SetSort("id DESC");
    for (const auto& k : kinds)
      other->Run("UPDATE many SET " + std::string(k.unseen) + " WHERE id = " + std::to_string(k.rows.first), {});
    auto at = [&](long id) {
      mine->MoveFirst();
      mine->Find("id = " + std::to_string(id));
      ASSERT_FALSE(mine->Eof()) << id;
    };
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.kind);
      at(k.rows.first);
      mine->GetField("cNote") = com::Variant("late");
      EXPECT_EQ(ErrorOf([&] { mine->Update(); }), kErrRecordChanged);
      EXPECT_EQ(ErrorOf([&] { mine->Delete(); }), kErrRecordChanged);
      at(k.rows.second);
      mine->GetField("cNote") = com::Variant("mine");
      EXPECT_EQ(ErrorOf([&] { mine->Update(); }), 0);
      mine->GetField("cNote") = com::Variant("again");
      EXPECT_EQ(ErrorOf([&] { mine->Update(); }), 0);
    }
    EXPECT_EQ(Count(*conn_, "many", "cNote = 'again'"), 3);
    EXPECT_EQ(Count(*conn_, "many", "cNote IS NOT NULL"), 3);
    EXPECT_EQ(Count(*conn_, "many"), 3000);
  }
}

// A written row is not read back when the layer can tell what the database stores: a row written
// holds what a fresh read of it gives (types, rounding, defaults, the identity), and the next
// write finds it current. Where the database changes a row on its own (a trigger, made by this
// connection, a temporary one or another connection's, even after the first write; a default
// that is no constant), the row is read back.
TEST_F(RecordsetTest, AWrittenRowHoldsWhatAFreshReadGives) {
  Ddl(*conn_,
      "CREATE TABLE w (id INTEGER PRIMARY KEY AUTOINCREMENT, cText nvarchar(20) COLLATE SQLSRV, iInt int, bBit bit,"
      " fFloat float, fReal real, mMoney money, nDec decimal(18,2), dDate datetime, xAny, cGuid uniqueidentifier,"
      " dflInt int DEFAULT 7, dflText nvarchar(10) DEFAULT ('d''x'), dflNeg int DEFAULT -2, dflZero nvarchar(5) DEFAULT 0,"
      " dflDate datetime DEFAULT '2099-12-31', dflNow datetime DEFAULT CURRENT_TIMESTAMP, dflNumText int DEFAULT '12',"
      " dflBit bit NOT NULL DEFAULT 0)");
  std::vector<TraceEvent> events;
  SetTrace([&](const TraceEvent& e) { events.push_back(e); });
  auto rereads = [&] {
    long n = 0;
    for (const auto& e : events) n += e.statement.rfind("SELECT", 0) == 0 && e.statement.find("_rowid_ = ?") != std::string::npos;
    events.clear();
    return n;
  };
  // Every field of the current row against a fresh read of it.
  auto expectFresh = [&](Recordset& rs) {
    auto fresh = OpenRs("select * from w where id = " + rs.Value("id").ToString(), adLockReadOnly);
    ASSERT_EQ(fresh->RecordCount(), 1);
    for (long i = 0; i < rs.FieldCount(); ++i) {
      std::string name = rs.GetField(i).Name();
      com::Variant mine = rs.GetField(i).Value(), read = fresh->GetField(name).Value();
      SCOPED_TRACE(name);
      EXPECT_EQ(mine.Type(), read.Type());
      if (!read.IsNull()) {
        EXPECT_EQ(mine, read);
      }
    }
    events.clear();
  };
  const struct {
    const char* field;
    com::Variant value;
  } writes[] = {
      {"cText", com::Variant("Bolt")},  {"cText", com::Variant(12)},          {"cText", com::Variant(2.5)},
      {"iInt", com::Variant(5)},        {"iInt", com::Variant("12")},         {"iInt", com::Variant(3.0)},
      {"bBit", com::Variant(true)},     {"fFloat", com::Variant(3)},          {"fFloat", com::Variant(-0.0)},
      {"fReal", com::Variant(2.25)},    {"mMoney", com::Variant(1.23456)},    {"mMoney", com::Variant(4.0)},
      {"nDec", com::Variant(3.456)},    {"dDate", com::Variant::FromDate(Serial("2026-04-30 08:15:00"))},
      {"dDate", com::Variant("2026-5-1")}, {"xAny", com::Variant(2.5)},       {"xAny", com::Variant("12")},
      {"cGuid", com::Variant(1.5)},     {"cGuid", com::Variant("abc")},       {"iInt", com::Variant::Null()},
  };
  auto rs = OpenRs("select * from w where 1 = 0");
  for (const auto& w : writes) {
    SCOPED_TRACE(std::string(w.field) + " = " + (w.value.IsNull() ? "Null" : w.value.ToString()));
    rs->AddNew();
    rs->GetField(w.field) = w.value;
    rs->Update();
    expectFresh(*rs);
    rs->GetField(w.field) = w.value;  // written again by an update
    rs->Update();
    expectFresh(*rs);
    rs->GetField("dflInt") = com::Variant(8);  // current for the next write
    rs->Update();
    expectFresh(*rs);
  }
  // The common writes are not read back: a new row whose left-out columns have constant defaults,
  // and updates (but for the first write by a text the connection had to compile).
  auto plain = OpenRs("select id, cText, iInt, mMoney, dDate, dflInt, dflText from w where 1 = 0");
  for (int i = 0; i < 4; ++i) {
    if (i == 1) events.clear();
    plain->AddNew();
    plain->GetField("cText") = com::Variant("n" + std::to_string(i));
    plain->GetField("mMoney") = com::Variant(i * 1.5);
    plain->Update();
    plain->GetField("iInt") = com::Variant(i);
    plain->Update();
  }
  EXPECT_EQ(rereads(), 0);
  EXPECT_EQ(plain->Value("dflText").ToString(), "d'x");
  EXPECT_EQ(plain->Value("dflInt").ToLong(), 7);

  // A trigger made after the first writes: its changes are seen after Update, by the same texts.
  auto expectTriggered = [&](Recordset& r, const char* note) {
    r.AddNew();
    r.GetField("cText") = com::Variant("t");
    r.GetField("mMoney") = com::Variant(1.5);
    r.Update();
    EXPECT_EQ(r.Value("iInt").ToString(), note);
    r.GetField("iInt") = com::Variant(0);
    r.Update();
    EXPECT_EQ(r.Value("dflInt").ToLong(), 70);
    expectFresh(r);
  };
  auto other = Open();
  const struct {
    const char* name;
    ConnectionPtr by;
    const char* create;
    const char* note;
  } triggers[] = {
      {"own", conn_, "CREATE TRIGGER", "41"},
      {"temporary", conn_, "CREATE TEMP TRIGGER", "42"},
      {"another connection's", other, "CREATE TRIGGER", "43"},
  };
  for (const auto& t : triggers) {
    SCOPED_TRACE(t.name);
    for (int i = 0; i < 2; ++i) {  // the table as this connection knows it before the trigger
      plain->AddNew();
      plain->GetField("cText") = com::Variant("before");
      plain->GetField("mMoney") = com::Variant(1.5);
      plain->Update();
      plain->GetField("iInt") = com::Variant(1);
      plain->Update();
    }
    t.by->Run(std::string(t.create) + " w_ins AFTER INSERT ON w BEGIN UPDATE w SET iInt = " + t.note +
                  " WHERE id = new.id; END",
              {});
    t.by->Run(std::string(t.create) + " w_upd AFTER UPDATE OF iInt ON w BEGIN UPDATE w SET dflInt = 70"
                  " WHERE id = new.id; END",
              {});
    expectTriggered(*plain, t.note);
    t.by->Run("DROP TRIGGER w_ins", {});
    t.by->Run("DROP TRIGGER w_upd", {});
  }
  // A default that is no constant is read back.
  events.clear();
  auto withNow = OpenRs("select id, cText, dflNow from w where 1 = 0");
  withNow->AddNew();
  withNow->GetField("cText") = com::Variant("now");
  withNow->Update();
  EXPECT_EQ(withNow->Value("dflNow").Type(), com::VarType::Date);
  EXPECT_EQ(rereads(), 1);
}

TEST_F(RecordsetTest, DuplicateKeyKeepsTheNewRowPending) {
  auto rs = OpenRs("part");
  rs->AddNew();
  rs->GetField("cCode") = com::Variant("a01 ");  // equal to "A01" under the collation
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), kErrDuplicateKey);
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  rs->GetField("cCode") = com::Variant("A09");
  rs->Update();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A09'"), 1);
  rs->MoveFirst();
  rs->GetField("cCode") = com::Variant("A02");
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), kErrDuplicateKey);
  rs->CancelUpdate();
}

// Rows written one after the other with the same fields run the first row's statement again: a
// later row still meets the fault plan, a duplicate key and another session's change as the first.
TEST_F(RecordsetTest, ALaterRowOfALoopIsCheckedAsTheFirst) {
  auto rs = OpenRs("select cCode, iQty from part order by id");
  auto next = [&](const char* code) {
    rs->GetField("cCode") = com::Variant(code);
    rs->GetField("iQty") = com::Variant(rs->Value("iQty").IsNull() ? 1 : rs->Value("iQty").ToLong() + 1);
  };
  next("X01");
  rs->Update();  // the statement's first run
  rs->MoveNext();
  next("X02");
  rs->Update();  // run again
  EXPECT_EQ(Count(*conn_, "part", "cCode in ('X01', 'X02')"), 2);
  // A planned fault on the statement as it runs again.
  rs->MoveNext();
  AddFault({"SET \"cCode\" = \\?", 1, kErrProvider, "planned"});
  next("X03");
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), kErrProvider);
  EXPECT_EQ(PendingFaults(), 0);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'X03'"), 0);
  rs->CancelUpdate();
  // A duplicate key keeps the edit pending; corrected, it is written.
  next("x01");
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), kErrDuplicateKey);
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  rs->GetField("cCode") = com::Variant("X03");
  rs->Update();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'X03' and iQty = 1"), 1);
  // Another session's change of the next row is refused, and its value kept.
  auto other = Open();
  other->Execute("update part set iQty = 50 where cCode = 'b02'");
  rs->MoveNext();
  next("X04");
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), kErrRecordChanged);
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'b02' and iQty = 50"), 1);
}

TEST_F(RecordsetTest, UpdateAgainstAHeldTransactionIsLocked) {
  auto rs = OpenRs("part");
  auto other = Open();
  other->BeginTrans();
  other->Execute("update part set iQty = 1 where cCode = 'C01'");
  rs->GetField("iQty") = com::Variant(2);
  long n = ErrorOf([&] { rs->Update(); });
  EXPECT_TRUE(n >= kErrRecordLocked && n <= kErrTableInUse) << n;
  rs->CancelUpdate();
  other->RollbackTrans();
  rs->GetField("iQty") = com::Variant(2);
  rs->Update();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'A01' and iQty = 2"), 1);
}

TEST_F(RecordsetTest, ExecuteAndBatchResultsAreReadOnly) {
  auto rs = std::make_shared<Recordset>();
  rs->Open("update part set iQty = 1 where cCode = 'A01'; select cCode from part where iQty = 1", conn_);
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_FALSE(rs->Updatable());
  EXPECT_EQ(ErrorOf([&] { rs->Open("part", conn_); }), kErrObjectOpen);
  auto closedConn = std::make_shared<Connection>();
  auto rs2 = std::make_shared<Recordset>();
  EXPECT_EQ(ErrorOf([&] { rs2->Open("part", closedConn); }), 3709);
}

// Texts that differ only by the literals of their WHERE clause share one prepared statement, and
// each still reads, writes and fails as its own text.
TEST_F(RecordsetTest, TextsDifferingByALiteralShareOneStatement) {
  auto statements = [&] {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(conn_->Handle(), nullptr); s; s = sqlite3_next_stmt(conn_->Handle(), s)) ++n;
    return n;
  };
  OpenRs("select cCode, cName from part where id = 1");
  const int before = statements();
  struct Case {
    const char* where;
    const char* codes;
  };
  const Case cases[] = {
      {"id = 2", "A02"},
      {"id = 3", "B01"},
      {"id = 0", ""},
      {"id = 000000005", "C01"},
  };
  for (const Case& c : cases) {
    auto rs = OpenRs(std::string("select cCode, cName from part where ") + c.where);
    EXPECT_EQ(Codes(*rs), c.codes) << c.where;
    EXPECT_TRUE(rs->Updatable()) << c.where;
  }
  EXPECT_EQ(statements(), before);

  // Literals that keep their meaning as parameters, and clauses left as written.
  const Case kept[] = {
      {"cCode = 'B02'", "b02"},  // the column's collation
      {"cName = 'O''Brien nut'", "A02"},
      {"iQty > -1 and cCode <> 'A01'", "A02,b02,C01"},
      {"iQty = '5'", "A01"},                       // a text against a number column
      {"cCode = '0' or id = 1234567890", ""},      // past 9 digits
      {"fPrice = 1.5", "A01"},                     // a number with a point
      {"cName like 'Bolt%'", "A01,C01"},
      {"id in (select id from part where iQty = 10)", "A02"},
      {"iQty >= 0 order by cName desc", "b02,A02,C01,A01"},
      {"dDate = '2026-01-20'", "A02"},
      {"cName <> '?' and id = 2 /* or id = ? */", "A02"},  // a "?" quoted or in a comment: no parameter
      {"[cName] <> 'it''s ?' -- ?", "A01,A02,B01,b02,C01"},
  };
  for (const Case& c : kept) {
    const std::string text = std::string("select cCode, cName from part where ") + c.where;
    EXPECT_EQ(Codes(*OpenRs(text)), c.codes) << c.where;
    EXPECT_EQ(Codes(*OpenRs(text, adLockReadOnly)), c.codes) << c.where;
  }
  // Read-only opens share theirs too.
  OpenRs("select cCode from part where id = 1", adLockReadOnly);
  const int readOnly = statements();
  for (const Case& c : cases) EXPECT_EQ(Codes(*OpenRs(std::string("select cCode from part where ") + c.where, adLockReadOnly)), c.codes);
  EXPECT_EQ(statements(), readOnly);

  // A write through a shared statement goes to its own row.
  auto rs = OpenRs("select cCode, iQty from part where cCode = 'B01'");
  rs->GetField("iQty") = com::Variant(9);
  rs->Update();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'B01' and iQty = 9"), 1);
  EXPECT_EQ(Count(*conn_, "part", "iQty = 9"), 1);

  // A fault plan and an error see the statement as written.
  AddFault({"\"id\" = 4\\)", 1, kErrProvider, "planned"});
  EXPECT_EQ(ErrorOf([&] { OpenRs("select cCode, cName from part where id = 4"); }), kErrProvider);
  EXPECT_EQ(PendingFaults(), 0);
  std::string message, sql;
  try {
    OpenRs("select cCode, cName from part where id = 1 and abs(-9223372036854775807 - 1) > 0");
  } catch (const com::Error& e) {
    message = e.Description();
    sql = e.Sql();
  }
  EXPECT_NE(message.find("overflow"), std::string::npos) << message;
  EXPECT_NE(sql.find("\"id\" = 1"), std::string::npos) << sql;
}

// Texts that differ only by whole numbers right after a comparison are translated once for all;
// each still reads as its own text, one whose translation a number's value changes is not shared,
// and a change of the schema has the texts translated afresh.
TEST_F(RecordsetTest, TextsDifferingByANumberAreTranslatedOnce) {
  auto values = [&](const std::string& text, const char* field, long lock) { return Codes(*OpenRs(text, lock), field); };
  struct Case {
    const char* text;
    const char* field;
    const char* expected;
  };
  const Case cases[] = {
      {"select cCode from part where iQty = 5", "cCode", "A01"},
      {"select cCode from part where iQty = 7", "cCode", "C01"},
      {"select cCode from part where iQty = 10", "cCode", "A02"},  // two digits: a key of its own
      {"select cCode from part where iQty = 000000010", "cCode", "A02"},
      {"select cCode from part where iQty = 07", "cCode", "C01"},
      {"select cCode from part where iQty = 0", "cCode", "b02"},
      {"select cCode from part where iQty>4 and iSmall<6", "cCode", "A01,A02"},
      {"select cCode from part where iQty>6 and iSmall<7", "cCode", "A02,C01"},
      {"select cCode from part where iQty >= 5 and iQty <> 7", "cCode", "A01,A02"},
      {"select cCode from part where cCode = 'A01' or iQty = 7", "cCode", "A01,C01"},
      {"select cCode from part where cCode = 'A02' or iQty = 7", "cCode", "A02,C01"},
      {"select cCode from part where bFlag = 1 and iTiny = 4", "cCode", "b02"},
      {"select cCode from part where bFlag = 0 and iTiny = 2", "cCode", "A02"},
      {"select cCode from part where dDate = 0 or id = 3", "cCode", "B01"},
      {"select cCode from part where id = 3 -- or id = 4", "cCode", "B01"},
      {"select cCode from part where id = 4 /* or id = 3 */", "cCode", "b02"},
      // The number in the select list is no parameter of the shape: these texts run as their own.
      {"select case when iQty = 5 then 'five' else 'other' end as k from part where id = 1", "k", "five"},
      {"select case when iQty = 6 then 'five' else 'other' end as k from part where id = 1", "k", "other"},
      {"select case when iQty = 5 then 'five' else 'other' end as k from part where id = 2", "k", "other"},
      {"select iQty + 1 as n from part where iQty = 5", "n", "6"},
      {"select iQty + 2 as n from part where iQty = 7", "n", "9"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      for (long lock : {adLockOptimistic, adLockReadOnly}) {
        EXPECT_EQ(values(c.text, c.field, lock), c.expected) << c.text << " round " << round << " lock " << lock;
      }
    }
  }

  // A text that names the database runs as its own, and the others keep theirs.
  const std::string self = conn_->CurrentDatabase();
  for (const char* id : {"1", "2", "1"})
    EXPECT_EQ(values("select cCode from " + self + "..part where id = " + id, "cCode", adLockOptimistic),
              std::string(id) == "1" ? "A01" : "A02");
  EXPECT_EQ(values("select cCode from part where iQty = 5", "cCode", adLockOptimistic), "A01");

  // A column whose type changes: a text column's values compare as numbers.
  Ddl(*conn_, "CREATE TABLE kind (c int)");
  conn_->Execute("insert into kind (c) values (2)");
  EXPECT_EQ(values("select c from kind where c = 2", "c", adLockOptimistic), "2");
  EXPECT_EQ(values("select c from kind where c = 3", "c", adLockOptimistic), "");
  Ddl(*conn_, "DROP TABLE kind");
  Ddl(*conn_, "CREATE TABLE kind (c varchar(10))");
  conn_->Execute("insert into kind (c) values ('02')");
  EXPECT_EQ(values("select c from kind where c = 2", "c", adLockOptimistic), "02");
  EXPECT_EQ(values("select c from kind where c = 3", "c", adLockOptimistic), "");
  conn_->Execute("update kind set c = '03'");
  EXPECT_EQ(values("select c from kind where c = 3", "c", adLockOptimistic), "03");

  // A write through a shared translation goes to its own row; an error names its own text.
  auto rs = OpenRs("select cCode, iQty from part where id = 3");
  rs->GetField("iQty") = com::Variant(8);
  rs->Update();
  EXPECT_EQ(Count(*conn_, "part", "cCode = 'B01' and iQty = 8"), 1);
  AddFault({"\"id\" = 2\\)", 1, kErrProvider, "planned"});
  EXPECT_EQ(ErrorOf([&] { OpenRs("select cCode, iQty from part where id = 2"); }), kErrProvider);
  EXPECT_EQ(PendingFaults(), 0);
}

TEST_F(RecordsetTest, OrderByColumnNumberSortsByTheSelectList) {
  struct Case {
    const char* text;
    const char* codes;
  };
  const Case cases[] = {
      {"select cCode, cName from part order by 2", "A01,C01,A02,b02,B01"},
      {"select cCode, cName from part order by 2 desc, 1", "B01,b02,A02,C01,A01"},
      {"select cCode, iQty from part where iQty is not null order by 2 DESC", "A02,C01,A01,b02"},
      {"select cCode, iQty from part where iQty is not null order by iQty + 1, 1", "b02,A01,C01,A02"},
      {"select cCode, cName from part order by (select 1), 2", "A01,C01,A02,b02,B01"},
      {"select top 2 cCode, cName from part where cName <> '2' order by 2", "A01,C01"},
  };
  for (const Case& c : cases) {
    auto rs = OpenRs(c.text);
    EXPECT_TRUE(rs->Updatable()) << c.text;
    EXPECT_EQ(Codes(*rs), c.codes) << c.text;
    EXPECT_EQ(Codes(*OpenRs(c.text, adLockReadOnly)), c.codes) << c.text;
  }
}

}  // namespace
}  // namespace db::testing
