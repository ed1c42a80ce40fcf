// libFuzzer target of the dialect's tokenizer and translator: any text either translates or raises
// com::Error; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/error.h"
#include "platform/db/tsql/translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    db::tsql::Tokenize(text);
  } catch (const com::Error&) {
  }
  try {
    db::tsql::TranslateBatch(text);
  } catch (const com::Error&) {
  }
  return 0;
}
