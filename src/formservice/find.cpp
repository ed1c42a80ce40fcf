/*
 * Tests texts against wildcard patterns and walks a grid column for the next matching row.
 * Patterns and texts are decoded to 32-bit characters first, so that one wildcard stands for one
 * character, not one byte. A pattern goes through Validate before Match, which counts on each
 * bracket being closed. The row searches apply the cell test to one row after another and hold no
 * state between calls.
 */
#include "formservice/find.h"

#include <cwctype>

#include "common/textutil.h"
#include "platform/com/error.h"

namespace ca {

namespace {

std::u32string FindLower(std::u32string s) {
  for (auto& c : s) c = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// Checks the pattern once, so that an invalid one fails whatever text it is tested against.
void Validate(const std::u32string& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != U'[') continue;
    size_t close = p.find(U']', i + 1);
    if (close == std::u32string::npos) com::Raise(93, "Invalid pattern string", "Like");
    i = close;
  }
}

bool InList(char32_t c, const std::u32string& p, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k) {
    // For "b-d" the bounds are tested and k moves on past "d". A hyphen with no character after it
    // in the list, as in "[a-]", is compared as itself.
    if (k + 2 < to && p[k + 1] == U'-') {
      if (c >= p[k] && c <= p[k + 2]) return true;
      k += 2;
    } else if (p[k] == c) {
      return true;
    }
  }
  return false;
}

bool Match(const std::u32string& t, size_t ti, const std::u32string& p, size_t pi) {
  while (pi < p.size()) {
    char32_t pc = p[pi];
    if (pc == U'*') {
      while (pi < p.size() && p[pi] == U'*') ++pi;
      if (pi == p.size()) return true;
      // Tries the rest of the pattern at each later position: "a*c" on "abc" fails at "b" and
      // succeeds at "c".
      for (size_t k = ti; k <= t.size(); ++k)
        if (Match(t, k, p, pi)) return true;
      return false;
    }
    if (ti >= t.size()) return false;
    char32_t tc = t[ti];
    if (pc == U'?') {
    } else if (pc == U'#') {
      if (tc < U'0' || tc > U'9') return false;
    } else if (pc == U'[') {
      // Validate has made sure that this bracket exists, so close is a valid index.
      size_t close = p.find(U']', pi + 1);
      bool negate = pi + 1 < close && p[pi + 1] == U'!';
      bool in = InList(tc, p, pi + (negate ? 2 : 1), close);
      if (in == negate) return false;
      pi = close;
    } else if (pc != tc) {
      return false;
    }
    ++ti;
    ++pi;
  }
  return ti == t.size();
}

}  // namespace

bool LikeMatch(const std::string& text, const std::string& pattern) {
  std::u32string p = text::Decode(pattern);
  Validate(p);
  return Match(text::Decode(text), 0, p, 0);
}

bool FindCellMatches(const std::string& cell, const std::string& value, bool wholeWord,
                     bool caseSensitive) {
  std::u32string c = text::Decode(cell), v = text::Decode(value);
  if (!caseSensitive) {
    c = FindLower(c);
    // The pattern is lowered too, so a range "[A-C]" turns into "[a-c]".
    v = FindLower(v);
  }
  // Whole word takes wildcards literally; an empty value finds only empty cells here, but every
  // cell below.
  if (wholeWord) return c == v;
  std::u32string p = U"*" + v + U"*";
  try {
    Validate(p);
  } catch (const com::Error&) {
    return false;  // an invalid pattern finds nothing, never the row under test
  }
  return Match(c, 0, p, 0);
}

long FindNextRow(const std::vector<std::string>& column, long fixedRows, long currentRow,
                 const std::string& value, bool wholeWord, bool caseSensitive, bool downwards) {
  long rows = static_cast<long>(column.size());
  if (downwards) {
    for (long r = currentRow + 1; r < rows; ++r)
      if (r >= fixedRows && FindCellMatches(column[r], value, wholeWord, caseSensitive)) return r;
  } else {
    for (long r = currentRow - 1; r >= fixedRows; --r)
      if (r < rows && FindCellMatches(column[r], value, wholeWord, caseSensitive)) return r;
  }
  return -1;
}

long FindByDirection(const std::vector<std::string>& column, long fixedRows, long currentRow,
                     const std::string& value, bool wholeWord, bool caseSensitive,
                     int direction) {
  if (direction == 2)
    return FindNextRow(column, fixedRows, currentRow, value, wholeWord, caseSensitive, false);
  long found = FindNextRow(column, fixedRows, currentRow, value, wholeWord, caseSensitive, true);
  // The second pass runs from the first data row to the end, so it can come back to the current
  // row itself.
  if (found < 0 && direction == 0)
    found = FindNextRow(column, fixedRows, fixedRows - 1, value, wholeWord, caseSensitive, true);
  return found;
}

}  // namespace ca
