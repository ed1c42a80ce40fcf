// Row search of the find dialog: the runtime's wildcard patterns and the three search directions
// over one grid column.
#pragma once

#include <string>
#include <vector>

namespace ca {

// `text` Like `pattern`, by characters: "?" any one, "*" any run, "#" a digit, "[..]" one of a
// list or range, "[!..]" one not in it. A pattern with an unclosed "[" raises error 93.
bool LikeMatch(const std::string& text, const std::string& pattern);

// The find dialog's test of one cell: whole word compares equal texts, otherwise the cell must
// match "*" + value + "*"; without case sensitivity both are lower-cased first. A value that is
// no valid pattern matches nothing.
bool FindCellMatches(const std::string& cell, const std::string& value, bool wholeWord,
                     bool caseSensitive);

// The next row of `column` (texts indexed by grid row) after (or before) `currentRow` whose cell
// matches, searching the data rows from `fixedRows`; -1 when none.
long FindNextRow(const std::vector<std::string>& column, long fixedRows, long currentRow,
                 const std::string& value, bool wholeWord, bool caseSensitive, bool downwards);

// Direction index 0 searches down and wraps to the first data row once, 1 down, 2 up.
long FindByDirection(const std::vector<std::string>& column, long fixedRows, long currentRow,
                     const std::string& value, bool wholeWord, bool caseSensitive,
                     int direction);

}  // namespace ca
