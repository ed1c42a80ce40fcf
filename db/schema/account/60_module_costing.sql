-- The module's costing tables: versions and the version-keyed standard costs, cost objects,
-- calculation results and work tables, check findings, pending voucher lines, work in process.

-- Unit standard cost versions; DefaultVer '1' marks the one base accounting version.
CREATE TABLE pl_CO_CoVersion (
  AutoId        INTEGER PRIMARY KEY AUTOINCREMENT,
  CoMonth       nvarchar(6)   COLLATE SQLSRV NOT NULL,
  CoVersion     nvarchar(20)  COLLATE SQLSRV NOT NULL UNIQUE,
  CoVersionDesc nvarchar(100) COLLATE SQLSRV,
  CoVersionDate datetime,
  DefaultVer    nvarchar(1)   COLLATE SQLSRV NOT NULL DEFAULT '0' CHECK (DefaultVer IN ('0', '1')),
  CoVersionLast nvarchar(20)  COLLATE SQLSRV
);
CREATE UNIQUE INDEX pl_CO_CoVersion_base ON pl_CO_CoVersion (DefaultVer) WHERE DefaultVer = '1';

-- Version-keyed bill of materials of the roll-up ("BAS" and "########" are pseudo-versions).
-- These tables carry only the columns the module names: statements join them to bas_part,
-- inventory and CA_CostCD with unqualified names, so a column of the same name here would make
-- those names ambiguous.
CREATE TABLE pl_CO_bom_bom (
  AutoId        INTEGER PRIMARY KEY AUTOINCREMENT,
  bomid         int NOT NULL,
  COVersion     nvarchar(20)  COLLATE SQLSRV NOT NULL,
  COVersionDesc nvarchar(100) COLLATE SQLSRV,
  Version       nvarchar(10)  COLLATE SQLSRV,
  RelsDate      datetime
);

CREATE TABLE pl_CO_Bom_Parent (
  AutoId         INTEGER PRIMARY KEY AUTOINCREMENT,
  ParentId       int NOT NULL,
  bomid          int,
  CoVersion      nvarchar(20)  COLLATE SQLSRV NOT NULL,
  CoVersionDesc  nvarchar(100) COLLATE SQLSRV,
  fInvStdCost    float DEFAULT 0,
  fLaborStdCost  float DEFAULT 0,
  fLaborStdCostB float DEFAULT 0,
  fManuVarCost   float DEFAULT 0,
  fManuVarCostB  float DEFAULT 0,
  fManuFixCost   float DEFAULT 0,
  fManuFixCostB  float DEFAULT 0,
  fOmCost        float DEFAULT 0,
  fOmCostB       float DEFAULT 0,
  bAddFlag       bit DEFAULT 0
);

CREATE TABLE pl_CO_bom_opcomponent (
  AutoId        INTEGER PRIMARY KEY AUTOINCREMENT,
  bomid         int NOT NULL,
  OpComponentId int,
  ComponentId   int NOT NULL,
  COVersion     nvarchar(20) COLLATE SQLSRV NOT NULL,
  BaseQty       float,
  ByproductFlag bit DEFAULT 0,
  fInvStdCost   float DEFAULT 0
);

-- Standard costs of the expense items laid on a bill of materials.
CREATE TABLE pl_CO_bom_AmoCosts (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  bomid     int NOT NULL,
  COVersion nvarchar(20) COLLATE SQLSRV NOT NULL,
  cAmoID    nvarchar(20) COLLATE SQLSRV,
  fStdCostB float DEFAULT 0,
  fStdCost  float
);

-- Unit standard cost of each item by version, split into cost items ("B" = own level).
CREATE TABLE pl_CO_InvStdPrice (
  AutoId         INTEGER PRIMARY KEY AUTOINCREMENT,
  PartId         int,
  cInvCode       nvarchar(20) COLLATE SQLSRV,
  bomid          int,
  COVersion      nvarchar(20) COLLATE SQLSRV NOT NULL,
  fInvStdCost    float DEFAULT 0,
  fMatStdCost    float DEFAULT 0,
  fLaborStdCost  float DEFAULT 0,
  fLaborStdCostB float DEFAULT 0,
  fManuVarCost   float DEFAULT 0,
  fManuVarCostB  float DEFAULT 0,
  fManuFixCost   float DEFAULT 0,
  fManuFixCostB  float DEFAULT 0,
  fOmCost        float DEFAULT 0,
  fOmCostB       float DEFAULT 0,
  fManuCost      float DEFAULT 0,
  fManuCostB     float DEFAULT 0,
  fStdPrice      float DEFAULT 0,
  fStdLaborCost  float DEFAULT 0,
  fStdFinCost    float DEFAULT 0,
  fStdOmNum      float DEFAULT 0
);

-- Labour and overhead rates of the work centres by version.
CREATE TABLE pl_co_wclaborrate (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  COVersion nvarchar(20) COLLATE SQLSRV,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  WcId      int,
  fRate     float DEFAULT 0
);

CREATE TABLE pl_co_wcmanurate (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  COVersion nvarchar(20) COLLATE SQLSRV,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  WcId      int,
  cAmoID    nvarchar(20) COLLATE SQLSRV,
  fRate     float DEFAULT 0
);

