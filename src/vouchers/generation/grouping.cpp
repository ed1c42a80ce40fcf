// The marks of the generation list and the groups of a run: select all, clear, the test for a
// mark, the group numbers a run shows in column 16, and the lines that belong with a clicked one.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/generation/completeline.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/generation/runnumber.h"

namespace ca {

std::vector<std::pair<int, std::string>> frmvocre::SelectAllLines() {
  // A line set aside stays unmarked: the run leaves it out, and a mark would say it goes in. Each
  // complete line gets the look a single mark gives it, so that a line another user is editing or
  // has chosen is not marked either; the locks are taken together and the lines read a block at a
  // time, since a month can list a hundred thousand of them. A run whose portal ended while its
  // vouchers were being made gives its lines back first.
  GiveBackEndedRuns([this](const std::function<void()>& step) { return RunStep(step); },
                    GetText("Norv.ca.tekvar.frmvocre.04509"));
  // Each row to look at with its line's id, in the rows' order, and the same sorted by id: a month
  // lists a hundred thousand lines, and trees of their ids as texts cost more than the lines' reads.
  std::vector<std::pair<int, long>> rows;
  for (int r = 1; r < SGD1.Rows(); ++r) {
    if (!MissingParts(r).empty() || IsSetAside(r)) continue;
    SGD1.SetTextMatrix(r, vocre::kMark, "");
    rows.emplace_back(r, LineIdAt(r));
  }
  std::vector<std::pair<int, std::string>> held;
  if (rows.empty()) return held;
  std::vector<std::pair<long, int>> rowsById;
  rowsById.reserve(rows.size());
  for (const auto& [r, id] : rows) rowsById.emplace_back(id, r);
  std::sort(rowsById.begin(), rowsById.end());
  std::vector<long> lineIds;  // each line once, ascending
  for (const auto& [id, r] : rowsById)
    if (lineIds.empty() || lineIds.back() != id) lineIds.push_back(id);
  const auto lineAt = [&](long id) -> long {
    const auto at = std::lower_bound(lineIds.begin(), lineIds.end(), id);
    return at != lineIds.end() && *at == id ? at - lineIds.begin() : -1;
  };
  // Locked in the order of the lock table's key and read in the order of the lines' ids: blocks
  // in the rows' order each reached pages all over both tables.
  std::vector<std::string> ids;
  ids.reserve(lineIds.size());
  for (const long id : lineIds) ids.push_back(std::to_string(id));
  std::sort(ids.begin(), ids.end());
  handle lock;
  SetUpLineLock(lock, "");
  std::vector<std::pair<std::string, std::string>> refused;
  std::vector<std::string> taken;
  if (!RunStep([&] { taken = lock.funtaskEach(ids, refused); })) return held;
  // Whatever happens below, the lines' locks go back before select all returns.
  struct Release {
    handle& lock;
    const std::vector<std::string>& taken;
    ~Release() { com::Try([&] { lock.funendtaskEach(taken); }); }
  } release{lock, taken};
  std::map<long, std::string> why;
  for (auto& [id, reason] : refused) why.emplace(std::stol(id), std::move(reason));
  std::vector<char> read(lineIds.size(), 0);
  std::vector<long> byId;
  byId.reserve(taken.size());
  for (const std::string& id : taken) byId.push_back(std::stol(id));
  std::sort(byId.begin(), byId.end());
  constexpr size_t kBlock = 500;
  for (size_t from = 0; from < byId.size(); from += kBlock) {
    std::string list;
    for (size_t i = from; i < std::min(byId.size(), from + kBlock); ++i)
      list += (list.empty() ? "" : ",") + std::to_string(byId[i]);
    db::SuiteRecordsetPtr rs;
    if (!RunStep([&] { rs = CurrentSuiteDb("frmvocre").Query(CheckLinesQuery(list)); })) return held;
    for (;;) {
      bool end = true;
      long id = 0;
      if (!RunStep([&] {
            end = rs->Eof();
            if (!end) id = static_cast<long>(com::Val((*rs)("id")));
          }))
        return held;
      if (end) break;
      if (const long at = lineAt(id); at >= 0 && !read[static_cast<size_t>(at)]) {
        read[static_cast<size_t>(at)] = 1;
        const auto same = std::equal_range(rowsById.begin(), rowsById.end(), std::make_pair(id, 0),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto it = same.first; it != same.second; ++it) {
          std::string reason;
          if (!ShowStoredLine(it->second, *rs, reason) && !reason.empty()) why[id] = reason;
        }
      }
      if (!RunStep([&] { rs->MoveNext(); })) return held;
    }
  }
  // A line locked but not read has gone from the pending lines since the list was shown.
  for (const long id : byId)
    if (const long at = lineAt(id); at < 0 || !read[static_cast<size_t>(at)]) why[id] = GetText("Norv.ca.tekvar.frmvocre.04559");
  for (const auto& [r, id] : rows)
    if (const auto it = why.find(id); it != why.end()) held.emplace_back(r, it->second);
  return held;
}

void frmvocre::ClearSelection() {
  for (int r = 1; r < SGD1.Rows(); ++r)
    if (!SGD1.TextMatrix(r, vocre::kMark).empty()) SGD1.SetTextMatrix(r, vocre::kMark, "");
}

std::string frmvocre::LineLabel(int r) {
  return LineLabelOf(SGD1.TextMatrix(r, vocre::kType), SGD1.TextMatrix(r, vocre::kCostCentre),
                     SGD1.TextMatrix(r, vocre::kAmount));
}

std::string frmvocre::MissingParts(int r) {
  return MissingLineParts({SGD1.TextMatrix(r, vocre::kType), SGD1.TextMatrix(r, vocre::kSummary),
                           SGD1.TextMatrix(r, vocre::kDebit), SGD1.TextMatrix(r, vocre::kCredit),
                           SGD1.TextMatrix(r, vocre::kVoucherType), SGD1.TextMatrix(r, vocre::kAmount)});
}

// A long list is cut after a screenful: the count says how many there are. Incomplete lines are
// told apart from lines that are in use or changed, which need no completing.
void frmvocre::ReportLeftOut(const std::vector<std::pair<int, std::string>>& held) {
  CutList incomplete, inUse;
  for (int r = 1; r < SGD1.Rows(); ++r) {
    // A line set aside was left out on purpose.
    if (!SGD1.TextMatrix(r, vocre::kMark).empty() || IsSetAside(r)) continue;
    const std::string missing = MissingParts(r);
    if (!missing.empty() && incomplete.NextShown()) incomplete.Add(LineLabel(r) + ": " + missing);
  }
  for (const auto& [r, why] : held)
    if (inUse.NextShown()) inUse.Add(LineLabel(r) + ": " + why);
  std::string text;
  if (incomplete.Count() > 0)
    text = GetCountText("Norv.ca.tekvar.frmvocre.LeftOutOne", "Norv.ca.tekvar.frmvocre.LeftOut", incomplete.Count()) +
           incomplete.Text();
  if (inUse.Count() > 0)
    text += (text.empty() ? "" : kCrLf + kCrLf) +
            GetCountText("Norv.ca.tekvar.frmvocre.InUseOne", "Norv.ca.tekvar.frmvocre.InUse", inUse.Count()) +
            inUse.Text();
  if (!text.empty()) LangMsgBox(text, vbInformation, GetText("Norv.ca.tekvar.frmvocre.04509"));
}

bool frmvocre::IsSetAside(int r) const { return SGD1.CellBackColorAt(r, vocre::kMark) == kDeletedLineColor; }

bool frmvocre::HasSelectedLine() const {
  auto& grid = const_cast<ui::SuperGrid&>(SGD1);
  for (int r = 1; r < grid.Rows(); ++r)
    if (grid.TextMatrix(r, vocre::kMark) == "Y") return true;
  return false;
}

void frmvocre::AssignVoucherGroups() {
  // The run's own number, so that the groups shown are the vouchers' numbers.
  const int32_t start = NextRunNumber(CurrentHoldConn("frmvocre"));
  std::map<std::string, int32_t> groups;
  for (int r = 1; r < SGD1.Rows(); ++r) {
    if (SGD1.TextMatrix(r, vocre::kMark) != "Y") continue;
    int32_t group = start;
    if (gAutoCard) {
      std::string key = SGD1.TextMatrix(r, vocre::kType);
      if (gDeppart) key += "," + SGD1.TextMatrix(r, vocre::kCostCentre);
      auto [it, added] = groups.emplace(key, 0);
      if (added) {
        const int64_t number = start + static_cast<int64_t>(groups.size());
        if (number > INT32_MAX) RefuseRunNumberPastRange(number - 1);
        it->second = start + static_cast<int32_t>(groups.size());
      }
      group = it->second;
    }
    SGD1.SetTextMatrix(r, vocre::kGroup, std::to_string(group));
  }
}

std::string frmvocre::GetIdsByGroup(int row, std::string& rows) {
  try {
    if (SGD1.Row() < 1) return "";
    std::string ids = SGD1.TextMatrix(row, vocre::kId);
    rows = std::to_string(row);
    const std::string orderLine = SGD1.TextMatrix(row, vocre::kOrderLine), dept = SGD1.TextMatrix(row, vocre::kBusDept);
    for (int r = 1; r < SGD1.Rows(); ++r) {
      if (r == row || SGD1.TextMatrix(r, vocre::kOrderLine) != orderLine || SGD1.TextMatrix(r, vocre::kBusDept) != dept) continue;
      ids += "," + SGD1.TextMatrix(r, vocre::kId);
      rows += "," + std::to_string(r);
    }
    return ids;
  } catch (const com::Error& e) {
    const bool named = e.Source().rfind("***", 0) == 0;
    throw com::Error(e.Number(), e.Description(), named ? e.Source() : "***Sub GetIdsByGroup of Form frmvocre", e.Sql());
  }
}

void frmvocre::ToggleSelectAll() {
  // An empty list has no line to select or to clear.
  if (SGD1.Rows() <= 1) return TellNothingToActOn();
  auto& button = Toolbar1.Buttons("deselall");
  if (button.Caption() == GetText("Norv.ca.tekvar.frmvocre.04515")) {
    button.SetCaption(GetText(vocre::kDeselectAllKey));
    button.SetToolTipText(GetText("Norv.ca.tekvar.frmvocre.04553"));
    const auto held = SelectAllLines();
    ReportLeftOut(held);
  } else {
    RestoreSelectCaption();
    ClearSelection();
  }
  SetTBStyle();
}

void frmvocre::RestoreSelectCaption() {
  auto& button = Toolbar1.Buttons("deselall");
  button.SetCaption(GetText("Norv.ca.tekvar.frmvocre.04515"));
  button.SetToolTipText(GetText("Norv.ca.tekvar.frmvocre.04575"));
}

}  // namespace ca
