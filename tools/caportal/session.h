// The portal's command interpreter: one command a line, a transcript of what happened.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <memory>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class Form;
}

namespace db {
class Recordset;
}

namespace caportal {

struct SessionOptions {
  bool interactive = false;  // boxes nobody scripted are asked on the terminal
  std::string accountConnection;  // for `sql`
  // The menu codes the module dispatches (upper case); empty when the module does not tell.
  std::vector<std::string> menuCodes;
  // The folder the portal was started in: a file a script picks to open is found there.
  std::string launchFolder;
  // Whether the module's start-up completed (asked once it ran); empty when the module does not
  // tell, and then a start-up that raised nothing counts as complete.
  std::function<bool()> startUpComplete;
  // Whether a start-up that did not complete stopped on a company another process held (asked
  // then); such a start-up runs again when a function is next opened. Empty: never.
  std::function<bool()> startUpHeld;
  // The module's scratch print database, made if its start-up left it to be made at its first use:
  // its file, "" when there is none; empty when the module does not tell.
  std::function<std::string()> scratchFile;
  // Gives the portal's client area (twips) to the forms it hosts; unset without a portal.
  std::function<void(long, long)> setArea;
};

class Session {
 public:
  Session(com::Variant module, SessionOptions options, std::ostream& out, std::istream* in);

  // Runs every command of the stream (a script, or the terminal in interactive mode), then starts
  // the module if nothing did, closes what the input left open and reports what was never used.
  // With `echo` each command (as "> command") and each comment is printed before it runs.
  void Run(std::istream& commands, bool echo);
  // Runs one command line; false when the run ends (`quit`, or an error after which nothing can
  // go on).
  bool Execute(const std::string& line);
  // Runs one command inside another that is still running (on a modal form that command showed,
  // or answering a question it asked): its output and errors belong to the running command.
  // Null `form`: the command runs as a line of its own would.
  void ExecuteInside(ui::Form* form, const std::string& line);
  // The form commands act on (the last visible one); null when no form is open.
  ui::Form* FrontForm();
  // Closes every open form as its close box does, the front one first, so that each asks what its
  // close asks (a typed row: store it, drop it, or stay); then the hidden ones are unloaded. False
  // when a form stayed open: the session goes on, with the forms not yet closed.
  bool CloseForms();
  const std::vector<std::string>& MenuCodes() const { return options_.menuCodes; }

  // Start-up of the module: the line announcing it, the call, and the line told when the module
  // refused to start, made of its reason and whether it starts again at the next function opened
  // (the company was held) (the host words both lines: the page's session in the login's
  // language, a script's transcript as scripts expect). It runs before the first command that
  // needs it (`start`, or any command but the ones that only queue answers or read the database),
  // or at the end of the input. An error it raises ends the run.
  void SetStart(std::string banner, std::function<void()> start,
                std::function<std::string(const std::string& reason, bool again)> refusedLine) {
    banner_ = std::move(banner);
    start_ = std::move(start);
    refusedLine_ = std::move(refusedLine);
  }
  void EnsureStarted();

  // The run failed: an `expect` did not match, a box or window appeared that nobody scripted, an
  // error was printed that no `expect error` accepted, a queued answer was never used, or the
  // run ended early.
  bool Failed() const {
    return failedExpects_ > 0 || unscripted_ > 0 || errors_ > 0 || unused_ > 0 || fatal_;
  }
  bool Fatal() const { return fatal_; }
  // The module refused to start (its message was shown): no function is opened, and commands
  // that only read or queue answers still run; a start-up that stopped on a company another process
  // held runs again at the next function opened.
  bool Refused() const { return refused_; }
  int FailedExpects() const { return failedExpects_; }
  int Unscripted() const { return unscripted_; }
  int Errors() const { return errors_; }
  int Unused() const { return unused_; }

 private:
  friend struct CommandSteps;

  // What a script queued for a later question, to name its line when it is never used.
  struct Queued {
    std::string kind, target, text;
    int line = 0;
    com::Variant value;  // what was queued: tells apart answers of one kind and target
  };

  void Print(const std::string& text);
  // Prints an error line of the current command; it counts unless `expect error` accepts it.
  void Error(const std::string& text);
  void ReportInteractions();
  void ReportUnused();
  void Expect(const std::string& want);
  void ExpectError(const std::string& want);
  void Queue(const std::string& kind, const std::string& target, const std::string& text,
             const com::Variant& value = com::Variant());
  void Menu(const std::string& code);
  // Error unless the module started: "no function is opened" for `what`, with the refusal's reason.
  bool Openable(const std::string& what);
  void Sql(const std::string& statement);
  void Scratch(const std::string& statement);
  void PrintRows(const std::shared_ptr<db::Recordset>& rs);
  void OpenBlock(const std::string& line, const std::vector<std::string>& w);
  // Queues the answer of a reference (`refer`) or another window (`pick KIND`) named by word `at`.
  void AnswerWindow(const std::string& kind, size_t at, const std::string& line, const std::vector<std::string>& w);
  ui::Form* FindForm(const std::string& name);
  ui::Form& CurrentForm(const std::string& name = "");
  void Modal(const std::string& formName, const std::vector<std::string>& body);
  void RunOn(ui::Form& form, const std::string& line);

  std::string banner_;
  std::function<std::string(const std::string&, bool)> refusedLine_;
  std::function<void()> start_;
  bool started_ = false;
  com::Variant module_;
  SessionOptions options_;
  std::ostream& out_;
  std::istream* in_;
  std::string lastOutput_;
  std::vector<std::string> lastErrors_;  // error lines of the last command not yet accepted
  size_t seenRecords_ = 0;
  int line_ = 0;  // of the input
  int failedExpects_ = 0;
  int unscripted_ = 0;
  int errors_ = 0;
  int unused_ = 0;
  bool fatal_ = false;
  bool refused_ = false;
  bool refusedNow_ = false;  // the start-up was refused in the command that runs
  std::string refusal_;  // the message the module gave when it refused to start
  int nested_ = 0;  // inside the driver of a modal form
  // Where the output of the modal body's last command (other than an expect) begins: an expect in
  // the body checks that command's output only, not the body's echoed lines nor earlier commands.
  std::size_t nestedStart_ = 0;
  std::vector<Queued> queued_;
  // An open `modal FORM {` block: its form, the line it opened on and its lines so far.
  bool inBlock_ = false;
  std::string blockForm_;
  int blockLine_ = 0;
  std::vector<std::string> blockLines_;
};

// Splits a command line into words; "double quoted" words keep their blanks.
std::vector<std::string> Words(const std::string& line);

// Why a command line cannot be taken, in the login's language: it holds a byte that is no UTF-8
// (a script saved in another encoding, a request made by hand). "" when the line is text.
std::string NotText(const std::string& line);

// The commands with what they do, as `help` and `caportal --help` print them.
std::string CommandHelp();

}  // namespace caportal
