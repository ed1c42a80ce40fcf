// The configured pageable factory and the objects it makes: a paged view over the rows of a query,
// its pager and row enumerator, row objects and the visitor that totals rows. Registered under the
// ProgID "NorvCAPageSupport.DBPageFactory".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/moneyrange.h"
#include "platform/com/object.h"
#include "platform/xml/dom.h"

namespace ca {

inline constexpr const char* kPageFactoryProgId = "NorvCAPageSupport.DBPageFactory";

// A set of named text values in insertion order. Late-bound: SetValue(field, value),
// GetValue(field), Item(i from 0), Count, Accept(visitor), Exists(field).
class RowObject : public com::DispatchObject {
 public:
  RowObject();
  std::string ClassName() const override { return "RowObject"; }
  void SetValue(const std::string& field, const std::string& value);
  std::string GetValue(const std::string& field) const;  // "" when missing
  bool Exists(const std::string& field) const;
  long Count() const { return static_cast<long>(values_.size()); }
  std::string Item(long index) const;  // error 9 outside 0..Count-1
  const std::vector<std::pair<std::string, std::string>>& Values() const { return values_; }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};
using RowObjectPtr = std::shared_ptr<RowObject>;
RowObjectPtr AsRowObject(const com::Variant& value);

// Totals of the summable columns (colformat nodes with summable "1") of the rows it visits: the
// exact sum of the values as stored, written with at least the places of the column's format, so
// that a total shows by the same rule as its cells. Late-bound: Visit(row), SumRow, Reset.
class RowVisitor : public com::DispatchObject {
 public:
  RowVisitor(xml::Node funcNode, xml::Node formatDef, std::vector<std::string> fields);
  std::string ClassName() const override { return "RowVisitor"; }
  void Visit(const RowObject& row);
  RowObjectPtr SumRow() const;
  // Field names the visitor totals, in column order.
  const std::vector<std::string>& SumFields() const { return sumFields_; }

 private:
  std::vector<std::string> sumFields_;
  std::vector<int> decimals_;
  std::vector<com::Scaled> totals_;  // in units of 10^-kExactSumPlaces (common/numbercheck.h)
};

// Rows read once from a query; the pager shows them page by page.
struct PagedRows {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  // Set for an "autoreload" pageable: reads the query again (columns and rows).
  std::function<void(PagedRows&)> reload;
};

// Late-bound: PageRows, RecordCount, PageCount, SetPage(n), SetPageSize(n), RowEnumerator,
// CurrentPage, PageSize.
class Pager : public com::DispatchObject {
 public:
  explicit Pager(std::shared_ptr<PagedRows> rows, long pageSize = 20);
  std::string ClassName() const override { return "Pager"; }
  long RecordCount() const;
  long PageCount() const;  // at least 1
  long PageRows() const;
  void SetPage(long page);  // error 9 outside 1..PageCount
  void SetPageSize(long size);  // error 5 below 1; back to page 1
  // One page of every row, kept so when an auto-reload brings more or fewer rows.
  void SetUnpaged() {
    unpaged_ = true;
    SetPageSize(RecordCount());
  }
  com::ObjectPtr RowEnumerator() const;

 private:
  std::shared_ptr<PagedRows> rows_;
  long pageSize_;
  long page_ = 1;
  bool unpaged_ = false;
};

// Late-bound: Pager.
class Pageable : public com::DispatchObject {
 public:
  explicit Pageable(std::shared_ptr<PagedRows> rows);
  std::string ClassName() const override { return "Pageable"; }
  std::shared_ptr<Pager> GetPager() const { return pager_; }

 private:
  std::shared_ptr<Pager> pager_;
};

// Late-bound: CreatePageable(request), CreateVisitor(request), CreateRow(request), Init(globals),
// Terminate. CreatePageable reads "query" on "datasource" (a connection object), else on the
// "$gcn$" connection of the globals it was initialised with. "autoreload" 1: every page set reads
// the query again, so the pages show the rows as they are now (others' changes included);
// "unpageable" 1: one page holds every row. Both 0 (what the module passes): the rows are read once
// and shown 20 to a page.
class PageableFactory : public com::DispatchObject {
 public:
  PageableFactory();
  std::string ClassName() const override { return "PageableFactory"; }
  com::ObjectPtr CreatePageable(const com::Variant& request);
  com::ObjectPtr CreateVisitor(const com::Variant& request);
  RowObjectPtr CreateRow(const com::Variant& request);

 private:
  com::Variant globals_;
};

}  // namespace ca
