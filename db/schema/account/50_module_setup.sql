-- The module's own set-up tables: locks, calendar, cost centres and processes, expense items,
-- account settings and options kept outside accinformation.

-- Cooperative record locks between users and computers: a lock is held while its row exists and
-- its holder lives. The holder's process is its machine's host name, its process id and which run
-- of that id it is (boot id and start time): a row whose process has ended on this machine is
-- free. A row without them (written by hand, or before they were kept) is held until released.
-- A per-object lock may name the function (menu code) that took it, for its refusal to name.
-- dSince: when the row was added, for the person who lists the rows and frees one by hand.
CREATE TABLE CA_control (
  csource     nvarchar(20)  COLLATE SQLSRV NOT NULL,
  cID         nvarchar(100) COLLATE SQLSRV,
  cuser       nvarchar(20)  COLLATE SQLSRV,
  ccomputer   nvarchar(100) COLLATE SQLSRV,
  cauth       nvarchar(10)  COLLATE SQLSRV,
  cHost       nvarchar(255) COLLATE SQLSRV,
  iProcessId  int,
  cProcessTag nvarchar(100) COLLATE SQLSRV,
  cFunction   nvarchar(20)  COLLATE SQLSRV,
  dSince      datetime DEFAULT (datetime('now', 'localtime'))
);
-- One holder per locked object of a kind; kinds without an id ("clear", "auto") repeat freely.
CREATE UNIQUE INDEX CA_control_key ON CA_control (csource, cID) WHERE cID IS NOT NULL;

-- A voucher generation run (CA0618) from its transaction until the ledger's voucher window is done
-- with it: its number, its user and computer, its process as a lock row names its holder, and the
-- ledger's interface table its rows went to. A run whose process has ended is given back by
-- whoever meets it, as Cancel in the window gives it back.
CREATE TABLE CA_GenRun (
  iRun        int NOT NULL PRIMARY KEY,
  cuser       nvarchar(20)  COLLATE SQLSRV,
  ccomputer   nvarchar(100) COLLATE SQLSRV,
  cHost       nvarchar(255) COLLATE SQLSRV,
  iProcessId  int,
  cProcessTag nvarchar(100) COLLATE SQLSRV,
  cInterface  nvarchar(255) COLLATE SQLSRV,
  dStarted    datetime
);
-- Each line a run took: the columns the run writes, as they stood before it, and the number of
-- the voucher it gave the line (none for a line it claimed without numbering).
CREATE TABLE CA_GenRunLine (
  iRun           int NOT NULL,
  ID             int NOT NULL,
  cNumber        nvarchar(100) COLLATE SQLSRV,
  cuser          nvarchar(20)  COLLATE SQLSRV,
  copernum       nvarchar(100) COLLATE SQLSRV,
  cZwVoucherType nvarchar(10)  COLLATE SQLSRV,
  cbordepart     nvarchar(51)  COLLATE SQLSRV,
  cleddepart     nvarchar(51)  COLLATE SQLSRV,
  ddate          datetime,
  PRIMARY KEY (iRun, ID)
);

-- The costing system's day (one date per row), rewritten by the helper service.
CREATE TABLE ca_sysdate (
  dDate datetime
);

-- The costing calendar state: step of the month-end, calculated flag, last closed month; and who
-- (user and computer) closed or restored a month last, whom another session's refusal names.
CREATE TABLE CA_cbsys (
  iStep      int DEFAULT 0,
  icalculate int DEFAULT 0,
  iEndMonth  int DEFAULT 0,
  cStepUser     nvarchar(20)  COLLATE SQLSRV,
  cStepComputer nvarchar(100) COLLATE SQLSRV
);

-- Departments that may be chosen as manufacturing cost centres by the user: code, name,
-- property, function right and a spare text (inserted by position).
CREATE TABLE CA_ManuDepts (
  cDepCode  nvarchar(12) COLLATE SQLSRV,
  cDepName  nvarchar(60) COLLATE SQLSRV,
  cProperty nvarchar(10) COLLATE SQLSRV,
  cFuncID   nvarchar(20) COLLATE SQLSRV,
  cMemo     nvarchar(20) COLLATE SQLSRV
);
CREATE INDEX ix_CA_ManuDepts_dep ON CA_ManuDepts (cDepCode);

