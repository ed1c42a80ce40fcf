-- The demo account set 001 for 2026: its users and twelve monthly periods.
INSERT INTO ua_account (cAcc_Id, cAcc_Name, cAcc_Path, iYear, iMonth, cAcc_Master, cCurName, cUnitName, cDatabase)
VALUES ('001', '莫尔凡精密机械', '', 2026, 1, 'demo', '人民币', '莫尔凡精密机械有限公司', 'cadata_001');

INSERT INTO ua_account_sub (cAcc_Id, iYear, cSub_Id, bClosing, iModiPeriod, dSubSysUsed) VALUES
  ('001', 2026, 'GL', 0, 1, '2026-01-01'),
  ('001', 2026, 'IA', 0, 1, '2026-01-01'),
  ('001', 2026, 'CA', 0, 1, '2026-01-01');

INSERT INTO ua_user (cUser_Id, cUser_Name, cPassword, cDept, bAdmin) VALUES
  ('demo', '演示', '', '财务部', 1),
  ('cost', '成本会计', '', '财务部', 0),
  ('wage', '工资核算', '', '装配车间', 0);

INSERT INTO ua_period (cAcc_id, iYear, iId, dBegin, dEnd) VALUES
  ('001', 2026, 1,  '2026-01-01', '2026-01-31'),
  ('001', 2026, 2,  '2026-02-01', '2026-02-28'),
  ('001', 2026, 3,  '2026-03-01', '2026-03-31'),
  ('001', 2026, 4,  '2026-04-01', '2026-04-30'),
  ('001', 2026, 5,  '2026-05-01', '2026-05-31'),
  ('001', 2026, 6,  '2026-06-01', '2026-06-30'),
  ('001', 2026, 7,  '2026-07-01', '2026-07-31'),
  ('001', 2026, 8,  '2026-08-01', '2026-08-31'),
  ('001', 2026, 9,  '2026-09-01', '2026-09-30'),
  ('001', 2026, 10, '2026-10-01', '2026-10-31'),
  ('001', 2026, 11, '2026-11-01', '2026-11-30'),
  ('001', 2026, 12, '2026-12-01', '2026-12-31');
