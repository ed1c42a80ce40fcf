// The recording text service of the fakes answering as a login in one language reads the texts:
// a key with a text in res/texts.<language>.tsv shows that text (parameters filled, enumerations
// by their display texts), a key without one shows "<key>" as the fake does.
#pragma once

#include <string>
#include <vector>

#include "../common/fakes.h"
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

}  // namespace stdcost_test
