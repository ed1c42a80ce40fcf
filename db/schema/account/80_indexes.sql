-- Indexes of the lookups that the check procedures make once per item, part or cost object, so
-- that a month of a company of thousands of items and cost objects is checked in seconds.
CREATE INDEX bas_part_item ON bas_part (InvCode);
CREATE INDEX bom_parent_part ON bom_parent (ParentId);
CREATE INDEX bom_opcomponent_bom ON bom_opcomponent (BomId);
CREATE INDEX sfc_proutingpart_part ON sfc_proutingpart (PartId);
-- An order line's receipts and issues are summed per cost object: the document and quantity ride
-- in the index, so that the sum reads no line of the table (at a million lines, half the time).
CREATE INDEX rdrecords_order_line ON rdrecords (cmocode, imoseq, ID, iQuantity);
CREATE INDEX rdrecords_outsourcing_line ON rdrecords (iOMoDID, ID, iQuantity);
-- A document's lines carry in the index what the month's queries read of them (item, quantity,
-- amount, outsourcing order line): the period's documents are spread over the whole year's lines,
-- and a read of each line from the table costs more, the larger the table.
CREATE INDEX rdrecords_document ON rdrecords (ID, cInvCode, iQuantity, iPrice, iOMoDID);
CREATE INDEX pl_CO_InvStdPrice_version ON pl_CO_InvStdPrice (COVersion, cInvCode);
CREATE INDEX pl_CO_bom_bom_version ON pl_CO_bom_bom (COVersion, bomid);
CREATE INDEX ca_batchmap_period ON ca_batchmap (iPeriod, iRealCOID);
CREATE INDEX pl_CO_CcCostRate_period ON pl_CO_CcCostRate (iPeriod, cDeptId, cAmoId);
CREATE INDEX sfc_proutingdetail_routing ON sfc_proutingdetail (PRoutingId);
CREATE INDEX sfc_morouting_line ON sfc_morouting (MoDId);
CREATE INDEX sfc_moroutingdetail_routing ON sfc_moroutingdetail (MoRoutingId);

-- Keys the module's own queries join and filter on: document headers by code, lines by item, bills
-- and cost results by version and period. Without them a lookup reads the whole table, and SQLite
-- builds a throw-away index for every join at every run.
CREATE INDEX rdrecord_code ON rdrecord (cCode);
-- The headers of a period by type and date carry receipt or issue and business type, so that a
-- query for one business (the issues to the outsourcing orders) keeps only its own documents of the
-- period without reading every header of the period from the table.
CREATE INDEX rdrecord_type_date ON rdrecord (cVouchType, dDate, bRdFlag, cBusType);
-- The calculation compares a receipt's day as date(dDate) and its month as the month number of
-- dDate: the receipt headers by those expressions, so that it reads the receipts up to a day, or
-- those of a month, instead of every header or each cost object's lines of every date. The date
-- and the flag ride along, so that the headers are not read from the table. Only receipts: a query that does
-- not keep to them (the checks of documents of both kinds) keeps its plan.
CREATE INDEX rdrecord_receipt_day ON rdrecord (date(dDate), cVouchType, dDate, bRdFlag) WHERE bRdFlag = 1;
CREATE INDEX rdrecord_receipt_month ON rdrecord (CAST(strftime('%m', dDate) AS integer), cWhCode, cRdCode, dDate,
  bRdFlag) WHERE bRdFlag = 1;
