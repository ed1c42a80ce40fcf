// The work-in-process carry-over of the login period (3): the materials copied, each cost object's
// expenses in process scaled by its in-process share, numbered per cost object and batch.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"

namespace monthend_test {
namespace {

class Wip : public MonthEnd {
 public:
  void SetUp() override {
    MonthEnd::SetUp();
    // Cost object 1 (centre 05) allocates by method 12; centre 06 (objects 5 and 6) has no
    // allocation row. Object 5 finished 70 and has 30 in process; object 6 has no output row.
    Exec("update ca_allmt set cOnPAlomethod = '12' where cDeptID = '05'");
    Exec("delete from ca_allmt where cDeptID = '06'");
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, iQua, OnpRation, ionptotalamo) values "
         "(3, '1', 'B1', '1', '', 100, 0.5, 200), (3, '1', 'B1', '3', '01', 100, 0.5, 40), "
         "(3, '5', 'B5', '1', '', 50, 0.2, 300), (3, '5', 'B5', '3', '02', 50, 0.2, 0), "
         "(3, '6', 'B6', '1', '', 10, 1, 90), (2, '5', 'B5', '1', '', 50, 0.2, 999)");
    Exec("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) values "
         "(3, '5', 'B5', '06', 30, 70), (3, '1', 'B1', '05', 4, 6)");
    Exec("insert into CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, irestqua, iprice) values "
         "(3, '6', '06', 'B6', 'M1', 'kg', 2, 7.5), (2, '6', '06', 'B6', 'M1', 'kg', 9, 9)");
    Exec("insert into CA_enmmc (iperiod, cDeptID, cBatch, cMatID, cUnit, irestqua, iprice) values "
         "(3, '05', 'B1', 'M2', 'pc', 4, 1.25)");
    // A group of another period already numbered.
    Exec("insert into ca_moveAmoct (iType, iPeriod, cPPID, cBatch, iCount) values (0, 1, '9', 'old', 7)");
  }
  std::vector<std::string> Carried() {
    std::vector<std::string> out;
    for (auto& r : Rows("select iType, iPeriod, cDeptID, cPPID, cBatch, iCount, cAmotype, cAmoID, iQuo, iRestQua, "
                        "iOnpTotalAmo from ca_moveAmoct order by iPeriod, iCount, cAmotype"))
      out.push_back(r);
    for (auto& r : Rows("select iType, iperiod, cDeptID, isnull(cPPID, '-'), cBatch, cMatID, cUnit, irestqua, iprice "
                        "from ca_moveEnmom order by cMatID"))
      out.push_back(r);
    return out;
  }
};

TEST_F(Wip, TheRatiosAndTheRowsCarried) {
  ca::frmchout f;
  EXPECT_EQ(f.GetMaxMoveCount(), 7);
  EXPECT_EQ(f.GetOnpQuantity("1", "B1"), 0);
  EXPECT_EQ(f.gOnpRatio, 1);
  EXPECT_EQ(f.GetOnpQuantity("5", "B5"), 30);
  EXPECT_DOUBLE_EQ(f.gOnpRatio, 0.3);
  EXPECT_EQ(f.GetOnpQuantity("6", "B6"), 0);
  EXPECT_EQ(f.gOnpRatio, 0);
  EXPECT_EQ(f.GetOnpQuantity("5'x", "B'5"), 0);  // quoted, and no such object
  EXPECT_EQ(f.gOnpRatio, 0);

  f.SaveWipCarryOver();
  const std::vector<std::string> expected{
      "0|1|NULL|9|old|7|NULL|NULL|0|0|0",
      // Object 1 in full with no quantity, then object 5 at 0.3 with its 30 in process; the pair
      // with no output row has none.
      "0|3|05|1|B1|8|1||50|0|200",
      "0|3|05|1|B1|8|3|01|50|0|40",
      "0|3|06|5|B5|9|1||3|30|90",
      "0|0|06|6|B6|M1|kg|2|7.5",
      "0|3|05|-|B1|M2|pc|4|1.25",
  };
  auto rows = Carried();
  ASSERT_EQ(rows.size(), expected.size());
  EXPECT_EQ(rows[0], expected[0]);
  EXPECT_EQ(rows[1], expected[1]);
  EXPECT_EQ(rows[2], expected[2]);
  EXPECT_EQ(rows[3], expected[3]);
  // A second run replaces the period's rows with the same ones.
  f.SaveWipCarryOver();
  EXPECT_EQ(Carried(), rows);
}

TEST_F(Wip, AFailureLeavesBothTablesAsTheyWere) {
  ca::frmchout f;
  f.SaveWipCarryOver();
  const auto before = Carried();
  Exec("update ca_enmop set iOnPdtAmo = 60, iFinPdtAmo = 40 where cPPID = '5'");
  db::AddFault(db::Fault("insert into \"ca_moveamoct\"", 2));
  EXPECT_THROW(f.SaveWipCarryOver(), com::Error);
  EXPECT_EQ(Carried(), before);
}

}  // namespace
}  // namespace monthend_test
