-- A carry-forward voucher of the costing module, made in January from two labour lines of the
-- cost centres 05 and 06 and posted, then reversed under the same external number, the reversal
-- posted too. Its lines stay built until a voucher window re-opens them as pending lines; the
-- calculation's check of built lines passes over it, as its reversal is posted.
INSERT INTO pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cbordepid,
    cledsjtid, cleddepid, cDeptID, cAmoID, COVersion, bbuild, bdel, cuser, copernum, cbordepart, cleddepart, ddate) VALUES
  ('9001', '结转本期发生人工费用', 1, 1200, '结转本期发生人工费用(1期)', '转', '140402', NULL, '500102', '05', '05', '',
   '202601001', 1, 0, NULL, 'CA2026010001', 'B9001', 'L9001', '2026-01-31'),
  ('9002', '结转本期发生人工费用', 1, 800, '结转本期发生人工费用(1期)', '转', '140402', NULL, '500102', '06', '06', '',
   '202601001', 1, 0, NULL, 'CA2026010001', 'B9002', 'L9002', '2026-01-31');

-- The voucher (转 5) and its reversal (转 6, the same entries in red), both posted.
INSERT INTO GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, ccheck, cbook, iflag,
    cdigest, ccode, md, mc, cdept_id, coutsysname, ioutperiod, iyear, ioutyear, doutbilldate, coutsign,
    coutno_id, coutid)
  SELECT 1, '转', 2, v.ino, l.n, '2026-01-31', 0, 'demo', 'cost', 'demo', NULL, '结转本期发生人工费用(1期)',
         l.code, l.md * v.sign, l.mc * v.sign, l.dept, 'CA', 1, 2026, 2026, '2026-01-31', v.kind,
         'CA2026010001', l.entry
  FROM (SELECT 5 AS ino, 1 AS sign, '标准成本结转' AS kind UNION ALL SELECT 6, -1, '冲销凭证') v
  CROSS JOIN (SELECT 1 AS n, '140402' AS code, 1200 AS md, 0 AS mc, NULL AS dept, 'B9001' AS entry
              UNION ALL SELECT 2, '500102', 0, 1200, '05', 'L9001'
              UNION ALL SELECT 3, '140402', 800, 0, NULL, 'B9002'
              UNION ALL SELECT 4, '500102', 0, 800, '06', 'L9002') l;
INSERT INTO gl_ltdata1 (iperiod, isignseq, ino_id, cMaster) VALUES (1, 2, 5, 'demo'), (1, 2, 6, 'demo');
