// What a login of another language sees of the module's own texts: the windows as the page draws
// them and the message boxes, less the company's stored data (its names, codes, column captions),
// which stay as they were entered. In English no Chinese character may remain; in Traditional
// Chinese no character that Big5 cannot hold (a Simplified-only one).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/registry.h"
#include "formservice/caconfig.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/server/server.h"
#include "platform/suite/windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/html.h"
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

inline bool IsChinese(char32_t c) { return foreign_text::Chinese(c); }

// Every stored text of the account database that holds a Chinese character, longest first.
inline std::vector<std::string> StoredTexts(db::Connection& conn) {
  std::vector<std::string> tables, out;
  for (auto rs = conn.Execute("select name from sqlite_master where type = 'table'"); !rs->Eof(); rs->MoveNext())
    tables.push_back(rs->GetField(0L).Value().ToString());
  for (const auto& table : tables) {
    for (auto rs = conn.Execute("select * from [" + table + "]"); rs && !rs->Eof(); rs->MoveNext())
      for (long f = 0; f < rs->FieldCount(); ++f) {
        const com::Variant v = rs->GetField(f).Value();
        if (v.IsNull() || v.IsEmpty()) continue;
        const std::string text = v.ToString();
        bool chinese = false;
        for (size_t i = 0; i < text.size() && !chinese;) chinese = IsChinese(NextCodePoint(text, i));
        if (chinese) out.push_back(text);
      }
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// What a user sees of a form: its rendering, the page's HTML of it and every toolbar caption (the
// page draws the bound toolbar's buttons by their captions).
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

// The lines of `text` that show a text of the module not in `language` (or a key in place of its
// text), once the stored texts are taken out.
inline bool IsIdeograph(char32_t c) { return c >= 0x3400 && c <= 0x9FFF; }

// A stored text is taken out where it stands as a value of its own: not where it is only a part of
// a longer Chinese word ("行" of "当前行", "成本" of "標準成本").
inline void TakeOut(std::string& text, const std::string& value) {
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

inline std::vector<std::string> Foreign(std::string text, const std::vector<std::string>& stored,
                                        const std::string& language) {
  for (const auto& s : stored) {
    TakeOut(text, s);
    TakeOut(text, ui::HtmlEscape(s));
  }
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    bool bad = line.find("enum:") != std::string::npos || line.find("Norv.") != std::string::npos;
    for (size_t i = 0; i < line.size() && !bad;) {
      const char32_t c = NextCodePoint(line, i);
      bad = foreign_text::Foreign(c, language);
    }
    if (bad) out.push_back(line);
  }
  return out;
}

// The module started on the demo company by a login in `language`, and a user who confirms each
// filter as it stands and looks at each modal dialog before closing it. A case looks at the windows
// it brings up; Foreign() then holds what they and the boxes shown say outside the language.
class WindowsFixture : public host_test::DemoFolder {
 public:
  void StartIn(const std::string& language, double date) {
    language_ = language;
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire("demo", date, language);
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    db::Connection conn;
    conn.Open(server::ConnectionString(dir_, server::kAccountCatalog));
    stored_ = StoredTexts(conn);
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

  void Look(const ui::Form& form) {
    shown_ += Shown(form);
    ++windows_;
  }
  size_t Windows() const { return windows_; }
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

  // What the windows looked at and the boxes shown say outside the login's language, a line each.
  std::string Foreign() const {
    std::string seen = shown_;
    for (const auto& box : ui::Interactions().MessageBoxes()) {
      seen += box.prompt + "\n" + box.target + "\n";
    }
    std::string out;
    for (const auto& line : language_scan::Foreign(seen, stored_, language_)) out += "  " + line + "\n";
    return out;
  }

 protected:
  suite::StandIns s_;

 private:
  std::string language_;
  std::vector<std::string> stored_;
  std::string shown_;
  size_t windows_ = 0;
};

// A step of a table of windows: what it does, the boxes it brings up and the windows it looks at.
template <class Fixture>
struct Case {
  const char* name;
  void (*run)(Fixture&);
  size_t boxes;
  size_t windows;
};

template <class Fixture>
void PrintTo(const Case<Fixture>& c, std::ostream* os) {
  *os << c.name;
}

// Runs a case in a language: the boxes and windows it should bring up came, and what they show is
// in the language.
template <class Fixture>
void CheckCase(std::type_identity_t<Fixture>& t, const std::string& language, const Case<Fixture>& c) {
  c.run(t);
  EXPECT_EQ(ui::Interactions().MessageBoxes().size(), c.boxes);
  EXPECT_EQ(t.Windows(), c.windows);
  const std::string foreign = t.Foreign();
  EXPECT_TRUE(foreign.empty()) << "not in " << language << ":\n" << foreign;
}

// The test name of a language and a case: "<case>_enUS".
template <class Param>
std::string CaseName(const ::testing::TestParamInfo<Param>& info) {
  std::string language = std::get<0>(info.param);
  language.erase(std::remove(language.begin(), language.end(), '-'), language.end());
  return std::string(std::get<1>(info.param).name) + "_" + language;
}

}  // namespace language_scan
