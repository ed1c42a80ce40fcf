// caportal: the portal a user runs, and the harness of the end-to-end tests. It opens (or creates)
// a company folder, logs in, loads the module library, creates Morvane.clsInterface by ProgID,
// starts it with SetInitParams and reads commands from the terminal or a script.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interfaces/services.h"
#include "platform/com/ascii.h"
#include "platform/com/calendar.h"
#include "platform/com/error.h"
#include "platform/com/module_library.h"
#include "platform/com/object.h"
#include "platform/com/process.h"
#include "platform/com/utf8.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/lockrows.h"
#include "platform/suite/login.h"
#include "platform/suite/portal.h"
#include "platform/suite/store.h"
#include "platform/suite/suite.h"
#include "platform/suite/text.h"
#include "platform/ui/html.h"
#include "platform/ui/interactions.h"
#include "session.h"
#include "web.h"

namespace fs = std::filesystem;

namespace {

struct Args {
  std::string db;
  bool init = false;
  bool replace = false;
  bool help = false;
  std::string user = "demo";
  std::string date = "2026-03-15";
  std::string lang = "zh-CN";
  std::string script;
  std::string module;
  bool web = false;
  int port = 0;
  bool locks = false;    // lists the company's lock rows
  std::optional<std::string> freeLock;  // frees this lock row (given, even as "", it is the command)
  // The login options the command line gave: a script's "#!" line does not override them.
  std::set<std::string> given;
};

const char* kUsage =
    "usage: caportal --db DIR [--init [--replace]] [--user U] [--date YYYY-MM-DD] [--lang LANG]\n"
    "                [--script FILE | --web [--port N]] [--module LIB]\n"
    "       caportal --db DIR --locks | --free-lock ID\n";

// The languages with texts in res/: "texts.<language>.tsv".
std::vector<std::string> Languages() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(MORVANE_RES_DIR, ec)) {
    std::string name = f.path().filename().string();
    if (name.rfind("texts.", 0) == 0 && f.path().extension() == ".tsv")
      out.push_back(name.substr(6, name.size() - 6 - 4));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string s;
  for (const auto& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

void Help() {
  std::cout << kUsage << R"(
Opens the company in the folder DIR, logs in and starts the standard-cost module; then runs the
commands of FILE (--script) and prints a transcript, or reads commands from the terminal.

  --db DIR       the company folder (databases, configuration, output files); required
  --init         creates the demo company in DIR first; refused when DIR holds a company
  --replace      with --init: moves the company in DIR aside to DIR.backup-YYYYMMDD-HHMMSS first
  --user U       the login user (demo)
  --date D       the login date, YYYY-MM-DD (2026-03-15)
  --lang L       the language: )"
            << Joined(Languages()) << R"( (zh-CN)
  --script FILE  runs FILE (any readable file; - reads the script from the input); exit 1
                 when anything in it failed. A first line "#! --date 2026-01-31" gives the
                 login (--user, --date, --lang) where the command line does not; each later
                 line of that form ends the login and logs in again on the company with the
                 command line's login options and its own
  --web          serves the portal to a browser on 127.0.0.1 (the address and its session
                 token are printed at start); the page quits it
  --port N       with --web: the port (any free one)
  --module LIB   the module library (the one built with caportal)
  --locks        lists the company's lock rows: each function or record held, by whom, on which
                 computer, by which process (running or ended on this computer, another computer's,
                 or none named) and since when; nothing else runs
  --free-lock ID shows the lock row ID (as --locks names it) and frees it: for a row that refuses
                 for good because its process ran on another computer or is not named. A row held
                 by a process of this computer that still runs is refused: that session gives it
                 back when it closes the function or quits
  --help         this text

Exit: 0 done; 1 the script failed, or the folder was refused; 2 a wrong command line.

Commands:
)" << caportal::CommandHelp();
}

