// The portal: hosts the module's non-modal forms side by side under keys, shows modal ones through
// the toolkit, and hands out toolbar tags. The portal program renders OpenForms().
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/portal.h"

namespace suite {

class Portal : public iface::PortalObject {
 public:
  struct Hosted {
    std::string key;
    std::string sys;
    ui::Form* form = nullptr;
    com::ObjectPtr hold;  // a shared form is kept alive while it is hosted
  };
  struct Tag {
    std::string tag, action, group, kind;
  };

  com::Variant CreateFormEnv(const std::string& key, ui::Form* form) override;
  void ShowForm(ui::Form* form, const std::string& sys, const std::string& key, bool modal,
                bool flag, const com::Variant& env) override;
  void closeform(const std::string& key, ui::Form* form) override;
  std::string CreatePortalToolbarTag(const std::string& action, const std::string& group,
                                     const std::string& kind) override;
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

  // The forms the portal hosts now, in the order they were shown (unloaded ones dropped).
  std::vector<Hosted> OpenForms();
  ui::Form* FormByKey(const std::string& key);
  // The action and group behind a tag (empty when unknown).
  Tag TagInfo(const std::string& tag) const;
  // Closes every hosted form (as the portal does when it exits).
  void CloseAll();
  // The portal's client area in twips. Every form it hosts (modeless) takes that size, now and when
  // shown, and lays itself out in its Resize; 0 by 0 (the default) leaves forms at their own size.
  void SetClientSize(long width, long height);
  long ClientWidth() const { return clientWidth_; }
  long ClientHeight() const { return clientHeight_; }

 private:
  void Prune();
  void Fit(ui::Form& form) const;
  std::vector<Hosted> open_;
  std::vector<Tag> tags_;
  long clientWidth_ = 0, clientHeight_ = 0;
};

}  // namespace suite
