-- January 2026: production orders and their cost objects, outsourcing, receipts, issues and
-- sales, accounted in inventory accounting at standard cost.

INSERT INTO mom_order (MoId, MoCode, CreateDate, CreateUser) VALUES
  (1, 'MO2026010001', '2026-01-02', 'demo'),
  (2, 'MO2026010002', '2026-01-02', 'demo'),
  (3, 'MO2025120001', '2025-12-20', 'demo');

-- Order 1 makes the parts in machining, order 2 the products in assembly. Order 3 was started in
-- December before the module: its eight spare-part kits were all in process on 2026-01-01 (the
-- opening balance) and were finished in January.
CREATE TEMP TABLE demo_mo (modid int, moid int, seq int, item text, qty real, dept text, routing int, received real);
INSERT INTO demo_mo VALUES
  (1, 1, 1, 'S001', 150, '05', 1, 150),
  (2, 1, 2, 'S002', 150, '05', 2, 150),
  (3, 1, 3, 'S003', 400, '05', 3, 400),
  (4, 1, 4, 'S005', 300, '05', 4, 300),
  (5, 2, 1, 'F001', 100, '06', 5, 95),
  (6, 2, 2, 'F002', 50,  '06', 6, 50),
  (7, 2, 3, 'F003', 80,  '06', 7, 80),
  (8, 3, 1, 'F003', 8,   '06', 7, 8);

INSERT INTO mom_orderdetail (MoDId, MoId, SortSeq, MoClass, PartId, InvCode, Qty, MrpQty, QualifiedInQty,
    MDeptCode, WcId, BomId, RoutingId, Status, StartDate, DueDate, CostItemCode, CostItemName)
  SELECT m.modid, m.moid, m.seq, 1, p.PartId, m.item, m.qty, m.qty, m.received, m.dept,
         (SELECT min(wc) FROM demo_routing r WHERE r.routing = m.routing),
         (SELECT DISTINCT bomid FROM demo_bom b WHERE b.parent = m.item), m.routing, 3,
         '2026-01-03', '2026-01-25',
         CASE m.item WHEN 'F001' THEN '01' WHEN 'F002' THEN '02' END,
         CASE m.item WHEN 'F001' THEN 'A型产品线' WHEN 'F002' THEN 'B型产品线' END
  FROM demo_mo m JOIN bas_part p ON p.InvCode = m.item;

UPDATE mom_orderdetail SET StartDate = '2025-12-22', DueDate = '2026-01-08' WHERE MoDId = 8;

INSERT INTO sfc_morouting (MoRoutingId, MoDId, PRoutingId) SELECT modid, modid, routing FROM demo_mo;
INSERT INTO sfc_moroutingdetail (MoRoutingId, OpSeq, Description, WcId)
  SELECT m.modid, r.opseq, r.descr, r.wc FROM demo_mo m JOIN demo_routing r ON r.routing = m.routing;

-- One cost object per order line; the January batch map holds them all.
INSERT INTO ca_coreal (iRealCOID, iBaseCOID, cDeptID, IdentCode, cMOCode, iMOSubSN, iMORouteSN, iPartID,
    Modid, bomid, Version, docstatus, producttype, disableflag, ompflag, dCreateDate)
  SELECT d.MoDId, d.MoDId, d.MDeptCode, o.MoCode || '-' || d.SortSeq, o.MoCode, d.SortSeq, 0, d.PartId,
         d.MoDId, d.BomId, '1.0', 0, 0, 0, 0, '2026-01-03'
  FROM mom_orderdetail d JOIN mom_order o ON o.MoId = d.MoId;
UPDATE ca_coreal SET dCreateDate = '2025-12-22' WHERE cMOCode = 'MO2025120001';

INSERT INTO ca_batchmap (iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, iMORouteSN, InvCode,
    cInvName, cInvStd, Version, cbatch, docstatus)
  SELECT 1, c.iRealCOID, c.cDeptID, c.cDepName, c.cMOCode, c.iMOSubSN, c.iMORouteSN, c.InvCode,
         c.cInvName, c.cInvStd, c.Version, c.cMOCode || '-' || c.iMOSubSN, 0
  FROM caq_coreal c;

INSERT INTO Ca_tempCO (cMOCode, iMOSubSN, iMORouteSN, iPartID, cDeptID, ompflag)
  SELECT cMOCode, iMOSubSN, iMORouteSN, iPartID, cDeptID, ompflag FROM ca_coreal;

