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
