select bfirst=dbo.CaF_IsFirstCal(5)
====
select cValue from accinformation where csysid=N'CA' and cid=N'603'
====
alter view CaQ_tempCO
as
   select * from caq_coreal
====
alter view CaQ_tempCO_disable
as
   select * from caq_coreal_disable
====
alter view CaQ_tempCO_all
as
   select * from caq_coreal_all
====
alter view CaQ_tempCO
as
select distinct a.* from caq_coreal a inner join Ca_tempCO b on a.cMOCode = b.cMOCode and a.iMOSubSN = b.iMOSubSN and a.iPartID = b.iPartID and a.cDeptID = b.cDeptID and isnull(a.iMORouteSN,'') = isnull(b.iMORouteSN,'') and isnull(a.ompflag,0) = isnull(b.ompflag,0)
====
alter view caq_InvRate as
    select distinct cinvcode,isnull(case iGroupType when 0 then 1 when 2 then 1 else iChangRate end,1) as iRate,case iGroupType when 2 then 1 else 0 end as bEditable
        from inventory A with(nolock)
            left join ComputationUnit B on A.cCAComUnitCode=B.cComUnitCode and iGroupType = 1 
====
alter view caq_InvRate as
    select distinct cinvcode,1 as iRate,0 as bEditable
        from inventory A with(nolock) 
====
select top 1 1 from ca_batchmap
====
SELECT CDEPNAME FROM CAQ_COSTCENTER WHERE CDEPTID = N'01'
====
 select COVersion,COVersionDesc from pl_co_CoVersion where DefaultVer='1'
====
 select * from pl_CO_COVersion where CoMonth='202605' and DefaultVer='1' 
====
 select top 1 COVersion,COVersionDesc from pl_CO_bom_bom where COVersion like '202605%'  order by COVersion 
====
select DefaultVer from pl_CO_CoVersion
====
select OldVersion from pl_CO_CoVerStDif where dDate = '2026-05-31' AND cType = 1 AND dbo.RN(fInvQuan,4) > 0 
====
insert into pl_co_errdetails(iErrorCode) values(11)
====
 select A=count(*) from pl_CO_CA_SPDf where bbuild='1' and substring(CoVersion,1,6)='202605'
====
 select A=count(*) from pl_CO_WCManuRate 
====
 select A=count(*) from pl_CO_WCLaborRate 
====
 select M=max(LLC) From bas_part b inner join inventory i on b.invcode=i.cinvcode  where i.bSelf='1' or i.bProxyForeign='1' 
====
 Delete pl_CO_InvStdPrice where COVersion='########' 
====
truncate table pl_co_errdetails
====
update I set iInvRCost =0.0000000001 
from inventory I inner join bas_part B on i.cinvcode=b.invcode
inner join bom_parent P on b.partid=p.parentid
inner join bom_bom Bom on Bom.bomid=p.bomid
Where isnull(iInvRCost,0)=0 And bom.RelsDate >= '2026-05-01'
====
update b set b.iUnitCost=NULL,b.iPrice=NULL
from rdrecord a inner join rdrecords b on a.id=b.id
and isnull(b.cbAccounter,'')='' and not (a.cVouchType='01' and cBusType='普通采购')
====
 select bflag_CA from GL_mend where iperiod='05'
====
 select max(iperiod) as maxPeriod from gl_mend where bflag_Ia=1 
====
select iMonth from IA_Subsidiary ia with(nolock)  inner join inventory i on i.cinvcode=ia.cinvcode where ia.iMonth = 5 and not (ia.cVouType = '22' and i.bPurchase =1 and bSelf <>1 and i.bProxyForeign <>1)
====
#! translate-only
exec Sp_CO_SiUnitStCostCalBefore '202605001','2026-05-31',0
====
select max(llc) from pl_co_temp_ParentToCal
====
SELECT  * from pl_co_temp_CheckLFResult
====
#! translate-only
exec Sp_CO_SiUnitStCostCalAfter '202605001','五月版本','2026-05-31',1,0
====
select distinct COVersionDesc from pl_co_CoVersion where coversion='202605001' 
====
 update pl_CO_CoVersion set DefaultVer = 1 where CoVersion = '202605001'
 update Q set iInvRCost=isnull(P.fInvStdCost,0)  from pl_CO_Bom_Parent P inner join Bas_Part B on P.ParentId=B.Partid  inner join inventory Q on Q.cInvCode=B.InvCode where (Q.bSelf='1' or Q.bProxyForeign='1') and P.CoVersion= '202605001'