-- Outsourcing: the gear box housings are machined by a contractor from our castings.
INSERT INTO OM_MOMain (MOID, cCode, dDate, cVenCode, cDepCode) VALUES (1, 'OM2026010001', '2026-01-04', 'V003', '05');
INSERT INTO OM_MODetails (MODetailsID, MOID, ivouchrowno, cInvCode, iQuantity, iUnitPrice, iMoney, cBomVer)
VALUES (1, 1, 1, 'S004', 150, 62, 9300, '1.0');

INSERT INTO pl_CO_OMCOReal (iRealCOID, iPeriod, cDeptID, cInvCode, cBOMVer, cOmCode, iOmSubSN, MODetailsID, cVenCode)
VALUES (1001, 1, '05', 'S004', '1.0', 'OM2026010001', 1, 1, 'V003');
INSERT INTO pl_CO_OmCost (iPeriod, iRealCOID, fRelCost, fStdCost) VALUES (1, 1001, 9300, 9000);
INSERT INTO pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iOutMoney) VALUES (1, 1001, 'M003', 150, 27000);

-- Documents of the month: one header per document, lines below it. Quantities and prices as
-- received and issued; costs at the standard (planned) price of the item. Machining's
-- consumables (CK0010: lubricating oil and nuts for the machines) are issued to the shop, for no
-- order.
CREATE TEMP TABLE demo_doc (id int, rdflag int, vouchtype text, bustype text, wh text, ddate text,
                            code text, rd text, dep text, ven text, cus text, mocode text);
INSERT INTO demo_doc VALUES
  (1,  1, '01', '普通采购', '01', '2026-01-05', 'RK0001', '101', '04', 'V001', NULL, NULL),
  (2,  1, '01', '普通采购', '01', '2026-01-06', 'RK0002', '101', '04', 'V002', NULL, NULL),
  (3,  1, '01', '普通采购', '01', '2026-01-06', 'RK0003', '101', '04', 'V001', NULL, NULL),
  (4,  0, '11', '领料',     '01', '2026-01-07', 'CK0001', '202', '05', NULL, NULL, 'MO2026010001'),
  (5,  0, '11', '委外发料', '01', '2026-01-07', 'CK0002', '203', '04', 'V003', NULL, NULL),
  (6,  1, '10', '成品入库', '02', '2026-01-15', 'CP0001', '102', '05', NULL, NULL, 'MO2026010001'),
  (7,  1, '01', '委外加工', '02', '2026-01-16', 'WW0001', '103', '04', 'V003', NULL, NULL),
  (8,  0, '11', '领料',     '02', '2026-01-18', 'CK0003', '202', '06', NULL, NULL, 'MO2026010002'),
  (9,  0, '11', '领料',     '01', '2026-01-18', 'CK0004', '202', '06', NULL, NULL, 'MO2026010002'),
  (10, 1, '10', '成品入库', '03', '2026-01-26', 'CP0002', '102', '06', NULL, NULL, 'MO2026010002'),
  (11, 0, '32', '普通销售', '03', '2026-01-28', 'XS0001', '201', '03', NULL, 'C001', NULL),
  (12, 0, '32', '普通销售', '03', '2026-01-29', 'XS0002', '201', '03', NULL, 'C002', NULL),
  (13, 0, '32', '普通销售', '03', '2026-01-30', 'XS0003', '201', '03', NULL, 'C003', NULL),
  (14, 0, '09', '其他出库', '01', '2026-01-30', 'QT0001', '205', '07', NULL, NULL, NULL),
  (15, 1, '10', '成品入库', '03', '2026-01-08', 'CP0003', '102', '06', NULL, NULL, 'MO2025120001'),
  (32, 0, '11', '领料',     '01', '2026-01-20', 'CK0010', '202', '05', NULL, NULL, NULL);

