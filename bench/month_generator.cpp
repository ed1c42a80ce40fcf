/*
 * Builds a synthetic January 2026 costing month in a server folder and gives the benchmarks what
 * they need to run on it: cached months, fresh copies, statement tracing and replay, profiling and
 * comparison with hand-written SQL. GenerateMonth derives the rows from row numbers, so equal
 * sizes give equal data, and WriteCompany adds demo scripts and settings on top. GeneratedMonth
 * keeps one untouched folder and hands out copies, since a run changes its database. Profiling and
 * TraceStatements use the same trace hook of the data layer, so they must not overlap. A failure
 * noted by Fail lasts for the process and decides the exit code in Main.
 */
#include "month_generator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/tsql.h"
#include "platform/server/server.h"
#include "bench_main.h"
#include "reference_db.h"

namespace bench {

namespace {

std::string N(int v) { return std::to_string(v); }

// Rows 1..n of a recursive counter, as a CTE prefix.
std::string Count(int n) {
  // The text ends after the closing bracket of n, so a caller can go on with its own statement or
  // with ", a(...) AS (...)" for a further CTE. The first row does not depend on n: a count of 0
  // still yields i = 1.
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + N(n) + ") ";
}

}  // namespace

// Works on its own copy of the sizes. Levels and centres stay as they are, so a larger month gets
// wider, not deeper. Issue lines and cost objects grow together, which keeps the number of lines
// per object the same at each factor.
MonthSize Times(MonthSize s, int factor) {
  for (int* n : {&s.items, &s.boughtItems, &s.costObjects, &s.issueLines, &s.outsourced, &s.salesLines}) *n *= factor;
  return s;
}

namespace {
// Set by Fail and not reset by anything, so one failed benchmark marks the whole process.
bool failed = false;
}

void Fail(benchmark::State& state, const std::string& message) {
  failed = true;
  state.SkipWithError(message.c_str());
}

bool Failed() { return failed; }

// The seconds are totals over all iterations: hand_ms divides by their number, while vs_hand is a
// plain ratio, above 1 when the module is slower. With 6 s for the module and 2 s by hand in 4
// iterations, hand_ms is 500 and vs_hand 3. For growth10 the time at factor 1 has to cover the
// same number of iterations; 0 or less leaves that counter out.
void CountAgainstHand(benchmark::State& state, double moduleSeconds, double handSeconds, double moduleAt1Seconds) {
  const double n = static_cast<double>(state.iterations());
  state.counters["hand_ms"] = 1000 * handSeconds / n;
  state.counters["vs_hand"] = moduleSeconds / handSeconds;
  if (moduleAt1Seconds > 0) state.counters["growth10"] = moduleSeconds / moduleAt1Seconds;
}

// The answer of compare is held as a string of its own before both connections are closed, so it
// outlives them. A copy that cannot be opened is reported as a difference, not as equality.
std::string CompareCopies(const std::filesystem::path& a, const std::filesystem::path& b,
                          const std::function<std::string(sqlite3*, sqlite3*)>& compare) {
  sqlite3* x = OpenLikeTheLayer(a);
  sqlite3* y = OpenLikeTheLayer(b);
  const std::string fault = x && y ? compare(x, y) : "cannot open the copies";
  Close(x);
  Close(y);
  return fault;
}

namespace {

// Each statement's time and runs while a profile is on (a statement run once per level or per row
// counts all its runs), for the totals StopProfile prints.
struct StatementTotal {
  double milliseconds = 0;
  long runs = 0;
};
// Built on first use and shared by the trace callback, which adds to it, and StopProfile, which
// prints and empties it.
std::map<std::string, StatementTotal>& Totals() {
  static std::map<std::string, StatementTotal> totals;
  return totals;
}

}  // namespace

// Does nothing unless the environment variable is set. Its value is the limit in milliseconds
// above which a single run is printed at once; a text that is no number counts as 0. Runs below
// the limit still enter the totals.
void ProfileSlowStatements() {
  const char* over = std::getenv("MORVANE_BENCH_PROFILE");
  if (!over) return;
  const double ms = std::atof(over);
  Totals().clear();
  // The limit is captured by value because the callback goes on running after this function has
  // returned.
  db::SetTrace([ms](const db::TraceEvent& e) {
    // Statements are grouped by their first 160 bytes, so longer ones that differ only after that
    // share one total.
    StatementTotal& t = Totals()[e.statement.substr(0, 160)];
    t.milliseconds += e.milliseconds;
    ++t.runs;
    if (e.milliseconds > ms)
      std::cerr << "module " << static_cast<long>(e.milliseconds) << " ms: " << e.statement.substr(0, 160) << "\n";
  });
}

// Takes the trace off before reading the totals, so nothing is added while they are sorted.
// Without the second variable nothing is printed, and the totals stay until the next profile
// clears them.
void StopProfile() {
  db::SetTrace({});
  const char* top = std::getenv("MORVANE_BENCH_PROFILE_TOTALS");
  if (!top || Totals().empty()) return;
  std::vector<std::pair<std::string, StatementTotal>> sorted(Totals().begin(), Totals().end());
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.second.milliseconds > b.second.milliseconds; });
  // At least one line is printed, even for "0" or a text that is no number. The min keeps resize
  // from padding the list with empty entries: with 3 statements and "10", 3 remain.
  sorted.resize(std::min(sorted.size(), static_cast<size_t>(std::max(1, std::atoi(top)))));
  for (const auto& [statement, t] : sorted)
    std::cerr << "total " << t.milliseconds << " ms in " << t.runs << " runs: " << statement << "\n";
  Totals().clear();
}

