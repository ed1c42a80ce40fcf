// The outsourced material consumption table on the demo company, opened by its menu code:
// January's two outsourced cost objects above, the chosen one's materials below; the lock rules of
// the material cells, the choice of a cost object, the cell checks with their running totals, the
// added and deleted rows, the reference and list cells, and the department summary's view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/cahelper.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmombsw.h"
#include "costinput/frmpdtinfo.h"
#include "formservice/clscahelper.h"
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "platform/xml/dom.h"

namespace costinput_test {
namespace {

using V = com::Variant;

// Grid columns of the material set (4) and of the cost-object set (1).
constexpr int kCode = 2, kName = 3, kSpec = 4, kQty = 6, kPrice = 7, kAmount = 8, kAdjust = 9, kRework = 10;

class OmBsw : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    // A user of assembly and maintenance only: machining's cost objects are not his.
    Exec("delete from CA_ManuDepts where cDepCode = '05'");
  }
  ca::frmOmBSW* Open(const std::string& period = "1", const std::string& mattype = "") {
    suite::QueueFilter("CA[__]pl_query_mabsw", {{"A.iperiod", V(period)}, {"mattype", V(mattype)}});
    ca::Registry().FindFunction("CA0390")->run("CA0390");
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<ca::frmOmBSW*>(f)) return form;
    return nullptr;
  }
  // Two more rows of machining's cost object (the demo has its castings) and assembly's castings.
  void MoreRows() {
    Exec("insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
         "values (1, 1001, 'P004', 100, 0.3, 30, 0, 0), (1, 1001, 'P003', 10, 3, 30, 0, 1), "
         "(1, 1002, 'M003', 10, 180, 1800, 0, 0)");
  }
  static std::string Row(ca::frmOmBSW& f, int r) {
    std::string out;
    for (int c : {kCode, kName, kQty, kPrice, kAmount, kAdjust, kRework})
      out += (out.empty() ? "" : "|") + f.sgdData.TextMatrix(r, c);
    return out;
  }
  static std::string Totals(ca::frmOmBSW& f, int c) {
    return f.sgdData.TextMatrix(1, c) + "/" + f.sgdData.TextMatrixTotal(c);
  }
  std::vector<std::string> Views() {
    return Rows("select name from sqlite_master where type = 'view' and name like 'pl_caq_mabinv_%'");
  }
};

TEST_F(OmBsw, OpensOnTheFirstCostObjectWithItsMaterialsAndTotals) {
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0390"}));
  ASSERT_EQ(f->sgdCO.Rows(), 3);
  EXPECT_EQ(f->sgdCO.TextMatrix(1, 4), "05");
  EXPECT_EQ(f->sgdCO.TextMatrix(2, 4), "06");
  ASSERT_TRUE(f->Chosen());
  EXPECT_EQ(f->Chosen()->GetValue("A.irealcoid"), "1001");
  EXPECT_EQ(f->Chosen()->GetValue("pos"), "1");
  ASSERT_EQ(f->sgdData.Rows(), 3);
  EXPECT_EQ(Row(*f, 2), "M003|铸铁毛坯|150|180|27000|N|N");
  EXPECT_EQ(Totals(*f, kAmount), "27000.00/27000.00");
  // A page of one row leaves the current cell at row 0, column 0; the list is the active side.
  EXPECT_EQ(f->sgdData.Row(), 0);
  EXPECT_EQ(f->sgdData.Col(), 0);
  EXPECT_TRUE(f->PageCO.Visible());
  EXPECT_FALSE(f->pageData.Visible());
  EXPECT_EQ(f->lbInfo.Caption(), "会计期间 : 1");
  // Assembly's cost object has no rows: both total lines are blank.
  ASSERT_TRUE(f->sgdCO.ClickCell(2, 4));
  EXPECT_EQ(f->Chosen()->GetValue("A.irealcoid"), "1002");
  EXPECT_EQ(f->sgdData.Rows(), 2);
  EXPECT_EQ(Totals(*f, kAmount), "/");
  f->Unload();
  EXPECT_TRUE(Locks().empty());
}

