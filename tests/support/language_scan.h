// What a login of another language than the company's sees of the module's own texts, and the one
// scan of it every language test uses: the windows as the portal and the page draw them and the
// message boxes, less the company's stored data (its names, codes, column captions, as they were
// entered). In English no Chinese character may remain, in Traditional Chinese no character that
// Big5 cannot hold (a Simplified-only one), and in no language a text key in place of its text.
//
// The scanner counts the windows and boxes it was shown, so that a test states how many it expects:
// a refusal that no longer shows its box fails the test instead of leaving nothing to scan.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/registry.h"
#include "formservice/caconfig.h"
#include "platform/suite/windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/html.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
#include "support/demo.h"
#include "support/foreign_text.h"

namespace language_scan {

// The code point starting at `i`, `i` moved past it (a broken byte counts as itself).
inline char32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return c;
}

inline bool IsIdeograph(char32_t c) { return c >= 0x3400 && c <= 0x9FFF; }

// Every text value of every table of the company's databases (the .db files of its folder) that
// holds a character other than ASCII, trimmed.
inline std::vector<std::string> StoredTexts(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".db") continue;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(e.path().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot read " << e.path();
      sqlite3_close(h);
      continue;
    }
    auto each = [&](const std::string& sql, auto&& row) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(h);
        return;
      }
      while (sqlite3_step(st) == SQLITE_ROW) row(st);
      sqlite3_finalize(st);
    };
    std::vector<std::string> tables;
    each("select name from sqlite_master where type = 'table' and name not like 'sqlite%'",
         [&](sqlite3_stmt* st) { tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
    for (const auto& table : tables)
      each("select * from \"" + table + "\"", [&](sqlite3_stmt* st) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          if (sqlite3_column_type(st, i) != SQLITE_TEXT) continue;
          const std::string v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          if (std::none_of(v.begin(), v.end(), [](char c) { return c & 0x80; })) continue;
          const auto first = v.find_first_not_of(" \t\r\n"), last = v.find_last_not_of(" \t\r\n");
          out.push_back(v.substr(first, last - first + 1));
        }
      });
    sqlite3_close(h);
  }
  return out;
}

// What a user sees of a form: its rendering, the page's HTML of it and every toolbar caption (the
// page draws a bound toolbar's buttons by their captions).
inline std::string Shown(const ui::Form& form) {
  std::string out = ui::render(form) + "\n" + ui::RenderHtml(form) + "\n";
  for (ui::Control* c : form.Controls()) {
    if (auto* bar = dynamic_cast<ui::Toolbar*>(c))
      for (int i = 1; i <= bar->ButtonCount(); ++i) out += bar->Buttons(i).Caption() + "\n";
    if (auto* suite = dynamic_cast<ui::SuiteToolbar*>(c))
      for (const auto& e : suite->Entries()) out += e.caption + "\n";
  }
  return out;
}

class Scanner {
 public:
  explicit Scanner(std::string language) : language_(std::move(language)) {}
  const std::string& Language() const { return language_; }

  // The company's texts as stored now, beside those taken before (the functions looked at may
  // have written more). A stored text is taken out of what was seen where it stands as a value of
  // its own, not where it is a part of a longer Chinese word ("行" of "当前行", "成本" of
  // "標準成本").
  void TakeStoredTexts(const std::filesystem::path& folder) {
    for (auto& v : StoredTexts(folder))
      if (foreign_text::HasForeign(v, language_)) stored_.emplace_back(v, ui::HtmlEscape(v));
    // The longest first, so that a stored text inside another does not cut the other apart.
    std::sort(stored_.begin(), stored_.end(), [](const auto& a, const auto& b) {
      return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a < b;
    });
    stored_.erase(std::unique(stored_.begin(), stored_.end()), stored_.end());
  }

  // A window the user looked at (counted), as it is drawn, or as the text given.
  void Window(const std::string& where, const ui::Form& form) { WindowText(where, Shown(form)); }
  void WindowText(const std::string& where, const std::string& text) {
    ++windows_;
    Text(where, text);
  }
  // A text seen as part of a window or a list (not counted).
  void Text(const std::string& where, const std::string& text) { seen_.emplace_back(where, text); }
  // A message box (counted): its title and its text.
  void Box(const std::string& where, const std::string& title, const std::string& prompt) {
    ++boxes_;
    Text(where + " box", title + "\n" + prompt);
  }
  // The boxes the toolkit recorded since its log was last reset; the log is reset.
  void InteractionBoxes(const std::string& where) {
    for (const auto& box : ui::Interactions().MessageBoxes()) Box(where, box.target, box.prompt);
    ui::Interactions().Reset();
  }

