 select * from pl_CO_InitPost where Item='MO' 
====
select top 1 1 from ca_batchmap
====
select ID,sum(isnull(fQuanDifE,0)+isnull(fPriceDifE,0)) fOmCostE  from pl_CO_CalResultCost where cAmoID='-1' Group By ID
====
select CoVersion from pl_CO_CoVersion where DefaultVer = 1
====
 update pl_CO_InitPost set isPosted='1' where Item='MO' 
====
select max(iperiod) as maxPeriod from gl_mend where bflag_ca=1
====
select cvalue from accinformation where csysid='ca' and cid='601'
====
 update pl_CO_InitPost set isPosted='0' where Item='MO' 
====
 select cInvCCode,cInvCName from InventoryClass where bInvCEnd='1' order by cInvCCode 
====
 select * from pl_CO_InitPost where Item='IN' 
====
 update pl_CO_InitPost set isPosted='1' where Item='IN' 
====
SELECT DISTINCT cAmoID,cAmoName,cAmotype FROM CA_CostCD WHERE cAmotype <> 4
====
select distinct coutsign,coutno_id from GL_accvouch where  (coutsysname=N'CA' and  not (cbook is null) and (iflag is null) and coutsign=N'冲销凭证')
====
select distinct (CASE ISNULL(camoid, '0') WHEN ''THEN '0' ELSE camoid END) AS camoid,camoname  from ca_costcd
====
select pl_CO_CA_SPDf.* from pl_CO_CA_SPDf INNER JOIN Caq_COReal ON Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid 
====
select * from accinformation where csysid=N'ca' and cID=N'8510'
====
select * from accinformation where csysid=N'ca' and cID=N'8511'
====
select COUNT(*) from accinformation where csysid=N'ca' and cID IN (N'8512', N'8513') and cValue = '1'
====
select * from pl_CO_CA_SPDf
====
select distinct coutsign,coutno_id from GL_accvouch where  (coutsysname=N'CA' and not (cbook is null) and (iflag is null) and coutsign=N'冲销凭证')
====
UPDATE pl_CO_CA_SPDf SET cuser=N'', copernum = Null 
====
select * from pl_CO_CA_SPDf 
====
select copernum from pl_CO_CA_SPDf where copernum is not null order by copernum desc
====
select *  from pl_CO_CA_SPDf 
====
Select cDeptID,cDepName,cProperty,bIsWCid From caq_costcenter Order By cDeptID
====
select * from accinformation where csysid=N'ca' and cID=N'8512'
====
select * from accinformation where csysid=N'ca' and cID=N'8513'
====
update accinformation set cvalue=N'1' where csysid=N'ca' and cID=N'8511'
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cID=N'8511'
====
update accinformation set cvalue=N'1' where csysid=N'ca' and cID=N'8512'
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cID=N'8512'
====
update accinformation set cvalue=N'1' where csysid=N'ca' and cID=N'8513'
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cID=N'8513'
====
update accinformation set cvalue=N'1' where csysid=N'ca' and cID=N'8510'
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cID=N'8510'
====
if not object_id('tempdb..#tempZWTable01') is null drop table #tempZWTable01
====
select 1 as flag into #flagTable  union select 2 
====
select distinct coutsign,coutno_id,ioutperiod from GL_accvouch where  (coutsysname=N'CA' and not cbook is null and (iflag is null or iflag=2) and coutsign=N'冲销凭证')
====
Select top 1 cMaster From gl_ltdata1
====
select cvalue from accinformation where csysid like 'ca' and cname = 'ICYFTMethod' 
====
select cvalue from accinformation where csysid=N'ca' and cid=N'8601'
====
update accinformation set cvalue=N'0' where csysid=N'ca' and cid=N'05'
====
select * from accinformation where csysid='ca' and cid='8601'
====
select isnull(cvalue,0) as cvalue from accinformation where csysid='ca' and cname='iCompRollLevel'
====
select distinct cdeptid,cdepName from caq_costcenter where cproperty=1
====
insert into ca_depMethod(cDeptid,iMethod,iOption) select distinct A.cdeptid,0,0 from caq_costcenter A left join ca_depMethod B on A.cdeptid=B.cdeptid where B.cdeptid is null and A.cProperty=1
====
select distinct A.cDeptid as cDeptID,A.cDepName as cDepName,isnull(B.iOption,0) as iOption from caq_costcenter A left join ca_depMethod B on A.cDeptid=B.cdeptid where cProperty=1 order by A.cDeptid
====
select count(*) as icount from caq_cobase
====
SELECT top 1 1 FROM CA_ManCt WHERE CA_ManCt.cAmoID = '0'
====
SELECT top 1 1 FROM CA_SPDF WHERE cAmoID = '0'
====
SELECT top 1 1 FROM CA_OnlIA WHERE cOthAmoID = '0'
====
select count(*) as icount from caq_costcenter where cproperty=1
====
# A text column against a number converts every value of the rows it reads: every option id of
# the catalogue is a number.
select * from accinformation where csysid='ca' And cID = 8717
====
#! translate-only
declare @iPeriod int
select @iPeriod=dbo.caf_getcurperiod()
select bFirst=dbo.CaF_IsFirstCal(@iPeriod)
====
select cValue from accinformation where csysid=N'ca' and cName=N'bWaste'
====
SELECT top 1 1 FROM CA_AmoCt WHERE cAmotype = '3' AND cAmoID = '0'
====
select count(*) as icount from caq_cobase where cDeptid='05'
====
delete ca_depmethod
insert into ca_depmethod(cDeptid,iMethod,iOption) select '05',0 ,0
insert into ca_depmethod(cDeptid,iMethod,iOption) select '06',0 ,1
====
delete ca_depmethod
insert into ca_depmethod(cDeptid,iMethod,iOption) select distinct cDeptID,0 ,1 from caq_costcenter where cProperty=1
====
if exists(select * from sysobjects where name='IX_Ca_COReal2')
   alter table ca_coreal2 drop constraint IX_Ca_COReal2
