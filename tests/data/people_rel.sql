create table [People] (
[subject] nvarchar(255),
[type] nvarchar(255),
[name] nvarchar(255),
[mbox] nvarchar(255),
[age] int,
[label_en] nvarchar(255),
[label_fr] nvarchar(255),
[address] nvarchar(255),
[born] datetime
);
insert into [People] ([subject],[type],[name],[mbox],[age],[label_en],[label_fr],[address],[born]) 
  values (N'http://example.org/people/ann',N'http://xmlns.com/foaf/0.1/Person',N'Ann Smith',N'ann@example.org',convert(int,34),N'Ann',N'Anne',N'Zürich,Bahnhofstrasse 1',null) ;
insert into [People] ([subject],[type],[name],[mbox],[age],[label_en],[label_fr],[address],[born]) 
  values (N'http://example.org/people/bob',N'http://xmlns.com/foaf/0.1/Person',N'Bob "the builder" Jones',N'',convert(int,41),N'',N'',N'',convert(datetime,'19830517')) ;
