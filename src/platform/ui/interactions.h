// The script queue and the record of everything the user would have been asked.
//
// Headless, nobody sits in front of the screen: every question a form or a service asks (a message
// box, a modal dialog, a filter or reference window of the suite) takes its answer from one queue
// that a test or a portal script fills beforehand, in the order the questions will come. Each
// question is recorded with its answer. A question nobody scripted takes its default (the box's
// default button, the dialog's close box) and is flagged, so a test can assert that nothing
// unexpected was asked: `EXPECT_TRUE(ui::Interactions().Unscripted().empty())`.
//
// Kinds used by this layer: "msgbox" (answer by value: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
// 6 Yes, 7 No; target = the prompt expected, empty for any) and "modal" (target = the form's name,
// empty for any; a driver run on the shown form). Other layers add their own kinds ("filter",
// "refer", "voucher", ...) with a target and a payload and consume them with Take().
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/variant.h"

namespace ui {

class Form;

// One scripted answer waiting in the queue.
struct Scripted {
  std::string kind;    // "msgbox", "modal", or another layer's kind; compared without regard to case
  std::string target;  // what it answers: a prompt, a form name, a window name; empty: the next one
  com::Variant value;  // the answer or payload
  std::function<void(Form&)> driver;  // "modal": run on the shown form (set fields, click, answer)
};

// One question as it was asked, with the answer it got.
struct InteractionRecord {
  std::string kind;
  std::string target;  // the form's name for "modal", the title for "msgbox", the window otherwise
  std::string prompt;  // the text of a box; empty otherwise
  long flags = 0;      // the box's flags
  com::Variant answer;
  bool scripted = true;  // false: nobody answered, the default was taken
  std::string note;      // why it was not scripted (no answer queued, prompt mismatch, ...)
};

// What a window of the suite shows, for a person to answer it as that window: its fields (a
// filter's items, the page set-up's settings, a file name) or the rows it lists to pick from (a
// reference, the voucher window's lines). Only a person's asker looks at it; scripts answer
// without it.
struct WindowView {
  struct Field {
    std::string key, caption;
    std::string value, value2;  // as shown now; value2 the upper end of a range
    bool range = false;
    std::vector<std::string> choices;  // a choice among these (a list), or any text when empty
    std::vector<std::string> choiceCaptions;  // what each choice shows, when it differs from its value
    bool list = false;  // a list even when it offers no choice now (one that refers to rows)
  };
  std::string title;
  std::vector<Field> fields;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  bool multi = false;      // several rows may be picked
  bool pickRows = false;   // a row is the answer (by its first column); else the rows are shown
  size_t moreRows = 0;     // rows the window holds beyond those listed
  std::string search;      // what its search box holds when it opens (the rows it finds listed first)
};

class InteractionLog {
 public:
  // Queueing, for tests and the portal's script.
  void Queue(Scripted item);
  void QueueAnswer(int answer, std::string expectedPrompt = "");
  void QueueModal(std::string formName, std::function<void(Form&)> driver);
  // A driver for a form of a known class: the form is cast to F (a wrong class is error 13).
  template <class F>
  void QueueModalAs(std::string formName, std::function<void(F&)> driver) {
    QueueModal(std::move(formName), [d = std::move(driver)](Form& f) {
      auto* typed = dynamic_cast<F*>(&f);
      if (!typed) com::Raise(13, "", "ui::Interactions");
      d(*typed);
    });
  }

  // Consuming, for the layers that ask: the first queued item of `kind` whose target is empty or
  // equals `target` (without regard to case); false when there is none. Entries of other kinds
  // keep their place.
  bool Take(const std::string& kind, const std::string& target, Scripted& out);
  // The same for a window a person can be shown: `view` draws it when the asker is asked.
  bool Take(const std::string& kind, const std::string& target, Scripted& out,
            const std::function<WindowView()>& view);
  void Record(InteractionRecord rec);

  // The message box: records it and answers from the queue, or takes its default button.
  int MessageBox(const std::string& prompt, long flags, const std::string& title);

  // What happened.
  const std::vector<InteractionRecord>& Records() const { return records_; }
  std::vector<InteractionRecord> MessageBoxes() const;
  std::vector<InteractionRecord> Unscripted() const;
  const std::deque<Scripted>& Pending() const { return queue_; }
  // Boxes since the last call: render() shows them once.
  std::vector<InteractionRecord> TakeBoxesSinceMark();

  // Recorded side effects of the forms toolkit.
  const std::vector<std::string>& SentKeys() const { return sentKeys_; }
  void SendKeys(const std::string& keys, bool wait = false);
  int ScreenMousePointer() const { return screenPointer_; }
  void SetScreenMousePointer(int pointer);
  const std::vector<int>& MousePointerHistory() const { return pointerHistory_; }

  // Empties the queue, the records and the recorded keys: a clean state for the next test.
  void Reset();

  // A person in front of the screen: called when a question finds no answer queued for it (kind,
  // target, and for a box its prompt, title in target, and flags). The asker may queue an answer
  // (or a modal driver) before it returns; the question then looks in the queue once more.
  struct Question {
    std::string kind, target, prompt;
    long flags = 0;
    std::shared_ptr<const WindowView> view;  // the window as the suite draws it; null for a box or a bare question
  };
  void SetAsker(std::function<void(const Question&)> asker) { asker_ = std::move(asker); }

 private:
  std::deque<Scripted> queue_;
  std::vector<InteractionRecord> records_;
  size_t boxMark_ = 0;
  std::vector<std::string> sentKeys_;
  int screenPointer_ = 0;
  std::vector<int> pointerHistory_;
  std::function<void(const Question&)> asker_;
};

// The one log of the process: the module and the host share it.
InteractionLog& Interactions();

// The toolkit's message box: asks Interactions(). Returns the answer's value.
int MsgBox(const std::string& prompt, long flags = 0, const std::string& title = "");

// The buttons a box's flags offer, in order, and the one its flags make the default.
std::vector<int> MessageBoxButtons(long flags);
int MessageBoxDefault(long flags);

// The event pump: nothing runs behind the caller's back, so there is nothing to pump.
inline void DoEvents() {}

// MousePointer values the forms set.
inline constexpr int kPointerUpArrow = 10;
inline constexpr int kPointerHourglass = 11;
inline constexpr int kPointerArrowHourglass = 13;
// Key codes the forms handle.
inline constexpr int kKeyF2 = 113;
// Twips in a pixel of a 96 dpi screen.
inline constexpr long kTwipsPerPixel = 15;

// Screen.MousePointer and SendKeys, recorded.
struct ScreenObject {
  int MousePointer() const { return Interactions().ScreenMousePointer(); }
  void SetMousePointer(int p) { Interactions().SetScreenMousePointer(p); }
  long Width() const { return 15360; }   // twips of a 1024 x 768 screen
  long Height() const { return 11520; }
};
ScreenObject& Screen();
inline void SendKeys(const std::string& keys, bool wait = false) {
  Interactions().SendKeys(keys, wait);
}

}  // namespace ui
