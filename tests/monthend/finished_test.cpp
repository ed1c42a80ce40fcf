// The month's finished quantities on the demo company: the calculation of a month writes them into
// the cost rows and the orders, the close carries them into the history, and the restore of the
// closed month takes back exactly what the close carried.
#include <string>
#include <vector>

#include "fixture.h"
#include "monthend/frmoff.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/diagnostics.h"
#include "stdcost/calculation/clsstcost.h"

namespace monthend_test {
namespace {

class Finished : public MonthEnd {
 public:
  void SetUp() override {
    MonthEnd::SetUp();
    // February: the demo's receipt of the last five F001 of order line 5; the line is the only
    // object of February's batch map here.
    Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cMOCode, iMOSubSN, InvCode, cbatch) "
         "select 2, iRealCOID, cDeptID, cMOCode, iMOSubSN, InvCode, cbatch from ca_batchmap where iPeriod = 1 and iRealCOID = 5");
  }
  // The monthly calculation of a month of 2026 in the base version.
  void Calculate(int month) {
    auto& g = ca::G();
    g.gCalPeriod = static_cast<int16_t>(month);
    g.gCalPrevPeriod = static_cast<int16_t>(month - 1);
    g.gCalBeginDate = com::DateSerial(com::Variant(2026), com::Variant(month), com::Variant(1));
    g.gCalEndDate = com::DateSerial(com::Variant(2026), com::Variant(month), com::Variant(month == 2 ? 28 : 31));
    ca::clsStCost cost;
    cost.CalStCost("202601001");
  }
  void Close(int month) {
    auto& db = *ca::G().gSuiteDb;
    ca::CloseCostingMonth(db, ca::ReadMonthState(db), month, 2026, 3);
  }
  std::vector<std::string> Orders() {
    return Rows("select cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid");
  }
  std::vector<std::string> Quantities(int month) {
    return Rows("select cppid, cbatch, cAmotype, cAmoID, iQua, ifinqua from CA_AmoCt where iperiod = " + std::to_string(month) +
                " order by cast(cppid as int), cAmotype, cAmoID");
  }
};

TEST_F(Finished, TheCalculationFillsTheMonthTheCloseCarriesAndTheRestoreTakesItBack) {
  // January's calculation finds the seed's figures: every order's current quantity is its January
  // receipts already; each object gets its cost row, order 5 keeping its amounts.
  const auto seed = Orders();
  Calculate(1);
  EXPECT_EQ(Orders(), seed);
  const std::vector<std::string> january = {
      "1|MO2026010001-1|1||150|150", "2|MO2026010001-2|1||150|150", "3|MO2026010001-3|1||400|400",
      "4|MO2026010001-4|1||300|300", "5|MO2026010002-1|1||100|95",  "5|MO2026010002-1|3|01|100|95",
      "5|MO2026010002-1|3|02|100|95", "6|MO2026010002-2|1||50|50",   "7|MO2026010002-3|1||80|80",
      "8|MO2025120001-1|1||8|8"};
  EXPECT_EQ(Quantities(1), january);
  EXPECT_EQ(Rows("select itotalamo, ionptotalamo from CA_AmoCt where iperiod = 1 and cppid = '5' and cAmotype = '1'"),
            std::vector<std::string>{"8000|400"});

  // Again, without the December order's row: nothing twice, and the order comes back as started
  // (December 2025, eight to make, nothing in its history).
  Exec("delete from ca_pronb where cPPid = '8'");
  Exec("update CA_AmoCt set ifinqua = 90 where cppid = '5' and cAmotype = '3'");
  Calculate(1);
  EXPECT_EQ(Quantities(1), january);
  auto expected = seed;
  for (auto& order : expected)
    if (order.rfind("8|", 0) == 0) order = "8|MO2025120001-1|2025|12|8|0|8|False";
  EXPECT_EQ(Orders(), expected);

  // January closed: a calculation of it again writes nothing, so the next close cannot carry it
  // twice.
  Close(1);
  const auto closed = Orders();
  EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb where cPPid in ('1', '5') order by cPPid"),
            (std::vector<std::string>{"1|150|0|True", "5|95|0|False"}));
  Calculate(1);
  EXPECT_EQ(Orders(), closed);
  EXPECT_EQ(Quantities(1), january);

  // February: order 5's last five become its current quantity; the close completes it.
  Calculate(2);
  EXPECT_EQ(Quantities(2), std::vector<std::string>{"5|MO2026010002-1|1||100|5"});
  EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb where cPPid = '5'"),
            std::vector<std::string>{"5|95|5|False"});
  const auto beforeClose = Orders();
  Close(2);
  EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark, icompperiod from ca_pronb where cPPid = '5'"),
            std::vector<std::string>{"5|100|0|True|3"});

  // The restore of February gives back the orders as its close found them.
  auto f = std::make_shared<ca::frmoff>();
  f->Load();
  ASSERT_TRUE(f->gOpen);
  f->Show();
  EXPECT_TRUE(f->RestoresClosedMonth());
  EXPECT_EQ(f->mRestoreMonth, 2);
  f->Command3.Click();
  f->Command3.Click();
  EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
  EXPECT_EQ(Orders(), beforeClose);
  EXPECT_EQ(Rows("select iEndMonth from CA_cbsys"), std::vector<std::string>{"1"});
  EXPECT_TRUE(Prompts().empty());
}

// The finished quantities are written by one step of the calculation: whichever of their
// statements fails, the cost rows and the orders stay as they were, and the next run writes them.
TEST_F(Finished, AFailureInTheirWritesLeavesNoneOfThem) {
  const char* statements[] = {"^UPDATE CA_AmoCt SET ifinqua", "^INSERT INTO CA_AmoCt", "^UPDATE ca_pronb SET icurqua",
                              "^INSERT INTO ca_pronb"};
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    // Every statement has something to write: a stale cost row, an object without one, orders
    // without their quantity, an order without its row.
    Exec("delete from CA_AmoCt where cppid = '7'");
    Exec("update CA_AmoCt set ifinqua = 90 where cppid = '5'");
    Exec("update ca_pronb set icurqua = 0");
    Exec("delete from ca_pronb where cPPid = '8'");
    const auto orders = Orders();
    const auto quantities = Quantities(1);
    db::AddFault(db::Fault(statement, 1, 50000, "finished quantities failed"));
    com::ErrInfo e = com::Try([&] { Calculate(1); });
    EXPECT_EQ(e.Number, 50000);
    EXPECT_EQ(db::PendingFaults(), 0);
    EXPECT_EQ(Orders(), orders);
    EXPECT_EQ(Quantities(1), quantities);

    Calculate(1);
    EXPECT_EQ(Rows("select cPPid, icurqua from ca_pronb where cPPid in ('5', '7', '8') order by cPPid"),
              (std::vector<std::string>{"5|95", "7|80", "8|8"}));
    EXPECT_EQ(Rows("select cppid, cAmotype, ifinqua from CA_AmoCt where iperiod = 1 and cppid in ('5', '7') "
                   "order by cppid, cAmotype, cAmoID"),
              (std::vector<std::string>{"5|1|95", "5|3|95", "5|3|95", "7|1|80"}));
  }
}

}  // namespace
}  // namespace monthend_test
