// Small test doubles of the login and the text service: the gate answers as told and every call
// and box is recorded.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/com/object.h"

namespace host_test {

struct Box {
  std::string prompt;
  long flags;
  std::string title;
};

class FakeTexts : public iface::TextService {
 public:
  std::string Lookup(const std::string& key, long, const std::vector<com::Variant>&) override {
    return "<" + key + ">";
  }
  long MsgBox(const std::string& prompt, long flags, const std::string& title, const std::string&,
              long) override {
    boxes.push_back({prompt, flags, title});
    return 1;
  }
  void TranslateForm(ui::Form&, const std::string&, const std::string&) override {}
  void LoadFormTexts(ui::Form*&, const std::string&, const std::string&, std::string&, bool&,
                     com::Variant&) override {}
  void SetSystem(const std::string&, com::Variant&) override {}
  std::string LanguageCode() const override { return "zh-CN"; }
  std::vector<Box> boxes;
};

class FakeLogin : public iface::LoginObject {
 public:
  std::string AccountId() const override { return "001"; }
  std::string AccountName() const override { return "demo"; }
  com::Variant LoginDate() const override { return com::Variant::FromDate(46096); }
  std::string LoginYear() const override { return "2026"; }
  int16_t LoginMonth() const override { return 3; }
  std::string UserId() const override { return "demo"; }
  std::string UserName() const override { return "demo"; }
  std::string ConnectionString() const override { return ""; }
  bool IsAdmin() const override { return true; }
  std::string BasePath() const override { return ""; }
  std::string LanguageCode() const override { return "zh-CN"; }
  int16_t DateToPeriod(const com::Variant&, int16_t& year, int16_t& period) override {
    year = 2026;
    period = 3;
    return period;
  }
  bool PeriodDates(int16_t&, com::Variant&, com::Variant&) override { return false; }
  bool SysValue(int32_t, com::Variant&) override { return true; }
  bool TaskGate(const std::string& code, int mode, int16_t year) override {
    gateCalls.push_back(code + "/" + std::to_string(mode) + "/" + std::to_string(year));
    if (failure) throw *failure;
    if (answers.empty()) return true;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string LastError() const override { return lastError; }
  void ClearTaskState() override { ++clears; }
  std::shared_ptr<db::SuiteDatabase> OwnDatabase() override { return nullptr; }
  std::string GlInitText() const override { return ""; }
  void DisplayValue(int32_t&) override {}

  std::deque<bool> answers;  // next answers of TaskGate; true once exhausted
  std::shared_ptr<com::Error> failure;  // what TaskGate raises, when set
  std::vector<std::string> gateCalls;
  std::string lastError;
  int clears = 0;
};

// A service the code under test only holds or hands on, never looks inside (its type may be only
// declared here): aligned storage, since the holder binds a reference to it.
template <class T>
std::shared_ptr<T> StandIn() {
  alignas(std::max_align_t) static unsigned char storage[1024] = {};
  return std::shared_ptr<T>(std::shared_ptr<void>(), reinterpret_cast<T*>(storage));
}

// A clean global state with the fakes as login and text service.
struct FakeHost {
  FakeHost() {
    ca::ResetGlobals();
    login = std::make_shared<FakeLogin>();
    texts = std::make_shared<FakeTexts>();
    ca::G().gLogin = login;
    ca::G().gTextService = texts;
    ca::G().gRunningFuncs = com::NewDictionary();
  }
  ~FakeHost() { ca::ResetGlobals(); }
  // The objects a completed start-up leaves, which the dispatch requires: stand-ins that the tests
  // of the openers never look inside.
  void ModuleStarted() {
    auto& g = ca::G();
    g.gCAHelper = StandIn<ca::clsCAHelper>();
    g.gServerData = StandIn<db::ServerDataHelper>();
    g.gGLService = StandIn<iface::GlService>();
  }
  std::shared_ptr<FakeLogin> login;
  std::shared_ptr<FakeTexts> texts;
};

}  // namespace host_test
