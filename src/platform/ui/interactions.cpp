/*
 * Answers the questions forms and services ask from a queue filled beforehand, and logs what was
 * asked. Windows consume the queue through Take and add their own entry with Record, while
 * MessageBox does both in one call. When no entry fits, an installed asker is called once and may
 * queue an answer, after which the queue is searched again. Boxes left without a usable answer
 * take their default button and carry a note saying why. The free functions work on one
 * process-wide log, so queued entries carry over from one caller to the next until they are taken
 * or Reset is called.
 */
#include "platform/ui/interactions.h"

#include <algorithm>

#include "platform/ui/control.h"

namespace ui {

void InteractionLog::Queue(Scripted item) { queue_.push_back(std::move(item)); }

void InteractionLog::QueueAnswer(int answer, std::string expectedPrompt) {
  Scripted s;
  s.kind = "msgbox";
  s.target = std::move(expectedPrompt);
  s.value = com::Variant(answer);
  queue_.push_back(std::move(s));
}

void InteractionLog::QueueModal(std::string formName, std::function<void(Form&)> driver) {
  Scripted s;
  s.kind = "modal";
  s.target = std::move(formName);
  s.driver = std::move(driver);
  queue_.push_back(std::move(s));
}

// The empty view makes the asker receive a bare question, with no window to draw.
bool InteractionLog::Take(const std::string& kind, const std::string& target, Scripted& out) {
  return Take(kind, target, out, nullptr);
}

bool InteractionLog::Take(const std::string& kind, const std::string& target, Scripted& out,
                          const std::function<WindowView()>& view) {
  // Two passes at most: the first over what was scripted, the second over what the asker may have
  // queued. The search restarts at the front because the asker can change the queue.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (!SameText(it->kind, kind)) continue;
      if (!it->target.empty() && !SameText(it->target, target)) continue;
      // The item is moved out before erase, which invalidates the iterator; hence the immediate
      // return.
      out = std::move(*it);
      queue_.erase(it);
      return true;
    }
    if (attempt == 0 && asker_) {
      // A window that cannot be drawn is still asked, as a bare question.
      std::shared_ptr<const WindowView> drawn;
      if (view) {
        try {
          drawn = std::make_shared<const WindowView>(view());
        } catch (const std::exception&) {
          drawn = nullptr;
        }
      }
      asker_({kind, target, "", 0, drawn});
    }
  }
  return false;
}

void InteractionLog::Record(InteractionRecord rec) { records_.push_back(std::move(rec)); }

std::vector<int> MessageBoxButtons(long flags) {
  switch (flags & 0xF) {
    case 1: return {1, 2};
    case 2: return {3, 4, 5};
    case 3: return {6, 7, 2};
    case 4: return {6, 7};
    case 5: return {4, 2};
    default: return {1};
  }
}

// The third hex digit is a zero-based index into the buttons. Flags 0x124 offer {6, 7} and index
// 1, so 7 is the default; with 0x224 index 2 is past the end and the first button, 6, is taken.
int MessageBoxDefault(long flags) {
  auto buttons = MessageBoxButtons(flags);
  size_t which = static_cast<size_t>((flags & 0xF00) >> 8);
  return which < buttons.size() ? buttons[which] : buttons.front();
}

int InteractionLog::MessageBox(const std::string& prompt, long flags, const std::string& title) {
  InteractionRecord rec;
  rec.kind = "msgbox";
  rec.target = title;
  rec.prompt = prompt;
  rec.flags = flags;
  int answer = MessageBoxDefault(flags);
  rec.scripted = false;

  // The next box answer in the queue is for this box; an answer that expects another prompt, or
  // that is not one of this box's buttons, stays queued and the box is flagged.
  auto isBox = [](const Scripted& s) { return SameText(s.kind, "msgbox"); };
  auto it = std::find_if(queue_.begin(), queue_.end(), isBox);
  if (it == queue_.end() && asker_) {
    asker_({"msgbox", title, prompt, flags, nullptr});
    // Searched afresh, since queueing an answer invalidates the iterator found before.
    it = std::find_if(queue_.begin(), queue_.end(), isBox);
  }
  if (it == queue_.end()) {
    rec.note = "no answer queued";
  } else if (!it->target.empty() && it->target != prompt) {
    // Prompts must match exactly here, case included, unlike the targets in Take.
    rec.note = "the queued answer expects \"" + it->target + "\"";
  } else {
    int queued = 0;
    bool number = true;
    try {
      queued = it->value.ToLong();
    } catch (const com::Error&) {
      number = false;
    }
    auto buttons = MessageBoxButtons(flags);
    if (!number || std::find(buttons.begin(), buttons.end(), queued) == buttons.end()) {
      rec.note = "the queued answer " + (number ? std::to_string(queued) : std::string("?")) +
                 " is not a button of this box";
    } else {
      answer = queued;
      rec.scripted = true;
      // Erased only once accepted, so a refused answer stays first in line for the next box.
      queue_.erase(it);
    }
  }
  rec.answer = com::Variant(answer);
  records_.push_back(std::move(rec));
  return answer;
}

std::vector<InteractionRecord> InteractionLog::MessageBoxes() const {
  std::vector<InteractionRecord> out;
  for (const auto& r : records_)
    if (r.kind == "msgbox") out.push_back(r);
  return out;
}

std::vector<InteractionRecord> InteractionLog::Unscripted() const {
  std::vector<InteractionRecord> out;
  for (const auto& r : records_)
    if (!r.scripted) out.push_back(r);
  return out;
}

std::vector<InteractionRecord> InteractionLog::TakeBoxesSinceMark() {
  std::vector<InteractionRecord> out;
  for (size_t i = boxMark_; i < records_.size(); ++i)
    if (records_[i].kind == "msgbox") out.push_back(records_[i]);
  // Moves past records of other kinds too, so the next call looks only at what is added from here
  // on.
  boxMark_ = records_.size();
  return out;
}

void InteractionLog::SendKeys(const std::string& keys, bool wait) {
  sentKeys_.push_back(wait ? keys + " (wait)" : keys);
}

void InteractionLog::SetScreenMousePointer(int pointer) {
  screenPointer_ = pointer;
  pointerHistory_.push_back(pointer);
}

void InteractionLog::Reset() {
  queue_.clear();
  records_.clear();
  // Must go back with the records; a mark left beyond the new end would hide the next boxes.
  boxMark_ = 0;
  sentKeys_.clear();
  screenPointer_ = 0;
  pointerHistory_.clear();
}

InteractionLog& Interactions() {
  static InteractionLog log;
  return log;
}

int MsgBox(const std::string& prompt, long flags, const std::string& title) {
  return Interactions().MessageBox(prompt, flags, title);
}

ScreenObject& Screen() {
  static ScreenObject screen;
  return screen;
}

}  // namespace ui
