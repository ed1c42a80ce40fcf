// The standard controls, the common controls and the suite's simple controls, headless.
// The pattern (members, On<Event> handlers, getter/setter pairs, gestures) is in control.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// --- Labels, buttons, boxes -------------------------------------------------------------------

class Label : public Control {
 public:
  Label(Form* form, std::string name, int index = -1) : Label(form, "Label", std::move(name), index) {}
  UI_TEXT_PROPERTY(Caption)
  UI_PROPERTY(int, Alignment, 0)
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  void Click();
  void ScriptClick() override { Click(); }
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  Label(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}
};

// The suite's label (`KITOLabel`).
class SuiteLabel : public Label {
 public:
  SuiteLabel(Form* form, std::string name, int index = -1) : Label(form, "KITOLabel", std::move(name), index) {}
};

class TextBox : public Control {
 public:
  TextBox(Form* form, std::string name, int index = -1) : TextBox(form, "TextBox", std::move(name), index) {}

  const std::string& Text() const { return text_; }
  // Code sets the text: Change when it differs; the caret goes to the end, nothing selected.
  void SetText(const std::string& text);
  int SelStart() const { return selStart_; }  // characters, not bytes
  void SetSelStart(int v);
  int SelLength() const { return selLength_; }
  void SetSelLength(int v);
  std::string SelText() const;
  void SetSelText(const std::string& text);  // replaces the selection (Change)
  UI_PROPERTY(bool, Locked, false)
  UI_PROPERTY(int, MaxLength, 0)  // characters a user may type; 0: no limit
  UI_PROPERTY(bool, MultiLine, false)
  UI_TEXT_PROPERTY(PasswordChar)

  std::function<void()> OnChange;
  std::function<void(bool& cancel)> OnValidate;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  // A user types `text` at the caret: per character KeyPress (ASCII; a handler zeroing the key drops
  // it), then the insertion (refused when Locked or beyond MaxLength), then Change.
  void Type(const std::string& text);
  // A user replaces the whole content: focus, select all, type (or delete when empty).
  void Replace(const std::string& text);
  bool RaiseValidate() override;
  void ScriptSet(const std::string& text) override { Replace(text); }
  void ScriptClick() override;
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  TextBox(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}

 private:
  void ReplaceSelection(const std::string& text);  // no events
  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
};

// The suite's edit box (`KITOEdit`).
class SuiteEdit : public TextBox {
 public:
  SuiteEdit(Form* form, std::string name, int index = -1) : TextBox(form, "KITOEdit", std::move(name), index) {}
};

class CommandButton : public Control {
 public:
  CommandButton(Form* form, std::string name, int index = -1)
      : CommandButton(form, "CommandButton", std::move(name), index) {}
  UI_TEXT_PROPERTY(Caption)
  UI_PROPERTY(bool, Default, false)
  UI_PROPERTY(bool, Cancel, false)
  std::function<void()> OnClick;
  // A user clicks: the focus moves here first (a Validate that cancels drops the click).
  void Click();
  // `Value = True` in code: raises Click without moving the focus.
  void SetValue(bool v);
  void ScriptClick() override { Click(); }
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  CommandButton(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}
};

class SuiteCommandButton : public CommandButton {
 public:
  SuiteCommandButton(Form* form, std::string name, int index = -1)
      : CommandButton(form, "KITOCommandButton", std::move(name), index) {}
};

class CheckBox : public Control {
 public:
  CheckBox(Form* form, std::string name, int index = -1) : CheckBox(form, "CheckBox", std::move(name), index) {}
  UI_TEXT_PROPERTY(Caption)
  int Value() const { return value_; }
  // 0 unchecked, 1 checked, 2 grey; a change raises Click, also from code (error 380 otherwise).
  void SetValue(int v);
  std::function<void()> OnClick;
  void Click();  // a user toggles: grey and checked go to unchecked
  void ScriptSet(const std::string& text) override;
  void ScriptClick() override { Click(); }
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  CheckBox(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}

 private:
  int value_ = 0;
};

class SuiteCheckBox : public CheckBox {
 public:
  SuiteCheckBox(Form* form, std::string name, int index = -1)
      : CheckBox(form, "KITOCheckBox", std::move(name), index) {}
};

