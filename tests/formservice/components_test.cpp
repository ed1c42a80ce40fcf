#include <gtest/gtest.h>

#include "core/registry.h"
#include "fixture.h"
#include "formservice/components/adoconnection.h"
#include "formservice/components/pageable.h"
#include "platform/com/error.h"

namespace {

using com::Variant;

class Pages : public fstest::Demo {};

TEST_F(Pages, PagesRealQueryResults) {
  ca::ResetRegistry();  // the module's ProgIDs
  com::ObjectPtr factory = com::CreateObject(ca::kPageFactoryProgId);
  auto request = com::NewDictionary();
  request->Set(Variant("query"), Variant("select iperiod, bflag_ca from gl_mend order by iperiod"));
  request->Set(Variant("datasource"), ca::WrapConnection(ca::G().gSuiteDb->AdoConnection()));
  request->Set(Variant("autoreload"), Variant(0));
  request->Set(Variant("unpageable"), Variant(0));
  Variant pageable = com::CallMethod(Variant(factory), "CreatePageable", {Variant(com::ObjectPtr(request))});
  Variant pager = com::GetProperty(pageable, "Pager");
  EXPECT_EQ(com::GetProperty(pager, "RecordCount").ToLong(), 12);
  com::CallMethod(pager, "SetPageSize", {Variant(5)});
  EXPECT_EQ(com::GetProperty(pager, "PageCount").ToLong(), 3);
  com::CallMethod(pager, "SetPage", {Variant(3)});
  EXPECT_EQ(com::GetProperty(pager, "PageRows").ToLong(), 2);
  Variant rows = com::GetProperty(pager, "RowEnumerator");
  std::vector<std::string> periods;
  while (com::CallMethod(rows, "MoveNext").ToBool()) {
    Variant row = com::GetProperty(rows, "Current");
    periods.push_back(com::CallMethod(row, "GetValue", {Variant("iperiod")}).ToString());
    EXPECT_EQ(com::GetProperty(row, "Count").ToLong(), 2);
  }
  EXPECT_EQ(periods, (std::vector<std::string>{"11", "12"}));
  EXPECT_THROW(com::CallMethod(pager, "SetPage", {Variant(4)}), com::Error);
  com::CallMethod(pager, "SetPageSize", {com::GetProperty(pager, "RecordCount")});
  EXPECT_EQ(com::GetProperty(pager, "PageCount").ToLong(), 1);
}

TEST(RowVisitorTotals, ExactDecimalsOfSummableColumnsOnly) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(
      "<c><formatdef><node type='currencyformat' value='#,##0.00'/></formatdef>"
      "<f><colformat><node name='A.m' format='currencyformat' summable='1'/>"
      "<node name='A.q' summable='0'/><node name='A.h' summable='1'/></colformat></f></c>"));
  xml::Node root = doc.DocumentElement();
  ca::RowVisitor visitor(root.SelectSingleNode("f"), root.SelectSingleNode("formatdef"),
                         {"A.m", "A.q"});
  for (const char* m : {"0.1", "0.2", "0.105", "-0.3"}) {
    ca::RowObject row;
    row.SetValue("A.m", m);
    row.SetValue("A.q", "5");
    visitor.Visit(row);
  }
  auto sum = visitor.SumRow();
  EXPECT_EQ(sum->GetValue("A.m"), "0.11");  // 0.1+0.2+0.11-0.3, no binary residue
  EXPECT_FALSE(sum->Exists("A.q"));
  EXPECT_FALSE(sum->Exists("A.h"));  // not shown in the column set
}

}  // namespace