// One month per key, made on the first request and kept until the process ends, when its folders
// are removed. For a key already present, `size` and `dbDir` are not looked at again. The
// reference stays good while other months are added, since the map holds pointers.
GeneratedMonth& Generated(const std::string& name, int factor, const std::function<MonthSize(int)>& size,
                          const std::filesystem::path& dbDir, bool company) {
  static std::map<std::string, std::unique_ptr<GeneratedMonth>> months;
  // Name "x" at factor 10 gives "x-10", or "x-10-company". The key also becomes part of the names
  // of the temporary folders.
  const std::string key = name + "-" + std::to_string(factor) + (company ? "-company" : "");
  auto& m = months[key];
  if (!m) m = std::make_unique<GeneratedMonth>(key, dbDir, size(factor), company);
  return *m;
}

// With --company as first argument it writes a company folder and runs no benchmark: 0 when
// written, 1 when the writing throws, 2 for an argument it does not know. Otherwise the arguments
// go to the benchmark runner.
int Main(int argc, char** argv, const char* name, const std::function<MonthSize(int)>& size, const std::filesystem::path& dbDir) {
  if (argc >= 3 && std::string(argv[1]) == "--company") {
    int times = 1;
    std::map<std::string, std::string> options;
    for (int i = 3; i + 1 < argc; i += 2) {
      const std::string flag = argv[i], value = argv[i + 1];
      const size_t eq = value.find('=');
      if (flag == "--times") {
        times = std::atoi(value.c_str());
      } else if (flag == "--option" && eq != std::string::npos) {
        // Splits at the first "=", so the value may itself contain one: "A=B=C" sets A to "B=C".
        options[value.substr(0, eq)] = value.substr(eq + 1);
      } else {
        std::cerr << name << ": --company DIR [--times N] [--option NAME=VALUE]...\n";
        return 2;
      }
    }
    try {
      WriteCompany(argv[2], dbDir, size(times < 1 ? 1 : times), options);
    } catch (const std::exception& e) {
      std::cerr << name << ": " << e.what() << "\n";
      return 1;
    }
    std::cout << argv[2] << "\n";
    return 0;
  }
  const int rc = RunBenchmarkMain(argc, argv);
  // A benchmark stopped through Fail gives exit code 1 even when the runner itself returns 0.
  return rc != 0 || Failed() ? 1 : 0;
}