====
delete ca_depmethod
====
update accinformation set cvalue=1 where csysid='ca' and cid='8601'
====
select distinct coutsign,coutno_id,ioutperiod from GL_accvouch where  (coutsysname=N'CA' and not (cbook is null) and (iflag is null or iflag=2) and coutsign=N'冲销凭证')
====
select * from CA_Cbsys 
====
select * from accinformation where csysid=N'ca'
====
select * from CA_cbsys
====
select max(iCount) as MaxCount from ca_moveAmoct 
====
select iOnPdtAmo+iFinPdtAmo as sumOnp,iOnPdtAmo from ca_enmop 
====
select * from accinformation where csysid=N'ca' and cid=N'07'
====
declare @iPeriod int
====
SELECT Rd_Style.cRdCode, Rd_Style.cRdName FROM pl_CO_OrtherRdStyleToCalDif INNER JOIN Rd_Style ON pl_CO_OrtherRdStyleToCalDif.cRdCode = Rd_Style.cRdCode WHERE (Rd_Style.bRdFlag = 0) AND (Rd_Style.bRdEnd = 1)
====
SELECT DISTINCT Rd_Style.cRdCode, Rd_Style.cRdName FROM (select cOutID,bType from CA_IDMAC union select crdcode,btype from pl_CO_OrtherRdStyleToCalDif) CA_IDMAC RIGHT OUTER JOIN Rd_Style ON CA_IDMAC.cOutID = Rd_Style.cRdCode WHERE (CA_IDMAC.cOutID IS NULL) AND (Rd_Style.bRdFlag = 0) AND (Rd_Style.bRdEnd = 1)
====
SELECT Rd_Style.cRdCode, Rd_Style.cRdName FROM CA_IDMAC INNER JOIN Rd_Style ON CA_IDMAC.cOutID = Rd_Style.cRdCode WHERE (Rd_Style.bRdFlag = 0) AND (Rd_Style.bRdEnd = 1)
====
DELETE FROM CA_IDMAC WHERE bType=0
====
DELETE FROM CA_IDMAC WHERE bType=1
====
select cGZGradeNum,cGZGradeName,0 as bDCFF from wa_account where cGZDLcode is null and cGZGradeNum<>'000'
====
   select distinct b.cGZDLCode,b.cGZDLName,1  from wa_account a join Wa_GZDL b on a.cGZDLCode=b.cGZDLCode
