// How a module form is written on the toolkit, and how a test drives it.
//
// The form below has the shape of the module's list forms: a suite toolbar over a hidden form
// toolbar, a period combo, a tabbed dialog with a SuperGrid on its first tab, a modal detail dialog
// and a question before closing with unsaved changes. Copy the pattern:
//   - controls are members named as the module names them, in the order the form creates them;
//   - handlers are member functions named `<control>_<event>` (`Form_Load`), wired in the
//     constructor; control arrays wire one handler taking the index;
//   - public members and methods the openers reach by name are declared once in the constructor
//     with Expose; a toolbar's handler is then reached as "<toolbar>_ButtonClick" too;
//   - an opener makes the form shared (std::make_shared): from Load to Unload the toolkit owns it;
//   - questions go through ui::MsgBox, modal dialogs through Show(ui::kModal);
//   - the test queues the answers and drivers first, then acts as the user would, then asserts the
//     state, the records and render().
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/ui/ui.h"

namespace {

// The detail dialog: one amount, OK and Cancel.
class frmSampleEdit : public ui::Form {
 public:
  ui::Label Label1{this, "Label1"};
  ui::TextBox txtAmount{this, "txtAmount"};
  ui::CommandButton cmdOk{this, "cmdOk"};
  ui::CommandButton cmdCancel{this, "cmdCancel"};

  // Parameters and results, public as the module's forms have them.
  std::string m_Amount;
  bool m_Ok = false;

  frmSampleEdit() : Form("frmSampleEdit") {
    OnLoad = [this] { Form_Load(); };
    cmdOk.OnClick = [this] { cmdOk_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    txtAmount.OnKeyPress = [this](int& k) { txtAmount_KeyPress(k); };
    Expose("m_Amount", m_Amount);
    Expose("m_Ok", m_Ok);
  }

 private:
  void Form_Load() {
    SetCaption("修改金额");
    Label1.SetCaption("金额");
    txtAmount.SetText(m_Amount);
    m_Ok = false;
  }
  void txtAmount_KeyPress(int& keyAscii) {
    if ((keyAscii < '0' || keyAscii > '9') && keyAscii != '.' && keyAscii != 8) keyAscii = 0;
  }
  void cmdOk_Click() {
    if (txtAmount.Text().empty()) {
      ui::MsgBox("请输入金额！", 48, "标准成本");
      return;
    }
    m_Amount = txtAmount.Text();
    m_Ok = true;
    Unload();
  }
  void cmdCancel_Click() { Unload(); }
};

class frmSample : public ui::Form {
 public:
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::SuiteLabel LabelTitle{this, "LabelTitle"};
  ui::SuiteComboBox Combo3{this, "Combo3"};
  ui::TabControl SSTab1{this, "SSTab1"};
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::ControlArray<ui::SuiteRadio> optKind{this, "optKind", 2};
  ui::StatusBar stb{this, "stb"};

  frmSampleEdit detail;  // the module's forms are single instances
  bool m_Dirty = false;
  int m_CurTab = 0;
  int m_Loads = 0;
  std::vector<std::string> saved;

  frmSample() : Form("frmSample") {
    OnLoad = [this] { Form_Load(); };
    OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
    CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string& menu) {
      CTBCtrl1_ButtonKey(kind, key, menu);
    };
    Combo3.OnSelChange = [this] { Combo3_SelChange(); };
    SSTab1.OnClick = [this](int previousTab) { SSTab1_Click(previousTab); };
    SGD1.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
      SGD1_CellDataCheck(text, result, row, col);
    };
    SGD1.OnDblClick = [this] { SGD1_DblClick(); };
    optKind.Each(&ui::SuiteRadio::OnClick, [this](int index) { optKind_Click(index); });
    Toolbar1.OnButtonClick = [this](ui::ToolbarButton& b) { Toolbar1_ButtonClick(b); };
    SGD1.SetContainer(&SSTab1, 0);
    Expose("m_CurTab", m_CurTab);
    Expose("ReLoadData", [this] { LoadGrid(); });
  }

 private:
  void Form_Load() {
    SetCaption("标准成本 - 示例");
    SetWidth(9000);
    LabelTitle.SetCaption("结转差异");
    Toolbar1.AddButton(-1, "save", "保存");
    Toolbar1.AddButton(-1, "", "", 3);
    Toolbar1.AddButton(-1, "exit", "退出");
    CTBCtrl1.SetToolbar(&Toolbar1);
    CTBCtrl1.SetDisplayStyle(2);
    Toolbar1.SetVisible(false);
    Combo3.SetRaiseOnCodeChange(false);  // the loader's own choice must not reload
    for (int m = 1; m <= 12; ++m) Combo3.AddItem(std::to_string(m));
    Combo3.SetListIndex(4);
    SSTab1.SetTabs(2);
    SSTab1.SetTabCaption(0, "出库差异");
    SSTab1.SetTabCaption(1, "入库差异");
    optKind[0].SetValue(true);
    stb.AddPanel(-1, "count", "");
    LoadGrid();
  }

