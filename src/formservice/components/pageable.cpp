/*
 * Reads a query's rows into memory as text, serves them page by page and adds up the configured
 * summable columns. PageableFactory runs the SQL and fills a PagedRows; the Pager and the
 * enumerators it makes share that one object, so a reload in SetPage changes what both see. The
 * enumerator turns a page's rows into RowObjects one at a time. A row's Accept passes it to a
 * RowVisitor, which gathers totals until SumRow renders them as another RowObject.
 */
#include "formservice/components/pageable.h"

#include <cmath>
#include <cstdlib>

#include "common/numbercheck.h"
#include "common/recordset.h"
#include "formservice/components/adoconnection.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

using V = com::Variant;

com::Variant Arg(std::vector<V>& a, size_t i) { return i < a.size() ? a[i] : V(); }

// An Empty Variant when `dict` holds no dictionary, so globals_ that were never set read as having
// no entry instead of raising.
com::Variant DictValue(const V& dict, const std::string& key) {
  auto d = dict.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(dict.Obj()) : nullptr;
  return d ? d->Get(V(key)) : V();
}

// Counts the characters after the last dot of a number pattern: "#,##0.00" has 8 characters with
// the dot at index 5, giving 8 - 5 - 1 = 2. No dot means 0.
int DecimalsOf(const std::string& format) {
  auto dot = format.rfind('.');
  return dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
}

// A stored decimal text ("1,234.50") in units of 10^-decimals, rounded half away from zero on its
// digits; a text that is no number counts nothing.
com::Scaled ToUnits(const std::string& raw, int decimals) {
  // Separators and blanks go first: "1,234.50" becomes "1234.50", which is 123450 units at 2
  // decimals.
  std::string text;
  for (char c : raw)
    if (c != ',' && c != ' ') text += c;
  com::Scaled units = 0;
  return com::ParseScaled(text, decimals, units) ? units : 0;
}

// Forward cursor over the row indexes from `first` up to but not including `last`. It starts
// before the first row, so MoveNext must answer true before Current can be read; at the end the
// current row is dropped and Current raises 91 again.
class RowEnumeratorObject : public com::DispatchObject {
 public:
  RowEnumeratorObject(std::shared_ptr<PagedRows> rows, long first, long last)
      : rows_(std::move(rows)), next_(first), last_(last) {
    Define("MoveNext", [this](com::CallKind, std::vector<V>&) {
      if (next_ >= last_) {
        current_.reset();
        return V(false);
      }
      // A new object per step, so a row the caller kept is not overwritten by the next MoveNext.
      // Of two columns with the same name the later value stays, since SetValue replaces.
      current_ = std::make_shared<RowObject>();
      const auto& row = rows_->rows[static_cast<size_t>(next_)];
      for (size_t c = 0; c < rows_->columns.size(); ++c) current_->SetValue(rows_->columns[c], row[c]);
      ++next_;
      return V(true);
    });
    Define("Current", [this](com::CallKind, std::vector<V>&) {
      if (!current_) com::Raise(91, "Object variable or With block variable not set", "RowEnumerator");
      return V(com::ObjectPtr(current_));
    });
  }
  std::string ClassName() const override { return "RowEnumerator"; }

 private:
  std::shared_ptr<PagedRows> rows_;
  long next_, last_;
  RowObjectPtr current_;
};

}  // namespace

// --- RowObject ---------------------------------------------------------------------------

