// Every text a user of the module can be shown has its text in the three languages: the keys the
// forms look up while every menu code's windows, what their toolbar buttons open and every
// registered form load and show, the keys left in what they render or in their message boxes,
// and every key written in the sources. In a session of another language than Simplified Chinese,
// what the same windows render and ask speaks that language, the company's stored data excepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/registry.h"
#include "common/texts.h"
#include "portal/gate.h"
#include "portal/lookups.h"
#include "host/menu.h"
#include "platform/suite/output.h"
#include "platform/suite/store.h"
#include "platform/suite/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
#include "support/language_scan.h"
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
class EveryWindow : public language_scan::WindowsFixture, public ::testing::WithParamInterface<const char*> {
 public:
  void SetUp() override {
    WindowsFixture::SetUp();
    // Every key looked up without its text counts, from the wiring on.
    suite::ClearKeysWithoutText();
    StartIn(GetParam(), host_test::Day(2026, 3, 15));
    ui::Interactions().SetAsker(nullptr);
  }
  void TearDown() override {
    db::ClearFaults();
    WindowsFixture::TearDown();
  }

  // A user who looks at every window as it comes: a modal dialog is rendered and closed, a filter
  // is confirmed as it stands (a few times at most, then cancelled; one that says what it lacks
  // gets it the second time), every other question takes its default.
  void LookAtEverything() {
    ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) {
      if (q.kind == "modal") {
        ui::Interactions().QueueModal(q.target, [this](ui::Form& f) {
          Seen(f.Name(), f);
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
    for (ui::Form* f : ui::LoadedForms()) Seen(f->Name(), *f);
  }
  // What a window showed: the keys in it, and the window itself for the language scan.
  void Seen(const std::string& name, const ui::Form& form) {
    KeysShownIn(name, ui::render(form), shown_);
    scan_->Window(name, form);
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
    scan_->InteractionBoxes("message box in " + where_);
  }

  // Every menu code on the company as delivered (opening balances not yet posted), then again with
  // the opening posted and the months before the login's closed, as a company in use has them;
  // then the dialogs the windows open, each made and shown as its opener would, without the
  // opener's parameters. Returns the menu codes that showed a window.
  std::set<std::string> LookAtEveryWindow() {
    LookAtEverything();
    const auto unavailable = ca::UnavailableMenuCodes();
    std::set<std::string> opened;
    for (const bool inUse : {false, true}) {
      if (inUse) {
        Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
        Exec("update gl_mend set bflag_ca = 1 where iperiod <= 2");
      }
      for (const auto& code : ca::MenuCodes()) {
        if (std::find(unavailable.begin(), unavailable.end(), code) != unavailable.end()) continue;
        SCOPED_TRACE(code);
        where_ = code;
        filters_.clear();
        const size_t before = scan_->Windows();
        com::Try([&] { module_.MenuOnCommand(code, "", ""); });
        RenderLoadedForms();
        if (scan_->Windows() > before) opened.insert(code);
        PressEveryToolbarButton();
        CloseLoadedForms();
        CollectBoxes();
        LookAtEverything();
      }
    }
    for (const auto& name : ca::Registry().FormNames()) {
      SCOPED_TRACE(name);
      where_ = name;
      std::shared_ptr<ui::Form> form;
      com::Try([&] { form = ca::Registry().NewForm(name, "CA"); });
      if (!form) continue;
      com::Try([&] { form->Show(); });
      if (form->Loaded()) Seen(name, *form);
      CloseLoadedForms();
      CollectBoxes();
      LookAtEverything();
    }
    return opened;
  }

  std::set<std::string> shown_;
  std::map<std::string, int> filters_;
  std::string where_;  // the menu code or form being looked at
};

TEST_P(EveryWindow, ShowsTextsNotKeys) {
  const auto opened = LookAtEveryWindow();
  const auto unavailable = ca::UnavailableMenuCodes();
  // Each function with a window of its own showed it; the reports go to the suite's report service,
  // and the restore of a month needs a month the module closed itself (its window is made below).
  for (const auto& code : ca::MenuCodes()) {
    const bool windowed = ca::ReportIdOf(code).empty() && code != "CA0616" &&
                          std::find(unavailable.begin(), unavailable.end(), code) == unavailable.end();
    if (windowed) {
      EXPECT_TRUE(opened.count(code)) << code << " showed no window";
    }
  }
  std::ostringstream missing;
  for (const auto& entry : suite::KeysWithoutText()) missing << "  looked up: " << entry << "\n";
  for (const auto& entry : shown_) missing << "  shown: " << entry << "\n";
  EXPECT_TRUE(missing.str().empty()) << "keys without a text in " << GetParam() << ":\n" << missing.str();
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryWindow, ::testing::ValuesIn(kLanguages), language_scan::LanguageName);

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n"), last = s.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// The same windows in a language other than the company's: what they show and the boxes they
// show hold no text of the module in another language.
class EveryWindowSpeaks : public EveryWindow {};

TEST_P(EveryWindowSpeaks, TheLoginsLanguage) {
  // The company's stored texts as delivered were taken at the start.
  LookAtEveryWindow();
  scan_->TakeStoredTexts(dir_);  // with what the functions wrote while they were looked at
  // Every window of every menu code, twice, and every registered form; the boxes the refusals
  // and questions of a company as delivered and of one in use show.
  EXPECT_GT(scan_->Windows(), 100u) << "the sweep rendered too few windows to be looking at them";
  EXPECT_GT(scan_->Boxes(), 20u) << "the sweep saw too few boxes to be looking at them";
  const std::string report = scan_->Report();
  EXPECT_TRUE(report.empty()) << "texts of the module not in " << GetParam() << ":\n" << report;
}

// The month-end windows, the refusals before them and the gate's and account lookup's boxes, each
// shown as a user meets it: the box asked is the one meant, in the login's language, titled in it.
TEST_P(EveryWindowSpeaks, MonthEndAndItsRefusals) {
  struct Case {
    const char* what;
    const char* setup;               // on the account database, before the action
    std::function<void()> action;
    const char* key;                 // the box's text, "" for none
    std::vector<std::string> params;
    const char* form;                // a window left open and rendered, "" for none
  };
  auto menu = [this](const char* code) { return [this, code] { com::Try([&] { module_.MenuOnCommand(code, "", ""); }); }; };
  auto show = [](const char* name) {
    return [name] {
      auto form = ca::Registry().NewForm(name, "CA");
      com::Try([&] { form->Show(); });
    };
  };
  const Case cases[] = {
      {"close, opening not posted", "", menu("CA0615"), "Norv.ca.tekvar.host.closeopening", {}, ""},
      {"close, month closed", "update gl_mend set bflag_ca = 1 where iperiod <= 3", menu("CA0615"),
       "Norv.ca.tekvar.host.closeclosed", {}, ""},
      {"calculation, opening not posted", "", menu("CA0411"), "Norv.ca.tekvar.host.calcopening", {}, ""},
      // The demo's reversal set aside: the wizard opens without a word (its word on re-opened
      // lines is swept with the voucher windows'). The months closed above open again: the wizard
      // reads them, and the restore below finds none closed.
      {"close wizard",
       "update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'; update pl_CO_InitPost set isPosted = '1' where Item = 'MO'; "
       "update gl_mend set bflag_ca = 0",
       show("frmchout"), "", {}, "frmchout"},
      {"restore, no month the module closed", "", show("frmoff"), "Norv.ca.tekvar.frmoff.01666", {}, ""},
      {"gate without the login's service", "",
       [] {
         auto login = ca::G().gLogin;
         ca::G().gLogin = nullptr;
         ca::ApplyFunction("CA0615");
         ca::G().gLogin = login;
       },
       "Norv.ca.tekvar.portal.gateapply", {}, ""},
      {"account not in the chart", "", [] { com::Try([] { ca::CheckKm("9999"); }); },
       "Norv.ca.tekvar.portal.badaccount", {"9999"}, ""},
      {"account not a last level", "", [] { com::Try([] { ca::CheckKm("5101"); }); }, "Norv.ca.tekvar.portal.notleaf", {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.setup) Exec(c.setup);
    language_scan::Scanner scan(GetParam());
    scan.TakeStoredTexts(dir_);
    ui::Interactions().Reset();
    c.action();
    const auto boxes = ui::Interactions().MessageBoxes();
    scan.InteractionBoxes(c.what);
    if (*c.key) {
      std::string expected = c.params.empty() ? ca::GetText(c.key) : ca::GetText(c.key, c.params[0]);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].prompt, expected);
      EXPECT_EQ(boxes[0].target, Trimmed(boxes[0].target)) << "a title padded with blanks";
    }
    if (*c.form) {
      ui::Form* shown = nullptr;
      for (ui::Form* f : ui::LoadedForms())
        if (f->Name() == c.form) shown = f;
      ASSERT_TRUE(shown) << c.form << " did not open";
      scan.Window(c.form, *shown);
    }
    language_scan::ExpectScanned(scan, dir_, *c.key ? 1u : 0u, *c.form ? 1u : 0u);
    CloseLoadedForms();
  }
}

// The report entries belong to the suite's report service, which this system does not hold: each
// says so in a box titled with the entry's caption, in the login's language, naming the module's
// functions that show its figures; nothing is written or recorded as a report, no lock is taken
// and no window opens.
TEST_P(EveryWindow, ReportEntriesSayTheReportServiceIsNotPartOfTheSystem) {
  const std::string language = GetParam();
  suite::ClearPrintJobs();
  const auto before = Locks();
  for (const auto& [code, id] : ca::ReportCodes()) {
    SCOPED_TRACE(code);
    ui::Interactions().Reset();
    module_.MenuOnCommand(code, "", "");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const auto& box = boxes[0];
    const std::string caption = ca::GetText("Norv.ca.menu." + code);
    EXPECT_EQ(box.target, caption);
    EXPECT_EQ(box.flags, ca::vbInformation);
    EXPECT_NE(box.prompt.find(caption), std::string::npos) << box.prompt;
    for (const char* where : {"CA0621", "CA0620", "CA0619"}) {
      EXPECT_NE(box.prompt.find(ca::GetText(std::string("Norv.ca.menu.") + where)), std::string::npos) << box.prompt;
      EXPECT_NE(box.prompt.find(where), std::string::npos) << box.prompt;
    }
    EXPECT_EQ(box.prompt.find(id.substr(6)), std::string::npos) << "the report's internal id is shown";
    EXPECT_EQ(box.prompt.find("Norv."), std::string::npos) << box.prompt;
    EXPECT_FALSE(foreign_text::HasForeign(box.prompt, language)) << box.prompt;
    EXPECT_FALSE(foreign_text::HasForeign(box.target, language)) << box.target;
    EXPECT_TRUE(ui::LoadedForms().empty());
  }
  EXPECT_TRUE(suite::PrintJobs().empty());
  const auto output = s_.context->outputDir;
  EXPECT_TRUE(!std::filesystem::exists(output) || std::filesystem::is_empty(output)) << output;
  EXPECT_EQ(Locks(), before);
}

INSTANTIATE_TEST_SUITE_P(OtherLanguages, EveryWindowSpeaks, ::testing::Values("zh-TW", "en-US"),
                         language_scan::LanguageName);

// Every key written in the sources as a whole literal (not a prefix joined to a name at run time),
// also inside SQL ('…') or XML (\"…\") written in a literal, has its text in each language; so
// does every menu code's caption.
TEST(SourceKeys, HaveTheirThreeTexts) {
  const std::regex literal(R"re(["']((?:String\.|TAVMOR\.)?Norv\.[A-Za-z0-9_.]*[A-Za-z0-9])\\?["'])re");
  std::map<std::string, std::string> keys;  // key -> first place
  // The module's sources and the portal's (its refusals and the page's words are texts too).
  for (const char* tree : {"src", "tools"}) {
    const std::filesystem::path src = std::filesystem::path(MORVANE_SOURCE_DIR) / tree;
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
            keys.emplace((*it)[1].str(), std::filesystem::relative(e.path(), src.parent_path()).string() + ":" + std::to_string(n));
        }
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