CREATE TEMP TABLE demo_line (id int, item text, qty real, price real, moseq int);
INSERT INTO demo_line VALUES
  (1, 'M001', 1500, 6.8, NULL), (1, 'M002', 300, 5.0, NULL), (1, 'M004', 100, 29, NULL),
  (2, 'P001', 600, 12.5, NULL), (2, 'P002', 400, 17.5, NULL), (2, 'P003', 600, 3.1, NULL),
  (2, 'P004', 2000, 0.3, NULL), (2, 'P005', 2000, 0.1, NULL), (2, 'P006', 160, 415, NULL),
  (2, 'P007', 200, 15, NULL), (2, 'P008', 250, 25, NULL),
  (3, 'M003', 160, 182, NULL),
  (4, 'M001', 185, NULL, 1), (4, 'M001', 230, NULL, 2), (4, 'M001', 325, NULL, 3),
  (4, 'M002', 152, NULL, 4), (4, 'M004', 61, NULL, 4),
  (5, 'M003', 150, NULL, NULL),
  (6, 'S001', 150, NULL, 1), (6, 'S002', 150, NULL, 2), (6, 'S003', 400, NULL, 3), (6, 'S005', 300, NULL, 4),
  (7, 'S004', 150, NULL, NULL),
  (8, 'S001', 100, NULL, 1), (8, 'S002', 100, NULL, 1), (8, 'S003', 200, NULL, 1),
  (8, 'S004', 100, NULL, 1), (8, 'S005', 200, NULL, 1),
  (8, 'S001', 50, NULL, 2),  (8, 'S002', 50, NULL, 2),  (8, 'S003', 150, NULL, 2),
  (8, 'S004', 50, NULL, 2),  (8, 'S005', 100, NULL, 2),
  (9, 'P001', 200, NULL, 1), (9, 'P002', 200, NULL, 1), (9, 'P003', 200, NULL, 1),
  (9, 'P004', 805, NULL, 1), (9, 'P005', 800, NULL, 1), (9, 'P006', 100, NULL, 1),
  (9, 'P007', 52, NULL, 1),  (9, 'P008', 100, NULL, 1),
  (9, 'P001', 100, NULL, 2), (9, 'P002', 100, NULL, 2), (9, 'P003', 100, NULL, 2),
  (9, 'P004', 405, NULL, 2), (9, 'P005', 400, NULL, 2), (9, 'P006', 50, NULL, 2),
  (9, 'P007', 40, NULL, 2),  (9, 'P008', 50, NULL, 2),
  (9, 'P001', 160, NULL, 3), (9, 'P003', 160, NULL, 3), (9, 'P008', 80, NULL, 3),
  (10, 'F001', 95, NULL, 1), (10, 'F002', 50, NULL, 2), (10, 'F003', 80, NULL, 3),
  (11, 'F001', 80, NULL, NULL), (12, 'F002', 40, NULL, NULL), (13, 'F003', 60, NULL, NULL),
  (14, 'P007', 5, NULL, NULL),
  (15, 'F003', 8, NULL, 1),
  (32, 'P007', 98, NULL, NULL), (32, 'P005', 100, NULL, NULL);

INSERT INTO rdrecord (ID, bRdFlag, cVouchType, cBusType, cSource, cWhCode, dDate, cCode, cRdCode, cDepCode,
    cVenCode, cCusCode, cMPoCode, cMaker, cHandler, dVeriDate)
  SELECT id, rdflag, vouchtype, bustype, '库存', wh, ddate, code, rd, dep, ven, cus, mocode, 'demo', 'demo', ddate
  FROM demo_doc;

-- Issues name the order line (imoseq) they were made for.
INSERT INTO rdrecords (ID, cInvCode, iQuantity, iUnitCost, iPrice, iAPrice, iPUnitCost, iPPrice,
    cbAccounter, cmocode, imoseq, iOMoDID)
  SELECT l.id, l.item, l.qty, s.fInvStdCost, round(l.qty * s.fInvStdCost, 2), NULL,
         l.price, round(l.qty * l.price, 2), 'demo', d.mocode, l.moseq,
         CASE WHEN l.id IN (5, 7) THEN 1 END
  FROM demo_line l
  JOIN demo_doc d ON d.id = l.id
  JOIN pl_CO_InvStdPrice s ON s.cInvCode = l.item AND s.COVersion = '202601001';

-- Sales invoices of the dispatches.
INSERT INTO SaleBillVouch (SBVID, cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cPersonCode) VALUES
  (1, 'FP0001', '26', '2026-01-28', 'C001', '03', '0301'),
  (2, 'FP0002', '26', '2026-01-29', 'C002', '03', '0301'),
  (3, 'FP0003', '26', '2026-01-30', 'C003', '03', '0301');
INSERT INTO SaleBillVouchs (SBVID, iSBVSubSN, cWhCode, cInvCode, iQuantity, iNatUnitPrice, iNatMoney) VALUES
  (1, 1, '03', 'F001', 80, 2400, 192000),
  (2, 1, '03', 'F002', 40, 2800, 112000),
  (3, 1, '03', 'F003', 60, 120, 7200);