====
 update Q set iInvRCost=isnull(P.fInvStdCost,0)  from pl_CO_Bom_Parent P inner join Bas_Part B on P.ParentId=B.Partid  inner join inventory Q on Q.cInvCode=B.InvCode where (Q.bSelf='1' or Q.bProxyForeign='1') and P.CoVersion= '202605001' and P.bAddFlag = 1
====
 update QS set fCurLLaborCost = isnull(P.fLaborStdCostB,0),  fCurLVarManuCost = isnull(P.fManuVarCostB,0),  fCurLFixManuCost = isnull(P.fManuFixCostB,0),  fCurLOMCost = isnull(P.fOmCostB,0),  fNextLLaborCost = isnull(P.fLaborStdCost,0) - isnull(P.fLaborStdCostB,0),  fNextLVarManuCost = isnull(P.fManuVarCost,0) - isnull(P.fManuVarCostB,0),  fNextLFixManuCost = isnull(P.fManuFixCost,0) - isnull(P.fManuFixCostB,0),  fNextLOMCost = isnull(P.fOmCost,0) - isnull(P.fOmCostB,0)  from pl_CO_Bom_Parent P  inner join Bas_Part B on P.ParentId=B.Partid  inner join inventory Q on Q.cInvCode=B.InvCode  inner join inventory_sub QS on QS.cInvSubCode=Q.cInvCode  where (Q.bSelf='1' or Q.bProxyForeign='1')  and P.CoVersion= '202605001'
====
select CoversionLast from pl_co_coversion where Coversion='202605001'
====
select llc from (select distinct llc from pl_co_temp_parentInfo_llc)A order by llc desc
====
select iPeriod=cast(right(CoMonth,2) as integer) from pl_co_coversion where CoVersion='202605001'
====
select top 1 1 from pl_CO_CoVerStDif C where  C.cType = 1 and C.fStDif<>0 and C.OldVersion = '202604001' and C.NewVersion = '202605001' 
and dDate = '2026-05-31'
====
Select Max(Autoid) from CostJustvouch
====
update costjustvouch set id=autoid where autoid=1
====
update costjustvouch set caccounter='demo' where id=1
====
update pl_CO_CoVersion set DefaultVer='0'
update pl_CO_CoVersion set DefaultVer='1' where CoVersion='202605001'
update pl_CO_CoVersion set CoVersionLast = '202604001' where CoVersion='202605001'
====
 select AutoId,CoMonth,CoVersion,CoVersionDesc,CoVersionDate,        DefaultVer=case when DefaultVer='0' then '否' else '是' end  from pl_CO_CoVersion  where substring(CoMonth,1,4) = '2026'  order by CoMonth 
====
 select distinct I.cInvCode,I.cInvName,I.cInvStd,B.Free1,B.Free2,B.Free3,B.Free4,B.Free5,B.Free6,B.Free7,B.Free8,B.Free9,B.Free10,B.Partid  from bas_part B inner join inventory I on B.invCode=I.cInvCode                 inner join pl_co_bom_parent P on P.parentid=B.partid where I.bBomMain='1' order by I.cInvCode 
====
 select distinct I.cInvCode,I.cInvName,I.cInvStd,B.Free1,B.Free2,B.Free3,B.Free4,B.Free5,B.Free6,B.Free7,B.Free8,B.Free9,B.Free10,B.Partid  from bas_part B inner join inventory I on B.invCode=I.cInvCode                 inner join pl_co_bom_parent P on P.parentid=B.partid where I.bBomMain='1' and I.cInvCode='A01'
====
 select CoVersion,CoVersionDesc from pl_co_bom_parent P  where P.parentid='1' order by CoVersion desc 
====
 select * from inventory  where cInvCode='A01'
====
 select I=RTrim(substring(cItem,4,2)),cItemName from userdef where cClass='存货' and cItem like '自由项%' and cItemName is not null 