TEST_F(OmBsw, TheMaterialTypeChoosesTheColumnSets) {
  struct Case {
    const char* mattype;
    long costObjects, materials;
  } cases[] = {{"", 9, 10}, {"专用材料", 9, 10}, {"通用材料", 6, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mattype);
    auto* f = Open("1", c.mattype);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->List().m_ColSet->Count(), c.costObjects);
    EXPECT_EQ(f->Data().m_ColSet->Count(), c.materials);
    f->Unload();
  }
}

// Material cells are locked in a closed period, before the current costing period, for a cost
// object the login may only read, and in every column the configuration does not mark editable.
TEST_F(OmBsw, TheMaterialLockRules) {
  struct Case {
    const char* name;
    std::string setUp, tearDown;
    int col;
    bool locked;
    bool beforePeriod = false;
  } cases[] = {
      {"quantity", "", "", kQty, false},
      {"model text", "", "", kSpec, true},
      {"closed period", "update gl_mend set bflag_ca = 1 where iperiod = 1",
       "update gl_mend set bflag_ca = 0 where iperiod = 1", kQty, true},
      {"before the period", "", "", kQty, true, true},
      {"right r", "insert into CA_ManuDepts values ('05', '机加工车间', '1', 'r', '')",
       "delete from CA_ManuDepts where cDepCode = '05'", kQty, true},
      {"right R", "insert into CA_ManuDepts values ('05', '机加工车间', '1', 'R', '')",
       "delete from CA_ManuDepts where cDepCode = '05'", kAmount, true},
      {"right rw", "insert into CA_ManuDepts values ('05', '机加工车间', '1', 'rw', '')",
       "delete from CA_ManuDepts where cDepCode = '05'", kAmount, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.setUp.empty()) Exec(c.setUp);
    std::string saved = ca::G().gPeriodStartDateMax;
    if (c.beforePeriod) ca::G().gPeriodStartDateMax = "2026-04-01";
    auto* f = Open();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->sgdData.ClickCell(2, c.col));
    EXPECT_EQ(f->sgdData.EditLock(), c.locked);
    f->Unload();
    ca::G().gPeriodStartDateMax = saved;
    if (!c.tearDown.empty()) Exec(c.tearDown);
  }
}

// The materials are read only when another cost object is chosen; while a material edit cannot
// end, choosing another one and every toolbar key do nothing.
TEST_F(OmBsw, ChoosingACostObjectAndTheToolbarWaitForAPendingEdit) {
  MoreRows();
  ca::ScopedRegistry scope;
  auto original = *ca::Registry().FindAction("ca0390", "refreshmat");
  int reads = 0;
  scope->AddAction("ca0390", "refreshmat", [&](com::Dictionary& r) {
    ++reads;
    return original(r);
  });
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(reads, 1);
  ASSERT_TRUE(f->sgdCO.ClickCell(1, 6));
  EXPECT_EQ(reads, 1);
  ASSERT_TRUE(f->sgdCO.ClickCell(2, 4));
  EXPECT_EQ(reads, 2);
  ASSERT_TRUE(f->sgdCO.ClickCell(1, 4));
  EXPECT_EQ(reads, 3);
  Prompts();
  EXPECT_EQ(f->sgdData.EditCell(2, kQty, "-5"), ui::kEditPending);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"第1行“数量”：数量、单价和金额不能小于零！"}));
  f->sgdCO.SetRow(2);
  f->sgdCO.SetCol(4);
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(f->Chosen()->GetValue("A.irealcoid"), "1001");
  for (const char* key : {"print", "add", "deleteline", "deleteall", "collect", "getdata", "refresh", "query",
                          "colset", "locate", "help", "exit", "lastperiod"}) {
    SCOPED_TRACE(key);
    f->tlbTool_ButtonClick(f->tlbTool.Buttons(std::string(key) == "lastperiod" ? "exit" : key));
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(f->sgdData.Rows(), 5);
    EXPECT_TRUE(f->sgdData.Editing());
  }
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OmBSW where iPeriod = 1"), "4");
  f->sgdData.CancelEdit();
}

