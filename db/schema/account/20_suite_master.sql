-- The suite's master data: departments, persons, customers, vendors and their classes, project
-- items, work centres and resources.

CREATE TABLE department (
  cDepCode   nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cDepName   nvarchar(60) COLLATE SQLSRV NOT NULL,
  iDepGrade  tinyint,
  bDepEnd    bit DEFAULT 1,
  cDepPerson nvarchar(20) COLLATE SQLSRV,
  cDepProp   nvarchar(20) COLLATE SQLSRV,
  cDepPhone  nvarchar(30) COLLATE SQLSRV,
  cDepMemo   nvarchar(60) COLLATE SQLSRV
);

CREATE TABLE person (
  cPersonCode nvarchar(20) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cPersonName nvarchar(40) COLLATE SQLSRV NOT NULL,
  cDepCode    nvarchar(12) COLLATE SQLSRV,
  cPersonProp nvarchar(20) COLLATE SQLSRV
);

CREATE TABLE districtclass (
  cDCCode  nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cDCName  nvarchar(40) COLLATE SQLSRV,
  iDCGrade tinyint,
  bDCEnd   bit DEFAULT 1
);

CREATE TABLE customerclass (
  cCCCode  nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cCCName  nvarchar(40) COLLATE SQLSRV,
  iCCGrade tinyint,
  bCCEnd   bit DEFAULT 1
);

CREATE TABLE vendorclass (
  cVCCode  nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cVCName  nvarchar(40) COLLATE SQLSRV,
  iVCGrade tinyint,
  bVCEnd   bit DEFAULT 1
);

CREATE TABLE customer (
  cCusCode    nvarchar(20)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cCusName    nvarchar(98)  COLLATE SQLSRV NOT NULL,
  cCusAbbName nvarchar(60)  COLLATE SQLSRV,
  cCCCode     nvarchar(12)  COLLATE SQLSRV,
  cDCCode     nvarchar(12)  COLLATE SQLSRV,
  cCusDepart  nvarchar(12)  COLLATE SQLSRV,
  cCusPPerson nvarchar(20)  COLLATE SQLSRV
);

CREATE TABLE vendor (
  cVenCode    nvarchar(20)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cVenName    nvarchar(98)  COLLATE SQLSRV NOT NULL,
  cVenAbbName nvarchar(60)  COLLATE SQLSRV,
  cVCCode     nvarchar(12)  COLLATE SQLSRV,
  cDCCode     nvarchar(12)  COLLATE SQLSRV,
  cVenDepart  nvarchar(12)  COLLATE SQLSRV,
  cVenPPerson nvarchar(20)  COLLATE SQLSRV
);

-- Project item classes (fitem) and the items of class "99" (fitemss99) with their class table.
CREATE TABLE fitem (
  citem_class nvarchar(2)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  citem_text  nvarchar(40) COLLATE SQLSRV,
  citem_name  nvarchar(40) COLLATE SQLSRV,
  bclose      bit DEFAULT 0
);

CREATE TABLE fitemss99class (
  cItemCcode nvarchar(12) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cItemCname nvarchar(40) COLLATE SQLSRV,
  iItemCgrade tinyint,
  bItemCend  bit DEFAULT 1
);

CREATE TABLE fitemss99 (
  citemcode  nvarchar(20) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  citemname  nvarchar(60) COLLATE SQLSRV NOT NULL,
  bclose     bit DEFAULT 0,
  citemccode nvarchar(12) COLLATE SQLSRV,
  bomid      int,
  PartId     int
);

-- Work centres and resources of the shop floor.
CREATE TABLE sfc_workcenter (
  WcId        INTEGER PRIMARY KEY AUTOINCREMENT,
  WcCode      nvarchar(20) COLLATE SQLSRV NOT NULL UNIQUE,
  Description nvarchar(60) COLLATE SQLSRV,
  DeptCode    nvarchar(12) COLLATE SQLSRV
);

CREATE TABLE sfc_resource (
  ResId       INTEGER PRIMARY KEY AUTOINCREMENT,
  ResCode     nvarchar(20) COLLATE SQLSRV NOT NULL UNIQUE,
  Description nvarchar(60) COLLATE SQLSRV,
  ResType     tinyint,
  WcId        int,
  CostRate    float
);
