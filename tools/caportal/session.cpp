/*
 * Runs the portal's text commands against the module: a line is split into words, its first word
 * is looked up in one table, and the step stored there works on the session or on a form. Run
 * reads the lines and hands them to Execute; the lines of a modal block are kept instead and run
 * through RunOn once that form is shown. What a command prints gathers in lastOutput_ and
 * lastErrors_, which the next command outside a dialog empties, so an expect has to follow the
 * command it checks. Answers are queued with the UI layer and noted here with their script line,
 * so that leftovers can be named at the end. The module is started by the first command that needs
 * it.
 */
#include "session.h"

#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/utf8.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"

namespace caportal {

namespace {

using com::AsciiLower;
using com::TrimSpace;

// The commands: how each is written, the fewest words it takes, what it does, and the step that
// does it. `help` prints the table; a command with too few words is answered with its usage.
using CommandWords = std::vector<std::string>;
// A step of the session (the line and its words), or on a form: the active one, or the modal form
// a block runs on. A command with both runs its session step from a line of its own.
using SessionStep = void (*)(Session&, const std::string& line, const CommandWords& w);
using FormStep = void (*)(Session&, ui::Form& form, const CommandWords& w);

// One row of the command table. Execute prefers the session step and falls back to the form step
// on the current form; RunOn, inside a modal form, looks for the form step first.
struct Command {
  // Compared exactly with a word already lower-cased, so a name with capitals here would not be
  // found.
  const char* name;
  size_t words;  // the least number of words, the command's own included
  const char* usage;
  const char* does;
  // When false, Execute calls EnsureStarted before the step, and a start-up that raises an error
  // ends the session there.
  bool beforeStart;  // runs without starting the module (queues an answer or reads the database)
  SessionStep session = nullptr;
  FormStep form = nullptr;  // neither: the session handles the command itself (start, expect, quit)
};

}  // namespace

// The commands' steps, with the session's own access.
struct CommandSteps {
  static const std::vector<Command>& All();
};

namespace {

// The windows `pick` answers; the others have commands of their own (answer, filter, refer, modal).
const char* const kPickKinds[] = {"savefile", "filedialog", "columnset", "pagesetup",
                                  "voucher",  "glaccount",  "summary",   "texteditor"};

// Ignores the case of the word typed, but the entries of kPickKinds are compared as they stand and
// have to be lower case.
bool IsPickKind(const std::string& kind) {
  return std::any_of(std::begin(kPickKinds), std::end(kPickKinds),
                     [&](const char* k) { return AsciiLower(kind) == k; });
}

// Callers lower-case the name first. The pointer leads into the static table, so it stays good for
// the rest of the run; null means there is no such command.
const Command* FindCommand(const std::string& name) {
  for (const auto& c : CommandSteps::All())
    if (name == c.name) return &c;
  return nullptr;
}

// The reverse of AnswerValue for the numbers 1 to 7. Another number is shown as its digits, and an
// empty answer as "(none)".
std::string AnswerName(const com::Variant& v) {
  if (v.IsEmpty()) return "(none)";
  if (!v.IsNumber()) return v.IsObject() ? "(object)" : v.ToString();
  switch (v.ToLong()) {
    case 1: return "OK";
    case 2: return "Cancel";
    case 3: return "Abort";
    case 4: return "Retry";
    case 5: return "Ignore";
    case 6: return "Yes";
    case 7: return "No";
    default: return v.ToString();
  }
}

// The position in the list gives the number: "yes" is at index 5 and returns 6. The order of the
// names therefore must not change, and it has to agree with AnswerName.
int AnswerValue(const std::string& name) {
  static const char* names[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  for (int i = 0; i < 7; ++i)
    if (AsciiLower(name) == names[i]) return i + 1;
  // The function ends without a return after this call, so it relies on Raise throwing.
  com::Raise(5, "unknown answer: " + name + " (OK, Cancel, Abort, Retry, Ignore, Yes or No)");
}

// Joins the words from `from` on with one blank each, so runs of blanks outside quotes shrink to
// one and the quotes are gone. With `from` past the last word it returns "", which is how "set
// CONTROL" without a value sets an empty text.
std::string Rest(const std::vector<std::string>& w, size_t from) {
  std::string s;
  for (size_t i = from; i < w.size(); ++i) {
    if (i > from) s += ' ';
    s += w[i];
  }
  return s;
}

std::string ErrorText(const com::Error& e) {
  return "Error " + std::to_string(e.Number()) + ": " + e.Description();
}

// NULL is told apart from an empty value, which prints as nothing. A value that cannot be turned
// into text shows its type name in parentheses, so one column does not stop the printing of its
// row.
std::string ValueText(const com::Variant& v) {
  if (v.IsNull()) return "NULL";
  if (v.IsEmpty()) return "";
  try {
    return v.ToString();
  } catch (const com::Error&) {
    return "(" + com::TypeName(v) + ")";
  }
}

// A filter's values from "key=value" and "key=lower..upper" words.
com::Variant FilterValues(const std::vector<std::string>& w, size_t from) {
  // With no words left the dictionary stays empty, which is what "filter ID" alone queues.
  auto dict = com::NewDictionary();
  for (size_t i = from; i < w.size(); ++i) {
    // The first '=' divides key and value, so a value may hold further ones: "a=b=c" gives key "a"
    // and value "b=c".
    size_t eq = w[i].find('=');
    if (eq == std::string::npos)
      com::Raise(5, com::Message("Norv.portal.filter.noequals",
                                 "filter item without '=': {0} (a filter's values are key=value or key=low..high)", {w[i]}));
    std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
    // "no=10..20" becomes an array of the texts "10" and "20". Either side may be empty: "no=..20"
    // gives "" and "20". Bounds and single values stay text; nothing is converted here.
    size_t range = value.find("..");
    if (range != std::string::npos) {
      dict->Set(com::Variant(key), com::Variant::Array({com::Variant(value.substr(0, range)),
                                                        com::Variant(value.substr(range + 2))}));
    } else {
      dict->Set(com::Variant(key), com::Variant(value));
    }
  }
  return com::Variant(std::static_pointer_cast<com::Object>(dict));
}

// The column-set window's answer: FIELD=true|false shows or hides a column, FIELD=N sets its
// width, FIELD=TEXT its caption.
com::Variant ColumnChoices(const std::vector<std::string>& w, size_t from) {
  // Also reads the page set-up's words, such as paper=9, since they have the same shape.
  auto dict = com::NewDictionary();
  for (size_t i = from; i < w.size(); ++i) {
    // The last '=' divides here, unlike in FilterValues: a field name may hold one, a caption may
    // not. "A=B=100" is field "A=B" with width 100.
    const size_t eq = w[i].rfind('=');
    if (eq == std::string::npos)
      com::Raise(5, com::Message("Norv.portal.columnset.noequals",
                                 "column choice without '=': {0} (FIELD=true|false|WIDTH|CAPTION)", {w[i]}));
    const std::string field = w[i].substr(0, eq), value = w[i].substr(eq + 1);
    // The value starts as text and is replaced when it reads as true or false, or is made of
    // digits throughout. "120" becomes the number 120; "120a", "-5" and an empty value stay text.
    // Digits too many for a long make stol throw, which the running command reports as an error.
    com::Variant v(value);
    if (AsciiLower(value) == "true" || AsciiLower(value) == "false")
      v = com::Variant(AsciiLower(value) == "true");
    else if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      v = com::Variant(std::stol(value));
    dict->Set(com::Variant(field), v);
  }
  return com::Variant(std::static_pointer_cast<com::Object>(dict));
}

// Expects a lower-cased word. Needed for the lines of an open block, which are looked at before
// Execute turns "exit" into "quit".
bool IsQuit(const std::string& cmd) { return cmd == "quit" || cmd == "exit"; }

}  // namespace

// Reads one character at a time. Quotes may open and close in the middle of a word, so a"b c"d is
// the one word "ab cd". A quote left open takes the rest of the line into its word, without an
// error.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // `any` tells that a word has begun, even one without characters: "" in the line yields an empty
  // word, while several blanks in a row yield none.
  bool quoted = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Has to be tested before the plain quote below, which would close the word at the first of
    // the two. In "say ""yes""" the first quote opens, each doubled pair adds one quote, and the
    // last one closes, giving say "yes".
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      cur += '"';  // a doubled quote inside a quoted word is one quote of the text
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  // The last word has no blank after it to end it.
  if (any) out.push_back(cur);
  return out;
}

// Builds the help from the table's usage texts, in table order, and adds the rules that belong to
// no single command.
std::string CommandHelp() {
  size_t width = 0;
  for (const auto& c : CommandSteps::All()) width = std::max(width, std::string(c.usage).size());
  // The column is as wide as the longest usage, but at most 31, so that one long usage does not
  // push all descriptions to the right.
  width = std::min<size_t>(width, 31);
  std::string out;
  for (const auto& c : CommandSteps::All()) {
    std::string usage = c.usage;
    out += "  " + usage;
    // A usage of 10 characters in a column of 31 gets 21 blanks. One that fills the column or
    // exceeds it stands alone, and its description starts on the next line under the others.
    out += usage.size() < width ? std::string(width - usage.size(), ' ') : "\n  " + std::string(width, ' ');
    out += "  " + std::string(c.does) + "\n";
  }
  out +=
      "A word in double quotes may hold blanks; a double quote inside it is written twice\n"
      "(cell SGD1 1 11 \"say \"\"yes\"\"\" types: say \"yes\").\n"
      "Lines starting with # are comments. A script fails (exit 1) when an expect fails, an error\n"
      "is printed that no `expect error` right after it accepts, a box or window appears that\n"
      "nobody answered, an answer queued is never used, or a block is left open; start-up that\n"
      "raises an error ends it at once.\n";
  return out;
}

Session::Session(com::Variant module, SessionOptions options, std::ostream& out, std::istream* in)
    : module_(std::move(module)), options_(std::move(options)), out_(out), in_(in) {
  // Records made before this session are counted as seen and are not reported as its own.
  seenRecords_ = ui::Interactions().Records().size();
}

// Writes to the transcript and to lastOutput_, the text that Expect searches. What is written to
// out_ directly, such as echoes and failed expects, cannot be found by an expect.
void Session::Print(const std::string& text) {
  out_ << text << "\n";
  lastOutput_ += text + "\n";
}

// The line is printed, kept for ExpectError and counted. ExpectError undoes the last two when the
// script says the error was meant.
void Session::Error(const std::string& text) {
  Print(text);
  lastErrors_.push_back(text);
  ++errors_;
}

// seenRecords_ remembers how far the records have been printed, so each appears once however often
// this is called. It runs after a command and after each line inside a dialog, which puts the
// boxes next to the command that caused them.
void Session::ReportInteractions() {
  const auto& records = ui::Interactions().Records();
  for (; seenRecords_ < records.size(); ++seenRecords_) {
    const auto& r = records[seenRecords_];
    std::string line;
    if (AsciiLower(r.kind) == "msgbox") {
      line = "[box] \"" + r.target + "\" " + r.prompt + " (flags " + std::to_string(r.flags) +
             ") -> " + AnswerName(r.answer);
    } else {
      line = "[" + r.kind + "] " + r.target + " -> " + AnswerName(r.answer);
    }
    // In an interactive session an unscripted box is still marked in the output, but it does not
    // count against the run.
    if (!r.scripted) {
      line += "  UNSCRIPTED" + (r.note.empty() ? std::string() : " (" + r.note + ")");
      if (!options_.interactive) ++unscripted_;
    }
    Print(line);
  }
}

// Notes an answer that was also handed to ui::Interactions. Kind, target and value must be the
// same in both places, or ReportUnused cannot find the line. line_ is the script line read last,
// so a block over several lines is noted under the line of its closing }.
void Session::Queue(const std::string& kind, const std::string& target, const std::string& text,
                    const com::Variant& value) {
  queued_.push_back({AsciiLower(kind), AsciiLower(target), text, line_, value});
}

// Every answer still queued was meant for a question that never came: the script expected
// something that did not happen. A question takes the first answer in the queue that fits it, so
// of the answers alike (kind, target and value) the ones left are the last queued: each is named
// by its own line, not by the line of one that was used.
void Session::ReportUnused() {
  const auto& pending = ui::Interactions().Pending();
  std::vector<bool> matched(queued_.size(), false);
  std::vector<std::string> what(pending.size());
  for (size_t p = pending.size(); p-- > 0;) {
    const std::string kind = AsciiLower(pending[p].kind), target = AsciiLower(pending[p].target);
    // Stands when no note fits: the kind and target are named without a line.
    what[p] = pending[p].kind + (pending[p].target.empty() ? "" : " " + pending[p].target);
    for (size_t i = queued_.size(); i-- > 0;) {
      if (matched[i] || queued_[i].kind != kind || queued_[i].target != target) continue;
      // A modal block is noted without a value, so its kind and target have to be enough.
      if (kind != "modal" && !(queued_[i].value == pending[p].value)) continue;
      // A note is given to one pending answer at most, so two alike are reported with two
      // different lines.
      matched[i] = true;
      what[p] = "line " + std::to_string(queued_[i].line) + ": " + queued_[i].text;
      break;
    }
  }
  for (const std::string& w : what) {
    Print("Error: queued and never used: " + w);
    if (!options_.interactive) ++unused_;
  }
}

// Searches from the end of the list, so of several forms with the same name the last in the list
// is found. Hidden forms are found too; null means that none is loaded under the name.
ui::Form* Session::FindForm(const std::string& name) {
  auto forms = ui::LoadedForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    if (AsciiLower((*it)->Name()) == AsciiLower(name)) return *it;
  }
  return nullptr;
}

