#include "formservice/resizer.h"

#include <cmath>

namespace ca {

namespace {
double RoundEven(double v) { return std::nearbyint(v); }  // the default mode rounds halves to even
}  // namespace

void ResizerLayout::SetSeparatorSize(int32_t v) {
  if (v < 15) return;
  separator_ = v;
  Layout();
}

void ResizerLayout::SetOrientation(int32_t v) {
  orientation_ = v;
  Layout();
}

void ResizerLayout::SetInvertControls(bool v) {
  invert_ = v;
  Layout();
}

int32_t ResizerLayout::MinControlSize(int slot) const {
  return (slot == 1) != invert_ ? minA_ : minB_;
}

void ResizerLayout::SetMinControlSize(int slot, int32_t v) {
  if (v < 90) return;
  ((slot == 1) != invert_ ? minA_ : minB_) = v;
}

bool ResizerLayout::ControlVisible(int slot) const { return Flag(slot); }

void ResizerLayout::SetControlVisible(int slot, bool v) {
  Flag(slot) = v;
  if (!v && !Flag(3 - slot)) Flag(3 - slot) = true;
  Layout();
}

PaneRect* ResizerLayout::Pane(int slot) {
  PaneRect* first = (slot == 1) != invert_ ? &a : &b;
  return first->present ? first : nullptr;
}

void ResizerLayout::Layout() {
  PaneRect* p1 = Pane(1);
  PaneRect* p2 = Pane(2);
  if (!p1 || !p2) return;
  auto fillWith = [&](PaneRect& hidden, PaneRect& shown) {
    hidden.visible = false;
    hidden.left = outerWidth;
    shown.visible = true;
    shown.left = 0;
    shown.top = 0;
    shown.width = innerWidth;
    shown.height = innerHeight;
  };
  if (!visibleA_) return fillWith(a, b);
  if (!visibleB_) return fillWith(b, a);
  if (!p1->visible || !p2->visible) {
    p1->visible = p2->visible = true;
    if (orientation_ == 0 || orientation_ == 1) {
      double outerMain = orientation_ == 0 ? outerHeight : outerWidth;
      double half = std::floor(RoundEven(outerMain - separator_) / 2);
      (orientation_ == 0 ? p1->height : p1->width) = half;
      (orientation_ == 0 ? p2->height : p2->width) = half;
    }
  }
  if (orientation_ != 0 && orientation_ != 1) return;
  bool vertical = orientation_ == 0;
  double s = RoundEven(vertical ? p1->height : p1->width);
  mousePointer = vertical ? 7 : 9;
  double innerMain = vertical ? innerHeight : innerWidth;
  double min1 = MinControlSize(1), min2 = MinControlSize(2);
  if (s >= min1) {
    if (innerMain - s - separator_ < min2) s = RoundEven(innerMain - separator_ - min2);
  } else {
    s = min1;
  }
  if (vertical) {
    *p1 = {true, 0, 0, innerWidth, s, true};
    double m = p1->height;
    *p2 = {true, 0, m + separator_, innerWidth, innerHeight - m - separator_, true};
  } else {
    *p1 = {true, 0, 0, s, innerHeight, true};
    double m = p1->width;
    *p2 = {true, m + separator_, 0, innerWidth - m - separator_, innerHeight, true};
  }
}

void ResizerLayout::MouseDown(float x, float y) {
  x0_ = x;
  y0_ = y;
}

void ResizerLayout::MouseMove(int button, float x, float y) {
  if (button != 1 || busy_) return;
  busy_ = true;
  PaneRect* p1 = Pane(1);
  PaneRect* p2 = Pane(2);
  if (p1 && p2 && (orientation_ == 0 || orientation_ == 1)) {
    bool vertical = orientation_ == 0;
    float pos = vertical ? y : x;
    float& origin = vertical ? y0_ : x0_;
    double size1 = vertical ? p1->height : p1->width;
    double size2 = vertical ? p2->height : p2->width;
    double min1 = MinControlSize(1), min2 = MinControlSize(2);
    if (size1 + (pos - origin) < min1) origin = static_cast<float>(pos + size1 - min1);
    if (size2 - (pos - origin) < min2) origin = static_cast<float>(pos + min2 - size2);
    double d = pos - origin;
    if (vertical) {
      p1->height = size1 + d;
      p2->top += d;
      p2->height = size2 - d;
    } else {
      p1->width = size1 + d;
      p2->left += d;
      p2->width = size2 - d;
    }
    origin = pos;
  }
  busy_ = false;
}

}  // namespace ca
