/*
 * Exercises the helpers that find, style, lay out and read the controls of a form. Each test
 * builds a small form holding the controls a helper looks for, calls the helper and reads the
 * properties back. The fixture puts a fake login and text service into the module's globals before
 * each test. Afterwards it resets both the globals and the registry, because one test installs its
 * own service hooks there.
 */
#include <gtest/gtest.h>

#include "common/formhelpers.h"
#include "common/rowdata.h"
#include "core/registry.h"
#include "fakes.h"
#include "interfaces/services.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

using com::Variant;

namespace {

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the fakes are installed, so that it cannot undo them.
    ca::ResetGlobals();
    texts = std::make_shared<catest::FakeTexts>();
    login = std::make_shared<catest::FakeLogin>();
    ca::G().gTextService = texts;
    ca::G().gLogin = login;
  }
  void TearDown() override {
    ca::ResetGlobals();
    ca::ResetRegistry();
  }
  std::shared_ptr<catest::FakeTexts> texts;
  std::shared_ptr<catest::FakeLogin> login;
};

struct ToolbarForm : ui::Form {
  ToolbarForm() : ui::Form("frmT") {}
  ui::Toolbar tb{this, "Toolbar1"};
  ui::SuiteToolbar suite{this, "KITOToolbar1"};
};

struct PlainForm : ui::Form {
  PlainForm() : ui::Form("frmP") {}
  ui::Toolbar tb{this, "Toolbar1"};
  ui::Label lbl{this, "Label1"};
};

TEST_F(FormsTest, FindControlByType) {
  ToolbarForm f;
  // Kept in a variable because the helper writes the upper-case form back into it.
  std::string name = "kitotoolbar";
  EXPECT_EQ(ca::FindControlByType(f, name), &f.suite);
  EXPECT_EQ(name, "KITOTOOLBAR");
  EXPECT_EQ(ca::FindControlByType(f, "TOOLBAR"), &f.tb);
  PlainForm p;
  EXPECT_EQ(ca::FindControlByType(p, "kitotoolbar"), nullptr);
}

TEST_F(FormsTest, BindPortalToolbar) {
  ToolbarForm f;
  f.tb.Move(10, 20, 3000, 400);
  f.tb.AddButton(-1, "add", "Add");
  // The suite toolbar takes over the form toolbar's exact rectangle, and the form toolbar is
  // hidden.
  ca::BindPortalToolbar(f, true);
  EXPECT_EQ(f.suite.BoundToolbar(), &f.tb);
  EXPECT_EQ(f.suite.DisplayStyle(), 2);
  EXPECT_FALSE(f.tb.Visible());
  EXPECT_EQ(f.suite.Left(), 10);
  EXPECT_EQ(f.suite.Top(), 20);
  EXPECT_EQ(f.suite.Width(), 3000);
  EXPECT_EQ(f.suite.Height(), 400);
  ASSERT_EQ(f.suite.Entries().size(), 1u);  // RefreshVisible ran

  PlainForm p;  // no suite toolbar: the form toolbar is hidden, nothing fails
  long left = p.tb.Left();
  ca::BindPortalToolbar(p, true);
  EXPECT_FALSE(p.tb.Visible());
  EXPECT_EQ(p.tb.Left(), left);
}

TEST_F(FormsTest, BindPortalToolbarEx) {
  ToolbarForm f;
  f.tb.Move(10, 20, 3000, 400);
  // Starts at a place unlike the form toolbar's, so a Left still at 1 shows that passing false
  // moves nothing.
  f.suite.Move(1, 2, 3, 4);
  ca::BindPortalToolbarEx(f, false);
  EXPECT_EQ(f.suite.BoundToolbar(), nullptr);
  EXPECT_EQ(f.suite.Left(), 1);
  EXPECT_TRUE(f.tb.Visible());

  ca::BindPortalToolbarEx(f, true);  // outside the portal: takes the form toolbar's place
  EXPECT_EQ(f.suite.BoundToolbar(), &f.tb);
  EXPECT_EQ(f.suite.DisplayStyle(), 0);
  EXPECT_EQ(f.suite.Width(), 3000);
  EXPECT_TRUE(f.suite.Visible());

  ToolbarForm g;
  g.tb.Move(10, 20, 3000, 400);
  g.suite.Move(0, 0, 2000, 300);
  g.suite.SetBusiness(com::NewDictionary());  // inside the portal: both go above the form
  ca::BindPortalToolbarEx(g, true);
  EXPECT_FALSE(g.tb.Visible());
  EXPECT_FALSE(g.suite.Visible());
  // Each bar moves up by its own height, 400 and 300, so that its lower edge lies at the top of
  // the form.
  EXPECT_EQ(g.tb.Top(), -400);
  EXPECT_EQ(g.suite.Top(), -300);
  EXPECT_EQ(g.suite.BoundToolbar(), &g.tb);
}