// A name given must belong to a loaded form, or error 5 is raised. Without a name the last visible
// form is taken, then the last loaded one even if hidden, and error 5 is raised when there is none
// at all.
ui::Form& Session::CurrentForm(const std::string& name) {
  if (!name.empty()) {
    if (auto* f = FindForm(name)) return *f;
    com::Raise(5, "no open form " + name);
  }
  auto forms = ui::LoadedForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    if ((*it)->Visible()) return **it;
  }
  if (!forms.empty()) return *forms.back();
  com::Raise(5, "no open form");
}

void Session::EnsureStarted() {
  if (started_) return;
  // Set before start_ runs, so that a command executed in a dialog during start-up does not start
  // the module a second time, and a start-up that failed is not tried again by the next command.
  started_ = true;
  if (!banner_.empty()) Print(banner_);
  // Only boxes shown after this point can give the reason of a refusal; an earlier attempt may
  // have left its own in the records.
  const size_t before = ui::Interactions().Records().size();
  try {
    if (start_) start_();
  } catch (const com::Error& e) {
    Error(ErrorText(e));
    // Fatal ends the session, because Execute returns false from then on wherever a start is
    // needed. A refusal, below, lets the session go on and is checked by Openable.
    fatal_ = true;
  } catch (const std::exception& e) {
    Error(std::string("Error: ") + e.what());
    fatal_ = true;
  }
  // A start-up that stops shows its reason in a box and returns normally: the last box it showed
  // says why.
  if (!fatal_ && options_.startUpComplete && !options_.startUpComplete()) {
    // refusedNow_ marks that the refusal happened during the present command. Execute clears it at
    // the next command outside a dialog.
    refused_ = refusedNow_ = true;
    const auto& records = ui::Interactions().Records();
    // i is one past the record looked at, so counting down to `before` cannot run an unsigned
    // number below zero.
    for (size_t i = records.size(); i > before; --i)
      if (AsciiLower(records[i - 1].kind) == "msgbox") {
        refusal_ = TrimSpace(records[i - 1].prompt);
        break;
      }
    if (refusal_.empty()) refusal_ = "the module gave no reason";
  }
  ReportInteractions();
  if (fatal_) Print("start-up failed: nothing else can run");
  if (refused_) Print(refusedLine_(refusal_, options_.startUpHeld && options_.startUpHeld()));
}

