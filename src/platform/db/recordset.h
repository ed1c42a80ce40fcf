// Client-side ADO-style recordsets. All rows are read when the recordset opens; navigation,
// Filter, Sort and Find work on that copy. A recordset opened on a bare table name or on a query of
// a single base table, with a lock type other than read-only, is updatable: Update and Delete write
// back at once by row id, with the values originally read in the WHERE clause, so a row changed by
// someone else since it was read fails with 3197 instead of being overwritten.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/result.h"

namespace db {

enum CursorTypeEnum : long { adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1,
                             adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum : long { adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2,
                           adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum EditModeEnum : long { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum SearchDirectionEnum : long { adSearchBackward = -1, adSearchForward = 1 };
enum PositionEnum : long { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

class Recordset;

// A field of the current row (a light handle; valid while its recordset is open).
class Field {
 public:
  Field(Recordset* rs, size_t index) : rs_(rs), index_(index) {}
  std::string Name() const;
  // The current row's value (the edit buffer while editing or adding). No current row: 3021.
  com::Variant Value() const;
  // The same when it is a text, seen where it is kept (valid until the row changes or the
  // recordset closes) instead of copied into a Variant; false for any other value, Null included.
  bool TextView(std::string_view& text) const;
  // The type of the current row's value, without a Variant made of it; `number` the number it
  // holds as Value() would (0 for a text or Null).
  com::VarType TypeAndNumber(double& number) const;
  // Both in one look: the type, with `text` as TextView sees a text and `number` as TypeAndNumber
  // gives it (a listing reading each cell, a text or not).
  com::VarType TypeTextAndNumber(std::string_view& text, double& number) const;
  // Assigns into the edit buffer (starts editing when not yet). The value is converted to the
  // field's type. Read-only recordset or computed field: 3251.
  void SetValue(const com::Variant& value);
  Field& operator=(const com::Variant& value) {
    SetValue(value);
    return *this;
  }
  int Type() const;           // ADO type code
  long DefinedSize() const;   // declared text length, byte size of numbers
  long ActualSize() const;    // characters of a text value, the byte size of a number, 0 for Null
  com::Variant OriginalValue() const;  // as read from the database
  const ColumnInfo& Info() const;

 private:
  // What the edit buffer gives instead of the row: an assigned value, or Null for a new row's field
  // not assigned; nullptr when the row's value stands.
  const com::Variant* Pending() const;
  Recordset* rs_;
  size_t index_;
};

class Fields {
 public:
  explicit Fields(Recordset* rs) : rs_(rs) {}
  long Count() const;
  Field Item(const std::string& name) const;
  Field Item(long index) const;
  Field operator()(const std::string& name) const { return Item(name); }
  Field operator()(long index) const { return Item(index); }

 private:
  Recordset* rs_;
};

// True when a recordset's source names a table ("CA_control", "dbo.[t]") rather than holding a
// statement.
bool IsBareName(const std::string& source);

class Recordset : public std::enable_shared_from_this<Recordset> {
 public:
  Recordset();
  ~Recordset();

  // A read-only recordset over rows already read (Connection::Execute uses it).
  static RecordsetPtr FromResult(ResultSet rows);
  // A read-only recordset over a result read into a row store, which it keeps as it is.
  static RecordsetPtr FromStore(std::vector<ColumnInfo> columns, std::shared_ptr<RowStore> values);

  // Opens on an SQL text (sent through the connection's T-SQL session), a bare table name (the
  // whole table) or, with options adCmdStoredProc, a procedure name. Connection closed: 3709.
  // Already open: 3705. Engine errors propagate with their numbers.
  void Open(const std::string& source, const ConnectionPtr& connection,
            long cursorType = adOpenForwardOnly, long lockType = adLockReadOnly, long options = -1);
  // Runs the source again (filter and sort kept, position on the first row).
  void Requery();
  // Discards a pending edit and closes. Closing a closed recordset is 3704.
  void Close();
  long State() const;

  bool Eof() const;  // past the last row (true on an empty recordset)
  bool Bof() const;  // before the first row (true on an empty recordset)
  long RecordCount() const;  // rows visible through the filter
  long AbsolutePosition() const;  // 1-based; adPosBOF/adPosEOF/adPosUnknown
  void SetAbsolutePosition(long position);

  db::Fields GetFields() { return db::Fields(this); }
  Field GetField(const std::string& name) { return FieldNamed(name); }  // 3265 when there is no such field
  Field GetField(long index);
  // The same under ADO's names: rs->Fields("cCode").Value(), rs->Fields().Count().
  db::Fields Fields() { return db::Fields(this); }
  Field Fields(const std::string& name) { return FieldNamed(name); }
  Field Fields(const char* name) { return FieldNamed(name); }
  Field Fields(long index) { return GetField(index); }
  Field Fields(int index) { return GetField(static_cast<long>(index)); }
  com::Variant Value(const std::string& name) { return GetField(name).Value(); }
  long FieldCount() const;
  const std::vector<ColumnInfo>& Columns() const;
  // For a reader of many fields: the store of the current row's values, its index there in `row`
  // and the store's column of field 0 in `offset`. Null while an edit or a new row is pending (its
  // values are then the edit buffer's, read through the fields). No current row: as a field read.
  const RowStore* CurrentRow(size_t& row, size_t& offset) const;

  // Moves. A pending edit is written first (as ADO does). MoveNext at EOF and MovePrevious at BOF
  // are 3021; MoveFirst/MoveLast on an empty recordset leave it at BOF and EOF.
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  void Move(long rows, const com::Variant& start = com::Variant());

  // A bookmark names a row for as long as the recordset (and its clones) lives.
  com::Variant Bookmark() const;
  void SetBookmark(const com::Variant& bookmark);

  // Filter: a condition as a WHERE clause over the fields ("a = 'x' and b > 5 or c like 'A*'",
  // dates as 'YYYY-MM-DD' or #...#; texts compare without regard to case or trailing blanks).
  // An empty text shows every row. The position goes to the first visible row.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& criteria);
  // Sort: "field [ASC|DESC], ..."; empty restores the read order.
  const std::string& Sort() const { return sort_; }
  void SetSort(const std::string& fields);

  // ADO Find: from the current row (or `start`), skipping `skip` rows, in `direction`; on no
  // match the position is EOF (forward) or BOF (backward).
  void Find(const std::string& criteria, long skip = 0, long direction = adSearchForward,
            const com::Variant& start = com::Variant());
  // DAO-style finds: a match becomes the current row and NoMatch() is false; otherwise NoMatch()
  // is true and the position does not change. Each returns !NoMatch().
  bool FindFirst(const std::string& criteria);
  bool FindNext(const std::string& criteria);
  bool FindLast(const std::string& criteria);
  bool FindPrevious(const std::string& criteria);
  bool NoMatch() const { return noMatch_; }

  // A second cursor over the same rows (edits through either are seen by both); no filter.
  RecordsetPtr Clone();

  bool Updatable() const;
  long EditMode() const { return editMode_; }
  // Edit: starts editing the current row (3021 without one; 3251 when read-only).
  void Edit();
  // AddNew: starts a new row (all fields Null until assigned; defaults fill in on Update).
  void AddNew();
  // Update: writes the pending edit or new row. Nothing pending: nothing happens. A duplicate key
  // is 3022 (the edit stays pending); a row changed or deleted by someone else since it was read
  // is 3197 (the edit is discarded, the other writer's row is kept).
  void Update();
  void CancelUpdate();
  // Deletes the current row in the database at once (3197 when it changed since it was read). The
  // deleted row stays current until the next move.
  void Delete(long affect = 1);
  com::Variant LastModified() const { return lastModified_ ? com::Variant(lastModified_) : com::Variant(); }

  const std::string& Source() const { return source_; }
  ConnectionPtr ActiveConnection() const { return connection_; }
  long CursorType() const { return cursorType_; }
  long LockType() const { return lockType_; }

 private:
  friend class Field;
  friend class db::Fields;
  struct Data;

  // The rows a cursor shows, in order: every row in read order (nothing kept per row) until a
  // filter, a sort or a delete makes a list of its own.
  class RowView {
   public:
    void ShowAll(size_t rows) {
      all_ = true;
      count_ = rows;
      list_ = {};
    }
    void Assign(std::vector<size_t> rows) {
      all_ = false;
      list_ = std::move(rows);
    }
    size_t size() const { return all_ ? count_ : list_.size(); }
    bool empty() const { return size() == 0; }
    size_t operator[](size_t i) const { return all_ ? i : list_[i]; }
    bool ShowsAll() const { return all_; }
    void push_back(size_t row);
    void erase(size_t at);
    void clear() { ShowAll(0); }

   private:
    void MakeList();
    bool all_ = true;
    size_t count_ = 0;
    std::vector<size_t> list_;
  };

  // Both inline, as they are asked for many times a row; the errors are raised out of line.
  void RequireOpen() const {
    if (!data_) RaiseClosed();
  }
  size_t CurrentIndex() const {  // into data rows; 3021 without a current row
    if (data_ && !onDeleted_ && pos_ >= 0 && pos_ < static_cast<long>(view_.size()))
      return view_[static_cast<size_t>(pos_)];
    return NoCurrentIndex();
  }
  [[noreturn]] static void RaiseClosed();
  // The error CurrentIndex raises: closed (3704), on a deleted row (3167), no current row (3021).
  [[noreturn]] size_t NoCurrentIndex() const;
  void RebuildView();
  void SortView(const std::vector<std::pair<size_t, bool>>& keys);  // column, descending
  // Sets the filter or the sort and rebuilds the view; a setting the view refuses is put back.
  void ReplaceViewSetting(std::string& setting, const std::string& value);
  void FlushEdit();
  // Starts editing the current row (3021 without one); the caller knows the recordset updatable.
  void BeginEdit();
  Field FieldNamed(std::string_view name);
  size_t ColumnIndex(std::string_view name) const;  // npos when missing
  bool Matches(const std::string& criteria, size_t rowIndex) const;
  long FindIn(const std::string& criteria, long from, long to, long step) const;
  void RereadRow(size_t rowIndex);
  // Writes: the base columns, a value as a column stores it, and a row read back into the row's
  // values and originals.
  const std::vector<size_t>& BaseColumns() const;
  // The value to bind for `value` into column `col`: `value` itself where the column stores it as
  // it is, else its stored form made in `out`.
  const com::Variant& StoreInto(size_t col, const com::Variant& value, com::Variant& out) const;
  void TakeRow(size_t rowIndex, const Connection::QueryResult& q);
  // "UPDATE … SET a = ?, …" (without its WHERE) or "INSERT INTO … (a, …) VALUES (?, …)" of the
  // changed fields.
  const std::string& WriteText(bool update);
  std::string QualifiedTable() const;
  std::string OriginalsClause(size_t rowIndex, std::vector<std::pair<std::string, com::Variant>>* binds) const;
  // " WHERE _rowid_ = ? AND <hash of the base columns> = ?", the hash by kRowHashAfterFunction
  // when `hashAfter`.
  std::string OriginalsCondition(bool hashAfter) const;
  // Whether the database's handling of rows written into the table is followed (see Update);
  // learns the table's facts when the connection does not know them.
  bool FollowWrites();

  std::shared_ptr<Data> data_;
  ConnectionPtr connection_;
  std::string source_;
  long options_ = -1;
  long cursorType_ = adOpenForwardOnly;
  long lockType_ = adLockReadOnly;
  RowView view_;
  std::vector<long> positions_;  // row -> its place in view_ (-1 when hidden); made on demand
  long pos_ = 0;
  bool onDeleted_ = false;
  std::string filter_;
  std::string sort_;
  long editMode_ = adEditNone;
  std::vector<com::Variant> buffer_;
  std::vector<char> changed_;  // by field: assigned since Edit or AddNew
  bool noMatch_ = false;
  long lastModified_ = 0;  // the row last written, from 1 (0: none yet)
};

}  // namespace db
