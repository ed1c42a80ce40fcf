// caportal: the portal a user runs, and the harness of the end-to-end tests. It opens (or creates)
// a database folder, logs in, loads the module library, creates Morvane.clsInterface by ProgID,
// starts it with SetInitParams and reads commands from the terminal or a script.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/com/module_library.h"
#include "platform/com/object.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/store.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"
#include "session.h"

namespace fs = std::filesystem;

namespace {

struct Args {
  std::string db;
  bool init = false;
  std::string user = "demo";
  std::string date = "2026-03-15";
  std::string lang = "zh-CN";
  std::string script;
  std::string module;
};

void Usage() {
  std::cerr << "usage: caportal [--db DIR] [--init] [--user U] [--date YYYY-MM-DD] "
               "[--lang zh-CN|zh-TW|en-US] [--script FILE] [--module LIB]\n";
}

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (k == "--init") a.init = true;
    else if (k == "--db") { if (!value(a.db)) return false; }
    else if (k == "--user") { if (!value(a.user)) return false; }
    else if (k == "--date") { if (!value(a.date)) return false; }
    else if (k == "--lang") { if (!value(a.lang)) return false; }
    else if (k == "--script") { if (!value(a.script)) return false; }
    else if (k == "--module") { if (!value(a.module)) return false; }
    else return false;
  }
  return true;
}

bool ParseDate(const std::string& text, double& serial) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
    return false;
  serial = suite::SerialFromYmd(y, m, d);
  return true;
}

// In interactive mode a box nobody scripted is asked on the terminal before it is shown.
class AskingTexts : public iface::TextService {
 public:
  explicit AskingTexts(std::shared_ptr<iface::TextService> inner) : inner_(std::move(inner)) {}
  std::string Lookup(const std::string& key, long mode,
                     const std::vector<com::Variant>& params) override {
    return inner_->Lookup(key, mode, params);
  }
  long MsgBox(const std::string& prompt, long flags, const std::string& title,
              const std::string& helpFile, long context) override {
    bool queued = false;
    for (const auto& p : ui::Interactions().Pending()) {
      if (p.kind == "msgbox") queued = true;
    }
    if (!queued) {
      auto buttons = ui::MessageBoxButtons(flags);
      std::cout << "\n[" << title << "] " << prompt << "\n";
      static const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
      std::cout << "answer (";
      for (size_t i = 0; i < buttons.size(); ++i) std::cout << (i ? "/" : "") << names[buttons[i]];
      std::cout << "): " << std::flush;
      std::string line;
      int answer = ui::MessageBoxDefault(flags);
      if (std::getline(std::cin, line)) {
        for (int b : buttons) {
          std::string n = names[b];
          if (!line.empty() && line.size() <= n.size() &&
              std::equal(line.begin(), line.end(), n.begin(),
                         [](char x, char y) { return std::tolower(x) == std::tolower(y); }))
            answer = b;
        }
      }
      ui::Interactions().QueueAnswer(answer);
    }
    return inner_->MsgBox(prompt, flags, title, helpFile, context);
  }
  void TranslateForm(ui::Form& form, const std::string& prefix, const std::string& extra) override {
    inner_->TranslateForm(form, prefix, extra);
  }
  void LoadFormTexts(ui::Form*& form, const std::string& prefix, const std::string& key,
                     std::string& text, bool& flag, com::Variant& out) override {
    inner_->LoadFormTexts(form, prefix, key, text, flag, out);
  }
  void SetSystem(const std::string& sys, com::Variant& out) override { inner_->SetSystem(sys, out); }
  std::string LanguageCode() const override { return inner_->LanguageCode(); }

 private:
  std::shared_ptr<iface::TextService> inner_;
};

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!ParseArgs(argc, argv, a)) {
    Usage();
    return 2;
  }
  if (a.db.empty()) a.db = (fs::current_path() / "cadb").string();
  if (a.module.empty()) a.module = MORVANE_MODULE_LIBRARY;
  bool scripted = !a.script.empty();

  double date = 0;
  if (!ParseDate(a.date, date)) {
    std::cerr << "caportal: not a date: " << a.date << "\n";
    return 2;
  }

  try {
    fs::path folder = fs::absolute(a.db);
    if (a.init || !fs::exists(folder / (std::string(server::kAccountCatalog) + ".db"))) {
      server::ServerOptions opt;
      opt.dbDir = MORVANE_DB_DIR;
      opt.replace = true;
      fs::create_directories(folder);
      server::CreateServerFolder(folder, opt);
    }
    // The folder is also the installation's base path: it holds the module's configuration
    // document where the module looks for it; a copy the user changed is kept.
    fs::create_directories(folder / "CBGL" / "config");
    for (const auto& f : fs::directory_iterator(fs::path(MORVANE_RES_DIR) / "config")) {
      fs::copy_file(f.path(), folder / "CBGL" / "config" / f.path().filename(),
                    fs::copy_options::skip_existing);
    }

    suite::WiringOptions w;
    w.folder = folder;
    w.userId = a.user;
    w.date = date;
    w.language = a.lang;
    w.resDir = MORVANE_RES_DIR;
    w.openDatabase = [](const std::string& cs) {
      auto d = std::make_shared<db::SuiteDatabase>();
      d->Open(cs);
      return d;
    };
    auto standIns = suite::Wire(w);
    suite::RegisterStandIns();
    if (!scripted) {
      auto services = iface::Services();
      auto inner = services.textService;
      services.textService = [inner] { return std::make_shared<AskingTexts>(inner()); };
      iface::InstallServices(services);
    }

    // The module library, registered as the suite registers its components.
    std::string registry = (folder / "caportal.registry").string();
    com::RegisterServer(a.module, registry);
    com::SetRegistryFile(registry);
    com::Variant module(com::CreateObject("Morvane.clsInterface"));

    std::ifstream scriptFile;
    if (scripted) {
      scriptFile.open(a.script);
      if (!scriptFile) {
        std::cerr << "caportal: cannot read " << a.script << "\n";
        return 2;
      }
    }

    caportal::SessionOptions so;
    so.interactive = !scripted;
    so.accountConnection = server::ConnectionString(folder);
    caportal::Session session(module, so, std::cout, scripted ? nullptr : &std::cin);

    // Start-up, as the portal does it: login and portal object in a dictionary.
    session.SetStart([&] {
      std::cout << "start-up: user " << a.user << ", date " << a.date << ", language " << a.lang
                << "\n";
      auto params = com::NewDictionary();
      params->Add(com::Variant("login"),
                  com::Variant(std::static_pointer_cast<com::Object>(standIns.login)));
      if (standIns.portal)
        params->Add(com::Variant("gbusiness"),
                    com::Variant(std::static_pointer_cast<com::Object>(standIns.portal)));
      try {
        com::Variant dict(std::static_pointer_cast<com::Object>(params));
        com::CallMethod(module, "SetInitParams", {dict});
      } catch (const com::Error& e) {
        std::cout << "Error " << e.Number() << ": " << e.Description() << "\n";
      }
    });
    if (!scripted) session.EnsureStarted();

    if (scripted) {
      session.Run(scriptFile, true);
      if (session.FailedExpects() > 0)
        std::cout << session.FailedExpects() << " expectation(s) failed\n";
      if (session.Unscripted() > 0)
        std::cout << session.Unscripted() << " box(es) or window(s) nobody scripted\n";
      return session.Failed() ? 1 : 0;
    }
    session.Run(std::cin, false);
    return 0;
  } catch (const com::Error& e) {
    std::cerr << "caportal: Error " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "caportal: " << e.what() << "\n";
    return 1;
  }
}
