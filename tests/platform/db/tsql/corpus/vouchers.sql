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
====
# Re-opening reversed voucher lines (the voucher query and the month-end wizard count iflag 2 too)
select distinct coutsign,coutno_id,ioutperiod from GL_accvouch where  (coutsysname=N'CA' and not cbook is null and (iflag is null or iflag=2) and coutsign=N'冲销凭证')
====
select * from pl_CO_CA_SPDf where copernum=N'V''1'
====
select isnull(max(ID), 0) as LastId from pl_CO_CA_SPDf
====
insert into pl_CO_CA_SPDf (AutoId, cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cbordepid, cboriteid, cboriteclsid, cborcusid, cborvenid, cborperid, cledsjtid, cleddepid, clediteid, clediteclsid, cledcusid, cledvenid, cledperid, cPPid, cUsePPID, COVersion, cprocedureid, csevid, cAmoID, cDeptID, cRdCode, cBusDepCode, cInvCode, cSBVCode, iSBVSubSN, iJDFlag, iOrder, cVouchType, cVouchCode, bbuild, bdel, cuser, copernum, cbordepart, cleddepart, ddate) select AutoId, cnum, cType, case when iPeriod < 3 then 3 else iPeriod end, iamo, ccomments, cZwVoucherType, cborsjtid, cbordepid, cboriteid, cboriteclsid, cborcusid, cborvenid, cborperid, cledsjtid, cleddepid, clediteid, clediteclsid, cledcusid, cledvenid, cledperid, cPPid, cUsePPID, COVersion, cprocedureid, csevid, cAmoID, cDeptID, cRdCode, cBusDepCode, cInvCode, cSBVCode, iSBVSubSN, iJDFlag, iOrder, cVouchType, cVouchCode, 0, 0, '', null, null, null, null from pl_CO_CA_SPDf where copernum=N'V''1' order by ID
====
update pl_CO_CA_SPDf set cnum = left(isnull(cnum, ''), 1) + convert(nvarchar(49), ID) where ID > 0
====
DELETE   from pl_CO_CA_SPDf where copernum=N'V''1'
====
# The sales cost variance lines of a period: pending, then one voucher's built lines among given ids
SELECT DISTINCT  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName,  
     ISNULL(pl_CO_CA_SPDf.iSBVSubSN, 0) AS iSBVSubSN, 
     ISNULL(pl_CO_CA_SPDf.cSBVCode, '') AS cSBVCode, 
     ISNULL(pl_CO_CA_SPDf.AutoId, 0) AS AutoId, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, 
     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS cInvCode, 
     ISNULL(Inventory.cInvName, '') AS cInvName, 
     ISNULL(Inventory.cInvStd, '') AS cInvStd, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') AS cborsjtid, 
     ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments  
FROM pl_CO_CA_SPDf LEFT OUTER JOIN Inventory ON  
     pl_CO_CA_SPDf.cInvCode=Inventory.cInvCode  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode 
WHERE (pl_CO_CA_SPDf.iperiod = 1) AND 
     (pl_CO_CA_SPDf.cType=N'结转销售成本差异') AND 
     (bbuild = 0) 
      
ORDER BY pl_CO_CA_SPDf.cSBVCode, pl_CO_CA_SPDf.iSBVSubSN, pl_CO_CA_SPDf.iOrder 
====
SELECT DISTINCT  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName,  
     ISNULL(pl_CO_CA_SPDf.iSBVSubSN, 0) AS iSBVSubSN, 
     ISNULL(pl_CO_CA_SPDf.cSBVCode, '') AS cSBVCode, 
     ISNULL(pl_CO_CA_SPDf.AutoId, 0) AS AutoId, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, 
     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS cInvCode, 
     ISNULL(Inventory.cInvName, '') AS cInvName, 
     ISNULL(Inventory.cInvStd, '') AS cInvStd, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') AS cborsjtid, 
     ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments  
FROM pl_CO_CA_SPDf LEFT OUTER JOIN Inventory ON  
     pl_CO_CA_SPDf.cInvCode=Inventory.cInvCode  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode 
WHERE (pl_CO_CA_SPDf.iperiod = 1) AND 
     (pl_CO_CA_SPDf.cType=N'结转销售成本差异') AND 
     pl_CO_CA_SPDf.ID IN (1,2,3) AND      (bbuild = 1) 
      AND (pl_CO_CA_SPDf.copernum = 'V''1') 
ORDER BY pl_CO_CA_SPDf.cSBVCode, pl_CO_CA_SPDf.iSBVSubSN, pl_CO_CA_SPDf.iOrder 
====
# The generation form's list of pending lines: the work table of the candidate lines, read through
# the filter, the freeing of a line set aside, and the table dropped once read
SELECT *  into #TempTable7  FROM ( 
 SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName,  Rd_Style.cRdName, 
     ISNULL(Caq_COReal.cdepname, '') AS cdepname, 
     ISNULL(Caq_COReal.cMOCode, '') AS cMOCode, 
     ISNULL(Caq_COReal.iMOSubSN, '') AS iMOSubSN 
FROM Caq_COReal  join pl_CO_CA_SPDf ON  
     pl_CO_CA_SPDf.cppid = Caq_COReal.iRealCOID  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = Rd_Style.crdcode  left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode 
WHERE pl_CO_CA_SPDf.iperiod <= 1 AND bbuild=0 AND   
     (pl_CO_CA_SPDf.iamo<>0) AND   
    cUsePPID = 0
 UNION  
 SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName, Rd_Style.cRdName,  
     ISNULL(pl_CO_OMCOReal_Cur_v.cdepname, '') AS cdepname, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cMOCode, '') AS cMOCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.iMOSubSN, '') AS iMOSubSN 
FROM pl_CO_OMCOReal_Cur_v  join pl_CO_CA_SPDf ON  
     pl_CO_CA_SPDf.cppid = pl_CO_OMCOReal_Cur_v.iRealCOID  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = Rd_Style.crdcode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode  
WHERE pl_CO_CA_SPDf.iperiod <= 1 AND bbuild=0 AND   
     (pl_CO_CA_SPDf.iamo<>0) AND   
     cUsePPID= 1 ) TableCache  
UNION  
 SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName, Rd_Style.cRdName, 
     Caq_CostCenter.cdepName AS cdepname,  
     '' AS cMOCode, 
     '' AS iMOSubSN 
