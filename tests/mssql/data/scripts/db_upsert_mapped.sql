if not exists (select 1 from [sales].[Order Lines] where [Line No]=convert(int,10))
	insert into [sales].[Order Lines] ([Line No],[Item],[Shipped]) values (convert(int,10),convert(nvarchar(MAX),N'bolt'),convert(datetime,'20210305'))
else
	update [sales].[Order Lines] set [Line No]=convert(int,10),[Item]=convert(nvarchar(MAX),N'bolt'),[Shipped]=convert(datetime,'20210305') where [Line No]=convert(int,10);
if not exists (select 1 from [sales].[Order Lines] where [Line No]=convert(int,11))
	insert into [sales].[Order Lines] ([Line No],[Item],[Shipped]) values (convert(int,11),convert(nvarchar(MAX),null),convert(datetime,'20210306'))
else
	update [sales].[Order Lines] set [Line No]=convert(int,11),[Item]=convert(nvarchar(MAX),null),[Shipped]=convert(datetime,'20210306') where [Line No]=convert(int,11);
if not exists (select 1 from [sales].[Order Lines] where [Line No]=convert(int,12))
	insert into [sales].[Order Lines] ([Line No],[Item],[Shipped]) values (convert(int,12),convert(nvarchar(MAX),N'nut]; drop table x;--'),null)
else
	update [sales].[Order Lines] set [Line No]=convert(int,12),[Item]=convert(nvarchar(MAX),N'nut]; drop table x;--'),[Shipped]=null where [Line No]=convert(int,12);