-- Update variances of a change of base version by item and kind (1 material .. 5 processing).
CREATE TABLE pl_CO_CoVerStDif (
  AutoId     INTEGER PRIMARY KEY AUTOINCREMENT,
  OldVersion nvarchar(20) COLLATE SQLSRV,
  NewVersion nvarchar(20) COLLATE SQLSRV,
  dDate      datetime,
  cChgMan    nvarchar(20) COLLATE SQLSRV,
  cType      nvarchar(1)  COLLATE SQLSRV,
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  fInvQuan   float DEFAULT 0,
  fOldPrice  float DEFAULT 0,
  fNewPrice  float DEFAULT 0,
  fStDif     money DEFAULT 0
);

-- Roll-up work tables.
CREATE TABLE pl_co_temp_ParentToCal (
  ParentId int,
  bomid    int,
  cInvCode nvarchar(20) COLLATE SQLSRV,
  llc      int
);

CREATE TABLE pl_co_temp_bom_parent (
  BomID int
);

CREATE TABLE pl_co_temp_bom_parent_llc (
  LLC   int,
  BomID int
);

CREATE TABLE pl_co_temp_ParentInfo_LLC (
  ParentId int,
  cInvCode nvarchar(20) COLLATE SQLSRV,
  llc      int
);

CREATE TABLE pl_co_temp_CheckLFResult (
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  bomid      int,
  bLabor     bit, bManu bit, bManuFix bit, bManuVar bit, bOmCost bit,
  bLaborB    bit, bManuFixB bit, bManuVarB bit, bOmCostB bit
);

-- Cost objects of production: one per production order line (and routing step).
CREATE TABLE ca_coreal (
  iRealCOID  INTEGER PRIMARY KEY AUTOINCREMENT,
  iBaseCOID  int,
  cDeptID    nvarchar(12) COLLATE SQLSRV,
  IdentCode  nvarchar(40) COLLATE SQLSRV,
  cMOCode    nvarchar(30) COLLATE SQLSRV,
  iMOSubSN   int,
  iMORouteSN int DEFAULT 0,
  iPartID    int,
  Modid      int,
  bomid      int,
  Version    nvarchar(10) COLLATE SQLSRV,
  docstatus  int DEFAULT 0,
  producttype int DEFAULT 0,
  disableflag bit DEFAULT 0,
  ompflag    bit DEFAULT 0,
  dCreateDate datetime
);

-- Cost object maps of the other costing modes; the options save drops their unique keys, so the
-- keys are named indexes that a catalogue query can find.
CREATE TABLE ca_coreal2 (
  iRealCOID int,
  cMOCode   nvarchar(30) COLLATE SQLSRV,
  iMOSubSN  int
);
CREATE UNIQUE INDEX IX_Ca_COReal2 ON ca_coreal2 (iRealCOID);

CREATE TABLE ca_coreal3 (
  iRealCOID int,
  cMOCode   nvarchar(30) COLLATE SQLSRV,
  iMOSubSN  int,
  iMORouteSN int
);
CREATE UNIQUE INDEX IX_Ca_COReal3 ON ca_coreal3 (iRealCOID);

-- Cost objects of a period in process (the batch map) and its backup at month end.
CREATE TABLE ca_batchmap (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod   int NOT NULL,
  iRealCOID int NOT NULL,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  cDepName  nvarchar(60) COLLATE SQLSRV,
  cMOCode   nvarchar(30) COLLATE SQLSRV,
  iMOSubSN  int,
  iMORouteSN int DEFAULT 0,
  InvCode   nvarchar(20) COLLATE SQLSRV,
  cInvName  nvarchar(60) COLLATE SQLSRV,
  cInvStd   nvarchar(60) COLLATE SQLSRV,
  Version   nvarchar(10) COLLATE SQLSRV,
  cbatch    nvarchar(40) COLLATE SQLSRV,
  docstatus int DEFAULT 0
);

CREATE TABLE ca_batchmap_bak (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod   int NOT NULL,
  iRealCOID int NOT NULL,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  cMOCode   nvarchar(30) COLLATE SQLSRV,
  iMOSubSN  int,
  iMORouteSN int DEFAULT 0,
  InvCode   nvarchar(20) COLLATE SQLSRV
);

-- Cost objects of the calculation run (filled by the options switch of ca_tempco's views).
CREATE TABLE Ca_tempCO (
  cMOCode    nvarchar(30) COLLATE SQLSRV,
  iMOSubSN   int,
  iMORouteSN int DEFAULT 0,
  iPartID    int,
  cDeptID    nvarchar(12) COLLATE SQLSRV,
  ompflag    bit DEFAULT 0
);

-- Outsourced cost objects by period, their costs and their issues.
CREATE TABLE pl_CO_OMCOReal (
  iRealCOID INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod   int NOT NULL,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  cBOMVer   nvarchar(10) COLLATE SQLSRV,
  cOmCode   nvarchar(30) COLLATE SQLSRV,
  iOmSubSN  int,
  MODetailsID int,
  cVenCode  nvarchar(20) COLLATE SQLSRV,
  disableflag bit DEFAULT 0
);

-- The month's piece-rate wages: one row per period, cost object and batch of the batch map. The
-- two flags (Null read as 1) say whether the wage is apportioned to auxiliary and other costs.
CREATE TABLE ca_OnPce (
  AutoId     INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod    int NOT NULL,
  iRealCOID  int NOT NULL,
  cbatch     nvarchar(40) COLLATE SQLSRV NOT NULL DEFAULT '',
  iqua       decimal(18,4) DEFAULT 0,
  iprice     decimal(18,6) DEFAULT 0,
  imoney     money DEFAULT 0,
  ionpappaux bit,
  ionpappoth bit,
  UNIQUE (iPeriod, iRealCOID, cbatch)
);

CREATE TABLE pl_CO_OmCost (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod   int NOT NULL,
  iRealCOID int NOT NULL,
  fRelCost  money DEFAULT 0,
  fStdCost  money DEFAULT 0
);

CREATE TABLE pl_CO_OmBSW (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod   int NOT NULL,
  iRealCOID int NOT NULL,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  iOutQua   float DEFAULT 0,
  iOutMoney money DEFAULT 0,
  iPrice    float DEFAULT 0,
  bAdjust   bit DEFAULT 0,
  iRdCode   int DEFAULT 0
);
-- One row per period, cost object and item.
CREATE UNIQUE INDEX ux_pl_CO_OmBSW ON pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode);