FROM pl_CO_CA_SPDf  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = Rd_Style.crdcode left join Caq_CostCenter on Caq_CostCenter.cDeptID = pl_CO_CA_SPDf.cdeptid left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode 
WHERE pl_CO_CA_SPDf.iperiod <= 1 AND bbuild=0 AND   
     (pl_CO_CA_SPDf.iamo<>0) AND    
      isnull(pl_CO_CA_SPDf.cppid,0) =0 and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 and isnull(pl_CO_CA_SPDf.iSBVSubSN,0)=0 
UNION  
 SELECT pl_CO_CA_SPDf.*,T.cDepName as BusDepName, Rd_Style.cRdName, 
     '' AS cdepname,  
     pl_CO_CA_SPDf.cSBVCode  AS cMOCode, 
     pl_CO_CA_SPDf.iSBVSubSN  AS iMOSubSN 
FROM pl_CO_CA_SPDf  left join Rd_Style on   pl_CO_CA_SPDf.cRdCode = Rd_Style.crdcode left join Caq_CostCenter on Caq_CostCenter.cDeptID = pl_CO_CA_SPDf.cdeptid left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode 
WHERE pl_CO_CA_SPDf.iperiod <= 1 AND bbuild=0 AND   
     (pl_CO_CA_SPDf.iamo<>0) AND    
      isnull(pl_CO_CA_SPDf.cppid,0) =0 and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 and isnull(pl_CO_CA_SPDf.iSBVSubSN,0) <> 0 
ORDER BY cMOCode, iMOSubSN, cSBVCode, iSBVSubSn, iOrder
====
select * from #TempTable7
====
select * from #TempTable7 where   iperiod='01'  
====
UPDATE pl_CO_CA_SPDf SET cuser=N'', copernum = Null WHERE (id=12)
====
DROP TABLE #TempTable7
====
# The generation form's start-up frees the user's claims (by id and by name); its option reads are
# the mode dialog's
UPDATE pl_CO_CA_SPDf SET cuser=N'' WHERE cuser = 'demo' or cuser = N'演示'
====
# The check of a line being marked
select * from pl_CO_CA_SPDf where (id=12and bbuild=0 and  ISNULL(pl_CO_CA_SPDf.cborsjtid, '')<>'' and ISNULL(pl_CO_CA_SPDf.cledsjtid, '')<>'' and ISNULL(pl_CO_CA_SPDf.ccomments, '')<>'' and not (pl_CO_CA_SPDf.cZWVoucherType is null) and not (pl_CO_CA_SPDf.iamo=0))
====
# The ledger saved a voucher: its lines are built
update pl_CO_CA_SPDf set bBuild = '1' ,czwvouchertype = 'O''K' where copernum =N'V''1'   
====
# The voucher line form: the product receipt variance lines (pending of a cost centre; one voucher's
# built lines of a list of ids), and the missing voucher type of the period's lines
select distinct T.cDepName as BusDepName, pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode   where (pl_CO_CA_SPDf.iperiod=1 and Caq_COReal.cDepName=N'机加工车间' and pl_CO_CA_SPDf.cType=N'结转产品入库差异' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and isnull(cUsePPID,0)=0) Union select distinct  T.cDepName as BusDepName, pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode   where (pl_CO_CA_SPDf.iperiod=1 and pl_CO_OMCOReal_Cur_v.cDepName=N'机加工车间' and pl_CO_CA_SPDf.cType=N'结转产品入库差异' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and cUsePPID=1)  Union select distinct  T.cDepName as BusDepName,  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, '' as  VoucherType,'' as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,'' as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName, '' as  cInvStd,'' as  Free1,'' as  Free2,'' as  Free3,'' as  Free4,'' as  Free5,'' as  Free6,'' as  Free7,'' as  Free8,'' as  Free9,'' as  Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join inventory   on  inventory.cINvCode = pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode    where (pl_CO_CA_SPDf.iperiod=1 and    pl_CO_CA_SPDf.cType='结转产品入库差异' and isnull(cDeptid,'') = N'机加工车间' and bbuild=0 and  isnull(pl_CO_CA_SPDf.cppid,0) =0   and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )order by pl_CO_CA_SPDf.cppid
====
select distinct T.cDepName as BusDepName, pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode   where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND pl_CO_CA_SPDf.cType=N'结转产品入库差异' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=0) Union select distinct  T.cDepName as BusDepName, pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode   where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND pl_CO_CA_SPDf.cType=N'结转产品入库差异' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and cUsePPID=1)  Union select distinct  T.cDepName as BusDepName,  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, '' as  VoucherType,'' as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,'' as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName, '' as  cInvStd,'' as  Free1,'' as  Free2,'' as  Free3,'' as  Free4,'' as  Free5,'' as  Free6,'' as  Free7,'' as  Free8,'' as  Free9,'' as  Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join inventory   on  inventory.cINvCode = pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode    where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND pl_CO_CA_SPDf.cType='结转产品入库差异' and isnull(cDeptid,'') = N'O''Brien' and bbuild=1 and  isnull(pl_CO_CA_SPDf.cppid,0) =0   AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )order by pl_CO_CA_SPDf.cppid
====
update pl_CO_CA_SPDf set czwvouchertype = N'记' Where (pl_CO_CA_SPDf.iperiod = 1 and pl_CO_CA_SPDf.cType=N'结转产品入库差异' and not (pl_CO_CA_SPDf.cppid is null) and  pl_CO_CA_SPDf.cprocedureid in (select cprocedureid from CA_PreDF where bbuild=0 )) and isnull(cuser, '') = '' and isnull(bdel, 0) = 0
====
# Its load: the option that hides the expense items, and the expense items
select cValue from accinformation where csysid='ca' and cid='08'
====
select distinct (CASE ISNULL(camoid, '0') WHEN ''THEN '0' ELSE camoid END) AS camoid,camoname  from ca_costcd
====
# A voucher-type choice: the kind's pending unnumbered lines of the period (the first tab's by cost
# centre), each free one written
select * from pl_CO_CA_SPDf where ctype='结转产品入库差异' and iperiod=1 and bbuild=0 and copernum is null
====
select pl_CO_CA_SPDf.* from pl_CO_CA_SPDf INNER JOIN Caq_COReal ON Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where pl_CO_CA_SPDf.ctype='结转产品出库差异' and iperiod=1 and bbuild=0 and copernum is null and Caq_COReal.cDepName =N'O''Brien'
====
UPDATE pl_CO_CA_SPDf SET czwvouchertype = '记' WHERE id = 1 
====
# The voucher query's list of the module's vouchers of a period range, one row a voucher
select doutdate,ino_id,coutno_id,max(cbook) as cbook,csign,max(ccashier) as ccashier,dbill_date,cbill,max(ccheck) as ccheck,coutsign from gl_accvouch where (ioutyear =N'2026') and ( ioutperiod between 1 and 3 and coutsysname=N'ca'  and (iflag=2 or iflag is null)) group by doutdate,ino_id,coutno_id,csign,dbill_date,cbill,coutsign order by doutdate 
====
# A voucher of the list found again in the ledger (all rows, and the listed ones)
select * from GL_accvouch where (coutsysname=N'CA' and coutno_id=N'CA''2026' and coutsign=N'标准成本结转')
====
select * from GL_accvouch where (coutsysname=N'CA' and coutno_id=N'CA2026010001' and coutsign=N'标准成本结转' and (iflag is null or iflag=2))
====
# The deletion's refusal checks in the window's period range
select * from GL_accvouch where ( ioutperiod between 1 and 3 and coutsysname=N'CA' and coutsign=N'标准成本结转' and (iflag=2 or iflag is null) and ccheck is not null   and coutno_id=N'CA2026010001')
====
select * from GL_accvouch where ( ioutperiod between 1 and 3 and coutsysname=N'CA' and coutsign=N'标准成本结转' and (iflag=2 or iflag is null)  and ccashier is not null  and coutno_id=N'CA2026010001')
====
select * from GL_accvouch where ( ioutperiod between 1 and 3 and coutsysname=N'CA' and coutsign=N'标准成本结转' and (iflag<>2 or iflag is null)  and  coutno_id=N'CA2026010001')
====
Select top 1 cMaster From gl_ltdata1 Where iperiod=1and isignseq=2 and ino_id = 5 and cMaster is not null
====
# The deletion: the voucher's ledger rows, each voided under a ledger lock row, and its lines freed
select * from GL_accvouch where ( ioutperiod between 1 and 3 and coutsysname=N'CA' and  coutsign =N'标准成本结转' and coutno_id=N'CA2026010001' )
====
insert into GL_mvcontrol ( cauth,cmachine,csign,cuser,ino_id,iperiod ) values ('GL0201',  'WS1',  '转',  'demo',  5,  1)
====
UPDATE GL_accvouch SET iflag = 1 WHERE i_id = 999999
====
DELETE FROM GL_mvcontrol WHERE cauth = 'GL0201' AND cmachine = 'WS1' AND csign = '转' AND cuser = 'demo' AND ino_id = 5 AND iperiod = 1 
====
UPDATE pl_CO_CA_SPDf 
SET 
     cuser = '', 
     copernum = NULL, 
     iPeriod = 1,  
     bbuild = 0 