// Asked before a step opens one of the module's functions. When the session stands refused it
// prints an error with the reason and returns false, and the caller has nothing more to do.
bool Session::Openable(const std::string& what) {
  // The company was held by another process: once that lets go, the session is not left refused.
  // The start-up runs again at the next command that opens a function, not in the one that was
  // just refused.
  if (refused_ && !refusedNow_ && !fatal_ && options_.startUpHeld && options_.startUpHeld()) {
    // Clearing started_ is what lets EnsureStarted run the start-up again. If it refuses once
    // more, refused_ and a new refusal_ are set and the error below is printed.
    started_ = refused_ = false;
    refusal_.clear();
    EnsureStarted();
  }
  if (!refused_) return true;
  Error("Error: " + what + " is not opened: the module refused to start (" + refusal_ + ")");
  return false;
}

// Reads until the input ends or Execute returns false, then settles what the script left open.
void Session::Run(std::istream& commands, bool echo) {
  std::string line;
  for (;;) {
    if (options_.interactive) out_ << (inBlock_ ? "...> " : "caportal> ") << std::flush;
    if (!std::getline(commands, line)) break;
    // Counts blank lines and comments as well, so that the numbers in messages are those of the
    // script.
    ++line_;
    std::string t = TrimSpace(line);
    // The transcript shows each command, and the comments that say what the steps show (not the
    // first line's portal options, "#! ...").
    if (echo && !t.empty() && !(line_ == 1 && t.rfind("#!", 0) == 0))
      out_ << (t[0] == '#' ? "" : "> ") << com::utf8::Shown(t) << "\n";
    if (!Execute(line)) break;
  }
  // After a failed start-up the unused answers are not reported: the commands that would have used
  // them could not run.
  if (fatal_) return;
  if (inBlock_) {
    inBlock_ = false;
    Error("Error: the block \"modal " + blockForm_ + " {\" opened at line " +
          std::to_string(blockLine_) + " is not closed with }");
  }
  // A script that merely queued answers has not started the module yet. It is started before the
  // unused answers are counted, since the start-up's own boxes may take some of them.
  EnsureStarted();
  if (!fatal_) ReportUnused();
}

