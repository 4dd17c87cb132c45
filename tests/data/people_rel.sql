create table [People] (
[subject] nvarchar(29),
[type] nvarchar(38),
[name] nvarchar(23),
[mbox] nvarchar(15),
[age] int,
[label_en] nvarchar(3),
[label_fr] nvarchar(4),
[address] nvarchar(23),
[born] date
);
insert into [People] ([subject],[type],[name],[mbox],[age],[label_en],[label_fr],[address],[born]) 
  values (N'http://example.org/people/ann',N'http://xmlns.com/foaf/0.1/Person',N'Ann Smith',N'ann@example.org',convert(int,34),N'Ann',N'Anne',N'Zürich,Bahnhofstrasse 1',null) ;
insert into [People] ([subject],[type],[name],[mbox],[age],[label_en],[label_fr],[address],[born]) 
  values (N'http://example.org/people/bob',N'http://xmlns.com/foaf/0.1/Person',N'Bob "the builder" Jones',N'',convert(int,41),N'',N'',N'',convert(date,'19830517')) ;
