// The rule of a name the save window takes, apart from the output service so that the portal's page
// can refuse a name before it reaches the window.
#pragma once

#include <string>

namespace suite {

// What keeps a text from being a file's name alone: a folder in it ("a/b", "..\\x", ".."; empty
// too), a control character (NUL among them) or a byte that is no UTF-8, or more bytes than a file
// name holds (kMaxNameBytes).
enum class NameFault { kNone, kFolder, kCharacter, kTooLong };
inline constexpr size_t kMaxNameBytes = 255;
NameFault SaveNameFault(const std::string& name);

// Whether `name` is a file's name alone, of printable characters: SaveNameFault finds nothing. The
// save window takes such a name into the company's output folder.
inline bool PlainFileName(const std::string& name) { return SaveNameFault(name) == NameFault::kNone; }

// A name as a message can show it: a control character or a stray byte as \xNN.
std::string ShownName(const std::string& name);

}  // namespace suite