class OptionButton : public Control {
 public:
  OptionButton(Form* form, std::string name, int index = -1)
      : OptionButton(form, "OptionButton", std::move(name), index) {}
  UI_TEXT_PROPERTY(Caption)
  bool Value() const { return value_; }
  // True clears the other option buttons of the same container and raises Click, also from code.
  void SetValue(bool v);
  std::function<void()> OnClick;
  void Click();
  void ScriptSet(const std::string& text) override;
  void ScriptClick() override { Click(); }
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  OptionButton(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}

 private:
  bool value_ = false;
};

class SuiteRadio : public OptionButton {
 public:
  SuiteRadio(Form* form, std::string name, int index = -1)
      : OptionButton(form, "KITORadio", std::move(name), index) {}
};

// --- Lists ------------------------------------------------------------------------------------

// What combo and list boxes share: items with their ItemData.
class ListControl : public Control {
 public:
  void AddItem(const std::string& text, int index = -1);  // error 5 beyond ListCount
  void RemoveItem(int index);                              // error 5 out of range
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  std::string List(int index) const;  // "" out of range, as the original
  void SetList(int index, const std::string& text);
  long ItemData(int index) const;  // error 381 out of range
  void SetItemData(int index, long data);
  int NewIndex() const { return newIndex_; }
  int ListIndex() const { return listIndex_; }
  int FindItem(const std::string& text) const;  // exact text; -1 when absent
  UI_PROPERTY(bool, Sorted, false)

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  ListControl(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}
  struct Item {
    std::string text;
    long data = 0;
    bool selected = false;
  };
  virtual void ItemsChanged() {}
  void CheckIndex(int index, long error) const;
  std::vector<Item> items_;
  int listIndex_ = -1;
  int newIndex_ = -1;
};

class ComboBox : public ListControl {
 public:
  ComboBox(Form* form, std::string name, int index = -1) : ComboBox(form, "ComboBox", std::move(name), index) {}
  const std::string& Text() const { return text_; }
  // Style 2 (list only): the text must be an item's (error 383 otherwise) and selects it as
  // SetListIndex does; other styles: the text is kept, ListIndex follows the matching item (-1 when
  // none) and Change is raised.
  void SetText(const std::string& text);
  // -1..ListCount-1 (error 380 otherwise). Whether a change made by code raises the selection
  // event is a setting of the control (RaiseOnCodeChange); a user's choice always raises it.
  void SetListIndex(int index);
  UI_PROPERTY(int, Style, 0)  // 0 drop-down combo, 1 simple combo, 2 drop-down list
  UI_PROPERTY(bool, RaiseOnCodeChange, true)
  UI_PROPERTY(bool, Locked, false)

  std::function<void()> OnClick;   // selection changed
  std::function<void()> OnChange;  // text changed
  std::function<void()> OnDropDown;

  // Gestures: choose an item by index or by its text (error 5 when absent), or type (styles 0, 1).
  void SelectItem(int index);
  void SelectText(const std::string& text);
  void Type(const std::string& text);
  void ScriptSet(const std::string& text) override;
  std::string Describe() const override;

 protected:
  ComboBox(Form* form, std::string type, std::string name, int index)
      : ListControl(form, std::move(type), std::move(name), index) {}
  virtual void RaiseSelection();
  void ItemsChanged() override;
  void Choose(int index, bool byUser);

 private:
  std::string text_;
};

// The suite's combo (`KITOComboBox`): its selection event is SelChange.
class SuiteComboBox : public ComboBox {
 public:
  SuiteComboBox(Form* form, std::string name, int index = -1)
      : ComboBox(form, "KITOComboBox", std::move(name), index) {}
  std::function<void()> OnSelChange;

 protected:
  void RaiseSelection() override;
};

