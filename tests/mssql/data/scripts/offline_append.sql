create table [people] (
[subject] nvarchar(255),
[label] nvarchar(255),
[born] datetime,
[count] int,
[price] float
);
insert into [people] ([subject],[label],[born],[count],[price]) 
  values (N'http://ex.org/a',N'O''Brien',convert(datetime,'20210305'),convert(int,12),convert(float,1.5)) ;
insert into [people] ([subject],[label],[born],[count],[price]) 
  values (N'http://ex.org/b',N'Ελλάδα 日本',convert(datetime,'2021-03-06T10:20:30'),convert(int,7),convert(float,2)) ;
insert into [people] ([subject],[label],[born],[count],[price]) 
  values (N'http://ex.org/c',null,null,convert(int,null),convert(float,null)) ;
insert into [people] ([subject],[label],[born],[count],[price]) 
  values (N'http://ex.org/d',N':p_born_0',null,convert(int,-3),convert(float,1e3)) ;
insert into [people] ([subject],[label],[born],[count],[price]) 
  values (N'http://ex.org/e',N'two
lines',null,convert(int,null),convert(float,-0.25)) ;
