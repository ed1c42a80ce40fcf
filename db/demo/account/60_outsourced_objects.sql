-- Outsourced cost objects: a third January outsourcing order, for assembly's castings machined
-- outside, placed after the month's cost objects were made (a rebuild of January adds its cost
-- object), and the columns of the cost-object list.
INSERT INTO OM_MOMain (MOID, cCode, dDate, cVenCode, cDepCode) VALUES (9, 'OM2026010003', '2026-01-27', 'V003', '06');
INSERT INTO OM_MODetails (MODetailsID, MOID, ivouchrowno, cInvCode, iQuantity, iUnitPrice, iMoney, cBomVer)
VALUES (9, 9, 1, 'S004', 20, 60, 1200, '1.0');

INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) VALUES
  ('CA_CA0115', 'B.iRealCOID', '成本对象',   0, 0, 0),
  ('CA_CA0115', 'B.iPeriod',   '期间',       1, 600, 1),
  ('CA_CA0115', 'B.cOmCode',   '委外订单号', 2, 1600, 1),
  ('CA_CA0115', 'B.iOmSubSN',  '行号',       3, 600, 1),
  ('CA_CA0115', 'B.cInvCode',  '存货编码',   4, 1000, 1),
  ('CA_CA0115', 'D.cInvName',  '存货名称',   5, 1400, 1),
  ('CA_CA0115', 'B.cVenCode',  '供应商编码', 6, 1000, 1),
  ('CA_CA0115', 'E.cVenName',  '供应商名称', 7, 1600, 1),
  ('CA_CA0115', 'B.cDeptID',   '部门编码',   8, 900, 1),
  ('CA_CA0115', 'C.cDepName',  '部门名称',   9, 1400, 1),
  ('CA_CA0115', 'case isnull(B.disableflag,0) when 0 then 0 else 1 end', '状态', 10, 800, 1);
