-- The suite's common tables: options, users' rights, self-defined items, print settings and the
-- catalogue of documents.

-- Options of every subsystem, one row per option: cSysID names the subsystem ("CA", "IA", ...),
-- cID the option id and cName its name; the module reads some by id, some by name, one by caption.
CREATE TABLE accinformation (
  cSysID   nvarchar(10)  COLLATE SQLSRV NOT NULL,
  cID      nvarchar(20)  COLLATE SQLSRV NOT NULL,
  cName    nvarchar(60)  COLLATE SQLSRV,
  cCaption nvarchar(100) COLLATE SQLSRV,
  cType    nvarchar(20)  COLLATE SQLSRV,
  cValue   nvarchar(255) COLLATE SQLSRV,
  cDefault nvarchar(255) COLLATE SQLSRV,
  bVisible bit DEFAULT 1,
  bEnable  bit DEFAULT 1,
  PRIMARY KEY (cSysID, cID)
);

CREATE TABLE aa_busobject (
  cBusObId     nvarchar(20) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cBusObName   nvarchar(60) COLLATE SQLSRV,
  iAuthType    int,
  bAuthControl bit DEFAULT 0
);

CREATE TABLE aa_holdauth (
  AutoId   INTEGER PRIMARY KEY AUTOINCREMENT,
  cACCode  nvarchar(20) COLLATE SQLSRV,
  cBusObId nvarchar(20) COLLATE SQLSRV,
  cUserId  nvarchar(20) COLLATE SQLSRV,
  cFuncID  nvarchar(20) COLLATE SQLSRV
);

-- Saved column sets of the suite's grids.
CREATE TABLE aa_columnset (
  AutoId   INTEGER PRIMARY KEY AUTOINCREMENT,
  ckey     nvarchar(60)  COLLATE SQLSRV,
  cfld     nvarchar(60)  COLLATE SQLSRV,
  cCaption nvarchar(60)  COLLATE SQLSRV,
  iColPos  int,
  iColWidth int,
  bShow    bit DEFAULT 1
);

-- Captions of filter items by language.
CREATE TABLE ua_caption (
  AutoId    INTEGER PRIMARY KEY AUTOINCREMENT,
  cver      nvarchar(100) COLLATE SQLSRV,
  clocaleid nvarchar(10)  COLLATE SQLSRV,
  cCaption  nvarchar(100) COLLATE SQLSRV
);

-- Names of the self-defined items ("自由项1".."自由项10" of class "存货", header items, ...).
CREATE TABLE userdef (
  cId       nvarchar(10) COLLATE SQLSRV NOT NULL,
  cClass    nvarchar(20) COLLATE SQLSRV NOT NULL,
  cItem     nvarchar(20) COLLATE SQLSRV NOT NULL,
  cItemName nvarchar(40) COLLATE SQLSRV,
  cType     nvarchar(10) COLLATE SQLSRV,
  iLength   int,
  bInput    bit DEFAULT 0,
  PRIMARY KEY (cClass, cItem)
);

CREATE TABLE userdefine (
  AutoId INTEGER PRIMARY KEY AUTOINCREMENT,
  cID    nvarchar(10)  COLLATE SQLSRV,
  cValue nvarchar(120) COLLATE SQLSRV,
  cAlias nvarchar(120) COLLATE SQLSRV
);

-- Document cards of the suite and their default display and print templates.
CREATE TABLE vouchers (
  CardNumber nvarchar(30) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cCardName  nvarchar(60) COLLATE SQLSRV,
  DEF_ID     int,
  DEF_ID_PRN int
);

CREATE TABLE vouchertemplates (
  VT_ID           INTEGER PRIMARY KEY AUTOINCREMENT,
  VT_Name         nvarchar(60) COLLATE SQLSRV,
  VT_CardNumber   nvarchar(30) COLLATE SQLSRV,
  VT_TemplateMode int
);

-- The fields a template lays out: in the head (cSection 'T') a caption and its value at a line
-- (iRow) and a place in it (iCol), in the body ('B') a column of the grid at its place (iCol);
-- iWidth is the value's width in twips, cFormat a number's pattern ("#,##0.00"; empty: as stored).
CREATE TABLE vouchertemplateitems (
  VTI_ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  VT_ID      int NOT NULL,
  cSection   nvarchar(1)  COLLATE SQLSRV NOT NULL,
  iRow       int,
  iCol       int NOT NULL,
  cFieldName nvarchar(60) COLLATE SQLSRV NOT NULL,
  iWidth     int,
  cFormat    nvarchar(30) COLLATE SQLSRV
);

-- The captions of a template's fields, one per language.
CREATE TABLE vouchertemplateitems_lang (
  VTI_ID    int NOT NULL,
  clocaleid nvarchar(10) COLLATE SQLSRV NOT NULL,
  cCaption  nvarchar(60) COLLATE SQLSRV,
  PRIMARY KEY (VTI_ID, clocaleid)
);

-- Print settings, one row per form of a subsystem.
CREATE TABLE PrintEx (
  cSystemName  nvarchar(10)  COLLATE SQLSRV NOT NULL,
  cTableCode   nvarchar(20)  COLLATE SQLSRV NOT NULL,
  cTableName   nvarchar(40)  COLLATE SQLSRV,
  nTableNum    int,
  cPaperType   nvarchar(255) COLLATE SQLSRV,
  bOrientation bit DEFAULT 0,
  iTitleRes    int,
  cResPathHead nvarchar(255) COLLATE SQLSRV,
  cResPathTail nvarchar(255) COLLATE SQLSRV,
  PRIMARY KEY (cSystemName, cTableCode)
);

-- Report flags of the suite's general report definitions.
CREATE TABLE rpt_glbdef_base (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  SystemID nvarchar(10)  COLLATE SQLSRV,
  Name     nvarchar(100) COLLATE SQLSRV,
  bNewRpt  bit DEFAULT 0
);

-- Document kinds and receive/dispatch styles.
CREATE TABLE vouchtype (
  cVouchType nvarchar(2)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cVouchName nvarchar(30) COLLATE SQLSRV,
  cVouchMode nvarchar(10) COLLATE SQLSRV
);

CREATE TABLE Rd_Style (
  cRdCode  nvarchar(5)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cRdName  nvarchar(20) COLLATE SQLSRV,
  iRdGrade tinyint,
  bRdFlag  bit,
  bRdEnd   bit DEFAULT 1
);