-- Calculation status per period: bCalOk Null while running, 1 finished, 0 failed.
CREATE TABLE pl_CO_CalOption (
  iPeriod  int NOT NULL PRIMARY KEY,
  sVersion nvarchar(20) COLLATE SQLSRV,
  bCalOk   bit
);

-- What a period's calculation read of each cost-input function's rows (a digest of them), written
-- with its results: rows that differ since make the results stale.
CREATE TABLE pl_CO_CalInputs (
  iPeriod   int NOT NULL,
  cFunction nvarchar(20) COLLATE SQLSRV NOT NULL,
  cDigest   nvarchar(40) COLLATE SQLSRV NOT NULL,
  -- The write counts of the input's tables and the selection the digest was taken at (Null for an
  -- input of a table not counted): while they are the same, the rows are as digested.
  cStamp    nvarchar(200) COLLATE SQLSRV,
  PRIMARY KEY (iPeriod, cFunction)
);

-- The last change of a period's pending voucher lines by a calculation, a voucher run, a voucher
-- deletion or a re-opening (a count each raises, the function's menu code, whose login): a voucher
-- line form that read the lines before sees that its grids no longer show what is stored.
CREATE TABLE CA_LineChange (
  iPeriod   int NOT NULL PRIMARY KEY,
  iStamp    int NOT NULL DEFAULT 0,
  cFunction nvarchar(20) COLLATE SQLSRV,
  cuser     nvarchar(20) COLLATE SQLSRV,
  dChanged  datetime,
  -- Who wrote the period's pending lines last, by any function (an edit an open line form is not
  -- told of included): the close names them when the lines changed after its check.
  cWriter         nvarchar(20) COLLATE SQLSRV,
  cWriterComputer nvarchar(100) COLLATE SQLSRV
);

-- Calculation work tables.
CREATE TABLE pl_co_temp_instock_rdcode (
  cInvCode nvarchar(20) COLLATE SQLSRV,
  cWhCode  nvarchar(10) COLLATE SQLSRV,
  cRdCode  nvarchar(5)  COLLATE SQLSRV
);

CREATE TABLE pl_co_inventorynum_details (
  iPeriod    int,
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  iDimension int,
  cWarhouse  nvarchar(10) COLLATE SQLSRV,
  cRdCode    nvarchar(5)  COLLATE SQLSRV,
  iNum       float DEFAULT 0
);

CREATE TABLE pl_CO_CcCostRate (
  iPeriod int,
  cDeptId nvarchar(12) COLLATE SQLSRV,
  cAmoId  nvarchar(20) COLLATE SQLSRV,
  fRate   float DEFAULT 0,
  fRlCost money DEFAULT 0
);

-- The allocated real cost of each cost object per cost centre and expense item, beside the
-- object's standard of that item.
CREATE TABLE pl_co_temp_feerealcost (
  cDeptID    nvarchar(12) COLLATE SQLSRV,
  cAmoID     nvarchar(20) COLLATE SQLSRV,
  fRlCost    money DEFAULT 0,
  iVouchType int,
  iRealCoId  int,
  fStdCost   money DEFAULT 0,
  fPriceDif  money DEFAULT 0
);
-- Each level's steps read and write the shares of the level's objects alone.
CREATE INDEX pl_co_temp_feerealcost_object ON pl_co_temp_feerealcost (iVouchType, iRealCoId);

CREATE TABLE ca_costbom_inv (
  cInvCode nvarchar(20) COLLATE SQLSRV,
  iLevel   int
);

-- The cost objects of the run with their output: completed (fFinQua), in process at the end
-- (fOnLineQua) and at the start (fLastOnLineQua), and the quantity their standards are taken on
-- (fBaseQua). bCurLevel marks the objects of the level being calculated.
CREATE TABLE pl_co_temp_maincoreal (
  ID         int,
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  iLevel     int,
  iVouchType int,
  iRealCoId  int,
  iCalPeriod int,
  cCoDeptID  nvarchar(12) COLLATE SQLSRV,
  iCoBomId   int,
  iCoModId   int,
  bCurLevel  bit DEFAULT 0,
  fOrderQua  float DEFAULT 0,
  bClosed    bit DEFAULT 0,
  fFinQua    float DEFAULT 0,
  fRecToDate float DEFAULT 0,
  fEnmopQua  float,
  fOnLineQua float DEFAULT 0,
  fLastOnLineQua float DEFAULT 0,
  fBaseQua   float DEFAULT 0
);
CREATE INDEX pl_co_temp_maincoreal_object ON pl_co_temp_maincoreal (iVouchType, iRealCoId);