====
 select I.cInvCode,I.cInvName,C.ComponentId,isSelf=Case when I.bSelf='1' or I.bProxyForeign='1' then '1' else 0 end from pl_co_bom_opcomponent C inner join  pl_co_bom_parent P on C.bomid=P.bomid inner join bas_part B on B.partId=C.ComponentId inner join inventory I on I.cInvCode=B.InvCode  where P.parentid='1' and P.CoVersion=C.CoVersion and C.CoVersion='202605001'
====
 select * from v_CO_CoBomHead where partid='1' and CoVersion='202605001'
====
 select * from v_CO_CoBomBody where bomid='1' and CoVersion='202605001'
====
 select bomid from v_CO_CoBomHead where partid='1' and CoVersion='202605001'
====
 select * from v_CO_Component where PartId='2' and CoVersion='202605001' and bomid='1'
====
 select * from v_CO_CoBomBody where 1=2 
====
select VT_ID ,VT_Name  from vouchertemplates where vt_cardnumber='CA50' and vt_templatemode='1'
====
select cValue from accinformation where cSysID='ca' and cName='bCalDifOnClosed'
====
select sVersion from pl_co_caloption where iperiod=4
====
delete from pl_CO_CalOption where iPeriod=5
====
insert into pl_CO_CalOption(iPeriod,sVersion)
values(5,'202605001')
====
update t1 set t1.iLevel=t2.iLevel
from pl_co_temp_maincoreal t1
inner join ca_costbom_inv t2 on t1.cInvCode=t2.cInvCode
====
select distinct ilevel from ca_costbom_inv order by iLevel
====
update pl_co_temp_maincoreal set iLevel=1
====
update t1 set t1.ID=t2.ID
from pl_co_temp_maincoreal t1
inner join pl_co_calresult t2 on t2.iPeriod=5 and t1.iVouchType=t2.vouchType and t1.iRealCoId = t2.iRealCoId
====
select top 1 cZwVoucherType from pl_co_ca_spdf where iPeriod=4
====
select top 1 csign from dSign where iAdjustFlag =0
====
set nocount on
====
select bCalOk from pl_co_caloption where iperiod=5
====
update pl_co_caloption set bCalOk=1 where iPeriod=5
====
 select distinct COVersion,COVersionDesc,DefaultVer from pl_co_CoVersion Order by DefaultVer Desc,CoVersion 
====
 select CoMonth from pl_co_CoVersion where CoVersion = '202605001'
====
select invcode from bas_part where partid=1
====
#! translate-only
exec Sp_CO_GetMoRealCost '5','5','0','1','allall','2026-05-01','2026-05-31','','2','2','2'
====
select distinct pl_co_Error_Hint.cMenu,pl_co_Error_Hint.iErrLevel,pl_co_Error_Hint.iErrorCode,pl_co_Error_Hint.cErrorType from pl_co_Error_Hint inner join pl_co_ErrDetails on pl_co_Error_Hint.iErrorCode = pl_co_ErrDetails.iErrorCode order by iErrLevel
====
select HeadColumns,ColumnWidth ,pl_CO_ErrColumnsDic.iColumnID from pl_CO_ErrColumnsDic inner join pl_co_Error_Hint on pl_CO_ErrColumnsDic.iColumnID = pl_co_Error_Hint.iColumnID where pl_co_Error_Hint.iErrorCode =  11 
====
select A.cInvCode, I.cInvName,H.cErrorType from  pl_co_ErrDetails A left join inventory I on A.cInvCode = I.cinvCode left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode   where H.iErrorCode = '11'
====
 select  A.cDeptID, C.cDepName,H.cErrorType   from  pl_co_ErrDetails A left join  Caq_CostCenter C on A.cdeptID = c.cdeptID left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '11'