WHERE 
     copernum=N'NONE''1'

====
# The reversal's checks and reads
select distinct coutsign,coutno_id from GL_accvouch where (coutsysname=N'CA'  and coutno_id=N'CA2026010001' and (iflag is null or iflag=2))
====
select * from pl_CO_CA_SPDf where copernum=N'CA2026010001'
====
select * from GL_accvouch where (coutsysname=N'CA'  and coutno_id=N'CA2026010001' and not (coutsign=N'冲销凭证') and (iflag is null or iflag=2))
====
update pl_CO_CA_SPDf set cbordepart = N'B9001' where ID = 999999
====
# The reversal's rows in the ledger's interface table (made per computer by the ledger service)
#! translate-only
DELETE   from cadata_001..GL_CAInterface_WS1
====
#! translate-only
insert into cadata_001..GL_CAInterface_WS1 (ioutperiod, coutno_id, coutid, coutsysname, coutsysver, doutdate, doutbilldate, idoc, cbill, coutsign, cdigest, cCode, md, mc, md_f, mc_f, nfrat, nd_s, nc_s, cdept_id, bvouchedit, bvouchaddordele, bvouchmoneyhold, bvalueedit, bcodeedit, bpcsedit, bdeptedit, bitemedit, bcussupinput, coutaccset, ioutyear, inid, csign) values (1, N'CA2026010001', N'L9001', N'CA', NULL, '2026-01-31', '2026-01-31', 0, N'演示', N'冲销凭证', N'结转本期发生人工费用(1期)', N'500102', 0, -1200, 0, 0, 0, 0, 0, N'05', 1, 0, 1, 0, 0, 1, 1, 1, 1, N'001', 2026, 2, N'转')
====
# The merge of a line's side into an equal row
#! translate-only
select coutid, cdept_id, citem_id, ccus_id, csup_id, cperson_id, citem_class, md as amount from  cadata_001..GL_CAInterface_WS1  where (coutsysname=N'CA' and cbill=N'演示' and ioutperiod = 1) and coutno_id =N'CA2026010001' and ccode=N'140402' and ioutperiod =1 and mc=0
====
#! translate-only
update cadata_001..GL_CAInterface_WS1 set md = -2000 where (coutsysname=N'CA' and cbill=N'演示' and ioutperiod = 1) and coutno_id =N'CA2026010001' and ccode=N'140402' and ioutperiod =1 and mc=0 and coutid=N'B9001'
====
# The voucher line form's other kinds: whether a department is a base cost centre
select cProperty as bIsBaseDep from caq_costcenter where cDepName=N'机修车间'
====
# The product issue variance lines by order (pending of a cost centre; one voucher's built lines of
# a list of ids), by process, and the missing voucher type of each
select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser,isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode  where (pl_CO_CA_SPDf.iperiod=     1 and   Caq_COReal.cDepName=N'机加工车间' and      pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and isnull(cUsePPID,0)=0)  Union select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode where (pl_CO_CA_SPDf.iperiod=1 and   pl_CO_OMCOReal_Cur_v.cDepName=N'机加工车间' and pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and cUsePPID=1) Union select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, '' as  VoucherType,'' as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,'' as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName,'' as  cInvStd,'' as  Free1,'' as  Free2,'' as  Free3,'' as  Free4,'' as  Free5,'' as  Free6,'' as  Free7,'' as  Free8,'' as  Free9,'' as  Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join inventory   on  inventory.cINvCode = pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode  where (pl_CO_CA_SPDf.iperiod=1 and    pl_CO_CA_SPDf.cType='结转产品出库差异' and isnull(cDeptid,'') = N'机加工车间' and bbuild=0 and  isnull(pl_CO_CA_SPDf.cppid,0) =0   and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )order by pl_CO_CA_SPDf.cppid
====
select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser,isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode  where (pl_CO_CA_SPDf.iperiod=     1 and pl_CO_CA_SPDf.ID IN (1,2,3) AND      pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=0)  Union select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and cUsePPID=1) Union select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, '' as  VoucherType,'' as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,'' as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName,'' as  cInvStd,'' as  Free1,'' as  Free2,'' as  Free3,'' as  Free4,'' as  Free5,'' as  Free6,'' as  Free7,'' as  Free8,'' as  Free9,'' as  Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join inventory   on  inventory.cINvCode = pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode  where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND pl_CO_CA_SPDf.cType='结转产品出库差异' and isnull(cDeptid,'') = N'O''Brien' and bbuild=1 and  isnull(pl_CO_CA_SPDf.cppid,0) =0   AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )order by pl_CO_CA_SPDf.cppid
====
select pl_CO_CA_SPDf.COVersion,ca_predf.cprocedurename,pl_CO_CA_SPDf.csevid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from department inner join( ca_predf inner join pl_CO_CA_SPDf on ca_predf.cprocedureid = pl_CO_CA_SPDf.csevid) on department.cdepcode = ca_predf.cdeptid  where (pl_CO_CA_SPDf.iperiod=1 and department.cdepname=N'机修车间'and pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=0 and not (pl_CO_CA_SPDf.csevid is null) ) order by pl_CO_CA_SPDf.csevid
====
UPDATE pl_CO_CA_SPDf SET czwvouchertype = N'记' WHERE (pl_CO_CA_SPDf.iperiod = 1 and pl_CO_CA_SPDf.cppid in (select Caq_COReal.iRealCOID from Caq_COReal  where Caq_COReal.cdepname=N'机加工车间') and pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and (camoid=N'' ) ) and isnull(cuser, '') = '' and isnull(bdel, 0) = 0
====
update pl_CO_CA_SPDf set czwvouchertype = N'记'  where iperiod=1 and cType='结转产品出库差异' and bbuild=0 and not (csevid is null)  and isnull(cuser, '') = '' and isnull(bdel, 0) = 0
====
# The labour, overhead and outsourced processing lines of the period
select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=     1 and   Caq_COReal.cDepName=N'机加工车间' and   pl_CO_CA_SPDf.cType=N'结转本期发生人工费用' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and isnull(cUsePPID,0)=0)  Union select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=1 and   pl_CO_OMCOReal_Cur_v.cDepName=N'机加工车间' and pl_CO_CA_SPDf.cType=N'结转本期发生人工费用' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and cUsePPID=1)order by pl_CO_CA_SPDf.cppid
====
select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=     1 and pl_CO_CA_SPDf.ID IN (1,2,3) AND   pl_CO_CA_SPDf.cType=N'结转本期发生人工费用' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=0)  Union select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND pl_CO_CA_SPDf.cType=N'结转本期发生人工费用' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and cUsePPID=1)order by pl_CO_CA_SPDf.cppid
====
select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=     1 and pl_CO_CA_SPDf.ID IN (44,45) AND   Caq_COReal.cDepName=N'机加工车间' and      pl_CO_CA_SPDf.cType=N'结转本期发生制造费用' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and isnull(cUsePPID,0)=0)  Union select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=1 and   pl_CO_OMCOReal_Cur_v.cDepName=N'机加工车间' and      pl_CO_CA_SPDf.ID IN (44,45) AND  pl_CO_CA_SPDf.cType=N'结转本期发生制造费用' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and cUsePPID=1)order by pl_CO_CA_SPDf.cppid
====
select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=     1 and   Caq_COReal.cDepName=N'机加工车间' and      pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and isnull(cUsePPID,0)=0)  Union all  select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=1 and   pl_CO_OMCOReal_Cur_v.cDepName=N'机加工车间' and  pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and cUsePPID=1)  Union all   select distinct V.cVouchName as  VoucherType, '' as  iRealCOID, pl_CO_CA_SPDf.cdeptid as  cDeptID, Caq_CostCenter.cDepName  as  cDepName, pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN, pl_CO_CA_SPDf.cVouchCode as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName ,'' as  cInvStd,'' as  Free1,'' as  Free2, '' as  Free3,'' as  Free4,'' as  Free5,'' as  Free6,'' as  Free7,'' as  Free8,'' as  Free9,'' as  Free10, pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum, pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments    from   pl_CO_CA_SPDf   left join  Caq_CostCenter on Caq_CostCenter.cDeptID = pl_CO_CA_SPDf.cdeptid  left join vouchtype V  on V.cVouchType = pl_CO_CA_SPDf.cVouchType  left join inventory   on  inventory.cINvCode = pl_CO_CA_SPDf.cInvCode       where (pl_CO_CA_SPDf.iperiod=    1  and  Caq_CostCenter.cDepName=N'机加工车间' and      pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=0 and   isnull(pl_CO_CA_SPDf.cppid,0 ) = 0 and isnull(cUsePPID,0)=0) order by pl_CO_CA_SPDf.cppid
====
select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,Caq_COReal.iRealCOID,Caq_COReal.cDeptID,Caq_COReal.cDepName,pl_CO_CA_SPDf.COVersion,Caq_COReal.IdentCode,Caq_COReal.iMORouteSN,Caq_COReal.cMOCode,Caq_COReal.iMOSubSN,Caq_COReal.InvCode,Caq_COReal.cInvName,Caq_COReal.cInvStd,Caq_COReal.Free1,Caq_COReal.Free2,Caq_COReal.Free3,Caq_COReal.Free4,Caq_COReal.Free5,Caq_COReal.Free6,Caq_COReal.Free7,Caq_COReal.Free8,Caq_COReal.Free9,Caq_COReal.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from Caq_COReal inner join  pl_CO_CA_SPDf on Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=     1 and pl_CO_CA_SPDf.ID IN (1,2,3) AND      pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=0)  Union all  select distinct case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,pl_CO_OMCOReal_Cur_v.iRealCOID,pl_CO_OMCOReal_Cur_v.cDeptID,pl_CO_OMCOReal_Cur_v.cDepName,pl_CO_CA_SPDf.COVersion,pl_CO_OMCOReal_Cur_v.IdentCode,pl_CO_OMCOReal_Cur_v.iMORouteSN,pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_OMCOReal_Cur_v.InvCode,pl_CO_OMCOReal_Cur_v.cInvName,pl_CO_OMCOReal_Cur_v.cInvStd,pl_CO_OMCOReal_Cur_v.Free1,pl_CO_OMCOReal_Cur_v.Free2,pl_CO_OMCOReal_Cur_v.Free3,pl_CO_OMCOReal_Cur_v.Free4,pl_CO_OMCOReal_Cur_v.Free5,pl_CO_OMCOReal_Cur_v.Free6,pl_CO_OMCOReal_Cur_v.Free7,pl_CO_OMCOReal_Cur_v.Free8,pl_CO_OMCOReal_Cur_v.Free9,pl_CO_OMCOReal_Cur_v.Free10,pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_OMCOReal_Cur_v inner join  pl_CO_CA_SPDf on pl_CO_OMCOReal_Cur_v.iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=1 and      pl_CO_CA_SPDf.ID IN (1,2,3) AND  pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=1 and not (pl_CO_CA_SPDf.cppid is null) AND (pl_CO_CA_SPDf.copernum = 'V''1') and cUsePPID=1)  Union all   select distinct V.cVouchName as  VoucherType, '' as  iRealCOID, pl_CO_CA_SPDf.cdeptid as  cDeptID, Caq_CostCenter.cDepName  as  cDepName, pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN, pl_CO_CA_SPDf.cVouchCode as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName ,'' as  cInvStd,'' as  Free1,'' as  Free2, '' as  Free3,'' as  Free4,'' as  Free5,'' as  Free6,'' as  Free7,'' as  Free8,'' as  Free9,'' as  Free10, pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum, pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments    from   pl_CO_CA_SPDf   left join  Caq_CostCenter on Caq_CostCenter.cDeptID = pl_CO_CA_SPDf.cdeptid  left join vouchtype V  on V.cVouchType = pl_CO_CA_SPDf.cVouchType  left join inventory   on  inventory.cINvCode = pl_CO_CA_SPDf.cInvCode       where (pl_CO_CA_SPDf.iperiod=    1  and  Caq_CostCenter.cDepName=N'O''Brien' and      pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=0 and   isnull(pl_CO_CA_SPDf.cppid,0 ) = 0 and isnull(cUsePPID,0)=0) order by pl_CO_CA_SPDf.cppid
====
# The work-in-process and inventory update variance lines (duplicate result names, the first wins)
SELECT DISTINCT 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,
     ISNULL(Caq_COReal.iRealCOID, 0) AS iRealCOID, 
     ISNULL(Caq_COReal.cDeptID, '') AS cDeptID, 
     ISNULL(Caq_COReal.cDepName, '') AS cDepName, 
     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion, 
     ISNULL(Caq_COReal.IdentCode, '') AS IdentCode, 
     ISNULL(Caq_COReal.iMORouteSN, 0) AS iMORouteSN, 
     ISNULL(Caq_COReal.cMOCode, '') AS cMOCode, 
     ISNULL(Caq_COReal.iMOSubSN, 0) AS iMOSubSN, 
     ISNULL(Caq_COReal.InvCode, '') AS InvCode, 
     ISNULL(Caq_COReal.cInvName, '') AS cInvName, 
     ISNULL(Caq_COReal.cInvStd, '') AS cInvStd, 
     ISNULL(Caq_COReal.Free1, '') AS Free1, 
     ISNULL(Caq_COReal.Free2, '') AS Free2, 
     ISNULL(Caq_COReal.Free3, '') AS Free3, 
     ISNULL(Caq_COReal.Free4, '') AS Free4, 
     ISNULL(Caq_COReal.Free5, '') AS Free5, 
     ISNULL(Caq_COReal.Free6, '') AS Free6, 
     ISNULL(Caq_COReal.Free7, '') AS Free7, 
     ISNULL(Caq_COReal.Free8, '') AS Free8, 
     ISNULL(Caq_COReal.Free9, '') AS Free9, 
     ISNULL(Caq_COReal.Free10, '') AS Free10, 
     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE ISNULL(codee.ccode_name, '') END) AS ccode_name, 
     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments 