RowObject::RowObject() {
  Define("SetValue", [this](com::CallKind, std::vector<V>& a) {
    V value = Arg(a, 1);
    SetValue(Arg(a, 0).ToString(), value.IsNull() || value.IsEmpty() ? "" : value.ToString());
    return V();
  });
  Define("GetValue", [this](com::CallKind, std::vector<V>& a) {
    return V(GetValue(Arg(a, 0).ToString()));
  });
  Define("Exists", [this](com::CallKind, std::vector<V>& a) {
    return V(Exists(Arg(a, 0).ToString()));
  });
  Define("Item", [this](com::CallKind, std::vector<V>& a) { return V(Item(Arg(a, 0).ToLong())); });
  Define("Count", [this](com::CallKind, std::vector<V>&) { return V(Count()); });
  Define("Accept", [this](com::CallKind, std::vector<V>& a) {
    V visitor = Arg(a, 0);
    // A RowVisitor is called directly; another object gets the row through its late-bound Visit.
    // shared_from_this needs the row to be owned by a shared_ptr, so rows must be created with
    // make_shared as they are here.
    auto v = visitor.IsObject() ? std::dynamic_pointer_cast<RowVisitor>(visitor.Obj()) : nullptr;
    if (v) {
      v->Visit(*this);
    } else {
      com::CallMethod(visitor, "Visit", {V(shared_from_this())});
    }
    return V();
  });
}

// Fields keep the order of their first insertion, and replacing a value leaves its position alone,
// so an index used with Item stays valid. Names compare case-sensitively.
void RowObject::SetValue(const std::string& field, const std::string& value) {
  for (auto& [name, text] : values_) {
    if (name == field) {
      text = value;
      return;
    }
  }
  values_.emplace_back(field, value);
}

// A missing field and an empty one both give ""; Exists tells them apart.
std::string RowObject::GetValue(const std::string& field) const {
  for (const auto& [name, text] : values_)
    if (name == field) return text;
  return "";
}

bool RowObject::Exists(const std::string& field) const {
  for (const auto& entry : values_)
    if (entry.first == field) return true;
  return false;
}

std::string RowObject::Item(long index) const {
  if (index < 0 || index >= Count()) com::Raise(9, "Subscript out of range", "RowObject");
  return values_[static_cast<size_t>(index)].second;
}

RowObjectPtr AsRowObject(const com::Variant& value) {
  if (!value.IsObject() || !value.Obj()) return nullptr;
  return std::dynamic_pointer_cast<RowObject>(value.Obj());
}

// --- RowVisitor --------------------------------------------------------------------------

RowVisitor::RowVisitor(xml::Node funcNode, xml::Node formatDef, std::vector<std::string> fields) {
  // sumFields_, decimals_ and totals_ grow together here and are read by the same index in Visit
  // and SumRow, so an entry must go into all three. Without a function node they stay empty and
  // SumRow gives a row with no fields.
  if (funcNode) {
    for (const auto& node : funcNode.SelectNodes("colformat/node")) {
      if (node.GetAttribute("summable") != "1") continue;
      std::string name = node.GetAttribute("name");
      // An empty list means no restriction: every summable column is totalled.
      if (!fields.empty()) {
        bool shown = false;
        for (const auto& f : fields) shown = shown || f == name;
        if (!shown) continue;
      }
      int decimals = 0;
      std::string format = node.GetAttribute("format");
      if (!format.empty() && formatDef) {
        // The decimals found here affect only how SumRow writes the total. When no definition has
        // the column's format type they stay 0; when several do, the last one wins.
        for (const auto& def : formatDef.ChildElements())
          if (def.GetAttribute("type") == format) decimals = DecimalsOf(def.GetAttribute("value"));
      }
      sumFields_.push_back(name);
      decimals_.push_back(decimals);
      totals_.push_back(0);
    }
  }
  Define("Visit", [this](com::CallKind, std::vector<V>& a) {
    auto row = AsRowObject(Arg(a, 0));
    if (row) Visit(*row);
    return V();
  });
  Define("SumRow", [this](com::CallKind, std::vector<V>&) { return V(com::ObjectPtr(SumRow())); });
  // SumRow leaves the totals standing, so a visitor used again without Reset goes on adding to the
  // earlier rows.
  Define("Reset", [this](com::CallKind, std::vector<V>&) {
    for (auto& t : totals_) t = 0;
    return V();
  });
}

