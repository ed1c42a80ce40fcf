// Every text a user of the module can be shown has its text in the three languages: the keys the
// forms look up while every menu code's windows, what their toolbar buttons open and every
// registered form load and show, the keys left in what they render or in their message boxes,
// and every key written in the sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/registry.h"
#include "host/menu.h"
#include "platform/suite/store.h"
#include "platform/suite/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
#include "support/started.h"

namespace {

const char* const kLanguages[] = {"zh-CN", "zh-TW", "en-US"};

// The keys of one language's file, upper-cased as the text service compares them.
std::set<std::string> KeysOf(const std::string& language) {
  std::ifstream in(std::filesystem::path(MORVANE_RES_DIR) / ("texts." + language + ".tsv"));
  std::set<std::string> keys;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab != std::string::npos) keys.insert(suite::UpperTrim(line.substr(0, tab)));
  }
  return keys;
}

// A key as a user would see it when its text is missing.
const std::regex kShownKey(R"((String\.|TAVMOR\.)?Norv\.[A-Za-z]+\.[A-Za-z0-9_.]+)");

void KeysShownIn(const std::string& where, const std::string& text, std::set<std::string>& out) {
  for (std::sregex_iterator it(text.begin(), text.end(), kShownKey), end; it != end; ++it)
    out.insert(where + ": " + it->str());
}

// The module started on the demo company by a login in one language.
class EveryWindow : public host_test::DemoFolder, public ::testing::WithParamInterface<const char*> {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire("demo", host_test::Day(2026, 3, 15), GetParam());
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    suite::ClearKeysWithoutText();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ui::Interactions().Reset();
  }
  void TearDown() override {
    ui::Interactions().SetAsker(nullptr);
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  // A user who looks at every window as it comes: a modal dialog is rendered and closed, a filter
  // is confirmed as it stands (a few times at most, then cancelled; one that says what it lacks
  // gets it the second time), every other question takes its default.
  void LookAtEverything() {
    ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) {
      if (q.kind == "modal") {
        ui::Interactions().QueueModal(q.target, [this](ui::Form& f) {
          ++windows_;
          KeysShownIn(f.Name(), ui::render(f), shown_);
          f.Close();
        });
      } else if (q.kind == "filter") {
        const int tries = ++filters_[q.target];
        auto values = com::NewDictionary();
        if (tries >= 2 && suite::UpperTrim(q.target) == "ED[__]STRUCTEDQUERY") {
          values->Add(com::Variant("cinvcode"), com::Variant("F001"));
          values->Add(com::Variant("coversion"), com::Variant("202601001"));
        }
        ui::Interactions().Queue({"filter", q.target,
                                  tries <= 3 ? com::Variant(std::static_pointer_cast<com::Object>(values))
                                             : com::Variant(false),
                                  nullptr});
      }
    });
  }

  void RenderLoadedForms() {
    for (ui::Form* f : ui::LoadedForms()) {
      ++windows_;
      KeysShownIn(f->Name(), ui::render(*f), shown_);
    }
  }
  // A user who tries each button of each window's toolbars (all but the ones that close the
  // window), looking at what each opens. A toolbar shown on the portal is pressed there.
  void PressEveryToolbarButton() {
    auto closes = [](const std::string& key) {
      const std::string k = suite::UpperTrim(key);
      return k.empty() || k.find("EXIT") != std::string::npos || k.find("CLOSE") != std::string::npos;
    };
    for (ui::Form* form : ui::LoadedForms()) {
      std::vector<std::pair<ui::Control*, std::string>> buttons;
      for (ui::Control* c : form->Controls()) {
        if (auto* suiteBar = dynamic_cast<ui::SuiteToolbar*>(c)) {
          for (const auto& e : suiteBar->Entries())
            if (!e.separator && e.visible && e.enabled && !closes(e.key)) buttons.emplace_back(c, e.key);
        } else if (auto* bar = dynamic_cast<ui::Toolbar*>(c); bar && bar->Visible()) {
          for (int i = 1; i <= bar->ButtonCount(); ++i) {
            const auto& b = bar->Buttons(i);
            if (b.Style() == 0 && b.Visible() && b.Enabled() && !closes(b.Key())) buttons.emplace_back(c, b.Key());
          }
        }
      }
      for (const auto& [control, key] : buttons) {
        const auto loaded = ui::LoadedForms();
        if (std::find(loaded.begin(), loaded.end(), form) == loaded.end()) break;
        SCOPED_TRACE(form->Name() + " " + key);
        com::Try([&] { form->ScriptToolbar(control->Name(), key); });
        RenderLoadedForms();
        CollectBoxes();
        LookAtEverything();
      }
    }
  }
  void CloseLoadedForms() {
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
  }
  void CollectBoxes() {
    for (const auto& box : ui::Interactions().MessageBoxes()) {
      KeysShownIn("message box", box.prompt, shown_);
      KeysShownIn("message box title", box.target, shown_);
    }
    ui::Interactions().Reset();
  }

  suite::StandIns s_;
  std::set<std::string> shown_;
  std::map<std::string, int> filters_;
  size_t windows_ = 0;  // windows rendered
};