FROM Caq_COReal INNER JOIN pl_CO_CA_SPDf ON 
     Caq_COReal.iRealCOID = pl_CO_CA_SPDf.cppid LEFT OUTER JOIN code codeb ON 
     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON 
     pl_CO_CA_SPDf.cledsjtid = codee.ccode 
WHERE (pl_CO_CA_SPDf.iperiod = 1 AND 
  Caq_COReal.cDepName=N'机加工车间' and 
     (pl_CO_CA_SPDf.cType=N'结转在产更新差异') AND 
     (bbuild = 0) AND 
     NOT (pl_CO_CA_SPDf.cppid IS NULL) and isnull(cUsePPID,0)=0)      union 
     SELECT DISTINCT 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,
     ISNULL(pl_CO_OMCOReal_Cur_v.iRealCOID, 0) AS iRealCOID, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cDeptID, '') AS cDeptID, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cDepName, '') AS cDepName, 
     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion, 
     ISNULL(pl_CO_OMCOReal_Cur_v.IdentCode, '') AS IdentCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.iMORouteSN, 0) AS iMORouteSN, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cMOCode, '') AS cMOCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.iMOSubSN, 0) AS iMOSubSN, 
     ISNULL(pl_CO_OMCOReal_Cur_v.InvCode, '') AS InvCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cInvName, '') AS cInvName, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cInvStd, '') AS cInvStd, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free1, '') AS Free1, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free2, '') AS Free2, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free3, '') AS Free3, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free4, '') AS Free4, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free5, '') AS Free5, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free6, '') AS Free6, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free7, '') AS Free7, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free8, '') AS Free8, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free9, '') AS Free9, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free10, '') AS Free10, 
     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE ISNULL(codee.ccode_name, '') END) AS ccode_name, 
     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments 
