/*
 * Checks the helper's printing, reference dialogs and toolbar set-up against recording doubles.
 * The fixture installs factories for a fake print service and a fake reference dialog; the helper
 * creates these itself, so they report through static logs that the tests read afterwards. The
 * toolbar tests need no doubles and inspect the controls directly, some after adding entries to
 * the helper's configuration.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace {

struct PrintLog {
  std::vector<std::string> calls;
  std::string unit, maker, makerCaption;
};
PrintLog& Log() {
  static PrintLog l;
  return l;
}

class FakePrint : public iface::PrintService {
 public:
  // Writes the arguments as one line, such as "Init:conn:Cost input:sgdData:nothing", so that a
  // test can compare the whole call sequence as text.
  void Init(db::Connection* conn, ui::Label* title, ui::FlexGrid* grid, const com::Variant& item,
            const com::Variant&) override {
    Log().calls.push_back(std::string("Init:") + (conn ? "conn" : "none") + ":" +
                          title->Caption() + ":" + grid->Name() + ":" +
                          (item.Obj() ? "item" : "nothing"));
  }
  void AddData(const com::Variant&, const com::Variant&) override { Log().calls.push_back("AddData"); }
  void SetFormName(const std::string& n) override { Log().calls.push_back("Form:" + n); }
  void Prepare() override { Log().calls.push_back("Prepare"); }
  long Preview() override { return Done("Preview"); }
  long Print() override { return Done("Print"); }
  long Output() override { return Done("Output"); }

 private:
  // The unit and maker properties are copied at the final call, because the caller sets them on
  // the object at some point before it and the object is out of the test's reach.
  long Done(const char* what) {
    Log().unit = UnitName.empty() ? "" : UnitName;
    Log().maker = MakerName;
    Log().makerCaption = MakerCaption;
    Log().calls.push_back(what);
    return 0;
  }
};

struct ReferLog {
  std::string type, text, filter, settings;
  bool answer = true;
  long rows = 1;
  int shown = 0;
};
// One log shared by all instances; answer and rows also steer what the next dialog returns.
ReferLog& RLog() {
  static ReferLog l;
  return l;
}

class FakeRefer : public iface::ReferDialog {
 public:
  bool Show(iface::LoginPtr, iface::RowCursorPtr& classRows, iface::RowCursorPtr& gridRows,
            std::string&) override {
    auto& l = RLog();
    ++l.shown;
    // The inputs are properties set before Show, so they are recorded here rather than taken from
    // its arguments.
    l.type = ReferType;
    l.text = SearchText;
    l.filter = FilterSql;
    l.settings = RefSettings.IsEmpty() ? "" : RefSettings.ToString();
    db::ResultSet rs;
    rs.columns.resize(1);
    rs.columns[0].name = "code";
    for (long i = 0; i < l.rows; ++i) rs.rows.push_back({com::Variant(i)});
    // Rows are handed back even when the answer is false, which lets a test prove that the caller
    // drops them on cancel.
    gridRows = std::make_shared<iface::RowCursor>(rs);
    classRows = std::make_shared<iface::RowCursor>(rs);
    return l.answer;
  }
};

class Toolbars : public fstest::Demo {
 protected:
  void SetUp() override {
    fstest::Demo::SetUp();
    // Starts from the services the base fixture installed and replaces two factories only, so this
    // must follow the base SetUp.
    iface::SuiteServices s = iface::Services();
    s.printService = [] { return std::make_shared<FakePrint>(); };
    s.referDialog = [] { return std::make_shared<FakeRefer>(); };
    iface::InstallServices(s);
    // The logs are static and outlive a test; without this reset, calls and a changed answer or
    // row count would leak into the next one.
    Log() = {};
    RLog() = {};
  }
};

TEST_F(Toolbars, PrintProcModesCompareExactly) {
  ui::Form form("frmCost");
  form.SetCaption("Cost input");
  ui::Label title(&form, "lbTitle");
  ui::Label info(&form, "lbInfo");
  ui::FlexGrid grid(&form, "sgdData");
  struct Case {
    const char* mode;
    const char* last;
  } cases[] = {{"preview", "Preview"}, {"print", "Print"}, {"output", "Output"},
               {"Preview", "Prepare"}, {"PRINT", "Prepare"}};
  // Only the lower-case modes reach a final call. "Preview" and "PRINT" still run Init, AddData,
  // the form name and Prepare, and then stop there.
  for (const auto& c : cases) {
    Log() = {};
    // The first element is an empty object, which Init logs as "nothing"; the second leads to the
    // AddData call, which is absent when no items are passed.
    ca::clsCAHelper::PrintProc(c.mode, title, grid, {com::Nothing(), com::Variant(std::static_pointer_cast<com::Object>(std::make_shared<iface::RowCursor>()))});
    EXPECT_EQ(Log().calls.back(), c.last) << c.mode;
    EXPECT_EQ(Log().calls.front(), "Init:conn:Cost input:sgdData:nothing");
    EXPECT_EQ(Log().calls.at(1), "AddData");
    EXPECT_EQ(Log().calls.at(2), "Form:frmCost");
  }
  Log() = {};
  ca::clsCAHelper::PrintProc("print", title, grid);
  EXPECT_EQ(Log().calls, (std::vector<std::string>{"Init:conn:Cost input:sgdData:nothing",
                                                   "Form:frmCost", "Prepare", "Print"}));
  EXPECT_EQ(Log().unit, "莫尔凡精密机械有限公司");
  EXPECT_EQ(Log().maker, "演示");
  EXPECT_EQ(Log().makerCaption, "<Norv.ca.tekvar.NorvCostRollup.frmreport.00027>:");
}

TEST_F(Toolbars, CallReferTypesAndMultiSelect) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  iface::RowCursorPtr grid, cls;
  EXPECT_TRUE(helper->CallRefer("Resource_MM", "A1", "x=1", grid, cls));
  EXPECT_EQ(RLog().type, "resource_mm");
  // The configured entry maps the name to a lower-case type, and this spelling also switches on
  // multiple selection.
  EXPECT_EQ(RLog().settings, "<Ref><RefSet   bMultiSel='1'  /></Ref>");
  EXPECT_EQ(RLog().text, "A1");
  EXPECT_EQ(RLog().filter, "x=1");
  ASSERT_TRUE(grid);
  EXPECT_FALSE(cls) << "no class recordset was asked for";

  // Another letter case: the same reference type, single choice.
  grid.reset();
  // A cursor already in the variable is the request for class rows: it is replaced on success,
  // while an empty pointer stays empty as above.
  cls = std::make_shared<iface::RowCursor>();
  auto before = cls;
  EXPECT_TRUE(helper->CallRefer("resource_mm", "", "", grid, cls));
  EXPECT_EQ(RLog().type, "resource_mm");
  EXPECT_EQ(RLog().settings, "");
  EXPECT_NE(cls, before);

  // No entry: the name is the type. Cancel or no rows: false, outputs untouched.
  EXPECT_TRUE(helper->CallRefer("Vendor", "", "", grid, cls));
  EXPECT_EQ(RLog().type, "Vendor");
  auto kept = grid;
  RLog().answer = false;
  EXPECT_FALSE(helper->CallRefer("Vendor", "", "", grid, cls));
  RLog().answer = true;
  RLog().rows = 0;
  EXPECT_FALSE(helper->CallRefer("Vendor", "", "", grid, cls));
  // Both failed calls produced cursors inside the dialog, yet the caller's pointer must be the
  // very same object as before.
  EXPECT_EQ(grid, kept);
}

TEST_F(Toolbars, CallReferExByColumnFormat) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  iface::RowCursorPtr grid, cls;
  iface::ColumnInfo col;
  col.Field = "B.cinvcode";
  EXPECT_TRUE(helper->CallReferEx("ED0311", col, "c", "", grid, cls));
  EXPECT_EQ(RLog().type, "inventory");
  col.Field = "B.cinvstd";  // formatted, no reference
  // The first call did open the dialog, so the counter restarts here to show that a column without
  // a reference, or an unknown function, returns false without opening it.
  RLog().shown = 0;
  EXPECT_FALSE(helper->CallReferEx("ED0311", col, "c", "", grid, cls));
  EXPECT_FALSE(helper->CallReferEx("nosuchfunc", col, "c", "", grid, cls));
  EXPECT_EQ(RLog().shown, 0);
}

TEST_F(Toolbars, InitToolBarCaptionsImagesAndLayout) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  ui::Form form("frmOne");
  ui::Toolbar tlb(&form, "tlbMain");
  ui::ImageList images(&form, "imgList");
  // A leftover picture, which must be gone afterwards: the single image counted below belongs to
  // Print, while the separator and the undefined button add none.
  images.Add(-1, "old", "icon:x");
  ui::Label title(&form, "lbTitle");
  ui::Label info(&form, "lbInfo");
  info.SetHeight(300);
  ui::FlexGrid grid(&form, "sgdData");
  tlb.AddButton(-1, "Print", "keep");
  tlb.AddButton(-1, "sep", "", 3);
  tlb.AddButton(-1, "custom", "mine");
  helper->InitToolBar(tlb, &images, true, false);
  EXPECT_EQ(tlb.Buttons("Print").Caption(), "<Norv.ca.tekvar.toolbar.print>");
  EXPECT_EQ(tlb.Buttons("custom").Caption(), "mine");
  EXPECT_EQ(images.ImageHeight(), 16);
  EXPECT_EQ(images.Count(), 1);
  EXPECT_EQ(tlb.GetImageList(), &images);
  EXPECT_EQ(tlb.Buttons("Print").Image(), "Print");
  EXPECT_EQ(tlb.Buttons("sep").Image(), "");
  EXPECT_TRUE(form.KeyPreview());
  EXPECT_EQ(info.Top(), 200);
  // The label now spans 200 to 500, so the grid starts 100 below its lower edge.
  EXPECT_EQ(grid.Top(), 600);
  EXPECT_EQ(title.Top(), 50);

  // A form with two grids keeps its own layout; without bLoadImage no pictures are added.
  ui::Form two("frmTwo");
  ui::Toolbar tlb2(&two, "tlbMain");
  ui::ImageList images2(&two, "imgList");
  ui::FlexGrid co(&two, "sgdCO");
  ui::FlexGrid data(&two, "sgdData");
  // An arbitrary position that would change if the single-grid layout were applied here.
  data.SetTop(777);
  tlb2.AddButton(-1, "save", "");
  helper->InitToolBar(tlb2, &images2, false, true);
  EXPECT_EQ(data.Top(), 777);
  EXPECT_EQ(images2.Count(), 0);
  EXPECT_EQ(tlb2.Buttons("save").Image(), "");
}

TEST_F(Toolbars, InitToolBarSkipsWhatFails) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  // New entries go into the helper's own configuration, so they must be added before InitToolBar
  // reads it.
  xml::Node def = helper->GetCAConfig().SelectSingleNode("//buttondef");
  xml::Node named = def.AppendElement("button");
  named.SetAttribute("key", "seek");
  named.SetAttribute("ico", "FIND");
  named.SetAttribute("icotype", "1");
  named.SetAttribute("caption", "Norv.ca.tekvar.toolbar.find");
  xml::Node bad = def.AppendElement("button");
  bad.SetAttribute("key", "odd");
  bad.SetAttribute("ico", "7");
  bad.SetAttribute("icotype", "");
  bad.SetAttribute("caption", "Norv.ca.tekvar.toolbar.odd");
  ui::Form form("frmOne");
  ui::Toolbar tlb(&form, "tlbMain");
  ui::ImageList images(&form, "imgList");
  tlb.AddButton(-1, "odd", "");
  // The entry's key is "seek"; its picture is loaded for this button all the same, so letter case
  // does not matter in the match.
  tlb.AddButton(-1, "Seek", "");
  helper->InitToolBar(tlb, &images, true, false);
  ASSERT_EQ(images.Count(), 1) << "an entry of no known kind loads no picture";
  EXPECT_EQ(images.Item(1).Picture, "icon:FIND");
  // The missing picture kind costs the button only its image, not its caption.
  EXPECT_EQ(tlb.Buttons("odd").Caption(), "<Norv.ca.tekvar.toolbar.odd>");
  // No image list at all: the captions are still set.
  ui::Toolbar tlb2(&form, "tlbOther");
  tlb2.AddButton(-1, "find", "");
  helper->InitToolBar(tlb2, nullptr, true, false);
  EXPECT_EQ(tlb2.Buttons("find").Caption(), "<Norv.ca.tekvar.toolbar.find>");
}

}  // namespace
