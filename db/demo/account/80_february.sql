-- February 2026 in the other modules of the suite: purchases, a machining order for the parts of
-- a hundred reducers of type A, their housings machined outside, an assembly order for the
-- reducers, the last five reducers of January's order received, sales, the ledger's vouchers and
-- the cost centres' real costs. Inventory accounting has accounted the month but not closed it
-- (gl_mend.bflag_ia of period 2 stays 0). No January row changes.

INSERT INTO mom_order (MoId, MoCode, CreateDate, CreateUser) VALUES
  (4, 'MO2026020001', '2026-02-02', 'demo'),
  (5, 'MO2026020002', '2026-02-09', 'demo');

-- Machining makes the four kinds of parts, assembly a hundred reducers of type A. The gears'
-- last fifty and the reducers' last ten are still on the line at the end of the month.
CREATE TEMP TABLE feb_mo (modid int, moid int, seq int, item text, qty real, dept text, routing int,
                          received real, start text, due text);
INSERT INTO feb_mo VALUES
  (9,  4, 1, 'S001', 100, '05', 1, 100, '2026-02-03', '2026-02-12'),
  (10, 4, 2, 'S002', 100, '05', 2, 100, '2026-02-03', '2026-02-12'),
  (11, 4, 3, 'S003', 250, '05', 3, 200, '2026-02-03', '2026-03-06'),
  (12, 4, 4, 'S005', 200, '05', 4, 200, '2026-02-03', '2026-02-12'),
  (13, 5, 1, 'F001', 100, '06', 5, 90,  '2026-02-16', '2026-03-04');

INSERT INTO mom_orderdetail (MoDId, MoId, SortSeq, MoClass, PartId, InvCode, Qty, MrpQty, QualifiedInQty,
    MDeptCode, WcId, BomId, RoutingId, Status, StartDate, DueDate, CostItemCode, CostItemName)
  SELECT m.modid, m.moid, m.seq, 1, p.PartId, m.item, m.qty, m.qty, m.received, m.dept,
         (SELECT min(r.WcId) FROM sfc_proutingdetail r WHERE r.PRoutingId = m.routing),
         (SELECT min(bp.BomId) FROM bom_parent bp WHERE bp.ParentId = p.PartId), m.routing, 3,
         m.start, m.due,
         CASE m.item WHEN 'F001' THEN '01' END, CASE m.item WHEN 'F001' THEN 'A型产品线' END
  FROM feb_mo m JOIN bas_part p ON p.InvCode = m.item;

INSERT INTO sfc_morouting (MoRoutingId, MoDId, PRoutingId) SELECT modid, modid, routing FROM feb_mo;
INSERT INTO sfc_moroutingdetail (MoRoutingId, OpSeq, Description, WcId)
  SELECT m.modid, r.OpSeq, r.Description, r.WcId FROM feb_mo m JOIN sfc_proutingdetail r ON r.PRoutingId = m.routing;

-- One cost object per new order line, made when the order was, and the objects of the costing
-- mode.
INSERT INTO ca_coreal (iRealCOID, iBaseCOID, cDeptID, IdentCode, cMOCode, iMOSubSN, iMORouteSN, iPartID,
    Modid, bomid, Version, docstatus, producttype, disableflag, ompflag, dCreateDate)
  SELECT d.MoDId, d.MoDId, d.MDeptCode, o.MoCode || '-' || d.SortSeq, o.MoCode, d.SortSeq, 0, d.PartId,
         d.MoDId, d.BomId, '1.0', 0, 0, 0, 0, o.CreateDate
  FROM mom_orderdetail d JOIN mom_order o ON o.MoId = d.MoId
  WHERE d.MoDId IN (SELECT modid FROM feb_mo);

INSERT INTO Ca_tempCO (cMOCode, iMOSubSN, iMORouteSN, iPartID, cDeptID, ompflag)
  SELECT cMOCode, iMOSubSN, iMORouteSN, iPartID, cDeptID, ompflag FROM ca_coreal
  WHERE iRealCOID IN (SELECT modid FROM feb_mo);

