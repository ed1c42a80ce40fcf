-- Outsourced processing costs: a second January outsourcing order, for assembly, whose contractor
-- has not invoiced yet (its cost object has no cost row), and the columns of the cost table.
INSERT INTO OM_MOMain (MOID, cCode, dDate, cVenCode, cDepCode) VALUES (2, 'OM2026010002', '2026-01-20', 'V003', '06');
INSERT INTO OM_MODetails (MODetailsID, MOID, ivouchrowno, cInvCode, iQuantity, iUnitPrice, iMoney, cBomVer)
VALUES (2, 2, 1, 'S004', 40, 60, 2400, '1.0');
INSERT INTO pl_CO_OMCOReal (iRealCOID, iPeriod, cDeptID, cInvCode, cBOMVer, cOmCode, iOmSubSN, MODetailsID, cVenCode)
VALUES (1002, 1, '06', 'S004', '1.0', 'OM2026010002', 1, 2, 'V003');

INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) VALUES
  ('CA_CA0391', 'B.iRealCOID', '成本对象', 0, 0, 0),
  ('CA_CA0391', 'A.iPeriod',   '期间',     1, 0, 0),
  ('CA_CA0391', 'B.cDeptID',   '部门编码', 2, 900, 1),
  ('CA_CA0391', 'C.cDepName',  '部门名称', 3, 1400, 1),
  ('CA_CA0391', 'B.cOmCode',   '委外订单号', 4, 1600, 1),
  ('CA_CA0391', 'B.iOmSubSN',  '行号',     5, 600, 1),
  ('CA_CA0391', 'B.cInvCode',  '存货编码', 6, 1000, 1),
  ('CA_CA0391', 'D.cInvName',  '存货名称', 7, 1400, 1),
  ('CA_CA0391', 'A.fRelCost',  '加工费',   8, 1400, 1);

-- The last ten castings went to the contractor for the assembly's order on the 22nd.
INSERT INTO rdrecord (ID, bRdFlag, cVouchType, cBusType, cSource, cWhCode, dDate, cCode, cRdCode, cDepCode,
    cVenCode, cMaker, cHandler, dVeriDate)
VALUES (16, 0, '11', '委外发料', '库存', '01', '2026-01-22', 'CK0005', '203', '04', 'V003', 'demo', 'demo', '2026-01-22');
INSERT INTO rdrecords (ID, cInvCode, iQuantity, iUnitCost, iPrice, cbAccounter, iOMoDID)
  SELECT 16, 'M003', 10, s.fInvStdCost, round(10 * s.fInvStdCost, 2), 'demo', 2
  FROM pl_CO_InvStdPrice s WHERE s.cInvCode = 'M003' AND s.COVersion = '202601001';
INSERT INTO IA_Subsidiary (bRdFlag, cVouType, bMoneyFlag, cInvCode, iOutCost, iAOutPrice, cWhCode, dVouDate,
    cDepCode, cBusType, cVouCode, ID, bFlag, bSale, dKeepDate, iMonth, cAccounter, cMaker, cRdCode, iOutQuantity)
  SELECT 0, '11', 1, l.cInvCode, l.iUnitCost, l.iPrice, '01', '2026-01-22', '04', '委外发料', 'CK0005', l.AutoID, 1, 0,
         '2026-01-22', 1, 'demo', 'demo', '203', l.iQuantity
  FROM rdrecords l WHERE l.ID = 16;
UPDATE IA_Summary SET iNum = iNum - 10, iMoney = round(iMoney - (SELECT iPrice FROM rdrecords WHERE ID = 16), 2),
    iONum = iONum + 10, iOMoney = round(iOMoney + (SELECT iPrice FROM rdrecords WHERE ID = 16), 2)
  WHERE cInvCode = 'M003' AND cWhCode = '01' AND iMonth = 1;