TEST_F(OmBsw, TheMarksShowYOrN) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"1", "Y"}, {"2", "Y"}, {"True", "Y"}, {"true", "Y"}, {"0", "N"},
               {"-1", "N"}, {"False", "N"}, {"", "N"}, {"x", "N"}};
  for (const auto& c : cases) EXPECT_EQ(ca::frmOmBSW::FlagText(c.stored), c.shown) << c.stored;
  MoreRows();
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(Row(*f, 4), "P003|油封|10|3|30|N|Y");
}

// Each cell is checked by the action: refused texts leave the row and the totals; a quantity or a
// price sets the amount, an amount the price, and both totals move by what changed.
TEST_F(OmBsw, CellChecksAndRunningTotals) {
  MoreRows();
  auto* f = Open();
  ASSERT_TRUE(f);
  Prompts();
  struct Refused {
    int col;
    const char* text;
    const char* prompt;
  } refused[] = {
      {kQty, "abc", "第1行“数量”：输入的数据不是数字，请重新输入！"},
      {kQty, "-1", "第1行“数量”：数量、单价和金额不能小于零！"},
      {kPrice, "-0.5", "第1行“单价”：数量、单价和金额不能小于零！"},
      {kQty, "1E+20", "第1行“数量”：输入的数字整数部分最多11位，请重新输入！"},
      {kQty, "100000000000", "第1行“数量”：输入的数字整数部分最多11位，请重新输入！"},
      // An amount the store cannot keep as typed: the one refusal of an amount.
      {kAmount, "100000000000", "第1行“金额”：金额应为数字，整数部分最多11位、小数部分最多4位（绝对值不超过99999999999.9999），请重新输入！"},
      {kAmount, "27000.00001", "第1行“金额”：金额应为数字，整数部分最多11位、小数部分最多4位（绝对值不超过99999999999.9999），请重新输入！"},
      // A text that is no number: one wording in every column, an amount's too.
      {kAmount, "27x", "第1行“金额”：输入的数据不是数字，请重新输入！"},
      {kCode, "XYZ", "存货不存在！"},
      {kCode, "P004", "该成本对象本期已有此存货的耗用！"},
      {kName, "轴承", "有多个同名存货，请参照选择或输入编码！"},
      {kAdjust, "x", "标志只能是Y或N！"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(f->sgdData.EditCell(2, c.col, c.text), ui::kEditPending);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{c.prompt}));
    f->sgdData.CancelEdit();
    EXPECT_EQ(Row(*f, 2), "M003|铸铁毛坯|150|180|27000|N|N");
    EXPECT_EQ(Totals(*f, kAmount), "27060.00/27060.00");
  }
  EXPECT_EQ(f->sgdData.EditCell(2, kQty, "152"), ui::kEditEnded);
  EXPECT_EQ(Row(*f, 2), "M003|铸铁毛坯|152|180|27360|N|N");
  EXPECT_EQ(Totals(*f, kQty), "262/262");
  EXPECT_EQ(Totals(*f, kAmount), "27420/27420");
  EXPECT_EQ(f->sgdData.EditCell(2, kAmount, "27208"), ui::kEditEnded);
  EXPECT_EQ(Row(*f, 2), "M003|铸铁毛坯|152|179|27208|N|N");
  EXPECT_EQ(Totals(*f, kAmount), "27268/27268");
  EXPECT_EQ(f->sgdData.EditCell(2, kAdjust, "y"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.TextMatrix(2, kAdjust), "Y");
  // Nothing is stored until the row is committed.
  EXPECT_EQ(Scalar("select iOutMoney from pl_CO_OmBSW where iRealCOID = 1001 and cInvCode = 'M003'"), "27000");
  ASSERT_TRUE(f->sgdData.ClickCell(3, kQty));
  EXPECT_EQ(Scalar("select iOutQua, iPrice, iOutMoney, bAdjust from pl_CO_OmBSW "
                   "where iRealCOID = 1001 and cInvCode = 'M003'"),
            "152|179|27208|True");
}

