-- Inventory, production and inventory accounting of the suite.

CREATE TABLE ComputationGroup (
  cGroupCode nvarchar(35) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cGroupName nvarchar(20) COLLATE SQLSRV,
  iGroupType tinyint DEFAULT 0
);

-- iGroupType 0 = no conversion, 1 = fixed rate iChangRate to the group's main unit.
CREATE TABLE ComputationUnit (
  cComunitCode nvarchar(35) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cComUnitName nvarchar(20) COLLATE SQLSRV NOT NULL,
  cGroupCode   nvarchar(35) COLLATE SQLSRV,
  iGroupType   tinyint DEFAULT 0,
  iChangRate   float,
  bMainUnit    bit DEFAULT 1
);

CREATE TABLE InventoryClass (
  cInvCCode  nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cInvCName  nvarchar(40) COLLATE SQLSRV NOT NULL,
  iInvCGrade tinyint NOT NULL,
  bInvCEnd   bit NOT NULL DEFAULT 1
);

-- Item master. bSelf = made in house, bProxyForeign = outsourced, bPurchase = bought;
-- bBomMain = has a bill of materials; cValueType = valuation method ("计划价法" planned price);
-- iInvRCost = reference (standard) cost.
CREATE TABLE inventory (
  cInvCode       nvarchar(20)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cInvAddCode    nvarchar(20)  COLLATE SQLSRV,
  cInvName       nvarchar(60)  COLLATE SQLSRV NOT NULL,
  cInvStd        nvarchar(60)  COLLATE SQLSRV,
  cInvCCode      nvarchar(12)  COLLATE SQLSRV,
  cComUnitCode   nvarchar(35)  COLLATE SQLSRV,
  cGroupCode     nvarchar(35)  COLLATE SQLSRV,
  cCAComUnitCode nvarchar(35)  COLLATE SQLSRV,
  cInvDepCode    nvarchar(12)  COLLATE SQLSRV,
  cDefWareHouse  nvarchar(10)  COLLATE SQLSRV,
  bSale          bit DEFAULT 0,
  bPurchase      bit DEFAULT 0,
  bSelf          bit DEFAULT 0,
  bComsume       bit DEFAULT 0,
  bProducing     bit DEFAULT 0,
  bProxyForeign  bit DEFAULT 0,
  bService       bit DEFAULT 0,
  bBomMain       bit DEFAULT 0,
  bBomSub        bit DEFAULT 0,
  cValueType     nvarchar(20)  COLLATE SQLSRV,
  iInvRCost      float,
  iInvSPrice     float,
  iInvNCost      float,
  dSDate         datetime,
  dEDate         datetime,
  bFree1 bit DEFAULT 0, bFree2 bit DEFAULT 0, bFree3 bit DEFAULT 0, bFree4 bit DEFAULT 0,
  bFree5 bit DEFAULT 0, bFree6 bit DEFAULT 0, bFree7 bit DEFAULT 0, bFree8 bit DEFAULT 0,
  bFree9 bit DEFAULT 0, bFree10 bit DEFAULT 0
);

-- Item costs by level: this level's (fCurL…) and those brought from lower levels (fNextL…).
CREATE TABLE inventory_sub (
  cInvSubCode      nvarchar(20) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  fCurLLaborCost   float,
  fCurLVarManuCost float,
  fCurLFixManuCost float,
  fCurLOMCost      float,
  fNextLLaborCost   float,
  fNextLVarManuCost float,
  fNextLFixManuCost float,
  fNextLOMCost      float
);

CREATE TABLE warehouse (
  cWhCode      nvarchar(10) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cWhName      nvarchar(20) COLLATE SQLSRV NOT NULL,
  cDepCode     nvarchar(12) COLLATE SQLSRV,
  cWhValueStyle nvarchar(20) COLLATE SQLSRV,
  bFreeze      bit DEFAULT 0
);