====
select D.cInvCCode,IC.cInvCName,T.KMName ,H.cErrorType  from pl_co_ErrDetails D   left join pl_co_Error_Hint H on H.iErrorCode = D.iErrorCode  left join pl_co_checkRptKMDic T on T.KMCode = D.cCodeField  left join InventoryClass  IC  on  IC.cInvCCode = D.cInvCCode   where H.iErrorCode = '11'
====
select D.cRdCode,S.cRdName,D.cInvCCode, IC.cInvCName,T.KMName,H.cErrorType  from  pl_co_ErrDetails D   left join pl_co_Error_Hint H on H.iErrorCode = D.iErrorCode  left join pl_co_checkRptKMDic T on T.KMCode = D.cCodeField   left join Rd_Style S on S.cRdCode = D.cRdCode left join InventoryClass  IC  on  IC.cInvCCode = D.cInvCCode    where H.iErrorCode = '11'
====
select cErrorType from pl_co_Error_Hint  where  iErrorCode= 11
====
 select  A.cDeptID, C.cDepName,V.cAmoName, H.cErrorType   from  pl_co_ErrDetails A left join  Caq_CostCenter C on A.cdeptID = c.cdeptID left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  inner join v_co_ca_costcD V on case when A.cAmoid = 0 then '' else   A.cAmoid end = V.cAmoID   where H.iErrorCode = '11'
====
select distinct cMenu,iErrLevel,iErrorCode,cErrorType,cErrorReason,cErrorSolution  from pl_co_Error_Hint  where iErrorCode = 11 
====
UPDATE AccInformation SET cvalue = '1', cDefault = '1' where csysid ='CA' and cname = 'bRLORST'
====
Update Accinformation Set cValue = N'按存货核算' Where cSysID = N'IA' And cName = N'cValueStyle'
 Update Accinformation Set cValue = N'单到补差' Where cSysID = N'IA' And cName = N'cEstimate'
====
select case A.iVouchType when 0 then '0-'+cast(A.iRealCOID as nvarchar(10))  else '1-'+cast(A.iRealCOID as nvarchar(10)) end as iRealCOID  from pl_co_ErrDetails A where A.iErrorCode = '11'
====
 select top 1 COVersion from (select max(COVersion) as COVersion from pl_CO_bom_bom where COVersion like '202605%' union select max(CoVersion) from pl_CO_CoVersion where CoVersion like '202605%') v where COVersion is not null order by COVersion desc 
====
select bomid,cInvCode from pl_CO_InvStdPrice where COVersion='202605001' and Bomid in (select distinct bomid from pl_CO_bom_opcomponent where COVersion='202605001' and ByproductFlag=1) and (dbo.RN(fInvStdCost,2)<0 or dbo.RN(fLaborStdCost,2)<0 or dbo.RN(fManuCost,2)<0 or dbo.RN(fManuFixCost,2)<0 or dbo.RN(fManuVarCost,2)<0 or dbo.RN(fLaborStdCostB,2)<0 or dbo.RN(fManuFixCostB,2)<0 or dbo.RN(fManuVarCostB,2)<0 or dbo.RN(fManuCostB,2)<0)
====
select o.MoCode,d.SortSeq from mom_orderdetail d inner join mom_order o on o.MoId=d.MoId where exists (select 1 from ca_batchmap_cur c where c.cmocode=o.MoCode and c.iMOsubSn=d.SortSeq) and (select count(*) from sfc_proutingdetail r where r.PRoutingId=d.RoutingId)<>(select count(*) from sfc_morouting m inner join sfc_moroutingdetail md on md.MoRoutingId=m.MoRoutingId where m.MoDId=d.MoDId) order by o.MoCode,d.SortSeq
====
 Delete pl_CO_InvStdPrice where COVersion='########' 