// Runs one line for a form that is being shown. A form step gets this very form rather than the
// one CurrentForm would choose; a line without such a step goes through Execute. Too few words
// raise error 5, which ExecuteInside prints.
void Session::RunOn(ui::Form& form, const std::string& line) {
  auto w = Words(line);
  if (w.empty()) return;
  const Command* c = FindCommand(AsciiLower(w[0]));
  if (c && w.size() < c->words) com::Raise(5, std::string("usage: ") + c->usage);
  if (c && c->form)
    c->form(*this, form, w);
  else
    Execute(line);
}

void Session::Modal(const std::string& formName, const std::vector<std::string>& body) {
  // The body is captured by copy because it runs later, when the form is shown, and Execute
  // empties blockLines_ right after queueing. The session is captured by its address and has to
  // live until then.
  ui::Interactions().QueueModal(formName, [this, body](ui::Form& form) {
    // The body's lines belong to the command that showed the form: its output and errors.
    for (const auto& l : body) ExecuteInside(&form, l);
  });
  Queue("modal", formName, "modal " + formName);
}

// Runs one line while an outer command is still at work. nested_ keeps Execute from emptying the
// outer command's output and errors. Errors are caught here and printed indented, so a failing
// line neither stops the lines after it nor leaves nested_ raised.
void Session::ExecuteInside(ui::Form* form, const std::string& line) {
  ++nested_;
  // The echo goes to the transcript only: were it part of the output, an expect would find its own
  // text there and never fail.
  out_ << "  > " << TrimSpace(line) << "\n";
  const auto w = Words(line);
  // An expect looks from here on, so it sees the output of the line before it and not that of
  // earlier lines in the dialog. Expect lines leave the mark alone, so several can check the same
  // line.
  if (w.empty() || AsciiLower(w[0]) != "expect") nestedStart_ = lastOutput_.size();
  try {
    if (form)
      RunOn(*form, line);
    else
      Execute(line);
  } catch (const com::Error& e) {
    Error("  " + ErrorText(e));
  } catch (const std::exception& e) {
    Error(std::string("  Error: ") + e.what());
  }
  ReportInteractions();
  --nested_;
}

// Closes the visible forms from the last one backwards, then unloads the hidden ones. Returns
// false as soon as a form refuses or comes to the front a second time; forms closed by then stay
// closed.
bool Session::CloseForms() {
  // Each form is asked once: one that closes and comes back, or stays loaded, ends the round.
  std::vector<ui::Form*> asked;
  for (;;) {
    ui::Form* front = nullptr;
    // Read anew in each round, because closing one form may close or show others.
    const auto forms = ui::LoadedForms();
    for (auto it = forms.rbegin(); it != forms.rend() && !front; ++it)
      if ((*it)->Visible()) front = *it;
    if (!front) break;
    if (std::find(asked.begin(), asked.end(), front) != asked.end()) return false;
    asked.push_back(front);
    if (!front->Close()) return false;
  }
  // What is loaded and hidden holds no typing of the user's: unloaded in code, its locks given back.
  // (The list is read again after each: an unload may unload others, and free them.)
  for (;;) {
    ui::Form* next = nullptr;
    const auto forms = ui::LoadedForms();
    for (auto it = forms.rbegin(); it != forms.rend() && !next; ++it)
      if (std::find(asked.begin(), asked.end(), *it) == asked.end()) next = *it;
    if (!next) break;
    // Noted before the unload, so a form that stays loaded is not picked again and the loop ends.
    asked.push_back(next);
    next->Unload();
  }
  return true;
}

// Returns null when no form is loaded, where CurrentForm would raise an error.
ui::Form* Session::FrontForm() {
  if (ui::LoadedForms().empty()) return nullptr;
  return &CurrentForm();
}

// A plain search for part of the output, with case counting. A failure is counted apart from the
// errors, so no later "expect error" can take it back.
void Session::Expect(const std::string& want) {
  if (lastOutput_.find(want, nested_ ? nestedStart_ : 0) == std::string::npos) {
    ++failedExpects_;
    out_ << "EXPECT FAILED: " << want << "\n";
  }
}

// Accepts one error line, the first that contains the text, and removes it from the list and the
// count. Two equal errors thus need two "expect error" lines. An empty text accepts the first
// error there is.
void Session::ExpectError(const std::string& want) {
  for (auto it = lastErrors_.begin(); it != lastErrors_.end(); ++it) {
    if (it->find(want) == std::string::npos) continue;
    lastErrors_.erase(it);
    --errors_;
    return;
  }
  ++failedExpects_;
  out_ << "EXPECT FAILED: error " << want << "\n";
}

