// The portal's command interpreter: one command a line, a transcript of what happened.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/com/object.h"

namespace ui {
class Form;
}

namespace caportal {

struct SessionOptions {
  bool interactive = false;  // boxes nobody scripted are asked on the terminal
  std::string accountConnection;  // for `sql`
};

class Session {
 public:
  Session(com::Variant module, SessionOptions options, std::ostream& out, std::istream* in);

  // Runs every command of the stream (a script, or the terminal in interactive mode).
  void Run(std::istream& commands, bool echo);
  // Runs one command line; false when it was `quit`.
  bool Execute(const std::string& line);

  // Start-up of the module: run before the first command that needs it (`start`, or any command
  // but the ones that only queue answers or read the database), or at the end of the script.
  void SetStart(std::function<void()> start) { start_ = std::move(start); }
  void EnsureStarted();

  // Prints the boxes and windows asked since the last report.
  void Report() { ReportInteractions(); }

  // A script failed: an `expect` did not match, or a box or window nobody scripted appeared.
  bool Failed() const { return failedExpects_ > 0 || unscripted_ > 0; }
  int FailedExpects() const { return failedExpects_; }
  int Unscripted() const { return unscripted_; }

 private:
  void Print(const std::string& text);
  void ReportInteractions();
  ui::Form* FindForm(const std::string& name);
  ui::Form& CurrentForm(const std::string& name = "");
  void Modal(const std::string& formName, const std::vector<std::string>& body);
  void RunOn(ui::Form& form, const std::string& line);

  std::function<void()> start_;
  bool started_ = false;
  com::Variant module_;
  SessionOptions options_;
  std::ostream& out_;
  std::istream* in_;
  std::string lastOutput_;
  size_t seenRecords_ = 0;
  int failedExpects_ = 0;
  int unscripted_ = 0;
  // Lines of an open `modal FORM {` block.
  std::vector<std::string>* block_ = nullptr;
  std::string blockForm_;
  std::vector<std::string> blockLines_;
};

// Splits a command line into words; "double quoted" words keep their blanks.
std::vector<std::string> Words(const std::string& line);

}  // namespace caportal
