// A read-only cursor over rows that a suite service hands back (the rows a reference window
// picked, the voucher a ledger window saved). Positioned on its first row; field names compare
// without regard to case.
#pragma once

#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/db/result.h"

namespace iface {

class RowCursor : public com::Object {
 public:
  RowCursor() = default;
  explicit RowCursor(db::ResultSet rows) : rows_(std::move(rows)) {}
  std::string ClassName() const override { return "Recordset"; }

  bool EOF_() const { return pos_ >= static_cast<long>(rows_.rows.size()); }
  bool BOF() const { return rows_.rows.empty() || pos_ < 0; }
  long RecordCount() const { return static_cast<long>(rows_.rows.size()); }
  void MoveFirst() { pos_ = 0; }
  void MoveNext() { if (!EOF_()) ++pos_; }
  void MoveLast() { pos_ = rows_.rows.empty() ? 0 : RecordCount() - 1; }
  long FieldCount() const { return static_cast<long>(rows_.columns.size()); }
  std::string FieldName(long i) const { return rows_.columns.at(i).name; }
  bool HasField(const std::string& name) const { return Index(name) >= 0; }
  // The field of the current row; error 3265 for an unknown name, 3021 at EOF or BOF.
  com::Variant Field(const std::string& name) const;
  com::Variant FieldAt(long i) const;
  const db::ResultSet& Rows() const { return rows_; }

  // Late-bound: EOF, BOF, RecordCount, MoveFirst, MoveNext, MoveLast, Fields/Collect/default member
  // with a name, Close.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  long Index(const std::string& name) const;
  db::ResultSet rows_;
  long pos_ = 0;
};
using RowCursorPtr = std::shared_ptr<RowCursor>;

}  // namespace iface
