// The splitter control: two contained controls (the panes) with a bar between them that the user
// drags. Geometry is ResizerLayout's; this control feeds it the panes' rectangles and writes the
// result back. ProgID "Morvane.Resizer".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formservice/resizer.h"
#include "platform/ui/controls.h"

namespace ca {

class Resizer : public ui::Control {
 public:
  explicit Resizer(ui::Form* form = nullptr, std::string name = "Resizer1");
  ~Resizer() override;

  int32_t SeparatorSize() const { return layout_.SeparatorSize(); }
  void SetSeparatorSize(int32_t v);
  int32_t Orientation() const { return layout_.Orientation(); }
  void SetOrientation(int32_t v);
  long BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(long v);  // beyond 16 bits: error 6
  bool InvertControls() const { return layout_.InvertControls(); }
  void SetInvertControls(bool v);
  long GetBackColor() const { return BackColor(); }
  void SetBackColorProperty(long v);
  long Appearance() const { return appearance_; }
  void SetAppearance(long v);  // beyond 16 bits: error 6
  bool GetEnabled() const { return Enabled(); }
  void SetEnabledAll(bool v);  // the container and every contained control
  std::string ControlName(int slot);  // "" without that pane
  int32_t MinControlSize(int slot) const { return layout_.MinControlSize(slot); }
  void SetMinControlSize(int slot, int32_t v);  // below 90 ignored
  bool ControlVisible(int slot) const { return layout_.ControlVisible(slot); }
  void SetControlVisible(int slot, bool v);  // never leaves both panes hidden

  // Signalled on every property write, under the property's name.
  std::function<void(const std::string&)> OnPropertyChanged;

  // The persisted properties: values equal to their default are not stored; reading takes
  // values as they are.
  using PropertyBag = std::map<std::string, com::Variant>;
  void WriteProperties(PropertyBag& bag) const;
  void ReadProperties(const PropertyBag& bag);

  // Shown or resized: the layout runs.
  void Show();
  void Resize(long width, long height);
  void Layout();
  // The bar's mouse events (button 1: left).
  void BarMouseDown(int button, float x, float y);
  void BarMouseMove(int button, float x, float y);

  ui::Label& Bar() { return *bar_; }
  // The contained controls in container order, the bar skipped.
  std::vector<ui::Control*> Contained() const;
  long InnerWidth() const { return Width() - (borderStyle_ ? 60 : 0); }
  long InnerHeight() const { return Height() - (borderStyle_ ? 60 : 0); }

  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  // Copies the panes into the geometry, runs `step` with errors skipped, copies them back.
  void WithPanes(const std::function<void()>& step);
  ui::Control* PaneControl(int slot);
  void Changed(const std::string& name) {
    if (OnPropertyChanged) OnPropertyChanged(name);
  }

  ResizerLayout layout_;
  std::unique_ptr<ui::Label> bar_;
  long borderStyle_ = 1;
  long appearance_ = 1;
  std::string storedName1_, storedName2_;
};

}  // namespace ca