// An amount is kept as typed, and the price it gives is kept to the places the price column shows
// (six, the price places option's default), rounded: never a reason to refuse the amount. A typed
// price takes as many places as its column shows, and no more.
TEST_F(OmBsw, AnAmountIsKeptAndItsPriceRoundedToThePlacesItsColumnShows) {
  SetPricePlacesOption(*this, "");
  struct Case {
    const char* quantity;
    int col;
    const char* typed;
    const char* shown;   // quantity | price | amount in the row's cells
    const char* stored;  // iOutQua | iPrice | iOutMoney
  } cases[] = {
      {"100", kAmount, "18000.1234", "100|180.001234|18000.1234", "100|180.001234|18000.1234"},
      {"100", kAmount, "18000.123", "100|180.00123|18000.123", "100|180.00123|18000.123"},
      {"100", kAmount, "17999.9999", "100|179.999999|17999.9999", "100|179.999999|17999.9999"},
      // More places than the price keeps: rounded half away from zero.
      {"3", kAmount, "100", "3|33.333333|100", "3|33.333333|100"},
      {"7", kAmount, "1000.0001", "7|142.857157|1000.0001", "7|142.857157|1000.0001"},
      // An amount at the bound, for one piece: the price keeps the places a float holds beside it.
      {"1", kAmount, "99999999999.9999", "1|99999999999.9999|99999999999.9999", "1|99999999999.9999|99999999999.9999"},
      {"100", kPrice, "180.12345", "100|180.12345|18012.35", "100|180.12345|18012.35"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " / " + c.quantity);
    auto* f = Open();
    ASSERT_TRUE(f);
    Prompts();
    ASSERT_EQ(f->sgdData.EditCell(2, kQty, c.quantity), ui::kEditEnded);
    ASSERT_EQ(f->sgdData.EditCell(2, c.col, c.typed), ui::kEditEnded);
    EXPECT_EQ(f->sgdData.TextMatrix(2, kQty) + "|" + f->sgdData.TextMatrix(2, kPrice) + "|" +
                  f->sgdData.TextMatrix(2, kAmount),
              c.shown);
    EXPECT_EQ(f->sgdData.StoreRow(), ui::kEditEnded);
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    EXPECT_EQ(Scalar("select iOutQua, iPrice, iOutMoney from pl_CO_OmBSW where iRealCOID = 1001 and cInvCode = 'M003'"),
              c.stored);
    f->Unload();
  }
}