// Fills the month in order, because later inserts read earlier ones: items, bills, standard costs,
// objects, issues, then the inventory ledger summed from them. The divisions need at least 2
// levels, some made items, at least 1 centre and at least 4 issue lines per cost object.
void GenerateMonth(const std::filesystem::path& folder, const std::filesystem::path& dbDir, const MonthSize& s) {
  server::ServerOptions o;
  o.dbDir = dbDir;
  o.demo = false;
  o.replace = true;
  server::CreateServerFolder(folder, o);
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  auto run = [&](const std::string& sql) { c.Run(sql, {}); };
  // One transaction around all the inserts spares a commit, and its write to disk, per statement.
  c.BeginTrans();
  const int made = s.items - s.boughtItems;
  // Made items per level, rounded up, so that the last level takes what is left. With 1000 items,
  // 400 of them bought, and 4 levels: (600 + 2) / 3 = 200. With 601 made items it is 201, and the
  // levels hold 201, 201 and 199.
  const int perLevel = (made + s.levels - 2) / (s.levels - 1);

  // Items: level 0 bought, then the made items level by level (lo: first item of the level).
  run("CREATE TEMP TABLE gen_item (i INTEGER PRIMARY KEY, lvl int, lo int, cnt int)");
  // Integer division places the item: at 400 bought and 200 per level, item 401 gives 1 + 0 / 200
  // = 1 and item 1000 gives 1 + 599 / 200 = 3. The two zeros are filled in from gen_level below.
  run(Count(s.items) + "INSERT INTO gen_item SELECT i, CASE WHEN i <= " + N(s.boughtItems) + " THEN 0 ELSE 1 + (i - " +
      N(s.boughtItems + 1) + ") / " + N(perLevel) + " END, 0, 0 FROM n");
  run("CREATE TEMP TABLE gen_level (lvl INTEGER PRIMARY KEY, lo int, cnt int)");
  run("INSERT INTO gen_level SELECT lvl, min(i), count(*) FROM gen_item GROUP BY lvl");
  run("UPDATE gen_item SET lo = l.lo, cnt = l.cnt FROM gen_level l WHERE l.lvl = gen_item.lvl");
  run("INSERT INTO inventory (cInvCode, cInvName, cInvCCode, bPurchase, bSelf, bProxyForeign, iInvRCost, cDefWareHouse) "
      "SELECT printf('I%05d', i), 'Item ' || i, CASE WHEN lvl = 0 THEN '01' ELSE '02' END, lvl = 0, lvl > 0, 0, "
      "CASE WHEN lvl = 0 THEN 1 + i % 50 ELSE 100 + i % 300 END, CASE WHEN lvl = 0 THEN '01' ELSE '02' END FROM gen_item");
  // LLC counts the other way from lvl: of 4 levels the top one gets 0 and the bought items get 3.
  run("INSERT INTO bas_part (PartId, InvCode, LLC) SELECT i, printf('I%05d', i), " + N(s.levels - 1) + " - lvl FROM gen_item");

  // Bills: four different components, the first from the level just below, the others a quarter
  // of the lower items apart from it (so from any lower level).
  run("CREATE TEMP TABLE gen_bom (parent int, k int, comp int)");
  // The remainder by lo - 1 keeps each component below the first item of its parent's level, so no
  // bill can contain itself. Item 601, in a level starting at 601 above one of 401 to 600, has
  // first = 401 + 4207 % 200 = 408 and step = 600 / 4 = 150, which gives components 408, 558, 108
  // and 258. Four steps never exceed lo - 1, so the four differ as long as at least 4 items lie
  // below.
  run("WITH k(k) AS (VALUES (0), (1), (2), (3)), f AS (SELECT p.i, p.lo, b.lo + (p.i * 7) % b.cnt AS first, "
      " max(1, (p.lo - 1) / 4) AS step FROM gen_item p JOIN gen_level b ON b.lvl = p.lvl - 1 WHERE p.lvl > 0) "
      "INSERT INTO gen_bom SELECT f.i, k.k, 1 + (f.first - 1 + k.k * f.step) % (f.lo - 1) FROM f JOIN k");
  // A bill carries the number of the item it makes. The inserts that follow use i as BomId and
  // ParentId alike and rely on this.
  run("INSERT INTO bom_bom (BomId, Version, Status) SELECT i, '1.0', 3 FROM gen_item WHERE lvl > 0");
  run("INSERT INTO bom_parent (BomId, ParentId) SELECT i, i FROM gen_item WHERE lvl > 0");
  run("INSERT INTO pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer) "
      "VALUES ('202601', '202601001', 'generated', '2026-01-01', '1')");
  run("INSERT INTO pl_CO_bom_bom (bomid, COVersion, Version) SELECT i, '202601001', '1.0' FROM gen_item WHERE lvl > 0");
  run("INSERT INTO pl_CO_Bom_Parent (ParentId, bomid, CoVersion) SELECT i, i, '202601001' FROM gen_item WHERE lvl > 0");
  // The standard cost of a bought item, 1 + i % 50, is the price at which the ledger below values
  // its opening stock and purchases; the two have to change together. The processing fee of 5 per
  // made item is likewise matched by the outsourcing fees.
  run("INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fOmCostB) "
      "SELECT i, printf('I%05d', i), CASE WHEN lvl > 0 THEN i END, '202601001', "
      "CASE WHEN lvl = 0 THEN 1 + i % 50 ELSE 100 + i % 300 END, 0, CASE WHEN lvl > 0 THEN 5 ELSE 0 END FROM gen_item");
  // Quantities per parent are 1, 2, 3 and 1 for k from 0 to 3. The issues and the outsourced
  // material repeat the factor 1 + k % 3, so they follow the standard only while this stays the
  // same.
  run("INSERT INTO pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, ByproductFlag) "
      "SELECT parent, k, comp, '202601001', 1 + k % 3, 0 FROM gen_bom");
  run("WITH a(a, k) AS (VALUES ('0', 0), ('01', 1), ('02', 2), ('03', 3), ('04', 4)) "
      "INSERT INTO pl_CO_bom_AmoCosts (bomid, COVersion, cAmoID, fStdCostB, fStdCost) "
      "SELECT i, '202601001', a.a, 1 + a.k + i % 5, 1 + a.k + i % 5 FROM gen_item JOIN a WHERE lvl > 0");

  // Input that only a roll-up from bills and routings reads its way through; the version written
  // above already holds finished standard costs.
  if (s.rollUpInputs) {
    run("UPDATE bom_bom SET VersionEffDate = '2025-01-01', RelsDate = '2025-01-01'");
    // Covers a quantity with a divisor and one with scrap: component 3 needs 1 / 2 = 0.5 per
    // parent, and component 1 needs 2 with a scrap rate of 2.5.
    run("INSERT INTO bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, BaseQtyN, BaseQtyD, CompScrap, ByproductFlag) "
        "SELECT parent, k, '0010', comp, 1 + k % 3, CASE WHEN k = 3 THEN 2 ELSE 1 END, CASE WHEN k = 1 THEN 2.5 ELSE 0 END, "
        "0 FROM gen_bom");
    // Every tenth made item turns from self-made to outsourced. The "BAS" rows of the next insert
    // use the same i % 10 = 0 test to give these items a fee.
    run("UPDATE inventory SET bSelf = 0, bProxyForeign = 1 WHERE cInvCode IN "
        "(SELECT printf('I%05d', i) FROM gen_item WHERE lvl > 0 AND i % 10 = 0)");
    // Bought items get a price and no fee, outsourced ones a fee and no price. The fractions are
    // multiples of 0.125, which binary floating point holds exactly: item 10 costs 1 + 10 + 3 *
    // 0.125 = 11.375.
    run("INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, COVersion, fStdPrice, fStdOmNum) "
        "SELECT i, printf('I%05d', i), 'BAS', CASE WHEN lvl = 0 THEN 1 + i % 50 + (i % 7) * 0.125 END, "
        "CASE WHEN lvl > 0 THEN 3 + i % 4 END FROM gen_item WHERE lvl = 0 OR i % 10 = 0");
    run(Count(s.centres) + "INSERT INTO sfc_workcenter (WcId, WcCode, DeptCode) SELECT i, 'WC' || i, printf('C%02d', i) FROM n");
    // Two resources per centre: with 10 centres, resources 3 and 13 both belong to work centre 3.
    run(Count(2 * s.centres) + "INSERT INTO sfc_resource (ResId, ResCode, WcId, CostRate) "
        "SELECT i, 'R' || i, 1 + (i - 1) % " + N(s.centres) + ", 10 + i % 7 FROM n");
    run("WITH a(a, k) AS (VALUES ('01', 1), ('02', 2), ('03', 3), ('04', 4)) "
        "INSERT INTO pl_CO_AmoResRate (cAmoID, ResId, fResCostRate) SELECT a.a, ResId, 0.5 * a.k + (ResId % 5) * 0.25 "
        "FROM sfc_resource JOIN a");
    run("INSERT INTO sfc_prouting (PRoutingId, Version, VersionEffDate, Status) SELECT i, '1.0', '2025-01-01', 3 "
        "FROM gen_item WHERE lvl > 0");
    run("INSERT INTO sfc_proutingpart (PRoutingId, PartId) SELECT i, i FROM gen_item WHERE lvl > 0");
    // Operations "0010" and "0020" per made item. The remainder keeps ResId between 1 and twice
    // the centres: item 401, first operation, 10 centres gives 1 + 1204 % 20 = 5, with a run time
    // of 0.1 * (1 + 402 % 9) = 0.7.
    run("WITH t(t) AS (VALUES (1), (2)) INSERT INTO sfc_proutingdetail (PRoutingId, OpSeq, ResId, RunTime) "
        "SELECT i, printf('%04d', 10 * t.t), 1 + (i * 3 + t.t) % " + N(2 * s.centres) + ", 0.1 * (1 + (i + t.t) % 9) "
        "FROM gen_item JOIN t WHERE lvl > 0");
  }

  // Cost centres with their expense items, accounts and the month's real costs.
  run(Count(s.centres) + "INSERT INTO department (cDepCode, cDepName) SELECT printf('C%02d', i), 'Centre ' || i FROM n");
  run(Count(s.centres) + ", a(a, t, k) AS (VALUES ('', '1', 0), ('-1', '', 0), ('01', '3', 1), ('02', '3', 0), "
      "('03', '3', 1), ('04', '3', 0)) INSERT INTO CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType, iAttribute) "
      "SELECT printf('C%02d', i), a.a, 'item ' || a.a, a.t, CASE WHEN a.t = '3' THEN a.k END FROM n JOIN a");
  // The item whose code is empty in CA_CostCD is written as '0' here, the code that the standard
  // costs and the cost rates use for it.
  run("INSERT INTO pl_CO_CA_CostCDCode (cDeptID, cAmoID, cAmoName, cCode) SELECT cDeptID, CASE cAmoID WHEN '' THEN '0' "
      "ELSE cAmoID END, cAmoName, CASE WHEN cAmoType = '1' THEN '500102' WHEN cAmoID = '-1' THEN '500104' "
      "WHEN iAttribute = 1 THEN '510101' ELSE '510102' END FROM CA_CostCD");
  // Real costs differ by item and centre, so a mix-up of either shows in the figures: centre 3,
  // item '02' gets 20000 + 2000 + 111 = 22111. The rate itself starts at 0.
  run(Count(s.centres) + ", a(a, k) AS (VALUES ('0', 0), ('01', 1), ('02', 2), ('03', 3), ('04', 4)) "
      "INSERT INTO pl_CO_CcCostRate (iPeriod, cDeptId, cAmoId, fRate, fRlCost) "
      "SELECT 1, printf('C%02d', i), a.a, 0, 20000 + 1000 * a.k + 37 * i FROM n JOIN a");
  // The account codes named here and in the insert above all have to be among the ledger accounts
  // inserted next.
  run("INSERT INTO pl_CO_InvCCode (cType, cInvCCode, cInvCode, cInvType, cInvQanDifCode, cInvPrcDifCode, cInvVerDifCode, "
      "cLbrCode, cLbrPrcDifCode, cManFixCode, cManFixPrcDifCode, cManVarCode, cManVarPrcDifCode, cOMCostCode, cOMCostDifCode) "
      "VALUES ('1', '02', '1405', '0', '140401', '140401', '140401', NULL, '140402', NULL, '140403', NULL, '140403', NULL, '140404'), "
      "('4', '02', '1405', '0', NULL, NULL, NULL, '500102', NULL, '510101', NULL, '510102', NULL, '500104', NULL), "
      "('4', '02', '1408', '1', NULL, NULL, NULL, '500102', NULL, '510101', NULL, '510102', NULL, '500104', NULL)");
  // The ledger's accounts of the settings. The centres' expense accounts and the labour variance
  // account are kept by department; each centre is mapped to its department, every fifth also to
  // a shared one (the smaller code, which the lines take), so that the month's vouchers can be made
  // as they are.
  run("INSERT INTO code (ccode, ccode_name, igrade, bend, bdept) VALUES ('1405', 'finished goods', 1, 1, 0), "
      "('1408', 'outsourced goods', 1, 1, 0), ('140401', 'material variance', 2, 1, 0), "
      "('140402', 'labour variance', 2, 1, 1), ('140403', 'overhead variance', 2, 1, 0), "
      "('140404', 'fee variance', 2, 1, 0), ('500102', 'labour', 2, 1, 1), ('500104', 'processing fee', 2, 1, 1), "
      "('510101', 'fixed overhead', 2, 1, 1), ('510102', 'variable overhead', 2, 1, 1)");
  run(Count(s.centres) + "INSERT INTO department (cDepCode, cDepName) SELECT printf('D%02d', i), 'Department ' || i "
      "FROM n UNION ALL SELECT 'D00', 'Shared department'");
  run(Count(s.centres) + "INSERT INTO ca_costcentermap (cCostCenterCode, cDepCode) SELECT printf('C%02d', i), "
      "printf('D%02d', i) FROM n UNION ALL SELECT printf('C%02d', i), 'D00' FROM n WHERE i % 5 = 0");
  run("INSERT INTO dSign (isignseq, csign, ctext, itype, iAdjustFlag) VALUES (1, '记', '记账凭证', 0, 0)");
  // All twelve periods start open. WriteCompany later marks the first as closed by inventory
  // accounting.
  run(Count(12) + "INSERT INTO gl_mend (iperiod, bflag, bflag_ca, bflag_ia) SELECT i, 0, 0, 0 FROM n");

  // Production cost objects: one order line each, on the made items, in the centres in turn.
  run("CREATE TEMP TABLE gen_co (j INTEGER PRIMARY KEY, item int, dept text, mo int)");
  // With 400 bought and 600 made items and 10 centres, object 250 makes item 401 + 750 % 600 = 551
  // in centre C01 under order 3. When the number of made items is divisible by 3, as here, the
  // step of 3 reaches only a third of them.
  run(Count(s.costObjects) + "INSERT INTO gen_co SELECT i, " + N(s.boughtItems + 1) + " + (i * 3) % " + N(made) +
      ", printf('C%02d', 1 + i % " + N(s.centres) + "), 1 + i / 100 FROM n");
  run("INSERT INTO mom_order (MoId, MoCode, CreateDate) SELECT DISTINCT mo, 'MO' || mo, '2026-01-02' FROM gen_co");
  run("INSERT INTO mom_orderdetail (MoDId, MoId, SortSeq, PartId, InvCode, Qty, MDeptCode, BomId, Status) "
      "SELECT j, mo, j, item, printf('I%05d', item), 100, dept, item, 3 FROM gen_co");
  // The object number j serves as real and base object, order detail and line number at once.
  // Order code and j together tie the object to its receipts.
  run("INSERT INTO ca_coreal (iRealCOID, iBaseCOID, cDeptID, cMOCode, iMOSubSN, iPartID, Modid, bomid, Version) "
      "SELECT j, j, dept, 'MO' || mo, j, item, j, item, '1.0' FROM gen_co");
  run("INSERT INTO ca_batchmap (iPeriod, iRealCOID, cDeptID, cMOCode, iMOSubSN, InvCode, cbatch) "
      "SELECT 1, j, dept, 'MO' || mo, j, printf('I%05d', item), 'MO' || mo || '-' || j FROM gen_co");
  // The heads are referred to by ID further down: finished receipts hang on record 1 and
  // outsourced receipts on record 4.
  run("INSERT INTO rdrecord (ID, bRdFlag, cVouchType, cWhCode, dDate, cCode, cRdCode) VALUES "
      "(1, 1, '10', '02', '2026-01-20', 'CP1', '102'), (2, 0, '11', '01', '2026-01-10', 'CK1', '202'), "
      "(3, 1, '01', '01', '2026-01-05', 'RK1', '101'), (4, 1, '01', '02', '2026-01-21', 'WW1', '103'), "
      "(5, 0, '32', '02', '2026-01-28', 'XS1', '201')");
  // Each object orders 100 and receives 90 to 100 of them; object 8 receives 98.
  run("INSERT INTO rdrecords (ID, cInvCode, iQuantity, cmocode, imoseq) "
      "SELECT 1, printf('I%05d', item), 90 + j % 11, 'MO' || mo, j FROM gen_co");
  // Every fourth object keeps its shortfall in production: object 8 has 100 - 98 = 2 left, object
  // 32 has 0. The batch text has to be built just as in ca_batchmap to match its object.
  run("INSERT INTO ca_enmop (iperiod, cPPID, cBatch, iOnPdtAmo) SELECT 1, CAST(j AS text), 'MO' || mo || '-' || j, 100 - (90 + j % 11) "
      "FROM gen_co WHERE j % 4 = 0");

  // Issues: each object draws its bill's components in turn.
  const int perObject = s.issueLines / s.costObjects;
  // The lines of an object take its four components in turn, and each component's lines together
  // reach the standard use for 100 pieces plus a small excess. With 40 lines per object, component
  // 1 gets 10 lines of 2 * 100.0 / 10 = 20 plus 0, 1 or 2: the standard 200 and a usage variance.
  // The money is that quantity at standard cost, so these lines bring no price variance.
  run(Count(perObject) + "INSERT INTO ca_mabsw (iPeriod, cDeptID, iRealCOID, cInvCode, iRdCode, iQua, iMoney) "
      "SELECT 1, c.dept, c.j, printf('I%05d', b.comp), '202', (1 + b.k % 3) * 100.0 / " + N(perObject / 4) +
      " + (n.i + c.j) % 3, ((1 + b.k % 3) * 100.0 / " + N(perObject / 4) + " + (n.i + c.j) % 3) * "
      "(SELECT fInvStdCost FROM pl_CO_InvStdPrice s WHERE s.PartId = b.comp AND s.COVersion = '202601001') "
      "FROM gen_co c JOIN n JOIN gen_bom b ON b.parent = c.item AND b.k = (n.i - 1) % 4");

  // Outsourced objects on made items, received whole, with their fee and material.
  run(Count(s.outsourced) + "INSERT INTO OM_MOMain (MOID, cCode, dDate) SELECT i, 'OM' || i, '2026-01-04' FROM n");
  run(Count(s.outsourced) + "INSERT INTO OM_MODetails (MODetailsID, MOID, ivouchrowno, cInvCode, iQuantity, cBomVer) "
      "SELECT i, i, 1, printf('I%05d', " + N(s.boughtItems + 1) + " + i * 13 % " + N(made) + "), 50, '1.0' FROM n");
  // Adding 100000 keeps these object numbers apart from the production objects, as long as there
  // are no more than 100000 of those.
  run("INSERT INTO pl_CO_OMCOReal (iRealCOID, iPeriod, cDeptID, cInvCode, cBOMVer, cOmCode, iOmSubSN, MODetailsID) "
      "SELECT 100000 + MODetailsID, 1, 'C01', cInvCode, '1.0', 'OM' || MOID, 1, MODetailsID FROM OM_MODetails");
  // The standard fee is 50 pieces at 5, or 250, so the real fee lies 0 to 6 above it.
  run("INSERT INTO pl_CO_OmCost (iPeriod, iRealCOID, fRelCost) SELECT 1, 100000 + MODetailsID, 250 + MODetailsID % 7 FROM OM_MODetails");
  run("INSERT INTO rdrecords (ID, cInvCode, iQuantity, iOMoDID) SELECT 4, cInvCode, 50, MODetailsID FROM OM_MODetails");
  // Material goes out in exactly the bill's quantities at standard cost, so these objects show no
  // usage variance.
  run("INSERT INTO pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iOutMoney) "
      "SELECT 1, 100000 + d.MODetailsID, printf('I%05d', b.comp), 50 * (1 + b.k % 3), 50 * (1 + b.k % 3) * s.fInvStdCost "
      "FROM OM_MODetails d JOIN inventory i ON i.cInvCode = d.cInvCode JOIN bas_part p ON p.InvCode = i.cInvCode "
      "JOIN gen_bom b ON b.parent = p.PartId JOIN pl_CO_InvStdPrice s ON s.PartId = b.comp AND s.COVersion = '202601001'");

  // Inventory accounting: opening stock and purchases of the bought items, production issues and
  // receipts of the made ones, and the sales of made items.
  run("INSERT INTO IA_Subsidiary (bRdFlag, cVouType, cInvCode, cWhCode, dVouDate, iMonth, cRdCode, iInQuantity, iAInPrice) "
      "SELECT 1, '34', printf('I%05d', i), '01', '2026-01-01', 0, NULL, 500, 500 * (1 + i % 50) FROM gen_item WHERE lvl = 0");
  // The difference runs from -5 to 5 by item: item 21 gets 5 and item 22 gets -5, so variances of
  // both signs occur.
  run("INSERT INTO IA_Subsidiary (bRdFlag, cVouType, cInvCode, cWhCode, dVouDate, iMonth, cRdCode, iInQuantity, iAInPrice, iDebitDifCost) "
      "SELECT 1, '01', printf('I%05d', i), '01', '2026-01-05', 1, '101', 1000, 1000 * (1 + i % 50), (i % 11) - 5 "
      "FROM gen_item WHERE lvl = 0");
  // Summed from the issue lines themselves, so quantities and money in the ledger agree with what
  // the objects drew.
  run("INSERT INTO IA_Subsidiary (bRdFlag, cVouType, cInvCode, cWhCode, dVouDate, iMonth, cRdCode, iOutQuantity, iAOutPrice) "
      "SELECT 0, '11', cInvCode, '01', '2026-01-10', 1, '202', sum(iQua), sum(iMoney) FROM ca_mabsw GROUP BY cInvCode");
  run("INSERT INTO IA_Subsidiary (bRdFlag, cVouType, cInvCode, cWhCode, dVouDate, iMonth, cRdCode, iInQuantity) "
      "SELECT 1, '10', cInvCode, '02', '2026-01-20', 1, '102', sum(iQuantity) FROM rdrecords WHERE ID = 1 GROUP BY cInvCode");
  run("INSERT INTO SaleBillVouch (SBVID, cSBVCode, dDate) VALUES (1, 'FP1', '2026-01-28')");
  // Sells from the top of the item range: with 1000 items and 200 per level, items 801 to 1000, in
  // quantities of 1 to 5.
  run(Count(s.salesLines) + "INSERT INTO SaleBillVouchs (SBVID, iSBVSubSN, cWhCode, cInvCode, iQuantity) "
      "SELECT 1, i, '02', printf('I%05d', " + N(s.items) + " - i % " + N(perLevel) + "), 1 + i % 5 FROM n");
  run("INSERT INTO IA_Subsidiary (bRdFlag, cVouType, cInvCode, cWhCode, dVouDate, iMonth, cRdCode, iOutQuantity, bSale) "
      "SELECT 0, '32', cInvCode, '02', '2026-01-28', 1, '201', sum(iQuantity), 1 FROM SaleBillVouchs GROUP BY cInvCode");
  // Comes after the last ledger insert, since it nets all rows, opening stock included. The ifnull
  // calls matter because each row fills only one of the two quantities, and a NULL would drop it
  // from the sum.
  run("INSERT INTO IA_Summary (cInvCode, cWhCode, iMonth, iNum) SELECT cInvCode, cWhCode, 1, "
      "sum(ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0)) FROM IA_Subsidiary GROUP BY cInvCode, cWhCode");
  c.CommitTrans();
  // Run on the finished rows, so that the query planner's statistics describe this month and not
  // empty tables.
  c.Run("ANALYZE", {});
}

