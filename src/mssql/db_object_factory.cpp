/*
 * Maps database names and provider names to a DB kind and builds that kind's objects by qualified
 * class name from the class registry. The SQL Server logon option and dictionary are registered
 * before each lookup that needs them. A factory instance owns one side's logon, a dictionary on
 * its connection, and a script executor on the same connection.
 */
#include "mssql/db_object_factory.h"

#include <algorithm>
#include <cctype>

#include "mssql/mssql_dictionary.h"
#include "mssql/mssql_logon_option.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

struct TKindName {
    std::string_view fragment;  // of the lower-cased name
    std::string_view kind;
    std::string_view provider;
};

constexpr TKindName kKinds[] = {
    {"postgres", "Postgres", "PostgreSQL"},
    {"sql server", "MsSql", "SQL Server"},
    {"mysql", "Mysql", "MySQL"},
    {"sqlite", "Sqlite", "SQLite"},
    {"dbf", "DBF", ""},
};

}  // namespace

// The first fragment found in the lower-cased name wins, so table order decides. "SQLite3" becomes
// "Sqlite", while an unmatched name such as "Oracle" comes back unchanged.
std::string DBKindOfName(std::string_view name) {
    const std::string lower = LowerCase(name);
    for (const TKindName& entry : kKinds) {
        if (lower.find(entry.fragment) != std::string::npos) {
            return std::string(entry.kind);
        }
    }
    return std::string(name);
}

std::string ProviderNameOfKind(std::string_view kind) {
    for (const TKindName& entry : kKinds) {
        // This is an exact, case-sensitive match on the kind. DBF's empty provider falls through,
        // so "DBF" is returned as is.
        if (entry.kind == kind && !entry.provider.empty()) {
            return std::string(entry.provider);
        }
    }
    return std::string(kind);
}

std::string DBClassName(std::string_view kind, std::string_view suffix) {
    return QualifiedClassName(std::string(kind) + std::string(suffix));
}

void RegisterMsSqlClasses() {
    TDBClassRegistry::Register(DBClassName("MsSql", "DBLogonOption"),
                               [] { return std::make_unique<TMsSqlDBLogonOption>(); });
    TDBClassRegistry::Register(DBClassName("MsSql", "DBDictionary"),
                               [] { return std::make_unique<TMsSqlDBDictionary>(); });
}

TDBObjectFactory::TDBObjectFactory(std::string db_kind) : FDBKind(std::move(db_kind)) {
    RegisterMsSqlClasses();
    // The logon is created first because the dictionary and the executor both work on its
    // connection.
    FLogon = std::make_unique<TDBLogon>(FDBKind);
    FDictionary = CreateDictionary(FLogon->Connection());
    FSqlExecutor = std::make_unique<TUniSqlExecutor>(&FLogon->Connection());
}

// Defined here, where TDBDictionary is complete, as the deleter of the unique_ptr member requires.
TDBObjectFactory::~TDBObjectFactory() = default;

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TDBConnection& connection) {
    RegisterMsSqlClasses();
    // The provider "SQL Server" maps to the kind "MsSql", so the class named from
    // "MsSqlDBDictionary" is created.
    auto dictionary = TDBClassRegistry::CreateAs<TDBDictionary>(
        DBClassName(DBKindOfName(connection.ProviderName()), "DBDictionary"), "TDBDictionary");
    dictionary->SetConnection(&connection);
    return dictionary;
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(std::string_view kind) {
    // Registering here lets the static creators work without a factory instance.
    RegisterMsSqlClasses();
    return TDBClassRegistry::CreateAs<TDBLogonOption>(
        DBClassName(DBKindOfName(kind), "DBLogonOption"), "TDBLogonOption");
}

std::unique_ptr<TDBObject> TDBObjectFactory::CreateDBHelper(std::string_view kind_or_provider) {
    // No registration happens here; the lookup succeeds only for names already registered
    // elsewhere.
    return TDBClassRegistry::Create(DBClassName(DBKindOfName(kind_or_provider), "DBHelper"));
}

std::unique_ptr<TDBObject> TDBObjectFactory::CreateLogonForm(std::string_view kind) {
    return TDBClassRegistry::Create(DBClassName(DBKindOfName(kind), "LogonForm"));
}

std::unique_ptr<TDBObject> TDBObjectFactory::CreateTableCreator(std::string_view kind) {
    return TDBClassRegistry::Create(DBClassName(DBKindOfName(kind), "TableCreator"));
}

std::unique_ptr<TDBObject> TDBConvertObjectFactory::CreateDBWriter(
    const TDBConnection& connection) {
    return TDBClassRegistry::Create(DBClassName(DBKindOfName(connection.ProviderName()), "Writer"));
}

std::unique_ptr<TDBObject> TDBConvertObjectFactory::CreateDateFormatParser(std::string_view kind) {
    return TDBClassRegistry::Create(DBClassName(DBKindOfName(kind), "DateFormatParser"));
}

}  // namespace trivanta
