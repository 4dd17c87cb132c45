// The T-SQL Trivanta sends, with SQL Server's types, checks and errors.
#include "odbc_fixture.h"

namespace trivanta::standin::testing {
namespace {

// Error is the expected native error number, and it is checked only when Stored is null.
struct TTypeCase {
    const char* Name;
    const char* Type;
    const char* Value;
    const char* Stored;  // as the driver reads it back; nullptr when the insert fails
    int Error = 0;
};

class StandinTypes : public TStandinTest, public ::testing::WithParamInterface<TTypeCase> {};

// The value arrives as a string parameter and is stored into the declared
// type, as array inserts do; convert() follows the same rules.
TEST_P(StandinTypes, StoreParameterIntoDeclaredType) {
    // Each case gets its own table named after the case. The same value goes through a
    // parameterized insert and through convert(), and both are expected to follow the same rules.
    const TTypeCase& param = GetParam();
    const std::string table = std::string("type_") + param.Name;
    ASSERT_TRUE(Db().Exec("create table " + table + " (v " + param.Type + ")").Ok);
    TOdbcResult inserted = Db().ExecWith("insert into " + table + " (v) values (?)", {param.Value});
    TOdbcResult converted =
        Db().ExecWith(std::string("select convert(") + param.Type + ", ?)", {param.Value});
    if (param.Stored == nullptr) {
        EXPECT_EQ(inserted.FirstNative(), param.Error);
        // For 2628 only the insert's error is checked, because SQL Server's CONVERT truncates a
        // string instead of failing.
        if (param.Error != 2628) {
            EXPECT_EQ(converted.FirstNative(), param.Error);
        }
        return;
    }
    ASSERT_TRUE(inserted.Ok) << inserted.Errors[0].Message;
    EXPECT_EQ(Db().Exec("select v from " + table).Scalar(), param.Stored);
}

// Examples: " 42 " is trimmed to 42; 3000000000 is beyond int, giving 248; 12.345 into
// decimal(10,2) rounds to 12.35; numeric(5,2) holds three integer digits, so 1234.5 gives 8115;
// "ab" into char(4) is padded to four characters. The lambda names each instance after Name, so
// names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinTypes,
    ::testing::Values(TTypeCase{"Int", "int", " 42 ", "42"},
                      TTypeCase{"IntText", "int", "abc", nullptr, 245},
                      TTypeCase{"IntFraction", "int", "1.5", nullptr, 245},
                      TTypeCase{"IntOverflow", "int", "3000000000", nullptr, 248},
                      TTypeCase{"BigInt", "bigint", "9000000000", "9000000000"},
                      TTypeCase{"BigIntText", "bigint", "x", nullptr, 8114},
                      TTypeCase{"TinyIntOverflow", "tinyint", "300", nullptr, 244},
                      TTypeCase{"BitWord", "bit", "true", "1"},
                      TTypeCase{"DecimalRounds", "decimal(10,2)", "12.345", "12.35"},
                      TTypeCase{"DecimalText", "decimal(10,2)", "12,5", nullptr, 8114},
                      TTypeCase{"DecimalOverflow", "numeric(5,2)", "1234.5", nullptr, 8115},
                      TTypeCase{"Money", "money", "-12.3456", "-12.3456"},
                      TTypeCase{"FloatText", "float", "one", nullptr, 8114},
                      TTypeCase{"Date", "date", "2021-03-05", "2021-03-05"},
                      TTypeCase{"DateInvalid", "date", "2021-02-30", nullptr, 241},
                      TTypeCase{"DateTime", "datetime", "2021-03-05T10:20:30.123",
                                "2021-03-05 10:20:30.123"},
                      TTypeCase{"DateTimeRange", "datetime", "1700-01-01", nullptr, 242},
                      TTypeCase{"DateTime2", "datetime2", "2021-03-05 10:20:30.1234567",
                                "2021-03-05 10:20:30.1234567"},
                      TTypeCase{"CharPads", "char(4)", "ab", "ab  "},
                      TTypeCase{"VarCharTruncated", "varchar(3)", "abcd", nullptr, 2628},
                      TTypeCase{"TrailingBlanksCut", "nvarchar(3)", "abc   ", "abc"},
                      TTypeCase{"VarCharLatin1", "varchar(10)", "Zoë", "Zoë"},
                      TTypeCase{"Guid", "uniqueidentifier", "6f9619ff-8b86-d011-b42d-00c04fc964ff",
                                "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                      TTypeCase{"GuidText", "uniqueidentifier", "xyz", nullptr, 8169}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TStatementCase {
    const char* Name;
    const char* Setup;
    const char* Statement;
    int Error;
};

class StandinConstraints : public TStandinTest,
                           public ::testing::WithParamInterface<TStatementCase> {};

// The setup batch must succeed. The statement must then fail, and its first native error must
// equal Error.
TEST_P(StandinConstraints, FailWithSqlServerNumbers) {
    TOdbcResult setup = Db().Exec(GetParam().Setup);
    ASSERT_TRUE(setup.Ok) << setup.Errors[0].Message;
    TOdbcResult result = Db().Exec(GetParam().Statement);
    ASSERT_FALSE(result.Ok);
    EXPECT_EQ(result.FirstNative(), GetParam().Error) << result.Errors[0].Message;
}

// UniqueIndex fails because 'ABC' and 'abc' compare equal. UniqueNull fails because a unique
// constraint allows only one NULL. DropMissing drops the table during setup, so the second drop
// fails. TableExists collides because names compare without case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinConstraints,
    ::testing::Values(
        TStatementCase{"NotNull", "create table c_nn (a int not null, b int)",
                       "insert into c_nn (b) values (1)", 515},
        TStatementCase{"UniqueIndex",
                       "create table c_ui (a nvarchar(5)) create unique index ix_a on c_ui (a) "
                       "insert into c_ui values ('ABC')",
                       "insert into c_ui values ('abc')", 2601},
        TStatementCase{"UniqueNull",
                       "create table c_un (a int unique) insert into c_un values (null)",
                       "insert into c_un values (null)", 2627},
        TStatementCase{"IdentityOff", "create table c_id (id int identity(1,1) primary key, a int)",
                       "insert into c_id (id, a) values (5, 1)", 544},
        TStatementCase{"TruncateReferenced",
                       "create table c_parent (id int primary key) "
                       "create table c_child (pid int references c_parent (id))",
                       "truncate table c_parent", 4712},
        TStatementCase{"ForeignKey",
                       "create table c_p2 (id int primary key) "
                       "create table c_c2 (pid int, foreign key (pid) references c_p2 (id))",
                       "insert into c_c2 values (9)", 547},
        TStatementCase{"TableExists", "create table c_twice (a int)",
                       "create table [dbo].[C_TWICE] (a int)", 2714},
        TStatementCase{"DropMissing", "create table c_drop (a int) drop table if exists c_drop",
                       "drop table c_drop", 3701},
        TStatementCase{"DropKeyIndex",
                       "create table c_dk (a int constraint pk_dk primary key, b int) "
                       "create index ix_b on c_dk (b) drop index ix_b on c_dk",
                       "drop index c_dk.pk_dk", 3723},
        TStatementCase{"DropReferenced",
                       "create table c_p3 (id int primary key) "
                       "create table c_c3 (pid int references c_p3 (id))",
                       "drop table c_p3", 3726},
        TStatementCase{
            "UpdateIdentity",
            "create table c_upd (id int identity, a int) insert into c_upd (a) values (1)",
            "update c_upd set id = 3", 8102}),
    [](const auto& info) { return std::string(info.param.Name); });

using StandinDialect = TStandinTest;

// The first row gets 1. While IDENTITY_INSERT is on, an insert without an id fails with 545. The
// explicit 10 moves the counter, so the next row gets 11, and truncate starts the counter again at
// 1.
TEST_F(StandinDialect, IdentityInsertOnTakesExplicitValuesAndMovesTheCounter) {
    ASSERT_TRUE(
        Db().Exec("create table [dbo].[ident] ([id] int not null IDENTITY, [a] nvarchar(5), "
                  "CONSTRAINT pk_ident PRIMARY KEY([id]))")
            .Ok);
    ASSERT_TRUE(Db().Exec("insert into ident (a) values ('x')").Ok);
    EXPECT_EQ(Db().Exec("select scope_identity()").Scalar(), "1");
    ASSERT_TRUE(Db().Exec("SET IDENTITY_INSERT [dbo].[ident] ON").Ok);
    EXPECT_EQ(Db().Exec("insert into ident (a) values ('y')").FirstNative(), 545);
    ASSERT_TRUE(Db().Exec("insert into ident (id, a) values (10, 'z')").Ok);
    ASSERT_TRUE(Db().Exec("SET IDENTITY_INSERT [dbo].[ident] OFF").Ok);
    ASSERT_TRUE(Db().Exec("insert into ident (a) values ('w')").Ok);
    EXPECT_EQ(Db().Exec("select max(id) from ident").Scalar(), "11");
    ASSERT_TRUE(Db().Exec("truncate table ident insert into ident (a) values ('v')").Ok);
    EXPECT_EQ(Db().Exec("select id from ident").Scalar(), "1");
}

// The six markers bind in text order: the existence check, the insert's two values, and the
// update's two values and key. The first run inserts and the second updates, each affecting one
// row, so exactly one row remains.
TEST_F(StandinDialect, UpsertInsertsThenUpdates) {
    ASSERT_TRUE(
        Db().Exec("create table [dbo].[ups] ([k] int not null primary key, [v] nvarchar(10))").Ok);
    const std::string upsert =
        "if not exists (select 1 from [dbo].[ups] where [k]=convert(int,?))\r\n"
        "\tinsert into [dbo].[ups] ([k],[v]) values (convert(int,?),convert(nvarchar(10),?))\r\n"
        "else\r\n"
        "\tupdate [dbo].[ups] set [k]=convert(int,?),[v]=convert(nvarchar(10),?) where "
        "[k]=convert(int,?)";
    EXPECT_EQ(Db().ExecWith(upsert, {"1", "1", "first", "1", "first", "1"}).RowCount, 1);
    EXPECT_EQ(Db().ExecWith(upsert, {"1", "1", "second", "1", "second", "1"}).RowCount, 1);
    TOdbcResult rows = Db().Exec("select k, v from ups");
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(*rows.Rows[0][1], "second");
}

// Scripts write control characters as nchar(n) joined to the text around.
TEST_F(StandinDialect, NcharJoinsTextWithPlus) {
    // nchar(0) counts as one character, so the length is 4. The second character of
    // nchar(65)+nchar(7) has code 7. "1+2" gives 3, so + between numbers still adds rather than
    // joining text.
    EXPECT_EQ(Db().Exec("select len(N'a'+nchar(0)+nchar(1)+N'b')").Scalar(), "4");
    EXPECT_EQ(Db().Exec("select unicode(substring(nchar(65)+nchar(7), 2, 1))").Scalar(), "7");
    EXPECT_EQ(Db().Exec("select 1+2").Scalar(), "3");
}

// sales.items and dbo.items stay separate. The unqualified "items" resolves to dbo, so its only
// row, Pear, comes first.
TEST_F(StandinDialect, TextComparesWithoutCaseAndSchemasKeepTablesApart) {
    ASSERT_TRUE(Db().Exec("create schema sales create table sales.items (name varchar(10)) "
                          "create table items (name varchar(10))")
                    .Ok);
    ASSERT_TRUE(
        Db().Exec("insert into [sales].[items] values ('Apple') insert into items values ('Pear')")
            .Ok);
    EXPECT_EQ(Db().Exec("select name from sales.items where name = 'APPLE'").Scalar(), "Apple");
    EXPECT_EQ(Db().Exec("select count(*) from dbo.items where name like 'pe%'").Scalar(), "1");
    EXPECT_EQ(Db().Exec("select top 1 name from items order by name").Scalar(), "Pear");
    // Beyond ASCII, and with trailing blanks ignored, as the default collation compares.
    ASSERT_TRUE(Db().Exec("create table folded (name nvarchar(10) primary key, code char(5)) "
                          "insert into folded values (N'ÉCOLE', 'ab')")
                    .Ok);
    // É and é compare equal, and 'ab' stored in char(5) matches 'AB'. 'école  ' collides with
    // 'ÉCOLE' on the primary key because trailing blanks are ignored, giving 2627.
    EXPECT_EQ(
        Db().Exec("select count(*) from folded where name = N'école' and code = 'AB'").Scalar(),
        "1");
    EXPECT_EQ(Db().Exec("insert into folded values (N'école  ', 'x')").FirstNative(), 2627);
}

// The unlisted label takes its default and the created column is filled by getdate(). The
// timestamp holds eight bytes, read as sixteen hex characters, and an explicit value for it fails
// with 273.
TEST_F(StandinDialect, DefaultsAndTimestampsFillUnlistedColumns) {
    ASSERT_TRUE(Db().Exec("create table defs (id int, label nvarchar(5) default 'n/a', "
                          "created datetime default getdate(), ts timestamp)")
                    .Ok);
    ASSERT_TRUE(Db().Exec("insert into defs (id) values (1)").Ok);
    TOdbcResult row = Db().Exec("select label, created, ts from defs");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(*row.Rows[0][0], "n/a");
    EXPECT_TRUE(row.Rows[0][1].has_value());
    EXPECT_EQ(row.Rows[0][2]->size(), 16u);  // eight bytes in hex
    EXPECT_EQ(Db().Exec("insert into defs (id, ts) values (2, 0x01)").FirstNative(), 273);
}

}  // namespace
}  // namespace trivanta::standin::testing
