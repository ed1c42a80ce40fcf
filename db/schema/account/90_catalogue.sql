-- Catalogue rows that come with the tables: the module reads them and never writes them (the
-- options are the exception: they are the account's settings, created here with their defaults).

-- Options of the module ("CA"). Every id is a number, as the suite numbers them: the module compares
-- ids with numbers ("cID = 8717"), which converts every id of the system's rows. The options the
-- module finds only by name have ids from 8730 on that no text of the module names.
-- The start date is one date under three names: caption "成本系统启用日期", dStartDate and
-- dCAStartDate; the demo company sets all three.
INSERT INTO accinformation (cSysID, cID, cName, cCaption, cType, cValue, cDefault) VALUES
  ('CA', '601',   'dStartDate',          '成本系统启用日期',               'Text',    NULL, NULL),
  ('CA', '603',   'dCAStartDate',        '成本管理启用日期',               'Text',    NULL, NULL),
  ('CA', '01',    'bWageSource',         '工资数据来源于工资系统',         'Boolean', '0', '0'),
  ('CA', '03',    'bDeprSource',         '折旧数据来源于固定资产系统',     'Boolean', '0', '0'),
  ('CA', '05',    'bCalculated',         '本月已计算',                     'Boolean', '0', '0'),
  ('CA', '06',    'iMannerCalcCostting', '成本核算方法',                   'Long',    '0', '0'),
  ('CA', '07',    'dLastCalDate',        '最近计算日期',                   'Text',    NULL, NULL),
  ('CA', '08',    'cLastCalUser',        '最近计算人',                     'Text',    NULL, NULL),
  ('CA', '09',    'bOptionConfirmed',    '选项已确认',                     'Boolean', '0', '0'),
  ('CA', '11',    'iWageMonth',          '工资取数月份',                   'Long',    '0', '0'),
  ('CA', '12',    'iDeprMonth',          '折旧取数月份',                   'Long',    '0', '0'),
  ('CA', '20',    'iMaterialDataSrc',    '材料费用来源',                   'Long',    '1', '0'),
  ('CA', '8503',  'bFZJL',               '是否采用辅助计量单位统计产量',   'Boolean', '0', '0'),
  ('CA', '8510',  'gAutoCard',           '批量生成',                       'Boolean', '0', '0'),
  ('CA', '8511',  'gADeppart',           '批按部门拆分凭证',               'Boolean', '0', '0'),
  ('CA', '8512',  'gAKMunit',            '批科目进行合并',                 'Boolean', '0', '0'),
  ('CA', '8513',  'gsKMunit',            '选科目进行合并',                 'Boolean', '0', '0'),
  ('CA', '8601',  'bSCZZ',               '启用生产制造数据来源',           'Boolean', '1', '0'),
  ('CA', '8602',  'bGXCP',               '核算工序产品成本',               'Boolean', '0', '0'),
  ('CA', '8703',  'bAccPieceRate',       '核算计件工资',                   'Boolean', '0', '0'),
  ('CA', '8704',  'bUseNewReport',       '完工在产入库使用新报表',         'Boolean', '0', '0'),
  ('CA', '8705',  'bCspCreateBom',       '成本BOM自动生成',                'Boolean', '0', '0'),
  ('CA', '8706',  'bLpShareComFee',      '主产品和联产品做为联合体计算',   'Boolean', '0', '0'),
  ('CA', '8711',  'iUnit',               '浮动换算率计算基准',             'Integer', '0', '0'),
  ('CA', '8712',  'bWaste',              '产品完全报废时是否按制造费用摊销', 'Boolean', '0', '0'),
  ('CA', '8713',  'bCountOM',            '是否核算委外工序',               'Boolean', '0', '0'),
  ('CA', '8717',  'cReworkOutType',      '返工返修出库类别',               'Text',    '', ''),
  ('CA', '8721',  'iCalMode',            '成本计算方式',                   'Long',    '0', '0'),
  ('CA', '87253', 'bCalDifOnClosed',     '订单关闭时计算差异',             'Boolean', '0', '0'),
  ('CA', '8730',  'ICYFTMethod',         '差异处理方式',                   'Long',    '0', '0'),
  ('CA', '8731',  'bRLOrST',             '按标准成本核算',                 'Boolean', '1', '1'),
  ('CA', '8732',  'iAmoResRateDigits',   '资源费率小数位数',               'Integer', '4', '4'),
  ('CA', '8733',  'iCurrencyDigits',     '金额小数位数',                   'Integer', '2', '4'),
  ('CA', '8734',  'iQuantityDigits',     '数量小数位数',                   'Integer', '2', '2'),
  ('CA', '8735',  'iPrnMaxNum',          '打印表最大编号',                 'Long',    '0', '0'),
  ('CA', '8736',  'iCostSourcePerson',   '人工费用来源',                   'Long',    '0', '0'),
  ('CA', '8737',  'iCostSourceMake',     '制造费用来源',                   'Long',    '0', '0'),
  ('CA', '8738',  'iCostSourceDepr',     '折旧费用来源',                   'Long',    '0', '0'),
  ('CA', '8739',  'iCostSourceOther',    '其他费用来源',                   'Long',    '0', '0'),
  ('CA', '8740',  'cGZGradeID',          '工资类别',                       'Text',    '', ''),
  ('CA', '8741',  'cGZFTNum',            '工资分摊项目',                   'Text',    '', ''),
  ('CA', '8742',  'bNoManuDetials',      '制造费用不分明细',               'Boolean', '0', '0'),
  ('CA', '8743',  'bNoOthersDetials',    '其他费用不分明细',               'Boolean', '0', '0'),
  ('CA', '8744',  'bAccInfoAvailable',   '选项已确认',                     'Boolean', '0', '0'),
  ('CA', '8745',  'iCompRollLevel',      '成本卷积层级',                   'Long',    '0', '0');

-- The order-close option is kept out of the suite's option lists, as the options save creates it.
UPDATE accinformation SET bVisible = 0, bEnable = 0 WHERE cSysID = 'CA' AND cID = '87253';

-- Options of neighbouring subsystems that the module reads; "603" holds a subsystem's start date.
INSERT INTO accinformation (cSysID, cID, cName, cCaption, cType, cValue, cDefault) VALUES
  ('aa', 'iStrsPriDecDgt',  'iStrsPriDecDgt',  '存货单价小数位数', 'Integer', '4', '4'),
  ('aa', 'iStrsQuanDecDgt', 'iStrsQuanDecDgt', '存货数量小数位数', 'Integer', '2', '2'),
  ('IA', '603',         'dIAStartDate', '存货核算启用日期', 'Text', NULL, NULL),
  ('IA', 'cValueStyle', 'cValueStyle',  '核算方式',         'Text', '按仓库核算', '按仓库核算'),
  ('IA', 'cEstimate',   'cEstimate',    '暂估方式',         'Text', '月初回冲', '月初回冲'),
  ('GL', '603',         'dGLStartDate', '总账启用日期',     'Text', NULL, NULL),
  ('WA', '603',         'dWAStartDate', '工资启用日期',     'Text', NULL, NULL),
  ('FA', '603',         'dFAFirstDate', '固定资产启用日期', 'Text', NULL, NULL),
  ('MO', '603',         'dMOStartDate', '生产订单启用日期', 'Text', NULL, NULL),
  ('BO', '603',         'dBOFirstDate', '物料清单启用日期', 'Text', NULL, NULL),
  ('OM', '603',         'dOMFirstDate', '委外管理启用日期', 'Text', NULL, NULL),
  ('FC', '603',         'dFCStartDate', '资金管理启用日期', 'Text', NULL, NULL),
  ('HY', '603',         'dHYStartDate', '委外管理启用日期', 'Text', NULL, NULL),
  ('PR', 'dPRFirstDate','dPRFirstDate', '计件工资启用日期', 'Text', NULL, NULL);

-- Document kinds.
INSERT INTO vouchtype (cVouchType, cVouchName, cVouchMode) VALUES
  ('01', '采购入库单', '入库'),
  ('08', '其他入库单', '入库'),
  ('09', '其他出库单', '出库'),
  ('10', '产成品入库单', '入库'),
  ('11', '材料出库单', '出库'),
  ('22', '入库调整单', '调整'),
  ('26', '销售发票', '销售'),
  ('32', '销售出库单', '出库'),
  ('OM', '委外加工费', '委外');

-- Receive/dispatch styles: bRdFlag 1 receive, 0 dispatch.
INSERT INTO Rd_Style (cRdCode, cRdName, iRdGrade, bRdFlag, bRdEnd) VALUES
  ('1',   '入库',         1, 1, 0),
  ('101', '采购入库',     2, 1, 1),
  ('102', '产成品入库',   2, 1, 1),
  ('103', '委外加工入库', 2, 1, 1),
  ('104', '其他入库',     2, 1, 1),
  ('2',   '出库',         1, 0, 0),
  ('201', '销售出库',     2, 0, 1),
  ('202', '领料出库',     2, 0, 1),
  ('203', '委外发料',     2, 0, 1),
  ('204', '返工返修出库', 2, 0, 1),
  ('205', '其他出库',     2, 0, 1);

-- Opening balances are not posted until the user posts them.
INSERT INTO pl_CO_InitPost (Item, isPosted) VALUES ('MO', '0'), ('IN', '0');

-- Check codes: the roll-up checks ("UnitSTCAL") and the monthly calculation ("STCAL").
-- Level 1 stops the run, level 0 is a warning. iColumnID selects the layout of the findings.
INSERT INTO pl_CO_ErrColumnsDic (iColumnID, HeadColumns, ColumnWidth) VALUES
  (0, '存货编码|存货名称|错误类型', '1500,2500,3000'),
  (1, '存货编码|存货名称|存货代码|规格型号|成本版本|错误类型', '1500,2500,1200,1500,1200,3000'),
  (2, '存货编码|存货名称|存货代码|规格型号|错误类型', '1500,2500,1200,1500,3000'),
  (3, '成本对象|成本中心编码|成本中心名称|订单类型|订单号|订单行号|存货编码|存货名称|存货代码|错误类型', '900,1200,1800,1000,1500,900,1500,2500,1200,3000'),
  (4, '成本中心编码|成本中心名称|错误类型', '1500,2500,3000'),
  (5, '存货分类编码|存货分类名称|科目项目|错误类型', '1500,2500,2000,3000'),
  (6, '收发类别编码|收发类别名称|存货分类编码|存货分类名称|科目项目|错误类型', '1200,1800,1500,2500,2000,3000'),
  (7, '错误类型', '4000'),
  (8, '成本对象|成本中心编码|成本中心名称|订单号|订单行号|存货编码|存货名称|存货代码|费用项目|错误类型', '900,1200,1800,1500,900,1500,2500,1200,1500,3000'),
  (9, '成本中心编码|成本中心名称|费用项目|错误类型', '1500,2500,1500,3000');

INSERT INTO pl_co_Error_Hint (iErrorCode, cMenu, iErrLevel, cErrorType, cErrorReason, cErrorSolution, iColumnID) VALUES
  (1,    'UnitSTCAL', 1, '存货核算期初未记账', '存货核算系统期初余额尚未记账。', '请先在存货核算系统中进行期初记账。', 7),
  (2,    'UnitSTCAL', 1, '自制存货没有物料清单', '自制或委外存货在卷积日期没有有效的物料清单。', '请在物料清单中为该存货建立并审核物料清单。', 0),
  (3,    'UnitSTCAL', 1, '物料清单存在循环引用', '物料清单的母件与子件之间存在循环引用。', '请修改物料清单，消除循环引用。', 0),
  (4,    'UnitSTCAL', 1, '自制存货没有工艺路线', '自制存货在卷积日期没有有效的工艺路线。', '请为该存货建立工艺路线。', 0),
  (5,    'UnitSTCAL', 1, '存货低阶码错误', '存货的低阶码与物料清单层次不一致。', '请重新计算低阶码。', 0),
  (6,    'UnitSTCAL', 0, '委外存货没有标准加工费', '委外加工存货没有设置标准委外加工费。', '请设置委外存货的标准加工费。', 0),
  (7,    'UnitSTCAL', 0, '资源人工费率未输入', '工艺路线工序所用资源没有人工费率。', '请在资源档案中输入资源的人工费率。', 4),
  (8,    'UnitSTCAL', 1, '资源费率未设置', '工序所用资源没有成本中心制造费用项目的资源费率。', '请在资源费率中设置费率。', 9),
  (9,    'UnitSTCAL', 0, '采购存货没有参考成本', '采购存货的参考成本为空或为零。', '请在存货档案中输入参考成本。', 0),
  (10,   'UnitSTCAL', 1, '期初余额已记账', '标准成本期初余额已经记账，按新的基础版本卷积会使已记账的期初余额失效。', '请先取消期初余额记账，卷积后再重新记账。', 7),
  (11,   'UnitSTCAL', 0, '本月存货核算已有单据记账', '在启用期间存货核算已有单据记账，不能重新卷积基础版本。', '请先取消存货核算本月记账。', 7),
  (12,   'UnitSTCAL', 0, '版本变更产生更新差异', '本月的基础版本变更使存货成本发生变化，产生了更新差异。', '请在版本变更后生成更新差异凭证。', 0),
  (13,   'UnitSTCAL', 1, '采购存货参考成本与版本单价不一致', '采购存货的参考成本与成本版本中的单价不一致。', '请修改存货档案的参考成本或重新卷积成本版本。', 0),
  (1001, 'STCAL', 1, '存货核算本月未结账', '存货核算系统本月尚未完成记账。', '请先在存货核算系统中完成本月记账。', 7),
  (1002, 'STCAL', 1, '存货单价不一致', '存货本期出入库的单位成本与成本版本的单位标准成本不一致。', '请检查存货的计划价或标准价。', 0),
  (1003, 'STCAL', 0, '存货没有单位标准成本', '存货在基础版本中没有单位标准成本。', '请进行单位标准成本卷积。', 1),
  (1004, 'STCAL', 0, '出入库数量不平衡', '本期出入库数量与存货核算不一致。', '请核对出入库单据。', 0),
  (1005, 'STCAL', 0, '本期人工费用未录入', '有成本对象的成本中心本期没有录入人工费用。', '请录入本期实际人工费用。', 4),
  (1006, 'STCAL', 0, '费用项目没有实际费用', '成本中心的制造费用项目有标准费率，但本期没有实际发生额。', '请检查费用录入。', 9),
  (1010, 'STCAL', 1, '成本对象没有物料清单', '成本对象的物料清单在成本版本中没有成本物料清单。', '请检查订单的物料清单版本。', 3),
  (1011, 'STCAL', 0, '成本对象本期没有收发', '成本对象本期既没有完工入库，也没有材料出库。', '请核对产成品入库单和材料出库单。', 3),
  (1012, 'STCAL', 0, '成本对象费用项目缺少标准', '成本对象的费用项目没有标准成本。', '请检查费用项目的标准费率。', 8),
  (1015, 'STCAL', 1, '存货分类科目未设置', '存货分类的结转科目没有设置。', '请在科目设置中为该存货分类设置科目。', 5),
  (1016, 'STCAL', 1, '收发类别科目未设置', '收发类别对应的科目没有设置。', '请在科目设置中设置收发类别科目。', 6),
  (1019, 'STCAL', 0, '生产订单材料耗用异常', '生产订单的材料耗用超出标准用量。', '请核对领料单据。', 3),
  (1023, 'STCAL', 0, '委外订单加工费异常', '委外订单的实际加工费与标准加工费差异过大。', '请核对委外加工费发票。', 3),
  (1024, 'STCAL', 0, '存货无结存但有差异', '存货期末没有结存数量，却留有成本差异。', '请检查存货的出入库与差异分配。', 0),
  (1030, 'STCAL', 0, '待生成凭证的记录不完整', '凭证定义中存在科目或凭证类别未设置的记录。', '请在凭证定义中补充科目和凭证类别。', 7),
  (1031, 'STCAL', 1, '本期已生成成本凭证', '本期的成本凭证已经生成，且没有已记账的冲销凭证。', '请先删除或冲销本期的成本凭证。', 7),
  (1032, 'STCAL', 1, '前面的月份尚未结账', '本期之前还有尚未结账的月份，本期的成本对象和完工数量要等该月结账后才能确定。', '请先在月末处理中结账该月，再计算本期。', 7),
  (1033, 'STCAL', 0, '成本中心没有对应部门', '成本中心的凭证行记入按部门核算的科目，成本中心对照表却没有为它指定部门：这些行没有部门，不能生成凭证。', '请在成本中心对照表中为该成本中心指定部门，然后重新计算本月：凭证行会带上部门。', 4);

-- Names of the account items that a finding's cCodeField refers to.
INSERT INTO pl_co_checkRptKMDic (KMCode, KMName) VALUES
  ('cInvCode',          '存货科目'),
  ('cInvQanDifCode',    '材料量差科目'),
  ('cInvPrcDifCode',    '材料价差科目'),
  ('cInvVerDifCode',    '直接材料更新差异科目'),
  ('cLbrCode',          '标准人工费用科目'),
  ('cLbrQanDifCode',    '人工费用效率差科目'),
  ('cLbrPrcDifCode',    '人工费用费率差科目'),
  ('cLbrVerDifCode',    '人工费用更新差异科目'),
  ('cManFixCode',       '标准固定制造费用科目'),
  ('cManFixQanDifCode', '固定制造费用效率差科目'),
  ('cManFixPrcDifCode', '固定制造费用费率差科目'),
  ('cManFixVerDifCode', '固定制造费用更新差异科目'),
  ('cManVarCode',       '标准变动制造费用科目'),
  ('cManVarQanDifCode', '变动制造费用效率差科目'),
  ('cManVarPrcDifCode', '变动制造费用费率差科目'),
  ('cManVarVerDifCode', '变动制造费用更新差异科目'),
  ('cOMCostCode',       '标准委外加工费科目'),
  ('cOMCostDifCode',    '委外加工费差异科目'),
  ('cOMCostVerDifCode', '委外加工费用更新差异科目');

-- The structured unit standard cost query's document card and its default templates.
INSERT INTO vouchers (CardNumber, cCardName, DEF_ID, DEF_ID_PRN) VALUES ('CA50', '单位标准成本结构查询', 1, 2);
INSERT INTO vouchertemplates (VT_ID, VT_Name, VT_CardNumber, VT_TemplateMode) VALUES
  (1, '单位标准成本结构查询显示模板', 'CA50', 0),
  (2, '单位标准成本结构查询打印模板', 'CA50', 1);
-- The card both templates lay out: the bill's head (the product's, or the line of a part without a
-- bill of its own) in four lines of three fields, its components in a grid below; captions in the
-- languages of the logins.
INSERT INTO vouchertemplateitems (VTI_ID, VT_ID, cSection, iRow, iCol, cFieldName, iWidth, cFormat) VALUES
  (1, 1, 'T', 1, 1, 'cInvCode', 1200, NULL),
  (2, 1, 'T', 1, 2, 'cInvName', 1500, NULL),
  (3, 1, 'T', 1, 3, 'cInvStd', 1200, NULL),
  (4, 1, 'T', 2, 1, 'CoVersion', 1200, NULL),
  (5, 1, 'T', 2, 2, 'CoVersionDesc', 1500, NULL),
  (6, 1, 'T', 2, 3, 'LLC', 1200, '0'),
  (7, 1, 'T', 3, 1, 'fInvStdCost', 1200, '#,##0.00##'),
  (8, 1, 'T', 3, 2, 'fLaborStdCost', 1500, '#,##0.00##'),
  (9, 1, 'T', 3, 3, 'fOmCost', 1200, '#,##0.00##'),
  (10, 1, 'T', 4, 1, 'fManuFixCost', 1200, '#,##0.00##'),
  (11, 1, 'T', 4, 2, 'fManuVarCost', 1500, '#,##0.00##'),
  (12, 1, 'T', 4, 3, 'BaseQty', 1200, '#,##0.00##'),
  (13, 1, 'B', NULL, 1, 'cInvCode', 1200, NULL),
  (14, 1, 'B', NULL, 2, 'cInvName', 1500, NULL),
  (15, 1, 'B', NULL, 3, 'cInvStd', 1500, NULL),
  (16, 1, 'B', NULL, 4, 'BaseQty', 1100, '#,##0.00##'),
  (17, 1, 'B', NULL, 5, 'fInvStdCost', 1300, '#,##0.00##');
