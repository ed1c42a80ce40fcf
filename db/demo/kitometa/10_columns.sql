-- The grid column dictionary of the structured query; the free items take their names at run time.
INSERT INTO aa_columndic (ckey, cfld, cCaption, iColWidth) VALUES
  ('CA_StdCostQuery', 'B.cInvCode', '存货编码', 1200),
  ('CA_StdCostQuery', 'B.free1', '自由项1', 1000),
  ('CA_StdCostQuery', 'B.free2', '自由项2', 1000);