// A price with more places than its column shows (the demo company's four) is refused as typed,
// naming its row, its column and the rule; so is any value the row's save refuses, the stored row left as it was.
TEST_F(OmBsw, ARefusedValueIsNamedWithItsRowColumnAndRule) {
  auto* f = Open();
  ASSERT_TRUE(f);
  Prompts();
  EXPECT_EQ(f->sgdData.EditCell(2, kPrice, "180.1234567"), ui::kEditPending);
  EXPECT_EQ(Prompts(), std::vector<std::string>{"第1行“单价”：输入的数字小数部分最多4位，请重新输入！"});
  f->sgdData.CancelEdit();
  struct Case {
    int col;
    const char* text;  // put into the cell past its check
    const char* prompt;
  } cases[] = {
      {kQty, "abc", "第1行“数量”：输入的数据不是数字，请重新输入！"},
      {kPrice, "180.1234567", "第1行“单价”：输入的数字小数部分最多4位，请重新输入！"},
      {kAmount, "27000.00001",
       "第1行“金额”：金额应为数字，整数部分最多11位、小数部分最多4位（绝对值不超过99999999999.9999），请重新输入！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(f->sgdData.EditCell(2, kAdjust, "Y"), ui::kEditEnded);
    f->sgdData.SetTextMatrix(2, c.col, c.text);
    EXPECT_NE(f->sgdData.StoreRow(), ui::kEditEnded);
    EXPECT_EQ(Prompts(), std::vector<std::string>{c.prompt});
    EXPECT_EQ(Scalar("select iOutQua, iPrice, iOutMoney, bAdjust from pl_CO_OmBSW "
                     "where iRealCOID = 1001 and cInvCode = 'M003'"),
              "150|180|27000|False");
    f->Unload();
    f = Open();
    ASSERT_TRUE(f);
    Prompts();
  }
}

// An item refused because the cost object already has it (typed by code or by name, on a listed
// row or an added one) leaves nothing of it in the row: after Escape, the row's next accepted edit
// shows and stores the row's own item, or none on an added row.
TEST_F(OmBsw, ARefusedItemLeavesNothingOfItInTheRow) {
  MoreRows();
  struct Case {
    bool added;
    int col;
    const char* text;
    const char* row;  // code, name, model and unit after the next accepted edit
  } cases[] = {
      {false, kCode, "p004", "M003|铸铁毛坯|HT200 箱体|件"},
      {false, kName, "螺栓", "M003|铸铁毛坯|HT200 箱体|件"},
      {true, kCode, "P004", "|||"},
      {true, kName, "螺栓", "|||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.added ? "added row, " : "listed row, ") + c.text);
    auto* f = Open();
    ASSERT_TRUE(f);
    const int r = c.added ? f->sgdData.Rows() : 2;
    if (c.added) f->AddMaterialRow();
    Prompts();
    EXPECT_EQ(f->sgdData.EditCell(r, c.col, c.text), ui::kEditPending);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"该成本对象本期已有此存货的耗用！"}));
    f->sgdData.CancelEdit();
    EXPECT_EQ(f->sgdData.EditCell(r, kQty, "3"), ui::kEditEnded);
    auto& g = f->sgdData;
    EXPECT_EQ(g.TextMatrix(r, kCode) + "|" + g.TextMatrix(r, kName) + "|" + g.TextMatrix(r, kSpec) + "|" +
                  g.TextMatrix(r, kSpec + 1),
              c.row);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(Scalar("select count(*) from pl_CO_OmBSW where iRealCOID = 1001 and cInvCode = 'P004'"), "1");
    f->Unload();
  }
}

// One added row at a time; abandoning it removes it; committed, it is stored and the next can be
// added.
TEST_F(OmBsw, AddingRows) {
  auto* f = Open();
  ASSERT_TRUE(f);
  f->AddMaterialRow();
  f->AddMaterialRow();
  ASSERT_EQ(f->sgdData.Rows(), 4);
  ASSERT_TRUE(f->Data().m_CurRow);
  EXPECT_EQ(f->Data().m_CurRow->GetValue("isnew"), "1");
  EXPECT_EQ(f->sgdData.Row(), 3);
  EXPECT_EQ(f->sgdData.Col(), kCode);
  f->sgdData.ResetRow();
  EXPECT_EQ(f->sgdData.Rows(), 3);
  ASSERT_TRUE(f->Data().m_CurRow);
  EXPECT_NE(f->Data().m_CurRow->GetValue("isnew"), "1");
  f->AddMaterialRow();
  EXPECT_EQ(f->sgdData.EditCell(3, kCode, "p008"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.TextMatrix(3, kName), "包装箱");
  EXPECT_EQ(f->sgdData.EditCell(3, kQty, "4"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.EditCell(3, kPrice, "25"), ui::kEditEnded);
  EXPECT_EQ(f->sgdData.TextMatrix(3, kAmount), "100");
  EXPECT_EQ(Totals(*f, kAmount), "27100/27100");
  ASSERT_TRUE(f->sgdData.ClickCell(2, kQty));
  EXPECT_EQ(Scalar("select cInvCode, iOutQua, iPrice, iOutMoney from pl_CO_OmBSW "
                   "where iRealCOID = 1001 and cInvCode = 'P008'"),
            "P008|4|25|100");
  f->AddMaterialRow();
  EXPECT_EQ(f->sgdData.Rows(), 5);
}

TEST_F(OmBsw, DeletingRows) {
  MoreRows();
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->sgdData.ClickCell(3, kQty));
  f->DeleteMaterialRow();
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OmBSW where iRealCOID = 1001"), "2");
  ASSERT_EQ(f->sgdData.Rows(), 4);
  EXPECT_EQ(Row(*f, 3), "P003|油封|10|3|30|N|Y");
  // A row someone else deleted meanwhile: the action answers "abort", the page stays, and the user
  // is told that nothing was deleted and to refresh.
  ASSERT_TRUE(f->sgdData.ClickCell(3, kQty));
  Exec("delete from pl_CO_OmBSW where cInvCode = 'P003'");
  Prompts();
  f->DeleteMaterialRow();
  EXPECT_EQ(f->sgdData.Rows(), 4);
  EXPECT_EQ(Row(*f, 3), "P003|油封|10|3|30|N|Y");
  EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.costinput.rowgone")});
  // In a closed period nothing can be added or deleted.
  f->Unload();
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  f = Open();
  ASSERT_TRUE(f);
  Prompts();
  f->AddMaterialRow();
  f->DeleteMaterialRow();
  f->ClearPeriodData();
  const std::string closed = ca::GetText("Norv.ca.tekvar.costinput.closedmeanwhile", "1");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{closed, closed, closed}));
  EXPECT_EQ(f->sgdData.Rows(), 3);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OmBSW where iRealCOID = 1001"), "1");
}

