-- Bills of materials (two levels), routings, the base cost version and its standard costs.

-- Parent item, bill id and the components with their quantity per parent.
CREATE TEMP TABLE demo_bom (bomid int, parent text, component text, qty real);
INSERT INTO demo_bom VALUES
  (1, 'F001', 'S001', 1), (1, 'F001', 'S002', 1), (1, 'F001', 'S003', 2), (1, 'F001', 'S004', 1),
  (1, 'F001', 'S005', 2), (1, 'F001', 'P001', 2), (1, 'F001', 'P002', 2), (1, 'F001', 'P003', 2),
  (1, 'F001', 'P004', 8), (1, 'F001', 'P005', 8), (1, 'F001', 'P006', 1), (1, 'F001', 'P007', 0.5),
  (1, 'F001', 'P008', 1),
  (2, 'F002', 'S001', 1), (2, 'F002', 'S002', 1), (2, 'F002', 'S003', 3), (2, 'F002', 'S004', 1),
  (2, 'F002', 'S005', 2), (2, 'F002', 'P001', 2), (2, 'F002', 'P002', 2), (2, 'F002', 'P003', 2),
  (2, 'F002', 'P004', 8), (2, 'F002', 'P005', 8), (2, 'F002', 'P006', 1), (2, 'F002', 'P007', 0.8),
  (2, 'F002', 'P008', 1),
  (3, 'F003', 'P001', 2), (3, 'F003', 'P003', 2), (3, 'F003', 'P008', 1),
  (4, 'S001', 'M001', 1.2),
  (5, 'S002', 'M001', 1.5),
  (6, 'S003', 'M001', 0.8),
  (7, 'S004', 'M003', 1),
  (8, 'S005', 'M002', 0.5), (8, 'S005', 'M004', 0.2);

INSERT INTO bom_bom (BomId, BomType, Version, VersionDesc, VersionEffDate, VersionEndDate, RelsDate, Status, CreateUser)
  SELECT DISTINCT bomid, 1, '1.0', '标准', '2025-01-01', '2099-12-31', '2025-01-01', 3, 'demo' FROM demo_bom;

INSERT INTO bom_parent (BomId, ParentId)
  SELECT DISTINCT d.bomid, p.PartId FROM demo_bom d JOIN bas_part p ON p.InvCode = d.parent;

INSERT INTO bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, EffBegDate, EffEndDate, BaseQtyN, BaseQtyD, CompScrap, WIPType, cWhCode)
  SELECT d.bomid, row_number() OVER (PARTITION BY d.bomid ORDER BY d.component) * 10, '0010', p.PartId,
         '2025-01-01', '2099-12-31', d.qty, 1, 0, 3,
         CASE WHEN d.component LIKE 'S%' THEN '02' ELSE '01' END
  FROM demo_bom d JOIN bas_part p ON p.InvCode = d.component;

-- Routings: work centre, resource and hours per unit of each made item.
CREATE TEMP TABLE demo_routing (routing int, item text, opseq text, descr text, wc int, res int, hours real);
INSERT INTO demo_routing VALUES
  (1, 'S001', '0010', '车削', 1, 1, 0.5),
  (2, 'S002', '0010', '车削', 1, 1, 0.6),
  (3, 'S003', '0010', '车削', 1, 1, 0.4), (3, 'S003', '0020', '铣齿', 2, 2, 0.3),
  (4, 'S005', '0010', '铣削', 2, 2, 0.2),
  (5, 'F001', '0010', '装配', 3, 3, 2.0),
  (6, 'F002', '0010', '装配', 3, 3, 2.5),
  (7, 'F003', '0010', '配套', 3, 3, 0.2);

INSERT INTO sfc_prouting (PRoutingId, RoutingType, Version, VersionDesc, VersionEffDate, VersionEndDate, Status)
  SELECT DISTINCT routing, 1, '1.0', '标准工艺', '2025-01-01', '2099-12-31', 3 FROM demo_routing;
INSERT INTO sfc_proutingpart (PRoutingId, PartId)
  SELECT DISTINCT r.routing, p.PartId FROM demo_routing r JOIN bas_part p ON p.InvCode = r.item;
INSERT INTO sfc_proutingdetail (PRoutingId, OpSeq, Description, WcId, ResId, RunTime, SetupTime)
  SELECT routing, opseq, descr, wc, res, hours, 0 FROM demo_routing;

-- The base cost version of January 2026 and the rates it was rolled up with: labour per hour
-- from the resources, overhead per hour (fixed, variable) per work centre.
INSERT INTO pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer, CoVersionLast)
VALUES ('202601', '202601001', '2026年1月基础版本', '2026-01-01', '1', NULL);