INSERT INTO vouchertemplateitems (VTI_ID, VT_ID, cSection, iRow, iCol, cFieldName, iWidth, cFormat)
  SELECT VTI_ID + 17, 2, cSection, iRow, iCol, cFieldName, iWidth, cFormat FROM vouchertemplateitems WHERE VT_ID = 1;
INSERT INTO vouchertemplateitems_lang (VTI_ID, clocaleid, cCaption) VALUES
  (1, 'zh-CN', '存货编码'), (1, 'zh-TW', '存貨編碼'), (1, 'en-US', 'Item code'),
  (2, 'zh-CN', '存货名称'), (2, 'zh-TW', '存貨名稱'), (2, 'en-US', 'Item name'),
  (3, 'zh-CN', '规格型号'), (3, 'zh-TW', '規格型號'), (3, 'en-US', 'Model'),
  (4, 'zh-CN', '成本版本'), (4, 'zh-TW', '成本版本'), (4, 'en-US', 'Cost version'),
  (5, 'zh-CN', '版本说明'), (5, 'zh-TW', '版本說明'), (5, 'en-US', 'Description'),
  (6, 'zh-CN', '低阶码'), (6, 'zh-TW', '低階碼'), (6, 'en-US', 'Low-level code'),
  (7, 'zh-CN', '标准成本'), (7, 'zh-TW', '標準成本'), (7, 'en-US', 'Standard cost'),
  (8, 'zh-CN', '标准人工费用'), (8, 'zh-TW', '標準人工費用'), (8, 'en-US', 'Labour'),
  (9, 'zh-CN', '标准委外加工费'), (9, 'zh-TW', '標準委外加工費'), (9, 'en-US', 'Processing fee'),
  (10, 'zh-CN', '标准固定制造费用'), (10, 'zh-TW', '標準固定製造費用'), (10, 'en-US', 'Fixed overhead'),
  (11, 'zh-CN', '标准变动制造费用'), (11, 'zh-TW', '標準變動製造費用'), (11, 'en-US', 'Variable overhead'),
  (12, 'zh-CN', '基本用量'), (12, 'zh-TW', '基本用量'), (12, 'en-US', 'Quantity per'),
  (13, 'zh-CN', '子件编码'), (13, 'zh-TW', '子件編碼'), (13, 'en-US', 'Component code'),
  (14, 'zh-CN', '子件名称'), (14, 'zh-TW', '子件名稱'), (14, 'en-US', 'Component name'),
  (15, 'zh-CN', '规格型号'), (15, 'zh-TW', '規格型號'), (15, 'en-US', 'Model'),
  (16, 'zh-CN', '基本用量'), (16, 'zh-TW', '基本用量'), (16, 'en-US', 'Quantity per'),
  (17, 'zh-CN', '标准成本'), (17, 'zh-TW', '標準成本'), (17, 'en-US', 'Standard cost');
INSERT INTO vouchertemplateitems_lang (VTI_ID, clocaleid, cCaption)
  SELECT VTI_ID + 17, clocaleid, cCaption FROM vouchertemplateitems_lang WHERE VTI_ID <= 17;

-- The module's reports of the suite's report service; the options switch them to the new layout.
INSERT INTO rpt_glbdef_base (SystemID, Name, bNewRpt) VALUES
  ('ca', '辅助服务成本汇总表', 0),
  ('ca', '批次成本汇总表', 0),
  ('ca', '材料及外购半成品耗用统计表', 0),
  ('ca', '产品成本汇总表', 0),
  ('ca', '分阶完工成本汇总表', 0);

-- Business objects of the data rights: departments are under no rights control by default.
INSERT INTO aa_busobject (cBusObId, cBusObName, iAuthType, bAuthControl) VALUES ('department', '部门', 0, 0);
