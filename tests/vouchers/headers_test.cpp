// The grid headers of the voucher line form: each layout's captions, widths, editing properties,
// fixed columns and alignment, SGD1's switch between its two layouts, and SetAlign.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fixture.h"
#include "vouchers/lines/frmvofin.h"

namespace vouchers_test {
namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

class Headers : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    form_ = std::make_shared<ca::frmvofin>();
  }

  // The header as the builder left it, in the notation of the layout tables below.
  struct Shown {
    std::string captions, widths, props, alignment, centred;
    int fixed;
  };
  static Shown Read(ui::SuperGrid& g, const std::vector<long>& checkedWidths) {
    Shown s{"", "", "", "", "", g.FixedCols()};
    for (int c = 0; c < g.Cols(); ++c) {
      const std::string sep = c ? "|" : "";
      s.captions += sep + g.TextMatrix(0, c);
      long want = c < static_cast<int>(checkedWidths.size()) ? checkedWidths[c] : -1;
      s.widths += sep + (want == -1 ? "-" : std::to_string(g.ColWidth(c)));
      s.props += sep + std::to_string(g.ColMaxLength(c)) + "," + std::to_string(g.ColRefType(c)) + "," +
                 std::to_string(g.ColDataType(c)) + "," + std::to_string(g.ColDecimals(c));
      s.alignment += sep + std::to_string(g.ColAlignment(c));
      g.SetRow(0);
      g.SetCol(c);
      // Header cells centred on their own (in a column that is not centred).
      if (g.CellAlignment() == 4 && g.ColAlignment(c) != 4) s.centred += (s.centred.empty() ? "" : ",") + std::to_string(c);
    }
    return s;
  }

  std::shared_ptr<ca::frmvofin> form_;
};

// Columns' properties as "length,reftype,datatype,decimals"; M stands for the money column: an
// amount is never cut by the cell (the check refuses it) and is shown as the cell holds it.
std::string Props(const std::string& layout) {
  const std::string money = "0,0,4,-1";
  std::string out;
  for (const auto& p : Split(layout, '|')) {
    const std::string v = p == "M" ? money : p == "d" ? "20,0,1,0" : p == "D" ? "30,0,1,0" : p == "a" ? "20,1,1,0"
                        : p == "s" ? "30,1,1,0" : "0,0,1,0";
    out += (out.empty() ? "" : "|") + v;
  }
  return out;
}

std::vector<long> Widths(const std::string& layout) {
  std::vector<long> out;
  for (const auto& w : Split(layout, '|')) out.push_back(w == "-" ? -1 : std::stol(w));
  return out;
}