void Session::Menu(const std::string& code) {
  // The dispatch looks codes up upper-cased, and nothing else: " CA0410" is no code.
  if (!options_.menuCodes.empty() &&
      std::find(options_.menuCodes.begin(), options_.menuCodes.end(), com::AsciiUpper(code)) ==
          options_.menuCodes.end()) {
    Error("Error: unknown menu code \"" + code + "\": the module has no such function (help lists its codes)");
    return;
  }
  // Comes after the check of the code, so an unknown code is reported as such even when the module
  // refused to start.
  if (!Openable("menu " + code)) return;
  com::CallMethod(module_, "MenuOnCommand", {com::Variant(code), com::Variant(""), com::Variant("")});
}

// Opens a connection of its own for each statement and does not go through the module, which is
// why the command can run before the start.
void Session::Sql(const std::string& statement) {
  db::Connection conn;
  conn.Open(options_.accountConnection);
  PrintRows(conn.Execute(statement));
}

// The module's scratch print database is the file of this process in the working folder, made
// when the module first needs it: asked for here, it is made as a print would make it.
void Session::Scratch(const std::string& statement) {
  std::string file = options_.scratchFile ? options_.scratchFile() : "";
  // Without a name from the options the file is named after the process: process 4711 gives
  // pl_CO_KITOCATemp_4711.mdb.
  if (file.empty()) file = "pl_CO_KITOCATemp_" + std::to_string(static_cast<long>(::getpid())) + ".mdb";
  auto scratch = db::ScratchDatabase::Open(file);
  PrintRows(scratch->OpenRecordset(statement, db::adLockReadOnly));
}

// Prints the field names, one line for each row and the count, so an empty result still shows its
// header and "(0 rows)". A statement that leaves no open recordset prints nothing.
void Session::PrintRows(const std::shared_ptr<db::Recordset>& rs) {
  if (!rs || rs->State() != db::adStateOpen) return;
  long n = rs->FieldCount();
  std::string head;
  for (long i = 0; i < n; ++i) head += (i ? " | " : "") + rs->GetField(i).Name();
  Print(head);
  long rows = 0;
  // Moves the recordset from where it stands to its end; it is not rewound afterwards.
  for (; !rs->Eof(); rs->MoveNext(), ++rows) {
    std::string row;
    for (long i = 0; i < n; ++i) row += (i ? " | " : "") + ValueText(rs->GetField(i).Value());
    Print(row);
  }
  Print("(" + std::to_string(rows) + " rows)");
}

void Session::OpenBlock(const std::string& line, const std::vector<std::string>& w) {
  // Execute has already checked for three words, so w[2] exists. The brace must be a word of its
  // own, with a blank on both sides of it or the line's end after it.
  if (w[2] != "{") com::Raise(5, "usage: modal FORM { ... }");
  blockForm_ = w[1];
  blockLines_.clear();
  // One-line form: modal FORM { cmd; cmd }
  std::string rest = TrimSpace(line.substr(line.find('{') + 1));
  // A line ending in } holds the whole block. It is cut at each ';' before words and quotes are
  // read, so a command whose text holds a ';' needs the form over several lines.
  if (!rest.empty() && rest.back() == '}') {
    rest.pop_back();
    std::stringstream ss(rest);
    std::string part;
    while (std::getline(ss, part, ';')) {
      if (!TrimSpace(part).empty()) blockLines_.push_back(TrimSpace(part));
    }
    Modal(blockForm_, blockLines_);
  } else {
    // From now on Execute collects lines instead of running them. The line number is kept for the
    // message about a block that is never closed.
    inBlock_ = true;
    blockLine_ = line_;
  }
}

// Returns "" when the line may run, otherwise the reason why it was refused.
std::string NotText(const std::string& line) {
  if (com::utf8::Valid(line)) return "";
  return com::Message("Norv.portal.nottext",
                      "The command holds bytes that are not UTF-8 text ({0}); it was not run. Save the "
                      "script as UTF-8, or type the text again.",
                      {com::utf8::Shown(TrimSpace(line))});
}