-- Outsourcing: the housings for February's reducers, machined by the contractor from castings
-- bought for them; he charges 61 a piece.
INSERT INTO OM_MOMain (MOID, cCode, dDate, cVenCode, cDepCode) VALUES (10, 'OM2026020001', '2026-02-05', 'V003', '05');
INSERT INTO OM_MODetails (MODetailsID, MOID, ivouchrowno, cInvCode, iQuantity, iUnitPrice, iMoney, cBomVer)
VALUES (10, 10, 1, 'S004', 100, 61, 6100, '1.0');

-- Documents of the month, numbered on from January's.
CREATE TEMP TABLE feb_doc (id int, rdflag int, vouchtype text, bustype text, wh text, ddate text,
                           code text, rd text, dep text, ven text, cus text, mocode text);
INSERT INTO feb_doc VALUES
  (17, 1, '01', '普通采购', '01', '2026-02-02', 'RK0004', '101', '04', 'V001', NULL, NULL),
  (18, 1, '01', '普通采购', '01', '2026-02-03', 'RK0005', '101', '04', 'V002', NULL, NULL),
  (19, 1, '01', '普通采购', '01', '2026-02-03', 'RK0006', '101', '04', 'V001', NULL, NULL),
  (20, 0, '11', '领料',     '01', '2026-02-04', 'CK0006', '202', '05', NULL, NULL, 'MO2026020001'),
  (21, 0, '11', '委外发料', '01', '2026-02-05', 'CK0007', '203', '04', 'V003', NULL, NULL),
  (22, 1, '10', '成品入库', '03', '2026-02-06', 'CP0004', '102', '06', NULL, NULL, 'MO2026010002'),
  (23, 1, '10', '成品入库', '02', '2026-02-12', 'CP0005', '102', '05', NULL, NULL, 'MO2026020001'),
  (24, 1, '01', '委外加工', '02', '2026-02-13', 'WW0002', '103', '04', 'V003', NULL, NULL),
  (25, 0, '11', '领料',     '02', '2026-02-16', 'CK0008', '202', '06', NULL, NULL, 'MO2026020002'),
  (26, 0, '11', '领料',     '01', '2026-02-16', 'CK0009', '202', '06', NULL, NULL, 'MO2026020002'),
  (27, 1, '10', '成品入库', '03', '2026-02-25', 'CP0006', '102', '06', NULL, NULL, 'MO2026020002'),
  (28, 0, '32', '普通销售', '03', '2026-02-26', 'XS0004', '201', '03', NULL, 'C001', NULL),
  (29, 0, '32', '普通销售', '03', '2026-02-26', 'XS0005', '201', '03', NULL, 'C002', NULL),
  (30, 0, '32', '普通销售', '03', '2026-02-27', 'XS0006', '201', '03', NULL, 'C003', NULL),
  (31, 0, '09', '其他出库', '01', '2026-02-27', 'QT0002', '205', '07', NULL, NULL, NULL),
  (33, 0, '11', '领料',     '01', '2026-02-18', 'CK0011', '202', '05', NULL, NULL, NULL);

