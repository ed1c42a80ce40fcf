// The generation form on the demo company with no pending line, no lock and an empty interface
// table: complete lines of period 3 put in place one by one, the form opened on them, its private
// steps reached for the tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fixture.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/db/suite.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {
// The private steps of a run, for the tests.
class VocreProbe {
 public:
  static void SelectAll(frmvocre& f) { f.SelectAllLines(); }
  static std::string Missing(frmvocre& f, int row) { return f.MissingParts(row); }
  static void Clear(frmvocre& f) { f.ClearSelection(); }
  static bool Any(frmvocre& f) { return f.HasSelectedLine(); }
  static void Groups(frmvocre& f) { f.AssignVoucherGroups(); }
  static const std::string& IdList(frmvocre& f) { return f.m_LineIdList; }
  static void SetOpeningGroup(frmvocre& f, bool on) { f.m_OpeningGroup = on; }
};
}  // namespace ca

namespace vouchers_test {

using ca::frmvocre;
using ca::VocreProbe;
namespace col = ca::vocre;

class VocreForm : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    // No pending line, no lock, no voucher of the module and an empty interface table.
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from CA_control");
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    userId_ = ca::G().gLogin->UserId();
    table_ = ca::G().gGLService->InterfaceTableName();
    ca::G().gTempDb->Execute("DELETE from " + table_);
  }

  // A complete line of period 3 of `kind` (its credit account kept by department with its
  // centre's department); `set` changes it ("" none).
  long Line(const std::string& kind, double amount, const std::string& set = "") {
    const long id = AddLine(
        "cType, iPeriod, iamo, cnum, ccomments, cborsjtid, cledsjtid, cleddepid, cZwVoucherType, cDeptID, bbuild, bdel, "
        "cuser",
        "N'" + kind + "', 3, " + std::to_string(amount) + ", 'N" + std::to_string(++lines_) +
            "', N'摘要', '140402', '500102', '05', N'转', '05', 0, 0, ''");
    if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
    return id;
  }
  std::shared_ptr<frmvocre> Open(const std::string& where = "") {
    auto form = std::make_shared<frmvocre>();
    form->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.5; }});
    form->SqlWhere = where;
    form->Load();
    if (form->gOpen) form->Show();
    return form;
  }
  // The grid row of a line id; -1 when not listed.
  static int RowOf(frmvocre& f, long id) {
    for (int r = 1; r < f.SGD1.Rows(); ++r)
      if (f.SGD1.TextMatrix(r, col::kId) == std::to_string(id)) return r;
    return -1;
  }
  static void Mark(frmvocre& f, std::initializer_list<long> ids) {
    for (long id : ids) f.SGD1.SetTextMatrix(RowOf(f, id), col::kMark, "Y");
  }
  // A row as the form names it in its messages: kind, cost centre and amount as shown.
  static std::string Label(frmvocre& f, long id) {
    const int r = RowOf(f, id);
    std::string label = f.SGD1.TextMatrix(r, col::kType);
    for (int c : {col::kCostCentre, col::kAmount})
      if (!f.SGD1.TextMatrix(r, c).empty()) label += " " + f.SGD1.TextMatrix(r, c);
    return label;
  }
  static void Press(frmvocre& f, const std::string& key) { f.Toolbar1_ButtonClick(*f.Toolbar1.FindButton(key)); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    auto boxes = ui::Interactions().MessageBoxes();
    for (size_t i = seenBoxes_; i < boxes.size(); ++i) out.push_back(boxes[i].target + ": " + boxes[i].prompt);
    seenBoxes_ = boxes.size();
    return out;
  }
  std::vector<std::string> Interface(const std::string& cols) {
    return Rows("select " + cols + " from " + table_ + " order by coutno_id, inid");
  }
  std::string Line(long id, const std::string& cols) {
    return Scalar("select " + cols + " from pl_CO_CA_SPDf where ID = " + std::to_string(id));
  }

  // The table's own name in the account database.
  std::string Bare() const { return table_.substr(table_.find("..") + 2); }

  std::string userId_, table_;
  int lines_ = 0;
  size_t seenBoxes_ = 0;
};

}  // namespace vouchers_test
