#include "platform/suite/excelimport.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/utf8.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/typednumber.h"
#include "platform/db/types.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/ui/interactions.h"

namespace suite {

namespace {

[[noreturn]] void Unreadable(const std::string& path, const std::string& why) {
  com::Raise(5, com::Message("Norv.suite.excel.unreadable", "Not a readable spreadsheet file: {0}", {path}) + (why.empty() ? "" : " (" + why + ")"), "ExcelImport");
}

}  // namespace

std::vector<Sheet> ReadWorkbook(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Unreadable(path, "");
  unsigned char head[8] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const bool zip = in.gcount() >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
  const unsigned char ole[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  const bool compound = in.gcount() == 8 && std::equal(head, head + 8, ole);
  in.close();
  if (!zip && !compound) Unreadable(path, "");
  std::string why;
  std::vector<Sheet> book;
  if (!ReadBook(path, zip, book, why)) Unreadable(path, why);
  return book;
}

}  // namespace suite

namespace suite {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimWhite(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Nothing but blanks: what TrimWhite leaves empty.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string Text(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }

// A number as typed in a cell, as its SQL literal; "" when it is none.
std::string NumberLiteral(const std::string& raw) {
  const std::string t = TrimWhite(raw);
  if (t.empty()) return "";
  // Up to fifteen digits without a leading zero are the number's text already.
  if (t.size() <= 15 && (t[0] != '0' || t.size() == 1) &&
      std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return t;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return "";
  return NumberText(v);
}

std::string ColumnName(size_t col) {
  std::string name;
  for (size_t c = col + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

// The writable columns of the cost objects: field, column of ca_enmop.
struct Target {
  const char* field;
  const char* column;
  bool finished;  // closed by the finished-quantity lock
};
constexpr Target kTargets[] = {
    {"A.ionpdtamo", "iOnPdtAmo", false},        {"A.ionpdtamo_auxi", "iOnPdtAmo_auxi", false},
    {"A.ifinpdtamo", "iFinPdtAmo", true},       {"A.ifinpdtamo_auxi", "iFinPdtAmo_auxi", true},
    {"A.iLaborHour", "iLaborHour", false},      {"A.iMachineHour", "iMachineHour", false},
    {"A.iMouldHour", "iMouldHour", false},      {"A.iOtherHour", "iOtherHour", false},
    {"case isnull(A.irate,0) when 0 then D.irate else A.irate end", "irate", false},
};
constexpr const char* kKeyFields[] = {"B.irealcoid", "B.cMOCode", "B.iMOSubSN", "B.iMORouteSN", "B.cbatch"};

// A cost object of the period's batch map.
struct Line {
  std::string id, batch, mo, moLine, step, dept;
  bool readOnly = false;
  bool beforeLastStep = false;
};

class Import {
 public:
  Import(db::ConnectionPtr conn, long period) : conn_(std::move(conn)), period_(period) {}

  // The header of a sheet: each column's field (by field, field without its alias, or caption).
  std::map<std::string, size_t> Header(const Sheet& sheet, const std::string& setKey,
                                       const std::vector<std::string>& fields) {
    std::map<std::string, std::string> names;  // lower-case name -> field
    for (const auto& f : fields) {
      names[Lower(f)] = f;
      auto dot = f.find('.');
      if (dot != std::string::npos && f.find(' ') == std::string::npos) names[Lower(f.substr(dot + 1))] = f;
    }
    names["irate"] = kTargets[8].field;
    auto rs = conn_->Execute("select cfld, cCaption from aa_columnset where ckey like " +
                            db::QuoteLiteral(setKey + "%"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      const std::string field = Text(rs->GetField(0L).Value()), caption = TrimWhite(Text(rs->GetField(1L).Value()));
      if (!caption.empty() && std::find(fields.begin(), fields.end(), field) != fields.end())
        names.emplace(Lower(caption), field);
    }
    std::map<std::string, size_t> columns;
    if (sheet.rows.empty()) return columns;
    for (size_t c = 0; c < sheet.rows[0].size(); ++c) {
      auto it = names.find(Lower(TrimWhite(sheet.rows[0][c].text)));
      if (it != names.end()) columns.emplace(it->second, c);
    }
    return columns;
  }

  void LoadLines() {
    const std::string p = std::to_string(period_);
    auto rs = conn_->Execute(
        "select b.iRealCOID, b.cbatch, b.cMOCode, b.iMOSubSN, b.iMORouteSN, b.cDeptID, (select count(*) from "
        "CA_ManuDepts d where d.cDepCode = b.cDeptID and upper(d.cFuncID) = 'R'), (select count(*) from "
        "CA_ManuDepts d where d.cDepCode = b.cDeptID), (select count(*) from ca_batchmap a inner join (select "
        "cmocode, imosubsn, max(imoroutesn) as maxroutesn from ca_tempco group by cmocode, imosubsn) t on "
        "a.cMOCode = t.cmocode and a.iMOSubSN = t.imosubsn and a.iMORouteSN < t.maxroutesn where a.iPeriod = " + p +
        " and a.iRealCOID = b.iRealCOID) from ca_batchmap b where b.iPeriod = " + p);
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      Line l;
      l.id = Text(rs->GetField(0L).Value());
      l.batch = Text(rs->GetField(1L).Value());
      l.mo = Text(rs->GetField(2L).Value());
      l.moLine = Text(rs->GetField(3L).Value());
      l.step = Text(rs->GetField(4L).Value());
      l.dept = Text(rs->GetField(5L).Value());
      // A department without a right is not listed in the table: it cannot be imported either.
      l.readOnly = rs->GetField(6L).Value().ToLong() > 0 || rs->GetField(7L).Value().ToLong() == 0;
      l.beforeLastStep = rs->GetField(8L).Value().ToLong() > 0;
      lines_.push_back(std::move(l));
    }
    // Rows find their cost object by its id, or by order and order line, as numbers are compared.
    for (size_t i = 0; i < lines_.size(); ++i) {
      byId_[NumberLiteral(lines_[i].id)].push_back(i);
      byOrder_[lines_[i].mo + "\n" + NumberLiteral(lines_[i].moLine)].push_back(i);
    }
    auto opt = conn_->Execute(
        "select count(*) from accinformation where cSysID = 'CA' and cID in ('8601', '8602') and lower(cValue) in "
        "('1', 'true')");
    routingSteps_ = opt && !opt->Eof() && opt->GetField(0L).Value().ToLong() == 2;
  }

  // The key columns of a sheet, each found once in its header: kNone where it has none.
  struct Keys {
    size_t id, mo, moLine, step, batch;
    size_t Named() const { return id != kNone ? id : mo; }  // the column a problem of the key names
  };
  static size_t ColumnOf(const std::map<std::string, size_t>& cols, const std::string& field) {
    const auto it = cols.find(field);
    return it == cols.end() ? kNone : it->second;
  }
  static Keys KeysOf(const std::map<std::string, size_t>& cols) {
    return {ColumnOf(cols, "B.irealcoid"), ColumnOf(cols, "B.cMOCode"), ColumnOf(cols, "B.iMOSubSN"),
            ColumnOf(cols, "B.iMORouteSN"), ColumnOf(cols, "B.cbatch")};
  }

  // The cost object of a data row, or null with a problem noted.
  const Line* Find(const Sheet& sheet, size_t r, const Keys& keys) {
    auto cell = [&](size_t col) {
      const SheetCell* c = col == kNone ? nullptr : sheet.Cell(r, col);
      return c ? TrimWhite(c->text) : std::string();
    };
    const std::string id = cell(keys.id), mo = cell(keys.mo), moLine = cell(keys.moLine), step = cell(keys.step),
                      batch = cell(keys.batch);
    const Line* found = nullptr;
    size_t count = 0;
    const auto& index = id.empty() ? byOrder_ : byId_;
    const auto candidates = index.find(id.empty() ? mo + "\n" + NumberLiteral(moLine) : NumberLiteral(id));
    if (candidates != index.end()) {
      for (size_t i : candidates->second) {
        const Line& l = lines_[i];
        if (id.empty() && !step.empty() && NumberLiteral(l.step) != NumberLiteral(step)) continue;
        if (!batch.empty() && l.batch != batch) continue;
        if (count++ == 0) found = &l;
      }
    }
    if (count != 1) {
      Problem(sheet, r, keys.Named(), count == 0 ? com::Message("Norv.suite.excel.nocostobject", "No such cost object in this period")
                                                 : com::Message("Norv.suite.excel.ambiguous", "The cost object is not unique; give the batch number"));
      return nullptr;
    }
    if (found->readOnly) {
      Problem(sheet, r, keys.Named(), com::Message("Norv.suite.excel.noright", "No right to change this department's data"));
      return nullptr;
    }
    return found;
  }

  bool KeyColumns(const Sheet& sheet, const std::map<std::string, size_t>& cols) {
    if (cols.count("B.irealcoid") || (cols.count("B.cMOCode") && cols.count("B.iMOSubSN"))) return true;
    problems_.push_back(sheet.name + "!1: " + com::Message("Norv.suite.excel.nokey", "The key columns are missing (cost object, or production order number and line number)"));
    return false;
  }

  void Problem(const Sheet& sheet, size_t r, size_t c, const std::string& what) {
    const SheetCell* head = sheet.Cell(0, c);
    problems_.push_back(com::utf8::Shown(sheet.name) + "!" + ColumnName(c) + std::to_string(r + 1) +
                        (head && !head->text.empty() ? " (" + com::utf8::Shown(head->text) + ")" : "") + ": " + what);
  }

  // A cell whose text holds a byte that is no UTF-8 (a workbook saved by a program in another
  // encoding) cannot be read as what it says: it is named, and nothing of the workbook is stored.
  void Texts(const Sheet& sheet) {
    for (size_t r = 0; r < sheet.rows.size(); ++r)
      for (size_t c = 0; c < sheet.rows[r].size(); ++c)
        if (!com::utf8::Valid(sheet.rows[r][c].text))
          Problem(sheet, r, c, com::Message("Norv.suite.excel.nottext", "Not UTF-8 text ({0}); type the cell again",
                                            {com::utf8::Shown(sheet.rows[r][c].text)}));
  }

  // A number cell for `column` of `table`: its literal "" when empty or refused, else the number;
  // a problem when it is no number, below 0 or more than the column holds.
  db::TypedNumber Number(const Sheet& sheet, size_t r, size_t c, const char* table, const char* column, bool& ok) {
    const SheetCell* cell = sheet.Cell(r, c);
    if (!cell || Blank(cell->text)) return {};
    auto rule = rules_.find({std::string_view(table), std::string_view(column)});
    if (rule == rules_.end())
      rule = rules_.emplace(std::make_pair(std::string_view(table), std::string_view(column)), db::ColumnNumberRule(*conn_, table, column, false)).first;
    // A number cell holds its number's shortest text already.
    db::TypedNumber n = db::ReadTypedNumber(cell->text, rule->second);
    if (!n.ok()) {
      // What is wrong with the number as typed, as a cell of the form says it, where the fifteen
      // digits the spreadsheet shows carried it elsewhere.
      db::NumberFault fault = n.fault;
      if (!cell->held.empty()) {
        const db::TypedNumber held = db::ReadTypedNumber(cell->held, rule->second);
        if (!held.ok()) fault = held.fault;
      }
      Problem(sheet, r, c, db::NumberFaultText(fault, rule->second));
      ok = false;
      return {};
    }
    return n;
  }

  bool EmptyRow(const Sheet& sheet, size_t r) {
    for (const auto& c : sheet.rows[r])
      if (!Blank(c.text)) return false;
    return true;
  }

  void CostObjects(const Sheet& sheet) {
    std::vector<std::string> fields(std::begin(kKeyFields), std::end(kKeyFields));
    for (const auto& t : kTargets) fields.push_back(t.field);
    fields.push_back("A.closedate");
    const auto cols = Header(sheet, "CA_ED0311_", fields);
    if (!KeyColumns(sheet, cols)) return;
    const Keys keys = KeysOf(cols);
    std::vector<std::pair<size_t, size_t>> targets;  // the sheet's kTargets: index, column
    for (size_t i = 0; i < std::size(kTargets); ++i)
      if (const size_t c = ColumnOf(cols, kTargets[i].field); c != kNone) targets.emplace_back(i, c);
    const size_t closeDate = ColumnOf(cols, "A.closedate");
    std::unordered_set<const Line*> seen;  // a line is one cost object and batch
    seen.reserve(sheet.rows.size());
    for (size_t r = 1; r < sheet.rows.size(); ++r) {
      if (EmptyRow(sheet, r)) continue;
      const Line* line = Find(sheet, r, keys);
      if (!line) continue;
      if (!seen.insert(line).second) {
        Problem(sheet, r, keys.Named(), com::Message("Norv.suite.excel.repeated", "The same cost object appears more than once"));
        continue;
      }
      unsigned mask = 0;  // the columns written: bit i kTargets[i], bit 9 the close date
      std::vector<com::Variant> values;
      bool ok = true;
      for (const auto& [i, col] : targets) {
        const Target& t = kTargets[i];
        const db::TypedNumber n = Number(sheet, r, col, "ca_enmop", t.column, ok);
        if (n.literal.empty()) continue;
        if (t.finished && routingSteps_ && line->beforeLastStep) {
          Problem(sheet, r, col, com::Message("Norv.suite.excel.notlast", "Not the last operation: the finished quantity cannot be changed"));
          ok = false;
          continue;
        }
        mask |= 1u << i;
        values.emplace_back(n.value);
      }
      if (closeDate != kNone) {
        const SheetCell* c = sheet.Cell(r, closeDate);
        const std::string d = c ? TrimWhite(c->text) : std::string();
        if (!d.empty()) {
          int y = 0, m = 0, day = 0;
          char tail = 0;
          if (std::sscanf(d.c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &tail) != 3 || m < 1 || m > 12 || day < 1 ||
              day > 31) {
            Problem(sheet, r, closeDate, com::Message("Norv.suite.excel.nodate", "Not a date"));
            ok = false;
          } else {
            mask |= 1u << std::size(kTargets);
            values.emplace_back(d);
          }
        }
      }
      if (!ok || mask == 0) continue;
      writes_.push_back({ObjectStatements(mask), line, "", std::move(values)});
    }
  }

  void Materials(const Sheet& sheet) {
    std::vector<std::string> fields(std::begin(kKeyFields), std::end(kKeyFields));
    for (const char* f : {"B.cinvcode", "A.irestqua", "isnull(A.irdcode,0)"}) fields.push_back(f);
    const auto cols = Header(sheet, "CA_ED0311_", fields);
    if (!KeyColumns(sheet, cols)) return;
    if (!cols.count("B.cinvcode") || !cols.count("A.irestqua")) {
      problems_.push_back(sheet.name + "!1: " + com::Message("Norv.suite.excel.nomaterialcols", "The material code or work-in-process quantity column is missing"));
      return;
    }
    const Keys keys = KeysOf(cols);
    std::set<std::pair<const Line*, std::string>> seen;
    for (size_t r = 1; r < sheet.rows.size(); ++r) {
      if (EmptyRow(sheet, r)) continue;
      const Line* line = Find(sheet, r, keys);
      if (!line) continue;
      const SheetCell* codeCell = sheet.Cell(r, cols.at("B.cinvcode"));
      const std::string code = codeCell ? TrimWhite(codeCell->text) : std::string();
      // One statement, prepared once, asks for every row's item.
      db::RecordsetPtr known;
      if (!code.empty())
        known = kept_.Bound(conn_, "select cComUnitCode from inventory where cInvCode = ?", {com::Variant(code)}).Execute();
      if (code.empty() || !known || known->Eof()) {
        Problem(sheet, r, cols.at("B.cinvcode"), com::Message("Norv.suite.excel.noitem", "The item does not exist"));
        continue;
      }
      if (!seen.insert({line, code}).second) {
        Problem(sheet, r, cols.at("B.cinvcode"), com::Message("Norv.suite.excel.repeatedmaterial", "A material of the same cost object appears more than once"));
        continue;
      }
      bool ok = true;
      const db::TypedNumber quantity = Number(sheet, r, cols.at("A.irestqua"), "CA_enmom", "irestqua", ok);
      std::string rework = "0";
      if (auto it = cols.find("isnull(A.irdcode,0)"); it != cols.end()) {
        const SheetCell* c = sheet.Cell(r, it->second);
        const std::string v = Lower(c ? TrimWhite(c->text) : std::string());
        if (v == "y" || v == "1" || v == "true") rework = "1";
        else if (!(v.empty() || v == "n" || v == "0" || v == "false")) {
          Problem(sheet, r, it->second, com::Message("Norv.suite.excel.flag", "The flag can only be Y or N"));
          ok = false;
        }
      }
      if (!ok) continue;
      if (materialStatements_ == kNone)
        materialStatements_ = AddStatements(
            "update CA_enmom set irestqua = ?, iRdCode = ? where iperiod = ? and cPPID = ? and cBatch = ? and cMatID = ?",
            "insert into CA_enmom (iperiod, cPPID, cBatch, cMatID, cDeptID, iRdCode, irestqua) values (?, ?, ?, ?, ?, ?, ?)");
      writes_.push_back({materialStatements_, line, code,
                         {com::Variant(quantity.literal.empty() ? 0.0 : quantity.value), com::Variant(rework)}});
    }
  }

  // Refuses while the month the rows go to is closed: one another session closed since the login
  // takes nothing.
  void RequireOpenMonth() {
    auto closed = conn_->Execute("select count(*) from gl_mend where bflag_ca = 1 and iperiod = " + std::to_string(period_));
    if (closed && !closed->Eof() && closed->GetField(0L).Value().ToLong() > 0)
      com::Raise(5, com::Message("Norv.suite.excel.closed", "Month {0} was closed after you logged in: the data of a closed period cannot be changed, and nothing was imported. To import, first undo the close of month {0} in Restore of the last closed month (CA0616).", {std::to_string(period_)}), "ExcelImport");
  }

  // Each statement text is prepared once and run with each row's values, inside the caller's
  // transaction.
  void Write() {
    std::vector<std::unique_ptr<db::Command>> commands(statements_.size() * 2);
    auto run = [&](size_t at, const std::vector<com::Variant>& values) {
      if (!commands[at]) {
        commands[at] = std::make_unique<db::Command>();
        db::Command& command = *commands[at];
        command.ActiveConnection = conn_;
        command.CommandText = at % 2 ? statements_[at / 2].second : statements_[at / 2].first;
        for (const auto& v : values)
          command.GetParameters().Append(command.CreateParameter("", v.IsString() ? db::adVarWChar : db::adDouble));
      }
      db::Command& command = *commands[at];
      for (size_t i = 0; i < values.size(); ++i) command.GetParameters().Item(static_cast<long>(i)).Value = values[i];
      long affected = 0;
      command.Execute(&affected, db::adExecuteNoRecords);
      return affected;
    };
    std::vector<com::Variant> values;
    for (const auto& w : writes_) {
      // The key: period, cost object, batch (and a material's item).
      const com::Variant key[] = {com::Variant(period_), com::Variant(w.line->id), com::Variant(w.line->batch),
                                  com::Variant(w.item)};
      const size_t keys = w.item.empty() ? 3 : 4;
      values.assign(w.values.begin(), w.values.end());
      values.insert(values.end(), key, key + keys);
      if (run(2 * w.statements, values) != 0) continue;
      values.assign(key, key + keys);
      values.emplace_back(w.line->dept);
      if (w.item.empty()) {
        values.insert(values.end(), w.values.begin(), w.values.end());
      } else {
        values.push_back(w.values[1]);  // rework, then quantity
        values.push_back(w.values[0]);
      }
      run(2 * w.statements + 1, values);
    }
  }

  // A row's write: its update (the values, then the key), and the insert where the update found
  // no row (the key, the department, the values); the statements_ pair of texts with "?" markers.
  struct RowWrite {
    size_t statements;
    const Line* line;
    std::string item;  // a material's; "" for a cost object's row
    std::vector<com::Variant> values;
  };
  std::vector<std::string> problems_;
  std::vector<RowWrite> writes_;

 private:
  db::ConnectionPtr conn_;
  long period_;
  std::vector<Line> lines_;
  std::unordered_map<std::string, std::vector<size_t>> byId_, byOrder_;  // lines_ by their keys
  std::map<std::pair<std::string_view, std::string_view>, db::NumberRule> rules_;  // by table and column
  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<std::pair<std::string, std::string>> statements_;  // update and insert texts
  std::map<unsigned, size_t> objectStatements_;  // by the cost-object columns written
  size_t materialStatements_ = kNone;
  db::KeptCommands kept_;

  size_t AddStatements(std::string update, std::string insert) {
    statements_.emplace_back(std::move(update), std::move(insert));
    return statements_.size() - 1;
  }

  // The statements of the cost-object rows that write the columns of `mask`.
  size_t ObjectStatements(unsigned mask) {
    auto [at, made] = objectStatements_.try_emplace(mask, 0);
    if (!made) return at->second;
    std::string set, names, marks;
    for (size_t i = 0; i <= std::size(kTargets); ++i) {
      if (!(mask & (1u << i))) continue;
      const char* column = i < std::size(kTargets) ? kTargets[i].column : "closedate";
      set += std::string(set.empty() ? "" : ", ") + column + " = ?";
      names += std::string(", ") + column;
      marks += ", ?";
    }
    at->second = AddStatements("update ca_enmop set " + set + " where iperiod = ? and cPPID = ? and cBatch = ?",
                               "insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID" + names + ") values (?, ?, ?, ?" +
                                   marks + ")");
    return at->second;
  }
  bool routingSteps_ = false;
};

long RequestPeriod(const std::string& request) {
  const std::string open = "<MaxCurPeriod>", close = "</MaxCurPeriod>";
  auto b = request.find(open), e = request.find(close);
  if (b == std::string::npos || e == std::string::npos || e < b) return 0;
  const std::string n = TrimWhite(request.substr(b + open.size(), e - b - open.size()));
  if (n.empty() || n.size() > 6 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stol(n);
}

}  // namespace

void ExcelImporter::Show(std::shared_ptr<iface::LoginObject>&, const std::string& path, long mode,
                         const std::string& request) {
  if (mode != 1) com::Raise(5, com::Message("Norv.suite.excel.mode", "The spreadsheet import does not support this mode: {0}", {std::to_string(mode)}), "ExcelImport");
  const long period = RequestPeriod(request);
  if (period < 1) com::Raise(5, com::Message("Norv.suite.excel.noperiod", "The import request has no current costing period"), "ExcelImport");
  const auto book = ReadWorkbook(path);
  if (book.empty() || book[0].rows.empty()) com::Raise(5, com::Message("Norv.suite.excel.empty", "The spreadsheet has no data: {0}", {path}), "ExcelImport");
  if (!ctx_->connection) ctx_->connection = db::OpenConnection(ctx_->login->ConnectionString());
  Import import(ctx_->connection, period);
  const bool materials = book.size() > 1 && !book[1].rows.empty();
  import.Texts(book[0]);
  if (materials) import.Texts(book[1]);
  // The month's state, the batch map and the rights the rows are checked against are read in the
  // transaction that writes them, which holds the database from the first read to the last write:
  // none of them changes in between, and a failure writes nothing.
  if (import.problems_.empty())
    db::InTransaction(*ctx_->connection, [&] {
      import.RequireOpenMonth();
      import.LoadLines();
      import.CostObjects(book[0]);
      if (materials) import.Materials(book[1]);
      if (import.problems_.empty()) import.Write();
    }, db::TransactionMode::Write);
  if (!import.problems_.empty()) {
    std::string text = com::Message("Norv.suite.excel.failed", "The spreadsheet has errors; no data was imported:");
    for (size_t i = 0; i < import.problems_.size() && i < 20; ++i) text += com::kCrLf + import.problems_[i];
    if (import.problems_.size() > 20)
      text += com::kCrLf + "… (" + std::to_string(import.problems_.size()) + ")";
    ui::MsgBox(text, 48, "ExcelImport");
    return;
  }
  ui::MsgBox(com::Message("Norv.suite.excel.done", "Import finished: {0} rows", {std::to_string(import.writes_.size())}), 64, "ExcelImport");
}

}  // namespace suite
