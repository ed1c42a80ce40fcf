-- Outsourced material consumption: besides the castings, the contractor machining the housings
-- for machining's order got fixings, seals, oil and packing; assembly's contractor got the ten
-- castings issued on the 22nd. The reworked goods' dispatch type is set, so rows can carry the
-- rework mark. The column sets of the cost objects and of their materials.
UPDATE accinformation SET cValue = '204' WHERE cSysID = 'CA' AND cID = '8717';
UPDATE pl_CO_OmBSW SET iPrice = 180 WHERE iPeriod = 1 AND iRealCOID = 1001 AND cInvCode = 'M003';
INSERT INTO pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) VALUES
  (1, 1001, 'M001', 20, 6.5, 130, 0, 0),
  (1, 1001, 'M002', 10, 5.2, 52, 0, 0),
  (1, 1001, 'M004', 2, 28, 56, 0, 0),
  (1, 1001, 'P001', 4, 12, 48, 0, 0),
  (1, 1001, 'P002', 4, 18, 72, 0, 0),
  (1, 1001, 'P003', 10, 3, 30, 0, 1),
  (1, 1001, 'P004', 100, 0.3, 30, 0, 0),
  (1, 1001, 'P005', 100, 0.1, 10, 0, 0),
  (1, 1001, 'P006', 1, 420, 420, 0, 0),
  (1, 1001, 'P007', 5, 15, 75, 1, 0),
  (1, 1001, 'P008', 2, 25, 50, 0, 0),
  (1, 1002, 'M003', 10, 180, 1800, 0, 0);

INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) VALUES
  ('CA_CA0390_CC', 'C.cfuncid',   '权限',       0, 0, 0),
  ('CA_CA0390_CC', 'A.iperiod',   '期间',       1, 0, 0),
  ('CA_CA0390_CC', 'A.irealcoid', '成本对象',   2, 0, 0),
  ('CA_CA0390_CC', 'A.cDeptID',   '部门编码',   3, 900, 1),
  ('CA_CA0390_CC', 'D.cDepName',  '部门名称',   4, 1400, 1),
  ('CA_CA0390_CC', 'A.cOmCode',   '委外订单号', 5, 1600, 1),
  ('CA_CA0390_CC', 'A.iOmSubSN',  '行号',       6, 600, 1),
  ('CA_CA0390_CC', 'A.cInvCode',  '存货编码',   7, 1000, 1),
  ('CA_CA0390_CC', 'I.cInvName',  '存货名称',   8, 1400, 1),
  ('CA_CA0390_CCC', 'C.cfuncid',   '权限',       0, 0, 0),
  ('CA_CA0390_CCC', 'A.iperiod',   '期间',       1, 0, 0),
  ('CA_CA0390_CCC', 'A.irealcoid', '成本对象',   2, 0, 0),
  ('CA_CA0390_CCC', 'A.cDeptID',   '部门编码',   3, 900, 1),
  ('CA_CA0390_CCC', 'D.cDepName',  '部门名称',   4, 1400, 1),
  ('CA_CA0390_CCC', 'A.cOmCode',   '委外订单号', 5, 1600, 1),
  ('CA_CA0390_MAT', 'A.autoid',    '行',         0, 0, 0),
  ('CA_CA0390_MAT', 'B.cinvcode',  '材料编码',   1, 1000, 1),
  ('CA_CA0390_MAT', 'B.cinvname',  '材料名称',   2, 1200, 1),
  ('CA_CA0390_MAT', 'B.cinvstd',   '规格型号',   3, 1200, 1),
  ('CA_CA0390_MAT', 'B.cunitname', '计量单位',   4, 800, 1),
  ('CA_CA0390_MAT', 'A.iqua',      '数量',       5, 1000, 1),
  ('CA_CA0390_MAT', 'A.iprice',    '单价',       6, 1000, 1),
  ('CA_CA0390_MAT', 'A.imatqua',   '金额',       7, 1200, 1),
  ('CA_CA0390_MAT', 'isnull(A.badjust,0)', '调整', 8, 500, 1),
  ('CA_CA0390_MAT', 'isnull(A.irdcode,0)', '返工', 9, 500, 1),
  ('CA_CA0390_MATC', 'A.autoid',   '行',         0, 0, 0),
  ('CA_CA0390_MATC', 'B.cinvcode', '材料编码',   1, 1000, 1),
  ('CA_CA0390_MATC', 'B.cinvname', '材料名称',   2, 1200, 1),
  ('CA_CA0390_MATC', 'A.iqua',     '数量',       3, 1000, 1),
  ('CA_CA0390_MATC', 'A.iprice',   '单价',       4, 1000, 1),
  ('CA_CA0390_MATC', 'A.imatqua',  '金额',       5, 1200, 1),
  ('CA_CA0390_MATC', 'isnull(A.badjust,0)', '调整', 6, 500, 1);
