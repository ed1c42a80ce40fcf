// UTF-8 text walked one way everywhere. A byte that does not start a well-formed sequence counts as
// one character of its own value, so broken input never stalls a walk or reads past the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace com::utf8 {

// Bytes of the well-formed sequence at `i` (no overlong form, no surrogate, nothing beyond
// U+10FFFF), 0 when there is none.
size_t WellFormedLength(std::string_view s, size_t i);
// Byte offset of the first byte that starts no well-formed sequence; npos when `s` is UTF-8 text
// throughout.
size_t FirstStray(std::string_view s);
inline bool Valid(std::string_view s) { return FirstStray(s) == std::string_view::npos; }
// `s` with each stray byte, and each character `refused` names, written as `replace` writes it
// (given those bytes, it appends to `out`).
std::string Replaced(std::string_view s, const std::function<void(std::string& out, std::string_view bytes)>& replace,
                     const std::function<bool(char32_t)>& refused = {});
// `s` with each stray byte written as \xNN, for naming a refused text in a message.
std::string Shown(std::string_view s);
// `s` as it may be printed on a terminal: each stray byte, and each byte of a control character
// (C0 but the line break and the tab, DEL, C1), written as \xNN. For a text read from a file.
std::string Printable(std::string_view s);
// Bytes of the character at `i` (1 for a stray byte).
size_t CharLength(std::string_view s, size_t i);
char32_t DecodeAt(std::string_view s, size_t i);
// Characters in `s`.
long Count(std::string_view s);
// Display cells: a character of three or more bytes (CJK) takes two.
long Cells(std::string_view s);
// Byte offset of every character, followed by s.size().
std::vector<size_t> Starts(std::string_view s);
std::u32string Decode(std::string_view s);
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view chars);

}  // namespace com::utf8