struct GridForm : ui::Form {
  GridForm() : ui::Form("frmG") {}
  ui::SuperGrid sg{this, "SGD1"};
  ui::HFlexGrid hf{this, "MSHFlexGrid1"};
  ui::PictureBox pic{this, "Picture1"};
  ui::Toolbar tb{this, "Toolbar1"};
  ui::SuiteLabel title{this, "lbTitle"};
  ui::Label plain{this, "Label1"};
};

TEST_F(FormsTest, ApplyGridColors) {
  GridForm f;
  f.sg.SetCols(5);
  f.sg.SetRows(3);
  // Without fixed rows there are no heading cells to paint, so no cell may take the total colour.
  // Once a fixed row exists, the colour reaches its last column, 4.
  f.sg.SetFixedRows(0);
  f.sg.SetFixedCols(0);
  ca::ApplyGridColors(f.sg);
  EXPECT_EQ(f.sg.BackColorFixed(), 0xE8E8E8);
  EXPECT_EQ(f.sg.BackColorSel(), 0x9F6646);
  EXPECT_EQ(f.sg.BackColorTotal(), 0xFFE3C6);
  // The literal is too large for a signed 32-bit int and would be unsigned; the cast gives it the
  // type long.
  EXPECT_EQ(f.sg.BackColorBkg(), static_cast<long>(0x80000005));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_NE(f.sg.CellBackColorAt(r, c), 0xFFE3C6);
  f.sg.SetFixedRows(1);
  ca::ApplyGridColors(f.sg);
  EXPECT_EQ(f.sg.CellBackColorAt(0, 4), 0xFFE3C6);
  ca::ApplyGridColors(f.hf);
  EXPECT_EQ(f.hf.BackColorFixed(), 0xFFE3C6);
  EXPECT_EQ(f.hf.GridColorFixed(), 0x888888);
  ca::ApplyGridColors(f.pic);
  EXPECT_EQ(f.pic.BackColor(), 0xFFFFFF);
  ca::ApplyGridColors(f.tb);
  EXPECT_FALSE(f.tb.AllowCustomize());
}

TEST_F(FormsTest, SetFormStyle) {
  GridForm f;
  f.hf.SetFixedCols(1);
  f.sg.SetCols(5);
  f.sg.SetRows(4);
  f.sg.SetFixedRows(2);
  ca::SetFormStyle(f);
  EXPECT_EQ(f.hf.FixedCols(), 0);
  EXPECT_EQ(f.hf.BackColorFixed(), 0xFFE3C6);
  EXPECT_EQ(f.hf.GridColor(), 0xAEAEAE);
  EXPECT_EQ(f.sg.BackColorFixed(), 0xE8E8E8);
  // Two fixed rows of five columns make ten coloured cells; any more would mean that body cells
  // were painted too.
  int coloured = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) coloured += f.sg.CellBackColorAt(r, c) == 0xFFE3C6;
  EXPECT_EQ(coloured, 10);
  EXPECT_EQ(f.pic.BackColor(), 0xFFFFFF);
  EXPECT_FALSE(f.tb.AllowCustomize());
  ASSERT_EQ(texts->translated.size(), 1u);
  // The prefix has no "load:" in front, so the form went through TranslateForm and not
  // LoadFormTexts.
  EXPECT_EQ(texts->translated[0], "Norv.CA.tekvar.");
}

TEST_F(FormsTest, TitleLabelStyle) {
  GridForm f;
  ca::SetTitleLabelStyle(f.title);
  EXPECT_EQ(f.title.GetFont().Name, "黑体");
  EXPECT_EQ(f.title.GetFont().Size, 15);
  EXPECT_EQ(f.title.ForeColor(), 0);
  // An ordinary label must be left alone, so it is compared with its own earlier values and not
  // with constants.
  auto before = f.plain.GetFont().Name;
  long fore = f.plain.ForeColor();
  ca::SetTitleLabelStyle(f.plain);
  EXPECT_EQ(f.plain.GetFont().Name, before);
  EXPECT_EQ(f.plain.ForeColor(), fore);
}

struct ImagesForm : ui::Form {
  ImagesForm() : ui::Form("frmI") {}
  ui::ImageList il{this, "ImageList1"};
  ui::Toolbar tb{this, "Toolbar1"};
};