insert into pl_CO_InvStdPrice(PartId,COVersion,fStdPrice,fStdLaborCost,fStdFinCost,fStdOmNum) select P.PartId,'########',P.fStdPrice,P.fStdLaborCost,P.fStdFinCost,P.fStdOmNum from pl_CO_InvStdPrice P inner join bas_part B on P.PartId=B.PartId inner join inventory I on B.InvCode=I.cInvCode where P.COVersion='BAS' and isnull(I.bSelf,0)<>1 and isnull(I.bProxyForeign,0)<>1
====
select top 1 1 from pl_CO_bom_AmoCosts where COVersion='202605001' and fStdCost is null
====
select CoVersionDesc from pl_CO_CoVersion where CoVersion='202605001'
====
delete from pl_co_temp_bom_parent_llc
====
insert into pl_co_temp_bom_parent_llc(LLC,BomID) select b.LLC,p.bomid from pl_co_bom_parent p inner join bas_part b on p.ParentId=b.PartId where p.CoVersion='202605001'
====
select distinct LLC from pl_co_temp_bom_parent_llc order by LLC desc
====
delete from pl_co_temp_bom_parent
====
insert into pl_co_temp_bom_parent(BomID) select BomID from pl_co_temp_bom_parent_llc where LLC=1
====
# The calculation dialog's check step and the calculation's start.
truncate table pl_co_errdetails
====
set nocount on
====
# The check report: the tree, a code's layout row, its reason, and the findings of each layout.
select distinct pl_co_Error_Hint.cMenu,pl_co_Error_Hint.iErrLevel,pl_co_Error_Hint.iErrorCode,pl_co_Error_Hint.cErrorType from pl_co_Error_Hint inner join pl_co_ErrDetails on pl_co_Error_Hint.iErrorCode = pl_co_ErrDetails.iErrorCode order by iErrLevel
====
select HeadColumns,ColumnWidth ,pl_CO_ErrColumnsDic.iColumnID from pl_CO_ErrColumnsDic inner join pl_co_Error_Hint on pl_CO_ErrColumnsDic.iColumnID = pl_co_Error_Hint.iColumnID where pl_co_Error_Hint.iErrorCode =  1019 
====
select distinct cMenu,iErrLevel,iErrorCode,cErrorType,cErrorReason,cErrorSolution  from pl_co_Error_Hint  where iErrorCode = 1019 
====
select 1 as none where 1 = 0
====
select A.cInvCode, I.cInvName,H.cErrorType from  pl_co_ErrDetails A left join inventory I on A.cInvCode = I.cinvCode left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode   where H.iErrorCode = '2' 
====
# The current costing period is a function of the procedure registry.
#! translate-only
select case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode, I.cInvName, I.cInvAddCode,I.cInvStd , case A.iVouchType when 0 then R.Version else RO.cBOMVer end as CoVersion ,  H.cErrorType   from  pl_co_ErrDetails A  left JOIN  dbo.ca_batchmap_cur R ON a.iRealCOID = R.iRealCOID  Left Join (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) )  RO ON a.iRealCOID = RO.iRealCOID   left join inventory I on I.cInvCode =case A.ivouchtype when 0 then R.invcode else RO.cinvcode end   left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '1003' 
====
# The current costing period is a function of the procedure registry.
#! translate-only
select case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode, I.cInvName, I.cInvAddCode,I.cInvStd , H.cErrorType   from  pl_co_ErrDetails A  left JOIN  dbo.ca_batchmap_cur R ON a.iRealCOID = R.iRealCOID  Left Join (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) )  RO ON a.iRealCOID = RO.iRealCOID   left join inventory I on I.cInvCode =case A.ivouchtype when 0 then R.invcode else RO.cinvcode end   left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '1003' 
====
# The current costing period is a function of the procedure registry.
#! translate-only
SELECT   A.iRealCOID as iRealCOID,   case A.iVouchType when 0 then R.cDeptID else RO.cDeptID end  AS cDeptID,   case A.iVouchType when 0 then R.cDepName else RO.cDepName end AS cDepName,   case A.iVouchType when 0 then '生产订单' else '委外订单' end  AS VouchType,   case A.iVouchType when 0 then R.cmocode else RO.cOmCode end  AS cOmCode,   case A.iVouchType when 0 then R.iMOsubSn else Ro.iOmSubSN end  AS iOmSubSN,   case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode,   I.cInvName AS cInvName,   I.cInvAddCode  as cInvAddCode,   h.cErrorType   from  pl_co_ErrDetails A   left JOIN  dbo.ca_batchmap_cur R ON a.iRealCOID = R.iRealCOID   Left Join   (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid  where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) )   RO ON a.iRealCOID = RO.iRealCOID   left join inventory I on I.cInvCode =case A.ivouchtype when 0 then R.invcode else RO.cinvcode end   left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '1019' 
====
 select  A.cDeptID, C.cDepName,H.cErrorType   from  pl_co_ErrDetails A left join  Caq_CostCenter C on A.cdeptID = c.cdeptID left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '1005' 
