// Linked into every module test: each test starts, and leaves, the module as a program that just
// loaded it sees it (the registry as the areas register it and its ProgIDs installed, the global
// state empty, no message box or dialog answer queued), so no test depends on another.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/interactions.h"

namespace {

void Reset() {
  ca::ResetRegistry();
  ca::ResetGlobals();
  ui::Interactions().Reset();
}

class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { Reset(); }
  void OnTestEnd(const ::testing::TestInfo&) override { Reset(); }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
  return true;
}();

}  // namespace
