// The per-cost-centre method grid and its saves, the manufacturing-data options with the unique key
// they drop, the special cost-item test, the material-source check and the Boolean option read.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/registry.h"
#include "fixture.h"
#include "platform/com/error.h"

namespace options_test {
namespace {

using Method = OptionsFixture;

TEST_F(Method, TheGridListsEveryProductionCostCentreMarkedWithoutManufacturingData) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  auto& f = F();
  f.fraMethod.SetHeight(2400);
  f.InitMethodGrid();
  auto& g = f.sgdMethod;
  EXPECT_EQ(g.Rows(), 5);
  EXPECT_EQ(g.cols(), 4);
  EXPECT_EQ(g.FixedCols(), 2);
  EXPECT_EQ(g.FixedRows(), 1);
  EXPECT_EQ(g.Height(), 2400);
  const long widths[] = {1176, 1600, 1600, 1300};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g.ColWidth(c), widths[c]);
  auto marks = GridMarks();
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, (std::vector<std::string>{"05:Y/", "06:Y/", "WC0501:Y/", "WC0502:Y/"}));
  EXPECT_EQ(g.CellBackColorAt(4, 3), 0xE8E8E8);
  EXPECT_EQ(g.CellBackColorAt(4, 1), 0);

  // Without production cost centres only the header row is left.
  Exec("update ca_depdf set cProperty = 2");
  ca::frmProperty empty;
  empty.InitMethodGrid();
  EXPECT_EQ(empty.sgdMethod.Rows(), 1);
}

TEST_F(Method, LoadingAddsTheMissingCostCentresAndShowsTheStoredMarks) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  auto& f = F();
  f.InitMethodGrid();
  Exec("update ca_depmethod set iOption = 1 where cDeptid = '06'");
  Exec("insert into ca_depmethod (cDeptid, iMethod, iOption) values ('WC0502', 0, 2)");
  // A production cost centre added after the grid was built.
  Exec("update ca_depdf set cProperty = 1 where cDeptID = '07'");
  f.LoadDeptMethods();
  EXPECT_EQ(GridMarks(), (std::vector<std::string>{"05:Y/", "06:/Y", "07:Y/", "WC0501:Y/", "WC0502:/Y"}));
  EXPECT_EQ(f.sgdMethod.TextMatrix(2, 1), "装配车间");
  EXPECT_EQ(Rows("select cDeptid, iMethod, iOption from ca_depmethod order by cDeptid"),
            (std::vector<std::string>{"05|0|0", "06|0|1", "07|0|0", "WC0501|0|0", "WC0502|0|2"}));
  EXPECT_FALSE(f.Dirty());
}

TEST_F(Method, APickMovesTheMarkOfACostCentreWithoutCostObjects) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  auto& f = F();
  f.InCode([&] { f.optMode[1].SetValue(true); });
  f.InitMethodGrid();
  f.LoadDeptMethods();  // 05, 06 (with cost objects), WC0501, WC0502
  ShowWithoutLoading();
  auto& g = f.sgdMethod;
  const auto before = GridMarks();
  // The header, the code and name columns, and a cost centre with cost objects change nothing.
  g.ClickCell(0, 3);
  g.ClickCell(3, 1);
  g.ClickCell(1, 3);
  EXPECT_EQ(GridMarks(), before);
  EXPECT_FALSE(f.Dirty());
  g.ClickCell(3, 3);
  EXPECT_EQ(GridMarks()[2], "WC0501:/Y");
  EXPECT_TRUE(f.Dirty());
  f.cmdApply.SetEnabled(false);
  // The cell already holding the mark keeps it, and the pick counts as a change.
  g.ClickCell(3, 3);
  EXPECT_EQ(GridMarks()[2], "WC0501:/Y");
  EXPECT_TRUE(f.Dirty());
  g.ClickCell(3, 2);
  EXPECT_EQ(GridMarks()[2], "WC0501:Y/");
  // A code with an apostrophe is looked up as it stands.
  f.InCode([&] { g.SetTextMatrix(4, 0, "W'C"); });
  g.ClickCell(4, 3);
  EXPECT_EQ(GridMarks()[3], "W'C:/Y");

  // Whatever is typed into a mark cell comes back as the mark.
  f.cmdApply.SetEnabled(false);
  for (const char* typed : {"N", "abc"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(g.EditCell(1, 3, typed), ui::kEditEnded);
    EXPECT_EQ(g.TextMatrix(1, 3), "Y");
  }
  EXPECT_FALSE(f.Dirty());
  std::string text = "x";
  int result = 0;
  f.sgdMethod_CellDataCheck(text, result, 1, 2);
  EXPECT_EQ(text, "Y");
  EXPECT_EQ(result, 2);
}