-- Lines: item, quantity, purchase price, order line (imoseq), outsourcing order line (iOMoDID).
-- The shafts of type 2 took two bars more than their standard, the reducers five bolts more.
-- Machining's consumables (CK0011, oil for the machines) go to the shop, for no order.
CREATE TEMP TABLE feb_line (id int, item text, qty real, price real, moseq int, omline int);
INSERT INTO feb_line VALUES
  (17, 'M001', 300, 6.6, NULL, NULL), (17, 'M004', 40, 27.5, NULL, NULL),
  (18, 'P002', 120, 18.3, NULL, NULL), (18, 'P003', 100, 3, NULL, NULL), (18, 'P005', 1000, 0.1, NULL, NULL),
  (18, 'P006', 100, 418, NULL, NULL), (18, 'P007', 150, 15, NULL, NULL), (18, 'P008', 100, 25.5, NULL, NULL),
  (19, 'M003', 100, 181, NULL, NULL),
  (20, 'M001', 120, NULL, 1, NULL), (20, 'M001', 152, NULL, 2, NULL), (20, 'M001', 200, NULL, 3, NULL),
  (20, 'M002', 100, NULL, 4, NULL), (20, 'M004', 40, NULL, 4, NULL),
  (21, 'M003', 100, NULL, NULL, 10),
  (22, 'F001', 5, NULL, 1, NULL),
  (23, 'S001', 100, NULL, 1, NULL), (23, 'S002', 100, NULL, 2, NULL), (23, 'S003', 200, NULL, 3, NULL),
  (23, 'S005', 200, NULL, 4, NULL),
  (24, 'S004', 100, NULL, NULL, 10),
  (25, 'S001', 100, NULL, 1, NULL), (25, 'S002', 100, NULL, 1, NULL), (25, 'S003', 200, NULL, 1, NULL),
  (25, 'S004', 100, NULL, 1, NULL), (25, 'S005', 200, NULL, 1, NULL),
  (26, 'P001', 200, NULL, 1, NULL), (26, 'P002', 200, NULL, 1, NULL), (26, 'P003', 200, NULL, 1, NULL),
  (26, 'P004', 805, NULL, 1, NULL), (26, 'P005', 800, NULL, 1, NULL), (26, 'P006', 100, NULL, 1, NULL),
  (26, 'P007', 50, NULL, 1, NULL), (26, 'P008', 100, NULL, 1, NULL),
  (27, 'F001', 90, NULL, 1, NULL),
  (28, 'F001', 100, NULL, NULL, NULL), (29, 'F002', 8, NULL, NULL, NULL), (30, 'F003', 20, NULL, NULL, NULL),
  (31, 'P007', 2, NULL, NULL, NULL),
  (33, 'P007', 90, NULL, NULL, NULL);

INSERT INTO rdrecord (ID, bRdFlag, cVouchType, cBusType, cSource, cWhCode, dDate, cCode, cRdCode, cDepCode,
    cVenCode, cCusCode, cMPoCode, cMaker, cHandler, dVeriDate)
  SELECT id, rdflag, vouchtype, bustype, '库存', wh, ddate, code, rd, dep, ven, cus, mocode, 'demo', 'demo', ddate
  FROM feb_doc;

INSERT INTO rdrecords (ID, cInvCode, iQuantity, iUnitCost, iPrice, iAPrice, iPUnitCost, iPPrice,
    cbAccounter, cmocode, imoseq, iOMoDID)
  SELECT l.id, l.item, l.qty, s.fInvStdCost, round(l.qty * s.fInvStdCost, 2), NULL,
         l.price, round(l.qty * l.price, 2), 'demo', d.mocode, l.moseq, l.omline
  FROM feb_line l
  JOIN feb_doc d ON d.id = l.id
  JOIN pl_CO_InvStdPrice s ON s.cInvCode = l.item AND s.COVersion = '202601001'
  ORDER BY l.rowid;

INSERT INTO SaleBillVouch (SBVID, cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cPersonCode) VALUES
  (4, 'FP0004', '26', '2026-02-26', 'C001', '03', '0301'),
  (5, 'FP0005', '26', '2026-02-26', 'C002', '03', '0301'),
  (6, 'FP0006', '26', '2026-02-27', 'C003', '03', '0301');
INSERT INTO SaleBillVouchs (SBVID, iSBVSubSN, cWhCode, cInvCode, iQuantity, iNatUnitPrice, iNatMoney) VALUES
  (4, 1, '03', 'F001', 100, 2400, 240000),
  (5, 1, '03', 'F002', 8, 2800, 22400),
  (6, 1, '03', 'F003', 20, 120, 2400);