// Every toolbar command that finds nothing to act on says so, once, under the hint title: a period
// without cost objects lists nothing to print, export, find, clear, add to or delete from.
TEST_F(OmBsw, ACommandWithNothingToActOnSaysSo) {
  auto* f = Open("2");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->sgdCO.Rows(), f->sgdCO.FixedRows());
  const std::string noData = ca::GetText("Norv.ca.tekvar.portal.nodata");
  const struct {
    const char* key;
    std::string prompt;
  } cases[] = {
      {"print", noData},
      {"preview", noData},
      {"output", noData},
      {"locate", noData},
      {"deleteall", noData},
      {"add", ca::GetText("Norv.ca.tekvar.costinput.nocostobject")},
      {"deleteline", ca::GetText("Norv.ca.tekvar.common.norowchosen")},
  };
  Prompts();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ui::Interactions().Reset();
    f->tlbTool_ButtonClick(f->tlbTool.Buttons(c.key));
    const auto boxes = ui::Interactions().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, c.prompt);
    EXPECT_EQ(boxes[0].target, "提示");
    EXPECT_EQ(boxes[0].flags, ca::vbInformation);
    EXPECT_TRUE(ui::Interactions().Records().size() == 1u) << "a window or a dialog opened";
  }
  ui::Interactions().Reset();
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OmBSW where iPeriod = 2"), "0");
}

// The reference is filtered by the typed text, and the chosen item's part id goes with the row.
TEST_F(OmBsw, TheItemReference) {
  auto* f = Open();
  ASSERT_TRUE(f);
  auto lastWindow = [] { return ui::Interactions().Records().back().prompt; };
  for (const char* typed : {"", "  "}) {
    suite::QueueCancel("refer", "inventory");
    ASSERT_TRUE(f->sgdData.ClickCell(2, kCode));
    ASSERT_TRUE(f->sgdData.BeginEdit());
    f->sgdData.TypeText(typed);
    f->sgdData.Browse();
    EXPECT_EQ(lastWindow().find("like"), std::string::npos) << lastWindow();
    f->sgdData.CancelEdit();
  }
  suite::QueueCancel("refer", "inventory");
  ASSERT_TRUE(f->sgdData.ClickCell(2, kCode));
  f->sgdData.TypeText("ab");
  f->sgdData.Browse();
  EXPECT_NE(lastWindow().find("(cinvcode like N'%ab%')"), std::string::npos) << lastWindow();
  f->sgdData.CancelEdit();
  EXPECT_EQ(f->sgdData.TextMatrix(2, kCode), "M003");
  // A chosen name: the check takes the one item of the reference's part id among equal names.
  suite::QueueRefer("inventory", V("P002"));
  ASSERT_TRUE(f->sgdData.ClickCell(2, kName));
  f->sgdData.TypeText("轴承");
  Prompts();
  EXPECT_EQ(f->sgdData.Browse(), ui::kEditPending);  // the chosen name is the one typed
  EXPECT_EQ(f->sgdData.Commit(), ui::kEditEnded);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(f->sgdData.TextMatrix(2, kCode), "P002");
  EXPECT_EQ(f->Data().m_CurRow->GetValue("B.ipartid"), "6");
}

