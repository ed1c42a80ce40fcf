// Text, file and option helpers.
#pragma once

#include <string>

namespace ca {

// Field n (from 0) of a delimiter-terminated list: "a|b|" gives "b" for 1; the text after the last
// delimiter is never a field; without any delimiter the whole text.
std::string GetDelimitedField(const std::string& text, const std::string& delimiter, long n);

// Deletes one file; a path with "*" is left alone. A missing file raises error 53.
void DeleteFileNoWildcard(const std::string& path);

// cValue of the accinformation row of a system id and caption; "" without a row or for Null.
std::string GetOptionByCaption(const std::string& sysId, const std::string& caption);

// Appends `line` and a line break to a file (created when missing or when `recreate`); false when
// the file cannot be written. Text is written in the ANSI code page (GBK).
bool AppendLineToFile(const std::string& path, const std::string& line, bool recreate);

}  // namespace ca