INSERT INTO pl_co_wclaborrate (COVersion, cDeptID, WcId, fRate) VALUES
  ('202601001', '05', 1, 60), ('202601001', '05', 2, 75), ('202601001', '06', 3, 40);
INSERT INTO pl_co_wcmanurate (COVersion, cDeptID, WcId, cAmoID, fRate) VALUES
  ('202601001', '05', 1, '01', 20), ('202601001', '05', 1, '02', 6), ('202601001', '05', 1, '03', 4),
  ('202601001', '05', 2, '01', 24), ('202601001', '05', 2, '02', 8), ('202601001', '05', 2, '03', 4),
  ('202601001', '06', 3, '01', 8),  ('202601001', '06', 3, '02', 4);

-- Own-level costs of each made item from its routing; the outsourced box carries a standard fee.
CREATE TEMP TABLE demo_own (item text PRIMARY KEY, labor real, fix real, var real, om real);
INSERT INTO demo_own
  SELECT r.item,
         sum(r.hours * l.fRate),
         sum(r.hours * (SELECT ifnull(sum(m.fRate), 0) FROM pl_co_wcmanurate m
                        JOIN CA_CostCD c ON c.cDeptID = m.cDeptID AND c.cAmoID = m.cAmoID
                        WHERE m.WcId = r.wc AND c.iAttribute = 1)),
         sum(r.hours * (SELECT ifnull(sum(m.fRate), 0) FROM pl_co_wcmanurate m
                        JOIN CA_CostCD c ON c.cDeptID = m.cDeptID AND c.cAmoID = m.cAmoID
                        WHERE m.WcId = r.wc AND c.iAttribute = 0)),
         0
  FROM demo_routing r JOIN pl_co_wclaborrate l ON l.WcId = r.wc
  GROUP BY r.item;
INSERT INTO demo_own VALUES ('S004', 0, 0, 0, 60);

-- Purchase prices ("BAS") and the version's unit standard costs, rolled up level by level:
-- bought items at their price, then the semi-finished parts, then the finished products.
INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fStdPrice)
  SELECT p.PartId, i.cInvCode, NULL, 'BAS', i.iInvRCost, i.iInvRCost, i.iInvRCost
  FROM inventory i JOIN bas_part p ON p.InvCode = i.cInvCode WHERE i.bPurchase = 1;

INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fStdPrice)
  SELECT PartId, cInvCode, NULL, '202601001', fInvStdCost, fMatStdCost, fStdPrice
  FROM pl_CO_InvStdPrice WHERE COVersion = 'BAS';

-- The outsourced box's standard processing fee per unit, which its roll-up lays on its own level.
INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fStdPrice, fStdOmNum)
  SELECT p.PartId, 'S004', NULL, 'BAS', 0, 0, 0, 60 FROM bas_part p WHERE p.InvCode = 'S004';

CREATE TEMP TABLE demo_level (lvl int, item text);
INSERT INTO demo_level VALUES (1, 'S001'), (1, 'S002'), (1, 'S003'), (1, 'S004'), (1, 'S005'),
                              (0, 'F001'), (0, 'F002'), (0, 'F003');

-- One statement per level: material from the components' versions, own level from demo_own.
INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost,
    fLaborStdCost, fLaborStdCostB, fManuFixCost, fManuFixCostB, fManuVarCost, fManuVarCostB,
    fManuCost, fManuCostB, fOmCost, fOmCostB)
  SELECT p.PartId, b.parent, b.bomid, '202601001',
         sum(b.qty * c.fInvStdCost) + o.labor + o.fix + o.var + o.om,
         sum(b.qty * c.fMatStdCost),
         sum(b.qty * c.fLaborStdCost) + o.labor, o.labor,
         sum(b.qty * c.fManuFixCost) + o.fix, o.fix,
         sum(b.qty * c.fManuVarCost) + o.var, o.var,
         sum(b.qty * c.fManuCost) + o.fix + o.var, o.fix + o.var,
         sum(b.qty * c.fOmCost) + o.om, o.om
  FROM demo_bom b
  JOIN demo_level l ON l.item = b.parent AND l.lvl = 1
  JOIN bas_part p ON p.InvCode = b.parent
  JOIN demo_own o ON o.item = b.parent
  JOIN pl_CO_InvStdPrice c ON c.cInvCode = b.component AND c.COVersion = '202601001'
  GROUP BY b.parent;

INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost,
    fLaborStdCost, fLaborStdCostB, fManuFixCost, fManuFixCostB, fManuVarCost, fManuVarCostB,
    fManuCost, fManuCostB, fOmCost, fOmCostB)
  SELECT p.PartId, b.parent, b.bomid, '202601001',
         sum(b.qty * c.fInvStdCost) + o.labor + o.fix + o.var + o.om,
         sum(b.qty * c.fMatStdCost),
         sum(b.qty * c.fLaborStdCost) + o.labor, o.labor,
         sum(b.qty * c.fManuFixCost) + o.fix, o.fix,
         sum(b.qty * c.fManuVarCost) + o.var, o.var,
         sum(b.qty * c.fManuCost) + o.fix + o.var, o.fix + o.var,
         sum(b.qty * c.fOmCost) + o.om, o.om
  FROM demo_bom b
  JOIN demo_level l ON l.item = b.parent AND l.lvl = 0
  JOIN bas_part p ON p.InvCode = b.parent
  JOIN demo_own o ON o.item = b.parent
  JOIN pl_CO_InvStdPrice c ON c.cInvCode = b.component AND c.COVersion = '202601001'
  GROUP BY b.parent;

UPDATE pl_CO_InvStdPrice SET fInvStdCost = round(fInvStdCost, 4) WHERE COVersion = '202601001';

-- The version's cost bill of materials.
INSERT INTO pl_CO_bom_bom (bomid, COVersion, COVersionDesc, Version, RelsDate)
  SELECT BomId, '202601001', '2026年1月基础版本', Version, RelsDate FROM bom_bom;

INSERT INTO pl_CO_Bom_Parent (ParentId, bomid, CoVersion, CoVersionDesc, fInvStdCost,
    fLaborStdCost, fLaborStdCostB, fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, fOmCost, fOmCostB, bAddFlag)
  SELECT s.PartId, s.bomid, s.COVersion, '2026年1月基础版本', s.fInvStdCost,
         s.fLaborStdCost, s.fLaborStdCostB, s.fManuVarCost, s.fManuVarCostB, s.fManuFixCost, s.fManuFixCostB,
         s.fOmCost, s.fOmCostB, 0
  FROM pl_CO_InvStdPrice s JOIN bas_part p ON p.PartId = s.PartId
  WHERE s.COVersion = '202601001' AND s.bomid IS NOT NULL;

INSERT INTO pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, ByproductFlag, fInvStdCost)
  SELECT o.BomId, o.OpComponentId, o.ComponentId, '202601001', o.BaseQtyN / o.BaseQtyD, 0,
         round(o.BaseQtyN / o.BaseQtyD * s.fInvStdCost, 4)
  FROM bom_opcomponent o
  JOIN pl_CO_InvStdPrice s ON s.PartId = o.ComponentId AND s.COVersion = '202601001';

-- Own-level standard cost of each expense item per bill: labour as item 0, the overheads by code.
INSERT INTO pl_CO_bom_AmoCosts (bomid, COVersion, cAmoID, fStdCostB, fStdCost)
  SELECT b.bomid, '202601001', '0', round(o.labor, 4), round(o.labor, 4)
  FROM (SELECT DISTINCT bomid, parent FROM demo_bom) b JOIN demo_own o ON o.item = b.parent
  WHERE o.labor > 0;
INSERT INTO pl_CO_bom_AmoCosts (bomid, COVersion, cAmoID, fStdCostB, fStdCost)
  SELECT b.bomid, '202601001', m.cAmoID, round(sum(r.hours * m.fRate), 4), round(sum(r.hours * m.fRate), 4)
  FROM (SELECT DISTINCT bomid, parent FROM demo_bom) b
  JOIN demo_routing r ON r.item = b.parent
  JOIN pl_co_wcmanurate m ON m.WcId = r.wc
  GROUP BY b.bomid, m.cAmoID;

-- The start-period roll-up wrote the base version into the item master.
UPDATE inventory SET iInvRCost = (SELECT s.fInvStdCost FROM pl_CO_InvStdPrice s
                                  WHERE s.cInvCode = inventory.cInvCode AND s.COVersion = '202601001')
  WHERE bSelf = 1 OR bProxyForeign = 1;