-- The period's issues per cost object and item (production and outsourcing).
CREATE TABLE pl_co_temp_mabsw (
  iVouchType int,
  iRealCoId  int,
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  fQua       float DEFAULT 0,
  fMoney     money DEFAULT 0
);
CREATE INDEX pl_co_temp_mabsw_object ON pl_co_temp_mabsw (iVouchType, iRealCoId);

-- Material of the cost objects per item: the bill's quantity per unit, the standard price,
-- standard and actual use, the material in process at the start and at the end, and the variances.
CREATE TABLE pl_co_temp_usemat (
  iVouchType int,
  iRealCoId  int,
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  fBaseQty   float DEFAULT 0,
  fPrice     float DEFAULT 0,
  fStdQua    float DEFAULT 0,
  fActQua    float DEFAULT 0,
  fActMoney  money DEFAULT 0,
  fLastQua   float DEFAULT 0,
  fEndQua    float DEFAULT 0,
  fQuanDif   money DEFAULT 0,
  fPrcDif    money DEFAULT 0,
  fVerDif    money DEFAULT 0
);
CREATE INDEX pl_co_temp_usemat_object ON pl_co_temp_usemat (iVouchType, iRealCoId);

-- Processing fees of the outsourced cost objects: received quantity, standard and real fee.
CREATE TABLE pl_co_temp_omdif (
  iRealCoId int,
  fRecQua   float DEFAULT 0,
  fOmPrice  float DEFAULT 0,
  fStdFee   money DEFAULT 0,
  fRelFee   money DEFAULT 0,
  fDif      money DEFAULT 0
);

-- Inventory variances per period and item (and per warehouse in the details): opening, received
-- at standard and their variance, the variance rate, the shares of production issues, other
-- issues and sales, and the closing.
CREATE TABLE pl_co_invdif (
  iPeriod   int,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  iLevel    int DEFAULT 0,
  fOpenQua  float DEFAULT 0,
  fOpenStd  money DEFAULT 0,
  fOpenDif  money DEFAULT 0,
  fInStd    money DEFAULT 0,
  fInDif    money DEFAULT 0,
  fRate     float DEFAULT 0,
  fUseStd   money DEFAULT 0,
  fUseDif   money DEFAULT 0,
  fOtherStd money DEFAULT 0,
  fOtherDif money DEFAULT 0,
  fSaleStd  money DEFAULT 0,
  fSaleDif  money DEFAULT 0,
  fCloseQua float DEFAULT 0,
  fCloseDif money DEFAULT 0
);
CREATE INDEX pl_co_invdif_item ON pl_co_invdif (iPeriod, cInvCode);

CREATE TABLE pl_co_invdif_details (
  iPeriod   int,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  cWhCode   nvarchar(10) COLLATE SQLSRV,
  fOpenQua  float DEFAULT 0,
  fOpenDif  money DEFAULT 0,
  fInStd    money DEFAULT 0,
  fInDif    money DEFAULT 0,
  fOutDif   money DEFAULT 0,
  fCloseQua float DEFAULT 0,
  fCloseDif money DEFAULT 0
);
CREATE INDEX pl_co_invdif_details_item ON pl_co_invdif_details (iPeriod, cInvCode, cWhCode);

-- Variance shares of the period's other issues (not production, not sales) per document line.
CREATE TABLE pl_co_temp_issuedif (
  iPeriod  int,
  AutoID   int,
  cInvCode nvarchar(20) COLLATE SQLSRV,
  cWhCode  nvarchar(10) COLLATE SQLSRV,
  cRdCode  nvarchar(5)  COLLATE SQLSRV,
  cDepCode nvarchar(12) COLLATE SQLSRV,
  fStd     money DEFAULT 0,
  fDif     money DEFAULT 0
);

-- Cost of sales of the period at standard, per invoice line, and its variance share.
CREATE TABLE pl_co_temp_sacost (
  iPeriod   int,
  AutoId    int,
  cSBVCode  nvarchar(30) COLLATE SQLSRV,
  iSBVSubSN int,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  cWhCode   nvarchar(10) COLLATE SQLSRV,
  fQua      float DEFAULT 0,
  fStdPrice float DEFAULT 0,
  fStdCost  money DEFAULT 0,
  fDifCost  money DEFAULT 0
);

-- Resource cost rates of the expense items.
CREATE TABLE pl_CO_AmoResRate (
  AutoId       INTEGER PRIMARY KEY AUTOINCREMENT,
  cAmoID       nvarchar(20) COLLATE SQLSRV NOT NULL,
  ResId        int NOT NULL,
  fResCostRate float DEFAULT 0
);

-- Calculation results (period 0 holds the opening balances): head per cost object, material lines
-- and expense item lines.
CREATE TABLE pl_CO_CalResult (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod    int NOT NULL,
  Vouchtype  int DEFAULT 0,
  iRealCOID  int,
  cDeptId    nvarchar(12) COLLATE SQLSRV,
  Modid      int,
  bomid      int,
  OnLineQuan float DEFAULT 0,
  fInvStdCostE  money DEFAULT 0,
  fInvPriceDifE money DEFAULT 0,
  fInvQuanDifE  money DEFAULT 0,
  fInvQuanDifLE money DEFAULT 0,
  fLaborStdCostE  money DEFAULT 0,
  fLaborPriceDifE money DEFAULT 0,
  fLaborQuanDifE  money DEFAULT 0,
  fLaborPriceDifLE money DEFAULT 0,
  fLaborQuanDifLE  money DEFAULT 0,
  fManuFixStdCostE  money DEFAULT 0,
  fManuFixPriceDifE money DEFAULT 0,
  fManuFixQuanDifE  money DEFAULT 0,
  fManuFixPriceDifLE money DEFAULT 0,
  fManuFixQuanDifLE  money DEFAULT 0,
  fManuVarStdCostE  money DEFAULT 0,
  fManuVarPriceDifE money DEFAULT 0,
  fManuVarQuanDifE  money DEFAULT 0,
  fManuVarPriceDifLE money DEFAULT 0,
  fManuVarQuanDifLE  money DEFAULT 0,
  fOmCostE       money DEFAULT 0,
  fOmCostDifE    money DEFAULT 0,
  fOmCostDifLE   money DEFAULT 0,
  fInvVerDifE    money DEFAULT 0
);