TEST_F(Headers, EachGridsLayout) {
  struct Case {
    const char* grid;
    std::function<void(ca::frmvofin&)> build;
    const char* captions;
    const char* widths;     // "-": the grid's own width
    const char* props;      // . plain, d/D descriptive 20/30, a account, s summary, M money
    const char* alignment;  // per column: 1 left, 4 centred, 7 right
    const char* centred;    // header cells centred in columns that are not
    int fixed;
  } cases[] = {
      {"SGD1", [](ca::frmvofin& f) { f.SetupSGD1Header(true); },
       "ID|收发类别|订单类型|订单号|订单行号|产品编码|产品名称|规格|金额|借方|贷方|摘要|借方部门|贷方部门|业务部门|业务号",
       "0|1200|1200|1200|-|-|1500|1500|-|1200|1200|1200|1200|1200|1400|0", ".|.|.|.|.|d|D|.|M|a|a|s|.|.|.|.",
       "1|1|1|1|1|1|1|1|7|1|1|1|1|1|1|1", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", 7},
      {"SGD1", [](ca::frmvofin& f) { f.SetupSGD1Header(false); }, "工序编码|工序名称|金额|借方|贷方|摘要|借方部门|贷方部门|业务号",
       "1600|1600|1600|800|800|2000|1200|1200|0", ".|D|M|a|a|s|.|.|.", "1|1|7|1|1|1|1|1|1", "0,1,2,3,4,5,6,7,8", 2},
      {"SGD2", [](ca::frmvofin& f) { f.SetupSGD2Header(); },
       "ID|收发类别|订单类型|订单号|订单行号|产品编码|产品名称|规格|金额|借方|贷方|摘要|借方部门|贷方部门|业务部门|业务号",
       "0|1200|1200|1200|-|-|1500|1500|-|1200|1200|1200|1200|1200|2000|0", ".|.|.|.|.|d|D|.|M|a|a|s|.|.|.|.",
       "1|1|1|1|1|1|1|1|7|1|1|1|1|1|1|1", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", 8},
      {"SGD4", [](ca::frmvofin& f) { f.SetupSGD4Header(); },
       "ID|标准成本版本|订单类型|订单号|订单行号|产品编码|产品名称|规格|金额|借方|贷方|摘要|借方部门|贷方部门|业务号",
       "0|1200|1200|1200|-|1500|1500|-|1200|1200|1200|2000|1200|1200|0", ".|.|.|.|.|d|D|.|M|a|a|s|.|.|.",
       "1|1|1|1|1|1|1|1|7|1|1|1|1|1|1", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14", 7},
      {"SGD5", [](ca::frmvofin& f) { f.SetupSGD5Header(); },
       "ID|标准成本版本|订单类型|订单号|订单行号|产品编码|产品名称|规格|金额|借方|贷方|摘要|借方部门|贷方部门|业务号",
       "0|1200|1200|1200|-|1500|1500|-|1200|1200|1200|2000|1200|1200|0", ".|.|.|.|.|d|D|.|M|a|a|s|.|.|.",
       "1|1|1|1|1|1|1|1|7|1|1|1|1|1|1", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14", 7},
      // Its own alignment: only the amount, name and summary columns; the format string centres
      // the others.
      {"GridOmCost", [](ca::frmvofin& f) { f.SetupGridOmCostHeader(); },
       "ID|标准成本版本|单据类型|单据号|订单行号|产品编码|产品名称|规格|金额|借方|贷方|摘要|借方部门|贷方部门|业务号",
       "0|0|1200|1200|-|1500|1500|-|1200|1200|1200|2000|1200|1200|0", ".|.|.|.|.|d|D|.|M|a|a|s|.|.|.",
       "-|4|4|4|4|4|1|4|7|4|4|1|4|4|4", "6,8,11", 7},
      {"SGD7", [](ca::frmvofin& f) { f.SetupSGD7Header(); },
       "ID|收发类别|单据号|单据行号|产品编码|产品名称|规格|金额|借方|贷方|摘要|借方部门|贷方部门|类型|业务号",
       "0|1400|1400|1400|1500|1500|-|1200|1200|1200|2000|1200|1200|0|0", ".|.|.|d|D|.|.|M|a|a|s|.|.|.|.",
       "1|1|1|1|1|1|1|7|1|1|1|1|1|1|1", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14", 7},
      {"SGD8", [](ca::frmvofin& f) { f.SetupSGD8Header(); },
       "ID|订单类型|订单号|订单行号|产品编码|产品名称|规格型号|金额|借方|贷方|摘要|借方部门|贷方部门|业务号",
       "0|1200|1200|1200|-|-|-|1200|1200|1200|2000|1200|1200|0", ".|d|D|.|.|.|.|M|a|a|s|.|.|.", "1|1|1|1|1|1|1|7|1|1|1|1|1|1",
       "0,1,2,3,4,5,6,7,8,9,10,11,12,13", 0},
      {"JZCHGrid", [](ca::frmvofin& f) { f.SetupJZCHGridHeader(); },
       "ID|产品编码|产品名称|规格型号|金额|借方|贷方|摘要|借方部门|贷方部门|业务号", "0|1200|1200|1200|1200|1200|1200|2000|1200|1200|0",
       ".|.|.|.|M|a|a|s|.|.|.", "-|1|4|4|4|4|4|1|4|4|4", "7", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + c.captions);
    form_ = std::make_shared<ca::frmvofin>();
    c.build(*form_);
    auto& g = dynamic_cast<ui::SuperGrid&>(*form_->Find(c.grid));
    Shown s = Read(g, Widths(c.widths));
    EXPECT_EQ(s.captions, c.captions);
    EXPECT_EQ(s.widths, c.widths);
    EXPECT_EQ(s.props, Props(c.props));
    // Column 0's alignment of the two grids SetAlign leaves alone is the grid's own.
    std::string alignment = s.alignment;
    if (c.alignment[0] == '-') alignment = "-" + alignment.substr(alignment.find('|'));
    EXPECT_EQ(alignment, c.alignment);
    EXPECT_EQ(s.centred, c.centred);
    EXPECT_EQ(s.fixed, c.fixed);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.LayoutOption(), 1);
    // Held lines' grey and the total row's colour are read-only colours.
    g.SetRows(2);
    g.SetCellBackColor(1, 1, 0xE8E8E8);
    EXPECT_FALSE(g.CellEditable(1, 1));
  }
}

TEST_F(Headers, SGD1SwitchesBetweenItsLayouts) {
  form_->SetupSGD1Header(true);
  form_->SetupSGD1Header(false);
  EXPECT_EQ(form_->SGD1.Cols(), 9);
  EXPECT_EQ(form_->SGD1.FixedCols(), 2);
  EXPECT_EQ(form_->SGD1.ColAlignment(2), 7);
  form_->SetupSGD1Header(true);
  EXPECT_EQ(form_->SGD1.Cols(), 16);
  EXPECT_EQ(form_->SGD1.FixedCols(), 7);
  EXPECT_EQ(form_->SGD1.TextMatrix(0, 14), "业务部门");
  EXPECT_EQ(form_->SGD1.ColAlignment(2), 1);
  EXPECT_EQ(form_->SGD1.ColAlignment(8), 7);
}

TEST_F(Headers, SetAlignByGrid) {
  struct Case {
    const char* grid;
    int cols;
    int right;  // -1: the grid is left as it is
  } cases[] = {{"SGD1", 16, 8}, {"SGD1", 9, 2}, {"SGD2", 16, 8}, {"SGD4", 15, 8},     {"SGD5", 15, 8},
               {"SGD7", 15, 7}, {"SGD8", 14, 7}, {"JZCHGrid", 11, -1}, {"GridOmCost", 15, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::to_string(c.cols));
    auto& g = dynamic_cast<ui::SuperGrid&>(*form_->Find(c.grid));
    g.SetCols(c.cols);
    g.SetRows(1);
    for (int col = 0; col < c.cols; ++col) g.SetColAlignment(col, 9);
    g.SetRow(0);
    // Reached by name as the builders' callers do.
    std::vector<com::Variant> args{com::Variant(std::string(c.grid))};
    form_->Invoke("SetAlign", com::CallKind::Method, args);
    for (int col = 0; col < c.cols; ++col) {
      int want = c.right < 0 ? 9 : col == c.right ? 7 : 1;
      EXPECT_EQ(g.ColAlignment(col), want) << col;
    }
  }
}

}  // namespace
}  // namespace vouchers_test
