// libFuzzer target of the dialect's tokenizer and translator: any text either translates or raises
// com::Error; nothing else may escape, crash or hang. The same text, stored as each declared type,
// converts or gives SQL Server's error text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/error.h"
#include "platform/db/tsql/storage.h"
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
  static const char* const kTypes[] = {"money", "smallmoney", "decimal(5,2)", "numeric(38,10)", "int", "smallint",
                                       "tinyint", "bigint", "bit", "datetime", "smalldatetime", "date", "float"};
  for (const char* type : kTypes) {
    db::tsql::StoreValue in, out;
    in.type = db::tsql::StoreValue::Text;
    in.text = text;
    std::string error;
    if (!db::tsql::StoreAs(db::tsql::StoreTypeOf(type), in, out, error) && error.empty()) __builtin_trap();
  }
  return 0;
}
