// The portal in a browser: the session's forms served as HTML on the loopback address, every
// gesture of the page run as the script command it stands for, and every question the module asks
// (message boxes, modal dialogs, the suite's windows) shown over the page and answered by the
// person instead of a script's queue.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "session.h"

namespace caportal {

struct WebOptions {
  int port = 0;  // 0: any free port
  std::string banner;  // who is logged in, shown in the page's head
  // The caption the menu shows beside each menu code, in the login's language (a code without one
  // shows alone).
  std::map<std::string, std::string> menuCaptions;
  // The session's login as the options of a script's first line ("--user demo --date 2026-01-31
  // --lang zh-CN"): the session's script replays on the same login.
  std::string login;
  // The text of a key in the login's language (the key itself when it has none).
  std::function<std::string(const std::string&)> text;
};

// What print, preview and export wrote, in order.
struct OutputFile {
  std::string kind;   // what wrote it: "print", "preview", "export"
  std::string title;  // the job's title, when it has one
  std::filesystem::path file;
  std::string type;  // its media type, by its extension
};
std::vector<OutputFile> OutputFiles();

// The stream a web session's Session writes its transcript to: the terminal, and the page's output
// panel.
std::ostream& WebTranscript();

// Serves the session on 127.0.0.1 until the page quits (or the input of the terminal ends): prints
// the address with its session token, starts the module, then runs the commands the page sends.
// Returns the program's exit code.
int RunWeb(Session& session, const WebOptions& options);

// The two above as caportal finds them in the library that serves the page (loaded only for --web,
// so that other sessions do not load the HTTP and TLS libraries): false with `why` set when the
// library cannot be loaded.
struct WebEntries {
  std::ostream* (*transcript)() = nullptr;
  int (*run)(Session* session, const WebOptions* options) = nullptr;
};
bool LoadWebEntries(const std::string& library, WebEntries& entries, std::string& why);

}  // namespace caportal
