// Two users on January: A has the voucher line form (CA0619) open on the month, B closes it for
// costing (the close's flag, from another connection) before A saves. Every save of the form reads
// its lines' month where it writes: after the close it is refused in words, naming the month and
// that it was closed meanwhile, nothing is written, the cell shows what is stored and the form's
// grids turn read-only. Left open, the same steps store: the refusal came from the close.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "platform/ui/interactions.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"

namespace vouchers_test {
namespace {

constexpr int kSalesTab = 6;

class ClosedMeanwhile : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  // January open, with one pending sales cost line, complete.
  void Fresh() {
    Exec("update gl_mend set bflag_ca = 0");
    ca::G().gCurPeriod = 1;
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
    line_ = AddLine("cType, iPeriod, cSBVCode, iSBVSubSN, iOrder, AutoId, cInvCode, iamo, cborsjtid, cledsjtid, "
                    "ccomments, cZwVoucherType, bdel, bbuild",
                    "N'结转销售成本差异', 1, 'S-1', 1, 1, 11, 'F001', 100.5, '140401', '1405', N'销售差异', N'转', 0, 0");
  }
  std::string Stored(const std::string& column) {
    return Scalar("select isnull(convert(nvarchar(40), " + column + "), 'NULL') from pl_CO_CA_SPDf where ID = " +
                  std::to_string(line_));
  }
  ca::LineColumns Columns(ca::frmvofin& f) { return ca::ColumnsOf(f.SGD7, *ca::ProfileOfGrid("SGD7")); }
  static void QueueAccountDialog() {
    ui::Interactions().QueueModalAs<ca::frmkmfin>("frmkmfin", [](ca::frmkmfin& d) {
      d.Text1.SetText("500101");
      d.Text2.SetText("06");
      d.Command1.Click();
    });
  }

  long line_ = 0;
};

struct FormSave {
  const char* name;
  std::function<void(ClosedMeanwhile&, ca::frmvofin&)> save;
  const char* column;   // what the save writes
  const char* written;  // as it stores it
  int cell;             // the cell it shows the stored text in (-1 none): 0 amount, 1 debit, 2 summary
  bool batch;           // refused as a batch change
};

const std::vector<FormSave>& FormSaves() {
  static const std::vector<FormSave> cases = {
      {"an amount typed", [](ClosedMeanwhile& t, ca::frmvofin& f) { f.SGD7.EditCell(1, t.Columns(f).amount, "55"); },
       "iamo", "55.00", 0, false},
      {"a summary typed", [](ClosedMeanwhile& t, ca::frmvofin& f) { f.SGD7.EditCell(1, t.Columns(f).summary, "新摘要"); },
       "ccomments", "新摘要", 2, false},
      {"an account typed", [](ClosedMeanwhile& t, ca::frmvofin& f) { f.SGD7.EditCell(1, t.Columns(f).debit, "1405"); },
       "cborsjtid", "1405", 1, false},
      {"an account and its department from the account dialog",
       [](ClosedMeanwhile& t, ca::frmvofin& f) {
         ClosedMeanwhile::QueueAccountDialog();
         f.SGD7.EditCell(1, t.Columns(f).debit, "500101");
       },
       "cborsjtid + '|' + isnull(cbordepid, '')", "500101|06", 1, false},
      {"an account chosen through the browse button",
       [](ClosedMeanwhile& t, ca::frmvofin& f) {
         ClosedMeanwhile::QueueAccountDialog();
         f.SGD7.BrowseCell(1, t.Columns(f).debit);
       },
       "cborsjtid + '|' + isnull(cbordepid, '')", "500101|06", 1, false},
      {"the batch summary",
       [](ClosedMeanwhile&, ca::frmvofin& f) {
         ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [](ca::frmBatchModify& d) {
           d.Edit1.SetText("改");
           d.BtnOK.Click();
         });
         f.KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
       },
       "ccomments", "改", -1, true},
      {"the batch voucher type",
       [](ClosedMeanwhile&, ca::frmvofin& f) {
         ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [](ca::frmBatchModifyType& d) {
           d.ComboType.SelectItem(2);
           d.BtnOK.Click();
         });
         f.KITOToolbar1.ClickMenu("batchModify", "batchMoType");
       },
       "cZwVoucherType", "调", -1, true},
      {"the tab's voucher type", [](ClosedMeanwhile&, ca::frmvofin& f) { f.KITOComboBox3.SelectItem(2); },
       "cZwVoucherType", "调", -1, true},
  };
  return cases;
}

TEST_F(ClosedMeanwhile, EachSaveOfALineFormOpenBeforeTheCloseIsRefusedAndStoresNothing) {
  for (const FormSave& c : FormSaves()) {
    SCOPED_TRACE(c.name);
    for (bool closed : {true, false}) {
      SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
      Fresh();
      auto f = Open();
      ASSERT_TRUE(f->gOpen);
      f->SSTab1.ClickTab(kSalesTab);
      Boxes();
      ASSERT_FALSE(f->SGD7.EditLock());
      const std::string shown[] = {f->SGD7.TextMatrix(1, Columns(*f).amount), f->SGD7.TextMatrix(1, Columns(*f).debit),
                                   f->SGD7.TextMatrix(1, Columns(*f).summary)};
      const std::string was = Stored(c.column);
      // B closes January after A's form read it.
      Exec(std::string("update gl_mend set bflag_ca = ") + (closed ? "1" : "0") + " where iperiod = 1");
      c.save(*this, *f);
      const auto boxes = Boxes();
      if (!closed) {
        EXPECT_EQ(Stored(c.column), c.written);
        for (const std::string& b : boxes) EXPECT_EQ(b.find("已由其他用户结账"), std::string::npos) << b;
        f->Unload();
        continue;
      }
      const std::string refusal = ca::GetText(c.batch ? "Norv.ca.tekvar.frmvofin.BatchClosedMeanwhile"
                                                      : "Norv.ca.tekvar.frmvofin.ClosedMeanwhile",
                                              1);
      EXPECT_EQ(boxes, std::vector<std::string>{"48 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": " + refusal});
      EXPECT_EQ(Stored(c.column), was);
      EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf where ID = " + std::to_string(line_)).size(), 1u);
      // The cell shows what is stored, and nothing more is edited in the month.
      const int cols[] = {Columns(*f).amount, Columns(*f).debit, Columns(*f).summary};
      if (c.cell >= 0) {
        EXPECT_EQ(f->SGD7.TextMatrix(1, cols[c.cell]), shown[c.cell]);
      }
      EXPECT_TRUE(f->SGD7.EditLock());
      EXPECT_EQ(Rows("select cID from CA_control where csource = 'sheet'"), std::vector<std::string>{});
      f->Unload();
    }
  }
}

}  // namespace
}  // namespace vouchers_test