====
select D.cInvCCode,IC.cInvCName,T.KMName ,H.cErrorType  from pl_co_ErrDetails D   left join pl_co_Error_Hint H on H.iErrorCode = D.iErrorCode  left join pl_co_checkRptKMDic T on T.KMCode = D.cCodeField  left join InventoryClass  IC  on  IC.cInvCCode = D.cInvCCode   where H.iErrorCode = '1015' 
====
select D.cRdCode,S.cRdName,D.cInvCCode, IC.cInvCName,T.KMName,H.cErrorType  from  pl_co_ErrDetails D   left join pl_co_Error_Hint H on H.iErrorCode = D.iErrorCode  left join pl_co_checkRptKMDic T on T.KMCode = D.cCodeField   left join Rd_Style S on S.cRdCode = D.cRdCode left join InventoryClass  IC  on  IC.cInvCCode = D.cInvCCode    where H.iErrorCode = '1016' 
====
select cErrorType from pl_co_Error_Hint  where  iErrorCode= 1031
====
# The current costing period is a function of the procedure registry.
#! translate-only
SELECT   A.iRealCOID as iRealCOID,   case A.iVouchType when 0 then R.cDeptID else RO.cDeptID end  AS cDeptID,   case A.iVouchType when 0 then R.cDepName else RO.cDepName end AS cDepName,   case A.iVouchType when 0 then R.cmocode else RO.cOmCode end  AS cOmCode,   case A.iVouchType when 0 then R.iMOsubSn else Ro.iOmSubSN end  AS iOmSubSN,   case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode,   I.cInvName AS cInvName,   I.cInvAddCode  as cInvAddCode,   V.cAmoName, h.cErrorType   from  pl_co_ErrDetails A   left JOIN  dbo.ca_batchmap_cur R ON a.iRealCOID = R.iRealCOID   Left Join   (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) )   RO ON a.iRealCOID = RO.iRealCOID   left join inventory I on I.cInvCode =case A.ivouchtype when 0 then R.invcode else RO.cinvcode end   left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  inner join v_co_ca_costcD V on case when A.cAmoid = 0 then '' else   A.cAmoid end = V.cAmoID  where H.iErrorCode = '1012' 
====
 select  A.cDeptID, C.cDepName,V.cAmoName, H.cErrorType   from  pl_co_ErrDetails A left join  Caq_CostCenter C on A.cdeptID = c.cdeptID left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  inner join v_co_ca_costcD V on case when A.cAmoid = 0 then '' else   A.cAmoid end = V.cAmoID   where H.iErrorCode = '1006' 
====
select case A.iVouchType when 0 then '0-'+cast(A.iRealCOID as nvarchar(10))  else '1-'+cast(A.iRealCOID as nvarchar(10)) end as iRealCOID  from pl_co_ErrDetails A where A.iErrorCode = '1019'
====
# The choice of the cost accounting system.
UPDATE AccInformation SET cvalue = '0', cDefault = '1' where csysid ='CA' and cname = 'bRLORST'
====
Update Accinformation Set cValue = N'按存货核算' Where cSysID = N'IA' And cName = N'cValueStyle'
 Update Accinformation Set cValue = N'单到补差' Where cSysID = N'IA' And cName = N'cEstimate'
====
 select top 1 B.bomid from bom_bom B inner join bom_parent P on B.bomid=P.bomid where P.ParentId=17 and B.VersionEffDate<='2026-05-31' and B.VersionEndDate>='2026-05-31' order by B.VersionEffDate desc, B.bomid desc
====
 select top 1 R.PRoutingId from sfc_proutingpart P inner join sfc_prouting R on P.PRoutingId=R.PRoutingId where P.PartId=17 and R.VersionEffDate<='2026-05-31' and R.VersionEndDate>='2026-05-31' order by R.VersionEffDate desc, R.PRoutingId desc
====
 Delete pl_CO_InvStdPrice where COVersion='########' 
