/*
 * Builds the runtime's errors from a number and a text, and runs statements so that their errors
 * can be inspected or the statement repeated. Raise throws an Error, whose constructor settles the
 * description through StandardErrorText. That function takes its English text from
 * EnglishErrorText and passes it with an id to Message. Try turns a caught exception into an
 * ErrInfo, while Retry throws the error on once it gives up.
 */
#include "platform/com/error.h"

#include <utility>

#include "platform/com/messages.h"

namespace com {

Error::Error(long number, std::string description, std::string source, std::string sql)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      sql_(std::move(sql)) {
  // A caller's own wording is kept. An empty text, or one equal to the English standard text, such
  // as "Overflow" with number 6, is replaced by what StandardErrorText gives for the number.
  if (description_.empty() || (number_ != 0 && description_ == EnglishErrorText(number_)))
    description_ = StandardErrorText(number_);
  // Set last, so that it holds the settled description and not the text passed in.
  what_ = description_;
}

void Raise(long number, std::string description, std::string source) {
  throw Error(number, std::move(description), std::move(source));
}

std::string StandardErrorText(long number) {
  if (number == 0) return "";
  const std::string english = EnglishErrorText(number);
  // An empty answer marks a number that isn't in the table; such numbers share one general text.
  if (english.empty())
    return Message("Norv.rt.err.other", "Application-defined or object-defined error");
  return Message(RuntimeErrorId(number), english);
}

// The wording matters beyond display: the constructor compares descriptions with it, so changing a
// text here changes which descriptions count as standard.
std::string EnglishErrorText(long number) {
  switch (number) {
    case 0: return "";
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 17: return "Can't perform requested operation";
    case 28: return "Out of stack space";
    case 35: return "Sub or Function not defined";
    case 48: return "Error in loading DLL";
    case 51: return "Internal error";
    case 453: return "Specified DLL function not found";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 92: return "For loop not initialized";
    case 93: return "Invalid pattern string";
    case 94: return "Invalid use of Null";
    case 380: return "Invalid property value";
    case 381: return "Invalid property array index";
    case 383: return "Property is read-only";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 430: return "Class does not support Automation or does not support expected interface";
    case 438: return "Object doesn't support this property or method";
    case 440: return "Automation error";
    case 445: return "Object doesn't support this action";
    case 446: return "Object doesn't support named arguments";
    case 447: return "Object doesn't support current locale setting";
    case 448: return "Named argument not found";
    case 449: return "Argument not optional";
    case 450: return "Wrong number of arguments or invalid property assignment";
    case 451: return "Property let procedure not defined and property get procedure did not return an object";
    case 457: return "This key is already associated with an element of this collection";
    case 458: return "Variable uses an Automation type not supported in Visual Basic";
    case 9999: return "Application-defined or object-defined error";
    case 32811: return "Element not found";
    case 35600: return "Index out of bounds";
    case 35601: return "Element not found";
    case 35602: return "Key is not unique in collection";
    default: return "";
  }
}

// A statement that succeeds returns the ErrInfo as it was constructed. Exceptions that are neither
// Error nor derived from std::exception pass through to the caller.
ErrInfo Try(const std::function<void()>& statement) {
  ErrInfo info;
  try {
    statement();
  } catch (const Error& e) {
    info.Number = e.Number();
    info.Description = e.Description();
    info.Source = e.Source();
    info.Sql = e.Sql();
  } catch (const std::exception& e) {
    // Other exceptions carry no number, so they are reported as 5 with their own text as the
    // description.
    info.Number = 5;
    info.Description = e.what();
  }
  return info;
}

void Retry(int tries, const std::function<void()>& step,
           const std::function<bool(const Error&)>& retryable) {
  // Zero or negative counts still run the step once.
  if (tries < 1) tries = 1;
  for (int attempt = 1;; ++attempt) {
    try {
      step();
      return;
    } catch (const Error& e) {
      // The original error goes on to the caller after the last attempt, when no test was given,
      // or when the test refuses it. With tries at 3, a step that fails twice with retryable
      // errors gets its third run at once, without a pause. The step must therefore bear being run
      // again from its start.
      if (attempt >= tries || !retryable || !retryable(e)) throw;
    }
  }
}

}  // namespace com