// Returns false when the session is to end: a quit that closed everything, a quit inside an open
// block, or a start-up that failed. Mistakes in a command are printed and return true. Lines run
// inside a dialog ignore the result.
bool Session::Execute(const std::string& raw) {
  std::string line = TrimSpace(raw);
  // Nothing of a line that is no text runs, nor joins a block: what it would type could be stored.
  if (const std::string refusal = NotText(line); !refusal.empty()) {
    // The refused line counts as a command of its own, so an expect after it looks at this error
    // and not at older output.
    if (nested_ == 0) {
      lastOutput_.clear();
      lastErrors_.clear();
    }
    Error("Error: " + refusal);
    return true;
  }
  if (inBlock_) {
    auto w = Words(line);
    // The first line that is just } ends the block. A dialog within a dialog therefore has to be
    // written on one line, as "modal B { cmd; cmd }", which is kept here like any other line and
    // opened when the body runs.
    if (line == "}") {
      inBlock_ = false;
      Modal(blockForm_, blockLines_);
      blockLines_.clear();
    } else if (!w.empty() && IsQuit(AsciiLower(w[0]))) {
      // Cleared before returning, or Run would report the same open block again.
      inBlock_ = false;
      Error("Error: the block \"modal " + blockForm_ + " {\" opened at line " +
            std::to_string(blockLine_) + " is not closed with } before " + w[0]);
      return false;
    } else if (!line.empty() && line[0] != '#') {
      blockLines_.push_back(line);
    }
    return true;
  }
  if (line.empty() || line[0] == '#') return true;
  auto w = Words(line);
  std::string cmd = AsciiLower(w[0]);
  // Handled before the output is emptied below, so that several expects can follow one command.
  if (cmd == "expect") {
    // Checks what the command before printed.
    std::string want = TrimSpace(line.substr(w[0].size()));
    // To look for printed text that begins with the word error, quote it as a whole: in expect
    // "error in row 3" the second word is the entire text, so it is not taken for "expect error".
    bool error = w.size() >= 2 && AsciiLower(w[1]) == "error";
    if (error) want = TrimSpace(want.substr(w[1].size()));
    // One outer pair of quotes is dropped, which allows a text with blanks at its ends.
    if (want.size() >= 2 && want.front() == '"' && want.back() == '"')
      want = want.substr(1, want.size() - 2);
    if (error) {
      ExpectError(want);
    } else if (want.empty()) {
      Error("Error: usage: expect TEXT");
    } else {
      Expect(want);
    }
    return true;
  }
  // Lines inside a dialog add to the output of the command that showed the form, so nothing is
  // emptied for them.
  if (nested_ == 0) {
    lastOutput_.clear();
    lastErrors_.clear();
    refusedNow_ = false;
  }
  // The table has a row for quit alone.
  if (cmd == "exit") cmd = "quit";
  const Command* command = FindCommand(cmd);
  if (!command) {
    Error("Error: unknown command: " + line + " (help lists the commands)");
    return true;
  }
  if (!command->beforeStart) {
    EnsureStarted();
    if (fatal_) return false;
    if (cmd == "start") return true;
  }
  if (cmd == "quit") {
    // The row for quit says it runs before the start, so it starts the module here, and a script
    // with nothing else in it still shows whether start-up works.
    EnsureStarted();
    if (fatal_) return false;
    // The command that showed the dialog is still running; closing its forms from within would
    // pull them away under it.
    if (nested_ > 0) {
      Error("Error: quit is not taken inside a dialog: the dialog is answered or closed first");
      return true;
    }
    bool closed = false;
    try {
      closed = CloseForms();
    } catch (const com::Error& e) {
      Error(ErrorText(e));
    } catch (const std::exception& e) {
      Error(std::string("Error: ") + e.what());
    }
    ReportInteractions();
    if (closed) return false;
    // No form may be left when an error stopped the closing, hence the general wording below.
    ui::Form* stays = FrontForm();
    Print("quit: " + (stays ? stays->Name() : std::string("a form")) + " stays open; the session goes on");
    return true;
  }
  if (w.size() < command->words) {
    Error(std::string("Error: usage: ") + command->usage);
    return true;
  }
  // CurrentForm is called inside the try, so "no open form" is printed like any other error, as
  // are numbers that stoi cannot read.
  try {
    if (command->session)
      command->session(*this, line, w);
    else if (command->form)
      command->form(*this, CurrentForm(), w);
  } catch (const com::Error& e) {
    Error(ErrorText(e));
  } catch (const std::exception& e) {
    Error(std::string("Error: ") + e.what());
  }
  // Comes after the error handling, so boxes shown before a step failed are reported too.
  ReportInteractions();
  return true;
}

namespace {

// The grid, tree or pager a command names on a form; error 438 when the control is of another kind.
template <class T>
T& ControlOf(ui::Form& form, const std::string& name) {
  // The cast also accepts controls derived from T.
  auto* control = dynamic_cast<T*>(&form.ControlByName(name));
  if (!control) com::Raise(438, "", name);
  return *control;
}

}  // namespace

