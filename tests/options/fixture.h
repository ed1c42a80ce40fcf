// The demo company started as the portal starts it (login on 2026-03-15), the options dialog built
// directly, and helpers to read and change the account database and the dialog's collections.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "support/demo.h"
#include "formservice/caconfig.h"
#include "interfaces/services.h"
#include "interfaces/text.h"
#include "options/frmproperty.h"
#include "platform/com/object.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"

namespace options_test {

// The login's text service, recording every key asked and answering some keys with texts of the
// test's own.
class RecordingTexts : public iface::TextService {
 public:
  explicit RecordingTexts(std::shared_ptr<iface::TextService> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> keys;
  std::map<std::string, std::string> texts;
  std::string Lookup(const std::string& key, long mode, const std::vector<com::Variant>& params) override {
    keys.push_back(key);
    auto found = texts.find(key);
    if (found == texts.end()) return inner_->Lookup(key, mode, params);
    // A text of the test's own takes its one parameter at "{0}".
    std::string text = found->second;
    if (const size_t at = text.find("{0}"); at != std::string::npos && !params.empty())
      text.replace(at, 3, params[0].ToString());
    return text;
  }
  long MsgBox(const std::string& prompt, long flags, const std::string& title, const std::string& helpFile,
              long context) override {
    return inner_->MsgBox(prompt, flags, title, helpFile, context);
  }
  void TranslateForm(ui::Form& form, const std::string& prefix, const std::string& extra) override {
    inner_->TranslateForm(form, prefix, extra);
  }
  void LoadFormTexts(ui::Form*& form, const std::string& prefix, const std::string& key, std::string& text,
                     bool& flag, com::Variant& out) override {
    inner_->LoadFormTexts(form, prefix, key, text, flag, out);
  }
  void SetSystem(const std::string& sys, com::Variant& out) override { inner_->SetSystem(sys, out); }
  std::string LanguageCode() const override { return inner_->LanguageCode(); }

 private:
  std::shared_ptr<iface::TextService> inner_;
};

class OptionsFixture : public host_test::DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    services_ = iface::Services();
    stand_ = Wire();
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", stand_.login->BasePath()));
    Start(stand_);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ui::Interactions().Reset();
    form_ = std::make_shared<ca::frmProperty>();
  }

  void TearDown() override {
    if (form_ && form_->Loaded()) form_->Unload();
    form_.reset();
    iface::InstallServices(services_);
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  // The text service recording keys, in place of the login's.
  std::shared_ptr<RecordingTexts> RecordTexts() {
    auto texts = std::make_shared<RecordingTexts>(ca::G().gTextService);
    ca::G().gTextService = texts;
    return texts;
  }

  ca::frmProperty& F() { return *form_; }

  // Shows the dialog as it stands, without its loading: for the tests of single handlers and
  // states that set the controls themselves.
  void ShowWithoutLoading() {
    auto load = std::move(form_->OnLoad);
    form_->OnLoad = nullptr;
    form_->Show();
    form_->OnLoad = std::move(load);
  }

  // A collection of (key, name) items, in order.
  static iface::KeyedCollectionPtr Items(const std::vector<std::pair<std::string, std::string>>& items) {
    auto c = iface::Make(iface::Services().keyedCollection, "KeyedCollection");
    for (const auto& [key, name] : items) c->Add(key, name, key, com::Variant());
    return c;
  }
  static std::vector<std::string> ListItems(const ui::ListControl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }

  // The option row's value by code, "(none)" when missing.
  std::string Option(const std::string& id) {
    return Value("select cValue from accinformation where cSysID = 'CA' and cID = '" + id + "'");
  }
  // The production cost centres' codes of the method grid, in grid order, with their marks.
  std::vector<std::string> GridMarks() {
    auto& g = F().sgdMethod;
    std::vector<std::string> out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
      out.push_back(g.TextMatrix(r, 0) + ":" + g.TextMatrix(r, 2) + "/" + g.TextMatrix(r, 3));
    return out;
  }
  // Makes the period after the first one current with a finished calculation before it, so that
  // the current costing period is no longer the first calculation.
  void LeaveFirstCalculation() {
    Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
    Exec("insert into pl_CO_CalOption (iPeriod, bCalOk) values (1, 1)");
  }

  suite::StandIns stand_;
  iface::SuiteServices services_;
  std::shared_ptr<ca::frmProperty> form_;
};

}  // namespace options_test