FROM pl_CO_OMCOReal_Cur_v INNER JOIN pl_CO_CA_SPDf ON 
     pl_CO_OMCOReal_Cur_v.iRealCOID = pl_CO_CA_SPDf.cppid LEFT OUTER JOIN code codeb ON 
     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON 
     pl_CO_CA_SPDf.cledsjtid = codee.ccode 
WHERE (pl_CO_CA_SPDf.iperiod = 1 AND 
  pl_CO_OMCOReal_Cur_v.cDepName=N'机加工车间' and 
     (pl_CO_CA_SPDf.cType=N'结转在产更新差异') AND 
     (bbuild = 0) AND 
     NOT (pl_CO_CA_SPDf.cppid IS NULL) and isnull(cUsePPID,0)=1) 
ORDER BY pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_CA_SPDf.iOrder 
====
SELECT DISTINCT 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,
     ISNULL(Caq_COReal.iRealCOID, 0) AS iRealCOID, 
     ISNULL(Caq_COReal.cDeptID, '') AS cDeptID, 
     ISNULL(Caq_COReal.cDepName, '') AS cDepName, 
     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion, 
     ISNULL(Caq_COReal.IdentCode, '') AS IdentCode, 
     ISNULL(Caq_COReal.iMORouteSN, 0) AS iMORouteSN, 
     ISNULL(Caq_COReal.cMOCode, '') AS cMOCode, 
     ISNULL(Caq_COReal.iMOSubSN, 0) AS iMOSubSN, 
     ISNULL(Caq_COReal.InvCode, '') AS InvCode, 
     ISNULL(Caq_COReal.cInvName, '') AS cInvName, 
     ISNULL(Caq_COReal.cInvStd, '') AS cInvStd, 
     ISNULL(Caq_COReal.Free1, '') AS Free1, 
     ISNULL(Caq_COReal.Free2, '') AS Free2, 
     ISNULL(Caq_COReal.Free3, '') AS Free3, 
     ISNULL(Caq_COReal.Free4, '') AS Free4, 
     ISNULL(Caq_COReal.Free5, '') AS Free5, 
     ISNULL(Caq_COReal.Free6, '') AS Free6, 
     ISNULL(Caq_COReal.Free7, '') AS Free7, 
     ISNULL(Caq_COReal.Free8, '') AS Free8, 
     ISNULL(Caq_COReal.Free9, '') AS Free9, 
     ISNULL(Caq_COReal.Free10, '') AS Free10, 
     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE ISNULL(codee.ccode_name, '') END) AS ccode_name, 
     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments 
