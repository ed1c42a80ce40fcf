/*
 * Picks fields out of delimited text, deletes and appends files, and reads single option values
 * from the suite database. Paths pass through text::NativePath before they reach the file system.
 */
#include "common/filehelpers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/dbaccess.h"
#include "common/textutil.h"
#include "platform/com/error.h"

namespace ca {

std::string GetDelimitedField(const std::string& s, const std::string& delimiter, long n) {
  if (s.empty() || delimiter.empty()) return "";
  size_t first = s.find(delimiter);
  // Tested before n, so a text without the delimiter comes back whole even for a negative n.
  if (first == std::string::npos) return s;
  if (n < 0) return "";
  size_t start = 0, end = first;
  // For "a|b|" and n = 1 the field moves from 0..1 to 2..3, giving "b"; n = 2 finds no closing
  // delimiter and gives "".
  for (long k = 0; k < n; ++k) {
    start = end + delimiter.size();
    end = s.find(delimiter, start);
    if (end == std::string::npos) return "";
  }
  return s.substr(start, end - start);
}

void DeleteFileNoWildcard(const std::string& path) {
  if (path.find('*') != std::string::npos) return;
  std::string native = text::NativePath(path);
  std::error_code ec;
  // A directory counts as not found too, as it is no regular file.
  if (!std::filesystem::is_regular_file(native, ec)) com::Raise(53, "File not found", "Kill");
  if (!std::filesystem::remove(native, ec) || ec) com::Raise(75, "Path/File access error", "Kill");
}

bool AppendLineToFile(const std::string& path, const std::string& line, bool recreate) {
  return com::Try(false, [&] {
    std::string native = text::NativePath(path);
    std::error_code ec;
    bool append = !recreate && std::filesystem::exists(native, ec);
    std::ofstream out(native, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) return false;
    out << text::ToAnsi(line) << kCrLf;
    // Closing first flushes the buffer, so a write that fails late still shows in the result.
    out.close();
    return static_cast<bool>(out);
  });
}

std::string GetOptionByCaption(const std::string& sysId, const std::string& caption) {
  // Both texts are quoted: a caption or id with an apostrophe must not end the literal.
  auto rs = detail::OpenClient("select * from accinformation where csysid='" + SqlEscape(sysId) +
                                   "' and ccaption ='" + SqlEscape(caption) + "'",
                               detail::SuiteConn());
  com::Variant value = detail::FirstValue(rs, "cValue");
  detail::CloseQuietly(rs);
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

}  // namespace ca