// Empty when the arguments are usable; otherwise what is wrong with them.
std::string ParseArgs(int argc, char** argv, Args& a, bool& usage) {
  usage = true;
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    bool ok = true;
    if (k == "--init") a.init = true;
    else if (k == "--replace") a.replace = true;
    else if (k == "--help" || k == "-h") a.help = true;
    else if (k == "--db") ok = value(a.db);
    else if (k == "--user" || k == "--date" || k == "--lang") {
      ok = value(k == "--user" ? a.user : k == "--date" ? a.date : a.lang);
      a.given.insert(k);
    }
    else if (k == "--script") ok = value(a.script);
    else if (k == "--module") ok = value(a.module);
    else if (k == "--web") a.web = true;
    else if (k == "--locks") a.locks = true;
    else if (k == "--free-lock") ok = value(a.freeLock.emplace());
    else if (k == "--port") {
      std::string port;
      ok = value(port);
      if (ok && (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
                 std::stoi(port) > 65535))
        return "--port needs a number from 0 to 65535";
      if (ok) a.port = std::stoi(port);
    }
    else return "unknown option " + k;
    if (!ok) return k + " needs a value";
  }
  if (a.help) return "";
  if (a.db.empty()) return "no company folder: give --db DIR (a new one with --db DIR --init)";
  if (a.replace && !a.init) return "--replace goes with --init";
  if (a.web && !a.script.empty()) return "--web and --script exclude each other";
  if (a.port != 0 && !a.web) return "--port goes with --web";
  if ((a.locks || a.freeLock) && (a.init || a.web || !a.script.empty() || (a.locks && a.freeLock)))
    return "--locks and --free-lock go alone with --db";
  usage = false;
  auto languages = Languages();
  if (std::find(languages.begin(), languages.end(), a.lang) == languages.end())
    return "unknown language " + a.lang + " (known: " + Joined(languages) + ")";
  // Any file the portal may read is a script (a pipe, /dev/null, a terminal); "-" is the input.
  // It is read once, by main: a pipe read here would have nothing left for the run.
  if (!a.script.empty() && a.script != "-") {
    std::error_code ec;
    if (fs::is_directory(a.script, ec)) return "no script file " + a.script + " (that is a folder)";
    if (!fs::exists(a.script, ec)) return "no script file " + a.script;
    if (::access(a.script.c_str(), R_OK) != 0)
      return "cannot read the script " + a.script + ": " + std::strerror(errno);
  }
  return "";
}

// A day of the calendar, written YYYY-MM-DD, in the years a login date may take.
bool ParseDate(const std::string& text, double& serial) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)),
      d = std::stoi(text.substr(8, 2));
  if (y < 1753 || m < 1 || m > 12 || d < 1) return false;
  long long days = com::DaysFromCivil(y, m, d);
  int yy = 0, mm = 0, dd = 0;
  com::CivilFromDays(days, yy, mm, dd);
  if (yy != y || mm != m || dd != d) return false;  // 2026-02-30 is no day
  serial = suite::SerialFromYmd(y, m, d);
  return true;
}

// A script's logins. The first line "#! OPTIONS" gives the script's login where the command line
// gives none; each later line "#! OPTIONS" ends the login before it and logs in again on the same
// company, as a user who logs out and in on another day: the command line's login options, its
// own over them. Each later login runs as a portal of its own, so that nothing of the module's
// state passes from one login to the next.
struct Login {
  size_t line = 0;      // where it starts (0-based): its "#!" line, or the script's first line
  std::string options;  // what follows "#!"
  std::string user, date, lang;  // as the line gives them; empty where it gives none
};

bool IsLoginLine(const std::string& line, bool first) {
  return line.rfind(first ? "#!" : "#! ", 0) == 0;
}

std::vector<Login> Logins(const std::vector<std::string>& lines) {
  std::vector<Login> out{Login{}};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsLoginLine(lines[i], i == 0)) continue;
    if (i > 0) out.push_back(Login{});
    out.back().line = i;
    out.back().options = com::TrimSpace(lines[i].substr(2));
  }
  return out;
}

// Empty when the line gives login options only; otherwise what is wrong with it.
std::string ReadLoginOptions(Login& login) {
  const auto words = caportal::Words(login.options);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& k = words[i];
    std::string* into = k == "--user" ? &login.user : k == "--date" ? &login.date : k == "--lang" ? &login.lang : nullptr;
    if (!into) return "a login line takes --user, --date and --lang only, not " + k;
    if (i + 1 >= words.size()) return k + " needs a value";
    *into = words[++i];
  }
  return "";
}

