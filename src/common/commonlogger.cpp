/*
 * Turns a log entry into a header and a marked message and appends both to the module's log file.
 * Init has to run first: it reads the mode and the header template, and without a template Log
 * returns at once. Late-bound callers reach both through Invoke.
 */
#include "common/commonlogger.h"

#include "common/filehelpers.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

std::string ChildText(const xml::Node& element, const char* path) {
  if (!element) com::Raise(91, "", "CommonLogger.Init");
  xml::Node child = element.SelectSingleNode(path);
  if (!child) com::Raise(91, std::string("Object variable not set: ") + path, "CommonLogger.Init");
  // Lower-casing turns a configured $Date into the $date that Log replaces; the template's fixed
  // text becomes lower case too.
  return text::Lower(text::Trim(child.Text()));
}

// A Dictionary is read directly; another object is asked for its Item property by late binding.
com::Variant Param(const com::Variant& parameters, const char* key) {
  auto dict = std::dynamic_pointer_cast<com::Dictionary>(parameters.ToObject());
  if (dict) return dict->Get(com::Variant(key));
  std::vector<com::Variant> args{com::Variant(key)};
  if (!parameters.Obj()) com::Raise(91);
  return parameters.Obj()->Invoke("Item", com::CallKind::PropertyGet, args);
}

}  // namespace

void CommonLogger::Init(const xml::Node& element) {
  // A mode outside these three leaves both fields as they were.
  std::string mode = ChildText(element, "mode");
  if (mode == "null") {
    logMode_ = 0;
  } else if (mode == "debug") {
    logMode_ = 1;
    formatString_ = ChildText(element, "debug/format");
  } else if (mode == "file") {
    logMode_ = 2;
    formatString_ = ChildText(element, "file/format");
  }
}

std::string CommonLogger::LogFilePath(const std::string& module) {
  return text::NativePath(CurrentLogin().BasePath() + "\\logs\\Norv_CW_CA_" + module + ".log");
}

void CommonLogger::Log(const com::Variant& parameters) {
  if (formatString_.empty() || logMode_ == 0) return;
  std::string module = com::CStr(Param(parameters, "module"));
  std::string action = com::CStr(Param(parameters, "action"));
  std::string header = formatString_;
  header = text::ReplaceAll(header, "$date", com::CStr(com::Format(com::Date(), "Short Date")));
  header = text::ReplaceAll(header, "$time", com::CStr(com::Format(com::Now(), "Long Time")));
  header = text::ReplaceAll(header, "$module", GetText(module));
  header = text::ReplaceAll(header, "$action", GetText(action));
  if (logMode_ != 2) return;
  std::string info = com::CStr(Param(parameters, "info"));
  // Every line of the message, the first included, starts with "-->".
  info = text::ReplaceAll(text::ReplaceAll(info, kCrLf, "\n"), "\n", kCrLf);
  // The break put in front gives the first line its marker too: "a", break, "b" becomes break,
  // "-->a", break, "-->b".
  std::string body = text::ReplaceAll(kCrLf + info, kCrLf, kCrLf + "-->");
  AppendLineToFile(LogFilePath(module), kCrLf + header + kCrLf + body, false);
}

com::Variant CommonLogger::Invoke(const std::string& name, com::CallKind kind,
                                  std::vector<com::Variant>& args) {
  // Member names match in any case; Log or Init with an argument count other than one falls
  // through to the base class.
  std::string n = text::Upper(name);
  if (n == "LOGMODE") return com::Variant(static_cast<int>(logMode_));
  if (n == "FORMATSTRING") return com::Variant(formatString_);
  if ((n == "LOG" || n == "LOGGER_LOG") && args.size() == 1) {
    Log(args[0]);
    return com::Variant();
  }
  if (n == "INIT" && args.size() == 1) {
    Init(xml::FromVariant(args[0]));
    return com::Variant();
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace ca