UPDATE inventory_sub SET
  fCurLLaborCost   = (SELECT fLaborStdCostB FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fCurLVarManuCost = (SELECT fManuVarCostB  FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fCurLFixManuCost = (SELECT fManuFixCostB  FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fCurLOMCost      = (SELECT fOmCostB       FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fNextLLaborCost   = (SELECT fLaborStdCost - fLaborStdCostB FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fNextLVarManuCost = (SELECT fManuVarCost - fManuVarCostB   FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fNextLFixManuCost = (SELECT fManuFixCost - fManuFixCostB   FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001'),
  fNextLOMCost      = (SELECT fOmCost - fOmCostB             FROM pl_CO_InvStdPrice s WHERE s.cInvCode = cInvSubCode AND s.COVersion = '202601001')
  WHERE cInvSubCode IN (SELECT cInvCode FROM inventory WHERE bSelf = 1 OR bProxyForeign = 1);

-- Resource cost rates of the expense items.
INSERT INTO pl_CO_AmoResRate (cAmoID, ResId, fResCostRate) VALUES
  ('01', 1, 20), ('02', 1, 6), ('03', 1, 4),
  ('01', 2, 24), ('02', 2, 8), ('03', 2, 4),
  ('01', 3, 8),  ('02', 3, 4);

-- A second version of the same month, rolled up after a rise of the price of round steel from
-- 6.5 to 7.0: the items using it cost more by their exploded steel quantity. It is not the base
-- version; changing the base version to it gives update variances.
INSERT INTO pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer, CoVersionLast)
VALUES ('202601', '202601002', '2026年1月圆钢调价版本', '2026-01-20', '0', NULL);

CREATE TEMP TABLE demo_steel (item text PRIMARY KEY, qty real);
INSERT INTO demo_steel VALUES ('M001', 1), ('S001', 1.2), ('S002', 1.5), ('S003', 0.8),
                              ('F001', 4.3), ('F002', 5.1);

INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost,
    fLaborStdCost, fLaborStdCostB, fManuFixCost, fManuFixCostB, fManuVarCost, fManuVarCostB,
    fManuCost, fManuCostB, fOmCost, fOmCostB, fStdPrice)
  SELECT s.PartId, s.cInvCode, s.bomid, '202601002',
         round(s.fInvStdCost + ifnull(d.qty, 0) * 0.5, 4), round(s.fMatStdCost + ifnull(d.qty, 0) * 0.5, 4),
         s.fLaborStdCost, s.fLaborStdCostB, s.fManuFixCost, s.fManuFixCostB, s.fManuVarCost, s.fManuVarCostB,
         s.fManuCost, s.fManuCostB, s.fOmCost, s.fOmCostB,
         CASE WHEN s.cInvCode = 'M001' THEN 7.0 ELSE s.fStdPrice END
  FROM pl_CO_InvStdPrice s LEFT JOIN demo_steel d ON d.item = s.cInvCode
  WHERE s.COVersion = '202601001';

INSERT INTO pl_CO_bom_bom (bomid, COVersion, COVersionDesc, Version, RelsDate)
  SELECT bomid, '202601002', '2026年1月圆钢调价版本', Version, RelsDate FROM pl_CO_bom_bom WHERE COVersion = '202601001';

INSERT INTO pl_CO_Bom_Parent (ParentId, bomid, CoVersion, CoVersionDesc, fInvStdCost,
    fLaborStdCost, fLaborStdCostB, fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, fOmCost, fOmCostB, bAddFlag)
  SELECT s.PartId, s.bomid, s.COVersion, '2026年1月圆钢调价版本', s.fInvStdCost,
         s.fLaborStdCost, s.fLaborStdCostB, s.fManuVarCost, s.fManuVarCostB, s.fManuFixCost, s.fManuFixCostB,
         s.fOmCost, s.fOmCostB, 0
  FROM pl_CO_InvStdPrice s WHERE s.COVersion = '202601002' AND s.bomid IS NOT NULL;

INSERT INTO pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, ByproductFlag, fInvStdCost)
  SELECT o.bomid, o.OpComponentId, o.ComponentId, '202601002', o.BaseQty, 0, round(o.BaseQty * s.fInvStdCost, 4)
  FROM pl_CO_bom_opcomponent o
  JOIN pl_CO_InvStdPrice s ON s.PartId = o.ComponentId AND s.COVersion = '202601002'
  WHERE o.COVersion = '202601001';

INSERT INTO pl_CO_bom_AmoCosts (bomid, COVersion, cAmoID, fStdCostB, fStdCost)
  SELECT bomid, '202601002', cAmoID, fStdCostB, fStdCost FROM pl_CO_bom_AmoCosts WHERE COVersion = '202601001';

DROP TABLE demo_steel;
DROP TABLE demo_level;
DROP TABLE demo_own;