// A grid of cost centres with their marks, as the dialog's own code would leave it.
void SetGrid(ca::frmProperty& f, const std::vector<std::vector<std::string>>& rows) {
  auto& g = f.sgdMethod;
  g.Setcols(4);
  g.SetFixedCols(2);
  g.SetFixedRows(1);
  g.SetRows(static_cast<int>(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) g.SetTextMatrix(static_cast<int>(r) + 1, c, rows[r][static_cast<size_t>(c)]);
}

// The texts the module sent that start with `head`, each once.
std::vector<std::string> SentTexts(const std::function<void()>& run, const std::string& head) {
  std::vector<std::string> sent;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.rfind(head, 0) == 0 && (sent.empty() || sent.back() != e.original)) sent.push_back(e.original);
  });
  run();
  db::SetTrace(nullptr);
  return sent;
}

TEST_F(Method, SavingTheGridRewritesTheTableInOneTransaction) {
  auto& f = F();
  SetGrid(f, {{"01", "一车间", "Y", ""}, {"02", "二车间", "", "Y"}});
  EXPECT_EQ(SentTexts([&] { f.SaveDeptMethods(); }, "delete ca_depmethod"),
            (std::vector<std::string>{"delete ca_depmethod\r\n"
                                      "insert into ca_depmethod(cDeptid,iMethod,iOption) select '01',0 ,0\r\n"
                                      "insert into ca_depmethod(cDeptid,iMethod,iOption) select '02',0 ,1"}));
  SetGrid(f, {{"01", "一车间", "Y", ""}, {"A'2 ", "二车间", "", " Y "}, {"03", "三车间", "Y", "Y"},
              {"04", "四车间", "x", ""}});
  f.SaveDeptMethods();
  // Codes go in as the grid holds them, apostrophes and blanks included.
  EXPECT_EQ(Rows("select '[' + cDeptid + ']', iMethod, iOption from ca_depmethod order by cDeptid"),
            (std::vector<std::string>{"[01]|0|0", "[03]|0|0", "[04]|0|1", "[A'2 ]|0|1"}));

  // A row without a mark names its cost centre before anything is written.
  SetGrid(f, {{"01", "一车间", "Y", ""}, {"02", "二车间", " ", ""}});
  auto error = com::Try([&] { f.SaveDeptMethods(); });
  EXPECT_EQ(error.Number, 8888);
  EXPECT_EQ(error.Description, "请选择成本中心二车间的计算方法！");
  EXPECT_EQ(Rows("select count(*) from ca_depmethod"), (std::vector<std::string>{"4"}));

  // A failing insert leaves the table as it was.
  SetGrid(f, {{"01", "一车间", "Y", ""}, {"02", "二车间", "", "Y"}});
  db::AddFault(db::Fault("INSERT INTO.*ca_depmethod", 2));
  EXPECT_NE(com::Try([&] { f.SaveDeptMethods(); }).Number, 0);
  EXPECT_EQ(Rows("select count(*) from ca_depmethod"), (std::vector<std::string>{"4"}));

  // An empty grid empties the table; option 8601 follows the grid's last column.
  SetGrid(f, {{"01", "一车间", "", "Y"}, {"02", "二车间", "Y", ""}, {"03", "三车间", "", "Y"}});
  Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cID = '8601'");
  f.SaveSczzFromGrid();
  EXPECT_EQ(Option("8601"), "1");
  SetGrid(f, {});
  f.SaveDeptMethods();
  EXPECT_EQ(Rows("select count(*) from ca_depmethod"), (std::vector<std::string>{"0"}));
  f.SaveSczzFromGrid();
  EXPECT_EQ(Option("8601"), "0");
}

TEST_F(Method, TheUniformSaveGivesEveryProductionCostCentreOneMethodAndChoice) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  auto& f = F();
  const struct {
    int method;  // -1: none selected
    int sczz, gxcp;
    const char* row;
  } cases[] = {{2, 1, 1, "2|2"}, {0, 1, 0, "0|1"}, {3, 0, 1, "3|0"}, {-1, 2, 0, "0|0"}, {1, 0, 0, "1|0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    f.InCode([&] {
      for (auto& o : f.optMethod) o->SetValue(false);
      if (c.method >= 0) f.optMethod[c.method].SetValue(true);
      f.chkSCZZ.SetValue(c.sczz);
      f.chkGXCP.SetValue(c.gxcp);
    });
    const std::string r = c.row;
    const std::string sent = "delete ca_depmethod\r\ninsert into ca_depmethod(cDeptid,iMethod,iOption) select distinct cDeptID," +
                             r.substr(0, 1) + " ," + r.substr(2) + " from caq_costcenter where cProperty=1";
    EXPECT_EQ(SentTexts([&] { f.SaveUniformMethod(); }, "delete ca_depmethod"), std::vector<std::string>{sent});
    EXPECT_EQ(Rows("select cDeptid, iMethod, iOption from ca_depmethod order by cDeptid"),
              (std::vector<std::string>{"05|" + r, "06|" + r, "WC0501|" + r, "WC0502|" + r}));
  }
  db::AddFault(db::Fault("INSERT INTO.*ca_depmethod"));
  EXPECT_NE(com::Try([&] { f.SaveUniformMethod(); }).Number, 0);
  EXPECT_EQ(Rows("select count(*) from ca_depmethod"), (std::vector<std::string>{"4"}));
}

