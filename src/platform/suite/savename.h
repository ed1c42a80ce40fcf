// The rule of a name the save window takes, apart from the output service so that the portal's page
// can refuse a name before it reaches the window.
#pragma once

#include <string>

namespace suite {

// Whether `name` is a file's name alone, of printable characters: no folder ("a/b", "..\\x", ".."),
// no control character (NUL among them), whole UTF-8. The save window takes such a name into the
// company's output folder.
bool PlainFileName(const std::string& name);

}  // namespace suite