class ListBox : public ListControl {
 public:
  ListBox(Form* form, std::string name, int index = -1) : ListBox(form, "ListBox", std::move(name), index) {}
  UI_PROPERTY(int, MultiSelect, 0)  // 0 none, 1 simple, 2 extended
  UI_PROPERTY(int, Style, 0)        // 1: a tick box per item
  UI_PROPERTY(int, TopIndex, 0)
  // Code sets the current item: it becomes the (only, without MultiSelect) selected one; Click
  // when it changed.
  void SetListIndex(int index);
  bool Selected(int index) const;
  void SetSelected(int index, bool v);  // ItemCheck for tick lists; Click
  int SelCount() const;
  std::string Text() const { return List(listIndex_); }

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(int index)> OnItemCheck;

  // A user clicks an item: without MultiSelect it becomes the selection; with it, it toggles.
  void ClickItem(int index);
  void ScriptSet(const std::string& text) override;
  std::string Describe() const override;

 protected:
  ListBox(Form* form, std::string type, std::string name, int index)
      : ListControl(form, std::move(type), std::move(name), index) {}
};

class SuiteListBox : public ListBox {
 public:
  SuiteListBox(Form* form, std::string name, int index = -1)
      : ListBox(form, "KITOListBox", std::move(name), index) {}
};

// --- Containers -------------------------------------------------------------------------------

class Frame : public Control {
 public:
  Frame(Form* form, std::string name, int index = -1) : Frame(form, "Frame", std::move(name), index) {}
  UI_TEXT_PROPERTY(Caption)
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 protected:
  Frame(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {}
};

class SuiteFrame : public Frame {
 public:
  SuiteFrame(Form* form, std::string name, int index = -1) : Frame(form, "KITOFrame", std::move(name), index) {}
};

// What a picture the page cannot show (a resource of the suite) stands for, drawn in its place: a
// short text (a step's number) in a look the page styles ("current", "done", "pending"), and that
// look in words for its tip. Nothing is drawn while the text is empty.
struct PictureMark {
  std::string text, look, tip;
};

class PictureBox : public Control {
 public:
  PictureBox(Form* form, std::string name, int index = -1) : Control(form, "PictureBox", std::move(name), index) {}
  UI_TEXT_PROPERTY(Picture)  // the picture's name (resource id or file): nothing is drawn
  UI_PROPERTY(PictureMark, Mark, {})
  UI_PROPERTY(bool, AutoRedraw, false)
  UI_PROPERTY(int, BorderStyle, 1)
  long ScaleWidth() const { return Width() - (BorderStyle() ? 60 : 0); }
  long ScaleHeight() const { return Height() - (BorderStyle() ? 60 : 0); }
  std::function<void()> OnClick;
  void Click();
  void ScriptClick() override { Click(); }
  std::string Describe() const override;  // the picture's name, when it has one
};

// A line drawn on a form or a frame (`Line`): its two end points in twips.
class Line : public Control {
 public:
  Line(Form* form, std::string name, int index = -1) : Control(form, "Line", std::move(name), index) {}
  UI_PROPERTY(long, X1, 0)
  UI_PROPERTY(long, Y1, 0)
  UI_PROPERTY(long, X2, 0)
  UI_PROPERTY(long, Y2, 0)
  UI_PROPERTY(long, BorderColor, 0)
};

// The tabbed dialog (`SSTab`). Changing `Tab`, by code or by a user, raises Click(previousTab).
class TabControl : public Control {
 public:
  TabControl(Form* form, std::string name, int index = -1) : Control(form, "SSTab", std::move(name), index) {
    SetTabs(3);
  }
  int Tabs() const { return static_cast<int>(tabs_.size()); }
  void SetTabs(int n);  // at least 1
  int Tab() const { return tab_; }
  void SetTab(int tab);  // error 380 out of range
  std::string TabCaption(int tab) const;
  void SetTabCaption(int tab, const std::string& caption);
  bool TabVisible(int tab) const;
  void SetTabVisible(int tab, bool v);
  bool TabEnabled(int tab) const;
  void SetTabEnabled(int tab, bool v);
  std::string TabPicture(int tab) const;
  // What the tab shows: its caption, else the text its picture was drawn from ("text|font").
  std::string TabShownText(int tab) const;
  void SetTabPicture(int tab, const std::string& picture);
  UI_PROPERTY(int, TabsPerRow, 3)

