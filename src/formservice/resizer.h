// The splitter's geometry: two panes side by side (orientation 1) or stacked (orientation 0)
// with a bar between them, laid out on resize and moved by dragging the bar. Sizes in twips.
#pragma once

#include <cstdint>

namespace ca {

struct PaneRect {
  bool present = false;  // a contained control occupies this container position
  double left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
};

class ResizerLayout {
 public:
  // Container order: a is the first contained control, b the second.
  PaneRect a, b;
  double outerWidth = 0, outerHeight = 0, innerWidth = 0, innerHeight = 0;
  int mousePointer = 0;  // 7 north-south, 9 west-east while a bar is usable

  int32_t SeparatorSize() const { return separator_; }
  void SetSeparatorSize(int32_t v);  // below 15 ignored
  int32_t Orientation() const { return orientation_; }
  void SetOrientation(int32_t v);
  bool InvertControls() const { return invert_; }
  void SetInvertControls(bool v);
  // Per pane slot (1: top or left).
  int32_t MinControlSize(int slot) const;
  void SetMinControlSize(int slot, int32_t v);  // below 90 ignored, no layout
  bool ControlVisible(int slot) const;
  void SetControlVisible(int slot, bool v);  // never leaves both hidden; lays out

  void Layout();
  void MouseDown(float x, float y);
  void MouseMove(int button, float x, float y);

  PaneRect* Pane(int slot);  // null when that slot holds no control

 private:
  bool& Flag(int slot) { return (slot == 1) != invert_ ? visibleA_ : visibleB_; }
  bool Flag(int slot) const { return (slot == 1) != invert_ ? visibleA_ : visibleB_; }
  int32_t separator_ = 45;
  int32_t orientation_ = 1;
  bool invert_ = false;
  int32_t minA_ = 90, minB_ = 90;
  bool visibleA_ = true, visibleB_ = true;
  float x0_ = 0, y0_ = 0;
  bool busy_ = false;
};

}  // namespace ca