FROM Caq_COReal INNER JOIN pl_CO_CA_SPDf ON 
     Caq_COReal.iRealCOID = pl_CO_CA_SPDf.cppid LEFT OUTER JOIN code codeb ON 
     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON 
     pl_CO_CA_SPDf.cledsjtid = codee.ccode 
WHERE (pl_CO_CA_SPDf.iperiod = 1 AND 

     (pl_CO_CA_SPDf.cType=N'结转在产更新差异') AND 
     pl_CO_CA_SPDf.ID IN (1,2,3) AND      (bbuild = 1) AND 
     NOT (pl_CO_CA_SPDf.cppid IS NULL) AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=0)      union 
     SELECT DISTINCT 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType,
     ISNULL(pl_CO_OMCOReal_Cur_v.iRealCOID, 0) AS iRealCOID, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cDeptID, '') AS cDeptID, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cDepName, '') AS cDepName, 
     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion, 
     ISNULL(pl_CO_OMCOReal_Cur_v.IdentCode, '') AS IdentCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.iMORouteSN, 0) AS iMORouteSN, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cMOCode, '') AS cMOCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.iMOSubSN, 0) AS iMOSubSN, 
     ISNULL(pl_CO_OMCOReal_Cur_v.InvCode, '') AS InvCode, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cInvName, '') AS cInvName, 
     ISNULL(pl_CO_OMCOReal_Cur_v.cInvStd, '') AS cInvStd, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free1, '') AS Free1, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free2, '') AS Free2, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free3, '') AS Free3, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free4, '') AS Free4, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free5, '') AS Free5, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free6, '') AS Free6, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free7, '') AS Free7, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free8, '') AS Free8, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free9, '') AS Free9, 
     ISNULL(pl_CO_OMCOReal_Cur_v.Free10, '') AS Free10, 
     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE ISNULL(codee.ccode_name, '') END) AS ccode_name, 
     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments 
FROM pl_CO_OMCOReal_Cur_v INNER JOIN pl_CO_CA_SPDf ON 
     pl_CO_OMCOReal_Cur_v.iRealCOID = pl_CO_CA_SPDf.cppid LEFT OUTER JOIN code codeb ON 
     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON 
     pl_CO_CA_SPDf.cledsjtid = codee.ccode 
WHERE (pl_CO_CA_SPDf.iperiod = 1 AND 

     (pl_CO_CA_SPDf.cType=N'结转在产更新差异') AND 
     pl_CO_CA_SPDf.ID IN (1,2,3) AND      (bbuild = 1) AND 
     NOT (pl_CO_CA_SPDf.cppid IS NULL) AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=1) 
ORDER BY pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_CA_SPDf.iOrder 
====
SELECT DISTINCT 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion,
     '' AS iRealCOID, 
     '' AS cDeptID, 
     '' AS cDepName, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, 
     '' AS IdentCode, 
     '' AS iMORouteSN, 
     '' AS cMOCode, 
     '' AS iMOSubSN, 
     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS InvCode, 
     ISNULL(inventory.cInvName, '') AS cInvName, 
     ISNULL(inventory.cInvStd, '') AS cInvStd, 
     '' AS Free1, 
     '' AS Free2, 
     '' AS Free3, 
     '' AS Free4, 
     '' AS Free5, 
     '' AS Free6, 
     '' AS Free7, 
     '' AS Free8, 
     '' AS Free9, 
     '' AS Free10, 
     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE ISNULL(codee.ccode_name, '') END) AS ccode_name, 
     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments 
FROM pl_CO_CA_SPDf  
     LEFT OUTER JOIN code codeb ON 
     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON 
     pl_CO_CA_SPDf.cledsjtid = codee.ccode 
 left outer join inventory on pl_CO_CA_SPDf.cInvCode=inventory.cinvcode 
