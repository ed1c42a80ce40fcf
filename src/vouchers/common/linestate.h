// What the writes of the pending voucher lines share: what a write reads of the lines' months inside
// its own transaction (their calculation still standing on its inputs), the lines as the forms name
// them, the mark a write leaves on a period's lines for the voucher line form to see that its grids
// no longer show what is stored, and the hand edits of amounts that a calculation replaces.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace db {
class Connection;
}

namespace ca {

// The error of a write of lines refused on what it stands on (its text says what changed and what
// to do).
inline constexpr long kErrLinesRefused = 8892;

// The periods of the lines that `where` picks (a condition on pl_CO_CA_SPDf), ascending.
std::vector<int> PeriodsOfLines(db::Connection& conn, const std::string& where);

// Of `periods` (in any order, repeated or not), the months whose calculation no longer stands on
// its inputs, each said by `key`
// ({0} the functions whose data changed, {1} the month, {2} `what`), one a line; "" when every one
// still stands (or was never calculated).
std::string StaleCalculationText(db::Connection& conn, const std::vector<int>& periods, const std::string& key,
                                 const std::string& what = "");

// The lines by id as the voucher forms name them: kind, the cost object's order line and product
// when `withOrder`, item and cost centre, and the amount as stored when `withAmount`.
std::map<std::string, std::string> LineLabels(db::Connection& conn, const std::vector<std::string>& ids,
                                              bool withAmount = true, bool withOrder = false);

// What changed a period's pending lines last, for a form that showed them before: a count that
// every such change raises, the function that made it (its menu code, or kLinesReopened) and whose
// login it was.
struct LinesChange {
  long long stamp = 0;
  std::string function, user;
  bool operator==(const LinesChange& other) const { return stamp == other.stamp; }
};
// The lines of posted reversals made pending again, whichever window's opening did it.
inline constexpr const char* kLinesReopened = "reopen";
// Inside the writer's transaction: the pending lines of `periods` (in any order, repeated or not)
// were replaced, numbered, built or freed by `function` of this login.
void MarkLinesChanged(db::Connection& conn, const std::vector<int>& periods, const std::string& function);
LinesChange ReadLinesChange(db::Connection& conn, int period);
// Inside the writer's transaction: this login, on this computer, wrote pending lines of `periods`
// (MarkLinesChanged notes it too). Unlike a change, no open line form is told of it.
void NoteLinesWriter(db::Connection& conn, const std::vector<int>& periods);
// Who wrote the pending lines of `period` last; both empty when nobody is known to have.
struct LinesWriter {
  std::string user, computer;
};
LinesWriter LastLinesWriter(db::Connection& conn, int period);
// How the voucher line form tells that `change` came after it read the lines of `period`.
std::string LinesChangedText(int period, const LinesChange& change);

// A pending line whose amount a user stored over the calculation's own figure (iCalAmo), and what
// the next calculation of its period put in its place (the line of the same kind and origin).
struct HandEdit {
  std::string label;             // as LineLabels names it, without amount
  std::string key;               // its kind and origin, by which the new line is found
  com::Variant stored, calculated;
  bool replaced = false;         // a new line of the same kind and origin was written
  com::Variant replacedBy;       // its amount
};
// Inside the calculation's transaction, before it deletes the period's pending lines.
std::vector<HandEdit> StoredHandEdits(db::Connection& conn, int period);
// After it wrote the new ones: each edit's replacement.
void FindReplacements(db::Connection& conn, int period, std::vector<HandEdit>& edits);
// The calculation's word on them under its result ("" for none).
std::string ReplacedHandEditsMessage(const std::vector<HandEdit>& edits);

}  // namespace ca