insert into pl_CO_InvStdPrice(PartId,cInvCode,COVersion,fInvStdCost,fMatStdCost,fStdPrice,fStdLaborCost,fStdFinCost,fStdOmNum) select P.PartId,I.cInvCode,'########',isnull(P.fStdPrice,0),isnull(P.fStdPrice,0),P.fStdPrice,P.fStdLaborCost,P.fStdFinCost,P.fStdOmNum from pl_CO_InvStdPrice P inner join bas_part B on P.PartId=B.PartId inner join inventory I on B.InvCode=I.cInvCode where P.COVersion='BAS' and isnull(I.bSelf,0)<>1 and isnull(I.bProxyForeign,0)<>1
====
select CoVersion from pl_CO_CoVersion where CoVersion='202605001' union select COVersion from pl_CO_bom_bom where COVersion='202605001'
====
 update pl_CO_CoVersion set DefaultVer = 0 where DefaultVer = 1 and CoVersion <> '202601001'
 update pl_CO_CoVersion set DefaultVer = 1 where CoVersion = '202601001'
 update Q set iInvRCost=isnull(P.fInvStdCost,0)  from pl_CO_Bom_Parent P inner join Bas_Part B on P.ParentId=B.Partid  inner join inventory Q on Q.cInvCode=B.InvCode where (Q.bSelf='1' or Q.bProxyForeign='1') and P.CoVersion= '202601001'
