// A read-only cursor over rows that a suite service hands back (the rows a reference window
// picked, the voucher a ledger window saved). Positioned on its first row; field names compare
// without regard to case.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/db/result.h"

namespace iface {

class RowCursor : public com::Object {
 public:
  // The row at a position, read when the cursor first stands on it.
  using Fetch = std::function<std::vector<com::Variant>(long)>;

  RowCursor() = default;
  explicit RowCursor(db::ResultSet rows) : rows_(std::move(rows)), count_(static_cast<long>(rows_.rows.size())) {}
  // `count` rows of `columns`, each read by `fetch` when reached and only the current one held:
  // for a voucher of many rows, whose handler mostly reads the first.
  RowCursor(std::vector<db::ColumnInfo> columns, long count, Fetch fetch)
      : count_(count), fetch_(std::move(fetch)) {
    rows_.columns = std::move(columns);
  }
  std::string ClassName() const override { return "Recordset"; }

  bool EOF_() const { return pos_ >= count_; }
  bool BOF() const { return count_ == 0 || pos_ < 0; }
  long RecordCount() const { return count_; }
  void MoveFirst() { pos_ = 0; }
  void MoveNext() { if (!EOF_()) ++pos_; }
  void MoveLast() { pos_ = count_ == 0 ? 0 : count_ - 1; }
  long FieldCount() const { return static_cast<long>(rows_.columns.size()); }
  std::string FieldName(long i) const { return rows_.columns.at(i).name; }
  bool HasField(const std::string& name) const { return Index(name) >= 0; }
  // The field of the current row; error 3265 for an unknown name, 3021 at EOF or BOF.
  com::Variant Field(const std::string& name) const;
  com::Variant FieldAt(long i) const;
  // The rows held (a fetching cursor holds none).
  const db::ResultSet& Rows() const { return rows_; }

  // Late-bound: EOF, BOF, RecordCount, MoveFirst, MoveNext, MoveLast, Fields/Collect/default member
  // with a name, Close.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  long Index(const std::string& name) const;
  db::ResultSet rows_;
  long count_ = 0;
  long pos_ = 0;
  Fetch fetch_;
  mutable long fetchedAt_ = -1;  // the position of `fetched_`
  mutable std::vector<com::Variant> fetched_;
};
using RowCursorPtr = std::shared_ptr<RowCursor>;

}  // namespace iface