TEST_F(Method, ManufacturingOptionsAreWrittenReloadedAndDropTheKeyOfTheirMode) {
  auto& f = F();
  // The helper service refreshes the batch map when the mode changes to 0.
  int refreshed = 0;
  ca::Registry().AddAction("proc", "refreshbatchmap", [&](com::Dictionary&) {
    ++refreshed;
    return com::Variant();
  });
  const std::string keys = "select name from sysobjects where name in ('IX_Ca_COReal2', 'IX_Ca_COReal3') order by name";
  Exec("delete from accinformation where cSysID = 'CA' and cID = '8601'");
  Exec("update accinformation set cCaption = '工序', cValue = '1' where cSysID = 'CA' and cID = '8602'");
  f.FixStandardCostOptions();  // manufacturing data ticked, process products clear
  f.SaveManufacturingOptions();
  // A missing row comes back with the six columns; an existing one changes its value only.
  EXPECT_EQ(Value("select cSysID, cID, cName, cCaption, cType, cValue, cDefault from accinformation "
                  "where cID = '8601'"),
            "CA|8601|bSCZZ|启用生产制造数据来源|Boolean|1|NULL");
  EXPECT_EQ(Value("select cName, cCaption, cValue from accinformation where cID = '8602'"), "bGXCP|工序|0");
  EXPECT_EQ(ca::G().gOption, 1);
  EXPECT_EQ(Rows(keys), (std::vector<std::string>{"IX_Ca_COReal2"}));
  // The next save finds its key gone and drops nothing else.
  f.SaveManufacturingOptions();
  EXPECT_EQ(Rows(keys), (std::vector<std::string>{"IX_Ca_COReal2"}));

  // Process products only with one mode for all cost centres; neither option: mode 0.
  f.InCode([&] {
    f.chkGXCP.SetValue(1);
    f.optMode[1].SetValue(true);
  });
  f.SaveManufacturingOptions();
  EXPECT_EQ(Option("8602"), "0");
  f.InCode([&] { f.chkSCZZ.SetValue(0); });
  f.SaveManufacturingOptions();
  EXPECT_EQ(ca::G().gOption, 0);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(Rows(keys), (std::vector<std::string>{}));

  // A failing second write keeps the first one unwritten.
  f.InCode([&] {
    f.chkSCZZ.SetValue(1);
    f.optMode[0].SetValue(true);
  });
  db::AddFault(db::Fault("UPDATE.*accinformation", 2));
  EXPECT_NE(com::Try([&] { f.SaveManufacturingOptions(); }).Number, 0);
  EXPECT_EQ(Option("8601"), "0");
  EXPECT_EQ(ca::G().gOption, 0);
}

TEST_F(Method, OnlyBGxcpStoredKeepsTheModeAndItsKey) {
  auto& f = F();
  ca::G().gOption = 2;
  f.InCode([&] {
    f.chkSCZZ.SetValue(0);
    f.chkGXCP.SetValue(1);
    f.optMode[0].SetValue(true);
  });
  f.SaveManufacturingOptions();
  EXPECT_EQ(Option("8601"), "0");
  EXPECT_EQ(Option("8602"), "1");
  EXPECT_EQ(ca::G().gOption, 2);
  EXPECT_EQ(Rows("select name from sysobjects where name like 'IX_Ca_COReal%'"),
            (std::vector<std::string>{"IX_Ca_COReal2"}));
}

