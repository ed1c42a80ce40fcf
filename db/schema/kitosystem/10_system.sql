-- System database: account sets, users, accounting periods and the function locks of the logins.

CREATE TABLE ua_account (
  cAcc_Id   nvarchar(3)   COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cAcc_Name nvarchar(60)  COLLATE SQLSRV,
  cAcc_Path nvarchar(255) COLLATE SQLSRV,
  iYear     smallint,
  iMonth    tinyint,
  cAcc_Master nvarchar(20) COLLATE SQLSRV,
  cCurName  nvarchar(20)  COLLATE SQLSRV,
  cUnitName nvarchar(100) COLLATE SQLSRV,
  cDatabase nvarchar(60)  COLLATE SQLSRV
);

-- One row per account set and year (the account database of the year).
CREATE TABLE ua_account_sub (
  cAcc_Id   nvarchar(3)  COLLATE SQLSRV NOT NULL,
  iYear     smallint NOT NULL,
  cSub_Id   nvarchar(2)  COLLATE SQLSRV NOT NULL,
  bClosing  bit DEFAULT 0,
  iModiPeriod tinyint,
  dSubSysUsed datetime,
  PRIMARY KEY (cAcc_Id, iYear, cSub_Id)
);

CREATE TABLE ua_user (
  cUser_Id   nvarchar(20) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  cUser_Name nvarchar(40) COLLATE SQLSRV,
  cPassword  nvarchar(40) COLLATE SQLSRV,
  cDept      nvarchar(40) COLLATE SQLSRV,
  bAdmin     bit DEFAULT 0,
  nState     int DEFAULT 0
);

-- Accounting periods: iId 1..12 of a year, compared by the module also with quoted numbers.
CREATE TABLE ua_period (
  cAcc_id nvarchar(3) COLLATE SQLSRV NOT NULL,
  iYear   smallint NOT NULL,
  iId     tinyint  NOT NULL CHECK (iId BETWEEN 1 AND 13),
  dBegin  datetime NOT NULL,
  dEnd    datetime NOT NULL,
  bIsDelete bit DEFAULT 0,
  PRIMARY KEY (cAcc_id, iYear, iId),
  CHECK (dBegin <= dEnd)
);

-- Function locks of the logins: a function is held while its row exists. The key refuses a
-- second holder of one function of an account set and year. The holder is its login's station
-- ("<computer>#<n>"), its process id and which run of that id it is (boot id and start time): a
-- row whose process has ended on this computer, or whose id now names another run, is free.
-- iPeriod: the login's month, what the function worked on (0: the login date is in no period).
CREATE TABLE ua_task (
  cAcc_Id     nvarchar(3)   COLLATE SQLSRV NOT NULL,
  iYear       smallint      NOT NULL,
  cTaskCode   nvarchar(40)  COLLATE SQLSRV NOT NULL,
  cSub_Id     nvarchar(2)   COLLATE SQLSRV,
  cUser_Id    nvarchar(20)  COLLATE SQLSRV NOT NULL,
  cStation    nvarchar(100) COLLATE SQLSRV,
  iProcessId  int,
  dStart      datetime,
  cProcessTag nvarchar(100) COLLATE SQLSRV,
  iPeriod     smallint,
  PRIMARY KEY (cAcc_Id, iYear, cTaskCode)
);

-- Function codes that exclude each other (a held function refuses the others of its group).
CREATE TABLE ua_task_exclusive (
  cTaskCode  nvarchar(40) COLLATE SQLSRV NOT NULL,
  cExclusive nvarchar(40) COLLATE SQLSRV NOT NULL,
  PRIMARY KEY (cTaskCode, cExclusive)
);
