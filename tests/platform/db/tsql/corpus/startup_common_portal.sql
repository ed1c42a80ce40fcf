delete from ca_sysdate;
 insert into ca_sysdate values('2026-05-01');
 insert into ca_sysdate values('2026-05-02');
 insert into ca_sysdate values('2026-05-03');
====
select max(iperiod) as maxPeriod from gl_mend where bflag_ca=1
====
SELECT DISTINCT cAmoID,cAmoName,cAmotype FROM CA_CostCD WHERE cAmotype <> 4
====
select cvalue from accinformation where csysid like 'ca' and cname = 'ICYFTMethod' 
====
select cvalue from accinformation where csysid like 'ca' and cname = 'bCalDifOnClosed' 
====
Select cDeptID,cDepName,cProperty,bIsWCid From caq_costcenter Order By cDeptID
====
select cName,isnull(cvalue,'') cvalue from AccInformation where csysid='aa' and cname in ('iStrsPriDecDgt','iStrsQuanDecDgt')
====
select cValue from AccInformation where csysid='ca' and cname = 'dStartDate'
====
select csysid,cname,isnull(cvalue,'') cvalue from AccInformation where csysid='ca' and cname in ('iAmoResRateDigits','bRLOrST','iCurrencyDigits','iQuantityDigits')
====
select csysid,cname,cvalue from AccInformation where csysid in ('IA','GL','FA','WA','BO','OM') and cname in ('dIAStartDate','dGLStartDate','dWAStartDate','dFAFirstDate','dBOFirstDate','dOMFirstDate')
====
select * from aa_busobject where iauthtype=0 and cbusobid='department'
====
select cdeptid,cdepname,cProperty,'RW' as cfuncid from caq_costcenter order by cdeptid
====
select distinct b.cdepcode as cdeptid ,b.cdepname,cFuncID from aa_holdauth join  department b on aa_holdauth.cACCode=b.cdepcode  where aa_holdauth.cBusObId='department' and aa_holdauth.cUserId='demo' order by b.cdepcode,b.cdepname,cfuncid desc
====
delete from CA_ManuDepts
====
SELECT a.WcCode, a.Description FROM sfc_workcenter a INNER JOIN Caq_CostCenter b ON a.WcCode = b.cDeptID WHERE (a.DeptCode = '01') AND (b.bIsWCID = 1)
====
insert into CA_ManuDepts values('0101','一车间','1','RW','')
====
select cproperty from ca_depdf where cdeptid='01'
====
insert into CA_ManuDepts values('02','二车间','0','RW','')
====
select bfirst=dbo.CaF_IsFirstCal(5)
====
select CoVersion from pl_CO_CoVersion where DefaultVer = 1
====
select count(1) from bas_part B inner join inventory I on B.invCode=I.cInvCode  inner join pl_co_bom_parent P on P.parentid=B.partid  where I.bBomMain='1' and I.cInvCode like 'A%'
====
select top 1 partid from bas_part B inner join inventory I on B.invCode=I.cInvCode inner join pl_co_bom_parent P on P.parentid=B.partid where I.bBomMain='1' and I.cInvCode like 'A%'
====
select cinvname from inventory I where cinvcode = 'A01'
====
select * from pl_CO_CA_SPDf where copernum ='0001'
====
select iRealCOID from ca_batchmap_bak  where iPeriod = 5 Union  select iRealCOID from pl_CO_OMCOReal where iPeriod =5
====
select iRealCOID from pl_co_calresult  where iPeriod = 5
====
select dEnd from kitosystem..ua_period where cAcc_id='001' and iYear='2026' and iId='12'
====
select dBegin,dEnd from kitosystem..ua_period where cAcc_id='001' and iYear='2026' and iId='5'
====
select * from accinformation where csysid='CA' and cname='dCAStartDate'
====
select min(dbegin) as dbegin,max(dend) as dend from kitosystem..UA_Period 
where iyear='2026' and cacc_id='001'
====
#! error Cannot drop the table '#Ca_temp_MOMainSubID'
drop table #Ca_temp_MOMainSubID ; drop table #Ca_temp_OM
====
 select * from pl_CO_InitPost where Item='MO' 
====
select * from userdefine where cid =(select cId from userdef where cclass='单据头' and citem='自定义项1') and (cValue like '%A%' or cAlias like '%A%')
====
select * from accinformation where csysid='CA' and ccaption ='启用生产制造数据来源'
====
select isnull(cItemName,'') as cItemName from userdef where cclass='存货' and cItem='自由项1'
====
select * from accinformation where csysid='ca' and cid='8601'
====
select * from accinformation where csysid='ca' and cid='8602'
====
select cvalue from accinformation where csysid=N'ca' and cid=N'8601'
====
delete from ca_costcd where camotype=N'4' and camoid=N'0'
====
insert into ca_costcd (cAmoID,camoname,cAmoType,iAttribute)values('0','委外加工费','4',0 )
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cid=N'05'
====
delete from ca_onlia where cothamoid=N'0' and iperiod=5
====
if exists (select cvalue from accinformation where csysid=N'ca' and cid=N'8713')
        begin
        update accinformation set cvalue=N'1' where csysid=N'ca' and cid=N'8713'
        end
else
        begin
         Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) values(N'CA',N'8713',N'bCountOM',N'是否核算委外工序',N'Boolean',N'1')
        end
====
select cValue from accinformation where csysid=N'IA' and cid=N'603'
====
select cvalue from accinformation with(nolock) where csysid='IA' and cname='cvaluestyle'
====
select cvalue from accinformation with(nolock) where csysid='IA' and cname='cEstimate'
====
select cValueType from Inventory where cValueType <> N'计划价法'
====
select iMonth from IA_Subsidiary with(nolock)
====
select iMonth from IA_Subsidiary with(nolock) where iMonth <> 0
====
select top 1 camoname from ca_costcd where camotype=N'1'
====
select top 1 camoname from ca_costcd where camotype=N'3'
====
select top 1 camoname from ca_costcd where camotype=N'3' and camoid=N'0'
====
select top 1 camoname from ca_costcd where camotype=N'3' and camoid=N'-2'
====
select top 1 camoname from ca_costcd where camotype=N'4'
====
select top 1 camoname from ca_costcd where camotype=N'4' and camoid=N'0'
====
select DEF_ID from vouchers where cardnumber='CA50'
====
select DEF_ID_PRN from vouchers where cardnumber='CA50'
====
select t2.iErrLevel,iCount=count(*) from pl_co_errdetails t1 
inner join pl_co_error_hint t2 on t1.iErrorCode=t2.iErrorCode
group by t2.iErrLevel
====
Select * From InventoryClass Where cInvCCode like '%01%'
====
if exists(select * from sysobjects where name='IX_Ca_COReal2')
   alter table ca_coreal2 drop constraint IX_Ca_COReal2
====
if exists(select * from sysobjects where name='IX_Ca_COReal3')
  alter table ca_coreal3 drop constraint IX_Ca_COReal3