  size_t Windows() const { return windows_; }
  size_t Boxes() const { return boxes_; }

  // The lines of `text` that show a text of the module outside the language, or a key in place of
  // its text, once the stored texts are taken out.
  std::vector<std::string> ForeignLines(const std::string& text) const {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (!Suspect(line)) continue;
      for (const auto& [value, escaped] : stored_) {
        TakeOut(line, value);
        if (escaped != value) TakeOut(line, escaped);
      }
      if (Suspect(line)) out.push_back(line);
    }
    return out;
  }
  bool Foreign(const std::string& text) const { return !ForeignLines(text).empty(); }

  // Every line seen outside the language, after where it was seen, once each; "" when none.
  std::string Report() const {
    std::vector<std::string> lines;
    for (const auto& [where, text] : seen_)
      for (const auto& line : ForeignLines(text)) lines.push_back("  " + where + ": " + Excerpt(line) + "\n");
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string out;
    for (const auto& l : lines) out += l;
    return out;
  }

 private:
  bool Suspect(const std::string& line) const {
    if (line.find("enum:") != std::string::npos || line.find("Norv.") != std::string::npos) return true;
    for (size_t i = 0; i < line.size();)
      if (foreign_text::Foreign(NextCodePoint(line, i), language_)) return true;
    return false;
  }
  // A long line (a form's HTML is one) around its first foreign character.
  std::string Excerpt(const std::string& line) const {
    constexpr size_t kAround = 120;
    if (line.size() <= 2 * kAround) return line;
    size_t at = line.find("Norv.");
    if (at == std::string::npos) at = line.find("enum:");
    for (size_t i = 0; at == std::string::npos && i < line.size();) {
      const size_t here = i;
      if (foreign_text::Foreign(NextCodePoint(line, i), language_)) at = here;
    }
    size_t from = at > kAround ? at - kAround : 0;
    while (from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;
    size_t to = std::min(line.size(), at + kAround);
    while (to < line.size() && (static_cast<unsigned char>(line[to]) & 0xC0) == 0x80) ++to;
    return "..." + line.substr(from, to - from) + "...";
  }
  static void TakeOut(std::string& text, const std::string& value) {
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at)) {
      size_t before = at > 0 ? at - 1 : 0;
      while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
      size_t after = at + value.size();
      const bool joined = (at > 0 && IsIdeograph(NextCodePoint(text, before))) ||
                          (after < text.size() && IsIdeograph(NextCodePoint(text, after)));
      if (joined) {
        at += value.size();
        continue;
      }
      text.erase(at, value.size());
    }
  }

  std::string language_;
  std::vector<std::pair<std::string, std::string>> stored_;  // as stored and as HTML, longest first
  std::vector<std::pair<std::string, std::string>> seen_;  // where, what
  size_t windows_ = 0, boxes_ = 0;
};

// What a case brought up, scanned: the boxes and windows it should have shown came, and nothing of
// them is outside the language once the company's texts as stored now (with what the case wrote)
// are taken out.
inline void ExpectScanned(Scanner& scan, const std::filesystem::path& folder, size_t boxes, size_t windows) {
  scan.TakeStoredTexts(folder);
  EXPECT_EQ(scan.Boxes(), boxes);
  EXPECT_EQ(scan.Windows(), windows);
  const std::string foreign = scan.Report();
  EXPECT_TRUE(foreign.empty()) << "not in " << scan.Language() << ":\n" << foreign;
}

