// The form as HTML: placed by its geometry, every text escaped, each gesture carrying the portal
// command it sends, grids with their fixed rows, hidden columns, colours, read-only cells and
// total line.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/html.h"
#include "platform/ui/ui.h"

namespace {

const std::string kEvil = "<script>alert(\"x\")</script> & 'y'";
const std::string kEscaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;";

class frmHtml : public ui::Form {
 public:
  ui::Label Label1{this, "Label1"};
  ui::TextBox Text1{this, "Text1"};
  ui::CommandButton cmdOk{this, "cmdOk"};
  ui::CheckBox chkAll{this, "chkAll"};
  ui::ComboBox cboPeriod{this, "cboPeriod"};
  ui::Frame Frame1{this, "Frame1"};
  ui::OptionButton optA{this, "optA"};
  ui::TabControl SSTab1{this, "SSTab1"};
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::TreeView tvw{this, "tvw"};
  ui::Toolbar tbr{this, "tbr"};
  ui::ImageList ilst{this, "ilst"};
  ui::DatePicker dtp{this, "dtp"};
  ui::Timer tmr{this, "tmr"};
  ui::TextBox txtHidden{this, "txtHidden"};

  frmHtml() : Form("frmHtml") {
    SetCaption(kEvil);
    Move(0, 0, 9000 + 120, 6000 + 450);
    Label1.SetCaption(kEvil);
    Label1.Move(150, 300, 1500, 300);
    Text1.SetText(kEvil);
    cmdOk.SetCaption("确定");
    cmdOk.SetEnabled(false);
    chkAll.SetValue(1);
    cboPeriod.AddItem("1");
    cboPeriod.AddItem(kEvil);
    cboPeriod.SetListIndex(1);
    optA.SetContainer(&Frame1);
    optA.SetCaption("A");
    SSTab1.SetTabCaption(0, "tab zero");
    SSTab1.SetTabCaption(1, kEvil);
    SSTab1.SetTabEnabled(2, false);
    SGD1.SetContainer(&SSTab1, 0);
    SGD1.SetCols(4);
    SGD1.SetRows(3);
    SGD1.SetColWidth(0, 300);
    SGD1.SetColWidth(1, 1500);
    SGD1.SetColWidth(2, 0);  // hidden
    SGD1.SetColWidth(3, 1500);
    SGD1.SetTextMatrix(0, 1, "名称");
    SGD1.SetTextMatrix(0, 2, "hidden head");
    SGD1.SetTextMatrix(1, 1, kEvil);
    SGD1.SetTextMatrix(1, 2, "secret");
    SGD1.SetTextMatrix(2, 3, "12.50");
    SGD1.AddLockColor(0xC0C0C0);
    SGD1.SetCellBackColor(1, 1, 0xC0C0C0);
    SGD1.SetColProperty(3, 10, 1, 4, 2);
    SGD1.SetTextMatrixTotal(3, "99.00");
    tvw.GetNodes().Add("", ui::tvwLast, "root key", kEvil);
    tvw.GetNodes().Add("root key", ui::tvwChild, "child", "child text");
    ilst.Add(1, "save", "save.bmp");
    tbr.SetImageList(&ilst);
    tbr.AddButton(-1, "Save", "保存", 0, "save");
    tbr.AddButton(-1, "sep", "", 3);
    tbr.AddButton(-1, kEvil, "");
    txtHidden.SetVisible(false);
  }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Html, EveryTextIsEscaped) {
  frmHtml f;
  f.Show();
  const std::string html = ui::RenderHtml(f);
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  // Caption, label, text box, combo item (value and text), grid cell, tab caption, tree node,
  // toolbar key (command, key and tooltip).
  EXPECT_GE(Count(html, kEscaped), 8u) << html;
  EXPECT_EQ(ui::HtmlEscape(kEvil), kEscaped);
}

TEST(Html, PlacesControlsByTheirTwips) {
  frmHtml f;
  f.Show();
  const std::string html = ui::RenderHtml(f);
  // The inside of the form, 9000 x 6000 twips, below the caption bar's 22 pixels.
  EXPECT_NE(html.find("width:600px;height:422px"), std::string::npos);
  EXPECT_NE(html.find("data-name=\"Label1\" data-type=\"Label\" style=\"left:10px;top:20px;width:100px;height:20px;"),
            std::string::npos)
      << html;
}

// A control the page has no face for shows its type, unless it holds others (a splitter): then it
// is only where they lie, and nothing of its own shows where they leave room.
TEST(Html, AControlWithoutAFaceShowsItsTypeUnlessItHoldsOthers) {
  ui::Form f("frmSplit");
  ui::Control splitter(&f, "Resizer", "Resizer1");
  ui::Control gadget(&f, "Gadget", "Gadget1");
  ui::Label pane(&f, "lblPane");
  splitter.Move(0, 0, 3000, 3000);
  gadget.Move(3000, 0, 1500, 300);
  pane.SetContainer(&splitter);
  pane.Move(0, 0, 1500, 300);
  pane.SetCaption("pane");
  f.Show();
  const std::string html = ui::RenderHtml(f);
  EXPECT_NE(html.find("<div class=\"ctl box\" data-name=\"Resizer1\" data-type=\"Resizer\" style=\"left:0px;top:0px;width:200px;height:200px;\"></div>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find(">Resizer"), std::string::npos) << html;
  EXPECT_NE(html.find("data-name=\"Gadget1\" data-type=\"Gadget\""), std::string::npos) << html;
  EXPECT_NE(html.find(">Gadget"), std::string::npos) << html;
  EXPECT_NE(html.find(">pane</div>"), std::string::npos) << html;
}

// A picture the page cannot show shows the mark it stands for (its text, its look as a class, the
// look in words as its tip); one without a mark keeps its picture's name as its tip and shows nothing.
TEST(Html, APictureShowsTheMarkItStandsFor) {
  ui::Form f("frmMarks");
  ui::PictureBox marked(&f, "Picture1");
  ui::PictureBox plain(&f, "Picture2");
  marked.Move(0, 0, 375, 375);
  plain.Move(600, 0, 375, 375);
  marked.SetPicture("208");
  marked.SetMark({"1", "done", kEvil});
  plain.SetPicture("215");
  f.Show();
  const std::string html = ui::RenderHtml(f);
  EXPECT_NE(html.find("class=\"ctl picture mark done\" data-name=\"Picture1\""), std::string::npos) << html;
  EXPECT_NE(html.find("title=\"" + kEscaped + "\" data-look=\"done\"><span class=\"glyph\">1</span></div>"), std::string::npos) << html;
  EXPECT_NE(html.find("class=\"ctl picture\" data-name=\"Picture2\""), std::string::npos) << html;
  EXPECT_NE(html.find("title=\"215\"></div>"), std::string::npos) << html;
  // Taken away, the mark leaves the picture's name.
  marked.SetMark({});
  EXPECT_EQ(ui::RenderHtml(f).find("glyph"), std::string::npos);
}

TEST(Html, GesturesCarryTheirCommands) {
  frmHtml f;
  f.Show();
  const std::string html = ui::RenderHtml(f);
  for (const char* part : {
           "data-set=\"set Text1\"",                        // a text typed
           "disabled data-cmd=\"click cmdOk\"",             // a disabled button
           "type=\"checkbox\" checked data-cmd=\"click chkAll\"",
           "data-set=\"select cboPeriod\"",                 // a choice
           "data-cmd=\"tab SSTab1 1\"",                     // a tab header
           " disabled data-cmd=\"tab SSTab1 2\"",           // a disabled tab
           "data-cmd=\"expand tvw &quot;root key&quot;\"",  // a key with a blank is quoted
           "data-cmd=\"set tvw &quot;root key&quot;\"",     // a node click
           "data-cmd=\"toolbar tbr Save\"",                 // a toolbar key...
           "[save.bmp]",                                    // ...with its picture's name
           "type=\"date\"",
       })
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  // The option box sits inside its frame; no face for timers and image lists; hidden controls
  // are left out.
  EXPECT_LT(html.find("<legend>"), html.find("data-name=\"optA\""));
  EXPECT_EQ(html.find("data-name=\"tmr\""), std::string::npos);
  EXPECT_EQ(html.find("data-name=\"ilst\""), std::string::npos);
  EXPECT_EQ(html.find("txtHidden"), std::string::npos);
}

TEST(Html, GridShowsFixedRowsHiddenColumnsReadOnlyCellsAndTotals) {
  frmHtml f;
  f.Show();
  const std::string html = ui::RenderHtml(f);
  EXPECT_NE(html.find("<tr class=\"fixed\">"), std::string::npos);
  EXPECT_NE(html.find("名称</th>"), std::string::npos);
  // A column of width 0 is not shown.
  EXPECT_EQ(html.find("hidden head"), std::string::npos);
  EXPECT_EQ(html.find("secret"), std::string::npos);
  // The current cell, painted with the lock colour, is read-only (a click moves there) and grey.
  EXPECT_NE(html.find("background:#c0c0c0;text-align:left\" data-r=\"1\" data-c=\"1\" class=\"ro current\" data-cmd=\"goto SGD1 1 1\""),
            std::string::npos)
      << html;
  // A shift-click on it reaches the row selection there.
  EXPECT_NE(html.find("data-dblcmd=\"dblclick SGD1 1 1\" data-shiftcmd=\"rowsel SGD1 1\""), std::string::npos) << html;
  // An editable cell is an input completing the cell command, with the browse button of its
  // reference column.
  EXPECT_NE(html.find("<input value=\"12.50\" data-set=\"cell SGD1 2 3\">"), std::string::npos) << html;
  EXPECT_NE(html.find("data-cmd=\"browse SGD1 2 3\""), std::string::npos);
  EXPECT_NE(html.find("<tr class=\"total\">"), std::string::npos);
  EXPECT_NE(html.find("99.00</td>"), std::string::npos);
  // Under the edit lock no cell is an input.
  f.SGD1.SetEditLock(true);
  EXPECT_EQ(ui::RenderHtml(f).find("data-set=\"cell SGD1"), std::string::npos);
}

// The cell in its edit shows the text being typed (a refused one included) and is marked for the
// page to give it the focus; no other cell is.
TEST(Html, TheCellInItsEditShowsWhatIsTyped) {
  frmHtml f;
  f.Show();
  f.SGD1.SetRow(2);
  f.SGD1.SetCol(3);
  ASSERT_TRUE(f.SGD1.BeginEdit());
  f.SGD1.TypeText("7.5");
  std::string html = ui::RenderHtml(f);
  EXPECT_NE(html.find("class=\"edit current editing\"><input value=\"7.5\" data-set=\"cell SGD1 2 3\">"),
            std::string::npos)
      << html;
  EXPECT_EQ(Count(html, "editing"), 1u);
  f.SGD1.CancelEdit();
  html = ui::RenderHtml(f);
  EXPECT_EQ(html.find("editing"), std::string::npos);
  EXPECT_NE(html.find("<input value=\"12.50\" data-set=\"cell SGD1 2 3\">"), std::string::npos);
}

TEST(Html, OnlyTheCurrentTabsControlsShow) {
  frmHtml f;
  f.Show();
  EXPECT_NE(ui::RenderHtml(f).find("data-name=\"SGD1\""), std::string::npos);
  f.SSTab1.SetTab(1);
  EXPECT_EQ(ui::RenderHtml(f).find("data-name=\"SGD1\""), std::string::npos);
}

TEST(Html, GridRowsBeyondTheLimitAreCounted) {
  frmHtml f;
  f.Show();
  f.SGD1.SetRows(12);
  const std::string html = ui::RenderHtml(f, 5);
  EXPECT_NE(html.find("5 of 11 rows shown"), std::string::npos) << html;
  EXPECT_EQ(html.find("data-r=\"7\""), std::string::npos);
}

// A form whose toolbar shows on the portal's toolbar, one showing its own with a drop-down button
// and the places of a text box and a list, a button with an access key, a line and a page control
// bound to nothing.
class frmBars : public ui::Form {
 public:
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::Toolbar Toolbar2{this, "Toolbar2"};
  ui::SuiteToolbar KITOToolbar1{this, "KITOToolbar1"};
  ui::CommandButton cmdCheck{this, "cmdCheck"};
  ui::Line Line1{this, "Line1"};
  ui::PageControl pager{this, "pager"};

  frmBars() : Form("frmBars") {
    Move(0, 0, 9000, 6000);
    Toolbar1.AddButton(-1, "getdata", "取数");
    Toolbar1.AddButton(-1, "", "", 3);
    Toolbar1.AddButton(-1, "help", "帮助").SetEnabled(false);
    Toolbar1.SetVisible(false);
    CTBCtrl1.SetToolbar(&Toolbar1);
    CTBCtrl1.SetBusiness(std::make_shared<com::Object>());
    CTBCtrl1.SetVisible(false);
    Toolbar2.AddButton(-1, "Print", "打印");
    auto& batch = Toolbar2.AddButton(-1, "batch", "批改", 5);
    batch.AddMenu("m1", "摘要");
    batch.AddMenu("m2", "凭证类别");
    Toolbar2.AddButton(-1, "txt", "", 4);
    Toolbar2.AddButton(-1, "combol", "", 4);
    Toolbar2.SetVisible(false);
    KITOToolbar1.SetToolbar(&Toolbar2);
    KITOToolbar1.Move(0, 0, 9000, 375);
    cmdCheck.SetCaption("检查(&K) && 计算");
    cmdCheck.Move(120, 600, 1800, 375);
    Line1.SetX1(120);
    Line1.SetY1(1200);
    Line1.SetX2(3120);
    Line1.SetY2(1200);
    pager.Move(120, 1500, 3000, 375);
  }
};

TEST(Html, ToolbarsShowWhereTheyArePressedAndAsWhatTheyHold) {
  frmBars f;
  f.Show();
  const std::string html = ui::RenderHtml(f);
  for (const char* part : {
           // The portal's toolbar: a strip above the form's inside, its buttons pressed by key.
           "<div class=\"portalbar toolbar\" data-name=\"CTBCtrl1\">",
           "data-cmd=\"toolbar CTBCtrl1 getdata\" data-key=\"getdata\" title=\"取数\">取数</button>",
           " disabled data-cmd=\"toolbar CTBCtrl1 help\"",
           "<div class=\"inside\" style=\"top:48px\">",
           // A drop-down button lists its entries, each sent with the button's key.
           "<select class=\"tool drop\" data-set=\"toolbar KITOToolbar1 batch\" data-key=\"batch\"><option value=\"\" "
           "selected disabled>批改</option><option value=\"m1\">摘要</option><option value=\"m2\">凭证类别</option></select>",
           // The places kept for a text box and a list, with nothing placed in them, show as the
           // room they keep.
           "<span class=\"place\" data-key=\"txt\"></span>",
           "<span class=\"place\" data-key=\"combol\"></span>",
           // The access key's mark is not shown; a doubled one shows once.
           ">检查(K) &amp; 计算</button>",
           "<div class=\"ctl line\" data-name=\"Line1\" data-type=\"Line\" style=\"left:8px;top:80px;width:200px;height:0;",
       })
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  EXPECT_EQ(html.find(">txt</button>"), std::string::npos);
  // No control without a caption stands in a place: neither a text box nor a list in the toolbar.
  const size_t bar = html.find("data-name=\"KITOToolbar1\""), barEnd = html.find("</div>", bar);
  ASSERT_NE(bar, std::string::npos);
  for (const char* control : {"<input", "<select class=\"tool place"})
    EXPECT_EQ(html.substr(bar, barEnd - bar).find(control), std::string::npos) << control;
  EXPECT_EQ(html.find("data-name=\"pager\""), std::string::npos);
  EXPECT_EQ(html.find("data-name=\"Toolbar1\""), std::string::npos);
  // `show` lists the portal's toolbar as the script presses it; a place cannot be pressed.
  EXPECT_NE(ui::render(f).find("  CTBCtrl1 KITOToolbar on the portal: [getdata] (help)\n"), std::string::npos) << ui::render(f);
  try {
    f.KITOToolbar1.ClickButton("txt");
    ADD_FAILURE() << "a place was pressed";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST(Html, ColoursAndCommandWords) {
  struct Case {
    long colour;
    const char* css;
  } cases[] = {{0x0000FF, "#ff0000"}, {0xC0C0C0, "#c0c0c0"}, {0xFFE3C6, "#c6e3ff"},
               {ui::kColorWindow, "#ffffff"}, {ui::kColorButtonFace, "#f0f0f0"},
               {ui::kColorWindowText, "#000000"}};
  for (const auto& c : cases) EXPECT_EQ(ui::CssColor(c.colour), c.css) << c.colour;
  EXPECT_EQ(ui::CommandWord("abc"), "abc");
  EXPECT_EQ(ui::CommandWord("a b"), "\"a b\"");
  EXPECT_EQ(ui::CommandWord(""), "\"\"");
  // A double quote of the text is kept: the word is quoted and the quote written twice.
  EXPECT_EQ(ui::CommandWord("say \"yes\""), "\"say \"\"yes\"\"\"");
  EXPECT_EQ(ui::CommandWord("\""), "\"\"\"\"");
}

}  // namespace
