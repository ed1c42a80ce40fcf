// The voucher windows' one answer to a failed database step: a row another user changed asks
// whether to run the step again, a locked row or table is waited for and retried (silently twice,
// then on the user's word), anything else is shown and gives the operation up. Each window holds
// one handler, so its count of lock conflicts runs across its operations. The questions have a
// bound: an unattended run answers each with its default, Yes, and a step that can never succeed
// would otherwise be retried for good; past it the error is shown and the operation given up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ca {

// The information box of a save that ran as one transaction and failed, in the login's language:
// nothing was saved, what was typed stays in the window to be saved again, what to do; the error's
// own words (for a refusal of the database the engine's, never the statement) are its detail line.
void ShowSaveRefused(const std::string& detail);

// The pause before a lock retry, and the random fraction that keeps two users from retrying in
// step. Tests give their own, so that no test sleeps.
struct RetryClock {
  std::function<void(std::chrono::microseconds)> sleep;
  std::function<double()> fraction;  // in [0, 1)
  static RetryClock Real();
};

class DbErrorHandler {
 public:
  explicit DbErrorHandler(RetryClock clock = RetryClock::Real()) : clock_(std::move(clock)) {}

  // A window's own answer to an error number (true: run the step again), asked before the common
  // rules.
  using Answer = std::function<bool(long number, const std::string& message, const std::string& title)>;
  void SetAnswer(long number, Answer answer) { answers_[number] = std::move(answer); }

  // True: run the failed step again; false: give the operation up. Shows its own questions and
  // messages under `title`.
  bool HandleDbError(long number, const std::string& message, const std::string& title);

  // Runs one step; a failure goes to HandleDbError and the step runs again while it answers true.
  // True once the step has run, false when the user gave it up or the retries reached their bound
  // (the caller's clean-up follows). A step that runs inside a transaction is retried inside it:
  // such a transaction starts with TransactionMode::Write, or the step is the whole transaction.
  bool RunStep(const std::function<void()>& step, const std::string& title);
  // The same with the title made only when a step fails (a list runs a step for each of its lines).
  bool RunStep(const std::function<void()>& step, const std::function<std::string()>& title);

  int16_t LockRetries() const { return m_LockRetries; }
  // Questions asked for the failures since a step last ran or an operation was given up.
  int Questions() const { return m_Questions; }
  // The most questions asked before the failure is shown and the operation given up: a step that
  // keeps meeting a lock runs at most 13 times (twice silently retried, then two more runs for
  // each Yes).
  static constexpr int kMaxQuestions = 5;
  void SetClock(RetryClock clock) { clock_ = std::move(clock); }


  // The longest pause, at the second conflict in a row.
  static constexpr std::chrono::microseconds kLongestPause{3999 * 4};

 private:
  void PauseBeforeRetry();
  // The question of a retry, or, past the bound, the error shown: true when the user answered Yes.
  bool AskToRetry(const std::string& question, const std::string& message, const std::string& title);
  // The source of the error being handled: a box that gives the operation up tells a refusal of
  // the database as such (RefusalText).
  std::string errorSource_;

  RetryClock clock_;
  std::map<long, Answer> answers_;
  int16_t m_LockRetries = 0;
  int m_Questions = 0;
};

}  // namespace ca