-- Parts: an item with one combination of free items.
CREATE TABLE bas_part (
  PartId   INTEGER PRIMARY KEY AUTOINCREMENT,
  InvCode  nvarchar(20) COLLATE SQLSRV NOT NULL,
  Free1 nvarchar(20) COLLATE SQLSRV, Free2 nvarchar(20) COLLATE SQLSRV,
  Free3 nvarchar(20) COLLATE SQLSRV, Free4 nvarchar(20) COLLATE SQLSRV,
  Free5 nvarchar(20) COLLATE SQLSRV, Free6 nvarchar(20) COLLATE SQLSRV,
  Free7 nvarchar(20) COLLATE SQLSRV, Free8 nvarchar(20) COLLATE SQLSRV,
  Free9 nvarchar(20) COLLATE SQLSRV, Free10 nvarchar(20) COLLATE SQLSRV,
  LLC      int DEFAULT 0,
  PartType tinyint DEFAULT 0
);

-- Bills of materials: a bill (bom_bom), its parent part (bom_parent), its components
-- (bom_opcomponent) and the routing it is made by (sfc_routing, sfc_routingdetail).
CREATE TABLE bom_bom (
  BomId      INTEGER PRIMARY KEY AUTOINCREMENT,
  BomType    tinyint DEFAULT 1,
  Version    nvarchar(10) COLLATE SQLSRV,
  VersionDesc nvarchar(60) COLLATE SQLSRV,
  VersionEffDate datetime,
  VersionEndDate datetime DEFAULT '2099-12-31',
  RelsDate   datetime,
  Status     tinyint DEFAULT 3,
  CreateUser nvarchar(20) COLLATE SQLSRV
);

CREATE TABLE bom_parent (
  BomId     int NOT NULL,
  ParentId  int NOT NULL,
  ParentScrap float DEFAULT 0,
  SharingPartId int,
  PRIMARY KEY (BomId, ParentId)
);

CREATE TABLE bom_opcomponent (
  OpComponentId INTEGER PRIMARY KEY AUTOINCREMENT,
  BomId       int NOT NULL,
  SortSeq     int,
  OpSeq       nvarchar(4) COLLATE SQLSRV,
  ComponentId int NOT NULL,
  EffBegDate  datetime,
  EffEndDate  datetime,
  FVFlag      tinyint DEFAULT 1,
  BaseQtyN    float NOT NULL,
  BaseQtyD    float NOT NULL DEFAULT 1,
  CompScrap   float DEFAULT 0,
  ByproductFlag bit DEFAULT 0,
  WIPType     tinyint DEFAULT 3,
  cWhCode     nvarchar(10) COLLATE SQLSRV
);

-- Routings of the parts (sfc_prouting with its parts and steps) and the routings that production
-- order lines carry (sfc_morouting, sfc_moroutingdetail).
CREATE TABLE sfc_prouting (
  PRoutingId INTEGER PRIMARY KEY AUTOINCREMENT,
  RoutingType tinyint DEFAULT 1,
  Version    nvarchar(10) COLLATE SQLSRV,
  VersionDesc nvarchar(60) COLLATE SQLSRV,
  VersionEffDate datetime,
  VersionEndDate datetime DEFAULT '2099-12-31',
  Status     tinyint DEFAULT 3
);

CREATE TABLE sfc_proutingpart (
  PRoutingId int NOT NULL,
  PartId     int NOT NULL,
  PRIMARY KEY (PRoutingId, PartId)
);

CREATE TABLE sfc_proutingdetail (
  PRoutingDId INTEGER PRIMARY KEY AUTOINCREMENT,
  PRoutingId  int NOT NULL,
  OpSeq       nvarchar(4) COLLATE SQLSRV NOT NULL,
  Description nvarchar(60) COLLATE SQLSRV,
  WcId        int,
  ResId       int,
  RunTime     float DEFAULT 0,
  SetupTime   float DEFAULT 0
);

CREATE TABLE sfc_morouting (
  MoRoutingId INTEGER PRIMARY KEY AUTOINCREMENT,
  MoDId       int NOT NULL,
  PRoutingId  int
);

CREATE TABLE sfc_moroutingdetail (
  MoRoutingDId INTEGER PRIMARY KEY AUTOINCREMENT,
  MoRoutingId  int NOT NULL,
  OpSeq        nvarchar(4) COLLATE SQLSRV NOT NULL,
  Description  nvarchar(60) COLLATE SQLSRV,
  WcId         int
);