// Generates the month first, then runs the demo scripts into the system and meta databases, and
// last adjusts the settings. Throws when a database cannot be opened or an option is unknown.
void WriteCompany(const std::filesystem::path& folder, const std::filesystem::path& dbDir, const MonthSize& size,
                  const std::map<std::string, std::string>& options) {
  GenerateMonth(folder, dbDir, size);
  auto runFiles = [&](const char* scripts, const char* catalog) {
    sqlite3* db = nullptr;
    const std::string file = (folder / (std::string(catalog) + ".db")).string();
    // Opened without the create flag, so a missing database is an error and not a new empty file.
    // SQLite may hand back a handle even when opening fails, hence the close before the throw.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      throw std::runtime_error("cannot open " + file);
    }
    db::RegisterCollation(db);
    db::tsql::RegisterRuntime(db);  // the tables' length CHECKs call it
    try {
      for (const auto& path : server::ScriptFiles(dbDir, "demo", scripts)) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        server::RunScript(db, text.str(), path.string());
      }
    } catch (...) {
      // The raw handle has no owner that would close it, so it is closed here before the error
      // goes on.
      sqlite3_close(db);
      throw;
    }
    sqlite3_close(db);
  };
  // The demo's account set, logins and periods; the column captions of the forms.
  runFiles("kitosystem", server::kSystemCatalog);
  runFiles("kitometa", server::kMetaCatalog);
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  db::InTransaction(c, [&] {
    c.Run("UPDATE accinformation SET cValue = '2026-01-01' WHERE (cSysID = 'CA' AND cID IN ('601', '603', '07')) "
          "OR (cSysID IN ('IA', 'GL', 'MO', 'BO', 'OM', 'HY') AND cID = '603')", {});
    c.Run("UPDATE accinformation SET cValue = '1' WHERE cSysID = 'CA' AND cID IN ('09', '8744')", {});
    c.Run("UPDATE pl_CO_InitPost SET isPosted = '1'", {});
    // Inventory accounting has closed January: the calculation waits for that.
    c.Run("UPDATE gl_mend SET bflag_ia = 1 WHERE iperiod = 1", {});
    // An option is found by its name, as in ICYFTMethod=1, and must match exactly one row, so a
    // misspelled name stops the run instead of being passed over.
    for (const auto& [option, value] : options)
      if (c.Run("UPDATE accinformation SET cValue = :v WHERE cSysID = 'CA' AND cName = :n", {{":v", com::Variant(value)},
                                                                                            {":n", com::Variant(option)}})
              .rowsAffected != 1)
        throw std::runtime_error("no option " + option);
  });
}