TEST_F(Method, TheSpecialItemCountsAsUsedInTheFirstTableThatHoldsIt) {
  auto& f = F();
  const struct {
    const char* row;
    bool scrap, outsourced;
  } cases[] = {
      {"insert into CA_AWPC (cAmotype, cAmoID) values ('3', '0')", true, false},
      {"insert into CA_SAmoCt (cAmotype, cAmoID) values ('4', '0')", false, true},
      {"insert into CA_Quo (cAmotype, cAmoID) values ('3', '01')", false, false},
      {"insert into CA_ManCt (cAmoID) values ('0')", true, false},
      {"insert into CA_SPDF (cAmoID) values ('0')", true, false},
      {"insert into ca_onlia (cothamoid) values ('0')", false, true},
  };
  const char* tables[] = {"CA_AmoCt", "CA_AWPC", "CA_ManCt", "CA_OnpB", "CA_OnpQuo", "CA_PlanC",
                          "CA_Quo",   "CA_SAmoCt", "CA_SPDF", "ca_onlia"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    for (const char* t : tables) Exec(std::string("delete from ") + t);
    Exec(c.row);
    EXPECT_EQ(f.IsSpecialCostItemUsed("3"), c.scrap);
    EXPECT_EQ(f.IsSpecialCostItemUsed("4"), c.outsourced);
    EXPECT_FALSE(f.IsSpecialCostItemUsed("5"));
    EXPECT_FALSE(f.IsSpecialCostItemUsed("3' or '1'='1"));
  }
  // The first hit stops the search.
  Exec("insert into CA_AmoCt (cAmotype, cAmoID) values ('3', '0')");
  db::AddFault(db::Fault("CA_AWPC"));
  EXPECT_TRUE(f.IsSpecialCostItemUsed("3"));
  EXPECT_EQ(db::PendingFaults(), 1);
  db::ClearFaults();
  // The provider's in-use error is a hit; any other error answers no hit and ends the search.
  db::AddFault(db::Fault("CA_AmoCt", 1, -2147220991));
  EXPECT_TRUE(f.IsSpecialCostItemUsed("4"));
  db::AddFault(db::Fault("CA_AmoCt"));
  EXPECT_FALSE(f.IsSpecialCostItemUsed("3"));
}

TEST_F(Method, TheMaterialSourceNeedsTheItemTableWhereCostingWorksWithoutManufacturingData) {
  auto& f = F();
  const struct {
    int mode, sczz;
    bool inventory;
    std::vector<std::string> col2;
    bool tablePresent;
    const char* raised;  // nullptr: nothing
  } cases[] = {
      {0, 0, true, {}, false, "Norv.ca.tekvar.Norv71.00096"},
      {0, 0, true, {}, true, nullptr},
      {0, 1, true, {}, false, nullptr},
      {0, 0, false, {}, false, nullptr},
      {1, 1, true, {"", " Y "}, false, "Norv.ca.tekvar.Norv72.00161"},
      {1, 0, true, {"", ""}, false, nullptr},
      {1, 0, true, {}, false, nullptr},
      {1, 0, false, {"Y"}, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.sczz) + std::to_string(c.inventory) +
                 std::to_string(c.tablePresent));
    ExecSqlite("DROP TABLE IF EXISTS fitemss99");
    if (c.tablePresent) ExecSqlite("CREATE TABLE fitemss99 (citemcode TEXT)");
    std::vector<std::vector<std::string>> rows;
    for (const auto& m : c.col2) rows.push_back({"01", "一车间", m, ""});
    SetGrid(F(), rows);
    f.m_iCalMode = static_cast<int16_t>(c.mode);
    f.InCode([&] {
      f.chkSCZZ.SetValue(c.sczz);
      f.optMaterial[c.inventory ? 1 : 0].SetValue(true);
    });
    auto error = com::Try([&] { f.ValidateMaterialSource(); });
    EXPECT_EQ(error.Number, c.raised ? 8888 : 0);
    if (c.raised) {
      EXPECT_EQ(error.Description, ca::GetText(c.raised));
    }
  }
  // A view of that name is no user table.
  ExecSqlite("DROP TABLE IF EXISTS fitemss99");
  ExecSqlite("CREATE VIEW fitemss99 AS SELECT 1 AS citemcode");
  f.m_iCalMode = 0;
  f.InCode([&] {
    f.chkSCZZ.SetValue(0);
    f.optMaterial[1].SetValue(true);
  });
  EXPECT_EQ(com::Try([&] { f.ValidateMaterialSource(); }).Number, 8888);
}

TEST_F(Method, BooleanOptionsReadByName) {
  auto& f = F();
  const struct {
    const char* value;  // nullptr: no row
    bool on;
  } cases[] = {{"1", true}, {"0", false}, {"2", true}, {"True", true}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "missing");
    Exec("delete from accinformation where cName = 'bWaste'");
    if (c.value)
      Exec(std::string("insert into accinformation (cSysID, cID, cName, cValue) values ('CA', '8712', 'bWaste', '") +
           c.value + "')");
    EXPECT_EQ(f.GetBoolOption("bWaste"), c.on);
  }
  EXPECT_FALSE(f.GetBoolOption("b'Waste"));
  Exec("update accinformation set cValue = '' where cName = 'bCountOM'");
  EXPECT_NE(com::Try([&] { f.GetBoolOption("bCountOM"); }).Number, 0);
}

}  // namespace
}  // namespace options_test
