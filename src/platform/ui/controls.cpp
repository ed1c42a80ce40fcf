/*
 * Carries out what a form's controls do when code sets a property, when a user or script gestures
 * and when a late-bound call names a member. Gestures first check that the control is usable, many
 * then ask the form for the focus, and they end in the same setters that form code calls. Setters
 * that raise a change event store the new state first, so a handler reads the new value and may
 * set it again. Bad indexes and values mostly end in a numbered com error. The Invoke methods at
 * the end map member names to these same getters and setters and hand unknown names to
 * Control::Invoke.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/form.h"
#include "platform/ui/interactions.h"
#include "platform/com/calendar.h"
#include "platform/com/utf8.h"

namespace ui {

namespace {

// UTF-8 text as characters, for the character counts of SelStart, SelLength and MaxLength.
std::vector<std::string> Chars(const std::string& s) {
  // One entry per character, whatever its byte length: "a€" is four bytes but gives two entries,
  // so out.size() is the character count that the caret arithmetic below needs.
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = com::utf8::CharLength(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Joins the half-open range [from, to). A `to` past the end is cut off there, and a `from` at or
// past the end gives "".
std::string Join(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
  return out;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// %.10g drops trailing zeros, so 50.0 renders as "50" and 0.5 as "0.5".
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Days since 1899-12-30 from a civil date and back.
long DaysFromCivil(int y, int m, int d) { return static_cast<long>(com::DaysFromCivil(y, m, d) + com::kSerialOf1970); }
// Takes the offset off again, because com counts its days from 1970: 1970-01-01 is serial 25569
// here and day 0 there.
void CivilFromDays(long serial, int& y, int& m, int& d) { com::CivilFromDays(serial - com::kSerialOf1970, y, m, d); }


// The whole string has to be the number: "12" passes, while "12a" stops at position 2 of 3 and
// answers false. Empty text and numbers too large for a long answer false as well. Test the result
// before using `out`, which "12a" has already set to 12.
bool ParseInt(const std::string& s, long& out) {
  if (s.empty()) return false;
  size_t pos = 0;
  try {
    out = std::stol(s, &pos);
  } catch (const std::exception&) {
    return false;
  }
  return pos == s.size();
}

}  // namespace

// --- Label ----------------------------------------------------------------------------------

void Label::Click() {
  // Unlike a button, a label takes no focus when clicked, so the focused control's Validate is not
  // raised.
  RequireUsable();
  if (OnClick) OnClick();
}

std::string Label::Describe() const { return Quote(Caption()); }

// --- TextBox --------------------------------------------------------------------------------

void TextBox::SetText(const std::string& text) {
  // Compared before the assignment, since afterwards the two texts are equal. Setting the text the
  // box already has raises no Change, which also ends the recursion of a Change handler that sets
  // its own box to a settled value.
  bool changed = text != text_;
  text_ = text;
  // The caret after the text: a Change handler that rewrites the box while the user types (an
  // account put into its stored form) lets the next key go after it, not before it.
  selStart_ = static_cast<int>(Chars(text_).size());
  selLength_ = 0;
  if (changed && OnChange) OnChange();
}

// Counts in characters. A position past the end is cut to it (10 in "abc" becomes 3), and the
// selection is dropped, so that start plus length stays within the text.
void TextBox::SetSelStart(int v) {
  int len = static_cast<int>(Chars(text_).size());
  if (v < 0) com::Raise(380, "Invalid property value", Name());
  selStart_ = std::min(v, len);
  selLength_ = 0;
}

void TextBox::SetSelLength(int v) {
  int len = static_cast<int>(Chars(text_).size());
  if (v < 0) com::Raise(380, "Invalid property value", Name());
  // Cut to what follows the caret: in "hello" with SelStart 3, a length of 10 becomes 2.
  selLength_ = std::min(v, len - selStart_);
}

std::string TextBox::SelText() const {
  auto chars = Chars(text_);
  return Join(chars, selStart_, selStart_ + selLength_);
}

// Puts `text` where the selection was and the caret behind it: "abcd" with start 1 and length 2,
// given "X", becomes "aXd" with the caret at 2. With nothing selected it is a plain insert. It
// raises no event and checks neither lock nor length; that is left to the callers.
void TextBox::ReplaceSelection(const std::string& text) {
  auto chars = Chars(text_);
  text_ = Join(chars, 0, selStart_) + text + Join(chars, selStart_ + selLength_, chars.size());
  selStart_ += static_cast<int>(Chars(text).size());
  selLength_ = 0;
}

void TextBox::SetSelText(const std::string& text) {
  // A copy is needed to tell whether anything changed: putting "b" over a selected "b" leaves the
  // text equal and raises no Change.
  std::string before = text_;
  ReplaceSelection(text);
  if (text_ != before && OnChange) OnChange();
}

// Plays the text as single keys. Each one passes the key handlers, then the lock and length
// checks, then replaces the selection and raises Change, so "ab" typed into an empty box raises
// Change for "a" and again for "ab".
void TextBox::Type(const std::string& text) {
  RequireUsable();
  if (!HasFocus()) SetFocus();
  if (Parent() && !HasFocus()) return;  // another control's Validate kept the focus
  // The text is split before the first key, so what handlers do to the box cannot alter which keys
  // are still to come.
  for (const std::string& ch : Chars(text)) {
    if (ch.size() == 1) {
      // The handlers receive this variable itself and may change it: a handler that turns 97 into
      // 65 makes the typed "a" an "A", and one that sets 0 swallows the key.
      int ascii = static_cast<unsigned char>(ch[0]);
      // With key preview the form sees the key first and may swallow it.
      if (Parent() && Parent()->KeyPreview() && Parent()->OnKeyPress) Parent()->OnKeyPress(ascii);
      if (ascii != 0 && OnKeyPress) OnKeyPress(ascii);
      // Tested after the handlers, so a locked box still reports its key presses and merely keeps
      // its text.
      if (ascii == 0 || Locked()) continue;
      std::string typed(1, static_cast<char>(ascii));
      // The selected characters are about to go, so they don't count. With MaxLength 5 and
      // "abcde", two selected characters give 5 - 2 + 1 = 4 and the key fits; with none selected
      // the sum is 6 and it is dropped. MaxLength 0 means no limit. Later keys still go through
      // their handlers.
      if (MaxLength() > 0 &&
          static_cast<int>(Chars(text_).size()) - selLength_ + 1 > MaxLength())
        continue;
      ReplaceSelection(typed);
    } else {
      // A character of several bytes raises no KeyPress here and goes straight to the lock and
      // length checks.
      if (Locked()) continue;
      if (MaxLength() > 0 && static_cast<int>(Chars(text_).size()) - selLength_ + 1 > MaxLength())
        continue;
      ReplaceSelection(ch);
    }
    // Raised per inserted character, before the next key. A handler that rewrites the text moves
    // the caret, and the next key goes in at that new place.
    if (OnChange) OnChange();
  }
}

// Does what a user does who selects everything and types over it, so the new text still passes the
// key handlers. Replacing "old" by "ab", the first key removes the three selected characters and
// the second is inserted after it.
void TextBox::Replace(const std::string& text) {
  RequireUsable();
  if (!HasFocus()) SetFocus();
  if (Parent() && !HasFocus()) return;
  selStart_ = 0;
  selLength_ = static_cast<int>(Chars(text_).size());
  if (text.empty()) {
    // Empty text has no keys for Type to play, so the deletion is done here with one Change, or
    // none if there was nothing to delete.
    if (Locked() || text_.empty()) return;
    ReplaceSelection("");
    if (OnChange) OnChange();
    return;
  }
  Type(text);
}

// Without a handler `cancel` stays false and the focus may leave. A true answer keeps it in this
// box.
bool TextBox::RaiseValidate() {
  bool cancel = false;
  if (OnValidate) OnValidate(cancel);
  return cancel;
}

void TextBox::ScriptClick() {
  RequireUsable();
  SetFocus();
  if (OnClick) OnClick();
}

std::string TextBox::Describe() const {
  // With a password character set, the render gets a star per character instead of the text.
  std::string d = Quote(PasswordChar().empty() ? text_ : std::string(Chars(text_).size(), '*'));
  if (Locked()) d += " locked";
  return d;
}

// --- Buttons and boxes ---------------------------------------------------------------------

void CommandButton::Click() {
  // The check comes before the focus move, so clicking a disabled button raises an error and
  // leaves the focus alone. When MoveFocus answers false the click is dropped without an error.
  RequireUsable();
  if (Parent() && !Parent()->MoveFocus(this)) return;
  if (OnClick) OnClick();
}

// Code that sets True clicks the button, without the usability check or focus move of Click. No
// value is stored, so False has no effect and a second True clicks again.
void CommandButton::SetValue(bool v) {
  if (v && OnClick) OnClick();
}

std::string CommandButton::Describe() const { return "[" + Caption() + "]"; }

void CheckBox::SetValue(int v) {
  // The range matters beyond the error: Describe uses the value as an index into its three marks.
  if (v < 0 || v > 2) com::Raise(380, "Invalid property value", Name());
  if (v == value_) return;
  value_ = v;
  if (OnClick) OnClick();
}

void CheckBox::Click() {
  RequireUsable();
  if (Parent() && !Parent()->MoveFocus(this)) return;
  // An empty box becomes ticked; a ticked or grey one becomes empty.
  SetValue(value_ == 0 ? 1 : 0);
}

void CheckBox::ScriptSet(const std::string& text) {
  // A user can tick and untick; grey is reached only by code.
  long v;
  if (!ParseInt(text, v) || v < 0 || v > 1) com::Raise(380, "Invalid property value", Name());
  RequireUsable();
  // Click toggles, so it must not run when the box already has the wanted value: "1" on a ticked
  // box would untick it.
  if (v != value_) Click();
}

std::string CheckBox::Describe() const {
  static const char* marks[] = {"[ ]", "[x]", "[-]"};
  return std::string(marks[value_]) + " " + Caption();
}

void OptionButton::SetValue(bool v) {
  if (v == value_) return;
  value_ = v;
  // Clearing raises no Click and leaves the rest of the group alone, so code can leave a group
  // with no option chosen.
  if (!v) return;
  if (Parent()) {
    // Options form a group when they share both container and tab, so two frames, or two tabs of
    // one dialog, hold independent choices. The others are cleared before Click is raised, so the
    // handler finds just this one set.
    for (Control* c : Parent()->Controls()) {
      auto* o = dynamic_cast<OptionButton*>(c);
      if (o && o != this && o->Container() == Container() && o->ContainerTab() == ContainerTab())
        o->value_ = false;
    }
  }
  if (OnClick) OnClick();
}

void OptionButton::Click() {
  RequireUsable();
  if (Parent() && !Parent()->MoveFocus(this)) return;
  SetValue(true);
}

void OptionButton::ScriptSet(const std::string& text) {
  // A user cannot clear an option directly, so "0" and "false" are refused. Other text chooses
  // this button.
  if (text == "0" || SameText(text, "false")) com::Raise(380, "An option button is cleared by choosing another", Name());
  Click();
}

std::string OptionButton::Describe() const { return std::string(value_ ? "(o) " : "( ) ") + Caption(); }

// --- Lists --------------------------------------------------------------------------------

void ListControl::CheckIndex(int index, long error) const {
  // The error number also picks the message: 381 for an indexed property, otherwise the text for
  // an invalid argument. In an empty list even index 0 fails.
  if (index < 0 || index >= ListCount())
    com::Raise(error, error == 381 ? "Invalid property array index" : "Invalid procedure call or argument",
               Name());
}

void ListControl::AddItem(const std::string& text, int index) {
  // -1 stands for no given position. An index equal to ListCount is allowed and appends.
  if (index > ListCount() || index < -1) com::Raise(5, "Invalid procedure call or argument", Name());
  if (index == -1 && Sorted()) {
    // Moves past entries that sort before or equal to the new one, ignoring the case of ASCII
    // letters, so a duplicate lands after its equals: "banana" goes to index 1 between "apple" and
    // "Cherry". An explicit index skips this search, even in a sorted list.
    index = 0;
    while (index < ListCount() && Upper(items_[index].text) <= Upper(text)) ++index;
  }
  if (index == -1) index = ListCount();
  items_.insert(items_.begin() + index, Item{text, 0, false});
  // Keeps the same entry selected while its position shifts: with entry 2 selected, an insert at 1
  // makes ListIndex 3. No selection, -1, stays below any insert position and is untouched.
  if (listIndex_ >= index) ++listIndex_;
  newIndex_ = index;
  ItemsChanged();
}

void ListControl::RemoveItem(int index) {
  CheckIndex(index, 5);
  items_.erase(items_.begin() + index);
  // Removing the selected entry leaves nothing selected; removing one before it moves the index
  // down, from 3 to 2 when entry 1 goes. Neither raises Click.
  if (listIndex_ == index)
    listIndex_ = -1;
  else if (listIndex_ > index)
    --listIndex_;
  newIndex_ = -1;
  ItemsChanged();
}

// Resets the indexes with the entries, since they would point into an empty list. ItemsChanged
// then empties a combo's text.
void ListControl::Clear() {
  items_.clear();
  listIndex_ = -1;
  newIndex_ = -1;
  ItemsChanged();
}

std::string ListControl::List(int index) const {
  // Answers "" instead of raising, unlike ItemData. The combo relies on this when it reads
  // List(-1) for no selection.
  if (index < 0 || index >= ListCount()) return "";
  return items_[index].text;
}

void ListControl::SetList(int index, const std::string& text) {
  CheckIndex(index, 381);
  // The entry stays where it is, even in a sorted list. ItemsChanged then brings the text of a
  // combo into line if this entry is selected.
  items_[index].text = text;
  ItemsChanged();
}

long ListControl::ItemData(int index) const {
  CheckIndex(index, 381);
  return items_[index].data;
}

void ListControl::SetItemData(int index, long data) {
  CheckIndex(index, 381);
  items_[index].data = data;
}

int ListControl::FindItem(const std::string& text) const {
  // The comparison is exact, including case, and the first of several equal entries wins.
  for (int i = 0; i < ListCount(); ++i)
    if (items_[i].text == text) return i;
  return -1;
}

void ComboBox::ItemsChanged() {
  // The text follows the selected entry. What was typed into an editable combo without a selection
  // survives changes to the list, until the list is empty. No event is raised.
  if (Style() == 2 || listIndex_ >= 0 || ListCount() == 0) text_ = List(listIndex_);
}

void ComboBox::RaiseSelection() {
  if (OnClick) OnClick();
}

// Raises SelChange where the plain combo raises Click.
void SuiteComboBox::RaiseSelection() {
  if (OnSelChange) OnSelChange();
}

// The common path for choices by code and by user. A user's choice raises the event even for the
// entry already chosen; a choice by code raises it if the index changed and RaiseOnCodeChange
// allows it. Index -1 clears selection and text.
void ComboBox::Choose(int index, bool byUser) {
  if (index < -1 || index >= ListCount()) com::Raise(380, "Invalid property value", Name());
  bool changed = index != listIndex_;
  listIndex_ = index;
  text_ = List(index);
  if (byUser || (changed && RaiseOnCodeChange())) RaiseSelection();
}

void ComboBox::SetListIndex(int index) { Choose(index, false); }

void ComboBox::SetText(const std::string& text) {
  int found = FindItem(text);
  // A combo of style 2 accepts only text that is in its list; setting it is then a choice by code,
  // and other text is error 383.
  if (Style() == 2) {
    if (found < 0) com::Raise(383, "'Text' property is read-only", Name());
    Choose(found, false);
    return;
  }
  // An editable combo keeps the text and follows it with its selection; only Change is raised.
  bool changed = text != text_;
  text_ = text;
  listIndex_ = found;
  if (changed && OnChange) OnChange();
}

void ComboBox::SelectItem(int index) {
  RequireUsable();
  // A locked combo ignores the gesture silently, whatever the index, while a bad index in an
  // unlocked one is an error raised before the focus moves.
  if (Locked()) return;
  if (index < 0 || index >= ListCount()) com::Raise(5, "No item " + std::to_string(index) + " in " + Name(), Name());
  if (Parent() && !Parent()->MoveFocus(this)) return;
  // A DropDown handler may refill the list, so Choose checks the index again against the entries
  // present then.
  if (OnDropDown) OnDropDown();
  Choose(index, true);
}

void ComboBox::SelectText(const std::string& text) {
  int found = FindItem(text);
  if (found < 0) com::Raise(5, "No item " + Quote(text) + " in " + Name(), Name());
  SelectItem(found);
}

void ComboBox::Type(const std::string& text) {
  RequireUsable();
  if (Style() == 2) com::Raise(383, "'Text' property is read-only", Name());
  if (Locked()) return;
  if (Parent() && !Parent()->MoveFocus(this)) return;
  // The whole text is replaced at once, with one Change and no key events, unlike TextBox::Type.
  // Change is raised even when the same text is typed again.
  text_ = text;
  listIndex_ = FindItem(text);
  if (OnChange) OnChange();
}

void ComboBox::ScriptSet(const std::string& text) {
  // Text found in the list is chosen like an entry. A style 2 combo also takes this way for
  // unknown text, so that the script gets the error naming the missing item.
  if (FindItem(text) >= 0 || Style() == 2)
    SelectText(text);
  else
    Type(text);
}

std::string ComboBox::Describe() const {
  // Shows text, zero-based index and count, such as "Blue" (1/3); an index of -1 means nothing is
  // selected.
  std::string d = Quote(text_) + " (" + std::to_string(listIndex_) + "/" + std::to_string(ListCount()) + ")";
  return d;
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) com::Raise(380, "Invalid property value", Name());
  bool changed = index != listIndex_;
  listIndex_ = index;
  // In a single-selection list the marks must agree with ListIndex, so they are rewritten before
  // Click is raised; -1 unmarks every entry. With multiple selection the marks stay as they are.
  if (MultiSelect() == 0)
    for (int i = 0; i < ListCount(); ++i) items_[i].selected = i == index;
  if (changed && OnClick) OnClick();
}

bool ListBox::Selected(int index) const {
  CheckIndex(index, 381);
  return items_[index].selected;
}

void ListBox::SetSelected(int index, bool v) {
  CheckIndex(index, 381);
  if (items_[index].selected == v) return;
  // In a plain single-selection list, marking goes through SetListIndex, which unmarks the
  // previous entry and raises Click. Unmarking clears the mark, leaves ListIndex where it is and
  // raises nothing.
  if (MultiSelect() == 0 && Style() == 0) {
    if (v) {
      SetListIndex(index);
    } else {
      items_[index].selected = false;
    }
    return;
  }
  items_[index].selected = v;
  listIndex_ = index;
  // A list of style 1 raises ItemCheck before Click; both handlers already see the new mark and
  // ListIndex.
  if (Style() == 1 && OnItemCheck) OnItemCheck(index);
  if (OnClick) OnClick();
}

int ListBox::SelCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

void ListBox::ClickItem(int index) {
  RequireUsable();
  if (index < 0 || index >= ListCount()) com::Raise(5, "No item " + std::to_string(index) + " in " + Name(), Name());
  if (Parent() && !Parent()->MoveFocus(this)) return;
  // In a plain list, clicking the current entry again raises no Click, because SetListIndex raises
  // it on a change. In the other kinds a click toggles the entry's mark.
  if (MultiSelect() == 0 && Style() == 0)
    SetListIndex(index);
  else
    SetSelected(index, !items_[index].selected);
}

void ListBox::ScriptSet(const std::string& text) {
  int found = FindItem(text);
  if (found < 0) com::Raise(5, "No item " + Quote(text) + " in " + Name(), Name());
  ClickItem(found);
}

std::string ListBox::Describe() const {
  std::string d = "{";
  for (int i = 0; i < ListCount(); ++i) {
    if (i) d += ", ";
    // A star marks a selected entry, as in {red, *blue}.
    if (items_[i].selected) d += "*";
    d += items_[i].text;
  }
  return d + "}";
}

// --- Containers ---------------------------------------------------------------------------

std::string Frame::Describe() const { return Quote(Caption()); }

void PictureBox::Click() {
  // Raises Click without moving the focus, as a label does.
  RequireUsable();
  if (OnClick) OnClick();
}

std::string PictureBox::Describe() const { return Picture().empty() ? "" : "picture " + Picture(); }

void TabControl::Check(int tab) const {
  if (tab < 0 || tab >= Tabs()) com::Raise(380, "Invalid property value", Name());
}

void TabControl::SetTabs(int n) {
  if (n < 1) com::Raise(380, "Invalid property value", Name());
  // Keeps the first n tabs with their captions and flags and adds default ones when growing. The
  // current tab is pulled back into range without a Click: with tab 4 current, shrinking to 3 tabs
  // makes it 2.
  tabs_.resize(n);
  if (tab_ >= n) tab_ = n - 1;
}

void TabControl::SetTab(int tab) {
  Check(tab);
  if (tab == tab_) return;
  // The handler gets the tab that was left, while Tab() already answers the new one. Selecting the
  // current tab raises nothing.
  int previous = tab_;
  tab_ = tab;
  if (OnClick) OnClick(previous);
}

// In these accessors the check stands before the comma, so a bad index raises error 380 before
// tabs_ is read or written.
std::string TabControl::TabCaption(int tab) const { return Check(tab), tabs_[tab].caption; }
void TabControl::SetTabCaption(int tab, const std::string& c) { Check(tab), tabs_[tab].caption = c; }
bool TabControl::TabVisible(int tab) const { return Check(tab), tabs_[tab].visible; }
void TabControl::SetTabVisible(int tab, bool v) { Check(tab), tabs_[tab].visible = v; }
bool TabControl::TabEnabled(int tab) const { return Check(tab), tabs_[tab].enabled; }
void TabControl::SetTabEnabled(int tab, bool v) { Check(tab), tabs_[tab].enabled = v; }
std::string TabControl::TabPicture(int tab) const { return Check(tab), tabs_[tab].picture; }
void TabControl::SetTabPicture(int tab, const std::string& p) { Check(tab), tabs_[tab].picture = p; }

void TabControl::ClickTab(int tab) {
  RequireUsable();
  Check(tab);
  // This limit is for the user; SetTab lets code switch to a hidden or disabled tab.
  if (!tabs_[tab].visible || !tabs_[tab].enabled)
    com::Raise(5, "Tab " + std::to_string(tab) + " of " + Name() + " is hidden or disabled", Name());
  SetTab(tab);
}

void TabControl::ScriptSet(const std::string& text) {
  long tab;
  // A number is taken as an index first, so "2" means the tab with index 2 even if another tab has
  // the caption "2".
  if (ParseInt(text, tab)) return ClickTab(static_cast<int>(tab));
  for (int i = 0; i < Tabs(); ++i)
    if (tabs_[i].caption == text) return ClickTab(i);
  com::Raise(380, "No tab " + Quote(text) + " in " + Name(), Name());
}

std::string TabControl::TabShownText(int tab) const {
  std::string caption = TabCaption(tab);
  if (!caption.empty()) return caption;
  const std::string picture = TabPicture(tab);
  // A tab without a caption is shown by the part of its picture text before the first bar:
  // "open|16" gives "open", and text without a bar is used whole.
  return picture.substr(0, picture.find('|'));
}

std::string TabControl::Describe() const {
  std::string d;
  for (int i = 0; i < Tabs(); ++i) {
    if (!tabs_[i].visible) continue;
    std::string caption = TabShownText(i);
    // A visible tab without any text gets its index, so a script can still name it. With the
    // second of three tabs current and the third disabled, the line reads like: General <Prices>
    // (Notes).
    if (caption.empty()) caption = "#" + std::to_string(i);
    if (!tabs_[i].enabled) caption = "(" + caption + ")";
    d += i == tab_ ? "<" + caption + "> " : caption + " ";
  }
  if (!d.empty()) d.pop_back();
  return d;
}

// --- TreeView -----------------------------------------------------------------------------

Node* Node::Next() const {
  // A root node has no parent to list it, so its siblings are the tree's roots. The last sibling
  // answers null, as does the first one in Previous.
  const auto& sibs = parent_ ? parent_->children_ : tree_->nodes_.roots_;
  auto it = std::find(sibs.begin(), sibs.end(), this);
  return it != sibs.end() && it + 1 != sibs.end() ? *(it + 1) : nullptr;
}

Node* Node::Previous() const {
  const auto& sibs = parent_ ? parent_->children_ : tree_->nodes_.roots_;
  auto it = std::find(sibs.begin(), sibs.end(), this);
  return it != sibs.end() && it != sibs.begin() ? *(it - 1) : nullptr;
}

Node* Node::Root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

std::string Node::FullPath() const {
  // Built from the root down by recursion: a node "B" under "A" gives "A", the tree's separator
  // and "B".
  return parent_ ? parent_->FullPath() + tree_->PathSeparator() + text_ : text_;
}

void Node::SetExpanded(bool v) {
  // Only a real change raises Expand or Collapse, and the flag is stored first. The flag does not
  // depend on having children.
  if (v == expanded_) return;
  expanded_ = v;
  if (v && tree_->OnExpand) tree_->OnExpand(*this);
  if (!v && tree_->OnCollapse) tree_->OnCollapse(*this);
}

bool Node::Selected() const { return tree_->selected_ == this; }

void Node::SetSelected(bool v) {
  if (v)
    tree_->selected_ = this;
  else if (tree_->selected_ == this)
    tree_->selected_ = nullptr;
}

void Node::EnsureVisible() {
  // Opens the ancestors from the nearest outwards, raising Expand for those that were closed. The
  // node's own state is unchanged.
  for (Node* p = parent_; p; p = p->parent_) p->SetExpanded(true);
}

Node* Nodes::Find(const std::string& key) const {
  // Nodes may be added without a key, and several can lack one, so an empty key finds nothing
  // instead of the first of them.
  if (key.empty()) return nullptr;
  for (const auto& n : all_)
    if (n->key_ == key) return n.get();
  return nullptr;
}

Node& Nodes::Item(const std::string& key) const {
  Node* n = Find(key);
  if (!n) com::Raise(35601, "Element not found", tree_->Name());
  return *n;
}

Node& Nodes::Item(int index) const {
  if (index < 1 || index > Count()) com::Raise(35600, "Index out of bounds", tree_->Name());
  // Positions count from 1 in the order the nodes were added, which need not be the order shown in
  // the tree.
  return *all_[index - 1];
}

Node& Nodes::Add(const std::string& relative, int relationship, const std::string& key,
                 const std::string& text, const std::string& image) {
  // Key, relative and relationship are checked before anything is created, so a refused Add leaves
  // the tree as it was.
  if (!key.empty() && Find(key)) com::Raise(35602, "Key is not unique in collection", tree_->Name());
  Node* rel = nullptr;
  if (!relative.empty()) {
    rel = Find(relative);
    if (!rel) com::Raise(35601, "Element not found", tree_->Name());
  }
  if (relationship < tvwFirst || relationship > tvwChild)
    com::Raise(5, "Invalid procedure call or argument", tree_->Name());
  auto node = std::make_unique<Node>();
  Node* n = node.get();
  n->tree_ = tree_;
  n->key_ = key;
  n->text_ = text;
  n->SetImage(image);
  // The default place is the end of the roots. It holds when no relative is given, for every
  // relationship except tvwFirst.
  std::vector<Node*>* sibs = &roots_;
  size_t pos = roots_.size();
  if (rel) {
    if (relationship == tvwChild) {
      n->parent_ = rel;
      sibs = &rel->children_;
      pos = sibs->size();
    } else {
      n->parent_ = rel->parent_;
      sibs = rel->parent_ ? &rel->parent_->children_ : &roots_;
      size_t at = static_cast<size_t>(std::find(sibs->begin(), sibs->end(), rel) - sibs->begin());
      // The position is among the relative's siblings. For B in A, B, C (`at` is 1) it is 0 for
      // first, 3 for last, 2 for next, and 1 for the remaining case, previous, which pushes B
      // back.
      pos = relationship == tvwFirst ? 0
            : relationship == tvwLast ? sibs->size()
            : relationship == tvwNext ? at + 1
                                      : at;
    }
  } else if (relationship == tvwFirst) {
    pos = 0;
  }
  sibs->insert(sibs->begin() + static_cast<long>(pos), n);
  // all_ owns the node; the sibling lists and parent_ hold plain pointers. Growing all_ moves the
  // owners and not the nodes, so those pointers and the returned reference stay valid.
  all_.push_back(std::move(node));
  n->index_ = Count();
  return *n;
}

void Nodes::Detach(Node* n) {
  auto& sibs = n->parent_ ? n->parent_->children_ : roots_;
  // Takes the node out of its sibling list without freeing it. It needs the parent, so it has to
  // run before the nodes are erased.
  sibs.erase(std::remove(sibs.begin(), sibs.end(), n), sibs.end());
}

void Nodes::Remove(const std::string& key) {
  Node& n = Item(key);
  Detach(&n);
  // Grows while it is walked, level by level: for A with children B and C, and D under B, it
  // becomes A, B, C, D. The outer loop uses an index because push_back may move the elements.
  std::vector<Node*> doomed{&n};
  for (size_t i = 0; i < doomed.size(); ++i)
    for (Node* c : doomed[i]->children_) doomed.push_back(c);
  // Done before the nodes are freed, so the tree does not keep a pointer to a deleted selection.
  for (Node* d : doomed)
    if (tree_->selected_ == d) tree_->selected_ = nullptr;
  all_.erase(std::remove_if(all_.begin(), all_.end(),
                            [&](const std::unique_ptr<Node>& p) {
                              return std::find(doomed.begin(), doomed.end(), p.get()) != doomed.end();
                            }),
             all_.end());
  // Closes the gaps: when node 2 of 4 goes, nodes 3 and 4 become 2 and 3, so a node's index again
  // finds it through Item.
  Renumber();
}

void Nodes::Clear() {
  roots_.clear();
  all_.clear();
  // The selection would otherwise point to a freed node. No event tells of the change.
  tree_->selected_ = nullptr;
}

void Nodes::Renumber() {
  for (size_t i = 0; i < all_.size(); ++i) all_[i]->index_ = static_cast<int>(i + 1);
}

void TreeView::ClickNode(const std::string& key) {
  RequireUsable();
  Node& n = nodes_.Item(key);
  if (Parent() && !Parent()->MoveFocus(this)) return;
  // A node inside a closed one is not on screen for the user to click, so the whole chain of
  // ancestors must be open. The selection is unchanged when this fails.
  for (Node* p = n.Parent(); p; p = p->Parent())
    if (!p->Expanded()) com::Raise(5, "Node " + Quote(key) + " is inside a closed node", Name());
  selected_ = &n;
  // Raised on every successful click, also on the node already selected.
  if (OnNodeClick) OnNodeClick(n);
}

void TreeView::ExpandNode(const std::string& key) {
  RequireUsable();
  // Expand and collapse need a usable tree, but neither moves the focus nor asks that the
  // ancestors be open.
  nodes_.Item(key).SetExpanded(true);
}

void TreeView::CollapseNode(const std::string& key) {
  RequireUsable();
  nodes_.Item(key).SetExpanded(false);
}

std::string TreeView::Describe() const {
  std::string out;
  // A std::function, so that the lambda can call itself. Children of closed nodes are left out,
  // though the count in front covers the whole tree. "+" marks a closed node with children, "-" an
  // open one, and a star the selection.
  std::function<void(const std::vector<Node*>&, int)> walk = [&](const std::vector<Node*>& ns, int depth) {
    for (Node* n : ns) {
      out += "\n    " + std::string(static_cast<size_t>(depth) * 2, ' ') +
             (n->Children() ? (n->Expanded() ? "- " : "+ ") : "  ") + n->Text() +
             (n == selected_ ? " *" : "");
      if (n->Expanded()) walk(n->ChildNodes(), depth + 1);
    }
  };
  walk(nodes_.Roots(), 0);
  return std::to_string(nodes_.Count()) + " nodes" + out;
}

// --- Progress, status, dates, up-down, timer, images, dialogs ------------------------------

void ProgressBar::SetMin(double v) {
  // The range keeps min strictly below max, so the order of calls matters: going from 0..100 to
  // 200..300 needs SetMax first, because a min of 200 is refused while max is 100.
  if (v >= max_) com::Raise(380, "Invalid property value", Name());
  min_ = v;
  // The value is drawn into the new range: with value 5, a min of 10 makes it 10. SetMax does the
  // same from above.
  value_ = std::max(value_, min_);
}

void ProgressBar::SetMax(double v) {
  if (v <= min_) com::Raise(380, "Invalid property value", Name());
  max_ = v;
  value_ = std::min(value_, max_);
}

void ProgressBar::SetValue(double v) {
  if (v < min_ || v > max_) com::Raise(380, "Invalid property value", Name());
  value_ = v;
}

std::string ProgressBar::Describe() const {
  return Number(value_) + " of " + Number(min_) + ".." + Number(max_);
}

Panel& StatusBar::AddPanel(int index, const std::string& key, const std::string& text) {
  if (!key.empty())
    for (auto& p : panels_)
      if (p.Key == key) com::Raise(35602, "Key is not unique in collection", Name());
  // Positions count from 1 and -1 means the end. One past the last panel is still allowed and
  // appends.
  if (index == -1) index = PanelCount() + 1;
  if (index < 1 || index > PanelCount() + 1) com::Raise(35600, "Index out of bounds", Name());
  Panel p;
  p.Key = key;
  p.Text = text;
  panels_.insert(panels_.begin() + index - 1, p);
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i].Index = static_cast<int>(i + 1);
  // Refers into panels_ itself, so a later AddPanel can invalidate it.
  return panels_[index - 1];
}

Panel& StatusBar::Panels(int index) {
  if (index < 1 || index > PanelCount()) com::Raise(35600, "Index out of bounds", Name());
  return panels_[index - 1];
}

Panel& StatusBar::Panels(const std::string& key) {
  for (auto& p : panels_)
    if (p.Key == key) return p;
  com::Raise(35601, "Element not found", Name());
}

std::string StatusBar::Describe() const {
  // Style 1 shows the simple text in place of the panels.
  if (Style() == 1) return Quote(SimpleText());
  std::string d;
  for (const auto& p : panels_)
    if (p.Visible) d += (d.empty() ? "" : " | ") + p.Text;
  return d;
}

// A new picker starts at a fixed day rather than today: 2000-01-01, serial 36526.
DatePicker::DatePicker(Form* form, std::string name, int index)
    : Control(form, "DTPicker", std::move(name), index), value_(DaysFromCivil(2000, 1, 1)) {}

void DatePicker::SetValue(double serial) {
  // Both limits are allowed values. A fraction in the serial is stored as given.
  if (serial < MinDate() || serial > MaxDate()) com::Raise(380, "Invalid property value", Name());
  bool changed = serial != value_;
  value_ = serial;
  if (changed && OnChange) OnChange();
}

std::string DatePicker::ValueText() const {
  int y, m, d;
  // The floor drops the time of day: 36526.75 still reads 2000-01-01.
  CivilFromDays(static_cast<long>(std::floor(value_)), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

void DatePicker::ScriptSet(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char a = 0, b = 0;
  // Takes year, month and day with one kind of separator, so 2000-1-5 and 2000/1/5 pass and
  // 2000-1/5 does not.
  if (std::sscanf(text.c_str(), "%d%c%d%c%d", &y, &a, &m, &b, &d) != 5 || a != b || (a != '-' && a != '/') ||
      m < 1 || m > 12 || d < 1 || d > 31)
    com::Raise(380, "Invalid property value", Name());
  // Converts there and back to catch days that the month lacks: 2023-02-30 comes back as 2 March,
  // and the month no longer matches.
  long serial = DaysFromCivil(y, m, d);
  int cy, cm, cd;
  CivilFromDays(serial, cy, cm, cd);
  if (cm != m) com::Raise(380, "Invalid property value", Name());
  RequireUsable();
  SetValue(static_cast<double>(serial));
}

std::string DatePicker::Describe() const { return ValueText(); }

void UpDown::SetValue(long v) {
  if (v < Min() || v > Max()) com::Raise(380, "Invalid property value", Name());
  bool changed = v != value_;
  value_ = v;
  // The buddy box gets the number even if the value did not change, which restores it after other
  // text was put there. Its own Change comes before the one raised here.
  if (buddy_) buddy_->SetText(std::to_string(v));
  if (changed && OnChange) OnChange();
}

void UpDown::Up() {
  RequireUsable();
  long v = value_ + Increment();
  // A step over the top stops at Max or, with Wrap, starts again at Min; the excess is not carried
  // over. From 9 with increment 3 and Max 10 the result is 10, or Min when wrapping.
  if (v > Max()) v = Wrap() ? Min() : Max();
  // The click event comes before the change, so its handler still reads the old value. The target
  // is already fixed, so a value set in that handler is overwritten.
  if (OnUpClick) OnUpClick();
  SetValue(v);
}

void UpDown::Down() {
  RequireUsable();
  long v = value_ - Increment();
  // The mirror of Up: below Min the value stops there or wraps to Max.
  if (v < Min()) v = Wrap() ? Max() : Min();
  if (OnDownClick) OnDownClick();
  SetValue(v);
}

void UpDown::ScriptSet(const std::string& text) {
  long v;
  if (!ParseInt(text, v)) com::Raise(380, "Invalid property value", Name());
  RequireUsable();
  SetValue(v);
}

std::string UpDown::Describe() const { return std::to_string(value_); }

void Timer::Tick() {
  // No clock runs here; the caller of Tick provides the beat. An interval of 0 turns the timer off
  // even when it is enabled.
  if (Enabled() && Interval() > 0 && OnTimer) OnTimer();
}

ListImage& ImageList::Add(int index, const std::string& key, const std::string& picture) {
  if (!key.empty())
    for (auto& i : images_)
      if (i.Key == key) com::Raise(35602, "Key is not unique in collection", Name());
  if (index == -1) index = Count() + 1;
  if (index < 1 || index > Count() + 1) com::Raise(35600, "Index out of bounds", Name());
  images_.insert(images_.begin() + index - 1, ListImage{key, picture, 0});
  // An insert in the middle shifts the images behind it, so the indexes are written anew to match
  // the positions that Item takes.
  for (size_t i = 0; i < images_.size(); ++i) images_[i].Index = static_cast<int>(i + 1);
  return images_[index - 1];
}

ListImage& ImageList::Item(int index) {
  if (index < 1 || index > Count()) com::Raise(35600, "Index out of bounds", Name());
  return images_[index - 1];
}

ListImage& ImageList::Item(const std::string& key) {
  for (auto& i : images_)
    if (i.Key == key) return i;
  com::Raise(35601, "Element not found", Name());
}

// Asks the queue of scripted answers for a file, records the interaction and then applies the
// result. Both an empty answer and a missing one count as cancelled.
void CommonDialog::Ask(const std::string& what) {
  InteractionRecord rec;
  rec.kind = "filedialog";
  rec.target = Name();
  rec.prompt = what + (DialogTitle().empty() ? "" : ": " + DialogTitle());
  Scripted answer;
  std::string file;
  // Handed to Take as a callable, so the view is built when Take calls it. It refers to locals of
  // this method and must not outlive it.
  auto view = [&] {
    WindowView v;
    v.title = DialogTitle();
    WindowView::Field f;
    f.key = what;  // "open" or "save"
    f.caption = "@Norv.portal.web.file." + what;
    f.value = FileName();
    // The types the dialog offers, "Text (*.txt)|*.txt|...": their descriptions are shown.
    const std::string types = Filter();
    // The pieces alternate between description and pattern, so the even ones are kept. Title
    // "Open" with the filter "Text|*.txt|All|*.*" gives "Open - Text, All". The <= lets a last
    // piece without a closing bar through; `at` then lands past the end and stops the loop.
    for (size_t at = 0, n = 0; at <= types.size(); ++n) {
      size_t bar = types.find('|', at);
      if (bar == std::string::npos) bar = types.size();
      if (n % 2 == 0 && bar > at) v.title += (v.title.empty() ? "" : n ? ", " : " - ") + types.substr(at, bar - at);
      at = bar + 1;
    }
    v.fields.push_back(f);
    return v;
  };
  if (Interactions().Take("filedialog", Name(), answer, view)) {
    // A script's "cancel" answers False: the dialog was closed without a file.
    file = answer.value.IsEmpty() || !answer.value.IsString() ? "" : answer.value.ToString();
  } else {
    rec.scripted = false;
    rec.note = "no answer queued";
  }
  rec.answer = com::Variant(file);
  // Recorded before the cancel error below, so a cancelled dialog leaves its record even when it
  // ends in an exception.
  Interactions().Record(std::move(rec));
  if (file.empty()) {
    // With CancelError set the caller learns of the cancel by error 32755, otherwise by an
    // unchanged FileName.
    if (CancelError()) com::Raise(32755, "Cancel was selected.", Name());
    return;
  }
  SetFileName(file);
  // Either slash ends the folder part, so "docs\a.txt" and "docs/a.txt" both give the title
  // "a.txt".
  auto slash = file.find_last_of("/\\");
  SetFileTitle(slash == std::string::npos ? file : file.substr(slash + 1));
}

// --- Toolbars -----------------------------------------------------------------------------

ButtonMenu& ToolbarButton::AddMenu(const std::string& key, const std::string& text) {
  if (!key.empty())
    for (auto& m : menus_)
      if (m.Key == key) com::Raise(35602, "Key is not unique in collection");
  ButtonMenu m;
  m.Key = key;
  m.Text = text;
  // Taken before the push, so the first entry gets 1. Entries without a key are allowed and found
  // by index.
  m.Index = MenuCount() + 1;
  menus_.push_back(m);
  return menus_.back();
}

ButtonMenu& ToolbarButton::Menus(int index) {
  if (index < 1 || index > MenuCount()) com::Raise(35600, "Index out of bounds");
  return menus_[index - 1];
}

ButtonMenu& ToolbarButton::Menus(const std::string& key) {
  for (auto& m : menus_)
    if (m.Key == key) return m;
  com::Raise(35601, "Element not found");
}

ToolbarButton& Toolbar::AddButton(int index, const std::string& key, const std::string& caption, int style,
                                  const std::string& image) {
  if (!key.empty() && FindButton(key)) com::Raise(35602, "Key is not unique in collection", Name());
  if (index == -1) index = ButtonCount() + 1;
  if (index < 1 || index > ButtonCount() + 1) com::Raise(35600, "Index out of bounds", Name());
  auto b = std::make_unique<ToolbarButton>();
  b->key_ = key;
  b->SetCaption(caption);
  b->SetStyle(style);
  b->SetImage(image);
  // The toolbar holds its buttons by pointer, so a reference to one stays valid when others are
  // inserted or removed.
  buttons_.insert(buttons_.begin() + index - 1, std::move(b));
  Renumber();
  return *buttons_[static_cast<size_t>(index - 1)];
}

void Toolbar::Renumber() {
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->index_ = static_cast<int>(i + 1);
}

ToolbarButton& Toolbar::Buttons(int index) {
  if (index < 1 || index > ButtonCount()) com::Raise(35600, "Index out of bounds", Name());
  return *buttons_[static_cast<size_t>(index - 1)];
}

ToolbarButton* Toolbar::FindButton(const std::string& key) {
  // Several buttons, separators for example, may have no key, so an empty key matches none.
  // Callers get null here, while Buttons turns it into error 35601.
  if (key.empty()) return nullptr;
  for (auto& b : buttons_)
    if (b->Key() == key) return b.get();
  return nullptr;
}

ToolbarButton& Toolbar::Buttons(const std::string& key) {
  ToolbarButton* b = FindButton(key);
  if (!b) com::Raise(35601, "Element not found", Name());
  return *b;
}

void Toolbar::RemoveButton(int index) {
  // Called for its range check alone: it raises error 35600 before the erase can run with a bad
  // position.
  Buttons(index);
  buttons_.erase(buttons_.begin() + index - 1);
  Renumber();
}

void Toolbar::ClearButtons() { buttons_.clear(); }

void Toolbar::Press(ToolbarButton& b) {
  RequireUsable();
  // Styles 3 and 4 are the separator and placeholder that SuiteToolbar::Sync marks, which a user
  // cannot press.
  if (!b.Visible() || !b.Enabled() || b.Style() == 3 || b.Style() == 4)
    com::Raise(5, "Button " + Quote(b.Key()) + " of " + Name() + " cannot be pressed", Name());
  if (b.Style() == 1) b.SetValue(b.Value() ? 0 : 1);
  // The style 2 buttons of a toolbar form a single group, and a separator between them does not
  // split it. The values are settled before ButtonClick, so the handler sees the new choice.
  if (b.Style() == 2) {
    for (auto& other : buttons_)
      if (other.get() != &b && other->Style() == 2) other->SetValue(0);
    b.SetValue(1);
  }
  if (OnButtonClick) OnButtonClick(b);
}

void Toolbar::ClickButton(const std::string& key) { Press(Buttons(key)); }
void Toolbar::ClickButton(int index) { Press(Buttons(index)); }

void Toolbar::ClickMenu(const std::string& buttonKey, const std::string& menuKey) {
  ToolbarButton& b = Buttons(buttonKey);
  RequireUsable();
  if (!b.Visible() || !b.Enabled()) com::Raise(5, "Button " + Quote(buttonKey) + " cannot be pressed", Name());
  ButtonMenu& m = b.Menus(menuKey);
  if (!m.Visible || !m.Enabled) com::Raise(5, "Menu " + Quote(menuKey) + " cannot be chosen", Name());
  // Choosing a menu entry raises this event alone: no ButtonClick, and the button's value stays as
  // it was.
  if (OnButtonMenuClick) OnButtonMenuClick(b, m);
}

// A toolbar has no single thing to click, so a bare click is an error that tells the script to
// name a button.
void Toolbar::ScriptClick() { com::Raise(438, "Name the button: toolbar " + Name() + " KEY", Name()); }

std::string Toolbar::Describe() const {
  std::string d;
  for (const auto& b : buttons_) {
    if (!b->Visible() || b->Style() == 3) continue;
    // The key is preferred because scripts press buttons by key; the caption stands in when there
    // is none. Disabled buttons appear in round brackets.
    std::string label = b->Key().empty() ? b->Caption() : b->Key();
    d += (d.empty() ? "" : " ") + (b->Enabled() ? "[" + label + "]" : "(" + label + ")");
  }
  return d;
}

void SuiteToolbar::SetToolbar(Toolbar* toolbar) {
  bound_ = toolbar;
  // The first copy takes both flags. After that, changes to the bound toolbar show here when a
  // refresh is called. A null toolbar empties the entries.
  Sync(true, true);
}

void SuiteToolbar::Sync(bool visibility, bool enabled) {
  if (!bound_) {
    entries_.clear();
    return;
  }
  // The list is rebuilt from the bound toolbar on every call, so added, removed and recaptioned
  // buttons come through whichever flag was asked for.
  std::vector<Entry> next;
  for (int i = 1; i <= bound_->ButtonCount(); ++i) {
    ToolbarButton& b = bound_->Buttons(i);
    Entry e;
    e.key = b.Key();
    e.caption = b.Caption();
    e.separator = b.Style() == 3;
    e.placeholder = b.Style() == 4;
    if (b.Style() == 5) e.menus = b.ButtonMenus();
    // Keep what was not asked to refresh.
    auto old = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.key == e.key; });
    // A flag that was not requested keeps its earlier value, matched by key; a button new to the
    // list takes the toolbar's. If "Save" is disabled on the toolbar, RefreshVisible leaves it
    // enabled here until RefreshEnable runs.
    e.visible = visibility || old == entries_.end() ? b.Visible() : old->visible;
    e.enabled = enabled || old == entries_.end() ? b.Enabled() : old->enabled;
    next.push_back(e);
  }
  entries_ = std::move(next);
}

void SuiteToolbar::RefreshVisible() { Sync(true, false); }
void SuiteToolbar::RefreshEnable() { Sync(false, true); }

void SuiteToolbar::RequirePressable() const {
  // Bound to the portal, the buttons show on the portal's toolbar while the control stays hidden.
  if (business_ && Parent()) {
    // Only the form's state counts on this path; the control's own Visible and Enabled are passed
    // over.
    if (!Parent()->Visible() || !Parent()->Enabled())
      com::Raise(5, "Invalid procedure call or argument: " + Parent()->Name() + " is not shown", Name());
    return;
  }
  RequireUsable();
}

void SuiteToolbar::ClickButton(const std::string& key) {
  RequirePressable();
  auto e = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.key == key; });
  // Judged by the copied entries and not by the bound toolbar, so a button can be pressed as it
  // stood at the last refresh.
  if (e == entries_.end() || e->separator || e->placeholder || !e->visible || !e->enabled)
    com::Raise(5, "Button " + Quote(key) + " of " + Name() + " is not shown or not enabled", Name());
  // Kind 0 reports a button and kind 1, in ClickMenu, a menu entry with its key.
  SendKey(0, key);
}

void SuiteToolbar::ClickMenu(const std::string& key, const std::string& menuKey) {
  RequirePressable();
  auto e = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.key == key; });
  if (e == entries_.end() || !e->visible || !e->enabled)
    com::Raise(5, "Button " + Quote(key) + " of " + Name() + " is not shown or not enabled", Name());
  if (bound_) bound_->Buttons(key).Menus(menuKey);  // 35601 for an unknown entry
  SendKey(1, key, menuKey);
}

void SuiteToolbar::SendKey(int kind, const std::string& key, const std::string& menuKey) {
  if (OnButtonKey) OnButtonKey(kind, key, menuKey);
}

std::string SuiteToolbar::Describe() const {
  std::string d;
  for (const auto& e : entries_) {
    if (!e.visible || e.separator) continue;
    d += (d.empty() ? "" : " ") + (e.enabled ? "[" + e.key + "]" : "(" + e.key + ")");
  }
  return d;
}

// --- Page control, caption manager -------------------------------------------------------

void PageControl::BindToPageable(com::ObjectPtr pageable, bool show) {
  pageable_ = std::move(pageable);
  // The old pager belongs to the previous source. Page 0 means that no page has been shown yet;
  // without `show`, the first ShowPage fetches the new pager.
  pager_.reset();
  page_ = 0;
  if (show && pageable_) ShowPage();
}

void PageControl::ShowPage(com::ObjectPtr& pager) {
  // `pager` works both ways: an empty one is filled with the current pager, fetched from the bound
  // object the first time, and a given one becomes the current pager. With neither pager nor bound
  // object the call raises error 91.
  if (!pager) {
    if (!pager_) {
      if (!pageable_) com::Raise(91, "Object variable or With block variable not set", Name());
      pager_ = com::GetProperty(com::Variant(pageable_), "Pager").ToObject();
      page_ = 1;
    }
    pager = pager_;
  } else {
    pager_ = pager;
    if (page_ == 0) page_ = 1;
  }
  // Asked for at each showing, after the pager has been moved, so the PageReady handler gets an
  // enumerator for the page now set.
  com::ObjectPtr enumerator = com::GetProperty(com::Variant(pager_), "RowEnumerator").ToObject();
  if (OnPageReady) OnPageReady(enumerator, pager_);
}

void PageControl::GoToPage(int page) {
  RequireUsable();
  if (!pager_) com::Raise(91, "Object variable or With block variable not set", Name());
  long count = com::GetProperty(com::Variant(pager_), "PageCount").ToLong();
  if (page < 1 || page > count) com::Raise(5, "No page " + std::to_string(page), Name());
  // The pager moves first and page_ follows, so an error from SetPage leaves the page number as it
  // was. Pages count from 1.
  com::CallMethod(com::Variant(pager_), "SetPage", {com::Variant(page)});
  page_ = page;
  ShowPage();
}

long PageControl::PageCount() const {
  if (!pager_) return 0;
  long count = 0;
  // The count stays 0 if the call does not complete, so asking for it does not need a working
  // pager.
  com::Try([&] { count = com::GetProperty(com::Variant(pager_), "PageCount").ToLong(); });
  return count;
}

std::string PageControl::Describe() const {
  return pageable_ ? "page " + std::to_string(page_) : "unbound";
}

// The form's caption is the one that counts, so a change made directly on the form is seen here.
// The stored copy serves a manager without a form.
std::string CaptionManager::Caption() const { return Parent() ? Parent()->Caption() : caption_; }

void CaptionManager::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Parent()) Parent()->SetCaption(caption);
}

}  // namespace ui

// --- Late-bound members ------------------------------------------------------------------

namespace ui {

namespace {
using V = com::Variant;
using Args = std::vector<com::Variant>;
}  // namespace

V Label::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  // Holds references to the arguments and serves this one call. Its helpers pick the getter or
  // setter by the call kind; names not matched here go on to Control::Invoke, which a new member
  // must be placed before.
  LateCall c{name, kind, args};
  if (c.Is("Caption")) return c.Text([&] { return Caption(); }, [&](const std::string& v) { SetCaption(v); });
  if (c.Is("Alignment")) return c.Long([&] { return Alignment(); }, [&](long v) { SetAlignment(static_cast<int>(v)); });
  return Control::Invoke(name, kind, args);
}

V TextBox::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  // Goes through SetText, so a late-bound change moves the caret and raises Change as a direct one
  // does.
  if (c.Is("Text")) return c.Text([&] { return Text(); }, [&](const std::string& v) { SetText(v); });
  if (c.Is("SelStart")) return c.Long([&] { return SelStart(); }, [&](long v) { SetSelStart(static_cast<int>(v)); });
  if (c.Is("SelLength"))
    return c.Long([&] { return SelLength(); }, [&](long v) { SetSelLength(static_cast<int>(v)); });
  if (c.Is("SelText")) return c.Text([&] { return SelText(); }, [&](const std::string& v) { SetSelText(v); });
  if (c.Is("Locked")) return c.Bool([&] { return Locked(); }, [&](bool v) { SetLocked(v); });
  if (c.Is("MaxLength")) return c.Long([&] { return MaxLength(); }, [&](long v) { SetMaxLength(static_cast<int>(v)); });
  return Control::Invoke(name, kind, args);
}

V CommandButton::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  if (c.Is("Caption")) return c.Text([&] { return Caption(); }, [&](const std::string& v) { SetCaption(v); });
  // Reading answers False because the button stores no value; assigning True clicks it.
  if (c.Is("Value")) return c.Bool([] { return false; }, [&](bool v) { SetValue(v); });
  return Control::Invoke(name, kind, args);
}

V CheckBox::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  if (c.Is("Caption")) return c.Text([&] { return Caption(); }, [&](const std::string& v) { SetCaption(v); });
  // SetValue brings its range check and its Click event to late-bound callers too.
  if (c.Is("Value")) return c.Long([&] { return Value(); }, [&](long v) { SetValue(static_cast<int>(v)); });
  return Control::Invoke(name, kind, args);
}

V OptionButton::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  if (c.Is("Caption")) return c.Text([&] { return Caption(); }, [&](const std::string& v) { SetCaption(v); });
  if (c.Is("Value")) return c.Bool([&] { return Value(); }, [&](bool v) { SetValue(v); });
  return Control::Invoke(name, kind, args);
}

V ListControl::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  // Combos and list boxes share this method but keep their selection setters in their own classes,
  // so the real type is looked up here.
  auto* combo = dynamic_cast<ComboBox*>(this);
  auto* list = dynamic_cast<ListBox*>(this);
  if (c.Is("ListCount")) return c.Long([&] { return ListCount(); }, nullptr);
  if (c.Is("NewIndex")) return c.Long([&] { return NewIndex(); }, nullptr);
  if (c.Is("ListIndex"))
    return c.Long([&] { return ListIndex(); }, [&](long v) {
      if (combo) combo->SetListIndex(static_cast<int>(v));
      if (list) list->SetListIndex(static_cast<int>(v));
    });
  if (c.Is("Text"))
    return c.Text([&] { return combo ? combo->Text() : list ? list->Text() : std::string(); },
                  [&](const std::string& v) {
                    // A list box's Text merely reports its selection, so assigning it is error
                    // 383; a combo applies its own rules in SetText.
                    if (!combo) com::Raise(383, "'Text' property is read-only", Name());
                    combo->SetText(v);
                  });
  // The index is the first argument and is read inside the lambdas, when the getter or setter
  // runs.
  if (c.Is("List"))
    return c.Text([&] { return List(static_cast<int>(c.Arg(0))); },
                  [&](const std::string& v) { SetList(static_cast<int>(c.Arg(0)), v); });
  if (c.Is("ItemData"))
    return c.Long([&] { return ItemData(static_cast<int>(c.Arg(0))); },
                  [&](long v) { SetItemData(static_cast<int>(c.Arg(0)), v); });
  if (c.Is("AddItem") && kind == com::CallKind::Method) {
    // The position is optional. Without it, -1 lets AddItem append or find the sorted place.
    AddItem(args.at(0).ToString(), args.size() > 1 ? args[1].ToLong() : -1);
    return {};
  }
  // The comma runs the void method and then answers an empty Variant, as the late-bound caller
  // expects a result.
  if (c.Is("RemoveItem") && kind == com::CallKind::Method) return RemoveItem(static_cast<int>(c.Arg(0))), V();
  if (c.Is("Clear") && kind == com::CallKind::Method) return Clear(), V();
  return Control::Invoke(name, kind, args);
}

V Frame::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  if (c.Is("Caption")) return c.Text([&] { return Caption(); }, [&](const std::string& v) { SetCaption(v); });
  return Control::Invoke(name, kind, args);
}

V TabControl::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  // Read on demand: Tab and Tabs take no index, and reading it up front would raise error 450 for
  // them.
  auto tab = [&] { return static_cast<int>(c.Arg(0)); };
  if (c.Is("Tab")) return c.Long([&] { return Tab(); }, [&](long v) { SetTab(static_cast<int>(v)); });
  if (c.Is("Tabs")) return c.Long([&] { return Tabs(); }, [&](long v) { SetTabs(static_cast<int>(v)); });
  if (c.Is("TabCaption"))
    return c.Text([&] { return TabCaption(tab()); }, [&](const std::string& v) { SetTabCaption(tab(), v); });
  if (c.Is("TabPicture"))
    return c.Text([&] { return TabPicture(tab()); }, [&](const std::string& v) { SetTabPicture(tab(), v); });
  if (c.Is("TabVisible")) return c.Bool([&] { return TabVisible(tab()); }, [&](bool v) { SetTabVisible(tab(), v); });
  if (c.Is("TabEnabled")) return c.Bool([&] { return TabEnabled(tab()); }, [&](bool v) { SetTabEnabled(tab(), v); });
  return Control::Invoke(name, kind, args);
}

V ProgressBar::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  // LateCall has helpers for long, text and bool but not for double, and going through Long would
  // lose the fraction of a value such as 12.5. So let and get are told apart by hand.
  auto number = [&](double v) -> V { return c.Let() ? V() : V(v); };
  if (c.Is("Min")) return c.Let() ? (SetMin(c.Value().ToDouble()), V()) : number(Min());
  if (c.Is("Max")) return c.Let() ? (SetMax(c.Value().ToDouble()), V()) : number(Max());
  if (c.Is("Value")) return c.Let() ? (SetValue(c.Value().ToDouble()), V()) : number(Value());
  return Control::Invoke(name, kind, args);
}

V Toolbar::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  if (c.Is("AllowCustomize")) return c.Bool([&] { return AllowCustomize(); }, [&](bool v) { SetAllowCustomize(v); });
  if (c.Is("Style")) return c.Long([&] { return Style(); }, [&](long v) { SetStyle(static_cast<int>(v)); });
  return Control::Invoke(name, kind, args);
}

V SuiteToolbar::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  // The kind is tested along with the name, so assigning to a method's name falls through to
  // Control::Invoke.
  if (c.Is("SetDisplayStyle") && kind == com::CallKind::Method)
    return SetDisplayStyle(static_cast<int>(c.Arg(0))), V();
  if (c.Is("RefreshVisible") && kind == com::CallKind::Method) return RefreshVisible(), V();
  if (c.Is("RefreshEnable") && kind == com::CallKind::Method) return RefreshEnable(), V();
  if (c.Is("Business")) {
    if (c.Let()) {
      // A value that is no object, such as Empty, unbinds. The binding decides which visibility
      // check RequirePressable applies.
      SetBusiness(c.Value().IsObject() ? c.Value().Obj() : nullptr);
      return {};
    }
    return business_ ? V(business_) : com::Nothing();
  }
  return Control::Invoke(name, kind, args);
}

V CaptionManager::Invoke(const std::string& name, com::CallKind kind, Args& args) {
  LateCall c{name, kind, args};
  // Reads and writes the caption of the form itself when the manager has one.
  if (c.Is("Caption")) return c.Text([&] { return Caption(); }, [&](const std::string& v) { SetCaption(v); });
  return Control::Invoke(name, kind, args);
}

}  // namespace ui