-- Production orders and their lines (one line per item made).
CREATE TABLE mom_order (
  MoId       INTEGER PRIMARY KEY AUTOINCREMENT,
  MoCode     nvarchar(30) COLLATE SQLSRV NOT NULL UNIQUE,
  CreateDate datetime,
  CreateUser nvarchar(20) COLLATE SQLSRV
);

CREATE TABLE mom_orderdetail (
  MoDId     INTEGER PRIMARY KEY AUTOINCREMENT,
  MoId      int NOT NULL,
  SortSeq   int NOT NULL,
  MoClass   tinyint DEFAULT 1,
  MoTypeId  int,
  PartId    int,
  InvCode   nvarchar(20) COLLATE SQLSRV,
  Qty       float,
  MrpQty    float,
  QualifiedInQty float DEFAULT 0,
  MDeptCode nvarchar(12) COLLATE SQLSRV,
  WcId      int,
  BomId     int,
  RoutingId int,
  Status    tinyint DEFAULT 3,
  CostItemCode nvarchar(20) COLLATE SQLSRV,
  CostItemName nvarchar(60) COLLATE SQLSRV,
  StartDate datetime,
  DueDate   datetime,
  CloseDate datetime,
  Free1 nvarchar(20) COLLATE SQLSRV, Free2 nvarchar(20) COLLATE SQLSRV,
  Free3 nvarchar(20) COLLATE SQLSRV, Free4 nvarchar(20) COLLATE SQLSRV,
  Free5 nvarchar(20) COLLATE SQLSRV, Free6 nvarchar(20) COLLATE SQLSRV,
  Free7 nvarchar(20) COLLATE SQLSRV, Free8 nvarchar(20) COLLATE SQLSRV,
  Free9 nvarchar(20) COLLATE SQLSRV, Free10 nvarchar(20) COLLATE SQLSRV
);

-- Outsourcing orders and their lines.
CREATE TABLE OM_MOMain (
  MOID   INTEGER PRIMARY KEY AUTOINCREMENT,
  cCode  nvarchar(30) COLLATE SQLSRV NOT NULL UNIQUE,
  dDate  datetime,
  cVenCode nvarchar(20) COLLATE SQLSRV,
  cDepCode nvarchar(12) COLLATE SQLSRV
);

CREATE TABLE OM_MODetails (
  MODetailsID INTEGER PRIMARY KEY AUTOINCREMENT,
  MOID     int NOT NULL,
  ivouchrowno int,
  cInvCode nvarchar(20) COLLATE SQLSRV,
  iQuantity float,
  iUnitPrice float,
  iMoney   money,
  cBomVer  nvarchar(10) COLLATE SQLSRV,
  dCloseDate datetime  -- the day the line was closed; Null while open
);

-- Receipts and issues: header (rdrecord) and lines (rdrecords). cVouchType '10' product receipt,
-- '11' material issue, '01' purchase receipt, '32' sales dispatch, '08'/'09' other in/out.
CREATE TABLE rdrecord (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  bRdFlag    bit NOT NULL,
  cVouchType nvarchar(2)  COLLATE SQLSRV NOT NULL,
  cBusType   nvarchar(12) COLLATE SQLSRV,
  cSource    nvarchar(20) COLLATE SQLSRV,
  cBusCode   nvarchar(30) COLLATE SQLSRV,
  cWhCode    nvarchar(10) COLLATE SQLSRV,
  dDate      datetime NOT NULL,
  cCode      nvarchar(30) COLLATE SQLSRV NOT NULL,
  cRdCode    nvarchar(5)  COLLATE SQLSRV,
  cDepCode   nvarchar(12) COLLATE SQLSRV,
  cPersonCode nvarchar(20) COLLATE SQLSRV,
  cVenCode   nvarchar(20) COLLATE SQLSRV,
  cCusCode   nvarchar(20) COLLATE SQLSRV,
  cMPoCode   nvarchar(30) COLLATE SQLSRV,
  cMaker     nvarchar(20) COLLATE SQLSRV,
  cHandler   nvarchar(20) COLLATE SQLSRV,
  dVeriDate  datetime,
  cMemo      nvarchar(255) COLLATE SQLSRV
);