GeneratedMonth::GeneratedMonth(const std::string& name, const std::filesystem::path& dbDir, const MonthSize& size,
                               bool company) {
  // The random tag keeps processes that run at the same time out of each other's folders. The work
  // folder only gets its name here; Fresh creates it.
  std::random_device rd;
  const std::string tag = std::to_string(rd());
  pristine_ = std::filesystem::temp_directory_path() / ("morvane-" + name + "-" + tag);
  work_ = std::filesystem::temp_directory_path() / ("morvane-" + name + "-work-" + tag);
  if (company) WriteCompany(pristine_, dbDir, size);
  else GenerateMonth(pristine_, dbDir, size);
}

// Errors go into ec and are dropped, because a destructor must not throw over a folder that cannot
// be removed.
GeneratedMonth::~GeneratedMonth() {
  std::error_code ec;
  std::filesystem::remove_all(pristine_, ec);
  std::filesystem::remove_all(work_, ec);
  for (const auto& c : copies_) std::filesystem::remove_all(c, ec);
}

// Puts the work folder back to the generated state. The old one has to go first, since copy fails
// on files that already exist. Connections to the work folder should be closed before the call.
void GeneratedMonth::Fresh() {
  std::error_code ec;
  std::filesystem::remove_all(work_, ec);
  std::filesystem::copy(pristine_, work_, std::filesystem::copy_options::recursive);
}