TEST_F(OmBsw, TheListCellsOfferYOnlyWithTheReworkOption) {
  auto* f = Open();
  ASSERT_TRUE(f);
  auto offered = [&] {
    ui::CellListItems list;
    list.AddItem("old");
    f->sgdData.OnCellList(2, kRework, list);
    return list.items;
  };
  EXPECT_EQ(offered(), (std::vector<std::string>{"N", "Y"}));
  EXPECT_TRUE(Prompts().empty());
  Exec("update accinformation set cValue = '' where cSysID = 'CA' and cID = '8717'");
  EXPECT_EQ(offered(), (std::vector<std::string>{"N"}));
  Exec("delete from accinformation where cSysID = 'CA' and cID = '8717'");
  EXPECT_EQ(offered(), (std::vector<std::string>{"N"}));
}

// The summary's view exists only while the list is shown, with a name of its own per run, and is
// dropped also when the list fails; a period that is no whole number makes no view.
TEST_F(OmBsw, TheSummaryDropsItsViewOnEveryPath) {
  MoreRows();
  auto* f = Open();
  ASSERT_TRUE(f);
  std::vector<std::string> during, listed;
  ui::Interactions().QueueModalAs<ca::frmPdtInfo>("frmPdtInfo", [&](ca::frmPdtInfo& d) {
    during = Views();
    listed.push_back(d.lbInfo.Caption());
    for (int r = 1; r < d.sgdData.Rows(); ++r)
      listed.push_back(d.sgdData.TextMatrix(r, 1) + "|" + d.sgdData.TextMatrix(r, 3) + "|" + d.sgdData.TextMatrix(r, 4));
    d.Unload();
  });
  f->ShowDepartmentSummary();
  EXPECT_EQ(during, std::vector<std::string>{ca::frmOmBSW::SummaryView()});
  EXPECT_EQ(ca::frmOmBSW::SummaryView().rfind("pl_caq_mabinv_", 0), 0u);
  // Quantities and amounts are decimals of the money format's places, shown with them.
  EXPECT_EQ(listed, (std::vector<std::string>{"第1期委外材料耗用部门汇总", "05|260.00|27060.00", "06|10.00|1800.00",
                                              "合计|270.00|28860.00"}));
  EXPECT_TRUE(Views().empty());
  const std::string first = ca::frmOmBSW::SummaryView();
  // The list fails: its error is shown and the view still goes.
  db::AddFault(db::Fault("select dptcode"));
  Prompts();
  f->ShowDepartmentSummary();
  EXPECT_NE(ca::frmOmBSW::SummaryView(), first);
  EXPECT_FALSE(Prompts().empty());
  EXPECT_TRUE(Views().empty());
  db::ClearFaults();
  f->Unload();
  // A period that is no whole number: the filter window refuses it; one that reaches the form all
  // the same gives the message, and no view is made.
  EXPECT_FALSE(Open("1 or 1=1"));
  f = Open();
  ASSERT_TRUE(f);
  f->Filter()->Items()->Item("A.iperiod")->Value = V("1 or 1=1");
  Prompts();
  const std::string before = ca::frmOmBSW::SummaryView();
  f->ShowDepartmentSummary();
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"本期没有委外材料耗用数据！"}));
  EXPECT_EQ(ca::frmOmBSW::SummaryView(), before);
  EXPECT_TRUE(Views().empty());
}