CREATE TABLE rdrecords (
  AutoID     INTEGER PRIMARY KEY AUTOINCREMENT,
  ID         int NOT NULL,
  cInvCode   nvarchar(20) COLLATE SQLSRV NOT NULL,
  iQuantity  float,
  iUnitCost  float,
  iPrice     money,
  iAPrice    money,
  iPUnitCost float,
  iPPrice    money,
  cBatch     nvarchar(20) COLLATE SQLSRV,
  cbAccounter nvarchar(20) COLLATE SQLSRV,
  iMPoIds    int,
  cmocode    nvarchar(30) COLLATE SQLSRV,
  imoseq     int,
  iOMoDID    int,
  cItemCode  nvarchar(20) COLLATE SQLSRV,
  cFree1 nvarchar(20) COLLATE SQLSRV, cFree2 nvarchar(20) COLLATE SQLSRV,
  cFree3 nvarchar(20) COLLATE SQLSRV, cFree4 nvarchar(20) COLLATE SQLSRV,
  cFree5 nvarchar(20) COLLATE SQLSRV, cFree6 nvarchar(20) COLLATE SQLSRV,
  cFree7 nvarchar(20) COLLATE SQLSRV, cFree8 nvarchar(20) COLLATE SQLSRV,
  cFree9 nvarchar(20) COLLATE SQLSRV, cFree10 nvarchar(20) COLLATE SQLSRV
);

-- Sales invoices: the cost of goods sold is computed per invoice line.
CREATE TABLE SaleBillVouch (
  SBVID    INTEGER PRIMARY KEY AUTOINCREMENT,
  cSBVCode nvarchar(30) COLLATE SQLSRV NOT NULL UNIQUE,
  cVouchType nvarchar(2) COLLATE SQLSRV,
  dDate    datetime,
  cCusCode nvarchar(20) COLLATE SQLSRV,
  cDepCode nvarchar(12) COLLATE SQLSRV,
  cPersonCode nvarchar(20) COLLATE SQLSRV
);

CREATE TABLE SaleBillVouchs (
  AutoID   INTEGER PRIMARY KEY AUTOINCREMENT,
  SBVID    int NOT NULL,
  iSBVSubSN int,
  cWhCode  nvarchar(10) COLLATE SQLSRV,
  cInvCode nvarchar(20) COLLATE SQLSRV,
  iQuantity float,
  iNatUnitPrice float,
  iNatMoney money
);

-- Inventory accounting ledger (one row per accounted document line; iMonth 0 = opening) and its
-- per-month summary.
CREATE TABLE IA_Subsidiary (
  AutoID      INTEGER PRIMARY KEY AUTOINCREMENT,
  bRdFlag     bit,
  cVouType    nvarchar(2)  COLLATE SQLSRV,
  bMoneyFlag  bit,
  cInvCode    nvarchar(20) COLLATE SQLSRV,
  iInCost     float,
  iAInPrice   money,
  cWhCode     nvarchar(10) COLLATE SQLSRV,
  dVouDate    datetime,
  iDebitDifCost  money,
  iCreditDifCost money,
  cDepCode    nvarchar(12) COLLATE SQLSRV,
  cBusType    nvarchar(12) COLLATE SQLSRV,
  cBusCode    nvarchar(30) COLLATE SQLSRV,
  cVouCode    nvarchar(30) COLLATE SQLSRV,
  iPZID       int,
  ID          int,
  bFlag       bit,
  bSale       bit,
  cMemo       nvarchar(255) COLLATE SQLSRV,
  dKeepDate   datetime,
  iMonth      tinyint,
  cAccounter  nvarchar(20) COLLATE SQLSRV,
  cMaker      nvarchar(20) COLLATE SQLSRV,
  cRdCode     nvarchar(5)  COLLATE SQLSRV,
  iInQuantity float,
  iOutQuantity float,
  iOutCost    float,
  iAOutPrice  money,
  cFree1 nvarchar(20) COLLATE SQLSRV, cFree2 nvarchar(20) COLLATE SQLSRV,
  cFree3 nvarchar(20) COLLATE SQLSRV, cFree4 nvarchar(20) COLLATE SQLSRV,
  cFree5 nvarchar(20) COLLATE SQLSRV, cFree6 nvarchar(20) COLLATE SQLSRV,
  cFree7 nvarchar(20) COLLATE SQLSRV, cFree8 nvarchar(20) COLLATE SQLSRV,
  cFree9 nvarchar(20) COLLATE SQLSRV, cFree10 nvarchar(20) COLLATE SQLSRV
);