CREATE TABLE pl_CO_CalResults (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  ID        int NOT NULL,
  iPeriod   int NOT NULL,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  stdQuanES float DEFAULT 0,
  stdQuanED float DEFAULT 0,
  StdCostE  money DEFAULT 0,
  QuanDifE  money DEFAULT 0,
  quanDifLE money DEFAULT 0,
  prcDifE   money DEFAULT 0,
  fLaborPriceDifLE money DEFAULT 0,
  fLaborQuanDifLE  money DEFAULT 0,
  fVerDifE  money DEFAULT 0
);

CREATE INDEX pl_CO_CalResults_head ON pl_CO_CalResults (ID);

CREATE TABLE pl_CO_CalResultCost (
  AutoId     INTEGER PRIMARY KEY AUTOINCREMENT,
  ID         int NOT NULL,
  iPeriod    int NOT NULL,
  cAmoID     nvarchar(20) COLLATE SQLSRV,
  fStdCostE  money DEFAULT 0,
  fPriceDifE money DEFAULT 0,
  fQuanDifE  money DEFAULT 0,
  iAttribute nvarchar(1) COLLATE SQLSRV,
  Modid      int
);

CREATE INDEX pl_CO_CalResultCost_head ON pl_CO_CalResultCost (ID);
CREATE INDEX pl_CO_CalResult_object ON pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID);

-- Opening variances of the inventory.
CREATE TABLE pl_CO_InvPriceDif (
  AutoId   INTEGER PRIMARY KEY AUTOINCREMENT,
  iPeriod  int NOT NULL,
  cInvCode nvarchar(20) COLLATE SQLSRV NOT NULL,
  fQuanE   float DEFAULT 0,
  fInvPriceDifE money DEFAULT 0,
  fInvQuanDifE  money DEFAULT 0,
  fLaborStdCostE  money DEFAULT 0,
  fLaborPriceDifE money DEFAULT 0,
  fLaborQuanDifE  money DEFAULT 0,
  fManuFixStdCostE  money DEFAULT 0,
  fManuFixPriceDifE money DEFAULT 0,
  fManuFixQuanDifE  money DEFAULT 0,
  fManuVarStdCostE  money DEFAULT 0,
  fManuVarPriceDifE money DEFAULT 0,
  fManuVarQuanDifE  money DEFAULT 0
);

CREATE INDEX pl_CO_InvPriceDif_period ON pl_CO_InvPriceDif (iPeriod, cInvCode);

-- Check findings and their catalogue (codes, levels, texts, column layouts, item names).
CREATE TABLE pl_co_ErrDetails (
  AutoId     INTEGER PRIMARY KEY AUTOINCREMENT,
  iErrorCode int NOT NULL,
  cInvCode   nvarchar(20) COLLATE SQLSRV,
  iVouchType int,
  iRealCOID  int,
  cDeptID    nvarchar(12) COLLATE SQLSRV,
  cInvCCode  nvarchar(12) COLLATE SQLSRV,
  cCodeField nvarchar(40) COLLATE SQLSRV,
  cRdCode    nvarchar(5)  COLLATE SQLSRV,
  cAmoid     nvarchar(20) COLLATE SQLSRV,
  cMemo      nvarchar(255) COLLATE SQLSRV,
  -- Null: a finding of the latest check, not yet calculated on. A period: a finding kept with the
  -- results of that period's calculation, which it explains until a run replaces them.
  iKeptPeriod int
);

CREATE TABLE pl_co_Error_Hint (
  iErrorCode     int NOT NULL PRIMARY KEY,
  cMenu          nvarchar(20)  COLLATE SQLSRV NOT NULL CHECK (cMenu IN ('UnitSTCAL', 'STCAL')),
  iErrLevel      int NOT NULL CHECK (iErrLevel IN (0, 1)),
  cErrorType     nvarchar(100) COLLATE SQLSRV NOT NULL,
  cErrorReason   nvarchar(500) COLLATE SQLSRV,
  cErrorSolution nvarchar(500) COLLATE SQLSRV,
  iColumnID      int NOT NULL
);

CREATE TABLE pl_CO_ErrColumnsDic (
  iColumnID   int NOT NULL PRIMARY KEY,
  HeadColumns nvarchar(500) COLLATE SQLSRV NOT NULL,
  ColumnWidth nvarchar(200) COLLATE SQLSRV NOT NULL
);

CREATE TABLE pl_co_checkRptKMDic (
  KMCode nvarchar(40)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  KMName nvarchar(100) COLLATE SQLSRV NOT NULL
);