  std::function<void(int previousTab)> OnClick;
  // A user clicks a tab: error 5 for a hidden or disabled one.
  void ClickTab(int tab);
  void ScriptSet(const std::string& text) override;
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 private:
  struct TabInfo {
    std::string caption;
    std::string picture;
    bool visible = true;
    bool enabled = true;
  };
  void Check(int tab) const;
  std::vector<TabInfo> tabs_;
  int tab_ = 0;
};

// --- Common controls --------------------------------------------------------------------------

class TreeView;

class Node {
 public:
  const std::string& Key() const { return key_; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& t) { text_ = t; }
  int Index() const { return index_; }  // 1-based, in order of addition
  UI_TEXT_PROPERTY(Tag)
  UI_TEXT_PROPERTY(Image)
  Node* Parent() const { return parent_; }
  Node* Child() const { return children_.empty() ? nullptr : children_.front(); }
  int Children() const { return static_cast<int>(children_.size()); }
  const std::vector<Node*>& ChildNodes() const { return children_; }
  Node* Next() const;
  Node* Previous() const;
  Node* Root();
  std::string FullPath() const;  // texts from the root down, joined by the tree's PathSeparator
  bool Expanded() const { return expanded_; }
  // Expanding (also from code) raises the tree's Expand, collapsing its Collapse.
  void SetExpanded(bool v);
  bool Selected() const;
  void SetSelected(bool v);
  void EnsureVisible();

 private:
  friend class TreeView;
  friend class Nodes;
  TreeView* tree_ = nullptr;
  std::string key_, text_;
  int index_ = 0;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  bool expanded_ = false;
};

enum TreeRelationship { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

class Nodes {
 public:
  explicit Nodes(TreeView* tree) : tree_(tree) {}
  // Adds a node relative to the node with key `relative` (empty: at the top level). A key already
  // used is error 35602, a relative not found 35601.
  Node& Add(const std::string& relative, int relationship, const std::string& key,
            const std::string& text, const std::string& image = "");
  Node& Item(const std::string& key) const;  // 35601 when absent
  Node& Item(int index) const;               // 1-based; 35600 out of range
  Node* Find(const std::string& key) const;
  bool Exists(const std::string& key) const { return Find(key) != nullptr; }
  int Count() const { return static_cast<int>(all_.size()); }
  void Remove(const std::string& key);  // with its descendants
  void Clear();
  const std::vector<Node*>& Roots() const { return roots_; }

 private:
  friend class Node;
  void Renumber();
  void Detach(Node* n);
  TreeView* tree_;
  std::vector<std::unique_ptr<Node>> all_;
  std::vector<Node*> roots_;
};

class TreeView : public Control {
 public:
  TreeView(Form* form, std::string name, int index = -1) : TreeView(form, "TreeView", std::move(name), index) {}
  Nodes& GetNodes() { return nodes_; }
  const Nodes& GetNodes() const { return nodes_; }
  Node* SelectedItem() const { return selected_; }
  void SetSelectedItem(Node* n) { selected_ = n; }
  UI_TEXT_PROPERTY(PathSeparator)
  UI_PROPERTY(int, LineStyle, 0)
  UI_PROPERTY(int, Style, 7)

  std::function<void(Node&)> OnNodeClick;
  std::function<void(Node&)> OnExpand;
  std::function<void(Node&)> OnCollapse;

  // Gestures: a user clicks a node (it becomes selected, NodeClick), opens or closes it.
  void ClickNode(const std::string& key);
  void ExpandNode(const std::string& key);
  void CollapseNode(const std::string& key);
  void ScriptSet(const std::string& key) override { ClickNode(key); }
  std::string Describe() const override;

 protected:
  TreeView(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index), nodes_(this) {
    SetPathSeparator("\\");
  }