-- Inventory accounting: opening stock (month 0) and the month's accounted lines.
INSERT INTO IA_Subsidiary (bRdFlag, cVouType, bMoneyFlag, cInvCode, iInCost, iAInPrice, cWhCode, dVouDate,
    cDepCode, cBusType, cVouCode, ID, bFlag, bSale, cMemo, dKeepDate, iMonth, cAccounter, cMaker,
    cRdCode, iInQuantity)
  SELECT 1, '34', 1, i.cInvCode, s.fInvStdCost, round(q.qty * s.fInvStdCost, 2), i.cDefWareHouse, '2026-01-01',
         NULL, '期初', 'QC', NULL, 1, 0, '期初余额', '2026-01-01', 0, 'demo', 'demo', NULL, q.qty
  FROM (SELECT 'M001' AS item, 400 AS qty UNION ALL SELECT 'M002', 100 UNION ALL SELECT 'P001', 100
        UNION ALL SELECT 'P004', 500 UNION ALL SELECT 'S003', 20 UNION ALL SELECT 'F001', 10) q
  JOIN inventory i ON i.cInvCode = q.item
  JOIN pl_CO_InvStdPrice s ON s.cInvCode = q.item AND s.COVersion = '202601001';

INSERT INTO IA_Subsidiary (bRdFlag, cVouType, bMoneyFlag, cInvCode, iInCost, iAInPrice, iOutCost, iAOutPrice,
    cWhCode, dVouDate, cDepCode, cBusType, cVouCode, ID, bFlag, bSale, dKeepDate, iMonth, cAccounter, cMaker,
    cRdCode, iInQuantity, iOutQuantity)
  SELECT h.bRdFlag, h.cVouchType, 1, l.cInvCode,
         CASE WHEN h.bRdFlag = 1 THEN l.iUnitCost END, CASE WHEN h.bRdFlag = 1 THEN l.iPrice END,
         CASE WHEN h.bRdFlag = 0 THEN l.iUnitCost END, CASE WHEN h.bRdFlag = 0 THEN l.iPrice END,
         h.cWhCode, h.dDate, h.cDepCode, h.cBusType, h.cCode, l.AutoID, 1, CASE h.cVouchType WHEN '32' THEN 1 ELSE 0 END,
         h.dDate, 1, 'demo', 'demo', h.cRdCode,
         CASE WHEN h.bRdFlag = 1 THEN l.iQuantity END, CASE WHEN h.bRdFlag = 0 THEN l.iQuantity END
  FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID;

-- Purchase price variances of the month (actual price against standard) on the receipts.
UPDATE IA_Subsidiary SET iDebitDifCost = (
    SELECT round(l.iPPrice - l.iPrice, 2) FROM rdrecords l WHERE l.AutoID = IA_Subsidiary.ID)
  WHERE iMonth = 1 AND cVouType = '01';

INSERT INTO IA_Summary (cInvCode, cWhCode, iMonth, iNum, iMoney, iINum, iIMoney, iONum, iOMoney, iIDif, iODif, iDif)
  SELECT cInvCode, cWhCode, 1,
         sum(ifnull(iInQuantity, 0)) - sum(ifnull(iOutQuantity, 0)),
         round(sum(ifnull(iAInPrice, 0)) - sum(ifnull(iAOutPrice, 0)), 2),
         sum(CASE WHEN iMonth = 1 THEN ifnull(iInQuantity, 0) ELSE 0 END),
         round(sum(CASE WHEN iMonth = 1 THEN ifnull(iAInPrice, 0) ELSE 0 END), 2),
         sum(ifnull(iOutQuantity, 0)), round(sum(ifnull(iAOutPrice, 0)), 2),
         round(sum(ifnull(iDebitDifCost, 0)), 2), 0, round(sum(ifnull(iDebitDifCost, 0)), 2)
  FROM IA_Subsidiary GROUP BY cInvCode, cWhCode;

UPDATE gl_mend SET bflag_ia = 1 WHERE iperiod = 1;

-- Material collected per cost object for the period, and the actual expenses of the cost centres.
INSERT INTO ca_mabsw (iPeriod, cDeptID, iRealCOID, cInvCode, iRdCode, iQua, iMoney)
  SELECT 1, d.MDeptCode, d.MoDId, l.cInvCode, h.cRdCode, l.iQuantity, l.iPrice
  FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID
  JOIN mom_orderdetail d ON d.SortSeq = l.imoseq
  JOIN mom_order o ON o.MoId = d.MoId AND o.MoCode = l.cmocode
  WHERE h.cVouchType = '11';

INSERT INTO pl_CO_CcCostRate (iPeriod, cDeptId, cAmoId, fRate, fRlCost) VALUES
  (1, '05', '0',  0, 23500), (1, '05', '01', 0, 8200), (1, '05', '02', 0, 2650), (1, '05', '03', 0, 1480),
  (1, '06', '0',  0, 12300), (1, '06', '01', 0, 2050), (1, '06', '02', 0, 1010),
  (1, '07', '0',  0, 4200),  (1, '07', '02', 0, 600);

