-- The metadata database of the account set: the dictionary of the suite's grid columns.
CREATE TABLE aa_columndic (
  AutoId   INTEGER PRIMARY KEY AUTOINCREMENT,
  ckey     nvarchar(60)  COLLATE SQLSRV NOT NULL,
  cfld     nvarchar(60)  COLLATE SQLSRV NOT NULL,
  cCaption nvarchar(60)  COLLATE SQLSRV,
  iColWidth int,
  UNIQUE (ckey, cfld)
);
