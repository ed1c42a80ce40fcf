-- What the other modules of the suite post to the ledger besides the vouchers of each month's
-- file, so that production cost (5001) holds the month's work in process at standard as the
-- costing module computes it: the opening work in process, and inventory accounting's issues and
-- receipts of January and February, all posted, each from its documents and on the department
-- that received the goods. Raw materials 1403 is credited with every issue of the material store
-- (warehouse 01): for a production order to direct material 500101, sent to a contractor to
-- 1408, for the shop's own use (consumables, no order) to its overheads, variable overhead 510102
-- of a production shop, management expenses 6602 of the repair shop. Production cost is charged with material issued
-- at standard and with the carry-forward vouchers of the costing module (labour, overhead and the
-- processing fee at their real cost, less the variances), and relieved of each receipt at the
-- unit standard cost of the item, element by element: the material (the unit standard less its
-- own labour, overhead and fee) from direct material 500101, or from the materials at the
-- contractor's 1408 for an outsourced receipt, the item's own labour from 500102, its own fixed
-- and variable overhead from 500103, its processing fee from 500104. What is left on 5001 is the
-- standard cost of what is still in process. Assembly's outsourcing order of January (forty
-- housings, ten castings sent, none back) is closed on 20 February: the castings stay at the
-- contractor's, and the costing module writes them off as a material variance.

-- Opening balances of production cost, 2026-01-01 (period 0): the eight December kits in process,
-- as the opening balance values them, against paid-in capital (the demo keeps no other opening
-- balance in the ledger).
INSERT INTO GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, ccheck, cbook, iflag,
    cdigest, ccode, md, mc, cdept_id, iyear)
  SELECT 0, NULL, NULL, 0, x.n, '2026-01-01', 0, 'demo', 'demo', 'demo', NULL, '期初余额', x.code, x.amount, 0, x.dept, 2026
  FROM (SELECT cDeptId AS dept, 1 AS n, '500101' AS code, round(fInvStdCostE, 2) AS amount FROM pl_CO_CalResult
        WHERE iPeriod = 0
        UNION ALL SELECT cDeptId, 2, '500102', round(fLaborStdCostE, 2) FROM pl_CO_CalResult WHERE iPeriod = 0
        UNION ALL SELECT cDeptId, 3, '500103', round(ifnull(fManuFixStdCostE, 0) + ifnull(fManuVarStdCostE, 0), 2)
          FROM pl_CO_CalResult WHERE iPeriod = 0) x
  ORDER BY x.n;
INSERT INTO GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, ccheck, cbook, iflag,
    cdigest, ccode, md, mc, iyear)
  SELECT 0, NULL, NULL, 0, 4, '2026-01-01', 0, 'demo', 'demo', 'demo', NULL, '期初余额', '4001', 0, round(sum(md), 2), 2026
  FROM GL_accvouch WHERE iperiod = 0 AND ccode LIKE '5001%';

UPDATE OM_MODetails SET dCloseDate = '2026-02-20' WHERE MODetailsID = 2;

-- Each document line that moves production cost or the materials at the contractor's, with its
-- unit standard split into elements (version 202601001, the one inventory accounting values at).
CREATE TEMP TABLE ia_move (period int, ddate text, kind text, dept text, ven text, item text, amount real,
                           labour real, overhead real, fee real);
INSERT INTO ia_move
  SELECT CAST(strftime('%m', h.dDate) AS integer), h.dDate,
         CASE WHEN h.cVouchType = '10' THEN 'receipt'
              WHEN h.bRdFlag = 1 AND l.iOMoDID IS NOT NULL THEN 'outsourced receipt'
              WHEN h.cRdCode = '203' THEN 'outsourced issue'
              WHEN h.cWhCode = '01' AND l.cmocode IS NOT NULL THEN 'material issue'
              WHEN h.cWhCode = '01' THEN 'consumables'
              ELSE 'part issue' END,
         h.cDepCode, h.cVenCode, l.cInvCode, round(l.iPrice, 2),
         round(l.iQuantity * ifnull(s.fLaborStdCostB, 0), 2),
         round(l.iQuantity * (ifnull(s.fManuFixCostB, 0) + ifnull(s.fManuVarCostB, 0)), 2),
         round(l.iQuantity * ifnull(s.fOmCostB, 0), 2)
  FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID
  JOIN pl_CO_InvStdPrice s ON s.cInvCode = l.cInvCode AND s.COVersion = '202601001'
  WHERE h.cVouchType = '10' OR (h.bRdFlag = 1 AND l.iOMoDID IS NOT NULL) OR h.cRdCode = '203'
     OR (h.cVouchType = '11' AND h.cRdCode = '202' AND h.cWhCode = '02') OR (h.bRdFlag = 0 AND h.cWhCode = '01')
  ORDER BY l.AutoID;

