/*
 * Looks a text up by id in one replaceable, process-wide source, falls back to the caller's
 * English, and then fills the text's numbered places from the parameters.
 */
#include "platform/com/messages.h"

#include <cctype>
#include <memory>
#include <mutex>

namespace com {

namespace {

std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const MessageSource>& Source() {
  static std::shared_ptr<const MessageSource> source;
  return source;
}

}  // namespace

void SetMessageSource(MessageSource source) {
  auto next = source ? std::make_shared<const MessageSource>(std::move(source)) : nullptr;
  std::lock_guard<std::mutex> lock(SourceMutex());
  Source() = std::move(next);
}

std::string Message(const std::string& id, const std::string& english,
                    const std::vector<std::string>& params) {
  std::shared_ptr<const MessageSource> source;
  {
    // The lock covers only the copy of the pointer: the source runs unlocked, so it may call back
    // in here, and one replaced meanwhile lives until this call ends.
    std::lock_guard<std::mutex> lock(SourceMutex());
    source = Source();
  }
  std::string text;
  if (!source || !(*source)(id, text)) text = english;
  return FillBraces(text, params);
}

std::string RuntimeErrorId(long number) { return "Norv.rt.err." + std::to_string(number); }

std::string FillBraces(const std::string& text, const std::vector<std::string>& values, bool* found) {
  if (found) *found = false;
  // Without values the text keeps its braces and `found` stays false.
  if (values.empty()) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // One pass, so braces inside an inserted value stay as they are: "{0}{2}{x}" with the single
    // value "{1}" gives "{1}{x}".
    if (text[i] == '{') {
      size_t j = i + 1;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        const size_t n = std::stoul(text.substr(i + 1, j - i - 1));
        if (n < values.size()) out += values[n];
        if (found) *found = true;
        i = j;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace com