-- Pending carry-forward voucher lines: one ledger entry pair (debit and credit) per row.
CREATE TABLE pl_CO_CA_SPDf (
  ID             INTEGER PRIMARY KEY AUTOINCREMENT,
  AutoId         int,
  cnum           nvarchar(50)  COLLATE SQLSRV,
  cType          nvarchar(30)  COLLATE SQLSRV,
  iPeriod        int,
  iamo           money DEFAULT 0,
  ccomments      nvarchar(120) COLLATE SQLSRV,
  cZwVoucherType nvarchar(10)  COLLATE SQLSRV,
  cborsjtid      nvarchar(15)  COLLATE SQLSRV,
  cbordepid      nvarchar(12)  COLLATE SQLSRV,
  cboriteid      nvarchar(20)  COLLATE SQLSRV,
  cboriteclsid   nvarchar(2)   COLLATE SQLSRV,
  cborcusid      nvarchar(20)  COLLATE SQLSRV,
  cborvenid      nvarchar(20)  COLLATE SQLSRV,
  cborperid      nvarchar(20)  COLLATE SQLSRV,
  cledsjtid      nvarchar(15)  COLLATE SQLSRV,
  cleddepid      nvarchar(12)  COLLATE SQLSRV,
  clediteid      nvarchar(20)  COLLATE SQLSRV,
  clediteclsid   nvarchar(2)   COLLATE SQLSRV,
  cledcusid      nvarchar(20)  COLLATE SQLSRV,
  cledvenid      nvarchar(20)  COLLATE SQLSRV,
  cledperid      nvarchar(20)  COLLATE SQLSRV,
  cPPid          int,
  cUsePPID       int DEFAULT 0,
  COVersion      nvarchar(20)  COLLATE SQLSRV,
  cprocedureid   nvarchar(12)  COLLATE SQLSRV,
  csevid         nvarchar(12)  COLLATE SQLSRV,
  cAmoID         nvarchar(20)  COLLATE SQLSRV,
  cDeptID        nvarchar(12)  COLLATE SQLSRV,
  cRdCode        nvarchar(5)   COLLATE SQLSRV,
  cBusDepCode    nvarchar(12)  COLLATE SQLSRV,
  cInvCode       nvarchar(20)  COLLATE SQLSRV,
  cSBVCode       nvarchar(30)  COLLATE SQLSRV,
  iSBVSubSN      int,
  iJDFlag        int DEFAULT 0,
  iOrder         int DEFAULT 0,
  cVouchType     nvarchar(2)   COLLATE SQLSRV,
  cVouchCode     nvarchar(30)  COLLATE SQLSRV,
  bbuild         bit NOT NULL DEFAULT 0,
  bdel           bit NOT NULL DEFAULT 0,
  cuser          nvarchar(20)  COLLATE SQLSRV,
  copernum       nvarchar(100) COLLATE SQLSRV,
  cbordepart     nvarchar(51)  COLLATE SQLSRV,
  cleddepart     nvarchar(51)  COLLATE SQLSRV,
  ddate          datetime,
  -- The amount as the calculation wrote it: an amount a user stored over it differs from it.
  iCalAmo        money
);
CREATE INDEX pl_CO_CA_SPDf_period ON pl_CO_CA_SPDf (iPeriod, cType);
CREATE INDEX pl_CO_CA_SPDf_voucher ON pl_CO_CA_SPDf (copernum);

-- Work in process of the actual-cost side: products in process, expense items, materials.
CREATE TABLE ca_pronb (
  cPPid         nvarchar(20) COLLATE SQLSRV,
  cbatch        nvarchar(40) COLLATE SQLSRV,
  iyear         int,
  iproductmonth int,
  iQua          float DEFAULT 0,
  ihisqua       float DEFAULT 0,
  icurqua       float DEFAULT 0,
  bcompmark     bit DEFAULT 0,
  icompperiod   int,
  iEndYear      int
);

CREATE TABLE CA_AmoCt (
  iperiod      int,
  cppid        nvarchar(20) COLLATE SQLSRV,
  cbatch       nvarchar(40) COLLATE SQLSRV,
  cAmotype     nvarchar(2)  COLLATE SQLSRV,
  cAmoID       nvarchar(20) COLLATE SQLSRV,
  iQua         float DEFAULT 0,
  ifinqua      float DEFAULT 0,
  itotalamo    money DEFAULT 0,
  ionptotalamo money DEFAULT 0,
  ifinpdtunitamo money DEFAULT 0,
  OnpRation    float DEFAULT 0
);

-- Work in process carried over at month end: materials (ca_moveEnmom) and expense items
-- (ca_moveAmoct, iCount numbering the cost object and batch groups).
CREATE TABLE ca_moveAmoct (
  iType        int DEFAULT 0,
  iPeriod      int,
  cDeptID      nvarchar(12) COLLATE SQLSRV,
  cPPID        nvarchar(20) COLLATE SQLSRV,
  cBatch       nvarchar(40) COLLATE SQLSRV,
  iCount       int,
  cAmotype     nvarchar(2)  COLLATE SQLSRV,
  cAmoID       nvarchar(20) COLLATE SQLSRV,
  iQuo         float DEFAULT 0,
  iRestQua     float DEFAULT 0,
  iOnpTotalAmo money DEFAULT 0
);

CREATE TABLE CA_enmmc (
  iperiod  int,
  cDeptID  nvarchar(12) COLLATE SQLSRV,
  cBatch   nvarchar(40) COLLATE SQLSRV,
  cMatID   nvarchar(20) COLLATE SQLSRV,
  cUnit    nvarchar(20) COLLATE SQLSRV,
  iRdCode  nvarchar(5)  COLLATE SQLSRV,
  irestqua float DEFAULT 0,
  iprice   float DEFAULT 0
);

