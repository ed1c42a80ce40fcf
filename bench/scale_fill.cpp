#include "scale_fill.h"

#include <string>

#include "month_generator.h"
#include "platform/db/connection.h"
#include "platform/server/server.h"

namespace bench {

const char* ScaleOrderName(ScaleOrder order) { return order == ScaleOrder::kEntered ? "entered" : "scattered"; }

void FillScale(const std::filesystem::path& folder, const std::filesystem::path& dbDir, long lines, ScaleOrder order) {
  const MonthSize size;
  GenerateMonth(folder, dbDir, size);
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  auto run = [&](const std::string& sql) { c.Run(sql, {}); };
  // The fill alone is proportional to `lines`, so that ten times the lines are ten times the lines
  // of every kind; the generated month's few lines come on top, the same at every size.
  const long documents = (lines + kScaleLinesPerDocument - 1) / kScaleLinesPerDocument;
  const long firstId = c.Run("SELECT max(ID) + 1 FROM rdrecord", {}).rows.rows.at(0).at(0).ToLong();
  const std::string made = std::to_string(size.items - size.boughtItems), bought = std::to_string(size.boughtItems);
  c.BeginTrans();
  // Document n of N: kind n % 5; entered, month 1 + 12n / N and the days of the month in the order
  // of the ids; scattered, month 1 + (n / 5) % 12, day 1 + (n / 60) % 28.
  const std::string n = std::to_string(documents);
  const std::string date =
      order == ScaleOrder::kEntered
          ? "printf('2026-%02d-%02d', 1 + i * 12 / " + n + ", 1 + (i * 12 - (i * 12 / " + n + ") * " + n + ") * 28 / " + n + ")"
          : std::string("printf('2026-%02d-%02d', 1 + (i / 5) % 12, 1 + (i / 60) % 28)");
  run("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(documents - 1) +
      "), k(k, flag, type, bus, wh, rd, prefix) AS (VALUES (0, 1, '10', '成品入库', '02', '102', 'CP'), "
      "(1, 0, '11', '领料', '01', '202', 'CK'), (2, 1, '01', '普通采购', '01', '101', 'RK'), "
      "(3, 0, '32', '普通销售', '02', '201', 'XS'), (4, 0, '11', '委外发料', '01', '202', 'WF')) "
      "INSERT INTO rdrecord (ID, bRdFlag, cVouchType, cBusType, cWhCode, dDate, cCode, cRdCode, cMaker) "
      "SELECT " + std::to_string(firstId) + " + i, k.flag, k.type, k.bus, k.wh, "
      + date + ", printf('%s%07d', k.prefix, i), k.rd, 'demo' "
      "FROM n JOIN k ON k.k = i % 5");
  // Line x of the fill: cost object 1 + x % 2000 (its order line and item), or a bought or made
  // item in turn, or outsourcing order line 1 + x % 100.
  run("WITH t(t) AS (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)), "
      "x AS (SELECT h.ID, h.cVouchType, h.cBusType, (h.ID - " + std::to_string(firstId) + ") * 10 + t.t AS x "
      "FROM rdrecord h JOIN t WHERE h.ID >= " + std::to_string(firstId) + ") "
      "INSERT INTO rdrecords (ID, cInvCode, iQuantity, iPrice, cmocode, imoseq, iOMoDID) "
      "SELECT x.ID, CASE WHEN x.cVouchType = '10' THEN b.InvCode WHEN x.cVouchType = '32' THEN printf('I%05d', " +
      bought + " + 1 + x.x % " + made + ") ELSE printf('I%05d', 1 + x.x % " + bought + ") END, 1 + x.x % 5, "
      "(1 + x.x % 5) * (1 + x.x % 50), CASE WHEN x.cVouchType IN ('10', '11') AND x.cBusType <> '委外发料' THEN b.cMOCode END, "
      "CASE WHEN x.cVouchType IN ('10', '11') AND x.cBusType <> '委外发料' THEN b.iMOSubSN END, "
      "CASE WHEN x.cBusType = '委外发料' THEN 1 + x.x % " + std::to_string(size.outsourced) + " END "
      "FROM x JOIN ca_batchmap b ON b.iPeriod = 1 AND b.iRealCOID = 1 + x.x % " + std::to_string(size.costObjects));
  // The statistics of the month alone (one document of thousands of lines) would make the
  // posting's join read every later line for each document instead of its own.
  run("ANALYZE rdrecords");
  // Inventory accounting posts the documents by item, warehouse, receipt or issue type and month.
  run("INSERT INTO IA_Subsidiary (bRdFlag, cVouType, cInvCode, cWhCode, dVouDate, iMonth, cRdCode, iInQuantity, "
      "iAInPrice, iOutQuantity, iAOutPrice, bSale) "
      "SELECT h.bRdFlag, h.cVouchType, l.cInvCode, h.cWhCode, max(h.dDate), CAST(strftime('%m', h.dDate) AS integer), "
      "h.cRdCode, CASE WHEN h.bRdFlag = 1 THEN sum(l.iQuantity) END, CASE WHEN h.bRdFlag = 1 THEN sum(l.iPrice) END, "
      "CASE WHEN h.bRdFlag = 0 THEN sum(l.iQuantity) END, CASE WHEN h.bRdFlag = 0 THEN sum(l.iPrice) END, "
      "h.cVouchType = '32' FROM rdrecord h JOIN rdrecords l ON l.ID = h.ID WHERE h.ID >= " + std::to_string(firstId) +
      " GROUP BY h.bRdFlag, h.cVouchType, l.cInvCode, h.cWhCode, CAST(strftime('%m', h.dDate) AS integer), h.cRdCode");
  // The production centres, as the department dialog of the cost inputs writes them when chosen.
  run("INSERT INTO CA_ManuDepts (cDepCode, cDepName, cProperty, cFuncID, cMemo) "
      "SELECT cDepCode, cDepName, '1', 'CA_enmop', '' FROM department");
  c.CommitTrans();
  run("ANALYZE");
}

}  // namespace bench
