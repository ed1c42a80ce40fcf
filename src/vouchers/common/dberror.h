// The voucher windows' one answer to a failed database step: a row another user changed asks
// whether to run the step again, a locked row or table is waited for and retried (silently twice,
// then on the user's word), anything else is shown and gives the operation up. Each window holds
// one handler, so its count of lock conflicts runs across its operations.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ca {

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
  // True once the step has run, false when the user gave it up (the caller's clean-up follows).
  bool RunStep(const std::function<void()>& step, const std::string& title);

  int16_t LockRetries() const { return m_LockRetries; }
  void SetClock(RetryClock clock) { clock_ = std::move(clock); }

  // The longest pause, at the second conflict in a row.
  static constexpr std::chrono::microseconds kLongestPause{3999 * 4};

 private:
  void PauseBeforeRetry();

  RetryClock clock_;
  std::map<long, Answer> answers_;
  int16_t m_LockRetries = 0;
};

}  // namespace ca