====
SELECT CA_MAPC.iPepCtyID, CA_MAPC.cPepCtyName FROM CA_MAPC INNER JOIN WA_grade ON CA_MAPC.iPepCtyID = WA_grade.iPsnGrd_id WHERE (((CA_MAPC.cInAmoType)='3')) ORDER BY CA_MAPC.iPepCtyID;
====
select csysid,cname,cvalue from AccInformation where csysid = N'PR' And cname = N'dPRFirstDate'
====
DELETE  FROM CA_MAPC
====
update rpt_glbdef_base set bnewrpt = 1 where systemid = 'ca' and name in (N'辅助服务成本汇总表',N'批次成本汇总表',N'材料及外购半成品耗用统计表',N'产品成本汇总表',N'分阶完工成本汇总表')
====
select * from accinformation where ccaption='是否采用辅助计量单位统计产量'
====
select * from accinformation where csysid='ca' And cname='bCalDifOnClosed'
====
DELETE FROM pl_CO_OrtherRdStyleToCalDif WHERE bType=0
====
select * from accinformation where cName='bAccPieceRate'
====
select * from accinformation where csysid='ca' And cID = 8704
====
select * from accinformation where csysid='ca' And cID = 8705
====
select * from accinformation where csysid='ca' And cID = 8706
====
select * from accinformation where csysid='ca' and cName='iUnit'
====
select * from accinformation where csysid='ca' and cName='bWaste'
====
delete from ca_costcd where camoid='0' and camotype='3'
====
select * from accinformation where csysid='ca' and cname='bCountOM'
====
delete from ca_feebyquantity
====
select cvalue from accinformation where csysid=N'ca' and cid=N'8602'
====
select * from accinformation where csysid=N'ca' and cid=N'8601'
====
select * from accinformation where csysid=N'ca' and cid=N'8602'
====
select top 1 1 from sysobjects where id = object_id('fitemss99') and type = 'u'
====
update accinformation set cvalue=0 where csysid='ca' and cid='8601'
====
if exists (select * from sysobjects where id = object_id('dbo.Utr_MO_Orderdetail_Ins_UpdItemCode') )
        drop trigger dbo.Utr_MO_Orderdetail_Ins_UpdItemCode
====
create trigger Utr_MO_Orderdetail_Ins_UpdItemCode on mom_orderdetail
for insert
as
 Update mom_orderdetail
  set CostItemCode = f.citemcode,
    CostItemName = f.citemname
   from inserted i, fitemss99 f
  Where i.bomid = f.bomid And i.PartId = f.PartId and i.MoDId = mom_orderdetail.MoDId
====
if exists (select * from sysobjects where id = object_id('dbo.Utr_MO_Orderdetail_Upd_UpdItemCode') )
        drop trigger dbo.Utr_MO_Orderdetail_Upd_UpdItemCode
====
create trigger Utr_MO_Orderdetail_Upd_UpdItemCode on mom_orderdetail
for update
as
 if update(BomId) or update(PartId)
 Update d
    set CostItemCode = (select f.citemcode from fitemss99 f where i.bomid = f.bomid And i.PartId = f.PartId ),
        CostItemName = (select f.citemname from fitemss99 f where i.bomid = f.bomid And i.PartId = f.PartId )
   from mom_orderdetail d,
        inserted i
  Where d.MoDId = i.MoDId
====
# The opening balances: the save of one row's typed columns (six statements in one text).
 update pl_CO_CalResult set OnLineQuan=8 ,flaborstdcostE=64.00,fLaborQuanDifE=0 , fLaborPriceDifE=0  where ID='1' and iPeriod=0  delete pl_CO_CalResultCost where ID='1' and iperiod=0 and cAmoId='0' insert into pl_CO_CalResultCost(iPeriod,ID,cAmoId,fStdCostE,iAttribute)values(0,1,'0',64.00,Null) delete from pl_CO_CalResultCost where iPeriod=0 and ID=1 and cAmoId='-1'
 insert into pl_CO_CalResultCost(iPeriod,ID,cAmoId,fQuanDifE,iAttribute)values(0,1,'-1',0,Null) update pl_CO_CalResultCost set Modid=M.Modid from pl_CO_CalResult M where M.ID=pl_CO_CalResultCost.ID and M.ID='1'
