-- Indexes of the lookups that the check procedures make once per item, part or cost object, so
-- that a month of a company of thousands of items and cost objects is checked in seconds.
CREATE INDEX bas_part_item ON bas_part (InvCode);
CREATE INDEX bom_parent_part ON bom_parent (ParentId);
CREATE INDEX bom_opcomponent_bom ON bom_opcomponent (BomId);
CREATE INDEX sfc_proutingpart_part ON sfc_proutingpart (PartId);
CREATE INDEX rdrecords_order_line ON rdrecords (cmocode, imoseq);
CREATE INDEX rdrecords_outsourcing_line ON rdrecords (iOMoDID);
CREATE INDEX rdrecords_document ON rdrecords (ID);
CREATE INDEX pl_CO_InvStdPrice_version ON pl_CO_InvStdPrice (COVersion, cInvCode);
CREATE INDEX pl_CO_bom_bom_version ON pl_CO_bom_bom (COVersion, bomid);
CREATE INDEX ca_batchmap_period ON ca_batchmap (iPeriod, iRealCOID);
CREATE INDEX pl_CO_CcCostRate_period ON pl_CO_CcCostRate (iPeriod, cDeptId, cAmoId);