// Built once, at the first call, and kept for the run. The order of the rows is the order of the
// help. The row "expect error" is there for the help; Execute deals with expect before it searches
// the table.
const std::vector<Command>& CommandSteps::All() {
  static const std::vector<Command> commands = {
      {"start", 1, "start", "starts the module now (else before the first command that needs it)", false},
      {"menu", 2, "menu CODE", "opens a function by menu code", false,
       [](Session& s, const std::string&, const CommandWords& w) { s.Menu(Rest(w, 1)); }},
      {"hsmethod", 1, "hsmethod", "opens the choice of the cost accounting system (the module's ShowHSMethodSetup)",
       false,
       [](Session& s, const std::string&, const CommandWords&) {
         if (s.Openable("the choice of the cost accounting system")) com::CallMethod(s.module_, "ShowHSMethodSetup", {});
       }},
      {"forms", 1, "forms", "lists the open forms", false,
       [](Session& s, const std::string&, const CommandWords&) {
         auto forms = ui::LoadedForms();
         if (forms.empty()) s.Print("(no open forms)");
         for (auto* f : forms)
           s.Print(f->Name() + (f->Visible() ? "" : " (hidden)") + (f->Modal() ? " (modal)" : ""));
       }},
      {"area", 3, "area WIDTH HEIGHT",
       "the portal's client area in twips: the forms it hosts take that size and lay themselves out", false,
       [](Session& s, const std::string&, const CommandWords& w) {
         // Both numbers become -1 if either cannot be read, so the range check below answers every
         // kind of wrong input with the same usage line.
         long width = 0, height = 0;
         try {
           width = std::stol(w[1]);
           height = std::stol(w[2]);
         } catch (const std::exception&) {
           width = height = -1;
         }
         if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000)
           s.Error("Error: usage: area WIDTH HEIGHT (twips, from 1 to 1000000)");
         else if (s.options_.setArea)
           s.options_.setArea(width, height);
       }},
      {"show", 1, "show [FORM]", "prints a form (the active one) as text", false,
       [](Session& s, const std::string&, const CommandWords& w) {
         s.Print(ui::render(s.CurrentForm(w.size() > 1 ? w[1] : "")));
       },
       [](Session& s, ui::Form& form, const CommandWords&) { s.Print(ui::render(form)); }},
      {"close", 1, "close [FORM]", "closes a form (the active one)", false,
       [](Session& s, const std::string&, const CommandWords& w) { s.CurrentForm(w.size() > 1 ? w[1] : "").Close(); },
       [](Session&, ui::Form& form, const CommandWords&) { form.Close(); }},
      {"call", 2, "call OPERATION",
       "calls a public operation of the active form that takes no arguments (as the voucher line form's SetupPrint)",
       false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         std::vector<com::Variant> args;
         form.Invoke(w[1], com::CallKind::Method, args);
       }},
      {"set", 2, "set CONTROL VALUE", "a user's edit of a control of the active form", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { form.ScriptSet(w[1], Rest(w, 2)); }},
      {"click", 2, "click CONTROL", "a click on a control", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { form.ScriptClick(w[1]); }},
      {"select", 3, "select COMBO TEXT", "a choice in a combo box", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { form.ScriptSelect(w[1], Rest(w, 2)); }},
      {"cell", 4, "cell GRID ROW COL TEXT", "a grid edit, with its events", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         // With no words after the column, Rest gives "" and the cell is edited to an empty text.
         form.ScriptCell(w[1], std::stoi(w[2]), std::stoi(w[3]), Rest(w, 4));
       }},
      {"browse", 4, "browse GRID ROW COL", "presses the browse button of a grid cell", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         ControlOf<ui::SuperGrid>(form, w[1]).BrowseCell(std::stoi(w[2]), std::stoi(w[3]));
       }},
      {"goto", 4, "goto GRID ROW COL", "a click on a grid cell (row change, click)", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         ControlOf<ui::FlexGrid>(form, w[1]).ClickCell(std::stoi(w[2]), std::stoi(w[3]));
       }},
      {"move", 4, "move GRID ROW COL",
       "the arrow keys' move of a grid's current cell to a cell (its leave, row check and enter; no click)", false,
       nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         ControlOf<ui::FlexGrid>(form, w[1]).KeyMoveTo(std::stoi(w[2]), std::stoi(w[3]));
       }},
      {"dblclick", 4, "dblclick GRID ROW COL", "a double click on a grid cell", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         ControlOf<ui::FlexGrid>(form, w[1]).DoubleClickCell(std::stoi(w[2]), std::stoi(w[3]));
       }},
      {"colour", 4, "colour GRID ROW COL", "prints the back colour a grid cell shows (RGB as the toolkit stores it)",
       false, nullptr,
       [](Session& s, ui::Form& form, const CommandWords& w) {
         const long colour = ControlOf<ui::FlexGrid>(form, w[1]).ShownBackColor(std::stoi(w[2]), std::stoi(w[3]));
         char text[16];
         // The mask keeps 32 bits, since a negative colour in a 64-bit long would otherwise print
         // 16 digits. 255 prints as &H0000FF and -2147483633 as &H8000000F; the longest text has
         // 10 characters, which fits the buffer.
         std::snprintf(text, sizeof text, "&H%06lX", static_cast<unsigned long>(colour) & 0xFFFFFFFFUL);
         s.Print(w[1] + "(" + w[2] + ", " + w[3] + ") " + text);
       }},
      {"rowsel", 3, "rowsel GRID ROW", "a shift-click on a grid row: the row selection reaches from the current row to ROW",
       false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { ControlOf<ui::FlexGrid>(form, w[1]).SetRowSel(std::stoi(w[2])); }},
      {"rdrag", 5, "rdrag GRID ROW COL TOROW",
       "a right-button drag over a grid: pressed on cell (ROW, COL), moved over the rows to TOROW and let "
       "go there (the grid's mouse events); prints the block the grid's selection then spans",
       false, nullptr,
       [](Session& s, ui::Form& form, const CommandWords& w) {
         auto& grid = ControlOf<ui::FlexGrid>(form, w[1]);
         grid.RightDrag(std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]));
         // Told from the anchor (the current cell) to the far corner, as the grid keeps it.
         s.Print(w[1] + " selection (" + std::to_string(grid.Row()) + ", " + std::to_string(grid.Col()) + ") to (" +
                 std::to_string(grid.RowSel()) + ", " + std::to_string(grid.ColSel()) + ")");
       }},
      {"tab", 3, "tab CONTROL N", "selects tab N", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         std::vector<com::Variant> args{com::Variant(std::stoi(w[2]))};
         form.ControlByName(w[1]).Invoke("Tab", com::CallKind::PropertyLet, args);
       }},
      {"page", 3, "page PAGER N", "goes to page N of a page control (its grid shows that page)", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { ControlOf<ui::PageControl>(form, w[1]).GoToPage(std::stoi(w[2])); }},
      // A key may hold spaces: the rest of the line is the key.
      {"expand", 3, "expand TREE KEY", "opens the tree node with KEY (its Expand event)", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { ControlOf<ui::TreeView>(form, w[1]).ExpandNode(Rest(w, 2)); }},
      {"collapse", 3, "collapse TREE KEY", "closes the tree node with KEY (its Collapse event)", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) { ControlOf<ui::TreeView>(form, w[1]).CollapseNode(Rest(w, 2)); }},
      {"toolbar", 3, "toolbar TOOLBAR KEY [MENUKEY]", "a toolbar button, or an entry of its drop-down menu", false,
       nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         // Three words press the button itself. A fourth names a menu entry, for which the two
         // toolbar classes have to be tried one after the other.
         if (w.size() <= 3) return form.ScriptToolbar(w[1], w[2]);
         ui::Control& c = form.ControlByName(w[1]);
         if (auto* t = dynamic_cast<ui::Toolbar*>(&c))
           t->ClickMenu(w[2], w[3]);
         else if (auto* st = dynamic_cast<ui::SuiteToolbar*>(&c))
           st->ClickMenu(w[2], w[3]);
         else
           com::Raise(438, "", c.FullName());
       }},
      {"key", 2, "key CODE [SHIFT]", "a key press on the active form", false, nullptr,
       [](Session&, ui::Form& form, const CommandWords& w) {
         form.PressKey(std::stoi(w[1]), w.size() > 2 ? std::stoi(w[2]) : 0);
       }},
      {"answer", 2, "answer BUTTON [PROMPT]",
       "the answer (OK, Cancel, Yes, No, Abort, Retry, Ignore) to the next message box, or to the "
       "box with PROMPT",
       true,
       [](Session& s, const std::string& line, const CommandWords& w) {
         // Read before anything is queued, so an unknown button name leaves no half-noted answer
         // behind.
         const int answer = AnswerValue(w[1]);
         ui::Interactions().QueueAnswer(answer, Rest(w, 2));
         s.Queue("msgbox", Rest(w, 2), line, com::Variant(answer));
       }},
      {"filter", 2, "filter ID|* [key=value key=lo..hi ...]",
       "confirms the next filter window with these values, or with none (\"filter ID cancel\" "
       "cancels it)",
       true,
       [](Session& s, const std::string& line, const CommandWords& w) {
         // False stands for a cancelled window. It takes exactly "filter ID cancel"; with more
         // words, cancel is read as a value and fails for want of an '='.
         com::Variant value =
             (w.size() == 3 && AsciiLower(w[2]) == "cancel") ? com::Variant(false) : FilterValues(w, 2);
         // "*" becomes an empty target, here and in AnswerWindow.
         std::string target = w[1] == "*" ? "" : w[1];
         ui::Interactions().Queue({"filter", target, value, nullptr});
         s.Queue("filter", target, line, value);
       }},
      {"refer", 3, "refer TARGET|* VALUE|cancel", "answers the next reference window", true,
       [](Session& s, const std::string& line, const CommandWords& w) { s.AnswerWindow("refer", 1, line, w); }},
      {"pick", 4, "pick KIND TARGET|* VALUE|cancel",
       "answers the next window of another kind. KIND: savefile (where an export, print or preview "
       "file is saved: its name), filedialog (a file to open, as a spreadsheet to import: its name), "
       "columnset (ok, or FIELD=true|false|WIDTH|CAPTION ...), pagesetup (a paper code, or paper=N "
       "orientation=0|1 left=N top=N right=N bottom=N), voucher (the ledger's voucher window: the "
       "numbers to save, or *), glaccount (the account dialog), summary (the summary reference), "
       "texteditor",
       true,
       [](Session& s, const std::string& line, const CommandWords& w) {
         if (!IsPickKind(w[1])) {
           std::string kinds;
           for (const char* k : kPickKinds) kinds += (kinds.empty() ? "" : ", ") + std::string(k);
           // Not a com::Error, so it prints as "Error: pick: ..." without a number.
           throw std::runtime_error("pick: no window of kind \"" + w[1] + "\" (the kinds: " + kinds + ")");
         }
         s.AnswerWindow(w[1], 2, line, w);
       }},
      {"modal", 3, "modal FORM { cmd; cmd }",
       "commands run on FORM when it is next shown modal; a block of lines ends with a line }", true,
       [](Session& s, const std::string& line, const CommandWords& w) { s.OpenBlock(line, w); }},
      {"sql", 2, "sql STATEMENT", "reads (or changes) the account database", true,
       [](Session& s, const std::string& line, const CommandWords& w) { s.Sql(TrimSpace(line.substr(w[0].size()))); }},
      {"scratch", 2, "scratch STATEMENT", "reads the module's scratch print database (title and tail rows)", false,
       [](Session& s, const std::string& line, const CommandWords& w) { s.Scratch(TrimSpace(line.substr(w[0].size()))); }},
      {"expect", 2, "expect TEXT", "fails the script unless the last command printed TEXT", true},
      {"expect error", 2, "expect error [TEXT]",
       "the last command's error line with TEXT was meant: it does not fail the script", true},
      {"help", 1, "help", "this table, and the menu codes of the module", true,
       [](Session& s, const std::string&, const CommandWords&) {
         s.Print(CommandHelp());
         std::string codes;
         for (const auto& c : s.options_.menuCodes) codes += (codes.empty() ? "" : " ") + c;
         if (!codes.empty()) s.Print("Menu codes of the module: " + codes);
       }},
      {"quit", 1, "quit",
       "closes the open forms as their close boxes do (each asks what its close asks), then ends (also: "
       "exit); a form that stays open keeps the session going",
       true},
  };
  return commands;
}