====
 select cInvCode,cInvName,cInvStd from Inventory where cInvCode='f003'
====
 select stdCostE=sum(dbo.RN(stdCostE,2)),quanDifE=sum(dbo.RN(quanDifE,2)),PriceDifE=sum(dbo.RN(PrcDifE,2)) from pl_CO_CalResults where ID='1'
====
 select stdCostE=sum(dbo.RN(fStdCostE,2)),quanDifE=sum(dbo.RN(fquanDifE,2)),PriceDifE=sum(dbo.RN(fPriceDifE,2)) from pl_CO_CalResultCost where ID='1' and iAttribute='1' 
====
 update pl_CO_CalResult set fInvStdCostE=440,fInvQuanDifE=0,fInvPriceDifE=0 where ID='1'
====
#! translate-only
Select dbo.caf_IsFirstYear()
====
select * from pl_CO_CoVersion Where CoMonth ='202601'
====
# The material dialog: listing, code check, save.
select C.ID,C.Autoid,InvCode=C.cInvCode,InvName=I.cInvName,InvStd=I.cInvStd,ComUnitName=U.cComUnitName,C.StdCostE,isnull((select case when sum(op.BaseQty)=0 then 0 else sum(op.fInvStdCost)/sum(op.BaseQty) end from pl_co_bom_opcomponent op inner join bas_part B on op.ComponentId=B.partid where op.bomid=M.bomid and B.InvCode=C.cInvCode and op.COVersion=(select CoVersion from pl_CO_CoVersion where DefaultVer='1')),0) as InvRCost,C.quanDifLE,C.prcDifE,C.QuanDifE,C.stdQuanES,C.stdQuanED from pl_CO_CalResults C left join inventory I on I.cInvCode=C.cInvCode left join ComputationUnit U on U.cComUnitCode=I.cComUnitCode inner join pl_CO_CalResult M on C.ID=M.ID where C.iPeriod=0 and C.ID='1' order by C.cInvCode
====
 select InvCode,InvName,InvStd,ComUnitName,InvRCost from v_bas_Inventory where InvCode='p001'
====
 delete pl_CO_CalResults where ID='1'
====
 insert into pl_CO_CalResults(iPeriod,ID,cInvCode,stdQuanES,stdQuanED,StdCostE,QuanDifE,quanDifLE,prcDifE) values(0,1,'P001',16,0,192,0,0,0)
====
 update pl_CO_CalResult set fLaborPriceDifLE=(select sum(fLaborPriceDifLE) from pl_CO_CalResults where ID='1'),fLaborQuanDifLE=(select sum(fLaborQuanDifLE) from pl_CO_CalResults where ID='1'),fInvPriceDifE=(select sum(prcDifE) from pl_CO_CalResults where ID='1'),fInvQuanDifE=(select sum(QuanDifE) from pl_CO_CalResults where ID='1'),fInvQuanDifLE=(select sum(quanDifLE) from pl_CO_CalResults where ID='1') where ID='1'
====
delete pl_CO_CalResults where autoid='999'
====
# The overhead dialog: items, listing, save of one row (three statements in one text).
select A.cAmoID as InvCode,A.cAmoName as InvName from CA_CostCD A where A.cDeptID='06' and rtrim(A.cAmoID)<>'' and A.iAttribute='1' order by A.cAmoID
====
select C.ID,C.Autoid,InvCode=A.cAmoID,InvName=A.cAmoName,C.fStdCostE,C.fPriceDifE,C.fQuanDifE from pl_CO_CalResultCost C inner join pl_CO_CalResult M on C.ID=M.ID inner join CA_CostCD A on M.cDeptID=A.cDeptID and rtrim(A.cAmoID)<>'' and C.cAmoID=A.cAmoID and A.iAttribute='1' where C.iPeriod=0 and M.ID='1' and C.iAttribute='1' order by A.cAmoID
====
 delete pl_CO_CalResultCost where ID='1' and iperiod=0 and iAttribute='1'