TEST_P(EveryWindow, ShowsTextsNotKeys) {
  LookAtEverything();
  // Every menu code on the company as delivered (opening balances not yet posted), then again with
  // the opening posted and the months before the login's closed, as a company in use has them.
  const auto unavailable = ca::UnavailableMenuCodes();
  std::set<std::string> opened;  // menu codes that showed a window
  for (const bool inUse : {false, true}) {
    if (inUse) {
      Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
      Exec("update gl_mend set bflag_ca = 1 where iperiod <= 2");
    }
    for (const auto& code : ca::MenuCodes()) {
      if (std::find(unavailable.begin(), unavailable.end(), code) != unavailable.end()) continue;
      SCOPED_TRACE(code);
      filters_.clear();
      const size_t before = windows_;
      com::Try([&] { module_.MenuOnCommand(code, "", ""); });
      RenderLoadedForms();
      if (windows_ > before) opened.insert(code);
      PressEveryToolbarButton();
      CloseLoadedForms();
      CollectBoxes();
      LookAtEverything();
    }
  }
  // Each function with a window of its own showed it; the reports go to the suite's report service,
  // and the restore of a month needs a month the module closed itself (its window is made below).
  for (const auto& code : ca::MenuCodes()) {
    const bool windowed = ca::ReportIdOf(code).empty() && code != "CA0616" &&
                          std::find(unavailable.begin(), unavailable.end(), code) == unavailable.end();
    if (windowed) {
      EXPECT_TRUE(opened.count(code)) << code << " showed no window";
    }
  }
  // The dialogs the windows open, each made and shown as its opener would, without the opener's
  // parameters.
  for (const auto& name : ca::Registry().FormNames()) {
    SCOPED_TRACE(name);
    std::shared_ptr<ui::Form> form;
    com::Try([&] { form = ca::Registry().NewForm(name, "CA"); });
    if (!form) continue;
    com::Try([&] { form->Show(); });
    if (form->Loaded()) KeysShownIn(name, ui::render(*form), shown_);
    CloseLoadedForms();
    CollectBoxes();
    LookAtEverything();
  }
  std::ostringstream missing;
  for (const auto& entry : suite::KeysWithoutText()) missing << "  looked up: " << entry << "\n";
  for (const auto& entry : shown_) missing << "  shown: " << entry << "\n";
  EXPECT_TRUE(missing.str().empty()) << "keys without a text in " << GetParam() << ":\n" << missing.str();
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryWindow, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                           std::string n = info.param;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

// Every key written in the sources as a whole literal (not a prefix joined to a name at run time),
// also inside SQL ('…') or XML (\"…\") written in a literal, has its text in each language; so
// does every menu code's caption.
TEST(SourceKeys, HaveTheirThreeTexts) {
  const std::regex literal(R"re(["']((?:String\.|TAVMOR\.)?Norv\.[A-Za-z0-9_.]*[A-Za-z0-9])\\?["'])re");
  std::map<std::string, std::string> keys;  // key -> first place
  const std::filesystem::path src = std::filesystem::path(MORVANE_SOURCE_DIR) / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const auto first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
      for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
        const auto at = static_cast<size_t>(it->position());
        const auto before = line.find_last_not_of(" \t", at == 0 ? std::string::npos : at - 1);
        const auto after = line.find_first_not_of(" \t", at + it->length());
        const bool joined = (at > 0 && before != std::string::npos && line[before] == '+') ||
                            (after != std::string::npos && line[after] == '+');
        if (!joined)
          keys.emplace((*it)[1].str(), std::filesystem::relative(e.path(), src).string() + ":" + std::to_string(n));
      }
    }
  }
  ASSERT_GT(keys.size(), 200u) << "the scan found too few keys to be looking at the sources";
  for (const auto& code : ca::MenuCodes()) keys.emplace(suite::MenuCaptionKey(code), "menu " + code);
  for (const char* language : kLanguages) {
    const auto texts = KeysOf(language);
    std::string missing;
    for (const auto& [key, place] : keys)
      if (!texts.count(suite::UpperTrim(key))) missing += "  " + key + " (" + place + ")\n";
    EXPECT_TRUE(missing.empty()) << "keys without a text in " << language << ":\n" << missing;
  }
}

}  // namespace
