#include "session.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"

namespace caportal {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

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

int AnswerValue(const std::string& name) {
  std::string n = Lower(name);
  if (n == "ok") return 1;
  if (n == "cancel") return 2;
  if (n == "abort") return 3;
  if (n == "retry") return 4;
  if (n == "ignore") return 5;
  if (n == "yes") return 6;
  if (n == "no") return 7;
  com::Raise(5, "unknown answer: " + name);
}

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
  auto dict = com::NewDictionary();
  for (size_t i = from; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) com::Raise(5, "filter item without '=': " + w[i]);
    std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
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

}  // namespace

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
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
  if (any) out.push_back(cur);
  return out;
}

Session::Session(com::Variant module, SessionOptions options, std::ostream& out, std::istream* in)
    : module_(std::move(module)), options_(std::move(options)), out_(out), in_(in) {
  seenRecords_ = ui::Interactions().Records().size();
}

void Session::Print(const std::string& text) {
  out_ << text << "\n";
  lastOutput_ += text + "\n";
}

void Session::ReportInteractions() {
  const auto& records = ui::Interactions().Records();
  for (; seenRecords_ < records.size(); ++seenRecords_) {
    const auto& r = records[seenRecords_];
    std::string line;
    if (Lower(r.kind) == "msgbox") {
      line = "[box] \"" + r.target + "\" " + r.prompt + " (flags " + std::to_string(r.flags) +
             ") -> " + AnswerName(r.answer);
    } else {
      line = "[" + r.kind + "] " + r.target + " -> " + AnswerName(r.answer);
    }
    if (!r.scripted) {
      line += "  UNSCRIPTED" + (r.note.empty() ? std::string() : " (" + r.note + ")");
      if (!options_.interactive) ++unscripted_;
    }
    Print(line);
  }
}

ui::Form* Session::FindForm(const std::string& name) {
  auto forms = ui::LoadedForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    if (Lower((*it)->Name()) == Lower(name)) return *it;
  }
  return nullptr;
}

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
  started_ = true;
  if (start_) start_();
  ReportInteractions();
}

void Session::Run(std::istream& commands, bool echo) {
  std::string line;
  for (;;) {
    if (options_.interactive && !block_) out_ << "caportal> " << std::flush;
    if (!std::getline(commands, line)) break;
    std::string t = Trim(line);
    if (echo && !t.empty() && t[0] != '#') out_ << "> " << t << "\n";
    if (!Execute(line)) break;
  }
  EnsureStarted();
}

void Session::RunOn(ui::Form& form, const std::string& line) {
  auto w = Words(line);
  if (w.empty()) return;
  std::string cmd = Lower(w[0]);
  if (cmd == "set" && w.size() >= 2) {
    form.ScriptSet(w[1], Rest(w, 2));
  } else if (cmd == "cell" && w.size() >= 4) {
    form.ScriptCell(w[1], std::stoi(w[2]), std::stoi(w[3]), Rest(w, 4));
  } else if (cmd == "browse" && w.size() == 4) {
    auto* grid = dynamic_cast<ui::SuperGrid*>(&form.ControlByName(w[1]));
    if (!grid) com::Raise(438, "", w[1]);
    grid->BrowseCell(std::stoi(w[2]), std::stoi(w[3]));
  } else if (cmd == "click" && w.size() == 2) {
    form.ScriptClick(w[1]);
  } else if (cmd == "toolbar" && w.size() == 3) {
    form.ScriptToolbar(w[1], w[2]);
  } else if (cmd == "key" && w.size() >= 2) {
    form.PressKey(std::stoi(w[1]), w.size() > 2 ? std::stoi(w[2]) : 0);
  } else if (cmd == "tab" && w.size() == 3) {
    std::vector<com::Variant> args{com::Variant(std::stoi(w[2]))};
    form.ControlByName(w[1]).Invoke("Tab", com::CallKind::PropertyLet, args);
  } else if (cmd == "select" && w.size() >= 3) {
    form.ScriptSelect(w[1], Rest(w, 2));
  } else if (cmd == "show") {
    Print(ui::render(form));
  } else if (cmd == "close") {
    form.Close();
  } else {
    Execute(line);
  }
}

void Session::Modal(const std::string& formName, const std::vector<std::string>& body) {
  ui::Interactions().QueueModal(formName, [this, body](ui::Form& form) {
    for (const auto& l : body) {
      Print("  > " + Trim(l));
      try {
        RunOn(form, l);
      } catch (const com::Error& e) {
        Print("  " + ErrorText(e));
      }
      ReportInteractions();
    }
  });
}