CREATE TABLE IA_Summary (
  AutoID   INTEGER PRIMARY KEY AUTOINCREMENT,
  cInvCode nvarchar(20) COLLATE SQLSRV NOT NULL,
  cWhCode  nvarchar(10) COLLATE SQLSRV,
  iMonth   tinyint NOT NULL,
  iNum     float DEFAULT 0,
  iMoney   money DEFAULT 0,
  iINum    float DEFAULT 0,
  iIMoney  money DEFAULT 0,
  iONum    float DEFAULT 0,
  iOMoney  money DEFAULT 0,
  iIDif    money DEFAULT 0,
  iODif    money DEFAULT 0,
  iDif     money DEFAULT 0,
  cFree1 nvarchar(20) COLLATE SQLSRV, cFree2 nvarchar(20) COLLATE SQLSRV,
  cFree3 nvarchar(20) COLLATE SQLSRV, cFree4 nvarchar(20) COLLATE SQLSRV,
  cFree5 nvarchar(20) COLLATE SQLSRV, cFree6 nvarchar(20) COLLATE SQLSRV,
  cFree7 nvarchar(20) COLLATE SQLSRV, cFree8 nvarchar(20) COLLATE SQLSRV,
  cFree9 nvarchar(20) COLLATE SQLSRV, cFree10 nvarchar(20) COLLATE SQLSRV
);

-- Cost adjustment vouchers of inventory accounting.
CREATE TABLE CostJustVouch (
  AutoID     INTEGER PRIMARY KEY AUTOINCREMENT,
  ID         int,
  dCJVDate   datetime,
  cMaker     nvarchar(20) COLLATE SQLSRV,
  cAccounter nvarchar(20) COLLATE SQLSRV,
  cMemo      nvarchar(255) COLLATE SQLSRV
);

CREATE TABLE CostJustVouchs (
  AutoID    INTEGER PRIMARY KEY AUTOINCREMENT,
  ID        int,
  cUnitCode nvarchar(10) COLLATE SQLSRV,
  cInvCode  nvarchar(20) COLLATE SQLSRV,
  iNum      float,
  iCjvbcost float,
  iCjvaCost float,
  iPrice    money,
  cFree1 nvarchar(20) COLLATE SQLSRV, cFree2 nvarchar(20) COLLATE SQLSRV,
  cFree3 nvarchar(20) COLLATE SQLSRV, cFree4 nvarchar(20) COLLATE SQLSRV,
  cFree5 nvarchar(20) COLLATE SQLSRV, cFree6 nvarchar(20) COLLATE SQLSRV,
  cFree7 nvarchar(20) COLLATE SQLSRV, cFree8 nvarchar(20) COLLATE SQLSRV,
  cFree9 nvarchar(20) COLLATE SQLSRV, cFree10 nvarchar(20) COLLATE SQLSRV
);

-- Payroll: wage categories (wa_account, optionally grouped into the wage classes of Wa_GZDL),
-- allocation items per category (WA_FTName) and person categories (WA_grade).
CREATE TABLE wa_account (
  cGZGradeNum  nvarchar(3)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cGZGradeName nvarchar(40) COLLATE SQLSRV,
  cGZDLCode    nvarchar(3)  COLLATE SQLSRV,
  iGZNum       int
);

CREATE TABLE Wa_GZDL (
  cGZDLCode nvarchar(3)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cGZDLName nvarchar(40) COLLATE SQLSRV
);

CREATE TABLE WA_FTName (
  cGZGradeNum nvarchar(3)  COLLATE SQLSRV NOT NULL,
  iJT_id      int NOT NULL,
  cJT_Name    nvarchar(40) COLLATE SQLSRV,
  PRIMARY KEY (cGZGradeNum, iJT_id)
);

CREATE TABLE WA_grade (
  iPsnGrd_id int NOT NULL PRIMARY KEY,
  cPsnGrd    nvarchar(40) COLLATE SQLSRV
);
