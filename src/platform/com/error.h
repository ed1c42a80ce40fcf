// One error type for the whole system: number, description, source, as the runtime's Err object.
// The description is what a user may see; a failed statement's SQL travels beside it, for logs and
// tests, never inside it.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace com {

class Error : public std::exception {
 public:
  // An empty description, or the runtime's standard English text of `number`, becomes the standard
  // text in the login's language.
  Error(long number, std::string description, std::string source = "", std::string sql = "");
  long Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }
  // The SQL that failed ("" when the error is not a statement's): the statement as run and the
  // module's text it came from, one per line.
  const std::string& Sql() const { return sql_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  long number_;
  std::string description_;
  std::string source_;
  std::string sql_;
  std::string what_;
};

// Raises error `number`; an empty description takes the runtime's standard text for that number
// ("Type mismatch" for 13, "Overflow" for 6, ...).
[[noreturn]] void Raise(long number, std::string description = "", std::string source = "");
// The standard text of run-time error `number` in the login's language.
std::string StandardErrorText(long number);
// The same in English, as the runtime wrote it; "" for a number without a text of its own.
std::string EnglishErrorText(long number);

// The runtime's Err object as one value, for code that inspects the last error after a step.
struct ErrInfo {
  long Number = 0;
  std::string Description;
  std::string Source;
  std::string Sql;
  void Clear() { *this = ErrInfo{}; }
  explicit operator bool() const { return Number != 0; }
};

// "On Error Resume Next" for one statement: runs it, returns what it raised (Number 0 if nothing).
// Only com::Error and std::exception are caught; the latter as error 5 with its what().
ErrInfo Try(const std::function<void()>& statement);

// The same for a function that answers a value: `fallback` when it raises.
template <class T, class F>
T Try(T fallback, F&& function) {
  T result = std::move(fallback);
  Try(std::function<void()>([&] { result = function(); }));
  return result;
}

// A retried step, always bounded: runs `step` up to `tries` times while it raises an error for which
// `retryable` answers true; the last error propagates.
void Retry(int tries, const std::function<void()>& step,
           const std::function<bool(const Error&)>& retryable);

}  // namespace com