-- Cost centres with their property (1 base production, 2 auxiliary production): departments, and
-- work centres that are cost centres of their own (bIsWCid 1, cDeptID = the work centre's code).
CREATE TABLE ca_depdf (
  cDeptID   nvarchar(20) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cProperty int NOT NULL DEFAULT 1,
  bIsWCid   bit DEFAULT 0,
  bIsBaseDep bit DEFAULT 1
);

-- Cost centre codes of the ledger view and their departments.
CREATE TABLE ca_costcenter (
  cCode nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cName nvarchar(60) COLLATE SQLSRV
);

CREATE TABLE ca_costcentermap (
  cCostCenterCode nvarchar(12) COLLATE SQLSRV NOT NULL,
  cDepCode        nvarchar(12) COLLATE SQLSRV NOT NULL,
  PRIMARY KEY (cCostCenterCode, cDepCode)
);

-- Processes of the cost centres. No build flag here: the voucher forms' "bbuild=0" inside a
-- sub-query over this table means the pending line's flag.
CREATE TABLE ca_predf (
  cprocedureid   nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cprocedurename nvarchar(60) COLLATE SQLSRV,
  cdeptid        nvarchar(12) COLLATE SQLSRV
);

-- Expense items per cost centre. cAmoType: '1' labour, '3' manufacturing overhead,
-- '4' outsourcing; iAttribute: 1 fixed, 0 variable overhead. cAmoID '0' is labour, '-1'
-- outsourcing processing fee.
CREATE TABLE CA_CostCD (
  cDeptID    nvarchar(12) COLLATE SQLSRV NOT NULL DEFAULT '',
  cAmoID     nvarchar(20) COLLATE SQLSRV NOT NULL,
  cAmoName   nvarchar(60) COLLATE SQLSRV,
  cAmoType   nvarchar(2)  COLLATE SQLSRV,
  cFormula   nvarchar(255) COLLATE SQLSRV,
  iAttribute int,
  PRIMARY KEY (cDeptID, cAmoID)
);

-- Accounts of the expense items of a cost centre.
CREATE TABLE pl_CO_CA_CostCDCode (
  AutoId   INTEGER PRIMARY KEY AUTOINCREMENT,
  cDeptID  nvarchar(12) COLLATE SQLSRV,
  cAmoID   nvarchar(20) COLLATE SQLSRV,
  cAmoName nvarchar(60) COLLATE SQLSRV,
  cCode    nvarchar(15) COLLATE SQLSRV
);

-- Ledger accounts of the carry-forward lines per inventory class, tab (cType) and production or
-- outsourcing (cInvType "0"/"1"). The fourth field's width (an account code's, 15) limits
-- account input in the grids.
CREATE TABLE pl_CO_InvCCode (
  AutoId            INTEGER PRIMARY KEY AUTOINCREMENT,
  cType             nvarchar(2)  COLLATE SQLSRV NOT NULL,
  cInvCCode         nvarchar(12) COLLATE SQLSRV,
  cInvCode          nvarchar(15) COLLATE SQLSRV,
  cInvType          nvarchar(1)  COLLATE SQLSRV,
  cInvQanDifCode    nvarchar(15) COLLATE SQLSRV,
  cInvPrcDifCode    nvarchar(15) COLLATE SQLSRV,
  cInvVerDifCode    nvarchar(15) COLLATE SQLSRV,
  cLbrCode          nvarchar(15) COLLATE SQLSRV,
  cLbrQanDifCode    nvarchar(15) COLLATE SQLSRV,
  cLbrPrcDifCode    nvarchar(15) COLLATE SQLSRV,
  cLbrVerDifCode    nvarchar(15) COLLATE SQLSRV,
  fSemiLaborDif     nvarchar(15) COLLATE SQLSRV,
  cManFixCode       nvarchar(15) COLLATE SQLSRV,
  cManFixQanDifCode nvarchar(15) COLLATE SQLSRV,
  cManFixPrcDifCode nvarchar(15) COLLATE SQLSRV,
  cManFixVerDifCode nvarchar(15) COLLATE SQLSRV,
  fSemiManuFixDif   nvarchar(15) COLLATE SQLSRV,
  cManVarCode       nvarchar(15) COLLATE SQLSRV,
  cManVarQanDifCode nvarchar(15) COLLATE SQLSRV,
  cManVarPrcDifCode nvarchar(15) COLLATE SQLSRV,
  cManVarVerDifCode nvarchar(15) COLLATE SQLSRV,
  fSemiManuVarDif   nvarchar(15) COLLATE SQLSRV,
  cOMCostCode       nvarchar(15) COLLATE SQLSRV,
  cOMCostDifCode    nvarchar(15) COLLATE SQLSRV,
  cOMCostVerDifCode nvarchar(15) COLLATE SQLSRV,
  fSemiOMCostDif    nvarchar(15) COLLATE SQLSRV
);

-- Options dialog tables: receive styles whose differences the calculation carries (CA_IDMAC and
-- pl_CO_OrtherRdStyleToCalDif), payroll categories mapped to labour items (CA_MAPC), the
-- allocation method of each cost centre (ca_depmethod).
CREATE TABLE CA_IDMAC (
  cOutID   nvarchar(5)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cOutName nvarchar(20) COLLATE SQLSRV,
  bType    bit DEFAULT 0
);

CREATE TABLE pl_CO_OrtherRdStyleToCalDif (
  cRdCode nvarchar(5) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  bType   bit DEFAULT 0
);

CREATE TABLE CA_MAPC (
  cInAmoID    nvarchar(20) COLLATE SQLSRV,
  cInAmoType  nvarchar(2)  COLLATE SQLSRV,
  iPepCtyID   int,
  cPepCtyName nvarchar(40) COLLATE SQLSRV
);

CREATE TABLE ca_depmethod (
  cDeptid nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  iMethod int DEFAULT 0,
  iOption int DEFAULT 0
);

-- Receive styles within the allocation range, and the expense items allocated by quantity.
CREATE TABLE Ca_AllocRangeDef (
  iRdCode nvarchar(5) COLLATE SQLSRV NOT NULL PRIMARY KEY
);

CREATE TABLE ca_feebyquantity (
  cDeptID nvarchar(12) COLLATE SQLSRV,
  cAmoID  nvarchar(20) COLLATE SQLSRV,
  bByQuantity bit DEFAULT 0
);

-- Posting state of the opening balances: 'MO' work in process, 'IN' inventory variances.
CREATE TABLE pl_CO_InitPost (
  Item     nvarchar(10) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  isPosted nvarchar(1)  COLLATE SQLSRV DEFAULT '0'
);
