// Criteria of Filter and Find: a WHERE-clause condition over a recordset's fields, evaluated by
// SQLite on a private in-memory database with the fields bound as parameters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/result.h"

namespace db::internal {

class Criteria {
 public:
  // Compiles `criteria` against the field names. A syntax error is kErrProvider with its text.
  Criteria(const std::string& criteria, const std::vector<ColumnInfo>& columns);
  ~Criteria();
  Criteria(const Criteria&) = delete;
  Criteria& operator=(const Criteria&) = delete;
  // `field(i)` gives the row's value of field i.
  bool Matches(const std::function<com::Variant(size_t)>& field) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Orders two values as a Sort does: Null first, numbers and dates by value, texts by collation.
int CompareValues(const com::Variant& a, const com::Variant& b);

}  // namespace db::internal
