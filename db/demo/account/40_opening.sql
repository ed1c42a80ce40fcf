-- Opening balances of work in process: the December order line's eight spare-part kits, valued
-- from the base version's bill as the opening form's "取数" values them, not yet posted. The
-- January calculation starts from them.

INSERT INTO pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, OnLineQuan)
  SELECT 0, 0, c.iRealCOID, c.cDeptID, d.MoDId, d.BomId, 8
  FROM ca_coreal c JOIN mom_order m ON m.MoCode = c.cMOCode
  JOIN mom_orderdetail d ON d.MoId = m.MoId AND d.SortSeq = c.iMOSubSN
  WHERE c.cMOCode = 'MO2025120001';

-- Material lines: the base quantity and standard cost per kit of each component, times eight.
INSERT INTO pl_CO_CalResults (ID, iPeriod, cInvCode, stdQuanES, stdQuanED, StdCostE, QuanDifE)
  SELECT h.ID, 0, p.InvCode, o.BaseQty * h.OnLineQuan, 0, o.fInvStdCost * h.OnLineQuan, 0
  FROM pl_CO_CalResult h
  JOIN pl_CO_bom_opcomponent o ON o.bomid = h.bomid
   AND o.COVersion = (SELECT CoVersion FROM pl_CO_CoVersion WHERE DefaultVer = 1)
  JOIN bas_part p ON p.PartId = o.ComponentId
  WHERE h.iPeriod = 0;

-- The expense items of the department (the outsourcing item without a cost) and the labour line.
INSERT INTO pl_CO_CalResultCost (ID, iPeriod, cAmoID, fStdCostE, iAttribute)
  SELECT h.ID, 0, a.cAmoID, ifnull(b.fStdCostB, 0) * h.OnLineQuan, a.iAttribute
  FROM pl_CO_CalResult h
  JOIN CA_CostCD a ON a.cDeptID = h.cDeptId AND rtrim(a.cAmoID) <> ''
  LEFT JOIN pl_CO_bom_AmoCosts b ON b.bomid = h.bomid AND b.cAmoID = a.cAmoID
   AND b.COVersion = (SELECT CoVersion FROM pl_CO_CoVersion WHERE DefaultVer = 1)
  WHERE h.iPeriod = 0;
INSERT INTO pl_CO_CalResultCost (ID, iPeriod, cAmoID, fStdCostE, iAttribute)
  SELECT h.ID, 0, '0', ifnull(b.fStdCostB, 0) * h.OnLineQuan, NULL
  FROM pl_CO_CalResult h
  LEFT JOIN pl_CO_bom_AmoCosts b ON b.bomid = h.bomid AND b.cAmoID = '0'
   AND b.COVersion = (SELECT CoVersion FROM pl_CO_CoVersion WHERE DefaultVer = 1)
  WHERE h.iPeriod = 0;

-- The head carries the sums of its lines.
UPDATE pl_CO_CalResult SET
  fInvStdCostE = (SELECT sum(StdCostE) FROM pl_CO_CalResults l WHERE l.ID = pl_CO_CalResult.ID),
  fLaborStdCostE = (SELECT sum(round(fStdCostE, 2)) FROM pl_CO_CalResultCost l
                    WHERE l.ID = pl_CO_CalResult.ID AND l.cAmoID = '0'),
  fManuFixStdCostE = (SELECT sum(fStdCostE) FROM pl_CO_CalResultCost l
                      WHERE l.ID = pl_CO_CalResult.ID AND l.iAttribute = '1'),
  fManuVarStdCostE = (SELECT sum(fStdCostE) FROM pl_CO_CalResultCost l
                      WHERE l.ID = pl_CO_CalResult.ID AND l.iAttribute = '0')
  WHERE iPeriod = 0;

-- The two column sets of the opening form: 1 with the difference-handling option on (variances
-- shown), 2 with it off (the nine variance columns at 11, 12, 14, 15, 17, 18, 20, 21 and 24).
CREATE TEMP TABLE demo_cols (pos int, fld text, caption text, width int, show1 int, show2 int);
INSERT INTO demo_cols VALUES
  (1,  'cDeptId',           '部门编码',       900,  1, 1),
  (2,  'cDepName',          '部门名称',       1200, 1, 1),
  (3,  'cInvCode',          '产品编码',       1000, 1, 1),
  (4,  'cInvName',          '产品名称',       1500, 1, 1),
  (5,  'cInvStd',           '规格型号',       1200, 1, 1),
  (6,  'cComUnitName',      '计量单位',       800,  1, 1),
  (7,  'MoCode',            '生产订单号',     1400, 1, 1),
  (8,  'SortSeq',           '行号',           600,  1, 1),
  (9,  'OnLineQuan',        '在产数量',       1000, 1, 1),
  (10, 'fInvStdCostE',      '材料标准成本',   1300, 1, 1),
  (11, 'fInvPriceDifE',     '材料价格差异',   1300, 1, 0),
  (12, 'fInvQuanDifE',      '材料数量差异',   1300, 1, 0),
  (13, 'fLaborStdCostE',    '人工标准成本',   1300, 1, 1),
  (14, 'fLaborPriceDifE',   '人工工资率差异', 1300, 1, 0),
  (15, 'fLaborQuanDifE',    '人工效率差异',   1300, 1, 0),
  (16, 'fManuFixStdCostE',  '固定制造费用',   1300, 1, 1),
  (17, 'fManuFixPriceDifE', '固定费用耗费差异', 1300, 1, 0),
  (18, 'fManuFixQuanDifE',  '固定费用效率差异', 1300, 1, 0),
  (19, 'fManuVarStdCostE',  '变动制造费用',   1300, 1, 1),
  (20, 'fManuVarQuanDifE',  '变动费用效率差异', 1300, 1, 0),
  (21, 'fManuVarPriceDifE', '变动费用耗费差异', 1300, 1, 0),
  (22, 'fLaborPriceDifBE',  '原工资率差异',   1300, 0, 0),
  (23, 'fLaborQuanDifBE',   '原效率差异',     1300, 0, 0),
  (24, 'cOmCostDifE',       '委外加工差异',   1300, 1, 0),
  (25, 'fTotalCost',        '合计',           1400, 1, 1),
  (26, 'ID',                'ID',             0,    0, 0);
INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow)
  SELECT 'CA_CA0155_DIF', fld, caption, pos, width, show1 FROM demo_cols;
INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow)
  SELECT 'CA_CA0155', fld, caption, pos, width, show2 FROM demo_cols;
DROP TABLE demo_cols;