INSERT INTO ca_onlia (iperiod, cDeptID, cothamoid, iMoney) VALUES (1, '07', '02', 600);

-- Work in process at the end of January: five reducers of type A are still on the line; the
-- December kits are all finished.
INSERT INTO ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) VALUES
  (1, '5', 'MO2026010002-1', '06', 5, 95),
  (1, '8', 'MO2025120001-1', '06', 0, 8);
INSERT INTO ca_equioutput (iperiod, cppid, cbatch, fburfinqua)
  SELECT 1, CAST(iRealCOID AS text), cbatch, 0 FROM ca_batchmap WHERE iPeriod = 1;

-- Product batches in process for the month-end close, with January's finished quantity as the
-- open month's: the close of January completes those that reached their quantity. The expenses
-- stay in process with the five unfinished reducers.
INSERT INTO ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark, icompperiod, iEndYear)
  SELECT CAST(b.iRealCOID AS text), b.cbatch, 2026, 1, d.Qty, 0, d.QualifiedInQty, 0, NULL, NULL
  FROM ca_batchmap b JOIN mom_orderdetail d ON d.MoDId = b.iRealCOID
  WHERE b.iPeriod = 1;

INSERT INTO CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, iQua, ifinqua, itotalamo, ionptotalamo, ifinpdtunitamo, OnpRation) VALUES
  (1, '5', 'MO2026010002-1', '1', '',   100, 95, 8000, 400, 80, 0.05),
  (1, '5', 'MO2026010002-1', '3', '01', 100, 95, 1600, 80,  16, 0.05),
  (1, '5', 'MO2026010002-1', '3', '02', 100, 95, 800,  40,  8,  0.05);

-- The ledger's January vouchers of the other modules, posted: wages and overheads of the cost
-- centres. Inventory accounting's entries of the material store's issues (machining's
-- consumables, item 03, among them: the oil and nuts of CK0010) are posted from their documents
-- with the other inventory entries (90_ledger.sql). Each centre's real cost of an item
-- (pl_CO_CcCostRate) is what the ledger holds for it by department, so that the module's
-- carry-forwards clear 5101 department by department.
CREATE TEMP TABLE demo_gl (ino int, sign text, digest text, code text, dept text, md real, mc real, sys text);
INSERT INTO demo_gl VALUES
  (1, '转', '分配一月工资', '510103', '05', 23500, 0, 'WA'),
  (1, '转', '分配一月工资', '510103', '06', 12300, 0, 'WA'),
  (1, '转', '分配一月工资', '6602',   '07', 4200,  0, 'WA'),
  (1, '转', '分配一月工资', '2211',   NULL, 0, 40000, 'WA'),
  (2, '记', '支付一月水电费', '510102', '05', 2650, 0, 'GL'),
  (2, '记', '支付一月水电费', '510102', '06', 1010, 0, 'GL'),
  (2, '记', '支付一月水电费', '1001',   NULL, 0, 3660, 'GL'),
  (3, '转', '计提一月折旧', '510101', '05', 8200, 0, 'FA'),
  (3, '转', '计提一月折旧', '510101', '06', 2050, 0, 'FA'),
  (3, '转', '计提一月折旧', '1001',   NULL, 0, 10250, 'FA');

INSERT INTO GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, ccheck, cbook, iflag,
    cdigest, ccode, md, mc, cdept_id, coutsysname, ioutperiod, iyear, ioutyear, doutbilldate)
  SELECT 1, g.sign, s.isignseq, g.ino, row_number() OVER (PARTITION BY g.sign, g.ino ORDER BY g.rowid), '2026-01-31', 0,
         'demo', 'cost', 'demo', NULL, g.digest, g.code, g.md, g.mc, g.dept,
         CASE g.sys WHEN 'GL' THEN NULL ELSE g.sys END, CASE g.sys WHEN 'GL' THEN NULL ELSE 1 END, 2026,
         CASE g.sys WHEN 'GL' THEN NULL ELSE 2026 END, '2026-01-31'
  FROM demo_gl g JOIN dSign s ON s.csign = g.sign;
INSERT INTO gl_ltdata1 (iperiod, isignseq, ino_id, cMaster)
  SELECT DISTINCT iperiod, isignseq, ino_id, 'demo' FROM GL_accvouch;
DROP TABLE demo_gl;

DROP TABLE demo_line;
DROP TABLE demo_doc;
DROP TABLE demo_mo;
DROP TABLE demo_routing;
DROP TABLE demo_bom;