WHERE (pl_CO_CA_SPDf.iperiod = 1 
      AND 
     (pl_CO_CA_SPDf.cType=N'结转存货更新差异') AND 
     (bbuild = 0) 
      and isnull(cUsePPID,0)=0) 
ORDER BY pl_CO_CA_SPDf.iOrder 
====
SELECT DISTINCT 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, 
     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, 
     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion,
     '' AS iRealCOID, 
     '' AS cDeptID, 
     '' AS cDepName, 
     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, 
     '' AS IdentCode, 
     '' AS iMORouteSN, 
     '' AS cMOCode, 
     '' AS iMOSubSN, 
     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS InvCode, 
     ISNULL(inventory.cInvName, '') AS cInvName, 
     ISNULL(inventory.cInvStd, '') AS cInvStd, 
     '' AS Free1, 
     '' AS Free2, 
     '' AS Free3, 
     '' AS Free4, 
     '' AS Free5, 
     '' AS Free6, 
     '' AS Free7, 
     '' AS Free8, 
     '' AS Free9, 
     '' AS Free10, 
     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, 
     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, 
     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, 
     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, 
     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE ISNULL(codee.ccode_name, '') END) AS ccode_name, 
     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, 
     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, 
     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, 
     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, 
     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, 
     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments 
FROM pl_CO_CA_SPDf  
     LEFT OUTER JOIN code codeb ON 
     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON 
     pl_CO_CA_SPDf.cledsjtid = codee.ccode 
 left outer join inventory on pl_CO_CA_SPDf.cInvCode=inventory.cinvcode 
WHERE (pl_CO_CA_SPDf.iperiod = 1 
      AND 
     (pl_CO_CA_SPDf.cType=N'结转存货更新差异') AND 
     pl_CO_CA_SPDf.ID IN (1,2,3) AND      (bbuild = 1) 
      AND (pl_CO_CA_SPDf.copernum = 'V''1') and isnull(cUsePPID,0)=0) 
ORDER BY pl_CO_CA_SPDf.iOrder 
====
# The generation run: the run number's sources
select distinct copernum as num from pl_CO_CA_SPDf where copernum is not null union select distinct coutno_id from GL_accvouch where coutsysname = N'CA' and coutno_id is not null
====
# The run's claims, its voucher type and its number on the lines that get rows
update pl_CO_CA_SPDf set cuser = '' where cuser= N'demo'  
====
  update pl_CO_CA_SPDf set cuser = N'demo' where id in (1,2,3)  and isnull(cuser,'') = '' or cuser = N'demo'  update pl_CO_CA_SPDf set cuser = N'demo' where id in (4)  and isnull(cuser,'') = '' or cuser = N'demo'