====
# The change of base version: the version list, its checks, the item costs, the cost adjustment
# voucher with its inventory-accounting rows, the base flag.
select AutoId,CoMonth,CoVersion,CoVersionDesc,CoVersionDate,        DefaultVer=case when DefaultVer='0' then '否' else '是' end  from pl_CO_CoVersion  where substring(CoMonth,1,4) = '2026'  order by CoMonth
====
select bflag_CA from GL_mend where iperiod='2'
====
select iPeriod=cast(right(CoMonth,2) as integer) from pl_co_coversion where CoVersion='202602001'
====
select max(iperiod) as maxPeriod from gl_mend where bflag_Ia=1
====
select iMonth from IA_Subsidiary ia with(nolock)  inner join inventory i on i.cinvcode=ia.cinvcode where ia.iMonth = 2 and not (ia.cVouType = '22' and i.bPurchase =1 and bSelf <>1 and i.bProxyForeign <>1)
====
select CoversionLast from pl_co_coversion where Coversion='202601001'
====
declare @NewVersion nvarchar(20)
set @NewVersion='202602001'
update I set iInvRCost=isnull(P.fInvStdCost,0) from pl_CO_InvStdPrice P inner join inventory I on I.cInvCode=P.cInvCode where P.COVersion=@NewVersion and (I.bSelf='1' or I.bProxyForeign='1')
update S set fCurLLaborCost = isnull(P.fLaborStdCostB,0),  fCurLVarManuCost = isnull(P.fManuVarCostB,0),  fCurLFixManuCost = isnull(P.fManuFixCostB,0),  fCurLOMCost = isnull(P.fOmCostB,0),  fNextLLaborCost = isnull(P.fLaborStdCost,0) - isnull(P.fLaborStdCostB,0),  fNextLVarManuCost = isnull(P.fManuVarCost,0) - isnull(P.fManuVarCostB,0),  fNextLFixManuCost = isnull(P.fManuFixCost,0) - isnull(P.fManuFixCostB,0),  fNextLOMCost = isnull(P.fOmCost,0) - isnull(P.fOmCostB,0)  from pl_CO_InvStdPrice P inner join inventory I on I.cInvCode=P.cInvCode inner join inventory_sub S on S.cInvSubCode=I.cInvCode where P.COVersion=@NewVersion and (I.bSelf='1' or I.bProxyForeign='1')
====
select top 1 1 from pl_CO_CoVerStDif C where  C.cType = 1 and C.fStDif<>0 and C.OldVersion = '202601001' and C.NewVersion = '202602001' 
and dDate = '2026-02-26'
====
insert into CostJustVouch (dCJVDate,cMaker,cAccounter,cMemo) values (N'2026-02-26',N'演示',N'演示',N'标准成本材料更新差异')
====
select AutoID=@@IDENTITY
====
update costjustvouch set id=autoid where autoid=1
====
insert into CostJustVouchs (ID,cUnitCode,cInvCode,iNum,iCjvbcost,iCjvaCost,iPrice) select 1,Null,C.cInvCode,C.fInvQuan,C.fOldPrice,C.fNewPrice,C.fStDif from pl_CO_CoVerStDif C where C.cType = 1 and C.OldVersion = '202601001' and C.NewVersion = '202602001' 
and dDate = '2026-02-26' order by C.cInvCode
====
insert into IA_Subsidiary (bRdFlag,cVouType,bMoneyFlag,cInvCode,iInCost,iAInPrice,cWhCode,dVouDate,iDebitDifCost,iCreditDifCost,cDepCode,cBusType,cBusCode,cVouCode,iPZID,ID,bFlag,bSale,cMemo,dKeepDate,iMonth,cAccounter,cMaker,cFree1,cFree2,cFree3,cFree4,cFree5,cFree6,cFree7,cFree8,cFree9,cFree10) select 1,'22',1,B.cInvCode,B.iCjvaCost,B.iPrice,B.cUnitCode,N'2026-02-26',Null,B.iPrice,Null,Null,Null,A.AutoID,A.AutoID,B.AutoID,0,0,N'标准成本材料更新差异',N'2026-02-26',2,N'演示',N'演示',B.cFree1,B.cFree2,B.cFree3,B.cFree4,B.cFree5,B.cFree6,B.cFree7,B.cFree8,B.cFree9,B.cFree10 from CostJustVouch A inner join CostJustVouchs B on B.ID=A.AutoID where A.AutoID=1 order by B.AutoID
====
update S set iIMoney=isnull(S.iIMoney,0)+isnull(B.iPrice,0),iMoney=isnull(S.iMoney,0)+isnull(B.iPrice,0),iIDif=isnull(S.iIDif,0)-isnull(B.iPrice,0),iDif=isnull(S.iDif,0)-isnull(B.iPrice,0) from IA_Summary S inner join CostJustVouchs B on B.cInvCode=S.cInvCode where B.ID=1 and S.iMonth=2 and (isnull(S.cFree1,'')='' or S.cFree1=isnull(B.cFree1,'')) and (isnull(S.cFree2,'')='' or S.cFree2=isnull(B.cFree2,'')) and (isnull(S.cFree3,'')='' or S.cFree3=isnull(B.cFree3,'')) and (isnull(S.cFree4,'')='' or S.cFree4=isnull(B.cFree4,'')) and (isnull(S.cFree5,'')='' or S.cFree5=isnull(B.cFree5,'')) and (isnull(S.cFree6,'')='' or S.cFree6=isnull(B.cFree6,'')) and (isnull(S.cFree7,'')='' or S.cFree7=isnull(B.cFree7,'')) and (isnull(S.cFree8,'')='' or S.cFree8=isnull(B.cFree8,'')) and (isnull(S.cFree9,'')='' or S.cFree9=isnull(B.cFree9,'')) and (isnull(S.cFree10,'')='' or S.cFree10=isnull(B.cFree10,''))
====
update costjustvouch set caccounter=N'演示' where id=1
====
# A change downwards, back to the demo's base version (upwards a third line records CoVersionLast).
update pl_CO_CoVersion set DefaultVer='0'
update pl_CO_CoVersion set DefaultVer='1' where CoVersion='202601001'
====
select llc from (select distinct llc from pl_co_temp_parentInfo_llc)A order by llc desc
====
delete from pl_co_errdetails where iErrorCode not in (select iErrorCode from pl_co_error_hint where cMenu<>'STCAL')
====
delete from pl_co_errdetails where iErrorCode not in (select iErrorCode from pl_co_error_hint where cMenu<>'UnitSTCAL')
====
select t2.iErrLevel,iCount=count(*) from pl_co_errdetails t1 
inner join pl_co_error_hint t2 on t1.iErrorCode=t2.iErrorCode
where t2.cMenu='STCAL'
group by t2.iErrLevel
====
select distinct pl_co_Error_Hint.cMenu,pl_co_Error_Hint.iErrLevel,pl_co_Error_Hint.iErrorCode,pl_co_Error_Hint.cErrorType from pl_co_Error_Hint inner join pl_co_ErrDetails on pl_co_Error_Hint.iErrorCode = pl_co_ErrDetails.iErrorCode where pl_co_Error_Hint.cMenu = 'UnitSTCAL' order by iErrLevel
