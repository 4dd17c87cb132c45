/*
 * Builds one field-type-to-column-type map per database kind from a single row table, and answers
 * lookups for the kind chosen by SetDBKind. The constructor fills all eight maps, SetDBKind points
 * FCurrentTypes at one of them, and GetColumnType reads only that map, so it returns empty until a
 * known kind is set. String fields may take the configured default type instead, which
 * PreferUnicodeTextType makes Unicode for SQL Server.
 */
#include "values/column_type_map.h"

#include <charconv>

#include "platform/config.h"
#include "values/value_helpers.h"
#include "values/value_text.h"

namespace trivanta {
namespace {

// Key, then the type for SQL Server, Access, Oracle, MySQL, DB2, PostgreSQL,
// SQLite and DBF; an empty cell leaves the key to "unknown".
struct TTypeRow {
    std::string_view Key;
    // The eight cells must stay in the order of the tables array in the constructor, which puts
    // cell i into map i.
    std::string_view Types[8];
};

constexpr TTypeRow kTypeRows[] = {
    {"integer", {"int", "integer", "number", "bigint", "integer", "integer", "integer", "integer"}},
    {"largeint", {"bigint", "number", "number", "bigint", "bigint", "bigint", "bigint", "numeric"}},
    {"bytes",
     {"binary", "longbinary", "blob", "binary", "graphic(127)", "bit(127)", "string",
      "varchar(254)"}},
    {"boolean",
     {"bit", "yesno", "number(1)", "boolean", "smallint", "boolean", "boolean", "logical"}},
    {"string",
     {"nvarchar(255)", "text(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
      "varchar(255)", "varchar(254)"}},
    {"datetime",
     {"datetime", "datetime", "date", "datetime", "date", "timestamp", "datetime", "datetime"}},
    {"date", {"datetime", "date", "date", "date", "date", "date", "date", "date"}},
    {"time", {"datetime", "time", "date", "time", "time", "time", "time", "datetime"}},
    {"float", {"float", "number", "number", "float", "double", "numeric", "double", "float"}},
    {"blob", {"varbinary(MAX)", "longbinary", "blob", "longblob", "blob", "bytea", "blob", "blob"}},
    {"widestring",
     {"nvarchar(255)", "text(255)", "nvarchar2(255)", "varchar(255)", "vargraphic(255)",
      "varchar(255)", "vargraphic(255)", "varchar(254)"}},
    {"memo", {"nvarchar(MAX)", "memo", "clob", "longtext", "blob", "text", "text", "memo"}},
    {"unknown",
     {"nvarchar(255)", "text(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
      "varchar(255)", "varchar(254)"}},
    {"timestamp",
     {"datetime", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp",
      "datetime"}},
    {"guid", {"uniqueidentifier", "", "", "", "", "", "", ""}},
};

}  // namespace

TColumnTypeMap::TColumnTypeMap() {
    TTypes* tables[] = {&FMsSqlTypes, &FAccessTypes,   &FOracleTypes, &FMySqlTypes,
                        &FDB2Types,   &FPostgresTypes, &FSqliteTypes, &FDbfTypes};
    for (const TTypeRow& row : kTypeRows) {
        for (std::size_t kind = 0; kind < 8; ++kind) {
            if (!row.Types[kind].empty()) {
                // Empty cells are skipped, so "guid" exists only in the SQL Server map and other
                // kinds resolve it through "unknown".
                tables[kind]->emplace(row.Key, row.Types[kind]);
            }
        }
    }
}

void TColumnTypeMap::SetDBKind(std::string_view kind) {
    FDBKind = kind;
    const std::string key = LowerCase(GetDBKind(kind));
    // Matched by name, so this list's order need not follow the row columns. A kind with no match
    // leaves FCurrentTypes as it was, although FDBKind still takes the new text.
    const std::pair<std::string_view, const TTypes*> kinds[] = {
        {"access", &FAccessTypes}, {"mssql", &FMsSqlTypes}, {"oracle", &FOracleTypes},
        {"mysql", &FMySqlTypes},   {"db2", &FDB2Types},     {"postgres", &FPostgresTypes},
        {"sqlite", &FSqliteTypes}, {"dbf", &FDbfTypes}};
    for (const auto& [name, types] : kinds) {
        if (key == name) {
            FCurrentTypes = types;
        }
    }
}

std::string TColumnTypeMap::GetColumnType(std::string_view field_type_name) const {
    if (FCurrentTypes == nullptr) {
        return {};
    }
    // Every "ft" is removed after lowering: "ftInteger" gives "integer" and "ftDateTime" gives
    // "datetime".
    const std::string key = ReplaceAll(LowerCase(field_type_name), "ft", "");
    const std::string& default_type = ConfigSettings().DefaultFieldType;
    // Only string fields take the default; on SQL Server a varchar or char default is turned into
    // its Unicode form.
    if (key == "string" && !default_type.empty()) {
        return FCurrentTypes == &FMsSqlTypes ? PreferUnicodeTextType(default_type) : default_type;
    }
    const auto found = FCurrentTypes->find(key);
    // Unlisted keys fall back to "unknown", which every map holds because that row fills all eight
    // cells, so at() finds it.
    return found != FCurrentTypes->end() ? found->second : FCurrentTypes->at("unknown");
}

std::string TColumnTypeMap::GetColumnType(TFieldType type) const {
    return GetColumnType(FieldTypeName(type));
}

std::string PreferUnicodeTextType(std::string_view type) {
    const std::string text = Trim(type);
    const std::string lower = LowerCase(text);
    if (lower == "text") {
        return "ntext";
    }
    for (std::string_view base : {"varchar", "char"}) {
        if (!lower.starts_with(base)) {
            continue;
        }
        // rest keeps its original case, and the n-prefixed base is lowercase: "VARCHAR(10)" gives
        // "nvarchar(10)". A name that merely starts with the base, such as "character", stops the
        // loop and is returned unchanged.
        const std::string rest = Trim(std::string_view(text).substr(base.size()));
        if (!rest.empty() && !rest.starts_with('(')) {
            break;
        }
        // nvarchar holds at most 4000 characters in a sized column.
        int length = 0;
        const std::string inside = rest.size() > 2 ? Trim(rest.substr(1, rest.size() - 2)) : "";
        // A size that is no number, such as "max", leaves length at 0, so "varchar(max)" becomes
        // "nvarchar(max)"; "varchar(8000)" exceeds 4000 and becomes nvarchar(MAX).
        std::from_chars(inside.data(), inside.data() + inside.size(), length);
        if (base == "varchar" && length > 4000) {
            return "nvarchar(MAX)";
        }
        return "n" + std::string(base) + rest;
    }
    return text;
}

}  // namespace trivanta