-- Materials still in process per cost object, batch and period.
CREATE TABLE CA_enmom (
  AutoId   INTEGER PRIMARY KEY AUTOINCREMENT,
  iperiod  int,
  cPPID    nvarchar(20) COLLATE SQLSRV,
  cDeptID  nvarchar(12) COLLATE SQLSRV,
  cBatch   nvarchar(40) COLLATE SQLSRV,
  cMatID   nvarchar(20) COLLATE SQLSRV,
  cUnit    nvarchar(20) COLLATE SQLSRV,
  iRdCode  nvarchar(5)  COLLATE SQLSRV,
  irestqua float DEFAULT 0,
  iprice   float DEFAULT 0
);

CREATE TABLE ca_moveEnmom (
  iType    int DEFAULT 0,
  iperiod  int,
  cPPID    nvarchar(20) COLLATE SQLSRV,
  cDeptID  nvarchar(12) COLLATE SQLSRV,
  cBatch   nvarchar(40) COLLATE SQLSRV,
  cMatID   nvarchar(20) COLLATE SQLSRV,
  cUnit    nvarchar(20) COLLATE SQLSRV,
  iRdCode  nvarchar(5)  COLLATE SQLSRV,
  irestqua float DEFAULT 0,
  iprice   float DEFAULT 0
);

-- In-process and finished output per cost object, batch and period.
CREATE TABLE ca_enmop (
  iperiod   int,
  cPPID     nvarchar(20) COLLATE SQLSRV,
  cBatch    nvarchar(40) COLLATE SQLSRV,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  iOnPdtAmo float DEFAULT 0,
  iFinPdtAmo float DEFAULT 0,
  iOnPdtAmo_auxi  float DEFAULT 0,
  iFinPdtAmo_auxi float DEFAULT 0,
  iLaborHour   float DEFAULT 0,
  iMachineHour float DEFAULT 0,
  iMouldHour   float DEFAULT 0,
  iOtherHour   float DEFAULT 0,
  irate        float DEFAULT 0,
  closedate    datetime
);

-- The in-process allocation method of each department.
CREATE TABLE ca_allmt (
  cDeptID      nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cOnPAlomethod nvarchar(10) COLLATE SQLSRV,
  irate        float DEFAULT 0,
  beditable    int DEFAULT 1
);

-- Equivalent output of the cost objects (fburfinqua: finished quantity of the period).
CREATE TABLE ca_equioutput (
  iperiod    int,
  cppid      nvarchar(20) COLLATE SQLSRV,
  cbatch     nvarchar(40) COLLATE SQLSRV,
  fburfinqua float DEFAULT 0
);

-- Products used by other products (for the loop check), the loop check's work tables and the
-- hints of the checks run by the configured actions.
CREATE TABLE ca_propu (
  cppid    nvarchar(20) COLLATE SQLSRV,
  cbatch   nvarchar(40) COLLATE SQLSRV,
  cuseppid nvarchar(20) COLLATE SQLSRV,
  iperiod  int
);

CREATE TABLE ca_tmpRef (
  cparent nvarchar(80) COLLATE SQLSRV,
  cchild  nvarchar(80) COLLATE SQLSRV
);

CREATE TABLE Ca_tmpCheckLoop_001 (
  cparent nvarchar(80) COLLATE SQLSRV,
  cchild  nvarchar(80) COLLATE SQLSRV
);

CREATE TABLE ca_tmpresult (
  AutoId      INTEGER PRIMARY KEY AUTOINCREMENT,
  errMsg      nvarchar(200) COLLATE SQLSRV,
  errAt       nvarchar(200) COLLATE SQLSRV,
  errLevel    int,
  errSubLevel int,
  errParams   nvarchar(500) COLLATE SQLSRV
);

-- Material receipts and issues collected for the period (receive style iRdCode).
CREATE TABLE ca_mabsw (
  iPeriod  int,
  cDeptID  nvarchar(12) COLLATE SQLSRV,
  iRealCOID int,
  cInvCode nvarchar(20) COLLATE SQLSRV,
  iRdCode  nvarchar(5)  COLLATE SQLSRV,
  iQua     float DEFAULT 0,
  iMoney   money DEFAULT 0
);

