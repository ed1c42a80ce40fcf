/*
 * Runs a database step again and again until it succeeds or is given up. RunStep catches
 * com::Error and hands it to HandleDbError, whose answer decides on another run; other exceptions
 * pass through to the caller. Two counters carry the state between failures, one for lock
 * conflicts and one for questions asked, and a step that succeeds clears both.
 */
#include "vouchers/common/dberror.h"

#include <cmath>
#include <random>
#include <thread>

#include "common/texts.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "portal/templates.h"

namespace ca {

RetryClock RetryClock::Real() {
  // The generator is shared by pointer, so copies of the clock continue one random sequence
  // instead of each repeating it.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return {[](std::chrono::microseconds d) { std::this_thread::sleep_for(d); },
          [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); }};
}

void ShowSaveRefused(const std::string& detail) {
  ShowInfo(GetText("Norv.ca.tekvar.handle.saverefused", detail));
}

bool DbErrorHandler::AskToRetry(const std::string& question, const std::string& message, const std::string& title) {
  if (m_Questions >= kMaxQuestions) {
    LangMsgBox(RefusalText(errorSource_, message), vbExclamation, title);
    m_Questions = 0;
    return false;
  }
  ++m_Questions;
  if (LangMsgBox(question, vbYesNo + vbExclamation, title) == vbYes) return true;
  m_Questions = 0;
  return false;
}

bool DbErrorHandler::HandleDbError(long number, const std::string& message, const std::string& title) {
  auto own = answers_.find(number);
  if (own != answers_.end()) {
    m_LockRetries = 0;
    m_Questions = 0;
    return own->second(number, message, title);
  }
  if (number == db::kErrRecordChanged) {
    m_LockRetries = 0;
    return AskToRetry(GetText("Norv.ca.tekvar.frmvofin.02096"), message, title);
  }
  if (db::IsLockNumber(number)) {
    ++m_LockRetries;
    if (m_LockRetries >= 3) {
      if (!AskToRetry(GetText("Norv.ca.tekvar.handle.00882"), message, title)) {
        m_LockRetries = 0;
        return false;
      }
      // Starting again at 1 rather than 0 makes this run's pause the shortest and leaves one more
      // silent retry before the next question.
      m_LockRetries = 1;
    }
    // No events are let through before the pause: another handler of the window must not run in
    // the middle of a retried step.
    PauseBeforeRetry();
    return true;
  }
  LangMsgBox(RefusalText(errorSource_, message), vbExclamation, title);
  m_LockRetries = 0;
  m_Questions = 0;
  return false;
}

void DbErrorHandler::PauseBeforeRetry() {
  double r = clock_.fraction ? clock_.fraction() : 0.0;
  // Written as a negated range test so that a NaN also falls back to 0.
  if (!(r >= 0.0 && r < 1.0)) r = 0.0;
  // The base is 1000 to 3999 microseconds and grows with the square of the count: a fraction of
  // 0.5 gives 2500 at the first conflict and 10000 at the second.
  const long base = static_cast<long>(std::floor(r * 3000 + 1000));
  const long micros = base * m_LockRetries * m_LockRetries;
  if (clock_.sleep) clock_.sleep(std::chrono::microseconds(micros));
}

bool DbErrorHandler::RunStep(const std::function<void()>& step, const std::string& title) {
  return RunStep(step, [&title] { return title; });
}

bool DbErrorHandler::RunStep(const std::function<void()>& step, const std::function<std::string()>& title) {
  for (;;) {
    try {
      step();
      // A step that went through ends its run of lock waits: the next conflict waits afresh.
      m_Questions = 0;
      m_LockRetries = 0;
      return true;
    } catch (const com::Error& e) {
      // The database's own refusals are said as such; the module's errors speak for themselves.
      errorSource_ = e.Source();
      const bool again = HandleDbError(e.Number(), e.Description(), title());
      errorSource_.clear();
      if (!again) return false;
    }
  }
}

}  // namespace ca