// refer TARGET VALUE|cancel ; pick KIND TARGET VALUE|cancel: the target is word `at`.
void Session::AnswerWindow(const std::string& kind, size_t at, const std::string& line,
                           const std::vector<std::string>& w) {
  // `at` is 1 for refer and 2 for pick, whose kind comes first; the words after the target form
  // the value.
  std::string target = w[at] == "*" ? "" : w[at];
  std::string value = Rest(w, at + 1);
  // The word cancel is stored as false, so it cannot be given as a text value.
  com::Variant v = AsciiLower(value) == "cancel" ? com::Variant(false) : com::Variant(value);
  // Values without '=' stay text: "ok" for the columns, or a bare paper code.
  if ((kind == "columnset" || kind == "pagesetup") && value.find('=') != std::string::npos)
    v = ColumnChoices(w, at + 1);
  // A file to open named relative to where the portal was started (the module works in a
  // scratch folder of its own).
  if (kind == "filedialog" && v.IsString() && !options_.launchFolder.empty() && !value.empty() &&
      value[0] != '/' && std::filesystem::exists(std::filesystem::path(options_.launchFolder) / value))
    v = com::Variant((std::filesystem::path(options_.launchFolder) / value).string());
  // Queued with the same value v that is noted on the next line, since ReportUnused compares the
  // two.
  ui::Interactions().Queue({kind, target, v, nullptr});
  Queue(kind, target, line, v);
}

}  // namespace caportal
