# The account settings: the expense items of a cost centre with their accounts, the save's update
# and insert, the outsourcing fee item, the inventory-class rows of a tab, the field sizes, a row by
# its key and its deletion.
SELECT  
     ISNULL(CASE CA_CostCD.cAmoID WHEN '' THEN '0' ELSE CA_CostCD.cAmoID END, '0') AS cAmoID,  
     ISNULL(CA_CostCD.cAmoName, '') AS cAmoName,  
     ISNULL(CCCode.cCode, '') AS cCode,  
     ISNULL(code.ccode_name, '') AS ccode_name  
FROM  CA_CostCD LEFT OUTER JOIN pl_CO_CA_CostCDCode CCCode ON  
     CA_CostCD.cDeptID = CCCode.cDeptID AND 
     ISNULL(CASE CA_CostCD.cAmoID WHEN '' THEN '0' ELSE CA_CostCD.cAmoID END, '0') = CCCode.cAmoID LEFT OUTER JOIN code ON  
     CCCode.cCode = code.ccode LEFT OUTER JOIN caq_costcenter ON 
     caq_costcenter.cDeptId = CA_CostCD.cDeptId 
WHERE 
     (caq_costcenter.cDeptId = '05') 
====
UPDATE pl_CO_CA_CostCDCode 
SET 
     cCode = '510101' 
WHERE 
     (cDeptId = '05') AND 
     (cAmoID ='01') 
====
INSERT INTO pl_CO_CA_CostCDCode (
     cDeptID, cAmoID, cAmoName, cCode) 
VALUES (
     'WC0501', 
     '0', 
     '直''接人工', 
     '') 
====
insert into CA_CostCD(cDeptId,cAmoId,cAmotype,cAmoName) select cDeptId=cCode,cAmoId=-1,cAmotype=N'',cAmoName=N'委外加工费' from ca_costcenter t1 left join CA_CostCD t2 on t1.cCode=t2.cDeptId and t2.cAmoId=-1 Where t2.cDeptID Is Null 
====
Select pl_CO_InvCCode.*,IC.cInvCName From pl_CO_InvCCode INNER JOIN InventoryClass IC ON pl_CO_InvCCode.cInvCCode=IC.cInvCCode Where 2>1  And cType='4' Order By pl_CO_InvCCode.cInvCCode
====
Select * From pl_CO_InvCCode Where 1=2
====
Select * From pl_CO_InvCCode Where AutoID=1
====
Delete From pl_CO_InvCCode Where AutoID=1
