// The file logger handed to the configured components under "logger".
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/object.h"
#include "platform/xml/dom.h"

namespace ca {

// Mode 0 writes nothing, 1 (debug) builds the header and writes nothing, 2 (file) appends each
// entry to <base path>\logs\Norv_CW_CA_<module>.log: an empty line, the header, an empty line and
// the message with "-->" before each of its lines. Late-bound members: LogMode, FormatString, Init,
// Log (and Logger_Log).
class CommonLogger : public com::Object {
 public:
  std::string ClassName() const override { return "CommonLogger"; }
  int32_t LogMode() const { return logMode_; }
  const std::string& FormatString() const { return formatString_; }

  // Reads `mode` and the mode's `format` below the logger element; a missing child raises 91 with
  // what was set before kept.
  void Init(const xml::Node& element);
  // Entry parameters "module", "action", "info" (a missing key reads as empty text).
  void Log(const com::Variant& parameters);
  // The file an entry of `module` goes to.
  static std::string LogFilePath(const std::string& module);

  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  int32_t logMode_ = 0;
  std::string formatString_;
};

}  // namespace ca