bool Session::Execute(const std::string& raw) {
  std::string line = Trim(raw);
  if (block_) {
    if (line == "}") {
      Modal(blockForm_, blockLines_);
      block_ = nullptr;
      blockLines_.clear();
    } else if (!line.empty() && line[0] != '#') {
      blockLines_.push_back(line);
    }
    return true;
  }
  if (line.empty() || line[0] == '#') return true;
  auto w = Words(line);
  std::string cmd = Lower(w[0]);
  if (cmd == "expect") {
    // Checks what the commands since the last expect printed.
    std::string want = Trim(line.substr(w[0].size()));
    if (!want.empty() && want.front() == '"' && want.back() == '"' && want.size() >= 2)
      want = want.substr(1, want.size() - 2);
    if (lastOutput_.find(want) == std::string::npos) {
      ++failedExpects_;
      out_ << "EXPECT FAILED: " << want << "\n";
    }
    return true;
  }
  static const char* kBeforeStart[] = {"answer", "filter", "refer", "pick", "modal", "sql", "quit",
                                       "exit"};
  if (std::find(std::begin(kBeforeStart), std::end(kBeforeStart), cmd) == std::end(kBeforeStart)) {
    lastOutput_.clear();
    EnsureStarted();
    if (cmd == "start") return true;
  }
  lastOutput_.clear();
  if (cmd == "quit" || cmd == "exit") {
    EnsureStarted();
    return false;
  }
  try {
    if (cmd == "menu" && w.size() >= 2) {
      com::CallMethod(module_, "MenuOnCommand",
                      {com::Variant(Rest(w, 1)), com::Variant(""), com::Variant("")});
    } else if (cmd == "forms") {
      auto forms = ui::LoadedForms();
      if (forms.empty()) Print("(no open forms)");
      for (auto* f : forms)
        Print(f->Name() + (f->Visible() ? "" : " (hidden)") + (f->Modal() ? " (modal)" : ""));
    } else if (cmd == "show") {
      Print(ui::render(CurrentForm(w.size() > 1 ? w[1] : "")));
    } else if (cmd == "close") {
      CurrentForm(w.size() > 1 ? w[1] : "").Close();
    } else if (cmd == "answer" && w.size() >= 2) {
      ui::Interactions().QueueAnswer(AnswerValue(w[1]), Rest(w, 2));
    } else if (cmd == "filter" && w.size() >= 2) {
      com::Variant value = (w.size() == 3 && Lower(w[2]) == "cancel") ? com::Variant(false)
                                                                      : FilterValues(w, 2);
      ui::Interactions().Queue({"filter", w[1] == "*" ? "" : w[1], value, nullptr});
    } else if ((cmd == "refer" || cmd == "pick") && w.size() >= 2) {
      // refer TARGET VALUE|cancel ; pick KIND TARGET VALUE|cancel
      std::string kind = cmd == "refer" ? "refer" : w[1];
      size_t at = cmd == "refer" ? 1 : 2;
      if (w.size() <= at) com::Raise(5, "usage: pick KIND TARGET VALUE");
      std::string target = w[at] == "*" ? "" : w[at];
      std::string value = Rest(w, at + 1);
      com::Variant v = Lower(value) == "cancel" ? com::Variant(false) : com::Variant(value);
      ui::Interactions().Queue({kind, target, v, nullptr});
    } else if (cmd == "modal" && w.size() >= 3 && w[2] == "{") {
      blockForm_ = w[1];
      blockLines_.clear();
      // One-line form: modal FORM { cmd; cmd }
      std::string rest = Trim(line.substr(line.find('{') + 1));
      if (!rest.empty() && rest.back() == '}') {
        rest = rest.substr(0, rest.size() - 1);
        std::stringstream ss(rest);
        std::string part;
        while (std::getline(ss, part, ';')) {
          if (!Trim(part).empty()) blockLines_.push_back(Trim(part));
        }
        Modal(blockForm_, blockLines_);
      } else {
        block_ = &blockLines_;
      }
    } else if (cmd == "sql" && w.size() >= 2) {
      db::Connection conn;
      conn.Open(options_.accountConnection);
      auto rs = conn.Execute(Trim(line.substr(w[0].size())));
      if (rs && rs->State() == db::adStateOpen) {
        long n = rs->FieldCount();
        std::string head;
        for (long i = 0; i < n; ++i) head += (i ? " | " : "") + rs->GetField(i).Name();
        Print(head);
        long rows = 0;
        for (; !rs->Eof(); rs->MoveNext(), ++rows) {
          std::string row;
          for (long i = 0; i < n; ++i) row += (i ? " | " : "") + ValueText(rs->GetField(i).Value());
          Print(row);
        }
        Print("(" + std::to_string(rows) + " rows)");
      }
    } else if (cmd == "set" || cmd == "cell" || cmd == "browse" || cmd == "click" ||
               cmd == "toolbar" || cmd == "key" || cmd == "tab" || cmd == "select") {
      RunOn(CurrentForm(), line);
    } else {
      Print("unknown command: " + line);
      ++failedExpects_;
    }
  } catch (const com::Error& e) {
    Print(ErrorText(e));
  } catch (const std::exception& e) {
    Print(std::string("Error: ") + e.what());
  }
  ReportInteractions();
  return true;
}

}  // namespace caportal