// The arguments a login runs with: the first login's line fills what the command line left to
// the defaults; a later login's line wins over the command line.
Args LoginArgs(const Args& a, const Login& login, bool first) {
  Args out = a;
  auto take = [&](const char* option, const std::string& value, std::string& into) {
    if (!value.empty() && (!first || !a.given.count(option))) into = value;
  };
  take("--user", login.user, out.user);
  take("--date", login.date, out.date);
  take("--lang", login.lang, out.lang);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Runs each login of the script as a portal of its own on the company, one after the other; the
// first one that fails ends the run with its exit code. Each portal reads its own lines, the
// others' blanked, so that line numbers are those of the script; a later login's line is printed
// in the transcript where it stands.
int RunLogins(const Args& a, const std::vector<std::string>& lines, const std::vector<Login>& logins,
              const fs::path& folder) {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) {
    std::cerr << "caportal: cannot find its own program to log in again: " << std::strerror(errno) << "\n";
    return 1;
  }
  self.resize(static_cast<size_t>(n));
  // A login that ends early must not end this run with it.
  std::signal(SIGPIPE, SIG_IGN);
  for (size_t i = 0; i < logins.size(); ++i) {
    const size_t from = logins[i].line, to = i + 1 < logins.size() ? logins[i + 1].line : lines.size();
    std::string text;
    for (size_t l = 0; l < lines.size(); ++l)
      text += (l >= from && l < to && !(i > 0 && l == from) ? lines[l] : std::string()) + "\n";
    const Args run = LoginArgs(a, logins[i], i == 0);
    std::vector<std::string> args{self, "--db", folder.string()};
    if (i == 0 && a.init) args.push_back("--init");
    if (i == 0 && a.replace) args.push_back("--replace");
    for (const auto& [k, v] : {std::pair<const char*, std::string>{"--user", run.user}, {"--date", run.date},
                               {"--lang", run.lang}}) {
      args.push_back(k);
      args.push_back(v);
    }
    if (!a.module.empty()) {
      args.push_back("--module");
      args.push_back(a.module);
    }
    args.push_back("--script");
    args.push_back("-");
    if (i > 0) std::cout << lines[from] << "\n";
    std::cout.flush();
    std::cerr.flush();
    int input[2];
    if (::pipe(input) != 0) {
      std::cerr << "caportal: cannot start the login of line " << from + 1 << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    const pid_t runner = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
      // A login ends with the run that started it: killed with it, it would go on writing in the
      // company for a user who no longer sees it. A runner that ended before the request took
      // effect is seen by its id no longer being the parent's.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != runner) _exit(1);
      ::dup2(input[0], 0);
      ::close(input[0]);
      ::close(input[1]);
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(self.c_str(), argv.data());
      _exit(127);
    }
    ::close(input[0]);
    bool written = child > 0;
    for (size_t at = 0; written && at < text.size();) {
      const ssize_t w = ::write(input[1], text.data() + at, text.size() - at);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) written = false;
      else at += static_cast<size_t>(w);
    }
    ::close(input[1]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
      std::cerr << "caportal: cannot start the login of line " << from + 1 << "\n";
      return 1;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (code != 0) return code;
  }
  return 0;
}

// The module's scratch files are made in the current folder: each run works in a folder of its
// own, removed at exit, and folders of runs that were killed are removed at the next start.
fs::path* gScratchFolder = nullptr;

void EnterScratchFolder() {
  fs::path base = fs::temp_directory_path() / ("caportal-" + std::to_string(::getuid()));
  fs::create_directories(base);
  const int self = static_cast<int>(::getpid());
  for (const auto& entry : fs::directory_iterator(base)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    int pid = std::atoi(name.c_str());
    if (pid == self || com::ProcessEnded(pid)) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
  gScratchFolder = new fs::path(base / std::to_string(self));
  fs::create_directory(*gScratchFolder);
  fs::current_path(*gScratchFolder);
  // Registered before the module is loaded, so that it runs after the module's own clean-up.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(*gScratchFolder, ignored);
  });
}

