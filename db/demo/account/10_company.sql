-- The demo company: a maker of gear reducers. Master data, the chart of accounts and the
-- module's set-up; the year 2026, module started in period 1.

UPDATE accinformation SET cValue = '2026-01-01'
  WHERE (cSysID = 'CA' AND cID IN ('601', '603'))
     OR (cSysID IN ('IA', 'GL', 'MO', 'BO', 'OM', 'HY') AND cID = '603');
UPDATE accinformation SET cValue = '1' WHERE cSysID = 'CA' AND cID IN ('09', '8744');  -- 8744: bAccInfoAvailable
-- The restore reads option 07 as the module's start date.
UPDATE accinformation SET cValue = '2026-01-01' WHERE cSysID = 'CA' AND cID = '07';

INSERT INTO department (cDepCode, cDepName, iDepGrade, bDepEnd, cDepProp) VALUES
  ('01', '总经理办公室', 1, 1, '管理'),
  ('02', '财务部',       1, 1, '管理'),
  ('03', '销售部',       1, 1, '销售'),
  ('04', '采购部',       1, 1, '采购'),
  ('05', '机加工车间',   1, 1, '生产'),
  ('06', '装配车间',     1, 1, '生产'),
  ('07', '机修车间',     1, 1, '辅助生产');

-- Cost centres: two base production departments (machining and assembly) and one auxiliary
-- department (maintenance). Production orders carry their department, so each shop keeps its
-- costs as a department: machining's turning and milling centres are work centres of its
-- routings, not cost centres (a department whose work centres are cost centres is replaced by
-- them in the user's cost centres, and its orders would belong to none of them).
INSERT INTO ca_depdf (cDeptID, cProperty, bIsWCid, bIsBaseDep) VALUES
  ('05', 1, 0, 1),
  ('06', 1, 0, 1),
  ('07', 2, 0, 0);

-- The ledger's cost centres carry the department codes.
INSERT INTO ca_costcenter (cCode, cName) VALUES
  ('05', '机加工车间'), ('06', '装配车间'), ('07', '机修车间');
INSERT INTO ca_costcentermap (cCostCenterCode, cDepCode) VALUES
  ('05', '05'), ('06', '06'), ('07', '07');

INSERT INTO sfc_workcenter (WcId, WcCode, Description, DeptCode) VALUES
  (1, 'WC0501', '车削中心', '05'),
  (2, 'WC0502', '铣削中心', '05'),
  (3, 'WC0601', '装配线',   '06');


INSERT INTO sfc_resource (ResId, ResCode, Description, ResType, WcId, CostRate) VALUES
  (1, 'R01', '车床工时', 1, 1, 60),
  (2, 'R02', '铣床工时', 1, 2, 75),
  (3, 'R03', '装配工时', 2, 3, 40),
  -- Resources no expense item rates yet, one of each remaining type.
  (4, 'R04', '冲压模具', 3, NULL, 0),
  (5, 'R05', '总装场地', 4, NULL, 0),
  (6, 'R06', '检测仪器', 9, NULL, 0);

INSERT INTO ca_predf (cprocedureid, cprocedurename, cdeptid) VALUES
  ('P0501', '车削', '05'),
  ('P0502', '铣削', '05'),
  ('P0601', '装配', '06'),
  -- The repair shop is no base cost centre: its lines are shown by process.
  ('P0701', '设备维修', '07');

INSERT INTO person (cPersonCode, cPersonName, cDepCode, cPersonProp) VALUES
  ('0101', '王总',   '01', '管理人员'),
  ('0201', '李会计', '02', '管理人员'),
  ('0301', '张销售', '03', '销售人员'),
  ('0401', '赵采购', '04', '采购人员'),
  ('0501', '陈车工', '05', '生产工人'),
  ('0601', '刘装配', '06', '生产工人');

INSERT INTO districtclass (cDCCode, cDCName, iDCGrade, bDCEnd) VALUES
  ('01', '华东', 1, 1), ('02', '华南', 1, 1);
INSERT INTO customerclass (cCCCode, cCCName, iCCGrade, bCCEnd) VALUES
  ('01', '直销客户', 1, 1), ('02', '经销商', 1, 1);
INSERT INTO vendorclass (cVCCode, cVCName, iVCGrade, bVCEnd) VALUES
  ('01', '材料供应商', 1, 1), ('02', '委外加工商', 1, 1);

INSERT INTO customer (cCusCode, cCusName, cCusAbbName, cCCCode, cDCCode, cCusDepart, cCusPPerson) VALUES
  ('C001', '苏州恒力机械有限公司', '恒力机械', '01', '01', '03', '0301'),
  ('C002', '广州南方传动设备公司', '南方传动', '02', '02', '03', '0301'),
  ('C003', '杭州中天自动化有限公司', '中天自动化', '01', '01', '03', '0301');

INSERT INTO vendor (cVenCode, cVenName, cVenAbbName, cVCCode, cDCCode, cVenDepart, cVenPPerson) VALUES
  ('V001', '宝山特钢贸易公司', '宝山特钢', '01', '01', '04', '0401'),
  ('V002', '哈尔滨轴承销售公司', '哈轴销售', '01', '01', '04', '0401'),
  ('V003', '无锡精铸加工厂', '无锡精铸', '02', '01', '04', '0401');

INSERT INTO fitem (citem_class, citem_text, citem_name, bclose) VALUES ('99', '产品线', '产品线', 0);
INSERT INTO fitemss99class (cItemCcode, cItemCname, iItemCgrade, bItemCend) VALUES ('01', '减速机', 1, 1);
INSERT INTO fitemss99 (citemcode, citemname, bclose, citemccode) VALUES
  ('01', 'A型产品线', 0, '01'), ('02', 'B型产品线', 0, '01');

INSERT INTO userdef (cId, cClass, cItem, cItemName, cType, iLength) VALUES
  ('1', '存货', '自由项1', '颜色', 'Text', 20),
  ('2', '存货', '自由项2', NULL,   'Text', 20);

INSERT INTO ComputationGroup (cGroupCode, cGroupName, iGroupType) VALUES
  ('01', '无换算', 0), ('02', '重量', 1);
INSERT INTO ComputationUnit (cComunitCode, cComUnitName, cGroupCode, iGroupType, iChangRate, bMainUnit) VALUES
  ('01', '件', '01', 0, NULL, 1),
  ('02', '台', '01', 0, NULL, 1),
  ('03', '套', '01', 0, NULL, 1),
  ('04', '千克', '02', 1, 1, 1),
  ('05', '吨', '02', 1, 1000, 0),
  ('06', '升', '01', 0, NULL, 1);

INSERT INTO warehouse (cWhCode, cWhName, cDepCode, cWhValueStyle) VALUES
  ('01', '原材料库', '04', '计划价法'),
  ('02', '半成品库', '05', '计划价法'),
  ('03', '成品库',   '03', '计划价法');

INSERT INTO InventoryClass (cInvCCode, cInvCName, iInvCGrade, bInvCEnd) VALUES
  ('01',   '原材料',   1, 0),
  ('0101', '钢材铸件', 2, 1),
  ('0102', '外购件',   2, 1),
  ('02',   '半成品',   1, 1),
  ('03',   '产成品',   1, 1);

-- Twenty items: materials and bought parts, semi-finished parts (S004 is machined outside),
-- finished reducers and a spare-part kit.
INSERT INTO inventory (cInvCode, cInvAddCode, cInvName, cInvStd, cInvCCode, cComUnitCode, cGroupCode,
                       cCAComUnitCode, cDefWareHouse, bSale, bPurchase, bSelf, bComsume, bProducing,
                       bProxyForeign, bBomMain, bBomSub, cValueType, iInvRCost, iInvSPrice, dSDate, bFree1) VALUES
  ('M001', 'YG45',  '圆钢',       '45# Φ50',    '0101', '04', '02', '04', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 6.5,   NULL, '2025-01-01', 0),
  ('M002', 'GBQ2',  '钢板',       'Q235 δ8',    '0101', '04', '02', '04', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 5.2,   NULL, '2025-01-01', 0),
  ('M003', 'ZTMP',  '铸铁毛坯',   'HT200 箱体', '0101', '01', '01', '01', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 180,   NULL, '2025-01-01', 0),
  ('M004', 'LB60',  '铝棒',       '6061 Φ30',   '0101', '04', '02', '04', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 28,    NULL, '2025-01-01', 0),
  ('P001', 'ZC04',  '轴承',       '6204',       '0102', '01', '01', '01', '01', 1, 1, 0, 1, 0, 0, 0, 1, '计划价法', 12,    20,   '2025-01-01', 0),
  ('P002', 'ZC06',  '轴承',       '6206',       '0102', '01', '01', '01', '01', 1, 1, 0, 1, 0, 0, 0, 1, '计划价法', 18,    30,   '2025-01-01', 0),
  ('P003', 'YF35',  '油封',       'TC35×52×7',  '0102', '01', '01', '01', '01', 1, 1, 0, 1, 0, 0, 0, 1, '计划价法', 3,     6,    '2025-01-01', 0),
  ('P004', 'LS08',  '螺栓',       'M8×25',      '0102', '01', '01', '01', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 0.3,   NULL, '2025-01-01', 0),
  ('P005', 'LM08',  '螺母',       'M8',         '0102', '01', '01', '01', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 0.1,   NULL, '2025-01-01', 0),
  ('P006', 'DJ075', '电机',       '0.75kW',     '0102', '02', '01', '02', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 420,   NULL, '2025-01-01', 0),
  ('P007', 'RHY',   '润滑油',     'L-CKC220',   '0102', '06', '01', '06', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 15,    NULL, '2025-01-01', 0),
  ('P008', 'BZX',   '包装箱',     '600×400',    '0102', '01', '01', '01', '01', 0, 1, 0, 1, 0, 0, 0, 1, '计划价法', 25,    NULL, '2025-01-01', 0),
  ('S001', 'SRZ',   '输入轴',     'A-01',       '02',   '01', '01', '01', '02', 0, 0, 1, 1, 1, 0, 1, 1, '计划价法', 45,    NULL, '2025-01-01', 0),
  ('S002', 'SCZ',   '输出轴',     'A-02',       '02',   '01', '01', '01', '02', 0, 0, 1, 1, 1, 0, 1, 1, '计划价法', 55,    NULL, '2025-01-01', 0),
  ('S003', 'CL',    '齿轮',       'm2 z40',     '02',   '01', '01', '01', '02', 0, 0, 1, 1, 1, 0, 1, 1, '计划价法', 38,    NULL, '2025-01-01', 0),
  ('S004', 'XT',    '箱体',       'A-04',       '02',   '01', '01', '01', '02', 0, 0, 0, 1, 1, 1, 1, 1, '计划价法', 260,   NULL, '2025-01-01', 0),
  ('S005', 'DG',    '端盖',       'A-05',       '02',   '01', '01', '01', '02', 0, 0, 1, 1, 1, 0, 1, 1, '计划价法', 22,    NULL, '2025-01-01', 0),
  ('F001', 'JSJA',  '减速机',     'A型 i=10',   '03',   '02', '01', '02', '03', 1, 0, 1, 0, 1, 0, 1, 0, '计划价法', 1500,  2400, '2025-01-01', 1),
  ('F002', 'JSJB',  '减速机',     'B型 i=20',   '03',   '02', '01', '02', '03', 1, 0, 1, 0, 1, 0, 1, 0, '计划价法', 1700,  2800, '2025-01-01', 1),
  ('F003', 'BJB',   '备件包',     'A/B通用',    '03',   '03', '01', '03', '03', 1, 0, 1, 0, 1, 0, 1, 0, '计划价法', 70,    120,  '2025-01-01', 0);

INSERT INTO inventory_sub (cInvSubCode) SELECT cInvCode FROM inventory;

INSERT INTO bas_part (PartId, InvCode, Free1, LLC)
  SELECT row_number() OVER (ORDER BY CASE substr(cInvCode, 1, 1) WHEN 'M' THEN 1 WHEN 'P' THEN 2 WHEN 'S' THEN 3 ELSE 4 END, cInvCode),
         cInvCode, CASE WHEN bFree1 = 1 THEN '灰色' END,
         CASE substr(cInvCode, 1, 1) WHEN 'F' THEN 0 WHEN 'S' THEN 1 ELSE 2 END
  FROM inventory;

-- Chart of accounts: parents (bend 0) and leaves (bend 1) with their auxiliary items.
INSERT INTO code (ccode, ccode_name, cclass, igrade, bend, bproperty, bdept, bperson, bcus, bsup, bitem, cass_item, iyear) VALUES
  ('1001',   '库存现金',           '资产', 1, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('1122',   '应收账款',           '资产', 1, 1, 1, 0, 0, 1, 0, 0, NULL, 2026),
  ('1403',   '原材料',             '资产', 1, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('1404',   '材料成本差异',       '资产', 1, 0, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('140401', '直接材料差异',       '资产', 2, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('140402', '人工费用差异',       '资产', 2, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('140403', '制造费用差异',       '资产', 2, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('140404', '委外加工费差异',     '资产', 2, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('1405',   '库存商品',           '资产', 1, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('1408',   '委托加工物资',       '资产', 1, 1, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('2202',   '应付账款',           '负债', 1, 1, 0, 0, 0, 0, 1, 0, NULL, 2026),
  ('2211',   '应付职工薪酬',       '负债', 1, 1, 0, 0, 0, 0, 0, 0, NULL, 2026),
  ('4001',   '实收资本',           '权益', 1, 1, 0, 0, 0, 0, 0, 0, NULL, 2026),
  ('5001',   '生产成本',           '成本', 1, 0, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('500101', '直接材料',           '成本', 2, 1, 1, 1, 0, 0, 0, 0, NULL, 2026),
  ('500102', '直接人工',           '成本', 2, 1, 1, 1, 0, 0, 0, 0, NULL, 2026),
  ('500103', '制造费用转入',       '成本', 2, 1, 1, 1, 0, 0, 0, 0, NULL, 2026),
  ('500104', '委外加工费',         '成本', 2, 1, 1, 0, 0, 0, 1, 0, NULL, 2026),
  ('5101',   '制造费用',           '成本', 1, 0, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('510101', '固定制造费用',       '成本', 2, 1, 1, 1, 0, 0, 0, 0, NULL, 2026),
  ('510102', '变动制造费用',       '成本', 2, 1, 1, 1, 0, 0, 0, 0, NULL, 2026),
  ('510103', '生产工人薪酬',       '成本', 2, 1, 1, 1, 0, 0, 0, 0, NULL, 2026),
  ('6001',   '主营业务收入',       '损益', 1, 1, 0, 0, 0, 1, 0, 0, NULL, 2026),
  ('6401',   '主营业务成本',       '损益', 1, 0, 1, 0, 0, 0, 0, 0, NULL, 2026),
  ('640101', '标准成本',           '损益', 2, 1, 1, 0, 0, 0, 0, 1, '99', 2026),
  ('640102', '成本差异',           '损益', 2, 1, 1, 0, 0, 0, 0, 1, '99', 2026),
  ('6602',   '管理费用',           '损益', 1, 1, 1, 1, 1, 0, 0, 0, NULL, 2026);

INSERT INTO dSign (isignseq, csign, ctext, itype, iAdjustFlag) VALUES
  (1, '记', '记账凭证', 0, 0),
  (2, '转', '转账凭证', 0, 0),
  (3, '调', '调整凭证', 0, 1);

INSERT INTO gl_mend (iperiod, bflag, bflag_ca, bflag_ia, bflag_wa, bflag_fa)
  WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 12)
  SELECT n, 0, 0, 0, 0, 0 FROM p;

-- Expense items of the cost centres: labour has the empty id (shown and keyed as '0' elsewhere),
-- '-1' the outsourcing fee, the overheads their codes (iAttribute 1 fixed, 0 variable).
INSERT INTO CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType, cFormula, iAttribute) VALUES
  ('05', '',   '直接人工',   '1', NULL, NULL),
  ('05', '-1', '委外加工费', '',  NULL, NULL),
  ('05', '01', '折旧费',     '3', NULL, 1),
  ('05', '02', '水电费',     '3', NULL, 0),
  ('05', '03', '机物料消耗', '3', NULL, 0),
  ('06', '',   '直接人工',   '1', NULL, NULL),
  ('06', '-1', '委外加工费', '',  NULL, NULL),
  ('06', '01', '折旧费',     '3', NULL, 1),
  ('06', '02', '水电费',     '3', NULL, 0),
  ('07', '',   '直接人工',   '1', NULL, NULL),
  ('07', '-1', '委外加工费', '',  NULL, NULL),
  ('07', '02', '水电费',     '3', NULL, 0);

-- The account of each expense item of a cost centre, the one its real cost is collected on and
-- the carry-forward credits: the payroll posts the shops' wages to 510103, the overheads go to
-- 5101, the contractors' invoices to 2202.
INSERT INTO pl_CO_CA_CostCDCode (cDeptID, cAmoID, cAmoName, cCode)
  SELECT cDeptID, CASE cAmoID WHEN '' THEN '0' ELSE cAmoID END, cAmoName,
         CASE WHEN cAmoType = '1' THEN '510103' WHEN cAmoID = '-1' THEN '2202'
              WHEN iAttribute = 1 THEN '510101' ELSE '510102' END
  FROM CA_CostCD;

-- Ledger accounts per inventory class: tab 1 (profit and loss) and tab 4 (cost), production
-- ("0") and, for the semi-finished class with an outsourced part, outsourcing ("1"). The
-- overheads collected on 5101 by the cost centres move into production cost on 500103. Tab 4's
-- standard material account is where the material was charged: direct material 500101 for the
-- parts, the materials at the contractor's 1408 for the outsourced housings; the finished goods'
-- (class 03) is left for the user, so their material variances come without a credit account.
INSERT INTO pl_CO_InvCCode (cType, cInvCCode, cInvCode, cInvType, cInvQanDifCode, cInvPrcDifCode,
    cInvVerDifCode, cLbrCode, cLbrQanDifCode, cLbrPrcDifCode, cLbrVerDifCode, fSemiLaborDif,
    cManFixCode, cManFixQanDifCode, cManFixPrcDifCode, cManFixVerDifCode, fSemiManuFixDif,
    cManVarCode, cManVarQanDifCode, cManVarPrcDifCode, cManVarVerDifCode, fSemiManuVarDif,
    cOMCostCode, cOMCostDifCode, cOMCostVerDifCode, fSemiOMCostDif) VALUES
  ('1', '02', '1405', '0', '140401', '140401', '140401', NULL, '140402', '140402', '140402', '140402',
   NULL, '140403', '140403', '140403', '140403', NULL, '140403', '140403', '140403', '140403',
   NULL, '140404', '140404', '140404'),
  ('1', '03', '1405', '0', '640102', '640102', '140401', NULL, '640102', '640102', '140402', '640102',
   NULL, '640102', '640102', '140403', '640102', NULL, '640102', '640102', '140403', '640102',
   NULL, '640102', '140404', '640102'),
  ('4', '02', '500101', '0', NULL, NULL, NULL, '500102', '140402', '140402', NULL, NULL,
   '500103', '140403', '140403', NULL, NULL, '500103', '140403', '140403', NULL, NULL,
   '500104', '140404', NULL, NULL),
  ('4', '02', '1408', '1', NULL, NULL, NULL, '500102', '140402', '140402', NULL, NULL,
   '500103', '140403', '140403', NULL, NULL, '500103', '140403', '140403', NULL, NULL,
   '500104', '140404', NULL, NULL),
  ('4', '03', NULL, '0', NULL, NULL, NULL, '500102', '140402', '140402', NULL, NULL,
   '500103', '140403', '140403', NULL, NULL, '500103', '140403', '140403', NULL, NULL,
   '500104', '140404', NULL, NULL);

-- Options dialog lists: receive styles treated as material / product, other styles that carry
-- differences, payroll categories mapped to labour.
INSERT INTO CA_IDMAC (cOutID, cOutName, bType) VALUES
  ('202', '领料出库', 0), ('203', '委外发料', 0), ('102', '产成品入库', 1);
INSERT INTO pl_CO_OrtherRdStyleToCalDif (cRdCode, bType) VALUES ('205', 0), ('104', 1);
INSERT INTO Wa_GZDL (cGZDLCode, cGZDLName) VALUES ('01', '职工工资');
INSERT INTO wa_account (cGZGradeNum, cGZGradeName, cGZDLCode, iGZNum) VALUES
  ('000', '汇总类别', NULL, 0), ('001', '正式工', '01', 2), ('002', '临时工', NULL, 1);
INSERT INTO WA_FTName (cGZGradeNum, iJT_id, cJT_Name) VALUES
  ('001', 1, '应付工资'), ('001', 2, '福利费'), ('002', 1, '应付工资');
INSERT INTO WA_grade (iPsnGrd_id, cPsnGrd) VALUES
  (1, '生产工人'), (2, '车间管理人员'), (3, '企业管理人员');
INSERT INTO ca_allmt (cDeptID, cOnPAlomethod) VALUES ('05', '约当产量'), ('06', '约当产量');
INSERT INTO CA_MAPC (cInAmoID, cInAmoType, iPepCtyID, cPepCtyName) VALUES
  ('0', '1', 1, '生产工人'), ('01', '3', 2, '车间管理人员');
INSERT INTO ca_depmethod (cDeptid, iMethod, iOption) VALUES ('05', 0, 0), ('06', 0, 0), ('07', 0, 0);
INSERT INTO Ca_AllocRangeDef (iRdCode) VALUES ('202'), ('203');

INSERT INTO CA_cbsys (iStep, icalculate, iEndMonth) VALUES (0, 0, 0);
INSERT INTO ca_sysdate (dDate) VALUES ('2026-01-31');

-- Self-defined header item 1 of the documents with its values, and the captions that follow the
-- free items: a saved column set, the filter captions in Chinese and the metadata dictionary
-- (kitometa) keyed the same way.
INSERT INTO userdef (cId, cClass, cItem, cItemName, cType, iLength) VALUES
  ('21', '单据头', '自定义项1', '项目号', 'Text', 20);
INSERT INTO userdefine (cID, cValue, cAlias) VALUES ('21', 'XM2026-01', '一月项目'), ('21', 'XM2026-02', '二月项目');
INSERT INTO aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) VALUES
  ('CA_StdCostQuery', 'B.cInvCode', '存货编码', 1, 1200, 1),
  ('CA_StdCostQuery', 'B.free1', '自由项1', 2, 1000, 1),
  ('CA_StdCostQuery', 'B.free2', '自由项2', 3, 1000, 1);
INSERT INTO ua_caption (cver, clocaleid, cCaption) VALUES
  ('@cost.free1', 'zh-CN', '自由项1'),
  ('@cost.free2', 'zh-CN', '自由项2');
