if not exists (select 1 from [Statements] where [object]=N'http://xmlns.com/foaf/0.1/Person')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'type',N'http://xmlns.com/foaf/0.1/Person')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'type',[object]=N'http://xmlns.com/foaf/0.1/Person' where [object]=N'http://xmlns.com/foaf/0.1/Person';
if not exists (select 1 from [Statements] where [object]=N'Ann Smith')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'name',N'Ann Smith')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'name',[object]=N'Ann Smith' where [object]=N'Ann Smith';
if not exists (select 1 from [Statements] where [object]=N'ann@example.org')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'mbox',N'ann@example.org')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'mbox',[object]=N'ann@example.org' where [object]=N'ann@example.org';
if not exists (select 1 from [Statements] where [object]=N'34')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'age',N'34')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'age',[object]=N'34' where [object]=N'34';
if not exists (select 1 from [Statements] where [object]=N'Ann')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'label_en',N'Ann')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'label_en',[object]=N'Ann' where [object]=N'Ann';
if not exists (select 1 from [Statements] where [object]=N'Anne')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'label_fr',N'Anne')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'label_fr',[object]=N'Anne' where [object]=N'Anne';
if not exists (select 1 from [Statements] where [object]=N'Zürich')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'address',N'Zürich')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'address',[object]=N'Zürich' where [object]=N'Zürich';
if not exists (select 1 from [Statements] where [object]=N'Bahnhofstrasse 1')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/ann',N'address',N'Bahnhofstrasse 1')
else
	update [Statements] set [subject]=N'http://example.org/people/ann',[predicate]=N'address',[object]=N'Bahnhofstrasse 1' where [object]=N'Bahnhofstrasse 1';
if not exists (select 1 from [Statements] where [object]=N'http://xmlns.com/foaf/0.1/Person')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/bob',N'type',N'http://xmlns.com/foaf/0.1/Person')
else
	update [Statements] set [subject]=N'http://example.org/people/bob',[predicate]=N'type',[object]=N'http://xmlns.com/foaf/0.1/Person' where [object]=N'http://xmlns.com/foaf/0.1/Person';
if not exists (select 1 from [Statements] where [object]=N'Bob "the builder" Jones')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/bob',N'name',N'Bob "the builder" Jones')
else
	update [Statements] set [subject]=N'http://example.org/people/bob',[predicate]=N'name',[object]=N'Bob "the builder" Jones' where [object]=N'Bob "the builder" Jones';
if not exists (select 1 from [Statements] where [object]=N'41')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/bob',N'age',N'41')
else
	update [Statements] set [subject]=N'http://example.org/people/bob',[predicate]=N'age',[object]=N'41' where [object]=N'41';
if not exists (select 1 from [Statements] where [object]=N'1983-05-17')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/people/bob',N'born',N'1983-05-17')
else
	update [Statements] set [subject]=N'http://example.org/people/bob',[predicate]=N'born',[object]=N'1983-05-17' where [object]=N'1983-05-17';
if not exists (select 1 from [Statements] where [object]=N'http://xmlns.com/foaf/0.1/Organization')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/org/acme',N'type',N'http://xmlns.com/foaf/0.1/Organization')
else
	update [Statements] set [subject]=N'http://example.org/org/acme',[predicate]=N'type',[object]=N'http://xmlns.com/foaf/0.1/Organization' where [object]=N'http://xmlns.com/foaf/0.1/Organization';
if not exists (select 1 from [Statements] where [object]=N'ACME <Holdings> #1')
	insert into [Statements] ([subject],[predicate],[object]) values (N'http://example.org/org/acme',N'name',N'ACME <Holdings> #1')
else
	update [Statements] set [subject]=N'http://example.org/org/acme',[predicate]=N'name',[object]=N'ACME <Holdings> #1' where [object]=N'ACME <Holdings> #1';