-- Inventory accounting: the month's accounted lines at standard cost, with the purchase price
-- variances of the receipts.
INSERT INTO IA_Subsidiary (bRdFlag, cVouType, bMoneyFlag, cInvCode, iInCost, iAInPrice, iOutCost, iAOutPrice,
    cWhCode, dVouDate, cDepCode, cBusType, cVouCode, ID, bFlag, bSale, dKeepDate, iMonth, cAccounter, cMaker,
    cRdCode, iInQuantity, iOutQuantity, iDebitDifCost)
  SELECT h.bRdFlag, h.cVouchType, 1, l.cInvCode,
         CASE WHEN h.bRdFlag = 1 THEN l.iUnitCost END, CASE WHEN h.bRdFlag = 1 THEN l.iPrice END,
         CASE WHEN h.bRdFlag = 0 THEN l.iUnitCost END, CASE WHEN h.bRdFlag = 0 THEN l.iPrice END,
         h.cWhCode, h.dDate, h.cDepCode, h.cBusType, h.cCode, l.AutoID, 1, CASE h.cVouchType WHEN '32' THEN 1 ELSE 0 END,
         h.dDate, 2, 'demo', 'demo', h.cRdCode,
         CASE WHEN h.bRdFlag = 1 THEN l.iQuantity END, CASE WHEN h.bRdFlag = 0 THEN l.iQuantity END,
         CASE WHEN h.cVouchType = '01' THEN round(l.iPPrice - l.iPrice, 2) END
  FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID
  WHERE h.ID IN (SELECT id FROM feb_doc)
  ORDER BY l.AutoID;

-- February's summary: January's closing balance brought forward, the month's receipts, issues and
-- received variances added (issues carry no variance, as in January).
INSERT INTO IA_Summary (cInvCode, cWhCode, iMonth, iNum, iMoney, iINum, iIMoney, iONum, iOMoney, iIDif, iODif, iDif,
    cFree1, cFree2, cFree3, cFree4, cFree5, cFree6, cFree7, cFree8, cFree9, cFree10)
  SELECT cInvCode, cWhCode, 2, iNum, iMoney, 0, 0, 0, 0, 0, 0, iDif,
         cFree1, cFree2, cFree3, cFree4, cFree5, cFree6, cFree7, cFree8, cFree9, cFree10
  FROM IA_Summary WHERE iMonth = 1;
INSERT INTO IA_Summary (cInvCode, cWhCode, iMonth, iNum, iMoney, iINum, iIMoney, iONum, iOMoney, iIDif, iODif, iDif)
  SELECT DISTINCT s.cInvCode, s.cWhCode, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM IA_Subsidiary s
  WHERE s.iMonth = 2 AND NOT EXISTS (SELECT 1 FROM IA_Summary m WHERE m.iMonth = 2 AND m.cInvCode = s.cInvCode
                                                                  AND m.cWhCode = s.cWhCode);
CREATE TEMP TABLE feb_ia AS
  SELECT cInvCode, cWhCode, sum(ifnull(iInQuantity, 0)) AS inQ, round(sum(ifnull(iAInPrice, 0)), 2) AS inM,
         sum(ifnull(iOutQuantity, 0)) AS outQ, round(sum(ifnull(iAOutPrice, 0)), 2) AS outM,
         round(sum(ifnull(iDebitDifCost, 0)), 2) AS dif
  FROM IA_Subsidiary WHERE iMonth = 2 GROUP BY cInvCode, cWhCode;
UPDATE IA_Summary SET
  iINum = (SELECT inQ FROM feb_ia f WHERE f.cInvCode = IA_Summary.cInvCode AND f.cWhCode = IA_Summary.cWhCode),
  iIMoney = (SELECT inM FROM feb_ia f WHERE f.cInvCode = IA_Summary.cInvCode AND f.cWhCode = IA_Summary.cWhCode),
  iONum = (SELECT outQ FROM feb_ia f WHERE f.cInvCode = IA_Summary.cInvCode AND f.cWhCode = IA_Summary.cWhCode),
  iOMoney = (SELECT outM FROM feb_ia f WHERE f.cInvCode = IA_Summary.cInvCode AND f.cWhCode = IA_Summary.cWhCode),
  iIDif = (SELECT dif FROM feb_ia f WHERE f.cInvCode = IA_Summary.cInvCode AND f.cWhCode = IA_Summary.cWhCode)
  WHERE iMonth = 2 AND EXISTS (SELECT 1 FROM feb_ia f WHERE f.cInvCode = IA_Summary.cInvCode AND f.cWhCode = IA_Summary.cWhCode);
