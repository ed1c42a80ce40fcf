-- Views of the module. Some are redefined at run time (the cost-object views follow the options,
-- caq_InvRate follows the assist-unit option); these are their plain forms.

-- Cost centres: the departments and the work centres set up in ca_depdf, named by the department
-- or the work centre. bIsBaseDep = cProperty (1 = base). One table with lookups, not a join, so
-- that a query joining it on cDeptID reaches ca_depdf by its key instead of materialising the view.
CREATE VIEW caq_costcenter AS
  SELECT d.cDeptID AS cDeptID,
         CASE WHEN d.bIsWCid = 1
              THEN (SELECT w.Description FROM sfc_workcenter w WHERE w.WcCode = d.cDeptID)
              ELSE (SELECT p.cDepName FROM department p WHERE p.cDepCode = d.cDeptID) END AS cDepName,
         d.cProperty AS cProperty, ifnull(d.bIsWCid, 0) AS bIsWCid, d.cProperty AS bIsBaseDep
  FROM ca_depdf d
  WHERE (ifnull(d.bIsWCid, 0) = 0 AND EXISTS (SELECT 1 FROM department p WHERE p.cDepCode = d.cDeptID))
     OR (d.bIsWCid = 1 AND EXISTS (SELECT 1 FROM sfc_workcenter w WHERE w.WcCode = d.cDeptID));

-- The cost objects of the account, each with its cost centre.
CREATE VIEW caq_cobase AS
  SELECT iRealCOID, iBaseCOID, cDeptID FROM ca_coreal;

-- Production cost objects with their department, item and free items: live, disabled, all.
CREATE VIEW caq_coreal_all AS
  SELECT c.iRealCOID AS iRealCOID, c.iBaseCOID AS iBaseCOID, c.cDeptID AS cDeptID,
         p.cDepName AS cDepName, c.IdentCode AS IdentCode, c.cMOCode AS cMOCode,
         c.iMOSubSN AS iMOSubSN, c.iMORouteSN AS iMORouteSN, c.iPartID AS iPartID,
         c.Modid AS Modid, c.bomid AS bomid, c.Version AS Version, b.InvCode AS InvCode,
         i.cInvName AS cInvName, i.cInvStd AS cInvStd, c.docstatus AS docstatus,
         c.producttype AS producttype, c.disableflag AS disableflag, c.ompflag AS ompflag,
         b.Free1 AS Free1, b.Free2 AS Free2, b.Free3 AS Free3, b.Free4 AS Free4, b.Free5 AS Free5,
         b.Free6 AS Free6, b.Free7 AS Free7, b.Free8 AS Free8, b.Free9 AS Free9, b.Free10 AS Free10
  FROM ca_coreal c
  LEFT JOIN bas_part b ON b.PartId = c.iPartID
  LEFT JOIN inventory i ON i.cInvCode = b.InvCode
  LEFT JOIN department p ON p.cDepCode = c.cDeptID;

CREATE VIEW caq_coreal AS
  SELECT * FROM caq_coreal_all WHERE ifnull(disableflag, 0) = 0;

CREATE VIEW caq_coreal_disable AS
  SELECT * FROM caq_coreal_all WHERE disableflag = 1;

CREATE VIEW CaQ_tempCO AS SELECT * FROM caq_coreal;
CREATE VIEW CaQ_tempCO_disable AS SELECT * FROM caq_coreal_disable;
CREATE VIEW CaQ_tempCO_all AS SELECT * FROM caq_coreal_all;

-- Conversion rate of each item to its costing unit.
CREATE VIEW caq_InvRate AS
  SELECT DISTINCT cInvCode AS cinvcode, 1 AS iRate, 0 AS bEditable FROM inventory;

-- Outsourced cost objects of the current costing period, shaped as the production ones.
CREATE VIEW pl_CO_OMCOReal_Cur_v AS
  SELECT o.iRealCOID AS iRealCOID, o.iPeriod AS iperiod, o.cDeptID AS cDeptID,
         p.cDepName AS cDepName, o.cOmCode || '-' || o.iOmSubSN AS IdentCode,
         o.cOmCode AS cMOCode, o.iOmSubSN AS iMOSubSN, 0 AS iMORouteSN,
         o.cInvCode AS InvCode, i.cInvName AS cInvName, i.cInvStd AS cInvStd,
         o.cBOMVer AS Version,
         NULL AS Free1, NULL AS Free2, NULL AS Free3, NULL AS Free4, NULL AS Free5,
         NULL AS Free6, NULL AS Free7, NULL AS Free8, NULL AS Free9, NULL AS Free10
  FROM pl_CO_OMCOReal o
  LEFT JOIN inventory i ON i.cInvCode = o.cInvCode
  LEFT JOIN department p ON p.cDepCode = o.cDeptID
  WHERE o.iPeriod = (SELECT ifnull(max(iperiod), 0) + 1 FROM gl_mend WHERE bflag_ca = 1);