TEST_F(FormsTest, LoadToolbarImagesAndInitFormText) {
  ImagesForm f;
  // "Print" and "BarQuit" are keys the helper has pictures for. "abc" is not, so it keeps the
  // image it was given.
  f.tb.AddButton(-1, "Print");
  f.tb.AddButton(-1, "abc", "", 0, "old");
  f.tb.AddButton(-1, "BarQuit");
  ui::Form* form = &f;
  // Starts with another value to show that the helper overwrites the caller's prefix.
  std::string prefix = "x";
  ca::InitFormText(form, prefix, "", nullptr, &f.tb);  // no image list: the toolbar is untouched
  EXPECT_EQ(prefix, "Norv.CA.tekvar.");
  EXPECT_EQ(f.tb.Buttons(1).Image(), "");
  ca::InitFormText(form, prefix, "", &f.il, &f.tb);
  EXPECT_EQ(f.il.ImageWidth(), 16);
  EXPECT_EQ(f.tb.GetImageList(), &f.il);
  EXPECT_EQ(f.il.Count(), 22);
  EXPECT_EQ(f.tb.Buttons(1).Image(), "prints");
  EXPECT_EQ(f.tb.Buttons(2).Image(), "old");
  EXPECT_EQ(f.tb.Buttons(3).Image(), "exit");
}

TEST_F(FormsTest, SelectGridRowAndFocus) {
  GridForm f;
  f.Show();
  f.sg.SetCols(6);
  f.sg.SetRows(10);
  f.sg.SetFixedCols(1);
  // The selection spans the whole row, from column 0 to 5, even though column 0 is fixed.
  ca::SelectGridRow(f.sg, 4);
  EXPECT_EQ(f.sg.Row(), 4);
  EXPECT_EQ(f.sg.RowSel(), 4);
  EXPECT_EQ(f.sg.TopRow(), 4);
  EXPECT_EQ(f.sg.Col(), 0);
  EXPECT_EQ(f.sg.ColSel(), 5);
  EXPECT_TRUE(f.sg.HasFocus());
  ca::FocusGridCell(f.hf, 1, 1);
  EXPECT_TRUE(f.hf.HasFocus());
}

TEST_F(FormsTest, HideColsByValueList) {
  GridForm f;
  f.sg.SetCols(12);
  f.sg.SetRows(4);
  f.sg.SetFixedRows(1);
  f.sg.SetTextMatrix(2, 10, "x");
  f.sg.SetTextMatrix(1, 11, " 0 ");
  f.sg.SetTextMatrix(3, 8, "0");
  f.sg.SetTextMatrix(2, 8, "5");
  f.sg.SetColWidth(10, 0);
  // With an empty list only blank columns are hidden. Column 9 has no text and goes; column 10
  // holds "x" and gets its width back; the " 0 " in column 11 still counts as data.
  ca::HideColsByValueList(f.sg, 8, 11, "");
  EXPECT_EQ(f.sg.ColWidth(9), 0);
  EXPECT_EQ(f.sg.ColWidth(10), 1200);  // shown again
  EXPECT_EQ(f.sg.ColWidth(11), 1200);
  // The list has a comma on both sides of each value. Now " 0 " matches in spite of its spaces, so
  // column 11 goes, while the 5 in column 8 keeps that column shown.
  ca::HideColsByValueList(f.sg, 8, 11, ",0,");
  EXPECT_EQ(f.sg.ColWidth(11), 0);  // only zeros and blanks
  EXPECT_EQ(f.sg.ColWidth(8), 1200);  // a zero and a five
}

// The splitter of the list windows: a control with MinTop and MaxTop.
class Splitter : public ui::Control {
 public:
  Splitter(ui::Form* f, std::string name) : ui::Control(f, "Splitter", std::move(name)) {}
  long minTop = 0, maxTop = 0;
  // Takes the two limits by property name, as a late-bound caller sets them, and passes any other
  // name or kind of call to the base control.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override {
    // The comma expression stores the number and then returns an empty Variant, since a property
    // assignment has no result.
    if (name == "MinTop" && kind == com::CallKind::PropertyLet) return minTop = args[0].ToLong(), Variant();
    if (name == "MaxTop" && kind == com::CallKind::PropertyLet) return maxTop = args[0].ToLong(), Variant();
    return ui::Control::Invoke(name, kind, args);
  }
};

struct ListForm : ui::Form {
  ListForm() : ui::Form("frmL") {
    SetBorderStyle(0);
    SetWidth(12000);
    SetHeight(9000);
  }
  ui::SuperGrid list{this, "gridList"};
  ui::SuperGrid detail{this, "gridDetail"};
  Splitter split{this, "Splitter1"};
  ui::PictureBox listPager{this, "pagerList"};
  ui::PictureBox detailPager{this, "pagerDetail"};
  ui::Label info{this, "lblInfo"};
};