-- One voucher per month and kind: 2 the shops' consumables and 4 the material issued to
-- production (numbers among the month's others), then 11 the parts issued from the semi-finished
-- store, 12 the castings sent out, 13 the receipts of production, 14 the outsourced receipts.
CREATE TEMP TABLE ia_gl (period int, ino int, digest text, code text, dept text, ven text, md real, mc real);
INSERT INTO ia_gl
  SELECT m.period, 2, CASE m.period WHEN 1 THEN '一月' ELSE '二月' END || '车间领用机物料',
         CASE d.cDepProp WHEN '生产' THEN '510102' ELSE '6602' END, m.dept, NULL, round(sum(m.amount), 2), 0
    FROM ia_move m JOIN department d ON d.cDepCode = m.dept WHERE m.kind = 'consumables' GROUP BY m.period, m.dept
  UNION ALL SELECT period, 2, CASE period WHEN 1 THEN '一月' ELSE '二月' END || '车间领用机物料', '1403', NULL, NULL, 0,
         round(sum(amount), 2) FROM ia_move WHERE kind = 'consumables' GROUP BY period
  UNION ALL SELECT period, 4, CASE period WHEN 1 THEN '一月' ELSE '二月' END || '生产领料', '500101', dept, NULL,
         round(sum(amount), 2), 0 FROM ia_move WHERE kind = 'material issue' GROUP BY period, dept
  UNION ALL SELECT period, 4, CASE period WHEN 1 THEN '一月' ELSE '二月' END || '生产领料', '1403', NULL, NULL, 0,
         round(sum(amount), 2) FROM ia_move WHERE kind = 'material issue' GROUP BY period
  UNION ALL SELECT period, 11, '半成品领料', '500101', dept, NULL, round(sum(amount), 2), 0 FROM ia_move
    WHERE kind = 'part issue' GROUP BY period, dept
  UNION ALL SELECT period, 11, '半成品领料', '1405', NULL, NULL, 0, round(sum(amount), 2) FROM ia_move
    WHERE kind = 'part issue' GROUP BY period
  UNION ALL SELECT period, 12, '委外发料', '1408', NULL, NULL, round(sum(amount), 2), 0 FROM ia_move
    WHERE kind = 'outsourced issue' GROUP BY period
  UNION ALL SELECT period, 12, '委外发料', '1403', NULL, NULL, 0, round(sum(amount), 2) FROM ia_move
    WHERE kind = 'outsourced issue' GROUP BY period
  UNION ALL SELECT period, 13, '产成品入库', '1405', NULL, NULL, round(sum(amount), 2), 0 FROM ia_move
    WHERE kind = 'receipt' GROUP BY period
  UNION ALL SELECT period, 13, '产成品入库', '500101', dept, NULL, 0, round(sum(amount - labour - overhead - fee), 2)
    FROM ia_move WHERE kind = 'receipt' GROUP BY period, dept
  UNION ALL SELECT period, 13, '产成品入库', '500102', dept, NULL, 0, round(sum(labour), 2) FROM ia_move
    WHERE kind = 'receipt' GROUP BY period, dept
  UNION ALL SELECT period, 13, '产成品入库', '500103', dept, NULL, 0, round(sum(overhead), 2) FROM ia_move
    WHERE kind = 'receipt' GROUP BY period, dept
  UNION ALL SELECT period, 14, '委外加工入库', '1405', NULL, NULL, round(sum(amount), 2), 0 FROM ia_move
    WHERE kind = 'outsourced receipt' GROUP BY period
  UNION ALL SELECT period, 14, '委外加工入库', '1408', NULL, NULL, 0, round(sum(amount - fee), 2) FROM ia_move
    WHERE kind = 'outsourced receipt' GROUP BY period
  UNION ALL SELECT period, 14, '委外加工入库', '500104', NULL, ven, 0, round(sum(fee), 2) FROM ia_move
    WHERE kind = 'outsourced receipt' GROUP BY period, ven;
DELETE FROM ia_gl WHERE md = 0 AND mc = 0;

INSERT INTO GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, ccheck, cbook, iflag,
    cdigest, ccode, md, mc, cdept_id, csup_id, coutsysname, ioutperiod, iyear, ioutyear, doutbilldate)
  SELECT g.period, '转', s.isignseq, g.ino, row_number() OVER (PARTITION BY g.period, g.ino ORDER BY g.rowid),
         CASE g.period WHEN 1 THEN '2026-01-31' ELSE '2026-02-28' END, 0, 'demo', 'cost', 'demo', NULL,
         g.digest, g.code, g.md, g.mc, g.dept, g.ven, 'IA', g.period, 2026, 2026,
         CASE g.period WHEN 1 THEN '2026-01-31' ELSE '2026-02-28' END
  FROM ia_gl g JOIN dSign s ON s.csign = '转'
  ORDER BY g.period, g.ino, g.rowid;
INSERT INTO gl_ltdata1 (iperiod, isignseq, ino_id, cMaster)
  SELECT DISTINCT a.iperiod, a.isignseq, a.ino_id, 'demo' FROM GL_accvouch a
  WHERE a.coutsysname = 'IA'
    AND NOT EXISTS (SELECT 1 FROM gl_ltdata1 t WHERE t.iperiod = a.iperiod AND t.isignseq = a.isignseq
                    AND t.ino_id = a.ino_id);
DROP TABLE ia_gl;
DROP TABLE ia_move;