// The department summary and the grid's totals add a float quantity by one rule: every place it is
// stored with (as taken from the issues, 0.123457), never cut to an amount's four.
TEST_F(OmBsw, TheSummaryAndTheGridTotalAQuantityByOneRule) {
  Exec("insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
       "values (1, 1001, 'P004', 0.123457, 1, 0.12, 0, 0), (1, 1001, 'P003', 0.1, 3, 0.3, 0, 0)");
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(Totals(*f, kQty), "150.223457/150.223457");
  std::vector<std::string> listed;
  ui::Interactions().QueueModalAs<ca::frmPdtInfo>("frmPdtInfo", [&](ca::frmPdtInfo& d) {
    for (int r = 1; r < d.sgdData.Rows(); ++r) listed.push_back(d.sgdData.TextMatrix(r, 3) + "|" + d.sgdData.TextMatrix(r, 4));
    d.Unload();
  });
  f->ShowDepartmentSummary();
  EXPECT_EQ(listed, (std::vector<std::string>{"150.223457|27000.42", "150.223457|27000.42"}));
}

// Taking the period's issues replaces the chosen departments' rows in one transaction: a failure
// while inserting leaves the rows that were there; "keep" adds only the items a cost object lacks.
TEST_F(OmBsw, TakingTheIssuesIsAllOrNothing) {
  MoreRows();
  auto* f = Open();
  ASSERT_TRUE(f);
  auto take = [&](const std::string& mode) {
    xml::Document range, style;
    range.LoadXml("<rangedef><dept id=\"05\" selected=\"1\"/><dept id=\"06\" selected=\"1\"/></rangedef>");
    style.LoadXml("<styledef><choice name=\"mode\"><option id=\"replace\" selected=\"" +
                  std::string(mode == "replace" ? "1" : "0") + "\"/><option id=\"keep\" selected=\"" +
                  std::string(mode == "keep" ? "1" : "0") + "\"/></choice></styledef>");
    ca::EnsureCAHelper().ExecuteActionEx("ca0390", "getdata",
                                         {V("filter"), V(com::ObjectPtr(f->Filter())), V("rangedef"),
                                          xml::ToVariant(range.DocumentElement()), V("styledef"),
                                          xml::ToVariant(style.DocumentElement())});
  };
  const std::vector<std::string> before = {"1001|M003|150|27000", "1001|P003|10|30", "1001|P004|100|30",
                                           "1002|M003|10|1800"};
  auto rows = [&] {
    return Rows("select iRealCOID, cInvCode, iOutQua, iOutMoney from pl_CO_OmBSW where iPeriod = 1 "
                "order by iRealCOID, cInvCode");
  };
  db::AddFault(db::Fault("INSERT INTO .*pl_CO_OmBSW"));
  EXPECT_THROW(take("replace"), com::Error);
  db::ClearFaults();
  EXPECT_EQ(rows(), before);
  Exec("delete from pl_CO_OmBSW where iRealCOID = 1002");
  take("keep");
  EXPECT_EQ(rows(), before);
  take("replace");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1001|M003|150|27000", "1002|M003|10|1800"}));
}

// A failure while a material cell is entered is shown and leaves the cell locked.
TEST_F(OmBsw, AFailingCellEntryIsShownAndLocks) {
  auto* f = Open();
  ASSERT_TRUE(f);
  auto columns = f->Data().m_ColSet;
  f->Data().m_ColSet.reset();
  Prompts();
  ASSERT_TRUE(f->sgdData.ClickCell(2, kQty));
  EXPECT_TRUE(f->sgdData.EditLock());
  EXPECT_EQ(Prompts().size(), 1u);
  f->Data().m_ColSet = columns;
  ASSERT_TRUE(f->sgdData.ClickCell(2, kPrice));
  EXPECT_FALSE(f->sgdData.EditLock());
}

}  // namespace
}  // namespace costinput_test