// The menu codes the loaded module dispatches, when it tells them.
std::vector<std::string> ModuleMenuCodes(const std::string& library) {
  std::vector<std::string> codes;
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return codes;
  using Entry = const char* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "morvane_menu_codes"));
  if (entry) {
    std::istringstream lines(entry());
    for (std::string code; std::getline(lines, code);)
      if (!code.empty()) codes.push_back(code);
  }
  ::dlclose(handle);
  return codes;
}

// A question the loaded module answers about its last start-up by the entry `symbol`: whether it
// completed (its SetInitParams answers false in every case), whether it stopped on a company held
// by another process; empty when the module does not tell.
std::function<bool()> ModuleStartUpProbe(const std::string& library, const char* symbol) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return {};
  using Entry = int (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, symbol));
  ::dlclose(handle);  // the module stays loaded: the portal holds its object
  if (!entry) return {};
  return [entry] { return entry() != 0; };
}

// What the loaded module tells of an ended session's functions: each function of a lock code by its
// code and caption, and what is true of a session's functions now. Empty where the module does not
// tell.
struct EndedSessionWords {
  std::function<std::string(const std::string& code)> functionOf;
  std::function<std::string(const std::string& codes, int period)> truth;
};

// The module's scratch print database's file, made if not yet (morvane_scratch_database); empty when
// the module does not tell.
std::function<std::string()> ModuleScratchFile(const std::string& library) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return {};
  using Entry = const char* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "morvane_scratch_database"));
  ::dlclose(handle);  // the module stays loaded: the portal holds its object
  if (!entry) return {};
  return [entry] { return std::string(entry()); };
}

EndedSessionWords ModuleEndedSessionWords(const std::string& library) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return {};
  using FunctionOf = const char* (*)(const char*);
  using Truth = const char* (*)(const char*, int);
  auto functionOf = reinterpret_cast<FunctionOf>(::dlsym(handle, "morvane_function_of_lock"));
  auto truth = reinterpret_cast<Truth>(::dlsym(handle, "morvane_ended_session"));
  ::dlclose(handle);  // the module stays loaded: the portal holds its object
  EndedSessionWords words;
  if (functionOf) words.functionOf = [functionOf](const std::string& code) { return std::string(functionOf(code.c_str())); };
  if (truth)
    words.truth = [truth](const std::string& codes, int period) { return std::string(truth(codes.c_str(), period)); };
  return words;
}

// A function's caption in the login's language; "" when the texts have none.
std::string MenuCaption(const std::shared_ptr<iface::TextService>& texts, const std::string& code) {
  const std::string key = suite::MenuCaptionKey(code);
  const std::string caption = texts ? texts->Lookup(key) : key;
  return caption == key ? "" : caption;
}

// Tells the user, once, what each of their sessions that ended without quitting held, and what is
// true of each function now, as the started module reads it from the company. A system database
// that cannot be read now keeps them for the next start.
void TellEndedSessions(suite::Login& login, const std::shared_ptr<iface::TextService>& texts,
                       const EndedSessionWords& words) {
  auto text = [&](const std::string& key) { return texts ? texts->Lookup(key) : key; };
  std::vector<suite::EndedTask> ended;
  com::Try([&] { ended = login.TakeEndedTasks(); });
  // One notice per ended session (its computer and the run of its process), its functions in the
  // order taken.
  struct Session {
    std::string computer;
    int processId;
    std::string processTag;
    int period;
    std::string codes;  // one a line
    std::vector<std::string> functions;
  };
  std::vector<Session> sessions;
  for (const auto& t : ended) {
    auto it = std::find_if(sessions.begin(), sessions.end(), [&](const Session& s) {
      return s.computer == t.computer && s.processId == t.processId && s.processTag == t.processTag;
    });
    if (it == sessions.end()) it = sessions.insert(sessions.end(), {t.computer, t.processId, t.processTag, t.period, "", {}});
    it->codes += t.code + "\n";
    const std::string named = words.functionOf ? words.functionOf(t.code) : t.code;
    if (std::find(it->functions.begin(), it->functions.end(), named) == it->functions.end()) it->functions.push_back(named);
  }
  for (const Session& s : sessions) {
    std::string list;
    for (const auto& f : s.functions) list += (list.empty() ? "" : text("Norv.portal.ended.separator")) + f;
    const std::string truth = words.truth ? words.truth(s.codes, s.period) : text("Norv.portal.ended.lost");
    const std::string said =
        suite::FillParameters(text("Norv.portal.ended"), {s.computer, std::to_string(s.processId), list, truth});
    ui::Interactions().Record({"notice", login.UserId(), "", 0, com::Variant(said), true, ""});
  }
}

}  // namespace

