-- Outsourced processing costs: a second January outsourcing order, for assembly, whose contractor
-- has not invoiced yet (its cost object has no cost row), and the columns of the cost table.
INSERT INTO OM_MOMain (MOID, cCode, dDate, cVenCode, cDepCode) VALUES (2, 'OM2026010002', '2026-01-20', 'V003', '04');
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