// A separate copy per slot beside the work folder, so that two states can be compared. Calling
// again with the same slot replaces its copy, and the path is noted only once for the destructor.
std::filesystem::path GeneratedMonth::FreshCopy(int slot) {
  std::filesystem::path copy = work_;
  copy += "-" + std::to_string(slot);
  std::error_code ec;
  std::filesystem::remove_all(copy, ec);
  std::filesystem::copy(pristine_, copy, std::filesystem::copy_options::recursive);
  if (std::find(copies_.begin(), copies_.end(), copy) == copies_.end()) copies_.push_back(copy);
  return copy;
}

// Collects the successful statements of the account database while `run` works, for RunStatements
// to replay. EXEC entries are left out. The expanded text is preferred because the replay binds no
// parameters. Without transactions, a statement starting with one of the five words is skipped, so
// that a caller can set its own.
std::vector<std::string> TraceStatements(const std::function<void()>& run, bool withoutTransactions) {
  std::vector<std::string> out;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.errorNumber != 0 || e.database != "cadata_001" || e.statement.rfind("EXEC ", 0) == 0) return;
    std::string sql = e.expanded.empty() ? e.statement : e.expanded;
    if (withoutTransactions)
      for (const char* word : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE"})
        if (sql.rfind(word, 0) == 0) return;
    out.push_back(std::move(sql));
  });
  run();
  // The callback refers to the local `out`, so it must be taken off before this function returns.
  db::SetTrace({});
  return out;
}

sqlite3* OpenLikeTheLayer(const std::filesystem::path& folder) {
  return OpenLikeTheLayer((folder / "cadata_001.db").string(), SQLITE_OPEN_READWRITE, true);
}

// A text may hold several statements: each prepare takes one and leaves `tail` at the next. A
// remainder of blanks or comments gives no statement and is passed over.
void RunStatements(sqlite3* db, const std::vector<std::string>& statements) {
  for (const auto& sql : statements) {
    const char* rest = sql.c_str();
    while (*rest) {
      sqlite3_stmt* st = nullptr;
      const char* tail = nullptr;
      Check(db, sqlite3_prepare_v2(db, rest, -1, &st, &tail), rest);
      if (st)
        while (Step(st))
          for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) benchmark::DoNotOptimize(sqlite3_column_value(st, i));
      Finalize(st);
      rest = tail ? tail : "";
    }
  }
}

}  // namespace bench