  void LoadGrid() {
    ++m_Loads;
    SGD1.SetRedraw(false);
    SGD1.SetRows(1);
    SGD1.SetFormatString("^期间|<成本中心|>金额");
    SGD1.SetColProperty(2, 15, 0, 4, 2);
    SGD1.AddRow(Combo3.Text() + "\t一车间\t100.00");
    SGD1.AddRow(Combo3.Text() + "\t二车间\t25.50");
    SGD1.SetRedraw(true);
    stb.Panels("count").Text = "记录数：" + std::to_string(SGD1.Rows() - 1);
    m_Dirty = false;
  }

  void Combo3_SelChange() { LoadGrid(); }

  // Setting the tab back raises Click again; the guard lets that second run pass.
  void SSTab1_Click(int previousTab) {
    if (SSTab1.Tab() == m_CurTab) return;
    if (SGD1.EndEdit() != 2) {
      SSTab1.SetTab(previousTab);
      return;
    }
    m_CurTab = SSTab1.Tab();
  }

  void optKind_Click(int index) { LabelTitle.SetCaption(index == 0 ? "结转差异" : "本期发生"); }

  void SGD1_CellDataCheck(std::string& text, int& result, int row, int col) {
    (void)row;
    if (col == 2) {
      try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size()) throw std::invalid_argument(text);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        text = buf;
      } catch (const std::exception&) {
        ui::MsgBox("金额必须是数字！", 48, "标准成本");
        result = 1;
        return;
      }
    }
    m_Dirty = true;
  }

  void SGD1_DblClick() {
    detail.m_Amount = SGD1.TextMatrix(SGD1.Row(), 2);
    detail.Show(ui::kModal);
    if (detail.m_Ok) {
      SGD1.SetTextMatrix(SGD1.Row(), 2, detail.m_Amount);
      m_Dirty = true;
    }
  }

  void CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string&) {
    if (kind != 0) return;
    Toolbar1_ButtonClick(Toolbar1.Buttons(key));
  }

  void Toolbar1_ButtonClick(ui::ToolbarButton& button) {
    const std::string& key = button.Key();
    if (SGD1.EndEdit() != 2) return;
    if (key == "save") {
      for (int r = 1; r < SGD1.Rows(); ++r) saved.push_back(SGD1.TextMatrix(r, 1) + "=" + SGD1.TextMatrix(r, 2));
      m_Dirty = false;
    } else if (key == "exit") {
      Unload();
    }
  }

  void Form_QueryUnload(int& cancel, int) {
    if (SGD1.ProtectUnload() == 1) {
      cancel = 1;
      return;
    }
    if (m_Dirty && ui::MsgBox("当前数据被修改未保存,是否退出?", 36, "标准成本") != 6) cancel = 1;
  }
};

class SampleFormTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::Interactions().Reset(); }
  void TearDown() override {
    // Every question the test did not expect shows up here.
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  }
};

TEST_F(SampleFormTest, EditSaveAndCloseAsAUser) {
  frmSample f;
  f.Show();
  EXPECT_EQ(f.m_Loads, 1);  // the loader's combo choice did not reload
  f.ScriptSelect("Combo3", "6");
  EXPECT_EQ(f.m_Loads, 2);
  EXPECT_EQ(f.SGD1.TextMatrix(1, 0), "6");

  // A bad amount is refused with a box, the edit stays open, the tab cannot change: the switch
  // asks the grid to end the edit, which checks (and refuses) the cell once more.
  ui::Interactions().QueueAnswer(1, "金额必须是数字！");
  ui::Interactions().QueueAnswer(1, "金额必须是数字！");
  EXPECT_EQ(f.ScriptCell("SGD1", 1, 2, "12x"), ui::kEditPending);
  f.SSTab1.ClickTab(1);
  EXPECT_EQ(f.SSTab1.Tab(), 0);
  EXPECT_EQ(ui::Interactions().MessageBoxes().size(), 2u);
  f.SGD1.TypeText("12.5");
  EXPECT_EQ(f.SGD1.EndEdit(), 2);
  EXPECT_EQ(f.SGD1.TextMatrix(1, 2), "12.50");

  // Closing with unsaved changes asks; No keeps the form.
  ui::Interactions().QueueAnswer(7, "当前数据被修改未保存,是否退出?");
  f.ScriptToolbar("CTBCtrl1", "exit");
  EXPECT_TRUE(f.Loaded());
  f.ScriptToolbar("CTBCtrl1", "save");
  EXPECT_EQ(f.saved, (std::vector<std::string>{"一车间=12.50", "二车间=25.50"}));
  f.ScriptToolbar("CTBCtrl1", "exit");
  EXPECT_FALSE(f.Loaded());
}

