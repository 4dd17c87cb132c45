// The catalogue's tables and SQL Server's catalogue views over them.
#include "catalogue.h"
#include "sqlite_util.h"

namespace trivanta::standin {

namespace {

// Object, schema, column, index and type names are COLLATE NOCASE, so lookups and "=" filters on
// them ignore case. schema_id and object_id are INTEGER PRIMARY KEY, so SQLite assigns the next
// rowid when an insert omits them. create_date defaults to the current time with fractional
// seconds, and the seed rows give the built-in schemas fixed ids and fill the type list, where
// sysname shares nvarchar's system_type_id but has its own user_type_id.
constexpr const char* kTables = R"SQL(
CREATE TABLE __standin_server (db_name TEXT);
CREATE TABLE __standin_databases (name TEXT COLLATE NOCASE, database_id INTEGER);
CREATE TABLE __standin_schemas (schema_id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE UNIQUE,
  principal_id INTEGER);
CREATE TABLE __standin_objects (object_id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE,
  schema_id INTEGER, parent_object_id INTEGER DEFAULT 0, type TEXT, type_desc TEXT,
  create_date TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now')), identity_current INTEGER,
  timestamp_current INTEGER DEFAULT 2000);
CREATE TABLE __standin_columns (object_id INTEGER, column_id INTEGER, name TEXT COLLATE NOCASE,
  type_name TEXT, type_text TEXT, system_type_id INTEGER, max_length INTEGER, precision INTEGER,
  scale INTEGER, char_length INTEGER, octet_length INTEGER, numeric_precision INTEGER,
  numeric_scale INTEGER, datetime_precision INTEGER, is_nullable INTEGER, is_identity INTEGER,
  seed INTEGER, increment INTEGER, default_text TEXT, PRIMARY KEY (object_id, column_id));
CREATE TABLE __standin_indexes (object_id INTEGER, index_id INTEGER, name TEXT COLLATE NOCASE,
  type INTEGER, type_desc TEXT, is_unique INTEGER, is_primary_key INTEGER,
  is_unique_constraint INTEGER, PRIMARY KEY (object_id, index_id));
CREATE TABLE __standin_index_columns (object_id INTEGER, index_id INTEGER,
  index_column_id INTEGER, column_id INTEGER, key_ordinal INTEGER, is_included_column INTEGER,
  is_descending_key INTEGER);
CREATE TABLE __standin_foreign_keys (object_id INTEGER PRIMARY KEY, parent_object_id INTEGER,
  referenced_object_id INTEGER);
CREATE TABLE __standin_fk_columns (constraint_object_id INTEGER, constraint_column_id INTEGER,
  parent_object_id INTEGER, parent_column_id INTEGER, referenced_object_id INTEGER,
  referenced_column_id INTEGER);
CREATE TABLE __standin_types (name TEXT COLLATE NOCASE, system_type_id INTEGER,
  user_type_id INTEGER, max_length INTEGER, precision INTEGER, scale INTEGER,
  is_nullable INTEGER, is_user_defined INTEGER DEFAULT 0);
INSERT INTO __standin_schemas VALUES (1,'dbo',1),(2,'guest',2),(3,'INFORMATION_SCHEMA',3),
  (4,'sys',4),(16384,'db_owner',16384),(16385,'db_accessadmin',16385),
  (16386,'db_securityadmin',16386),(16387,'db_ddladmin',16387),(16389,'db_backupoperator',16389),
  (16390,'db_datareader',16390),(16391,'db_datawriter',16391),(16392,'db_denydatareader',16392),
  (16393,'db_denydatawriter',16393);
INSERT INTO __standin_types (name, system_type_id, user_type_id, max_length, precision, scale,
  is_nullable) VALUES
  ('image',34,34,16,0,0,1),('text',35,35,16,0,0,1),('uniqueidentifier',36,36,16,0,0,1),
  ('date',40,40,3,10,0,1),('time',41,41,5,16,7,1),('datetime2',42,42,8,27,7,1),
  ('datetimeoffset',43,43,10,34,7,1),('tinyint',48,48,1,3,0,1),('smallint',52,52,2,5,0,1),
  ('int',56,56,4,10,0,1),('smalldatetime',58,58,4,16,0,1),('real',59,59,4,24,0,1),
  ('money',60,60,8,19,4,1),('datetime',61,61,8,23,3,1),('float',62,62,8,53,0,1),
  ('sql_variant',98,98,8016,0,0,1),('ntext',99,99,16,0,0,1),('bit',104,104,1,1,0,1),
  ('decimal',106,106,17,38,38,1),('numeric',108,108,17,38,38,1),('smallmoney',122,122,4,10,4,1),
  ('bigint',127,127,8,19,0,1),('varbinary',165,165,8000,0,0,1),('varchar',167,167,8000,0,0,1),
  ('binary',173,173,8000,0,0,1),('char',175,175,8000,0,0,1),('timestamp',189,189,8,0,0,0),
  ('nvarchar',231,231,8000,0,0,1),('nchar',239,239,8000,0,0,1),('xml',241,241,-1,0,0,1),
  ('sysname',231,256,256,0,0,0);
)SQL";

// Each view name such as "sys.objects" is one quoted identifier, so SQLite sees a single name
// rather than a schema and a table. Several views fill columns with constants (modify_date repeats
// create_date; sys.columns copies system_type_id into user_type_id), collation is reported only
// for character columns that are not binary, and sys.identity_columns takes last_value from the
// owning object's identity_current. INFORMATION_SCHEMA.COLUMNS does not filter on object type and
// is ordered by object and column position.
constexpr const char* kViews = R"SQL(
CREATE VIEW "sys.schemas" AS SELECT name, schema_id, principal_id FROM __standin_schemas;
CREATE VIEW "sys.objects" AS SELECT name, object_id, NULL AS principal_id, schema_id,
  parent_object_id, type, type_desc, create_date, create_date AS modify_date, 0 AS is_ms_shipped,
  0 AS is_published, 0 AS is_schema_published FROM __standin_objects;
CREATE VIEW "sys.all_objects" AS SELECT * FROM "sys.objects";
CREATE VIEW "sys.tables" AS SELECT * FROM "sys.objects" WHERE type = 'U';
CREATE VIEW "sys.views" AS SELECT * FROM "sys.objects" WHERE type = 'V';
CREATE VIEW "sys.columns" AS SELECT object_id, name, column_id, system_type_id,
  system_type_id AS user_type_id, max_length, precision, scale,
  CASE WHEN char_length IS NOT NULL AND type_name NOT IN ('binary','varbinary','image')
    THEN 'SQL_Latin1_General_CP1_CI_AS' END AS collation_name,
  is_nullable, 0 AS is_ansi_padded, 0 AS is_rowguidcol, is_identity, 0 AS is_computed,
  0 AS is_filestream, 0 AS is_replicated, 0 AS is_sparse, 0 AS default_object_id
  FROM __standin_columns;
CREATE VIEW "sys.all_columns" AS SELECT * FROM "sys.columns";
CREATE VIEW "sys.identity_columns" AS SELECT c.object_id AS object_id, c.name AS name,
  c.column_id AS column_id, c.system_type_id AS system_type_id, c.max_length AS max_length,
  c.precision AS precision, c.scale AS scale, c.is_nullable AS is_nullable,
  c.is_identity AS is_identity, c.seed AS seed_value, c.increment AS increment_value,
  o.identity_current AS last_value, 0 AS is_not_for_replication
  FROM __standin_columns c JOIN __standin_objects o ON o.object_id = c.object_id
  WHERE c.is_identity = 1;
CREATE VIEW "sys.types" AS SELECT * FROM __standin_types;
CREATE VIEW "sys.indexes" AS SELECT object_id, name, index_id, type, type_desc, is_unique,
  1 AS data_space_id, 0 AS ignore_dup_key, is_primary_key, is_unique_constraint,
  0 AS fill_factor, 0 AS is_padded, 0 AS is_disabled, 0 AS is_hypothetical,
  1 AS allow_row_locks, 1 AS allow_page_locks, 0 AS has_filter, NULL AS filter_definition
  FROM __standin_indexes;
CREATE VIEW "sys.index_columns" AS SELECT object_id, index_id, index_column_id, column_id,
  key_ordinal, 0 AS partition_ordinal, is_descending_key, is_included_column
  FROM __standin_index_columns;
CREATE VIEW "sys.foreign_keys" AS SELECT o.name AS name, f.object_id AS object_id,
  o.schema_id AS schema_id, f.parent_object_id AS parent_object_id, 'F' AS type,
  'FOREIGN_KEY_CONSTRAINT' AS type_desc, f.referenced_object_id AS referenced_object_id
  FROM __standin_foreign_keys f JOIN __standin_objects o ON o.object_id = f.object_id;
CREATE VIEW "sys.foreign_key_columns" AS SELECT * FROM __standin_fk_columns;
CREATE VIEW "sys.databases" AS SELECT name, database_id, 'SQL_Latin1_General_CP1_CI_AS'
  AS collation_name, 0 AS state, 'ONLINE' AS state_desc FROM __standin_databases;
CREATE VIEW "dbo.sysdatabases" AS SELECT name, database_id AS dbid, 0 AS status,
  NULL AS filename FROM __standin_databases;
CREATE VIEW "INFORMATION_SCHEMA.SCHEMATA" AS SELECT
  (SELECT db_name FROM __standin_server) AS CATALOG_NAME, name AS SCHEMA_NAME,
  name AS SCHEMA_OWNER, NULL AS DEFAULT_CHARACTER_SET_CATALOG,
  NULL AS DEFAULT_CHARACTER_SET_SCHEMA, 'iso_1' AS DEFAULT_CHARACTER_SET_NAME
  FROM __standin_schemas;
CREATE VIEW "INFORMATION_SCHEMA.TABLES" AS SELECT
  (SELECT db_name FROM __standin_server) AS TABLE_CATALOG, s.name AS TABLE_SCHEMA,
  o.name AS TABLE_NAME, CASE o.type WHEN 'U' THEN 'BASE TABLE' ELSE 'VIEW' END AS TABLE_TYPE
  FROM __standin_objects o JOIN __standin_schemas s ON s.schema_id = o.schema_id
  WHERE o.type IN ('U', 'V');
CREATE VIEW "INFORMATION_SCHEMA.COLUMNS" AS SELECT
  (SELECT db_name FROM __standin_server) AS TABLE_CATALOG, s.name AS TABLE_SCHEMA,
  o.name AS TABLE_NAME, c.name AS COLUMN_NAME, c.column_id AS ORDINAL_POSITION,
  c.default_text AS COLUMN_DEFAULT,
  CASE WHEN c.is_nullable = 1 THEN 'YES' ELSE 'NO' END AS IS_NULLABLE,
  c.type_name AS DATA_TYPE, c.char_length AS CHARACTER_MAXIMUM_LENGTH,
  c.octet_length AS CHARACTER_OCTET_LENGTH, c.numeric_precision AS NUMERIC_PRECISION,
  CASE WHEN c.numeric_precision IS NULL THEN NULL
       WHEN c.type_name IN ('float', 'real') THEN 2 ELSE 10 END AS NUMERIC_PRECISION_RADIX,
  c.numeric_scale AS NUMERIC_SCALE, c.datetime_precision AS DATETIME_PRECISION,
  CASE WHEN c.char_length IS NOT NULL AND c.type_name NOT IN ('binary','varbinary','image')
    THEN CASE WHEN c.type_name IN ('nchar','nvarchar','ntext','xml') THEN 'UNICODE'
    ELSE 'iso_1' END END AS CHARACTER_SET_NAME,
  CASE WHEN c.char_length IS NOT NULL AND c.type_name NOT IN ('binary','varbinary','image','xml')
    THEN 'SQL_Latin1_General_CP1_CI_AS' END AS COLLATION_NAME
  FROM __standin_columns c JOIN __standin_objects o ON o.object_id = c.object_id
  JOIN __standin_schemas s ON s.schema_id = o.schema_id
  ORDER BY o.object_id, c.column_id;
)SQL";

}  // namespace

void CreateCatalogue(sqlite3* db, const std::string& database) {
    // Everything runs in one transaction, so the catalogue appears in the database all at once at
    // COMMIT.
    Exec(db, "BEGIN");
    Exec(db, kTables);
    // The views go in after the tables they read, and views built on other views (sys.all_objects
    // on sys.objects) come after those in the script.
    Exec(db, kViews);
    // The single row here is the database name that the catalogue views and procedures read back
    // with a scalar subquery; QuoteLiteral makes it a SQL string literal.
    Exec(db, "INSERT INTO __standin_server VALUES (" + QuoteLiteral(database) + ")");
    // The four fixed database entries take ids 1 to 4, and the new database is always listed as id
    // 5.
    Exec(db,
         "INSERT INTO __standin_databases VALUES ('master',1),('tempdb',2),('model',3),"
         "('msdb',4),(" +
             QuoteLiteral(database) + ",5)");
    // Without this commit, none of the tables, views or seed rows are kept.
    Exec(db, "COMMIT");
}

}  // namespace trivanta::standin