 private:
  friend class Node;
  friend class Nodes;
  Nodes nodes_;
  Node* selected_ = nullptr;
};

class SuiteTreeView : public TreeView {
 public:
  SuiteTreeView(Form* form, std::string name, int index = -1)
      : TreeView(form, "KITOTreeView", std::move(name), index) {}
};

class ProgressBar : public Control {
 public:
  ProgressBar(Form* form, std::string name, int index = -1) : Control(form, "ProgressBar", std::move(name), index) {}
  double Min() const { return min_; }
  void SetMin(double v);  // error 380 when not below Max
  double Max() const { return max_; }
  void SetMax(double v);
  double Value() const { return value_; }
  void SetValue(double v);  // error 380 outside Min..Max
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 private:
  double min_ = 0, max_ = 100, value_ = 0;
};

struct Panel {
  std::string Key;
  std::string Text;
  long Width = 1440;
  int Style = 0;
  bool Visible = true;
  int Index = 0;  // 1-based
};

class StatusBar : public Control {
 public:
  StatusBar(Form* form, std::string name, int index = -1) : Control(form, "StatusBar", std::move(name), index) {}
  Panel& AddPanel(int index = -1, const std::string& key = "", const std::string& text = "");
  Panel& Panels(int index);              // 1-based; 35600 out of range
  Panel& Panels(const std::string& key);  // 35601 when absent
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  void ClearPanels() { panels_.clear(); }
  UI_TEXT_PROPERTY(SimpleText)
  UI_PROPERTY(int, Style, 0)  // 1: SimpleText only
  std::string Describe() const override;

 private:
  std::vector<Panel> panels_;
};

// The date picker (`DTPicker`): Value is a date serial (days since 1899-12-30).
class DatePicker : public Control {
 public:
  DatePicker(Form* form, std::string name, int index = -1);
  double Value() const { return value_; }
  void SetValue(double serial);  // error 380 outside MinDate..MaxDate; Change when it differs
  std::string ValueText() const;  // yyyy-mm-dd
  UI_PROPERTY(double, MinDate, -109205)  // 1601-01-01
  UI_PROPERTY(double, MaxDate, 2958465)  // 9999-12-31
  UI_PROPERTY(bool, Checked, true)
  UI_TEXT_PROPERTY(CustomFormat)
  std::function<void()> OnChange;
  void ScriptSet(const std::string& text) override;  // "yyyy-mm-dd"
  std::string Describe() const override;

 private:
  double value_;
};

class UpDown : public Control {
 public:
  UpDown(Form* form, std::string name, int index = -1) : Control(form, "UpDown", std::move(name), index) {}
  long Value() const { return value_; }
  void SetValue(long v);  // error 380 outside Min..Max; Change; the buddy shows the value
  UI_PROPERTY(long, Min, 0)
  UI_PROPERTY(long, Max, 10)
  UI_PROPERTY(long, Increment, 1)
  UI_PROPERTY(bool, Wrap, false)
  void SetBuddyControl(TextBox* buddy) { buddy_ = buddy; }
  TextBox* BuddyControl() const { return buddy_; }
  std::function<void()> OnChange;
  std::function<void()> OnUpClick;
  std::function<void()> OnDownClick;
  void Up();
  void Down();
  void ScriptSet(const std::string& text) override;
  std::string Describe() const override;

 private:
  long value_ = 0;
  TextBox* buddy_ = nullptr;
};

// The timer never fires by itself: nothing runs behind the caller's back. Tick() fires it.
class Timer : public Control {
 public:
  Timer(Form* form, std::string name, int index = -1) : Control(form, "Timer", std::move(name), index) {}
  UI_PROPERTY(long, Interval, 0)
  std::function<void()> OnTimer;
  void Tick();  // raises Timer when enabled with an interval above 0
};

struct ListImage {
  std::string Key;
  std::string Picture;
  int Index = 0;  // 1-based
};

class ImageList : public Control {
 public:
  ImageList(Form* form, std::string name, int index = -1) : Control(form, "ImageList", std::move(name), index) {}
  ListImage& Add(int index, const std::string& key, const std::string& picture);  // 35602 on a duplicate key
  ListImage& Item(int index);  // 1-based; 35600
  ListImage& Item(const std::string& key);  // 35601
  int Count() const { return static_cast<int>(images_.size()); }
  void Clear() { images_.clear(); }
  UI_PROPERTY(long, ImageWidth, 16)
  UI_PROPERTY(long, ImageHeight, 16)

