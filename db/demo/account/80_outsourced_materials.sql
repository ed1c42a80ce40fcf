-- Outsourced material consumption: the castings of machining's outsourced cost object at their
-- unit price; the reworked goods' dispatch type is set, so rows can carry the rework mark; the
-- column sets of the cost objects and of their materials. (Further January rows would move the
-- month's calculated variances; the tests add theirs.)
UPDATE accinformation SET cValue = '204' WHERE cSysID = 'CA' AND cID = '8717';
UPDATE pl_CO_OmBSW SET iPrice = 180 WHERE iPeriod = 1 AND iRealCOID = 1001 AND cInvCode = 'M003';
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
  ('CA_CA0390_MAT', 'U.cComUnitName', '计量单位', 4, 800, 1),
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
