-- The general ledger: chart of accounts, voucher types, month-end flags, vouchers and their locks.

-- Chart of accounts. bend marks a leaf; the flags say which auxiliary items an entry on the
-- account must carry; cass_item is the project-item class, cother a free auxiliary text.
CREATE TABLE code (
  ccode      nvarchar(15)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  ccode_name nvarchar(100) COLLATE SQLSRV NOT NULL,
  cclass     nvarchar(10)  COLLATE SQLSRV,
  igrade     tinyint NOT NULL,
  bend       bit NOT NULL DEFAULT 1,
  bproperty  bit DEFAULT 1,
  cbook_type nvarchar(10)  COLLATE SQLSRV,
  bdept      bit DEFAULT 0,
  bperson    bit DEFAULT 0,
  bcus       bit DEFAULT 0,
  bsup       bit DEFAULT 0,
  bitem      bit DEFAULT 0,
  cass_item  nvarchar(2)   COLLATE SQLSRV,
  cother     nvarchar(40)  COLLATE SQLSRV,
  iyear      smallint
);

-- Voucher types (signs); iAdjustFlag 0 marks an ordinary type.
CREATE TABLE dSign (
  isignseq    tinyint NOT NULL PRIMARY KEY,
  csign       nvarchar(10) COLLATE SQLSRV NOT NULL UNIQUE,
  ctext       nvarchar(20) COLLATE SQLSRV,
  itype       tinyint DEFAULT 0,
  iAdjustFlag tinyint DEFAULT 0
);

-- Month-end flags per period and subsystem.
CREATE TABLE gl_mend (
  iperiod  tinyint NOT NULL PRIMARY KEY,
  bflag    bit DEFAULT 0,
  bflag_ca bit DEFAULT 0,
  bflag_ia bit DEFAULT 0,
  bflag_wa bit DEFAULT 0,
  bflag_fa bit DEFAULT 0,
  bflag_ap bit DEFAULT 0,
  bflag_ar bit DEFAULT 0
);

-- Ledger voucher rows. iflag 1 = deleted, Null or 2 = live; cbook set = posted.
CREATE TABLE GL_accvouch (
  i_id         INTEGER PRIMARY KEY AUTOINCREMENT,
  iperiod      tinyint NOT NULL,
  csign        nvarchar(10)  COLLATE SQLSRV,
  isignseq     tinyint,
  ino_id       smallint,
  inid         smallint,
  dbill_date   datetime,
  idoc         smallint,
  cbill        nvarchar(20)  COLLATE SQLSRV,
  ccheck       nvarchar(20)  COLLATE SQLSRV,
  cbook        nvarchar(20)  COLLATE SQLSRV,
  ccashier     nvarchar(20)  COLLATE SQLSRV,
  iflag        tinyint,
  cdigest      nvarchar(120) COLLATE SQLSRV,
  ccode        nvarchar(15)  COLLATE SQLSRV,
  md           money DEFAULT 0,
  mc           money DEFAULT 0,
  md_f         money DEFAULT 0,
  mc_f         money DEFAULT 0,
  nfrat        float DEFAULT 0,
  nd_s         float DEFAULT 0,
  nc_s         float DEFAULT 0,
  cdept_id     nvarchar(12)  COLLATE SQLSRV,
  cperson_id   nvarchar(20)  COLLATE SQLSRV,
  ccus_id      nvarchar(20)  COLLATE SQLSRV,
  csup_id      nvarchar(20)  COLLATE SQLSRV,
  citem_id     nvarchar(20)  COLLATE SQLSRV,
  citem_class  nvarchar(2)   COLLATE SQLSRV,
  coutaccset   nvarchar(3)   COLLATE SQLSRV,
  ioutyear     smallint,
  coutsysname  nvarchar(50)  COLLATE SQLSRV,
  coutsysver   nvarchar(50)  COLLATE SQLSRV,
  doutbilldate datetime,
  ioutperiod   tinyint,
  coutsign     nvarchar(100) COLLATE SQLSRV,
  coutno_id    nvarchar(100) COLLATE SQLSRV,
  doutdate     datetime,
  coutbillsign nvarchar(20)  COLLATE SQLSRV,
  coutid       nvarchar(51)  COLLATE SQLSRV,
  iyear        smallint
);
CREATE INDEX GL_accvouch_out ON GL_accvouch (coutsysname, coutno_id);
CREATE INDEX GL_accvouch_no ON GL_accvouch (iperiod, isignseq, ino_id);
-- A system's posted reversals, found by the voucher windows and the close wizard as they open: a
-- few rows among every voucher of the year, read alone instead of through all of the system's rows.
CREATE INDEX GL_accvouch_reversal ON GL_accvouch (coutsysname, coutno_id) WHERE coutsign = '冲销凭证';

-- The ledger's last-number and maker register per voucher (read for the voucher's maker).
CREATE TABLE gl_ltdata1 (
  iperiod  tinyint NOT NULL,
  isignseq tinyint NOT NULL,
  ino_id   smallint NOT NULL,
  cMaster  nvarchar(20) COLLATE SQLSRV,
  PRIMARY KEY (iperiod, isignseq, ino_id)
);

-- Ledger voucher locks: a voucher being edited by a user on a machine. One holder per voucher,
-- so a lock row of a voucher someone else holds is refused.
CREATE TABLE GL_mvcontrol (
  iperiod  tinyint NOT NULL,
  csign    nvarchar(10)  COLLATE SQLSRV NOT NULL,
  ino_id   smallint NOT NULL,
  cuser    nvarchar(20)  COLLATE SQLSRV,
  cmachine nvarchar(100) COLLATE SQLSRV,
  cauth    nvarchar(10)  COLLATE SQLSRV,
  PRIMARY KEY (iperiod, csign, ino_id)
);
