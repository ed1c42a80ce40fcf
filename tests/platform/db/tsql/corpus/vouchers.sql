if not object_id('tempdb..#tempZWTable01') is null drop table #tempZWTable01
====
select A.*,A.cLedDepID as cleddepCode ,A.cBorDepID as cbordepCode , cast('' as nvarchar(100)) as CoutID, cast('' as nvarchar(100)) as coutsign into #tempZWTable01
from  pl_CO_CA_SPDf  A  where A.bbuild=0
====
select *  from  #tempZWTable01
====
update #tempZWTable01 set CoutID = '0001', coutsign = N'结转标准及差异'
====
if not object_id('tempdb..#flagTable') is null drop table #flagTable
====
select 1 as flag into #flagTable  union select 2 
====
if not object_id('tempdb..#ZWTable') is null drop table #ZWTable
====
select A.* ,B.* ,identity(int,1,1) as inid into #ZWTable from #tempZWTable01  A inner join #flagTable B on 1=1 order by id,flag 
====
select inid, id, flag, CoutID from #ZWTable order by inid
====
if exists (select * from sysobjects where id = object_id(N'[_DEBUG]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) 
    drop table [_DEBUG] 
====
SELECT '2026-05-31 10:00:00|ERR|it''s broken' AS [DEBUG_LINE] INTO [_DEBUG] 
====
if exists (select * from sysobjects where id = object_id(N'[_DEBUG]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) 
    drop table [_DEBUG] 