====
 insert into pl_CO_CalResultCost(iPeriod,ID,cAmoId,fStdCostE,fPriceDifE,fQuanDifE,iAttribute) values(0,1,'01',12.8,0,0,'1')
 update pl_CO_CalResultCost set Modid=M.Modid from pl_CO_CalResult M where M.ID=pl_CO_CalResultCost.ID and M.ID='1'
 update pl_CO_CalResult set fManuFixPriceDifE=(select sum(fPriceDifE) from pl_CO_CalResultCost where ID='1' and iPeriod=0 and iAttribute='1'),fManuFixQuanDifE=(select sum(fQuanDifE) from pl_CO_CalResultCost where ID='1' and iPeriod=0 and iAttribute='1'),fManuFixStdCostE=(select sum(fStdCostE) from pl_CO_CalResultCost where ID='1' and iPeriod=0 and iAttribute='1') where ID='1'
====
# The update variance query's listing, with a filter's condition.
select cType=case P.cType when 1 then N'存货材料更新差异' when 2 then N'直接人工更新差异' when 3 then N'固定制造更新差异' when 4 then N'变动制造更新差异' when 5 then N'标准加工费更新差异' else N'' end,P.AutoId,P.OldVersion,P.NewVersion,P.cInvCode,P.fOldPrice,P.fNewPrice,P.fInvQuan,P.fStDif,P.dDate,P.cChgMan,I.invName,I.invStd,I.ComUnitName from pl_CO_CoVerStDif P inner join v_bas_inventory I on I.InvCode=P.cInvCode where cType = 1 and cInvCode = N'M001' order by P.dDate,P.OldVersion,P.NewVersion,P.cInvCode,P.cType
====
# The opening inventory variances: the listing by class, the typed code's check, the class check
# of the save, the class's and every class's replacement.
 select P.AutoId,P.cInvCode,I.InvName,I.InvStd,I.ComUnitName,P.fQuanE,P.fInvPriceDifE,P.fInvQuanDifE,P.fLaborStdCostE,P.fLaborPriceDifE,P.fLaborQuanDifE,P.fManuFixStdCostE,P.fManuFixPriceDifE,P.fManuFixQuanDifE,P.fManuVarStdCostE,P.fManuVarPriceDifE,P.fManuVarQuanDifE from pl_CO_InvPriceDif P inner join v_bas_Inventory I on P.cInvCode=I.InvCode inner join InventoryClass C on C.cInvCCode=I.InvCCode where P.iPeriod='0' and  C.cInvCCode='0101' order by P.cInvCode
====
 select P.AutoId,P.cInvCode,I.InvName,I.InvStd,I.ComUnitName,P.fQuanE,P.fInvPriceDifE,P.fInvQuanDifE,P.fLaborStdCostE,P.fLaborPriceDifE,P.fLaborQuanDifE,P.fManuFixStdCostE,P.fManuFixPriceDifE,P.fManuFixQuanDifE,P.fManuVarStdCostE,P.fManuVarPriceDifE,P.fManuVarQuanDifE from pl_CO_InvPriceDif P inner join v_bas_Inventory I on P.cInvCode=I.InvCode inner join InventoryClass C on C.cInvCCode=I.InvCCode where P.iPeriod='0' and  1=1  order by P.cInvCode
====
 select cInvCode=InvCode,cInvName=InvName,cInvStd=InvStd,ComUnitName from v_bas_Inventory where InvCode='m001' and InvCCode='0101' 
====
 select cInvCode=InvCode,cInvName=InvName,cInvStd=InvStd,ComUnitName from v_bas_Inventory where InvCode='M''1' 
====
 select cInvCCode from inventory where cInvCode='M001' and cInvCCode='0101'
====
delete pl_CO_InvPriceDif from inventoryclass C,inventory I where I.cInvCCode=C.cInvCCode and pl_CO_InvPriceDif.iPeriod=0 and pl_CO_InvPriceDif.cInvCode=I.cInvCode and C.cInvCCode='0101'
====
 insert into pl_CO_InvPriceDif(iPeriod,cInvCode,fQuanE,fInvPriceDifE,fInvQuanDifE,fManuFixStdCostE,fManuFixPriceDifE,fManuFixQuanDifE,fManuVarStdCostE,fManuVarPriceDifE,fManuVarQuanDifE,fLaborStdCostE,fLaborPriceDifE,fLaborQuanDifE) values('0','M001',12.5,10,2.5,99,0.25,0.75,99,2,3,99,1,-0.5)
====
delete pl_CO_InvPriceDif where iperiod=0 