-- The batch map of the current costing period.
CREATE VIEW ca_batchmap_cur AS
  SELECT b.iRealCOID AS iRealCOID, b.iPeriod AS iPeriod, b.InvCode AS InvCode,
         b.Version AS Version, b.cDeptID AS cDeptID, b.cDepName AS cDepName,
         b.cMOCode AS cmocode, b.iMOSubSN AS iMOsubSn, b.iMORouteSN AS iMORouteSN,
         b.cInvName AS cInvName, b.cInvStd AS cInvStd, b.cbatch AS cbatch
  FROM ca_batchmap b
  WHERE b.iPeriod = (SELECT ifnull(max(iperiod), 0) + 1 FROM gl_mend WHERE bflag_ca = 1);

-- Expense items with the empty id for "none": each distinct item once, as the first row that holds
-- it (a filter rather than DISTINCT, so that a join on cAmoID reaches CA_CostCD by its index).
CREATE VIEW v_co_ca_costcD AS
  SELECT c.cAmoID AS cAmoID, c.cAmoName AS cAmoName, c.cAmoType AS cAmoType, c.iAttribute AS iAttribute
  FROM CA_CostCD c
  WHERE NOT EXISTS (SELECT 1 FROM CA_CostCD e
                    WHERE e.cAmoID IS c.cAmoID AND e.rowid < c.rowid AND e.cAmoName IS c.cAmoName
                      AND e.cAmoType IS c.cAmoType AND e.iAttribute IS c.iAttribute);

-- The cost bill of materials of every version: heads by parent part, bodies by bill, and the
-- line of a part in its parent's bill.
CREATE VIEW v_CO_CoBomHead AS
  SELECT p.ParentId AS PartId, p.CoVersion AS CoVersion, p.CoVersionDesc AS CoVersionDesc,
         p.bomid AS bomid, b.InvCode AS cInvCode, i.cInvName AS cInvName, i.cInvStd AS cInvStd,
         b.LLC AS LLC, p.fInvStdCost AS fInvStdCost, p.fLaborStdCost AS fLaborStdCost,
         p.fManuFixCost AS fManuFixCost, p.fManuVarCost AS fManuVarCost, p.fOmCost AS fOmCost
  FROM pl_CO_Bom_Parent p
  LEFT JOIN bas_part b ON b.PartId = p.ParentId
  LEFT JOIN inventory i ON i.cInvCode = b.InvCode;

CREATE VIEW v_CO_CoBomBody AS
  SELECT c.bomid AS bomid, c.COVersion AS CoVersion, c.ComponentId AS PartId,
         b.InvCode AS cInvCode, i.cInvName AS cInvName, i.cInvStd AS cInvStd,
         c.BaseQty AS BaseQty, c.ByproductFlag AS ByproductFlag, c.fInvStdCost AS fInvStdCost
  FROM pl_CO_bom_opcomponent c
  LEFT JOIN bas_part b ON b.PartId = c.ComponentId
  LEFT JOIN inventory i ON i.cInvCode = b.InvCode;

CREATE VIEW v_CO_Component AS
  SELECT c.ComponentId AS PartId, c.COVersion AS CoVersion, c.bomid AS bomid,
         b.InvCode AS cInvCode, i.cInvName AS cInvName, i.cInvStd AS cInvStd,
         c.BaseQty AS BaseQty, c.fInvStdCost AS fInvStdCost
  FROM pl_CO_bom_opcomponent c
  LEFT JOIN bas_part b ON b.PartId = c.ComponentId
  LEFT JOIN inventory i ON i.cInvCode = b.InvCode;

-- The suite's item view.
CREATE VIEW v_bas_inventory AS
  SELECT i.cInvCode AS InvCode, i.cInvName AS InvName, i.cInvStd AS InvStd,
         u.cComUnitName AS ComUnitName, i.iInvRCost AS InvRCost, i.cInvCCode AS InvCCode,
         i.cInvAddCode AS InvAddCode
  FROM inventory i LEFT JOIN ComputationUnit u ON u.cComunitCode = i.cComUnitCode;

-- Payroll categories (wage grades) for the labour mapping.
CREATE VIEW CAQ_MpTypes AS
  SELECT iPsnGrd_id, cPsnGrd FROM WA_grade;