 private:
  std::vector<ListImage> images_;
};

// The common dialog: a file dialog's answer comes from the script queue, kind "filedialog",
// target the control's name, value the file name (empty: the user cancelled). Unscripted: cancelled
// and flagged. A cancel with CancelError set is error 32755.
class CommonDialog : public Control {
 public:
  CommonDialog(Form* form, std::string name, int index = -1) : Control(form, "CommonDialog", std::move(name), index) {}
  UI_TEXT_PROPERTY(FileName)
  UI_TEXT_PROPERTY(FileTitle)
  UI_TEXT_PROPERTY(Filter)
  UI_PROPERTY(int, FilterIndex, 1)
  UI_TEXT_PROPERTY(DialogTitle)
  UI_TEXT_PROPERTY(InitDir)
  UI_TEXT_PROPERTY(DefaultExt)
  UI_PROPERTY(long, Flags, 0)
  UI_PROPERTY(bool, CancelError, false)
  void ShowOpen() { Ask("open"); }
  void ShowSave() { Ask("save"); }

 private:
  void Ask(const std::string& what);
};

// --- Toolbars ---------------------------------------------------------------------------------

struct ButtonMenu {
  std::string Key;
  std::string Text;
  std::string Tag;
  bool Enabled = true;
  bool Visible = true;
  int Index = 0;  // 1-based
};

class Toolbar;

class ToolbarButton {
 public:
  int Index() const { return index_; }  // 1-based
  const std::string& Key() const { return key_; }
  UI_TEXT_PROPERTY(Caption)
  UI_PROPERTY(int, Style, 0)  // 0 default, 1 check, 2 button group, 3 separator, 4 placeholder, 5 drop-down
  UI_PROPERTY(bool, Enabled, true)
  UI_PROPERTY(bool, Visible, true)
  UI_PROPERTY(int, Value, 0)  // 1 pressed (check buttons)
  UI_TEXT_PROPERTY(Tag)
  UI_TEXT_PROPERTY(Image)  // index or key in the image list, as text
  UI_TEXT_PROPERTY(ToolTipText)
  UI_TEXT_PROPERTY(Description)
  ButtonMenu& AddMenu(const std::string& key, const std::string& text);  // 35602 on a duplicate key
  ButtonMenu& Menus(int index);               // 1-based; 35600
  ButtonMenu& Menus(const std::string& key);  // 35601
  int MenuCount() const { return static_cast<int>(menus_.size()); }
  const std::vector<ButtonMenu>& ButtonMenus() const { return menus_; }

 private:
  friend class Toolbar;
  std::string key_;
  int index_ = 0;
  std::vector<ButtonMenu> menus_;
};

// The common toolbar: buttons by 1-based index or by key (keys compared exactly; a missing key is
// error 35601, a duplicate one 35602, an index out of range 35600).
class Toolbar : public Control {
 public:
  Toolbar(Form* form, std::string name, int index = -1) : Control(form, "Toolbar", std::move(name), index) {}
  ToolbarButton& AddButton(int index = -1, const std::string& key = "", const std::string& caption = "",
                           int style = 0, const std::string& image = "");
  ToolbarButton& Buttons(int index);
  ToolbarButton& Buttons(const std::string& key);
  ToolbarButton* FindButton(const std::string& key);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  void RemoveButton(int index);
  void ClearButtons();
  void SetImageList(ImageList* list) { imageList_ = list; }
  ImageList* GetImageList() const { return imageList_; }
  UI_PROPERTY(bool, AllowCustomize, true)
  UI_PROPERTY(int, Style, 0)

  std::function<void(ToolbarButton&)> OnButtonClick;
  std::function<void(ToolbarButton&, ButtonMenu&)> OnButtonMenuClick;