UPDATE IA_Summary SET iNum = iNum + iINum - iONum, iMoney = round(iMoney + iIMoney - iOMoney, 2),
    iDif = round(iDif + iIDif - iODif, 2)
  WHERE iMonth = 2;
DROP TABLE feb_ia;

-- Material collected per cost object for the period.
INSERT INTO ca_mabsw (iPeriod, cDeptID, iRealCOID, cInvCode, iRdCode, iQua, iMoney)
  SELECT 2, d.MDeptCode, d.MoDId, l.cInvCode, h.cRdCode, l.iQuantity, l.iPrice
  FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID
  JOIN mom_order o ON o.MoCode = l.cmocode
  JOIN mom_orderdetail d ON d.MoId = o.MoId AND d.SortSeq = l.imoseq
  WHERE h.cVouchType = '11' AND h.ID IN (SELECT id FROM feb_doc)
  ORDER BY l.AutoID;

-- The real costs of the cost centres in February: wages, depreciation, utilities and consumables.
INSERT INTO pl_CO_CcCostRate (iPeriod, cDeptId, cAmoId, fRate, fRlCost) VALUES
  (2, '05', '0',  0, 21800), (2, '05', '01', 0, 8200), (2, '05', '02', 0, 2400), (2, '05', '03', 0, 1350),
  (2, '06', '0',  0, 8600),  (2, '06', '01', 0, 2050), (2, '06', '02', 0, 900),
  (2, '07', '0',  0, 4300),  (2, '07', '02', 0, 620);

INSERT INTO ca_onlia (iperiod, cDeptID, cothamoid, iMoney) VALUES (2, '07', '02', 620);

-- The ledger's February vouchers of the other modules, posted (the material store's issues with
-- the other inventory entries, in 90_ledger.sql).
CREATE TEMP TABLE feb_gl (ino int, sign text, digest text, code text, dept text, md real, mc real, sys text);
INSERT INTO feb_gl VALUES
  (1, '转', '分配二月工资', '510103', '05', 21800, 0, 'WA'),
  (1, '转', '分配二月工资', '510103', '06', 8600,  0, 'WA'),
  (1, '转', '分配二月工资', '6602',   '07', 4300,  0, 'WA'),
  (1, '转', '分配二月工资', '2211',   NULL, 0, 34700, 'WA'),
  (2, '记', '支付二月水电费', '510102', '05', 2400, 0, 'GL'),
  (2, '记', '支付二月水电费', '510102', '06', 900,  0, 'GL'),
  (2, '记', '支付二月水电费', '1001',   NULL, 0, 3300, 'GL'),
  (3, '转', '计提二月折旧', '510101', '05', 8200, 0, 'FA'),
  (3, '转', '计提二月折旧', '510101', '06', 2050, 0, 'FA'),
  (3, '转', '计提二月折旧', '1001',   NULL, 0, 10250, 'FA');

INSERT INTO GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, ccheck, cbook, iflag,
    cdigest, ccode, md, mc, cdept_id, coutsysname, ioutperiod, iyear, ioutyear, doutbilldate)
  SELECT 2, g.sign, s.isignseq, g.ino, row_number() OVER (PARTITION BY g.sign, g.ino ORDER BY g.rowid), '2026-02-28', 0,
         'demo', 'cost', 'demo', NULL, g.digest, g.code, g.md, g.mc, g.dept,
         CASE g.sys WHEN 'GL' THEN NULL ELSE g.sys END, CASE g.sys WHEN 'GL' THEN NULL ELSE 2 END, 2026,
         CASE g.sys WHEN 'GL' THEN NULL ELSE 2026 END, '2026-02-28'
  FROM feb_gl g JOIN dSign s ON s.csign = g.sign;
INSERT INTO gl_ltdata1 (iperiod, isignseq, ino_id, cMaster)
  SELECT DISTINCT iperiod, isignseq, ino_id, 'demo' FROM GL_accvouch WHERE iperiod = 2;

DROP TABLE feb_gl;
DROP TABLE feb_line;
DROP TABLE feb_doc;
DROP TABLE feb_mo;