// Values are added at kExactSumPlaces and not at the column's shown decimals, so fitting to the
// display happens once, on the total, and not on each row.
void RowVisitor::Visit(const RowObject& row) {
  for (size_t i = 0; i < sumFields_.size(); ++i) totals_[i] += ToUnits(row.GetValue(sumFields_[i]), kExactSumPlaces);
}

RowObjectPtr RowVisitor::SumRow() const {
  auto row = std::make_shared<RowObject>();
  for (size_t i = 0; i < sumFields_.size(); ++i)
    row->SetValue(sumFields_[i], com::ScaledText(totals_[i], kExactSumPlaces, decimals_[i]));
  return row;
}

// --- Pager, Pageable ---------------------------------------------------------------------

Pager::Pager(std::shared_ptr<PagedRows> rows, long pageSize)
    : rows_(std::move(rows)), pageSize_(pageSize < 1 ? 1 : pageSize) {
  Define("RecordCount", [this](com::CallKind, std::vector<V>&) { return V(RecordCount()); });
  Define("PageCount", [this](com::CallKind, std::vector<V>&) { return V(PageCount()); });
  Define("PageRows", [this](com::CallKind, std::vector<V>&) { return V(PageRows()); });
  Define("PageSize", [this](com::CallKind, std::vector<V>&) { return V(pageSize_); });
  Define("CurrentPage", [this](com::CallKind, std::vector<V>&) { return V(page_); });
  Define("SetPage", [this](com::CallKind, std::vector<V>& a) {
    SetPage(Arg(a, 0).ToLong());
    return V();
  });
  Define("SetPageSize", [this](com::CallKind, std::vector<V>& a) {
    SetPageSize(Arg(a, 0).ToLong());
    return V();
  });
  Define("RowEnumerator", [this](com::CallKind, std::vector<V>&) { return V(RowEnumerator()); });
}

long Pager::RecordCount() const { return static_cast<long>(rows_->rows.size()); }

// Rounds up: 25 rows at size 10 give (25 + 9) / 10 = 3. An empty result still counts as one page,
// which keeps SetPage(1) valid.
long Pager::PageCount() const {
  long n = RecordCount();
  return n == 0 ? 1 : (n + pageSize_ - 1) / pageSize_;
}

// With 25 rows at size 10, page 3 starts at index 20 and has 5 rows left. The answer is 0 when the
// page lies past the end, as it can after a reload that found fewer rows.
long Pager::PageRows() const {
  long first = (page_ - 1) * pageSize_;
  long left = RecordCount() - first;
  return left <= 0 ? 0 : (left < pageSize_ ? left : pageSize_);
}

void Pager::SetPage(long page) {
  // The reload comes before the range check, so `page` is judged against the fresh row count. An
  // unpaged pager also takes the new count as its size, keeping all rows on page 1. On error 9
  // page_ is unchanged, but the rows are already the new ones.
  if (rows_->reload) {
    rows_->reload(*rows_);
    if (unpaged_) pageSize_ = RecordCount() < 1 ? 1 : RecordCount();
  }
  if (page < 1 || page > PageCount()) com::Raise(9, "Subscript out of range", "Pager");
  page_ = page;
}

void Pager::SetPageSize(long size) {
  if (size < 1) size = 1;  // a size taken from an empty result still shows one (empty) page
  pageSize_ = size;
  // The old page number could lie beyond the page count under the new size.
  page_ = 1;
}

com::ObjectPtr Pager::RowEnumerator() const {
  // The bounds are fixed at this call; a later SetPage does not move an enumerator already handed
  // out.
  long first = (page_ - 1) * pageSize_;
  return std::make_shared<RowEnumeratorObject>(rows_, first, first + PageRows());
}

Pageable::Pageable(std::shared_ptr<PagedRows> rows) : pager_(std::make_shared<Pager>(rows)) {
  // Each call hands out the same pager, so callers share its current page and size.
  Define("Pager", [this](com::CallKind, std::vector<V>&) { return V(com::ObjectPtr(pager_)); });
}

