create table [xsd_spo] (
[subject] nvarchar(25),
[predicate] nvarchar(18),
[object] nvarchar(30)
);
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'string',N'plain text') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'boolean',N'true') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'decimal',N'-1234.5678') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'integer',N'123456789012345678901234567890') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'double',N'1.7976931348623157E308') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'float',N'-2.5e-3') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'date',N'0001-01-01') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'time',N'23:59:59.9999999') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'dateTime',N'2021-03-05T01:20:30.25+02:00') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'dateTimeStamp',N'2021-12-31T23:30:00-01:00') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'gYear',N'2021') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'gMonth',N'--03') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'gDay',N'---05') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'gYearMonth',N'2021-03') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'gMonthDay',N'--03-05') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'duration',N'P1Y2M3DT4H5M6.7S') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'yearMonthDuration',N'P1Y2M') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'dayTimeDuration',N'-P3DT4H') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'byte',N'-128') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'short',N'32767') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'int',N'-2147483648') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'long',N'9223372036854775807') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'unsignedByte',N'255') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'unsignedShort',N'65535') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'unsignedInt',N'4294967295') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'unsignedLong',N'18446744073709551615') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'positiveInteger',N'1') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'nonNegativeInteger',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'negativeInteger',N'-1') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'nonPositiveInteger',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'hexBinary',N'0FB7') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'base64Binary',N'SGVsbG8=') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'anyURI',N'http://example.org/a?b=c') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'language',N'en-GB') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'normalizedString',N'no tabs here') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'token',N'a token') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'NMTOKEN',N'x-1.2') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'Name',N'_name:1') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'NCName',N'ncname') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'label_de',N'Beispiel') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s1',N'note',N'untyped') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'string',N'O''Brien é "q"') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'boolean',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'decimal',N'.5') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'integer',N'-7') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'float',N'3') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'date',N'9999-12-31Z') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'time',N'00:00:00Z') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'dateTime',N'2021-02-28T24:00:00') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'dateTimeStamp',N'2021-03-05T10:20:30Z') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'byte',N'127') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'short',N'-32768') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'int',N'2147483647') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'long',N'-9223372036854775808') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'unsignedByte',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'unsignedShort',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'unsignedInt',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'unsignedLong',N'0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'positiveInteger',N'12345678901234567890') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'nonNegativeInteger',N'+5') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'negativeInteger',N'-12345678901234567890') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'nonPositiveInteger',N'-0') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s2',N'label_fr-CA',N'exemple') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s3',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s3',N'integer',N'twelve') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s4',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s4',N'date',N'2021-02-30') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s5',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s5',N'boolean',N'yes') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s6',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s6',N'decimal',N'1e3') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s7',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s7',N'dateTime',N'2021-03-05 10:20:30') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s8',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s8',N'byte',N'300') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s9',N'type',N'http://example.org/xsd/Sample') ;
insert into [xsd_spo] ([subject],[predicate],[object]) 
  values (N'http://example.org/xsd/s9',N'double',N'INF') ;