TEST_F(FormsTest, LayoutListDetail) {
  ListForm f;
  // The positions expected below are worked out from this inner size, so the test stops here if a
  // border takes part of it.
  ASSERT_EQ(f.ScaleWidth(), 12000);
  ASSERT_EQ(f.ScaleHeight(), 9000);
  f.info.Move(120, 0, 5000, 300);
  f.detailPager.SetHeight(400);
  f.split.Move(0, 4000, 100, 50);
  // The 400 high pager starts at 8400, which leaves 200 below it in the 9000 high form. The info
  // label sits at 200, is 300 high and has a gap of 100 after it, so the list starts at 600 and
  // ends at the splitter, 4000. The detail grid starts below the 50 high splitter, at 4050, and
  // runs down to the pager. The splitter must stay 1000 away from both edges.
  ca::LayoutListDetail(&f.list, &f.detail, &f.split, &f.listPager, &f.detailPager, &f.info);
  EXPECT_EQ(f.detailPager.Top(), 8400);
  EXPECT_EQ(f.detailPager.Width(), 11700);
  EXPECT_EQ(f.listPager.Top(), 8400);
  EXPECT_EQ(f.listPager.Height(), 400);
  EXPECT_EQ(f.info.Top(), 200);
  EXPECT_EQ(f.list.Top(), 600);
  EXPECT_EQ(f.list.Height(), 4000 - 600);
  EXPECT_EQ(f.split.minTop, 1000);
  EXPECT_EQ(f.split.maxTop, 8000);
  EXPECT_EQ(f.detail.Top(), 4050);
  EXPECT_EQ(f.detail.Height(), 8400 - 4050);
  EXPECT_EQ(f.detail.Left(), 120);
  // A window without a splitter is laid out as far as it goes.
  ListForm g;
  ca::LayoutListDetail(&g.list, &g.detail, nullptr, &g.listPager, &g.detailPager, &g.info);
  EXPECT_EQ(g.list.Top(), 200 + g.info.Height() + 100);
}

TEST_F(FormsTest, GetGridRowData) {
  GridForm f;
  // Only the heading row exists, so there is no row to read: the result is empty and the grid
  // keeps its row.
  f.sg.SetRows(1);
  f.sg.SetFixedRows(1);
  Variant row, columns;
  EXPECT_TRUE(ca::GetGridRowData(row, "ca0115", columns, f.sg).IsEmpty());
  EXPECT_EQ(f.sg.Rows(), 1);

  // A row object that keeps values by name. Its handlers capture `this`, so it must be used in
  // place and not copied. Reading a name that was never set gives an empty Variant.
  struct RowObject : com::DispatchObject {
    std::map<std::string, Variant> values;
    RowObject() {
      Define("GetValue", [this](com::CallKind, std::vector<Variant>& a) { return values[a[0].ToString()]; });
      Define("SetValue", [this](com::CallKind, std::vector<Variant>& a) {
        values[a[0].ToString()] = a[1];
        return Variant();
      });
    }
  };
  auto& hooks = ca::Registry().services;
  auto holder = std::make_shared<int>(0);
  // Returns a non-null pointer that shares ownership of the int but has no real clsCAHelper behind
  // it. It must not be dereferenced; the getRowData hook below ignores it.
  hooks.createCAHelper = [holder] {
    return std::shared_ptr<ca::clsCAHelper>(holder, reinterpret_cast<ca::clsCAHelper*>(holder.get()));
  };
  hooks.getRowData = [](ca::clsCAHelper&, const std::string&, Variant&, ui::Control&) {
    return Variant(com::ObjectPtr(std::make_shared<RowObject>()));
  };
  f.sg.SetRows(4);
  f.sg.SetRow(2);
  auto previous = std::make_shared<RowObject>();
  // This mark on the previous row makes the helper drop the unsaved grid row, taking the count
  // from 4 to 3.
  previous->values["isnew"] = Variant("1");
  row = Variant(com::ObjectPtr(previous));
  Variant r = ca::GetGridRowData(row, "ca0115", columns, f.sg);
  EXPECT_EQ(f.sg.Rows(), 3);  // the unsaved new row is gone
  EXPECT_EQ(com::GetProperty(r, "GetValue", {Variant("pos")}).ToString(), "2");
  // The caller's `row` now refers to the returned object, not to the previous one.
  EXPECT_EQ(row.Obj(), r.Obj());
}

}  // namespace
