update [dbo].[t] set [Name]=N'Ann',[Born]=convert(datetime,'2021-03-05T10:20:30'),[Active]=convert(bit,1),[Amount]=convert(decimal(10,2),1234.50)
where [ID]=convert(int,1) ;
update [dbo].[t] set [Name]=N'Dee''s',[Born]=convert(datetime,'2021-03-08T09:30:00'),[Active]=convert(bit,null),[Amount]=convert(decimal(10,2),null)
where [ID]=convert(int,4) ;