namespace caportal {

bool LoadWebEntries(const std::string& library, WebEntries& entries, std::string& why) {
  // Kept loaded for the rest of the run: the session writes to its transcript until the end.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) {
    entries.transcript = reinterpret_cast<std::ostream* (*)()>(::dlsym(handle, "caportal_web_transcript"));
    entries.run = reinterpret_cast<int (*)(Session*, const WebOptions*)>(::dlsym(handle, "caportal_run_web"));
    if (entries.transcript && entries.run) return true;
  }
  const char* error = ::dlerror();
  why = library + ": " + (error ? error : "not a library of the portal in a browser");
  return false;
}

}  // namespace caportal

namespace {

// What to do about a folder that was refused.
std::string Refused(const server::FolderError& e, const fs::path& folder) {
  const std::string dir = folder.string();
  switch (e.reason()) {
    case server::FolderError::kHoldsCompany:
      return std::string(e.what()) + ".\nOpen it without --init, or add --replace to start afresh (the " +
             "company there is then kept as " + dir + ".backup-YYYYMMDD-HHMMSS).";
    case server::FolderError::kNotEmpty:
      return std::string(e.what()) + ".\nChoose a new or an empty folder for a company.";
    case server::FolderError::kInUse:
      return std::string(e.what()) + ".\nEnd the other session first.";
    case server::FolderError::kNoCompany:
      return std::string(e.what()) + ".\nCreate one with: caportal --db " + dir + " --init";
    case server::FolderError::kDamaged:
      return "cannot open the company in " + dir + ": " + e.what();
    case server::FolderError::kBadPath:
      return "cannot use " + com::utf8::Shown(dir) + " as a company folder: " + e.what() +
             ".\nChoose a folder whose path is UTF-8 text without ';'.";
    case server::FolderError::kReadOnly:
      return "cannot open the company in " + dir + ": " + e.what() +
             ".\nA session writes in the company: give this user write access to the folder and its "
             "databases, or copy the company to a folder of its own.";
  }
  return e.what();
}

// --locks lists the company's lock rows; --free-lock shows one and frees it. Exit 0 done, 1 refused.
int LockRowsCommand(const Args& a, const fs::path& folder) {
  try {
    server::FolderUse use(folder);
    if (a.locks) {
      const auto rows = suite::LockRows(folder);
      std::cout << "Lock rows of the company in " << folder.string() << ": " << rows.size() << "\n";
      if (!rows.empty()) std::cout << suite::LockRowHead() << "\n";
      for (const auto& row : rows) std::cout << suite::LockRowLine(row) << "\n";
      return 0;
    }
    const suite::LockRow row = suite::FreeLockRow(folder, *a.freeLock);
    std::cout << suite::LockRowHead() << "\n" << suite::LockRowLine(row) << "\nfreed: " << row.id << "\n";
    return 0;
  } catch (const server::FolderError& e) {
    std::cerr << "caportal: " << Refused(e, folder) << "\n";
  } catch (const com::Error& e) {
    std::cerr << "caportal: " << e.Description() << "\n";
  }
  return 1;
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
  // The portal runs as it was started, once: starting itself again with huge pages for all its
  // memory cost a start-up twice its own and paid in no run the performance page measures.
  db::KeepFreedResultMemory();
  // SQLite counts every block it allocates and frees under a process-wide lock, for statistics the
  // portal never reads: a start-up makes some hundred thousand of them, parsing the company's schema.
  // Set before the first connection, which starts the engine.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  Args a;
  bool usage = false;
  std::string wrong = ParseArgs(argc, argv, a, usage);
  if (!wrong.empty()) {
    std::cerr << "caportal: " << wrong << "\n";
    if (usage) std::cerr << kUsage << "(caportal --help explains)\n";
    return 2;
  }
  if (a.help) {
    Help();
    return 0;
  }
  if (a.module.empty()) a.module = MORVANE_MODULE_LIBRARY;
  const bool scripted = !a.script.empty();
  // Paths are taken before the run moves to its scratch folder.
  fs::path folder = fs::absolute(a.db).lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  a.module = fs::absolute(a.module).string();
  // The script is read whole before anything runs: its login lines decide how the run logs in.
  std::string scriptText;
  if (scripted) {
    std::ifstream file;
    if (a.script != "-") {
      file.open(a.script, std::ios::binary);
      if (!file) {
        std::cerr << "caportal: cannot read the script " << a.script << ": " << std::strerror(errno) << "\n";
        return 2;
      }
    }
    std::istream& in = a.script == "-" ? std::cin : file;
    scriptText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto lines = Lines(scriptText);
    auto logins = Logins(lines);
    for (size_t i = 0; i < logins.size(); ++i) {
      std::string wrong = ReadLoginOptions(logins[i]);
      const Args run = LoginArgs(a, logins[i], i == 0);
      double day = 0;
      const auto languages = Languages();
      // A wrong date is blamed on where it came from: the login line, or the command line (which
      // the first login's line does not override). The command line's language was checked with it.
      bool fromLine = true;
      if (wrong.empty() && std::find(languages.begin(), languages.end(), run.lang) == languages.end())
        wrong = "unknown language " + run.lang + " (known: " + Joined(languages) + ")";
      if (wrong.empty() && !ParseDate(run.date, day)) {
        wrong = "--date " + run.date + " is not a day of the calendar (YYYY-MM-DD, years 1753 to 9999)";
        fromLine = !logins[i].date.empty() && (i > 0 || !a.given.count("--date"));
      }
      if (!wrong.empty()) {
        if (fromLine)
          std::cerr << "caportal: line " << logins[i].line + 1 << " of the script, \"#! " << logins[i].options
                    << "\": " << wrong << "\n";
        else
          std::cerr << "caportal: the command line, for the login of line " << logins[i].line + 1
                    << " of the script: " << wrong << "\n";
        return 2;
      }
    }
    if (logins.size() > 1) return RunLogins(a, lines, logins, folder);
    a = LoginArgs(a, logins[0], true);
  }
  double date = 0;
  if (!ParseDate(a.date, date)) {
    std::cerr << "caportal: --date " << a.date
              << " is not a day of the calendar (YYYY-MM-DD, years 1753 to 9999)\n";
    return 2;
  }
  if (a.locks || a.freeLock) return LockRowsCommand(a, folder);
  caportal::WebEntries web;
  if (a.web) {
    std::string why;
    if (!caportal::LoadWebEntries(MORVANE_WEB_LIBRARY, web, why)) {
      std::cerr << "caportal: cannot serve the portal to a browser: " << why << "\n";
      return 1;
    }
  }

  try {
    std::unique_ptr<server::FolderUse> use;
    try {
      if (a.init) {
        server::ServerOptions opt;
        opt.dbDir = MORVANE_DB_DIR;
        opt.replace = a.replace;
        fs::path backup = server::CreateServerFolder(folder, opt);
        if (!backup.empty())
          std::cerr << "caportal: the company that was in " << folder.string() << " is now in "
                    << backup.string() << "\n";
      }
      use = std::make_unique<server::FolderUse>(folder);
    } catch (const server::FolderError& e) {
      std::cerr << "caportal: " << Refused(e, folder) << "\n";
      return 1;
    }
    const fs::path launchFolder = fs::current_path();
    EnterScratchFolder();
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
    // However the session ends (quit, the end of its input, the page quit, an error), the function
    // locks its login still holds are given back: the next start takes only those of a session
    // whose process ended for an ended session's.
    struct GiveBack {
      std::shared_ptr<suite::Login> login;
      ~GiveBack() {
        com::Try([&] {
          if (login) login->ReleaseAll();
        });
      }
    } giveBack{standIns.login};
    suite::RegisterStandIns();
    if (!scripted && !a.web) {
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

    std::istringstream script(scriptText);

    caportal::SessionOptions so;
    so.interactive = !scripted;
    so.accountConnection = server::ConnectionString(folder);
    so.menuCodes = ModuleMenuCodes(a.module);
    so.startUpComplete = ModuleStartUpProbe(a.module, "morvane_startup_complete");
    so.startUpHeld = ModuleStartUpProbe(a.module, "morvane_startup_held");
    so.scratchFile = ModuleScratchFile(a.module);
    so.launchFolder = launchFolder.string();
    const EndedSessionWords endedWords = ModuleEndedSessionWords(a.module);
    if (auto portal = standIns.portal)
      so.setArea = [portal](long width, long height) { portal->SetClientSize(width, height); };
    caportal::Session session(module, so, a.web ? *web.transcript() : std::cout,
                              scripted || a.web ? nullptr : &std::cin);

    // The page speaks the login's language from its first line; a script's transcript keeps the
    // line that scripts expect.
    auto texts = iface::Services().textService();
    auto said = [&](const char* key, const std::string& english, const std::vector<std::string>& values) {
      return a.web && texts ? suite::FillParameters(texts->Lookup(key), values) : suite::FillParameters(english, values);
    };
    // Start-up, as the portal does it: login and portal object in a dictionary.
    session.SetStart(
        said("Norv.portal.startup", "start-up: user {0}, date {1}, language {2}", {a.user, a.date, a.lang}), [&] {
          auto params = com::NewDictionary();
          params->Add(com::Variant("login"),
                      com::Variant(std::static_pointer_cast<com::Object>(standIns.login)));
          if (standIns.portal)
            params->Add(com::Variant("gbusiness"),
                        com::Variant(std::static_pointer_cast<com::Object>(standIns.portal)));
          com::Variant dict(std::static_pointer_cast<com::Object>(params));
          com::CallMethod(module, "SetInitParams", {dict});
          // Told once the module has started, which reads what is true of them; a start-up that
          // stopped keeps them for the one that completes.
          if (!so.startUpComplete || so.startUpComplete()) TellEndedSessions(*standIns.login, texts, endedWords);
        },
        [&](const std::string& reason, bool again) {
          if (again)
            return said("Norv.portal.startup.held", "start-up stopped: {0} (the next function opened starts it again)",
                        {reason});
          return said("Norv.portal.startup.refused", "start-up refused: {0} (no function can be opened in this session)",
                      {reason});
        });

    if (a.web) {
      // The page's server holds a descriptor for each connection it waits on: it may hold as many
      // as the system lets the process open.
      rlimit files{};
      if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
      }
      caportal::WebOptions wo;
      wo.port = a.port;
      wo.banner = said("Norv.portal.web.banner", "User {0}, date {1}, {2}", {a.user, a.date, folder.string()});
      wo.login = "--user " + ui::CommandWord(a.user) + " --date " + a.date + " --lang " + a.lang;
      // The menu shows each function's caption from the texts of the login's language.
      for (const auto& code : so.menuCodes)
        if (const std::string caption = MenuCaption(texts, code); !caption.empty()) wo.menuCaptions[code] = caption;
      if (texts) wo.text = [texts](const std::string& key) { return texts->Lookup(key); };
      return web.run(&session, &wo);
    }
    if (!scripted) {
      std::cout << "The module on " << folder.string() << "; help lists the commands.\n";
      session.EnsureStarted();
      if (session.Fatal()) return 1;
      session.Run(std::cin, false);
      return session.Fatal() ? 1 : 0;
    }
    session.Run(script, true);
    if (session.FailedExpects() > 0)
      std::cout << session.FailedExpects() << " expectation(s) failed\n";
    if (session.Unscripted() > 0)
      std::cout << session.Unscripted() << " box(es) or window(s) nobody scripted\n";
    if (session.Errors() > 0)
      std::cout << session.Errors() << " error(s) that no expect error accepted\n";
    if (session.Unused() > 0)
      std::cout << session.Unused() << " queued answer(s) never used\n";
    return session.Failed() ? 1 : 0;
  } catch (const com::Error& e) {
    std::cerr << "caportal: Error " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "caportal: " << e.what() << "\n";
    return 1;
  }
}