  // Gestures: a user presses a button (error 5 when the toolbar or button is hidden or disabled, or
  // the button is a separator); a check button toggles its Value first. Or chooses a menu entry.
  void ClickButton(const std::string& key);
  void ClickButton(int index);
  void ClickMenu(const std::string& buttonKey, const std::string& menuKey);
  void ScriptClick() override;
  std::string Describe() const override;

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 private:
  void Press(ToolbarButton& b);
  void Renumber();
  std::vector<std::unique_ptr<ToolbarButton>> buttons_;
  ImageList* imageList_ = nullptr;
};

// The suite's toolbar (`KITOToolbar`): shows the buttons of a bound form toolbar. RefreshVisible
// and RefreshEnable copy the bound buttons' visibility and enabled state; a press raises
// ButtonKey(kind, key, menuKey) with kind 0 for a button, 1 for a menu entry.
class SuiteToolbar : public Control {
 public:
  SuiteToolbar(Form* form, std::string name, int index = -1) : Control(form, "KITOToolbar", std::move(name), index) {}
  void SetToolbar(Toolbar* toolbar);
  Toolbar* BoundToolbar() const { return bound_; }
  void SetDisplayStyle(int style) { displayStyle_ = style; }
  int DisplayStyle() const { return displayStyle_; }
  void RefreshVisible();
  void RefreshEnable();
  com::ObjectPtr Business() const { return business_; }
  void SetBusiness(com::ObjectPtr b) { business_ = std::move(b); }

  struct Entry {
    std::string key;
    std::string caption;
    bool visible = true;
    bool enabled = true;
    bool separator = false;
    bool placeholder = false;  // a place that holds another control (a text box, a combo)
    std::vector<ButtonMenu> menus;  // a drop-down button's entries
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  // Bound to the portal and hidden itself: its buttons show on the portal's toolbar, above the
  // form.
  bool OnPortal() const { return business_ && !Visible(); }

  std::function<void(int kind, const std::string& key, const std::string& menuKey)> OnButtonKey;

  // Gestures: a user presses a shown button (error 5 when hidden, disabled or unknown; bound to a
  // portal, the buttons are pressed on the portal's toolbar even while this control is hidden);
  // the portal sends a key of its own (exit, help) with SendKey.
  void ClickButton(const std::string& key);
  void ClickMenu(const std::string& key, const std::string& menuKey);
  void SendKey(int kind, const std::string& key, const std::string& menuKey = "");
  std::string Describe() const override;
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;

 private:
  void Sync(bool visibility, bool enabled);
  void RequirePressable() const;
  Toolbar* bound_ = nullptr;
  int displayStyle_ = 0;
  com::ObjectPtr business_;
  std::vector<Entry> entries_;
};

// --- The suite's page control and caption manager -----------------------------------------

// Shows a pageable result page by page. The paging objects are late-bound: `Pageable.Pager` gives a
// new pager, `Pager.SetPage(n)` chooses the page, `Pager.PageCount`, and `Pager.RowEnumerator`
// gives the enumerator over the current page's rows that PageReady hands to the form.
class PageControl : public Control {
 public:
  PageControl(Form* form, std::string name, int index = -1) : Control(form, "PageControl", std::move(name), index) {}
  // Binds a pageable; with show set the first page is shown at once.
  void BindToPageable(com::ObjectPtr pageable, bool show = true);
  com::ObjectPtr Pageable() const { return pageable_; }
  // Shows the pager's current page (Nothing: the control's pager, made from the pageable when it
  // has none) and hands the pager back; raises PageReady.
  void ShowPage(com::ObjectPtr& pager);
  void ShowPage() {
    com::ObjectPtr none;
    ShowPage(none);
  }
  com::ObjectPtr CurrentPager() const { return pager_; }
  int Page() const { return page_; }
  // The pager's number of pages; 0 before a page is shown (or when the pager cannot tell).
  long PageCount() const;

  std::function<void(com::ObjectPtr enumerator, com::ObjectPtr pager)> OnPageReady;

  // Gesture: a user goes to page n (1-based).
  void GoToPage(int page);
  std::string Describe() const override;

 private:
  com::ObjectPtr pageable_;
  com::ObjectPtr pager_;
  int page_ = 0;
};

// The suite's caption manager (`KITOFrmCaption`): its caption is the window's caption.
class CaptionManager : public Control {
 public:
  CaptionManager(Form* form, std::string name, int index = -1)
      : Control(form, "KITOFrmCaption", std::move(name), index) {}
  std::string Caption() const;
  void SetCaption(const std::string& caption);

  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
 private:
  std::string caption_;  // kept for a manager placed on no form
};

}  // namespace ui
