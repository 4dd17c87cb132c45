delete from [dbo].[things];
insert into [dbo].[things] ([subject],[born],[flag]) 
  values (N'ex:a',convert(datetime,'20210305'),convert(bit,1)) ;
insert into [dbo].[things] ([subject],[born],[flag]) 
  values (N'ex:b',convert(datetime,'20201231'),convert(bit,0)) ;
