-- Work in process: the column sets of the cost objects and of their materials in process, and
-- the departments' default rates (assembly's may not be changed). January's rows stay as the
-- calculation reads them; the tests add theirs.
UPDATE ca_allmt SET irate = 0.5, beditable = 1 WHERE cDeptID = '05';
UPDATE ca_allmt SET irate = 0.6, beditable = 0 WHERE cDeptID = '06';
INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) VALUES
  ('CA_ED0311_CO', 'C.cfuncid',         '权限',       0, 0, 0),
  ('CA_ED0311_CO', 'B.irealcoid',       '成本对象',   1, 0, 0),
  ('CA_ED0311_CO', 'B.cDeptID',         '部门编码',   2, 800, 1),
  ('CA_ED0311_CO', 'B.cMOCode',         '生产订单号', 3, 1500, 1),
  ('CA_ED0311_CO', 'B.iMOSubSN',        '行号',       4, 500, 1),
  ('CA_ED0311_CO', 'B.iMORouteSN',      '工序',       5, 0, 0),
  ('CA_ED0311_CO', 'B.InvCode',         '产品编码',   6, 900, 1),
  ('CA_ED0311_CO', 'B.cbatch',          '批号',       7, 0, 0),
  ('CA_ED0311_CO', 'A.ionpdtamo',       '在产数量',   8, 900, 1),
  ('CA_ED0311_CO', 'A.ionpdtamo_auxi',  '在产辅数量', 9, 900, 1),
  ('CA_ED0311_CO', 'A.ifinpdtamo',      '完工数量',   10, 900, 1),
  ('CA_ED0311_CO', 'A.ifinpdtamo_auxi', '完工辅数量', 11, 900, 1),
  ('CA_ED0311_CO', 'A.iLaborHour',      '人工工时',   12, 800, 1),
  ('CA_ED0311_CO', 'A.iMachineHour',    '机器工时',   13, 800, 1),
  ('CA_ED0311_CO', 'A.iMouldHour',      '模具工时',   14, 800, 1),
  ('CA_ED0311_CO', 'A.iOtherHour',      '其他工时',   15, 800, 1),
  ('CA_ED0311_CO', 'case isnull(A.irate,0) when 0 then D.irate else A.irate end', '完工率', 16, 700, 1),
  ('CA_ED0311_CO', 'D.beditable',       '可改',       17, 0, 0),
  ('CA_ED0311_CO', 'A.closedate',       '关闭日期',   18, 1000, 1),
  ('CA_ED0311_CO', 'B.iPeriod',         '期间',       19, 0, 0),
  ('CA_ED0311_MAT', 'A.autoid',            '行',       0, 0, 0),
  ('CA_ED0311_MAT', 'B.cinvcode',          '材料编码', 1, 1000, 1),
  ('CA_ED0311_MAT', 'B.cinvname',          '材料名称', 2, 1200, 1),
  ('CA_ED0311_MAT', 'B.cinvstd',           '规格型号', 3, 1200, 1),
  ('CA_ED0311_MAT', 'A.irestqua',          '在产数量', 4, 1000, 1),
  ('CA_ED0311_MAT', 'isnull(A.irdcode,0)', '返工',     5, 500, 1);
