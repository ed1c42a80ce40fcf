-- Piece-rate wages of January for assembly's cost objects: the quantity received at the rate of
-- its product (F001 12.00, F002 15.00, F003 8.50); the apportioning flags left unset (read as 1).
INSERT INTO ca_OnPce (iPeriod, iRealCOID, cbatch, iqua, iprice, imoney)
  SELECT 1, b.iRealCOID, b.cbatch, d.QualifiedInQty,
         CASE b.InvCode WHEN 'F001' THEN 12 WHEN 'F002' THEN 15 ELSE 8.5 END,
         round(d.QualifiedInQty * CASE b.InvCode WHEN 'F001' THEN 12 WHEN 'F002' THEN 15 ELSE 8.5 END, 2)
  FROM ca_batchmap b JOIN mom_orderdetail d ON d.MoDId = b.iRealCOID
  WHERE b.iPeriod = 1 AND b.cDeptID = '06';

-- The columns of the wage table: set 1 (wages by piece rate) with quantity, rate and amount, set 2
-- with the amount only.
INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) VALUES
  ('CA_ED0314', 'C.cfuncid',   '权限',     0, 500, 1),
  ('CA_ED0314', 'B.iPeriod',   '期间',     1, 0, 0),
  ('CA_ED0314', 'B.iRealCOID', '成本对象', 2, 0, 0),
  ('CA_ED0314', 'B.cDeptID',   '部门编码', 3, 900, 1),
  ('CA_ED0314', 'B.cbatch',    '批号',     4, 1600, 1),
  ('CA_ED0314', 'B.InvCode',   '产品编码', 5, 900, 1),
  ('CA_ED0314', 'A.iqua',      '数量',     6, 1000, 1),
  ('CA_ED0314', 'A.iprice',    '计件单价', 7, 1000, 1),
  ('CA_ED0314', 'A.imoney',    '计件工资', 8, 1200, 1),
  ('CA_ED0314', 'isnull(A.ionpappaux,1)', '分摊辅助', 9, 800, 1),
  ('CA_ED0314', 'isnull(A.ionpappoth,1)', '分摊其他', 10, 800, 1),
  ('CA_ED0314_MONEY', 'C.cfuncid',   '权限',     0, 500, 1),
  ('CA_ED0314_MONEY', 'B.iPeriod',   '期间',     1, 0, 0),
  ('CA_ED0314_MONEY', 'B.iRealCOID', '成本对象', 2, 0, 0),
  ('CA_ED0314_MONEY', 'B.cDeptID',   '部门编码', 3, 900, 1),
  ('CA_ED0314_MONEY', 'B.cbatch',    '批号',     4, 1600, 1),
  ('CA_ED0314_MONEY', 'B.InvCode',   '产品编码', 5, 900, 1),
  ('CA_ED0314_MONEY', 'A.imoney',    '工资金额', 6, 1200, 1),
  ('CA_ED0314_MONEY', 'isnull(A.ionpappaux,1)', '分摊辅助', 7, 800, 1),
  ('CA_ED0314_MONEY', 'isnull(A.ionpappoth,1)', '分摊其他', 8, 800, 1);

-- The wage clerk may work on the repair shop and only read assembly: under department rights
-- control assembly's wage lines are read-only for him.
INSERT INTO aa_holdauth (cACCode, cBusObId, cUserId, cFuncID) VALUES
  ('06', 'department', 'wage', 'R'),
  ('07', 'department', 'wage', 'RW');
