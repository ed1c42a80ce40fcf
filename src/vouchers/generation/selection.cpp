// Marking a line for the next run: a fresh look at the line under its record lock, which every
// path gives back before the handler returns. The mark lives in the grid only.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <string>
#include <system_error>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/generation/completeline.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {

namespace {

constexpr const char* kSelectionMessageTitleKey = "Norv.ca.tekvar.frmvocre.04509";

std::string SelectionUpper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

void Inform(const std::string& text) { LangMsgBox(text, vbInformation, GetText(kSelectionMessageTitleKey)); }

}  // namespace

long frmvocre::LineIdAt(int row) const {
  // The list writes an id as its digits: read at once, as a run reads a month's hundred thousand
  // of them; any other text as Val reads it.
  const std::string& shown = SGD1.TextMatrix(row, vocre::kId);
  long id = 0;
  const char* end = shown.data() + shown.size();
  if (const auto [at, fault] = std::from_chars(shown.data(), end, id); fault == std::errc() && at == end)
    return id;
  return static_cast<long>(com::Val(com::Variant(shown)));
}

std::string frmvocre::CheckLineQuery(long id) { return CheckLinesQuery(std::to_string(id)); }

std::string frmvocre::CheckLinesQuery(const std::string& ids) {
  // A line without a summary would get a voucher number and no voucher rows: it is incomplete too.
  return "select * from pl_CO_CA_SPDf where (id in (" + ids + ") and bbuild=0 and " + CompleteLineCondition() + ")";
}

bool frmvocre::IsOwnClaim(const std::string& cuser) const {
  if (!G().gLogin) return false;
  const std::string claim = SelectionUpper(cuser);
  auto& login = CurrentLogin();
  return claim == SelectionUpper(login.UserId()) || claim == SelectionUpper(login.UserName());
}

void frmvocre::SGD1_RowChange() {
  using namespace vocre;
  const int r = SGD1.Row(), c = SGD1.Col();
  if (r < SGD1.FixedRows() || r >= SGD1.Rows()) return;  // the header keeps its caption
  const bool onFreeMark = SGD1.Rows() > 1 && c == kMark && !IsSetAside(r) &&
                          SGD1.TextMatrix(r, kMark).empty();
  if (!(onFreeMark && !SGD1.TextMatrix(r, kCredit).empty())) {
    SGD1.SetTextMatrix(r, kMark, "");
    // A click on the mark of a line without a credit account says why nothing happens.
    if (onFreeMark && !m_MarkingAll)
      Inform(GetText("Norv.ca.tekvar.frmvocre.NotChosen", LineLabel(r), MissingParts(r)));
    return;
  }
  // A run whose portal ended while the line was in one of its vouchers gives it back first.
  if (!m_MarkingAll)
    GiveBackEndedRuns([this](const std::function<void()>& step) { return RunStep(step); },
                      GetText(kSelectionMessageTitleKey));
  std::string why;
  bool gone = false;
  if (CheckLine(r, why, gone) || m_MarkingAll || why.empty()) return;
  Inform(why);
  if (gone) RunStep([&] { SGD1.RemoveRow(r); });
}

bool frmvocre::CheckLine(int r, std::string& why, bool& gone) {
  using namespace vocre;
  why.clear();
  gone = false;
  const long id = LineIdAt(r);
  handle* lock = nullptr;
  if (!RunStep([&] { lock = &PrepareTaskLock(std::to_string(id)); })) return false;
  if (!lock->funtask()) {
    why = lock->gDescription;
    return false;
  }
  // Whatever happens below, the line's lock goes back before the check returns.
  struct Release {
    frmvocre& f;
    ~Release() { com::Try([&] { f.ReleaseTaskLock(); }); }
  } release{*this};
  db::SuiteRecordsetPtr rs;
  if (!RunStep([&] { rs = CurrentSuiteDb("frmvocre").Query(CheckLineQuery(id)); })) return false;
  bool found = false;
  if (!RunStep([&] { found = !rs->Eof(); })) return false;
  if (!found) {
    why = GetText("Norv.ca.tekvar.frmvocre.04559");
    gone = true;
    return false;
  }
  return ShowStoredLine(r, *rs, why);
}

bool frmvocre::ShowStoredLine(int r, db::SuiteRecordset& line, std::string& why) {
  using namespace vocre;
  bool deleted = false;
  std::string cuser;
  long id = 0;
  if (!RunStep([&] {
        const com::Variant amount = line("iamo");
        SGD1.SetTextMatrix(r, kAmount, amount.IsNull() ? "" : com::CStr(com::Format(amount, G().gMoneyFormat)));
        SGD1.SetTextMatrix(r, kSummary, CellText(line("ccomments")));
        SGD1.SetTextMatrix(r, kDebit, CellText(line("cborsjtid")));
        SGD1.SetTextMatrix(r, kCredit, CellText(line("cledsjtid")));
        SGD1.SetTextMatrix(r, kVoucherType, CellText(line("cZwVoucherType")));
        const com::Variant del = line("bdel");
        deleted = !del.IsNull() && com::CBool(del);
        cuser = CellText(line("cuser"));
        id = static_cast<long>(com::Val(line("id")));
      }))
    return false;
  if (deleted) {
    SGD1.SetTextMatrix(r, kMark, "");
    PaintDeleted(r);
    RunStep([&] { FreeDeletedLine(id); });
    return false;
  }
  if (!cuser.empty()) {
    SGD1.SetTextMatrix(r, kMark, "");
    if (!IsOwnClaim(cuser)) why = GetText("Norv.ca.tekvar.frmvocre.04556", com::Variant(cuser));
    return false;
  }
  SGD1.SetTextMatrix(r, kMark, "Y");
  return true;
}

void frmvocre::SGD1_EditModeChange(bool& begin) {
  if (!begin) {
    ReleaseTaskLock();
    return;
  }
  const int r = SGD1.Row();
  if (r < 0 || r >= SGD1.Rows()) return;
  handle& lock = PrepareTaskLock(std::to_string(LineIdAt(r)));
  if (!lock.funtask() && !lock.gDescription.empty()) Inform(lock.gDescription);
}

}  // namespace ca