TEST_F(SampleFormTest, ModalDetailDialogDrivenByTheTest) {
  frmSample f;
  f.Show();
  ui::Interactions().QueueModalAs<frmSampleEdit>("frmSampleEdit", [](frmSampleEdit& d) {
    EXPECT_EQ(d.Caption(), "修改金额");
    EXPECT_EQ(d.txtAmount.Text(), "25.50");
    d.cmdOk.Click();  // unchanged: fine
  });
  ui::Interactions().QueueModalAs<frmSampleEdit>("frmSampleEdit", [](frmSampleEdit& d) {
    d.txtAmount.Replace("");
    ui::Interactions().QueueAnswer(1, "请输入金额！");
    d.cmdOk.Click();  // refused: the dialog stays
    d.txtAmount.Type("3a0");  // the letter is refused key by key
    d.cmdOk.Click();
  });
  f.SGD1.DoubleClickCell(2, 2);
  EXPECT_TRUE(f.detail.m_Ok);
  f.SGD1.DoubleClickCell(2, 2);
  EXPECT_EQ(f.SGD1.TextMatrix(2, 2), "30");
  EXPECT_TRUE(ui::Interactions().Pending().empty());
}

TEST_F(SampleFormTest, RenderShowsTheFormAsText) {
  frmSample f;
  f.Show();
  f.optKind[1].Click();
  ui::Interactions().QueueAnswer(1);
  f.SGD1.EditCell(1, 2, "bad");
  f.SGD1.CancelEdit();
  const std::string expected =
      "== 标准成本 - 示例 (frmSample)\n"
      "  CTBCtrl1 KITOToolbar: [save] [exit]\n"
      "  LabelTitle KITOLabel: \"本期发生\"\n"
      "  Combo3 KITOComboBox: \"5\" (4/12)\n"
      "  SSTab1 SSTab: <出库差异> 入库差异\n"
      "  SGD1 SuperGrid: 3x3 at (1, 2)\n"
      "    | 期间 | 成本中心 |   金额 |\n"
      "    +------+----------+--------+\n"
      "    | 5    | 一车间   | 100.00 |\n"
      "    | 5    | 二车间   |  25.50 |\n"
      "  optKind(0) KITORadio: ( ) \n"
      "  optKind(1) KITORadio: (o) \n"
      "  stb StatusBar: 记录数：2\n"
      "  [box] 标准成本: 金额必须是数字！ -> 1\n";
  EXPECT_EQ(ui::render(f), expected);
  // Boxes are shown once.
  EXPECT_EQ(ui::render(f).find("[box]"), std::string::npos);
  f.SSTab1.ClickTab(1);
  EXPECT_EQ(ui::render(f).find("SGD1"), std::string::npos);  // the grid sits on tab 0
}

// What an opener does with a form of this pattern: makes it shared, sets and reads its public
// members by name, shows it modeless and lets go of it; the toolkit keeps it until it unloads.
TEST_F(SampleFormTest, OpenedLateBoundAndOwnedByTheToolkitUntilUnloaded) {
  std::weak_ptr<frmSampleEdit> watch;
  {
    auto f = std::make_shared<frmSampleEdit>();
    watch = f;
    com::Variant form(std::static_pointer_cast<com::Object>(f));
    com::LetProperty(form, "M_AMOUNT", com::Variant(12.5));
    EXPECT_EQ(f->m_Amount, "12.5");
    f->Show(ui::kModeless);
    EXPECT_EQ(f->txtAmount.Text(), "12.5");
    EXPECT_FALSE(com::GetProperty(form, "m_Ok").ToBool());
  }
  auto loaded = ui::LoadedForms();
  ASSERT_FALSE(watch.expired());
  ASSERT_EQ(std::count(loaded.begin(), loaded.end(), watch.lock().get()), 1);
  // The dialog's own OK unloads it from inside its handler: released once the click is over.
  watch.lock()->ScriptClick("cmdOk");
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(ui::LoadedForms().empty());
}

TEST_F(SampleFormTest, MethodsAndToolbarHandlersByName) {
  auto f = std::make_shared<frmSample>();
  f->Show();
  com::Variant form(std::static_pointer_cast<com::Object>(f));
  com::CallMethod(form, "ReLoadData");
  EXPECT_EQ(f->m_Loads, 2);
  com::CallMethod(form, "Toolbar1_ButtonClick", {com::Variant("save")});
  EXPECT_EQ(f->saved.size(), 2u);
  try {
    com::CallMethod(form, "Toolbar1_ButtonClick", {com::Variant("print")});
    ADD_FAILURE() << "no such button";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 35601);
  }
  com::CallMethod(form, "toolbar1_buttonclick", {com::Variant("exit")});
  EXPECT_FALSE(f->Loaded());
}

}  // namespace
