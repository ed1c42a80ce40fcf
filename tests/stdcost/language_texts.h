// The recording text service of the fakes answering as a login in one language reads the texts:
// a key with a text in res/texts.<language>.tsv shows that text (parameters filled, enumerations
// by their display texts), a key without one shows "<key>" as the fake does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../common/fakes.h"
#include "platform/com/messages.h"
#include "platform/suite/text.h"

namespace stdcost_test {

class LanguageTexts : public catest::FakeTexts {
 public:
  explicit LanguageTexts(const std::string& language) : texts_(MORVANE_RES_DIR, language) {}

  std::string Lookup(const std::string& key, long mode, const std::vector<com::Variant>& params) override {
    if (mode != 3 && mode != 4 && !texts_.Has(key)) return FakeTexts::Lookup(key, mode, params);
    lookups.push_back({key, mode, params});
    return texts_.Lookup(key, mode, params);
  }
  std::string LanguageCode() const override { return texts_.LanguageCode(); }

 private:
  suite::Texts texts_;
};

// The platform's own messages (the data layer's limits, the run-time errors) in `language` from
// the same files, as a login installs them, while it lives.
class PlatformMessages {
 public:
  explicit PlatformMessages(const std::string& language)
      : texts_(std::make_shared<suite::Texts>(MORVANE_RES_DIR, language)) {
    com::SetMessageSource([t = texts_](const std::string& id, std::string& text) { return t->Find(id, text); });
  }
  ~PlatformMessages() { com::SetMessageSource({}); }
  PlatformMessages(const PlatformMessages&) = delete;
  PlatformMessages& operator=(const PlatformMessages&) = delete;

 private:
  std::shared_ptr<suite::Texts> texts_;
};

}  // namespace stdcost_test