====
select cZwVoucherType from pl_CO_CA_SPDf where ( cuser <>N'' and bbuild=0 and bdel=0 and cuser= N'demo') order by id
====
update pl_CO_CA_SPDf set copernum=N'1',czwvouchertype=N'记' where ( cuser <>N'' and bbuild=0 and bdel=0 and cuser= N'demo') and ccomments <> '' and cledsjtid <> '' and cborsjtid <> '' 
====
# The run's work tables
if not object_id('tempdb..#tempZWTable01') is null drop table #tempZWTable01
====
select A.*,A.cLedDepID as cleddepCode ,A.cBorDepID as cbordepCode , cast('' as nvarchar(100)) as CoutID, cast('' as nvarchar(100)) as coutsign into #tempZWTable01
from  pl_CO_CA_SPDf  A where ( cuser <>N'' and bbuild=0 and bdel=0 and cuser= N'demo') and ccomments <> '' and cledsjtid <> '' and cborsjtid <> '' 
====
update #tempZWTable01 set CoutID = N'结转产品入库差异_1', coutsign = N'结转产品入库差异' where ID in (1,2)
====
if not object_id('tempdb..#flagTable') is null drop table #flagTable
====
select 1 as flag into #flagTable  union select 2 
====
if not object_id('tempdb..#ZWTable') is null drop table #ZWTable
====
select A.* ,B.* ,identity(int,1,1) as inid into #ZWTable from #tempZWTable01  A inner join #flagTable B on 1=1 order by id,flag 
====
select A.flag, A.inid as rowinid, '1' as ioutperiod, A.CoutID as coutno_id, case when A.flag=1 then 'B'+A.cnum else 'L'+A.cnum end as coutid, 'CA' as coutsysname, Null as coutsysver, '2026-1-31' as doutbilldate, 0 as idoc, N'demo' as cbill, A.coutsign as coutsign, A.ccomments as cdigest, case when A.flag=1 then A.cborsjtid else A.cledsjtid end as cCode, case when A.flag=1 then A.iamo else 0 end as md, case when A.flag=1 then 0 else A.iamo end as mc, 0 as md_f, 0 as mc_f, 0 as nfrat, 0 as nd_s, 0 as nc_s, case when A.flag=1 then A.cbordepid else A.cleddepid end as cdept_id, case when A.flag=1 then A.cboriteid else A.clediteid end as citem_id, case when A.flag=1 then A.cborcusid else A.cledcusid end as ccus_id, case when A.flag=1 then A.cborvenid else A.cledvenid end as csup_id, case when A.flag=1 then A.cborperid else A.cledperid end as cperson_id, 1 as bvouchedit, 0 as bvouchaddordele, 1 as bvouchmoneyhold, 0 as bvalueedit, 0 as bcodeedit, 1 as bpcsedit, 1 as bdeptedit, 1 as bitemedit, 1 as bcussupinput, '001' as coutaccset, '2026' as ioutyear, A.inid as inid, N'记' as csign, A.id as id into #tempKMHB from #ZWTable A
====
select coutsysname, cbill, ioutperiod, coutno_id, ccode, cdept_id, citem_id, ccus_id, csup_id, cperson_id, coutid, flag, sum(md) as md, sum(mc) as mc, max(coutsysver) as coutsysver, max(doutbilldate) as doutbilldate, max(idoc) as idoc, max(coutsign) as coutsign, max(cdigest) as cdigest, max(md_f) as md_f, max(mc_f) as mc_f, max(nfrat) as nfrat, max(nd_s) as nd_s, max(nc_s) as nc_s, max(bvouchedit) as bvouchedit, max(bvouchaddordele) as bvouchaddordele, max(bvouchmoneyhold) as bvouchmoneyhold, max(bvalueedit) as bvalueedit, max(bcodeedit) as bcodeedit, max(bpcsedit) as bpcsedit, max(bdeptedit) as bdeptedit, max(bitemedit) as bitemedit, max(bcussupinput) as bcussupinput, max(coutaccset) as coutaccset, max(ioutyear) as ioutyear, max(csign) as csign, max(id) as id, identity(int,1,1) as inid into #tableKMHB from #tempKMHB group by coutsysname, cbill, ioutperiod, coutno_id, ccode, cdept_id, citem_id, ccus_id, csup_id, cperson_id, coutid, flag order by min(rowinid)
====
select ioutperiod,coutno_id,coutid,coutsysname,coutsysver,doutbilldate,idoc,cbill,coutsign,cdigest,cCode,md,mc,md_f,mc_f,nfrat,nd_s,nc_s,cdept_id,citem_id,ccus_id,csup_id,cperson_id,bvouchedit,bvouchaddordele,bvouchmoneyhold,bvalueedit,bcodeedit,bpcsedit,bdeptedit,bitemedit,bcussupinput,coutaccset,ioutyear,inid,csign, id into #Ttable001 from #tableKMHB
====
select distinct  coutno_id from  #Ttable001 
====
select ioutperiod,coutno_id,coutid,coutsysname,coutsysver,doutbilldate,idoc,cbill,coutsign,cdigest,cCode,md,mc,cdept_id,citem_id,ccus_id,csup_id,cperson_id,ioutyear,csign, 0 as md_f, 0 as mc_f, 0 as nfrat, 0 as nd_s, 0 as nc_s, 1 as bvouchedit, 0 as bvouchaddordele, 1 as bvouchmoneyhold, 0 as bvalueedit, 0 as bcodeedit, 1 as bpcsedit, 1 as bdeptedit, 1 as bitemedit, 1 as bcussupinput, '001' as coutaccset, identity(int,1,1) as inid into #Ttable002 from #Ttable001 A where A.coutno_id = N'结转产品入库差异_1' order by A.id, A.inid
====
update pl_CO_CA_SPDf set copernum = A.coutid, cbordepart =  'B'+ A.cnum , cleddepart =  'L'+ A.cnum ,ddate = '2026-1-31' from #ZWTable A  where pl_CO_CA_SPDf.id = A.id 
====
# The voucher line form's batch summary: the kinds pending in the period shown, then one summary
# for the free lines of a kind (with the cost-object condition of the labour kind)
select distinct isnull(ctype,'') from pl_co_ca_spdf where bbuild=0 and iperiod=1
====
update pl_co_ca_spdf set ccomments=N'  月末 人工''s ' where ctype=N'结转本期发生人工费用' and bbuild=0 and copernum is null and iperiod=1 and not (pl_CO_CA_SPDf.cppid is null)
====
update pl_co_ca_spdf set ccomments=N'出库' where ctype=N'结转产品出库差异' and bbuild=0 and copernum is null and iperiod=1 
====
# The batch voucher type of the period's free lines
update pl_co_ca_spdf set cZWVoucherType = N'转' where  bbuild=0 and copernum is null and iperiod=1 
====
# The voucher line grids' editor: a line read by its numeric id (at edit begin, at the row change,
# for the account dialog, and inside each write's transaction before its update)
select * from pl_CO_CA_SPDf where ID=12
====
# The generation mode dialog: an option read, a missing one added, one stored at a click and the
# mode on OK
select * from accinformation where csysid=N'ca' and cID=N'8512'
====
insert into accinformation(csysid,cid,cName,cCaption,cValue) values(N'ca',N'8599',N'gAKMunit',N'批科目进行合并',N'0')
====
update accinformation set cvalue=N'1' where csysid=N'ca' and cID=N'8513'
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cID=N'8510'
====
# "setup" in several-voucher mode takes the numbers off the free unbuilt lines of the login month
update pl_CO_CA_SPDf set copernum=null where bbuild=0 and iperiod =1 and (cuser = N''or cuser is null) and not (copernum is null) 
====
# "delete" and "recover" read the line they write by its id
select * from pl_CO_CA_SPDf  where id=5
====
# Opening a group in the voucher line form: the clicked line, and its department by lookup A, B or C
select * from pl_CO_CA_SPDf where id =5
====
select Caq_COReal.cdepname  from Caq_COReal where Caq_COReal.iRealCOID=N'1'
====
select department.cdepname  from department inner join Ca_predf on(department.cdepcode=ca_predf.cdeptid ) where ca_predf.cprocedureid=N'P''0601'
====
select cName as cDepName from CA_CostCenter  where cCode  = N'06'
====
select pl_CO_OMCOReal_Cur_v.cdepname  from pl_CO_OMCOReal_Cur_v where pl_CO_OMCOReal_Cur_v.iRealCOID=N'1'
====
# The line-by-line writer: the lines stamped with the run and read again, the interface table opened
# to add rows, an equal side's row for the merge, the cost centre's name and the ledger's department
update pl_CO_CA_SPDf set copernum=N'9',czwvouchertype=N'转' where iPeriod = 9 and (isnull(ccomments,'')<>N'' or isnull(cborsjtid,'')<>N'' or isnull(cledsjtid,'')<>N'')
====
select *  from pl_CO_CA_SPDf where iPeriod = 9
====
#! translate-only
select *  from cadata_001..GL_CAInterface_WS1 where 1 = 0
====
#! translate-only
select * from  cadata_001..GL_CAInterface_WS1 where coutsysname=N'CA' and cbill=N'演示' and ioutperiod = 1 and 
coutno_id =N'9' and ccode=N'140402' and 
isnull(cdept_id,'') =N'05' and isnull(citem_id,'')=N'' and 
isnull(ccus_id,'') =N'' and isnull(csup_id,'')=N'' and 
isnull(cperson_id,'') =N'' and isnull(citem_class,'')=N'' and 
 mc=0
====
select cDepName from caq_costcenter where cDeptID = N'06'
====
#! translate-only
select * from cadata_001..GL_CAInterface_WS1
====
#! translate-only
select cborsjtid, dbo.CaF_CostCenterDept(dbo.CaF_LineCostCenter(cDeptID, cUsePPID, cPPid)) from pl_CO_CA_SPDf where id=1
====
#! translate-only
select dbo.CaF_CostCenterDept(N'05') as cDepCode
