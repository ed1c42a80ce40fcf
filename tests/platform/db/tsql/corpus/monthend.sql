# The month-end close wizard: the month state, the checks and the close of January.
select * from CA_Cbsys 
====
select * from gl_mend where iperiod=1
====
select * from GL_mend where iperiod=1
====
select * from pl_CO_CA_SPDf where ( bbuild=0 and  not (pl_CO_CA_SPDf.cborsjtid is null or pl_CO_CA_SPDf.cborsjtid =N'' )  and not (pl_CO_CA_SPDf.cledsjtid is null or pl_CO_CA_SPDf.cledsjtid =N'')  and not (pl_CO_CA_SPDf.cZWVoucherType is null) and not (pl_CO_CA_SPDf.iamo=0)  and not (ccomments is null or ccomments=N'')  and bdel=0 and iperiod <=3)
====
select sum(ionptotalamo) as total from CA_amoct where iperiod = 1
====
select sum(irestqua*iprice) as total from CA_enmmc where iperiod = 1
====
select sum(irestqua*iprice) as total from CA_enmom where iperiod = 1
====
update ca_pronb set bcompmark = case when isnull(ihisqua,0) + isnull(icurqua,0) >= isnull(iQua,0) then 1 else bcompmark end, icompperiod = case when isnull(ihisqua,0) + isnull(icurqua,0) >= isnull(iQua,0) then 3 else icompperiod end, iEndYear = case when isnull(ihisqua,0) + isnull(icurqua,0) >= isnull(iQua,0) then 2026 else iEndYear end, ihisqua = isnull(ihisqua,0) + isnull(icurqua,0), icurqua = isnull((select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=2 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end),0) where bcompmark = 0 and ((iyear<2026) or (iyear=2026 and iproductmonth<=1))
====
select * from gl_mend  where iperiod=1
====
# The work-in-process carry-over of period 3.
delete from ca_moveEnmom where iperiod=3
====
delete from ca_moveAmoct where iperiod=3
====
Insert into  Ca_moveEnmom(iType,iPeriod,cDeptID,cPPID,cBatch,cMatID,cUnit,iRestQua,iPrice)  select 0,iPeriod,cDeptID,cPPID,cBatch,cMatID,cUnit,iRestQua,iPrice from ca_enmom where iperiod=3
====
Insert into  Ca_moveEnmom(iType,iPeriod,cDeptID,cBatch,cMatID,cUnit,iRestQua,iPrice)  select 0,iPeriod,cDeptID,cBatch,cMatID,cUnit,iRestQua,iPrice from ca_enmmc where iperiod=3
====
select distinct b.cDeptID as cDepCode, a.cppid,a.cbatch   from ca_amoct a join caq_coreal b on a.cppid=b.iRealCOID where iOnpTotalAmo<>0 and iperiod=3
====
select cOnPAlomethod from ca_allmt a inner join caq_coreal  b on a.cdeptid=b.cdeptid where b.irealcoid=5 
====
select iOnPdtAmo+iFinPdtAmo as sumOnp,iOnPdtAmo from ca_enmop  where cppid=N'5' and cbatch=N'MO2026010002-1' and iperiod=3
====
Insert into  ca_moveamoct(iType,iPeriod,cDeptID,cPPID,cBatch,iCount,              cAmotype,cAmoID,iQuo,iRestQua,iOnpTotalAmo)  select 0,iPeriod,N'06',cppid,cbatch,1,         cAmotype, cAmoID, iQua*OnpRation* 0.3,30,iOnpTotalAmo*0.3 From ca_Amoct  where iOnpTotalAmo<>0 and cppid=N'5' and cbatch=N'MO2026010002-1'      and iperiod=3
====
# The restore of January, closed and open.
update ca_pronb set icurqua = isnull((select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end),0), bcompmark = case when (select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end) is not null and isnull(ihisqua,0) - (select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end) < isnull(iQua,0) then 0 else bcompmark end, ihisqua = case when (select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end) is null then ihisqua when isnull(ihisqua,0) - (select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end) >= 0 then isnull(ihisqua,0) - (select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end) else 0 end where (iyear<2026) or (iyear=2026 and iproductmonth<=1)
====
update ca_pronb set icurqua = isnull((select top 1 isnull(a.ifinqua,0) from CA_AmoCt a where a.iperiod=1 and a.cppid=ca_pronb.cPPid and isnull(a.cbatch,'')=isnull(ca_pronb.cbatch,'') order by case when a.cAmotype='1' and isnull(a.cAmoID,'')='' then 0 else 1 end),0) where (iyear<2026) or (iyear=2026 and iproductmonth<=1)
====
# The restore form's reversal run of period 1: the module's vouchers, a posted one's kinds, lines
# and ledger rows, an unposted one's supervisor check and its voiding, and the saved voucher's lines.
#! translate-only
DELETE   from cadata_001..GL_CAInterface_WS1
====
select distinct iperiod,isignseq,ino_id,coutsign,coutno_id,cbook,ccheck,ccashier from GL_accvouch where (iperiod = 1 and coutsysname=N'CA' and ((iflag is null) or iflag=2) and coutsign<> N'冲销凭证')
====
select distinct coutsign,coutno_id from GL_accvouch where (coutsysname=N'CA' and coutno_id=N'CA2026010001' and ((iflag is null)or iflag=2))
====
select * from GL_accvouch where (coutsysname=N'CA' and  coutno_id=N'CA2026010001' and not (coutsign=N'冲销凭证'))
====
Select top 1 cMaster From gl_ltdata1 Where iperiod=1and isignseq=2 and ino_id = 1 and cMaster is not null
====
update GL_accvouch set iflag = 1 where ( coutsysname=N'CA' and coutsign =N'标准成本结转' and coutno_id=N'CA2026010001' )
====
update pl_CO_CA_SPDf set copernum = null, bBuild = 0 where copernum=N'CA2026010001'
====
update pl_CO_CA_SPDf set bBuild = 1 where copernum =N'CA2026010001'