-- Tables of expense-item use that decide whether an item may be deleted.
CREATE TABLE CA_AWPC (cAmotype nvarchar(2) COLLATE SQLSRV, cAmoID nvarchar(20) COLLATE SQLSRV, iperiod int, cDeptID nvarchar(12) COLLATE SQLSRV, iMoney money DEFAULT 0);
CREATE TABLE CA_OnpB (cAmotype nvarchar(2) COLLATE SQLSRV, cAmoID nvarchar(20) COLLATE SQLSRV, iperiod int, cppid nvarchar(20) COLLATE SQLSRV, iMoney money DEFAULT 0);
CREATE TABLE CA_OnpQuo (cAmotype nvarchar(2) COLLATE SQLSRV, cAmoID nvarchar(20) COLLATE SQLSRV, cppid nvarchar(20) COLLATE SQLSRV, fQuota float DEFAULT 0);
CREATE TABLE CA_PlanC (cAmotype nvarchar(2) COLLATE SQLSRV, cAmoID nvarchar(20) COLLATE SQLSRV, iperiod int, cppid nvarchar(20) COLLATE SQLSRV, iMoney money DEFAULT 0);
CREATE TABLE CA_Quo (cAmotype nvarchar(2) COLLATE SQLSRV, cAmoID nvarchar(20) COLLATE SQLSRV, cppid nvarchar(20) COLLATE SQLSRV, fQuota float DEFAULT 0);
CREATE TABLE CA_SAmoCt (cAmotype nvarchar(2) COLLATE SQLSRV, cAmoID nvarchar(20) COLLATE SQLSRV, iperiod int, cppid nvarchar(20) COLLATE SQLSRV, iMoney money DEFAULT 0);
CREATE TABLE CA_ManCt (cAmoID nvarchar(20) COLLATE SQLSRV, iperiod int, cDeptID nvarchar(12) COLLATE SQLSRV, iMoney money DEFAULT 0);
CREATE TABLE CA_SPDF (cAmoID nvarchar(20) COLLATE SQLSRV, iperiod int, cDeptID nvarchar(12) COLLATE SQLSRV, iMoney money DEFAULT 0);

-- Other expenses entered per period (cOthAmoID the expense item).
CREATE TABLE ca_onlia (
  iperiod   int,
  cDeptID   nvarchar(12) COLLATE SQLSRV,
  cothamoid nvarchar(20) COLLATE SQLSRV,
  iMoney    money DEFAULT 0
);

-- Writes counted on the largest inputs of the calculation, so that its digests are taken again only
-- of a table written since: a trigger on each raises its table's count in the writer's own
-- transaction, for a row added or deleted, or changed in a column the digests read. A count starts
-- at random whenever its triggers are made, so that a table made again never counts as it was.
CREATE TABLE CA_InputWrites (
  cTable  nvarchar(40) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  iWrites int NOT NULL
);
INSERT INTO CA_InputWrites (cTable, iWrites) VALUES
  ('ca_mabsw', abs(random() % 1000000000000)), ('inventory', abs(random() % 1000000000000)),
  ('IA_Subsidiary', abs(random() % 1000000000000)), ('pl_CO_InvStdPrice', abs(random() % 1000000000000)),
  ('pl_CO_bom_opcomponent', abs(random() % 1000000000000)), ('pl_CO_bom_AmoCosts', abs(random() % 1000000000000));
CREATE TRIGGER CA_InputWrites_ca_mabsw_insert AFTER INSERT ON ca_mabsw
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'ca_mabsw'; END;
CREATE TRIGGER CA_InputWrites_ca_mabsw_delete AFTER DELETE ON ca_mabsw
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'ca_mabsw'; END;
CREATE TRIGGER CA_InputWrites_ca_mabsw_update AFTER UPDATE OF iPeriod, iRealCOID, cInvCode, iQua, iMoney
  ON ca_mabsw
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'ca_mabsw'; END;
CREATE TRIGGER CA_InputWrites_inventory_insert AFTER INSERT ON inventory
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'inventory'; END;
CREATE TRIGGER CA_InputWrites_inventory_delete AFTER DELETE ON inventory
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'inventory'; END;
CREATE TRIGGER CA_InputWrites_inventory_update AFTER UPDATE OF cInvCode, cInvCCode, cComUnitCode
  ON inventory
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'inventory'; END;
CREATE TRIGGER CA_InputWrites_IA_Subsidiary_insert AFTER INSERT ON IA_Subsidiary
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'IA_Subsidiary'; END;
CREATE TRIGGER CA_InputWrites_IA_Subsidiary_delete AFTER DELETE ON IA_Subsidiary
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'IA_Subsidiary'; END;
CREATE TRIGGER CA_InputWrites_IA_Subsidiary_update AFTER UPDATE OF iMonth, dVouDate, bRdFlag, bSale, cVouType, cRdCode,
  cInvCode, cWhCode, cDepCode, iInQuantity, iOutQuantity, iInCost, iOutCost, iAInPrice, iAOutPrice, iDebitDifCost
  ON IA_Subsidiary
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'IA_Subsidiary'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_InvStdPrice_insert AFTER INSERT ON pl_CO_InvStdPrice
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_InvStdPrice'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_InvStdPrice_delete AFTER DELETE ON pl_CO_InvStdPrice
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_InvStdPrice'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_InvStdPrice_update AFTER UPDATE OF COVersion, cInvCode, fInvStdCost, fOmCostB
  ON pl_CO_InvStdPrice
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_InvStdPrice'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_bom_opcomponent_insert AFTER INSERT ON pl_CO_bom_opcomponent
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_bom_opcomponent'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_bom_opcomponent_delete AFTER DELETE ON pl_CO_bom_opcomponent
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_bom_opcomponent'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_bom_opcomponent_update AFTER UPDATE OF COVersion, bomid, ComponentId, ByproductFlag, BaseQty
  ON pl_CO_bom_opcomponent
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_bom_opcomponent'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_bom_AmoCosts_insert AFTER INSERT ON pl_CO_bom_AmoCosts
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_bom_AmoCosts'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_bom_AmoCosts_delete AFTER DELETE ON pl_CO_bom_AmoCosts
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_bom_AmoCosts'; END;
CREATE TRIGGER CA_InputWrites_pl_CO_bom_AmoCosts_update AFTER UPDATE OF COVersion, bomid, cAmoID, fStdCostB
  ON pl_CO_bom_AmoCosts
BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = 'pl_CO_bom_AmoCosts'; END;