CREATE INDEX rdrecords_item ON rdrecords (cInvCode);
CREATE INDEX mom_orderdetail_order ON mom_orderdetail (MoId);
CREATE INDEX mom_orderdetail_item ON mom_orderdetail (InvCode);
CREATE INDEX OM_MODetails_order ON OM_MODetails (MOID);
CREATE INDEX SaleBillVouchs_header ON SaleBillVouchs (SBVID);
CREATE INDEX CostJustVouchs_header ON CostJustVouchs (ID);
CREATE INDEX IA_Subsidiary_item ON IA_Subsidiary (cInvCode, iMonth);
CREATE INDEX IA_Summary_item ON IA_Summary (cInvCode, iMonth);
CREATE INDEX sfc_workcenter_code ON sfc_workcenter (WcCode);
CREATE INDEX bom_opcomponent_part ON bom_opcomponent (ComponentId);
CREATE INDEX pl_CO_Bom_Parent_key ON pl_CO_Bom_Parent (ParentId, CoVersion, bomid);
CREATE INDEX pl_CO_Bom_Parent_bom ON pl_CO_Bom_Parent (bomid, CoVersion);
CREATE INDEX pl_CO_bom_opcomponent_bom ON pl_CO_bom_opcomponent (bomid, COVersion);
CREATE INDEX pl_CO_bom_opcomponent_part ON pl_CO_bom_opcomponent (ComponentId, COVersion);
CREATE INDEX pl_CO_bom_AmoCosts_bom ON pl_CO_bom_AmoCosts (bomid, COVersion);
CREATE INDEX pl_CO_InvStdPrice_part ON pl_CO_InvStdPrice (PartId, COVersion);
CREATE INDEX ca_costbom_inv_item ON ca_costbom_inv (cInvCode);
CREATE INDEX pl_CO_CalResult_key ON pl_CO_CalResult (iPeriod, iRealCOID, Vouchtype);
CREATE INDEX pl_CO_CalResults_result ON pl_CO_CalResults (ID);
CREATE INDEX pl_CO_CalResults_period ON pl_CO_CalResults (iPeriod, cInvCode);
CREATE INDEX pl_CO_CalResultCost_result ON pl_CO_CalResultCost (ID);
CREATE INDEX CA_CostCD_item ON CA_CostCD (cAmoID);
CREATE INDEX pl_co_ErrDetails_code ON pl_co_ErrDetails (iErrorCode);
CREATE INDEX pl_CO_CoVerStDif_item ON pl_CO_CoVerStDif (cInvCode);

-- The work in process by period, cost object and batch: the table's rows are found one by one as
-- they are typed and imported.
CREATE INDEX ca_enmop_key ON ca_enmop (iperiod, cPPID, cBatch);
CREATE INDEX CA_enmom_key ON CA_enmom (iperiod, cPPID, cBatch);

-- The outsourced cost object of an outsourcing order line: without it the period's issues to the
-- outsourcing orders read the month's documents once per cost object.
CREATE INDEX pl_CO_OMCOReal_line ON pl_CO_OMCOReal (MODetailsID, iPeriod);

-- The calculation writes each production object's and batch's finished quantity into its cost
-- rows and its order: both found by object and batch.
CREATE INDEX CA_AmoCt_object ON CA_AmoCt (cppid, cbatch, iperiod);
CREATE INDEX ca_pronb_object ON ca_pronb (cPPid, cbatch);

-- A resource's rates of the overhead items: the roll-up's own level reads them for every step of
-- every routing.
CREATE INDEX pl_CO_AmoResRate_resource ON pl_CO_AmoResRate (ResId, cAmoID);

-- A centre's rounding rest goes onto its largest share of an expense item, once for each centre
-- and item that has one: their shares found by the centre and the item as a number, as the rest's
-- procedure compares them, instead of reading every object's shares once for each.
CREATE INDEX pl_co_temp_feerealcost_centre ON pl_co_temp_feerealcost (cDeptID, CAST(cAmoID AS integer));

-- The variance allocation by level sums the work rows of one item at a time: the completed cost
-- objects of a level, the material the objects used, the period's other issues and its sales.
-- Without these each item reads the whole work table.
CREATE INDEX pl_co_temp_maincoreal_level ON pl_co_temp_maincoreal (iLevel, cInvCode);
CREATE INDEX pl_co_temp_usemat_item ON pl_co_temp_usemat (cInvCode);
CREATE INDEX pl_co_temp_issuedif_item ON pl_co_temp_issuedif (iPeriod, cInvCode);
CREATE INDEX pl_co_temp_sacost_item ON pl_co_temp_sacost (iPeriod, cInvCode);
-- The bill's levels are reached one after the other: the items of a level are found by it.
CREATE INDEX ca_costbom_inv_level ON ca_costbom_inv (iLevel, cInvCode);
