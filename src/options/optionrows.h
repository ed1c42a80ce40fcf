// The options table as one recordset over the whole table, its rows found by criteria: the way
// the options dialog reads and rewrites the module's own options.
#pragma once

#include <string>

#include "common/recordset.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

// The options table as one recordset, found by criteria as the loader reads it.
class OptionRows {
 public:
  OptionRows() : rs_(CurrentSuiteDb().Query("AccInformation")) {}
  ~OptionRows() { com::Try([&] { rs_->Close(); }); }
  // A failed search counts as a missing row.
  bool ByName(const std::string& name) { return Find("csysid='CA' and cname=" + SqlQuote(name)); }
  bool ById(const std::string& id) { return Find("csysid='CA' and cid=" + SqlQuote(id)); }
  bool ByCaption(const std::string& caption) { return Find("csysid='CA' and ccaption=" + SqlQuote(caption)); }
  // The found row's value; null when the last find failed.
  com::Variant Value() { return found_ ? rs_->Fields("cValue").Value() : com::Variant::Null(); }
  std::string Text() {
    com::Variant v = Value();
    return v.IsNull() ? std::string() : v.ToString();
  }
  void Rewrite(const std::string& value) {
    if (!found_) return;
    rs_->Edit();
    rs_->Fields("cValue").SetValue(com::Variant(value));
    rs_->Update();
  }
  void Add(const std::string& id, const std::string& name, const std::string& caption, const std::string& type,
           const std::string& value) {
    rs_->AddNew();
    rs_->Fields("csysid").SetValue(com::Variant("CA"));
    rs_->Fields("cID").SetValue(com::Variant(id));
    rs_->Fields("cName").SetValue(com::Variant(name));
    rs_->Fields("cCaption").SetValue(com::Variant(caption));
    rs_->Fields("cType").SetValue(com::Variant(type));
    rs_->Fields("cValue").SetValue(com::Variant(value));
    rs_->Update();
  }
  bool Found() const { return found_; }

 private:
  bool Find(const std::string& criteria) {
    found_ = false;
    com::Try([&] { found_ = rs_->FindFirst(criteria) && !rs_->NoMatch(); });
    return found_;
  }
  db::SuiteRecordsetPtr rs_;
  bool found_ = false;
};

}  // namespace ca