// --- PageableFactory ---------------------------------------------------------------------

PageableFactory::PageableFactory() {
  Define("Init", [this](com::CallKind, std::vector<V>& a) {
    globals_ = Arg(a, 0);
    return V();
  });
  Define("Terminate", [this](com::CallKind, std::vector<V>&) {
    globals_ = V();
    return V();
  });
  Define("CreatePageable", [this](com::CallKind, std::vector<V>& a) {
    return V(CreatePageable(Arg(a, 0)));
  });
  Define("CreateVisitor", [this](com::CallKind, std::vector<V>& a) {
    return V(CreateVisitor(Arg(a, 0)));
  });
  Define("CreateRow", [this](com::CallKind, std::vector<V>& a) {
    return V(com::ObjectPtr(CreateRow(Arg(a, 0))));
  });
}

com::ObjectPtr PageableFactory::CreatePageable(const com::Variant& request) {
  std::string sql = DictValue(request, "query").ToString();
  // The request's own connection goes first, then the global one; with neither, error 3709 is
  // raised before any SQL runs.
  db::ConnectionPtr conn = AsConnection(DictValue(request, "datasource"));
  if (!conn) conn = AsConnection(DictValue(globals_, "$gcn$"));
  if (!conn) com::Raise(3709, "The connection cannot be used to perform this operation.", "PageableFactory");
  // `sql` and `conn` are captured by value because the reader may be kept as `reload` and run
  // after this method has returned. It clears first, since a reload fills the same PagedRows
  // again.
  auto read = [sql, conn](PagedRows& into) {
    into.columns.clear();
    into.rows.clear();
    auto rs = std::make_shared<db::Recordset>();
    rs->Open(sql, conn, 3, 1);
    for (long c = 0; c < rs->FieldCount(); ++c) into.columns.push_back(rs->GetField(c).Name());
    while (!rs->Eof()) {
      std::vector<std::string> row;
      for (long c = 0; c < rs->FieldCount(); ++c) {
        V v = rs->GetField(c).Value();
        row.push_back(v.IsNull() || v.IsEmpty() ? "" : v.ToString());
      }
      into.rows.push_back(std::move(row));
      rs->MoveNext();
    }
    rs->Close();
  };
  auto rows = std::make_shared<PagedRows>();
  read(*rows);
  auto flag = [&](const char* key) {
    V v = DictValue(request, key);
    return !v.IsEmpty() && !v.IsNull() && v.ToLong() != 0;
  };
  // Set after the first read, so creation runs the query once; from then on each SetPage runs it
  // again.
  if (flag("autoreload")) rows->reload = read;
  auto pageable = std::make_shared<Pageable>(rows);
  if (flag("unpageable")) pageable->GetPager()->SetUnpaged();
  return pageable;
}

com::ObjectPtr PageableFactory::CreateVisitor(const com::Variant& request) {
  xml::Node funcNode = xml::FromVariant(DictValue(request, "funcnode"));
  xml::Node format = xml::FromVariant(DictValue(request, "format"));
  std::vector<std::string> fields;
  V colset = DictValue(request, "colset");
  auto set = colset.IsObject() ? std::dynamic_pointer_cast<iface::ColumnSet>(colset.Obj()) : nullptr;
  // With a column set, only columns the user can see (visible, enabled, wider than 0) are
  // totalled; without one, all summable columns are.
  if (set) {
    for (const auto& info : set->Columns)
      if (info && info->Visible && info->Enabled && info->Width > 0) fields.push_back(info->Field);
    if (fields.empty()) fields.push_back("");  // a column set showing nothing totals nothing
  }
  return std::make_shared<RowVisitor>(funcNode, format, fields);
}

RowObjectPtr PageableFactory::CreateRow(const com::Variant&) { return std::make_shared<RowObject>(); }

}  // namespace ca