// The module started on the demo company by a login in `language`, and a user who confirms each
// filter as it stands and looks at each modal dialog before closing it. A case looks at the windows
// it brings up; ExpectScanned() then checks what they and the boxes shown say.
class WindowsFixture : public host_test::DemoFolder {
 public:
  // `ready`, when given, readies the company once the module has started, before its stored texts
  // are taken.
  void StartIn(const std::string& language, double date, const std::function<void()>& ready = {}) {
    scan_ = std::make_unique<Scanner>(language);
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire("demo", date, language);
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    if (ready) ready();
    scan_->TakeStoredTexts(dir_);
    ui::Interactions().Reset();
    ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) {
      if (q.kind == "modal") {
        ui::Interactions().QueueModal(q.target, [this](ui::Form& f) {
          Look(f);
          f.Close();
        });
      } else if (q.kind == "filter") {
        ui::Interactions().Queue(
            {"filter", q.target, com::Variant(std::static_pointer_cast<com::Object>(com::NewDictionary())), nullptr});
      }
    });
  }
  void TearDown() override {
    ui::Interactions().SetAsker(nullptr);
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    DemoFolder::TearDown();
  }

  Scanner& Scan() { return *scan_; }
  void Look(const ui::Form& form) { scan_->Window(form.Name(), form); }
  size_t Windows() const { return scan_->Windows(); }
  // The window of the class F a menu code showed (after its filter took `values`), looked at.
  template <class F = ui::Form>
  F& OpenMenu(const char* code, const char* filter = nullptr,
              const std::vector<std::pair<std::string, com::Variant>>& values = {}) {
    if (filter) suite::QueueFilter(filter, values);
    ca::Registry().FindFunction(code)->run(code);
    F* found = nullptr;
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<F*>(f)) found = form;
    if (!found) com::Raise(5, std::string(code) + " showed no window", "WindowsFixture");
    Look(*found);
    return *found;
  }

  // The windows looked at and the boxes shown since the toolkit's log was reset, scanned.
  void ExpectScanned(size_t boxes, size_t windows) {
    scan_->InteractionBoxes("");
    language_scan::ExpectScanned(*scan_, dir_, boxes, windows);
  }

 protected:
  suite::StandIns s_;
  std::unique_ptr<Scanner> scan_;
};

// A step of a table of windows: what it does, the boxes it brings up and the windows it looks at,
// and the day of the login it runs on where its fixture logs in by the case.
template <class Fixture>
struct Case {
  const char* name;
  void (*run)(Fixture&);
  size_t boxes;
  size_t windows;
  int month = 3, day = 15;
};

template <class Fixture>
void PrintTo(const Case<Fixture>& c, std::ostream* os) {
  *os << c.name;
}

// Runs a case: what it shows is in the login's language, and the boxes and windows it should
// bring up came.
template <class Fixture>
void CheckCase(std::type_identity_t<Fixture>& t, const Case<Fixture>& c) {
  c.run(t);
  t.ExpectScanned(c.boxes, c.windows);
}

// The test name of a language and a case: "<case>_enUS".
template <class Param>
std::string CaseName(const ::testing::TestParamInfo<Param>& info) {
  std::string language = std::get<0>(info.param);
  language.erase(std::remove(language.begin(), language.end(), '-'), language.end());
  return std::string(std::get<1>(info.param).name) + "_" + language;
}

// The login's language of a test parameterised by it, as a test name ("enUS").
inline std::string LanguageName(const ::testing::TestParamInfo<const char*>& info) {
  std::string n = info.param;
  n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
  return n;
}

// The module started in the language of the parameter, with the company's own names (its account
// set, departments, types, classes, accounts) made Latin before the login, so that whatever Chinese
// is left on a window is the module's even where a name stands inside a sentence.
class InLanguage : public WindowsFixture, public ::testing::WithParamInterface<const char*> {
 public:
  void SetUp() override {
    WindowsFixture::SetUp();
    LatinNames();
    StartIn(GetParam(), host_test::Day(2026, 3, 15));
    ui::Interactions().SetAsker(nullptr);
  }
  // What a window shows now.
  void Look(const ui::Form& form, const std::string& where) { scan_->Window(where, form); }
  // The message boxes shown since the last call, title and text.
  void LookAtBoxes(const std::string& where) { scan_->InteractionBoxes(where); }
  std::string Found() {
    scan_->TakeStoredTexts(dir_);
    return scan_->Report();
  }

 private:
  void LatinNames() {
    ExecSystem("update ua_account set cAcc_Name = 'Demo Company'");
    for (const char* sql : {
             "update department set cDepName = 'Dept ' + cDepCode",
             "update sfc_workcenter set Description = 'Centre ' + WcCode",
             "update Rd_Style set cRdName = 'Type ' + cRdCode",
             "update WA_grade set cPsnGrd = 'Staff ' + cast(iPsnGrd_id as varchar(10))",
             "update CA_MAPC set cPepCtyName = 'Staff ' + cast(iPepCtyID as varchar(10))",
             "update wa_account set cGZGradeName = 'Wages ' + cGZGradeNum",
             "update CA_CostCD set cAmoName = 'Item ' + cAmoID",
             "update code set ccode_name = 'Account ' + ccode",
             "update InventoryClass set cInvCName = 'Class ' + cInvCCode",
         })
      Exec(sql);
  }
};

}  // namespace language_scan
