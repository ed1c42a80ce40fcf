# The resource rates: the resource of a typed code, its use under another expense item, the rows of
# one item, and the save (a delete, then the empty recordset the rows are added to).
select ResId,ResCode,Description,convert(nvarchar(40),case ResType when 1 then N'人工' when 2 then N'机器设备' when 3 then N'模夹具' when 4 then N'场所' else N'其它' end) as ResType from sfc_resource where ResCode=N'R01'
====
select ResId from pl_CO_AmoResRate where ResId=3 and cAmoID<>N'01'
====
select pl_CO_AmoResRate.ResId as ResId,ResCode,Description,case ResType when 1 then N'人工' when 2 then N'机器设备' when 3 then N'模夹具' when 4 then N'场所' else N'其它' end as ResType,fResCostRate from pl_CO_AmoResRate inner join sfc_resource on pl_CO_AmoResRate.ResId=sfc_resource.ResId where cAmoID=N'01'
====
delete from pl_CO_AmoResRate where cAmoID=N'03'
====
select cAmoID,ResId,fResCostRate from pl_CO_AmoResRate WHERE 1 <> 1
====
# The outsourced material consumption: the cost objects of a period with the login's right on
# their department, the rows of one cost object, the reworked goods' option of the list cells.
select C.cfuncid as [C.cfuncid], A.iperiod as [A.iperiod], A.irealcoid as [A.irealcoid], A.cDeptID as [A.cDeptID], D.cDepName as [D.cDepName], A.cOmCode as [A.cOmCode] from pl_CO_OMCOReal A left join CA_ManuDepts C on C.cDepCode = A.cDeptID left join department D on D.cDepCode = A.cDeptID left join inventory I on I.cInvCode = A.cInvCode where (A.iPeriod = 1) order by A.cDeptID, A.cOmCode, A.iOmSubSN, A.iRealCOID
====
select A.autoid as [A.autoid], B.cinvcode as [B.cinvcode], B.cinvname as [B.cinvname], U.cComUnitName as [U.cComUnitName], A.iqua as [A.iqua], A.iprice as [A.iprice], A.imatqua as [A.imatqua], isnull(A.badjust,0) as [isnull(A.badjust,0)], isnull(A.irdcode,0) as [isnull(A.irdcode,0)] from (select AutoId as autoid, iPeriod as iperiod, iRealCOID as irealcoid, cInvCode as cinvcode, iOutQua as iqua, iPrice as iprice, iOutMoney as imatqua, bAdjust as badjust, iRdCode as irdcode from pl_CO_OmBSW) A left join inventory B on B.cInvCode = A.cinvcode left join ComputationUnit U on U.cComUnitCode = B.cComUnitCode where (A.iperiod = 1 and A.irealcoid = 1001) order by A.autoid
====
select * from accinformation where csysid='ca' And cID = 8717
====
# A row's item, a second row of the item, the row added, changed and deleted, the amount of a
# quantity and a price.
select i.cInvCode, i.cInvName, i.cInvStd, u.cComUnitName, p.PartId from inventory i left join bas_part p on p.InvCode = i.cInvCode left join ComputationUnit u on u.cComUnitCode = i.cComUnitCode where i.cInvName = N'轴承' order by i.cInvCode
====
select count(*) from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001 and cInvCode = N'P008' and AutoId <> 0
====
select round(4 * 25, 2)
====
insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) values (1, 1001, N'P008', 4, 25, 100, 0, 0)
====
update pl_CO_OmBSW set cInvCode = N'P008', iOutQua = 5, iPrice = 25, iOutMoney = 125, bAdjust = 1, iRdCode = 0 where AutoId = 2 and iPeriod = 1 and iRealCOID = 1001
====
delete from pl_CO_OmBSW where AutoId = 2 and iPeriod = 1 and iRealCOID = 1001
====
# The departments of the action-runner dialog, and the period's issues to the outsourcing orders
# taken for them.
select distinct o.cDeptID from pl_CO_OMCOReal o where o.iPeriod = 1 and not exists (select 1 from CA_ManuDepts d where d.cDepCode = o.cDeptID and upper(d.cFuncID) = 'R') order by o.cDeptID
====
insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) select 1, s.iRealCOID, s.cInvCode, s.qty, case when s.qty = 0 then 0 else round(s.amount / s.qty, 6) end, s.amount, 0, 0 from (select o.iRealCOID, l.cInvCode, sum(l.iQuantity) as qty, sum(l.iPrice) as amount from rdrecord h join rdrecords l on l.ID = h.ID join pl_CO_OMCOReal o on o.MODetailsID = l.iOMoDID and o.iPeriod = 1 where h.bRdFlag = 0 and h.cBusType = N'委外发料' and h.dDate >= '2026-01-01' and h.dDate <= '2026-01-31' group by o.iRealCOID, l.cInvCode) s where s.iRealCOID in (select o.iRealCOID from pl_CO_OMCOReal o where o.iPeriod = 1 and o.cDeptID in (N'05', N'06') and not exists (select 1 from CA_ManuDepts d where d.cDepCode = o.cDeptID and upper(d.cFuncID) = 'R')) and not exists (select 1 from pl_CO_OmBSW b where b.iPeriod = 1 and b.iRealCOID = s.iRealCOID and b.cInvCode = s.cInvCode)
====
# The department summary: a period with rows, its view, the list of the view, the view dropped.
select 1 from pl_CO_OmBSW where iperiod=1
====
create view pl_caq_mabinv_50400_1_5f3a09c2 as 
  select dept.cdeptid as dptcode ,dept.cdepname as dptname,sum(isnull(iOutQua,0)) as sumPr ,0 as sumPb , sum(isnull(iOutMoney,0)) as sumAll from pl_CO_OmBSW as data
 inner join pl_CO_OMCOReal_Cur_v as dept on dept.irealcoid=data.irealcoid where dept.iperiod=1 and data.iperiod=1 and data.irealcoid is not null
 group by dept.cdeptid,dept.cdepname
====
select dptcode as [部门编码],dptname as [部门名称],convert(decimal(38,2) ,convert(decimal(38,2),sum(sumPr))) as [数量],sum(sumAll) as [金额] from pl_caq_mabinv_50400_1_5f3a09c2 group by dptcode,dptname 
 Union All 
 select '合计' ,'' , convert(decimal(38,2),sum(sumPr)) ,convert(decimal(38,2),sum(sumAll))  from pl_caq_mabinv_50400_1_5f3a09c2
====
drop view pl_caq_mabinv_50400_1_5f3a09c2
